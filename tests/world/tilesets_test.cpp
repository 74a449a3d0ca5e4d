// Tilesets: the text file, "tilesets.dat", links, groups and families, the
// conversion table and the solidity inversion.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "compiler/global_param_list.h"
#include "storage/file_stuff.h"
#include "storage/project_files.h"
#include "support/test_support.h"
#include "world/tilesets.h"
#include "world/world_test_support.h"

namespace {
// Shared fixture for the tileset tests. Each test gets its own scratch folder, and SetUp loads the
// world's lists from it. TearDown clears every piece of global state the tests touch: the
// tilesets, the link report, the sprite-size hook and the lists. That keeps anything from carrying
// into the next test.
struct tilesets : ::testing::Test {
    scratch_folder folder;
    void SetUp() override { load_tile_world_lists(folder.path()); }
    void TearDown() override
    {
        TILESETS_destroy_all_tilesets();
        WORLD_clear_report();
        // Two tests install a lambda here that reports fixed sprite sizes; leaving it set would
        // feed those sizes to later tests.
        world_sprite_size_hook = nullptr;
        GPL_destroy_lists();
    }
    // Loads one tileset text written into the project's tilesets folder.
    tileset_record &load_text(const std::string &text, std::string *said = nullptr)
    {
        // The loader reads from the project's tilesets folder, so the text goes there under one
        // fixed name, and each call overwrites the previous TEST.TXT.
        folder.write("kestran/tilesets/TEST.TXT", text);
        // Load warnings go to stderr. Capturing them lets tests match the exact wording, and the
        // text is handed back only when the caller asks for it.
        testing::internal::CaptureStderr();
        // TILESETS_create appends a new empty tileset and TILESETS_load fills it from the file, so
        // the loaded record is the last element of ts.
        TILESETS_load("TEST.TXT", TILESETS_create(false));
        std::string output = testing::internal::GetCapturedStderr();
        if (said) *said = output;
        // The reference points into the ts vector, so creating another tileset may move it; the
        // tests use or copy the result before loading again.
        return ts.back();
    }
    // Joins the report lines with nothing between them, because each line ends in its own newline
    // and the expected strings include it.
    std::string report()
    {
        std::string all;
        for (const std::string &line : WORLD_report_lines()) all += line;
        return all;
    }
};

// A one-tile tileset opened as far as tile 0's first key. Tests append tile keys and the closing
// markers, or leave the markers off to cut the file short.
const char one_tile_header[] = "#TILESET IMAGE = ROCK_TILES\n#TILESIZE = 16\n#TILE DATA = 1\n\t#TILE NUMBER = 0\n";
} // namespace

TEST_F(tilesets, TheTextFileFillsEveryField)
{
    // The project holds two tileset texts, ROCK and METAL; ROCK has six tiles and, as the dat size
    // below works out, METAL has three.
    TILESETS_load_all();
    ASSERT_EQ(number_of_tilesets_loaded, 2);
    const tileset_record &rock = ts[0];
    EXPECT_STREQ(rock.name, "ROCK");
    EXPECT_STREQ(rock.saved_name, "ROCK");
    EXPECT_STREQ(rock.image_name, "ROCK_TILES");
    EXPECT_EQ(rock.tilesize, 16);
    ASSERT_EQ(rock.tile_count(), 6);
    EXPECT_FALSE(rock.load_failed);
    EXPECT_EQ(rock.touched, 0);
    const tile_record &wall = rock.tiles[1];
    EXPECT_EQ(wall.shape, 1);
    EXPECT_EQ(wall.solid_sides, 255);
    EXPECT_EQ(wall.vulnerable, 1);
    EXPECT_EQ(wall.default_energy, 3);
    EXPECT_EQ(wall.next_of_kin, 0);
    EXPECT_EQ(wall.vulnerability[0], 5);
    EXPECT_EQ(wall.vulnerability[2], 32768);
    EXPECT_EQ(wall.collision_bitmask, 1);
    // The wall's one boolean property is bit 10.
    EXPECT_EQ(wall.boolean_properties, 1 << 10);
    EXPECT_STREQ(wall.dead_script, "EXPLODE");
    ASSERT_EQ(wall.parameters.size(), 2u);
    EXPECT_STREQ(wall.parameters[1].variable_name, "V151");
    EXPECT_STREQ(wall.parameters[1].list, "ZONE_TYPES");
    EXPECT_STREQ(wall.parameters[1].word, "ROOM");
    const tile_record &belt = rock.tiles[2];
    EXPECT_EQ(belt.convey_x, 2);
    EXPECT_EQ(belt.friction, 80);
    EXPECT_EQ(belt.has_statistics, 1);
    EXPECT_EQ(rock.tiles[0].has_statistics, 0);
    EXPECT_EQ(rock.tiles[0].default_energy, 1); // defaults for what the file leaves out
    EXPECT_EQ(rock.tiles[0].top_only, 1);
    EXPECT_EQ(rock.tiles[4].accel_y, 7);
    EXPECT_EQ(rock.tiles[4].shape, 26);
    EXPECT_EQ(ts[1].conversion_table.size(), 3u);
}

