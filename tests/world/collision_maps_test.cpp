// Collision maps: the 34 block shapes, depth and exposure tables, per-map
// cell arrays and the point queries on the current map.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world/collision_maps.h"
#include "world/tilemaps.h"
#include "world/world_test_support.h"

namespace {
struct collision_maps : ::testing::Test {
    void TearDown() override { destroy_synthetic_world(); }
};

// A shape drawn at 4 pixels a block, rows top to bottom.
std::string shape_picture(int shape)
{
    std::string picture;
    for (int y = 0; y < 4; y++) {
        if (y) picture += " / ";
        for (int x = 0; x < 4; x++) {
            // One map cell of that shape, queried pixel by pixel.
            picture += WORLDCOLL_collision_test(0, x + 4 * shape, y, 1) ? 'X' : '.';
        }
    }
    return picture;
}

// A one-row map whose cell n has shape n, at block size 4.
void make_shape_row()
{
    make_synthetic_world({std::string(BLOCK_SHAPE_COUNT, '#')}, 4);
    tilemap_record &map = cm[0];
    for (int shape = 0; shape < BLOCK_SHAPE_COUNT; shape++) map.cell_shapes[(size_t)shape] = (uint8_t)shape;
}
} // namespace

TEST_F(collision_maps, ShapesMatchTheirPicturesAtFourPixels)
{
    make_shape_row();
    const char *pictures[] = {
        ".... / .... / .... / ....", "XXXX / XXXX / XXXX / XXXX", "XXXX / .XXX / ..XX / ...X",
        "XXXX / XXX. / XX.. / X...", "...X / ..XX / .XXX / XXXX", "X... / XX.. / XXX. / XXXX",
        "XXXX / ..XX / .... / ....", "XXXX / XXXX / XXXX / ..XX", "XXXX / XXXX / XXXX / XX..",
        "XXXX / XX.. / .... / ....", ".... / .... / ..XX / XXXX", "..XX / XXXX / XXXX / XXXX",
        "XX.. / XXXX / XXXX / XXXX", ".... / .... / XX.. / XXXX", "..XX / ..XX / ...X / ...X",
        "XXXX / XXXX / .XXX / .XXX", ".XXX / .XXX / XXXX / XXXX", "...X / ...X / ..XX / ..XX",
        "XX.. / XX.. / X... / X...", "XXXX / XXXX / XXX. / XXX.", "XXX. / XXX. / XXXX / XXXX",
        "X... / X... / XX.. / XX..", "XX.. / XX.. / XX.. / XX..", "..XX / ..XX / ..XX / ..XX",
        "XXXX / XXXX / .... / ....", ".... / .... / XXXX / XXXX",
    };
    for (int shape = 0; shape < 26; shape++) EXPECT_EQ(shape_picture(shape), pictures[shape]) << "shape " << shape;
    // The curved shapes follow their quarter waves: 28 rises from empty to full.
    EXPECT_EQ(shape_picture(28), ".XXX / ..XX / ...X / ....");
    EXPECT_EQ(shape_picture(29), "XXXX / XXX. / XX.. / X...");
}

