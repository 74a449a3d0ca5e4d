// Tile world commands (the collision grid, collision maps, stamping, tile
// queries, zones, spawn points, map sizes and the conversion table), run
// from compiled fixture scripts of the "world_commands" project. Its map
// ROOMS is 20 x 10 blocks of 16 pixels: a wall of tile 1 round the edge
// (the floor's blocks 8 to 11 are tile 2) and a half block of tile 3 at
// (5, 6) on layer 0; tile 2 at (3, 9), (5, 5) and (5, 6) on layer 1. Its
// zones are LEFT (blocks 0..9, ROOM), RIGHT (10..19, ROOM) and POOL (blocks
// 5..14 x 2..7, ARENA); its spawn points are NORMAL (40, 120), BOSS
// (56, 120), NORMAL (200, 120) and NORMAL (88, 64), the last two in POOL.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/global_param_list.h"
#include "geometry/object_collision.h"
#include "script_runtime/entities.h"
#include "script_runtime/opcodes.h"
#include "script_runtime/world_commands_fixture.h"
#include "storage/log.h"
#include "support/test_support.h"
#include "world/collision_maps.h"
#include "world/tilemaps.h"
#include "world/world_collision.h"

namespace {
using world_commands = world_commands_test;

constexpr int ARG_1 = 150, ARG_2 = 151, ARG_3 = 152, ARG_4 = 153, ARG_5 = 154;
constexpr int RESULT_1 = 160, RESULT_2 = 161, RESULT_3 = 162, RESULT_4 = 163, RESULT_5 = 164, RESULT_6 = 165;

int shape_at(int map, int x, int y, int layer)
{
    const tilemap_record &m = cm[(size_t)map];
    return m.cell_shapes[(size_t)(x + m.width * (y + layer * m.height))];
}

// An entity that meets tiles: a box of 4 pixels each way round its position.
void give_tile_box(int e)
{
    int32_t *v = entity[e];
    v[tile_var::box_left] = v[tile_var::box_top] = v[tile_var::box_right] = v[tile_var::box_bottom] = 4;
    v[tile_var::collision_bitmask] = 1;
}

std::vector<int> live_entities_running(const char *script)
{
    std::vector<int> found;
    int index = GPL_find_word_value("SCRIPTS", script);
    for (int e = first_processed_entity_in_list; e >= 0; e = entity[e][ev::list_next]) {
        if (entity[e][ev::script] == index) found.push_back(e);
    }
    return found;
}
} // namespace

// ---------------------------------------------------------------- the entity collision grid

TEST_F(world_commands, WorldSizeAndCollisionWindowRequests)
{
    int e = start("SET_WORLD_SIZE");
    entity[e][ARG_1] = 6;
    entity[e][ARG_2] = 4096;
    entity[e][ARG_3] = 2048;
    run(e);
    EXPECT_EQ(next_frames_game_world_width, 4096);
    EXPECT_EQ(next_frames_game_world_height, 2048);
    EXPECT_EQ(next_frames_collision_bitshift, 6);

    run(start("SET_WORLD_SIZE_FROM_MAP"));
    EXPECT_EQ(next_frames_game_world_width, 320);
    EXPECT_EQ(next_frames_game_world_height, 160);
    EXPECT_EQ(next_frames_collision_bitshift, 5);

    run(start("SET_COLLISION_WINDOW"));
    EXPECT_EQ(active_collision_area.pending_x, 16);
    EXPECT_EQ(active_collision_area.pending_y, 32);
    EXPECT_EQ(active_collision_area.pending_width, 640);
    EXPECT_EQ(active_collision_area.pending_height, 480);

    struct {
        int zone, x, y, width, height;
    } zones[] = {{2, 80, 32, 160, 96}, {1, 160, 0, 160, 160}, {3, 0, 0, 0, 0}, {-1, 0, 0, 0, 0}};
    for (const auto &z : zones) {
        e = start("COLLISION_WINDOW_FROM_ZONE");
        entity[e][ARG_1] = z.zone;
        run(e);
        EXPECT_EQ(active_collision_area.pending_x, z.x) << z.zone;
        EXPECT_EQ(active_collision_area.pending_y, z.y) << z.zone;
        EXPECT_EQ(active_collision_area.pending_width, z.width) << z.zone;
        EXPECT_EQ(active_collision_area.pending_height, z.height) << z.zone;
    }
}

