#pragma once
// Shared set-up for the tile world tests: the "tile_world" fixture's word
// lists, and synthetic maps drawn as rows of characters.
#include <string>
#include <vector>

// Copies the fixture project into the folder and writes the word lists its
// tilesets and tilemaps name (without loading them).
void write_tile_world_project(const std::string &folder);
// Loads the word lists of the project written into the working directory.
void load_tile_world_lists(const std::string &folder);

// A world of one map drawn with characters, tiles of `size` pixels:
//   '.' empty, '#' solid block, 'v' stops only downward movement,
//   '/' rises to the right (shape 4), 'h' top half (shape 24), 'o' a block only
//   entities with collision bitmask 2 meet.
// The map is generated, made the current collision map, and the solidity is
// in its play form.
void make_synthetic_world(const std::vector<std::string> &rows, int size = 16);
void destroy_synthetic_world();

// A map of one layer drawn with characters ('#' a solid tile, anything else
// empty) over a two-tile tileset of `size` pixels, solidity as the editor
// sees it (not turned into its play form). Returns the map's index.
int make_layer_map(const std::vector<std::string> &rows, int size = 16);
