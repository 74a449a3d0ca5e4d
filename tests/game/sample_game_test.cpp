// The sample game played by the real binary, headless: scripted input
// recorded through the platform seam and replayed with -playdemo; the game
// writes entity_dump.txt when the demo presses DUMP_STATE.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <csignal>
#include <filesystem>
#include <string>

#include <chrono>
#include <thread>

#include "game/sample_game_support.h"
#include "support/xvfb_session.h"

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

// Changes constants of the game (whole lines of CONSTANT.TXT) and compiles it.
void change_constants(const scratch_folder &folder, const std::vector<std::pair<std::string, std::string>> &changes)
{
    std::string constants = folder.read("kestran/CONSTANT.TXT");
    for (const auto &[from, to] : changes) {
        size_t at = constants.find("\n" + from + "\n");
        ASSERT_NE(at, std::string::npos) << from;
        constants.replace(at + 1, from.size(), to);
    }
    folder.write("kestran/CONSTANT.TXT", constants);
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
    EXPECT_EQ(dumped_flag(dump, "MUSIC_PLAYING"), 1) << "the level's music stream got a channel";
}

// Every sound effect and music stream the build synthesised loads (the
// title starts its music half a second in, which waits for the loader).
TEST(SampleGame, EverySoundOfTheGameLoads)
{
    scratch_folder folder;
    prepare_sample_game(folder);
    run_result run = run_kestran({"-headless", "-debug", "-ticks", "60"}, folder.path());
    ASSERT_EQ(run.exit_code, 0) << run.output;
    std::string log = folder.read("logfile.txt");
    int effects = 0, streams = 0;
    for (const auto &file : std::filesystem::directory_iterator(folder.path() + "/kestran/sound_fx")) {
        if (file.path().extension() == ".wav") effects++;
    }
    for (const auto &file : std::filesystem::directory_iterator(folder.path() + "/kestran/streams")) {
        if (file.path().extension() == ".ogg") streams++;
    }
    EXPECT_GE(effects, 10);
    EXPECT_GE(streams, 3);
    EXPECT_NE(log.find("SFX load: loaded=" + std::to_string(effects) + " failed=0"), std::string::npos) << log;
    EXPECT_NE(log.find("stream load: loaded=" + std::to_string(streams) + " failed=0"), std::string::npos) << log;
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

namespace {
// Sweeps left and right across the screen (now and then up or down),
// firing in bursts, from a game started at tick 20.
unsigned sweeping_input(int tick)
{
    unsigned held = 0;
    if (tick >= 20 && tick <= 22) held |= BUTTON_FIRE;
    const unsigned sweep[4] = {BUTTON_LEFT, BUTTON_RIGHT | BUTTON_UP, BUTTON_RIGHT, BUTTON_LEFT | BUTTON_DOWN};
    if (tick > 40) held |= sweep[(tick / 90) % 4];
    if (tick > 60 && tick % 40 < 30) held |= BUTTON_FIRE;
    return held;
}
} // namespace

// A game recorded from scripted input (flying about, firing, a smart bomb,
// a pause, losing every ship, the game over screen, a new game) replays
// the same way every time: two replays from the same files leave identical
// dumps of every entity and flag.
TEST(SampleGame, AReplayedGameEndsTheSameWayEveryTime)
{
    scratch_folder folder;
    prepare_sample_game(folder);
    const int last = 1500;
    std::string demo = record_scripted_demo("replay", last, [&](int tick) {
        unsigned held = sweeping_input(tick);
        if (tick == 300) held |= BUTTON_BOMB;
        if (tick == 400 || tick == 460) held |= BUTTON_PAUSE;
        if (tick == last) held |= BUTTON_DUMP_STATE;
        return held;
    });
    ASSERT_FALSE(demo.empty());
    std::string dumps[2];
    for (std::string &dump : dumps) {
        // The game's saved files are part of what it starts from.
        std::filesystem::remove(folder.path() + "/hiscores.txt");
        dump = play(folder, demo, last + 1);
    }
    ASSERT_FALSE(dumps[0].empty());
    EXPECT_TRUE(dumps[0] == dumps[1]) << "the two replays left different dumps";
    EXPECT_EQ(dumped_flag(dumps[0], "GAME_MODE"), MODE_PLAYING);
    EXPECT_GT(dumped_flag(dumps[0], "SCORE"), 0);
    EXPECT_GT(dumped_flag(dumps[0], "TICKS_RUN"), last - 5);
}

// A game over puts the score into the hiscore table, which is saved to
// hiscores.txt (with one ship, and made-up best scores low enough for the
// score to make the table's top): the name entry comes up with the default
// name, and BOMB (X) takes it.
TEST(SampleGame, AGameOverPutsTheScoreIntoTheSavedHiscoreTable)
{
    scratch_folder folder;
    prepare_sample_game(folder);
    change_constants(folder, {{"50000 DEFAULT_TOP_SCORE", "250 DEFAULT_TOP_SCORE"},
                              {"5000 DEFAULT_SCORE_STEP", "25 DEFAULT_SCORE_STEP"},
                              {"3 START_LIVES", "1 START_LIVES"}});
    const int last = 900;
    std::string demo = record_scripted_demo("game_over", last, [&](int tick) {
        unsigned held = tick < 600 ? sweeping_input(tick) : 0u;
        if (tick >= 650 && tick <= 850 && tick % 20 == 0) held |= BUTTON_BOMB;
        if (tick == last) held |= BUTTON_DUMP_STATE;
        return held;
    });
    std::string dump = play(folder, demo, last + 1);
    EXPECT_NE(dumped_flag(dump, "GAME_MODE"), MODE_PLAYING);
    EXPECT_NE(dumped_flag(dump, "GAME_MODE"), 4) << "still in MODE_NAME_ENTRY";
    EXPECT_EQ(dumped_flag(dump, "LIVES"), 0);
    int score = dumped_flag(dump, "SCORE");
    EXPECT_GT(score, 250);
    std::string table = folder.read("hiscores.txt");
    ASSERT_FALSE(table.empty()) << "no hiscores.txt";
    EXPECT_NE(table.find("[KESTREL][" + std::to_string(score) + "]"), std::string::npos) << table;
    EXPECT_LT(table.find("[" + std::to_string(score) + "]"), table.find("[250]")) << table;
}

// Real input end to end: the game in a real window on a virtual X display,
// real key presses from xdotool: Z starts a game from the title, the right
// arrow flies the ship right, F12 dumps the state (before and after);
// Escape twice leaves the game, then the title and the program.
TEST(SampleGame, RealKeyPressesFlyTheShipInARealWindow)
{
    scratch_folder folder;
    prepare_sample_game(folder);
    xvfb_session session;
    if (!session.available()) GTEST_SKIP() << session.why_unavailable();
    // The system GL libraries keep a few allocations to the end.
    const char *asan = getenv("ASAN_OPTIONS");
    std::string previous_asan = asan ? asan : "";
    setenv("ASAN_OPTIONS", (previous_asan.empty() ? "" : previous_asan + ":").append("detect_leaks=0").c_str(), 1);
    bool started = session.start_kestran({"-dat"}, folder.path());
    if (asan) setenv("ASAN_OPTIONS", previous_asan.c_str(), 1);
    else unsetenv("ASAN_OPTIONS");
    ASSERT_TRUE(started);
    std::string window = session.wait_for_window("Kestran", 20000);
    ASSERT_FALSE(window.empty()) << session.wait_for_kestran(0).output;
    // Z on the title until a dump (F12) shows a game running: the title
    // comes once the game has loaded its images and sounds.
    auto fresh_dump = [&]() {
        std::filesystem::remove(folder.path() + "/kestran/entity_dump.txt");
        if (!session.press_key(window, "F12", 100)) return std::string();
        std::string dump;
        for (int wait = 0; wait < 60 && dump.empty(); wait++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            dump = folder.read("kestran/entity_dump.txt");
        }
        return dump;
    };
    std::string dump;
    for (int attempt = 0; attempt < 20 && dumped_flag(dump, "GAME_MODE") != MODE_PLAYING; attempt++) {
        ASSERT_TRUE(session.press_key(window, "z", 100));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        dump = fresh_dump();
    }
    ASSERT_EQ(dumped_flag(dump, "GAME_MODE"), MODE_PLAYING) << dump;
    int start_x = dumped_entity(dump, "PLAYER")["X"];
    ASSERT_TRUE(session.press_key(window, "Right", 500));
    dump = fresh_dump();
    bool left_game = session.press_key(window, "Escape", 150);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    bool left_title = session.press_key(window, "Escape", 150);
    run_result run = session.wait_for_kestran(20000);
    EXPECT_TRUE(left_game && left_title) << run.output;
    EXPECT_EQ(run.exit_code, 0) << run.output;
    ASSERT_FALSE(dump.empty()) << run.output;
    EXPECT_EQ(dumped_flag(dump, "GAME_MODE"), MODE_PLAYING);
    std::map<std::string, int> ship = dumped_entity(dump, "PLAYER");
    ASSERT_FALSE(ship.empty()) << dump;
    // Half a second of the right arrow at 2 pixels a tick (62.5 ticks a second).
    EXPECT_GT(ship["X"], start_x + 20) << dump;
}

// Save and continue: clearing a level writes continue.sav; the title then
// offers to continue, and C continues the saved game at the next level with
// its ships (the first game here starts with nine, and has more than the
// three a new game would start with when it saves).
TEST(SampleGame, ClearingALevelSavesTheGameAndTheTitleContinuesIt)
{
    scratch_folder folder;
    prepare_sample_game(folder);
    const std::string original_startup = folder.read("kestran/scripts/startup.txt");
    const std::string original_constants = folder.read("kestran/CONSTANT.TXT");
    start_at_the_foundry(folder);
    // A short Foundry: the screen starts near the top of the map and the
    // level ends soon after reaching it.
    change_constants(folder, {{"720 FOUNDRY_START_VIEW", "40 FOUNDRY_START_VIEW"},
                              {"600 FOUNDRY_TOP_TICKS", "30 FOUNDRY_TOP_TICKS"},
                              {"3 START_LIVES", "9 START_LIVES"}});
    const int first_last = 320;
    std::string first_demo = record_scripted_demo("clear", first_last, [&](int tick) {
        return tick == first_last ? (unsigned)BUTTON_DUMP_STATE : 0u;
    });
    EXPECT_FALSE(folder.exists("continue.sav"));
    std::string cleared = play(folder, first_demo, first_last + 1);
    ASSERT_TRUE(folder.exists("continue.sav")) << cleared;
    EXPECT_EQ(dumped_flag(cleared, "LEVEL"), 1) << "after the Foundry comes the Outer Belt again";
    int lives = dumped_flag(cleared, "LIVES");
    EXPECT_GT(lives, 3) << "more ships than a new game starts with";

    // The game as it ships: from the title, C continues.
    folder.write("kestran/scripts/startup.txt", original_startup);
    folder.write("kestran/CONSTANT.TXT", original_constants);
    ASSERT_EQ(run_kestran({"-headless", "-rebuildscripts", "kestran"}, folder.path()).exit_code, 0);
    const int second_last = 80;
    std::string second_demo = record_scripted_demo("continue", second_last, [&](int tick) {
        unsigned held = tick >= 20 && tick <= 22 ? (unsigned)BUTTON_CONTINUE : 0u;
        if (tick == second_last) held |= BUTTON_DUMP_STATE;
        return held;
    });
    std::string continued = play(folder, second_demo, second_last + 1);
    EXPECT_EQ(dumped_flag(continued, "GAME_MODE"), MODE_PLAYING);
    EXPECT_EQ(dumped_flag(continued, "LEVEL"), 1);
    EXPECT_EQ(dumped_flag(continued, "LIVES"), lives);
    EXPECT_EQ(dumped_flag(continued, "SCORE"), dumped_flag(cleared, "SCORE"));
    EXPECT_EQ(dumped_count(continued, "OUTER_BELT"), 1);
}

// The attract demo (kestran/demos/attract_0000.dem, recorded from scripted
// input from the title on: FIRE starts a game, then the ship sweeps and
// fires) replayed headless reaches a known score; it dumps the state at its
// last tick.
constexpr int ATTRACT_DEMO_TICKS = 1400;
constexpr int ATTRACT_DEMO_SCORE = 500;

TEST(SampleGame, TheAttractDemoReplaysToAKnownScore)
{
    scratch_folder folder;
    prepare_sample_game(folder);
    std::string dump = play(folder, "kestran/demos/attract_0000.dem", ATTRACT_DEMO_TICKS + 1);
    EXPECT_EQ(dumped_flag(dump, "GAME_MODE"), MODE_PLAYING);
    EXPECT_EQ(dumped_flag(dump, "SCORE"), ATTRACT_DEMO_SCORE);
}

// Left alone on the title for ATTRACT_DELAY ticks, the game plays the
// attract demo (from the start of a game, so its presses come a few ticks
// earlier than on the title it was recorded from) and scores.
TEST(SampleGame, TheTitleLeftAlonePlaysTheAttractDemo)
{
    scratch_folder folder;
    prepare_sample_game(folder);
    const int attract_delay = 900;
    run_result run = run_kestran({"-headless", "-ticks", std::to_string(attract_delay + ATTRACT_DEMO_TICKS + 20)},
                                 folder.path());
    ASSERT_EQ(run.exit_code, 0) << run.output;
    std::string dump = folder.read("kestran/entity_dump.txt");
    ASSERT_FALSE(dump.empty()) << run.output;
    EXPECT_EQ(dumped_flag(dump, "GAME_MODE"), 6) << "MODE_DEMO";
    EXPECT_GT(dumped_flag(dump, "SCORE"), 0);
    EXPECT_EQ(dumped_count(dump, "TITLE_SCREEN"), 0);
}

// PAUSE_GAME freezes every thing of the level (the ship included) and
// shows "PAUSED"; pressed again, the game goes on. A smart bomb costs a
// bomb and clears the screen of enemies.
TEST(SampleGame, PauseFreezesTheLevelAndASmartBombClearsTheScreen)
{
    scratch_folder folder;
    prepare_sample_game(folder);
    auto input = [](int pause_until, int last) {
        return [=](int tick) {
            unsigned held = tick >= 20 && tick <= 22 ? (unsigned)BUTTON_FIRE : 0u;
            if (tick == 150) held |= BUTTON_BOMB;   // divers are on the screen
            if (tick == 160) held |= BUTTON_PAUSE;
            if (tick == pause_until) held |= BUTTON_PAUSE;
            if (tick == last) held |= BUTTON_DUMP_STATE;
            return held;
        };
    };
    std::string paused = play(folder, record_scripted_demo("paused", 200, input(0, 200)), 201);
    EXPECT_EQ(dumped_flag(paused, "GAME_MODE"), 2) << "MODE_PAUSED";
    EXPECT_EQ(dumped_entity(paused, "PLAYER")["ALIVE"], 4) << "STATE_FROZEN";
    EXPECT_EQ(dumped_entity(paused, "OUTER_BELT")["ALIVE"], 4);
    EXPECT_EQ(dumped_count(paused, "PAUSE_LETTER"), 6);
    EXPECT_EQ(dumped_flag(paused, "BOMBS"), 2);
    EXPECT_EQ(dumped_count(paused, "ENEMY_DIVER"), 0);
    int frozen_at = dumped_entity(paused, "OUTER_BELT")["VAR_150"];

    std::string going_on = play(folder, record_scripted_demo("going_on", 260, input(200, 260)), 261);
    EXPECT_EQ(dumped_flag(going_on, "GAME_MODE"), 1) << "MODE_PLAYING";
    EXPECT_EQ(dumped_entity(going_on, "PLAYER")["ALIVE"], 2) << "STATE_RUNNING";
    EXPECT_EQ(dumped_count(going_on, "PAUSE_LETTER"), 0);
    // The level's clock stood still while the game was paused (give or take
    // the tick of the press).
    EXPECT_NEAR(dumped_entity(going_on, "OUTER_BELT")["VAR_150"], frozen_at + 60, 1);
}

// The options screen (O on the title): LEFT turns the music down a step at
// a time, "SAVE AND RETURN" writes config.txt with the volumes and every
// binding of the keyboard and the controller, and the title comes back.
TEST(SampleGame, TheOptionsScreenWritesTheVolumesAndBindingsToConfig)
{
    scratch_folder folder;
    prepare_sample_game(folder);
    const int last = 200;
    std::string demo = record_scripted_demo("options", last, [&](int tick) {
        unsigned held = 0;
        if (tick == 20) held |= BUTTON_OPTIONS;
        if (tick == 60) held |= BUTTON_DOWN;                         // to MUSIC
        if (tick == 70 || tick == 80 || tick == 90) held |= BUTTON_LEFT; // three steps down
        if (tick == 100 || tick == 110) held |= BUTTON_DOWN;         // to SAVE AND RETURN
        if (tick == 130) held |= BUTTON_FIRE;
        if (tick == last) held |= BUTTON_DUMP_STATE;
        return held;
    });
    std::string dump = play(folder, demo, last + 1);
    EXPECT_EQ(dumped_flag(dump, "GAME_MODE"), 0) << "MODE_TITLE";
    std::string config = folder.read("config.txt");
    ASSERT_FALSE(config.empty());
    auto number_after = [&](const std::string &key) {
        size_t at = config.find(key);
        return at == std::string::npos ? -1 : atoi(config.c_str() + at + key.size());
    };
    // Both volumes start alike; the music is three steps of 1000 down.
    int sound = number_after("#SOUND EFFECTS VOLUME = "), music = number_after("#MUSIC VOLUME = ");
    EXPECT_GE(sound, 3000) << config;
    EXPECT_EQ(music, sound - 3000) << config;
    EXPECT_NE(config.find("#PLAYER_INPUT 1 FIRE = (KEYBOARD)(Z)\n"), std::string::npos) << config;
    EXPECT_NE(config.find("#PLAYER_INPUT 2 FIRE = (JOYPAD)(0)(0)\n"), std::string::npos) << config;
    EXPECT_NE(config.find("#PLAYER_INPUT 3 LEFT = (JOYPAD)(0)(13)\n"), std::string::npos) << config;
}

// The boss (moved to the start of the Outer Belt here): a core with two
// pods and a cannon as child parts that keep their places beside and under
// it, each with its own hit points; its attacks take turns.
TEST(SampleGame, TheBossIsACoreWithChildPartsThatTakeTurnsToAttack)
{
    scratch_folder folder;
    prepare_sample_game(folder);
    std::string waves = folder.read("kestran/datatables/level1_waves.txt");
    const std::string first = ".OUTER_BELT_WAVES\n";
    size_t at = waves.find(first);
    ASSERT_NE(at, std::string::npos);
    waves.insert(at + first.size(), "#DATA 10, SCRIPTS:BOSS_CORE, 1, 1, 160, 0, 1, 0, -1\n");
    folder.write("kestran/datatables/level1_waves.txt", waves);
    ASSERT_EQ(run_kestran({"-headless", "-rebuildscripts", "kestran"}, folder.path()).exit_code, 0);
    // Into the second attack (missiles): the boss comes down for 112
    // ticks, then attacks for 300 ticks each.
    const int last = 20 + 10 + 112 + 300 + 60;
    std::string demo = record_scripted_demo("boss", last, [&](int tick) {
        unsigned held = tick >= 20 && tick <= 22 ? (unsigned)BUTTON_FIRE : 0u;
        if (tick == last) held |= BUTTON_DUMP_STATE;
        return held;
    });
    std::string dump = play(folder, demo, last + 1);
    std::map<std::string, int> core = dumped_entity(dump, "BOSS_CORE");
    ASSERT_FALSE(core.empty()) << dump;
    EXPECT_EQ(core["Y"], 72) << "BOSS_STATION_Y";
    EXPECT_EQ(core["VAR_160"], 1) << "BOSS_ATTACK_MISSILES";
    EXPECT_EQ(core["COLLISION_MEMBERSHIP"], 0) << "armoured while its pods are there";
    EXPECT_EQ(dumped_count(dump, "BOSS_POD"), 2);
    EXPECT_EQ(dumped_count(dump, "BOSS_CANNON"), 1);
    std::map<std::string, int> pod = dumped_entity(dump, "BOSS_POD");
    std::map<std::string, int> cannon = dumped_entity(dump, "BOSS_CANNON");
    for (auto *part : {&pod, &cannon}) {
        EXPECT_EQ((*part)["PARENT"], core["ID"]);
        EXPECT_GT((*part)["VAR_150"], 0) << "hit points of its own";
    }
    EXPECT_EQ(abs(pod["X"] - core["X"]), 56) << "BOSS_POD_OFFSET_X";
    EXPECT_EQ(cannon["X"], core["X"]);
    EXPECT_EQ(cannon["Y"], core["Y"] + 16) << "BOSS_CANNON_OFFSET_Y";
    EXPECT_GE(dumped_count(dump, "ENEMY_SHOT"), 1) << "the pods' missiles";
}

TEST(SampleGame, AskedToQuitTheGameIsEndedByItsOwnShutdownScript)
{
    scratch_folder folder;
    prepare_sample_game(folder);
    std::filesystem::remove(folder.path() + "/logfile.txt");
    kestran_in_background game({"-headless", "-debug"}, folder.path());
    ASSERT_TRUE(game.wait_for_text("logfile.txt", "First frame drawn", 60000));
    // Ctrl+C sets no time limit: nothing but the game's SHUTDOWN script ends it here.
    game.send(SIGINT);
    run_result run = game.wait(30000);
    EXPECT_EQ(run.signal, 0) << run.output;
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_NE(folder.read("logfile.txt").find("Quit requested: the SHUTDOWN script decides how the game ends."),
              std::string::npos);
    EXPECT_EQ(run.output.find("without waiting for its SHUTDOWN script"), std::string::npos) << run.output;
}