TEST_F(world_commands, LeavingTheBucketAndFreeingTheGrid)
{
    OBCOLL_set_game_world_size(320, 160, 5);
    OBCOLL_update_buffer();
    OBCOLL_position_collision_window(0, 0, 320, 160);
    OBCOLL_update_collision_window();
    OBCOLL_open_up_collision_buckets();
    int e = start("LEAVE_COLLISION_BUCKET", 40, 40);
    entity[e][cv::membership] = 1;
    OBCOLL_add_to_collision_bucket(e);
    int bucket = entity[e][cv::bucket];
    ASSERT_GE(bucket, 0);
    EXPECT_EQ(collision_bucket_starts[(size_t)bucket], e);
    run(e);
    EXPECT_EQ(entity[e][cv::bucket], -1);
    EXPECT_EQ(collision_bucket_starts[(size_t)bucket], BUCKET_EMPTY);
    EXPECT_EQ(collision_bucket_ends[(size_t)bucket], BUCKET_EMPTY);

    ASSERT_TRUE(object_collision_on);
    run(start("FREE_COLLISION_BUFFERS"));
    EXPECT_FALSE(object_collision_on);
}

// ---------------------------------------------------------------- collision maps

TEST_F(world_commands, CopyingACollisionLayerByMode)
{
    // Block (5, 5): empty on layer 0, full on layer 1. Block (0, 0): full, then empty.
    // Block (5, 6): a half block (shape 24) on layer 0, full on layer 1.
    struct {
        int mode, block_5_5, block_0_0, block_5_6;
    } cases[] = {{0, 0, 1, 24}, {1, 1, 1, 24}, {2, 1, 1, 1}};
    for (const auto &c : cases) {
        WORLDCOLL_generate_collision_maps(true, false);
        ASSERT_EQ(shape_at(rooms, 5, 5, 1), 1);
        int e = start("COPY_COLLISION_LAYER");
        entity[e][ARG_1] = c.mode;
        run(e);
        std::string what = "mode " + std::to_string(c.mode);
        EXPECT_EQ(shape_at(rooms, 5, 5, 1), c.block_5_5) << what;
        EXPECT_EQ(shape_at(rooms, 0, 0, 1), c.block_0_0) << what;
        EXPECT_EQ(shape_at(rooms, 5, 6, 1), c.block_5_6) << what;
        EXPECT_EQ(shape_at(rooms, 5, 5, 0), 0) << what; // the source stays as it was
    }
}

TEST_F(world_commands, StampingBlocksAndTheCollisionBox)
{
    int e = start("STAMP_COLLISION_BLOCKS");
    int32_t *v = entity[e];
    int blocks[] = {2, 3, 3, 2, 3}; // x, y, width, height, tile
    for (int i = 0; i < 5; i++) v[ARG_1 + i] = blocks[i];
    run(e);
    for (int y = 2; y <= 5; y++) {
        for (int x = 1; x <= 5; x++) {
            bool inside = x >= 2 && x <= 4 && y >= 3 && y <= 4;
            EXPECT_EQ(shape_at(rooms, x, y, 0), inside ? 24 : 0) << x << ", " << y;
        }
    }
    // On the entity's own collision layer, cut at the map's edge.
    v[ev::collision_layer] = 1;
    int edge[] = {18, 1, 5, 1, 1};
    for (int i = 0; i < 5; i++) v[ARG_1 + i] = edge[i];
    run(e);
    EXPECT_EQ(shape_at(rooms, 18, 1, 1), 1);
    EXPECT_EQ(shape_at(rooms, 19, 1, 1), 1);
    EXPECT_EQ(shape_at(rooms, 17, 1, 1), 0);
    EXPECT_EQ(shape_at(rooms, 18, 1, 0), 0);

    // The collision box (not the tile-collision box) in pixels: 92 .. 107 x 52 .. 67.
    WORLDCOLL_generate_collision_maps(true, false);
    e = start("STAMP_COLLISION_BOX", 100, 60);
    v = entity[e];
    v[cv::box_left] = 8;
    v[cv::box_up] = 8;
    v[cv::box_right] = 7;
    v[cv::box_down] = 7;
    v[ARG_1] = 3;
    run(e);
    for (int y = 2; y <= 5; y++) {
        for (int x = 4; x <= 7; x++) {
            bool inside = x >= 5 && x <= 6 && y >= 3 && y <= 4;
            EXPECT_EQ(shape_at(rooms, x, y, 0), inside ? 24 : 0) << x << ", " << y;
        }
    }

    e = start("COPY_BOX_TO_TILE_BOX");
    v = entity[e];
    for (int i = 0; i < 4; i++) v[cv::box_left + i] = i + 1;
    run(e);
    for (int i = 0; i < 4; i++) EXPECT_EQ(v[tile_var::box_left + i], i + 1);
}

