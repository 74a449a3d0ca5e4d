// Special paths: stages built from datatables of ten columns and the
// position, flag and stage-start queries.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "compiler/datatables.h"
#include "geometry/math_stuff.h"
#include "geometry/stage_paths.h"

namespace {
struct stage_row {
    // One ten-column datatable row, in the column order make writes. Only flag, duration and the
    // two amounts are needed for linear stages.
    int flag, duration, x_amount, y_amount, x_mode = 0, y_mode = 0, x_start = 0, x_span = 0, y_start = 0, y_span = 0;
};

struct stage_paths : ::testing::Test {
    void SetUp() override
    {
        MATH_setup_trig_tables(10000, 36000);
        ARRAY_destroy_datatables();
        // Stderr is captured for the whole test so said() can check which errors were printed;
        // TearDown drains the capture.
        testing::internal::CaptureStderr();
    }
    void TearDown() override
    {
        testing::internal::GetCapturedStderr();
        ARRAY_destroy_datatables();
    }
    std::string said()
    {
        // Returns what was printed so far and restarts the capture, so each check sees only new
        // output.
        std::string text = testing::internal::GetCapturedStderr();
        testing::internal::CaptureStderr();
        return text;
    }
    // Adds a table of the rows and converts it; returns its index.
    int make(const std::vector<stage_row> &rows, int line_size = SPECIAL_PATH_LINE_SIZE)
    {
        datatable t;
        t.line_size = line_size;
        t.line_count = (int)rows.size();
        for (const stage_row &r : rows) {
            t.values.insert(t.values.end(), {r.flag, r.duration, r.x_amount, r.y_amount, r.x_mode, r.y_mode, r.x_start,
                                             r.x_span, r.y_start, r.y_span});
        }
        // A table whose line size is not the special-path size is only padded, so conversion is
        // expected to leave it unusable.
        if (line_size != SPECIAL_PATH_LINE_SIZE) t.values.resize((size_t)t.line_count * (size_t)line_size);
        datatable_data.push_back(t);
        number_of_datatables = (int)datatable_data.size();
        SPECPATH_convert_to_special_path(number_of_datatables - 1);
        return number_of_datatables - 1;
    }
    std::pair<int, int> at(int table, int p, int hint = -1)
    {
        // The marker shows whether a query wrote its outputs; broken tables must zero them.
        int x = 12345, y = 12345;
        SPECPATH_get_path_position_offset_from_percentage(table, 0, p, &x, &y, hint);
        return {x, y};
    }
};
} // namespace

TEST_F(stage_paths, LinearStagesShareTheLapByDuration)
{
    // Durations 1 and 3 split the lap into 250000 and 750000. At 625000, stage 1 is half done: x =
    // 100 + 300 × 0.5 = 250, while y keeps the -40 reached in stage 0. At 999999, 100 + 300 ×
    // 749999 / 750000 truncates to 399.
    int t = make({{7, 1, 100, -40}, {9, 3, 300, 0}});
    EXPECT_EQ(at(t, 250000), std::make_pair(100, -40));
    EXPECT_EQ(at(t, 625000), std::make_pair(250, -40));
    EXPECT_EQ(at(t, 0), std::make_pair(0, 0));
    EXPECT_EQ(at(t, 125000), std::make_pair(50, -20));
    EXPECT_EQ(at(t, 999999), std::make_pair(399, -40));
    const std::vector<special_path_stage> &s = datatable_data[(size_t)t].special_path;
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].start_percentage, 0);
    EXPECT_EQ(s[0].percentage_span, 250000);
    EXPECT_EQ(s[1].start_percentage, 250000);
    EXPECT_EQ(s[1].percentage_span, 750000);
    EXPECT_EQ(SPECPATH_section_start_percentage(t, 625000, -1), 250000);
    EXPECT_EQ(said(), "");
}

