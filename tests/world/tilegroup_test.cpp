/*
 * Checks how tile groups are marked, linked, absorbed and reset on layer 0 of a 4 by 4 map. Cells
 * waiting to be grouped hold GROUP_BEING_MARKED. TILEGROUPS_create_group turns marked cells into
 * direction bits that point at their neighbours in the group. Absorbing follows those bits to mark
 * the whole group again, and resetting clears it. The square helper reads a 2 by 2 block in the
 * order top left, top right, bottom left, bottom right.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world/tilegroup.h"
#include "world/tilemaps.h"
#include "world/tilesets.h"
#include "world/world_test_support.h"

namespace {
struct tile_groups : ::testing::Test {
    int map = -1;
    void SetUp() override { map = make_layer_map(std::vector<std::string>(4, "....")); }
    void TearDown() override
    {
        TILEMAPS_destroy_all_maps();
        TILESETS_destroy_all_tilesets();
    }
    std::vector<int> square(int x, int y)
    {
        return {TILEGROUPS_read_group_tile(map, 0, x, y), TILEGROUPS_read_group_tile(map, 0, x + 1, y),
                TILEGROUPS_read_group_tile(map, 0, x, y + 1), TILEGROUPS_read_group_tile(map, 0, x + 1, y + 1)};
    }
};
} // namespace

TEST_F(tile_groups, ATwoByTwoGroupLinksItsFourCells)
{
    for (int y = 1; y <= 2; y++) {
        for (int x = 1; x <= 2; x++) TILEGROUPS_write_group_tile(map, 0, x, y, GROUP_BEING_MARKED);
    }
    TILEGROUPS_create_group(map, 0);
    // Each cell's bits point at its two neighbours, with 1 up, 2 right, 4 down and 8 left. Top
    // left gets right and down (6), top right down and left (12), bottom left up and right (3),
    // and bottom right up and left (9).
    EXPECT_EQ(square(1, 1), (std::vector<int>{6, 12, 3, 9}));
    // Absorbing any one cell marks the whole group again; linking restores it.
    TILEGROUPS_absorb_group(map, 0, 2, 2);
    // Starting from the bottom right cell, absorbing follows the bits to all four cells, and each
    // now reads 99.
    EXPECT_EQ(square(1, 1), (std::vector<int>{99, 99, 99, 99}));
    TILEGROUPS_create_group(map, 0);
    EXPECT_EQ(square(1, 1), (std::vector<int>{6, 12, 3, 9}));
    // Resetting one cell clears the group.
    TILEGROUPS_reset_group(map, 0, 1, 2);
    EXPECT_EQ(square(1, 1), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(tile_groups, LoneMarksAndCellsOutsideTheMap)
{
    TILEGROUPS_write_group_tile(map, 0, 3, 0, GROUP_BEING_MARKED);
    TILEGROUPS_create_group(map, 0);
    // A marked cell with no marked neighbour forms no group and reads 0 after linking.
    EXPECT_EQ(TILEGROUPS_read_group_tile(map, 0, 3, 0), 0);
    // A read outside the map, on a missing layer or on a missing map gives -1.
    EXPECT_EQ(TILEGROUPS_read_group_tile(map, 0, 4, 0), -1);
    EXPECT_EQ(TILEGROUPS_read_group_tile(map, 1, 0, 0), -1);
    EXPECT_EQ(TILEGROUPS_read_group_tile(map, 0, 0, -1), -1);
    EXPECT_EQ(TILEGROUPS_read_group_tile(6, 0, 0, 0), -1);
    // The marks are copied so the next writes and creates, each aimed at a bad cell or layer, can
    // be shown to change nothing.
    std::vector<uint8_t> marks = cm[(size_t)map].group_marks;
    TILEGROUPS_write_group_tile(map, 0, -1, 0, 5);
    TILEGROUPS_write_group_tile(map, 2, 0, 0, 5);
    TILEGROUPS_create_group(map, -1);
    TILEGROUPS_create_group(map, 1);
    EXPECT_EQ(cm[(size_t)map].group_marks, marks);
    // A mark pointing off the map stops its spread there.
    TILEGROUPS_write_group_tile(map, 0, 0, 0, 1 | 8 | 2); // up, left (off the map) and right
    TILEGROUPS_write_group_tile(map, 0, 1, 0, 8);
    // From (0,0) the spread reaches (1,0) through the right bit. The cell below, (0,1), is named
    // by neither mark and stays 0.
    TILEGROUPS_absorb_group(map, 0, 0, 0);
    EXPECT_EQ(TILEGROUPS_read_group_tile(map, 0, 0, 0), 99);
    EXPECT_EQ(TILEGROUPS_read_group_tile(map, 0, 1, 0), 99);
    EXPECT_EQ(TILEGROUPS_read_group_tile(map, 0, 0, 1), 0);
}