TEST_F(tilesets, TextFilesSaveBackByteForByte)
{
    TILESETS_load_all();
    // Both loaded tilesets must save before their copies are compared.
    for (int i = 0; i < 2; i++) ASSERT_TRUE(TILESETS_save(i));
    for (const char *name : {"ROCK.TXT", "METAL.TXT"}) {
        // Saving writes to the working directory; the project's copy is the original.
        EXPECT_EQ(folder.read(std::string("tilesets/") + name), folder.read(std::string("kestran/tilesets/") + name))
            << name;
    }
}

TEST_F(tilesets, TextLoaderEdgeCases)
{
    // The set marker gives the tile size when no size line does.
    EXPECT_EQ(load_text("#TILESET IMAGE = [SET][16]BRICKS\n#TILE DATA = 0\n#END OF FILE\n").tilesize, 16);
    // A marker size of zero gives no tile size, leaving the -1 that a new tileset starts with.
    EXPECT_EQ(load_text("#TILESET IMAGE = [SET][0]BRICKS\n#END OF FILE\n").tilesize, -1);
    // A vulnerable value holding TRUE anywhere counts.
    EXPECT_EQ(load_text(std::string(one_tile_header) + "#VULNERABLE = NOT TRUE\n#END OF TILE DATA\n#END OF FILE\n")
                  .tiles[0]
                  .vulnerable,
              1);
    // A priority alone marks the tile as having statistics.
    tile_record priority =
        load_text(std::string(one_tile_header) + "#PRIORITY = 3\n#END OF TILE DATA\n#END OF FILE\n").tiles[0];
    EXPECT_EQ(priority.priority, 3);
    EXPECT_EQ(priority.has_statistics, 1);
    // Keys before the first tile number and lines of tiles that do not exist are skipped.
    std::string said;
    tileset_record &stray = load_text("#TILE DATA = 2\n#TILE SHAPE = 5\n\t#TILE NUMBER = 7\n#TILE SHAPE = 6\n"
                                      "\t#TILE NUMBER = 1\n#TILE SHAPE = 40\n#PARAMETERS = 3\n#PARAMETER V1=NUMBER:4\n"
                                      "#SOLID SIDES = 9\n#END OF TILE DATA\n#END OF FILE\n",
                                      &said);
    EXPECT_EQ(stray.tiles[0].shape, 0);
    EXPECT_EQ(stray.tiles[1].shape, 0); // 40 is no block shape
    EXPECT_NE(said.find("TEST.TXT' line 3: tile 7 is not one of the 2 tiles"), std::string::npos) << said;
    EXPECT_NE(said.find("line 6: block shape 40 is outside 0..33"), std::string::npos) << said;
    // A parameter count larger than its lines keeps the lines there are and reads on.
    ASSERT_EQ(stray.tiles[1].parameters.size(), 1u);
    // The solid sides after the short parameter block still reach tile 1, so reading went on past
    // the one parameter line.
    EXPECT_EQ(stray.tiles[1].solid_sides, 9);
    EXPECT_FALSE(stray.load_failed);
}

