/*
 * Tests the script interpreter by assembling small scripts with install_scripts and running them
 * for one entity, self, through SCRIPTING_interpret_script. The fixture resets the runtime, takes
 * two slots and puts both on the processing list as running, so sending self to limbo never
 * empties the list. run calls the interpreter once, which acts as one tick for self, optionally
 * from an explicit start line, and var reads one of self's variables. Most tests set resume_line
 * to 0 so each newly installed script starts at its first line. The tests cover loops, waits,
 * branches, comparisons, GOSUB nesting, the loop guard, bad targets, argument flags and the guard
 * setting read from the environment.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "script_runtime/entities.h"
#include "script_runtime/interpreter.h"
#include "script_runtime/scripting.h"
#include "support/script_assembler.h"
#include "support/test_support.h"

namespace {
struct interpreter : ::testing::Test {
    // Losing the last entity writes a state dump: keep it out of the build tree.
    scratch_folder folder;
    // Filled in by SetUp.
    int self = -1;
    void SetUp() override
    {
        SCRIPTING_setup_everything();
        self = SCRIPTING_take_free_slot();
        SCRIPTING_append_to_processing_list(self);
        entity[self][ev::alive] = ALIVE_RUNNING;
        // A second entity keeps the processing list from becoming empty.
        int other = SCRIPTING_take_free_slot();
        SCRIPTING_append_to_processing_list(other);
        entity[other][ev::alive] = ALIVE_RUNNING;
        // Some tests lower the guard, so it is set back to the default before each test.
        scripting_interpret_guard_limit = INTERPRET_GUARD_DEFAULT;
    }
    // With the default -1 the run continues from resume_line; any other value starts at that line
    // instead.
    int run(int start = -1) { return SCRIPTING_interpret_script(self, start); }
    int32_t var(int index) const { return entity[self][index]; }
};

// The loop records each value of $151 as a decimal digit of $152 (value + 5).
std::string counting_loop(const std::string &for_line)
{
    // For FOR 0 to 3, $151 takes 0, 1 and 2, which give the digits 5, 6 and 7, so $152 goes from 5
    // to 56 to 567.
    return "LET $152 0 0\n" + for_line +
           "\n"
           "  LET $153 0 $151 op:1 5\n"
           "  LET $152 0 $152 op:3 10\n"
           "  LET $152 0 $152 op:1 $153\n"
           "NEXT\n"
           "END_FRAME\n";
}
} // namespace

TEST_F(interpreter, ForCountsUpDownAndSkipsAnEmptyRange)
{
    struct {
        const char *line;
        int recorded;
    } cases[] = {
        {"FOR $151 0 0 0 3", 567},      // 0, 1, 2
        {"FOR $151 0 3 0 0", 876},      // 3, 2, 1
        {"FOR $151 0 2 0 2", 0},        // not at all
        {"FOR $151 0 -1 0 1", 45},      // -1, 0
        {"FOR $151 0 0 0 6 0 2", 579},  // explicit step 2: 0, 2, 4
        {"FOR $151 0 0 0 5 0 2", 579},  // the end is never passed: 0, 2, 4
        {"FOR $151 0 4 0 0 0 -2", 97},  // explicit step -2: 4, 2
    };
    for (const auto &c : cases) {
        install_scripts(counting_loop(c.line));
        entity[self][ev::resume_line] = 0;
        run();
        EXPECT_EQ(var(152), c.recorded) << c.line;
    }
}

TEST_F(interpreter, ForWithEqualBoundsSkipsToTheLineAfterTheMatchingNext)
{
    // Equal bounds must skip the whole body, including the nested FOR and its NEXT, so $160 stays
    // 0 while the line after the outer NEXT still runs.
    install_scripts("FOR $151 0 2 0 2\n"
                    "  LET $160 0 1\n"
                    "  FOR $154 0 0 0 1\n"
                    "  NEXT\n"
                    "NEXT\n"
                    "LET $161 0 7\n"
                    "END_FRAME\n");
    entity[self][ev::resume_line] = 0;
    entity[self][160] = 0;
    run();
    EXPECT_EQ(var(160), 0);
    EXPECT_EQ(var(161), 7);
}

TEST_F(interpreter, WaitResumesAtTheNextLineOnTheRightTick)
{
    for (int ticks : {1, 3}) {
        install_scripts("LET $150 0 0\n"
                        "LOOP_START\n"
                        "WAIT " + std::to_string(ticks) + "\n"
                        "LET $150 0 $150 op:1 1\n"
                        "END_FRAME\n");
        entity[self][ev::resume_line] = 0;
        // The first run reaches WAIT and returns. The loop then counts the runs until $150 becomes
        // 1, and that count must equal the WAIT length.
        entity[self][ev::wait_counter] = 0;
        run();
        int resumed_on = 0;
        for (int tick = 1; tick <= 5 && resumed_on == 0; tick++) {
            run();
            if (var(150) == 1) resumed_on = tick;
        }
        EXPECT_EQ(resumed_on, ticks);
    }
}

TEST_F(interpreter, AnExplicitStartLineIgnoresAPendingWaitWithoutClearingIt)
{
    auto marks = install_scripts("WAIT 5\n"
                                 "END_FRAME\n"
                                 "collide> LET $150 0 9\n"
                                 "END_FRAME\n");
    entity[self][ev::resume_line] = 0;
    // WAIT sets wait_counter to 5; starting at the collide mark then runs that code at once and
    // leaves the counter unchanged.
    run();
    EXPECT_EQ(var(ev::wait_counter), 5);
    run(marks["collide"]);
    EXPECT_EQ(var(150), 9);
    EXPECT_EQ(var(ev::wait_counter), 5);
}

TEST_F(interpreter, IfElseIfElseTakeOneBranch)
{
    // Values 1, 2 and 3 each take exactly one branch, so $151 ends at the value times 100.
    for (int value : {1, 2, 3}) {
        auto marks = install_scripts("IF $150 2 1 0 @second\n"
                                     "  LET $151 0 100\n"
                                     "second> ELSE_IF $150 2 2 0 @other\n"
                                     "  LET $151 0 200\n"
                                     "other> ELSE @end\n"
                                     "  LET $151 0 300\n"
                                     "end> END_IF\n"
                                     "END_FRAME\n");
        entity[self][ev::resume_line] = 0;
        entity[self][150] = value;
        entity[self][151] = 0;
        run();
        EXPECT_EQ(var(151), value * 100) << value;
    }
}

TEST_F(interpreter, ComparisonCodes)
{
    struct {
        int a, code, b;
        bool truth;
    } cases[] = {{1, 0, 2, true},  {2, 0, 2, false}, {2, 1, 2, true},  {2, 2, 2, true},  {3, 3, 2, true},
                 {2, 4, 2, false}, {1, 5, 2, true},  {6, 6, 2, true},  {4, 6, 2, false}, {0, 7, 0, false},
                 {4, 8, 2, true},  {0, 9, 0, true},  {0, 9, 1, false}};
    for (const auto &c : cases) {
        // last is set to the opposite of the expected result, so a code that only repeated the
        // previous result would fail here.
        bool last = !c.truth;
        EXPECT_EQ(SCRIPTING_compare(c.a, c.code, c.b, last), c.truth) << c.a << " " << c.code << " " << c.b;
    }
    // Out-of-range codes, here 10 and -1, return last unchanged.
    bool last = true;
    EXPECT_TRUE(SCRIPTING_compare(1, 10, 5, last)); // an invalid code repeats the previous result
    last = false;
    EXPECT_FALSE(SCRIPTING_compare(1, -1, 5, last));
}

TEST_F(interpreter, WhileAndSelectCase)
{
    // The WHILE loop ends with $150 at 5; SELECT then passes over CASE 4 into CASE 5, so $151 is
    // 5.
    auto marks = install_scripts("LET $150 0 0\n"
                                 "top> WHILE $150 0 5 @done\n"
                                 "  LET $150 0 $150 op:1 1\n"
                                 "END_WHILE @top\n"
                                 "label done:\n"
                                 "SELECT $150\n"
                                 "  CASE 4 @five\n"
                                 "    LET $151 0 4\n"
                                 "    JUMP @after\n"
                                 "  label five:\n"
                                 "  CASE 5 @none\n"
                                 "    LET $151 0 5\n"
                                 "    JUMP @after\n"
                                 "  label none:\n"
                                 "    LET $151 0 -1\n"
                                 "label after:\n"
                                 "END_SELECT\n"
                                 "END_FRAME\n");
    entity[self][ev::resume_line] = 0;
    run();
    EXPECT_EQ(var(150), 5);
    EXPECT_EQ(var(151), 5);
}

TEST_F(interpreter, AnEleventhNestedGosubShowsTheOverflowOnceAndGoesOn)
{
    // $150 counts the passes: the first pass plus ten nested GOSUBs give 11, and the GOSUB issued
    // on that eleventh pass is the one refused.
    auto marks = install_scripts("LET $150 0 0\n"
                                 "label again:\n"
                                 "LET $150 0 $150 op:1 1\n"
                                 "IF $150 0 12 0 @stop\n"
                                 "  GOSUB_LABEL @again\n"
                                 "stop> END_IF\n"
                                 "END_FRAME\n");
    entity[self][ev::resume_line] = 0;
    testing::internal::CaptureStderr();
    run();
    std::string output = testing::internal::GetCapturedStderr();
    // The overflow message must appear exactly once, and a second search starting after the first
    // match must find nothing.
    size_t first = output.find("GOSUB STACK OVERFLOW!");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(output.find("GOSUB STACK OVERFLOW!", first + 1), std::string::npos);
    // Ten calls nest; the eleventh is refused and the script carries on.
    EXPECT_EQ(var(150), 11);
    // alive stays at 1 or more, so the overflow alone does not send the entity to limbo.
    EXPECT_GE(var(ev::alive), 1);
}

TEST_F(interpreter, GosubAndReturn)
{
    // Control returns to the line after GOSUB_LABEL, so $151 picks up the 33 set in the
    // subroutine.
    install_scripts("GOSUB_LABEL @sub\n"
                    "LET $151 0 $150\n"
                    "END_FRAME\n"
                    "label sub:\n"
                    "LET $150 0 33\n"
                    "RETURN\n");
    entity[self][ev::resume_line] = 0;
    run();
    EXPECT_EQ(var(151), 33);
}

TEST_F(interpreter, AnEndlessLoopIsStoppedByTheGuardAndTheEntityGoesToLimbo)
{
    install_scripts("label forever:\n"
                    "GOTO_LABEL @forever\n");
    entity[self][ev::resume_line] = 0;
    // With a limit of 1000 the run reports 1001 lines: the guard fires on the first line past the
    // limit.
    scripting_interpret_guard_limit = 1000;
    testing::internal::CaptureStderr();
    int lines = run();
    std::string output = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lines, 1001);
    EXPECT_LT(var(ev::alive), 0);
    EXPECT_NE(output.find("SCRIPT_INTERPRET_GUARD"), std::string::npos);
}

TEST_F(interpreter, BadJumpTargetsAndScriptIndicesStopTheScript)
{
    // The scripts jump to a line that does not exist, name a script index with no script, use a
    // negative target or the largest int label, or RETURN with nothing on the stack; every one
    // must print a message.
    const char *scripts[] = {"GOTO_LABEL 5000\n", "GOTO_SCRIPT 7\n", "IF 1 2 0 0 -40\nEND_FRAME\n",
                             "GOSUB_LABEL 2147483647\n", "RETURN\nEND_FRAME\n"};
    for (const char *script : scripts) {
        install_scripts(script);
        // alive is reset for each case, since the previous case may have left the entity in limbo.
        entity[self][ev::alive] = ALIVE_RUNNING;
        entity[self][ev::resume_line] = 0;
        testing::internal::CaptureStderr();
        run();
        std::string output = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(output.empty()) << script;
    }
    // A bad resume line is caught too.
    install_scripts("END_FRAME\n");
    entity[self][ev::alive] = ALIVE_RUNNING;
    entity[self][ev::resume_line] = -7;
    testing::internal::CaptureStderr();
    run();
    testing::internal::GetCapturedStderr();
    EXPECT_LT(var(ev::alive), 0);
}

TEST_F(interpreter, DeepConditionsStopTheScriptSafely)
{
    std::string script;
    // Forty nested IFs go deeper than the interpreter accepts, so the script stops with a message
    // and the entity goes to limbo.
    for (int i = 0; i < 40; i++) script += "IF 1 2 1 0 @end\n";
    script += "end> END_FRAME\n";
    install_scripts(script);
    entity[self][ev::resume_line] = 0;
    testing::internal::CaptureStderr();
    run();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("nested too deeply"), std::string::npos);
    EXPECT_LT(var(ev::alive), 0);
}

TEST_F(interpreter, ArgumentFlagsAndReferences)
{
    // n: and i: flags change the value read, and $3.170 writes variable 170 of the entity whose
    // index is held in self's variable 3.
    auto marks = install_scripts("LET $150 0 n:i:5\n"
                                 "LET $151 0 n:$160\n"
                                 "LET $3.170 0 $3.171\n"
                                 "LET $152 0 i:5\n"
                                 "END_FRAME\n");
    // other is the entity after self in the processing list, the second one taken in SetUp.
    int other = entity[self][ev::list_next];
    entity[self][160] = 8;
    entity[self][3] = other;
    entity[other][171] = 44;
    entity[self][ev::resume_line] = 0;
    run();
    EXPECT_EQ(var(150), 4); // the complement of -5
    EXPECT_EQ(var(151), -8);
    EXPECT_EQ(entity[other][170], 44);
    EXPECT_FALSE(SCRIPTING_get_bool_value(self, 0, 3)); // a negated and inverted 5 is false
    EXPECT_EQ(var(152), -6);                            // as an integer, inversion is the complement
    EXPECT_TRUE(SCRIPTING_get_bool_value(self, 1, 3));  // -8 is true
}

TEST_F(interpreter, InvalidReferencesReadAsZeroAndStoreNothing)
{
    // $300 and $400 are outside the variable range and $3.20 goes through entity 9999, so reads
    // give 0 and writes are dropped.
    install_scripts("LET $150 0 $300\n"
                    "LET $151 0 $3.20\n"
                    "LET $3.20 0 5\n"
                    "LET $400 0 1\n"
                    "END_FRAME\n");
    entity[self][150] = entity[self][151] = 77;
    entity[self][3] = 9999;
    entity[self][ev::resume_line] = 0;
    run();
    EXPECT_EQ(var(150), 0);
    EXPECT_EQ(var(151), 0);
    // Direct calls with an odd value in each argument position also read 0.
    EXPECT_EQ(SCRIPTING_get_int_value(self, 99, 0), 0);
    EXPECT_EQ(SCRIPTING_get_int_value(-1, 0, 0), 0);
    EXPECT_EQ(SCRIPTING_get_int_value(self, 0, 17), 0);
}

TEST_F(interpreter, AnEmptyValueIsReportedAndRead)
{
    // _ is an empty value, and reading it prints a warning.
    install_scripts("LET $150 0 _\nEND_FRAME\n");
    entity[self][ev::resume_line] = 0;
    testing::internal::CaptureStderr();
    run();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Empty value!"), std::string::npos);
}

TEST_F(interpreter, LoopStartSetsWhereTheNextTickBegins)
{
    // After three runs $150 is 3 and resume_line is 1, the LOOP_START line, so the first LET ran
    // only once.
    install_scripts("LET $150 0 0\n"
                    "LOOP_START\n"
                    "LET $150 0 $150 op:1 1\n"
                    "END_FRAME\n");
    entity[self][ev::resume_line] = 0;
    run();
    run();
    run();
    EXPECT_EQ(var(150), 3);
    EXPECT_EQ(var(ev::resume_line), 1);
}

TEST_F(interpreter, UnusedOpcodesOnlyContinue)
{
    // #25, #400 and #-3 are opcodes that do nothing except move on, so all five lines run.
    install_scripts("#25\n#400\n#-3\nLET $150 0 1\nEND_FRAME\n");
    entity[self][ev::resume_line] = 0;
    EXPECT_EQ(run(), 5);
    EXPECT_EQ(var(150), 1);
}

TEST_F(interpreter, GuardLimitComesFromTheEnvironmentClamped)
{
    struct {
        const char *setting;
        int limit;
    } cases[] = {{"10", 1000}, {"9999999", 5000000}, {"20000", 20000}};
    for (const auto &c : cases) {
        setenv("KESTRAN_SCRIPT_INTERPRET_GUARD", c.setting, 1);
        SCRIPTING_read_interpret_guard_setting();
        EXPECT_EQ(scripting_interpret_guard_limit, c.limit) << c.setting;
    }
    // The variable and the limit are restored so later tests run with the default guard.
    unsetenv("KESTRAN_SCRIPT_INTERPRET_GUARD");
    scripting_interpret_guard_limit = INTERPRET_GUARD_DEFAULT;
}

TEST_F(interpreter, TheGosubOverflowNamesTheScriptEntityAndLine)
{
    install_scripts("label again:\n"
                    "GOSUB_LABEL @again\n"
                    "END_FRAME\n");
    entity[self][ev::resume_line] = 0;
    testing::internal::CaptureStderr();
    run();
    std::string output = testing::internal::GetCapturedStderr();
    EXPECT_NE(output.find("GOSUB STACK OVERFLOW! (script 'UNSET', entity " + std::to_string(self) + ", line 1"),
              std::string::npos)
        << output;
}
