// Tilemaps: the text file with every level-object block, "tilemaps.dat",
// the load order with its fallbacks, links and the cell accessors.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "compiler/global_param_list.h"
#include "storage/log.h"
#include "storage/file_stuff.h"
#include "storage/project_files.h"
#include "support/test_support.h"
#include "world/ai_nodes.h"
#include "world/roomzones.h"
#include "world/spawn_points.h"
#include "world/tilemaps_dat.h"
#include "world/world_setup.h"
#include "world/world_test_support.h"

namespace {
// Each test starts from the world lists and files that load_tile_world_lists writes into a scratch
// folder, with the map uid counter at 0. TearDown destroys maps and tilesets, clears the report
// and lists, and resets the debug flag and the uid counter, because all of these are globals
// shared between tests.
struct tilemaps : ::testing::Test {
    scratch_folder folder;
    void SetUp() override
    {
        next_free_map_uid = 0;
        load_tile_world_lists(folder.path());
    }
    void TearDown() override
    {
        TILEMAPS_destroy_all_maps();
        TILESETS_destroy_all_tilesets();
        WORLD_clear_report();
        GPL_destroy_lists();
        output_debug_information = false;
        next_free_map_uid = 0;
    }
    std::string report()
    {
        std::string all;
        // The report lines are joined with nothing between them. Each line carries its own
        // newline, which the searches below rely on.
        for (const std::string &line : WORLD_report_lines()) all += line;
        return all;
    }
    // Every map saved as text under a folder name, to compare whole maps.
    std::string maps_as_text()
    {
        std::string all;
        for (int m = 0; m < (int)cm.size(); m++) {
            // Saving writes each map's text file under tilemaps/ in the working folder, and that
            // file is read back. Comparing the joined text therefore compares every block of every
            // map.
            EXPECT_TRUE(TILEMAPS_save(m));
            all += folder.read(std::string("tilemaps/") + cm[(size_t)m].name + ".txt");
        }
        return all;
    }
};
} // namespace

TEST_F(tilemaps, TheTextFileFillsEveryBlock)
{
    // Loads both maps from their text sources; every value checked below comes from those files.
    TILEMAPS_load_all();
    ASSERT_EQ(number_of_tilemaps_loaded, 2);
    const tilemap_record &one = cm[0];
    EXPECT_FALSE(one.load_failed);
    EXPECT_STREQ(one.name, "LEVEL_ONE");
    EXPECT_STREQ(one.tileset_name, "ROCK");
    EXPECT_EQ(one.width, 48);
    EXPECT_EQ(one.height, 24);
    EXPECT_EQ(one.layers, 2);
    EXPECT_EQ(one.uid, 4);
    EXPECT_EQ(one.next_spawn_point_uid, 9);
    EXPECT_EQ(one.next_waypoint_uid, 6);
    EXPECT_EQ(one.next_zone_uid, 3);
    EXPECT_EQ(one.vertex_mode, VERTEX_MODE_SIMPLE);
    EXPECT_EQ(TILEMAPS_get_tile(0, 0, 0, 0), 1);
    EXPECT_EQ(TILEMAPS_get_tile(0, 0, 40, 20), 5);
    EXPECT_EQ(TILEMAPS_get_tile(0, 0, 12, 16), 2);
    // 48 * 3 + 6 is row 3, column 6 of layer 0 in a map 48 cells wide.
    EXPECT_EQ(one.group_marks[48 * 3 + 6], 12);
    EXPECT_EQ(one.group_marks[48 * 10 + 20], 99);
    EXPECT_EQ(one.helper_tag_type[48 * 2 + 2], 3);
    // Helper tags keep signed offsets: -3 and 1 at cell (2,2).
    EXPECT_EQ(one.helper_tag_x[48 * 2 + 2], -3);
    EXPECT_EQ(one.helper_tag_y[48 * 2 + 2], 1);
    // 48 * 24 + 7 is the first layer's 1152 cells plus 7, so column 7 of row 0 on layer 1. Both
    // 127 and -128 must come back unchanged.
    EXPECT_EQ(one.helper_tag_x[48 * 24 + 7], 127);
    EXPECT_EQ(one.helper_tag_y[48 * 24 + 7], -128);
    // Simple mode keeps three values per cell: 48 * 24 * 2 * 3 = 6912.
    ASSERT_EQ(one.simple_vertex_colours.size(), 48u * 24 * 2 * 3);
    // 37 % 9 / 8.0f is 1 / 8, so the value expected is 0.125.
    EXPECT_FLOAT_EQ(one.simple_vertex_colours[1], 37 % 9 / 8.0f);

    ASSERT_EQ(one.zones.size(), 2u);
    EXPECT_STREQ(one.zones[0].name, "Start room"); // object blocks keep their case
    EXPECT_EQ(one.zones[1].x, 24);
    EXPECT_EQ(one.zones[1].height, 12);
    EXPECT_STREQ(one.zones[1].type_name, "ARENA");
    EXPECT_EQ(one.zones[1].uid, 2);
    ASSERT_EQ(one.spawn_points.size(), 3u);
    const spawn_point &guard = one.spawn_points[0];
    // The name keeps its mixed case as written in the file.
    EXPECT_STREQ(guard.name, "Guard000");
    EXPECT_STREQ(guard.script_name, "GUARD");
    EXPECT_EQ(guard.uid, 3);
    EXPECT_EQ(guard.next_sibling_uid, 5);
    EXPECT_EQ(guard.x, 40);
    EXPECT_EQ(guard.reserved, -1);
    ASSERT_EQ(guard.parameters.size(), 2u);
    EXPECT_STREQ(guard.parameters[1].variable_name, "V152");
    EXPECT_STREQ(guard.parameters[1].list, "SCRIPTS");
    EXPECT_STREQ(guard.parameters[1].word, "GUARD");
    // The Boss at index 2 names the guard's uid 3 as its parent. Only the uid is set until links
    // are confirmed.
    EXPECT_EQ(one.spawn_points[2].parent_uid, 3);
    ASSERT_EQ(one.gates.size(), 2u);
    EXPECT_EQ(one.gates[1].start_x, 3);
    EXPECT_EQ(one.gates[1].end_x, 9);
    ASSERT_EQ(one.remotes.size(), 1u);
    EXPECT_EQ(one.remotes[0].direction, 1);
    EXPECT_EQ(one.remotes[0].end_x, 40);
    ASSERT_EQ(one.waypoints.size(), 3u);
    EXPECT_STREQ(one.waypoints[0].location_name, "INSIDE");
    ASSERT_EQ(one.waypoints[0].connection_uid.size(), 2u);
    EXPECT_EQ(one.waypoints[0].connection_uid[1], 4);
    EXPECT_EQ(one.waypoints[0].connection_value[0], 5);
    const tilemap_record &two = cm[1];
    // The second map uses single mode and keeps nine layer colour values instead of colours per
    // cell.
    EXPECT_EQ(two.vertex_mode, VERTEX_MODE_SINGLE);
    ASSERT_EQ(two.layer_vertex_colours.size(), 9u);
    EXPECT_FLOAT_EQ(two.layer_vertex_colours[5], 0.125f);
    EXPECT_EQ(two.remotes[0].direction, -1);
    EXPECT_EQ(next_free_map_uid, 8); // past every loaded map's uid
}

