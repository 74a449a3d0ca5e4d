// Input end to end with the real binary: a demo recorded through the
// platform seam replays a game with -playdemo, and real key presses reach a
// game running in a real window (Xvfb and xdotool). The fixture's STARTUP
// script ends the game with a state dump when player 1's FIRE button is hit.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "input/control.h"
#include "input/platform_input.h"
#include "support/test_support.h"
#include "support/xvfb_session.h"

namespace {
constexpr int SPACE = 75;

void prepare_fixture(const scratch_folder &folder)
{
    copy_fixture("input_reaction", folder.path());
    folder.write("SCRIPTLANGUAGE.TXT", read_file(std::string(KESTRAN_SOURCE_DIR) + "/game/SCRIPTLANGUAGE.TXT"));
    run_result compiled = run_kestran({"-headless", "-rebuildscripts", "kestran"}, folder.path());
    ASSERT_EQ(compiled.exit_code, 0) << compiled.output;
}

std::string dump_line(const std::string &dump, const std::string &name)
{
    size_t at = dump.find("\t" + name + " = ");
    return at == std::string::npos ? "" : dump.substr(at + 1, dump.find('\n', at) - at - 1);
}

// Records player 1's buttons for 60 ticks from the first one, with Space
// held on ticks 40 to 44, asking what the fixture's script asks, and saves
// the demo as demos/fire_0000.dem.
void record_fire_demo()
{
    PLATFORM_INPUT_set_test_mode(true);
    CONTROL_setup_everything();
    CONTROL_define_control_keyboard(0, 0, SPACE);
    demo_file_index = 0;
    CONTROL_start_recording_input_next_frame(0);
    for (int tick = 1; tick <= 60; tick++) {
        PLATFORM_INPUT_test_set_key(SPACE, tick >= 40 && tick <= 44);
        CONTROL_update_all_input();
        CONTROL_player_button_down(0, 0);
        CONTROL_player_button_hit(0, 0);
    }
    CONTROL_update_all_input();
    CONTROL_stop_recording_input(0);
    ASSERT_TRUE(CONTROL_save_recorded_input(0, "fire"));
    PLATFORM_INPUT_set_test_mode(false);
}
} // namespace

TEST(InputEndToEnd, PlayDemoReplaysARecordedGameTheSameWayEveryTime)
{
    scratch_folder folder;
    prepare_fixture(folder);
    record_fire_demo();
    ASSERT_TRUE(folder.exists("demos/fire_0000.dem"));

    // Without the demo nobody presses anything.
    run_result idle = run_kestran({"-headless", "-ticks", "100"}, folder.path());
    EXPECT_EQ(idle.exit_code, 0) << idle.output;
    EXPECT_FALSE(folder.exists("kestran/entity_dump.txt"));

    std::string dumps[2];
    for (std::string &dump : dumps) {
        run_result run = run_kestran({"-headless", "-ticks", "100", "-playdemo", "demos/fire_0000.dem"}, folder.path());
        EXPECT_EQ(run.exit_code, 0) << run.output;
        dump = folder.read("kestran/entity_dump.txt");
        std::filesystem::remove(folder.path() + "/kestran/entity_dump.txt");
    }
    ASSERT_FALSE(dumps[0].empty());
    EXPECT_EQ(dumps[0], dumps[1]);
    // Recorded tick 40 is game tick 40, the script's 39th run (the first tick only starts the game).
    EXPECT_EQ(dump_line(dumps[0], "VAR_151"), "VAR_151 = 39") << dumps[0];
    EXPECT_EQ(dump_line(dumps[0], "VAR_152"), "VAR_152 = 1");
    EXPECT_EQ(dump_line(dumps[0], "FIRED"), "FIRED = 39");
}

TEST(InputEndToEnd, PlayDemoRefusesAMissingOrDamagedFile)
{
    scratch_folder folder;
    prepare_fixture(folder);
    run_result missing = run_kestran({"-headless", "-ticks", "10", "-playdemo", "nothing.dem"}, folder.path());
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_NE(missing.output.find("Could not open the demo file 'nothing.dem'"), std::string::npos) << missing.output;
    folder.write("short.dem", std::string(100, 'x'));
    run_result damaged = run_kestran({"-headless", "-ticks", "10", "-playdemo", "short.dem"}, folder.path());
    EXPECT_EQ(damaged.exit_code, 1);
    EXPECT_NE(damaged.output.find("The demo file 'short.dem' is damaged"), std::string::npos) << damaged.output;
    run_result no_value = run_kestran({"-headless", "-playdemo"}, folder.path());
    EXPECT_EQ(no_value.exit_code, 1);
    EXPECT_NE(no_value.output.find("Missing argument after -playdemo"), std::string::npos) << no_value.output;
}

TEST(InputEndToEnd, ARealKeyPressReachesAGameInARealWindow)
{
    scratch_folder folder;
    prepare_fixture(folder);
    xvfb_session session;
    if (!session.available()) GTEST_SKIP() << session.why_unavailable();
    ASSERT_TRUE(session.start_kestran({"-dat"}, folder.path()));
    std::string window = session.wait_for_window("Kestran", 20000);
    ASSERT_FALSE(window.empty()) << session.wait_for_kestran(0).output;
    // The game runs and waits for the key.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(session.kestran_running());
    EXPECT_FALSE(folder.exists("kestran/entity_dump.txt"));
    ASSERT_TRUE(session.press_key(window, "space", 300));
    run_result run = session.wait_for_kestran(20000);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    std::string dump = folder.read("kestran/entity_dump.txt");
    ASSERT_FALSE(dump.empty()) << run.output;
    EXPECT_NE(dump_line(dump, "VAR_151"), "VAR_151 = -1") << dump;
    EXPECT_EQ(dump_line(dump, "VAR_152"), "VAR_152 = 1") << dump;
    EXPECT_NE(dump_line(dump, "FIRED"), "") << dump;
}
