/*
 * Turns screen-space drawing requests into platform renderer calls. OUTPUT_setup_allegro fixes the
 * virtual screen size every later call counts in, with the window that size times the multiple.
 * Text becomes one batch of textured glyph quads per call, shapes go straight to renderer
 * primitives, and sprites are placed so their pivot lands on the given point. A frame runs
 * OUTPUT_clear_screen, the drawing calls, then OUTPUT_updatescreen.
 */
#include "presentation/output.h"

#include "presentation/builtin_font.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "compiler/global_param_list.h"
#include "presentation/platform_renderer.h"
#include "storage/log.h"

int virtual_screen_width = 640, virtual_screen_height = 480;
int window_scale_multiplier = 1;
float float_window_scale_multiplier = 1.0f;
int game_screen_width = 640, game_screen_height = 480;
bool secondary_colour_available = false, best_texture_combiner_available = false,
     texture_combiner_available = false;
int output_frame_profile_text_entity_count = 0;
int output_frame_profile_distorted_text_entity_count = 0;
int output_frame_profile_hot_tunnel_entity_count = 0;

void OUTPUT_setup_allegro(bool windowed, int colour_depth, int width, int height, int multiple)
{
    (void)colour_depth;
    // Non-positive values fall back to 640 by 480 at multiple 1; 320, 240, 2 gives a 640 by 480
    // game screen.
    if (width <= 0) width = 640;
    if (height <= 0) height = 480;
    if (multiple <= 0) multiple = 1;
    virtual_screen_width = width;
    virtual_screen_height = height;
    window_scale_multiplier = multiple;
    float_window_scale_multiplier = (float)multiple;
    game_screen_width = width * multiple;
    game_screen_height = height * multiple;
    MAIN_add_to_log_format(
        "SDL2 renderer stub: enabled=%d native_sprites=%d native_primary=%d sdl_primary=%d lazy_init=1 status=%s", 1,
        1, 1, 1, PLATFORM_RENDERER_status_text());
    MAIN_add_to_log("SDL2 renderer mode active.");
    // A failed bootstrap is only logged; the rest of the setup still runs.
    if (!PLATFORM_RENDERER_prepare_sdl2_stub(game_screen_width, game_screen_height, windowed)) {
        MAIN_add_to_log_format("SDL2 native mode bootstrap failed: %s", PLATFORM_RENDERER_status_text());
    }
    // The engine draws in the native resolution; the window shows it scaled
    // by the multiple.
    PLATFORM_RENDERER_set_logical_size(virtual_screen_width, virtual_screen_height);
    // With these cleared, OUTPUT_enable_multi_texture_effects changes nothing while
    // best_texture_combiner_available stays false.
    secondary_colour_available = false;
    best_texture_combiner_available = false;
    texture_combiner_available = false;
    PLATFORM_RENDERER_set_active_texture_proc(nullptr);
}

void OUTPUT_clear_screen()
{
    // The profile counters count per frame, so they restart with each cleared backbuffer.
    PLATFORM_RENDERER_clear_backbuffer();
    output_frame_profile_text_entity_count = 0;
    output_frame_profile_distorted_text_entity_count = 0;
    output_frame_profile_hot_tunnel_entity_count = 0;
}

// The present size is the virtual screen: that is what every drawing call
// counts in, whatever the window's size multiple.
void OUTPUT_updatescreen() { PLATFORM_RENDERER_present_frame(virtual_screen_width, virtual_screen_height); }

void OUTPUT_shutdown()
{
    MAIN_add_to_log("Destroying graphics...");
    OUTPUT_destroy_bitmap_and_sprite_containers();
    PLATFORM_RENDERER_shutdown();
    MAIN_add_to_log("\tOK!");
}

void OUTPUT_capture_next_frame() { PLATFORM_RENDERER_capture_next_frame(); }
bool OUTPUT_save_screenshot(const char *filename) { return PLATFORM_RENDERER_save_screenshot(filename); }

