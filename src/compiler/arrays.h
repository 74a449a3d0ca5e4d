#pragma once
// Per-entity arrays: every entity slot may own any number of three-
// dimensional integer arrays, each named by a unique id the script chooses
// (two arrays may share an id; lookups take the first). Element (x, y, z) is
// at z * plane size + y * size x + x, so x runs fastest wherever arrays are
// written out or copied. Arrays go with their entity into save files.
//
// Datatables live in compiler/datatables; this header carries them along
// because scripts copy tables into arrays.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "compiler/datatables.h"

struct entity_array {
    int unique_id = 0;
    // As asked for; a negative size holds no elements.
    int size_x = 0, size_y = 0, size_z = 0;
    int plane_size = 0;    // elements in one z plane
    int element_count = 0; // elements held
    std::vector<int32_t> values;
};

// The largest array one entity may make (elements).
constexpr int64_t ARRAY_MAX_ELEMENTS = 1 << 24;

// Appends a zero-filled array; returns its position in the entity's list, or
// -1 (reported) for an entity outside the pool or more than
// ARRAY_MAX_ELEMENTS elements.
int ARRAY_create_array(int entity, int unique_id, int x, int y, int z);
// New sizes keeping every element whose coordinates fit both; returns the new
// element count, or -1 (reported) when there is no such array or it would be
// too large (the array is then left as it was).
int ARRAY_resize_array(int entity, int unique_id, int x, int y, int z);
void ARRAY_reset_array(int entity, int unique_id, int value);
// -1 (reported) outside the array or for a missing array.
int ARRAY_read_value(int entity, int unique_id, int x, int y, int z);
// Nothing is stored (reported) outside the array or for a missing array.
void ARRAY_write_value(int entity, int unique_id, int value, int x, int y, int z);
// Position of the first array with the id in the entity's list, or -1.
int ARRAY_get_array_number(int entity, int unique_id);
// Problems with arrays are shown once per kind, script and array id; this
// lets each be shown once more.
void ARRAY_forget_reported_problems();

// Text in arrays, one character code per element (codes of the platform's
// signed char). Adding writes the text from `position` on, then a space when
// asked, then a 0; returns the position after the text (after the space), or
// -1 (reported) when it would not fit or there is no such array.
int ARRAY_add_text_to_array(int entity, int unique_id, int text_line, int position, bool add_space);
int ARRAY_add_text_number_to_array(int entity, int unique_id, int number, int position, bool add_space);
// The same with any text (the two above end here).
int ARRAY_add_string_to_array(int entity, int unique_id, const char *text, int position, bool add_space);
// The elements as text: with length -1 up to the first 0 (or the whole
// array), otherwise the first `length` elements (at most all of them).
// Empty (reported) when there is no such array.
std::string ARRAY_get_array_as_text(int entity, int unique_id, int length);

// A copy of a datatable as an array of line count x line size x 1 (x is the
// row, y the column); for a table that does not exist, an empty array of
// -1 x -1 x 1. Returns the array's position in the entity's list, or -1.
int ARRAY_create_array_from_datatable(int entity, int unique_id, int table);

// Removes every array of the entity (when its data is released and before a
// restore).
void ARRAY_destroy_entitys_arrays(int entity);
// The entity's arrays in creation order (empty for an entity outside the pool).
const std::vector<entity_array> &ARRAY_get_entity_arrays(int entity);
// Copies values into the array at a position of the entity's list, in element
// order; values beyond the array are dropped.
void ARRAY_fill_array_values(int entity, int array_number, const int32_t *values, int count);

// The save-file block: "#ARRAY_COUNT = n", then per array "#ARRAY_START",
// "#ARRAY_SIZE = x * y * z", "#ARRAY_UID = id", "#ARRAY_DATA = " lines of
// comma-separated values (a line ends once it reaches 503 characters, and
// never grows past the 511 characters a save-file reader takes) and
// "#END_OF_THIS_ARRAY", then "#ARRAY_DATA_END". Nothing is written for an
// entity without arrays. The save-file reader (storage/savegame) reads the
// block back and a restore recreates the arrays from it.
void ARRAY_output_entity_arrays_to_file(int entity, FILE *file);
