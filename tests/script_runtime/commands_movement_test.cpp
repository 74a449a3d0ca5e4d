// Movement, placement, pivot and path commands, run from compiled fixture
// scripts of the "world_commands" project.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "compiler/global_param_list.h"
#include "geometry/math_stuff.h"
#include "geometry/paths.h"
#include "script_runtime/entities.h"
#include "script_runtime/opcodes.h"
#include "script_runtime/world_commands_fixture.h"
#include "world/world_collision.h"

namespace {
using movement_commands = world_commands_test;

// Entity variables that each test fills before a run, for the fixture script to read as its
// command's inputs.
constexpr int ARG_1 = 150, ARG_2 = 151, ARG_3 = 152, ARG_4 = 153;
// Variables read back after the run; 159 and 166 are also used below by number.
constexpr int RESULT_1 = 160, RESULT_2 = 161, RESULT_3 = 162, RESULT_4 = 163, RESULT_5 = 164, RESULT_6 = 165,
              RESULT_8 = 167;
} // namespace

// Each case starts a fresh entity, so nothing carries over between rows. With shift 8, whole x 10
// becomes fine 10 << 8 = 2560 and y -3 becomes -768. Going the other way, fine 1000 >> 8 gives 3
// and -1000 >> 8 gives -4, because the shift rounds down rather than toward zero. Shift -4 counts
// as 0, so the fine copy equals the whole one. Shift 99 counts as 31, so 1 << 31 wraps to INT_MIN.
// Shift 40 also counts as 31, so INT_MIN >> 31 is -1 and INT_MAX >> 31 is 0.
TEST_F(movement_commands, SyncCommandsCopyBetweenWholeAndFinePositions)
{
    struct {
        const char *script;
        int shift, x, y, fine_x, fine_y;
        int expected_x, expected_y, expected_fine_x, expected_fine_y;
    } cases[] = {
        {"SYNC_FINE_POSITION", 8, 10, -3, 5, 7, 10, -3, 2560, -768},
        {"SYNC_FINE_X", 8, 10, -3, 5, 7, 10, -3, 2560, 7},
        {"SYNC_FINE_Y", 8, 10, -3, 5, 7, 10, -3, 5, -768},
        {"SYNC_POSITION", 8, 10, -3, 1000, -1000, 3, -4, 1000, -1000},
        {"SYNC_FINE_POSITION", 0, 10, -3, 5, 7, 10, -3, 10, -3},
        // A precision outside 0..31 counts as the nearest end of that range.
        {"SYNC_FINE_POSITION", -4, 10, -3, 5, 7, 10, -3, 10, -3},
        {"SYNC_FINE_POSITION", 99, 1, 0, 5, 7, 1, 0, INT_MIN, 0},
        {"SYNC_POSITION", 40, 0, 0, INT_MIN, INT_MAX, -1, 0, INT_MIN, INT_MAX},
    };
    // One row per sync command and shift; the sync commands use all four position variables.
    for (const auto &c : cases) {
        int e = start(c.script);
        int32_t *v = entity[e];
        v[ev::precision_shift] = c.shift;
        v[ev::x] = c.x;
        v[ev::y] = c.y;
        v[ev::fine_x] = c.fine_x;
        v[ev::fine_y] = c.fine_y;
        run(e);
        std::string what = std::string(c.script) + " shift " + std::to_string(c.shift);
        EXPECT_EQ(v[ev::x], c.expected_x) << what;
        EXPECT_EQ(v[ev::y], c.expected_y) << what;
        EXPECT_EQ(v[ev::fine_x], c.expected_fine_x) << what;
        EXPECT_EQ(v[ev::fine_y], c.expected_fine_y) << what;
    }
}