TEST_F(stage_paths, LapsAddTheWholeMovement)
{
    int t = make({{0, 1, 100, 10}, {0, 3, 300, 20}});
    for (int q : {0, 125000, 250000, 625000, 999999}) {
        std::pair<int, int> first = at(t, q);
        EXPECT_EQ(at(t, 1000000 + q), std::make_pair(first.first + 400, first.second + 30)) << q;
        EXPECT_EQ(at(t, 3000000 + q), std::make_pair(first.first + 1200, first.second + 90)) << q;
        // Below 0 the laps run backwards the same way.
        EXPECT_EQ(at(t, q - 1000000), std::make_pair(first.first - 400, first.second - 30)) << q;
    }
    // INT_MAX is 2147 laps plus 483647, and INT_MIN is −2148 laps plus 516352. Each lap adds 400
    // to x.
    EXPECT_EQ(at(t, INT_MAX).first, 2147 * 400 + at(t, 483647).first);
    EXPECT_EQ(at(t, INT_MIN).first, -2148 * 400 + at(t, 516352).first);
}

TEST_F(stage_paths, SineStagesFollowTheirStretchOfCurve)
{
    // x rises along a quarter turn from 0 to the amount; y falls along the next quarter.
    int t = make({{0, 1, 1000, 500, 1, 1, 0, 9000, 9000, 9000}, {0, 1, 10, 0}});
    EXPECT_EQ(at(t, 0), std::make_pair(0, 0));
    EXPECT_EQ(at(t, 250000), std::make_pair(1000 * MATH_get_sin_table_value(4500) / 10000,
                                            500 * MATH_get_sin_table_value(13500) / 10000 - 500));
    EXPECT_EQ(at(t, 500000), std::make_pair(1000, -500));
    EXPECT_EQ(at(t, 750000), std::make_pair(1005, -500));
    const special_path_stage &s = datatable_data[(size_t)t].special_path[0];
    EXPECT_EQ(s.x_base, 0);
    EXPECT_EQ(s.x_delta, 1000);
    EXPECT_EQ(s.y_base, 500);
    EXPECT_EQ(s.y_delta, -500);
    EXPECT_EQ(datatable_data[(size_t)t].path_total_x, 1010);
}

TEST_F(stage_paths, StagesWithoutDurationArePassedAtOnce)
{
    // The middle stage has no duration, so it is passed instantly at 500000: x is still 100 there
    // and 150 one step later.
    int t = make({{1, 1, 100, 0}, {2, 0, 50, 0}, {3, 1, 100, 0}});
    EXPECT_EQ(at(t, 500000), std::make_pair(100, 0));
    EXPECT_EQ(at(t, 500001).first, 150);
    EXPECT_EQ(at(t, 750000), std::make_pair(200, 0));
    // Moving past it gives the flag of the stage left; at its instant it is
    // found from a hint on it, and gives the same position there.
    EXPECT_EQ(SPECPATH_hit_flag(t, 400000, 600000, -1), 1);
    EXPECT_EQ(SPECPATH_get_path_stage(t, 1, 500000), 1);
    // Given the zero-length stage as a hint, the query at its instant finds that stage and gives
    // the same position as from scratch.
    EXPECT_EQ(at(t, 500000, 1), std::make_pair(100, 0));

    // With no time at all the last stage takes the whole lap.
    int none = make({{1, 0, 100, 0}, {2, 0, 20, 0}, {3, -5, 7, 0}});
    EXPECT_EQ(at(none, 0), std::make_pair(0, 0));
    EXPECT_EQ(at(none, 1), std::make_pair(120, 0));
    EXPECT_EQ(at(none, 500000), std::make_pair(123, 0));
    EXPECT_EQ(at(none, 1000000), std::make_pair(127, 0));
    EXPECT_EQ(said(), "");
}

