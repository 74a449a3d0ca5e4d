/*
 * Tests the per-tick entity loop. Each test assembles a small script world, adds entities to the
 * processing list by hand, then runs SCRIPTING_process_entities one or more times. It then checks
 * list order, per-entity run counts in variable 150, movement, alive states and the loop guard's
 * diagnostics. add() and processing_order() are the shared helpers, and every test starts from
 * SetUp's freshly installed scripts and reset entity pool.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script_runtime/entities.h"
#include "script_runtime/interpreter.h"
#include "script_runtime/scripting.h"
#include "script_runtime/spawning.h"
#include "script_runtime/windows.h"
#include "support/script_assembler.h"
#include "support/test_support.h"

namespace {
// Script 0 counts its runs in $150; script 1 spawns script 0 three times
// right after itself; script 2 spawns script 0 at the tail; script 3 kills
// the entity after itself.
const char world_scripts[] = "SCRIPT COUNTER\n"
                             "LOOP_START\n"
                             "LET $150 0 $150 op:1 1\n"
                             "END_FRAME\n"
                             "SCRIPT TRIPLE_SPAWNER\n"
                             "LET $151 0 0\n"
                             "SPAWN 0 0 0 2\n"
                             "SPAWN 0 0 0 2\n"
                             "SPAWN 0 0 0 2\n"
                             "LOOP_START\n"
                             "END_FRAME\n"
                             "SCRIPT TAIL_SPAWNER\n"
                             "SPAWN 0 0 0 3\n"
                             "LOOP_START\n"
                             "END_FRAME\n"
                             "SCRIPT KILLER\n"
                             "KILL $16\n"
                             "LOOP_START\n"
                             "END_FRAME\n";

struct processing : ::testing::Test {
    // Losing the last entity writes a state dump: keep it out of the build tree.
    scratch_folder folder;
    void SetUp() override
    {
        install_scripts(world_scripts);
        SCRIPTING_setup_everything();
        SCRIPTING_create_windows(0);
    }
    // Sets every family link and draw_buddy to -1 so a hand-made entity has no relatives.
    // resume_line starts at scr_lookup[script], so the first run begins at that script's first
    // line.
    int add(int script, int alive = ALIVE_RUNNING)
    {
        int e = SCRIPTING_take_free_slot();
        SCRIPTING_append_to_processing_list(e);
        entity[e][ev::alive] = alive;
        entity[e][ev::script] = script;
        entity[e][ev::resume_line] = scr_lookup[script];
        entity[e][ev::draw_buddy] = -1;
        for (int link : {ev::parent, ev::first_child, ev::last_child, ev::previous_sibling, ev::next_sibling}) {
            entity[e][link] = -1;
        }
        return e;
    }
    std::vector<int> processing_order()
    {
        std::vector<int> order;
        // The 100-entry cap keeps a cyclic list from hanging the test itself.
        for (int e = first_processed_entity_in_list; e != -1 && order.size() < 100; e = entity[e][ev::list_next]) {
            order.push_back(e);
        }
        return order;
    }
};
} // namespace

TEST_F(processing, AnEntitySpawnedLastTickRunsButIsNotMoved)
{
    // ALIVE_NEW entities run their script on this tick (150 becomes 1) but are not moved until the
    // next one.
    int e = add(0, ALIVE_NEW);
    entity[e][ev::velocity_x] = 5;
    SCRIPTING_process_entities();
    EXPECT_EQ(entity[e][ev::x], 0);
    EXPECT_EQ(entity[e][150], 1);
    SCRIPTING_process_entities();
    EXPECT_EQ(entity[e][ev::x], 5);
    EXPECT_EQ(entity[e][150], 2);
}

TEST_F(processing, MovementUsesLastTicksVelocityAndAClampedShift)
{
    int e = add(0);
    entity[e][ev::precision_shift] = 4;
    entity[e][ev::velocity_x] = 32;
    entity[e][ev::acceleration_x] = 16;
    entity[e][ev::rotation_speed] = 100;
    // With shift 4 and velocity 32, fine_x becomes 32 and x is 32 >> 4 = 2. Velocity only then
    // grows by the acceleration to 48, so movement used the old velocity.
    SCRIPTING_process_entities();
    EXPECT_EQ(entity[e][ev::fine_x], 32);
    EXPECT_EQ(entity[e][ev::x], 2);
    EXPECT_EQ(entity[e][ev::velocity_x], 48);
    EXPECT_EQ(entity[e][ev::rotation], 100);
    entity[e][ev::precision_shift] = 900; // any stored value is safe
    // fine_x is now 32 + 48 = 80, and a clamped large shift brings x down to 0.
    SCRIPTING_process_entities();
    EXPECT_EQ(entity[e][ev::x], 0);
    entity[e][ev::precision_shift] = -3;
    // A negative shift acts as no shift, so x equals fine_x.
    SCRIPTING_process_entities();
    EXPECT_EQ(entity[e][ev::x], entity[e][ev::fine_x]);
}

TEST_F(processing, ThreeSpawnsAfterTheSpawnerComeOutReversedAndRunThisTick)
{
    int spawner = add(1);
    add(0);
    // Each SPAWN inserts directly after the spawner, pushing earlier spawns down. The list becomes
    // spawner, third, second, first, counter: five entries.
    SCRIPTING_process_entities();
    std::vector<int> order = processing_order();
    ASSERT_EQ(order.size(), 5u);
    EXPECT_EQ(order[0], spawner);
    // Each new entity went directly after the spawner.
    EXPECT_EQ(order[1], entity[spawner][ev::last_child]);
    EXPECT_EQ(order[3], entity[spawner][ev::first_child]);
    for (int i = 1; i <= 3; i++) EXPECT_EQ(entity[order[(size_t)i]][150], 1) << i;
    // Siblings are linked in spawn order.
    EXPECT_EQ(entity[order[3]][ev::next_sibling], order[2]);
    EXPECT_EQ(entity[order[2]][ev::next_sibling], order[1]);
}

TEST_F(processing, ASpawnAtTheTailIsVisitedButNotRunThisTick)
{
    add(2);
    int counter = add(0);
    // The spawn is appended after the counter, so the loop counts it (3 visited) but runs only 2.
    // It stays ALIVE_NEW until the next tick runs it.
    SCRIPTING_process_entities();
    std::vector<int> order = processing_order();
    ASSERT_EQ(order.size(), 3u);
    int spawned = order[2];
    EXPECT_EQ(entity[spawned][ev::alive], ALIVE_NEW);
    EXPECT_EQ(entity[spawned][150], 0);
    EXPECT_EQ(entity[counter][150], 1);
    EXPECT_EQ(total_process_counter, 3);
    EXPECT_EQ(alive_process_counter, 2);
    SCRIPTING_process_entities();
    EXPECT_EQ(entity[spawned][150], 1);
}

TEST_F(processing, KillingTheNextEntityMakesTheLoopSkipIt)
{
    int killer = add(3);
    int victim = add(0);
    int survivor = add(0);
    // The victim leaves the list before its turn, so its script never runs and the survivor is
    // reached directly.
    SCRIPTING_process_entities();
    EXPECT_LT(entity[victim][ev::alive], 0);
    EXPECT_EQ(entity[victim][150], 0);
    EXPECT_EQ(entity[survivor][150], 1);
    EXPECT_EQ(processing_order(), (std::vector<int>{killer, survivor}));
}

TEST_F(processing, AsleepEntitiesDoNothingAndFrozenOnesAreOnlyDrawn)
{
    SCRIPTING_create_windows(1);
    SCRIPTING_set_up_window(0, 0, 0, 100, 100, 0, 4, 4);
    SCRIPTING_activate_window(0);
    int asleep = add(0, ALIVE_ASLEEP), frozen = add(0, ALIVE_FROZEN);
    for (int e : {asleep, frozen}) {
        entity[e][ev::velocity_x] = 1;
        entity[e][ev::draw_mode] = 1;
        // Draw mode and clip mode are set so that both entities would qualify for window 0's
        // queue. Only the frozen one is queued.
        entity[e][ev::window_clip_mode] = 2;
    }
    SCRIPTING_process_entities();
    for (int e : {asleep, frozen}) {
        EXPECT_EQ(entity[e][ev::x], 0);
        EXPECT_EQ(entity[e][150], 0);
    }
    std::vector<int> drawn;
    SCRIPTING_for_each_queued_entity(0, [&](int e) { drawn.push_back(e); });
    EXPECT_EQ(drawn, std::vector<int>{frozen});
}

TEST_F(processing, ACorruptedListStopsTheLoopAndEndsTheGame)
{
    int a = add(0), b = add(0);
    // b points back to a, so the list never reaches -1. The guard reports the stage, and without
    // the diagnostics setting it dumps no nodes.
    entity[b][ev::list_next] = a; // a cycle
    testing::internal::CaptureStderr();
    EXPECT_TRUE(SCRIPTING_process_entities());
    std::string output = testing::internal::GetCapturedStderr();
    EXPECT_NE(output.find("SCRIPT_LOOP_GUARD stage=move_entities"), std::string::npos);
    EXPECT_EQ(output.find("SCRIPT_LOOP_GUARD_NODE"), std::string::npos);
    entity[b][ev::list_next] = 9999; // an id outside the pool
    testing::internal::CaptureStderr();
    EXPECT_TRUE(SCRIPTING_process_entities());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("SCRIPT_LOOP_GUARD"), std::string::npos);
}

TEST_F(processing, LoopDiagnosticsDumpTheListOnlyWhenAskedFor)
{
    for (const char *setting : {"yes", "0"}) {
        // SetUp is called again so that each setting starts from a fresh pool. The variable takes
        // effect only once SCRIPTING_read_loop_diag_setting reads it.
        SetUp();
        int a = add(0), b = add(0);
        entity[b][ev::list_next] = a;
        setenv("KESTRAN_SCRIPT_LOOP_DIAG", setting, 1);
        SCRIPTING_read_loop_diag_setting();
        testing::internal::CaptureStderr();
        EXPECT_TRUE(SCRIPTING_process_entities());
        std::string output = testing::internal::GetCapturedStderr();
        bool dumped = output.find("SCRIPT_LOOP_GUARD_NODE stage=move_entities n=0 id=" + std::to_string(a)) !=
                      std::string::npos;
        EXPECT_EQ(dumped, std::string(setting) == "yes") << output;
        if (dumped) {
            // The dump follows the cycle for at most 48 nodes, numbered n=0 to n=47.
            EXPECT_NE(output.find("n=47 "), std::string::npos); // 48 lines at most, following the cycle
        }
        EXPECT_EQ(output.find("n=48 "), std::string::npos);
    }
    // Unsetting and rereading restores the default for later tests.
    unsetenv("KESTRAN_SCRIPT_LOOP_DIAG");
    SCRIPTING_read_loop_diag_setting();
}

TEST_F(processing, FlagsHoldingDeadEntitiesAreReset)
{
    // Flags come from the word lists; make two by hand.
    static int values[2], types[2];
    flag_array = values;
    flag_type = types;
    flag_count = 2;
    int e = add(0);
    values[0] = e;
    types[0] = 1;
    values[1] = e;
    types[1] = 0;
    // Only the type-1 flag is treated as an entity reference: it becomes -1 with type 0. The
    // type-0 flag keeps the same number untouched.
    SCRIPTING_limbo_entity(e);
    SCRIPTING_process_entities();
    EXPECT_EQ(values[0], -1);
    EXPECT_EQ(types[0], 0);
    EXPECT_EQ(values[1], e);
    flag_count = 0;
}

TEST_F(processing, ExitCommandEndsTheGameAfterTheTick)
{
    // The LET after EXIT_GAME still runs, so the game ends only once the tick finishes, which
    // SCRIPTING_process_entities reports by returning true.
    install_scripts("EXIT_GAME\nLET $150 0 1\nEND_FRAME\n");
    SCRIPTING_setup_everything();
    int e = add(0);
    EXPECT_TRUE(SCRIPTING_process_entities());
    EXPECT_EQ(entity[e][150], 1);
}
