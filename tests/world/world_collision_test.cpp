// Moving entities against tiles on synthetic maps of 16-pixel blocks:
// stopping, sliding, bouncing, no tunnelling, one-way tiles, snapping, tile
// searches and the collision line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "script_runtime/entities.h"
#include "world/tilesets.h"
#include "world/world_collision.h"
#include "world/world_test_support.h"

namespace {
struct hook_call {
    int e, line, side, axis;
};
std::vector<hook_call> hook_calls;
bool hook_kills = false;

void record_collision_line(int e, int line)
{
    hook_calls.push_back({e, line, entity[e][tile_var::hit_side], entity[e][tile_var::hit_axis]});
    if (hook_kills) SCRIPTING_limbo_entity(e);
}

struct world_collision : ::testing::Test {
    int e = -1;
    void SetUp() override
    {
        SCRIPTING_reset_pool();
        e = SCRIPTING_take_free_slot();
        SCRIPTING_append_to_processing_list(e);
        int other = SCRIPTING_take_free_slot(); // so that e is never the last one alive
        SCRIPTING_append_to_processing_list(other);
        entity[e][ev::alive] = entity[other][ev::alive] = ALIVE_RUNNING;
        hook_calls.clear();
        hook_kills = false;
        worldcoll_tile_collision_hook = record_collision_line;
    }
    void TearDown() override
    {
        destroy_synthetic_world();
        worldcoll_tile_collision_hook = nullptr;
        SCRIPTING_reset_pool();
    }
    // Whole-pixel positions (no fraction bits), a box of the given extents.
    void place(int x, int y, int left, int top, int right, int bottom, int flags)
    {
        int32_t *v = entity[e];
        v[ev::x] = v[ev::fine_x] = x;
        v[ev::y] = v[ev::fine_y] = y;
        v[ev::precision_shift] = 0;
        v[tile_var::box_left] = left;
        v[tile_var::box_top] = top;
        v[tile_var::box_right] = right;
        v[tile_var::box_bottom] = bottom;
        v[tile_var::collision_bitmask] = 1;
        v[ev::moves_against_tiles] = flags;
        v[ev::tile_collision_line] = -1;
        v[ev::velocity_x] = v[ev::velocity_y] = 0;
    }
    void move(int vx, int vy)
    {
        entity[e][ev::velocity_x] = vx;
        entity[e][ev::velocity_y] = vy;
        WORLDCOLL_push_entity(e);
    }
    int32_t &var(int index) { return entity[e][index]; }
};

const std::vector<std::string> floor_map = {"..........", "..........", "..........", "..........",
                                            "##########", "##########"};
} // namespace

TEST_F(world_collision, AnEntityOnTheFloorStaysThereAndLosesItsFall)
{
    make_synthetic_world(floor_map);
    place(80, 59, 4, 4, 4, 4, TILES_BOUNCE); // feet on row 63, the floor starts at 64
    var(tile_var::bounce_percent_y) = 0;
    move(0, 3);
    EXPECT_EQ(var(ev::y), 59);
    EXPECT_EQ(var(ev::fine_y), 59);
    EXPECT_EQ(var(ev::velocity_y), 0);
    // A fall short of the floor lands on it.
    place(80, 40, 4, 4, 4, 4, TILES_BOUNCE);
    var(tile_var::bounce_percent_y) = -50;
    move(0, 30);
    EXPECT_EQ(var(ev::y), 59);
    EXPECT_EQ(var(ev::velocity_y), -15);
}

TEST_F(world_collision, ATopCornerClippingALedgeSlidesUnderIt)
{
    // A half-height ledge (its lower row is an exposed face) at cell (5, 1).
    make_synthetic_world({"..........", ".....h....", "..........", ".........."});
    place(72, 27, 4, 4, 4, 4, TILES_SLIDE_X | TILES_RUN_COLLISION_LINE); // top edge on the ledge's lower row
    var(ev::tile_collision_line) = 7;
    move(8, 0);
    EXPECT_EQ(var(ev::x), 80); // the whole move was made
    EXPECT_EQ(var(ev::fine_x), 80);
    EXPECT_EQ(var(ev::y), 28); // one pixel down, under the ledge
    EXPECT_EQ(var(ev::fine_y), 28);
    EXPECT_TRUE(hook_calls.empty()); // a slide is no impact
    // Without sliding the ledge stops it and the collision line runs.
    place(72, 27, 4, 4, 4, 4, TILES_RUN_COLLISION_LINE);
    var(ev::tile_collision_line) = 7;
    move(8, 0);
    EXPECT_EQ(var(ev::x), 75);
    ASSERT_EQ(hook_calls.size(), 1u);
    EXPECT_EQ(hook_calls[0].line, 7);
    EXPECT_EQ(hook_calls[0].side, 1);
    EXPECT_EQ(hook_calls[0].axis, 0);
}

