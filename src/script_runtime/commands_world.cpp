// Commands of the tile world: the entity collision grid and its window,
// choosing the collision map and its block size, generating, copying and
// stamping collision arrays, tile queries against the running entity's
// edges, zones and spawn points of the current map, map sizes, and the tile
// conversion table.
#include <cstdint>

#include "geometry/math_stuff.h"
#include "geometry/object_collision.h"
#include "script_runtime/commands.h"
#include "script_runtime/spawning.h"
#include "storage/log.h"
#include "storage/message_sink.h"
#include "world/collision_maps.h"
#include "world/roomzones.h"
#include "world/spawn_points.h"
#include "world/tilemaps.h"
#include "world/world_collision.h"

namespace {
// The snap and tile searches never tunnel through blocks when the entity's
// own tile movement asks for any world collision at all.
bool moves_against_tiles(const script_call &c) { return c.vars[ev::moves_against_tiles] != 0; }
} // namespace

// ---------------------------------------------------------------- the entity collision grid

void SCRIPTING_command_set_world_size(script_call &c)
{
    // Arguments 2 and 3 go first and argument 1 last. This matches the from-map variant below,
    // where argument 1 fills the same last parameter.
    OBCOLL_set_game_world_size(SCRIPTING_arg(c, 2), SCRIPTING_arg(c, 3), SCRIPTING_arg(c, 1));
}

void SCRIPTING_command_set_world_size_from_map(script_call &c)
{
    // Both sizes start at 0, so the world is sized zero if the query leaves them untouched.
    int width = 0, height = 0;
    WORLDCOLL_get_collision_map_size_in_pixels(&width, &height);
    OBCOLL_set_game_world_size(width, height, SCRIPTING_arg(c, 1));
}

void SCRIPTING_command_free_collision_buffers(script_call &) { OBCOLL_free_collision_buffers(); }

void SCRIPTING_command_collision_window_from_zone(script_call &c)
{
    int zone = SCRIPTING_arg(c, 1);
    int left = 0, right = 0, top = 0, bottom = 0;
    WORLDCOLL_get_horizontal_zone_extents(zone, &left, &right);
    WORLDCOLL_get_vertical_zone_extents(zone, &top, &bottom);
    // The extents become a width and height by wrapping subtraction, so a zone spanning 64 to 320
    // gives a window 256 wide.
    OBCOLL_position_collision_window(left, top, MATH_wrap_sub(right, left), MATH_wrap_sub(bottom, top));
}

void SCRIPTING_command_set_collision_window(script_call &c)
{
    OBCOLL_position_collision_window(SCRIPTING_arg(c, 1), SCRIPTING_arg(c, 2), SCRIPTING_arg(c, 3),
                                     SCRIPTING_arg(c, 4));
}

// Only the calling entity is removed from its bucket.
void SCRIPTING_command_leave_collision_bucket(script_call &c) { OBCOLL_remove_from_collision_bucket(c.self); }

// ---------------------------------------------------------------- collision maps

void SCRIPTING_command_generate_collision_maps(script_call &) { WORLDCOLL_generate_collision_maps(true, false); }

void SCRIPTING_command_set_block_collision(script_call &c) { WORLDCOLL_setup_block_collision(SCRIPTING_arg(c, 1)); }

void SCRIPTING_command_set_collision_map(script_call &c) { WORLDCOLL_set_collision_map(SCRIPTING_arg(c, 1)); }

void SCRIPTING_command_copy_collision_layer(script_call &c)
{
    WORLDCOLL_copy_collision_layer(SCRIPTING_arg(c, 1), SCRIPTING_arg(c, 2), SCRIPTING_arg(c, 3), SCRIPTING_arg(c, 4));
}

// The box is the entity's collision box (not its tile-collision box) in
// pixels, turned into blocks by the map-collision call.
void SCRIPTING_command_stamp_collision_box(script_call &c)
{
    const int32_t *v = c.vars;
    // The edges are x minus box_left, y minus box_up, x plus box_right and y plus box_down. An
    // entity at x 100 with both horizontal box sizes 8 covers 92 to 108. Wrapping arithmetic
    // avoids signed overflow.
    WORLDCOLL_set_map_collision_block_real_co_ords(
        v[ev::collision_layer], MATH_wrap_sub(v[ev::x], v[cv::box_left]),
        MATH_wrap_sub(v[ev::y], v[cv::box_up]), MATH_wrap_add(v[ev::x], v[cv::box_right]),
        MATH_wrap_add(v[ev::y], v[cv::box_down]), SCRIPTING_arg(c, 1));
}

// Blocks of the entity's collision layer: x, y, width and height in blocks.
void SCRIPTING_command_stamp_collision_blocks(script_call &c)
{
    int32_t x = SCRIPTING_arg(c, 1), y = SCRIPTING_arg(c, 2);
    // Width and height become inclusive end blocks: x 4 with width 3 covers blocks 4 to 6. A width
    // of 0 puts the end one block before the start.
    WORLDCOLL_set_map_collision_block(c.vars[ev::collision_layer], x, y,
                                      MATH_wrap_sub(MATH_wrap_add(x, SCRIPTING_arg(c, 3)), 1),
                                      MATH_wrap_sub(MATH_wrap_add(y, SCRIPTING_arg(c, 4)), 1), SCRIPTING_arg(c, 5));
}

