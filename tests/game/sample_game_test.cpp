// The sample game played by the real binary, headless: scripted input
// recorded through the platform seam and replayed with -playdemo; the game
// writes entity_dump.txt when the demo presses DUMP_STATE.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <filesystem>
#include <string>

#include "game/sample_game_support.h"

namespace {
constexpr int MODE_PLAYING = 1;
constexpr int LEVEL_FOUNDRY = 2;

// Plays the demo for ticks ticks (the demo dumps the state at its last
// tick) and gives the dump; a screenshot of the last frame when asked.
std::string play(const scratch_folder &folder, const std::string &demo, int ticks, const std::string &screenshot = "")
{
    std::vector<std::string> arguments = {"-headless", "-ticks", std::to_string(ticks), "-playdemo", demo};
    if (!screenshot.empty()) {
        arguments.push_back("-screenshot");
        arguments.push_back(screenshot);
    }
    std::filesystem::remove(folder.path() + "/kestran/entity_dump.txt");
    run_result run = run_kestran(arguments, folder.path());
    EXPECT_EQ(run.exit_code, 0) << run.output;
    std::string dump = folder.read("kestran/entity_dump.txt");
    EXPECT_FALSE(dump.empty()) << run.output;
    return dump;
}

// Starts the game at the Foundry instead of the title (the game
// controller's level parameter), for trying out the level.
void start_at_the_foundry(const scratch_folder &folder)
{
    std::string startup = folder.read("kestran/scripts/startup.txt");
    const std::string title = "    SET_FLAG NEXT_SCREEN SCREEN_TITLE\n";
    size_t at = startup.find(title);
    ASSERT_NE(at, std::string::npos);
    startup.replace(at, title.size(), "    SPAWN_WITH_PARAMETERS GAME_CONTROLLER 0 0 AFTER_SELF SCREEN_NEW_GAME LEVEL_FOUNDRY\n");
    folder.write("kestran/scripts/startup.txt", startup);
    run_result built = run_kestran({"-headless", "-rebuildscripts", "kestran"}, folder.path());
    ASSERT_EQ(built.exit_code, 0) << built.output;
}

// The colour of a pixel of a screenshot, in native screen pixels (the
// screenshot may be drawn at a multiple of the native size).
struct pixel {
    int r = -1, g = -1, b = -1;
    int brightness() const { return r + g + b; }
};
pixel pixel_at(SDL_Surface *shot, int x, int y)
{
    int scale = shot->w / 320;
    pixel p;
    if (scale < 1) return p;
    const uint8_t *row = (const uint8_t *)shot->pixels + (size_t)(y * scale + scale / 2) * (size_t)shot->pitch;
    const uint8_t *at = row + (size_t)(x * scale + scale / 2) * 4;
    p.r = at[0];
    p.g = at[1];
    p.b = at[2];
    return p;
}
} // namespace

// Player 1 starts a game from the title (FIRE), flies right and up into the
// path of the fourth diver of the first wave, holds FIRE and shoots it down.
TEST(SampleGame, ScriptedInputFliesTheShipAndShootsDownADiver)
{
    scratch_folder folder;
    prepare_sample_game(folder);
    const int last = 400;
    std::string demo = record_scripted_demo("first_wave", last, [&](int tick) {
        unsigned held = 0;
        if (tick >= 20 && tick <= 22) held |= BUTTON_FIRE;       // the title: start a game
        if (tick >= 40 && tick < 65) held |= BUTTON_RIGHT;       // 25 ticks at 2 pixels
        if (tick >= 65 && tick < 75) held |= BUTTON_UP;          // and 10 up
        if (tick >= 90 && tick < last - 5) held |= BUTTON_FIRE;
        if (tick == last) held |= BUTTON_DUMP_STATE;
        return held;
    });
    ASSERT_FALSE(demo.empty());
    std::string dump = play(folder, demo, last + 1);
    std::map<std::string, int> ship = dumped_entity(dump, "PLAYER");
    ASSERT_FALSE(ship.empty()) << dump;
    EXPECT_EQ(ship["X"], 160 + 50);
    EXPECT_EQ(ship["Y"], 200 - 20);
    EXPECT_EQ(dumped_flag(dump, "GAME_MODE"), MODE_PLAYING);
    EXPECT_EQ(dumped_flag(dump, "LIVES"), 3);
    EXPECT_GE(dumped_flag(dump, "KILLS"), 1);
    EXPECT_GE(dumped_flag(dump, "SCORE"), 100); // a diver scores 100
}

