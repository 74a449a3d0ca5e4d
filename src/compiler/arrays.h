#pragma once
// Datatables and per-entity arrays.
#include <cstdint>
#include <cstdio>
#include <vector>

// Loads the compiled datatables ("datatable.dat"); returns without tables
// when the file is missing. Minimal until datatables exist: nothing is loaded.
void ARRAY_load_datatables();

// Per-entity arrays: any number of three-dimensional integer arrays per
// entity slot, each named by the script's unique id (lookups take the first
// with an id). Element (x, y, z) is at z * plane size + y * size x + x.
struct entity_array {
    int unique_id = 0;
    int size_x = 0, size_y = 0, size_z = 0;
    int plane_size = 0;
    int element_count = 0;
    std::vector<int32_t> values;
};
// The largest array one entity may make (elements).
constexpr int64_t ARRAY_MAX_ELEMENTS = 1 << 24;

// Appends a zero-filled array; returns its position in the entity's list, or
// -1 (with a message) for a bad entity or size.
int ARRAY_create_array(int entity, int unique_id, int x, int y, int z);
// Position of the first array with the id, or -1.
int ARRAY_get_array_number(int entity, int unique_id);
int ARRAY_read_value(int entity, int unique_id, int x, int y, int z);
void ARRAY_write_value(int entity, int unique_id, int value, int x, int y, int z);
void ARRAY_destroy_entitys_arrays(int entity);
// The entity's arrays in creation order (empty for a bad entity).
const std::vector<entity_array> &ARRAY_get_entity_arrays(int entity);
// Copies values into an array by its position, in element order (x fastest);
// values beyond the array are dropped.
void ARRAY_fill_array_values(int entity, int array_number, const int32_t *values, int count);
// The array block of a save file (nothing for an entity without arrays).
void ARRAY_output_entity_arrays_to_file(int entity, FILE *file);
