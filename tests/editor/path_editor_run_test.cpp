// The path editor in the real binary, run headless on a copy of the sample
// game and driven by input scripts: the path file Ctrl+S writes, and the
// picture of the editor that the guide shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace {
// A new path on FOUNDRY (grid 16): created at (101, 83), so its origin is
// (96, 80), with nodes at (64, 0), (128, 64) and (16, 112) from it; node 1
// is then selected. Clicks are two ticks apart so that each is a press of its own.
const char *const DRAW_A_PATH = "wait 2\ntap F6\nwait 2\n"
                                "click 472 40\nwait 2\n"   // create path
                                "click 101 83\nwait 2\n"   // origin and node 0
                                "click 165 83\nwait 2\n"
                                "click 229 147\nwait 2\n"
                                "click 120 200\nwait 2\n"
                                "tap RMB\nwait 2\n"        // select and move
                                "click 161 81\nwait 2\n";  // node 1

// The lines of a path file that hold a keyword, in order.
std::vector<std::string> lines_with(const std::string &text, const std::string &keyword)
{
    std::vector<std::string> out;
    size_t at = 0;
    while ((at = text.find(keyword, at)) != std::string::npos) {
        size_t end = text.find('\n', at);
        out.push_back(text.substr(at, end - at));
        at = end;
    }
    return out;
}
} // namespace

TEST(PathEditorRun, CtrlSWritesTheNewPathAsItWasLeft)
{
    scratch_folder folder;
    copy_sample_game(folder.path());
    std::string script = std::string(DRAW_A_PATH) +
                         "down LCTRL\ntap Z\nwait 2\nup LCTRL\nwait 2\n" // takes back node 3
                         "tap W\nwait 2\ntap W\nwait 2\n"              // node 1 speed 102
                         "click 472 168\nwait 2\n"                     // LINEAR
                         "down LCTRL\ntap S\nwait 2\nup LCTRL\nwait 2\n"
                         "quit\n";
    write_file(folder.path() + "/script.txt", script);
    run_result run = run_kestran({"-headless", "-edit", "kestran", "FOUNDRY", "-inputscript", "script.txt"},
                                 folder.path());
    ASSERT_EQ(run.exit_code, 0) << run.output;
    std::string text = read_file(folder.path() + "/kestran/paths/path_0000.txt");
    ASSERT_FALSE(text.empty()) << run.output;
    EXPECT_EQ(lines_with(text, "#PATH TYPE"), std::vector<std::string>({"#PATH TYPE = LINEAR"}));
    EXPECT_NE(text.find("#INITIAL X POSITION = 96\n#INITIAL Y POSITION = 80\n#NODE DATA = 3\n"), std::string::npos);
    EXPECT_EQ(lines_with(text, "#X POS"), std::vector<std::string>({"#X POS = 0", "#X POS = 64", "#X POS = 128"}));
    EXPECT_EQ(lines_with(text, "#Y POS"), std::vector<std::string>({"#Y POS = 0", "#Y POS = 0", "#Y POS = 64"}));
    EXPECT_EQ(lines_with(text, "#SPEED = "),
              std::vector<std::string>({"#SPEED = 100", "#SPEED = 102", "#SPEED = 100"}));
}

TEST(PathEditorRun, ADeletedPathsFileGoesWhenTheEditorSaves)
{
    scratch_folder folder;
    copy_sample_game(folder.path());
    const std::vector<std::string> files = {"dive_path.txt", "swoop_path.txt", "weave_path.txt"};
    // The nearest path to the click is picked, Shift+Delete deletes it.
    write_file(folder.path() + "/script.txt", "wait 2\ntap F6\nwait 2\nclick 160 240\nwait 2\n"
                                              "down LSHIFT\ntap DEL\nwait 2\nup LSHIFT\nwait 2\n"
                                              "down LCTRL\ntap S\nwait 2\nup LCTRL\nwait 2\nquit\n");
    run_result run = run_kestran({"-headless", "-edit", "kestran", "FOUNDRY", "-inputscript", "script.txt"},
                                 folder.path());
    ASSERT_EQ(run.exit_code, 0) << run.output;
    int left = 0;
    for (const std::string &file : files) left += folder.exists("kestran/paths/" + file) ? 1 : 0;
    EXPECT_EQ(left, 2) << run.output;
}

TEST(EditorScreens, ThePathEditorShowsTheSelectedPathAndNode)
{
    expect_editor_screen("editor_paths.png", {"-edit", "kestran", "FOUNDRY"},
                         std::string(DRAW_A_PATH) + "mouse 320 330\nwait 3\nscreenshot shot.png\nwait 2\n");
}
