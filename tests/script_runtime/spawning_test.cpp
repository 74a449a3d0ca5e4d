/*
 * Tests the spawning functions against the shared entity pool. The fixture installs STARTUP and
 * CHAR, sets up scripting and takes one running entity as the spawner at (1000, 500) with no
 * children; tests then spawn from it and inspect the results through its child chain or the
 * processed list. Text and number rows spawn one entity per character, with the frame set to the
 * character code minus 32. Other tests cover placement in the processed list, a full pool, the
 * bound on the parameter record, spawn points held in tile maps and their zones, world reset,
 * prefab loading and saving, and the array text path.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "compiler/arrays.h"
#include "compiler/global_param_list.h"
#include "script_runtime/entities.h"
#include "script_runtime/interpreter.h"
#include "script_runtime/scripting.h"
#include "script_runtime/spawning.h"
#include "support/script_assembler.h"
#include "storage/log.h"
#include "support/test_support.h"
#include "world/roomzones.h"
#include "world/spawn_points.h"

namespace {
struct spawning : ::testing::Test {
    int spawner = -1;
    void SetUp() override
    {
        // CHAR becomes script 1, the script that almost every spawn here asks for.
        install_scripts("SCRIPT STARTUP\nEND_FRAME\nSCRIPT CHAR\nEND_FRAME\n");
        SCRIPTING_setup_everything();
        spawner = take_running_entity();
        // Clearing both links makes children() start empty, whatever the taken entity held before.
        for (int link : {ev::first_child, ev::last_child}) entity[spawner][link] = -1;
        entity[spawner][ev::x] = 1000;
        entity[spawner][ev::y] = 500;
    }
    void TearDown() override
    {
        // The tile maps created by the spawn point tests are global, so each test drops them.
        TILEMAPS_destroy_all_maps();
    }
    std::vector<int> children()
    {
        std::vector<int> list;
        // Follows first_child along next_sibling until it reaches last_child, meets an invalid
        // index or has collected 50 entries. The cap keeps a cycle in broken links from hanging
        // the test.
        for (int e = entity[spawner][ev::first_child]; SCRIPTING_valid_entity(e) && list.size() < 50;
             e = entity[e][ev::next_sibling]) {
            list.push_back(e);
            if (e == entity[spawner][ev::last_child]) break;
        }
        return list;
    }
};

spawn_point make_point(int x, int y, int type)
{
    // Builds a point of the given type running script 1, with every link at -1. spawned_entity -1
    // is what an unspawned point keeps, and spawn_pass -1 is what the pool test expects of a point
    // never reached.
    spawn_point point;
    memset(point.name, 0, sizeof point.name);
    point.x = x;
    point.y = y;
    point.uid = 0;
    point.type = type;
    point.script = 1;
    point.parent = point.first_child = point.previous_sibling = point.next_sibling = -1;
    point.spawn_pass = -1;
    point.spawned_entity = -1;
    return point;
}
} // namespace

TEST_F(spawning, ARowSkipsSpacesAndAdvancesPastThem)
{
    // The row "A C" returns 2. The space spawns nothing but still advances the position, so C
    // lands two spacings of 8 past the first entity, at 1010 + 16.
    EXPECT_EQ(SCRIPTING_spawn_entities_from_word(false, 7, "A C", spawner, 1, PLACE_TAIL, 10, 0, 8, 0, 0, -1, -1), 2);
    std::vector<int> row = children();
    ASSERT_EQ(row.size(), 2u);
    EXPECT_EQ(entity[row[0]][ev::x], 1010);
    EXPECT_EQ(entity[row[1]][ev::x], 1010 + 2 * 8);
    // Frames are character codes minus 32, so 'A' gives 33.
    EXPECT_EQ(entity[row[0]][ev::frame], 'A' - 32);
    EXPECT_EQ(entity[row[1]][ev::frame], 'C' - 32);
    // Position in the text, tag, length.
    EXPECT_EQ(entity[row[1]][ev::spawn_parameters], 2);
    // For C these are 2, then the tag 7 passed as the second argument, then 3 for the length of "A
    // C".
    EXPECT_EQ(entity[row[1]][ev::spawn_parameters + 1], 7);
    EXPECT_EQ(entity[row[1]][ev::spawn_parameters + 2], 3);
}

TEST_F(spawning, AlignedRowsStartLeftOfTheirPoint)
{
    // Four characters spaced 8 apart are spawned 100 right of the spawner. ALIGN_CENTRE moves the
    // start left by half the row width (16), ALIGN_RIGHT by the full 32, both together by 48, and
    // ALIGN_MIDDLE moves y up by 4 instead.
    struct {
        int align, first_x, first_y;
    } cases[] = {{0, 1100, 500}, {ALIGN_CENTRE, 1100 - 16, 500}, {ALIGN_RIGHT, 1100 - 32, 500},
                 {ALIGN_RIGHT | ALIGN_CENTRE, 1100 - 48, 500}, {ALIGN_MIDDLE, 1100, 500 - 4 * 2 / 2}};
    for (const auto &c : cases) {
        // SetUp runs again for each case, so the spawner's child chain holds only this case's row.
        SetUp();
        SCRIPTING_spawn_aligned_row(true, 0, "ABCD", spawner, 1, PLACE_TAIL, c.align, 100, 0, 8, 2, -1);
        std::vector<int> row = children();
        ASSERT_EQ(row.size(), 4u);
        EXPECT_EQ(entity[row[0]][ev::x], c.first_x) << c.align;
        EXPECT_EQ(entity[row[0]][ev::y], c.first_y) << c.align;
    }
}

TEST_F(spawning, NumbersAreSpelledDigitByDigit)
{
    // 42 spelled in 5 digits with leading zeros gives 00042, so the third entity shows '0' and the
    // fifth shows '2'.
    SCRIPTING_spawn_entities_from_number(0, spawner, 1, 42, 5, true, PLACE_TAIL, 0, 0, 0, 6, 0);
    std::vector<int> row = children();
    ASSERT_EQ(row.size(), 5u);
    EXPECT_EQ(entity[row[2]][ev::frame], '0' - 32);
    EXPECT_EQ(entity[row[4]][ev::frame], '2' - 32);
}

TEST_F(spawning, WithNoFreeSlotASpawnFailsCleanly)
{
    // Takes free slots until none is left.
    while (SCRIPTING_take_free_slot() >= 0) {
    }
    int before = entity[spawner][ev::last_child];
    // A failed spawn returns -1 and leaves the spawner's child links alone; script 99, beyond the
    // two installed, is refused the same way.
    EXPECT_EQ(SCRIPTING_spawn_entity(spawner, 1, 0, 0, PLACE_AFTER_SPAWNER, -1), -1);
    EXPECT_EQ(entity[spawner][ev::last_child], before);
    EXPECT_EQ(SCRIPTING_spawn_entity(spawner, 99, 0, 0, PLACE_TAIL, -1), -1);
}

TEST_F(spawning, PlacementsPutTheNewEntityWhereAsked)
{
    int other = take_running_entity();
    // Walks the processed list from first_processed_entity_in_list through list_next.
    auto order = [] {
        std::vector<int> list;
        for (int e = first_processed_entity_in_list; e != -1; e = entity[e][ev::list_next]) list.push_back(e);
        return list;
    };
    // Each placement is tried once: head goes first, before-spawner goes just ahead of the
    // spawner, tail goes to the end, and the two reference placements go on either side of other.
    int head = SCRIPTING_spawn_entity(spawner, 1, 0, 0, PLACE_HEAD, -1);
    int before = SCRIPTING_spawn_entity(spawner, 1, 0, 0, PLACE_BEFORE_SPAWNER, -1);
    int tail = SCRIPTING_spawn_entity(spawner, 1, 0, 0, PLACE_TAIL, -1);
    int before_ref = SCRIPTING_spawn_entity(spawner, 1, 0, 0, PLACE_BEFORE_REFERENCE, other);
    int after_ref = SCRIPTING_spawn_entity(spawner, 1, 0, 0, PLACE_AFTER_REFERENCE, other);
    EXPECT_EQ(order(), (std::vector<int>{head, before, spawner, before_ref, other, after_ref, tail}));
    EXPECT_EQ(entity[before_ref][ev::alive], ALIVE_NEW);
    EXPECT_EQ(global_next_entity, before_ref); // placed directly after the spawner
}

TEST_F(spawning, SpawnWithParametersIsBoundedByTheRecord)
{
    // The command is followed by 80 values, 100 to 179, which is more than the record from
    // spawn_parameters to the last entity variable can hold.
    std::string line = "SPAWN_WITH_PARAMETERS 1 0 0 3";
    for (int i = 0; i < 80; i++) line += " " + std::to_string(i + 100);
    install_scripts(line + "\nEND_FRAME\nSCRIPT CHAR\nEND_FRAME\n");
    // resume_line 0 makes the interpreter start at the first line.
    entity[spawner][ev::resume_line] = 0;
    testing::internal::CaptureStderr();
    SCRIPTING_interpret_script(spawner, -1);
    // Only 69 values fit, so the child keeps 100 to 168, and the last of them lands in variable
    // ENTITY_VARIABLES - 1.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("only 69 fit"), std::string::npos);
    int child = entity[spawner][ev::last_child];
    ASSERT_TRUE(SCRIPTING_valid_entity(child));
    EXPECT_EQ(entity[child][ev::spawn_parameters], 100); // the first value after the placement
    EXPECT_EQ(entity[child][ENTITY_VARIABLES - 1], 100 + 68);
}

TEST_F(spawning, LinkedSpawnPointsSpawnOnceEachPerTick)
{
    // Points 0 and 1 are type 5 and linked as siblings; point 2 is type 6. The second point
    // carries a parameter that sets variable 170 to 99.
    std::vector<spawn_point> points = {make_point(10, 20, 5), make_point(30, 40, 5), make_point(50, 60, 6)};
    points[0].next_sibling = 1;
    points[1].previous_sibling = 0;
    spawn_point_parameter parameter = {};
    parameter.variable = 170;
    parameter.value = 99;
    points[1].parameters.push_back(parameter);
    // TILEMAPS_create returns the new map's index into cm, which every later lookup here treats as
    // map 0.
    cm[(size_t)TILEMAPS_create(true)].spawn_points = points;
    room_zone zone = {};
    zone.type = 2;
    // One zone of type 2, 100 by 100 pixels, lists all three points.
    zone.pixel_width = zone.pixel_height = 100;
    zone.spawn_point_list = {0, 1, 2};
    cm[0].zones = {zone};
    // Only points of type 5 spawn, each at its own coordinates, and the result is the first entity
    // spawned.
    int last = SCRIPTING_spawn_all_points_in_zone(0, 0, spawner, PLACE_TAIL, 5);
    int count = 0;
    spawn_point *spawned = SPAWNPOINTS_get_list(0, &count);
    int first = spawned[0].spawned_entity, second = spawned[1].spawned_entity;
    ASSERT_TRUE(SCRIPTING_valid_entity(first));
    ASSERT_TRUE(SCRIPTING_valid_entity(second));
    EXPECT_EQ(spawned[2].spawned_entity, -1); // another type
    EXPECT_EQ(entity[first][ev::next_sibling], second);
    EXPECT_EQ(entity[second][ev::previous_sibling], first);
    EXPECT_EQ(entity[second][170], 99);
    EXPECT_EQ(entity[second][ev::x], 30);
    EXPECT_EQ(entity[second][ev::origin_spawn_point], 1);
    EXPECT_EQ(last, first);
    SCRIPTING_confirm_entity_counts();
    // The spawner plus the two spawned entities make three.
    EXPECT_EQ(used_entities, 3);
    // (50, 50) lies inside zone 0, (150, 50) lies past its width, and map 7 does not exist; each
    // miss gives -1.
    EXPECT_EQ(SCRIPTING_get_zone_number_of_type_at_point(0, 50, 50, 2), 0);
    EXPECT_EQ(SCRIPTING_get_zone_number_of_type_at_point(0, 150, 50, 2), -1);
    EXPECT_EQ(SCRIPTING_get_zone_number_of_type_at_point(7, 50, 50, 2), -1);
}

TEST_F(spawning, AParentWhoseChildIsAlsoItsNextSiblingMakesEachEntityOnce)
{
    std::vector<spawn_point> points = {make_point(10, 20, 5), make_point(30, 40, 5)};
    // Point 1 is both the first child and the next sibling of point 0. A walk over children and
    // siblings reaches it twice and must spawn it only once.
    points[0].first_child = points[0].next_sibling = 1;
    points[1].parent = points[1].previous_sibling = 0;
    spawn_point_parameter unresolved = {};
    unresolved.variable = -1; // a variable name the word list did not have
    unresolved.value = 12345;
    points[1].parameters.push_back(unresolved);
    cm[(size_t)TILEMAPS_create(true)].spawn_points = points;
    int parent = SCRIPTING_recursively_spawn_from_spawn_points(0, 0, spawner, PLACE_TAIL);
    ASSERT_TRUE(SCRIPTING_valid_entity(parent));
    int child = cm[0].spawn_points[1].spawned_entity;
    ASSERT_TRUE(SCRIPTING_valid_entity(child));
    SCRIPTING_confirm_entity_counts();
    // The spawner, the parent and the child make three, so point 1 was spawned exactly once.
    EXPECT_EQ(used_entities, 3);
    EXPECT_EQ(entity[child][ev::parent], parent);
    EXPECT_EQ(entity[parent][ev::first_child], child);
    EXPECT_EQ(entity[parent][ev::next_sibling], child);
    EXPECT_EQ(entity[child][ev::previous_sibling], parent);
    // The parameter with variable -1 is skipped, so 12345 appears in no variable.
    for (int v = 0; v < ENTITY_VARIABLES; v++) EXPECT_NE(entity[child][v], 12345) << "variable " << v;
    // Spawned again in the same tick, a point gives nothing new.
    SCRIPTING_spawn_all_points_in_zone(0, 0, spawner, PLACE_TAIL, 5);
    // Points already spawned in this pass give nothing new, so the count stays at three.
    SCRIPTING_confirm_entity_counts();
    EXPECT_EQ(used_entities, 3);
}

TEST_F(spawning, AFamilyLongerThanThePoolFillsItAndStaysLinked)
{
    // Ten thousand points, each the next sibling of the one before.
    const int count = 10000;
    std::vector<spawn_point> points((size_t)count, make_point(0, 0, 5));
    for (int i = 0; i < count; i++) {
        points[(size_t)i].next_sibling = i + 1 < count ? i + 1 : -1;
        points[(size_t)i].previous_sibling = i - 1;
    }
    cm[(size_t)TILEMAPS_create(true)].spawn_points = points;
    // The spawner holds one slot, so points 0 to MAX_ENTITIES - 2 get entities. Point MAX_ENTITIES
    // - 1 finds the pool full, and no later point is visited.
    int first = SCRIPTING_recursively_spawn_from_spawn_points(0, 0, spawner, PLACE_TAIL);
    ASSERT_TRUE(SCRIPTING_valid_entity(first));
    SCRIPTING_confirm_entity_counts();
    EXPECT_EQ(used_entities, MAX_ENTITIES);
    const std::vector<spawn_point> &spawned = cm[0].spawn_points;
    EXPECT_TRUE(SCRIPTING_valid_entity(spawned[MAX_ENTITIES - 2].spawned_entity));
    EXPECT_EQ(spawned[MAX_ENTITIES - 1].spawned_entity, -1); // the pool was full
    EXPECT_EQ(spawned[MAX_ENTITIES].spawn_pass, -1);          // never reached
    // Every consecutive pair of spawned entities must be linked both ways, up to the last one that
    // fit.
    for (int i = 0; i + 1 < MAX_ENTITIES - 1; i++) {
        int e = spawned[(size_t)i].spawned_entity, next = spawned[(size_t)i + 1].spawned_entity;
        ASSERT_EQ(entity[e][ev::next_sibling], next) << i;
        ASSERT_EQ(entity[next][ev::previous_sibling], e) << i;
    }
}

TEST_F(spawning, ResetAndSpawnRestartsTheWorldAroundOneEntity)
{
    scratch_folder folder;
    write_word_lists(folder.path(), {{"SCRIPTS", {"STARTUP", "CHAR"}, ""}});
    GPL_load_global_parameter_list();
    // Five children are spawned first so the reset has something to clear.
    for (int i = 0; i < 5; i++) SCRIPTING_spawn_entity(spawner, 1, 0, 0, PLACE_TAIL, -1);
    // The reset leaves one entity, running script 1, at the spawner's x of 1000; every other slot
    // is free.
    int e = SCRIPTING_reset_entities_and_spawn(spawner, 1);
    SCRIPTING_confirm_entity_counts();
    EXPECT_EQ(used_entities, 1);
    EXPECT_EQ(free_entities, MAX_ENTITIES - 1);
    EXPECT_EQ(entity[e][ev::script], 1);
    EXPECT_EQ(entity[e][ev::x], 1000);
    GPL_destroy_lists();
}

TEST_F(spawning, PrefabsLoadFromTextAndRoundTripThroughTheCompiledFile)
{
    scratch_folder folder;
    word_list_spec variables = numbered_variable_list();
    // PREFABS entries carry the .TXT extension, while the files themselves are written in lower
    // case under kestran/prefabs.
    write_word_lists(folder.path(), {variables,
                                     {"CONSTANT", {"ZERO", "ONE", "TWO", "THREE"}, ""},
                                     {"PREFABS", {"PLAYER", "MISSING", "NONSENSE"}, ".TXT"}});
    GPL_load_global_parameter_list();
    // Lines before #START and after #END are ignored, and "2,THREE" adds up to 5. The
    // '|'-separated line gives 2 for V171. A variable with no value and the unknown NOT_A_VARIABLE
    // are both dropped, the latter with a message.
    folder.write("kestran/prefabs/player.txt", "ignored before the start\n"
                                               "#START\n"
                                               "V170 2,THREE\n"
                                               "V171|ONE|ONE\n"
                                               "V172\n"
                                               "NOT_A_VARIABLE 5\n"
                                               "#END\n"
                                               "V173 9\n");
    std::string nonsense = "#START\n";
    // The 300 pairs are cut at PREFAB_MAX_PAIRS.
    for (int i = 0; i < 300; i++) nonsense += "V180 1\n";
    folder.write("kestran/prefabs/nonsense.txt", nonsense);
    testing::internal::CaptureStderr();
    SCRIPTING_load_prefabs();
    std::string output = testing::internal::GetCapturedStderr();
    EXPECT_NE(output.find("NOT_A_VARIABLE"), std::string::npos);
    // MISSING has no file but still counts as a prefab, with no pairs.
    ASSERT_EQ(number_of_prefabs_loaded, 3);
    EXPECT_EQ(prefab_space[0].variables, (std::vector<int32_t>{170, 171}));
    EXPECT_EQ(prefab_space[0].values, (std::vector<int32_t>{5, 2}));
    EXPECT_TRUE(prefab_space[1].variables.empty());
    EXPECT_EQ(prefab_space[2].variables.size(), (size_t)PREFAB_MAX_PAIRS);
    SCRIPTING_use_prefab(0, spawner);
    EXPECT_EQ(entity[spawner][170], 5);
    // Indices 9 and -1 lie outside the three loaded prefabs, and these calls must not crash.
    SCRIPTING_use_prefab(9, spawner);
    SCRIPTING_use_prefab(-1, spawner);

    // Saving, freeing and loading the compiled file must give back the same pairs.
    ASSERT_TRUE(SCRIPTING_save_compiled_prefabs());
    std::vector<prefab_record> saved = prefab_space;
    SCRIPTING_free_prefabs();
    ASSERT_TRUE(SCRIPTING_load_compiled_prefabs());
    ASSERT_EQ(number_of_prefabs_loaded, 3);
    EXPECT_EQ(prefab_space[0].values, saved[0].values);
    EXPECT_EQ(prefab_space[2].variables, saved[2].variables);

    // A damaged count is refused before anything is allocated.
    std::string bytes = read_file("kestran/prefabs.dat");
    int32_t huge = 0x7FFFFFFF;
    // The count in the first four bytes is overwritten with the largest int32.
    memcpy(bytes.data(), &huge, 4);
    write_file("kestran/prefabs.dat", bytes);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SCRIPTING_load_compiled_prefabs());
    testing::internal::GetCapturedStderr();
    // The refused load leaves the three prefabs from the previous load in place.
    EXPECT_EQ(number_of_prefabs_loaded, 3);
    GPL_destroy_lists();
    SCRIPTING_free_prefabs();
}

TEST_F(spawning, PrefabLinesWithValuesNoInt32HoldsOrUnknownWordsAreRefusedWithTheirLine)
{
    scratch_folder folder;
    write_word_lists(folder.path(), {numbered_variable_list(),
                                     {"CONSTANT", {"ZERO", "ONE"}, ""},
                                     {"PREFABS", {"HOSTILE"}, ".TXT"}});
    GPL_load_global_parameter_list();
    // Each bad line is refused on its own, and the rest of the file still loads.
    folder.write("kestran/prefabs/hostile.txt", "#START\n"
                                                "V170 9223372036854775807 1\n" // line 2
                                                "V171 99999999999\n"           // line 3
                                                "V172 NOT_A_CONSTANT\n"        // line 4
                                                "V173 2147483647,ONE\n"        // line 5: the sum leaves the range
                                                "V174 1.5\n"                   // line 6
                                                "V175 -2147483648\n"
                                                "V176 ONE,ONE,3\n"
                                                "V177 " + std::string(600, '7') + "\n" // line 9: too long
                                                "V178 4\n"
                                                "#END\n");
    testing::internal::CaptureStderr();
    SCRIPTING_load_prefabs();
    std::string output = testing::internal::GetCapturedStderr();
    ASSERT_EQ(number_of_prefabs_loaded, 1);
    EXPECT_EQ(prefab_space[0].variables, (std::vector<int32_t>{175, 176, 178}));
    // -2147483648 is exactly INT32_MIN and loads, and "ONE,ONE,3" adds to 5. 2147483647 plus ONE
    // overflows and is refused.
    EXPECT_EQ(prefab_space[0].values, (std::vector<int32_t>{INT32_MIN, 5, 4}));
    const char *refusals[] = {
        "line 2: '9223372036854775807' is outside the 32-bit range",
        "line 3: '99999999999' is outside the 32-bit range",
        "line 4: 'NOT_A_CONSTANT' is neither a number nor a word of the CONSTANT list",
        "line 5: 'V173' has values whose sum is outside the 32-bit range",
        "line 6: '1.5' is not a whole number",
        "line 9 is longer than 511 characters",
    };
    for (const char *refusal : refusals) {
        // Every message names the file by the list's upper case word under prefabs, with a
        // backslash separator, followed by the line number.
        EXPECT_NE(output.find(std::string("Prefab file 'prefabs\\HOSTILE.TXT' ") + refusal), std::string::npos)
            << refusal << "\n" << output;
    }
    GPL_destroy_lists();
    SCRIPTING_free_prefabs();
}

TEST_F(spawning, AFullPoolReportsRefusedSpawnsAtMostOnceASecond)
{
    while (SCRIPTING_take_free_slot() >= 0) {
    }
    int saved_frame = frames_so_far;
    // frames_so_far is global, so it is set to a known value here and restored once the output is
    // taken.
    frames_so_far = 1000000;
    testing::internal::CaptureStderr();
    // Three refusals in the same frame produce a single report.
    for (int i = 0; i < 3; i++) EXPECT_EQ(SCRIPTING_spawn_entity(spawner, 1, 0, 0, PLACE_TAIL, -1), -1);
    frames_so_far += 61;
    SCRIPTING_spawn_entity(spawner, 1, 0, 0, PLACE_TAIL, -1);
    frames_so_far += 1;
    SCRIPTING_spawn_entity(spawner, 1, 0, 0, PLACE_TAIL, -1);
    std::string output = testing::internal::GetCapturedStderr();
    frames_so_far = saved_frame;
    EXPECT_NE(output.find("ENTITY_POOL_FULL frame=1000000 refused="), std::string::npos) << output;
    // The second report, at frame 1000062, counts four refusals since the first: two more at
    // 1000000, one at 1000061, and its own. The refusal at 1000061 printed nothing.
    EXPECT_NE(output.find("ENTITY_POOL_FULL frame=1000062 refused=4 script=1"), std::string::npos) << output;
    size_t first = output.find("ENTITY_POOL_FULL");
    // Searching past the second report must find no third one.
    EXPECT_EQ(output.find("ENTITY_POOL_FULL", output.find("ENTITY_POOL_FULL", first + 1) + 1), std::string::npos)
        << output;
}

TEST_F(spawning, ATextRowFromAnArrayOfAnEntityWithoutArraysSpawnsNothing)
{
    ARRAY_forget_reported_problems(); // an earlier test may have shown the message already
    testing::internal::CaptureStderr();
    // The spawner has no arrays, so the call returns 0, prints the message and spawns no children.
    EXPECT_EQ(SCRIPTING_spawn_entities_from_text_in_array(false, 0, spawner, 1, 7, PLACE_TAIL, 0, 0, 0, 8, 0, -1), 0);
    std::string output = testing::internal::GetCapturedStderr();
    EXPECT_NE(output.find("This entity has no arrays!"), std::string::npos) << output;
    EXPECT_TRUE(children().empty());
    // Entity -5 is not valid and also gives 0.
    EXPECT_EQ(SCRIPTING_spawn_entities_from_text_in_array(false, 0, -5, 1, 7, PLACE_TAIL, 0, 0, 0, 8, 0, -1), 0);
}