TEST_F(tilesets, ABrokenTextFileIsNeverSavedOver)
{
    std::string said;
    // A tile count of 99999999 is refused and the tileset is marked as failed rather than partly
    // kept.
    EXPECT_TRUE(load_text("#TILE DATA = 99999999\n#END OF FILE\n", &said).load_failed);
    EXPECT_NE(said.find("99999999 tiles is not a tile count"), std::string::npos) << said;
    // With no end-of-tile-data or end-of-file marker, the load is marked failed as well.
    EXPECT_TRUE(load_text(std::string(one_tile_header) + "#TILE SHAPE = 1\n").load_failed); // cut short
    testing::internal::CaptureStderr();
    // Because a tileset is marked failed, saving all writes nothing: no tilesets.dat, no text copy
    // in the working directory and no temporary file left beside the project text.
    EXPECT_FALSE(TILESETS_save_all());
    said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("tilesets.dat is not written"), std::string::npos) << said;
    EXPECT_FALSE(folder.exists("tilesets.dat"));
    EXPECT_FALSE(folder.exists("tilesets/TEST.TXT"));
    EXPECT_FALSE(folder.exists("kestran/tilesets/TEST.TXT.tmp"));
}

TEST_F(tilesets, DatFileKeepsEverythingButParametersAndIsTheSameEveryTime)
{
    TILESETS_load_all();
    // Tile 3 gets non-default editor values, so the comparison below shows the dat file carries
    // them rather than reloading defaults.
    ts[0].tiles[3].bounce = 40;
    ts[0].tiles[3].group_bits = 6;
    ts[0].tiles[3].family_bits = 9;
    ts[0].tiles[3].family_id = 2;
    ts[0].tiles[3].energy = 11;
    ts[0].tiles[3].top_only = 0;
    // A copy of every tileset as saved, compared field by field after reloading from the dat file.
    std::vector<tileset_record> before = ts;
    ASSERT_TRUE(TILESETS_save_all());
    std::string first = folder.read("tilesets.dat");
    // A 4-byte tileset count, 232 bytes per tileset and 192 per tile: 4 + 2 * 232 + 9 * 192 = 2196
    // bytes for ROCK's six tiles and METAL's three.
    EXPECT_EQ(first.size(), 4u + 2 * 232 + (6 + 3) * 192);
    // A second save must give identical bytes, so the output depends only on the tileset data.
    ASSERT_TRUE(TILESETS_save_all());
    EXPECT_EQ(folder.read("tilesets.dat"), first);

    // After this load ts holds exactly what the dat file holds, the same number of tilesets as
    // before.
    ASSERT_TRUE(TILESETS_load_game_data());
    ASSERT_EQ(ts.size(), before.size());
    for (size_t s = 0; s < ts.size(); s++) {
        EXPECT_STREQ(ts[s].name, before[s].name);
        EXPECT_STREQ(ts[s].image_name, before[s].image_name);
        EXPECT_EQ(ts[s].tilesize, before[s].tilesize);
        ASSERT_EQ(ts[s].tile_count(), before[s].tile_count());
        for (size_t t = 0; t < ts[s].tiles.size(); t++) {
            const tile_record &a = ts[s].tiles[t], &b = before[s].tiles[t];
            EXPECT_EQ(a.shape, b.shape);
            EXPECT_EQ(a.solid_sides, b.solid_sides);
            EXPECT_EQ(a.vulnerable, b.vulnerable);
            EXPECT_EQ(0, memcmp(a.vulnerability, b.vulnerability, sizeof a.vulnerability));
            EXPECT_EQ(a.boolean_properties, b.boolean_properties);
            EXPECT_STREQ(a.dead_script, b.dead_script);
            EXPECT_EQ(a.convey_x, b.convey_x);
            EXPECT_EQ(a.accel_y, b.accel_y);
            EXPECT_EQ(a.friction, b.friction);
            EXPECT_EQ(a.bounce, b.bounce);
            EXPECT_EQ(a.group_bits, b.group_bits);
            EXPECT_EQ(a.family_bits, b.family_bits);
            EXPECT_EQ(a.family_id, b.family_id);
            EXPECT_EQ(a.energy, b.energy);
            EXPECT_EQ(a.top_only, b.top_only);
            EXPECT_EQ(a.collision_bitmask, b.collision_bitmask);
            EXPECT_TRUE(a.parameters.empty()); // parameters live only in the text files
        }
    }
}