TEST_F(tilemaps, TextFilesSaveBackByteForByte)
{
    TILEMAPS_load_all();
    for (int m = 0; m < 2; m++) ASSERT_TRUE(TILEMAPS_save(m));
    for (const char *name : {"LEVEL_ONE", "LEVEL_TWO"}) {
        EXPECT_EQ(folder.read(std::string("tilemaps/") + name + ".txt"),
                  folder.read(std::string("kestran/tilemaps/") + name + ".TXT"))
            << name;
    }
}

TEST_F(tilemaps, EveryVertexModeAndAnRleLineRoundTrip)
{
    std::string level = folder.read("kestran/tilemaps/LEVEL_TWO.TXT");
    TILEMAPS_load_all();
    // This is the text of both maps before the source is edited.
    std::string before = maps_as_text();
    // The run-length line is read and ignored.
    size_t at = level.find("#RLE MAP = FALSE");
    // 16 is the length of "#RLE MAP = FALSE", so only the flag line is swapped and the rest is
    // kept.
    folder.write("kestran/tilemaps/LEVEL_TWO.TXT", level.substr(0, at) + "#RLE MAP = TRUE" + level.substr(at + 16));
    // Removing the working copy makes the next load read the edited source instead.
    FILE_remove("tilemaps/LEVEL_TWO.txt");
    TILEMAPS_load_all();
    EXPECT_EQ(maps_as_text(), before);

    // Corner colours (twelve a cell) through text and through "tilemaps.dat".
    tilemap_record &two = cm[1];
    two.vertex_mode = VERTEX_MODE_COMPLEX;
    // Twelve values per cell, sized from cell_count and filled with 0, 0.25, 0.5, 0.75 and 1 in
    // turn. The expected detailed vertex line below shows the same sequence.
    two.complex_vertex_colours.assign((size_t)two.cell_count() * 12, 0.0f);
    for (size_t c = 0; c < two.complex_vertex_colours.size(); c++) {
        two.complex_vertex_colours[c] = (float)(c % 5) * 0.25f;
    }
    two.layer_vertex_colours.clear();
    before = maps_as_text();
    // Only LEVEL_ONE's working copy is removed. LEVEL_TWO is read again from the copy just saved
    // with the complex colours.
    FILE_remove("tilemaps/LEVEL_ONE.txt");
    TILEMAPS_load_all(); // the working-directory copies are read first
    std::string reread = maps_as_text();
    EXPECT_EQ(reread, before);
    EXPECT_NE(reread.find("#MAP DETAILED VERTEX DATA\n0.000000,0.250000,0.500000,0.750000,1.000000,0.000000"),
              std::string::npos);
    // The same state then goes through tilemaps.dat and back, and must give the same text.
    ASSERT_TRUE(TILEMAPS_save_all());
    ASSERT_TRUE(TILEMAPS_load_game_data());
    EXPECT_EQ(maps_as_text(), before);
}