// ---------------------------------------------------------------- tile queries

TEST_F(world_commands, SnappingToSurfaces)
{
    // The floor's top pixel row is 144, the ceiling's last 15, the left wall's last column 15.
    struct {
        int direction, reach, apply, x, y;
        int expected_result, expected_distance, expected_x, expected_y;
    } cases[] = {
        {2, 8, 0, 40, 136, 1, 3, 40, 136},   // the feet 3 pixels above the floor
        {2, 8, 1, 40, 136, 1, 0, 40, 139},   // snapped, so the distance test then touches it
        {2, 8, 0, 40, 139, 2, 0, 40, 139},   // already standing on it
        {2, 4, 0, 40, 100, 0, 4, 40, 100},   // nothing within reach
        {2, 8, 0, 40, 142, 0, 0, 40, 142},   // the feet inside the floor
        {0, 8, 0, 40, 23, 1, 3, 40, 23},     // up to the ceiling
        {3, 8, 1, 23, 80, 1, 0, 20, 80},     // left to the wall
    };
    for (const auto &c : cases) {
        int e = start("SNAP_TEST", c.x, c.y);
        give_tile_box(e);
        int32_t *v = entity[e];
        v[ev::fine_x] += 100;
        v[ARG_1] = c.direction;
        v[ARG_2] = c.reach;
        v[ARG_3] = c.apply;
        run(e);
        std::string what = "direction " + std::to_string(c.direction) + " from (" + std::to_string(c.x) + ", " +
                           std::to_string(c.y) + ")";
        EXPECT_EQ(v[RESULT_1], c.expected_result) << what;
        EXPECT_EQ(v[RESULT_2], c.expected_distance) << what;
        EXPECT_EQ(v[ev::x], c.expected_x) << what;
        EXPECT_EQ(v[ev::y], c.expected_y) << what;
        EXPECT_EQ(v[ev::fine_x], c.expected_x * 256 + 100) << what;
        EXPECT_EQ(v[ev::fine_y], c.expected_y * 256) << what;
    }
}

TEST_F(world_commands, SolidTilesAgainstAnEdge)
{
    struct {
        int mode, x, y;
        int expected_flags;
    } cases[] = {
        {1, 40, 136, 1},  // corners over tile 1
        {1, 150, 136, 2}, // corners over tile 2
        {0, 48, 136, 1},  // inner points where the edge crosses a block boundary
        {0, 40, 136, 0},  // an edge inside one block has no inner points
        {1, 40, 120, 0},  // the floor out of reach
    };
    for (const auto &c : cases) {
        int e = start("SOLID_TILE_IN_DIRECTION", c.x, c.y);
        give_tile_box(e);
        int32_t *v = entity[e];
        v[ARG_1] = c.mode;
        v[ARG_2] = DIRECTION_DOWN;
        v[ARG_3] = 1;
        v[ARG_4] = 4;
        run(e);
        std::string what = "mode " + std::to_string(c.mode) + " at " + std::to_string(c.x);
        int found = v[RESULT_1];
        int expected = c.mode == 1 ? WORLDCOLL_get_solid_corner_tile_in_direction(e, DIRECTION_DOWN, 4, true)
                                   : WORLDCOLL_get_solid_inner_tile_in_direction(e, DIRECTION_DOWN, 4, true);
        EXPECT_EQ(found, expected) << what;
        EXPECT_EQ(found > 0, c.expected_flags != 0) << what;
        EXPECT_EQ(v[RESULT_2], collision_blocks_ignore_count) << what;
        EXPECT_EQ(v[RESULT_3], c.expected_flags) << what;
    }
    // Without a reset the list grows.
    int e = start("SOLID_TILE_IN_DIRECTION", 40, 136);
    give_tile_box(e);
    int32_t *v = entity[e];
    v[ARG_1] = 1;
    v[ARG_2] = DIRECTION_DOWN;
    v[ARG_3] = 1;
    v[ARG_4] = 4;
    run(e);
    int once = v[RESULT_1];
    ASSERT_GT(once, 0);
    v[ARG_3] = 0;
    run(e);
    EXPECT_EQ(v[RESULT_1], 2 * once);
    EXPECT_TRUE(messages.empty());

    // One point of the edge, offset from the hotspot: over tile 1, then over tile 2.
    for (int offset : {0, 8}) {
        e = start("SOLID_TILE_SINGLE", 124, 136);
        give_tile_box(e);
        v = entity[e];
        v[ARG_2] = DIRECTION_DOWN;
        v[ARG_4] = 4;
        v[ARG_5] = offset;
        run(e);
        EXPECT_EQ(v[RESULT_1], 1) << offset;
        EXPECT_EQ(v[RESULT_3], offset == 0 ? 1 : 2) << offset;
    }
}

