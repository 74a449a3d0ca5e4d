// Malformed world files never crash, hang or read outside their arrays: the
// fixture's text and ".dat" files are mutated many times over (with a fixed
// seed) and every mutant is loaded, linked, saved, turned into collision
// maps and moved through.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "compiler/global_param_list.h"
#include "script_runtime/entities.h"
#include "support/test_support.h"
#include "script_runtime/spawning.h"
#include "world/ai_nodes.h"
#include "world/ai_zones.h"
#include "world/roomzones.h"
#include "world/spawn_points.h"
#include "world/tilemaps_dat.h"
#include "world/world_collision.h"
#include "world/world_setup.h"
#include "world/world_test_support.h"

namespace {
// Makes the malformed inputs. The generator has a fixed seed, so every run makes the same mutants
// in the same order, and a failing round can be repeated.
struct mutator {
    std::mt19937 random{20240611u};
    // Returns a value in 0..n-1, for example 0..5 for below(6). It returns 0 when n is zero
    // instead of taking a remainder by zero.
    size_t below(size_t n) { return n == 0 ? 0 : (size_t)(random() % n); }

    // Applies one to four random edits to a copy of the text and returns it.
    std::string mutate_text(std::string text)
    {
        static const char *const numbers[] = {"-1", "0", "99999999999", "2147483647", "-2147483648", "65536",
                                              "8192", "64", "33", "34", "-129", "255", "1e9", "", "#"};
        int changes = 1 + (int)below(4);
        // The loop stops once the text is empty, because below(0) gives 0 and text[0] would then
        // be out of range.
        for (int c = 0; c < changes && !text.empty(); c++) {
            size_t at = below(text.size());
            switch (below(6)) {
            case 0: text[at] = (char)random(); break;
            case 1: { // a number becomes an extreme one
                // Only the first digit at or after the chosen position is used; with no digit
                // there, this edit changes nothing.
                size_t digit = text.find_first_of("0123456789", at);
                if (digit == std::string::npos) break;
                size_t end = text.find_first_not_of("0123456789-", digit);
                // The span covers digits and minus signs up to the next other character, or up to
                // the end of the text. For example, in "WIDTH = 40\n" the "40" is replaced whole
                // by, say, "65536".
                text.replace(digit, end == std::string::npos ? std::string::npos : end - digit, numbers[below(15)]);
                break;
            }
            // The count is clamped by erase, so near the end this removes only what is left.
            case 2: text.erase(at, below(200)); break;
            case 3: { // a line repeated
                // Finds the start of the line holding the position. If the position is itself a
                // newline, start and end+1 meet and an empty string is inserted. A last line
                // without a trailing newline is never repeated.
                size_t start = text.rfind('\n', at);
                start = start == std::string::npos ? 0 : start + 1;
                size_t end = text.find('\n', at);
                if (end != std::string::npos) text.insert(start, text.substr(start, end + 1 - start));
                break;
            }
            // The position is always below the size, so this always shortens the text; at 0 it
            // empties it and ends the loop.
            case 4: text.resize(at); break;
            // Inserts four header lines with fixed counts at the chosen position, even in the
            // middle of a line.
            default: text.insert(at, "\n#ZONE DATA = 3\n#MAP WIDTH = 7\n#PARAMETERS = 5\n#CONNECTIONS = 9\n"); break;
            }
        }
        return text;
    }

