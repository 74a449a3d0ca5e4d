// The editor of the real binary, run headless on a copy of the sample game
// and driven by input scripts as a designer drives it; the files it saves
// are what the tests check.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>

#include "editor/editor_test_support.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {
const char *const MAP_FILE = "kestran/tilemaps/FOUNDRY.TXT";
constexpr int MAP_WIDTH = 20, MAP_HEIGHT = 60;

std::vector<int> saved_tiles(const std::string &text) { return map_text_tiles(text); }

// The map's text with its tile block replaced.
std::string with_tiles(const std::string &text, const std::vector<int> &tiles)
{
    size_t start = text.find("#MAP TILE DATA\n");
    size_t end = text.find("\n#", start + 1);
    std::string block;
    for (size_t i = 0; i < tiles.size(); i++) {
        block += std::to_string(tiles[i]) + (i + 1 == tiles.size() ? "" : (i + 1) % MAP_WIDTH == 0 ? ",\n" : ",");
    }
    return text.substr(0, start) + "#MAP TILE DATA\n" + block + text.substr(end);
}

// The pure red (255, 0, 0) pixels of a PNG file inside a rectangle; -1 when
// the file cannot be read.
int red_pixels(const std::string &file, int x, int y, int width, int height)
{
    SDL_Surface *loaded = IMG_Load(file.c_str());
    if (!loaded) return -1;
    SDL_Surface *rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return -1;
    int count = 0;
    for (int py = y; py < y + height && py < rgba->h; py++) {
        for (int px = x; px < x + width && px < rgba->w; px++) {
            const uint8_t *p = (const uint8_t *)rgba->pixels + py * rgba->pitch + px * 4;
            if (p[0] == 255 && p[1] == 0 && p[2] == 0) count++;
        }
    }
    SDL_FreeSurface(rgba);
    return count;
}

int cell(int x, int y, int layer = 0) { return x + MAP_WIDTH * (y + MAP_HEIGHT * layer); }

// The script's mouse position for the middle of a cell at zoom 1 from the
// map's top-left corner (16-pixel tiles).
std::string at(int x, int y) { return std::to_string(x * 16 + 8) + " " + std::to_string(y * 16 + 8); }

