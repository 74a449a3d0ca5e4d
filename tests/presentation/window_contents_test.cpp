/*
 * Draws entities through one window onto a 160 x 120 headless display, then checks the pixels it
 * reads back. The fixture sets up window 0 at (20, 10), looking at the world from (1000, 2000),
 * plus a green two-frame sprite bitmap. sprite_at places an entity in the window's y queue, and
 * draw moves that queue to the z queue before drawing the window and returning a count. Each test
 * compares the lit box, or single pixels, with the sum of window position and world offset minus
 * pivot.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presentation/graphics.h"
#include "presentation/output.h"
#include "presentation/render_test_support.h"
#include "presentation/platform_renderer.h"
#include "presentation/window_contents.h"
#include "script_runtime/entities.h"
#include "script_runtime/scripting.h"
#include "script_runtime/windows.h"

namespace {
struct window_drawing : ::testing::Test {
    int bitmap = -1;
    void SetUp() override
    {
        // Every test here reads pixels, so no test runs if the headless renderer is not ready.
        ASSERT_TRUE(open_test_display(160, 120));
        SCRIPTING_setup_everything();
        SCRIPTING_create_windows(1);
        // At (20, 10) on the screen, 100 x 80, showing the world from (1000, 2000).
        SCRIPTING_set_up_window(0, 20, 10, 100, 80, 0, 2, 4);
        window_details[0].target_map_x = 1000;
        window_details[0].target_map_y = 2000;
        SCRIPTING_update_window_positions();
        SCRIPTING_activate_window(0);
        SCRIPTING_reset_window_queues();
        bitmap = solid_bitmap(16, 8, 0, 255, 0, 255, 8, 8, 4, 4); // two 8 x 8 frames, pivot in the middle
    }
    void TearDown() override
    {
        // The tilemap test installs fake_layer; clearing it here keeps that source from reaching
        // later tests.
        OUTPUT_set_layer_view_source(nullptr);
        close_test_display();
    }
    int sprite_at(int x, int y, int flags = 0)
    {
        int e = SCRIPTING_take_free_slot();
        int32_t *v = entity[e];
        v[ev::x] = x;
        v[ev::y] = y;
        v[ev::window] = 0;
        // Scale 10000 leaves the frame at its size; the scaled test's 20000 doubles the 8-pixel
        // frame to 16.
        v[ev::window_clip_mode] = 2;
        v[ev::draw_order] = 0;
        v[ev::draw_buddy] = -1;
        v[ev::draw_mode] = DRAW_MODE_SPRITE;
        v[ev::sprite] = bitmap;
        v[ev::frame] = 0;
        v[ev::draw_flags] = flags;
        v[ev::scale_x] = v[ev::scale_y] = 10000;
        SCRIPTING_add_entity_to_window(e);
        return e;
    }
    int draw()
    {
        // The tests compare the count returned here: it counts every queued entity, including the
        // four in the bad-input test that draw nothing.
        SCRIPTING_move_window_y_queue_to_z_queue(0);
        return OUTPUT_draw_window_contents(0, false);
    }
};

// A fake tile layer: 8 x 2 cells of 16 pixels, every tile frame 1.
int16_t fake_tiles[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
int fake_tile_bitmap = -1;
// Answers only map 3, layer 1, with 8 x 2 cells of 16 pixels, that is 128 x 32 pixels; any other
// map or layer gets false, which is how the tilemap test shows that a missing layer draws nothing.
bool fake_layer(int map, int layer, TILEMAPS_layer_view &view)
{
    if (map != 3 || layer != 1) return false;
    view.width = 8;
    view.height = 2;
    view.tiles = fake_tiles;
    view.tile_size = 16;
    view.tile_bitmap = fake_tile_bitmap;
    return true;
}
} // namespace

TEST_F(window_drawing, APlainSpriteLandsAtItsWorldPointInsideTheWindow)
{
    sprite_at(1010, 2020);
    EXPECT_EQ(draw(), 1);
    render_pixels p = read_render_pixels();
    int l, t, r, b;
    ASSERT_TRUE(p.lit_box(l, t, r, b));
    // Window (20, 10) + world offset (10, 20) - pivot (4, 4).
    EXPECT_EQ(l, 26);
    EXPECT_EQ(t, 26);
    // The 8-pixel frame spans 26..33: 26 + 8 - 1.
    EXPECT_EQ(r, 33);
    EXPECT_EQ(b, 33);
}

TEST_F(window_drawing, ASpriteAcrossTheWindowEdgeIsClipped)
{
    sprite_at(1000, 2040); // half of it left of the window
    draw();
    render_pixels p = read_render_pixels();
    int l, t, r, b;
    ASSERT_TRUE(p.lit_box(l, t, r, b));
    // The sprite would span x 16..23 (20 + 0 - 4), but the window starts at 20, so only 20..23 is
    // lit.
    EXPECT_EQ(l, 20);
    EXPECT_EQ(r, 23);
}

TEST_F(window_drawing, BadBitmapsFramesAndModesDrawNothing)
{
    int bad_bitmap = sprite_at(1010, 2010);
    entity[bad_bitmap][ev::sprite] = -1;
    int far_bitmap = sprite_at(1010, 2010);
    entity[far_bitmap][ev::sprite] = 40;
    int bad_frame = sprite_at(1010, 2010);
    // The bitmap has only frames 0 and 1.
    entity[bad_frame][ev::frame] = 2;
    int odd_mode = sprite_at(1010, 2010);
    entity[odd_mode][ev::draw_mode] = 13;
    EXPECT_EQ(draw(), 4);
    int l, t, r, b;
    EXPECT_FALSE(read_render_pixels().lit_box(l, t, r, b));
}

TEST_F(window_drawing, ASelfLinkedQueueIsDrawnOnceAndReported)
{
    int e = sprite_at(1010, 2010);
    SCRIPTING_move_window_y_queue_to_z_queue(0);
    // Once the entity is in the z queue, its next link points at itself; drawing still stops after
    // one entity and prints the loop it found.
    entity[e][ev::window_queue_next] = e;
    testing::internal::CaptureStderr();
    EXPECT_EQ(OUTPUT_draw_window_contents(0, false), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("self-loop detected: window=0"), std::string::npos);
    // The queue is emptied after drawing.
    EXPECT_EQ(window_details[0].z_heads[0], -1);
}

TEST_F(window_drawing, BlankFramesHideTheWindowAndDropItsQueues)
{
    // Two blank frames hide exactly two draws, each of which returns 0 and drops the queue it was
    // given; the third draw shows the sprite again.
    window_details[0].blank_frames = 2;
    int l, t, r, b;
    for (int frame = 0; frame < 2; frame++) {
        SCRIPTING_reset_window_queues();
        sprite_at(1010, 2010);
        EXPECT_EQ(draw(), 0);
        EXPECT_EQ(window_details[0].z_heads[0], -1);
        EXPECT_FALSE(read_render_pixels().lit_box(l, t, r, b));
    }
    SCRIPTING_reset_window_queues();
    sprite_at(1010, 2010);
    EXPECT_EQ(draw(), 1);
    EXPECT_TRUE(read_render_pixels().lit_box(l, t, r, b));
}

TEST_F(window_drawing, ABoxInAFrontLayerCoversTheSpriteBehindIt)
{
    for (int pass = 0; pass < 2; pass++) { // the second time the sprite waits in the back end's batch
        OUTPUT_clear_screen();
        SCRIPTING_reset_window_queues();
        sprite_at(1010, 2020);
        int box = SCRIPTING_take_free_slot();
        int32_t *v = entity[box];
        v[ev::x] = 1010;
        v[ev::y] = 2020;
        v[ev::window] = 0;
        v[ev::window_clip_mode] = 2;
        // Draw order 1 puts the box in front of the sprite, which has order 0.
        v[ev::draw_order] = 1;
        v[ev::draw_buddy] = -1;
        v[ev::draw_mode] = DRAW_MODE_BOX;
        v[ev::draw_flags] = DRAW_TINTED;
        v[ev::tint_red] = 255;
        v[46] = v[47] = v[48] = v[49] = 2;
        SCRIPTING_add_entity_to_window(box);
        EXPECT_EQ(draw(), 2);
        render_pixels p = read_render_pixels();
        // The sprite spans 26..33 in both directions, so (30, 30) lies under the box while (27,
        // 27) still shows the sprite's green.
        EXPECT_GE(p.at(30, 30)[0], 250) << pass; // the red box
        EXPECT_EQ(p.at(30, 30)[1], 0) << pass;
        EXPECT_EQ(p.at(27, 27)[1], 255) << pass; // the green sprite around it
    }
}

TEST_F(window_drawing, ScaledAndRotatedSpritesTurnAboutTheirPivot)
{
    int e = sprite_at(1050, 2040, DRAW_SCALED | DRAW_ROTATED | DRAW_TINTED);
    // 20000 doubles the 8 x 8 frame to 16 x 16, and 4500 gives the 45 degrees the comment below
    // works with; 1050, 2040 puts the pivot at (20 + 50, 10 + 40) = (70, 50).
    entity[e][ev::scale_x] = 20000;
    entity[e][ev::scale_y] = 20000;
    entity[e][ev::rotation] = 4500;
    entity[e][ev::tint_red] = 255;
    entity[e][ev::tint_green] = 128;
    draw();
    render_pixels p = read_render_pixels();
    int l, t, r, b;
    ASSERT_TRUE(p.lit_box(l, t, r, b));
    // A 16 x 16 square turned by 45 degrees spans about 22.6 pixels around (70, 50).
    EXPECT_NEAR(r - l + 1, 23, 2);
    EXPECT_NEAR((l + r) / 2.0, 70, 1.5);
    EXPECT_NEAR((t + b) / 2.0, 50, 1.5);
    // The image's green 255 under a green tint of 128 comes out near 128.
    EXPECT_NEAR(p.at(70, 50)[1], 128, 2); // the green image, tinted
}

TEST_F(window_drawing, ATilemapScrolledLeftStartsShiftedRight)
{
    // White 16 x 16 tiles with their pivot at the corner; tile frame 1 is the second half of this
    // 32 x 16 texture.
    fake_tile_bitmap = solid_bitmap(32, 16, 255, 255, 255, 255, 16, 16, 0, 0);
    OUTPUT_set_layer_view_source(fake_layer);
    int e = sprite_at(1000, 2000);
    entity[e][ev::draw_mode] = DRAW_MODE_TILEMAP_LAYER;
    entity[e][136] = 3; // tilemap
    entity[e][135] = 1; // layer
    entity[e][133] = -5; // scroll x
    entity[e][134] = 0;
    draw();
    render_pixels p = read_render_pixels();
    int l, t, r, b;
    ASSERT_TRUE(p.lit_box(l, t, r, b));
    // Scrolling by -5 moves the layer's left edge 5 pixels right of the window's left edge at 20.
    EXPECT_EQ(l, 20 + 5);
    EXPECT_EQ(t, 10);
    // The layer would end at 25 + 128 - 1 = 152, but the window's last column is 20 + 100 - 1 =
    // 119, so the box is cut there.
    EXPECT_EQ(r, 20 + 5 + 8 * 16 - 1 < 119 ? 20 + 5 + 8 * 16 - 1 : 119);
    // Two rows of 16 from the window top at 10 end at 41.
    EXPECT_EQ(b, 10 + 2 * 16 - 1);
    // A tile layer that does not exist draws nothing.
    SCRIPTING_reset_window_queues();
    OUTPUT_clear_screen();
    e = sprite_at(1000, 2000);
    entity[e][ev::draw_mode] = DRAW_MODE_TILEMAP_LAYER;
    // Map 4 makes fake_layer return false.
    entity[e][136] = 4;
    draw();
    EXPECT_FALSE(read_render_pixels().lit_box(l, t, r, b));
}

TEST_F(window_drawing, AQuarterTurnRunsTheFramesTopRowDownItsRightEdge)
{
    // 8 x 8: top row red, the rest blue.
    std::vector<uint8_t> pixels(8 * 8 * 4, 0);
    for (int i = 0; i < 64; i++) {
        // Indices 0..7 form the top row and get red; every later pixel gets blue, and all are
        // opaque.
        pixels[(size_t)i * 4 + (i < 8 ? 0 : 2)] = 255;
        pixels[(size_t)i * 4 + 3] = 255;
    }
    int turned = GRAPHICS_add_bitmap(PLATFORM_RENDERER_create_texture_from_rgba(pixels.data(), 8, 8), 8, 8);
    INPUT_create_equal_sized_sprite_series(turned, "IMAGE", 8, 8, 0, 0);
    int e = sprite_at(1010, 2010, DRAW_QUARTER_TURN);
    entity[e][ev::sprite] = turned;
    draw();
    render_pixels p = read_render_pixels();
    int l, t, r, b;
    ASSERT_TRUE(p.lit_box(l, t, r, b));
    EXPECT_EQ(r - l, 7);
    // After the quarter turn, the red top row lies along the right edge, and the left column holds
    // none of it.
    EXPECT_EQ(p.at(r, (t + b) / 2)[0], 255); // the right column is the red top row
    EXPECT_EQ(p.at(l, (t + b) / 2)[0], 0);
    // The top row of the turned image is the blue first column of the frame.
    EXPECT_EQ(p.at(l + 3, t)[2], 255);
}

TEST_F(window_drawing, FreeQuadsAndPerspectiveQuadsFillTheirCorners)
{
    for (int flags : {DRAW_FREE_QUAD, DRAW_PERSPECTIVE}) {
        SCRIPTING_reset_window_queues();
        OUTPUT_clear_screen();
        int e = sprite_at(1050, 2040, flags);
        arbitrary_quad &q = arbitrary_quads[e];
        // Top edge 20 wide, bottom edge 40 wide, 20 high (y grows upwards).
        q.x[0] = -10, q.y[0] = 10;  // top-left
        q.x[1] = 10, q.y[1] = 10;   // top-right
        q.x[2] = -20, q.y[2] = -10; // bottom-left
        q.x[3] = 20, q.y[3] = -10;  // bottom-right
        q.lengths[0] = 20;
        // Only the top and bottom edge lengths are set, to match the 20 and 40 pixel widths of the
        // corners above.
        q.lengths[2] = 40;
        draw();
        render_pixels p = read_render_pixels();
        int l, t, r, b;
        ASSERT_TRUE(p.lit_box(l, t, r, b)) << flags;
        // Window (20, 10) + (50, 40): the quad spans x 50..90, y 40..60 on the screen.
        EXPECT_NEAR(l, 50, 1) << flags;
        // The bottom edge runs x -20..20 around 70, so it covers 50..89 on screen.
        EXPECT_NEAR(r, 89, 1) << flags;
        EXPECT_NEAR(t, 40, 1) << flags;
        EXPECT_NEAR(b, 59, 1) << flags;
        // Near the top, the quad covers only x 60..80 (70 - 10 to 70 + 10), so 52 is outside; near
        // the bottom it covers 50..90, so 52 is inside.
        EXPECT_FALSE(p.lit(52, 41)) << flags; // outside the narrow top edge
        EXPECT_TRUE(p.lit(52, 58)) << flags;
    }
}