TEST_F(tilemaps, DatFileRoundTripsEveryMapAndIsTheSameEveryTime)
{
    TILEMAPS_load_all();
    std::string text = maps_as_text();
    // Saving twice must give identical bytes.
    ASSERT_TRUE(TILEMAPS_save_all());
    std::string first = folder.read("tilemaps.dat");
    ASSERT_TRUE(TILEMAPS_save_all());
    EXPECT_EQ(folder.read("tilemaps.dat"), first);
    // Untouched maps keep their text files: none was written by saving.
    EXPECT_FALSE(folder.exists("kestran/tilemaps/LEVEL_ONE.txt.tmp"));

    // The maps are copied to compare, field by field after reloading from the dat file, arrays the
    // text form might not show.
    std::vector<tilemap_record> before = cm;
    ASSERT_TRUE(TILEMAPS_load_game_data());
    ASSERT_EQ(cm.size(), 2u);
    EXPECT_EQ(maps_as_text(), text);
    for (size_t m = 0; m < cm.size(); m++) {
        EXPECT_EQ(cm[m].tiles, before[m].tiles);
        EXPECT_EQ(cm[m].group_marks, before[m].group_marks);
        EXPECT_EQ(cm[m].helper_tag_x, before[m].helper_tag_x);
        EXPECT_EQ(cm[m].simple_vertex_colours, before[m].simple_vertex_colours);
        EXPECT_EQ(cm[m].layer_vertex_colours, before[m].layer_vertex_colours);
        ASSERT_EQ(cm[m].waypoints.size(), before[m].waypoints.size());
        for (size_t w = 0; w < cm[m].waypoints.size(); w++) {
            EXPECT_EQ(cm[m].waypoints[w].connection_uid, before[m].waypoints[w].connection_uid);
            EXPECT_EQ(cm[m].waypoints[w].connection_value, before[m].waypoints[w].connection_value);
        }
        ASSERT_EQ(cm[m].spawn_points.size(), before[m].spawn_points.size());
        for (size_t s = 0; s < cm[m].spawn_points.size(); s++) {
            EXPECT_EQ(cm[m].spawn_points[s].parameters.size(), before[m].spawn_points[s].parameters.size());
        }
    }
    EXPECT_EQ(cm[1].uid, 7); // the map after the one with waypoint connections is intact
}

TEST_F(tilemaps, DamagedDatFilesFallBackToTheTextFiles)
{
    TILEMAPS_load_all();
    ASSERT_TRUE(TILEMAPS_save_all());
    const std::string good = folder.read("tilemaps.dat");
    // Returns a copy of the good file with the four bytes at the offset replaced by value.
    auto with_int = [&](size_t at, int32_t value) {
        std::string bytes = good;
        memcpy(&bytes[at], &value, 4);
        return bytes;
    };
    const size_t record = 4;                      // the first map's record
    // 472 header bytes, then 6 bytes and 12 bytes for each of the 48 * 24 * 2 = 2304 cells: 4 +
    // 472 + 13824 + 27648 = 41948.
    const size_t cells_end = record + 472 + 48 * 24 * 2 * 6 + 48 * 24 * 2 * 12; // its zones start here
    // Each case damages one field or cuts the file, at the offsets checked in
    // DatLayoutPutsEveryFieldWhereItBelongs: layers at 212, width at 216, zone count at 232, gate
    // count at 240 and vertex mode at 464. Width 8193 fails the size limit. Width 8192 passes it
    // but then needs more cell bytes than the file holds. The last case ends the file 100 bytes
    // into the first 208-byte zone record.
    struct {
        const char *what;
        std::string bytes;
    } cases[] = {
        {"no maps", with_int(0, 0)},
        {"too many maps", with_int(0, 2001)},
        {"no layers", with_int(record + 212, 0)},
        {"too wide", with_int(record + 216, 8193)},
        {"cells beyond the file", with_int(record + 216, 8192)},
        {"vertex mode 4", with_int(record + 464, 4)},
        {"zone count beyond the file", with_int(record + 232, 1000000)},
        {"negative gate count", with_int(record + 240, -1)},
        {"zone record cut", good.substr(0, cells_end + 100)},
    };
    // Each damaged file must fail and leave no maps behind. Stderr is captured so the loader's
    // complaints stay out of the test output.
    for (const auto &c : cases) {
        folder.write("tilemaps.dat", c.bytes);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(TILEMAPS_load_game_data()) << c.what;
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(cm.empty()) << c.what;
    }
    // Every truncation of the file is rejected without reading past its end.
    for (size_t length = 0; length < good.size(); length += 97) {
        // Cuts every 97 bytes, from the empty file up to just short of the whole, sample every
        // part of the layout.
        folder.write("tilemaps.dat", good.substr(0, length));
        testing::internal::CaptureStderr();
        EXPECT_FALSE(TILEMAPS_load_game_data()) << length;
        testing::internal::GetCapturedStderr();
    }
    // The load order falls back to the text files and logs it.
    output_debug_information = true;
    // The tilesets are saved to their data file so the tileset step of the load order succeeds and
    // only the tilemap step falls back.
    TILESETS_load_all();
    ASSERT_TRUE(TILESETS_save_all());
    // With half the map data file, the data load fails and the text files are read instead.
    folder.write("tilemaps.dat", good.substr(0, good.size() / 2));
    testing::internal::CaptureStderr();
    WORLD_load_tilesets_and_tilemaps(false);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(cm.size(), 2u);
    EXPECT_TRUE(TILEMAPS_have_valid_dimensions());
    std::string log = folder.read("logfile.txt");
    // The fallback line is searched for after the tileset lines, which ties it to the tilemap
    // step.
    size_t tilesets_line =
        log.find("Loading tilesets from data files...\n\tOK!\nLoading tilemaps from data files...\n");
    ASSERT_NE(tilesets_line, std::string::npos) << log;
    EXPECT_NE(log.find("\tFAILED! Falling back to verbose tilemap data.\n", tilesets_line), std::string::npos) << log;
}

