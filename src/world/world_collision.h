#pragma once
// Moving entities against the tile world: each tick an entity moves along x
// and then y through the current collision map, stopped at the first solid
// surface met by sample points on its leading edge, optionally sliding round
// corners, bouncing and running its tile collision line. The same machinery
// answers scripts' questions: inside a wall, snapping to a surface, which
// tiles lie against an edge, and movement values taken from those tiles.
#include <cstdint>

#include "world/collision_maps.h"

// World collision flags (the entity's moves_against_tiles).
constexpr int TILES_SLIDE_X = 0x1, TILES_SLIDE_Y = 0x2, TILES_STOP_AFTER_X = 0x4, TILES_BOUNCE = 0x10,
              TILES_RUN_COLLISION_LINE = 0x80, TILES_PULL_X = 0x100, TILES_PULL_Y = 0x200,
              TILES_MANY_POINTS = 0x400, TILES_NO_TUNNELLING = 0x800, TILES_EMBEDDED_BLOCKS = 0x1000;

// Entity variables of tile movement.
namespace tile_var {
enum : int {
    box_left = 50,
    box_top = 51,
    box_right = 52,
    box_bottom = 53,
    bounce_percent_x = 84,
    bounce_percent_y = 85,
    collision_bitmask = 87,
    pushing_off = 88,
    hit_side = 119,
    hit_axis = 120,
};
} // namespace tile_var

// Directions of snapping and tile searches.
constexpr int DIRECTION_UP = 0, DIRECTION_RIGHT = 1, DIRECTION_DOWN = 2, DIRECTION_LEFT = 3;
// Blocked directions of a slide.
constexpr int BLOCKED_MOVING_DOWN = 0, BLOCKED_MOVING_LEFT = 1, BLOCKED_MOVING_UP = 2, BLOCKED_MOVING_RIGHT = 3;

// Runs an entity's tile collision line; the runtime installs it when it is
// set up (the world never calls the interpreter itself).
using WORLDCOLL_script_line_hook = void (*)(int e, int line);
extern WORLDCOLL_script_line_hook worldcoll_tile_collision_hook;

// The found-tile list shared by the tile searches.
constexpr int FOUND_TILE_LIMIT = 128;
struct found_tile {
    int tile, x, y; // tile number and its cell
};
extern found_tile found_tiles[FOUND_TILE_LIMIT];
extern int found_tile_count;
// Touching tiles the last searches could not list (the list was full).
extern int collision_blocks_ignore_count;

// Moves an entity one tick (nothing while its tile pushing is off). Without
// a current collision map it moves freely by its velocity.
void WORLDCOLL_push_entity(int e);
// The allowed move in pixels along x (or y); *free when nothing stopped it;
// *hit_point 1 or 2 when the first or second end of the leading edge set the
// stop, else 0.
int WORLDCOLL_push_entity_horizontal(int e, int dx, int *hit_point, int flags, bool *free);
int WORLDCOLL_push_entity_vertical(int e, int dy, int *hit_point, int flags, bool *free);
// Moves the entity round the corner that stopped it; returns the part of the
// remaining move along the blocked axis that was not made.
int WORLDCOLL_push_entity_against_sliding_collision(int e, int blocked_direction, int hit_point, int remaining_dx,
                                                    int remaining_dy);
int WORLDCOLL_inside_collision(int e);
// 1 (a surface within reach, *out its distance), 2 (already touching it,
// *out 0) or 0 (none: *out = distance; or a point behind its edge moving
// right or down, *out untouched).
int WORLDCOLL_test_snap_to_direction(int e, int direction, int distance, bool many_points, bool no_tunnelling,
                                     bool apply, int *out);
int WORLDCOLL_get_solid_single_tile_in_direction(int e, int direction, int distance, bool reset, int offset);
int WORLDCOLL_get_solid_corner_tile_in_direction(int e, int direction, int distance, bool reset);
int WORLDCOLL_get_solid_inner_tile_in_direction(int e, int direction, int distance, bool reset);
int WORLDCOLL_get_tile_at_offset(int e, int dx, int dy, bool must_be_solid, bool reset);
int WORLDCOLL_get_aggregate_booleans();
// Kind 0/1: extra acceleration x/y, 2/3: extra velocity x/y (conveyors),
// 4/5: velocity x/y times friction / 100, averaged over the listed tiles
// whose boolean properties share a bit with the mask.
void WORLDCOLL_apply_attributes(int e, int kind, int boolean_mask);