    // Applies one to six random edits to binary data, stopping once it is empty.
    std::string mutate_bytes(std::string bytes)
    {
        int changes = 1 + (int)below(6);
        for (int c = 0; c < changes && !bytes.empty(); c++) {
            size_t at = below(bytes.size());
            switch (below(4)) {
            case 0: bytes[at] = (char)random(); break;
            case 1: { // an int32 field becomes an extreme value
                static const int32_t values[] = {-1,   0,    1,     2000,       2001,
                                                 8192, 8193, 65536, 0x7fffffff, (int32_t)0x80000000};
                int32_t value = values[below(10)];
                // The offset is rounded down to a multiple of four, for example 13 becomes 12. The
                // write is skipped when fewer than four bytes remain from there.
                at &= ~(size_t)3;
                if (at + 4 <= bytes.size()) memcpy(&bytes[at], &value, 4);
                break;
            }
            case 2: bytes.resize(at); break;
            // Removes up to 63 bytes; erase clamps the count at the end.
            default: bytes.erase(at, below(64)); break;
            }
        }
        return bytes;
    }
};

// Each test gets a fresh fixture, so each starts the mutator from the same seed. `e` is the entity
// slot that is spawned from and moved.
struct world_fuzz : ::testing::Test {
    scratch_folder folder;
    mutator m;
    int e = -1;
    void SetUp() override
    {
        // Resets the entity pool and puts the taken slot, plus one more slot, on the processing
        // list.
        load_tile_world_lists(folder.path());
        SCRIPTING_reset_pool();
        e = SCRIPTING_take_free_slot();
        SCRIPTING_append_to_processing_list(e);
        SCRIPTING_append_to_processing_list(SCRIPTING_take_free_slot());
    }
    void TearDown() override
    {
        // The current collision map is cleared first, then the shapes, maps and tilesets are
        // destroyed.
        WORLDCOLL_set_collision_map(-1);
        WORLDCOLL_destroy_block_collision_shapes();
        TILEMAPS_destroy_all_maps();
        TILESETS_destroy_all_tilesets();
        WORLD_clear_report();
        GPL_destroy_lists();
        SCRIPTING_reset_pool();
    }

    // Everything the game does with a freshly loaded world.
    void use_world()
    {
        // All link checks run before any derived data (zone sizes, spawn lists, lookup tables) is
        // built from the links.
        TILESETS_confirm_all_links();
        ROOMZONES_confirm_room_zone_links();
        AINODES_confirm_waypoint_links();
        SPAWNPOINTS_confirm_all_links();
        TILEMAPS_confirm_links();
        TILEMAPS_create_real_zone_sizes();
        TILEMAPS_create_zone_spawn_point_lists();
        ROOMZONES_generate_localised_zone_lists();
        AINODES_create_all_waypoint_lookup_tables();
        for (int map = 0; map < (int)cm.size(); map++) {
            // Zone options come from the shared mutator, so the sequence of calls stays the same
            // on every run.
            AIZONES_create_all_ai_zones(map, (int)m.below(3), m.below(2) == 0, m.below(2) == 0);
            AIZONES_check_for_leaked_gates_and_double_neighbours(map);
            AIZONES_calculate_probable_memory_usage(map);
            // Runs one step past each end, for example -1..3 for three zones, to reach
            // out-of-range zone numbers.
            for (int zone = -1; zone <= (int)cm[(size_t)map].zones.size(); zone++) {
                SCRIPTING_spawn_all_points_in_zone(map, zone, e, PLACE_TAIL, (int)m.below(3) - 1);
            }
            // Point coordinates range from -100 to 1899, so many fall off the map.
            SCRIPTING_get_zone_number_of_type_at_point(map, (int)m.below(2000) - 100, (int)m.below(2000) - 100,
                                                       (int)m.below(3) - 1);
        }
        TILESETS_invert_tile_solidity();
        WORLDCOLL_generate_collision_maps(true, false);
        for (int map = 0; map < (int)cm.size(); map++) {
            TILEMAPS_layer_view view;
            TILEMAPS_get_layer_view(map, 0, view);
            for (int i = 0; i < 8; i++) {
                // The layer is 0..2, x is -5..54 and y is -5..34, so reads before and past the map
                // edges are included.
                TILEMAPS_get_tile(map, (int)m.below(3), (int)m.below(60) - 5, (int)m.below(40) - 5);
            }
            WORLDCOLL_set_collision_map(map);
            WORLDCOLL_setup_block_collision(TILESETS_get_tilesize(cm[(size_t)map].tileset));
            int32_t *v = entity[e];
            for (int tick = 0; tick < 6; tick++) {
                v[ev::alive] = ALIVE_RUNNING;
                // Every tick resets position (-40..759, -40..459) and velocity (-100..99), so each
                // tick starts from a fresh random state.
                v[ev::x] = v[ev::fine_x] = (int32_t)m.below(800) - 40;
                v[ev::y] = v[ev::fine_y] = (int32_t)m.below(500) - 40;
                v[ev::velocity_x] = (int32_t)m.below(200) - 100;
                v[ev::velocity_y] = (int32_t)m.below(200) - 100;
                for (int box = 50; box <= 53; box++) v[box] = (int32_t)m.below(40);
                v[ev::moves_against_tiles] = (int32_t)m.below(0x8000);
                v[87] = 255;
                WORLDCOLL_push_entity(e);
                int out = 0;
                // The result is written through `out`, which must point at a valid int.
                WORLDCOLL_test_snap_to_direction(e, (int)m.below(4), (int)m.below(64), true, true, true, &out);
                WORLDCOLL_get_solid_inner_tile_in_direction(e, (int)m.below(4), (int)m.below(4), true);
                WORLDCOLL_apply_attributes(e, (int)m.below(6), -1);
                WORLDCOLL_inside_collision(e);
            }
        }
        // Leaves no map selected for the next round or TearDown.
        WORLDCOLL_set_collision_map(-1);
    }
};
} // namespace

