#pragma once
// The render back end: the only code that talks to the SDL renderer. It offers
// a small fixed-function model (a bound texture, a colour, a blend state, a 2x3
// transform, a scissor, bottom-up coordinates) and turns it into SDL calls with
// a state cache, texture atlases and batching of additive quads.
#include <cstdint>

struct SDL_Surface;
struct SDL_Renderer;

// Headless runs never show the window and never ask for acceleration.
void PLATFORM_RENDERER_set_headless(bool on);

// ---------------------------------------------------------------- set-up and frame
bool PLATFORM_RENDERER_prepare_sdl2_stub(int width, int height, bool windowed);
// The virtual screen the engine draws in; the window shows it scaled to the
// window's size (the renderer's logical size).
void PLATFORM_RENDERER_set_logical_size(int width, int height);
bool PLATFORM_RENDERER_is_sdl2_stub_ready();
bool PLATFORM_RENDERER_is_sdl2_stub_enabled();
const char *PLATFORM_RENDERER_get_sdl2_stub_status();
const char *PLATFORM_RENDERER_status_text();
SDL_Renderer *PLATFORM_RENDERER_SDL_Renderer();
const char *PLATFORM_RENDERER_get_backend_name();
bool PLATFORM_RENDERER_backend_targets_gles2();
bool PLATFORM_RENDERER_is_software();
unsigned int PLATFORM_RENDERER_clear_backbuffer();
unsigned int PLATFORM_RENDERER_present_frame(int width, int height);
void PLATFORM_RENDERER_shutdown();

// When a screenshot is asked for, every presented frame is kept so that the
// last one can be written as a PNG.
void PLATFORM_RENDERER_keep_presented_frames(bool keep);
// Keeps only the next presented frame, for one screenshot.
void PLATFORM_RENDERER_capture_next_frame();
bool PLATFORM_RENDERER_save_screenshot(const char *filename);
// Writes an image (4 bytes a pixel: red, green, blue, alpha; row after row)
// as a PNG file, through a temporary file renamed into place. Needs no
// display.
bool PLATFORM_RENDERER_save_rgba_png(const char *filename, int width, int height, const uint8_t *rgba);
// The render target's pixels now (red, green, blue, alpha per pixel, rows top
// down); false without a renderer. For tests and the benchmark.
bool PLATFORM_RENDERER_read_pixels(int *width, int *height, uint8_t *rgba, int capacity);

// ---------------------------------------------------------------- textures
uint32_t PLATFORM_RENDERER_create_masked_texture(SDL_Surface *surface);
// A texture from red, green, blue, alpha bytes (no colour key); 0 on failure.
uint32_t PLATFORM_RENDERER_create_texture_from_rgba(const uint8_t *rgba, int width, int height);
// Replaces a texture's pixels (the same size); false for an unknown texture.
bool PLATFORM_RENDERER_update_texture_rgba(uint32_t handle, const uint8_t *rgba);
// A texture's pixels as it was made (RGBA, row by row), or null.
const uint8_t *PLATFORM_RENDERER_texture_pixels(uint32_t handle, int *width, int *height);
void PLATFORM_RENDERER_set_texture_debug_name(uint32_t handle, const char *name);
void PLATFORM_RENDERER_reset_texture_registry();
int PLATFORM_RENDERER_texture_count();
void PLATFORM_RENDERER_bind_texture(uint32_t handle);
void PLATFORM_RENDERER_bind_secondary_texture(uint32_t handle);
using PLATFORM_RENDERER_active_texture_hook = void (*)(unsigned int unit);
void PLATFORM_RENDERER_set_active_texture_proc(PLATFORM_RENDERER_active_texture_hook hook);
bool PLATFORM_RENDERER_is_active_texture_available();

// ---------------------------------------------------------------- state
void PLATFORM_RENDERER_set_colour3f(float r, float g, float b);
void PLATFORM_RENDERER_set_colour4f(float r, float g, float b, float a);
void PLATFORM_RENDERER_set_blend_enabled(bool on);
void PLATFORM_RENDERER_set_blend_mode_alpha();
void PLATFORM_RENDERER_set_blend_mode_additive();
void PLATFORM_RENDERER_set_blend_mode_subtractive();
void PLATFORM_RENDERER_set_blend_mode_multiply();
void PLATFORM_RENDERER_set_texture_filter(bool linear);
void PLATFORM_RENDERER_set_texture_masked(bool masked);
void PLATFORM_RENDERER_set_combiner_modulate_primary();
void PLATFORM_RENDERER_set_combiner_replace_rgb_modulate_alpha_previous();
void PLATFORM_RENDERER_set_combiner_replace_rgb_modulate_alpha_primary();
void PLATFORM_RENDERER_set_combiner_modulate_rgb_replace_alpha_previous();

