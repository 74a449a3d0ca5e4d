#pragma once
// Datatables and per-entity arrays.

// Loads the compiled datatables ("datatable.dat"); returns without tables
// when the file is missing. Minimal until datatables exist: nothing is loaded.
void ARRAY_load_datatables();