TEST_F(world_collision, StoppingAfterXKeepsABlockedEntityFromFalling)
{
    make_synthetic_world({"..........", ".....#....", ".....#....", ".........."});
    place(70, 24, 4, 4, 4, 4, TILES_STOP_AFTER_X);
    move(6, 5);
    EXPECT_EQ(var(ev::x), 75);
    EXPECT_EQ(var(ev::y), 24);
    place(70, 24, 4, 4, 4, 4, 0);
    move(6, 5);
    EXPECT_EQ(var(ev::x), 75);
    EXPECT_EQ(var(ev::y), 29);
}

TEST_F(world_collision, EmbeddedPointsBlockOnlyWhenAsked)
{
    make_synthetic_world({"..........", ".....#....", ".....#....", ".........."});
    // The right edge starts inside the wall and the move ends in it too.
    place(80, 24, 4, 4, 4, 4, TILES_BOUNCE | TILES_RUN_COLLISION_LINE);
    var(tile_var::bounce_percent_x) = 0;
    var(ev::tile_collision_line) = 3;
    move(2, 0);
    EXPECT_EQ(var(ev::x), 82); // free: it may move out of the wall
    EXPECT_EQ(var(ev::velocity_x), 2);
    EXPECT_TRUE(hook_calls.empty());
    place(80, 24, 4, 4, 4, 4, TILES_BOUNCE | TILES_RUN_COLLISION_LINE | TILES_EMBEDDED_BLOCKS);
    var(tile_var::bounce_percent_x) = 0;
    var(ev::tile_collision_line) = 3;
    move(2, 0);
    EXPECT_EQ(var(ev::x), 82); // allowed in full, but an impact
    EXPECT_EQ(var(ev::velocity_x), 0);
    EXPECT_EQ(hook_calls.size(), 1u);
}

TEST_F(world_collision, AFastMoveTunnelsUnlessTheSkippedBlocksAreChecked)
{
    make_synthetic_world({"..........", ".....#....", ".........."});
    place(66, 24, 4, 4, 4, 4, 0); // right edge at 70, the wall covers 80..95
    move(48, 0);                  // three blocks in one tick
    EXPECT_EQ(var(ev::x), 114);
    place(66, 24, 4, 4, 4, 4, TILES_NO_TUNNELLING);
    move(48, 0);
    EXPECT_EQ(var(ev::x), 75); // right edge on 79, against the wall
    place(140, 24, 4, 4, 4, 4, TILES_NO_TUNNELLING); // and from the other side
    move(-48, 0);
    EXPECT_EQ(var(ev::x), 100);
    // Of two walls on the way, the nearer one stops the move.
    make_synthetic_world({"...........", "...#...#...", "..........."});
    place(20, 24, 4, 4, 4, 4, TILES_NO_TUNNELLING);
    move(120, 0);
    EXPECT_EQ(var(ev::x), 43);
}

TEST_F(world_collision, AOneWayTileStopsOnlyDownwardMovement)
{
    make_synthetic_world({"..........", "..........", "..........", ".....v....", "..........", ".........."});
    EXPECT_EQ(ts[0].tiles[2].solid_sides, 239); // stored 16
    place(88, 36, 4, 4, 4, 4, 0); // feet on 40, the tile covers 48..63
    move(0, 10);
    EXPECT_EQ(var(ev::y), 43);
    place(88, 74, 4, 4, 4, 4, 0); // head on 70, rising through the tile
    move(0, -10);
    EXPECT_EQ(var(ev::y), 64);
}

