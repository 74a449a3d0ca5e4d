#pragma once
// The tilemap editing operations: copying a rectangle of tiles as a brush,
// pasting it, flood filling, laying a whole tileset into a map and resizing
// a map. Every change goes through the undo history.
#include <cstddef>
#include <cstdint>
#include <vector>

// How a brush is written: 0 every cell, 1 only the brush's non-zero tiles,
// 2 only into cells that hold tile 0.
enum : int { PASTE_OVERWRITE = 0, PASTE_SOLID_ONLY = 1, PASTE_INTO_EMPTY = 2 };

// A copy of tiles: width x height x depth, layer by layer, then column by
// column, then row by row; tile (x, y, layer) is tiles[y + height * (x + width * layer)].
struct EDIT_brush {
    int width = 1, height = 1, depth = 1;
    std::vector<int16_t> tiles = std::vector<int16_t>(1, 0);
    int tile(int x, int y, int layer) const { return tiles[(size_t)(y + height * (x + width * layer))]; }
};

// The flood fill's work list: seeds of runs still to be scanned.
struct fill_spreader {
    int32_t x, y;
    uint8_t value;
};
void EDIT_add_filler(int index, std::vector<fill_spreader> &list, int x, int y, int value);

// A start outside the map falls back to (0, 0) with size 1; the size is cut
// to the map and the depth to the layers from `layer` on; cells outside the
// map read as 0.
EDIT_brush TILEMAPS_copy_map_section(int map, int layer, int x, int y, int width, int height, int depth);
void TILEMAPS_paste_map_section(int map, int layer, int x, int y, const EDIT_brush &brush, int paste_choice);
// 4-connected fill from (x, y) over the cells holding the start cell's tile;
// each filled cell gets the brush tile at ((x + cell x) mod width, (y + cell y)
// mod height). Returns the number of cells the fill reached.
int64_t TILEMAPS_fill_area(int map, int layer, int x, int y, const EDIT_brush &brush, int paste_choice);
// Lays the whole tileset image into the top-left corner of the layer.
void TILEMAPS_plonk(int map, int layer);
// Grows or shrinks the map; cells in both sizes keep everything, new cells
// are empty and white. Sizes stay within 1..the largest map. False (with a
// message) when memory runs out or the size is out of range.
bool TILEMAPS_resize_map(int map, int delta_width, int delta_height, int delta_layers);
// Sets a map's tileset by name (undoable); the index is resolved from the
// tileset table (-1 when no tileset has that name).
void TILEMAPS_set_tileset(int map, const char *name);
