#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "compiler/global_param_list.h"
#include "script_runtime/script_file.h"
#include "script_runtime/scripting.h"
#include "shell/game.h"
#include "shell/main.h"
#include "support/script_assembler.h"
#include "support/test_support.h"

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
    // Single requests to quit: at which pump, and who asks.
    std::vector<std::pair<int, PLATFORM_INPUT_quit_source>> requests;
    int ticks_at_last_request = -1;
    int shutdown_spawns = 0;
    int shutdown_result = 0;        // what spawning the shutdown entity answers
    int shutdown_ends_after = -1;   // ticks the spawned SHUTDOWN script takes to end the game (-1: never)
    uint32_t ms_per_pump = 0;
    uint32_t ms_per_sleep = 1;
    int sleeps = 0;
    PLATFORM_INPUT_quit_source quit = PLATFORM_INPUT_QUIT_NONE;
};
fake_world *world = nullptr;

void fake_pump()
{
    world->pumps++;
    world->clock += world->ms_per_pump;
    if (world->pumps == world->stall_on_pump) game_trigger.store(62);
    if (world->quit_on_pumps_from >= 0 && world->pumps >= world->quit_on_pumps_from) {
        world->quit = PLATFORM_INPUT_QUIT_ASKED;
    }
    for (const auto &[pump, source] : world->requests) {
        if (pump != world->pumps) continue;
        world->quit = std::max(world->quit, source);
        world->ticks_at_last_request = world->ticks;
    }
}
PLATFORM_INPUT_quit_source fake_quit() { return world->quit; }
void fake_clear_quit() { world->quit = PLATFORM_INPUT_QUIT_NONE; }
int fake_shutdown()
{
    world->shutdown_spawns++;
    if (world->shutdown_result >= 0 && world->shutdown_ends_after >= 0) {
        world->stop_after_ticks = world->ticks + world->shutdown_ends_after;
    }
    return world->shutdown_result;
}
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
    world->clock += world->ms_per_sleep;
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

// The real game step, spawn and platform input under the loop (drawing,
// sound, sleeping and the clock stay fake); the requests to quit come
// through the platform input seam.
void seam_pump()
{
    PLATFORM_INPUT_pump_events();
    fake_pump();
    if (world->quit != PLATFORM_INPUT_QUIT_NONE) PLATFORM_INPUT_test_request_quit();
    world->quit = PLATFORM_INPUT_QUIT_NONE;
}

MAIN_loop_services seam_services()
{
    MAIN_loop_services services = fake_services();
    services.pump_events = seam_pump;
    services.quit_requested = PLATFORM_INPUT_quit_requested_by;
    services.clear_quit_request = PLATFORM_INPUT_clear_quit_requested;
    services.spawn_shutdown_entity = SCRIPTING_spawn_shutdown_entity;
    services.game_tick = GAME_game;
    return services;
}

// Entities in the processing list that run the script.
int running(int script)
{
    std::vector<int> per_script;
    SCRIPTING_count_entities_per_script(per_script);
    return script < (int)per_script.size() ? per_script[(size_t)script] : 0;
}

constexpr PLATFORM_INPUT_quit_source ASKED = PLATFORM_INPUT_QUIT_ASKED;
constexpr PLATFORM_INPUT_quit_source TERMINATE = PLATFORM_INPUT_QUIT_TERMINATE;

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

TEST_F(game_loop, AQuitRequestWithNoShutdownScriptToStartEndsTheGameInThatPass)
{
    struct {
        const char *what;
        PLATFORM_INPUT_quit_source source;
        int pump;            // the pass of the request (pass 1 runs the first ticks)
        int shutdown_result; // -1: the project has no SHUTDOWN script, or no entity is free
        int spawns;          // shutdown entities asked for
    } cases[] = {
        {"a person asks, no SHUTDOWN script", ASKED, 3, -1, 1},
        {"the system asks, no SHUTDOWN script", TERMINATE, 3, -1, 1},
        {"asked before the first tick", ASKED, 1, 0, 0},
    };
    for (const auto &c : cases) {
        fake = fake_world{};
        fake.stop_after_ticks = 1000000;
        fake.shutdown_result = c.shutdown_result;
        fake.requests = {{c.pump, c.source}};
        close_callback_signal = 0;
        EXPECT_EQ(MAIN_run_game_loop(fake_services()), 0) << c.what;
        EXPECT_EQ(game_state, 99) << c.what;
        EXPECT_EQ(fake.pumps, c.pump) << c.what;
        EXPECT_EQ(fake.ticks, fake.ticks_at_last_request) << c.what;
        EXPECT_EQ(fake.shutdown_spawns, c.spawns) << c.what;
    }
}