// The correction is a whole-pixel distance turned into fine units, so the
// entity lands on the bound with its fraction kept, and its whole position
// follows at once.
TEST_F(movement_commands, KeepInsideBoundsPutsTheEntityBackOnTheBound)
{
    // The same fraction is added to both axes, so each fine expectation is the corrected whole
    // position times 256 plus that fraction.
    struct {
        int x, y, fraction;
        int expected_x, expected_y;
    } cases[] = {
        {5, 50, 17, 10, 50},      // left of the box
        {105, 50, 200, 100, 50},  // right of it
        {50, -4, 3, 50, 20},      // above
        {50, 250, 255, 50, 200},  // below
        {-30, 999, 1, 10, 200},   // outside on both axes
        {10, 200, 99, 10, 200},   // on the bounds: nothing moves
        {60, 70, 128, 60, 70},    // inside
    };
    for (const auto &c : cases) {
        int e = start("KEEP_INSIDE_BOUNDS");
        int32_t *v = entity[e];
        v[ev::bounds_left] = 10;
        v[ev::bounds_right] = 100;
        v[ev::bounds_top] = 20;
        v[ev::bounds_bottom] = 200;
        v[ev::x] = c.x;
        v[ev::y] = c.y;
        // Fine positions are built at 256 units a pixel. Example: x 5 with fraction 17 gives 1297,
        // which the command should move to 10 * 256 + 17 = 2577.
        v[ev::fine_x] = c.x * 256 + c.fraction;
        v[ev::fine_y] = c.y * 256 + c.fraction;
        run(e);
        std::string what = "from (" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")";
        EXPECT_EQ(v[ev::x], c.expected_x) << what;
        EXPECT_EQ(v[ev::y], c.expected_y) << what;
        EXPECT_EQ(v[ev::fine_x], c.expected_x * 256 + c.fraction) << what;
        EXPECT_EQ(v[ev::fine_y], c.expected_y * 256 + c.fraction) << what;
    }
}

// The other entity sits at (100, 50) and this one starts at (7, 7). Angles run 36000 to a turn,
// and the scale is out of 10000. In the 4500 case the distance is 100 * 5000 / 10000 = 50. Each
// axis gets about 35.36, truncated to 35, so the result is (100 - 35, 50 + 35) = (65, 85). Scale 0
// leaves no distance, so the entity lands on the other one.
TEST_F(movement_commands, PlaceAtAngleMeasuresFromTheOtherEntity)
{
    struct {
        int angle, distance, scale;
        int expected_x, expected_y;
    } cases[] = {
        {0, 40, 10000, 100, 90},   // angle 0 points down the screen
        {9000, 40, 10000, 60, 50}, // a quarter turn points left
        {18000, 40, 10000, 100, 10},
        {27000, 40, 10000, 140, 50},
        {4500, 100, 5000, 65, 85}, // the scale halves the distance; each axis truncates
        {-9000, 40, 10000, 140, 50},
        {0, 40, 0, 100, 50},
    };
    for (const auto &c : cases) {
        int e = start("PLACE_AT_ANGLE", 7, 7);
        int other = other_entity(100, 50);
        int32_t *v = entity[e];
        v[ARG_1] = c.angle;
        v[ARG_2] = c.distance;
        v[ARG_3] = other;
        v[ARG_4] = c.scale;
        run(e);
        std::string what = "angle " + std::to_string(c.angle);
        EXPECT_EQ(v[ev::x], c.expected_x) << what;
        EXPECT_EQ(v[ev::y], c.expected_y) << what;
        EXPECT_EQ(v[ev::fine_x], 7 * 256) << what; // only the whole position is placed
    }
    // ARG_3 of -1 names no entity, so the command leaves the position at its start (7, 7).
    int e = start("PLACE_AT_ANGLE", 7, 7);
    entity[e][ARG_3] = -1;
    entity[e][ARG_2] = 40;
    entity[e][ARG_4] = 10000;
    run(e);
    EXPECT_EQ(entity[e][ev::x], 7);
    EXPECT_EQ(entity[e][ev::y], 7);
}