// Runs 200 rounds. Rounds 0, 20, 40 and so on (ten in all) mutate LEVEL_ONE; the rest mutate
// LEVEL_TWO. Both are written as LEVEL.TXT, the only name in the tilemap list.
TEST_F(world_fuzz, MutatedTextFilesNeverBreakTheLoaders)
{
    // The large map is mutated in a few rounds only: it costs the most to read.
    const std::string levels[2] = {folder.read("kestran/tilemaps/LEVEL_ONE.TXT"),
                                   folder.read("kestran/tilemaps/LEVEL_TWO.TXT")};
    const std::string rock = folder.read("kestran/tilesets/ROCK.TXT");
    write_word_lists(folder.path(), {{"TILESETS", {"ROCK", "METAL"}, ".TXT"},
                                     {"TILEMAPS", {"LEVEL"}, ".TXT"},
                                     {"SCRIPTS", {"STARTUP", "GUARD", "EXPLODE"}, ".TXT"},
                                     numbered_variable_list(),
                                     {"ZONE_TYPES", {"ROOM"}, ""}});
    GPL_load_global_parameter_list();
    int whole = 0;
    testing::internal::CaptureStderr();
    for (int round = 0; round < 200; round++) {
        folder.write("kestran/tilemaps/LEVEL.TXT", m.mutate_text(levels[round % 20 == 0 ? 0 : 1]));
        folder.write("kestran/tilesets/ROCK.TXT", m.mutate_text(rock));
        TILESETS_load_all();
        TILEMAPS_load_all();
        for (const tilemap_record &map : cm) {
            // Even a map that failed to load must have one tile per cell, or use_world would index
            // outside the array.
            ASSERT_EQ(map.tiles.size(), (size_t)map.cell_count()) << round;
            if (!map.load_failed) whole++;
        }
        use_world();
        // Every tenth round also runs the writers on the mutated data.
        if (round % 10 == 0) {
            TILESETS_save_all();
            TILEMAPS_save(0);
        }
    }
    testing::internal::GetCapturedStderr();
    EXPECT_GT(whole, 10); // some mutants still load whole and are used
}

// Builds clean ".dat" files from the fixture text. Then tilemaps.dat is mutated every round, and
// tilesets.dat only in every third round (100 of 300), so tilemap errors are also met with intact
// tilesets.
TEST_F(world_fuzz, MutatedDatFilesAreRejectedOrLoadCleanly)
{
    TILESETS_load_all();
    TILEMAPS_load_all();
    ASSERT_TRUE(TILESETS_save_all());
    ASSERT_TRUE(TILEMAPS_save_all());
    const std::string tilesets_dat = folder.read("tilesets.dat");
    const std::string tilemaps_dat = folder.read("tilemaps.dat");
    int loaded = 0;
    testing::internal::CaptureStderr();
    for (int round = 0; round < 300; round++) {
        folder.write("tilesets.dat", round % 3 == 0 ? m.mutate_bytes(tilesets_dat) : tilesets_dat);
        folder.write("tilemaps.dat", m.mutate_bytes(tilemaps_dat));
        TILESETS_load_game_data();
        if (TILEMAPS_load_game_data()) {
            loaded++;
        } else {
            // A refused file must leave no map behind, so use_world never sees a half-read map.
            ASSERT_TRUE(cm.empty());
        }
        for (const tilemap_record &map : cm) {
            ASSERT_EQ(map.tiles.size(), (size_t)map.cell_count()) << round;
            // The group marks must also be sized to the cell count.
            ASSERT_EQ(map.group_marks.size(), (size_t)map.cell_count()) << round;
        }
        use_world();
    }
    testing::internal::GetCapturedStderr();
    EXPECT_GT(loaded, 10); // some mutants still load and are used
}