TEST_F(game_loop, AShutdownScriptThatNeverEndsTheGameIsCutShortByASecondRequestOfAnyKind)
{
    std::pair<PLATFORM_INPUT_quit_source, PLATFORM_INPUT_quit_source> cases[] = {
        {ASKED, ASKED}, {ASKED, TERMINATE}, {TERMINATE, ASKED}};
    for (const auto &[first, second] : cases) {
        fake = fake_world{};
        fake.stop_after_ticks = 1000000;
        fake.requests = {{3, first}, {9, second}};
        close_callback_signal = 0;
        testing::internal::CaptureStderr();
        MAIN_run_game_loop(fake_services());
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(fake.shutdown_spawns, 1);
        EXPECT_EQ(fake.pumps, 9);
        EXPECT_EQ(fake.ticks, fake.ticks_at_last_request);
        EXPECT_EQ(game_state, 99);
        EXPECT_NE(said.find("Ending the game without waiting for its SHUTDOWN script, which had not ended it when quit "
                            "was asked for again."),
                  std::string::npos)
            << said;
    }
}

TEST_F(game_loop, AShutdownScriptThatNeverEndsTheGameIsCutShortFiveSecondsAfterARequestToTerminate)
{
    fake.stop_after_ticks = 1000000;
    fake.ms_per_pump = 100;
    fake.ms_per_sleep = 0;
    fake.requests = {{3, TERMINATE}};
    testing::internal::CaptureStderr();
    MAIN_run_game_loop(fake_services());
    std::string said = testing::internal::GetCapturedStderr();
    // The request came at 300 ms on the loop's clock; 5300 ms is the first pass 5 seconds later.
    EXPECT_EQ(fake.pumps, 53);
    EXPECT_EQ(fake.shutdown_spawns, 1);
    EXPECT_EQ(game_state, 99);
    EXPECT_NE(said.find("which had not ended it 5 seconds after the request to terminate."), std::string::npos)
        << said;
}

TEST_F(game_loop, AShutdownScriptThatEndsTheGameIsLeftToDoSo)
{
    struct {
        PLATFORM_INPUT_quit_source source;
        int ends_after; // ticks the script takes
    } cases[] = {
        {ASKED, 400},   // a person's request sets no time limit: far beyond 5 seconds here
        {TERMINATE, 3}, // well within the time a request to terminate leaves
    };
    for (const auto &c : cases) {
        fake = fake_world{};
        fake.stop_after_ticks = 1000000;
        fake.ms_per_pump = 100;
        fake.ms_per_sleep = 0;
        fake.shutdown_ends_after = c.ends_after;
        fake.requests = {{3, c.source}};
        close_callback_signal = 0;
        testing::internal::CaptureStderr();
        MAIN_run_game_loop(fake_services());
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(fake.shutdown_spawns, 1);
        EXPECT_EQ(fake.ticks, fake.ticks_at_last_request + c.ends_after);
        EXPECT_EQ(said.find("SHUTDOWN"), std::string::npos) << said;
        if (c.source == ASKED) {
            EXPECT_GT(fake.clock, 300 + MAIN_SHUTDOWN_GRACE_MS);
        }
    }
}

TEST_F(game_loop, QuitEventsThroughTheInputSeamEndARealGame)
{
    struct {
        const char *what;
        std::vector<std::string> scripts;
        std::string text;
        std::vector<std::pair<int, PLATFORM_INPUT_quit_source>> requests;
        int shutdown_entities; // left in the processing list at the end
    } cases[] = {
        {"no SHUTDOWN script: the first request ends it", {"STARTUP"}, "SCRIPT STARTUP\nLOOP_START\nEND_FRAME\n",
         {{4, ASKED}}, 0},
        {"a SHUTDOWN script that never ends the game: the second request does",
         {"STARTUP", "SHUTDOWN"},
         "SCRIPT STARTUP\nLOOP_START\nEND_FRAME\nSCRIPT SHUTDOWN\nLOOP_START\nEND_FRAME\n",
         {{4, ASKED}, {8, ASKED}},
         1},
    };
    for (const auto &c : cases) {
        scratch_folder folder;
        write_word_lists(folder.path(), {{"SCRIPTS", c.scripts, ""}});
        GPL_load_global_parameter_list();
        install_scripts(c.text);
        GAME_reset_first_tick();
        PLATFORM_INPUT_clear_quit_requested();
        fake = fake_world{};
        fake.requests = c.requests;
        close_callback_signal = 0;
        testing::internal::CaptureStderr();
        EXPECT_EQ(MAIN_run_game_loop(seam_services()), 0) << c.what;
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(game_state, 99) << c.what;
        EXPECT_EQ(fake.pumps, c.requests.back().first) << c.what;
        EXPECT_EQ(running(0), 1) << c.what; // STARTUP
        EXPECT_EQ(running(1), c.shutdown_entities) << c.what;
        EXPECT_FALSE(PLATFORM_INPUT_quit_flag()) << c.what;
        GPL_destroy_lists();
        SCRIPTING_destroy_all_scripts();
    }
}

