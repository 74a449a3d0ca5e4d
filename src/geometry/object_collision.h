#pragma once
// Entity-to-entity collision through a uniform grid of buckets over the
// world. Each tick the buckets of the collision window are opened, every live
// entity that collides as something is linked into the bucket under it, and
// every entity that looks for something tests the buckets around it with the
// exact test for the two shapes; a hit runs the collision lines of both.
#include <vector>

// Entity variables the grid reads and writes.
namespace cv {
enum : int {
    bucket_previous = 13,
    bucket_next = 14,
    shape = 45,
    box_left = 46,
    box_up = 47,
    box_right = 48,
    box_down = 49,
    radius = 54,
    interaction_type = 58,
    interaction_nothing = 59,
    interaction_double = 60,
    membership = 78,
    check = 79,
    last_collider = 80,
    rotation = 110,
    collision_line = 116,
    bucket = 132,
    interaction_given = 220,
    interaction_received = 221,
};
} // namespace cv

// Collision shapes; any other value takes part in no test.
constexpr int SHAPE_POINT = 1, SHAPE_CIRCLE = 2, SHAPE_RECTANGLE = 3, SHAPE_ROTATED_RECTANGLE = 4;
// Bucket list ends: an open bucket with no entity, and a closed bucket.
constexpr int BUCKET_EMPTY = -1, BUCKET_CLOSED = -2;
// A request is clamped so that the grid never holds more buckets than this;
// the bucket size grows until the world fits.
constexpr int MAX_COLLISION_BUCKETS = 1 << 20;
constexpr int MAX_COLLISION_BITSHIFT = 30;
// Checkers look this far beyond their own extent for neighbours.
constexpr int COLLISION_SEARCH_MARGIN = 64;
constexpr int COLLISION_AREA_TICKS = 1024;

extern int game_world_width, game_world_height, collision_bitshift;
extern int next_frames_game_world_width, next_frames_game_world_height, next_frames_collision_bitshift;
extern int collision_buckets_per_row, collision_buckets_per_col, max_collision_bucket_offset;
extern std::vector<int> collision_bucket_starts, collision_bucket_ends, collision_bucket_aggregate_masks;
extern bool object_collision_on;

struct collision_area {
    int x, y, width, height;                         // the active window, world pixels
    int pending_x, pending_y, pending_width, pending_height; // set by scripts for the next tick
    int tick;                                        // counts 0 .. 1023 and wraps
};
extern collision_area active_collision_area;

extern int collision_entity_count; // entities visited by the last handler run
extern int collision_actual_count; // candidate pairs examined

// The general area grid: off, and nothing switches it on; its relinking
// returns at once.
extern bool general_area_update_on;
extern int general_area_bitshift;

// Runs an entity's script from a line (the interpreter, installed by the
// runtime when it is set up); without it collision lines do not run.
using OBCOLL_script_hook = int (*)(int e, int line);
extern OBCOLL_script_hook obcoll_run_collision_line_hook;

// Requests a grid for the next tick. Negative sizes count as 0, the bit shift
// is kept within 0..30 and raised until the grid fits MAX_COLLISION_BUCKETS.
void OBCOLL_set_game_world_size(int width, int height, int bitshift);
// Sets the window opened from the next tick on (world pixels).
void OBCOLL_position_collision_window(int x, int y, int width, int height);

// The per-tick steps, in the order the processing loop calls them.
void OBCOLL_close_down_collision_buckets();
void OBCOLL_update_collision_window();
void OBCOLL_update_buffer();
void OBCOLL_open_up_collision_buckets();
void OBCOLL_add_to_collision_bucket(int e);
void OBCOLL_collision_handler();

// Unlinks an entity from its bucket (an entity leaving play, or a script
// asking); safe at any time, also during the handler's walks.
void OBCOLL_remove_from_collision_bucket(int e);
// Exchanges interaction values and runs the collision lines (the second
// entity's first); true when the first entity is gone afterwards.
bool OBCOLL_collide_entity_pair(int a, int b);

void OBCOLL_add_to_general_area_bucket(int e);
void OBCOLL_remove_from_general_area_bucket(int e);

// Builds the grid for the current world size (all buckets closed); frees it.
// After freeing, a new request builds the grid again, even with the old size.
void OBCOLL_create_collision_buffers();
void OBCOLL_free_collision_buffers();