void SCRIPTING_command_copy_box_to_tile_box(script_call &c)
{
    int32_t *v = c.vars;
    // The collision box's up and down extents become the tile box's top and bottom.
    v[tile_var::box_left] = v[cv::box_left];
    v[tile_var::box_top] = v[cv::box_up];
    v[tile_var::box_right] = v[cv::box_right];
    v[tile_var::box_bottom] = v[cv::box_down];
}

// ---------------------------------------------------------------- tile queries

void SCRIPTING_command_snap_test(script_call &c)
{
    // The result goes to slot 1 while the inputs come from slots 4 to 6. No distance pointer is
    // passed, and slot 6 is reduced to a truth value.
    SCRIPTING_store(c, 1, WORLDCOLL_test_snap_to_direction(c.self, SCRIPTING_arg(c, 4), SCRIPTING_arg(c, 5), true,
                                                           moves_against_tiles(c), SCRIPTING_arg(c, 6) != 0,
                                                           nullptr));
}

// A test that ends on a point already behind its edge reports no distance:
// the entity is in the surface, 0 pixels from it.
void SCRIPTING_command_snap_test_distance(script_call &c)
{
    int distance = 0;
    // The returned value is discarded and the slot-6 flag is forced off; only the distance is
    // stored.
    WORLDCOLL_test_snap_to_direction(c.self, SCRIPTING_arg(c, 4), SCRIPTING_arg(c, 5), true, moves_against_tiles(c),
                                     false, &distance);
    SCRIPTING_store(c, 1, distance);
}

void SCRIPTING_command_solid_tile_in_direction(script_call &c)
{
    // Argument 5 picks the search, argument 6 the direction, argument 7 the reset flag and
    // argument 8 the distance. Only mode 2 reads argument 9.
    int mode = SCRIPTING_arg(c, 5);
    int direction = SCRIPTING_arg(c, 6), distance = SCRIPTING_arg(c, 8);
    bool reset = SCRIPTING_arg(c, 7) != 0;
    int result = 0;
    switch (mode) {
    case 0: result = WORLDCOLL_get_solid_inner_tile_in_direction(c.self, direction, distance, reset); break;
    case 1: result = WORLDCOLL_get_solid_corner_tile_in_direction(c.self, direction, distance, reset); break;
    case 2:
        result = WORLDCOLL_get_solid_single_tile_in_direction(c.self, direction, distance, reset, SCRIPTING_arg(c, 9));
        break;
    default: OUTPUT_message("INVALID CHECKING MODE!"); break;
    }
    // An invalid mode still stores a result of 0.
    SCRIPTING_store(c, 1, result);
    // The ignore count is read after the search, so it holds what the chosen search left. For an
    // invalid mode it holds whatever an earlier search left.
    SCRIPTING_store(c, 2, collision_blocks_ignore_count);
}

void SCRIPTING_command_tile_at_offset(script_call &c)
{
    // Slots 4 and 5 are reduced to booleans, while slots 6 and 7 pass through as numbers.
    SCRIPTING_store(c, 1, WORLDCOLL_get_tile_at_offset(c.self, SCRIPTING_arg(c, 6), SCRIPTING_arg(c, 7),
                                                       SCRIPTING_arg(c, 4) != 0, SCRIPTING_arg(c, 5) != 0));
}

void SCRIPTING_command_apply_tile_attributes(script_call &c)
{
    WORLDCOLL_apply_attributes(c.self, SCRIPTING_arg(c, 1), SCRIPTING_arg(c, 2));
}

void SCRIPTING_command_tile_flags(script_call &c) { SCRIPTING_store(c, 1, WORLDCOLL_get_aggregate_booleans()); }

void SCRIPTING_command_if_inside_collision(script_call &c)
{
    // The condition is true when the inside test returns nonzero. Argument 2 is passed on with it.
    SCRIPTING_push_condition(c, WORLDCOLL_inside_collision(c.self) != 0, SCRIPTING_arg(c, 2));
}

// ---------------------------------------------------------------- zones and spawn points of the current map

void SCRIPTING_command_set_world_flag(script_call &c) { WORLDCOLL_set_flag(SCRIPTING_arg(c, 2), SCRIPTING_arg(c, 1)); }

void SCRIPTING_command_get_world_flag(script_call &c)
{
    // The flag number comes from slot 4 and the value goes to slot 1.
    SCRIPTING_store(c, 1, WORLDCOLL_get_flag(SCRIPTING_arg(c, 4)));
}

void SCRIPTING_command_set_spawn_point_flag(script_call &c)
{
    // As with the world flag, argument 2 is passed before argument 1.
    SPAWNPOINTS_set_spawn_point_flag(SCRIPTING_arg(c, 2), SCRIPTING_arg(c, 1));
}

