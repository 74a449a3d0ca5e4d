/*
 * Exercises spawn point creation, naming, copying, linking, parameters, flags and zone counts on
 * one 10 by 10 cell layer map built by the fixture. SetUp writes the word lists that spawn point
 * names are resolved against, loads them, and only then makes the map. TearDown clears the current
 * collision map before it destroys maps, tilesets and lists. The tests reach the map's spawn
 * points directly through cm, so they can call the SPAWNPOINTS functions and also plant or inspect
 * the fields those functions read.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "compiler/global_param_list.h"
#include "support/test_support.h"
#include "world/collision_maps.h"
#include "world/roomzones.h"
#include "world/spawn_points.h"
#include "world/tilemaps.h"
#include "world/tilesets.h"
#include "world/world_test_support.h"

namespace {
struct spawn_points : ::testing::Test {
    scratch_folder folder;
    int map = -1;
    void SetUp() override
    {
        // The order of each list fixes the indexes the tests expect: BOSS resolves to type 1 and
        // the sprite GUARDS resolves to 1.
        write_word_lists(folder.path(), {numbered_variable_list(),
                                         {"SCRIPTS", {"STARTUP", "GUARD"}, ""},
                                         {"SPAWN_POINT_TYPES", {"NORMAL", "BOSS"}, ""},
                                         {"SPRITES", {"FONT", "GUARDS"}, ".PNG"}});
        GPL_load_global_parameter_list();
        map = make_layer_map(std::vector<std::string>(10, std::string(10, '.')));
    }
    void TearDown() override
    {
        WORLDCOLL_set_collision_map(-1);
        TILEMAPS_destroy_all_maps();
        TILESETS_destroy_all_tilesets();
        GPL_destroy_lists();
    }
    // Looked up through cm on every call, so callers always get the vector of the fixture's map as
    // it stands now.
    std::vector<spawn_point> &points() { return cm[(size_t)map].spawn_points; }
    std::vector<std::string> names()
    {
        std::vector<std::string> list;
        for (const spawn_point &p : points()) list.push_back(p.name);
        return list;
    }
};
} // namespace

TEST_F(spawn_points, FreeNamesDropTrailingDigitsAndCountFromZero)
{
    // Each create drops the trailing 12 and takes the lowest free three-digit number, which gives
    // 000, 001 and 002.
    for (int i = 0; i < 3; i++) SPAWNPOINTS_create_spawn_point(map, 0, 0, "GUARD12", 16);
    EXPECT_EQ(names(), (std::vector<std::string>{"GUARD000", "GUARD001", "GUARD002"}));
    // A freed name is used again.
    SPAWNPOINTS_delete_particular_spawn_point(map, 1);
    // The new point is added at the back of the vector, but it takes the gap at 001 rather than
    // 003.
    SPAWNPOINTS_create_spawn_point(map, 0, 0, "GUARD", 16);
    EXPECT_EQ(names().back(), "GUARD001");
    char name[WORLD_NAME_SIZE];
    // A base made only of digits is left empty, so the name is the counter alone.
    SPAWNPOINTS_get_free_spawn_point_name(map, name, sizeof name, "12");
    EXPECT_STREQ(name, "000");
    // Past 999 the number takes four digits.
    for (int i = 0; i < 1000; i++) {
        spawn_point point;
        snprintf(point.name, sizeof point.name, "X%03d", i);
        // Names are pushed directly instead of through create, to fill X000 to X999 cheaply. With
        // every three-digit number taken, the counter grows to 1000.
        points().push_back(point);
    }
    SPAWNPOINTS_get_free_spawn_point_name(map, name, sizeof name, "X5");
    EXPECT_STREQ(name, "X1000");
}

TEST_F(spawn_points, GeneratedNamesAlwaysFitTheirField)
{
    // The base is 70 letters plus a digit. The digit is dropped and the base is cut to 60
    // characters so the three-digit counter fits after it.
    std::string base(70, 'A');
    int first = SPAWNPOINTS_create_spawn_point(map, 0, 0, (base + "7").c_str(), 16);
    // Feeding the first generated name back drops its 000 and lands on the same 60-letter base, so
    // the second point gets 001.
    int second = SPAWNPOINTS_create_spawn_point(map, 0, 0, points()[(size_t)first].name, 16);
    EXPECT_EQ(std::string(points()[(size_t)first].name), std::string(60, 'A') + "000");
    EXPECT_EQ(std::string(points()[(size_t)second].name), std::string(60, 'A') + "001");
    char small[8];
    // With an 8-byte buffer, LONGNAME is cut to 4 letters: 4 letters, 3 digits and the terminator
    // make 8.
    SPAWNPOINTS_get_free_spawn_point_name(map, small, sizeof small, "LONGNAME12");
    EXPECT_STREQ(small, "LONG000");
}

TEST_F(spawn_points, NewPointsAreClampedToTheMapAndUnlinked)
{
    // The uid comes from this per-map counter, and create then advances it by one.
    cm[(size_t)map].next_spawn_point_uid = 40;
    // x -5 clamps to 0 and y 9999 clamps to 160, which is 10 cells of 16 pixels.
    int p = SPAWNPOINTS_create_spawn_point(map, -5, 9999, "SPAWN_POINT_", 16);
    ASSERT_EQ(p, 0);
    const spawn_point &point = points()[0];
    EXPECT_EQ(point.x, 0);
    EXPECT_EQ(point.y, 160);
    EXPECT_EQ(point.uid, 40);
    EXPECT_EQ(cm[(size_t)map].next_spawn_point_uid, 41);
    EXPECT_STREQ(point.type_name, "UNSET");
    EXPECT_STREQ(point.script_name, "UNSET");
    EXPECT_EQ(point.type, -1);
    EXPECT_EQ(point.parent_uid, -1);
    EXPECT_EQ(point.next_sibling_uid, -1);
    EXPECT_EQ(point.flag, 0);
    // Map 3 does not exist in this fixture, so create refuses it with -1.
    EXPECT_EQ(SPAWNPOINTS_create_spawn_point(3, 0, 0, "X", 16), -1);
    EXPECT_EQ(SPAWNPOINTS_get_free_spawn_point_uid(map), 41);
}

TEST_F(spawn_points, CopiesTakeTypeScriptAndParametersButNotLinks)
{
    int p = SPAWNPOINTS_create_spawn_point(map, 50, 60, "GUARD", 16);
    spawn_point &original = points()[(size_t)p];
    strcpy(original.type_name, "BOSS");
    strcpy(original.script_name, "GUARD");
    original.parent_uid = 99;
    SPAWNPOINTS_add_spawn_point_param(map, p, "V150", "NUMBER", "7");
    // Links are confirmed after the names are set, so BOSS resolves to type 1 before any copy is
    // made. Each copy is expected to carry that resolved type.
    SPAWNPOINTS_confirm_spawn_point_links(map, p);
    struct copy_case {
        int direction, x, y;
    };
    // Direction -1 copies in place. Directions 0 to 3 move the copy 4 pixels up, right, down and
    // left from (50, 60).
    for (const copy_case &c : {copy_case{-1, 50, 60}, copy_case{0, 50, 56}, copy_case{1, 54, 60},
                               copy_case{2, 50, 64}, copy_case{3, 46, 60}}) {
        int copy = SPAWNPOINTS_copy_spawn_point_in_direction(map, p, c.direction, 16);
        ASSERT_GE(copy, 0);
        const spawn_point &made = points()[(size_t)copy];
        EXPECT_EQ(made.x, c.x) << c.direction;
        EXPECT_EQ(made.y, c.y) << c.direction;
        EXPECT_STREQ(made.script_name, "GUARD");
        EXPECT_EQ(made.type, 1);
        EXPECT_EQ(made.parent_uid, -1);
        ASSERT_EQ(made.parameters.size(), 1u);
        EXPECT_EQ(made.parameters[0].value, 7);
        EXPECT_NE(made.uid, points()[(size_t)p].uid);
    }
    // The original took GUARD000, and each of the five copies took the next free number.
    EXPECT_EQ(names(), (std::vector<std::string>{"GUARD000", "GUARD001", "GUARD002", "GUARD003", "GUARD004",
                                                 "GUARD005"}));
    // Index 17 is past the six points, so the copy fails.
    EXPECT_EQ(SPAWNPOINTS_copy_spawn_point(map, 17, 16), -1);
}

TEST_F(spawn_points, LinksAreRebuiltFromUidsWithoutLoopsOrDoubles)
{
    // Five points at x 0 to 40, all named from the base P, each with a fresh uid.
    for (int i = 0; i < 5; i++) SPAWNPOINTS_create_spawn_point(map, i * 10, 0, "P", 16);
    std::vector<spawn_point> &p = points();
    p[1].parent_uid = p[0].uid;
    p[2].next_sibling_uid = p[3].uid; // two points name the same next sibling:
    p[4].next_sibling_uid = p[3].uid; // only the first keeps it
    p[0].parent_uid = p[0].uid;       // its own parent
    // Rebuilding turns uid fields into vector indexes in both directions (parent and first child,
    // next and previous sibling). It clears any uid that would make a point its own parent or give
    // two points the same next sibling.
    SPAWNPOINTS_confirm_all_links();
    EXPECT_EQ(p[1].parent, 0);
    EXPECT_EQ(p[0].first_child, 1);
    EXPECT_EQ(p[0].parent_uid, -1);
    EXPECT_EQ(p[0].parent, -1);
    EXPECT_EQ(p[2].next_sibling, 3);
    EXPECT_EQ(p[3].previous_sibling, 2);
    EXPECT_EQ(p[4].next_sibling_uid, -1);
    EXPECT_EQ(p[4].next_sibling, -1);

    // Parents of each other: each is checked against the links as they were
    // found, so both lose their parent.
    p[0].parent_uid = p[1].uid;
    SPAWNPOINTS_confirm_all_links();
    EXPECT_EQ(p[1].parent_uid, -1);
    EXPECT_EQ(p[0].parent_uid, -1);
    EXPECT_EQ(p[1].parent, -1);
    EXPECT_EQ(p[0].first_child, -1);

    // A point whose parent is deleted has no parent after linking; indexes follow the move.
    p[0].parent_uid = p[1].uid;
    // Deleting index 1 relinks the rest. Old points 2 to 4 move down one, so the sibling pair 2
    // and 3 becomes 1 and 2. p stays valid because it refers to the vector itself.
    SPAWNPOINTS_delete_particular_spawn_point(map, 1);
    EXPECT_EQ(p[0].parent_uid, -1);
    EXPECT_EQ(p[0].parent, -1);
    EXPECT_EQ(p[1].next_sibling, 2);
    EXPECT_EQ(p[2].previous_sibling, 1);
}

TEST_F(spawn_points, ParametersResolveAndPointsWithAPictureAreFound)
{
    int p = SPAWNPOINTS_create_spawn_point(map, 0, 0, "P", 16);
    // Returns 0 when the variable name resolves (V150 becomes variable 150), 1 when it does not,
    // and -1 when the point index is bad.
    EXPECT_EQ(SPAWNPOINTS_add_spawn_point_param(map, p, "V150", "NUMBER", "-3"), 0);
    EXPECT_EQ(SPAWNPOINTS_add_spawn_point_param(map, p, "NOT_A_VARIABLE", "NUMBER", "5"), 1);
    EXPECT_EQ(SPAWNPOINTS_add_spawn_point_param(map, 4, "V150", "NUMBER", "1"), -1);
    const std::vector<parameter_record> &parameters = points()[(size_t)p].parameters;
    EXPECT_EQ(parameters[0].variable, 150);
    EXPECT_EQ(parameters[0].value, -3);
    EXPECT_EQ(parameters[1].variable, -1);
    int sprite = 0, frame = 0;
    // There is no SPRITE or BASE_FRAME parameter yet, so the point has no picture.
    EXPECT_FALSE(SPAWNPOINTS_check_for_visual_params(map, p, &sprite, &frame));
    SPAWNPOINTS_add_spawn_point_param(map, p, "SPRITE", "SPRITES", "GUARDS");
    SPAWNPOINTS_add_spawn_point_param(map, p, "BASE_FRAME", "NUMBER", "4");
    // With both present, the sprite resolves GUARDS to index 1 in SPRITES and the frame resolves
    // to 4.
    EXPECT_TRUE(SPAWNPOINTS_check_for_visual_params(map, p, &sprite, &frame));
    EXPECT_EQ(sprite, 1);
    EXPECT_EQ(frame, 4);
    points()[(size_t)p].parameters.back().value = -1; // no base frame
    EXPECT_FALSE(SPAWNPOINTS_check_for_visual_params(map, p, &sprite, &frame));
    SPAWNPOINTS_destroy_spawn_point_params(map, p);
    EXPECT_TRUE(points()[(size_t)p].parameters.empty());
}

TEST_F(spawn_points, NamesFlagsAndZoneCounts)
{
    int a = SPAWNPOINTS_create_spawn_point(map, 8, 8, "GUARD", 16);
    int b = SPAWNPOINTS_create_spawn_point(map, 24, 8, "GUARD", 16);
    // The check skips the point it is asked about, so GUARD000 counts as a duplicate for b but not
    // for its owner a.
    EXPECT_TRUE(SPAWNPOINTS_check_for_duplicate_name(map, b, "GUARD000"));
    EXPECT_FALSE(SPAWNPOINTS_check_for_duplicate_name(map, a, "GUARD000"));
    // The point is renamed by its old name, and the other point keeps GUARD001.
    SPAWNPOINTS_register_spawn_point_name_change(map, "GUARD000", "CAPTAIN");
    EXPECT_EQ(names(), (std::vector<std::string>{"CAPTAIN", "GUARD001"}));

    SPAWNPOINTS_set_spawn_point_flag(a, 5); // no current collision map: nothing
    EXPECT_EQ(points()[(size_t)a].flag, 0);
    WORLDCOLL_set_collision_map(map);
    // Once the map is the current collision map, flags are set on its points by index. Index 7 is
    // out of range and changes nothing.
    SPAWNPOINTS_set_spawn_point_flag(b, 5);
    SPAWNPOINTS_set_spawn_point_flag(7, 5);
    EXPECT_EQ(points()[(size_t)b].flag, 5);

    points()[(size_t)a].type = 1;
    points()[(size_t)b].type = 1;
    // Both points lie inside this zone. Counting type 1 gives 2 and type 0 gives 0, and zone 4,
    // which does not exist, gives 0.
    int zone = ROOMZONES_create_zone(map, 0, 0, 2, 2, 0);
    EXPECT_EQ(SPAWNPOINTS_count_spawn_points_of_type_in_zone(map, zone, 1), 2);
    EXPECT_EQ(SPAWNPOINTS_count_spawn_points_of_type_in_zone(map, zone, 0), 0);
    EXPECT_EQ(SPAWNPOINTS_count_spawn_points_of_type_in_zone(map, 4, 1), 0);
}
