#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "geometry/math_stuff.h"
#include "script_runtime/commands.h"
#include "script_runtime/entities.h"
#include "script_runtime/interpreter.h"
#include "script_runtime/scripting.h"
#include "support/script_assembler.h"
#include "support/test_support.h"

namespace {
struct value_commands : ::testing::Test {
    // Losing the last entity writes a state dump: keep it out of the build tree.
    scratch_folder folder;
    int self = -1, other = -1;
    void SetUp() override
    {
        MATH_setup_trig_tables(10000, 36000);
        SCRIPTING_setup_everything();
        self = take_running_entity();
        other = take_running_entity();
    }
    int32_t run_line(const std::string &line)
    {
        install_scripts(line + "\nEND_FRAME\n");
        entity[self][ev::resume_line] = 0;
        entity[self][150] = -12345;
        SCRIPTING_interpret_script(self, -1);
        return entity[self][150];
    }
};
} // namespace

TEST_F(value_commands, EveryLetOperation)
{
    entity[other][ev::x] = 30;
    entity[other][ev::y] = 40;
    std::string o = std::to_string(other);
    struct {
        std::string line;
        int32_t expected;
    } cases[] = {
        // copy and binary forms
        {"LET $150 0 7", 7},
        {"LET $150 0 7 op:1 5", 12},
        {"LET $150 0 7 op:2 9", -2},
        {"LET $150 0 7 op:3 -6", -42},
        {"LET $150 0 7 op:4 2", 3},
        {"LET $150 0 -7 op:4 2", -3},
        {"LET $150 0 7 op:4 0", 0},                     // division by zero gives 0
        {"LET $150 0 -2147483648 op:4 -1", INT_MIN},   // the quotient wraps
        {"LET $150 0 2147483647 op:1 1", INT_MIN},     // sums wrap
        {"LET $150 0 65536 op:3 65536", 0},            // products wrap
        {"LET $150 0 1 op:5 33", 2},                    // shifts use the low five bits
        {"LET $150 0 -8 op:6 1", -4},                   // arithmetic right shift
        {"LET $150 0 -1 op:5 31", INT_MIN},
        {"LET $150 0 200 op:8 0", 200},                 // a cos(0)
        {"LET $150 0 200 op:9 9000", 200},              // a sin(90 degrees)
        {"LET $150 0 5 op:13 -3", -5},
        {"LET $150 0 7 op:16 3", 1},
        {"LET $150 0 -7 op:16 3", -1},
        {"LET $150 0 7 op:16 0", 0},                    // remainder by zero gives 0
        {"LET $150 0 -2147483648 op:16 -1", 0},
        {"LET $150 0 3 op:18 0", 0},
        {"LET $150 0 3 op:19 0", 1},
        {"LET $150 0 6 op:20 3", 5},
        {"LET $150 0 6 op:21 3", 2},
        {"LET $150 0 6 op:22 3", 7},
        {"LET $150 0 3 op:24 4", 81},
        {"LET $150 0 2 op:24 -1", 0},                   // negative powers truncate to 0
        {"LET $150 0 1 op:24 -5", 1},
        {"LET $150 0 -1 op:24 -3", -1},
        {"LET $150 0 5000 op:28 3", 1},
        {"LET $150 0 10000 op:35 2", 10000},            // easing curve 2 at its end
        {"LET $150 0 0 op:35 0", 0},
        {"LET $150 0 7 op:99 1", 0},                    // an unknown operation stores the call's last result
        // one-operand functions
        {"LET $150 0 op:8 0", 10001},
        {"LET $150 0 op:9 9000", 10000},
        {"LET $150 0 op:13 -9", -1},
        {"LET $150 0 op:14 -9", 9},
        {"LET $150 0 op:14 -2147483648", INT_MIN},
        {"LET $150 0 op:15 17", 4},
        {"LET $150 0 op:15 -4", 0},                     // square roots of negatives give 0
        {"LET $150 0 op:10 0", 8999},                   // arc-cosine table (accumulated argument)
        {"LET $150 0 op:11 0", 0},                      // arc-sine table
        {"LET $150 0 op:17 0", 0},                      // random 0..0
        {"LET $150 0 op:30 36100", 100},
        {"LET $150 0 op:33 " + o, -21686},              // angle from (30, 40) to (0, 0), less a quarter turn
        {"LET $150 0 op:34 " + o, 2500},                // squared distance from (0, 0)
        {"LET $150 0 op:36 " + o, 50},
        // two operands (a function number first, not an operation word)
        {"LET $150 0 12 0 1", 9000},                    // atan2
        {"LET $150 0 17 5 5", 5},                       // random 5..5
        {"LET $150 0 23 3 4", 5},
        {"LET $150 0 37 3 0", 0},                       // seeded random 0..0
        {"LET $150 0 29 100 35900", 200},
        // three operands
        {"LET $150 0 op:26 0 100 2500", 25},
        {"LET $150 0 op:27 0 100 25", 2500},
        {"LET $150 0 op:25 0 9000 100", 100},           // turn towards 9000 by 100
        {"LET $150 0 op:37 3 5 5", 5},                  // seeded random 5..5
        // towards: from 0 to 100 by a quarter, then at least one step
        {"LET $150 0 0 0 100 2500", 25},
        {"LET $150 0 10 0 11 1", 11},
        {"LET $150 0 10 0 10 5000", 10},
    };
    for (const auto &c : cases) EXPECT_EQ(run_line(c.line), c.expected) << c.line;
}