class EditorRun : public ::testing::Test {
  protected:
    void SetUp() override
    {
        copy_sample_game(folder.path());
        original = read_file(folder.path() + "/" + MAP_FILE);
        ASSERT_EQ(saved_tiles(original).size(), (size_t)(MAP_WIDTH * MAP_HEIGHT * 2));
    }
    run_result edit(const std::string &script, const std::vector<std::string> &extra = {})
    {
        write_file(folder.path() + "/script.txt", script);
        std::vector<std::string> arguments = {"-headless", "-edit", "kestran", "FOUNDRY", "-inputscript", "script.txt"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return run_kestran(arguments, folder.path());
    }
    std::vector<int> tiles_now() { return saved_tiles(read_file(folder.path() + "/" + MAP_FILE)); }
    scratch_folder folder;
    std::string original;
};

TEST_F(EditorRun, PaintUndoPaintAndSaveKeepsExactlyTheSecondPaint)
{
    run_result run = edit("wait 2\ntap W\nwait 1\n"
                          "click " + at(4, 2) + "\nwait 2\n"
                          "down LCTRL\ntap Z\nwait 1\nup LCTRL\nwait 1\n"
                          "click " + at(6, 4) + "\nwait 2\n"
                          "down LCTRL\ntap S\nwait 1\nup LCTRL\nwait 1\n"
                          "tap ESC\nwait 2\ntap ESC\nwait 2\n");
    ASSERT_EQ(run.exit_code, 0) << run.output;
    std::vector<int> before = saved_tiles(original), after = tiles_now();
    ASSERT_EQ(after.size(), before.size());
    ASSERT_EQ(before[(size_t)cell(6, 4)], 0);
    for (size_t i = 0; i < before.size(); i++) {
        int expected = (int)i == cell(6, 4) ? 1 : before[i];
        ASSERT_EQ(after[i], expected) << "cell " << i;
    }
    // Saved back where it was read from: no working-directory copy hides it.
    EXPECT_FALSE(fs::exists(folder.path() + "/tilemaps"));
}

TEST_F(EditorRun, ClosingTheWindowSavesAsLeavingDoes)
{
    run_result run = edit("wait 2\ntap W\nwait 1\nclick " + at(5, 5) + "\nwait 2\nquit\nwait 2\n");
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(tiles_now()[(size_t)cell(5, 5)], 1);
}

TEST_F(EditorRun, ATerminateSignalEndsTheEditorWithItsSaves)
{
    write_file(folder.path() + "/script.txt", "wait 2\ntap W\nwait 1\nclick " + at(5, 5) +
                                                 "\nwait 2\nscreenshot painted.png\nwait 100000000\n");
    kestran_in_background editor({"-headless", "-edit", "kestran", "FOUNDRY", "-inputscript", "script.txt"},
                                 folder.path());
    ASSERT_TRUE(editor.wait_for_text("painted.png", "PNG", 60000));
    editor.send(SIGTERM);
    run_result run = editor.wait(20000);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(tiles_now()[(size_t)cell(5, 5)], 1);
}

TEST_F(EditorRun, FillFromTheToolRowFillsTheRoomsFloorAndUndoTakesItBack)
{
    // The fill tool (third icon of the tool row), then a click into the
    // empty inside of the first room.
    std::string fill = "wait 2\ntap W\nwait 1\nclick 590 230\nwait 2\nclick " + at(6, 6) + "\nwait 2\n";
    run_result run = edit(fill + "down LCTRL\ntap S\nwait 1\nup LCTRL\nwait 2\n");
    ASSERT_EQ(run.exit_code, 0) << run.output;
    std::vector<int> before = saved_tiles(original), filled = tiles_now();
    int changed = 0;
    for (size_t i = 0; i < before.size(); i++) {
        if (filled[i] == before[i]) continue;
        changed++;
        EXPECT_EQ(before[i], 0);
        EXPECT_EQ(filled[i], 1);
    }
    EXPECT_GT(changed, 20);
    run = edit(fill + "down LCTRL\ntap Z\nwait 1\nup LCTRL\nwait 2\n");
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(tiles_now(), filled); // the fill was undone, leaving the first run's fill
}

TEST_F(EditorRun, AFailedSaveKeepsThePreviousFileAndNamesIt)
{
    setenv("KESTRAN_FAULT_FAIL_WRITE", "FOUNDRY", 1);
    run_result run = edit("wait 2\ntap W\nwait 1\nclick " + at(5, 5) + "\nwait 2\n"
                          "down LCTRL\ntap S\nwait 1\nup LCTRL\nwait 2\n");
    unsetenv("KESTRAN_FAULT_FAIL_WRITE");
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(read_file(folder.path() + "/" + MAP_FILE), original);
    EXPECT_NE(run.output.find("Could not save map 'FOUNDRY'"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("kestran/tilemaps/FOUNDRY.TXT"), std::string::npos) << run.output;
}

TEST_F(EditorRun, AProcessKilledWhileSavingLeavesTheOldFileWhole)
{
    setenv("KESTRAN_FAULT_KILL_BEFORE_RENAME", "FOUNDRY.TXT", 1);
    run_result run = edit("wait 2\ntap W\nwait 1\nclick " + at(5, 5) + "\nwait 2\n"
                          "down LCTRL\ntap S\nwait 1\nup LCTRL\nwait 2\n");
    unsetenv("KESTRAN_FAULT_KILL_BEFORE_RENAME");
    EXPECT_EQ(run.signal, SIGKILL) << run.output;
    EXPECT_EQ(read_file(folder.path() + "/" + MAP_FILE), original);
}

TEST_F(EditorRun, AutosaveWritesChangedMapsBesideTheRealFilesAndIsReportedWhenNewer)
{
    setenv("KESTRAN_EDITOR_AUTOSAVE_SECONDS", "1", 1);
    // The session's own save at the end never finishes.
    setenv("KESTRAN_FAULT_KILL_BEFORE_RENAME", "FOUNDRY.TXT", 1);
    run_result run = edit("wait 2\ntap W\nwait 1\nclick " + at(5, 5) + "\nwait 100\ntap ESC\nwait 2\ntap ESC\nwait 2\n");
    unsetenv("KESTRAN_FAULT_KILL_BEFORE_RENAME");
    unsetenv("KESTRAN_EDITOR_AUTOSAVE_SECONDS");
    EXPECT_EQ(run.signal, SIGKILL) << run.output;
    EXPECT_EQ(read_file(folder.path() + "/" + MAP_FILE), original);
    std::string autosave = read_file(folder.path() + "/kestran/autosave/tilemaps/FOUNDRY.txt");
    std::vector<int> saved = saved_tiles(autosave);
    ASSERT_EQ(saved.size(), saved_tiles(original).size());
    EXPECT_EQ(saved[(size_t)cell(5, 5)], 1);
    // The next session says that the autosave is newer, and how to take it back.
    run = edit("wait 2\nquit\nwait 1\n");
    EXPECT_NE(run.output.find("autosave"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("copy it over the map's file"), std::string::npos) << run.output;
}

TEST_F(EditorRun, ATileTheTilesetLacksIsMarkedRedAndCanBePaintedOver)
{
    std::vector<int> tiles = saved_tiles(original);
    tiles[(size_t)cell(5, 5)] = 999;
    write_file(folder.path() + "/" + MAP_FILE, with_tiles(original, tiles));
    // At zoom 1 and at zoom 0.25 (drawn another way).
    run_result run = edit("mouse 300 400\nwait 3\nscreenshot near.png\nwait 1\n"
                          "wheel -1\nwait 1\nwheel -1\nwait 2\nscreenshot far.png\nwait 2\n");
    ASSERT_EQ(run.exit_code, 0) << run.output;
    // The cell's outline in red (its left and top edges may lie under the grid).
    EXPECT_GE(red_pixels(folder.path() + "/near.png", 5 * 16, 5 * 16, 16, 16), 15);
    // Zooming out keeps the view's centre (cell 12, 15): at zoom 0.25 the
    // view starts at cell (-36, -45) and cells are 4 pixels.
    EXPECT_GE(red_pixels(folder.path() + "/far.png", (5 + 36) * 4, (5 + 45) * 4, 4, 4), 8);
    // The cell is painted over like any other.
    run = edit("wait 2\ntap W\nwait 1\nclick " + at(5, 5) + "\nwait 2\n");
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(tiles_now()[(size_t)cell(5, 5)], 1);
}

TEST_F(EditorRun, UnknownProjectsAndMapsAreNamed)
{
    run_result run = run_kestran({"-headless", "-edit", "nosuch"}, folder.path());
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_NE(run.output.find("Unknown project for -edit"), std::string::npos) << run.output;
    write_file(folder.path() + "/script.txt", "wait 2\nquit\n");
    run = run_kestran({"-headless", "-edit", "kestran", "NOSUCHMAP", "-inputscript", "script.txt"}, folder.path());
    EXPECT_EQ(run.exit_code, 0) << "signal " << run.signal << "\n" << run.output;
    EXPECT_NE(run.output.find("no map named 'NOSUCHMAP'"), std::string::npos) << run.output;
    write_file(folder.path() + "/bad.txt", "wait 2\nfrobnicate 3\n");
    run = run_kestran({"-headless", "-edit", "kestran", "-inputscript", "bad.txt"}, folder.path());
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_NE(run.output.find("bad.txt', line 2: unknown command"), std::string::npos) << run.output;
}
} // namespace

TEST_F(EditorRun, AZoneDrawnWithABandIsSavedWithTheMap)
{
    // FOUNDRY has four 20 x 15 rooms; a band from cell (2, 2) to (5, 4) adds
    // a fifth zone, Ctrl+S writes it.
    run_result run = edit("wait 2\ntap F4\nwait 1\n"
                          "mouse " + at(2, 2) + "\nwait 1\ndown LMB\nwait 1\n"
                          "mouse " + at(4, 3) + "\nwait 1\nmouse " + at(5, 4) + "\nwait 1\nup LMB\nwait 2\n"
                          "down LCTRL\ntap S\nwait 1\nup LCTRL\nwait 1\n"
                          "tap ESC\nwait 2\ntap ESC\nwait 2\n");
    ASSERT_EQ(run.exit_code, 0) << run.output;
    std::string text = read_file(folder.path() + "/" + MAP_FILE);
    EXPECT_NE(text.find("#ZONE DATA = 5\n"), std::string::npos);
    size_t zone = text.find("#ZONE NUMBER = 4\n");
    ASSERT_NE(zone, std::string::npos);
    std::string block = text.substr(zone, text.find("#UID", zone) - zone);
    for (const char *line : {"#X POS = 2\n", "#Y POS = 2\n", "#WIDTH = 4\n", "#HEIGHT = 3\n", "#ID TYPE = UNSET\n"})
        EXPECT_NE(block.find(line), std::string::npos) << line << " in\n" << block;
}

TEST_F(EditorRun, AutosaveKeepsANewPathWhenTheSessionNeverSaves)
{
    setenv("KESTRAN_EDITOR_AUTOSAVE_SECONDS", "1", 1);
    // The session's own save at the end never finishes.
    setenv("KESTRAN_FAULT_KILL_BEFORE_RENAME", "kestran/paths/path_0000.txt", 1);
    run_result run = edit("wait 2\ntap F6\nwait 2\nclick 472 40\nwait 2\nclick 101 83\nwait 2\nclick 165 83\nwait 2\n"
                          "wait 100\ntap ESC\nwait 2\ntap ESC\nwait 2\n");
    unsetenv("KESTRAN_FAULT_KILL_BEFORE_RENAME");
    unsetenv("KESTRAN_EDITOR_AUTOSAVE_SECONDS");
    EXPECT_EQ(run.signal, SIGKILL) << run.output;
    EXPECT_FALSE(fs::exists(folder.path() + "/kestran/paths/path_0000.txt"));
    std::string autosave = read_file(folder.path() + "/kestran/autosave/paths/path_0000.txt");
    EXPECT_NE(autosave.find("#NODE DATA = 2\n"), std::string::npos) << run.output;
    run = edit("wait 2\nquit\nwait 1\n");
    EXPECT_NE(run.output.find("copy it over the path's file"), std::string::npos) << run.output;
}
