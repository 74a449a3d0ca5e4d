// The sample game's FOUNDRY edited with the zone, spawn point and path
// editors of the real binary, saved, compiled and played headless: what the
// designer changed is what the game sees.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "compiler/global_param_list.h"
#include "storage/project_files.h"
#include "storage/string_stuff.h"
#include "support/test_support.h"
#include "world/tilemaps.h"
#include "world/tilemaps_dat.h"

namespace {
// Every dumped entity that runs a script, as its (X, Y).
std::vector<std::pair<int, int>> dumped_positions(const std::string &dump, const std::string &script)
{
    std::vector<std::pair<int, int>> out;
    size_t at = 0;
    while ((at = dump.find(" = " + script + "\n", at)) != std::string::npos) {
        at += script.size() + 4;
        std::map<std::string, int> values = dumped_entity(dump.substr(at - script.size() - 4), script);
        out.emplace_back(values["X"], values["Y"]);
    }
    return out;
}

void expect_exit_0(const run_result &run, const char *what) { ASSERT_EQ(run.exit_code, 0) << what << "\n" << run.output; }
} // namespace

TEST(EditorWorldRoundTrip, EditedZonesSpawnPointsAndPathsActInTheGame)
{
    scratch_folder folder;
    copy_sample_game(folder.path());
    // F4: zone 0 ("Screen 1", 20 x 15 cells, typed ROOM) is selected by its
    // handle and its right side dragged from cell 20 to cell 10.
    // F5: TURRET006 (40, 104) is clicked and copied with C to (120, 200),
    // which the grid of 16 puts at (112, 192).
    // F6: a new path from (101, 83) (its origin on the grid, (96, 80)) with a
    // second node, renamed BEND in the name box.
    std::string script = "wait 2\ntap F4\nwait 2\nclick 10 10\nwait 2\n"
                         "mouse 320 120\nwait 1\ndown LMB\nwait 1\nmouse 240 120\nwait 1\nmouse 160 120\nwait 1\n"
                         "up LMB\nwait 2\n"
                         "tap F5\nwait 2\nclick 40 104\nwait 2\nmouse 120 200\nwait 1\ntap C\nwait 2\n"
                         "tap F6\nwait 2\nclick 472 40\nwait 2\nclick 101 83\nwait 2\nclick 165 83\nwait 2\n"
                         "click 500 110\nwait 2\n";
    for (int i = 0; i < 12; i++) script += "tap BACKSPACE\nwait 2\n";
    script += "tap B\nwait 2\ntap E\nwait 2\ntap N\nwait 2\ntap D\nwait 2\ntap ENTER\nwait 2\n"
              "down LCTRL\ntap S\nwait 2\nup LCTRL\nwait 2\nquit\n";
    folder.write("script.txt", script);
    expect_exit_0(run_kestran({"-headless", "-edit", "kestran", "FOUNDRY", "-inputscript", "script.txt"},
                              folder.path()),
                  "editor");
    ASSERT_TRUE(folder.exists("kestran/paths/bend.txt"));

    // A start-up script that asks the world what the editors made.
    folder.write("kestran/scripts/startup.txt", "#DEFINE TICKS VAR_150\n"
                                                "#DEFINE ZONE_A VAR_151\n"
                                                "#DEFINE ZONE_B VAR_152\n"
                                                "#DEFINE PX VAR_153\n"
                                                "#DEFINE PY VAR_154\n"
                                                "#DEFINE HINT VAR_155\n"
                                                "#DEFINE POINTS VAR_156\n"
                                                "    SET_TEMPLATE_FROM_PREFAB DEFAULTS\n"
                                                "    SET_COLLISION_MAP FOUNDRY\n"
                                                "    SET_BLOCK_COLLISION 16\n"
                                                "    GENERATE_COLLISION_MAPS\n"
                                                "    LET ZONE_A = ZONE_AT_POINT 40 40 ROOM\n"
                                                "    LET ZONE_B = ZONE_AT_POINT 240 40 ROOM\n"
                                                "    LET PX PY HINT = PATH_POSITION BEND 0 500000 HINT\n"
                                                "    LET POINTS = COUNT_SPAWN_POINTS_OF_TYPE ZONE_A TURRET\n"
                                                "    SPAWN_ZONE ZONE_A AT_TAIL TURRET\n"
                                                "LOOP_START\n"
                                                "    LET TICKS = TICKS + 1\n"
                                                "    IF TICKS >= 2 THEN\n"
                                                "        STATE_DUMP\n"
                                                "        EXIT_GAME\n"
                                                "    END_IF\n"
                                                "END_FRAME\n");
    expect_exit_0(run_kestran({"-headless", "-rebuildscripts", "kestran"}, folder.path()), "scripts");
    expect_exit_0(run_kestran({"-headless", "-rebuildtilesets", "kestran"}, folder.path()), "tilesets");
    expect_exit_0(run_kestran({"-headless", "-rebuildtilemaps", "kestran"}, folder.path()), "tilemaps");
    run_result game = run_kestran({"-headless", "-ticks", "30"}, folder.path());
    expect_exit_0(game, "game");
    std::string dump = folder.read("kestran/entity_dump.txt");
    std::map<std::string, int> startup = dumped_entity(dump, "STARTUP");
    ASSERT_FALSE(startup.empty()) << game.output;
    EXPECT_EQ(startup["VAR_151"], 0);  // inside the narrowed zone
    EXPECT_EQ(startup["VAR_152"], -1); // no longer inside it
    // Half-way along the new path: half-way between its two nodes, (0, 0)
    // and (64, 0) from its origin.
    EXPECT_NEAR(startup["VAR_153"], 32, 4);
    EXPECT_NEAR(startup["VAR_154"], 0, 2);
    EXPECT_EQ(startup["VAR_156"], 2); // TURRET006 and its copy; TURRET007 (280, 168) is outside now
    std::vector<std::pair<int, int>> turrets = dumped_positions(dump, "WALL_TURRET");
    EXPECT_EQ(turrets, (std::vector<std::pair<int, int>>{{40, 104}, {112, 192}})) << dump;
}