TEST_F(tilesets, DamagedDatFilesAreRejectedWhole)
{
    TILESETS_load_all();
    ASSERT_TRUE(TILESETS_save_all());
    const std::string good = folder.read("tilesets.dat");
    // Builds a copy of the good file with one 4-byte integer overwritten at the given offset, in
    // the machine's own byte order.
    auto with_int = [&](size_t at, int32_t value) {
        std::string bytes = good;
        memcpy(&bytes[at], &value, 4);
        return bytes;
    };
    // Offsets count from the 4-byte tileset count at the start: 4 + 192 is the first tileset's
    // tile size and 4 + 196 its tile count. The last case writes 40 where, as its message shows, a
    // block shape is read.
    struct {
        const char *what;
        std::string bytes;
        const char *message;
    } cases[] = {
        {"empty", "", "tilesets.dat header read failed."},
        {"no tilesets", with_int(0, 0), "tilesets.dat contains an invalid tileset count."},
        {"too many", with_int(0, 2049), "tilesets.dat contains an invalid tileset count."},
        {"header cut", good.substr(0, 100), "tilesets.dat truncated while reading tileset header."},
        {"no tiles", with_int(4 + 196, 0), "tilesets.dat contains an invalid tile_count."},
        {"tiles beyond the file", with_int(4 + 196, 65536), "tilesets.dat truncated while reading tiles."},
        {"odd tile size", with_int(4 + 192, 20), "tilesets.dat contains an invalid tilesize."},
        {"tiles cut", good.substr(0, good.size() - 5), "tilesets.dat truncated while reading tiles."},
        {"block shape 40", with_int(4 + 232 + 192 + 12, 40), "tilesets.dat contains an invalid block shape."},
    };
    // Every damaged file must fail with its own message and leave no tileset at all, so a bad file
    // is rejected whole rather than partly loaded.
    for (const auto &c : cases) {
        folder.write("tilesets.dat", c.bytes);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(TILESETS_load_game_data()) << c.what;
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.message), std::string::npos) << c.what << ": " << said;
        EXPECT_TRUE(ts.empty()) << c.what;
        EXPECT_EQ(number_of_tilesets_loaded, 0) << c.what;
    }
    // With the file gone, opening it is the step that fails.
    FILE_remove("tilesets.dat");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(TILESETS_load_game_data());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Could not open tilesets.dat!"), std::string::npos);
}

TEST_F(tilesets, SolidityTurnsIntoItsPlayFormOnceAndIsSavedInItsStoredForm)
{
    TILESETS_load_all();
    // ROCK's tile 2 stores 16; the play form is its complement in eight bits, 255 - 16 = 239.
    TILESETS_invert_tile_solidity();
    EXPECT_EQ(ts[0].tiles[2].solid_sides, 255 - 16);
    // A second call must leave the play form alone rather than flip it back to 16.
    TILESETS_invert_tile_solidity(); // a second game start
    EXPECT_EQ(ts[0].tiles[2].solid_sides, 255 - 16);
    // Saving while in play form still writes the stored 16, so the text matches the project copy.
    ASSERT_TRUE(TILESETS_save(0));
    EXPECT_EQ(folder.read("tilesets/ROCK.TXT"), folder.read("kestran/tilesets/ROCK.TXT"));
    TILESETS_load_all(); // freshly loaded tilesets are in their stored form again
    EXPECT_EQ(ts[0].tiles[2].solid_sides, 16);
    EXPECT_FALSE(TILESETS_solidity_in_play_form());
}

TEST_F(tilesets, FreeNamesCountUpFromZero)
{
    // Names count up from 000 with each new tileset. create(true) also sets the image to UNSET and
    // touched to 1, while create(false) leaves the image name empty.
    EXPECT_EQ(TILESETS_create(true), 0);
    EXPECT_EQ(TILESETS_create(false), 1);
    EXPECT_STREQ(ts[0].name, "TILESET_#000");
    EXPECT_STREQ(ts[1].name, "TILESET_#001");
    EXPECT_STREQ(ts[0].image_name, "UNSET");
    EXPECT_STREQ(ts[1].image_name, "");
    EXPECT_EQ(ts[0].tilesize, -1);
    EXPECT_EQ(ts[0].touched, 1);
}