void OUTPUT_enable_multi_texture_effects()
{
    if (best_texture_combiner_available) texture_combiner_available = true;
}
void OUTPUT_disable_multi_texture_effects() { texture_combiner_available = false; }
void OUTPUT_setup_running_mode() {}

void OUTPUT_setup_project_list(const char *text)
{
    std::string all = text ? text : "";
    for (size_t start = 0; start < all.size();) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        start = end + 1; // each line is offered and discarded: nothing shows the list
    }
}

// ---------------------------------------------------------------- text

namespace {
// The project's font, or the engine's own when the project has none.
int text_font() { return OUTPUT_sprite(small_font_gfx, 0) ? small_font_gfx : OUTPUT_builtin_font(); }
} // namespace

void OUTPUT_lay_out_text(int x, int y, const char *text, int r, int g, int b, int scale,
                         std::vector<platform_renderer_vertex> &vertices)
{
    // Clearing first means a reused buffer never keeps an earlier text's quads on an early return.
    vertices.clear();
    if (!text) return;
    int font = text_font();
    const sprite_struct *base = OUTPUT_sprite(font, 0);
    if (!base) return;
    bool visible = false;
    for (const char *c = text; *c; c++) visible = visible || *c != ' ';
    if (!visible) return;
    int frames = OUTPUT_bitmap_frames(font);
    // Every character, spaces included, advances one fixed step from frame 0: width 6, pivot_x 0,
    // scale 10000 put "A B" at x 10 as A at 10..16 and B at 22..28.
    float s = (float)scale / 10000.0f;
    float advance = (float)(base->width - base->pivot_x) * s;
    float left = (float)base->pivot_x * s, right = (float)(base->width - base->pivot_x) * s;
    float top = (float)base->pivot_y * s, bottom = (float)(base->height - base->pivot_y) * s;
    // Channels are clamped to 0..255 and scaled by 255/256, so 255 becomes 254.
    uint8_t cr = (uint8_t)(std::clamp(r, 0, 255) * 255 / 256), cg = (uint8_t)(std::clamp(g, 0, 255) * 255 / 256),
            cb = (uint8_t)(std::clamp(b, 0, 255) * 255 / 256);
    int i = 0;
    for (const unsigned char *c = (const unsigned char *)text; *c; c++, i++) {
        if (*c == ' ') continue;
        // Control and high bytes have no glyph of their own.
        int glyph = std::clamp((int)*c - 32, 0, frames - 1);
        // The clamp keeps glyph inside 0..frames-1 and frame 0 exists, so this lookup is never
        // null; 'A' (65) is frame 33.
        const sprite_struct &f = *OUTPUT_sprite(font, glyph);
        float pen = (float)x + advance * (float)i;
        float x0 = pen - left, x1 = pen + right, y0 = (float)y - top, y1 = (float)y + bottom;
        vertices.push_back({x0, y0, cr, cg, cb, 255, f.u0, f.v0});
        vertices.push_back({x0, y1, cr, cg, cb, 255, f.u0, f.v1});
        vertices.push_back({x1, y1, cr, cg, cb, 255, f.u1, f.v1});
        vertices.push_back({x1, y0, cr, cg, cb, 255, f.u1, f.v0});
    }
}

void OUTPUT_text(int x, int y, const char *text, int r, int g, int b, int scale)
{
    // The vertex buffer is kept between calls: no allocation per text.
    static std::vector<platform_renderer_vertex> vertices;
    OUTPUT_lay_out_text(x, y, text, r, g, b, scale, vertices);
    if (vertices.empty()) return;
    // A non-empty buffer means the font's frame 0 exists, so the index is valid; four vertices
    // make one quad.
    PLATFORM_RENDERER_draw_textured_quad_batch(sdl_bmps[(size_t)text_font()].texture, vertices.data(),
                                               (int)vertices.size() / 4, 0);
}