void SCRIPTING_command_zone_at_point(script_call &c)
{
    // Zone lookups always use the current collision map, never a map argument.
    SCRIPTING_store(c, 1, SCRIPTING_get_zone_number_of_type_at_point(collision_map, SCRIPTING_arg(c, 4),
                                                                     SCRIPTING_arg(c, 5), SCRIPTING_arg(c, 6)));
}

void SCRIPTING_command_spawn_zone(script_call &c)
{
    SCRIPTING_spawn_all_points_in_zone(collision_map, SCRIPTING_arg(c, 1), c.self, SCRIPTING_arg(c, 2),
                                       SCRIPTING_arg(c, 3));
}

void SCRIPTING_command_zone_extent(script_call &c, int which)
{
    int zone = SCRIPTING_arg(c, 5);
    int first = 0, second = 0;
    // Any value of which other than the X and Y choices falls through to the top-left coordinates.
    // Both results start at 0.
    if (which == ZONE_EXTENT_X) WORLDCOLL_get_horizontal_zone_extents(zone, &first, &second);
    else if (which == ZONE_EXTENT_Y) WORLDCOLL_get_vertical_zone_extents(zone, &first, &second);
    else WORLDCOLL_get_top_left_zone_co_ords(zone, &first, &second);
    SCRIPTING_store(c, 1, first);
    SCRIPTING_store(c, 2, second);
}

void SCRIPTING_command_count_spawn_points_of_type(script_call &c)
{
    int zone = SCRIPTING_arg(c, 4), type = SCRIPTING_arg(c, 5);
    int zone_count = 0, point_count = 0;
    const room_zone *zones = ROOMZONES_get_list(collision_map, &zone_count);
    const spawn_point *points = SPAWNPOINTS_get_list(collision_map, &point_count);
    int count = 0;
    // Nothing is counted unless both lists exist and the zone index is in range. A spawn-point
    // index outside the point list is skipped: with 6 points, a zone listing 0, 5 and 9 has 9
    // ignored.
    if (zones && points && zone >= 0 && zone < zone_count) {
        for (int32_t point : zones[zone].spawn_point_list) {
            if (point >= 0 && point < point_count && points[point].type == type) count++;
        }
    }
    SCRIPTING_store(c, 1, count);
}

// ---------------------------------------------------------------- maps

void SCRIPTING_command_map_size(script_call &c, bool width)
{
    bool in_pixels = SCRIPTING_arg_truth(c, 4);
    int map;
    // With an argument count of 5, the current collision map is used. If it is unset, the message
    // is shown but the lookup still runs with the negative map number.
    if (SCRIPTING_arg_count(c) == 5) {
        map = collision_map;
        if (map < 0) {
            OUTPUT_message("Trying to use collision map when getting width and height when collision map is unset!");
        }
    } else {
        map = SCRIPTING_arg(c, 5);
    }
    int result = width ? TILEMAPS_get_width(map, in_pixels) : TILEMAPS_get_height(map, in_pixels);
    // The log is written only for width in pixels, when the result is below 1 and debug output is
    // on.
    if (width && in_pixels && result < 1 && output_debug_information) {
        // The map is checked before cm is indexed. An invalid map logs a width of 0 and a tileset
        // of -1.
        bool valid = map >= 0 && map < (int)cm.size();
        int tileset = valid ? cm[(size_t)map].tileset : -1;
        MAIN_add_to_log_format("DEBUG_TILEMAP_WIDTH caller=%s map=%d in_pixels=%d result=%d map_width_tiles=%d "
                               "tile_set_index=%d tile_size=%d",
                               SCRIPTING_entity_script_name(c.self), map, (int)in_pixels, result,
                               valid ? cm[(size_t)map].width : 0, tileset, TILESETS_get_tilesize(tileset));
    }
    SCRIPTING_store(c, 1, result);
}

void SCRIPTING_command_map_sprite(script_call &c)
{
    SCRIPTING_store(c, 1, TILEMAPS_get_tilemap_sprite(SCRIPTING_arg(c, 4)));
}

void SCRIPTING_command_backup_map(script_call &c, bool restore)
{
    if (restore) TILEMAPS_restore_tilemap(SCRIPTING_arg(c, 1));
    else TILEMAPS_backup_tilemap(SCRIPTING_arg(c, 1));
}

void SCRIPTING_command_reset_conversion_table(script_call &c) { TILESETS_reset_conversion_table(SCRIPTING_arg(c, 1)); }

void SCRIPTING_command_add_conversion(script_call &c)
{
    // Only the low 16 bits of argument 4 are kept: 0x12345 becomes 0x2345.
    TILESETS_add_to_conversion_table(SCRIPTING_arg(c, 1), SCRIPTING_arg(c, 2), SCRIPTING_arg(c, 3),
                                     SCRIPTING_arg(c, 4) & 0xffff);
}

void SCRIPTING_command_apply_conversion(script_call &c)
{
    // With an argument count of 3, the last two parameters are -1 instead of arguments 2 and 3.
    if (SCRIPTING_arg_count(c) == 3) TILEMAPS_use_conversion_table(SCRIPTING_arg(c, 1), -1, -1);
    else TILEMAPS_use_conversion_table(SCRIPTING_arg(c, 1), SCRIPTING_arg(c, 2), SCRIPTING_arg(c, 3));
}