TEST_F(world_collision, SnappingFindsTheSurfaceWithinReach)
{
    make_synthetic_world({"##########", ".....#....", "..........", ".....#....", "#####.####", "##########"});
    int out = 12345;
    place(40, 56, 4, 4, 4, 4, 0); // feet on 60, floor from 64
    EXPECT_EQ(WORLDCOLL_test_snap_to_direction(e, DIRECTION_DOWN, 8, true, true, false, &out), 1);
    EXPECT_EQ(out, 3);
    EXPECT_EQ(var(ev::y), 56);
    EXPECT_EQ(WORLDCOLL_test_snap_to_direction(e, DIRECTION_DOWN, 8, true, true, true, &out), 1);
    EXPECT_EQ(var(ev::y), 59);
    EXPECT_EQ(var(ev::fine_y), 59);
    EXPECT_EQ(WORLDCOLL_test_snap_to_direction(e, DIRECTION_DOWN, 8, true, true, true, &out), 2);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(WORLDCOLL_test_snap_to_direction(e, DIRECTION_DOWN, 2, true, false, false, &out), 2);
    // Nothing within reach: the reach comes back.
    place(40, 36, 4, 4, 4, 4, 0);
    EXPECT_EQ(WORLDCOLL_test_snap_to_direction(e, DIRECTION_DOWN, 8, true, false, false, &out), 0);
    EXPECT_EQ(out, 8);
    // A point already inside the floor ends a downward snap untouched.
    place(78, 44, 4, 4, 4, 4, 0); // right corner inside the block at (5, 3)
    out = 12345;
    EXPECT_EQ(WORLDCOLL_test_snap_to_direction(e, DIRECTION_DOWN, 8, true, false, true, &out), 0);
    EXPECT_EQ(out, 12345);
    EXPECT_EQ(var(ev::y), 44);
    // Upwards such a point is only left out.
    place(74, 20, 4, 4, 4, 4, 0); // head on 16: its right corner is inside the block at (5, 1)
    var(tile_var::box_top) = 2;   // head on 18, two pixels under the ceiling
    EXPECT_EQ(WORLDCOLL_test_snap_to_direction(e, DIRECTION_UP, 8, true, false, true, &out), 1);
    EXPECT_EQ(out, 2);
    EXPECT_EQ(var(ev::y), 18);
}

TEST_F(world_collision, SnappingThroughBlocksFindsTheNearestSurface)
{
    make_synthetic_world({"..........", "##########", "..........", "##########", "..........", ".........."});
    int out = 0;
    place(40, 2, 4, 2, 4, 2, 0); // feet on 4; floors at 16..31 and 48..63; the probe at 74 is in the open
    EXPECT_EQ(WORLDCOLL_test_snap_to_direction(e, DIRECTION_DOWN, 70, false, false, false, &out), 0);
    EXPECT_EQ(out, 70);
    // Checked block by block, nearest first: the first floor, not the one past it.
    EXPECT_EQ(WORLDCOLL_test_snap_to_direction(e, DIRECTION_DOWN, 70, false, true, false, &out), 1);
    EXPECT_EQ(out, 11);
}