TEST_F(tilesets, GroupsAndFamiliesLinkNeighbours)
{
    int set = TILESETS_create(true);
    TILESETS_allocate_tile_space(set, 12);
    // Twelve tiles at four per row make a 4 x 3 image; the group and family calls address tiles by
    // column and row within it.
    ts[(size_t)set].tiles_per_row = 4; // a 4 x 3 tile image
    // A lone mark has no neighbour and becomes no group.
    TILESETS_absorb_group(set, 3, 2);
    TILESETS_create_group(set);
    EXPECT_EQ(TILESETS_read_group_tile(set, 3, 2), 0);
    // A 2 x 2 group: up 1, right 2, down 4, left 8.
    for (int c = 0; c < 2; c++)
        for (int r = 0; r < 2; r++) TILESETS_absorb_group(set, c, r);
    TILESETS_create_group(set);
    // Traced: (0,0) has neighbours right and down, 2 + 4 = 6; (1,0) down and left, 4 + 8 = 12;
    // (0,1) up and right, 1 + 2 = 3; (1,1) up and left, 1 + 8 = 9.
    EXPECT_EQ(TILESETS_read_group_tile(set, 0, 0), 6);
    EXPECT_EQ(TILESETS_read_group_tile(set, 1, 0), 12);
    EXPECT_EQ(TILESETS_read_group_tile(set, 0, 1), 3);
    EXPECT_EQ(TILESETS_read_group_tile(set, 1, 1), 9);
    // Absorbing one tile takes the whole group back, and linking restores it.
    TILESETS_absorb_group(set, 1, 1);
    // An absorbed tile reads as 99 until the next TILESETS_create_group links it again.
    EXPECT_EQ(TILESETS_read_group_tile(set, 0, 0), 99);
    TILESETS_create_group(set);
    EXPECT_EQ(TILESETS_read_group_tile(set, 1, 0), 12);
    // Resetting any tile of a group clears the whole group.
    TILESETS_reset_group(set, 0, 1);
    for (int c = 0; c < 2; c++)
        for (int r = 0; r < 2; r++) EXPECT_EQ(TILESETS_read_group_tile(set, c, r), 0);
    // Column 4 is past the four columns and row 3 past the three rows, so both read -1.
    EXPECT_EQ(TILESETS_read_group_tile(set, 4, 0), -1); // outside the image
    EXPECT_EQ(TILESETS_read_group_tile(set, 0, 3), -1);

    // Families: two of two tiles and a lone tile; ids from 0 without gaps.
    for (int c : {0, 1}) TILESETS_absorb_family(set, c, 0);
    for (int r : {1, 2}) TILESETS_absorb_family(set, 3, r);
    TILESETS_absorb_family(set, 1, 2);
    // create_family links marked neighbours, and create_family_ids then numbers each linked
    // family. A marked tile with no marked neighbour, and an unmarked tile, both read -1.
    TILESETS_create_family(set);
    TILESETS_create_family_ids(set);
    EXPECT_EQ(TILESETS_read_family_id(set, 0, 0), 0);
    EXPECT_EQ(TILESETS_read_family_id(set, 1, 0), 0);
    EXPECT_EQ(TILESETS_read_family_id(set, 3, 1), 1);
    EXPECT_EQ(TILESETS_read_family_id(set, 3, 2), 1);
    EXPECT_EQ(TILESETS_read_family_id(set, 1, 2), -1);
    EXPECT_EQ(TILESETS_read_family_id(set, 2, 0), -1);
}