void PLATFORM_RENDERER_set_window_transform(float x, float y, float scale_x, float scale_y);
void PLATFORM_RENDERER_translatef(float x, float y, float z);
void PLATFORM_RENDERER_scalef(float sx, float sy, float sz);
void PLATFORM_RENDERER_rotatef(float degrees, float x, float y, float z);
void PLATFORM_RENDERER_set_window_scissor(float x, float y, float w, float h, float scale_x, float scale_y,
                                          int window_multiple);
void PLATFORM_RENDERER_finish_textured_window_draw();

struct platform_renderer_state_snapshot {
    uint32_t bound_texture;
    bool blend_enabled;
    int32_t blend_mode;
    bool texture_filter;
    bool texture_masked;
    bool scissor_enabled;
    int32_t scissor_x, scissor_y, scissor_w, scissor_h;
    float colour_r, colour_g, colour_b, colour_a;
    float tx_a, tx_b, tx_c, tx_d, tx_x, tx_y;
};
void PLATFORM_RENDERER_capture_state_snapshot(platform_renderer_state_snapshot *snapshot);
void PLATFORM_RENDERER_apply_state_snapshot(const platform_renderer_state_snapshot *snapshot);
void PLATFORM_RENDERER_set_debug_draw_context(int entity, int script, int mode, int window, const char *script_name,
                                              const char *bitmap_name);

// The current state (read-only views, for drawing code and tests).
extern uint32_t platform_renderer_last_bound_texture_handle;
extern float platform_renderer_current_colour_r, platform_renderer_current_colour_g,
    platform_renderer_current_colour_b, platform_renderer_current_colour_a;
extern bool platform_renderer_blend_enabled;
extern int platform_renderer_blend_mode;
extern float platform_renderer_tx_a, platform_renderer_tx_b, platform_renderer_tx_c, platform_renderer_tx_d,
    platform_renderer_tx_x, platform_renderer_tx_y;
extern int platform_renderer_present_width, platform_renderer_present_height;

// ---------------------------------------------------------------- drawing
// A vertex in top-down render-target pixels with a colour and texture
// coordinates in the engine's convention (v = 1 is the image's top row).
struct platform_renderer_vertex {
    float x, y;
    uint8_t r, g, b, a;
    float u, v;
};

// Immediate calls: top-down pixels, opaque colour 0..255, no transform.
void PLATFORM_RENDERER_draw_outline_rect(int x1, int y1, int x2, int y2, int r, int g, int b);
void PLATFORM_RENDERER_draw_filled_rect(int x1, int y1, int x2, int y2, int r, int g, int b);
void PLATFORM_RENDERER_draw_line(int x1, int y1, int x2, int y2, int r, int g, int b);
void PLATFORM_RENDERER_draw_circle(int x, int y, int radius, int r, int g, int b, int ignored, int segments);
void PLATFORM_RENDERER_draw_textured_quad(uint32_t handle, int r, int g, int b, float x, float y_up,
                                          int screen_height, float left, float right, float top, float bottom,
                                          float u0, float v0, float u1, float v1);
void PLATFORM_RENDERER_draw_textured_quad_batch(uint32_t handle, const platform_renderer_vertex *vertices,
                                                int quad_count, int flag);

// Bound calls: the bound texture, the current colour, blend and transform,
// bottom-up coordinates.
void PLATFORM_RENDERER_draw_bound_textured_quad(float x0, float x1, float y0, float y1, float u0, float v0, float u1,
                                                float v1);
void PLATFORM_RENDERER_draw_bound_textured_quad_translated(float tx, float ty, float x0, float x1, float y0, float y1,
                                                           float u0, float v0, float u1, float v1);
// Corners top-left, bottom-left, bottom-right, top-right.
void PLATFORM_RENDERER_draw_bound_textured_quad_custom(float x0, float y0, float x1, float y1, float x2, float y2,
                                                       float x3, float y3, float u0, float v0, float u1, float v1);
