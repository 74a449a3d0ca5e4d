#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/game.h"
#include "shell/main.h"

namespace {
// A scripted world for one run of the loop: what each call does and a trace
// of the calls in order.
struct fake_world {
    std::vector<std::string> trace;
    int pumps = 0;
    int ticks = 0;
    int stop_after_ticks = 4;
    uint32_t clock = 0;
    int stall_on_pump = 1;    // the pump at which 62 ticks are suddenly pending
    bool feed_after_sleep = true;
    int quit_on_pumps_from = -1;
    int shutdown_spawns = 0;
    int sleeps = 0;
    bool quit = false;
};
fake_world *world = nullptr;

void fake_pump()
{
    world->pumps++;
    if (world->pumps == world->stall_on_pump) game_trigger.store(62);
    if (world->quit_on_pumps_from >= 0 && world->pumps >= world->quit_on_pumps_from) world->quit = true;
}
bool fake_quit() { return world->quit; }
void fake_clear_quit() { world->quit = false; }
void fake_shutdown() { world->shutdown_spawns++; }
void fake_nothing() {}
void fake_tick()
{
    world->trace.push_back("tick");
    if (++world->ticks >= world->stop_after_ticks) game_state = 99;
}
int fake_draw(bool)
{
    world->trace.push_back("draw");
    return 0;
}
void fake_sleep(int)
{
    world->sleeps++;
    world->clock += 1;
    if (world->feed_after_sleep) game_trigger.fetch_add(1);
}
uint32_t fake_clock() { return world->clock; }

MAIN_loop_services fake_services()
{
    MAIN_loop_services services;
    services.pump_events = fake_pump;
    services.quit_requested = fake_quit;
    services.clear_quit_request = fake_clear_quit;
    services.spawn_shutdown_entity = fake_shutdown;
    services.sound_upkeep = fake_nothing;
    services.update_input = fake_nothing;
    services.game_tick = fake_tick;
    services.draw_frame = fake_draw;
    services.sleep_ms = fake_sleep;
    services.wall_time_ms = fake_clock;
    return services;
}

struct game_loop : ::testing::Test {
    fake_world fake;
    void SetUp() override
    {
        world = &fake;
        headless_tick_limit = -1;
        linux_timer_watchdog_enabled = false;
        close_callback_signal = 0;
        output_debug_information = false;
    }
    void TearDown() override
    {
        world = nullptr;
        linux_timer_watchdog_enabled = true;
        close_callback_signal = 0;
    }
};
} // namespace

TEST_F(game_loop, AStallOfSixtyTwoTicksKeepsFourAndRunsThemTwoPerFrame)
{
    // After the four kept ticks nothing is pending; the next timer tick lets
    // the loop see game_state 99 and leave after one more frame.
    fake.stop_after_ticks = 4;
    EXPECT_EQ(MAIN_run_game_loop(fake_services()), 0);
    std::vector<std::string> expected = {"tick", "tick", "draw", "tick", "tick", "draw", "draw"};
    EXPECT_EQ(fake.trace, expected);
    // The 58 dropped ticks never ran: the loop had to sleep for the next one.
    EXPECT_GE(fake.sleeps, 1);
}

TEST_F(game_loop, TheWatchdogProducesATickWhenTheTimerStops)
{
    fake.stall_on_pump = -1;
    fake.feed_after_sleep = false;
    fake.stop_after_ticks = 3;
    linux_timer_watchdog_enabled = true;
    MAIN_run_game_loop(fake_services());
    EXPECT_EQ(fake.ticks, 3);
    // Each watchdog tick needs more than 99 ms of silence (one sleep = 1 ms here).
    EXPECT_GE(fake.sleeps, 3 * 99);
}

TEST_F(game_loop, ARunWithATickBudgetEndsAfterExactlyThatManyTicks)
{
    fake.stall_on_pump = -1;
    fake.feed_after_sleep = false;
    fake.stop_after_ticks = 1000;
    headless_tick_limit = 7;
    MAIN_run_game_loop(fake_services());
    headless_tick_limit = -1;
    EXPECT_EQ(fake.ticks, 7);
    EXPECT_EQ(game_state, 99);
    EXPECT_EQ(fake.trace.back(), "draw");
}

TEST_F(game_loop, RepeatedQuitRequestsSpawnTheShutdownEntityOnce)
{
    fake.quit_on_pumps_from = 2;
    fake.stop_after_ticks = 8;
    MAIN_run_game_loop(fake_services());
    EXPECT_EQ(fake.shutdown_spawns, 1);
    EXPECT_EQ(close_callback_signal, 2);
}

TEST_F(game_loop, TimerCallbacksCountTicksAndFrames)
{
    game_trigger.store(0);
    TIMING_game_timer();
    TIMING_game_timer();
    EXPECT_EQ(game_trigger.load(), 2);
    frame_count.store(37);
    TIMING_fps_handler();
    EXPECT_EQ(fps.load(), 37);
    EXPECT_EQ(frame_count.load(), 0);
    game_trigger.store(0);
}
