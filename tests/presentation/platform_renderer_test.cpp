/*
 * Checks the platform renderer's drawing: blend modes, the 512-entry deferred quad queue, the
 * additive queue, rejection of non-finite numbers, scissor clipping and sprite rotation. Each test
 * opens a 64 x 48 display with an identity window transform, a white colour and blending off.
 * Textures come from solid 4 x 4 bitmaps, and quads use bottom-up coordinates. Reading the pixels
 * back flushes the queued draws, so queue counts drop to zero after a read. TearDown turns the
 * forced subtractive fallback off again.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <cmath>
#include <string>

#include "presentation/output.h"
#include "presentation/platform_renderer.h"
#include "presentation/render_test_support.h"

namespace {
struct back_end : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(open_test_display(64, 48));
        PLATFORM_RENDERER_set_window_transform(0, 0, 1, 1);
        PLATFORM_RENDERER_set_colour4f(1, 1, 1, 1);
        PLATFORM_RENDERER_set_blend_enabled(false);
    }
    void TearDown() override
    {
        PLATFORM_RENDERER_force_subtractive_fallback(false);
        close_test_display();
    }
    uint32_t texture_of(uint8_t r, uint8_t g, uint8_t b)
    {
        // A solid 4 x 4 bitmap gives one flat colour; only its texture handle is returned.
        int bitmap = solid_bitmap(4, 4, r, g, b, 255, 4, 4, 0, 0);
        return sdl_bmps[(size_t)bitmap].texture;
    }
    // Bottom-up coordinates: the whole 64 x 48 target.
    void full_quad() { PLATFORM_RENDERER_draw_bound_textured_quad(0, 64, 48, 0, 0, 1, 1, 0); }
};
} // namespace

TEST_F(back_end, ASubtractiveDrawDarkensTheTargetWithOrWithoutCustomBlending)
{
    // Both paths must darken white by the texture: 255 - 100 = 155, 255 - 50 = 205 and 255 - 0 =
    // 255.
    for (bool forced : {false, true}) {
        PLATFORM_RENDERER_force_subtractive_fallback(forced);
        OUTPUT_clear_screen();
        OUTPUT_filled_rectangle(0, 0, 64, 48, 255, 255, 255);
        PLATFORM_RENDERER_bind_texture(texture_of(100, 50, 0));
        PLATFORM_RENDERER_set_blend_enabled(true);
        PLATFORM_RENDERER_set_blend_mode_subtractive();
        full_quad();
        PLATFORM_RENDERER_set_blend_enabled(false);
        render_pixels p = read_render_pixels();
        ASSERT_GT(p.width, 0);
        EXPECT_NEAR(p.at(30, 20)[0], 155, 3) << forced;
        EXPECT_NEAR(p.at(30, 20)[1], 205, 3) << forced;
        EXPECT_NEAR(p.at(30, 20)[2], 255, 3) << forced;
    }
}

TEST_F(back_end, The513thDeferredQuadFlushesTheFirst512InOrder)
{
    PLATFORM_RENDERER_bind_texture(texture_of(255, 0, 0));
    platform_renderer_perspective_quad quad{0, 48, 0, 0, 64, 0, 64, 48, 0, 1, 1, 0, 1};
    for (int i = 0; i < PLATFORM_RENDERER_COMMAND_QUEUE_SIZE; i++) PLATFORM_RENDERER_draw_bound_perspective_textured_quad(quad);
    EXPECT_EQ(PLATFORM_RENDERER_command_queue_count(), 512);
    // Binding another texture and drawing once more flushes the 512 red quads, leaving only the
    // green quad queued.
    PLATFORM_RENDERER_bind_texture(texture_of(0, 255, 0));
    PLATFORM_RENDERER_draw_bound_perspective_textured_quad(quad);
    EXPECT_EQ(PLATFORM_RENDERER_command_queue_count(), 1);
    // The 512 red quads are on the target; the green one still waits, under its own state.
    render_pixels before = read_render_pixels(); // reading flushes the last one
    (void)before;
    EXPECT_EQ(PLATFORM_RENDERER_command_queue_count(), 0);
    // The green quad, drawn last over the same area, covers the red ones.
    render_pixels p = read_render_pixels();
    EXPECT_EQ(p.at(10, 10)[1], 255);
    EXPECT_EQ(p.at(10, 10)[0], 0);
}

TEST_F(back_end, NonFiniteNumbersDrawNothingAndCorruptNothing)
{
    PLATFORM_RENDERER_bind_texture(texture_of(255, 255, 255));
    float bad[] = {NAN, INFINITY, -INFINITY};
    for (float f : bad) {
        // Each bad number is tried as a corner, a texture coordinate, a sprite angle and a
        // perspective coordinate; none may enter the queue.
        PLATFORM_RENDERER_draw_bound_textured_quad(f, 64, 48, 0, 0, 1, 1, 0);
        PLATFORM_RENDERER_draw_bound_textured_quad(0, 64, 48, 0, f, 1, 1, 0);
        PLATFORM_RENDERER_draw_sdl_window_sprite(PLATFORM_RENDERER_texture_count(), 255, 255, 255, 255, 10, 10, -4, 4,
                                                 4, -4, 0, 1, 1, 0, 0, 48, 1, 1, 1, 1, f, false, false);
        platform_renderer_perspective_quad quad{0, 48, 0, 0, 64, 0, 64, f, 0, 1, 1, 0, 1};
        PLATFORM_RENDERER_draw_bound_perspective_textured_quad(quad);
        EXPECT_EQ(PLATFORM_RENDERER_command_queue_count(), 0);
    }
    PLATFORM_RENDERER_draw_line(NAN, 0.0f, 10.0f, 10.0f);
    render_pixels p = read_render_pixels();
    int l, t, r, b;
    EXPECT_FALSE(p.lit_box(l, t, r, b));
    // A bad transform falls back to identity instead of poisoning later draws.
    PLATFORM_RENDERER_translatef(INFINITY, 0, 0);
    EXPECT_EQ(platform_renderer_tx_x, 0);
    EXPECT_EQ(platform_renderer_tx_a, 1);
    PLATFORM_RENDERER_rotatef(NAN, 0, 0, 1);
    // Scaling by 1e30 twice would give 1e60, which is beyond float range; the transform must stay
    // finite.
    PLATFORM_RENDERER_scalef(1e30f, 1e30f, 1);
    PLATFORM_RENDERER_scalef(1e30f, 1e30f, 1);
    EXPECT_TRUE(std::isfinite(platform_renderer_tx_a));
    // After resetting the transform, a full quad must light both corners, showing that later draws
    // are not affected.
    PLATFORM_RENDERER_set_window_transform(0, 0, 1, 1);
    full_quad();
    p = read_render_pixels();
    EXPECT_TRUE(p.lit(0, 0));
    EXPECT_TRUE(p.lit(63, 47));
}

TEST_F(back_end, AScissorOverTheWholeTargetSwitchesClippingOff)
{
    SDL_Renderer *renderer = PLATFORM_RENDERER_SDL_Renderer();
    PLATFORM_RENDERER_set_window_scissor(8, 8, 16, 8, 1, 1, 1);
    EXPECT_TRUE(SDL_RenderIsClipEnabled(renderer));
    SDL_Rect clip;
    SDL_RenderGetClipRect(renderer, &clip);
    // Lower-left corner (8, 8) bottom-up is top-down y = 48 - 16 = 32.
    EXPECT_EQ(clip.x, 8);
    EXPECT_EQ(clip.y, 32);
    EXPECT_EQ(clip.w, 16);
    EXPECT_EQ(clip.h, 8);
    // A scissor equal to or larger than the 64 x 48 target leaves clipping off.
    PLATFORM_RENDERER_set_window_scissor(0, 0, 64, 48, 1, 1, 1);
    EXPECT_FALSE(SDL_RenderIsClipEnabled(renderer));
    PLATFORM_RENDERER_set_window_scissor(-10, -10, 100, 100, 1, 1, 1);
    EXPECT_FALSE(SDL_RenderIsClipEnabled(renderer));
}

TEST_F(back_end, RepeatedDrawsWithTheSameStateChangeNoSdlState)
{
    PLATFORM_RENDERER_bind_texture(texture_of(10, 20, 30));
    PLATFORM_RENDERER_set_colour4f(0.5f, 0.5f, 0.5f, 1);
    full_quad();
    // The first draw may change the blend state; the count is taken after it, so two identical
    // draws must add no switches.
    int switches = PLATFORM_RENDERER_frame_counters().blend_switches;
    full_quad();
    full_quad();
    EXPECT_EQ(PLATFORM_RENDERER_frame_counters().blend_switches, switches);
}

TEST_F(back_end, AdditiveQuadsWaitInTheirQueueAndAddUp)
{
    // The background red of 100 plus the two queued textures should give 100 + 50 = 150, 60 and
    // 70.
    OUTPUT_filled_rectangle(0, 0, 64, 48, 100, 0, 0);
    PLATFORM_RENDERER_bind_texture(texture_of(50, 60, 0));
    PLATFORM_RENDERER_set_blend_enabled(true);
    PLATFORM_RENDERER_set_blend_mode_additive();
    full_quad();
    PLATFORM_RENDERER_bind_texture(texture_of(0, 0, 70));
    full_quad();
    EXPECT_EQ(PLATFORM_RENDERER_addq_count(), 2);
    PLATFORM_RENDERER_set_blend_enabled(false);
    render_pixels p = read_render_pixels();
    EXPECT_EQ(PLATFORM_RENDERER_addq_count(), 0);
    EXPECT_NEAR(p.at(5, 5)[0], 150, 2);
    EXPECT_NEAR(p.at(5, 5)[1], 60, 2);
    EXPECT_NEAR(p.at(5, 5)[2], 70, 2);
}

TEST_F(back_end, WindowSpriteTurnsCounterClockwiseForPositiveAngles)
{
    // A 16 x 4 bar with its pivot at its left end, turned by 90 degrees,
    // stands upright above its pivot.
    int bitmap = solid_bitmap(16, 4, 255, 255, 255, 255, 16, 4, 0, 0);
    const uint32_t texture = sdl_bmps[(size_t)bitmap].texture;
    // Positive 90 degrees turns the bar from lying right of its pivot to standing above it, so the
    // lit box is about 4 wide and 16 tall, with its bottom near y 30.
    PLATFORM_RENDERER_draw_sdl_window_sprite(texture, 255, 255, 255, 255, 30, 30, 0, 16, 2, -2, 0, 1, 1, 0, 0, 48, 1,
                                             1, 1, 1, 90, false, false);
    render_pixels p = read_render_pixels();
    int l, t, r, b;
    ASSERT_TRUE(p.lit_box(l, t, r, b));
    EXPECT_NEAR(r - l + 1, 4, 1);
    EXPECT_NEAR(b - t + 1, 16, 1);
    EXPECT_NEAR(b, 30, 2);
}

TEST_F(back_end, ACopiedSpriteDrawnAfterATurnedOneLiesOnTopOfIt)
{
    // A turned sprite may wait in the geometry batch; a plain copy drawn
    // after it over the same pixels must still end up in front.
    const uint32_t red = texture_of(255, 0, 0), green = texture_of(0, 255, 0);
    for (int i = 0; i < 2; i++) { // the first geometry call shows that SDL draws geometry; the second waits
        PLATFORM_RENDERER_draw_sdl_window_sprite(red, 255, 255, 255, 255, 32, 24, -10, 10, 10, -10, 0, 0, 1, 1, 0, 48,
                                                 1, 1, 1, 1, 45, false, false);
    }
    // The green 8 x 8 copy reaches only 4 pixels from (32, 24). At (32, 18), 6 pixels up, lies
    // inside the red square turned by 45 degrees, so red is still seen there.
    PLATFORM_RENDERER_draw_textured_quad(green, 255, 255, 255, 32, 24, 48, -4, 4, 4, -4, 0, 0, 1, 1);
    render_pixels p = read_render_pixels();
    ASSERT_GT(p.width, 0);
    EXPECT_EQ(p.at(32, 24)[0], 0);
    EXPECT_EQ(p.at(32, 24)[1], 255);
    EXPECT_EQ(p.at(32, 18)[0], 255); // the turned sprite shows around the copy
}