TEST_F(world_commands, AnUnknownCheckingModeIsReported)
{
    int e = start("SOLID_TILE_IN_DIRECTION", 40, 136);
    give_tile_box(e);
    int32_t *v = entity[e];
    v[ARG_1] = 3;
    v[ARG_2] = DIRECTION_DOWN;
    v[ARG_3] = 1;
    v[ARG_4] = 4;
    v[RESULT_1] = 55;
    run(e);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "INVALID CHECKING MODE!");
    EXPECT_EQ(v[RESULT_1], 0);
}

TEST_F(world_commands, TileAttributesFromTheTileAtAnOffset)
{
    struct {
        int x, must_be_solid, dy, kind, mask;
        int expected_count, expected_flags;
        int variable, before, after;
    } cases[] = {
        {150, 0, 16, 2, 2, 1, 2, ev::extra_velocity_x, 99, 5},        // conveyor of tile 2
        {150, 0, 16, 1, 2, 1, 2, ev::extra_acceleration_y, 99, 4},    // its acceleration
        {150, 0, 16, 2, 1, 1, 2, ev::extra_velocity_x, 99, 99},       // the mask picks no listed tile
        {40, 0, 16, 4, 1, 1, 1, ev::velocity_x, 100, 50},             // friction 50 of tile 1
        {40, 1, 0, 2, 255, 0, 0, ev::extra_velocity_x, 99, 99},       // an empty point with must-be-solid
        {40, 0, 0, 2, 255, 1, 0, ev::extra_velocity_x, 99, 99},       // listed, but tile 0 has no property to pick
    };
    for (const auto &c : cases) {
        int e = start("TILE_ATTRIBUTES", c.x, 136);
        give_tile_box(e);
        int32_t *v = entity[e];
        v[ARG_1] = c.must_be_solid;
        v[ARG_2] = 0;
        v[ARG_3] = c.dy;
        v[ARG_4] = c.kind;
        v[ARG_5] = c.mask;
        v[c.variable] = c.before;
        run(e);
        std::string what = "kind " + std::to_string(c.kind) + " at " + std::to_string(c.x);
        EXPECT_EQ(v[RESULT_1], c.expected_count) << what;
        EXPECT_EQ(v[RESULT_3], c.expected_flags) << what;
        EXPECT_EQ(v[c.variable], c.after) << what;
    }
}

TEST_F(world_commands, InsideCollisionIsAConditionalBlock)
{
    struct {
        int x, y;
        bool map;
        int expected;
    } cases[] = {{40, 150, true, 1}, {40, 100, true, 0}, {8, 80, true, 1}, {40, 150, false, 0}};
    for (const auto &c : cases) {
        WORLDCOLL_set_collision_map(c.map ? rooms : -1);
        int e = start("IF_INSIDE_COLLISION", c.x, c.y);
        give_tile_box(e);
        run(e);
        EXPECT_EQ(entity[e][RESULT_1], c.expected) << c.x << ", " << c.y;
    }
}

// ---------------------------------------------------------------- zones and spawn points

