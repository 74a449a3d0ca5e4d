/*
 * Tests the save-game layer round trip. Flags, entities with their arrays, spawn-point flags and
 * zone flags are selected into save_data, written through a temporary file to a checksummed text
 * file, and read back into a fresh game. SetUp installs word lists and scripts in a scratch
 * folder, so script, flag and constant names resolve to the indexes of the enums below; TearDown
 * resets save data, maps, scripts and lists. make_entity gives every variable its own value, so
 * any slot lost or shifted by a round trip fails a comparison. Loading takes two steps: the file
 * fills save_data.loaded_entities, and then live entities are spawned or restored from those
 * records by tag.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "compiler/arrays.h"
#include "compiler/global_param_list.h"
#include "geometry/math_stuff.h"
#include "script_runtime/entities.h"
#include "script_runtime/savegame_entities.h"
#include "script_runtime/script_file.h"
#include "script_runtime/scripting.h"
#include "storage/savegame.h"
#include "support/script_assembler.h"
#include "support/test_support.h"
#include "world/level_flag_blocks.h"
#include "world/roomzones.h"
#include "world/spawn_points.h"

namespace {
// The order must match the SCRIPTS word list written in SetUp and the script order in
// install_scripts, because make_entity stores these values in ev::script and scr_lookup is indexed
// by them.
enum script_number {
    STARTUP,
    MAIN_GAME_CONTROLLER,
    GENERIC_LEVEL_ENEMY,
    OTHER,
    SAVE_LOAD_SPINNER,
    SOLID_DIAMOND_OVERLAY
};
// Indexes into flag_array, in the order of the FLAG word list, so LIVES is 0 and
// SAVE_LOAD_SPINNER_ENTITY_ID is 4.
enum flag_number { LIVES, SCORE, RANDOMISE_SEED, PLAYER_ON_LEVEL_NUMBER, SAVE_LOAD_SPINNER_ENTITY_ID };
constexpr int MARK = 150;   // a plain variable the tests select entities by
constexpr int COUNTER = 151; // counts the spinner's steps

// Uses the numbered variable names, except that slot ev::alive is written to the word list under
// the name ALIVE.
word_list_spec variables_with_alive()
{
    word_list_spec list = numbered_variable_list();
    list.words[ev::alive] = "ALIVE";
    return list;
}

struct save_games : ::testing::Test {
    scratch_folder folder;
    void SetUp() override
    {
        // The lists must be on disk before GPL_load_global_parameter_list reads them, and the
        // scripts must be installed before SCRIPTING_setup_everything runs.
        write_word_lists(
            folder.path(),
            {{"SCRIPTS",
              {"STARTUP", "MAIN_GAME_CONTROLLER", "GENERIC_LEVEL_ENEMY", "OTHER", "SAVE_LOAD_SPINNER",
               "SOLID_DIAMOND_OVERLAY"},
              ""},
             variables_with_alive(),
             {"FLAG",
              {"LIVES", "SCORE", "RANDOMISE_SEED", "PLAYER_ON_LEVEL_NUMBER", "SAVE_LOAD_SPINNER_ENTITY_ID"},
              ""},
             {"CONSTANT", {"NOTHING", "ENT_TYPE_SLEPT_IN_LEVEL_TRANSITION", "ENEMY_TYPE_SOLID_DIAMONDS"}, ""}});
        GPL_load_global_parameter_list();
        // MAIN_GAME_CONTROLLER has RESTART_MAIN_LOOP one line after its first line, which
        // TheMainControllerRestartsAtItsLabel registers. SAVE_LOAD_SPINNER adds 1 to COUNTER
        // (variable 151) on each run, so the spinner test can count how many times the script was
        // stepped.
        install_scripts("SCRIPT STARTUP\nEND_FRAME\n"
                        "SCRIPT MAIN_GAME_CONTROLLER\nEND_FRAME\nlabel RESTART_MAIN_LOOP:\nEND_FRAME\n"
                        "SCRIPT GENERIC_LEVEL_ENEMY\nEND_FRAME\n"
                        "SCRIPT OTHER\nEND_FRAME\n"
                        "SCRIPT SAVE_LOAD_SPINNER\nspin> LET $151 0 $151 op:1 1\nEND_FRAME\n"
                        "SCRIPT SOLID_DIAMOND_OVERLAY\nEND_FRAME\n");
        SCRIPTING_setup_everything();
        // flag_array is global, so it is zeroed here to keep one test's flags out of the next.
        for (int f = 0; f < flag_count; f++) flag_array[f] = 0;
        SCRIPTING_reset_save_data();
    }
    void TearDown() override
    {
        // Clears any selections or loaded records the test left, then rebuilds the world before cm
        // (filled by the spawn-point test) and the scripts are dropped.
        SCRIPTING_reset_save_data();
        SCRIPTING_setup_everything();
        cm.clear();
        SCRIPTING_destroy_all_scripts();
        GPL_destroy_lists();
    }

    // A live entity whose every saved variable holds a value of its own.
    int make_entity(int seed, int script = OTHER)
    {
        // The entity is appended to the processing list so that live_entities, the matching saves
        // and the spawns can find it.
        int e = SCRIPTING_take_free_slot();
        SCRIPTING_append_to_processing_list(e);
        // Slot s gets seed * 1000 + s, for example 2030 for seed 2 and slot 30, so no two entities
        // or slots share a value.
        for (int slot = ev::alive; slot < ENTITY_VARIABLES; slot++) entity[e][slot] = seed * 1000 + slot;
        // These slots are set to -1 instead of the pattern.
        // AGenericEnemySavesOnlyTheVariablesItChanged expects 2, 7, 80, 222 and 266 never to be
        // output, and expect_same_variables skips 80, 222 and 266.
        for (int slot : {2, 3, 4, 5, 6, 7, 80, 222, 266}) entity[e][slot] = -1;
        entity[e][ev::alive] = ALIVE_RUNNING;
        entity[e][ev::script] = script;
        entity[e][ev::type_flags] = 0;
        entity[e][ev::wake_line] = -1;
        // Each test entity carries 77 in MARK, so a matching call with comparison 2 and value 77
        // selects it.
        entity[e][MARK] = 77;
        return e;
    }
    std::vector<int> live_entities()
    {
        std::vector<int> list;
        // Follows list_next from the list head. The cap of 100 makes a cyclic list end the walk
        // instead of hanging the test.
        for (int e = first_processed_entity_in_list; e >= 0 && list.size() < 100; e = entity[e][ev::list_next]) {
            list.push_back(e);
        }
        return list;
    }
};

// Every saved variable of the copy matches the original; the links are checked apart.
void expect_same_variables(int original_values[ENTITY_VARIABLES], int copy)
{
    for (int slot = ev::alive; slot < ENTITY_VARIABLES; slot++) {
        // These slots are not compared. The test checks the link slots it sets one by one through
        // their ev:: names.
        if (slot == 80 || slot == 222 || slot == 266) continue;
        EXPECT_EQ(entity[copy][slot], original_values[slot]) << "slot " << slot;
    }
}
} // namespace

TEST_F(save_games, ASaveWithNothingSelectedIsTheHeaderAndTheCheckLine)
{
    ASSERT_TRUE(SCRIPTING_output_save_data_to_named_file("empty.sav"));
    std::string text = folder.read("empty.sav");
    // rfind with position 0 can only match at the start, so this checks that the text begins with
    // the header.
    ASSERT_EQ(text.rfind("#SAVE_DATA (ID = ", 0), 0u) << text;
    size_t header_end = text.find(")\n\n");
    ASSERT_NE(header_end, std::string::npos);
    // 17 is the length of "#SAVE_DATA (ID = ", so the substring is the ID digits alone, and the
    // two checks below require exactly six digits.
    int id = std::stoi(text.substr(17, header_end - 17));
    EXPECT_GE(id, 100000);
    EXPECT_LE(id, 999999);
    EXPECT_EQ(text.substr(header_end + 3, 22), "#SAVE FILE CHECKSUM = ");
    // The file ends after the header ")\n\n" (3 bytes), the 22-byte check label, 8 checksum
    // characters and one line feed. With nothing selected, nothing may lie between them.
    EXPECT_EQ(text.size(), header_end + 3 + 22 + 8 + 1);
    // A successful save must leave no temporary file behind.
    EXPECT_FALSE(folder.exists("empty.sav.tmp"));
}

TEST_F(save_games, SelectedFlagsAndEntitiesComeBackWithArraysAndRelinkedReferences)
{
    // Saved in either order, two entities that name each other are relinked.
    for (bool child_first : {false, true}) {
        // Each pass starts from an empty world, so slots and arrays from the first order do not
        // leak into the second.
        SCRIPTING_setup_everything();
        int parent = make_entity(1), child = make_entity(2), outsider = make_entity(3);
        entity[child][ev::parent] = parent;
        entity[parent][ev::first_child] = entity[parent][ev::last_child] = child;
        entity[child][ev::next_sibling] = outsider; // not saved: comes back as -1
        entity[parent][ev::last_collider] = parent;  // a reference to itself
        // Array id 9 of 10 * 5 * 4 = 200 values, which the values vector below fills exactly.
        ASSERT_GE(ARRAY_create_array(child, 9, 10, 5, 4), 0);
        std::vector<int32_t> values(200);
        // Distinct values of varied size, for example -7 for i = 0 and 999996 for i = 1, so that a
        // misplaced or truncated element fails the comparison.
        for (int i = 0; i < 200; i++) values[(size_t)i] = i * 1000003 - 7;
        ARRAY_fill_array_values(child, 0, values.data(), 200);
        // A second array with the same id must come back as a separate entry (arrays[1]), not
        // merge with the first.
        ASSERT_GE(ARRAY_create_array(child, 9, 1, 1, 1), 0); // a second array with the same id
        const int32_t five = 5;
        ARRAY_fill_array_values(child, 1, &five, 1);
        flag_array[LIVES] = 3;
        flag_array[SCORE] = 123456;
        flag_array[PLAYER_ON_LEVEL_NUMBER] = 8;
        int parent_values[ENTITY_VARIABLES], child_values[ENTITY_VARIABLES];
        // Copies taken before saving, because the comparison runs after a reset has wiped the
        // table.
        memcpy(parent_values, entity[parent], sizeof parent_values);
        memcpy(child_values, entity[child], sizeof child_values);

        // Only LIVES and SCORE are selected. PLAYER_ON_LEVEL_NUMBER is set but left out, to show
        // that unselected flags are not written.
        SCRIPTING_save_flag(LIVES);
        SCRIPTING_save_flag(SCORE);
        if (child_first) {
            SCRIPTING_save_entity(child, 20);
            SCRIPTING_save_entity(parent, 10);
        } else {
            SCRIPTING_save_entity(parent, 10);
            SCRIPTING_save_entity(child, 20);
        }
        ASSERT_TRUE(SCRIPTING_output_save_data_to_named_file("game.sav"));
        std::string text = folder.read("game.sav");
        EXPECT_NE(text.find("#START_OF_FLAG_DATA\n\tGLOBAL_FLAG_NAME = 'LIVES' GLOBAL_FLAG_VALUE = 3\n"
                            "\tGLOBAL_FLAG_NAME = 'SCORE' GLOBAL_FLAG_VALUE = 123456\n#END_OF_DATA\n\n"),
                  std::string::npos)
            << text;
        // A reference to a saved entity is written as that entity's tag (10 is the parent's), and
        // the reference to outsider, which is not saved, as -1.
        EXPECT_NE(text.find("\t\t\t#ENTITY_REFERENCE 'V3' = 10\n"), std::string::npos);
        EXPECT_NE(text.find("\t\t\t#ENTITY_REFERENCE 'V7' = -1\n"), std::string::npos);
        EXPECT_NE(text.find("\t\t\t#ARRAY_SIZE = 10 * 5 * 4\n"), std::string::npos);

        // A new game: nothing of the old one is left.
        SCRIPTING_setup_everything();
        // Setting every flag to -5 shows which flags the load writes and which it leaves alone.
        for (int f = 0; f < flag_count; f++) flag_array[f] = -5;
        ASSERT_TRUE(SCRIPTING_load_named_save_file("game.sav"));
        EXPECT_EQ(flag_array[LIVES], 3);
        EXPECT_EQ(flag_array[SCORE], 123456);
        EXPECT_EQ(flag_array[PLAYER_ON_LEVEL_NUMBER], -5); // not selected
        ASSERT_EQ(save_data.loaded_entities.size(), 2u);

        // The spawn uses the same MARK == 77 selection as make_entity, and both saved records
        // match.
        EXPECT_EQ(SAVEGAME_spawn_matching_loaded_entities(MARK, 2, 77), 2);
        int new_parent = -1, new_child = -1;
        for (int e : live_entities()) {
            // New slot numbers can differ from the saved ones, so each restored entity is found by
            // its saved tag.
            if (SAVEGAME_find_saved_tag_for_live_entity(e) == 10) new_parent = e;
            if (SAVEGAME_find_saved_tag_for_live_entity(e) == 20) new_child = e;
        }
        ASSERT_GE(new_parent, 0);
        ASSERT_GE(new_child, 0);
        expect_same_variables(parent_values, new_parent);
        expect_same_variables(child_values, new_child);
        // Links must point at the new slots in both save orders, so references are resolved even
        // when the target record comes later in the file.
        EXPECT_EQ(entity[new_child][ev::parent], new_parent) << child_first;
        EXPECT_EQ(entity[new_parent][ev::first_child], new_child) << child_first;
        EXPECT_EQ(entity[new_parent][ev::last_child], new_child);
        EXPECT_EQ(entity[new_parent][ev::last_collider], new_parent);
        EXPECT_EQ(entity[new_child][ev::next_sibling], -1);
        // ev::id is set to the new slot, not the saved one.
        EXPECT_EQ(entity[new_child][ev::id], new_child);
        EXPECT_TRUE(SAVEGAME_entity_was_restored(new_child));

        const std::vector<entity_array> &arrays = ARRAY_get_entity_arrays(new_child);
        ASSERT_EQ(arrays.size(), 2u);
        EXPECT_EQ(arrays[0].size_x, 10);
        EXPECT_EQ(arrays[0].size_y, 5);
        EXPECT_EQ(arrays[0].size_z, 4);
        EXPECT_EQ(arrays[0].values, values);
        EXPECT_EQ(arrays[1].values, std::vector<int32_t>{5});
        EXPECT_TRUE(ARRAY_get_entity_arrays(new_parent).empty());
    }
}

TEST_F(save_games, RestoringByTagRelinksToWhatIsMappedSoFar)
{
    int parent = make_entity(1), child = make_entity(2);
    entity[child][ev::parent] = parent;
    entity[parent][ev::first_child] = child;
    SCRIPTING_save_entity(parent, 10);
    SCRIPTING_save_entity(child, 20);
    ASSERT_TRUE(SCRIPTING_output_save_data_to_named_file("game.sav"));
    SCRIPTING_setup_everything();
    ASSERT_TRUE(SCRIPTING_load_named_save_file("game.sav"));
    int a = make_entity(5), b = make_entity(6);
    // Restoring into existing entities resolves each reference only against tags restored so far.
    // When a is restored, tag 20 has no entity yet, so first_child stays -1; b, restored second,
    // does find a as its parent.
    EXPECT_EQ(SAVEGAME_restore_entity_from_loaded_tag(a, 10), 1);
    EXPECT_EQ(entity[a][ev::first_child], -1); // tag 20 is not restored yet
    EXPECT_EQ(SAVEGAME_restore_entity_from_loaded_tag(b, 20), 1);
    EXPECT_EQ(entity[b][ev::parent], a);
    EXPECT_EQ(entity[a][MARK], 77);
    EXPECT_EQ(SAVEGAME_find_saved_tag_for_live_entity(b), 20);
    // The lookup returns the record's index in loaded_entities (tag 20 was saved second, so 1), or
    // -1 for an unknown tag.
    EXPECT_EQ(SAVEGAME_find_loaded_entity_by_tag(20), 1);
    EXPECT_EQ(SAVEGAME_find_loaded_entity_by_tag(30), -1);
    // An unknown tag and the entity numbers 4096 and -1 are all refused with 0.
    EXPECT_EQ(SAVEGAME_restore_entity_from_loaded_tag(b, 30), 0);
    EXPECT_EQ(SAVEGAME_restore_entity_from_loaded_tag(4096, 10), 0);
    EXPECT_EQ(SAVEGAME_restore_entity_from_loaded_tag(-1, 10), 0);
}

TEST_F(save_games, ADamagedFileIsRefusedAndChangesNothing)
{
    int e = make_entity(1);
    flag_array[LIVES] = 3;
    SCRIPTING_save_flag(LIVES);
    SCRIPTING_save_entity(e, 10);
    ASSERT_TRUE(SCRIPTING_output_save_data_to_named_file("game.sav"));
    std::string good = folder.read("game.sav");
    size_t check = good.rfind("#SAVE FILE CHECKSUM = ");
    // 20 is the length of "GLOBAL_FLAG_VALUE = ", so value indexes the digit 3, which becomes 4
    // below.
    size_t value = good.find("GLOBAL_FLAG_VALUE = 3") + 20;
    std::string changed = good;
    changed[value] = '4';
    std::string spaced = good;
    spaced.insert(good.find("#END_OF_DATA"), " "); // white space counts too
    // The checksum covers every byte before the check line, and the file must end exactly with
    // that line and its line feed. So a single changed byte, added white space, a cut anywhere or
    // a trailing line each make the load fail.
    const std::vector<std::pair<const char *, std::string>> damaged = {
        {"a value changed", changed},
        {"white space added", spaced},
        {"truncated", good.substr(0, good.size() / 2)},
        {"cut inside the check line", good.substr(0, good.size() - 3)},
        {"without its last line feed", good.substr(0, good.size() - 1)},
        {"without its check line", good.substr(0, check)},
        {"with a line after the check line", good + "#START_OF_FLAG_DATA\n"},
        {"empty", ""},
    };
    for (const auto &[what, text] : damaged) {
        folder.write("damaged.sav", text);
        // LIVES is set to 9 and a dummy record is planted before each try. A refused load must
        // leave the flag at 9 and must still clear the records.
        flag_array[LIVES] = 9;
        save_data.loaded_entities.assign(1, savegame_loaded_entity{});
        EXPECT_FALSE(SCRIPTING_load_named_save_file("damaged.sav")) << what;
        EXPECT_EQ(flag_array[LIVES], 9) << what;
        EXPECT_TRUE(save_data.loaded_entities.empty()) << what;
    }
    EXPECT_FALSE(SCRIPTING_load_named_save_file("missing.sav"));
    // The undamaged file still loads after all the refusals.
    EXPECT_TRUE(SCRIPTING_load_named_save_file("game.sav"));
    EXPECT_EQ(flag_array[LIVES], 3);
}

TEST_F(save_games, AFailedSaveKeepsThePreviousSave)
{
    int e = make_entity(1);
    SCRIPTING_save_entity(e, 10);
    ASSERT_TRUE(SCRIPTING_output_save_data_to_named_file("game.sav"));
    std::string before = folder.read("game.sav");

    // The disk is full: every write of the new save fails.
    std::filesystem::create_symlink("/dev/full", folder.path() + "/game.sav.tmp");
    SCRIPTING_save_entity(e, 10);
    // MARK is changed so that a new save landing on game.sav would differ from the old one.
    entity[e][MARK] = 1;
    EXPECT_FALSE(SCRIPTING_output_save_data_to_named_file("game.sav"));
    EXPECT_EQ(folder.read("game.sav"), before);
    EXPECT_FALSE(std::filesystem::is_symlink(folder.path() + "/game.sav.tmp"));

    // The temporary file cannot be made at all.
    std::filesystem::create_directory(folder.path() + "/game.sav.tmp");
    std::filesystem::create_directory(folder.path() + "/game.sav.tmp/x");
    SCRIPTING_save_entity(e, 10);
    EXPECT_FALSE(SCRIPTING_output_save_data_to_named_file("game.sav"));
    EXPECT_EQ(folder.read("game.sav"), before);
    // The earlier save, with its one entity, is still readable after both failures.
    EXPECT_TRUE(SCRIPTING_load_named_save_file("game.sav"));
    ASSERT_EQ(save_data.loaded_entities.size(), 1u);
}

TEST_F(save_games, SaveNamesCannotLeaveTheWorkingDirectory)
{
    std::filesystem::create_directory(folder.path() + "/inner");
    // The working directory moves into inner, so "../outside.sav" would land in the scratch
    // folder, where the check below looks for it.
    std::filesystem::current_path(folder.path() + "/inner");
    // Parent paths in both separator styles and an absolute path are refused for saving and for
    // loading alike.
    for (const char *name : {"../outside.sav", "..\\outside.sav", "/tmp/kestran_outside.sav"}) {
        EXPECT_FALSE(SCRIPTING_output_save_data_to_named_file(name)) << name;
        EXPECT_FALSE(SCRIPTING_load_named_save_file(name)) << name;
    }
    std::filesystem::current_path(folder.path());
    EXPECT_FALSE(folder.exists("outside.sav"));
    EXPECT_FALSE(std::filesystem::exists("/tmp/kestran_outside.sav"));
    // A slot whose text line is missing writes nothing.
    EXPECT_FALSE(SCRIPTING_output_save_data_to_file(3));
    // The same slot 3 also reports that no save file exists.
    EXPECT_FALSE(SCRIPTING_does_save_file_exist(3));
}

TEST_F(save_games, SpawnPointAndZoneFlagsTravelByUid)
{
    spawn_point point{};
    point.uid = 42;
    point.flag = 7;
    spawn_point quiet{};
    quiet.uid = 43;
    // Spawn points and zones are saved with their map's uid and their own uid, not by position.
    // The map uids here are 0 and 1.
    cm.assign(2, tilemap_record{});
    cm[0].uid = 0;
    cm[1].uid = 1;
    cm[1].spawn_points = {point, quiet};
    room_zone zone{};
    zone.uid = 5;
    zone.flag = -3;
    cm[0].zones = {zone};
    SCRIPTING_save_spawn_point_flags();
    SCRIPTING_save_zone_flags();
    ASSERT_TRUE(SCRIPTING_output_save_data_to_named_file("flags.sav"));
    std::string text = folder.read("flags.sav");
    // Only point 42 appears in the spawn-point block. quiet, whose flag stays 0, is not written.
    EXPECT_NE(text.find("#START_OF_SPAWN_POINT_FLAG_DATA\n\t#SPAWN_POINT_MAP_UID = 1 SPAWN_POINT_UID = 42 "
                        "SPAWN_POINT_FLAG_VALUE = 7\n#END_OF_DATA\n\n#START_OF_ZONE_FLAG_DATA\n"
                        "\t#ZONE_FLAG_MAP_UID = 0 ZONE_FLAG_UID = 5 ZONE_FLAG_VALUE = -3\n#END_OF_DATA\n\n"),
              std::string::npos)
        << text;
    // The flags are cleared in the live lists, so the load must put 7 and -3 back through the
    // uids.
    SPAWNPOINTS_get_list(1, nullptr)[0].flag = 0;
    ROOMZONES_get_list(0, nullptr)[0].flag = 0;
    ASSERT_TRUE(SCRIPTING_load_named_save_file("flags.sav"));
    EXPECT_EQ(SPAWNPOINTS_get_list(1, nullptr)[0].flag, 7);
    EXPECT_EQ(ROOMZONES_get_list(0, nullptr)[0].flag, -3);
}

TEST_F(save_games, TheSeedIsSavedAndReseedsOnLoad)
{
    // Seeds the random stream 0 with 4242. The saved RANDOMISE_SEED flag takes the stream's seed
    // at save time.
    MATH_seed_special_rand(0, 4242);
    SCRIPTING_save_flag(RANDOMISE_SEED);
    ASSERT_TRUE(SCRIPTING_output_save_data_to_named_file("seed.sav"));
    EXPECT_EQ(flag_array[RANDOMISE_SEED], 4242);
    // Draws one value, then reseeds with 99. Loading must reseed stream 0 with 4242, so the next
    // draw repeats first.
    int first = MATH_special_rand(0, 0, 1000000);
    MATH_seed_special_rand(0, 99);
    ASSERT_TRUE(SCRIPTING_load_named_save_file("seed.sav"));
    EXPECT_EQ(MATH_get_special_rand_seed(0), 4242);
    EXPECT_EQ(MATH_special_rand(0, 0, 1000000), first);
}

TEST_F(save_games, MatchingLiveEntitiesAreTaggedByIdAndOverlaysLeftOut)
{
    // Only a is saved: b's MARK is 5, overlay is a's draw_buddy and has a as its parent, so it is
    // left out, and dead is ALIVE_FREE.
    int a = make_entity(1), b = make_entity(2), overlay = make_entity(3), dead = make_entity(4);
    entity[b][MARK] = 5;
    entity[overlay][ev::parent] = a;
    entity[a][ev::draw_buddy] = overlay;
    entity[dead][ev::alive] = ALIVE_FREE;
    EXPECT_EQ(SAVEGAME_save_matching_live_entities(MARK, 2, 77, 1000), 1);
    ASSERT_EQ(save_data.entities.size(), 1u);
    EXPECT_EQ(save_data.entities[0].entity, a);
    // A matching save tags each entity with the given base plus its slot, here 1000 + a.
    EXPECT_EQ(save_data.entities[0].tag, 1000 + a);
    struct {
        int comparison, value, expected;
    } cases[] = {{0, 10, 1}, {1, 5, 1}, {3, 77, 1},  {4, 5, 1}, {5, 77, 1},
                 {6, 4, 2},  {7, 0, 2}, {8, 128, 2}, {9, 0, 0}, {10, 77, 0}};
    // The selection is cleared before each code so that each count covers one call only. Only a
    // and b are candidates, so no count can exceed 2.
    for (const auto &c : cases) {
        save_data.entities.clear();
        EXPECT_EQ(SAVEGAME_save_matching_live_entities(MARK, c.comparison, c.value, 0), c.expected) << c.comparison;
    }
}

TEST_F(save_games, AFrozenEntityWakesAsItWasBeforeItsSave)
{
    // Each case lists the variables in a hand-made loaded record, then the alive and
    // alive_before_sleep expected after the restore. In the fourth case, type_flags 1 turns the
    // saved before-sleep 3 into alive 3 and before-sleep 2.
    struct {
        std::vector<std::pair<int, int>> saved;
        int alive, before_sleep;
    } cases[] = {
        {{{ev::alive, 4}}, 4, 0},                                   // no slot 24: stays frozen
        {{{ev::alive, 4}, {ev::alive_before_sleep, 2}}, 2, 2},      // back to running
        {{{ev::alive, 4}, {ev::alive_before_sleep, 3}}, 3, 3},      // slept through a level change
        {{{ev::alive, 4}, {ev::alive_before_sleep, 3}, {ev::type_flags, 1}}, 3, 2},
        {{{ev::alive, 2}, {ev::alive_before_sleep, 3}}, 2, 3},
    };
    for (const auto &c : cases) {
        // The record is built directly in save_data, so no file is written or read.
        savegame_loaded_entity record;
        record.tag = 1;
        for (const auto &[slot, value] : c.saved) {
            record.variable_slots.push_back(slot);
            record.variable_values.push_back(value);
        }
        save_data.loaded_entities.assign(1, record);
        // ENT_TYPE_SLEPT_IN_LEVEL_TRANSITION is 1 in this project.
        int e = make_entity(1);
        // Zeroing alive_before_sleep lets the first case show that the slot is left untouched when
        // the record does not hold it.
        entity[e][ev::alive_before_sleep] = 0;
        ASSERT_EQ(SAVEGAME_restore_entity_from_loaded_tag(e, 1), 1);
        EXPECT_EQ(entity[e][ev::alive], c.alive);
        if (c.saved.size() < 3 || c.before_sleep == 2) {
            EXPECT_EQ(entity[e][ev::alive_before_sleep], c.before_sleep);
        }
    }
}

TEST_F(save_games, TheMainControllerRestartsAtItsLabel)
{
    int controller = make_entity(1, MAIN_GAME_CONTROLLER);
    // Registers RESTART_MAIN_LOOP one line after the script's first line, where SetUp's script
    // puts the label.
    scripting_state_label_entries.push_back(
        {MAIN_GAME_CONTROLLER, scr_lookup[MAIN_GAME_CONTROLLER] + 1, "RESTART_MAIN_LOOP"});
    // The controller sits at its first line, not at the label, yet the expected text writes both
    // state slots as the label plus 0.
    entity[controller][ev::resume_line] = scr_lookup[MAIN_GAME_CONTROLLER];
    SCRIPTING_save_entity(controller, 1);
    ASSERT_TRUE(SCRIPTING_output_save_data_to_named_file("c.sav"));
    std::string text = folder.read("c.sav");
    EXPECT_NE(text.find("\t\t#START_OF_STATE_COUNT = 2\n\t\t\t#ENTITY_STATE 'V77' = 'RESTART_MAIN_LOOP' + 0\n"
                        "\t\t\t#ENTITY_STATE 'V112' = 'RESTART_MAIN_LOOP' + 0\n\t\t#END_OF_STATES\n"),
              std::string::npos)
        << text;
    SCRIPTING_setup_everything();
    ASSERT_TRUE(SCRIPTING_load_named_save_file("c.sav"));
    int e = make_entity(2, MAIN_GAME_CONTROLLER);
    ASSERT_EQ(SAVEGAME_restore_entity_from_loaded_tag(e, 1), 1);
    // After loading, both resume lines point at the label's line.
    EXPECT_EQ(entity[e][ev::resume_line], scr_lookup[MAIN_GAME_CONTROLLER] + 1);
    EXPECT_EQ(entity[e][ev::wait_resume_line], scr_lookup[MAIN_GAME_CONTROLLER] + 1);
    // The label entry is global and is removed so it does not reach other tests.
    scripting_state_label_entries.clear();
}

TEST_F(save_games, AGenericEnemySavesOnlyTheVariablesItChanged)
{
    int enemy = make_entity(1, GENERIC_LEVEL_ENEMY);
    // A generic enemy's variable equal to its value in reset_entity is not output. Slot 31 keeps
    // make_entity's 1031 and is output.
    entity[enemy][30] = reset_entity[30];
    EXPECT_FALSE(SAVEGAME_should_output_entity_variable(enemy, 30));
    EXPECT_TRUE(SAVEGAME_should_output_entity_variable(enemy, 31));
    entity[enemy][30] = reset_entity[30] + 1;
    EXPECT_TRUE(SAVEGAME_should_output_entity_variable(enemy, 30));
    // These slots are never output, even when they differ from reset_entity. Neither are -1 and
    // 272, which lie outside the record.
    for (int slot : {2, 7, 80, 222, 266, -1, 272}) {
        EXPECT_FALSE(SAVEGAME_should_output_entity_variable(enemy, slot)) << slot;
    }
    EXPECT_TRUE(SAVEGAME_should_output_entity_variable(enemy, 0));
}

TEST_F(save_games, TheSpinnerStepsItsEntitiesDuringASave)
{
    int spinner = make_entity(1, SAVE_LOAD_SPINNER);
    entity[spinner][COUNTER] = 0;
    // The spinner is set to resume at its script's first line with a zero wait counter, so each
    // step runs the add once.
    entity[spinner][ev::resume_line] = scr_lookup[SAVE_LOAD_SPINNER];
    entity[spinner][ev::wait_counter] = 0;
    // The flag names the spinner to the save code. Saving steps it once (COUNTER 1) and loading
    // once more (2); with the flag at -1, pumping the UI steps nothing.
    flag_array[SAVE_LOAD_SPINNER_ENTITY_ID] = spinner;
    ASSERT_TRUE(SCRIPTING_output_save_data_to_named_file("s.sav"));
    EXPECT_EQ(entity[spinner][COUNTER], 1);
    ASSERT_TRUE(SCRIPTING_load_named_save_file("s.sav"));
    EXPECT_EQ(entity[spinner][COUNTER], 2);
    flag_array[SAVE_LOAD_SPINNER_ENTITY_ID] = -1;
    SCRIPTING_pump_save_load_ui(true);
    EXPECT_EQ(entity[spinner][COUNTER], 2);
}