TEST_F(world_collision, TileSearchesListWhatTheEdgeTouches)
{
    make_synthetic_world(floor_map);
    ts[0].tiles[1].convey_x = 6;
    ts[0].tiles[1].friction = 50;
    place(40, 59, 4, 4, 4, 4, 0); // standing on the floor
    EXPECT_EQ(WORLDCOLL_get_solid_single_tile_in_direction(e, DIRECTION_DOWN, 1, true, 0), 1);
    EXPECT_EQ(found_tiles[0].tile, 1);
    EXPECT_EQ(found_tiles[0].x, 2);
    EXPECT_EQ(found_tiles[0].y, 4);
    EXPECT_EQ(WORLDCOLL_get_solid_corner_tile_in_direction(e, DIRECTION_DOWN, 1, false), 3);
    EXPECT_EQ(WORLDCOLL_get_solid_single_tile_in_direction(e, DIRECTION_DOWN, 3, true, 0), 0); // not on the surface
    EXPECT_EQ(WORLDCOLL_get_solid_inner_tile_in_direction(e, DIRECTION_DOWN, 1, true), 0);     // the edge is one block
    var(tile_var::box_left) = 20;
    EXPECT_EQ(WORLDCOLL_get_solid_inner_tile_in_direction(e, DIRECTION_DOWN, 1, true), 2);
    EXPECT_EQ(WORLDCOLL_get_aggregate_booleans(), 1);
    WORLDCOLL_apply_attributes(e, 2, 1);
    EXPECT_EQ(var(ev::extra_velocity_x), 6);
    var(ev::velocity_x) = 10;
    WORLDCOLL_apply_attributes(e, 4, 1);
    EXPECT_EQ(var(ev::velocity_x), 5);
    WORLDCOLL_apply_attributes(e, 4, 2); // no listed tile has that property
    EXPECT_EQ(var(ev::velocity_x), 5);
    EXPECT_EQ(WORLDCOLL_get_tile_at_offset(e, 0, 5, true, true), 1);
    EXPECT_EQ(WORLDCOLL_get_tile_at_offset(e, 0, -30, true, false), 1); // empty air is not solid
    EXPECT_EQ(WORLDCOLL_get_tile_at_offset(e, 0, -30, false, false), 2);
    EXPECT_EQ(found_tiles[1].tile, 0);
    // An empty list changes nothing and has no properties.
    WORLDCOLL_get_tile_at_offset(e, 900, 900, false, true);
    EXPECT_EQ(found_tile_count, 0);
    EXPECT_EQ(WORLDCOLL_get_aggregate_booleans(), 0);
    WORLDCOLL_apply_attributes(e, 4, -1);
    EXPECT_EQ(var(ev::velocity_x), 5);
    // The list holds 128 tiles; the rest are counted.
    for (int i = 0; i < 130; i++) WORLDCOLL_get_tile_at_offset(e, 0, 5, true, false);
    EXPECT_EQ(found_tile_count, FOUND_TILE_LIMIT);
    EXPECT_EQ(collision_blocks_ignore_count, 2);
}

TEST_F(world_collision, InsideTestsTheCornersAndWithManyPointsTheEdges)
{
    make_synthetic_world({"..........", "..........", ".....#....", "..........", ".........."});
    place(88, 40, 4, 4, 4, 4, 0); // inside the block at 80..95, 32..47
    EXPECT_EQ(WORLDCOLL_inside_collision(e), 1);
    place(88, 40, 4, 20, 4, 20, 0); // tall: its corners are above and below the block
    EXPECT_EQ(WORLDCOLL_inside_collision(e), 0);
    var(ev::moves_against_tiles) = TILES_MANY_POINTS;
    EXPECT_EQ(WORLDCOLL_inside_collision(e), 1);
    place(88, 40, 20, 4, 20, 4, 0); // wide: its corners are left and right of the block
    EXPECT_EQ(WORLDCOLL_inside_collision(e), 0);
    var(ev::moves_against_tiles) = TILES_MANY_POINTS;
    EXPECT_EQ(WORLDCOLL_inside_collision(e), 1);
    place(40, 10, 4, 4, 4, 4, TILES_MANY_POINTS);
    EXPECT_EQ(WORLDCOLL_inside_collision(e), 0);
}

TEST_F(world_collision, AKillingCollisionLineEndsTheTick)
{
    make_synthetic_world({"..........", ".....#....", ".........."});
    hook_kills = true;
    place(70, 24, 4, 4, 4, 4, TILES_RUN_COLLISION_LINE);
    var(ev::tile_collision_line) = 9;
    move(8, 6);
    ASSERT_EQ(hook_calls.size(), 1u);
    EXPECT_EQ(var(ev::x), 75);
    EXPECT_EQ(var(ev::y), 24); // no vertical move after the entity died
}

TEST_F(world_collision, SolidMapEdgesHoldAnEntityOnTheMap)
{
    make_synthetic_world({"..........", ".........."});
    place(10, 10, 4, 4, 4, 4, EDGE_SOLID_LEFT_RIGHT | EDGE_SOLID_TOP_BOTTOM);
    move(-20, -20);
    EXPECT_EQ(var(ev::x), 4);
    EXPECT_EQ(var(ev::y), 4);
    place(150, 20, 4, 4, 4, 4, EDGE_SOLID_LEFT_RIGHT | EDGE_SOLID_TOP_BOTTOM);
    move(30, 30);
    EXPECT_EQ(var(ev::x), 155);
    EXPECT_EQ(var(ev::y), 27);
    place(10, 10, 4, 4, 4, 4, 0);
    move(-20, 0);
    EXPECT_EQ(var(ev::x), -10);
}