// The expected direction comes from the same maths call, given the positions in fine units at 256
// a pixel.
TEST_F(movement_commands, RoughDirectionAndDistanceCompareTwoEntities)
{
    struct {
        int other_x, other_y;
    } places[] = {{100, 0}, {-100, 5}, {3, 80}, {-2, -90}};
    for (const auto &p : places) {
        int e = start("ROUGH_DIRECTION", 10, 20);
        int other = other_entity(p.other_x, p.other_y);
        entity[e][ARG_3] = other;
        run(e);
        EXPECT_EQ(entity[e][RESULT_1], MATH_get_rough_direction(10 * 256, 20 * 256, p.other_x * 256, p.other_y * 256))
            << p.other_x << ", " << p.other_y;
    }
    int e = start("ROUGH_DIRECTION", 10, 20);
    int other = other_entity(110, 20);
    entity[e][ARG_3] = other;
    run(e);
    // A target level with this entity and 100 pixels to its right gives direction 2.
    EXPECT_EQ(entity[e][RESULT_1], 2); // to the right
    // MAX_ENTITIES is one past the last slot. The result is preset to 77 so the test can tell that
    // nothing was written.
    entity[e][ARG_3] = MAX_ENTITIES;
    entity[e][RESULT_1] = 77;
    run(e);
    EXPECT_EQ(entity[e][RESULT_1], 77); // no such entity: nothing is stored

    // The two entities are 30 across and 40 down from each other, a 3-4-5 triangle, so the
    // distance is 50.
    e = start("DISTANCE", 5, 5);
    int a = other_entity(0, 0), b = other_entity(30, 40);
    entity[e][ARG_1] = a;
    entity[e][ARG_2] = b;
    run(e);
    EXPECT_EQ(entity[e][RESULT_1], 50);
    // An entity can measure from itself: here from its own (5, 5).
    entity[e][ARG_1] = e;
    run(e);
    EXPECT_EQ(entity[e][RESULT_1], MATH_get_distance_int(5, 5, 30, 40));
    // With no second entity, the result stays the one stored by the run before.
    entity[e][ARG_2] = -1;
    run(e);
    EXPECT_EQ(entity[e][RESULT_1], MATH_get_distance_int(5, 5, 30, 40));
}

// The Part's case: the centre of a 16 x 16 frame whose pivot was (0, 0).
TEST_F(movement_commands, PivotCentreKeepsThePictureAndTheTileBoxInPlace)
{
    // The pivot moves from (0, 0) to (8, 8) and the position follows by the same (8, 8). The fine
    // x keeps the 77 fraction added below. The box's left and top grow by 8 and its right and
    // bottom shrink by 8, so the box covers the same pixels as before.
    int e = start("SET_PIVOT_CENTRE", 100, 50);
    int32_t *v = entity[e];
    v[ev::sprite] = sprite;
    v[ev::frame] = 0;
    v[ev::fine_x] += 77;
    v[tile_var::box_left] = 0;
    v[tile_var::box_top] = 0;
    v[tile_var::box_right] = 15;
    v[tile_var::box_bottom] = 15;
    run(e);
    EXPECT_EQ(v[ev::pivot_x], 8);
    EXPECT_EQ(v[ev::pivot_y], 8);
    EXPECT_EQ(v[ev::x], 108);
    EXPECT_EQ(v[ev::y], 58);
    EXPECT_EQ(v[ev::fine_x], 108 * 256 + 77);
    EXPECT_EQ(v[ev::fine_y], 58 * 256);
    // The box's edges stay where the picture is: x - 8 .. x + 7 is 100 .. 115 as before.
    EXPECT_EQ(v[tile_var::box_left], 8);
    EXPECT_EQ(v[tile_var::box_top], 8);
    EXPECT_EQ(v[tile_var::box_right], 7);
    EXPECT_EQ(v[tile_var::box_bottom], 7);
    EXPECT_TRUE(messages.empty());
}

// Before each case the position is (40, 40) and the pivot is (0, 9). The position moves by however
// far the pivot moves. Example: preset 4 puts the pivot on the last pixel (15, 11), so x becomes
// 40 + 15 = 55 and y becomes 40 + 11 - 9 = 42. Preset 9 copies the frame's own pivot, and preset
// 10 takes a single one-pixel step toward it, from (0, 9) to (1, 8).
TEST_F(movement_commands, PivotPresetsOfAFrame)
{
    // Frame 1 is 16 x 12 with its own pivot at (3, 5); every case starts from pivot (0, 9).
    struct {
        int preset, expected_x, expected_y;
    } cases[] = {{0, 8, 6},  {1, 8, 0},  {2, 15, 0}, {3, 15, 6}, {4, 15, 11}, {5, 8, 11},
                 {6, 0, 11}, {7, 0, 5},  {8, 0, 0},  {9, 3, 5},  {10, 1, 8}};
    for (const auto &c : cases) {
        int e = start("SET_PIVOT_PRESET", 40, 40);
        int32_t *v = entity[e];
        v[ev::sprite] = sprite;
        v[ev::frame] = 1;
        v[ev::pivot_x] = 0;
        v[ev::pivot_y] = 9;
        v[ARG_1] = c.preset;
        run(e);
        std::string what = "preset " + std::to_string(c.preset);
        EXPECT_EQ(v[ev::pivot_x], c.expected_x) << what;
        EXPECT_EQ(v[ev::pivot_y], c.expected_y) << what;
        EXPECT_EQ(v[ev::x], 40 + c.expected_x) << what;
        EXPECT_EQ(v[ev::y], 40 + c.expected_y - 9) << what;
        EXPECT_EQ(v[ev::fine_y], (40 + c.expected_y - 9) * 256) << what;
    }
    // Preset 10 walks one pixel a step and stops on the frame's pivot.
    int e = start("SET_PIVOT_PRESET", 40, 40);
    int32_t *v = entity[e];
    v[ev::sprite] = sprite;
    v[ev::frame] = 1;
    v[ARG_1] = 10;
    for (int step = 0; step < 8; step++) run(e);
    EXPECT_EQ(v[ev::pivot_x], 3);
    EXPECT_EQ(v[ev::pivot_y], 5);
    EXPECT_EQ(v[ev::x], 43);
    EXPECT_EQ(v[ev::y], 45);
    EXPECT_TRUE(messages.empty());
}