void PLATFORM_RENDERER_draw_bound_solid_quad(float x0, float x1, float y0, float y1);
void PLATFORM_RENDERER_draw_line(float x1, float y1, float x2, float y2);
void PLATFORM_RENDERER_draw_coloured_line(float x1, float y1, float x2, float y2, float r, float g, float b);
void PLATFORM_RENDERER_draw_line_loop_array(const float *xs, const float *ys, int count);
void PLATFORM_RENDERER_draw_point(float x, float y);
void PLATFORM_RENDERER_draw_coloured_point(float x, float y, float r, float g, float b);
// Many points or one-pixel lines at once (bottom-up, transformed), each in its
// own colour 0..1 with the current alpha (which blends even while blending is
// off, as it does for sprites), as SDL's own points and lines. A point covers the pixel below and
// right of it on the screen (the pixel a sprite's top-left corner at that
// point would start with); a line runs from the pixel of one end to the pixel
// of the other, both included, so a line of length zero is a point. Entries
// with a bad number are left out.
struct platform_renderer_point {
    float x, y;
    float r, g, b;
};
struct platform_renderer_line {
    float x1, y1, x2, y2;
    float r, g, b;
};
void PLATFORM_RENDERER_draw_coloured_points(const platform_renderer_point *points, int count);
void PLATFORM_RENDERER_draw_coloured_lines(const platform_renderer_line *lines, int count);
// Four corners each (top-left, bottom-left, bottom-right, top-right), colours 0..1.
void PLATFORM_RENDERER_draw_bound_coloured_textured_quad_array(const float *xs, const float *ys, const float *us,
                                                               const float *vs, const float *rs, const float *gs,
                                                               const float *bs, const float *as);
void PLATFORM_RENDERER_draw_bound_multitextured_quad_array(const float *xs, const float *ys, const float *us,
                                                           const float *vs, const float *secondary_us,
                                                           const float *secondary_vs);

// Perspective quads: corners top-left, bottom-left, bottom-right, top-right,
// texture coordinates, depth ratio q (top edge length / bottom edge length).
struct platform_renderer_perspective_quad {
    float x0, y0, x1, y1, x2, y2, x3, y3;
    float u0, v0, u1, v1;
    float q;
};
struct platform_renderer_coloured_perspective_quad {
    platform_renderer_perspective_quad quad;
    float colours[4][4]; // red, green, blue, alpha of each corner
};
constexpr int PLATFORM_RENDERER_COMMAND_QUEUE_SIZE = 512;
void PLATFORM_RENDERER_draw_bound_perspective_textured_quad(const platform_renderer_perspective_quad &quad);
void PLATFORM_RENDERER_draw_bound_coloured_perspective_textured_quad(
    const platform_renderer_coloured_perspective_quad &quad);
void PLATFORM_RENDERER_draw_bound_perspective_textured_quad_batch(const platform_renderer_perspective_quad *quads,
                                                                  int count);
void PLATFORM_RENDERER_draw_bound_coloured_perspective_textured_quad_batch(
    const platform_renderer_coloured_perspective_quad *quads, int count);
void PLATFORM_RENDERER_flush_command_queue();
int PLATFORM_RENDERER_command_queue_count();
void PLATFORM_RENDERER_flush_addq();
int PLATFORM_RENDERER_addq_count();

// A window's sprite: box relative to the pivot (bottom-up), entity at (x, y)
// (top-down, relative to the window's map position), window origin and scale,
// entity scale, angle in degrees (positive turns counter-clockwise).
void PLATFORM_RENDERER_draw_sdl_window_sprite(uint32_t handle, int r, int g, int b, int alpha, float x, float y,
                                              float left, float right, float top, float bottom, float u0, float v0,
                                              float u1, float v1, float window_x, float window_y,
                                              float window_scale_x, float window_scale_y, float scale_x,
                                              float scale_y, float angle, bool flip_x, bool flip_y);
void PLATFORM_RENDERER_draw_sdl_window_solid_rect(float x, float y, float left, float right, float top,
                                                  float bottom, float window_x, float window_y, float window_scale_x,
                                                  float window_scale_y, int r, int g, int b);

// Per-frame counters (diagnostics, tests and the benchmark).
struct platform_renderer_frame_counters {
    int draws, textured_draws, texture_switches, blend_switches, clip_switches, geometry_misses, geometry_calls;
};
const platform_renderer_frame_counters &PLATFORM_RENDERER_frame_counters();
// Test seam: pretend that the renderer rejects the custom subtractive blend.
void PLATFORM_RENDERER_force_subtractive_fallback(bool on);
// Switches the geometry atlas off (or back on) for the rest of the run.
void PLATFORM_RENDERER_set_geometry_atlas_enabled(bool on);
