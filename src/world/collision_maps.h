#pragma once
// Collision maps: block-shape tables for one block size (which pixels of a
// block are solid, how deep each lies below every face, which faces are
// exposed), per-map cell arrays copied from the tiles, and the current
// collision map that point queries and movement work on.
#include <cstdint>
#include <vector>

constexpr int BLOCK_SIZE_SMALLEST = 2, BLOCK_SIZE_LARGEST = 256; // a script's block size is kept in this range
// Map-edge flags (bits of an entity's world collision flags).
constexpr int EDGE_SOLID_LEFT_RIGHT = 0x2000, EDGE_SOLID_TOP_BOTTOM = 0x4000;
constexpr int EDGE_FLAGS = EDGE_SOLID_LEFT_RIGHT | EDGE_SOLID_TOP_BOTTOM;
// Depth planes: the direction a correction moves a point.
constexpr int PLANE_PUSH_UP = 0, PLANE_PUSH_RIGHT = 1, PLANE_PUSH_DOWN = 2, PLANE_PUSH_LEFT = 3;
// Exposed faces of a solid pixel.
constexpr int FACE_TOP = 1, FACE_RIGHT = 2, FACE_BOTTOM = 4, FACE_LEFT = 8;

// -1 until the first set-up.
extern int block_size, block_size_minus_one, block_size_bitshift, block_size_inverse;
// Each tile's boolean properties for the current collision tileset, by tile number.
extern std::vector<int32_t> tile_boolean_property_list;

extern int collision_map; // -1 none
extern int collision_tileset, collision_tilesize;
extern int collision_data_layers, collision_data_width, collision_data_height, collision_data_layer_size;
extern int collision_data_width_in_pixels, collision_data_height_in_pixels;

// Frees and rebuilds the shape tables for blocks of `size` pixels (rounded
// down to a power of two and kept in BLOCK_SIZE_SMALLEST..BLOCK_SIZE_LARGEST),
// and the per-tile list from the current collision tileset.
void WORLDCOLL_setup_block_collision(int size);
void WORLDCOLL_destroy_block_collision_shapes();
// Pixel (x, y) of a block of `shape` in the current shape tables: 1 solid, 0
// empty; 0 as well outside the block, for an unknown shape or before set-up.
// The editor's shape icons are drawn from this, so they show the physics.
int WORLDCOLL_block_pixel_solid(int shape, int x, int y);
void WORLDCOLL_generate_collision_maps(bool skip_data, bool trim);
// Does nothing for a map without a resolved tileset.
void WORLDCOLL_generate_collision_map(int map, bool skip_data, bool trim);
void WORLDCOLL_copy_collision_layer(int map, int from_layer, int to_layer, int mode);
// An index outside the table clears the current map.
void WORLDCOLL_set_collision_map(int map);
void WORLDCOLL_set_map_collision_block(int layer, int x1, int y1, int x2, int y2, int tile);
void WORLDCOLL_set_map_collision_block_real_co_ords(int layer, int x1, int y1, int x2, int y2, int tile);
// 1 when pixel (x, y) is solid for an entity with that tile collision bitmask.
int WORLDCOLL_collision_test(int layer, int x, int y, int mask);
int WORLDCOLL_collision_depth(int dir, int ignore, int layer, int x, int y, int mask, int edge_flags);
void WORLDCOLL_get_collision_map_size_in_pixels(int *width, int *height);
// Zones of the current collision map, in pixels; (0, 0) for a zone or map
// that does not exist.
void WORLDCOLL_get_horizontal_zone_extents(int zone, int *left, int *right);
void WORLDCOLL_get_vertical_zone_extents(int zone, int *top, int *bottom);
void WORLDCOLL_get_top_left_zone_co_ords(int zone, int *x, int *y);
int WORLDCOLL_get_flag(int zone);
void WORLDCOLL_set_flag(int zone, int value);

// The current collision map and shape tables as plain arrays, for the
// movement code's inner loops. Valid until a map is generated, destroyed or
// chosen again, or the block size changes.
struct collision_view {
    const uint8_t *shapes = nullptr, *masks = nullptr, *bitmasks = nullptr;
    const int16_t *tiles = nullptr;
    int width = 0, height = 0, layers = 0;
    int64_t layer_size = 0;
    int64_t width_px = 0, height_px = 0; // the map in pixels of blocks
    int shift = 0, size = 0;
    const uint8_t *solid = nullptr;
    const int16_t *depth = nullptr;
    const int8_t *exposure = nullptr;
};
// False (and an empty view) when there is no current map with collision
// arrays, or no shape tables.
bool WORLDCOLL_get_view(collision_view &view);
// The cell of a pixel on a layer, or -1 outside the map.
int64_t WORLDCOLL_view_cell(const collision_view &view, int layer, int64_t x, int64_t y);
int WORLDCOLL_view_depth(const collision_view &view, int dir, int ignore, int layer, int64_t x, int64_t y, int mask,
                         int edge_flags);
// 1 when the pixel lies in the map in a solid pixel of a cell whose bitmask matches.
int WORLDCOLL_view_solid(const collision_view &view, int layer, int64_t x, int64_t y, int mask);
// The exposed faces of a solid pixel (-1 when empty or outside the map).
int WORLDCOLL_view_exposure(const collision_view &view, int layer, int64_t x, int64_t y);