TEST_F(stage_paths, StaleHintsFindTheSameStage)
{
    int t = make({{1, 2, 10, 0}, {2, 1, 10, 0}, {3, 3, 10, 0}, {4, 1, 10, 0}});
    // Positions from -1.5 to 2.5 laps check that hints, even wild ones, never change the stage
    // found or the position.
    for (int p = -1500000; p <= 2500000; p += 37111) {
        int expected = SPECPATH_get_path_stage(t, -1, p);
        for (int hint : {-7, 0, 1, 2, 3, 4, 99, INT_MIN, INT_MAX}) {
            EXPECT_EQ(SPECPATH_get_path_stage(t, hint, p), expected) << p << " from " << hint;
            EXPECT_EQ(at(t, p, hint), at(t, p, -1)) << p << " from " << hint;
        }
    }
    EXPECT_EQ(said(), "");
}

TEST_F(stage_paths, FlagsComeFromTheStageBeingLeft)
{
    int t = make({{7, 1, 100, 0}, {9, 3, 300, 0}});
    // A forward move gives the flag of the stage it leaves. A backward move gives the flag of
    // p_to's stage. Crossing the lap end leaves stage 1, and a move within one stage gives -1.
    EXPECT_EQ(SPECPATH_hit_flag(t, 100000, 300000, -1), 7);
    EXPECT_EQ(SPECPATH_hit_flag(t, 300000, 100000, 1), 7); // backwards: the stage of p_to
    EXPECT_EQ(SPECPATH_hit_flag(t, 900000, 1100000, -1), 9); // over the lap end
    EXPECT_EQ(SPECPATH_hit_flag(t, 300000, 900000, -1), -1);
    EXPECT_EQ(SPECPATH_hit_flag(t, 100000, 200000, 0), -1);
}

TEST_F(stage_paths, BrokenTablesAreReportedOnceAndAnswerNothing)
{
    int empty = make({});
    int wide = make({{1, 1, 1, 1}}, 11);
    struct broken {
        int table;
        const char *message;
    };
    for (broken b : {broken{-1, "SPECPATH_get_path_stage received invalid datatable index."},
                     broken{99, "SPECPATH_get_path_stage received invalid datatable index."},
                     broken{empty, "SPECPATH_get_path_stage found datatable with no lines."},
                     broken{wide, "SPECPATH_get_path_stage used before datatable was converted to a special path."}}) {
        // Fifty queries per broken table check that the error is printed once, not on every call,
        // and that null output pointers are accepted.
        for (int tick = 0; tick < 50; tick++) {
            EXPECT_EQ(SPECPATH_get_path_stage(b.table, -1, 0), -1);
            EXPECT_EQ(at(b.table, 500000), std::make_pair(0, 0));
            EXPECT_EQ(SPECPATH_get_path_position_offset_from_percentage(b.table, 0, 0, nullptr, nullptr, -1), -1);
            EXPECT_EQ(SPECPATH_hit_flag(b.table, 0, 900000, -1), -1);
            EXPECT_EQ(SPECPATH_section_start_percentage(b.table, 500000, -1), 0);
        }
        std::string text = said();
        size_t count = 0;
        for (size_t at = text.find(b.message); at != std::string::npos; at = text.find(b.message, at + 1)) count++;
        EXPECT_EQ(count, 1u) << b.table << ": " << text;
    }
    // A table converted after all answers from then on.
    datatable_data[(size_t)wide].line_size = SPECIAL_PATH_LINE_SIZE;
    // Cutting the table to one ten-column row and converting it makes it answer: that row has
    // duration 1 and x amount 1, so at half the lap x = 0.5 truncates to 0, in stage 0.
    datatable_data[(size_t)wide].values.resize(SPECIAL_PATH_LINE_SIZE);
    SPECPATH_convert_to_special_path(wide);
    EXPECT_EQ(at(wide, 500000).first, 0);
    EXPECT_EQ(SPECPATH_get_path_stage(wide, -1, 500000), 0);
}