TEST_F(collision_maps, DepthsPushAPointOutOfItsRun)
{
    make_synthetic_world({"#.", ".."}, 16);
    // Shape 2 at 16 pixels: column 0 holds one solid pixel, column 15 is full.
    cm[0].cell_shapes[1] = 2;
    cm[0].cell_collision_bitmasks[1] = 1;
    for (int y = 0; y < 16; y++) {
        EXPECT_EQ(WORLDCOLL_collision_test(0, 16, y, 1), y == 0 ? 1 : 0) << y;
        EXPECT_EQ(WORLDCOLL_collision_test(0, 31, y, 1), 1) << y;
    }
    for (int y = 0; y < 16; y++) {
        EXPECT_EQ(WORLDCOLL_collision_depth(PLANE_PUSH_UP, 0, 0, 7, y, 1, 0), -(y & 15) - 1);
        EXPECT_EQ(WORLDCOLL_collision_depth(PLANE_PUSH_DOWN, 0, 0, 7, y, 1, 0), 16 - (y & 15));
        EXPECT_EQ(WORLDCOLL_collision_depth(PLANE_PUSH_RIGHT, 0, 0, y, 3, 1, 0), 16 - y);
        EXPECT_EQ(WORLDCOLL_collision_depth(PLANE_PUSH_LEFT, 0, 0, y, 3, 1, 0), -y - 1);
    }
    // A cell whose interaction mask has the asked bit lets that movement through.
    cm[0].cell_interaction_masks[0] = 16;
    EXPECT_EQ(WORLDCOLL_collision_depth(PLANE_PUSH_UP, 16, 0, 7, 7, 1, 0), 0);
    EXPECT_EQ(WORLDCOLL_collision_depth(PLANE_PUSH_UP, 32, 0, 7, 7, 1, 0), -8);
    // An entity whose bitmask shares no bit with the cell's passes.
    EXPECT_EQ(WORLDCOLL_collision_depth(PLANE_PUSH_UP, 0, 0, 7, 7, 2, 0), 0);
    EXPECT_EQ(WORLDCOLL_collision_test(0, 7, 7, 2), 0);
    // Outside the map only the solid edges push, back onto the map.
    EXPECT_EQ(WORLDCOLL_collision_depth(PLANE_PUSH_RIGHT, 0, 0, -5, 3, 1, 0), 0);
    EXPECT_EQ(WORLDCOLL_collision_depth(PLANE_PUSH_RIGHT, 0, 0, -5, 3, 1, EDGE_SOLID_LEFT_RIGHT), 5);
    EXPECT_EQ(WORLDCOLL_collision_depth(PLANE_PUSH_LEFT, 0, 0, 40, 3, 1, EDGE_SOLID_LEFT_RIGHT), -9);
    EXPECT_EQ(WORLDCOLL_collision_depth(PLANE_PUSH_DOWN, 0, 0, 3, -2, 1, EDGE_SOLID_TOP_BOTTOM), 2);
    EXPECT_EQ(WORLDCOLL_collision_depth(PLANE_PUSH_UP, 0, 0, 3, 35, 1, EDGE_SOLID_TOP_BOTTOM), -4);
    EXPECT_EQ(WORLDCOLL_collision_depth(PLANE_PUSH_UP, 0, 0, 3, 35, 1, EDGE_SOLID_LEFT_RIGHT), 0);
    EXPECT_EQ(WORLDCOLL_collision_depth(PLANE_PUSH_UP, 0, 1, 3, 3, 1, 0), 0); // no such layer
}

TEST_F(collision_maps, ExposedFacesFollowTheCoveredSides)
{
    make_shape_row();
    collision_view view;
    ASSERT_TRUE(WORLDCOLL_get_view(view));
    EXPECT_EQ(WORLDCOLL_view_exposure(view, 0, 0, 0), -1);    // shape 0 is empty
    EXPECT_EQ(WORLDCOLL_view_exposure(view, 0, 4, 0), 0);     // a full block's edges count as covered
    EXPECT_EQ(WORLDCOLL_view_exposure(view, 0, 4 * 24 + 1, 1), FACE_BOTTOM); // top half: its lower row
    EXPECT_EQ(WORLDCOLL_view_exposure(view, 0, 4 * 25 + 1, 2), FACE_TOP);
    EXPECT_EQ(WORLDCOLL_view_exposure(view, 0, 4 * 2 + 3, 3), FACE_BOTTOM | FACE_LEFT);
    EXPECT_EQ(WORLDCOLL_view_exposure(view, 0, 4 * 2 + 1, 1), FACE_LEFT | FACE_BOTTOM);
    EXPECT_EQ(WORLDCOLL_view_exposure(view, 0, 4 * 2 + 1, 0), 0);
}

TEST_F(collision_maps, BlockSizesAreRoundedIntoTheTables)
{
    make_synthetic_world({"#"}, 16);
    const std::vector<std::pair<int, int>> sizes = {{16, 16}, {20, 16}, {1000, 256}, {-5, 2}, {0, 2}, {3, 2}};
    for (auto [asked, used] : sizes) {
        WORLDCOLL_setup_block_collision(asked);
        EXPECT_EQ(block_size, used) << asked;
        EXPECT_EQ(block_size_minus_one, used - 1);
        EXPECT_EQ(1 << block_size_bitshift, used);
        EXPECT_EQ(block_size_inverse, -used);
    }
    WORLDCOLL_destroy_block_collision_shapes();
    EXPECT_EQ(block_size, -1);
    EXPECT_EQ(WORLDCOLL_collision_test(0, 3, 3, 1), 0);
}

