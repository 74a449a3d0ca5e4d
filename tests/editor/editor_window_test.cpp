// The editor in a real window on a virtual X display, driven with real
// mouse clicks and key presses: paint, undo, paint again, save, leave; and a
// zone, a spawn point and a path made in their modes and saved.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "editor/editor_test_support.h"
#include "support/test_support.h"
#include "support/xvfb_session.h"

namespace {
void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }


// A held click at a window position.
bool click(xvfb_session &session, const std::string &window, int x, int y)
{
    if (session.xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y)}) != 0) return false;
    pause_ms(150);
    if (session.xdotool({"mousedown", "1"}) != 0) return false;
    pause_ms(400); // held for several frames, however busy the machine is
    bool up = session.xdotool({"mouseup", "1"}) == 0;
    pause_ms(150);
    return up;
}
// Starts the editor on FOUNDRY in a real window and waits until it is ready
// for input; the window's id goes to `window`.
void open_editor_window(xvfb_session &session, const scratch_folder &folder, std::string &window)
{
    // The X server's own libraries keep allocations to the end that the leak
    // checker cannot name; the headless runs of the same code check for leaks.
    setenv("LSAN_OPTIONS", "detect_leaks=0", 1);
    bool started = session.start_kestran({"-edit", "kestran", "FOUNDRY"}, folder.path());
    unsetenv("LSAN_OPTIONS");
    ASSERT_TRUE(started);
    window = session.wait_for_window("Kestran", 30000);
    ASSERT_FALSE(window.empty()) << session.wait_for_kestran(0).output;
    // The window opens before the project is compiled and loaded; the editor
    // writes its link report when it starts.
    for (int waited = 0; waited < 30000 && !folder.exists("kestran/report.txt"); waited += 100) pause_ms(100);
    ASSERT_TRUE(folder.exists("kestran/report.txt")) << session.wait_for_kestran(0).output;
    pause_ms(500);
}
} // namespace

TEST(EditorWindow, PaintUndoPaintSaveAndLeaveInARealWindow)
{
    xvfb_session session;
    if (!session.available()) GTEST_SKIP() << session.why_unavailable();
    scratch_folder folder;
    copy_sample_game(folder.path());
    const std::string map_file = "kestran/tilemaps/FOUNDRY.TXT";
    std::vector<int> before = map_text_tiles(folder.read(map_file));
    ASSERT_EQ(before.size(), 20u * 60u * 2u);

    std::string window;
    ASSERT_NO_FATAL_FAILURE(open_editor_window(session, folder, window));
    ASSERT_TRUE(session.press_key(window, "w", 400)); // tile 1
    ASSERT_TRUE(click(session, window, 4 * 16 + 8, 2 * 16 + 8));
    ASSERT_TRUE(session.press_key(window, "ctrl+z", 400));
    ASSERT_TRUE(click(session, window, 6 * 16 + 8, 4 * 16 + 8));
    ASSERT_TRUE(session.press_key(window, "ctrl+s", 400));
    pause_ms(300);
    ASSERT_TRUE(session.press_key(window, "Escape", 400)); // to the overview
    pause_ms(300);
    ASSERT_TRUE(session.press_key(window, "Escape", 400)); // out of the editor
    run_result run = session.wait_for_kestran(20000);
    EXPECT_EQ(run.exit_code, 0) << run.output;

    std::vector<int> after = map_text_tiles(folder.read(map_file));
    ASSERT_EQ(after.size(), before.size()) << run.output;
    for (size_t i = 0; i < before.size(); i++) {
        int expected = i == (size_t)(6 + 20 * 4) ? 1 : before[i];
        ASSERT_EQ(after[i], expected) << "cell " << i << "\n" << run.output;
    }
}