TEST_F(value_commands, RandomSignsGiveTheValueOrItsNegation)
{
    for (const char *line : {"LET $150 0 op:31 7", "LET $150 0 38 3 7"}) {
        bool seen_positive = false, seen_negative = false;
        for (int i = 0; i < 64; i++) {
            int32_t value = run_line(line);
            ASSERT_TRUE(value == 7 || value == -7) << line;
            seen_positive = seen_positive || value == 7;
            seen_negative = seen_negative || value == -7;
        }
        EXPECT_TRUE(seen_positive && seen_negative) << line;
    }
}

TEST_F(value_commands, BoundsSuffixes)
{
    struct {
        std::string line;
        int32_t expected;
    } cases[] = {
        {"LET $150 0 25 bd:1 10", 10}, // one pair, mode 1: at most
        {"LET $150 0 5 bd:1 10", 5},
        {"LET $150 0 5 bd:0 10", 10}, // mode 0: at least
        {"LET $150 0 360 bd:0 0 bd:1 359", 0},
        {"LET $150 0 -1 bd:0 0 bd:1 359", 359},
        {"LET $150 0 359 op:1 1 bd:0 0 bd:1 359", 0},
        {"LET $150 0 50 bd:1 40 bd:2 7", 7},   // clamped above, then replaced
        {"LET $150 0 30 bd:1 40 bd:2 7", 30},
        {"LET $150 0 40 bd:3 40 bd:2 -1", -1}, // exactly at the first bound
        {"LET $150 0 3 bd:0 5 bd:0 8", 8},     // wraps up by 4 to 7, then raised to 8
    };
    for (const auto &c : cases) EXPECT_EQ(run_line(c.line), c.expected) << c.line;
}

TEST_F(value_commands, FlagsCycleClampDecayPickAndOrAll)
{
    struct {
        std::string line;
        int32_t start, expected;
    } cases[] = {
        {"CYCLE $150 0 0 0 9 0 1", 9, 0},   // past the limit: the wrap value
        {"CYCLE $150 0 0 0 9 0 1", 5, 6},
        {"CYCLE $150 0 9 0 0 0 -1", 0, 9},
        {"CLAMP $150 0 0 -5 5", 12, 5},
        {"CLAMP $150 0 0 -5 5", -12, -5},
        {"DECAY $150 3", 10, 7},
        {"DECAY $150 3", 2, 0},
        {"DECAY $150 3", -2, 0},
        {"DECAY $150 3", -10, -7},
        {"OR_ALL $150 0 0 1 4 16", 0, 21},
        {"SET_TRUE $150", 0, 1},
        {"PICK $150 0 0 8 8 8", 0, 8},
    };
    for (const auto &c : cases) {
        install_scripts(c.line + "\nEND_FRAME\n");
        entity[self][ev::resume_line] = 0;
        entity[self][150] = c.start;
        SCRIPTING_interpret_script(self, -1);
        EXPECT_EQ(entity[self][150], c.expected) << c.line << " from " << c.start;
    }
}

TEST_F(value_commands, PickWithoutCandidatesIsRefused)
{
    install_scripts("PICK $150 0 0\nEND_FRAME\n");
    entity[self][ev::resume_line] = 0;
    entity[self][150] = 3;
    testing::internal::CaptureStderr();
    SCRIPTING_interpret_script(self, -1);
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
    EXPECT_EQ(entity[self][150], 3);
}
