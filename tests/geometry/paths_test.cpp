/*
 * Tests the in-memory path engine: node editing, turning nodes into a lookup table of sampled
 * points, and the queries answered from that table. A lap is 1000000, and each lookup entry holds
 * its cumulative percentage and the span to the next entry. SetUp rebuilds the trig and biasing
 * tables and clears all paths. The make helper adds nodes and then builds the lookup, so any edit
 * made afterwards needs PATHS_create_lookup_from_path called again before queries see it. Loops
 * that call SetUp themselves start each case from an empty path table.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/math_stuff.h"
#include "geometry/paths.h"

namespace {
struct node_spec {
    int x, y, speed;
};

struct paths : ::testing::Test {
    void SetUp() override
    {
        MATH_setup_trig_tables(10000, 36000);
        PATHS_generate_biasing_tables();
        PATHS_destroy_all();
    }
    void TearDown() override { PATHS_destroy_all(); }

    // Builds a named path with the given curve and loop types, nodes at the given positions and
    // speeds, and its lookup.
    int make(int curve, int loop, bool looped, const std::vector<node_spec> &nodes)
    {
        int path = PATHS_create(true);
        pt[(size_t)path].curve_type = curve;
        pt[(size_t)path].loop_type = loop;
        pt[(size_t)path].looped = looped;
        for (const node_spec &n : nodes) {
            int node = PATHS_create_path_node(path, n.x, n.y);
            pt[(size_t)path].nodes[(size_t)node].speed = n.speed;
        }
        PATHS_create_lookup_from_path(path);
        return path;
    }
    // The position at p, searched from scratch.
    std::pair<int, int> at(int path, int p, int angle = 0)
    {
        int x = -1, y = -1;
        // Hint -1 makes the query search the table without a starting entry.
        PATHS_get_path_position_offset_from_percentage(path, angle, p, &x, &y, -1);
        return {x, y};
    }
    // A corner: right 100, then down 100, at constant speed.
    int corner(int loop) { return make(PATH_LINEAR, loop, false, {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}}); }
};

using point = std::pair<int, int>;
} // namespace

TEST_F(paths, ALinearPathIsHalfWayAtHalfTime)
{
    int path = make(PATH_LINEAR, PATH_NO_LOOP, false, {{0, 0, 100}, {100, 0, 100}});
    const std::vector<path_lookup_entry> &l = pt[(size_t)path].lookup;
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].percentage, 0);
    EXPECT_EQ(l[1].percentage, 1000000);
    // The first entry's span reaches the next entry's percentage, here the whole lap.
    EXPECT_EQ(l[0].percentage_span, 1000000);
    EXPECT_EQ(PATHS_get_length(path), 100);
    EXPECT_EQ(at(path, 500000), point(50, 0));
}

TEST_F(paths, AFollowerSpeedingUpCoversLessGroundInTheFirstHalfOfItsTime)
{
    int path = make(PATH_LINEAR, PATH_NO_LOOP, false, {{0, 0, 100}, {100, 0, 300}});
    const std::vector<path_lookup_entry> &l = pt[(size_t)path].lookup;
    EXPECT_EQ(l[0].speed, 100);
    EXPECT_EQ(l[1].speed, 300);
    // x = 37 is 37.5 truncated to an int.
    EXPECT_EQ(at(path, 500000), point(37, 0));
    // The true percentage is the share of distance covered at this time, 0.375.
    EXPECT_NEAR(PATHS_get_true_percentage(path, 500000, 0), 0.375, 1e-6);
}

TEST_F(paths, LoopTypesDecideWhereLaterLapsGo)
{
    struct lap_case {
        int loop, p;
        point expected;
    } cases[] = {
        {PATH_LOOP_TO_START, 250000, {50, 0}},    {PATH_LOOP_TO_START, 1250000, {50, 0}},
        {PATH_PING_PONG, 1500000, {100, 0}},      {PATH_PING_PONG, 1250000, {100, 50}},
        {PATH_PING_PONG, 1000000, {100, 100}},    {PATH_PING_PONG, 2250000, {50, 0}},
        {PATH_LOOP_ON_END, 1500000, {200, 100}},  {PATH_LOOP_ON_END, 2250000, {250, 200}},
        {PATH_LOOP_TO_START, -250000, {100, 50}}, {PATH_LOOP_ON_END, -250000, {0, -50}},
        {PATH_PING_PONG, -250000, {50, 0}},
    };
    for (const lap_case &c : cases) {
        // Clears the table so every case's path is built afresh.
        SetUp();
        int path = corner(c.loop);
        EXPECT_EQ(at(path, c.p), c.expected) << "loop " << c.loop << " at " << c.p;
    }
}

TEST_F(paths, ALoopedPathClosesOnNodeZeroAndFlagsAreHitAcrossTheWrap)
{
    int path = make(PATH_LINEAR, PATH_LOOP_TO_START, true, {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}, {0, 100, 100}});
    // "5 " with a trailing blank still parses as 5.
    PATHS_set_node_flag(path, 0, "7");
    PATHS_set_node_flag(path, 2, "5 ");
    // Flag markers are copied into the lookup entries, so the lookup is rebuilt after the flags
    // are set.
    PATHS_create_lookup_from_path(path);
    const std::vector<path_lookup_entry> &l = pt[(size_t)path].lookup;
    ASSERT_EQ(l.size(), 5u); // four sections
    EXPECT_EQ(l[4].x, 0);
    EXPECT_EQ(l[4].y, 0);
    EXPECT_EQ(l[4].percentage, 1000000);
    // The closing entry back at node 0 carries node 0's flag marker, but entry 0 does not.
    EXPECT_TRUE(l[4].flag_marker);
    EXPECT_FALSE(l[0].flag_marker);
    // 900000 to 1100000 crosses the lap end and so passes the closing entry with flag 7; 400000 to
    // 600000 passes node 2 at 500000.
    EXPECT_EQ(PATHS_hit_flag(path, 900000, 1100000, -1), 7);
    EXPECT_EQ(PATHS_hit_flag(path, 400000, 600000, -1), 5);
    EXPECT_EQ(PATHS_hit_flag(path, 100000, 200000, -1), -1);
    // A hint does not produce a flag where the move passes none.
    EXPECT_EQ(PATHS_hit_flag(path, 1100000, 1200000, 3), -1);
    // A move that starts on a lap boundary starts from entry 0.
    EXPECT_EQ(PATHS_hit_flag(path, 1000000, 1100000, 4), -1);
    EXPECT_EQ(PATHS_hit_flag(path, 999999, 1100000, -1), 7);
    // Flag texts that are not numbers give no flag.
    PATHS_set_node_flag(path, 2, "UNSET");
    EXPECT_FALSE(pt[(size_t)path].nodes[2].flag_active);
    EXPECT_EQ(pt[(size_t)path].nodes[2].flag_value, -1);
}

TEST_F(paths, HintsAreOnlyAShortcut)
{
    int path = make(PATH_CATMULL, PATH_LOOP_TO_START, true, {{0, 0, 100}, {200, 0, 50}, {200, 200, 300}, {0, 200, 10}});
    const std::vector<path_lookup_entry> &l = pt[(size_t)path].lookup;
    int entries = (int)l.size();
    for (int p = 0; p < 1000000; p += 37123) {
        int x0, y0;
        int k = PATHS_get_path_position_offset_from_percentage(path, 0, p, &x0, &y0, -1);
        ASSERT_GE(k, 0);
        EXPECT_EQ(PATHS_section_start_percentage(path, p, -1), l[(size_t)k].percentage);
        // Hints range from valid entries to far outside the table. Every one must give the entry
        // whose span contains p, and the same position as a search from scratch.
        for (int hint : {0, k, entries - 1, entries + 5, -7, INT_MAX}) {
            int x1, y1;
            int found = PATHS_get_path_position_offset_from_percentage(path, 0, p, &x1, &y1, hint);
            ASSERT_GE(found, 0);
            EXPECT_EQ(PATHS_get_section(path, p, hint), found);
            EXPECT_LE(l[(size_t)found].percentage, p) << hint;
            EXPECT_GE(l[(size_t)found].percentage + l[(size_t)found].percentage_span, p) << hint;
            EXPECT_EQ(point(x1, y1), point(x0, y0)) << hint;
        }
        // An entry index that is not in the table is looked up afresh.
        for (int stale : {-1, entries, INT_MIN}) {
            // A stale entry index gives the same angle as the correct entry k.
            EXPECT_EQ(PATHS_point_angle(path, 10, p, stale), PATHS_point_angle(path, 10, p, k)) << stale;
        }
    }
}

TEST_F(paths, DegeneratePathsGiveDefinedResults)
{
    struct degenerate_case {
        const char *name;
        std::vector<node_spec> nodes;
        int p;
        point expected;
    } cases[] = {
        {"two nodes at one point", {{10, 10, 100}, {10, 10, 100}}, 500000, {10, 10}},
        {"a node repeated mid-way", {{0, 0, 100}, {0, 0, 100}, {100, 0, 100}}, 500000, {50, 0}},
        {"no speed anywhere: timed by distance", {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}}, 750000, {100, 50}},
        {"no time and no length", {{5, 5, 0}, {5, 5, 0}}, 300000, {5, 5}},
        {"negative speeds", {{0, 0, -100}, {100, 0, -50}}, 500000, {50, 0}},
    };
    for (const degenerate_case &c : cases) {
        for (int curve : {PATH_LINEAR, PATH_CATMULL, PATH_BEZIER, PATH_SIMPLE}) {
            SetUp();
            int path = make(curve, PATH_LOOP_TO_START, false, c.nodes);
            const path_record &r = pt[(size_t)path];
            int previous = 0;
            for (const path_lookup_entry &entry : r.lookup) {
                EXPECT_TRUE(std::isfinite(entry.eased_fraction)) << c.name;
                EXPECT_TRUE(std::isfinite(entry.time)) << c.name;
                EXPECT_GE(entry.percentage, previous) << c.name;
                previous = entry.percentage;
            }
            EXPECT_EQ(r.lookup.back().percentage, 1000000);
            for (const path_node &node : r.nodes) EXPECT_TRUE(std::isfinite(node.section_length_inverse));
            int x, y;
            int k = PATHS_get_path_position_offset_from_percentage(path, 0, c.p, &x, &y, -1);
            EXPECT_GE(k, 0) << c.name;
            if (curve == PATH_LINEAR) {
                EXPECT_EQ(point(x, y), c.expected) << c.name;
            }
            float angle_share = PATHS_get_true_percentage(path, c.p, k);
            EXPECT_TRUE(angle_share >= 0.0f && angle_share <= 1.0f) << c.name;
        }
    }
}

TEST_F(paths, PathsWithoutALookupAnswerNothing)
{
    int empty = PATHS_create(true);
    int single = make(PATH_LINEAR, PATH_NO_LOOP, false, {{3, 4, 100}});
    for (int path : {empty, single, 99, -1}) {
        int x = 7, y = 7;
        // With no usable lookup, from an empty path, a single node or an index out of range, every
        // query gives its neutral answer. The position is zeroed, the section is -1, no flag is
        // hit, the input angle comes back unchanged, and the start percentage and length are 0.
        EXPECT_EQ(PATHS_get_path_position_offset_from_percentage(path, 0, 500000, &x, &y, 0), -1);
        EXPECT_EQ(point(x, y), point(0, 0));
        EXPECT_EQ(PATHS_get_section(path, 0, -1), -1);
        EXPECT_EQ(PATHS_hit_flag(path, 0, 900000, -1), -1);
        EXPECT_EQ(PATHS_point_angle(path, 25, 0, 0), 25);
        EXPECT_EQ(PATHS_section_start_percentage(path, 500000, -1), 0);
        EXPECT_EQ(PATHS_get_length(path), 0);
    }
}

TEST_F(paths, PositionsTurnWithTheAngleAndAnglesFollowThePath)
{
    int path = corner(PATH_NO_LOOP);
    // A quarter turn maps (50, 0) to (0, -50): x' = x cos a + y sin a, y' = y cos a - x sin a
    // (truncated, so a hair short of a whole number may lose one).
    point turned = at(path, 250000, 9000);
    EXPECT_NEAR(turned.first, 0, 1);
    EXPECT_NEAR(turned.second, -50, 1);
    EXPECT_EQ(at(path, 250000, 0), point(50, 0));
    // Heading right is -9000 (a quarter turn back from heading up); heading down is 18000.
    EXPECT_NEAR(PATHS_point_angle(path, 0, 0, 0), -9000, 1);
    EXPECT_NEAR(PATHS_point_angle(path, 0, 500000, 1), 18000, 1);
    // The first argument is added to the path direction, so -9000 + 100 = -8900.
    EXPECT_NEAR(PATHS_point_angle(path, 100, 0, 0), -8900, 1);
    // Half-way along the first step the direction has turned half of the
    // shorter way from -9000 towards 18000.
    EXPECT_NEAR(PATHS_point_angle(path, 0, 250000, 0), -9000 - 4500, 1);
}

TEST_F(paths, CurvesSampleEachSectionBySegments)
{
    int catmull = make(PATH_CATMULL, PATH_NO_LOOP, false, {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}});
    const path_record &c = pt[(size_t)catmull];
    // With the default of 4 segments per section, two sections give 1 + 4 + 4 = 9 entries; entries
    // 4 and 8 sit on nodes 1 and 2.
    ASSERT_EQ(c.lookup.size(), 9u); // node 0 and 4 samples for each of two sections
    EXPECT_EQ(point(c.lookup[4].x, c.lookup[4].y), point(100, 0));
    EXPECT_EQ(point(c.lookup[8].x, c.lookup[8].y), point(100, 100));
    EXPECT_EQ(c.lookup[5].start_node, 1);
    EXPECT_EQ(c.lookup[5].end_node, 2);
    EXPECT_EQ(c.nodes[0].section_length + c.nodes[1].section_length, c.length);
    // An entry's step_length is the distance to the next entry, and entry 4 starts section 1 at
    // distance 0.
    EXPECT_EQ(c.lookup[5].distance_into_section, c.lookup[4].step_length);

    int bezier = PATHS_create(true);
    pt[(size_t)bezier].curve_type = PATH_BEZIER;
    PATHS_create_path_node(bezier, 0, 0);
    PATHS_create_path_node(bezier, 100, 0);
    pt[(size_t)bezier].nodes[0].segments = 2;
    // The defaults put node 0's after point at (16, 16) and node 1's before point at (84, -16);
    // the change makes it (84, 16). At t = 0.5 the cubic gives x = (0 + 48 + 252 + 100) / 8 = 50
    // and y = (0 + 48 + 48 + 0) / 8 = 12.
    pt[(size_t)bezier].nodes[1].pre_y = 16; // control points (16, 16) and (84, 16)
    PATHS_create_lookup_from_path(bezier);
    const path_record &b = pt[(size_t)bezier];
    ASSERT_EQ(b.lookup.size(), 3u);
    EXPECT_EQ(point(b.lookup[1].x, b.lookup[1].y), point(50, 12));

    // SIMPLE steps measure the larger of the two differences.
    int simple = make(PATH_SIMPLE, PATH_NO_LOOP, false, {{0, 0, 100}, {30, 40, 100}});
    EXPECT_EQ(PATHS_get_length(simple), 40);
    int linear = make(PATH_LINEAR, PATH_NO_LOOP, false, {{0, 0, 100}, {30, 40, 100}});
    // LINEAR measures the straight distance: a 30-40-50 triangle gives 50, while SIMPLE gives
    // max(30, 40) = 40.
    EXPECT_EQ(PATHS_get_length(linear), 50);

    // Segments beyond the limit are sampled at the limit.
    pt[(size_t)catmull].nodes[0].segments = INT_MAX;
    pt[(size_t)catmull].nodes[1].segments = -3;
    PATHS_create_lookup_from_path(catmull);
    // Section 0 takes MAX_PATH_SEGMENTS samples and the -3 section takes 1, plus the first entry.
    EXPECT_EQ(pt[(size_t)catmull].lookup.size(), (size_t)(1 + MAX_PATH_SEGMENTS + 1));
}

TEST_F(paths, SpeedCurvesEaseBetweenTheTwoNodeSpeeds)
{
    for (int table = 0; table < SPEED_CURVE_TABLES; table++) {
        for (int i = 1; i < SPEED_CURVE_SAMPLES; i++) {
            // Each table must rise steadily and never go beyond 1.
            float v = speed_curve_bias_tables[table][i];
            EXPECT_GE(v, speed_curve_bias_tables[table][i - 1]) << table << " " << i;
            EXPECT_LE(v, 1.0f + 1e-6f) << table << " " << i;
        }
    }
    EXPECT_EQ(speed_curve_bias_tables[3][0], 1.0f / 16777216.0f);
    // Curve 1 passes the fraction through unchanged, even between table samples. Curve 2 eases: it
    // is symmetric about 0.5 and lags below it. A NaN with curve numbers out of range gives 0.
    EXPECT_FLOAT_EQ(PATHS_bias_speed_percentage(0.5f, 1, 1), 0.5f);
    EXPECT_NEAR(PATHS_bias_speed_percentage(0.255f, 1, 1), 0.255f, 1e-6);
    EXPECT_FLOAT_EQ(PATHS_bias_speed_percentage(1.0f, 2, 2), 1.0f);
    EXPECT_NEAR(PATHS_bias_speed_percentage(0.995f, 1, 1), 0.995f, 1e-6); // past the last entry towards 1
    EXPECT_FLOAT_EQ(PATHS_bias_speed_percentage(NAN, 9, -4), 0.0f);
    EXPECT_NEAR(PATHS_bias_speed_percentage(0.5f, 2, 2), 0.5f, 1e-6); // the eased curve is symmetric
    EXPECT_LT(PATHS_bias_speed_percentage(0.25f, 2, 2), 0.25f);

    // Eased curves between two equal speeds keep the speed constant.
    int path = make(PATH_CATMULL, PATH_NO_LOOP, false, {{0, 0, 100}, {100, 0, 100}});
    pt[(size_t)path].nodes[0].speed_out_curve = 2;
    pt[(size_t)path].nodes[1].speed_in_curve = 2;
    PATHS_create_lookup_from_path(path);
    for (const path_lookup_entry &entry : pt[(size_t)path].lookup) EXPECT_EQ(entry.speed, 100);
}

TEST_F(paths, NodesAreFoundAroundASection)
{
    int open = corner(PATH_NO_LOOP);
    int nodes[4];
    // Four nodes around a section: the one before, its start, its end and the one after. An open
    // path repeats its end nodes, and a looped path wraps round, so its section 2 runs from node 2
    // to node 0.
    PATHS_get_nodes(open, 0, nodes);
    EXPECT_EQ(std::vector<int>(nodes, nodes + 4), (std::vector<int>{0, 0, 1, 2}));
    PATHS_get_nodes(open, 1, nodes);
    EXPECT_EQ(std::vector<int>(nodes, nodes + 4), (std::vector<int>{0, 1, 2, 2}));
    pt[(size_t)open].looped = true;
    PATHS_get_nodes(open, 0, nodes);
    EXPECT_EQ(std::vector<int>(nodes, nodes + 4), (std::vector<int>{2, 0, 1, 2}));
    PATHS_get_nodes(open, 2, nodes);
    EXPECT_EQ(std::vector<int>(nodes, nodes + 4), (std::vector<int>{1, 2, 0, 1}));
    PATHS_get_nodes(-1, 0, nodes);
    EXPECT_EQ(nodes[0], -1);
}

TEST_F(paths, NewPathsTakeTheFirstFreeName)
{
    int first = PATHS_create(true), second = PATHS_create(true), third = PATHS_create(true);
    EXPECT_STREQ(pt[(size_t)first].name, "PATH_0000");
    // Default names are "PATH_" with a four-digit number. Once PATH_0001 is renamed, the next path
    // takes that number back.
    EXPECT_STREQ(pt[(size_t)third].name, "PATH_0002");
    strcpy(pt[(size_t)second].name, "SWOOP");
    int fourth = PATHS_create(true);
    EXPECT_STREQ(pt[(size_t)fourth].name, "PATH_0001");
    EXPECT_STREQ(pt[(size_t)fourth].stored_name, "PATH_0001");
    // An unnamed path is "UNSET" with CATMULL and LOOP_TO_START defaults, and it still counts as
    // loaded.
    int unnamed = PATHS_create(false);
    EXPECT_STREQ(pt[(size_t)unnamed].name, "UNSET");
    const path_record &r = pt[(size_t)unnamed];
    EXPECT_EQ(r.curve_type, PATH_CATMULL);
    EXPECT_EQ(r.loop_type, PATH_LOOP_TO_START);
    EXPECT_FALSE(r.looped);
    EXPECT_TRUE(r.nodes.empty());
    EXPECT_EQ(number_of_paths_loaded, 5);
}

TEST_F(paths, NodeEditingKeepsValuesInRange)
{
    int path = make(PATH_LINEAR, PATH_NO_LOOP, true, {{0, 0, 5}, {100, 0, 100}, {100, 51, 100}});
    // Speeds are clamped at 0 below and at INT_MAX above without wrapping; segments are held
    // between 1 and MAX_PATH_SEGMENTS.
    PATHS_change_node_speed(path, 0, -10);
    EXPECT_EQ(pt[(size_t)path].nodes[0].speed, 0);
    PATHS_change_node_speed(path, 1, INT_MAX);
    EXPECT_EQ(pt[(size_t)path].nodes[1].speed, INT_MAX);
    PATHS_change_node_segments(path, 0, -10);
    EXPECT_EQ(pt[(size_t)path].nodes[0].segments, 1);
    PATHS_change_node_segments(path, 0, 1000);
    EXPECT_EQ(pt[(size_t)path].nodes[0].segments, MAX_PATH_SEGMENTS);
    std::vector<int> curves;
    for (int i = 0; i < 4; i++) {
        // Starting at 1, the speed-in curve cycles through 2, 0, 1, 2.
        PATHS_cycle_node_speed_in_curve(path, 0);
        curves.push_back(pt[(size_t)path].nodes[0].speed_in_curve);
    }
    EXPECT_EQ(curves, (std::vector<int>{2, 0, 1, 2}));
    PATHS_cycle_node_speed_out_curve(path, 0);
    EXPECT_EQ(pt[(size_t)path].nodes[0].speed_out_curve, 2);

    // The closing section of a looped path runs from the last node to node 0.
    EXPECT_EQ(PATHS_get_section_count(path), 3);
    // Section 2 is the closing one, from (100, 51) to (0, 0). Its midpoint (50, 25), with 51 / 2
    // truncated, is appended as node 3. A midpoint inserted inside the path goes in after its
    // section's start node, with speed 100 here even though its neighbours have 0 and INT_MAX.
    EXPECT_EQ(PATHS_create_midpoint_path_node(path, 2), 3);
    EXPECT_EQ(pt[(size_t)path].nodes[3].x, 50);
    EXPECT_EQ(pt[(size_t)path].nodes[3].y, 25);
    EXPECT_EQ(PATHS_create_midpoint_path_node(path, 0), 1);
    EXPECT_EQ(pt[(size_t)path].nodes[1].x, 50);
    EXPECT_EQ(pt[(size_t)path].nodes[1].speed, 100);
    EXPECT_EQ(PATHS_create_midpoint_path_node(path, 5), -1);
    EXPECT_EQ(pt[(size_t)path].nodes.size(), 5u);

    pt[(size_t)path].origin_x = 10;
    pt[(size_t)path].nodes[0].x = -4;
    pt[(size_t)path].nodes[0].y = 6;
    // Rebasing moves node 0's offset into the origin: (10 − 4, 0 + 6) = (6, 6). Every node shifts
    // by (4, −6), so node 2 at (100, 0) becomes (104, −6).
    PATHS_rebase_path(path);
    EXPECT_EQ(pt[(size_t)path].origin_x, 6);
    EXPECT_EQ(pt[(size_t)path].origin_y, 6);
    EXPECT_EQ(pt[(size_t)path].nodes[0].x, 0);
    EXPECT_EQ(pt[(size_t)path].nodes[2].x, 104);
    EXPECT_EQ(pt[(size_t)path].nodes[2].y, -6);

    PATHS_calculate_path_bounding_box(path);
    const int *bounds = pt[(size_t)path].bounds;
    // The bounds are the minimum x, minimum y, maximum x and maximum y over the five rebased
    // nodes.
    EXPECT_EQ(std::vector<int>(bounds, bounds + 4), (std::vector<int>{0, -6, 104, 45}));

    int single = make(PATH_LINEAR, PATH_NO_LOOP, false, {{0, 0, 100}});
    EXPECT_EQ(PATHS_create_midpoint_path_node(single, 0), -1);
}
