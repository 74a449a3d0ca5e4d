// The tile world through the real program: the rebuild modes write the
// ".dat" files a game then reads (falling back to the text files when they
// are damaged), and the sample game's Foundry drone moves against its tiles.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "compiler/global_param_list.h"
#include "support/test_support.h"
#include "world/tilemaps_dat.h"

namespace {
const std::string language_path = std::string(KESTRAN_SOURCE_DIR) + "/game/SCRIPTLANGUAGE.TXT";

void expect_exit_0(const run_result &result, const char *what)
{
    EXPECT_EQ(result.exit_code, 0) << what << "\n" << result.output;
}

void rebuild_all(const scratch_folder &folder)
{
    expect_exit_0(run_kestran({"-headless", "-rebuildscripts", "kestran"}, folder.path()), "scripts");
    expect_exit_0(run_kestran({"-headless", "-rebuildtilesets", "kestran"}, folder.path()), "tilesets");
    expect_exit_0(run_kestran({"-headless", "-rebuildtilemaps", "kestran"}, folder.path()), "tilemaps");
}

std::string maps_as_text(const scratch_folder &folder)
{
    std::string all;
    for (int m = 0; m < (int)cm.size(); m++) {
        EXPECT_TRUE(TILEMAPS_save(m));
        all += folder.read(std::string("tilemaps/") + cm[(size_t)m].name + ".txt");
    }
    return all;
}
} // namespace

TEST(WorldRun, RebuildModesWriteTheDatFilesAGameReads)
{
    scratch_folder folder;
    copy_fixture("tile_world", folder.path());
    folder.write("SCRIPTLANGUAGE.TXT", read_file(language_path));
    rebuild_all(folder);
    ASSERT_TRUE(folder.exists("tilesets.dat"));
    ASSERT_TRUE(folder.exists("tilemaps.dat"));
    // Every tileset's text is written back as it was read.
    EXPECT_EQ(folder.read("tilesets/ROCK.TXT"), folder.read("kestran/tilesets/ROCK.TXT"));
    EXPECT_EQ(folder.read("tilesets/METAL.TXT"), folder.read("kestran/tilesets/METAL.TXT"));

    // The maps read from "tilemaps.dat" are the maps of the text files.
    GPL_load_global_parameter_list();
    ASSERT_TRUE(TILEMAPS_load_game_data());
    std::string from_dat = maps_as_text(folder);
    std::filesystem::remove_all(folder.path() + "/tilemaps");
    TILEMAPS_load_all();
    ASSERT_EQ(cm.size(), 2u);
    EXPECT_EQ(maps_as_text(folder), from_dat);
    std::filesystem::remove_all(folder.path() + "/tilemaps");
    TILEMAPS_destroy_all_maps();
    GPL_destroy_lists();

    run_result game = run_kestran({"-headless", "-debug", "-ticks", "10"}, folder.path());
    expect_exit_0(game, "game");
    std::string log = folder.read("logfile.txt");
    EXPECT_NE(log.find("Loading tilesets from data files...\n\tOK!\nLoading tilemaps from data files...\n\tOK!\n"),
              std::string::npos)
        << log;
    EXPECT_NE(folder.read("report.txt").find("'LEVEL_TWO' HAS A TILESET ASSIGNED.\n"), std::string::npos);

    // A damaged "tilemaps.dat" is refused and the text files are read instead.
    std::string dat = folder.read("tilemaps.dat");
    folder.write("tilemaps.dat", dat.substr(0, dat.size() / 3));
    game = run_kestran({"-headless", "-debug", "-ticks", "10"}, folder.path());
    expect_exit_0(game, "game on a damaged tilemaps.dat");
    EXPECT_NE(game.output.find("tilemaps.dat is damaged"), std::string::npos) << game.output;
    log = folder.read("logfile.txt");
    EXPECT_NE(log.find("\tFAILED! Falling back to verbose tilemap data.\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Tilemap validation failed"), std::string::npos) << log;
}