TEST_F(collision_maps, MapArraysComeFromTheTilesAndCanBeStamped)
{
    make_synthetic_world({"#..v#", "..#..", "o...."}, 16);
    const tilemap_record &map = cm[0];
    EXPECT_EQ(map.cell_shapes, (std::vector<uint8_t>{1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(map.cell_interaction_masks[3], 255 - 16); // the play form
    EXPECT_EQ(map.cell_collision_bitmasks[10], 2);
    // Empty runs: each empty cell counts the empty cells after it in its row.
    EXPECT_EQ(map.skip_counts, (std::vector<int16_t>{0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 3, 2, 1, 0}));
    EXPECT_EQ(map.skip_counts_present, 1);
    TILEMAPS_layer_view layer;
    ASSERT_TRUE(TILEMAPS_get_layer_view(0, 0, layer));
    EXPECT_EQ(layer.skip_counts[11], 3);

    // Stamping clamps to the map; an empty rectangle or a tile the tileset lacks does nothing.
    WORLDCOLL_set_map_collision_block(0, 3, 2, 99, 7, 1);
    EXPECT_EQ(map.cell_shapes[13], 1);
    EXPECT_EQ(map.cell_shapes[14], 1);
    EXPECT_EQ(map.cell_shapes[12], 0);
    WORLDCOLL_set_map_collision_block(0, 3, 2, 2, 2, 1);
    WORLDCOLL_set_map_collision_block(0, 0, 0, 4, 2, 77);
    EXPECT_EQ(map.cell_shapes[12], 0);
    WORLDCOLL_set_map_collision_block_real_co_ords(0, 16, 0, 31, 15, 1);
    EXPECT_EQ(map.cell_shapes[1], 1);
    EXPECT_EQ(map.cell_shapes[2], 0);

    int width = 0, height = 0;
    WORLDCOLL_get_collision_map_size_in_pixels(&width, &height);
    EXPECT_EQ(width, 80);
    EXPECT_EQ(height, 48);
    WORLDCOLL_set_collision_map(-1);
    EXPECT_EQ(collision_map, -1);
    EXPECT_EQ(collision_tileset, -1);
    WORLDCOLL_get_collision_map_size_in_pixels(&width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(WORLDCOLL_collision_test(0, 3, 3, 255), 0);
    EXPECT_EQ(WORLDCOLL_collision_depth(PLANE_PUSH_UP, 0, 0, 3, 3, 255, EDGE_FLAGS), 0);
}

TEST_F(collision_maps, LayersCopyByMode)
{
    make_synthetic_world({"#.#."}, 16);
    tilemap_record &map = cm[0];
    auto with_layers = [&](std::vector<uint8_t> shapes) {
        map.layers = 2;
        map.tiles.assign(8, 0);
        for (auto *bytes : {&map.group_marks, &map.helper_tag_type}) bytes->assign(8, 0);
        map.helper_tag_x.assign(8, 0);
        map.helper_tag_y.assign(8, 0);
        map.cell_shapes = shapes;
        map.cell_interaction_masks.assign(8, 0);
        map.cell_collision_bitmasks.assign(8, 0);
    };
    with_layers({1, 0, 1, 0, 5, 5, 0, 0});
    WORLDCOLL_copy_collision_layer(0, 0, 1, 0);
    EXPECT_EQ(map.cell_shapes, (std::vector<uint8_t>{1, 0, 1, 0, 1, 0, 1, 0}));
    with_layers({1, 0, 1, 0, 5, 5, 0, 0});
    WORLDCOLL_copy_collision_layer(0, 0, 1, 1); // only solid source cells
    EXPECT_EQ(map.cell_shapes, (std::vector<uint8_t>{1, 0, 1, 0, 1, 5, 1, 0}));
    with_layers({1, 0, 1, 0, 5, 5, 0, 0});
    WORLDCOLL_copy_collision_layer(0, 0, 1, 2); // only into empty target cells
    EXPECT_EQ(map.cell_shapes, (std::vector<uint8_t>{1, 0, 1, 0, 5, 5, 1, 0}));
    WORLDCOLL_copy_collision_layer(0, 0, 2, 0);
    WORLDCOLL_copy_collision_layer(7, 0, 1, 0);
    EXPECT_EQ(map.cell_shapes, (std::vector<uint8_t>{1, 0, 1, 0, 5, 5, 1, 0}));
}

TEST_F(collision_maps, ZonesOfTheCurrentMap)
{
    make_synthetic_world({"...."}, 16);
    room_zone zone;
    zone.pixel_x = 32;
    zone.pixel_y = 16;
    zone.pixel_width = 64;
    zone.pixel_height = 48;
    cm[0].zones.push_back(zone);
    int a = -1, b = -1;
    WORLDCOLL_get_horizontal_zone_extents(0, &a, &b);
    EXPECT_EQ(a, 32);
    EXPECT_EQ(b, 96);
    WORLDCOLL_get_vertical_zone_extents(0, &a, &b);
    EXPECT_EQ(a, 16);
    EXPECT_EQ(b, 64);
    WORLDCOLL_get_top_left_zone_co_ords(0, &a, nullptr);
    EXPECT_EQ(a, 32);
    WORLDCOLL_get_horizontal_zone_extents(1, &a, &b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    WORLDCOLL_set_flag(0, 9);
    WORLDCOLL_set_flag(3, 9);
    EXPECT_EQ(WORLDCOLL_get_flag(0), 9);
    EXPECT_EQ(WORLDCOLL_get_flag(-1), 0);
}
