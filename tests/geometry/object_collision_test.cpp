/*
 * Tests the object collision grid: entities are sorted into buckets, the handler pairs checkers
 * with matching members that share a bucket, runs both collision lines, and passes interaction
 * values between them. Before each test the fixture rebuilds trig tables, scripts and a 1024 x
 * 1024 grid with bitshift 6, and opens a window over the whole grid. TearDown frees the grid,
 * shrinks the window to nothing and reinstalls the entity hooks. collision_phase makes the same
 * calls, in the same order, as one tick's collision step. use_test_runner swaps the collision-line
 * hook for a recorder, so a test can watch the walk and change entities in the middle of it.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <map>
#include <string>

#include "geometry/math_stuff.h"
#include "geometry/object_collision.h"
#include "script_runtime/entities.h"
#include "script_runtime/scripting.h"
#include "support/script_assembler.h"
#include "support/test_support.h"

namespace {
// Collision lines: COUNT adds one to $150; SUICIDE kills the entity running it.
const char collision_scripts[] = "SCRIPT IDLE\n"
                                 "LOOP_START\n"
                                 "END_FRAME\n"
                                 "SCRIPT LINES\n"
                                 "count> LET $150 0 $150 op:1 1\n"
                                 "END_FRAME\n"
                                 "suicide> KILL $8\n"
                                 "END_FRAME\n";

// A test's own collision-line runner (instead of the interpreter).
std::function<void(int, int)> test_runner;
// Calls the test's runner only when one is set, so a null runner turns every collision line into a
// no-op; the result is 1 either way.
int run_test_runner(int e, int line)
{
    if (test_runner) test_runner(e, line);
    return 1;
}

struct object_collision : ::testing::Test {
    scratch_folder folder; // a lost last entity writes a state dump
    // Maps each label in collision_scripts, such as "count" and "suicide", to its line number;
    // tests store these numbers in cv::collision_line.
    std::map<std::string, int> marks;

    void SetUp() override
    {
        MATH_setup_trig_tables(10000, 36000);
        marks = install_scripts(collision_scripts);
        SCRIPTING_setup_everything();
        // Frees any grid left over before asking for a size. The grid is then built afresh by the
        // next OBCOLL_update_buffer, as AScriptFreeingTheGridEndsTheHandler shows.
        OBCOLL_free_collision_buffers();
        OBCOLL_set_game_world_size(1024, 1024, 6);
        OBCOLL_position_collision_window(0, 0, 1024, 1024);
        // Only the function is cleared here; a hook set by use_test_runner stays in place until
        // TearDown reinstalls the entity hooks.
        test_runner = nullptr;
    }
    void TearDown() override
    {
        OBCOLL_free_collision_buffers();
        // A zero-sized window, so no buckets stay open between tests.
        OBCOLL_position_collision_window(0, 0, 0, 0);
        SCRIPTING_install_entity_hooks();
        test_runner = nullptr;
    }
    // A running entity that collides as `membership` and looks for `check`.
    int add(int shape, int x, int y, int membership = 1, int check = 1)
    {
        // Putting the slot on the processing list is what lets collision_phase's walk add it to a
        // bucket. With the default membership 1 and check 1, two default entities look for each
        // other.
        int e = SCRIPTING_take_free_slot();
        SCRIPTING_append_to_processing_list(e);
        int32_t *v = entity[e];
        v[ev::alive] = ALIVE_RUNNING;
        v[ev::script] = 0;
        v[ev::x] = x;
        v[ev::y] = y;
        v[cv::shape] = shape;
        v[cv::membership] = membership;
        v[cv::check] = check;
        // -1 means no collider yet and no bucket; the tests read an unchanged -1 as "never met" or
        // "never bucketed".
        v[cv::last_collider] = -1;
        v[cv::bucket] = -1;
        for (int link : {ev::parent, ev::first_child, ev::last_child, ev::previous_sibling, ev::next_sibling}) {
            v[link] = -1;
        }
        return e;
    }
    void box(int e, int left, int up, int right, int down)
    {
        entity[e][cv::box_left] = left;
        entity[e][cv::box_up] = up;
        entity[e][cv::box_right] = right;
        entity[e][cv::box_down] = down;
    }
    // The collision phase of a tick, as the processing loop runs it.
    void collision_phase()
    {
        OBCOLL_close_down_collision_buckets();
        // Every slot's bucket is reset after the old buckets are closed, so no entity carries last
        // tick's bucket into this one.
        for (int e = 0; e < MAX_ENTITIES; e++) entity[e][cv::bucket] = -1;
        // The window is updated before the buffer and before buckets open, because only buckets
        // inside the window are opened (see OnlyTheCollisionWindowIsOpened).
        OBCOLL_update_collision_window();
        OBCOLL_update_buffer();
        OBCOLL_open_up_collision_buckets();
        // Only entities that are new or running go into buckets; dead or limbo entities on the
        // list are passed over.
        for (int e = first_processed_entity_in_list; e != -1; e = entity[e][ev::list_next]) {
            int alive = entity[e][ev::alive];
            if (alive == ALIVE_NEW || alive == ALIVE_RUNNING) OBCOLL_add_to_collision_bucket(e);
        }
        OBCOLL_collision_handler();
    }
    void use_test_runner(std::function<void(int, int)> runner)
    {
        test_runner = std::move(runner);
        // From here on, collision lines go through run_test_runner and so reach the test's lambda
        // instead of the interpreter.
        obcoll_run_collision_line_hook = run_test_runner;
    }
};
} // namespace

TEST_F(object_collision, NeighboursOnEitherSideOfABucketBorderFindEachOther)
{
    // Buckets are 64 pixels wide: 59 and 69 lie in columns 0 and 1.
    int a = add(SHAPE_CIRCLE, 59, 10), b = add(SHAPE_CIRCLE, 69, 10);
    // The centres are 10 pixels apart and the radii add up to 12, so the circles overlap even
    // though they sit in different columns.
    entity[a][cv::radius] = entity[b][cv::radius] = 6;
    collision_phase();
    EXPECT_EQ(entity[a][cv::bucket], 0);
    EXPECT_EQ(entity[b][cv::bucket], 1);
    EXPECT_EQ(entity[a][cv::last_collider], b);
    EXPECT_EQ(entity[b][cv::last_collider], a);
    EXPECT_EQ(collision_entity_count, 2);
    EXPECT_EQ(collision_actual_count, 2); // each found the other once
}

TEST_F(object_collision, EveryMeetingRunsBothCollisionLinesTheOtherEntitysFirst)
{
    int a = add(SHAPE_CIRCLE, 100, 100), b = add(SHAPE_POINT, 102, 100, 1, -1);
    entity[a][cv::radius] = 5;
    std::vector<std::pair<int, int>> runs;
    use_test_runner([&](int e, int line) { runs.push_back({e, line}); });
    entity[a][cv::collision_line] = 7;
    entity[b][cv::collision_line] = 9;
    collision_phase();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0], std::make_pair(b, 9));
    EXPECT_EQ(runs[1], std::make_pair(a, 7));
}

TEST_F(object_collision, ShapePairsUseTheirExactTests)
{
    struct shape_case {
        const char *name;
        int checker_shape, cx, cy;
        int other_shape, ox, oy;
        bool meet;
    } cases[] = {
        {"two points never meet", SHAPE_POINT, 100, 100, SHAPE_POINT, 100, 100, false},
        {"point in circle", SHAPE_POINT, 108, 100, SHAPE_CIRCLE, 100, 100, true},
        {"point on the circle's edge", SHAPE_POINT, 110, 100, SHAPE_CIRCLE, 100, 100, false},
        {"circle around point", SHAPE_CIRCLE, 100, 100, SHAPE_POINT, 109, 100, true},
        {"point on rectangle border", SHAPE_POINT, 110, 104, SHAPE_RECTANGLE, 100, 100, true},
        {"point beside rectangle", SHAPE_POINT, 111, 100, SHAPE_RECTANGLE, 100, 100, false},
        {"touching circles", SHAPE_CIRCLE, 100, 100, SHAPE_CIRCLE, 120, 100, false},
        {"overlapping circles", SHAPE_CIRCLE, 100, 100, SHAPE_CIRCLE, 119, 100, true},
        {"rectangles touching at an edge", SHAPE_RECTANGLE, 100, 100, SHAPE_RECTANGLE, 120, 100, true},
        {"rectangles apart", SHAPE_RECTANGLE, 100, 100, SHAPE_RECTANGLE, 121, 100, false},
        {"circle beside rectangle edge", SHAPE_CIRCLE, 100, 100, SHAPE_RECTANGLE, 120, 100, true},
        {"rectangle near circle", SHAPE_RECTANGLE, 100, 100, SHAPE_CIRCLE, 120, 100, true},
        {"rectangle far from circle", SHAPE_RECTANGLE, 100, 100, SHAPE_CIRCLE, 131, 100, false},
        // Turned by 45 degrees the 20 x 8 box reaches about 9.9 pixels along x.
        {"point near turned rectangle", SHAPE_POINT, 109, 100, SHAPE_ROTATED_RECTANGLE, 100, 100, false},
        {"point in turned rectangle", SHAPE_POINT, 105, 95, SHAPE_ROTATED_RECTANGLE, 100, 100, true},
        {"turned rectangle and rectangle", SHAPE_ROTATED_RECTANGLE, 100, 100, SHAPE_RECTANGLE, 118, 100, true},
        {"turned rectangle and far rectangle", SHAPE_ROTATED_RECTANGLE, 100, 100, SHAPE_RECTANGLE, 121, 100, false},
        {"turned rectangles", SHAPE_ROTATED_RECTANGLE, 100, 100, SHAPE_ROTATED_RECTANGLE, 112, 88, true},
        {"turned rectangle and circle", SHAPE_ROTATED_RECTANGLE, 100, 100, SHAPE_CIRCLE, 112, 88, true},
        {"unknown shape", 7, 100, 100, SHAPE_CIRCLE, 100, 100, false},
    };
    // Each case calls SetUp and TearDown itself so it starts on a fresh grid. The cases set the
    // edges: a point exactly on a circle's radius, or two circles exactly touching, do not meet;
    // rectangles that share an edge, or a point on a border, do meet.
    for (const shape_case &c : cases) {
        SetUp();
        int e = add(c.checker_shape, c.cx, c.cy, 1, 1), o = add(c.other_shape, c.ox, c.oy, 1, -1);
        for (int s : {e, o}) {
            // Every entity gets all the shape data at once. The radius is 10, the box is 20 x 8,
            // and 4500 is the 45-degree turn named in the case comments; each shape reads only
            // what it uses.
            entity[s][cv::radius] = 10;
            box(s, 10, 4, 10, 4);
            entity[s][cv::rotation] = 4500;
        }
        collision_phase();
        // A meeting is judged only by the checker's last_collider pointing at the other entity.
        EXPECT_EQ(entity[e][cv::last_collider] == o, c.meet) << c.name;
        TearDown();
    }
}

TEST_F(object_collision, CheckBitsMustMatchTheOthersMembershipNotJustTheBucket)
{
    int checker = add(SHAPE_RECTANGLE, 100, 100, 1, 4);
    box(checker, 8, 8, 8, 8);
    int wrong_kind = add(SHAPE_POINT, 102, 100, 2, -1);
    int far_right_kind = add(SHAPE_POINT, 120, 120, 4, -1); // same bucket, gives the mask bit 4
    collision_phase();
    // Both are in column 1, row 1, since 100 >> 6 and 120 >> 6 are both 1. The box spans 92 to
    // 108, so far_right_kind starts outside it.
    EXPECT_EQ(entity[checker][cv::bucket], entity[far_right_kind][cv::bucket]);
    EXPECT_EQ(entity[checker][cv::last_collider], -1);
    // wrong_kind lies inside the box but its membership 2 lacks the checker's bit 4, so neither
    // side records the other.
    EXPECT_EQ(entity[wrong_kind][cv::last_collider], -1);
    entity[far_right_kind][ev::x] = 104;
    entity[far_right_kind][ev::y] = 104;
    collision_phase();
    // Moved to 104, 104 it is inside the box, and its membership carries bit 4.
    EXPECT_EQ(entity[checker][cv::last_collider], far_right_kind);
}

TEST_F(object_collision, InteractionValuesAreDoubledOrWithheldByTypeBits)
{
    struct value_case {
        int a_double, a_nothing, b_double, b_nothing;
        int a_receives, b_receives;
    } cases[] = {
        {8, 0, 0, 0, 6, 10},  // A doubles what B's type gives
        {8, 0, 16, 0, 6, 20}, // and B doubles A's
        {0, 8, 0, 0, 0, 10},  // A takes nothing from B
        {8, 8, 0, 0, 6, 10},  // doubling wins over nothing
        {0, 0, 0, 0, 3, 10},
    };
    for (const value_case &c : cases) {
        // Each case uses new entities at the same point and calls the pair function directly,
        // without buckets. a gives 10 with type 16; b gives 3 with type 8.
        int a = add(SHAPE_POINT, 0, 0), b = add(SHAPE_POINT, 0, 0);
        entity[a][cv::interaction_given] = 10;
        entity[a][cv::interaction_type] = 16;
        entity[b][cv::interaction_given] = 3;
        entity[b][cv::interaction_type] = 8;
        entity[a][cv::interaction_double] = c.a_double;
        entity[a][cv::interaction_nothing] = c.a_nothing;
        entity[b][cv::interaction_double] = c.b_double;
        entity[b][cv::interaction_nothing] = c.b_nothing;
        // For example, in the first case a's double bits 8 match b's type 8, so a receives 3
        // doubled to 6, while b receives a's 10 unchanged.
        EXPECT_FALSE(OBCOLL_collide_entity_pair(a, b));
        EXPECT_EQ(entity[a][cv::interaction_received], c.a_receives);
        EXPECT_EQ(entity[b][cv::interaction_received], c.b_receives);
        EXPECT_EQ(entity[a][cv::last_collider], b);
        EXPECT_EQ(entity[b][cv::last_collider], a);
    }
    int a = add(SHAPE_POINT, 0, 0), b = add(SHAPE_POINT, 0, 0);
    entity[b][cv::interaction_given] = INT_MAX;
    entity[b][cv::interaction_type] = 1;
    entity[a][cv::interaction_double] = 1;
    OBCOLL_collide_entity_pair(a, b);
    // Doubling INT_MAX gives INT_MAX, not a wrapped value.
    EXPECT_EQ(entity[a][cv::interaction_received], INT_MAX);
}

TEST_F(object_collision, ACheckerKilledByItsOwnCollisionLineStopsChecking)
{
    int checker = add(SHAPE_CIRCLE, 100, 100);
    entity[checker][cv::radius] = 20;
    // The suicide line KILLs the entity running it, so the checker dies on its first meeting.
    entity[checker][cv::collision_line] = marks["suicide"];
    int first = add(SHAPE_POINT, 101, 100, 1, -1), second = add(SHAPE_POINT, 102, 100, 1, -1);
    for (int o : {first, second}) entity[o][cv::collision_line] = marks["count"];
    add(SHAPE_POINT, 500, 500, 1, -1); // keeps the processing list from running empty
    collision_phase();
    EXPECT_LE(entity[checker][ev::alive], 0);
    // Variable 150 is the $150 that the count line adds to. first's line runs before the checker's
    // suicide line, and the checker, once dead, never reaches second.
    EXPECT_EQ(entity[first][150], 1);
    EXPECT_EQ(entity[second][150], 0);
    EXPECT_EQ(entity[second][cv::last_collider], -1);
    // A checker killed during the walk has also left its bucket.
    EXPECT_EQ(entity[checker][cv::bucket], -1);
}

TEST_F(object_collision, WalksSurviveCollisionLinesThatKillOrUnlinkWhatComesNext)
{
    // Checker c meets x, y and z in turn (one bucket, in list order). When x's
    // line runs, it kills y (the walk's next candidate) and unlinks the next
    // checker d; c and d still meet z and nothing dead is touched.
    int c = add(SHAPE_CIRCLE, 100, 100);
    int x = add(SHAPE_POINT, 101, 100, 1, -1), y = add(SHAPE_POINT, 102, 100, 1, -1);
    int d = add(SHAPE_CIRCLE, 103, 100), z = add(SHAPE_POINT, 104, 100, 1, -1);
    entity[c][cv::radius] = entity[d][cv::radius] = 20;
    // Any line number works here because the test runner ignores it.
    for (int e : {x, y, z}) entity[e][cv::collision_line] = 1;
    std::vector<std::pair<int, int>> met; // (entity whose line ran, its last collider)
    use_test_runner([&](int e, int) {
        met.push_back({e, entity[e][cv::last_collider]});
        // The alive test makes y go into limbo, and d leave its bucket, only on the first run of
        // x's line.
        if (e == x && entity[y][ev::alive] > 0) {
            SCRIPTING_limbo_entity(y);
            OBCOLL_remove_from_collision_bucket(d);
        }
    });
    collision_phase();
    // Only x and z report meetings, both with c: the walk skipped y, which is in limbo, and d,
    // which left the bucket.
    std::vector<std::pair<int, int>> expected = {{x, c}, {z, c}};
    EXPECT_EQ(met, expected);
    EXPECT_EQ(entity[d][cv::bucket], -1);
    EXPECT_EQ(entity[d][cv::last_collider], -1); // d left its bucket before its turn
    EXPECT_EQ(collision_entity_count, 3);        // c, x and z were visited; y and d had gone
}

TEST_F(object_collision, AScriptFreeingTheGridEndsTheHandler)
{
    int c = add(SHAPE_CIRCLE, 100, 100);
    entity[c][cv::radius] = 20;
    int x = add(SHAPE_POINT, 101, 100, 1, -1), y = add(SHAPE_POINT, 102, 100, 1, -1);
    entity[x][cv::collision_line] = entity[y][cv::collision_line] = 1;
    int runs = 0;
    use_test_runner([&](int, int) {
        runs++;
        // Freeing the grid from inside a collision line must stop the handler at once; the test
        // expects a single run.
        OBCOLL_free_collision_buffers();
    });
    collision_phase();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(object_collision_on);
    EXPECT_EQ(entity[y][cv::last_collider], -1);
    // Nothing is built again until a size is requested, then even the same one.
    collision_phase();
    EXPECT_FALSE(object_collision_on);
    // Asking again for the same size rebuilds the grid. With the runner now null, y's meeting with
    // c is recorded.
    OBCOLL_set_game_world_size(1024, 1024, 6);
    use_test_runner(nullptr);
    collision_phase();
    EXPECT_TRUE(object_collision_on);
    EXPECT_EQ(entity[y][cv::last_collider], c);
}

TEST_F(object_collision, OnlyTheCollisionWindowIsOpened)
{
    // Columns 0 and 1 are opened. inside, at x 120, is in column 1; outside, at x 130, is in
    // column 2, which stays closed.
    OBCOLL_position_collision_window(0, 0, 100, 100); // columns and rows 0 and 1 of 64 pixels
    int inside = add(SHAPE_CIRCLE, 120, 100), outside = add(SHAPE_CIRCLE, 130, 100);
    entity[inside][cv::radius] = entity[outside][cv::radius] = 30;
    collision_phase();
    EXPECT_GE(entity[inside][cv::bucket], 0);
    EXPECT_EQ(entity[outside][cv::bucket], -1);
    // Their circles overlap, but an entity outside any bucket takes part in no meeting.
    EXPECT_EQ(entity[inside][cv::last_collider], -1);
    EXPECT_EQ(entity[outside][cv::last_collider], -1);
    // The buckets of the previous window are closed again in the next tick.
    OBCOLL_position_collision_window(512, 512, 10, 10);
    collision_phase();
    EXPECT_EQ(entity[inside][cv::bucket], -1);
    // Bucket 0, from the old window, is closed again, while the bucket under the new window is
    // open and empty.
    EXPECT_EQ(collision_bucket_starts[0], BUCKET_CLOSED);
    EXPECT_EQ(collision_bucket_starts[(512 >> 6) + 17 * (512 >> 6)], BUCKET_EMPTY);
}

TEST_F(object_collision, EntitiesOutsideTheGridOrWithoutMembershipStayOut)
{
    // These lie left of the grid, below it, and past its 1024-pixel width. The fourth is inside
    // the grid but is a member of nothing.
    int left = add(SHAPE_POINT, -1, 10), below = add(SHAPE_POINT, 10, 5000), wide = add(SHAPE_POINT, 1100, 0);
    int member_of_nothing = add(SHAPE_POINT, 10, 10, 0, 1);
    collision_phase();
    for (int e : {left, below, wide, member_of_nothing}) EXPECT_EQ(entity[e][cv::bucket], -1) << e;
}

TEST_F(object_collision, GridRequestsFromScriptsAreClamped)
{
    testing::internal::CaptureStderr();
    // An oversized request with bitshift 0 is clamped rather than refused: the grid is still
    // built, it stays within MAX_COLLISION_BUCKETS, and the bitshift becomes 21.
    OBCOLL_set_game_world_size(INT_MAX, INT_MAX, 0);
    collision_phase();
    EXPECT_TRUE(object_collision_on);
    EXPECT_LE(max_collision_bucket_offset, MAX_COLLISION_BUCKETS);
    EXPECT_EQ(collision_bitshift, 21);
    // A negative width and a bitshift beyond the maximum clamp to width 0, MAX_COLLISION_BITSHIFT
    // and a single bucket.
    OBCOLL_set_game_world_size(-5, 100, 99);
    collision_phase();
    EXPECT_EQ(game_world_width, 0);
    EXPECT_EQ(collision_bitshift, MAX_COLLISION_BITSHIFT);
    EXPECT_EQ(max_collision_bucket_offset, 1);
    OBCOLL_set_game_world_size(-5, 100, 99); // the same request is not reported twice
    std::string output = testing::internal::GetCapturedStderr();
    // Exactly two "cannot be built" reports are expected across the three clamped requests.
    size_t first = output.find("cannot be built");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(output.find("cannot be built", first + 1), std::string::npos);
    EXPECT_EQ(output.find("cannot be built", output.find("cannot be built", first + 1) + 1), std::string::npos);
    // Windows far outside the grid open nothing.
    OBCOLL_set_game_world_size(1024, 1024, 6);
    // The window starts at INT_MAX and ends below zero, so it covers no bucket and every bucket
    // stays closed.
    OBCOLL_position_collision_window(INT_MAX, INT_MIN, INT_MAX, -5);
    collision_phase();
    for (int b = 0; b < max_collision_bucket_offset; b++) EXPECT_EQ(collision_bucket_starts[(size_t)b], BUCKET_CLOSED);
}

TEST_F(object_collision, UnlinkingTrustsOnlyConsistentLinks)
{
    int a = add(SHAPE_POINT, 10, 10), b = add(SHAPE_POINT, 20, 10);
    int stranger = add(SHAPE_POINT, 2000, 10); // outside the grid, so in no bucket
    collision_phase();
    // a and b are both in bucket 0, with a first in the list.
    ASSERT_EQ(collision_bucket_starts[0], a);
    // A script has written bucket variables of an entity in no bucket.
    entity[stranger][cv::bucket] = 0;
    entity[stranger][cv::bucket_previous] = a;
    entity[stranger][cv::bucket_next] = -1;
    // stranger claims a as its previous entry, but a's next is b, so the removal leaves the list
    // unchanged.
    OBCOLL_remove_from_collision_bucket(stranger);
    EXPECT_EQ(collision_bucket_starts[0], a);
    EXPECT_EQ(collision_bucket_ends[0], b);
    EXPECT_EQ(entity[a][cv::bucket_next], b);
    OBCOLL_remove_from_collision_bucket(a);
    // Removing the head makes b the head, with no previous entry.
    EXPECT_EQ(collision_bucket_starts[0], b);
    EXPECT_EQ(entity[b][cv::bucket_previous], -1);
    OBCOLL_remove_from_collision_bucket(b);
    // Emptying the bucket sets both its start and its end to BUCKET_EMPTY.
    EXPECT_EQ(collision_bucket_starts[0], BUCKET_EMPTY);
    EXPECT_EQ(collision_bucket_ends[0], BUCKET_EMPTY);
}

TEST_F(object_collision, ABucketListLoopedByAScriptEndsTheWalk)
{
    int a = add(SHAPE_CIRCLE, 10, 10), b = add(SHAPE_CIRCLE, 12, 10);
    entity[a][cv::radius] = entity[b][cv::radius] = 5;
    int runs = 0;
    entity[b][cv::collision_line] = 1;
    use_test_runner([&](int e, int) {
        runs++;
        // The self-pointing link would loop the walk forever; the handler must stop, visiting at
        // most two entities and running at most two lines.
        entity[e][cv::bucket_next] = e; // a link pointing back at itself
    });
    collision_phase();
    EXPECT_LE(collision_entity_count, 2);
    EXPECT_LE(runs, 2);
}

TEST_F(object_collision, BrokenBucketsAreFoundAndClosedByTheIntegrityCheck)
{
    add(SHAPE_POINT, 10, 10);
    OBCOLL_position_collision_window(0, 0, 10, 10);
    // The window covers only bucket 0, so buckets 100 and 200 are never opened or closed by the
    // window.
    collision_phase();
    collision_bucket_starts[100] = 7; // outside the window, so never closed by it
    collision_bucket_ends[200] = 9;
    testing::internal::CaptureStderr();
    // The next close step finds the stray start and end values, reports them at stage close, and
    // marks those buckets closed.
    collision_phase();
    std::string output = testing::internal::GetCapturedStderr();
    EXPECT_NE(output.find("COLLISION_BUCKET_INTEGRITY stage=close"), std::string::npos) << output;
    EXPECT_EQ(collision_bucket_starts[100], BUCKET_CLOSED);
    EXPECT_EQ(collision_bucket_ends[200], BUCKET_CLOSED);
}

TEST_F(object_collision, ProcessingRunsTheCollisionPhaseWithTheInterpreter)
{
    int a = add(SHAPE_CIRCLE, 300, 300), b = add(SHAPE_CIRCLE, 305, 300);
    entity[a][cv::radius] = entity[b][cv::radius] = 4;
    entity[a][ev::resume_line] = entity[b][ev::resume_line] = 0;
    entity[a][cv::collision_line] = entity[b][cv::collision_line] = marks["count"];
    // A full tick with the interpreter: script 0 is the IDLE loop, and the collision phase runs
    // within it.
    SCRIPTING_process_entities();
    // Both found each other: each pair runs both lines.
    EXPECT_EQ(entity[a][150], 2);
    EXPECT_EQ(entity[b][150], 2);
}