// The Foundry: the screen scrolls up the tilemap, the walls stop the ship
// (held left, it stops at the wall, not at the screen's edge), the room
// zones it enters start their spawn points' turrets and drones, and the
// headless screenshot shows the scrolled map.
TEST(SampleGame, TheFoundryScrollsItsCorridorAndItsZonesStartTurretsAndDrones)
{
    scratch_folder folder;
    prepare_sample_game(folder);
    start_at_the_foundry(folder);
    const int last = 300;
    std::string demo = record_scripted_demo("foundry", last, [&](int tick) {
        unsigned held = tick >= 10 ? (unsigned)BUTTON_LEFT : 0u;
        if (tick == last) held |= BUTTON_DUMP_STATE;
        return held;
    });
    ASSERT_FALSE(demo.empty());
    std::string dump = play(folder, demo, last + 1, "foundry.png");
    EXPECT_EQ(dumped_flag(dump, "LEVEL"), LEVEL_FOUNDRY);
    int view = dumped_flag(dump, "VIEW_TOP");
    // One pixel every second tick from the bottom of the 960-pixel map.
    EXPECT_GE(view, 720 - last / 2 - 2);
    EXPECT_LE(view, 720 - last / 2 + 2);

    std::map<std::string, int> ship = dumped_entity(dump, "PLAYER");
    ASSERT_FALSE(ship.empty()) << dump;
    EXPECT_EQ(ship["X"], 32 + 6) << dump; // the wall's face plus the ship's tile box
    EXPECT_GT(ship["Y"], view);
    EXPECT_LT(ship["Y"], view + 240);

    // The bottom room at the start, the next one as soon as the screen moved.
    std::map<std::string, int> level = dumped_entity(dump, "FOUNDRY_LEVEL");
    EXPECT_EQ(level["VAR_154"], 2);
    EXPECT_GE(dumped_count(dump, "WALL_TURRET"), 2) << dump;
    std::map<std::string, int> turret = dumped_entity(dump, "WALL_TURRET");
    EXPECT_GE(turret["ORIGIN_SPAWN_POINT"], 0);
    EXPECT_EQ(turret["ORIGIN_MAP"], 0);
    EXPECT_GE(dumped_count(dump, "FOUNDRY_DRONE"), 1) << dump;

    // The screenshot: the left wall down the whole screen, and the lower
    // edge of the right-hand ledge (rows 36 to 41 of the map, so its
    // bottom at y 672 of the world) where the scroll puts it.
    ASSERT_TRUE(folder.exists("foundry.png"));
    SDL_Surface *loaded = IMG_Load((folder.path() + "/foundry.png").c_str());
    ASSERT_NE(loaded, nullptr);
    SDL_Surface *shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(shot, nullptr);
    for (int y : {30, 100, 170, 230}) EXPECT_GT(pixel_at(shot, 12, y).brightness(), 150) << "left wall at y " << y;
    int ledge_bottom = 672 - view;
    ASSERT_GT(ledge_bottom, 20);
    ASSERT_LT(ledge_bottom, 230);
    EXPECT_GT(pixel_at(shot, 268, ledge_bottom - 6).brightness(), 150) << "the ledge above its lower edge";
    EXPECT_LT(pixel_at(shot, 268, ledge_bottom + 6).brightness(), 150) << "open space below the ledge";
    SDL_FreeSurface(shot);
}