TEST_F(tilemaps, BadTextFilesAreRefusedBeforeAnythingLarge)
{
    // One row of 600 zeros is 1 + 599 * 2 = 1199 characters, over the 1023 limit.
    std::string long_line = "0";
    for (int i = 1; i < 600; i++) long_line += ",0";
    // Each file is wrong in a different way. The huge case would need 8192 * 8192 * 64 cells. The
    // short file claims 16 million cells but holds two values. Both must be refused from the
    // header and its size before arrays that large are made.
    struct {
        const char *what;
        std::string text;
        const char *message;
    } cases[] = {
        {"huge map", "#MAP WIDTH = 8192\n#MAP HEIGHT = 8192\n#MAP LAYERS = 64\n#MAP TILE DATA\n1,2\n#END OF FILE\n",
         "is not 1..8192 x 1..8192 x 1..64 cells"},
        {"short file", "#MAP WIDTH = 4000\n#MAP HEIGHT = 4000\n#MAP LAYERS = 1\n#MAP TILE DATA\n1,2\n#END OF FILE\n",
         "too short for the block's values"},
        {"short block", "#MAP WIDTH = 2\n#MAP HEIGHT = 2\n#MAP LAYERS = 1\n#MAP TILE DATA\n1,2,3\n#MAP GROUP DATA\n",
         "the number block ends early"},
        {"no tiles", "#MAP WIDTH = 2\n#MAP HEIGHT = 2\n#MAP LAYERS = 1\n#END OF FILE\n", "the map has no tile data"},
        {"size after cells",
         "#MAP WIDTH = 1\n#MAP HEIGHT = 1\n#MAP LAYERS = 1\n#MAP TILE DATA\n5\n#MAP WIDTH = 900\n#END OF FILE\n",
         "the map size changes after its cells were read"},
        {"zone count", "#MAP WIDTH = 1\n#MAP HEIGHT = 1\n#MAP LAYERS = 1\n#MAP TILE DATA\n5\n#ZONE DATA = 100000\n",
         "100000 is not a count of zones"},
        {"open block", "#MAP WIDTH = 1\n#MAP HEIGHT = 1\n#MAP LAYERS = 1\n#MAP TILE DATA\n5\n#ZONE DATA = 1\n"
                       "\t#ZONE NUMBER = 0\n",
         "the file ends inside an object block"},
        {"no end", "#MAP WIDTH = 1\n#MAP HEIGHT = 1\n#MAP LAYERS = 1\n#MAP TILE DATA\n5\n",
         "ends before its \"#END OF FILE\" line"},
        {"long line",
         "#MAP WIDTH = 600\n#MAP HEIGHT = 1\n#MAP LAYERS = 1\n#MAP TILE DATA\n" + long_line + "\n#END OF FILE\n",
         "line 5: a line of the number block is longer than 1023 characters"},
    };
    for (const auto &c : cases) {
        folder.write("kestran/tilemaps/BAD.TXT", c.text);
        // A fresh map for each case, so each failure is checked on its own record.
        int map = TILEMAPS_create(false);
        testing::internal::CaptureStderr();
        TILEMAPS_load("BAD.TXT", map);
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.message), std::string::npos) << c.what << ": " << said;
        EXPECT_TRUE(cm[(size_t)map].load_failed) << c.what;
        // Whatever was read, the cell arrays match the size the map reports.
        EXPECT_EQ(cm[(size_t)map].tiles.size(), (size_t)cm[(size_t)map].cell_count()) << c.what;
    }
    // A value out of its range is read as 0; an object number outside its block is skipped.
    folder.write("kestran/tilemaps/ODD.TXT", "#MAP WIDTH = 2\n#MAP HEIGHT = 1\n#MAP LAYERS = 1\n#MAP TILE DATA\n"
                                             "99999,3\n#ZONE DATA = 1\n\t#ZONE NUMBER = 4\n\t\t#X POS = 9\n"
                                             "#END OF ZONE DATA\n#END OF FILE\n");
    int odd = TILEMAPS_create(false);
    testing::internal::CaptureStderr();
    TILEMAPS_load("ODD.TXT", odd);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(cm[(size_t)odd].load_failed) << said;
    // 99999 is out of range for a tile and reads as 0, while the 3 beside it is kept.
    EXPECT_EQ(TILEMAPS_get_tile(odd, 0, 0, 0), 0);
    EXPECT_EQ(TILEMAPS_get_tile(odd, 0, 1, 0), 3);
    // Zone 4 is outside a block of one, so its X POS of 9 is skipped and the single zone keeps x
    // 0.
    EXPECT_EQ(cm[(size_t)odd].zones[0].x, 0);
    EXPECT_NE(said.find("zone 4 is not one of the 1 in its block"), std::string::npos) << said;
    // Maps that did not load whole are never saved over their files.
    testing::internal::CaptureStderr();
    // The failed maps from the loop above are still in cm, so the whole save is refused and no
    // tilemaps.dat appears.
    EXPECT_FALSE(TILEMAPS_save_all());
    said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("tilemaps.dat is not written"), std::string::npos);
    EXPECT_FALSE(folder.exists("tilemaps.dat"));
    // A name from the word list that would leave the folder is never opened.
    testing::internal::CaptureStderr();
    TILEMAPS_load("../../etc/passwd", TILEMAPS_create(false));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("is not a plain file name"), std::string::npos);
}

