/*
 * Pixel-test helpers around a headless renderer: open a display of a given virtual size, read back
 * what was drawn into a render_pixels, find the box of lit pixels in it, and make one-colour
 * sprite bitmaps. A test opens the display, builds bitmaps and entities, draws, then reads the
 * pixels. lit_box counts any pixel with non-zero red, green or blue as lit, so a black cleared
 * screen reads as empty.
 */
#include "presentation/render_test_support.h"

#include "presentation/graphics.h"
#include "presentation/output.h"
#include "presentation/platform_renderer.h"

bool render_pixels::lit_box(int &left, int &top, int &right, int &bottom) const
{
    // The starting values lie outside the image, so the first lit pixel replaces all four; a
    // single lit pixel at (3, 5) gives the box 3, 5, 3, 5.
    left = width;
    top = height;
    right = bottom = -1;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            if (!lit(x, y)) continue;
            if (x < left) left = x;
            if (x > right) right = x;
            if (y < top) top = y;
            if (y > bottom) bottom = y;
        }
    }
    return right >= 0;
}

bool open_test_display(int width, int height)
{
    PLATFORM_RENDERER_set_headless(true);
    OUTPUT_setup_allegro(true, 32, width, height, 1);
    OUTPUT_clear_screen();
    platform_renderer_present_width = width;
    platform_renderer_present_height = height;
    return PLATFORM_RENDERER_is_sdl2_stub_ready();
}

void close_test_display() { OUTPUT_shutdown(); }

render_pixels read_render_pixels()
{
    render_pixels p;
    // The back end writes into a buffer of 4096 * 4096 bytes. On a failed read, width and height
    // become zero, so the resize below empties the vector.
    p.rgba.resize(4096 * 4096);
    if (!PLATFORM_RENDERER_read_pixels(&p.width, &p.height, p.rgba.data(), (int)p.rgba.size())) p.width = p.height = 0;
    p.rgba.resize((size_t)p.width * (size_t)p.height * 4);
    return p;
}

int solid_bitmap(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a, int frame_w, int frame_h,
                 int pivot_x, int pivot_y)
{
    std::vector<uint8_t> pixels((size_t)width * (size_t)height * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = r;
        pixels[i + 1] = g;
        pixels[i + 2] = b;
        pixels[i + 3] = a;
    }
    uint32_t texture = PLATFORM_RENDERER_create_texture_from_rgba(pixels.data(), width, height);
    int bitmap = GRAPHICS_add_bitmap(texture, width, height);
    // A 16 x 8 texture cut into 8 x 8 frames gives two frames, indices 0 and 1.
    INPUT_create_equal_sized_sprite_series(bitmap, "IMAGE", frame_w, frame_h, pivot_x, pivot_y);
    return bitmap;
}
