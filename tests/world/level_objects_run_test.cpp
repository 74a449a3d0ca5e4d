// The level objects of a small project through the real program and the
// world set-up a game runs: the rebuild modes and a headless run, then the
// maps from "tilemaps.dat" and from their text files give the same zones,
// spawn families, waypoint families and AI zones, and spawning from a zone
// starts every linked point once with its parameters.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "compiler/global_param_list.h"
#include "script_runtime/entities.h"
#include "script_runtime/script_file.h"
#include "script_runtime/scripting.h"
#include "script_runtime/spawning.h"
#include "shell/load_sequence.h"
#include "shell/platform.h"
#include "storage/log.h"
#include "storage/project_files.h"
#include "support/test_support.h"
#include "world/ai_nodes.h"
#include "world/ai_zones.h"
#include "world/helpertag.h"
#include "world/roomzones.h"
#include "world/spawn_points.h"
#include "world/tilegroup.h"

namespace {
const std::string language_path = std::string(KESTRAN_SOURCE_DIR) + "/game/SCRIPTLANGUAGE.TXT";
constexpr int RUNS = 151, SETTING = 152; // VAR_151 counts a script's ticks; VAR_152 comes from parameters

void expect_exit_0(const run_result &result, const char *what)
{
    EXPECT_EQ(result.exit_code, 0) << what << "\n" << result.output;
}

struct level_objects : ::testing::Test {
    scratch_folder folder;
    void SetUp() override
    {
        copy_fixture("level_objects", folder.path());
        folder.write("SCRIPTLANGUAGE.TXT", read_file(language_path));
        expect_exit_0(run_kestran({"-headless", "-rebuildscripts", "kestran"}, folder.path()), "scripts");
        expect_exit_0(run_kestran({"-headless", "-rebuildtilesets", "kestran"}, folder.path()), "tilesets");
        expect_exit_0(run_kestran({"-headless", "-rebuildtilemaps", "kestran"}, folder.path()), "tilemaps");
        PLATFORM_set_headless(true);
        strcpy(project, "kestran");
    }
    void TearDown() override
    {
        GAME_destroy_world();
        SCRIPTING_destroy_all_scripts();
        GPL_destroy_lists();
        parse_all_data = true;
    }
    // The world as a game sets it up, from the text files or the ".dat" files.
    void set_up_world(bool from_text)
    {
        GAME_destroy_world();
        GPL_destroy_lists();
        GPL_load_global_parameter_list();
        ASSERT_NE(SCRIPTING_load_script("scriptfile.tsl"), 1);
        parse_all_data = from_text;
        GAME_set_up_world();
        ASSERT_EQ(cm.size(), 1u);
    }
    int word(const char *list, const char *name) { return GPL_find_word_value(list, name); }
};

std::vector<int32_t> waypoint_uids(const tilemap_record &map)
{
    std::vector<int32_t> uids;
    for (const waypoint &node : map.waypoints) uids.push_back(node.uid);
    return uids;
}
} // namespace

TEST_F(level_objects, AGameRunSetsUpTheWorldToItsLastStep)
{
    run_result run = run_kestran({"-headless", "-debug", "-ticks", "10"}, folder.path());
    expect_exit_0(run, "game");
    std::string log = folder.read("logfile.txt");
    EXPECT_NE(log.find("Setting up localised zone lists...\n\tOK!\nGenerating AI node lookup tables...\n\tOK!\n"),
              std::string::npos)
        << log;
    EXPECT_NE(folder.read("report.txt").find("ALL TILEMAPS PEACHY!"), std::string::npos);
}