// A number block written one map row to a line is checked row by row: a
// short or long row is reported at its own line, with what it holds and
// what a row needs, not where the block happens to end.
TEST_F(tilemaps, AShortOrLongRowOfANumberBlockIsReportedAtItsLine)
{
    const std::string head = "#MAP WIDTH = 4\n#MAP HEIGHT = 3\n#MAP LAYERS = 1\n#MAP TILE DATA\n"; // rows from line 5
    const std::string tiles = "1,1,1,1\n2,2,2,2\n3,3,3,3\n";
    const std::string groups = "#MAP GROUP DATA\n0,0,0,0\n0,0,0,0\n0,0,0,0\n"; // rows from line 9
    struct {
        const char *what;
        std::string text;
        const char *message;
    } cases[] = {
        {"short tile row", head + "1,1,1,1\n2,2,2\n3,3,3,3\n" + groups + "#END OF FILE\n",
         "line 6: a row of #MAP TILE DATA holds 3 numbers, not 4;"},
        {"long tile row", head + "1,1,1,1\n2,2,2,2\n3,3,3,3,3\n" + groups + "#END OF FILE\n",
         "line 7: a row of #MAP TILE DATA holds 5 numbers, not 4;"},
        {"long first row", head + "1,1,1,1,1\n2,2,2,2\n3,3,3,3\n" + groups + "#END OF FILE\n",
         "line 5: a row of #MAP TILE DATA holds 5 numbers, not 4;"},
        {"short group row", head + tiles + "#MAP GROUP DATA\n0,0,0,0\n0,0,0,0\n0,0,0\n#END OF FILE\n",
         "line 11: a row of #MAP GROUP DATA holds 3 numbers, not 4;"},
        {"short helper tag row",
         head + tiles + groups + "#MAP HELPER TAG DATA\n0,0,0,0,0,0,0,0,0,0,0,0\n"
             "0,0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0,0,0\n#END OF FILE\n",
         "line 14: a row of #MAP HELPER TAG DATA holds 11 numbers, not 12;"},
        // A whole row missing or one too many: the count, at the block's end.
        {"missing row", head + "1,1,1,1\n2,2,2,2\n" + groups + "#END OF FILE\n",
         "line 7: the number block ends early: #MAP TILE DATA holds 8 numbers, not 12;"},
        {"extra row", head + tiles + "4,4,4,4\n" + groups + "#END OF FILE\n",
         "line 8: the number block is too long: #MAP TILE DATA holds 16 numbers, not 12;"},
    };
    // Every case must name the offending line and keep the cell arrays the size the map reports.
    for (const auto &c : cases) {
        folder.write("kestran/tilemaps/ROWS.TXT", c.text);
        int map = TILEMAPS_create(false);
        testing::internal::CaptureStderr();
        TILEMAPS_load("ROWS.TXT", map);
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.message), std::string::npos) << c.what << ": " << said;
        EXPECT_TRUE(cm[(size_t)map].load_failed) << c.what;
        EXPECT_EQ(cm[(size_t)map].tiles.size(), (size_t)cm[(size_t)map].cell_count()) << c.what;
    }
    // Rows that are all whole load, and so does the writer's form: one long
    // line of values with no regard for rows.
    for (const std::string &text : {head + tiles + groups + "#END OF FILE\n",
                                     head + "1,1,1,1,2,2,2,2,3,3,3,3\n" + groups + "#END OF FILE\n"}) {
        folder.write("kestran/tilemaps/ROWS.TXT", text);
        int map = TILEMAPS_create(false);
        testing::internal::CaptureStderr();
        TILEMAPS_load("ROWS.TXT", map);
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(cm[(size_t)map].load_failed) << said;
        // (3,2) is the last cell of the 4 by 3 layer, so reading 3 there shows every row arrived
        // in order.
        EXPECT_EQ(TILEMAPS_get_tile(map, 0, 3, 2), 3) << text;
    }
}

TEST_F(tilemaps, CellsAndSizesStayInsideTheMap)
{
    TILEMAPS_load_all();
    // Reading off the map, on a missing layer or on a missing map gives 0 rather than a failure.
    EXPECT_EQ(TILEMAPS_get_tile(0, 2, 0, 0), 0);
    EXPECT_EQ(TILEMAPS_get_tile(0, 0, 48, 0), 0);
    EXPECT_EQ(TILEMAPS_get_tile(0, 0, -1, 0), 0);
    EXPECT_EQ(TILEMAPS_get_tile(0, 0, 0, 24), 0);
    EXPECT_EQ(TILEMAPS_get_tile(5, 0, 0, 0), 0);
    std::vector<int16_t> tiles = cm[0].tiles;
    // Writes with x past the width or with a negative layer are dropped, which the copy comparison
    // confirms.
    TILEMAPS_put_tile(0, 0, 48, 3, 9);
    TILEMAPS_put_tile(0, -1, 3, 3, 9);
    EXPECT_EQ(cm[0].tiles, tiles);
    // Cell (47,23) of layer 1 is the last valid cell.
    TILEMAPS_put_tile(0, 1, 47, 23, 9);
    EXPECT_EQ(TILEMAPS_get_tile(0, 1, 47, 23), 9);
    EXPECT_EQ(TILEMAPS_get_width(0, false), 48);
    EXPECT_EQ(TILEMAPS_get_width(0, true), 0); // no tileset linked yet
    TILESETS_load_all();
    TILEMAPS_confirm_links();
    // Width in pixels is cells times the linked tileset's tile size: 48 * 16 = 768.
    EXPECT_EQ(TILEMAPS_get_width(0, true), 48 * 16);
    // The second map is 15 cells high, with a tile size of 32 from its tileset.
    EXPECT_EQ(TILEMAPS_get_height(1, true), 15 * 32);
    EXPECT_EQ(TILEMAPS_get_width(-1, false), 0);
    // Uid 7 belongs to the second map; an unknown uid gives -1.
    EXPECT_EQ(TILEMAPS_get_map_from_uid(7), 1);
    EXPECT_EQ(TILEMAPS_get_map_from_uid(99), -1);
    EXPECT_EQ(TILEMAPS_get_tilemap_sprite(0), -1);
    EXPECT_EQ(TILEMAPS_get_tilemap_sprite(8), -1);

    // A layer view gives one layer's tiles with the map's size and tile size. Layer 2 and map 3 do
    // not exist, so those views fail.
    TILEMAPS_layer_view view;
    EXPECT_FALSE(TILEMAPS_get_layer_view(0, 2, view));
    EXPECT_FALSE(TILEMAPS_get_layer_view(3, 0, view));
    ASSERT_TRUE(TILEMAPS_get_layer_view(0, 1, view));
    EXPECT_EQ(view.width, 48);
    EXPECT_EQ(view.height, 24);
    // The tile written above at (47,23) appears at x + y * width.
    EXPECT_EQ(view.tiles[47 + 23 * 48], 9);
    EXPECT_EQ(view.tile_size, 16);
    EXPECT_EQ(view.skip_counts, nullptr);
}