TEST(WorldRun, ARebuildThatCannotReadAMapKeepsTheOldDatFile)
{
    scratch_folder folder;
    copy_fixture("tile_world", folder.path());
    folder.write("SCRIPTLANGUAGE.TXT", read_file(language_path));
    rebuild_all(folder);
    std::string old_dat = folder.read("tilemaps.dat");
    std::string level = folder.read("kestran/tilemaps/LEVEL_TWO.TXT");
    folder.write("kestran/tilemaps/LEVEL_TWO.TXT", level.substr(0, level.size() / 2));
    run_result result = run_kestran({"-headless", "-rebuildtilemaps", "kestran"}, folder.path());
    EXPECT_EQ(result.exit_code, 1) << result.output;
    EXPECT_NE(result.output.find("tilemaps.dat is not written: tilemap 'LEVEL_TWO' did not load whole."),
              std::string::npos)
        << result.output;
    EXPECT_EQ(folder.read("tilemaps.dat"), old_dat);
}

TEST(WorldRun, TheFoundryDroneBouncesThroughTheSampleLevel)
{
    scratch_folder folder;
    copy_sample_game(folder.path());
    // The map becomes the world, the screen stays at the bottom of the map
    // (where the level starts), and a drone flies there for 300 ticks; then
    // the entities are dumped.
    folder.write("kestran/scripts/startup.txt", "#DEFINE TICKS VAR_150\n"
                                                "    SET_TEMPLATE_FROM_PREFAB DEFAULTS\n"
                                                "    SET_COLLISION_MAP FOUNDRY\n"
                                                "    SET_BLOCK_COLLISION 16\n"
                                                "    GENERATE_COLLISION_MAPS\n"
                                                "    SET_FLAG VIEW_TOP FOUNDRY_START_VIEW\n"
                                                "    SPAWN FOUNDRY_DRONE 160 740 AFTER_SELF\n"
                                                "LOOP_START\n"
                                                "    LET TICKS = TICKS + 1\n"
                                                "    IF TICKS >= 300 THEN\n"
                                                "        STATE_DUMP\n"
                                                "        EXIT_GAME\n"
                                                "    END_IF\n"
                                                "END_FRAME\n");
    expect_exit_0(run_kestran({"-headless", "-rebuildscripts", "kestran"}, folder.path()), "scripts");
    expect_exit_0(run_kestran({"-headless", "-ticks", "400"}, folder.path()), "game from the text files");
    std::string from_text = folder.read("kestran/entity_dump.txt");
    std::map<std::string, int> drone = dumped_entity(from_text, "FOUNDRY_DRONE");
    ASSERT_FALSE(drone.empty()) << from_text;
    // It stays inside the corridor (open columns 2..17, rows 1..58 of 16 pixels),
    // keeps its speed (a bounce of -100% turns it round) and has hit the walls several times.
    EXPECT_GE(drone["X"], 32 + 4);
    EXPECT_LE(drone["X"], 287 - 4);
    EXPECT_GE(drone["Y"], 16 + 4);
    EXPECT_LE(drone["Y"], 943 - 4);
    EXPECT_EQ(abs(drone["VELOCITY_X"]), 2);
    EXPECT_EQ(abs(drone["VELOCITY_Y"]), 1);
    EXPECT_GE(drone["VAR_153"], 3);
    EXPECT_TRUE(drone["TILE_HIT_AXIS"] == 0 || drone["TILE_HIT_AXIS"] == 1);

    // From the ".dat" files the level plays out the same.
    FILE *stale = fopen((folder.path() + "/kestran/entity_dump.txt").c_str(), "w");
    if (stale) fclose(stale);
    expect_exit_0(run_kestran({"-headless", "-rebuildtilesets", "kestran"}, folder.path()), "tilesets");
    expect_exit_0(run_kestran({"-headless", "-rebuildtilemaps", "kestran"}, folder.path()), "tilemaps");
    run_result from_dat = run_kestran({"-headless", "-ticks", "400"}, folder.path());
    expect_exit_0(from_dat, "game from the dat files");
    EXPECT_EQ(from_dat.output.find("tilesets.dat"), std::string::npos) << from_dat.output;
    EXPECT_EQ(dumped_entity(folder.read("kestran/entity_dump.txt"), "FOUNDRY_DRONE"), drone);
}
