/*
 * Tests how spawn point flags and zone flags are written to and read back from a save file. The
 * fixture builds two maps with uids 4 and 9 holding spawn points and zones, some with nonzero
 * flags. The output functions append one block per kind to an existing file; the input functions
 * apply only lines between a block's start line and "#END_OF_DATA", matching each record by map
 * uid and record uid. A file that cannot be opened is reported on stderr, and the test goes on.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"
#include "world/level_flag_blocks.h"
#include "world/tilemaps.h"

namespace {
struct flag_blocks : ::testing::Test {
    scratch_folder folder;
    void SetUp() override
    {
        // Spawn point uid 10 exists in both maps, so reading must match on the map uid as well as
        // the point uid.
        cm.assign(2, tilemap_record{});
        cm[0].uid = 4;
        cm[1].uid = 9;
        cm[0].spawn_points.assign(2, spawn_point{});
        cm[0].spawn_points[0].uid = 10;
        cm[0].spawn_points[1].uid = 11;
        // Point 10 of map 4 keeps flag 0, so the output must leave it out.
        cm[0].spawn_points[1].flag = 3;
        cm[1].spawn_points.assign(1, spawn_point{});
        cm[1].spawn_points[0].uid = 10;
        cm[1].spawn_points[0].flag = -8;
        cm[1].zones.assign(2, room_zone{});
        cm[1].zones[0].uid = 0;
        cm[1].zones[1].uid = 1;
        // Zone uid 0 keeps flag 0 and zone uid 1 carries 77, so the output has one zone line.
        cm[1].zones[1].flag = 77;
    }
    void TearDown() override { TILEMAPS_destroy_all_maps(); }
};
} // namespace

TEST_F(flag_blocks, NonzeroFlagsAreAppendedByUid)
{
    folder.write("game.sav", "#SAVE_DATA (ID = 123456)\n\n");
    // The existing text is kept and the blocks follow it, spawn points before zones, each ending
    // with "#END_OF_DATA" and a blank line.
    SPAWNPOINTS_output_altered_flags_to_file("game.sav");
    TILEMAPS_output_altered_zone_flags_to_file("game.sav");
    EXPECT_EQ(folder.read("game.sav"), "#SAVE_DATA (ID = 123456)\n\n"
                                       "#START_OF_SPAWN_POINT_FLAG_DATA\n"
                                       "\t#SPAWN_POINT_MAP_UID = 4 SPAWN_POINT_UID = 11 SPAWN_POINT_FLAG_VALUE = 3\n"
                                       "\t#SPAWN_POINT_MAP_UID = 9 SPAWN_POINT_UID = 10 SPAWN_POINT_FLAG_VALUE = -8\n"
                                       "#END_OF_DATA\n\n"
                                       "#START_OF_ZONE_FLAG_DATA\n"
                                       "\t#ZONE_FLAG_MAP_UID = 9 ZONE_FLAG_UID = 1 ZONE_FLAG_VALUE = 77\n"
                                       "#END_OF_DATA\n\n");
    // The folder does not exist, so each append fails and prints its own message instead of
    // writing.
    testing::internal::CaptureStderr();
    SPAWNPOINTS_output_altered_flags_to_file("no_such_folder/game.sav");
    TILEMAPS_output_altered_zone_flags_to_file("no_such_folder/game.sav");
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Cannot append Spawn Point Flags to save file!"), std::string::npos) << said;
    EXPECT_NE(said.find("Cannot append Zone Flags to save file!"), std::string::npos) << said;
}

TEST_F(flag_blocks, BlocksAreReadBetweenTheirStartAndEndLines)
{
    // The lines before the start line and after the end line both name point 10 of map 4 and must
    // be ignored; the start line has leading and trailing spaces; map uid 31 does not exist; the
    // last lines of each block lack a uid or a value.
    folder.write("game.sav", "\t#SPAWN_POINT_MAP_UID = 4 SPAWN_POINT_UID = 10 SPAWN_POINT_FLAG_VALUE = 50\n"
                             "  #START_OF_SPAWN_POINT_FLAG_DATA \n"
                             "\t#SPAWN_POINT_MAP_UID = 4 SPAWN_POINT_UID = 11 SPAWN_POINT_FLAG_VALUE = 5\n"
                             "\t#SPAWN_POINT_MAP_UID = 9 SPAWN_POINT_UID = 10 SPAWN_POINT_FLAG_VALUE = 6\n"
                             "\t#SPAWN_POINT_MAP_UID = 31 SPAWN_POINT_UID = 10 SPAWN_POINT_FLAG_VALUE = 7\n"
                             "\t#SPAWN_POINT_MAP_UID = 4 SPAWN_POINT_FLAG_VALUE = 8\n"
                             "\t#SPAWN_POINT_MAP_UID = 4 SPAWN_POINT_UID = 10\n"
                             "#END_OF_DATA\n"
                             "\t#SPAWN_POINT_MAP_UID = 4 SPAWN_POINT_UID = 10 SPAWN_POINT_FLAG_VALUE = 60\n"
                             "#START_OF_ZONE_FLAG_DATA\n"
                             "\t#ZONE_FLAG_MAP_UID = 9 ZONE_FLAG_UID = 0 ZONE_FLAG_VALUE = -2\n"
                             "\t#ZONE_FLAG_MAP_UID = 9 ZONE_FLAG_VALUE = 4\n"
                             "\t#ZONE_FLAG_MAP_UID = 9 ZONE_FLAG_UID = 1\n"
                             "#END_OF_DATA\n");
    testing::internal::CaptureStderr();
    SPAWNPOINTS_input_flags_from_file("game.sav");
    TILEMAPS_input_zone_flags_from_file("game.sav");
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(cm[0].spawn_points[0].flag, 0); // lines outside the block are not read
    EXPECT_EQ(cm[0].spawn_points[1].flag, 5);
    EXPECT_EQ(cm[1].spawn_points[0].flag, 6); // the same point uid in another map
    EXPECT_EQ(cm[1].zones[0].flag, -2);
    // Zone 1 keeps 77 because its line has no value.
    EXPECT_EQ(cm[1].zones[1].flag, 77);
    EXPECT_NE(said.find("No uid for flag!"), std::string::npos) << said;
    EXPECT_NE(said.find("No index for flag!"), std::string::npos) << said;
    EXPECT_NE(said.find("No value for flag!"), std::string::npos) << said;

    testing::internal::CaptureStderr();
    // A missing file leaves every flag as it was and prints one message.
    SPAWNPOINTS_input_flags_from_file("missing.sav");
    TILEMAPS_input_zone_flags_from_file("missing.sav");
    said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Flag reading routine cannot read from Save File!"), std::string::npos) << said;

    // Setting by uid: an unknown map changes nothing.
    SPAWNPOINTS_set_spawn_point_flag_by_uid(5, 10, 1);
    // Map uid 9 and zone uid 0 do exist, so this sets that zone's flag to 12.
    ROOMZONES_set_zone_flag_by_uid(9, 0, 12);
    EXPECT_EQ(cm[0].spawn_points[0].flag, 0);
    EXPECT_EQ(cm[1].zones[0].flag, 12);
}