TEST_F(movement_commands, AnUnknownPivotPresetChangesNothing)
{
    // Messages are cleared on each pass, so exactly one message means this preset alone raised it.
    // Pivot, position and tile box must all keep their values.
    for (int preset : {11, 12, -1}) {
        messages.clear();
        int e = start("SET_PIVOT_PRESET", 40, 40);
        int32_t *v = entity[e];
        v[ev::sprite] = sprite;
        v[ev::frame] = 0;
        v[ev::pivot_x] = 2;
        v[ev::pivot_y] = 3;
        v[tile_var::box_left] = 4;
        v[ARG_1] = preset;
        run(e);
        ASSERT_EQ(messages.size(), 1u) << preset;
        EXPECT_EQ(messages[0], "Incorrect value used as constant when setting pivot position!");
        EXPECT_EQ(v[ev::pivot_x], 2);
        EXPECT_EQ(v[ev::pivot_y], 3);
        EXPECT_EQ(v[ev::x], 40);
        EXPECT_EQ(v[ev::fine_x], 40 * 256);
        EXPECT_EQ(v[tile_var::box_left], 4);
    }
}

// Unlike the preset and centre commands, this one sets the pivot as given, negative values
// included, and the position stays where it was.
TEST_F(movement_commands, PivotByNumbersMovesNothingElse)
{
    int e = start("SET_PIVOT_XY", 40, 40);
    int32_t *v = entity[e];
    v[ARG_1] = -6;
    v[ARG_2] = 21;
    run(e);
    EXPECT_EQ(v[ev::pivot_x], -6);
    EXPECT_EQ(v[ev::pivot_y], 21);
    EXPECT_EQ(v[ev::x], 40);
    EXPECT_EQ(v[ev::y], 40);
}

// The entity shows frame 1 but asks about frame 0. Results 1 and 2 hold its own frame's pivot (3,
// 5), and results 3 and 4 hold frame 0's pivot (0, 0).
TEST_F(movement_commands, SpritePivotOfOwnOrGivenFrame)
{
    int e = start("SPRITE_PIVOT");
    int32_t *v = entity[e];
    v[ev::sprite] = sprite;
    v[ev::frame] = 1;
    v[ARG_1] = sprite;
    v[ARG_2] = 0;
    run(e);
    EXPECT_EQ(v[RESULT_1], 3);
    EXPECT_EQ(v[RESULT_2], 5);
    EXPECT_EQ(v[RESULT_3], 0);
    EXPECT_EQ(v[RESULT_4], 0);
    // The asked-for results are preset to 9, so their return to 0 shows that a frame that does not
    // exist gives 0 rather than leaving them as they were.
    v[ARG_2] = 2; // no such frame
    v[ev::frame] = 0;
    v[RESULT_3] = v[RESULT_4] = 9;
    run(e);
    EXPECT_EQ(v[RESULT_1], 0);
    EXPECT_EQ(v[RESULT_3], 0);
    EXPECT_EQ(v[RESULT_4], 0);
}