void OUTPUT_truncated_text(int length, int x, int y, const char *text, int r, int g, int b)
{
    char copy[1024];
    // snprintf with size length+1 keeps at most length characters: length 3 turns "Hello" into
    // "Hel".
    if (length < 0) length = 0;
    if (length > 1023) length = 1023;
    snprintf(copy, (size_t)length + 1, "%s", text ? text : "");
    OUTPUT_text(x, y, copy, r, g, b, 10000);
}

void OUTPUT_centred_text(int x, int y, const char *text, int r, int g, int b)
{
    int n = text ? (int)strlen(text) : 0;
    // Half of 6 pixels per character: a 10-character text starts 30 pixels left of x.
    OUTPUT_text(x - 3 * n, y, text, r, g, b, 10000);
}

void OUTPUT_right_aligned_text(int x, int y, const char *text, int r, int g, int b)
{
    int n = text ? (int)strlen(text) : 0;
    OUTPUT_text(x - 6 * n, y, text, r, g, b, 10000);
}

void OUTPUT_boxed_centred_text(int x, int y, const char *text, int r, int g, int b)
{
    int n = text ? (int)strlen(text) : 0;
    OUTPUT_centred_text(x, y, text, r, g, b);
    // Four characters at x 100 give a box from 86 to 113, y-2 to y+9, in half the text colour.
    OUTPUT_rectangle(x - 3 * n - 2, y - 2, x + 3 * n + 1, y + 9, r / 2, g / 2, b / 2);
}

// ---------------------------------------------------------------- shapes

void OUTPUT_rectangle(int x1, int y1, int x2, int y2, int r, int g, int b)
{
    // Corners come in either order and each side is at least 1 pixel: (10,10,10,20) spans x 10 to
    // 11.
    int left = std::min(x1, x2), top = std::min(y1, y2);
    int w = std::max(1, std::max(x1, x2) - left), h = std::max(1, std::max(y1, y2) - top);
    PLATFORM_RENDERER_draw_outline_rect(left, top, left + w, top + h, r, g, b);
}

void OUTPUT_filled_rectangle(int x1, int y1, int x2, int y2, int r, int g, int b)
{
    int left = std::min(x1, x2), top = std::min(y1, y2);
    int w = std::max(1, std::max(x1, x2) - left), h = std::max(1, std::max(y1, y2) - top);
    PLATFORM_RENDERER_draw_filled_rect(left, top, left + w, top + h, r, g, b);
}

void OUTPUT_rectangle_by_size(int x, int y, int w, int h, int r, int g, int b)
{
    // Width and height become an inclusive far corner: (0,0,10,10) reaches the renderer as 0 to 9.
    OUTPUT_rectangle(x, y, x + w - 1, y + h - 1, r, g, b);
}

void OUTPUT_filled_rectangle_by_size(int x, int y, int w, int h, int r, int g, int b)
{
    OUTPUT_filled_rectangle(x, y, x + w - 1, y + h - 1, r, g, b);
}

void OUTPUT_centred_square(int x, int y, int half, int r, int g, int b)
{
    OUTPUT_rectangle(x - half, y - half, x + half, y + half, r, g, b);
}

void OUTPUT_line(int x1, int y1, int x2, int y2, int r, int g, int b)
{
    PLATFORM_RENDERER_draw_line(x1, y1, x2, y2, r, g, b);
}

void OUTPUT_hline(int x1, int y, int x2, int r, int g, int b) { OUTPUT_line(x1, y, x2, y, r, g, b); }
void OUTPUT_vline(int x, int y1, int y2, int r, int g, int b) { OUTPUT_line(x, y1, x, y2, r, g, b); }

void OUTPUT_circle(int x, int y, int radius, int r, int g, int b)
{
    PLATFORM_RENDERER_draw_circle(x, y, radius, r, g, b, 0, 32);
}