TEST_F(tilesets, WhatTheEditorSetsSurvivesTheTextFile)
{
    // Energy, top-only, bounce and the group and family links are set in the
    // tileset editor: a text save and load keeps them, and the family ids
    // come back from the links once the image is linked.
    int set = TILESETS_create(true);
    TILESETS_allocate_tile_space(set, 4);
    tileset_record &made = ts[(size_t)set];
    WORLD_copy_name(made.image_name, "ROCK_TILES");
    made.tilesize = 16;
    made.tiles_per_row = 4;
    // These values differ from a fresh tile's, so the round trip can't pass on defaults; tile 0
    // keeps top_only 1.
    made.tiles[1].energy = 250;
    made.tiles[1].top_only = 0;
    made.tiles[2].bounce = 40;
    for (int c : {0, 1}) TILESETS_absorb_group(set, c, 0);
    TILESETS_create_group(set);
    for (int c : {2, 3}) TILESETS_absorb_family(set, c, 0);
    TILESETS_create_family(set);
    ASSERT_TRUE(TILESETS_save(set));
    // The save writes to the working directory's tilesets folder under the tileset's generated
    // name.
    std::string text = folder.read(std::string("tilesets/") + made.name + ".TXT");

    std::string said;
    // Loading the saved text back appends a second tileset, which back refers to.
    tileset_record &back = load_text(text, &said);
    // The saved text loads without a single warning.
    EXPECT_EQ(said, "");
    ASSERT_EQ(back.tile_count(), 4);
    EXPECT_EQ(back.tiles[1].energy, 250);
    EXPECT_EQ(back.tiles[1].top_only, 0);
    EXPECT_EQ(back.tiles[0].top_only, 1);
    EXPECT_EQ(back.tiles[2].bounce, 40);
    EXPECT_EQ(back.tiles[2].has_statistics, 1);
    // Tiles 0 and 1 form a group in one row, so tile 0 links right (2) and tile 1 links left (8).
    // Tile 2 links right to tile 3 in its family (2).
    EXPECT_EQ(back.tiles[0].group_bits, 2);
    EXPECT_EQ(back.tiles[1].group_bits, 8);
    EXPECT_EQ(back.tiles[2].family_bits, 2);
    // An untouched tile writes only the classic lines.
    EXPECT_EQ(text.find("#ENERGY = 0"), std::string::npos);
    EXPECT_EQ(text.find("#TOP ONLY = TRUE"), std::string::npos);
    // Sixteen-pixel frames in a 64-pixel image give four tiles per row, as the link report test
    // below also shows.
    world_sprite_size_hook = [](int) {
        WORLD_sprite_size size;
        size.frame_width = 16;
        size.image_width = 64;
        return size;
    };
    int loaded = (int)ts.size() - 1;
    // Confirming the links rebuilds the family ids from the saved bits: tiles 2 and 3 form family
    // 0, and tile 0, in no family, reads -1.
    TILESETS_confirm_tileset_links(loaded, false);
    EXPECT_EQ(ts[(size_t)loaded].tiles[2].family_id, 0);
    EXPECT_EQ(ts[(size_t)loaded].tiles[3].family_id, 0);
    EXPECT_EQ(ts[(size_t)loaded].tiles[0].family_id, -1);
}

TEST_F(tilesets, ConversionTableMapsARectangleOfTheImage)
{
    int set = TILESETS_create(true);
    TILESETS_allocate_tile_space(set, 16);
    ts[(size_t)set].tiles_per_row = 4;
    // At four per row, tile 5 is (1,1) and tile 10 is (2,2). The rectangle between them maps in
    // the same row layout starting from 100, so tile 9 at (1,2) becomes 100 + 4 = 104.
    TILESETS_add_to_tileset_conversion_table(set, 5, 10, 100); // columns 1..2 of rows 1..2
    const std::vector<int16_t> &table = ts[(size_t)set].conversion_table;
    EXPECT_EQ(table[5], 100);
    EXPECT_EQ(table[6], 101);
    EXPECT_EQ(table[9], 104);
    EXPECT_EQ(table[10], 105);
    // Tiles outside the rectangle keep mapping to themselves.
    EXPECT_EQ(table[4], 4);
    EXPECT_EQ(table[7], 7);
    // A first tile after the last one leaves the table unchanged.
    TILESETS_add_to_tileset_conversion_table(set, 10, 5, 0); // last before first: nothing
    EXPECT_EQ(table[5], 100);
    // table refers to the member vector, so it sees the reset: every entry maps to itself again.
    TILESETS_reset_tileset_conversion_table(set);
    EXPECT_EQ(table[5], 5);
}

