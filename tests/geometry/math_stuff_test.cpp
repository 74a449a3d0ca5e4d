/*
 * Tests the fixed-point maths helpers of geometry/math_stuff.h: sine, cosine and arc tables, angle
 * wrapping and turning, the seeded random streams, interpolation, distances, intersection tests,
 * direction helpers, integer helpers and colour conversions. Most cases pin exact integer results,
 * and many feed INT_MIN or INT_MAX to check that the answer saturates or wraps instead of
 * overflowing. The table tests share one fixture whose tables are built once for the suite. The
 * random tests seed the stream or generator they use before reading it, because that state
 * outlives a single test.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "geometry/math_stuff.h"

namespace {
// Every TEST_F of this suite reads the same global tables, built once with 10000 as the value of
// one and 36000 angle steps to a turn.
struct math_tables : ::testing::Test {
    // Runs once before the suite's first test, so the oversized-tables test must leave the
    // standard tables in place for whichever tests run after it.
    static void SetUpTestSuite() { MATH_setup_trig_tables(10000, 36000); }
};
} // namespace

TEST_F(math_tables, TablesAreBuiltWithSinglePrecisionAccumulation)
{
    // Exact expected values, such as 10001 for the cosine of 0 and 2 for the sine of a half turn,
    // pin the single-precision accumulation; any change in how the tables are filled shows up
    // here.
    struct {
        int angle, sine, cosine;
    } cases[] = {
        {0, 0, 10001},          {4500, 7071, 7072},     {9000, 10000, 0},      {18000, 2, -10000},
        {22500, -7070, -7073}, {27000, -10000, -3},    {35999, -6, 10000},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(MATH_get_sin_table_value(c.angle), c.sine) << c.angle;
        EXPECT_EQ(MATH_get_cos_table_value(c.angle), c.cosine) << c.angle;
    }
    // The setup also sets these globals: a half turn is 18000, and the arc tables take 20000
    // inputs, -10000 up to 9999.
    EXPECT_EQ(angle_scalar, 36000);
    EXPECT_EQ(half_angle_scalar, 18000);
    EXPECT_EQ(double_arcangle_scalar, 20000);
}

TEST_F(math_tables, TableLookupsWrapWholeTurnsOfAnySize)
{
    // Whole turns wrap to entry 0 in both directions; 36000 * 50000 + 4500 is 1800004500, which
    // still fits in an int and reads the entry for 4500.
    EXPECT_EQ(MATH_get_cos_table_value(36000), 10001);
    EXPECT_EQ(MATH_get_cos_table_value(-36000), 10001);
    EXPECT_EQ(MATH_get_sin_table_value(-9000), MATH_get_sin_table_value(27000));
    EXPECT_EQ(MATH_get_sin_table_value(36000 * 50000 + 4500), 7071);
    // The extreme ints read the same entries as their wrapped angles, so the lookup's own wrapping
    // does not overflow or index below zero.
    EXPECT_EQ(MATH_get_sin_table_value(INT_MIN), MATH_get_sin_table_value(MATH_wrap_angle(INT_MIN)));
    EXPECT_EQ(MATH_get_cos_table_value(INT_MAX), MATH_get_cos_table_value(MATH_wrap_angle(INT_MAX)));
}

TEST_F(math_tables, ArcTablesCoverMinusOneToOne)
{
    EXPECT_EQ(MATH_get_asin_table_value(-10000), -9000);
    EXPECT_EQ(MATH_get_asin_table_value(0), 0);
    // An input of 5000 (a half) gives 3000, a twelfth of a turn, in the same hundredths as the
    // sine tables.
    EXPECT_EQ(MATH_get_asin_table_value(5000), 3000);
    EXPECT_EQ(MATH_get_acos_table_value(-10000), 18000);
    EXPECT_EQ(MATH_get_acos_table_value(9999), 0);
    // 10000 wraps round to -10000.
    EXPECT_EQ(MATH_get_asin_table_value(10000), -9000);
    // In C++ INT_MIN % 20000 is -3648, so adding 20000 gives index 16352; the lookup has to land
    // on that same entry.
    EXPECT_EQ(MATH_get_acos_table_value(INT_MIN), MATH_get_acos_table_value(INT_MIN % 20000 + 20000));
    // These results fix the axis convention: (0, 1) is a quarter turn and (-1, 0) a half turn; a
    // NaN argument gives 0 rather than a garbage angle.
    EXPECT_EQ(MATH_atan2(0, 1), 9000);
    EXPECT_EQ(MATH_atan2(-1, 0), 18000);
    EXPECT_EQ(MATH_atan2(NAN, 1), 0);
}

TEST_F(math_tables, OversizedTablesAreRefusedAndTheStandardOnesBuilt)
{
    // The refusal is only visible as a "do not fit" message on stderr, so stderr is captured
    // around the call.
    testing::internal::CaptureStderr();
    MATH_setup_trig_tables(20000, 72000);
    std::string output = testing::internal::GetCapturedStderr();
    EXPECT_NE(output.find("do not fit"), std::string::npos);
    // After refusing the sizes the setup falls back to the standard tables, which keeps the
    // fixture's values valid for other tests.
    EXPECT_EQ(angle_scalar, 36000);
    EXPECT_EQ(MATH_get_cos_table_value(0), 10001);
}

TEST(MathAngles, WrapAndDifference)
{
    EXPECT_EQ(MATH_wrap_angle(-1), 35999);
    EXPECT_EQ(MATH_wrap_angle(36000), 0);
    // The reference value is worked out in long long so the expectation itself cannot overflow.
    EXPECT_EQ(MATH_wrap_angle(INT_MIN), (int)(((long long)INT_MIN % 36000 + 36000) % 36000));
    // Differences come out the short way round: 100 against 35900 is +200. At exactly half a turn
    // the sign follows the order, -18000 for (0, 18000) and +18000 for (18000, 0).
    struct {
        int a, b, difference;
    } cases[] = {
        {100, 35900, 200}, {35900, 100, -200}, {0, 18000, -18000}, {18000, 0, 18000}, {0, 18001, 17999},
        {5, 5, 0},
    };
    for (const auto &c : cases) EXPECT_EQ(MATH_diff_angle(c.a, c.b), c.difference) << c.a << " " << c.b;
    // With these extremes only the range is checked, not the exact value.
    int extreme = MATH_diff_angle(INT_MAX, INT_MIN);
    EXPECT_LE(extreme, 18000);
    EXPECT_GE(extreme, -18000);
}

TEST(MathAngles, RotateAngleTurnsTheShorterWayOrSnaps)
{
    struct {
        // Results are not wrapped after the step, which is why turning back from 0 gives -100 and
        // turning on from 35000 gives 35100.
        int current, target, step, result;
    } cases[] = {
        {0, 1000, 100, 100},        // larger target, less than half a turn away
        {0, 35000, 100, -100},      // larger target, more than half a turn: backwards, not wrapped
        {1000, 0, 100, 900},        // smaller target, near
        {35000, 0, 100, 35100},     // smaller target, far: forwards, not wrapped
        {0, 50, 100, 50},           // closer than a step
        {500, 500, 10, 500},        // equal
        {0, 35850, 100, 35850},     // within two steps the other way round: snaps
        {-36000, 36500, 100, 100},  // both wrapped first
        {0, 20000, INT_MAX, 20000}, // a huge step snaps
    };
    for (const auto &c : cases) {
        EXPECT_EQ(MATH_rotate_angle(c.current, c.target, c.step), c.result)
            << c.current << " " << c.target << " " << c.step;
    }
    int moved = MATH_rotate_angle(0, 1000, INT_MIN); // no overflow, whatever it answers
    (void)moved;
}

TEST(MathAngles, RotatePointUsesTheIncomingCoordinates)
{
    float x = 10, y = 0;
    // A positive angle takes (10, 0) to (0, -10). A y worked out from an already updated x would
    // give 0 here instead of -10, which is what this case catches.
    MATH_rotate_point_around_origin(&x, &y, (float)(M_PI / 2));
    EXPECT_NEAR(x, 0.0f, 1e-4);
    EXPECT_NEAR(y, -10.0f, 1e-4);
    x = 3, y = 4;
    MATH_rotate_point_around_origin(&x, &y, (float)M_PI);
    EXPECT_NEAR(x, -3.0f, 1e-4);
    EXPECT_NEAR(y, -4.0f, 1e-4);
}

TEST(MathRandom, ParkMillerStreamsFollowTheMinimalStandard)
{
    // Seeded with 1, the first state is 16807 and the next is 16807 * 16807 = 282475249, still
    // below 2^31 - 1, so no reduction happens yet.
    MATH_seed_special_rand(3, 1);
    EXPECT_EQ(MATH_special_rand(3, 0, 2000000000), 808000000); // 16807 + 1, times ten until it covers the range
    EXPECT_EQ(MATH_get_special_rand_seed(3), 16807);
    MATH_special_rand(3, 0, 10);
    EXPECT_EQ(MATH_get_special_rand_seed(3), 282475249);

    // Each stream advances on its own.
    MATH_seed_special_rand(4, 1);
    EXPECT_EQ(MATH_get_special_rand_seed(4), 1);
    MATH_special_rand(4, 0, 10);
    EXPECT_EQ(MATH_get_special_rand_seed(4), 16807);
    // Stream 3 keeps the state it reached before stream 4 was seeded and drawn from.
    EXPECT_EQ(MATH_get_special_rand_seed(3), 282475249);
}

TEST(MathRandom, DegenerateSeedsBehaveAsOne)
{
    // Masked to 31 bits, INT_MIN becomes 0 and -1 becomes 2^31 - 1. Both 0 and the modulus would
    // hold the multiply-and-reduce at 0 forever, so each of these seeds is replaced by 1.
    for (int seed : {0, INT_MIN, 0x7FFFFFFF, -1}) {
        MATH_seed_special_rand(0, seed);
        EXPECT_EQ(MATH_get_special_rand_seed(0), 1) << seed;
        MATH_special_rand(0, 0, 100);
        EXPECT_EQ(MATH_get_special_rand_seed(0), 16807) << seed;
    }
    MATH_seed_special_rand(0, -2); // masks to 2^31 - 2, a valid state
    EXPECT_EQ(MATH_get_special_rand_seed(0), 0x7FFFFFFE);
}

TEST(MathRandom, SpecialRandRangesAndStreamIndices)
{
    MATH_seed_special_rand(9, 12345);
    EXPECT_EQ(MATH_special_rand(9, 5, 5), 5);
    EXPECT_EQ(MATH_get_special_rand_seed(9), 12345); // an empty range does not advance
    // A reversed range (10, 0) still yields 0 to 9, so the upper bound is excluded. The full int
    // range never returns INT_MAX and its width does not overflow.
    for (int i = 0; i < 1000; i++) {
        int value = MATH_special_rand(9, 10, 0);
        EXPECT_GE(value, 0);
        EXPECT_LE(value, 9);
        int wide = MATH_special_rand(9, INT_MIN, INT_MAX);
        EXPECT_LT(wide, INT_MAX);
    }
    // Indices 10 and -1 fall outside the streams: reading gives 1, drawing gives the low bound,
    // and seeding does nothing.
    EXPECT_EQ(MATH_get_special_rand_seed(10), 1);
    EXPECT_EQ(MATH_get_special_rand_seed(-1), 1);
    EXPECT_EQ(MATH_special_rand(10, 3, 7), 3);
    MATH_seed_special_rand(10, 99); // ignored, no write out of bounds
}

TEST(MathRandom, GeneralGeneratorIsTheSameEverywhere)
{
    MATH_srand(1);
    // First raw value 16838: 16839 is scaled by ten until it covers the range.
    EXPECT_EQ(MATH_rand(0, 1000000), 683900);
    // The same seed replays the same sequence, and reversed bounds give the very values the
    // ordered ones gave, all within [-50, 50). The spread check rules out a generator stuck on one
    // value.
    MATH_srand(77);
    int first[20];
    for (int &value : first) value = MATH_rand(-50, 50);
    MATH_srand(77);
    bool spread = false;
    for (int i = 0; i < 20; i++) {
        int value = MATH_rand(50, -50);
        EXPECT_EQ(value, first[i]);
        EXPECT_GE(value, -50);
        EXPECT_LT(value, 50);
        if (value != first[0]) spread = true;
    }
    EXPECT_TRUE(spread);
    // An empty range returns its bound.
    EXPECT_EQ(MATH_rand(8, 8), 8);
    int wide = MATH_rand(INT_MIN, INT_MAX);
    EXPECT_LT(wide, INT_MAX);
}

TEST(MathInterpolation, LerpsAndGuardedUnlerps)
{
    EXPECT_FLOAT_EQ(MATH_lerp(1, 3, 0.5f), 2.0f);
    EXPECT_FLOAT_EQ(MATH_unlerp(1, 3, 2), 0.5f);
    EXPECT_FLOAT_EQ(MATH_unlerp(5, 5, 7), 0.0f);
    // The integer lerp takes t in ten-thousandths, so 5000 is halfway, and the unlerp answers on
    // the same scale: 50 of 0 to 200 is 2500.
    EXPECT_EQ(MATH_lerp_int(0, 100, 5000), 50);
    EXPECT_EQ(MATH_lerp_int(100, 0, 2500), 75);
    EXPECT_EQ(MATH_unlerp_int(0, 200, 50), 2500);
    // Equal ends answer 0 instead of dividing by zero, for the float version as well.
    EXPECT_EQ(MATH_unlerp_int(3, 3, 9), 0);
    // The spans here would overflow an int, and the integer results saturate at INT_MAX instead.
    EXPECT_EQ(MATH_lerp_int(INT_MIN, INT_MAX, 10000), INT_MAX);
    EXPECT_EQ(MATH_unlerp_int(0, 1, INT_MAX), INT_MAX);
    // The cubic Bézier starts at its first point and ends at its last. The Catmull-Rom point runs
    // from the second point to the third, and on evenly spaced points it gives the midpoint at
    // 0.5.
    EXPECT_FLOAT_EQ(MATH_bezier(0, 0, 10, 10, 0.5f), 5.0f);
    EXPECT_FLOAT_EQ(MATH_bezier(2, 7, 9, 4, 0), 2.0f);
    EXPECT_FLOAT_EQ(MATH_bezier(2, 7, 9, 4, 1), 4.0f);
    EXPECT_FLOAT_EQ(MATH_get_catmull_rom_spline_point(0, 10, 20, 30, 0), 10.0f);
    EXPECT_FLOAT_EQ(MATH_get_catmull_rom_spline_point(0, 10, 20, 30, 1), 20.0f);
    EXPECT_FLOAT_EQ(MATH_get_catmull_rom_spline_point(0, 10, 20, 30, 0.5f), 15.0f);
}

TEST(MathDistances, DistancesAndSegmentProjection)
{
    EXPECT_EQ(MATH_get_distance_int(0, 0, 3, 4), 5);
    // The square root of 2 comes out as 1.
    EXPECT_EQ(MATH_get_distance_int(0, 0, 1, 1), 1);
    // The corner-to-corner span of the int plane saturates at INT_MAX.
    EXPECT_EQ(MATH_get_distance_int(INT_MIN, INT_MIN, INT_MAX, INT_MAX), INT_MAX);
    EXPECT_FLOAT_EQ(MATH_get_distance_float(1, 1, 4, 5), 5.0f);
    // Against the segment from (0, 0) to (10, 0), t is the projection along it (-5 gives -0.5) and
    // side is -1 before the start, 0 along it and 1 past the end. Outside the segment the distance
    // is to the nearer end: (15, 4) is sqrt(25 + 16) from (10, 0).
    struct {
        float px, py;
        int side;
        float distance, t;
    } cases[] = {
        {-5, 3, -1, std::sqrt(34.0f), -0.5f},
        {5, 3, 0, 3, 0.5f},
        {15, 4, 1, std::sqrt(41.0f), 1.5f},
    };
    for (const auto &c : cases) {
        // Both outputs are preset to values no case expects, so each must really be written.
        int side = 7;
        float t = -9;
        EXPECT_FLOAT_EQ(MATH_distance_to_line(0, 0, 10, 0, c.px, c.py, &side, &t), c.distance);
        EXPECT_EQ(side, c.side);
        EXPECT_FLOAT_EQ(t, c.t);
    }
    // A zero-length segment measures to its single point, (3, 4) away here, and null output
    // pointers are accepted.
    EXPECT_FLOAT_EQ(MATH_distance_to_line(2, 2, 2, 2, 5, 6, nullptr, nullptr), 5.0f);
}

TEST(MathIntersections, BordersCountForRectanglesButNotForCircles)
{
    // Rectangles, given by corners, include their borders. Circles exclude theirs: a point at
    // exactly the radius, or circles whose centres are exactly the sum of the radii apart, do not
    // intersect. A circle meeting a rectangle's corner at distance 5 (3, 4 away) with radius 5
    // misses, while one touching an edge counts.
    struct {
        bool expected, actual;
        const char *what;
    } cases[] = {
        {true, MATH_rectangle_to_rectangle_intersect(0, 0, 10, 10, 10, 0, 20, 10), "rectangles touching at an edge"},
        {true, MATH_rectangle_to_rectangle_intersect(0, 0, 10, 10, 10, 10, 20, 20), "rectangles touching at a corner"},
        {false, MATH_rectangle_to_rectangle_intersect(0, 0, 10, 10, 11, 0, 20, 10), "rectangles apart"},
        {true, MATH_rectangle_to_point_intersect(0, 0, 10, 10, 10, 0), "point on a rectangle's border"},
        {false, MATH_rectangle_to_point_intersect(0, 0, 10, 10, 11, 0), "point beside a rectangle"},
        {true, MATH_rectangle_to_point_intersect_by_size(0, 0, 10, 10, 10, 10), "point on the far corner by size"},
        {false, MATH_rectangle_to_point_intersect_by_size(INT_MAX, 0, INT_MAX, 1, INT_MIN, 0), "no overflow"},
        {false, MATH_circle_to_point_intersect(0, 0, 5, 5, 0), "point on a circle"},
        {true, MATH_circle_to_point_intersect(0, 0, 5, 4, 0), "point in a circle"},
        {false, MATH_circle_to_circle_intersect(0, 0, 5, 10, 0, 5), "circles touching"},
        {true, MATH_circle_to_circle_intersect(0, 0, 5, 9, 0, 5), "circles overlapping"},
        {false, MATH_circle_to_circle_intersect(INT_MIN, INT_MIN, 1, INT_MAX, INT_MAX, 1), "far circles"},
        {true, MATH_circle_to_circle_intersect(0, 0, INT_MAX, 100, 0, INT_MAX), "huge circles"},
        {true, MATH_rectangle_to_circle_intersect(0, 0, 10, 10, 5, 5, 1), "circle centre inside"},
        {true, MATH_rectangle_to_circle_intersect(0, 0, 10, 10, 15, 5, 5), "circle touching an edge"},
        {false, MATH_rectangle_to_circle_intersect(0, 0, 10, 10, 16, 5, 5), "circle beside an edge"},
        {false, MATH_rectangle_to_circle_intersect(0, 0, 10, 10, 13, 14, 5), "circle touching a corner"},
        {true, MATH_rectangle_to_circle_intersect(0, 0, 10, 10, 13, 14, 6), "circle over a corner"},
    };
    for (const auto &c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

namespace {
// A square of half-size 10 about (cx, cy), turned by the angle.
rectangle square(int cx, int cy, int half, float radians)
{
    rectangle r;
    MATH_make_rectangle(&r, cx, cy, half, half, half, half, radians);
    MATH_rotate_and_translate_rect(&r);
    return r;
}
} // namespace

TEST(MathIntersections, RotatedRectangles)
{
    rectangle plain;
    // The four sizes are offsets left, up, right and down from the centre (100, 100), giving the
    // extents 90 to 120 and 95 to 106 checked below.
    MATH_make_rectangle(&plain, 100, 100, 10, 5, 20, 6, 0.0f);
    MATH_rotate_and_translate_rect(&plain);
    int lx, ly, hx, hy;
    MATH_find_rotated_rectangle_extents(&plain, &lx, &ly, &hx, &hy);
    EXPECT_EQ(lx, 90);
    EXPECT_EQ(ly, 95);
    EXPECT_EQ(hx, 120);
    EXPECT_EQ(hy, 106);
    EXPECT_TRUE(MATH_rotated_rectangle_to_point_intersect(&plain, 90, 95));
    EXPECT_FALSE(MATH_rotated_rectangle_to_point_intersect(&plain, 89, 100));

    // A square turned by 45 degrees is a diamond: |x| + |y| <= 14.14.
    rectangle diamond = square(0, 0, 10, (float)(M_PI / 4));
    MATH_find_rotated_rectangle_extents(&diamond, &lx, &ly, &hx, &hy);
    EXPECT_NEAR(hx, 14, 1);
    EXPECT_TRUE(MATH_rotated_rectangle_to_point_intersect(&diamond, 13, 0));
    EXPECT_FALSE(MATH_rotated_rectangle_to_point_intersect(&diamond, 8, 8));
    EXPECT_FALSE(MATH_rotated_rectangle_to_circle_intersect(&diamond, 12, 12, 3));
    EXPECT_TRUE(MATH_rotated_rectangle_to_circle_intersect(&diamond, 12, 12, 8));
    EXPECT_TRUE(MATH_rotated_rectangle_to_circle_intersect(&diamond, 20, 0, 7));
    EXPECT_FALSE(MATH_rotated_rectangle_to_circle_intersect(&diamond, 30, 0, 7));

    // Inside each other's bounding boxes but apart.
    EXPECT_FALSE(MATH_rotated_rectangle_to_rectangle_intersect(&diamond, 10, 10, 14, 14));
    EXPECT_TRUE(MATH_rotated_rectangle_to_rectangle_intersect(&diamond, 5, 5, 14, 14));
    rectangle small = square(12, 12, 2, 0.0f);
    EXPECT_FALSE(MATH_rotated_rectangle_to_rotated_rectangle_intersect(&diamond, &small));

    // A plus sign: no corner lies inside the other bar, only the edges cross.
    rectangle across, upright;
    // Two 100 by 4 bars crossed at the origin: a corner-in-the-other check alone would report no
    // contact, so these results depend on the edge crossing test.
    MATH_make_rectangle(&across, 0, 0, 50, 2, 50, 2, 0.0f);
    MATH_rotate_and_translate_rect(&across);
    MATH_make_rectangle(&upright, 0, 0, 2, 50, 2, 50, 0.0f);
    MATH_rotate_and_translate_rect(&upright);
    EXPECT_TRUE(MATH_rotated_rectangle_to_rotated_rectangle_intersect(&across, &upright));
    EXPECT_TRUE(MATH_rotated_rectangle_to_rectangle_intersect(&across, -2, -50, 2, 50));
}

TEST(MathIntersections, SegmentsCrossOnlyProperly)
{
    // Only proper crossings count: parallel segments, collinear overlaps, near misses and a shared
    // end point are all false. The extreme coordinates check that the cross products do not
    // overflow.
    EXPECT_TRUE(MATH_line_to_line_intersect(0, 0, 10, 10, 0, 10, 10, 0));
    EXPECT_FALSE(MATH_line_to_line_intersect(0, 0, 10, 0, 0, 1, 10, 1));  // parallel
    EXPECT_FALSE(MATH_line_to_line_intersect(0, 0, 10, 0, 5, 0, 15, 0));  // collinear overlap
    EXPECT_FALSE(MATH_line_to_line_intersect(0, 0, 10, 0, 5, 1, 5, 10));  // short of the line
    EXPECT_FALSE(MATH_line_to_line_intersect(0, 0, 10, 0, 10, 0, 20, 5)); // sharing an end point
    EXPECT_TRUE(MATH_line_to_line_intersect(INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MIN, INT_MAX, INT_MAX, INT_MIN));
}

TEST(MathDirections, OffsetsBitsAndRoughDirections)
{
    // Direction numbers 0 to 3 are up, right, down and left with y growing downwards, matching the
    // bits 1, 2, 4 and 8 of the direction mask.
    const int expected[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    for (int n = 0; n < 4; n++) {
        int dx = 9, dy = 9;
        MATH_get_4num_offsets(n, &dx, &dy);
        EXPECT_EQ(dx, expected[n][0]);
        EXPECT_EQ(dy, expected[n][1]);
        dx = dy = 9;
        EXPECT_EQ(MATH_check_4bit_direction(15, 1 << n, &dx, &dy), 1);
        EXPECT_EQ(dx, expected[n][0]);
        EXPECT_EQ(dy, expected[n][1]);
    }
    int dx = 9, dy = 9;
    EXPECT_EQ(MATH_check_4bit_direction(5, 2, &dx, &dy), 0);
    EXPECT_EQ(MATH_check_4bit_direction(16, 16, &dx, &dy), 1);
    EXPECT_EQ(dx, 9); // bits above 8 write nothing
    // Read as a direction number, then x, y, width and height, the cases step right from (0, 0)
    // into a 2 by 1 area, right from (1, 0) out of it, up out of a 2 by 2 area, and down from y
    // INT_MAX, which has to fail without overflowing.
    EXPECT_TRUE(MATH_check_4bit_within_size(1, 0, 0, 2, 1, &dx, &dy));
    EXPECT_FALSE(MATH_check_4bit_within_size(1, 1, 0, 2, 1, &dx, &dy));
    EXPECT_FALSE(MATH_check_4bit_within_size(0, 0, 0, 2, 2, &dx, &dy));
    EXPECT_FALSE(MATH_check_4bit_within_size(2, 0, INT_MAX, 2, INT_MAX, &dx, &dy));

    // The longer axis decides: (10, 1) is right. A tie such as (5, 5) goes to down, (5, -5) to up,
    // and no offset at all to left.
    struct {
        int x2, y2, bit, number;
    } cases[] = {
        {10, 1, 2, 1}, {1, -10, 1, 0}, {-1, 10, 4, 2}, {-10, 1, 8, 3}, {0, 0, 8, 3}, {5, 5, 4, 2}, {5, -5, 1, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(MATH_get_rough_direction(0, 0, c.x2, c.y2), c.bit) << c.x2 << "," << c.y2;
        EXPECT_EQ(MATH_get_up_right_down_left(0, 0, c.x2, c.y2), c.number) << c.x2 << "," << c.y2;
    }
    // The x gap from INT_MIN to INT_MAX would overflow an int, yet it still reads as right.
    EXPECT_EQ(MATH_get_rough_direction(INT_MIN, INT_MIN, INT_MAX, INT_MIN), 2);
}

TEST(MathHelpers, WrapFoldPowAndFriends)
{
    // A modulus of zero or below gives 0 rather than dividing by it.
    EXPECT_EQ(MATH_wrap(-1, 5), 4);
    EXPECT_EQ(MATH_wrap(7, 0), 0);
    EXPECT_EQ(MATH_wrap(7, -3), 0);
    EXPECT_EQ(MATH_wrap(INT_MIN, 7), (int)(((long long)INT_MIN % 7 + 7) % 7));
    // The fold wraps into [low, high): 25 in 5 to 10 gives 5, and an empty range gives its low
    // bound.
    EXPECT_EQ(MATH_fold(12, 0, 10), 2);
    EXPECT_EQ(MATH_fold(-1, 0, 10), 9);
    EXPECT_EQ(MATH_fold(25, 5, 10), 5);
    EXPECT_EQ(MATH_fold(3, 4, 4), 4);
    EXPECT_EQ(MATH_fold(INT_MIN, INT_MIN, INT_MAX), INT_MIN);
    EXPECT_EQ(MATH_constrain(12, 0, 10), 10);
    EXPECT_EQ(MATH_constrain(-2, 0, 10), 0);
    EXPECT_FLOAT_EQ(MATH_constrain_float(0.5f, 1.0f, 2.0f), 1.0f);
    EXPECT_EQ(MATH_abs_int(-7), 7);
    // INT_MIN has no positive counterpart, so its absolute value saturates to INT_MAX.
    EXPECT_EQ(MATH_abs_int(INT_MIN), INT_MAX);
    EXPECT_EQ(MATH_sgn_int(-3), -1);
    EXPECT_EQ(MATH_sgn_int(0), 0);
    EXPECT_EQ(MATH_largest_int(3, 4), 4);
    EXPECT_EQ(MATH_smallest_int(3, 4), 3);
    EXPECT_FLOAT_EQ(MATH_largest(-1.5f, -2.5f), -1.5f);
    // The power is two to the n: n of 31 or more saturates at INT_MAX, and a negative n gives 0.
    EXPECT_EQ(MATH_pow(0), 1);
    EXPECT_EQ(MATH_pow(30), 1 << 30);
    EXPECT_EQ(MATH_pow(31), INT_MAX);
    EXPECT_EQ(MATH_pow(1000), INT_MAX);
    EXPECT_EQ(MATH_pow(-1), 0);
}

TEST(MathHelpers, WrappingSumsAndDifferencesGoRoundTheInt32Range)
{
    // Usable in constant expressions, as the interpreter's inner loop needs them inlined.
    static_assert(MATH_wrap_add(INT32_MAX, 1) == INT32_MIN);
    static_assert(MATH_wrap_sub(INT32_MIN, 1) == INT32_MAX);
    static_assert(MATH_wrap_sub(0, INT32_MIN) == INT32_MIN);
    EXPECT_EQ(MATH_wrap_add(-5, 3), -2);
    // Sums and differences wrap modulo 2^32: INT32_MIN twice gives 0, INT32_MAX twice gives -2.
    EXPECT_EQ(MATH_wrap_add(INT32_MIN, INT32_MIN), 0);
    EXPECT_EQ(MATH_wrap_add(INT32_MAX, INT32_MAX), -2);
    EXPECT_EQ(MATH_wrap_sub(7, 10), -3);
    EXPECT_EQ(MATH_wrap_sub(INT32_MAX, -1), INT32_MIN);
}

TEST(MathColours, ConversionsBetweenRgbHsvAndHsl)
{
    // Hue is in degrees and wraps (360 is red, -120 is blue); saturation and value run 0 to 255.
    // At 30 degrees green is 255 * 30 / 60 = 127.5, which comes out as 127.
    struct {
        int h, s, v, r, g, b;
    } hsv[] = {
        {30, 255, 255, 255, 127, 0}, {0, 0, 77, 77, 77, 77},   {120, 255, 255, 0, 255, 0},
        {360, 255, 255, 255, 0, 0},  {-120, 255, 255, 0, 0, 255}, {300, 255, 128, 128, 0, 128},
    };
    for (const auto &c : hsv) {
        int r = -1, g = -1, b = -1;
        MATH_convert_hsv_to_rgb(c.h, c.s, c.v, &r, &g, &b);
        EXPECT_EQ(r, c.r) << c.h;
        EXPECT_EQ(g, c.g) << c.h;
        EXPECT_EQ(b, c.b) << c.h;
    }
    int h, s, v;
    MATH_convert_rgb_to_hsv(0, 0, 255, &h, &s, &v);
    EXPECT_EQ(h, 240);
    EXPECT_EQ(s, 255);
    EXPECT_EQ(v, 255);
    MATH_convert_rgb_to_hsv(255, 0, 64, &h, &s, &v);
    EXPECT_GT(h, 340);
    EXPECT_LT(h, 360);
    // Black and grey have no hue or saturation; a grey keeps its level as its value.
    MATH_convert_rgb_to_hsv(0, 0, 0, &h, &s, &v);
    EXPECT_EQ(h + s + v, 0);
    MATH_convert_rgb_to_hsv(90, 90, 90, &h, &s, &v);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(v, 90);

    int r, g, b;
    // In HSL, full lightness is white and zero is black whatever the hue, and zero saturation
    // gives a grey at the lightness. At 240 degrees with half lightness the colour is blue to
    // within one step.
    MATH_convert_hsl_to_rgb(0, 255, 255, &r, &g, &b);
    EXPECT_EQ(r + g + b, 3 * 255);
    MATH_convert_hsl_to_rgb(200, 255, 0, &r, &g, &b);
    EXPECT_EQ(r + g + b, 0);
    MATH_convert_hsl_to_rgb(120, 0, 100, &r, &g, &b);
    EXPECT_EQ(r, 100);
    EXPECT_EQ(g, 100);
    EXPECT_EQ(b, 100);
    MATH_convert_hsl_to_rgb(240, 255, 128, &r, &g, &b);
    EXPECT_LE(r, 1);
    EXPECT_LE(g, 1);
    EXPECT_GE(b, 254);
}

TEST(math_conversions, FloatAndWideConversionsSaturateInsteadOfOverflowing)
{
    // Conversions truncate towards zero, turn NaN into 0 and clamp anything beyond the int range
    // to its nearest end, as the long long clamp does too.
    EXPECT_EQ(MATH_truncate_to_int(-3.7), -3);
    EXPECT_EQ(MATH_truncate_to_int(NAN), 0);
    EXPECT_EQ(MATH_truncate_to_int(1e20), INT_MAX);
    EXPECT_EQ(MATH_truncate_to_int(-INFINITY), INT_MIN);
    EXPECT_EQ(MATH_clamp_to_int(3LL << 40), INT_MAX);
    EXPECT_EQ(MATH_clamp_to_int(-(3LL << 40)), INT_MIN);
    EXPECT_EQ(MATH_clamp_to_int(-12), -12);
}