TEST_F(level_objects, TextAndDatFilesGiveTheSameLinkedWorld)
{
    for (bool from_text : {false, true}) {
        SCOPED_TRACE(from_text ? "from the text files" : "from tilemaps.dat");
        set_up_world(from_text);
        const tilemap_record &map = cm[0];
        // Waypoints 0-1-3 are one family and waypoint 2 another: the map now
        // lists 0, 1, 3, 2, and every connection points at the moved records.
        EXPECT_EQ(waypoint_uids(map), (std::vector<int32_t>{10, 11, 13, 12}));
        EXPECT_EQ(map.waypoints[0].family, 0);
        EXPECT_EQ(map.waypoints[2].family, 0);
        EXPECT_EQ(map.waypoints[3].family, 1);
        EXPECT_EQ(map.waypoints[0].connection_uid, (std::vector<int32_t>{11})); // uid 99 is gone
        EXPECT_EQ(map.waypoints[0].connection_index, (std::vector<int32_t>{1}));
        EXPECT_EQ(map.waypoints[1].connection_index, (std::vector<int32_t>{0, 2}));
        EXPECT_EQ(map.waypoints[1].connection_value, (std::vector<int32_t>{5, 6}));
        EXPECT_EQ(map.waypoints[2].connection_index, (std::vector<int32_t>{1}));

        // Zones know their pixels, their spawn points and their squares.
        EXPECT_EQ(map.zones[1].pixel_x, 320);
        EXPECT_EQ(map.zones[1].spawn_point_list, (std::vector<int32_t>{2, 3, 4}));
        EXPECT_EQ(map.zones[2].spawn_point_list, (std::vector<int32_t>{5}));
        int room = word("ZONE_TYPES", "ROOM"), arena = word("ZONE_TYPES", "ARENA");
        EXPECT_EQ(SCRIPTING_get_zone_number_of_type_at_point(0, 400, 100, room), 1);
        EXPECT_EQ(SCRIPTING_get_zone_number_of_type_at_point(0, 400, 100, arena), -1);
        EXPECT_EQ(SCRIPTING_get_zone_number_of_type_at_point(0, 400, 300, arena), 2);
        int turret = word("SPAWN_POINT_TYPES", "TURRET"), boss = word("SPAWN_POINT_TYPES", "BOSS");
        EXPECT_EQ(SPAWNPOINTS_count_spawn_points_of_type_in_zone(0, 1, boss), 3);
        EXPECT_EQ(SPAWNPOINTS_count_spawn_points_of_type_in_zone(0, 0, turret), 2);

        // Groups and helper tags keep their signed offsets through either file.
        EXPECT_EQ(TILEGROUPS_read_group_tile(0, 0, 5, 5), 9);
        int type = 0, dx = 0, dy = 0;
        ASSERT_TRUE(HELPERTAGS_get_helper_tag(0, 7, 8, 0, &type, &dx, &dy));
        EXPECT_EQ(type, 2);
        EXPECT_EQ(dx, -3);
        EXPECT_EQ(dy, 1);
        ASSERT_TRUE(HELPERTAGS_get_helper_tag(0, 12, 3, 0, &type, &dx, &dy));
        EXPECT_EQ(dx, -128);
        EXPECT_EQ(dy, 127);

        // The wall across the map has two gaps; the gate stands only over the
        // first, so the open space is one region and the gate leaks. Gating
        // the second gap too splits it in two, and both gates part the same
        // two groups.
        AIZONES_create_all_ai_zones(0, 0, false, false);
        ASSERT_FALSE(map.ai_zones.empty());
        for (const ai_zone &zone : map.ai_zones) EXPECT_EQ(zone.group, 0);
        AIZONES_check_for_leaked_gates_and_double_neighbours(0);
        EXPECT_TRUE(map.gates[0].leaked);
        AIZONES_create_gate(0, 30, 15, 32, 15);
        AIZONES_create_all_ai_zones(0, 0, false, false);
        EXPECT_EQ(map.ai_zones.front().group, 0);
        EXPECT_EQ(map.ai_zones.back().group, 1);
        AIZONES_check_for_leaked_gates_and_double_neighbours(0);
        for (const ai_gate &gate : map.gates) {
            EXPECT_FALSE(gate.leaked);
            EXPECT_TRUE(gate.double_neighbour);
            EXPECT_FALSE(gate.uneven);
            EXPECT_EQ(gate.group_a, 0);
            EXPECT_EQ(gate.group_b, 1);
        }
    }
}