TEST_F(tilesets, LinkReportNamesWhatIsMissing)
{
    TILESETS_load_all();
    // Every sprite reports 16-pixel frames in a 64-pixel image, which gives ROCK four tiles per
    // row.
    world_sprite_size_hook = [](int) {
        WORLD_sprite_size size;
        size.frame_width = 16;
        size.image_width = 64;
        return size;
    };
    // METAL's sprite cannot be found, so the whole check fails even though ROCK links.
    EXPECT_FALSE(TILESETS_confirm_all_links());
    std::string lines = report();
    EXPECT_NE(lines.find("TILESET 'ROCK' REPORT:\n"), std::string::npos) << lines;
    // ROCK's sprite and tiles are all there: its parameters use a number and a zone type.
    EXPECT_NE(lines.find("TILESET 'ROCK' REPORT:\n    EVERYTHING IS PEACHY!\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find("TILESET 'METAL' REPORT:\n    CANNOT FIND SPRITE '[SET][32]METAL_TILES'.\n"),
              std::string::npos);
    EXPECT_EQ(lines.find("ALL TILESETS PEACHY!"), std::string::npos);
    // A found sprite or script stores its index, and -2 marks one that could not be found, as with
    // METAL's sprite here.
    EXPECT_EQ(ts[0].sprite_index, 0);
    EXPECT_EQ(ts[0].tiles_per_row, 4);
    EXPECT_EQ(ts[1].sprite_index, -2);
    EXPECT_EQ(ts[0].tiles[1].dead_script_index, 2);
    // Parameter 0 resolves to variable 150 with the number 12, and parameter 1's word resolves to
    // value 0.
    EXPECT_EQ(ts[0].tiles[1].parameters[0].value, 12);
    EXPECT_EQ(ts[0].tiles[1].parameters[0].variable, 150);
    EXPECT_EQ(ts[0].tiles[1].parameters[1].value, 0);

    WORLD_clear_report();
    // Pointing METAL at ROCK's image lets its sprite link, so the report lines left to check are
    // the three broken names on ROCK's tile 1.
    strcpy(ts[1].image_name, "ROCK_TILES");
    strcpy(ts[0].tiles[1].dead_script, "NOWHERE");
    strcpy(ts[0].tiles[1].parameters[0].variable_name, "NOT_A_VARIABLE");
    strcpy(ts[0].tiles[1].parameters[1].word, "CAVE");
    EXPECT_FALSE(TILESETS_confirm_all_links());
    lines = report();
    EXPECT_NE(lines.find("   TILE 1 CANNOT FIND SCRIPT 'NOWHERE'.\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find("   TILESET 'ROCK' TILE #1 PARAMETER VARIABLE 0 = 'NOT_A_VARIABLE' CANNOT FIND THAT IN "
                         "VARIABLE LIST.\n"),
              std::string::npos);
    EXPECT_NE(lines.find("   TILESET 'ROCK' TILE #1 PARAMETER 1 = 'V151' CANNOT FIND 'CAVE' IN WORD LIST "
                         "'ZONE_TYPES'.\n"),
              std::string::npos);
    // A script name that is not found sets the index to -2.
    EXPECT_EQ(ts[0].tiles[1].dead_script_index, -2);

    WORLD_clear_report();
    // A dead script of UNSET and an empty parameter list leave nothing unresolved, so every link
    // now succeeds.
    strcpy(ts[0].tiles[1].dead_script, "UNSET");
    ts[0].tiles[1].parameters.clear();
    EXPECT_TRUE(TILESETS_confirm_all_links());
    EXPECT_NE(report().find("ALL TILESETS PEACHY!\n"), std::string::npos);

    WORLD_clear_report();
    // With no tilesets left, the check reports only that there is nothing to process.
    TILESETS_destroy_all_tilesets();
    TILESETS_confirm_all_links();
    EXPECT_EQ(report(), "NO TILESETS TO PROCESS...\n");
}
