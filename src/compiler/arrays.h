#pragma once
// Datatables and per-entity arrays.
#include <string>

// Loads the compiled datatables ("datatable.dat"); returns without tables
// when the file is missing. Minimal until datatables exist: nothing is loaded.
void ARRAY_load_datatables();

// An entity's array as text, one character per element: with length -1 up
// to the first 0 element (or the whole array), otherwise the first length
// elements. Minimal until entity arrays exist: no entity has arrays, which
// is reported, and the text is empty.
std::string ARRAY_get_array_as_text(int entity, int id, int length);