void OUTPUT_draw_arrow(int x1, int y1, int x2, int y2, int r, int g, int b, bool head_only)
{
    if (!head_only) OUTPUT_line(x1, y1, x2, y2, r, g, b);
    double angle = atan2((double)(x2 - x1), (double)(y2 - y1));
    // The head sits two thirds along, in 64-bit arithmetic, with 16-pixel strokes at 45 degrees
    // either side: (0,0) to (30,0) gives strokes from (20,0) to (9,-11) and (9,11).
    int hx = (int)(x1 + (int64_t)(x2 - x1) * 2 / 3), hy = (int)(y1 + (int64_t)(y2 - y1) * 2 / 3);
    for (double a : {angle - M_PI / 4, angle + M_PI / 4}) {
        OUTPUT_line(hx, hy, hx - (int)(16 * sin(a)), hy - (int)(16 * cos(a)), r, g, b);
    }
}

// ---------------------------------------------------------------- sprites

namespace {
void draw_sprite_box(int bitmap, int frame, float x, float y, float left, float right, float top, float bottom, int r,
                     int g, int b)
{
    const sprite_struct *s = OUTPUT_sprite(bitmap, frame);
    if (!s) return;
    // Top-down y into the back end's bottom-up convention.
    float y_up = (float)virtual_screen_height - y;
    PLATFORM_RENDERER_draw_textured_quad(sdl_bmps[(size_t)bitmap].texture, r, g, b, x, y_up, virtual_screen_height,
                                         left, right, top, bottom, s->u0, s->v0, s->u1, s->v1);
}
} // namespace

void OUTPUT_draw_sprite(int bitmap, int frame, int x, int y, int r, int g, int b)
{
    const sprite_struct *s = OUTPUT_sprite(bitmap, frame);
    if (!s) return;
    // A 32x48 frame with pivot (16,40) drawn at (100,100) covers x 84..116 and screen y 60..108.
    draw_sprite_box(bitmap, frame, (float)x, (float)y, (float)-s->pivot_x, (float)(s->width - s->pivot_x),
                    (float)s->pivot_y, (float)(s->pivot_y - s->height), r, g, b);
}

void OUTPUT_draw_masked_sprite(int bitmap, int frame, int x, int y, int r, int g, int b)
{
    OUTPUT_draw_sprite(bitmap, frame, x, y, r, g, b);
}

void OUTPUT_draw_sprite_scale(int bitmap, int frame, int x, int y, float scale, int r, int g, int b)
{
    const sprite_struct *s = OUTPUT_sprite(bitmap, frame);
    if (!s) return;
    // Here scale is a plain factor, 1.0 full size, unlike OUTPUT_text's ten-thousandths.
    draw_sprite_box(bitmap, frame, (float)x, (float)y, -s->pivot_x * scale, (s->width - s->pivot_x) * scale,
                    s->pivot_y * scale, (s->pivot_y - s->height) * scale, r, g, b);
}

void OUTPUT_draw_sprite_scale_no_pivot(int bitmap, int frame, int x, int y, float scale, int r, int g, int b)
{
    const sprite_struct *s = OUTPUT_sprite(bitmap, frame);
    if (!s) return;
    // Without the pivot, (x, y) is the frame's top-left corner.
    draw_sprite_box(bitmap, frame, (float)x, (float)y, 0, s->width * scale, 0, -s->height * scale, r, g, b);
}

int GPL_draw_list(const char *name, int x, int y, int width, int height, int first, int mouse_x, int mouse_y,
                  bool numbered, int line_height, int red, int green, int blue)
{
    std::vector<GPL_list_line> lines;
    // GPL_lay_out_list picks the visible lines, their positions and the hovered one; this only
    // draws them unscaled.
    int under_mouse = GPL_lay_out_list(name, x, y, width, height, first, mouse_x, mouse_y, numbered, line_height, lines);
    for (const GPL_list_line &line : lines) {
        if (line.hover) OUTPUT_text(x, line.y, line.text.c_str(), 255, 255, 255, 10000);
        else OUTPUT_text(x, line.y, line.text.c_str(), red, green, blue, 10000);
    }
    return under_mouse;
}