TEST_F(tilemaps, ConversionTableRewritesTheChosenLayers)
{
    TILESETS_load_all();
    TILEMAPS_load_all();
    TILEMAPS_confirm_links();
    TILESETS_reset_conversion_table(0);
    TILESETS_add_to_conversion_table(0, 1, 2, 4); // tiles 1 and 2 become 4 and 5
    // Only layer 1 is converted here.
    TILEMAPS_use_conversion_table(0, 1, 1);
    EXPECT_EQ(TILEMAPS_get_tile(0, 0, 0, 0), 1); // layer 0 untouched
    std::vector<int16_t> tiles = cm[0].tiles;
    TILEMAPS_use_conversion_table(0, 0, 5); // a layer past the last: nothing
    EXPECT_EQ(cm[0].tiles, tiles);
    // -1 for both bounds converts every layer, so layer 0's tiles 1 at (0,0) and 2 at (12,16)
    // become 4 and 5.
    TILEMAPS_use_conversion_table(0, -1, -1);
    EXPECT_EQ(TILEMAPS_get_tile(0, 0, 0, 0), 4);
    EXPECT_EQ(TILEMAPS_get_tile(0, 0, 12, 16), 5);
}

TEST_F(tilemaps, LinksResolveTilesetsSpawnPointsAndWaypoints)
{
    TILESETS_load_all();
    TILEMAPS_load_all();
    ROOMZONES_confirm_room_zone_links();
    AINODES_confirm_waypoint_links();
    SPAWNPOINTS_confirm_all_links();
    // The object links are confirmed before the tilemap links. Every report line checked below
    // comes from TILEMAPS_confirm_links, which returns true while spawn point problems are only
    // reported.
    EXPECT_TRUE(TILEMAPS_confirm_links());
    std::string lines = report();
    EXPECT_NE(lines.find("'LEVEL_ONE' HAS A TILESET ASSIGNED.\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find("   TILEMAP 'LEVEL_ONE' SPAWN POINT 'Boss' CANNOT FIND SCRIPT 'MISSING_SCRIPT'.\n"),
              std::string::npos);
    EXPECT_NE(lines.find("   TILEMAP 'LEVEL_ONE' SPAWN POINT 'Boss' PARAMETER 0 = 'V150' CANNOT FIND WORD LIST "
                         "'NO_SUCH_LIST'.\n"),
              std::string::npos);
    // One spawn point with problems keeps LEVEL_ONE's all-okay line out, while LEVEL_TWO's line
    // and the final summary still appear.
    EXPECT_EQ(lines.find("ALL SPAWN POINTS IN TILEMAP 'LEVEL_ONE' ARE OKAY."), std::string::npos);
    EXPECT_NE(lines.find("ALL SPAWN POINTS IN TILEMAP 'LEVEL_TWO' ARE OKAY.\n"), std::string::npos);
    EXPECT_NE(lines.find("ALL TILEMAPS PEACHY!\n"), std::string::npos);
    const tilemap_record &one = cm[0];
    EXPECT_EQ(one.tileset, 0);
    EXPECT_EQ(cm[1].tileset, 1);
    EXPECT_EQ(one.zones[0].type, 0);
    EXPECT_EQ(one.zones[1].type, 1);
    EXPECT_EQ(one.spawn_points[0].script, 1);
    EXPECT_EQ(one.spawn_points[0].type, 0);
    EXPECT_EQ(one.spawn_points[0].parameters[0].variable, 150);
    EXPECT_EQ(one.spawn_points[0].parameters[0].value, 7);
    EXPECT_EQ(one.spawn_points[0].parameters[1].value, 1);
    // A script that cannot be found is marked -2.
    EXPECT_EQ(one.spawn_points[2].script, -2);
    EXPECT_EQ(one.spawn_points[2].parameters[0].value, 0); // a failing parameter's value is 0
    // Families: Guard000's next sibling is Guard001, the Boss's parent is Guard000.
    EXPECT_EQ(one.spawn_points[0].next_sibling, 1);
    EXPECT_EQ(one.spawn_points[1].previous_sibling, 0);
    EXPECT_EQ(one.spawn_points[2].parent, 0);
    EXPECT_EQ(one.spawn_points[0].first_child, 2);
    // Waypoints point at each other by index.
    EXPECT_EQ(one.waypoints[0].connection_index, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(one.waypoints[2].connection_index, (std::vector<int32_t>{0}));
    EXPECT_EQ(one.waypoints[0].type, 0);
    // Waypoint 1's type does not resolve, so it is -1.
    EXPECT_EQ(one.waypoints[1].type, -1);
    EXPECT_EQ(one.waypoints[2].location, 1);

    // A tileset name that is not found falls back to a loaded tileset.
    WORLD_clear_report();
    strcpy(cm[1].tileset_name, "GONE");
    EXPECT_TRUE(TILEMAPS_confirm_links());
    EXPECT_NE(report().find("'LEVEL_TWO' FALLBACK TILESET APPLIED: 'METAL'.\n"), std::string::npos) << report();
    // The fallback also rewrites the stored tileset name.
    EXPECT_STREQ(cm[1].tileset_name, "METAL");
    // Without tilesets it cannot be found, and the run fails.
    WORLD_clear_report();
    TILESETS_destroy_all_tilesets();
    strcpy(cm[1].tileset_name, "GONE");
    strcpy(cm[0].tileset_name, "UNSET");
    EXPECT_FALSE(TILEMAPS_confirm_links());
    EXPECT_NE(report().find("'LEVEL_ONE' STILL NEEDS TILESET ASSIGNED.\n"), std::string::npos);
    EXPECT_NE(report().find("'LEVEL_TWO' CANNOT FIND TILESET 'GONE'.\n"), std::string::npos);
    EXPECT_EQ(report().find("ALL TILEMAPS PEACHY!"), std::string::npos);
}

TEST_F(tilemaps, ZoneShortcutsListTheSpawnPointsInside)
{
    TILESETS_load_all();
    TILEMAPS_load_all();
    TILEMAPS_confirm_links();
    TILEMAPS_create_real_zone_sizes();
    // Zone pixel sizes use the linked tileset's tile size, so links are confirmed first. Each
    // per-zone list holds the indexes of the spawn points inside that zone.
    TILEMAPS_create_zone_spawn_point_lists();
    const room_zone &start = cm[0].zones[0];
    // 24 by 12 cells of 16 pixels.
    EXPECT_EQ(start.pixel_width, 24 * 16);
    EXPECT_EQ(start.pixel_height, 12 * 16);
    EXPECT_EQ(start.spawn_point_list, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(cm[0].zones[1].spawn_point_list, (std::vector<int32_t>{2}));
    EXPECT_EQ(cm[1].zones[0].spawn_point_list, (std::vector<int32_t>{0, 1}));
    // Builds a grid of squares over the map, each holding the indexes of the zones it touches.
    ROOMZONES_generate_localised_zone_lists();
    // 48 x 24 cells of 16 pixels: two squares across, one down.
    EXPECT_EQ(cm[0].localised_cells_per_row, 2);
    EXPECT_EQ(cm[0].localised_cell_count, 2);
    int count = 0;
    // 9000 is far below the map, but the query is clamped rather than refused, and the square it
    // lands on holds only zone 1.
    const int32_t *list = ROOMZONES_get_localised_list_size_and_pointer(0, 600, 9000, &count);
    ASSERT_EQ(count, 1); // past the last square: the last square
    EXPECT_EQ(list[0], 1);
    // Negative coordinates clamp to the first square, which holds both zones, zone 0 first.
    list = ROOMZONES_get_localised_list_size_and_pointer(0, -50, -50, &count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(list[0], 0);
}

TEST_F(tilemaps, MissingSourcesFallBackToTheFolderScan)
{
    // The list names two files that do not exist, so every listed source is skipped.
    write_word_lists(folder.path(), {{"TILEMAPS", {"NOT_HERE", "NOR_HERE"}, ".TXT"}});
    GPL_load_global_parameter_list();
    output_debug_information = true;
    TILEMAPS_load_all();
    ASSERT_EQ(cm.size(), 2u);
    EXPECT_STREQ(cm[0].name, "LEVEL_ONE");
    EXPECT_STREQ(cm[1].name, "LEVEL_TWO");
    std::string log = folder.read("logfile.txt");
    // The log quotes each skipped source by its folder and file name, joined with a backslash.
    EXPECT_NE(log.find("Skipping missing tilemap source 'tilemaps\\NOT_HERE.TXT'."), std::string::npos) << log;
    EXPECT_NE(log.find("No tilemaps loaded from GPL list. Falling back to tilemaps/ directory scan."),
              std::string::npos);
}

TEST_F(tilemaps, BlankMapsAndEditorSettings)
{
    next_free_map_uid = 12;
    // Blank maps are named TILEMAP_# with a three-digit counter and take their uid from
    // next_free_map_uid.
    int map = TILEMAPS_create(true);
    EXPECT_STREQ(cm[(size_t)map].name, "TILEMAP_#000");
    // A blank map has not been saved, so its saved name is UNSET.
    EXPECT_STREQ(cm[(size_t)map].saved_name, "UNSET");
    EXPECT_EQ(cm[(size_t)map].uid, 12);
    EXPECT_TRUE(TILEMAPS_valid_map(map));
    EXPECT_STREQ(cm[(size_t)TILEMAPS_create(true)].name, "TILEMAP_#001");

    // Keys are matched whatever their case, and a height of -5 is raised to 1. The uid line sets
    // the map uid counter.
    folder.write("kestran/editor_settings.txt", "#default_room_width = 20\n#DEFAULT_ROOM_HEIGHT = -5\n"
                                                "#NEXT_MAP_UID = 77\n#END_OF_FILE\n");
    TILEMAPS_load_editor_settings();
    EXPECT_EQ(guide_box_width, 20);
    EXPECT_EQ(guide_box_height, 1);
    EXPECT_EQ(next_free_map_uid, 77);
    ASSERT_TRUE(TILEMAPS_save_editor_settings());
    // Saving writes the keys in upper case with the corrected height, and writes to the working
    // folder rather than to kestran/.
    EXPECT_EQ(folder.read("editor_settings.txt"),
              "#DEFAULT_ROOM_WIDTH = 20\n#DEFAULT_ROOM_HEIGHT = 1\n#NEXT_MAP_UID = 77\n#END_OF_FILE\n");
    // guide_box_width and guide_box_height are globals, so they are set back to keep later tests
    // from seeing 20 and 1.
    guide_box_width = 40;
    guide_box_height = 26;
}

TEST_F(tilemaps, DatLayoutPutsEveryFieldWhereItBelongs)
{
    TILEMAPS_load_all();
    ASSERT_TRUE(TILEMAPS_save_all());
    const std::string dat = folder.read("tilemaps.dat");
    // Reads four bytes at an offset as an int32 in host byte order.
    auto i32 = [&](size_t at) {
        int32_t value = 0;
        memcpy(&value, dat.data() + at, 4);
        return value;
    };
    // Reads a terminated string starting at the offset.
    auto text = [&](size_t at) { return std::string(dat.c_str() + at); };
    EXPECT_EQ(i32(0), 2);
    // The first map record starts after the 4-byte map count.
    const size_t map = 4;
    EXPECT_EQ(i32(map + 0), 4);
    EXPECT_EQ(text(map + 16), "LEVEL_ONE");
    EXPECT_EQ(text(map + 144), "ROCK");
    EXPECT_EQ(i32(map + 212), 2);
    EXPECT_EQ(i32(map + 216), 48);
    EXPECT_EQ(i32(map + 220), 24);
    EXPECT_EQ(i32(map + 224), 3); // waypoints
    EXPECT_EQ(i32(map + 228), 3); // spawn points
    EXPECT_EQ(i32(map + 232), 2); // zones
    EXPECT_EQ(i32(map + 240), 2); // gates
    EXPECT_EQ(i32(map + 244), 1); // remote connections
    EXPECT_EQ(i32(map + 464), 2); // vertex mode
    EXPECT_EQ(dat.substr(map + 256, 160), std::string(160, '\0')); // pointer slots
    const size_t cells = 48 * 24 * 2;
    // Tiles start at 472 and take two bytes each, so the low 16 bits of the first four bytes are
    // the first tile.
    EXPECT_EQ(i32(map + 472) & 0xffff, 1); // the first tile
    // Each cell takes 2 tile bytes and 4 more, then 12 more: 4 + 472 + 2304 * 6 + 2304 * 12 =
    // 41948.
    const size_t zones = map + 472 + cells * (2 + 4) + cells * 12;
    EXPECT_EQ(text(zones), "Start room");
    EXPECT_EQ(i32(zones + 64), -1);
    EXPECT_EQ(i32(zones + 76), 24);
    EXPECT_EQ(text(zones + 88), "ROOM");
    EXPECT_EQ(i32(zones + 208 + 84), 2);
    // Zone records are 208 bytes and gate records 44. The second gate's start_x 3 and end_x 9 sit
    // at its offsets 0 and 8.
    const size_t gates = zones + 2 * 208;
    EXPECT_EQ(i32(gates + 44 + 0), 3);
    EXPECT_EQ(i32(gates + 44 + 8), 9);
    EXPECT_EQ(i32(gates + 44 + 20), -1);
    // Two gates, then one 28-byte remote record whose direction, 1, is at offset 24.
    const size_t remotes = gates + 2 * 44;
    EXPECT_EQ(i32(remotes + 24), 1);
    // Waypoint records are 200 bytes, with the type name at 12 and the location name at 80.
    const size_t waypoints = remotes + 28;
    EXPECT_EQ(text(waypoints + 12), "PATROL");
    EXPECT_EQ(text(waypoints + 80), "INSIDE");
    EXPECT_EQ(i32(waypoints + 148), 2);
    EXPECT_EQ(i32(waypoints + 200 + 8), 1);
    const size_t connections = waypoints + 3 * 200; // index, uid and value arrays of each waypoint
    // Waypoint 0's arrays come first, each two ints long, so its second uid (4) is at 12 and its
    // first value (5) is at 16.
    EXPECT_EQ(i32(connections + 8), 1);
    EXPECT_EQ(i32(connections + 12), 4);
    EXPECT_EQ(i32(connections + 16), 5);
    // The three waypoints hold 2, 1 and 1 connections, and each has three int arrays of that
    // length: 3 * 4 * 4 = 48 bytes.
    const size_t points = connections + 3 * 4 * (2 + 1 + 1);
    // Spawn point records are 288 bytes: x at 64, uid at 72, type name at 84, script name at 168,
    // next sibling uid at 232 and parent uid at 236.
    EXPECT_EQ(text(points), "Guard000");
    EXPECT_EQ(i32(points + 64), 40);
    EXPECT_EQ(i32(points + 72), 3);
    EXPECT_EQ(text(points + 84), "NORMAL");
    EXPECT_EQ(text(points + 168), "GUARD");
    EXPECT_EQ(i32(points + 232), 5);
    EXPECT_EQ(i32(points + 256), 2);
    EXPECT_EQ(i32(points + 2 * 288 + 236), 3);
    // Parameters follow all the spawn point records, 200 bytes each, with the list name at 68 and
    // the word at 132.
    const size_t parameters = points + 3 * 288;
    EXPECT_EQ(text(parameters), "V150");
    EXPECT_EQ(text(parameters + 68), "NUMBER");
    EXPECT_EQ(text(parameters + 132), "7");
    // Index 2 is the Boss's parameter 0, after the guard's two.
    EXPECT_EQ(text(parameters + 2 * 200 + 68), "NO_SUCH_LIST");
    EXPECT_EQ(text(parameters + 3 * 200 + 16), "LEVEL_TWO"); // the next map follows
}