// No script reads AI gates, waypoints, group marks, helper tags or vertex
// colours (the game keeps them for its own code); what the game sees of them
// is what its loader reads from the rebuilt "tilemaps.dat".
TEST(EditorWorldRoundTrip, AiGatesWaypointsGroupsTagsAndColoursReachTheGamesData)
{
    scratch_folder folder;
    copy_sample_game(folder.path());
    auto at = [](int x, int y) { return std::to_string(x * 16 + 8) + " " + std::to_string(y * 16 + 8); };
    constexpr int strip_y = 480 - 96; // the helper tag strip
    std::string script =
        "wait 2\ntap F7\nwait 2\n" // a gate across the shaft
        "mouse 32 144\ndown LMB\nwait 1\nmouse 160 146\nwait 1\nmouse 290 142\nwait 1\nup LMB\nwait 2\n"
        "tap F8\nwait 2\nclick 64 64\nwait 2\nclick 165 99\nwait 2\n" // two waypoints
        "click 496 48\nwait 2\nclick 66 62\nwait 2\n"                // connected
        "tap F9\nwait 1\nmouse " + at(1, 1) + "\ndown LMB\nwait 1\nmouse " + at(2, 1) + "\nwait 1\nup LMB\nwait 1\n"
        "tap F10\nwait 1\nclick " + std::to_string(8 + 5 * 34 + 16) + " " + std::to_string(strip_y + 40) +
        "\nwait 2\nmouse " + at(6, 4) + "\ndown LMB\nwait 1\nmouse " + at(4, 5) + "\nwait 1\nup LMB\nwait 1\n"
        "tap F11\nwait 1\nmouse " + at(8, 3) + "\ndown LMB\nwait 2\nup LMB\nwait 1\n"
        "down LCTRL\ntap S\nwait 1\nup LCTRL\nwait 1\nquit\n";
    folder.write("script.txt", script);
    expect_exit_0(run_kestran({"-headless", "-edit", "kestran", "FOUNDRY", "-inputscript", "script.txt"},
                              folder.path()),
                  "editor");
    expect_exit_0(run_kestran({"-headless", "-rebuildscripts", "kestran"}, folder.path()), "scripts");
    expect_exit_0(run_kestran({"-headless", "-rebuildtilemaps", "kestran"}, folder.path()), "tilemaps");

    std::string previous_project = project;
    STRING_copy(project, "kestran", sizeof project);
    GPL_load_global_parameter_list();
    ASSERT_TRUE(TILEMAPS_load_game_data());
    int map = -1;
    for (size_t i = 0; i < cm.size(); i++) {
        if (std::string(cm[i].name) == "FOUNDRY") map = (int)i;
    }
    ASSERT_GE(map, 0);
    const tilemap_record &m = cm[(size_t)map];
    ASSERT_EQ(m.gates.size(), 1u);
    EXPECT_EQ(m.gates[0].start_x, 2);
    EXPECT_EQ(m.gates[0].start_y, 9);
    EXPECT_EQ(m.gates[0].end_x, 18);
    EXPECT_EQ(m.gates[0].end_y, 9);
    ASSERT_EQ(m.waypoints.size(), 2u);
    EXPECT_EQ(m.waypoints[0].connection_uid.size(), 1u);
    EXPECT_EQ(m.waypoints[1].connection_uid.size(), 1u);
    auto cell = [&](int x, int y) { return (size_t)x + (size_t)m.width * (size_t)y; };
    EXPECT_EQ(m.group_marks[cell(1, 1)], 2);
    EXPECT_EQ(m.group_marks[cell(2, 1)], 8);
    EXPECT_EQ(m.helper_tag_type[cell(6, 4)], 5);
    EXPECT_EQ(m.helper_tag_x[cell(6, 4)], -2);
    EXPECT_EQ(m.helper_tag_y[cell(6, 4)], 1);
    EXPECT_EQ(m.vertex_mode, VERTEX_MODE_SIMPLE);
    ASSERT_EQ(m.simple_vertex_colours.size(), (size_t)m.width * m.height * m.layers * 3);
    TILEMAPS_destroy_all_maps();
    GPL_destroy_lists();
    STRING_copy(project, previous_project.c_str(), sizeof project);
}