TEST_F(world_commands, ZonesAtPointsAndTheirExtents)
{
    struct {
        int x, y, room, arena;
    } points[] = {{40, 40, 0, -1}, {100, 50, 0, 2}, {200, 100, 1, 2}, {400, 50, -1, -1}, {-5, 10, -1, -1}};
    for (const auto &p : points) {
        int e = start("ZONE_AT_POINT");
        entity[e][ARG_1] = p.x;
        entity[e][ARG_2] = p.y;
        run(e);
        EXPECT_EQ(entity[e][RESULT_1], p.room) << p.x << ", " << p.y;
        EXPECT_EQ(entity[e][RESULT_2], p.arena) << p.x << ", " << p.y;
    }
    struct {
        int zone, left, right, top, bottom;
    } zones[] = {{2, 80, 240, 32, 128}, {1, 160, 320, 0, 160}, {3, 0, 0, 0, 0}, {-1, 0, 0, 0, 0}};
    for (const auto &z : zones) {
        int e = start("ZONE_EXTENTS");
        entity[e][ARG_1] = z.zone;
        run(e);
        int32_t *v = entity[e];
        EXPECT_EQ(v[RESULT_1], z.left) << z.zone;
        EXPECT_EQ(v[RESULT_2], z.right) << z.zone;
        EXPECT_EQ(v[RESULT_3], z.top) << z.zone;
        EXPECT_EQ(v[RESULT_4], z.bottom) << z.zone;
        EXPECT_EQ(v[RESULT_5], z.left) << z.zone;
        EXPECT_EQ(v[RESULT_6], z.top) << z.zone;
    }
    // Without a collision map there is no zone anywhere.
    WORLDCOLL_set_collision_map(-1);
    int e = start("ZONE_AT_POINT");
    entity[e][ARG_1] = 100;
    entity[e][ARG_2] = 50;
    run(e);
    EXPECT_EQ(entity[e][RESULT_1], -1);
    EXPECT_EQ(entity[e][RESULT_2], -1);
}

TEST_F(world_commands, CountingAndSpawningTheSpawnPointsOfAZone)
{
    struct {
        int map, zone, normal, boss;
    } cases[] = {{rooms, 0, 2, 1}, {rooms, 1, 1, 0}, {rooms, 2, 2, 0},
                 {rooms, 3, 0, 0}, {small, 0, 0, 0}, {-1, 0, 0, 0}};
    for (const auto &c : cases) {
        WORLDCOLL_set_collision_map(c.map);
        int e = start("COUNT_SPAWN_POINTS");
        entity[e][ARG_1] = c.zone;
        run(e);
        EXPECT_EQ(entity[e][RESULT_1], c.normal) << c.map << " zone " << c.zone;
        EXPECT_EQ(entity[e][RESULT_2], c.boss) << c.map << " zone " << c.zone;
    }

    WORLDCOLL_set_collision_map(rooms);
    int e = start("SPAWN_ZONE");
    entity[e][ARG_1] = 0;
    run(e);
    std::vector<int> guards = live_entities_running("GUARD");
    ASSERT_EQ(guards.size(), 2u);
    EXPECT_EQ(entity[guards[0]][ev::x], 40);
    EXPECT_EQ(entity[guards[0]][ev::y], 120);
    EXPECT_EQ(entity[guards[1]][ev::x], 88);
    EXPECT_EQ(entity[guards[1]][ev::y], 64);
    EXPECT_EQ(entity[guards[0]][ev::origin_map], rooms);
    EXPECT_EQ(entity[e][ev::last_child], guards[1]);
    // Points already spawned in this tick are not spawned again.
    run(e);
    EXPECT_EQ(live_entities_running("GUARD").size(), 2u);
}

TEST_F(world_commands, ZoneAndSpawnPointFlags)
{
    int e = start("WORLD_FLAGS");
    entity[e][ARG_1] = 1;
    entity[e][ARG_2] = 7;
    run(e);
    EXPECT_EQ(entity[e][RESULT_1], 7);
    EXPECT_EQ(cm[(size_t)rooms].zones[1].flag, 7);
    EXPECT_EQ(cm[(size_t)rooms].zones[0].flag, 0);
    entity[e][ARG_1] = 9; // no such zone: nothing is set and the flag reads 0
    run(e);
    EXPECT_EQ(entity[e][RESULT_1], 0);

    // The second opcode of the flag query (no word of the language names it).
    replace_opcode(op::GET_WORLD_FLAG, op::GET_WORLD_FLAG_ALT);
    e = start("WORLD_FLAGS");
    entity[e][ARG_1] = 2;
    entity[e][ARG_2] = -3;
    run(e);
    EXPECT_EQ(entity[e][RESULT_1], -3);

    e = start("SET_SPAWN_POINT_FLAG");
    entity[e][ARG_1] = 2;
    entity[e][ARG_2] = 9;
    run(e);
    EXPECT_EQ(cm[(size_t)rooms].spawn_points[2].flag, 9);
    entity[e][ARG_1] = 4;
    run(e);
    for (int p = 0; p < 4; p++) EXPECT_EQ(cm[(size_t)rooms].spawn_points[(size_t)p].flag, p == 2 ? 9 : 0) << p;
    WORLDCOLL_set_collision_map(-1);
    entity[e][ARG_1] = 0;
    run(e);
    EXPECT_EQ(cm[(size_t)rooms].spawn_points[0].flag, 0);
}