// Position along the path runs 1000000 to a lap: 250000 is a quarter of the way, and 1250000 lands
// on the same point a lap later. Each result is checked against a direct call into the path code
// with the same inputs.
TEST_F(movement_commands, PathCommandsFollowThePathTable)
{
    int path = GPL_find_word_value("PATHS", "LINE");
    ASSERT_GE(path, 0);
    struct {
        int percent, distance;
        int expected_x, expected_y, expected_section_start;
    } cases[] = {
        {250000, 1000, 50, 0, 0},
        {500000, 1000, 100, 0, 0}, // a node ends the section before it
        {750000, 1000, 100, 50, 500000},
        {1250000, 1000, 50, 0, 0}, // laps of a path that loops back to its start
    };
    for (const auto &c : cases) {
        int e = start("PATH_FOLLOW");
        int32_t *v = entity[e];
        v[ARG_1] = c.percent;
        v[ARG_2] = c.distance;
        // Variable 159 starts at -1 for every case, so the check that it ends non-negative shows
        // the command wrote it.
        v[159] = -1;
        run(e);
        std::string what = "at " + std::to_string(c.percent);
        EXPECT_EQ(v[RESULT_1], c.expected_x) << what;
        EXPECT_EQ(v[RESULT_2], c.expected_y) << what;
        int x = 0, y = 0;
        // x and y from this call are overwritten by the next call, and only its return value is
        // compared.
        EXPECT_EQ(v[159], PATHS_get_path_position_offset_from_percentage(path, 0, c.percent, &x, &y, -1)) << what;
        EXPECT_GE(v[159], 0) << what;
        // Results 3, 4 and 5 are the position and return value when the position is offset by
        // 9000.
        int hint = PATHS_get_path_position_offset_from_percentage(path, 9000, c.percent, &x, &y, -1);
        EXPECT_EQ(v[RESULT_3], x) << what;
        EXPECT_EQ(v[RESULT_4], y) << what;
        EXPECT_EQ(v[RESULT_5], hint) << what;
        // The hit flag covers the stretch from the position to the position plus the distance.
        EXPECT_EQ(v[RESULT_6], PATHS_hit_flag(path, c.percent, c.percent + c.distance, -1)) << what;
        EXPECT_EQ(v[166], PATHS_point_angle(path, 100, c.percent, -1)) << what;
        EXPECT_EQ(v[RESULT_8], c.expected_section_start) << what;
    }
}

// Opcode 19 is a second number for the path angle (no word of the language names it).
TEST_F(movement_commands, PathAngleUnderBothOpcodesGivesTheSameResult)
{
    int e = start("PATH_FOLLOW");
    entity[e][ARG_1] = 600000;
    run(e);
    int angle = entity[e][166];
    EXPECT_EQ(angle, PATHS_point_angle(GPL_find_word_value("PATHS", "LINE"), 100, 600000, -1));
    // The same inputs, run again under PATH_ANGLE_ALT, must give the angle the first run stored.
    replace_opcode(op::PATH_ANGLE, op::PATH_ANGLE_ALT);
    e = start("PATH_FOLLOW");
    entity[e][ARG_1] = 600000;
    run(e);
    EXPECT_EQ(entity[e][166], angle);
}

// The path is built from a datatable's stages. Each result has to match the expected numbers, and
// the section start says which stage the point lies in.
TEST_F(movement_commands, SpecialPathsFromADatatable)
{
    struct {
        int percent, distance;
        int expected_x, expected_y, expected_flag, expected_start;
    } cases[] = {
        {250000, 10, 100, 0, 5, 0},             // the end of the first stage
        {625000, 10, 250, -30, -1, 250000},     // halfway through the second stage
        {1250000, 10, 500, -60, 5, 0},          // a lap later, shifted by the lap's totals
        {100000, 500000, 40, 0, 5, 0},          // from the first stage into the second: its flag
        {700000, -500000, 280, -36, 5, 250000}, // backwards: the flag of the stage reached
    };
    for (const auto &c : cases) {
        int e = start("STAGE_PATH");
        int32_t *v = entity[e];
        v[ARG_1] = c.percent;
        v[ARG_2] = c.distance;
        v[159] = -1;
        run(e);
        std::string what = "at " + std::to_string(c.percent);
        EXPECT_EQ(v[RESULT_1], c.expected_x) << what;
        EXPECT_EQ(v[RESULT_2], c.expected_y) << what;
        EXPECT_GE(v[159], 0) << what;
        EXPECT_EQ(v[RESULT_6], c.expected_flag) << what;
        EXPECT_EQ(v[RESULT_8], c.expected_start) << what;
    }
    // Checked once after all the cases: no stage lookup raised a message.
    EXPECT_TRUE(messages.empty());
}
