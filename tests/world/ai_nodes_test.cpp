/*
 * Tests waypoint editing on a map that the fixture creates before each test and destroys after it:
 * connections and their removal, relinking, deletion, gathering into families, type lookup,
 * copying and picking. Each waypoint keeps three parallel lists with one entry per connection:
 * connection_uid names the other waypoint by uid, connection_index gives its current position in
 * the map's waypoint vector, and connection_value carries a number alongside. Some tests write
 * these lists by hand and then call the routine that must put them right.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "compiler/global_param_list.h"
#include "support/test_support.h"
#include "world/ai_nodes.h"
#include "world/tilemaps.h"

namespace {
struct waypoints : ::testing::Test {
    int map = -1;
    void SetUp() override { map = TILEMAPS_create(true); }
    void TearDown() override { TILEMAPS_destroy_all_maps(); }
    // The reference points into the map's vector, so it goes stale once adding waypoints
    // reallocates that vector.
    std::vector<waypoint> &nodes() { return cm[(size_t)map].waypoints; }
    std::vector<int32_t> uids()
    {
        std::vector<int32_t> list;
        for (const waypoint &w : nodes()) list.push_back(w.uid);
        return list;
    }
};
} // namespace

TEST_F(waypoints, ConnectionsAreTwoWayAndMadeOnce)
{
    // Uids count up from 0 in creation order, so b gets uid 1.
    int a = AINODES_create_waypoint(map, 0, 0);
    int b = AINODES_create_waypoint(map, 50, 0);
    EXPECT_EQ(nodes()[(size_t)b].uid, 1);
    EXPECT_STREQ(nodes()[(size_t)b].type_name, "UNSET");
    // The same link added twice, added in reverse, or made from a waypoint to itself still leaves
    // exactly one entry on each side, as the checks below show.
    AINODES_add_waypoint_connection(map, a, b);
    AINODES_add_waypoint_connection(map, a, b);
    AINODES_add_waypoint_connection(map, b, a);
    AINODES_add_waypoint_connection(map, a, a); // never to itself
    EXPECT_EQ(nodes()[(size_t)a].connection_uid, (std::vector<int32_t>{1}));
    EXPECT_EQ(nodes()[(size_t)b].connection_uid, (std::vector<int32_t>{0}));
    EXPECT_EQ(nodes()[(size_t)a].connection_index, (std::vector<int32_t>{1}));
    // A new connection's value starts at 0.
    EXPECT_EQ(nodes()[(size_t)b].connection_value, (std::vector<int32_t>{0}));

    // Duplicates from a file: the first of equal uids is kept.
    waypoint &first = nodes()[(size_t)a];
    // Entries 0, 1 and 3 all name uid 1, so only the first of them, with value 4, is kept, next to
    // the -1 entry with value 6.
    first.connection_uid = {1, 1, -1, 1};
    first.connection_index = {1, 1, -1, 1};
    first.connection_value = {4, 5, 6, 7};
    AINODES_remove_duplicate_waypoint_connections(map, a);
    EXPECT_EQ(first.connection_uid, (std::vector<int32_t>{1, -1}));
    EXPECT_EQ(first.connection_value, (std::vector<int32_t>{4, 6}));
    AINODES_remove_waypoint_connection(map, a, b);
    EXPECT_EQ(first.connection_uid, (std::vector<int32_t>{-1})); // a uid of -1 is no waypoint's
    // Removing by position clears the entry from the uid and index lists together.
    AINODES_remove_dead_waypoint_connection(map, a, 0);
    EXPECT_TRUE(first.connection_uid.empty());
    EXPECT_TRUE(first.connection_index.empty());
    // Position 3 is past the end of the now empty lists, and the call must simply return.
    AINODES_remove_dead_waypoint_connection(map, a, 3); // no such connection
}

TEST_F(waypoints, DeletingAWaypointDropsEveryConnectionToIt)
{
    for (int i = 0; i < 4; i++) AINODES_create_waypoint(map, i * 10, 0);
    AINODES_add_waypoint_connection(map, 0, 1);
    AINODES_add_waypoint_connection(map, 1, 3);
    AINODES_add_waypoint_connection(map, 2, 3);
    // Deleting position 1 removes uid 1 and shifts uids 2 and 3 down to positions 1 and 2.
    AINODES_delete_particular_waypoint(map, 1);
    EXPECT_EQ(uids(), (std::vector<int32_t>{0, 2, 3}));
    EXPECT_TRUE(nodes()[0].connection_uid.empty());
    // Uid 3, now at position 2, keeps its link to uid 2, and the index it stores follows uid 2
    // from position 2 to position 1.
    EXPECT_EQ(nodes()[2].connection_uid, (std::vector<int32_t>{2}));
    EXPECT_EQ(nodes()[2].connection_index, (std::vector<int32_t>{1})); // moved from 2 to 1
    EXPECT_EQ(nodes()[1].connection_index, (std::vector<int32_t>{2}));

    // A connection to a uid that no waypoint has is removed at relinking.
    nodes()[0].connection_uid = {77, 3};
    nodes()[0].connection_index = {5, 5};
    nodes()[0].connection_value = {1, 2};
    // Relinking looks up each uid again: 77 matches no waypoint, so its entry is dropped along
    // with value 1, and uid 3 gets its real position 2 in place of the 5.
    AINODES_relink_waypoint_connections(map, 0);
    EXPECT_EQ(nodes()[0].connection_uid, (std::vector<int32_t>{3}));
    EXPECT_EQ(nodes()[0].connection_index, (std::vector<int32_t>{2}));
    EXPECT_EQ(nodes()[0].connection_value, (std::vector<int32_t>{2}));
}

TEST_F(waypoints, FamiliesAreGatheredInOrderWithTheirConnections)
{
    // 0-1-3 in a chain and 2 alone; then the same again on a second map.
    for (int m = 0; m < 2; m++) {
        int which = m == 0 ? map : TILEMAPS_create(true);
        // y is set to i so that a record can be recognised by its y after it has moved.
        for (int i = 0; i < 4; i++) AINODES_create_waypoint(which, i * 10, i);
        AINODES_add_waypoint_connection(which, 0, 1);
        AINODES_add_waypoint_connection(which, 1, 3);
        // Waypoint 1 has two connections, to 0 and to 3, so the values 8 and 9 line up with them
        // in that order.
        cm[(size_t)which].waypoints[1].connection_value = {8, 9};
    }
    AINODES_create_all_waypoint_lookup_tables();
    for (int m = 0; m < 2; m++) {
        const std::vector<waypoint> &w = cm[(size_t)m].waypoints;
        // On each map the family 0, 1, 3 comes first in that order, followed by the lone uid 2 as
        // family 1. Indexes are rewritten to the new positions, so uid 1's links read 0 and 2 and
        // its values stay aligned with them.
        ASSERT_EQ(w.size(), 4u);
        EXPECT_EQ(w[0].uid, 0);
        EXPECT_EQ(w[1].uid, 1);
        EXPECT_EQ(w[2].uid, 3);
        EXPECT_EQ(w[3].uid, 2);
        EXPECT_EQ(w[2].y, 3); // whole records moved
        EXPECT_EQ(w[0].family, 0);
        EXPECT_EQ(w[1].family, 0);
        EXPECT_EQ(w[2].family, 0);
        EXPECT_EQ(w[3].family, 1);
        EXPECT_EQ(w[0].connection_index, (std::vector<int32_t>{1}));
        EXPECT_EQ(w[1].connection_index, (std::vector<int32_t>{0, 2}));
        EXPECT_EQ(w[1].connection_value, (std::vector<int32_t>{8, 9}));
        EXPECT_EQ(w[2].connection_index, (std::vector<int32_t>{1}));
        EXPECT_TRUE(w[3].connection_index.empty());
    }
}

TEST_F(waypoints, ALongChainIsOneFamily)
{
    // Twenty thousand waypoints linked end to end form a single, very deep chain.
    const int count = 20000;
    for (int i = 0; i < count; i++) AINODES_create_waypoint(map, i, 0);
    for (int i = 0; i + 1 < count; i++) AINODES_add_waypoint_connection(map, i, i + 1);
    AINODES_create_waypoint(map, -1, -1); // alone
    AINODES_create_all_waypoint_lookup_tables();
    EXPECT_EQ(nodes()[0].family, 0);
    EXPECT_EQ(nodes()[count - 1].family, 0);
    // The lone waypoint added last gets family 1, which shows that the whole chain was counted as
    // family 0.
    EXPECT_EQ(nodes()[count].family, 1);
}

TEST_F(waypoints, TypesLinkAndCopiesKeepThem)
{
    scratch_folder folder;
    // Each list's order gives the numbers, so GUARD_POST and OUTSIDE are both entry 1 of their
    // list.
    write_word_lists(folder.path(), {{"AI_NODE_TYPES", {"PATROL", "GUARD_POST"}, ""},
                                     {"LOCATION_TYPES", {"INSIDE", "OUTSIDE"}, ""}});
    GPL_load_global_parameter_list();
    int a = AINODES_create_waypoint(map, 0, 0);
    int b = AINODES_create_waypoint(map, 0, 0);
    strcpy(nodes()[(size_t)a].type_name, "GUARD_POST");
    strcpy(nodes()[(size_t)a].location_name, "OUTSIDE");
    strcpy(nodes()[(size_t)b].type_name, "MISSING");
    strcpy(nodes()[(size_t)b].location_name, "NOWHERE");
    // Confirming links turns each name into its position in its list, or into -1 for a name that
    // is not found.
    AINODES_confirm_waypoint_links();
    EXPECT_EQ(nodes()[(size_t)a].type, 1);
    EXPECT_EQ(nodes()[(size_t)a].location, 1);
    EXPECT_EQ(nodes()[(size_t)b].type, -1);
    EXPECT_EQ(nodes()[(size_t)b].location, -1);
    AINODES_add_waypoint_connection(map, a, b);
    // The copy keeps the type name and the resolved location, starts with no connections, and
    // takes the next uid, 2.
    int copy = AINODES_copy_waypoint(map, a, 2);
    EXPECT_EQ(nodes()[(size_t)copy].y, 4);
    EXPECT_STREQ(nodes()[(size_t)copy].type_name, "GUARD_POST");
    EXPECT_EQ(nodes()[(size_t)copy].location, 1);
    EXPECT_TRUE(nodes()[(size_t)copy].connection_uid.empty());
    EXPECT_EQ(nodes()[(size_t)copy].uid, 2);
    GPL_destroy_lists();
}

TEST_F(waypoints, TheNearestConnectionLineIsPicked)
{
    int a = AINODES_create_waypoint(map, 0, 0);
    int b = AINODES_create_waypoint(map, 100, 0);
    int c = AINODES_create_waypoint(map, 100, 100);
    int node = 0, connection = 0;
    float distance = 0;
    // With no connections there is nothing to pick, so the call returns false and node is -1.
    EXPECT_FALSE(AINODES_find_nearest_waypoint_connection(map, 5, 5, &node, &connection, &distance));
    EXPECT_EQ(node, -1);
    AINODES_add_waypoint_connection(map, a, b);
    AINODES_add_waypoint_connection(map, b, c);
    // From (90, 60), the line b–c at x 100 is 10 away while a–b at y 0 is 60 away, so b's
    // connection to c wins with distance 10.
    EXPECT_TRUE(AINODES_find_nearest_waypoint_connection(map, 90, 60, &node, &connection, &distance));
    EXPECT_EQ(node, b);
    EXPECT_EQ(nodes()[(size_t)node].connection_index[(size_t)connection], c);
    EXPECT_FLOAT_EQ(distance, 10.0f);
    // (50, -3) lies 3 below a–b, and the pick reports that connection from a's side.
    EXPECT_TRUE(AINODES_find_nearest_waypoint_connection(map, 50, -3, &node, &connection, &distance));
    EXPECT_EQ(node, a);
}