namespace {
// The fixture game, compiled: it never ends by itself. With -debug it logs
// its first frame, the moment from which quit signals reach the game loop.
void prepare_endless_game(const scratch_folder &folder, const std::string &shutdown_script = "")
{
    copy_fixture("endless_game", folder.path());
    folder.write("SCRIPTLANGUAGE.TXT", read_file(std::string(KESTRAN_SOURCE_DIR) + "/game/SCRIPTLANGUAGE.TXT"));
    if (!shutdown_script.empty()) folder.write("kestran/scripts/shutdown.txt", shutdown_script);
    run_result compiled = run_kestran({"-headless", "-rebuildscripts", "kestran"}, folder.path());
    ASSERT_EQ(compiled.exit_code, 0) << compiled.output;
}

constexpr int START_TIMEOUT_MS = 60000, END_TIMEOUT_MS = 20000;
const char *const FIRST_FRAME = "First frame drawn";

// Starts the game with a log; a signal may be sent once true.
bool start_and_wait_for_first_frame(std::unique_ptr<kestran_in_background> &game, const scratch_folder &folder)
{
    std::filesystem::remove(folder.path() + "/logfile.txt"); // the last run's
    game = std::make_unique<kestran_in_background>(std::vector<std::string>{"-headless", "-debug"}, folder.path());
    return game->wait_for_text("logfile.txt", FIRST_FRAME, START_TIMEOUT_MS);
}
} // namespace

TEST(GameLoopSignals, AGameWithoutAShutdownScriptEndsNormallyOnTheFirstQuitSignal)
{
    scratch_folder folder;
    prepare_endless_game(folder);
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        std::unique_ptr<kestran_in_background> game;
        ASSERT_TRUE(start_and_wait_for_first_frame(game, folder)) << signal_number;
        game->send(signal_number);
        run_result run = game->wait(END_TIMEOUT_MS);
        EXPECT_EQ(run.signal, 0) << signal_number << run.output;
        EXPECT_EQ(run.exit_code, 0) << signal_number << run.output;
        // Ended at once by the loop, then torn down as usual.
        std::string log = folder.read("logfile.txt");
        EXPECT_NE(log.find("no SHUTDOWN script started"), std::string::npos) << signal_number << log;
        EXPECT_NE(log.find("Removing frame counter..."), std::string::npos) << signal_number;
    }
}

TEST(GameLoopSignals, AShutdownScriptThatNeverEndsTheGameCannotKeepItRunning)
{
    scratch_folder folder;
    prepare_endless_game(folder, "// Never ends the game.\nLOOP_START\nEND_FRAME\n");
    const char *const shutdown_runs = "the SHUTDOWN script decides how the game ends";

    std::unique_ptr<kestran_in_background> game;
    ASSERT_TRUE(start_and_wait_for_first_frame(game, folder));
    game->send(SIGINT);
    ASSERT_TRUE(game->wait_for_text("logfile.txt", shutdown_runs, END_TIMEOUT_MS));
    game->send(SIGINT);
    run_result second = game->wait(END_TIMEOUT_MS);
    EXPECT_EQ(second.signal, 0) << second.output;
    EXPECT_EQ(second.exit_code, 0) << second.output;
    EXPECT_NE(second.output.find("SHUTDOWN script, which had not ended it when quit was asked for again"),
              std::string::npos)
        << second.output;

    // Nobody asks twice: 5 seconds after one SIGTERM the game is ended for the script.
    ASSERT_TRUE(start_and_wait_for_first_frame(game, folder));
    game->send(SIGTERM);
    run_result once = game->wait(END_TIMEOUT_MS);
    EXPECT_EQ(once.signal, 0) << once.output;
    EXPECT_EQ(once.exit_code, 0) << once.output;
    EXPECT_NE(once.output.find("SHUTDOWN script, which had not ended it 5 seconds after the request to terminate"),
              std::string::npos)
        << once.output;
    EXPECT_NE(folder.read("logfile.txt").find(shutdown_runs), std::string::npos);
}
