/*
 * Builds, on first use, a texture holding 96 glyph cells drawn from BUILTIN_FONT_ROWS, registers
 * it as a bitmap and cuts it into equal "FONT" sprites. The bitmap index is cached and returned
 * again while the bitmap table still holds that texture.
 */
#include "presentation/builtin_font.h"

#include <vector>

#include "presentation/graphics.h"
#include "presentation/platform_renderer.h"

namespace {
int font_bitmap = -1;
uint32_t font_texture = 0;
} // namespace

int OUTPUT_builtin_font()
{
    // Rebuilds when the cached slot is out of range or now holds another texture.
    if (font_bitmap >= 0 && font_bitmap < total_sdl_bitmaps_loaded &&
        sdl_bmps[(size_t)font_bitmap].texture == font_texture && font_texture != 0) {
        return font_bitmap;
    }
    // Without a renderer nothing is cached, so a later call tries again.
    if (!PLATFORM_RENDERER_SDL_Renderer()) return -1;
    const int width = 96 * BUILTIN_FONT_CELL_WIDTH, height = BUILTIN_FONT_CELL_HEIGHT;
    std::vector<uint8_t> rgba((size_t)width * height * 4, 0);
    for (int glyph = 0; glyph < 96; glyph++) {
        for (int row = 0; row < 7; row++) {
            for (int bit = 0; bit < 5; bit++) {
                // The low five bits of each row byte are pixels, 0x10 being the leftmost. A set
                // bit becomes opaque white, and a clear bit stays transparent black.
                if (!(BUILTIN_FONT_ROWS[glyph][row] & (0x10 >> bit))) continue;
                uint8_t *p = &rgba[((size_t)row * width + glyph * BUILTIN_FONT_CELL_WIDTH + bit) * 4];
                p[0] = p[1] = p[2] = p[3] = 255;
            }
        }
    }
    font_texture = PLATFORM_RENDERER_create_texture_from_rgba(rgba.data(), width, height);
    // font_texture is 0 here, so the cache check fails and the next call retries.
    if (font_texture == 0) return -1;
    font_bitmap = GRAPHICS_add_bitmap(font_texture, width, height);
    INPUT_create_equal_sized_sprite_series(font_bitmap, "FONT", BUILTIN_FONT_CELL_WIDTH, BUILTIN_FONT_CELL_HEIGHT, 0, 0);
    return font_bitmap;
}
