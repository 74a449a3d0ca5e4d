#pragma once
// "tilemaps.dat": every map with its arrays and level objects, written field
// by field in little-endian order, and read back with every count checked
// against the file before anything is allocated.
#include "world/dat_io.h"
#include "world/tilemaps.h"

// Text files of the touched maps, then "tilemaps.dat" of all; false when
// anything could not be written. A map that failed to load is never saved
// over its file, and then "tilemaps.dat" is not replaced either.
bool TILEMAPS_save_all();
// Replaces the table with the maps of "tilemaps.dat"; false (and no maps)
// when the file is missing, stale or damaged.
bool TILEMAPS_load_game_data();
// Writes one map with its arrays and level objects.
void TILEMAPS_append_data(int index, dat_writer &out);