// ---------------------------------------------------------------- maps

TEST_F(world_commands, MapSizesOfTheCollisionMapOrAGivenMap)
{
    int e = start("MAP_SIZE");
    entity[e][ARG_1] = 99;
    run(e);
    int32_t *v = entity[e];
    EXPECT_EQ(v[RESULT_1], 320);
    EXPECT_EQ(v[RESULT_2], 10);
    EXPECT_EQ(v[RESULT_3], 4);
    EXPECT_EQ(v[RESULT_4], 48);
    EXPECT_EQ(v[RESULT_5], 0); // no such map
    EXPECT_TRUE(messages.empty());

    WORLDCOLL_set_collision_map(-1);
    run(e);
    ASSERT_EQ(messages.size(), 2u);
    for (const std::string &message : messages) {
        EXPECT_EQ(message, "Trying to use collision map when getting width and height when collision map is unset!");
    }
    EXPECT_EQ(v[RESULT_1], 0);
    EXPECT_EQ(v[RESULT_2], 0);
    EXPECT_EQ(v[RESULT_3], 4);

    // A debugging run notes widths below one pixel in the log.
    WORLDCOLL_set_collision_map(small);
    output_debug_information = true;
    run(e);
    output_debug_information = false;
    std::string log = read_file("logfile.txt");
    EXPECT_NE(log.find("DEBUG_TILEMAP_WIDTH caller=MAP_SIZE map=99 in_pixels=1 result=0 map_width_tiles=0 "
                       "tile_set_index=-1 tile_size=0"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("map=" + std::to_string(small)), std::string::npos) << log;
}

TEST_F(world_commands, MapSpriteBackupAndRestore)
{
    int e = start("MAP_SPRITE");
    entity[e][ARG_1] = -1;
    run(e);
    EXPECT_EQ(entity[e][RESULT_1], GPL_find_word_value("SPRITES", "BLOCKS"));
    EXPECT_GE(entity[e][RESULT_1], 0);
    EXPECT_EQ(entity[e][RESULT_2], -1);

    std::vector<int16_t> tiles = cm[(size_t)rooms].tiles;
    run(start("BACKUP_MAP"));
    EXPECT_EQ(messages, std::vector<std::string>(2, "Function not implemented yet!"));
    EXPECT_EQ(cm[(size_t)rooms].tiles, tiles);
}

TEST_F(world_commands, TheConversionTableRewritesTiles)
{
    std::vector<int16_t> small_tiles = cm[(size_t)small].tiles;
    std::vector<int16_t> room_tiles = cm[(size_t)rooms].tiles;

    // 1 becomes 2 (65538 is 2 in sixteen bits) and 2 becomes 1, on every layer.
    run(start("CONVERSION"));
    std::vector<int16_t> swapped = {2, 1, 3, 0, 0, 2, 0, 1, 0, 0, 0, 0};
    EXPECT_EQ(cm[(size_t)small].tiles, swapped);

    // Layers first..last only (a first layer of -1 is every layer); other bounds outside the map change nothing.
    struct {
        int first, last;
        bool layer_0, layer_1;
    } cases[] = {{1, 1, false, true},
                 {0, 1, true, true},
                 {-1, 7, true, true},
                 {1, 2, false, false},
                 {0, -1, false, false}};
    for (const auto &c : cases) {
        cm[(size_t)rooms].tiles = room_tiles;
        int e = start("CONVERSION_LAYERS");
        entity[e][ARG_1] = c.first;
        entity[e][ARG_2] = c.last;
        run(e);
        std::string what = std::to_string(c.first) + ".." + std::to_string(c.last);
        EXPECT_EQ(TILEMAPS_get_tile(rooms, 0, 8, 9), c.layer_0 ? 3 : 2) << what;
        EXPECT_EQ(TILEMAPS_get_tile(rooms, 1, 3, 9), c.layer_1 ? 3 : 2) << what;
        EXPECT_EQ(TILEMAPS_get_tile(rooms, 0, 0, 0), 1) << what;
    }
    cm[(size_t)small].tiles = small_tiles;
    cm[(size_t)rooms].tiles = room_tiles;
    TILESETS_reset_conversion_table(rooms);
}