TEST(EditorWindow, AZoneASpawnPointAndAPathMadeInARealWindowAreSaved)
{
    xvfb_session session;
    if (!session.available()) GTEST_SKIP() << session.why_unavailable();
    scratch_folder folder;
    copy_sample_game(folder.path());
    const std::string map_file = "kestran/tilemaps/FOUNDRY.TXT";
    ASSERT_NE(folder.read(map_file).find("#ZONE DATA = 4\n"), std::string::npos);
    ASSERT_NE(folder.read(map_file).find("#SPAWN POINT DATA = 34\n"), std::string::npos);

    std::string window;
    ASSERT_NO_FATAL_FAILURE(open_editor_window(session, folder, window));

    // F4: a zone drawn with a band from cell (2, 2) to (5, 4).
    ASSERT_TRUE(session.press_key(window, "F4", 300));
    ASSERT_EQ(session.xdotool({"mousemove", "--window", window, "40", "40"}), 0);
    pause_ms(150);
    ASSERT_EQ(session.xdotool({"mousedown", "1"}), 0);
    pause_ms(300);
    ASSERT_EQ(session.xdotool({"mousemove", "--window", window, "64", "56"}), 0);
    pause_ms(300);
    ASSERT_EQ(session.xdotool({"mousemove", "--window", window, "88", "72"}), 0);
    pause_ms(300);
    ASSERT_EQ(session.xdotool({"mouseup", "1"}), 0);
    pause_ms(300);
    // F5: a spawn point where none is.
    ASSERT_TRUE(session.press_key(window, "F5", 300));
    ASSERT_TRUE(click(session, window, 248, 40));
    // F6: a new path from the panel's create icon, started at (101, 83).
    ASSERT_TRUE(session.press_key(window, "F6", 300));
    ASSERT_TRUE(click(session, window, 472, 40));
    ASSERT_TRUE(click(session, window, 101, 83));
    ASSERT_TRUE(click(session, window, 165, 83));
    ASSERT_TRUE(session.press_key(window, "ctrl+s", 400));
    pause_ms(300);
    ASSERT_TRUE(session.press_key(window, "Escape", 400));
    pause_ms(300);
    ASSERT_TRUE(session.press_key(window, "Escape", 400));
    run_result run = session.wait_for_kestran(20000);
    EXPECT_EQ(run.exit_code, 0) << run.output;

    std::string text = folder.read(map_file);
    EXPECT_NE(text.find("#ZONE DATA = 5\n"), std::string::npos) << run.output;
    EXPECT_NE(text.find("#SPAWN POINT DATA = 35\n"), std::string::npos) << run.output;
    EXPECT_NE(text.find("#NAME = SPAWN_POINT_"), std::string::npos);
    std::string path = folder.read("kestran/paths/path_0000.txt");
    EXPECT_NE(path.find("#NODE DATA = 2\n"), std::string::npos) << path;
}

TEST(EditorWindow, EveryModeOpensInARealWindowAndPrintScreenPicturesIt)
{
    xvfb_session session;
    if (!session.available()) GTEST_SKIP() << session.why_unavailable();
    scratch_folder folder;
    copy_sample_game(folder.path());
    std::string window;
    ASSERT_NO_FATAL_FAILURE(open_editor_window(session, folder, window));
    ASSERT_EQ(session.xdotool({"mousemove", "--window", window, "200", "200"}), 0);
    const char *const keys[9] = {"F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11"};
    auto picture = [&](int n) {
        char name[64];
        snprintf(name, sizeof name, "kestran/screenshots/editor_%03d.png", n);
        return std::string(name);
    };
    for (int n = 1; n <= 9; n++) {
        // A software-rendered window on a busy machine can take a good part
        // of a second a frame, and a key the X server dropped is sent again:
        // the mode key until the picture shows a screen other than the last
        // mode's, Print until the picture is written.
        for (int attempt = 0; attempt < 3; attempt++) {
            ASSERT_TRUE(session.press_key(window, keys[n - 1], 800));
            pause_ms(300);
            for (int press = 0; press < 3 && !folder.exists(picture(n)); press++) {
                ASSERT_TRUE(session.press_key(window, "Print", 800));
                for (int waited = 0; waited < 5000 && !folder.exists(picture(n)); waited += 100) pause_ms(100);
            }
            if (n == 1 || !folder.exists(picture(n)) ||
                differing_pixels_per_mille(folder.path() + "/" + picture(n), folder.path() + "/" + picture(n - 1),
                                           48) > 5)
                break;
            std::filesystem::remove(folder.path() + "/" + picture(n));
        }
    }
    ASSERT_TRUE(session.press_key(window, "Escape", 400));
    pause_ms(300);
    ASSERT_TRUE(session.press_key(window, "Escape", 400));
    run_result run = session.wait_for_kestran(20000);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    // Nine pictures, each of its own mode: every one differs from the one before.
    std::string previous;
    for (int n = 1; n <= 9; n++) {
        char name[64];
        snprintf(name, sizeof name, "kestran/screenshots/editor_%03d.png", n);
        ASSERT_TRUE(folder.exists(name)) << name << "\n" << run.output;
        std::string shot = folder.path() + "/" + name;
        if (!previous.empty()) {
            EXPECT_GT(differing_pixels_per_mille(shot, previous, 48), 5) << name;
        }
        previous = shot;
    }
    EXPECT_FALSE(folder.exists("kestran/screenshots/editor_010.png"));
}