TEST_F(level_objects, SpawningAZoneStartsEachLinkedPointOnceWithItsParameters)
{
    set_up_world(false);
    SCRIPTING_setup_everything();
    int controller = SCRIPTING_spawn_entity_by_name("STARTUP", 0, 0, 0, 0, 0);
    ASSERT_TRUE(SCRIPTING_valid_entity(controller));
    entity[controller][RUNS] = 0;
    int turret = word("SPAWN_POINT_TYPES", "TURRET"), boss = word("SPAWN_POINT_TYPES", "BOSS");
    frames_so_far = 100;

    // The boss's zone: the boss, then its child Part001, whose previous
    // sibling Part000 is spawned through it; the zone list's later entries
    // for the parts were spawned already and are not spawned again.
    int last = SCRIPTING_spawn_all_points_in_zone(0, 1, controller, PLACE_TAIL, boss);
    const std::vector<spawn_point> &points = cm[0].spawn_points;
    int boss_entity = points[2].spawned_entity, part0 = points[3].spawned_entity, part1 = points[4].spawned_entity;
    ASSERT_TRUE(SCRIPTING_valid_entity(boss_entity));
    ASSERT_TRUE(SCRIPTING_valid_entity(part0));
    ASSERT_TRUE(SCRIPTING_valid_entity(part1));
    EXPECT_EQ(last, boss_entity);
    EXPECT_EQ(entity[part0][ev::parent], boss_entity);
    EXPECT_EQ(entity[part1][ev::parent], boss_entity);
    EXPECT_EQ(entity[part0][ev::next_sibling], part1);
    EXPECT_EQ(entity[part1][ev::previous_sibling], part0);
    EXPECT_EQ(entity[part0][SETTING], 1);
    EXPECT_EQ(entity[part1][SETTING], 2);
    EXPECT_EQ(entity[part0][ev::x], 380);
    EXPECT_EQ(entity[part1][ev::origin_spawn_point], 4);

    // The turrets' zone: Turret000's previous sibling is Turret001.
    SCRIPTING_spawn_all_points_in_zone(0, 0, controller, PLACE_TAIL, turret);
    int turret0 = points[0].spawned_entity, turret1 = points[1].spawned_entity;
    ASSERT_TRUE(SCRIPTING_valid_entity(turret0));
    ASSERT_TRUE(SCRIPTING_valid_entity(turret1));
    EXPECT_EQ(entity[turret1][ev::next_sibling], turret0);
    EXPECT_EQ(entity[turret0][SETTING], 7);
    // A parameter naming no variable is not written anywhere.
    for (int v = 0; v < ENTITY_VARIABLES; v++) EXPECT_NE(entity[turret0][v], 9) << "variable " << v;
    SCRIPTING_confirm_entity_counts();
    EXPECT_EQ(used_entities, 6);

    // In the same tick a zone spawns nothing twice; in the next it spawns again.
    EXPECT_EQ(SCRIPTING_spawn_all_points_in_zone(0, 1, controller, PLACE_TAIL, boss), -1);
    frames_so_far++;
    EXPECT_NE(SCRIPTING_spawn_all_points_in_zone(0, 1, controller, PLACE_TAIL, boss), -1);
    SCRIPTING_confirm_entity_counts();
    EXPECT_EQ(used_entities, 9);

    // The spawned scripts run with the rest of the world.
    for (int tick = 0; tick < 2; tick++) {
        SCRIPTING_process_entities();
        frames_so_far++;
    }
    EXPECT_EQ(entity[boss_entity][RUNS], 2);
    EXPECT_EQ(entity[part0][RUNS], 2);
    EXPECT_EQ(entity[turret1][RUNS], 2);
}