TEST_F(world_collision, ScriptGivenSizesAreKeptInBounds)
{
    make_synthetic_world({"..........", ".....#....", ".........."});
    // Huge boxes, speeds, shifts and layers: every call ends and stays in its arrays.
    place(70, 24, 1000000000, -7, 2000000000, 1000000000,
          TILES_NO_TUNNELLING | TILES_MANY_POINTS | TILES_SLIDE_X | TILES_SLIDE_Y | EDGE_FLAGS);
    var(ev::precision_shift) = 99;
    move(2000000000, -2000000000);
    WORLDCOLL_push_entity_against_sliding_collision(e, BLOCKED_MOVING_RIGHT, 1, 2000000000, 0);
    int out = 0;
    WORLDCOLL_test_snap_to_direction(e, DIRECTION_DOWN, 2000000000, true, true, true, &out);
    WORLDCOLL_get_solid_inner_tile_in_direction(e, DIRECTION_LEFT, -2000000000, true);
    WORLDCOLL_inside_collision(e);
    var(ev::collision_layer) = 77;
    move(5, 5);
    EXPECT_EQ(WORLDCOLL_inside_collision(e), 0);
    // Tile pushing off: nothing moves.
    place(70, 24, 4, 4, 4, 4, 0);
    var(tile_var::pushing_off) = 1;
    move(5, 5);
    EXPECT_EQ(var(ev::x), 70);
    // Without a collision map the entity moves freely.
    destroy_synthetic_world();
    var(tile_var::pushing_off) = 0;
    move(5, 5);
    EXPECT_EQ(var(ev::x), 75);
    EXPECT_EQ(var(ev::y), 29);
}

TEST_F(world_collision, PreciseSpeedsCarryTheirFraction)
{
    make_synthetic_world(floor_map);
    place(40, 20, 4, 4, 4, 4, 0);
    var(ev::precision_shift) = 4;
    var(ev::fine_x) = 40 << 4;
    var(ev::fine_y) = 20 << 4;
    move(24, 8); // 1.5 and 0.5 pixels a tick
    EXPECT_EQ(var(ev::x), 41);
    EXPECT_EQ(var(ev::fine_x), 40 * 16 + 24);
    EXPECT_EQ(var(ev::y), 20);
    EXPECT_EQ(var(ev::fine_y), 20 * 16 + 8);
    for (int tick = 0; tick < 200; tick++) move(0, 40); // falls onto the floor and stays there
    EXPECT_EQ(var(ev::y), 59);
    EXPECT_EQ(var(ev::fine_y) >> 4, 59);
}

namespace {
// One-way tiles ('v', solid only from the top) standing on a floor, each with
// a wall beyond it, and a one-way platform above the middle of the room.
const std::vector<std::string> one_way_room = {"..........", "..........", "...vvvv...",
                                               ".#v....v#.", "##########", "##########"};
constexpr int ROOM_FLOOR_TOP = 64, PLATFORM_TOP = 32;

// How a platformer script moves its hero: a walking speed, gravity added each
// tick up to a fastest fall, in fixed point of `shift` fraction bits.
struct walker {
    const char *name;
    int flags, half_width, shift, walk, gravity, fastest_fall;
};
const walker walkers[] = {
    {"sliding like the sample hero", TILES_SLIDE_X | TILES_SLIDE_Y, 4, 0, 2, 1, 8},
    {"stopping its fall on landing", TILES_BOUNCE, 4, 0, 2, 1, 8},
    {"wide, with many points", TILES_MANY_POINTS, 20, 0, 2, 1, 8},
    {"falling faster than a block, no tunnelling", TILES_NO_TUNNELLING, 4, 0, 3, 4, 24},
    {"in fixed point", TILES_SLIDE_X | TILES_SLIDE_Y, 4, 8, 384, 64, 2048},
    {"held by embedded points", TILES_EMBEDDED_BLOCKS | TILES_BOUNCE, 4, 0, 2, 1, 8},
};

struct one_way_tiles : world_collision {
    const walker *w = nullptr;
    void start(const walker &how, int x, int y)
    {
        w = &how;
        place(x, y, how.half_width, 4, how.half_width, 4, how.flags);
        var(ev::precision_shift) = how.shift;
        var(ev::fine_x) = x << how.shift;
        var(ev::fine_y) = y << how.shift;
        var(tile_var::bounce_percent_y) = 0;
    }
    // One tick: walk (direction -1, 0 or 1) and fall.
    void tick(int direction)
    {
        var(ev::velocity_x) = direction * w->walk;
        var(ev::velocity_y) = std::min(var(ev::velocity_y) + w->gravity, w->fastest_fall);
        WORLDCOLL_push_entity(e);
    }
    int feet() { return var(ev::y) + 4; }
};
} // namespace

