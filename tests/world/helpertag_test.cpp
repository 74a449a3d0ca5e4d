#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "world/helpertag.h"
#include "world/tilemaps.h"
#include "world/tilesets.h"
#include "world/world_test_support.h"

TEST(HelperTags, DraggedTagsKeepTheirTypeAndSignedOffsets)
{
    int map = make_layer_map(std::vector<std::string>(6, "......"));
    // A click places the type; a drag three cells left and one down sets the offsets.
    HELPERTAGS_put_helper_tag(map, 4, 2, 0, 0, 0, 3);
    HELPERTAGS_put_helper_tag(map, 4, 2, 0, -3, 1, -1);
    int type = 0, dx = 0, dy = 0;
    ASSERT_TRUE(HELPERTAGS_get_helper_tag(map, 4, 2, 0, &type, &dx, &dy));
    EXPECT_EQ(type, 3);
    EXPECT_EQ(dx, -3);
    EXPECT_EQ(dy, 1);
    // Offsets past a byte point as far as a byte can; type 255 is "no change" too.
    HELPERTAGS_put_helper_tag(map, 0, 0, 0, -500, 300, 255);
    HELPERTAGS_get_helper_tag(map, 0, 0, 0, &type, &dx, &dy);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(dx, -128);
    EXPECT_EQ(dy, 127);
    // Outside the map nothing is written or read.
    std::vector<uint8_t> types = cm[(size_t)map].helper_tag_type;
    HELPERTAGS_put_helper_tag(map, 6, 0, 0, 1, 1, 1);
    HELPERTAGS_put_helper_tag(map, 0, 0, 1, 1, 1, 1);
    EXPECT_EQ(cm[(size_t)map].helper_tag_type, types);
    EXPECT_FALSE(HELPERTAGS_get_helper_tag(map, -1, 0, 0, &type, &dx, &dy));
    EXPECT_EQ(dx, 0);

    // The offsets stay signed through the map's text file.
    scratch_folder folder;
    strcpy(cm[(size_t)map].name, "TAGS");
    ASSERT_TRUE(TILEMAPS_save(map));
    std::string text = folder.read("tilemaps/TAGS.txt");
    EXPECT_NE(text.find("#MAP HELPER TAG DATA\n0,-128,127,"), std::string::npos) << text.substr(0, 400);
    TILEMAPS_destroy_all_maps();
    TILESETS_destroy_all_tilesets();
}
