/*
 * Tests room zones on one map of 100 by 60 cells with 16-pixel tiles. Zones come from the grid
 * autozone or one at a time, take their type names from the ZONE_TYPES word list, and are deleted
 * by index, so later zones move down and keep their uids. Localised lists bucket zones into
 * 512-pixel squares for point queries, and each zone's spawn point list follows points that are
 * added or deleted. Teardown destroys the maps, then the tilesets, then the word lists.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/global_param_list.h"
#include "support/test_support.h"
#include "world/roomzones.h"
#include "world/spawn_points.h"
#include "world/tilemaps.h"
#include "world/tilesets.h"
#include "world/world_test_support.h"

namespace {
struct room_zones : ::testing::Test {
    scratch_folder folder;
    int map = -1;
    void SetUp() override
    {
        // ROOM is word 0 and ARENA word 1, so only types 0 and 1 get a name and any other type
        // reads "UNSET".
        write_word_lists(folder.path(), {{"ZONE_TYPES", {"ROOM", "ARENA"}, ""}});
        GPL_load_global_parameter_list();
        // Sixty rows of 100 empty cells.
        map = make_layer_map(std::vector<std::string>(60, std::string(100, '.')));
    }
    void TearDown() override
    {
        TILEMAPS_destroy_all_maps();
        TILESETS_destroy_all_tilesets();
        GPL_destroy_lists();
    }
    // The zones as (x, y, width, height) rows.
    std::vector<std::vector<int>> rectangles() const
    {
        std::vector<std::vector<int>> rows;
        // Rows are in cells, not pixels.
        for (const room_zone &z : cm[(size_t)map].zones) rows.push_back({z.x, z.y, z.width, z.height});
        return rows;
    }
    using table = std::vector<std::vector<int>>;
};
} // namespace

TEST_F(room_zones, AutozoneTilesTheMapColumnByColumn)
{
    // 100 / 40 gives two whole zones across and 60 / 26 two down, so four, listed column by
    // column: x 0 with both rows, then x 40. Type 1 names them "ARENA".
    EXPECT_EQ(ROOMZONES_create_multiple_zones(map, true, false, 0, 0, 40, 26, 0, 0, 1), 4);
    EXPECT_EQ(rectangles(), (table{{0, 0, 40, 26}, {0, 26, 40, 26}, {40, 0, 40, 26}, {40, 26, 40, 26}}));
    EXPECT_STREQ(cm[(size_t)map].zones[0].type_name, "ARENA");
    EXPECT_EQ(cm[(size_t)map].zones[0].type, 1);
    EXPECT_EQ(cm[(size_t)map].zones[3].uid, 3);

    // With partials: two 20-wide zones at the right, two 8-high at the
    // bottom and the 20 x 8 corner; the uids go on counting.
    EXPECT_EQ(ROOMZONES_create_multiple_zones(map, true, true, 0, 0, 40, 26, 0, 0, -1), 9);
    EXPECT_EQ(rectangles(), (table{{0, 0, 40, 26},
                                   {0, 26, 40, 26},
                                   {40, 0, 40, 26},
                                   {40, 26, 40, 26},
                                   {80, 0, 20, 26},
                                   {80, 26, 20, 26},
                                   {0, 52, 40, 8},
                                   {40, 52, 40, 8},
                                   {80, 52, 20, 8}}));
    EXPECT_EQ(cm[(size_t)map].zones[0].uid, 4);
    EXPECT_STREQ(cm[(size_t)map].zones[0].type_name, "UNSET");

    // Gaps and an offset; without `replace` the new zones follow the old.
    EXPECT_EQ(ROOMZONES_create_multiple_zones(map, false, true, 10, 5, 30, 20, 10, 15, 0), 6);
    // Across: 10 and 50, then a 10-wide strip at 90; down: only 5 fits
    // whole, then a strip 20 high at 40.
    table all = rectangles();
    // The nine zones of the last call come first, so the new ones start at index 9.
    EXPECT_EQ(table(all.begin() + 9, all.end()), (table{{10, 5, 30, 20},
                                                       {50, 5, 30, 20},
                                                       {90, 5, 10, 20},
                                                       {10, 40, 30, 20},
                                                       {50, 40, 30, 20},
                                                       {90, 40, 10, 20}}));
}

TEST_F(room_zones, AutozoneRefusesStepsOfNoCells)
{
    // One existing zone shows whether a refused autozone still cleared the map.
    ROOMZONES_create_zone(map, 1, 1, 2, 2, 0);
    testing::internal::CaptureStderr();
    struct refused {
        int width, height, gap_width, gap_height;
    };
    // Each case has a width or height of zero or less, or a step of width plus gap that is zero or
    // less: 5 - 5 = 0 and 5 - 9 = -4.
    for (const refused &r : {refused{0, 26, 0, 0}, refused{40, 0, 0, 0}, refused{5, 5, -5, 0}, refused{5, 5, 0, -9},
                             refused{-4, 5, 8, 0}}) {
        EXPECT_EQ(ROOMZONES_create_multiple_zones(map, true, true, 0, 0, r.width, r.height, r.gap_width,
                                                  r.gap_height, 0),
                  -1);
    }
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Autozone needs zones of at least one cell"), std::string::npos) << said;
    EXPECT_EQ(cm[(size_t)map].zones.size(), 1u); // nothing was replaced

    // More zones than a map can hold are refused before anything changes.
    int big = make_layer_map(std::vector<std::string>(300, std::string(300, '.')));
    testing::internal::CaptureStderr();
    EXPECT_EQ(ROOMZONES_create_multiple_zones(big, true, false, 0, 0, 1, 1, 0, 0, 0), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("a map holds at most 65536"), std::string::npos);
    EXPECT_TRUE(cm[(size_t)big].zones.empty());
    // A start past the map's end makes nothing.
    EXPECT_EQ(ROOMZONES_create_multiple_zones(map, false, true, 150, 0, 10, 10, 0, 0, 0), 0);
}

TEST_F(room_zones, ZonesAreMadeNamedAndRemovedInOrder)
{
    int a = ROOMZONES_create_zone(map, 0, 0, 10, 10, 0);
    // Type 7 has no word, so the zone gets type -1 and the name "UNSET".
    int b = ROOMZONES_create_zone(map, 10, 0, 10, 10, 7); // a type with no word
    int c = ROOMZONES_create_zone(map, 20, 0, 10, 10, 1);
    EXPECT_EQ(a, 0);
    const std::vector<room_zone> &zones = cm[(size_t)map].zones;
    EXPECT_STREQ(zones[(size_t)a].name, "UNSET");
    EXPECT_STREQ(zones[(size_t)b].type_name, "UNSET");
    EXPECT_EQ(zones[(size_t)b].type, -1);
    EXPECT_STREQ(zones[(size_t)c].type_name, "ARENA");
    // Cell 20 times 16 pixels gives 320.
    EXPECT_EQ(zones[(size_t)c].pixel_x, 320); // 16-pixel tiles
    // Each call hands out a new uid, so the second one returns the next.
    EXPECT_EQ(ROOMZONES_get_free_roomzone_uid(map), 3);
    EXPECT_EQ(ROOMZONES_get_free_roomzone_uid(map), 4);
    // Deleting index 0 moves the other two down while they keep uids 1 and 2.
    ROOMZONES_delete_particular_zone(map, 0);
    ASSERT_EQ(zones.size(), 2u);
    EXPECT_EQ(zones[0].uid, 1);
    EXPECT_EQ(zones[1].uid, 2);
    ROOMZONES_delete_particular_zone(map, 5); // no such zone
    ROOMZONES_destroy_zones(map);
    EXPECT_TRUE(zones.empty());
    // Map 9 does not exist.
    EXPECT_EQ(ROOMZONES_create_zone(9, 0, 0, 1, 1, 0), -1);
}

TEST_F(room_zones, LocalisedListsFindTheFirstZoneOfATypeAtAPoint)
{
    // 100 x 60 cells of 16 pixels in squares of 512: 1600 / 512 + 1 = 4
    // across and 960 / 512 + 1 = 2 down.
    ROOMZONES_create_zone(map, 0, 0, 40, 26, 0);
    // Zone 1 spans pixels 320 to 960 across and 160 to 576 down, so it shares points with zone 0.
    ROOMZONES_create_zone(map, 20, 10, 40, 26, 0);  // overlaps the first
    ROOMZONES_create_zone(map, 60, 30, 40, 30, -1); // "UNSET"
    // Zones 2 and 3 cover the same cells, so the type decides which one a query finds.
    ROOMZONES_create_zone(map, 60, 30, 40, 30, 1);
    ROOMZONES_generate_localised_zone_lists();
    const tilemap_record &m = cm[(size_t)map];
    EXPECT_EQ(m.localised_cells_per_row, 4);
    EXPECT_EQ(m.localised_cell_count, 8);
    int count = 0;
    // 5000 lies past both edges and is clamped to the last square, 7, in row 1 and column 3.
    const int32_t *list = ROOMZONES_get_localised_list_size_and_pointer(map, 5000, 5000, &count); // past the end: 7
    EXPECT_EQ(std::vector<int32_t>(list, list + count), (std::vector<int32_t>{2, 3}));
    list = ROOMZONES_get_localised_list_size_and_pointer(map, -70, -900, &count); // negative: square 0
    EXPECT_EQ(std::vector<int32_t>(list, list + count), (std::vector<int32_t>{0, 1}));

    struct query {
        int x, y, type, zone;
    };
    // (400, 200) lies in zones 0 and 1 and gives the first, 0; at (700, 300) zone 0 has ended, so
    // zone 1. At (1200, 800) type 1 finds zone 3, and types -1 and 0 find nothing, not even zone 2
    // of type -1. A negative x lies in no zone.
    for (const query &q : {query{400, 200, 0, 0}, query{500, 300, 0, 0}, query{700, 300, 0, 1}, query{1200, 800, 1, 3},
                           query{1200, 800, -1, -1}, query{1200, 800, 0, -1}, query{-5, 10, 0, -1}}) {
        EXPECT_EQ(ROOMZONES_get_zone_of_type_at_point(map, q.x, q.y, q.type), q.zone) << q.x << "," << q.y;
    }
    // Map 7 does not exist.
    EXPECT_EQ(ROOMZONES_get_zone_of_type_at_point(7, 400, 200, 0), -1);

    // Removing a zone keeps the squares' lists pointing at the right zones.
    ROOMZONES_delete_particular_zone(map, 0);
    // The old zone 1 is now index 0 and the old zone 3 is index 2, so both queries find the new
    // indices.
    EXPECT_EQ(ROOMZONES_get_zone_of_type_at_point(map, 500, 300, 0), 0);
    EXPECT_EQ(ROOMZONES_get_zone_of_type_at_point(map, 1200, 800, 1), 2);
    list = ROOMZONES_get_localised_list_size_and_pointer(map, 0, 0, &count);
    // Square 0 now lists only the old zone 1.
    EXPECT_EQ(std::vector<int32_t>(list, list + count), (std::vector<int32_t>{0}));
    // A new zone joins the lists at once.
    ROOMZONES_create_zone(map, 0, 0, 2, 2, 1);
    // The new zone is appended as index 3 and is found without calling the generator again.
    EXPECT_EQ(ROOMZONES_get_zone_of_type_at_point(map, 5, 5, 1), 3);
}

TEST_F(room_zones, ShortcutsFollowEditedSpawnPoints)
{
    int zone = ROOMZONES_create_zone(map, 0, 0, 10, 10, 0);
    // The zone covers pixels 0 to 160, so points at 20 and 40 fall in it and the one at x 500 does
    // not.
    int inside = SPAWNPOINTS_create_spawn_point(map, 20, 20, "GUARD", 16);
    SPAWNPOINTS_create_spawn_point(map, 500, 20, "GUARD", 16);
    int later = SPAWNPOINTS_create_spawn_point(map, 40, 40, "GUARD", 16);
    EXPECT_EQ(cm[(size_t)map].zones[(size_t)zone].spawn_point_list, (std::vector<int32_t>{inside, later}));
    SPAWNPOINTS_delete_particular_spawn_point(map, inside);
    // Deleting index 0 moves the later point from index 2 to 1, and the zone's list holds the new
    // index.
    EXPECT_EQ(cm[(size_t)map].zones[(size_t)zone].spawn_point_list, (std::vector<int32_t>{1}));
}
