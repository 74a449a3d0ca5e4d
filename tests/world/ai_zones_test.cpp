/*
 * Tests how the open cells of a map layer are covered by rectangular AI zones and grouped into
 * connected regions, and how gates, remote connections and edge wraps change that grouping. Each
 * map is built from rows of text by make_layer_map, and in every expectation the zones cover the
 * '.' cells and none of the '#' cells. AIZONES_create_all_ai_zones rebuilds a layer's zones, and
 * its last two flags join cells across the left–right and top–bottom edges. Gate crossings,
 * picking, colours and memory estimates are tested on the result, and the fixture destroys all
 * maps and tilesets after each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "world/ai_zones.h"
#include "world/tilemaps.h"
#include "world/tilesets.h"
#include "world/world_test_support.h"

namespace {
struct ai_zones : ::testing::Test {
    void TearDown() override
    {
        TILEMAPS_destroy_all_maps();
        TILESETS_destroy_all_tilesets();
    }
    // The zones as (x, y, width, height, group) rows.
    static std::vector<std::vector<int>> zones(int map)
    {
        std::vector<std::vector<int>> rows;
        for (const ai_zone &z : cm[(size_t)map].ai_zones) rows.push_back({z.x, z.y, z.width, z.height, z.group});
        return rows;
    }
    using table = std::vector<std::vector<int>>;
};
} // namespace

TEST_F(ai_zones, AGateAcrossACorridorSplitsItsZoneInTwo)
{
    int map = make_layer_map({"##########", "#........#", "##########"});
    AIZONES_create_all_ai_zones(map, 0, false, false);
    EXPECT_EQ(zones(map), (table{{1, 1, 8, 1, 0}}));
    // The gate runs along x 5 across row 1, so cells 1–4 and 5–8 fall on opposite sides and the
    // second half becomes group 1.
    AIZONES_create_gate(map, 5, 1, 5, 2);
    AIZONES_create_all_ai_zones(map, 0, false, false);
    EXPECT_EQ(zones(map), (table{{1, 1, 4, 1, 0}, {5, 1, 4, 1, 1}}));
    // A gate drawn from its lower end is the same gate.
    AIZONES_delete_particular_gate(map, 0);
    AIZONES_create_gate(map, 5, 2, 5, 1);
    AIZONES_create_all_ai_zones(map, 0, false, false);
    EXPECT_EQ(zones(map).size(), 2u);
    AIZONES_delete_particular_gate(map, 0);
    AIZONES_create_all_ai_zones(map, 0, false, false);
    EXPECT_EQ(zones(map), (table{{1, 1, 8, 1, 0}}));
}

TEST_F(ai_zones, AClosedRoomSplitByAGateHasTwoGroups)
{
    int map = make_layer_map({"#######", "#.....#", "#.....#", "#######"});
    // The gate at x 3 spans both open rows and cuts the room into columns 1–2 and columns 3–5.
    AIZONES_create_gate(map, 3, 1, 3, 3);
    AIZONES_create_all_ai_zones(map, 0, false, false);
    EXPECT_EQ(zones(map), (table{{1, 1, 2, 2, 0}, {3, 1, 3, 2, 1}}));
    // A gate over only one of the two rows lets the region round it.
    cm[(size_t)map].gates[0].end_y = 2;
    AIZONES_create_all_ai_zones(map, 0, false, false);
    EXPECT_EQ(zones(map), (table{{1, 1, 5, 2, 0}}));
    // Both sides of the gate now touch zone 0, so the gate is flagged as leaked, with zone 0 on
    // each side.
    AIZONES_check_for_leaked_gates_and_double_neighbours(map);
    const ai_gate &gate = cm[(size_t)map].gates[0];
    EXPECT_TRUE(gate.leaked);
    EXPECT_EQ(gate.group_a, 0);
    EXPECT_EQ(gate.zone_a_start, 0);
    EXPECT_EQ(gate.zone_b_end, 0);
}

TEST_F(ai_zones, AnLShapedRoomIsCoveredByTwoZones)
{
    int map = make_layer_map({"....", "....", "..##", "..##"});
    AIZONES_create_all_ai_zones(map, 0, false, false);
    // The rows read from the top: two full rows, then two rows open only in their left two cells.
    // The cover is a 4 by 2 rectangle with a 2 by 2 one under it, both in one group because they
    // touch.
    EXPECT_EQ(zones(map), (table{{0, 0, 4, 2, 0}, {0, 2, 2, 2, 0}}));
}

TEST_F(ai_zones, RemoteConnectionsAndWrapsJoinRegions)
{
    int rooms = make_layer_map({"#########", "#...#...#", "#########"});
    AIZONES_create_all_ai_zones(rooms, 0, false, false);
    EXPECT_EQ(zones(rooms), (table{{1, 1, 3, 1, 0}, {5, 1, 3, 1, 1}}));
    // A new remote has direction -1. Moving its far end to x 7 places it in the right-hand room,
    // which then shares group 0.
    int remote = AIZONES_create_remote_connection(rooms, 1, 1);
    EXPECT_EQ(cm[(size_t)rooms].remotes[(size_t)remote].direction, -1);
    cm[(size_t)rooms].remotes[(size_t)remote].end_x = 7;
    AIZONES_create_all_ai_zones(rooms, 0, false, false);
    EXPECT_EQ(zones(rooms), (table{{1, 1, 3, 1, 0}, {5, 1, 3, 1, 0}}));
    // An end outside the map joins nothing.
    cm[(size_t)rooms].remotes[(size_t)remote].end_x = 70;
    AIZONES_create_all_ai_zones(rooms, 0, false, false);
    EXPECT_EQ(zones(rooms).back()[4], 1);

    int corridor = make_layer_map({"#####", "..#..", "#####"});
    AIZONES_create_all_ai_zones(corridor, 0, false, false);
    EXPECT_EQ(zones(corridor), (table{{0, 1, 2, 1, 0}, {3, 1, 2, 1, 1}}));
    // The third argument joins the left and right edges, so cells 0–1 and 3–4 become one group
    // through the wrap.
    AIZONES_create_all_ai_zones(corridor, 0, true, false);
    EXPECT_EQ(zones(corridor), (table{{0, 1, 2, 1, 0}, {3, 1, 2, 1, 0}}));
    // A gate on the map's edge stands on the wrap.
    AIZONES_create_gate(corridor, 5, 0, 5, 3);
    AIZONES_create_all_ai_zones(corridor, 0, true, false);
    EXPECT_EQ(zones(corridor).back()[4], 1);

    int shaft = make_layer_map({"#.#", "###", "#.#"});
    // The last argument wraps top to bottom, which joins the middle column's two open cells across
    // the edge.
    AIZONES_create_all_ai_zones(shaft, 0, false, true);
    EXPECT_EQ(zones(shaft), (table{{1, 0, 1, 1, 0}, {1, 2, 1, 1, 0}}));
}

TEST_F(ai_zones, LeakChecksFindUnevenGates)
{
    int map = make_layer_map({"#######", "#.....#", "#...###", "#######"});
    AIZONES_create_gate(map, 3, 1, 3, 3);
    AIZONES_create_all_ai_zones(map, 0, false, false);
    // Side B meets the 3-wide zone on row 1 and the 1-wide zone on row 2, both in group 1, which
    // gives zone_b_start 1 and zone_b_end 2.
    EXPECT_EQ(zones(map), (table{{1, 1, 2, 2, 0}, {3, 1, 3, 1, 1}, {3, 2, 1, 1, 1}}));
    AIZONES_check_for_leaked_gates_and_double_neighbours(map);
    const ai_gate &gate = cm[(size_t)map].gates[0];
    EXPECT_FALSE(gate.leaked);
    EXPECT_FALSE(gate.double_neighbour);
    EXPECT_TRUE(gate.uneven); // side B meets two zones
    EXPECT_EQ(gate.zone_b_start, 1);
    EXPECT_EQ(gate.zone_b_end, 2);
    EXPECT_EQ(gate.group_a, 0);
    EXPECT_EQ(gate.group_b, 1);
    // A gate with nothing beside it has no zones and no flags.
    AIZONES_create_gate(map, -40, -40, -40, -38);
    AIZONES_check_for_leaked_gates_and_double_neighbours(map);
    EXPECT_EQ(cm[(size_t)map].gates[1].zone_a_start, -1);
    EXPECT_FALSE(cm[(size_t)map].gates[1].leaked);
}

TEST_F(ai_zones, GateCrossingsAreCheckedFromTheLowerCell)
{
    int map = make_layer_map({"....", "....", "....", "...."});
    AIZONES_create_gate(map, 2, 1, 2, 3); // vertical, rows 1 and 2
    AIZONES_create_gate(map, 3, 2, 1, 2); // horizontal, columns 1 and 2
    struct step {
        int x1, y1, x2, y2;
        bool blocked;
    };
    // A gate at coordinate 2 lies between cells 1 and 2. A step is blocked only when it crosses
    // that line inside the gate's span: from column 1 to 2 on rows 1–2, or from row 1 to 2 in
    // columns 1–2. Steps beside the span, or between other cells, pass.
    const step steps[] = {{1, 1, 2, 1, true},  {1, 2, 2, 2, true},  {1, 0, 2, 0, false}, {1, 3, 2, 3, false},
                          {0, 1, 1, 1, false}, {1, 1, 1, 2, true},  {2, 1, 2, 2, true},  {0, 1, 0, 2, false},
                          {3, 1, 3, 2, false}, {1, 0, 1, 1, false}};
    for (const step &s : steps) {
        EXPECT_EQ(AIZONES_check_across_gates(map, s.x1, s.y1, s.x2, s.y2), s.blocked)
            << s.x1 << "," << s.y1 << " -> " << s.x2 << "," << s.y2;
    }
}

TEST_F(ai_zones, MemoryEstimateAndSpareGroupsCountInSixtyFourBits)
{
    int map = make_layer_map({"."});
    // A map with no zones is estimated at 0 bytes.
    EXPECT_EQ(AIZONES_calculate_probable_memory_usage(map), 0);
    for (int group : {0, 0, 1}) AIZONES_create_ai_zone(map, 0, 0, 1, 1, group);
    EXPECT_EQ(AIZONES_calculate_probable_memory_usage(map), 32); // ((4 + 3 - 2) + (1 + 3 - 1)) x 4
    // Groups 0 and 1 are in use, so the spare id is 2.
    EXPECT_EQ(AIZONES_get_spare_ai_zone_id(map), 2);
    AIZONES_create_ai_zone(map, 0, 0, 1, 1, 3);
    // Adding a zone in group 3 leaves 2 unused, and 2 is still returned: the spare id is the
    // lowest free number, not one past the highest.
    EXPECT_EQ(AIZONES_get_spare_ai_zone_id(map), 2);
    AIZONES_destroy_all_ai_zones(map);
    // 70000 zones of groups of their own: 70000^2 entries of 4 bytes.
    for (int group = 0; group < 70000; group++) AIZONES_create_ai_zone(map, 0, 0, 1, 1, group);
    // 70000 squared times 4 is 19.6 billion, well beyond a 32-bit int, so the estimate must be
    // kept in 64 bits.
    EXPECT_EQ(AIZONES_calculate_probable_memory_usage(map), 70000LL * 70000LL * 4LL);
    EXPECT_EQ(AIZONES_get_spare_ai_zone_id(map), 70000);
    // A map without a tileset, like map 5 that was never created, has no spare id.
    cm[(size_t)map].tileset = -1;
    EXPECT_EQ(AIZONES_get_spare_ai_zone_id(map), -1);
    EXPECT_EQ(AIZONES_get_spare_ai_zone_id(5), -1);
}

TEST_F(ai_zones, PickingAndColours)
{
    int map = make_layer_map({"........", "........"});
    EXPECT_EQ(AIZONES_find_nearest_gate(map, 16, 0, 0), -1);
    AIZONES_create_gate(map, 2, 0, 2, 2);
    AIZONES_create_gate(map, 6, 0, 6, 2);
    EXPECT_EQ(AIZONES_find_nearest_gate(map, 16, 30, 10), 0);
    EXPECT_EQ(AIZONES_find_nearest_gate(map, 16, 90, 10), 1);
    AIZONES_create_remote_connection(map, 0, 0);
    int far = AIZONES_create_remote_connection(map, 5, 0);
    cm[(size_t)map].remotes[(size_t)far].end_x = 7;
    EXPECT_EQ(AIZONES_find_nearest_remote(map, 16, 110, 0), 1); // nearest to its second end
    EXPECT_EQ(AIZONES_find_nearest_remote(map, 16, 10, 0), 0);
    // Deleting remote 0 moves the later remote down to index 0.
    AIZONES_delete_particular_remote_connection(map, 0);
    EXPECT_EQ(cm[(size_t)map].remotes[0].start_x, 5);

    struct colour {
        int group, r, g, b;
    };
    // Group 12 gets the same red as group 0, while group -1 has a colour of its own.
    for (const colour &c :
         {colour{1, 255, 127, 0}, colour{0, 255, 0, 0}, colour{12, 255, 0, 0}, colour{-1, 255, 0, 127}}) {
        int r = -1, g = -1, b = -1;
        AIZONES_get_group_colour(c.group, &r, &g, &b);
        EXPECT_EQ(r, c.r) << c.group;
        EXPECT_EQ(g, c.g) << c.group;
        EXPECT_EQ(b, c.b) << c.group;
    }
}

TEST_F(ai_zones, PropagatingOneRegionLeavesTheOthers)
{
    int map = make_layer_map({"#########", "#...#...#", "#########"});
    // Propagating from (6, 1) zones only the right-hand room and returns 1.
    EXPECT_EQ(AIZONES_propogate_ai_zones(map, 0, 6, 1, false, false), 1);
    EXPECT_EQ(zones(map), (table{{5, 1, 3, 1, 0}}));
    EXPECT_EQ(AIZONES_propogate_ai_zones(map, 0, 6, 1, false, false), 0); // already covered
    EXPECT_EQ(AIZONES_propogate_ai_zones(map, 0, 0, 0, false, false), 0); // a wall
    // The left-hand room's zone is appended with the next group, 1.
    EXPECT_EQ(AIZONES_propogate_ai_zones(map, 0, 2, 1, false, false), 1);
    EXPECT_EQ(zones(map).back(), (std::vector<int>{1, 1, 3, 1, 1}));
    // A missing layer or map builds nothing.
    AIZONES_create_all_ai_zones(map, 1, false, false);
    EXPECT_TRUE(zones(map).empty());
    AIZONES_create_all_ai_zones(9, 0, false, false);
}

TEST_F(ai_zones, AWindingRegionOfAFullSizeMapIsFilledWithoutRecursion)
{
    // 8192 x 8192 cells: open rows joined at alternate ends, one region
    // winding through every row; a gate across the middle row cuts it in two.
    const int side = TILEMAPS_MAX_SIDE;
    int map = make_layer_map({"."});
    tilemap_record &m = cm[(size_t)map];
    m.width = m.height = side;
    // Tiles of 0 are open, and the rows set to 1 below are blocked.
    m.tiles.assign((size_t)side * side, 0); // the zones read nothing but the tiles
    // Odd rows are walls with a single gap, at the right end for rows 1, 5, 9… and at the left end
    // for rows 3, 7, 11…, so the even rows form one path that zigzags down the whole map.
    for (int y = 1; y < side; y += 2) {
        int gap = (y / 2) % 2 == 0 ? side - 1 : 0;
        std::fill(m.tiles.begin() + (ptrdiff_t)y * side, m.tiles.begin() + (ptrdiff_t)(y + 1) * side, 1);
        m.tiles[(size_t)y * side + (size_t)gap] = 0;
    }
    // side / 2 - 1 is an odd wall row and side / 2 is an even open row, so the gate crosses that
    // open row at its middle and splits the path in two.
    AIZONES_create_gate(map, side / 2, side / 2 - 1, side / 2, side / 2 + 1);
    AIZONES_create_all_ai_zones(map, 0, false, false);
    const std::vector<ai_zone> &z = m.ai_zones;
    ASSERT_FALSE(z.empty());
    int64_t covered = 0;
    int highest = 0;
    for (const ai_zone &zone : z) {
        covered += (int64_t)zone.width * zone.height;
        highest = std::max(highest, zone.group);
    }
    // With a side of 8192 this is 4096 open rows of 8192 cells plus 4096 gaps, 33,558,528 cells,
    // which means no cell is covered twice or left out.
    EXPECT_EQ(covered, (int64_t)side * (side / 2) + side / 2); // every open cell once: the rows and their gaps
    EXPECT_EQ(highest, 1);
    // The first zone is in group 0 and the last in group 1, one group on each side of the gate.
    EXPECT_EQ(z.front().group, 0);
    EXPECT_EQ(z.back().group, 1);
}