TEST_F(one_way_tiles, WalkingIntoTheSideOfOneOnTheFloorKeepsTheEntityOnTheFloor)
{
    for (const walker &how : walkers) {
        for (int direction : {1, -1}) {
            SCOPED_TRACE(std::string(how.name) + (direction > 0 ? ", walking right" : ", walking left"));
            make_synthetic_world(one_way_room);
            start(how, 80, ROOM_FLOOR_TOP - 5); // feet on the floor, between the two one-way tiles
            int lowest_feet = feet();
            for (int t = 0; t < 600; t++) {
                tick(direction);
                lowest_feet = std::max(lowest_feet, feet());
            }
            EXPECT_EQ(lowest_feet, ROOM_FLOOR_TOP - 1);
            EXPECT_EQ(feet(), ROOM_FLOOR_TOP - 1);
            // It walked through the one-way tile's side up to the wall beyond it.
            EXPECT_EQ(var(ev::x), direction > 0 ? 127 - how.half_width : 32 + how.half_width);
            // Standing inside the one-way tile, it touches the floor.
            int out = -1;
            EXPECT_EQ(WORLDCOLL_test_snap_to_direction(e, DIRECTION_DOWN, 4, true, true, false, &out), 2);
            EXPECT_EQ(out, 0);
            EXPECT_EQ(WORLDCOLL_get_solid_single_tile_in_direction(e, DIRECTION_DOWN, 1, true, 0), 1);
            EXPECT_EQ(found_tiles[0].tile, 1); // the floor under it, not the one-way tile around it
            EXPECT_EQ(found_tiles[0].y, 4);
        }
    }
}

TEST_F(one_way_tiles, FallingOntoOneFromAboveLandsOnIt)
{
    for (const walker &how : walkers) {
        SCOPED_TRACE(how.name);
        make_synthetic_world(one_way_room);
        start(how, 80, 4); // above the raised platform
        for (int t = 0; t < 600; t++) tick(0);
        EXPECT_EQ(feet(), PLATFORM_TOP - 1);
        if (how.half_width > 4) continue; // too wide to fit over the one on the floor alone
        start(how, 40, 4); // above the one-way tile on the floor at 32..47
        for (int t = 0; t < 600; t++) tick(0);
        EXPECT_EQ(feet(), ROOM_FLOOR_TOP - 16 - 1);
    }
}

TEST_F(one_way_tiles, JumpingUpThroughAPlatformLandsOnItOrFallsBackThrough)
{
    // Rising through the platform at 32..47 from the floor under it:
    // jump speed -> where the feet are at the top of the jump, where they end.
    struct jump {
        int speed, highest_feet, resting_feet;
    };
    const jump jumps[] = {
        {-9, 63 - 36, PLATFORM_TOP - 1},   // clears the platform and lands on it
        {-7, 63 - 21, ROOM_FLOOR_TOP - 1}, // ends inside it and falls back down through it
    };
    for (const walker &how : walkers) {
        for (const jump &j : jumps) {
            SCOPED_TRACE(std::string(how.name) + ", jump " + std::to_string(j.speed));
            if (how.shift != 0 || how.gravity != 1) continue; // the jumps are worked out for whole pixels
            make_synthetic_world(one_way_room);
            start(how, 80, ROOM_FLOOR_TOP - 5);
            var(ev::velocity_y) = j.speed;
            int highest = feet();
            for (int t = 0; t < 600; t++) {
                tick(0);
                highest = std::min(highest, feet());
            }
            EXPECT_EQ(highest, j.highest_feet);
            EXPECT_EQ(feet(), j.resting_feet);
        }
    }
}
