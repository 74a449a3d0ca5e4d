/*
 * Checks the message and drawing calls of the output layer. Without a display, messages go to
 * stderr, where the Messages tests capture them and count repeats with count_of. The drawing
 * fixture opens a 320 x 240 test display and a 6 x 8 glyph font before each test. Each test draws
 * through the OUTPUT_ calls, reads the rendered pixels back and mostly compares the bounding box
 * of lit pixels.
 */
#include <gtest/gtest.h>

#include <string>

#include "presentation/output.h"

namespace {
int count_of(const std::string &text, const std::string &part)
{
    int count = 0;
    // Each search restarts one character past the last match, so overlapping matches are counted
    // too.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count++;
    return count;
}
} // namespace

TEST(Messages, WithoutADisplayMessagesGoToTheErrorStream)
{
    testing::internal::CaptureStderr();
    OUTPUT_message("Hello from a test");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Hello from a test"), std::string::npos);
}

TEST(Messages, RepeatsInsideTheTickLoopAreCappedWithOneNote)
{
    // With the limit on, fifty identical messages are expected to print three times plus a single
    // suppression note, while a different message still prints once.
    OUTPUT_set_message_rate_limit(true);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 50; i++) OUTPUT_message("Same message every tick");
    OUTPUT_message("A different message");
    std::string output = testing::internal::GetCapturedStderr();
    // The limit is switched off again before the checks that show every repeat printing normally.
    OUTPUT_set_message_rate_limit(false);
    EXPECT_EQ(count_of(output, "Kestran: Same message every tick"), 3);
    EXPECT_EQ(count_of(output, "further copies are suppressed"), 1);
    EXPECT_EQ(count_of(output, "A different message"), 1);
    // Outside the tick loop every message is shown.
    testing::internal::CaptureStderr();
    for (int i = 0; i < 5; i++) OUTPUT_message("Same message every tick");
    EXPECT_EQ(count_of(testing::internal::GetCapturedStderr(), "Same message every tick"), 5);
}

#include "presentation/render_test_support.h"

namespace {
struct drawing : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(open_test_display(320, 240));
        // A font of 96 solid 6 x 8 glyphs, as the system font is cut.
        small_font_gfx = solid_bitmap(96, 48, 255, 255, 255, 255, 6, 8, 0, 0);
    }
    void TearDown() override { close_test_display(); }
};
} // namespace

TEST_F(drawing, CentredTextCountsSixPixelsACharacterWhateverTheFont)
{
    // Four characters at six pixels make 24, so text centred on 160 starts at 148 and ends at 171;
    // the eight-pixel glyph height fills rows 100 to 107.
    OUTPUT_centred_text(160, 100, "ABCD", 255, 255, 255);
    render_pixels p = read_render_pixels();
    int l, t, r, b;
    ASSERT_TRUE(p.lit_box(l, t, r, b));
    EXPECT_EQ(l, 148);
    EXPECT_EQ(r, 148 + 4 * 6 - 1);
    EXPECT_EQ(t, 100);
    EXPECT_EQ(b, 107);
    // The colour is scaled by 255/256.
    EXPECT_EQ(p.at(150, 101)[0], 254);
}

TEST_F(drawing, TextLayoutSkipsSpacesClampsGlyphsAndKeepsLongTexts)
{
    std::vector<platform_renderer_vertex> quads;
    OUTPUT_lay_out_text(0, 0, "    ", 255, 255, 255, 10000, quads);
    EXPECT_TRUE(quads.empty());
    std::string long_text(65, 'X');
    // Each call replaces the vector's contents: 65 characters give 65 x 4 = 260 vertices, so text
    // longer than 64 characters is not cut short.
    OUTPUT_lay_out_text(0, 0, long_text.c_str(), 255, 255, 255, 10000, quads);
    EXPECT_EQ(quads.size(), 65u * 4);
    // A control byte takes the first glyph, a high byte the last.
    OUTPUT_lay_out_text(0, 0, "\x01\xff", 255, 255, 255, 20000, quads);
    ASSERT_EQ(quads.size(), 8u);
    EXPECT_FLOAT_EQ(quads[0].u, 0.0f);
    EXPECT_FLOAT_EQ(quads[4 + 2].u, 1.0f); // right edge of glyph 95
    // Scale doubles the advance: the second glyph starts 12 pixels on.
    EXPECT_FLOAT_EQ(quads[4].x, 12.0f);
}

TEST_F(drawing, RectanglesRunBetweenTheirCornersInEitherOrder)
{
    // Swapping the corners must give an identical image; the lit span runs from 5 to 9.
    OUTPUT_filled_rectangle(10, 10, 5, 5, 255, 0, 0);
    render_pixels first = read_render_pixels();
    OUTPUT_clear_screen();
    OUTPUT_filled_rectangle(5, 5, 10, 10, 255, 0, 0);
    render_pixels second = read_render_pixels();
    EXPECT_EQ(first.rgba, second.rgba);
    int l, t, r, b;
    ASSERT_TRUE(second.lit_box(l, t, r, b));
    EXPECT_EQ(l, 5);
    EXPECT_EQ(r, 9); // the larger corner is one pixel short
    OUTPUT_clear_screen();
    // Equal corners still light exactly one pixel.
    OUTPUT_filled_rectangle(5, 5, 5, 5, 0, 255, 0);
    render_pixels dot = read_render_pixels();
    ASSERT_TRUE(dot.lit_box(l, t, r, b));
    EXPECT_EQ(r - l, 0);
    EXPECT_EQ(b - t, 0);
}

TEST_F(drawing, SpritesLandWithTheirPivotOnThePoint)
{
    int bitmap = solid_bitmap(16, 8, 0, 255, 0, 255, 16, 8, 4, 2);
    // Pivot (4, 2) lands on (100, 50), so the 16 x 8 frame covers x 96 to 111 and y 48 to 55.
    OUTPUT_draw_sprite(bitmap, 0, 100, 50, 255, 255, 255);
    render_pixels p = read_render_pixels();
    int l, t, r, b;
    ASSERT_TRUE(p.lit_box(l, t, r, b));
    EXPECT_EQ(l, 96);
    EXPECT_EQ(t, 48);
    EXPECT_EQ(r, 96 + 15);
    EXPECT_EQ(b, 48 + 7);
    // A bad frame or bitmap draws nothing.
    OUTPUT_clear_screen();
    // The bitmap has only frame 0, and -1 and 99 name no bitmap.
    OUTPUT_draw_sprite(bitmap, 1, 100, 50, 255, 255, 255);
    OUTPUT_draw_sprite(-1, 0, 100, 50, 255, 255, 255);
    OUTPUT_draw_sprite(99, 0, 100, 50, 255, 255, 255);
    EXPECT_FALSE(read_render_pixels().lit_box(l, t, r, b));
}
