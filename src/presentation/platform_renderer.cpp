/*
 * Draws through an SDL2 renderer and keeps the state the rest of the program sets up before
 * drawing: the bound texture, a colour from 0 to 1, a blend mode and a 2D affine transform held in
 * globals. Textures live in a registry as CPU-side RGBA pixels. Their SDL textures, plus
 * premultiplied and inverted variants for subtractive blending, are created lazily on first draw.
 * Most draw calls transform points, turn the bottom-up coordinates into top-down target pixels,
 * and try SDL geometry through try_geometry_textured, falling back to SDL copies. Each path that
 * changes SDL state first flushes the command queue, the addq queue and the geometry batch, so
 * earlier queued work goes out under the state it was made with. A frame is
 * PLATFORM_RENDERER_clear_backbuffer, then draws, then PLATFORM_RENDERER_present_frame, which also
 * opens the window the first time it runs.
 */
#include "presentation/platform_renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "presentation/platform_renderer_internal.h"
#include "storage/asset_vfs.h"
#include "storage/log.h"

// Handle of the texture that the bound_* draws use. 0 means nothing is bound, and those draws then
// return without drawing.
uint32_t platform_renderer_last_bound_texture_handle = 0;
// Current colour, nominally 0 to 1 per component, read by bound quads, points, lines and
// starfields. Values are not clamped here; colour_byte clamps them when they are turned into
// bytes.
float platform_renderer_current_colour_r = 1, platform_renderer_current_colour_g = 1,
      platform_renderer_current_colour_b = 1, platform_renderer_current_colour_a = 1;
bool platform_renderer_blend_enabled = false;
// Blend mode: 0 alpha, 1 additive, 2 subtractive, 3 multiply. It takes effect only while
// platform_renderer_blend_enabled is set.
int platform_renderer_blend_mode = 0;
// Affine transform from drawing coordinates to bottom-up target pixels: screen_x = a*x + c*y +
// tx_x and screen_y = b*x + d*y + tx_y, before the y flip. Every function that changes it falls
// back to the identity if any component becomes non-finite.
float platform_renderer_tx_a = 1, platform_renderer_tx_b = 0, platform_renderer_tx_c = 0, platform_renderer_tx_d = 1,
      platform_renderer_tx_x = 0, platform_renderer_tx_y = 0;
// Size given to the last present. target_width and target_height use it only when no logical size
// has been set.
int platform_renderer_present_width = 0, platform_renderer_present_height = 0;

namespace prb {
// Handles are 1-based positions in this vector, so the first texture registered is handle 1.
// Entries are only removed all at once by PLATFORM_RENDERER_reset_texture_registry.
std::vector<platform_renderer_texture_entry> textures;
SDL_Window *window = nullptr;
SDL_Renderer *renderer = nullptr;
// A 1x1 opaque white texture. When it exists, filled rectangles go through the geometry path
// instead of SDL_RenderFillRect.
SDL_Texture *white_texture = nullptr;
// True when the renderer is software, whether software was asked for or an accelerated request
// came back without the accelerated flag. Window sprites then skip geometry and use rotated
// copies.
bool software_forced = false;
bool geometry_allowed = true;
// Set by the first subtractive draw when SDL rejects the custom blend mode. From then on
// subtractive drawing uses MOD blending with inverted textures.
bool subtractive_unsupported = false;
// Per-frame statistics, zeroed by clear and by present.
platform_renderer_frame_counters counters{};
} // namespace prb

using namespace prb;

namespace {
// Must be set before the window is prepared: headless hides the window and forces a software
// renderer.
bool headless = false;
bool started_video = false;
bool keep_frames = false;
// Read and cleared at each present. Either flag makes the present read the frame back into
// last_frame first.
bool capture_once = false; // a screenshot of the next presented frame was asked for
// Makes read_flags_once read the environment a single time; PLATFORM_RENDERER_is_sdl2_stub_enabled
// clears it to force a reread.
bool flags_read = false;
bool gles2 = false;
bool show_window = true;
bool accelerated_wanted = true;
bool self_test_done = false;
bool init_line_written = false;
bool force_subtractive_fallback = false;
bool subtractive_tried = false;
// Composed on the first subtractive draw, at the same moment support for it is probed.
SDL_BlendMode subtractive_mode = SDL_BLENDMODE_INVALID;
// The most recently captured frame. PLATFORM_RENDERER_save_screenshot fails while this is null.
SDL_Surface *last_frame = nullptr;
std::string status = "SDL2 stub not checked.";
// Zero until the window is prepared or a logical size is set. Non-zero values take precedence over
// the present size as the drawing target.
int logical_width = 0, logical_height = 0;
bool texture_filter_linear = false, texture_masked = false;
bool scissor_enabled = false;
// Scissor rectangle in top-down target pixels, as last set by the window scissor or a state
// snapshot.
SDL_Rect scissor_rect{0, 0, 0, 0};
bool clip_cached_on = false;
// Mirror of the clip rectangle SDL last received, so that set_clip can skip repeats and the
// flushes they cost.
SDL_Rect clip_cached{0, 0, 0, 0};
PLATFORM_RENDERER_active_texture_hook active_texture_hook = nullptr;
// SDL_BLENDMODE_INVALID matches no real mode, so storing it forces the next apply_draw_blend to
// set the mode again.
SDL_BlendMode draw_blend_cached = SDL_BLENDMODE_INVALID;

// Last blend mode and colour/alpha mod sent to SDL for one texture. The valid flags stay false
// until a set has succeeded.
struct tex_cache_slot {
    SDL_Texture *texture = nullptr;
    SDL_BlendMode blend = SDL_BLENDMODE_INVALID;
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool blend_valid = false, mod_valid = false;
};
// Direct-mapped by texture address. Two textures that share a slot evict each other, which costs
// repeated SDL calls but never gives wrong state.
tex_cache_slot sdl_tex_cache[256];

// The slot is (address >> 3) & 0xFF, so address 0x1008 maps to slot 1. When a different texture is
// found in the slot, the slot is reset, which forces the next blend or mod call to reach SDL.
tex_cache_slot &cache_slot(SDL_Texture *texture)
{
    uintptr_t address = (uintptr_t)texture;
    tex_cache_slot &slot = sdl_tex_cache[(address >> 3) & 0xFF];
    if (slot.texture != texture) {
        slot = tex_cache_slot{};
        slot.texture = texture;
    }
    return slot;
}

void destroy_texture(SDL_Texture *&texture) { destroy_sdl_texture(texture); }

// An unset variable yields the fallback. Only "1", "true", "TRUE", "yes" and "on" count as true;
// any other set value, including "True" or "0", is false.
bool env_flag(const char *name, bool fallback)
{
    const char *value = getenv(name);
    if (!value) return fallback;
    return strcmp(value, "1") == 0 || strcmp(value, "true") == 0 || strcmp(value, "TRUE") == 0 ||
           strcmp(value, "yes") == 0 || strcmp(value, "on") == 0;
}

void read_flags_once()
{
    if (flags_read) return;
    flags_read = true;
    // Only the exact strings "gles2" and "GLES2" select the OpenGL ES 2 driver and window flag.
    const char *backend = getenv("KESTRAN_RENDERER_BACKEND");
    gles2 = backend && (strcmp(backend, "gles2") == 0 || strcmp(backend, "GLES2") == 0);
    show_window = env_flag("KESTRAN_SDL2_STUB_SHOW", true);
    accelerated_wanted = env_flag("KESTRAN_SDL2_STUB_ACCELERATED", true);
    geometry_allowed = env_flag("KESTRAN_SDL2_GEOMETRY", true);
    (void)env_flag("KESTRAN_SDL2_DIAG", false);
}

void set_identity()
{
    platform_renderer_tx_a = platform_renderer_tx_d = 1;
    platform_renderer_tx_b = platform_renderer_tx_c = platform_renderer_tx_x = platform_renderer_tx_y = 0;
}

bool transform_finite()
{
    return std::isfinite(platform_renderer_tx_a) && std::isfinite(platform_renderer_tx_b) &&
           std::isfinite(platform_renderer_tx_c) && std::isfinite(platform_renderer_tx_d) &&
           std::isfinite(platform_renderer_tx_x) && std::isfinite(platform_renderer_tx_y);
}

// The surface is reused while the output size stays the same and replaced when it changes. If the
// read fails, the surface keeps whatever it held before.
void capture_frame()
{
    if (!renderer) return;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) return;
    if (last_frame && (last_frame->w != w || last_frame->h != h)) {
        SDL_FreeSurface(last_frame);
        last_frame = nullptr;
    }
    if (!last_frame) last_frame = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!last_frame) return;
    SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, last_frame->pixels, last_frame->pitch);
}

// Looks for the icon through the asset file system first, with its case fallback, then at the
// plain path. IMG_Load_RW with 1 closes the stream itself. Without an icon the window keeps the
// default.
void load_window_icon()
{
    SDL_Surface *icon = nullptr;
    if (SDL_RWops *stream = ASSET_VFS_open_rwops_read_case_fallback("kestran/icon.png")) icon = IMG_Load_RW(stream, 1);
    if (!icon) icon = IMG_Load("kestran/icon.png");
    if (icon) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }
}

// Runs once per renderer. The pitch of 4 is one RGBA pixel, since the texture is a single pixel
// wide.
void create_white_texture()
{
    if (white_texture || !renderer) return;
    white_texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 1, 1);
    if (!white_texture) return;
    const uint32_t white = 0xFFFFFFFFu;
    SDL_UpdateTexture(white_texture, nullptr, &white, 4);
    SDL_SetTextureBlendMode(white_texture, SDL_BLENDMODE_BLEND);
}

// Expects tightly packed rows of width * 4 bytes. If the upload fails, the half-made texture is
// destroyed and null is returned, so the caller never gets a texture without pixels.
SDL_Texture *make_texture(const uint8_t *rgba, int width, int height)
{
    if (!renderer) return nullptr;
    SDL_Texture *texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!texture) return nullptr;
    if (SDL_UpdateTexture(texture, nullptr, rgba, width * 4) != 0) {
        SDL_DestroyTexture(texture);
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return texture;
}

// Grows capacity by doubling from 128. The handle returned is the new size, so handles match
// positions plus one. Every registration marks the geometry atlas dirty.
uint32_t register_entry(platform_renderer_texture_entry &&entry)
{
    if (textures.capacity() == 0) textures.reserve(128);
    else if (textures.size() == textures.capacity()) textures.reserve(textures.capacity() * 2);
    textures.push_back(std::move(entry));
    mark_geometry_atlas_dirty();
    return (uint32_t)textures.size();
}

// An unchanged request returns before any flush. Otherwise queued drawing goes out first, so that
// it is clipped by the old rectangle, not the new one.
void set_clip(bool on, const SDL_Rect &rect)
{
    if (!renderer) return;
    // When clipping is off in both the cache and the request, the rectangles are not compared,
    // since an off clip has no rectangle.
    if (on == clip_cached_on && (!on || SDL_RectEquals(&rect, &clip_cached))) return;
    PLATFORM_RENDERER_flush_addq();
    flush_geometry_batch();
    counters.clip_switches++;
    clip_cached_on = on;
    clip_cached = rect;
    SDL_RenderSetClipRect(renderer, on ? &rect : nullptr);
}

// The logical size wins once set. Before that, the present size is used; it is 0 before the first
// present, and callers treat 0 as no usable target.
int target_width() { return logical_width > 0 ? logical_width : platform_renderer_present_width; }
int target_height() { return logical_height > 0 ? logical_height : platform_renderer_present_height; }

// Screen corners within 0.01 pixel of forming an upright rectangle count as axis-aligned: both
// vertical edges share x and both horizontal edges share y.
bool axis_aligned(const float *sx, const float *sy)
{
    // Corners top-left, bottom-left, bottom-right, top-right.
    return fabsf(sx[0] - sx[1]) < 0.01f && fabsf(sx[2] - sx[3]) < 0.01f && fabsf(sy[0] - sy[3]) < 0.01f &&
           fabsf(sy[1] - sy[2]) < 0.01f;
}

// The bounding rectangle of transformed corners as an SDL copy (a rotated
// quad loses its rotation here; used only when geometry fails).
void copy_bounding_rect(uint32_t handle, const float *sx, const float *sy, float u0, float v0, float u1, float v1,
                        uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    // Returns quietly for an unknown handle or a texture that cannot be created, so a failed
    // fallback draws nothing.
    platform_renderer_texture_entry *entry = entry_of(handle);
    if (!entry || !renderer) return;
    bool inverted = false;
    SDL_Texture *texture = effective_texture(*entry, &inverted);
    if (!texture) return;
    float min_x = sx[0], max_x = sx[0], min_y = sy[0], max_y = sy[0];
    for (int i = 1; i < 4; i++) {
        min_x = fminf(min_x, sx[i]);
        max_x = fmaxf(max_x, sx[i]);
        min_y = fminf(min_y, sy[i]);
        max_y = fmaxf(max_y, sy[i]);
    }
    SDL_Rect src;
    int flip = 0;
    // The flip from build_safe_src_rect comes from reversed texture coordinates; the corner checks
    // below combine with it by XOR.
    build_safe_src_rect(*entry, u0, v0, u1, v1, src, flip);
    // Corners in the order given: a right-to-left or bottom-to-top quad mirrors.
    if (sx[3] < sx[0]) flip ^= SDL_FLIP_HORIZONTAL;
    if (sy[1] < sy[0]) flip ^= SDL_FLIP_VERTICAL;
    SDL_FRect dst{min_x, min_y, max_x - min_x, max_y - min_y};
    apply_texture_blend(texture);
    // The inverted variant already carries the colour, so its colour mod is forced to white and
    // only the alpha mod is kept.
    if (inverted) r = g = b = 255;
    cached_texture_mod(texture, r, g, b, a);
    counters.draws++;
    counters.textured_draws++;
    SDL_RenderCopyExF(renderer, texture, &src, &dst, 0, nullptr, (SDL_RendererFlip)flip);
}

// A textured quad given by four top-down corners (top-left, bottom-left,
// bottom-right, top-right) with the texture coordinates of Algorithm 14.
bool quad_geometry(uint32_t handle, const float *sx, const float *sy, float u0, float v0, float u1, float v1,
                   const SDL_Color *colours, int source)
{
    // Texture coordinates follow the corner order: u0 on the two left corners, v0 on the top-left
    // and top-right. The two triangles 0-1-2 and 0-2-3 share the 0-2 diagonal. source is passed
    // through unchanged.
    SDL_Vertex v[4];
    const float us[4] = {u0, u0, u1, u1};
    const float vs[4] = {v0, v1, v1, v0};
    for (int i = 0; i < 4; i++) {
        v[i].position = {sx[i], sy[i]};
        v[i].color = colours[i];
        v[i].tex_coord = {us[i], vs[i]};
    }
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    return try_geometry_textured(handle, v, 4, indices, 6, source);
}

// U-unwrapping: an axis-aligned quad whose u range crosses a whole number is
// drawn as two quads inside 0..1.
bool draw_axis_wrapped_u_repeat(uint32_t handle, const float *sx, const float *sy, float u0, float v0, float u1,
                                float v1, const SDL_Color *colours)
{
    // Declines, so that the caller draws the quad whole, when u spans more than one unit or v
    // leaves 0 to 1.
    if (fabsf(u1 - u0) > 1.0f || v0 < 0 || v0 > 1 || v1 < 0 || v1 > 1) return false;
    float lo = fminf(u0, u1), hi = fmaxf(u0, u1);
    // The split is where u passes a whole number strictly inside the range. For u0 0.5 and u1 1.5,
    // crossing is 1 and t is 0.5. The first piece then runs u 0.5 to 1 and the second 0 to 0.5,
    // both drawn inside 0 to 1.
    float crossing = floorf(hi);
    if (crossing <= lo || crossing >= hi) return false;
    float t = (crossing - u0) / (u1 - u0); // along the quad from its left corners
    // The split points lie t of the way along the top and bottom edges, so each piece keeps its
    // share of a skewed quad.
    float mid_top_x = sx[0] + (sx[3] - sx[0]) * t, mid_bottom_x = sx[1] + (sx[2] - sx[1]) * t;
    float mid_top_y = sy[0] + (sy[3] - sy[0]) * t, mid_bottom_y = sy[1] + (sy[2] - sy[1]) * t;
    float a0 = u0 - floorf(lo), a1 = u1 - floorf(lo);
    // First piece: from u0 to the crossing; second: from the crossing to u1.
    float first_end = u1 > u0 ? 1.0f : 0.0f, second_start = u1 > u0 ? 0.0f : 1.0f;
    float fu0 = u1 > u0 ? a0 : a0 - 1.0f, su1 = u1 > u0 ? a1 - 1.0f : a1;
    // Reversed ranges take their piece ends from each end's own fraction. For u0 1.5 and u1 0.5,
    // the first piece runs 0.5 down to 0 and the second 1 down to 0.5, which keeps the mirror.
    if (u1 < u0) {
        fu0 = u0 - floorf(u0);
        if (fu0 == 0) fu0 = 1.0f;
        su1 = u1 - floorf(u1);
    }
    float xs1[4] = {sx[0], sx[1], mid_bottom_x, mid_top_x}, ys1[4] = {sy[0], sy[1], mid_bottom_y, mid_top_y};
    float xs2[4] = {mid_top_x, mid_bottom_x, sx[2], sx[3]}, ys2[4] = {mid_top_y, mid_bottom_y, sy[2], sy[3]};
    // The new middle corners copy the colours of the left and right edges, so no colour is
    // interpolated across the split.
    SDL_Color c1[4] = {colours[0], colours[1], colours[1], colours[0]};
    SDL_Color c2[4] = {colours[3], colours[2], colours[2], colours[3]};
    bool ok = quad_geometry(handle, xs1, ys1, fu0, v0, first_end, v1, c1, 1);
    // The second piece is drawn even when the first fails. Success needs both pieces.
    ok = quad_geometry(handle, xs2, ys2, second_start, v0, su1, v1, c2, 1) && ok;
    return ok;
}

// An alpha below 1/256 would become a zero alpha byte, so it returns before any work. Nothing is
// drawn without a bound texture, window and renderer.
void bound_quad(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3, float u0, float v0,
                float u1, float v1)
{
    if (platform_renderer_current_colour_a < 1.0f / 256.0f) return;
    if (platform_renderer_last_bound_texture_handle == 0 || !window || !renderer) return;
    const float in[12] = {x0, y0, x1, y1, x2, y2, x3, y3, u0, v0, u1, v1};
    if (!finite_all(in, 12)) return; // a bad number draws nothing
    float sx[4], sy[4];
    // Corners are converted in the order given. axis_aligned and the uv layout assume that order
    // is top-left, bottom-left, bottom-right, top-right on screen.
    to_screen(x0, y0, sx[0], sy[0]);
    to_screen(x1, y1, sx[1], sy[1]);
    to_screen(x2, y2, sx[2], sy[2]);
    to_screen(x3, y3, sx[3], sy[3]);
    SDL_Color colour{colour_byte(platform_renderer_current_colour_r), colour_byte(platform_renderer_current_colour_g),
                     colour_byte(platform_renderer_current_colour_b), colour_byte(platform_renderer_current_colour_a)};
    SDL_Color colours[4] = {colour, colour, colour, colour};
    uint32_t handle = platform_renderer_last_bound_texture_handle;
    // Axis-aligned quads try the u split first, then plain geometry. Any quad whose geometry fails
    // ends in a bounding-rectangle copy, which keeps position and size but loses rotation.
    if (axis_aligned(sx, sy)) {
        if (draw_axis_wrapped_u_repeat(handle, sx, sy, u0, v0, u1, v1, colours)) return;
        if (quad_geometry(handle, sx, sy, u0, v0, u1, v1, colours, 1)) return;
    } else if (quad_geometry(handle, sx, sy, u0, v0, u1, v1, colours, 1)) {
        return;
    }
    copy_bounding_rect(handle, sx, sy, u0, v0, u1, v1, colour.r, colour.g, colour.b, colour.a);
}

SDL_Color current_colour_bytes()
{
    return SDL_Color{colour_byte(platform_renderer_current_colour_r), colour_byte(platform_renderer_current_colour_g),
                     colour_byte(platform_renderer_current_colour_b), colour_byte(platform_renderer_current_colour_a)};
}

// Clamps script colour values to 0 to 255, so 300 gives 255 and -5 gives 0.
uint8_t clamp_byte(int v) { return (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v); }

// Builds an untextured quad from four screen corners in the usual order, with texture coordinates
// left at 0. It is queued through untextured_geometry, not drawn immediately.
void solid_quad_screen(const float *sx, const float *sy, SDL_Color colour)
{
    SDL_Vertex v[4];
    for (int i = 0; i < 4; i++) {
        v[i].position = {sx[i], sy[i]};
        v[i].color = colour;
        v[i].tex_coord = {0, 0};
    }
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    untextured_geometry(v, 4, indices, 6);
}

// Sets the draw blend first, which also flushes queued geometry, so the line lands above
// everything drawn before it.
void line_screen(float x1, float y1, float x2, float y2, SDL_Color colour)
{
    if (!renderer) return;
    apply_draw_blend();
    SDL_SetRenderDrawColor(renderer, colour.r, colour.g, colour.b, colour.a);
    counters.draws++;
    SDL_RenderDrawLineF(renderer, x1, y1, x2, y2);
}
} // namespace

// ---------------------------------------------------------------- shared helpers

namespace prb {
// A destroyed texture leaves no cached state behind for a new texture that
// SDL may place at the same address.
void destroy_sdl_texture(SDL_Texture *&texture)
{
    // The geometry batch is flushed before destruction, so batched draws that may use this texture
    // go out while it still exists. The texture's cache slot is cleared only if it still belongs
    // to this texture.
    if (!texture) return;
    flush_geometry_batch();
    tex_cache_slot &slot = sdl_tex_cache[((uintptr_t)texture >> 3) & 0xFF];
    if (slot.texture == texture) slot = tex_cache_slot{};
    SDL_DestroyTexture(texture);
    texture = nullptr;
}

// Handles from 1 to the registry size index directly. A larger handle is looked up by a non-zero
// entry id. Handle 0 is always null.
platform_renderer_texture_entry *entry_of(uint32_t handle)
{
    if (handle == 0) return nullptr;
    if (handle <= textures.size()) return &textures[handle - 1];
    for (platform_renderer_texture_entry &entry : textures) {
        if (entry.id != 0 && entry.id == handle) return &entry;
    }
    return nullptr;
}

// Returns null, and draws skip, when the entry has no pixels or no renderer exists. The SDL
// texture is uploaded on first use, and an upload marks the atlas dirty.
SDL_Texture *effective_texture(platform_renderer_texture_entry &entry, bool *inverted)
{
    *inverted = false;
    if (entry.width < 1 || entry.height < 1 || entry.pixels.empty() || !renderer) return nullptr;
    if (!entry.sdl_texture) {
        entry.sdl_texture = make_texture(entry.pixels.data(), entry.width, entry.height);
        if (entry.sdl_texture) mark_geometry_atlas_dirty();
    }
    if (platform_renderer_blend_enabled && platform_renderer_blend_mode == 2) {
        // The first subtractive draw probes whether SDL accepts the custom mode on a real texture.
        // The texture is then put back to BLEND and its cache slot invalidated, because the probe
        // changed state behind the cache.
        if (!subtractive_tried && entry.sdl_texture) {
            subtractive_tried = true;
            // The mode computes destination colour times (1 - source colour) and leaves
            // destination alpha as it was.
            subtractive_mode = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR,
                                                          SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO,
                                                          SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
            subtractive_unsupported = force_subtractive_fallback ||
                                      SDL_SetTextureBlendMode(entry.sdl_texture, subtractive_mode) != 0;
            SDL_SetTextureBlendMode(entry.sdl_texture, SDL_BLENDMODE_BLEND);
            cache_slot(entry.sdl_texture).blend_valid = false;
        }
        // A variant is made once per texture; drawing with it copies nothing.
        size_t n = (size_t)entry.width * (size_t)entry.height;
        if (subtractive_unsupported) {
            if (!entry.inverted_texture) {
                std::vector<uint8_t> variant(entry.pixels);
                for (size_t i = 0; i < n; i++) {
                    uint8_t *p = &variant[i * 4];
                    // Each colour becomes 255 - colour * alpha / 255. With colour 200 and alpha
                    // 128 that is 255 - 100 = 155, and a fully transparent pixel becomes 255.
                    // Under MOD blending, white leaves the destination unchanged.
                    for (int c = 0; c < 3; c++) p[c] = (uint8_t)(255 - p[c] * p[3] / 255);
                }
                entry.inverted_texture = make_texture(variant.data(), entry.width, entry.height);
            }
            *inverted = true;
            return entry.inverted_texture;
        }
        if (!entry.premultiplied_texture) {
            std::vector<uint8_t> variant(entry.pixels);
            for (size_t i = 0; i < n; i++) {
                uint8_t *p = &variant[i * 4];
                // Premultiplies so that transparent pixels subtract nothing: colour 200 at alpha
                // 128 becomes 100. Both variants are built once and kept until the pixels change
                // or the fallback is toggled.
                for (int c = 0; c < 3; c++) p[c] = (uint8_t)(p[c] * p[3] / 255);
            }
            entry.premultiplied_texture = make_texture(variant.data(), entry.width, entry.height);
        }
        return entry.premultiplied_texture;
    }
    return entry.sdl_texture;
}

// The mode is recorded as valid only if SDL accepted it, so a rejected mode is tried again on the
// next call.
void cached_texture_blend(SDL_Texture *texture, SDL_BlendMode mode)
{
    tex_cache_slot &slot = cache_slot(texture);
    if (slot.blend_valid && slot.blend == mode) return;
    counters.blend_switches++;
    slot.blend_valid = SDL_SetTextureBlendMode(texture, mode) == 0;
    slot.blend = mode;
}

// Colour and alpha mods are set together and cached as one unit, so any change of any component
// sends all four.
void cached_texture_mod(SDL_Texture *texture, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    tex_cache_slot &slot = cache_slot(texture);
    if (slot.mod_valid && slot.r == r && slot.g == g && slot.b == b && slot.a == a) return;
    SDL_SetTextureColorMod(texture, r, g, b);
    SDL_SetTextureAlphaMod(texture, a);
    slot.r = r;
    slot.g = g;
    slot.b = b;
    slot.a = a;
    slot.mod_valid = true;
}

// Only modes 1 and 2 change the texture blend; mode 0, mode 3 and blending switched off all draw
// with ordinary alpha blending.
SDL_BlendMode texture_blend_mode()
{
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    if (platform_renderer_blend_enabled) {
        if (platform_renderer_blend_mode == 1) mode = SDL_BLENDMODE_ADD;
        else if (platform_renderer_blend_mode == 2) mode = subtractive_unsupported ? SDL_BLENDMODE_MOD : subtractive_mode;
    }
    return mode;
}

// Queued work is flushed before the mode changes, because SDL texture state affects batched draws
// when they reach the GPU.
void apply_texture_blend(SDL_Texture *texture)
{
    PLATFORM_RENDERER_flush_addq();
    flush_geometry_batch();
    cached_texture_blend(texture, texture_blend_mode());
}

// For untextured drawing with blending switched off, the mode is NONE unless the caller asks for
// blending and the current alpha is below 1. Both branches flush queued work first.
void apply_draw_blend(bool blend_when_translucent)
{
    if (!renderer) return;
    PLATFORM_RENDERER_flush_addq();
    flush_geometry_batch();
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    if (!platform_renderer_blend_enabled && blend_when_translucent && platform_renderer_current_colour_a < 1.0f) {
        mode = SDL_BLENDMODE_BLEND;
    } else if (platform_renderer_blend_enabled) {
        mode = SDL_BLENDMODE_BLEND;
        if (platform_renderer_blend_mode == 1) mode = SDL_BLENDMODE_ADD;
        else if (platform_renderer_blend_mode == 2) {
            // This probes the same custom mode as effective_texture, but on the draw blend. The
            // cached draw mode is dropped because the probe has just changed it.
            if (!subtractive_tried) {
                subtractive_tried = true;
                subtractive_mode = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR,
                                                              SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO,
                                                              SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
                subtractive_unsupported =
                    force_subtractive_fallback || SDL_SetRenderDrawBlendMode(renderer, subtractive_mode) != 0;
                draw_blend_cached = SDL_BLENDMODE_INVALID;
            }
            mode = subtractive_unsupported ? SDL_BLENDMODE_MOD : subtractive_mode;
        }
    }
    // Only the SDL call is skipped for a repeated mode; the flushes above have already run.
    if (mode == draw_blend_cached) return;
    counters.blend_switches++;
    draw_blend_cached = SDL_SetRenderDrawBlendMode(renderer, mode) == 0 ? mode : SDL_BLENDMODE_INVALID;
}

// NaN and values at or below 0 give 0, and 1 or more gives 255. Values in between are truncated,
// so 0.5 gives 127.
uint8_t colour_byte(float c)
{
    if (!(c > 0)) return 0;
    if (c >= 1) return 255;
    return (uint8_t)(c * 255.0f);
}

bool finite_all(const float *values, int count)
{
    for (int i = 0; i < count; i++) {
        if (!std::isfinite(values[i])) return false;
    }
    return true;
}

// Turns bottom-up y into top-down pixels: with a target height of 480, y_up 10 becomes row 470.
float flip_y(float y_up) { return (float)target_height() - y_up; }

// An axis whose transformed value is non-finite or beyond a million pixels keeps its untransformed
// coordinate instead, so one bad matrix cannot send a point to infinity.
void to_screen(float x, float y, float &sx, float &sy)
{
    float tx = platform_renderer_tx_a * x + platform_renderer_tx_c * y + platform_renderer_tx_x;
    float ty = platform_renderer_tx_b * x + platform_renderer_tx_d * y + platform_renderer_tx_y;
    if (!std::isfinite(tx) || fabsf(tx) > 1000000.0f) tx = x;
    if (!std::isfinite(ty) || fabsf(ty) > 1000000.0f) ty = y;
    sx = tx;
    sy = flip_y(ty);
}

// Turns texture coordinates into a whole-pixel source rectangle, with v counted up from the bottom
// row. The 0.0001 nudge stops float noise from adding an extra pixel. With a 64-pixel width, u0
// 0.25 and u1 0.5 give columns 16 to 32. The result is at least one pixel and always lies inside
// the texture. Reversed u, or v0 below v1, sets the matching flip.
void build_safe_src_rect(const platform_renderer_texture_entry &entry, float u0, float v0, float u1, float v1,
                         SDL_Rect &rect, int &flip)
{
    float w = (float)entry.width, h = (float)entry.height;
    int x0 = (int)floorf(fminf(u0, u1) * w + 0.0001f), x1 = (int)ceilf(fmaxf(u0, u1) * w - 0.0001f);
    float f0 = 1.0f - v0, f1 = 1.0f - v1;
    int y0 = (int)floorf(fminf(f0, f1) * h + 0.0001f), y1 = (int)ceilf(fmaxf(f0, f1) * h - 0.0001f);
    if (x1 - x0 < 1) x1 = x0 + 1;
    if (y1 - y0 < 1) y1 = y0 + 1;
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    if (x0 > entry.width - 1) x0 = entry.width - 1;
    if (y0 > entry.height - 1) y0 = entry.height - 1;
    if (x1 > entry.width) x1 = entry.width;
    if (y1 > entry.height) y1 = entry.height;
    if (x1 <= x0) x1 = x0 + 1;
    if (y1 <= y0) y1 = y0 + 1;
    rect = SDL_Rect{x0, y0, x1 - x0, y1 - y0};
    flip = 0;
    if (u0 > u1) flip |= SDL_FLIP_HORIZONTAL;
    if (f0 > f1) flip |= SDL_FLIP_VERTICAL;
}
} // namespace prb

// ---------------------------------------------------------------- set-up and frame

void PLATFORM_RENDERER_set_headless(bool on) { headless = on; }

// A second call only resizes an existing window to the new valid size and returns true. The first
// call sets hints, opens video if needed, and creates the window and renderer. Any failure sets
// status, cleans up what this call made, and returns false.
bool PLATFORM_RENDERER_prepare_sdl2_stub(int width, int height, bool windowed)
{
    read_flags_once();
    if (window && renderer) {
        // A second set-up (the project chosen after the selector's window
        // opened) gives the window the project's size.
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        if (width >= 1 && height >= 1 && (w != width || h != height)) SDL_SetWindowSize(window, width, height);
        status = "SDL2 stub already initialized.";
        return true;
    }
    SDL_SetHint("SDL_RENDER_BATCHING", "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    if (gles2) SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
    // Video is started only when nobody else has started it. started_video records this, so
    // shutdown and failure paths quit only what was opened here.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            status = std::string("SDL_InitSubSystem failed: ") + SDL_GetError();
            return false;
        }
        started_video = true;
    }
    // A missing or non-positive size opens a 640x480 window.
    if (width < 1 || height < 1) {
        width = 640;
        height = 480;
    }
    bool show = show_window && !headless;
    Uint32 flags = show ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if (gles2) flags |= SDL_WINDOW_OPENGL;
    flags |= windowed ? SDL_WINDOW_RESIZABLE : SDL_WINDOW_FULLSCREEN_DESKTOP;
    window = SDL_CreateWindow("Kestran", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height, flags);
    if (!window) {
        status = std::string("SDL_CreateWindow failed: ") + SDL_GetError();
        if (started_video) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        started_video = false;
        return false;
    }
    load_window_icon();
    if (show) {
        SDL_RaiseWindow(window);
        SDL_SetWindowInputFocus(window);
    }
    bool accelerated = accelerated_wanted && !headless;
    // The renderer is software when acceleration is not wanted or the run is headless; otherwise
    // it is accelerated with vsync unless vsync is turned off by the environment.
    Uint32 renderer_flags = SDL_RENDERER_SOFTWARE;
    if (accelerated) {
        renderer_flags = SDL_RENDERER_ACCELERATED;
        if (!env_flag("KESTRAN_SDL2_NOVSYNC", false)) renderer_flags |= SDL_RENDERER_PRESENTVSYNC;
    }
    renderer = SDL_CreateRenderer(window, -1, renderer_flags);
    if (!renderer) {
        status = std::string("SDL_CreateRenderer failed: ") + SDL_GetError();
        SDL_DestroyWindow(window);
        window = nullptr;
        return false;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(renderer, &info);
    // An accelerated request that returns a renderer without the accelerated flag counts as
    // software.
    bool forced = accelerated && !(info.flags & SDL_RENDERER_ACCELERATED);
    software_forced = !accelerated || forced;
    // The diagnostic line goes to stderr once per process, not once per window.
    if (!init_line_written) {
        init_line_written = true;
        SDL_version compiled, linked;
        SDL_VERSION(&compiled);
        SDL_GetVersion(&linked);
        // SDL_RenderGeometry exists only from SDL 2.0.18, so the linked version shows whether the
        // geometry paths can work.
        bool has_geometry = SDL_VERSIONNUM(linked.major, linked.minor, linked.patch) >= SDL_VERSIONNUM(2, 0, 18);
        fprintf(stderr,
                "[SDL-INIT] backend_target=%s compiled=%d.%d.%d linked=%d.%d.%d renderer='%s' flags=0x%x accel=%d "
                "software=%d has_RenderGeometry=%s\n",
                PLATFORM_RENDERER_get_backend_name(), compiled.major, compiled.minor, compiled.patch, linked.major, linked.minor, linked.patch,
                info.name ? info.name : "", info.flags, accelerated ? 1 : 0, software_forced ? 1 : 0,
                has_geometry ? "yes" : "NO");
    }
    const char *visibility = show ? "visible window" : "hidden window";
    const char *kind = forced ? "software renderer forced for native-test stability"
                              : (software_forced ? "software SDL renderer" : "accelerated SDL renderer");
    status = std::string(PLATFORM_RENDERER_get_backend_name()) + " target initialized (" + visibility + " + " + kind +
             ").";
    create_white_texture();
    // The logical size is stored even if SDL rejects it, so target_width and target_height follow
    // the requested size; the failure is only logged.
    logical_width = width;
    logical_height = height;
    if (SDL_RenderSetLogicalSize(renderer, width, height) != 0) {
        MAIN_add_to_log_format("SDL_RenderSetLogicalSize(%d,%d) failed: %s", width, height, SDL_GetError());
    }
    // Viewport and clip are cleared, and the clip cache is reset to match, so that set_clip's next
    // comparison holds.
    SDL_RenderSetViewport(renderer, nullptr);
    SDL_RenderSetClipRect(renderer, nullptr);
    clip_cached_on = false;
    SDL_RenderSetIntegerScale(renderer, SDL_FALSE);
    draw_blend_cached = SDL_BLENDMODE_INVALID;
    return true;
}

// Non-positive sizes are ignored. The size is stored even with no renderer, but preparing the
// window later replaces it with the window size.
void PLATFORM_RENDERER_set_logical_size(int width, int height)
{
    if (width < 1 || height < 1) return;
    logical_width = width;
    logical_height = height;
    if (renderer && SDL_RenderSetLogicalSize(renderer, width, height) != 0) {
        MAIN_add_to_log_format("SDL_RenderSetLogicalSize(%d,%d) failed: %s", width, height, SDL_GetError());
    }
}

bool PLATFORM_RENDERER_is_sdl2_stub_ready() { return window && renderer; }
// Always true; the call's effect is to reread the environment flags.
bool PLATFORM_RENDERER_is_sdl2_stub_enabled()
{
    flags_read = false;
    read_flags_once();
    return true;
}
const char *PLATFORM_RENDERER_get_sdl2_stub_status() { return status.c_str(); }
const char *PLATFORM_RENDERER_status_text() { return status.c_str(); }
SDL_Renderer *PLATFORM_RENDERER_SDL_Renderer() { return renderer; }
const char *PLATFORM_RENDERER_get_backend_name() { return gles2 ? "GLES2" : "SDL"; }
bool PLATFORM_RENDERER_backend_targets_gles2() { return gles2; }
bool PLATFORM_RENDERER_is_software() { return software_forced; }

// Queued drawing from the previous frame is flushed before the counters and queues are reset, so
// nothing queued is lost unseen. The target is cleared to opaque black, and SDL's millisecond tick
// count is returned.
unsigned int PLATFORM_RENDERER_clear_backbuffer()
{
    PLATFORM_RENDERER_flush_command_queue();
    flush_geometry_batch();
    counters = platform_renderer_frame_counters{};
    reset_queues();
    if (renderer) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
    }
    return SDL_GetTicks();
}

// The first present without a window opens one, windowed, at the given size. It also runs a
// one-time clear-and-present check whose outcome is left in status.
unsigned int PLATFORM_RENDERER_present_frame(int width, int height)
{
    read_flags_once();
    platform_renderer_present_width = width;
    platform_renderer_present_height = height;
    PLATFORM_RENDERER_flush_command_queue();
    if (!window) {
        PLATFORM_RENDERER_prepare_sdl2_stub(width, height, true);
        if (!self_test_done) {
            self_test_done = true;
            if (!renderer) status = "SDL2 stub self-test skipped: renderer not initialized.";
            else if (SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255) != 0)
                status = std::string("SDL2 stub self-test failed at SetRenderDrawColor: ") + SDL_GetError();
            else if (SDL_RenderClear(renderer) != 0)
                status = std::string("SDL2 stub self-test failed at RenderClear: ") + SDL_GetError();
            else {
                SDL_RenderPresent(renderer);
                status = "SDL2 stub self-test passed (clear/present).";
            }
        }
    }
    if (!window || !renderer) return SDL_GetTicks();
    // The status text is replaced by this counters line only on frames with fewer than 24 draws.
    if (counters.draws < 24) {
        char text[256];
        snprintf(text, sizeof text,
                 "SDL2 strict no-mirror forced: draws=%d textured=%d geom_miss=%d degraded=%d allow_degraded=%d "
                 "hot_src=%d(%d) streak=%d cooldown=%d blocked=%d.",
                 counters.draws, counters.textured_draws, counters.geometry_misses, 0, 0, 0, 0, 0, 0, 0);
        status = text;
    }
    PLATFORM_RENDERER_flush_addq();
    flush_geometry_batch();
    // Clipping is turned off before present, so the capture sees the whole frame and the next
    // frame starts unclipped.
    set_clip(false, SDL_Rect{0, 0, 0, 0});
    // The read-back happens before SDL_RenderPresent, while the finished frame is still in the
    // render target.
    if (keep_frames || capture_once) capture_frame();
    capture_once = false;
    SDL_RenderPresent(renderer);
    geometry_frame_end();
    counters = platform_renderer_frame_counters{};
    return SDL_GetTicks();
}

// The texture registry is released while the renderer still exists. The texture cache is wiped
// because later textures may reuse the freed addresses. Video is quit only if this code started
// it.
void PLATFORM_RENDERER_shutdown()
{
    PLATFORM_RENDERER_reset_texture_registry();
    destroy_texture(white_texture);
    if (last_frame) SDL_FreeSurface(last_frame);
    last_frame = nullptr;
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    renderer = nullptr;
    window = nullptr;
    for (tex_cache_slot &slot : sdl_tex_cache) slot = tex_cache_slot{};
    clip_cached_on = false;
    draw_blend_cached = SDL_BLENDMODE_INVALID;
    subtractive_tried = false;
    if (started_video) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    started_video = false;
}

void PLATFORM_RENDERER_keep_presented_frames(bool keep) { keep_frames = keep; }
void PLATFORM_RENDERER_capture_next_frame() { capture_once = true; }

// Writes to name.tmp and then renames, so a partial file never sits under the final name. Returns
// false until some present has captured a frame.
bool PLATFORM_RENDERER_save_screenshot(const char *filename)
{
    if (!last_frame) return false;
    std::string temporary = std::string(filename) + ".tmp";
    if (IMG_SavePNG(last_frame, temporary.c_str()) != 0) return false;
    return rename(temporary.c_str(), filename) == 0;
}

// Rows are copied one at a time because the surface pitch can be larger than width * 4. A failed
// save or rename removes the temporary file.
bool PLATFORM_RENDERER_save_rgba_png(const char *filename, int width, int height, const uint8_t *rgba)
{
    SDL_Surface *surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    for (int y = 0; y < height; y++) {
        memcpy((uint8_t *)surface->pixels + (size_t)y * (size_t)surface->pitch, rgba + (size_t)y * (size_t)width * 4,
               (size_t)width * 4);
    }
    std::string temporary = std::string(filename) + ".tmp";
    bool saved = IMG_SavePNG(surface, temporary.c_str()) == 0;
    SDL_FreeSurface(surface);
    if (saved && rename(temporary.c_str(), filename) == 0) return true;
    remove(temporary.c_str());
    return false;
}

// Queued drawing is flushed so that the read sees it. width and height are written before the
// capacity check, so a caller whose buffer is too small learns the size it needs. The 64-bit
// product keeps large outputs from overflowing.
bool PLATFORM_RENDERER_read_pixels(int *width, int *height, uint8_t *rgba, int capacity)
{
    if (!renderer) return false;
    PLATFORM_RENDERER_flush_command_queue();
    PLATFORM_RENDERER_flush_addq();
    flush_geometry_batch();
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0) return false;
    *width = w;
    *height = h;
    if ((int64_t)w * h * 4 > capacity) return false;
    return SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, rgba, w * 4) == 0;
}

// ---------------------------------------------------------------- textures

uint32_t PLATFORM_RENDERER_create_masked_texture(SDL_Surface *surface)
{
    // An invalid surface still registers an empty entry, which keeps handle numbers in step with
    // registration order. Drawing such a handle does nothing, because effective_texture returns
    // null for empty pixels.
    platform_renderer_texture_entry entry;
    uint32_t next_id = (uint32_t)textures.size() + 1;
    if (!surface || surface->w < 1 || surface->h < 1) {
        fprintf(stderr, "Warning: Legacy texture registration with invalid image (id=%u, w=%d, h=%d)\n", next_id,
                surface ? surface->w : 0, surface ? surface->h : 0);
        return register_entry(std::move(entry));
    }
    int w = surface->w, h = surface->h;
    SDL_Surface *rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    size_t bytes = (size_t)w * (size_t)h * 4;
    // The division check catches a width * height * 4 that wrapped around.
    if (!rgba || bytes / 4 / (size_t)w != (size_t)h) {
        if (rgba) SDL_FreeSurface(rgba);
        fprintf(stderr, "Warning: Failed to allocate RGBA pixel buffer for legacy texture (id=%u, w=%d, h=%d)\n",
                next_id, w, h);
        return register_entry(std::move(entry));
    }
    entry.pixels.resize(bytes);
    entry.width = w;
    entry.height = h;
    // The colour key: the image's own, else magenta.
    Uint32 key = 0;
    // The colour key is the surface's own when it has one; otherwise magenta is used.
    bool own_key = SDL_GetColorKey(surface, &key) == 0;
    const SDL_PixelFormat *format = surface->format;
    uint8_t key_r = 255, key_g = 0, key_b = 255;
    if (own_key) SDL_GetRGB(key, format, &key_r, &key_g, &key_b);
    int bpp = format->BitsPerPixel;
    // Only 32-bit formats with an alpha mask keep their alpha; all other formats become fully
    // opaque.
    bool keep_alpha = format->BytesPerPixel == 4 && format->Amask != 0;
    SDL_LockSurface(surface);
    for (int y = 0; y < h; y++) {
        const uint8_t *src = (const uint8_t *)rgba->pixels + (size_t)y * (size_t)rgba->pitch;
        const uint8_t *raw_row = (const uint8_t *)surface->pixels + (size_t)y * (size_t)surface->pitch;
        uint8_t *dst = &entry.pixels[(size_t)y * (size_t)w * 4];
        for (int x = 0; x < w; x++) {
            const uint8_t *p = src + x * 4;
            bool masked = false;
            if (own_key) {
                Uint32 raw = 0;
                const uint8_t *rp = raw_row + (size_t)x * format->BytesPerPixel;
                // The raw pixel is assembled at the surface's own size so it can be compared with
                // the key value exactly; 3-byte pixels are read with the lowest byte first.
                switch (format->BytesPerPixel) {
                case 1: raw = rp[0]; break;
                case 2: raw = *(const uint16_t *)rp; break;
                case 3: raw = (Uint32)rp[0] | ((Uint32)rp[1] << 8) | ((Uint32)rp[2] << 16); break;
                default: raw = *(const uint32_t *)rp; break;
                }
                masked = raw == key;
            }
            // Images of 15 bits or more are also masked by converted colour, with magenta as the
            // default key. Paletted images without a key therefore keep their magenta pixels.
            if (!masked && bpp >= 15) masked = p[0] == key_r && p[1] == key_g && p[2] == key_b;
            if (masked) {
                // Masked pixels become transparent black in all four bytes.
                dst[x * 4] = dst[x * 4 + 1] = dst[x * 4 + 2] = dst[x * 4 + 3] = 0;
            } else {
                dst[x * 4] = p[0];
                dst[x * 4 + 1] = p[1];
                dst[x * 4 + 2] = p[2];
                dst[x * 4 + 3] = keep_alpha ? p[3] : 255;
            }
        }
    }
    SDL_UnlockSurface(surface);
    SDL_FreeSurface(rgba);
    return register_entry(std::move(entry));
}

// Copies width * height * 4 bytes from the caller. Bad input returns 0, which is never a valid
// handle.
uint32_t PLATFORM_RENDERER_create_texture_from_rgba(const uint8_t *rgba, int width, int height)
{
    if (!rgba || width < 1 || height < 1) return 0;
    platform_renderer_texture_entry entry;
    entry.width = width;
    entry.height = height;
    entry.pixels.assign(rgba, rgba + (size_t)width * (size_t)height * 4);
    return register_entry(std::move(entry));
}

// The new pixels must have the entry's existing size, because exactly width * height * 4 bytes are
// copied.
bool PLATFORM_RENDERER_update_texture_rgba(uint32_t handle, const uint8_t *rgba)
{
    platform_renderer_texture_entry *entry = entry_of(handle);
    if (!entry || !rgba) return false;
    // Draws queued with the old pixels go first.
    PLATFORM_RENDERER_flush_command_queue();
    PLATFORM_RENDERER_flush_addq();
    flush_geometry_batch();
    entry->pixels.assign(rgba, rgba + (size_t)entry->width * (size_t)entry->height * 4);
    // The blend variants are destroyed and rebuilt lazily from the new pixels. The main texture is
    // updated in place, or destroyed if that fails so it is recreated on next use.
    destroy_texture(entry->premultiplied_texture);
    destroy_texture(entry->inverted_texture);
    if (entry->sdl_texture && SDL_UpdateTexture(entry->sdl_texture, nullptr, rgba, entry->width * 4) != 0) {
        destroy_texture(entry->sdl_texture);
    }
    if (entry->in_atlas) mark_geometry_atlas_dirty();
    return true;
}

// Returns null for an unknown handle or an entry with no pixels. width and height are optional.
const uint8_t *PLATFORM_RENDERER_texture_pixels(uint32_t handle, int *width, int *height)
{
    platform_renderer_texture_entry *entry = entry_of(handle);
    if (!entry || entry->pixels.empty()) return nullptr;
    if (width) *width = entry->width;
    if (height) *height = entry->height;
    return entry->pixels.data();
}

// Names longer than the entry's buffer are truncated by snprintf.
void PLATFORM_RENDERER_set_texture_debug_name(uint32_t handle, const char *name)
{
    platform_renderer_texture_entry *entry = entry_of(handle);
    if (!entry || !name) return;
    snprintf(entry->debug_name, sizeof entry->debug_name, "%s", name);
}

// Queued drawing is flushed while its textures still exist. Every SDL texture and the atlases are
// then released, and nothing is left bound. Handles start again at 1 with the next registration.
void PLATFORM_RENDERER_reset_texture_registry()
{
    PLATFORM_RENDERER_flush_command_queue();
    PLATFORM_RENDERER_flush_addq();
    for (platform_renderer_texture_entry &entry : textures) {
        destroy_texture(entry.sdl_texture);
        destroy_texture(entry.premultiplied_texture);
        destroy_texture(entry.inverted_texture);
    }
    textures.clear();
    textures.shrink_to_fit();
    destroy_atlases();
    platform_renderer_last_bound_texture_handle = 0;
}

int PLATFORM_RENDERER_texture_count() { return (int)textures.size(); }

// An unknown handle binds 0, so later bound draws do nothing instead of using a stale texture.
void PLATFORM_RENDERER_bind_texture(uint32_t handle)
{
    if (handle > textures.size() && !entry_of(handle)) handle = 0;
    if (handle != platform_renderer_last_bound_texture_handle) counters.texture_switches++;
    platform_renderer_last_bound_texture_handle = handle;
}

// Secondary textures are accepted and ignored. The active texture hook is stored only so that
// availability can be reported.
void PLATFORM_RENDERER_bind_secondary_texture(uint32_t) {}
void PLATFORM_RENDERER_set_active_texture_proc(PLATFORM_RENDERER_active_texture_hook hook) { active_texture_hook = hook; }
bool PLATFORM_RENDERER_is_active_texture_available() { return active_texture_hook != nullptr; }

// ---------------------------------------------------------------- state

void PLATFORM_RENDERER_set_colour3f(float r, float g, float b) { PLATFORM_RENDERER_set_colour4f(r, g, b, 1.0f); }

// Components are stored as given; clamping happens when colour_byte turns them into bytes.
void PLATFORM_RENDERER_set_colour4f(float r, float g, float b, float a)
{
    platform_renderer_current_colour_r = r;
    platform_renderer_current_colour_g = g;
    platform_renderer_current_colour_b = b;
    platform_renderer_current_colour_a = a;
}

void PLATFORM_RENDERER_set_blend_enabled(bool on) { platform_renderer_blend_enabled = on; }
void PLATFORM_RENDERER_set_blend_mode_alpha() { platform_renderer_blend_mode = 0; }
void PLATFORM_RENDERER_set_blend_mode_additive() { platform_renderer_blend_mode = 1; }
void PLATFORM_RENDERER_set_blend_mode_subtractive() { platform_renderer_blend_mode = 2; }
// Mode 3 is stored, but both blend selectors treat it as ordinary alpha blending.
void PLATFORM_RENDERER_set_blend_mode_multiply() { platform_renderer_blend_mode = 3; }
void PLATFORM_RENDERER_set_texture_filter(bool linear) { texture_filter_linear = linear; }
void PLATFORM_RENDERER_set_texture_masked(bool masked) { texture_masked = masked; }
void PLATFORM_RENDERER_set_combiner_modulate_primary() {}
void PLATFORM_RENDERER_set_combiner_replace_rgb_modulate_alpha_previous() {}
void PLATFORM_RENDERER_set_combiner_replace_rgb_modulate_alpha_primary() {}
void PLATFORM_RENDERER_set_combiner_modulate_rgb_replace_alpha_previous() {}

// Replaces the whole transform with a scale and an offset, removing any rotation.
void PLATFORM_RENDERER_set_window_transform(float x, float y, float scale_x, float scale_y)
{
    platform_renderer_tx_a = scale_x;
    platform_renderer_tx_d = scale_y;
    platform_renderer_tx_b = platform_renderer_tx_c = 0;
    platform_renderer_tx_x = x;
    platform_renderer_tx_y = y;
    if (!transform_finite()) set_identity();
}

// Moves along the current local axes: after a scale of 2, translating by 5 in x adds 10 to tx_x. z
// is checked for finiteness and otherwise ignored.
void PLATFORM_RENDERER_translatef(float x, float y, float z)
{
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
        set_identity();
        return;
    }
    platform_renderer_tx_x += platform_renderer_tx_a * x + platform_renderer_tx_c * y;
    platform_renderer_tx_y += platform_renderer_tx_b * x + platform_renderer_tx_d * y;
    if (!transform_finite()) set_identity();
}

// Scales the local axes, the matrix columns, so the scale applies before any earlier rotation or
// translation.
void PLATFORM_RENDERER_scalef(float sx, float sy, float sz)
{
    if (!std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(sz)) {
        set_identity();
        return;
    }
    platform_renderer_tx_a *= sx;
    platform_renderer_tx_b *= sx;
    platform_renderer_tx_c *= sy;
    platform_renderer_tx_d *= sy;
    if (!transform_finite()) set_identity();
}

// Rotates about z only; the axis arguments are checked for finiteness and otherwise ignored. From
// the identity, 90 degrees gives a 0, b 1, c -1 and d 0, so local x points up the bottom-up
// screen.
void PLATFORM_RENDERER_rotatef(float degrees, float x, float y, float z)
{
    if (!std::isfinite(degrees) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
        set_identity();
        return;
    }
    float radians = degrees * 0.017453292f;
    float co = cosf(radians), si = sinf(radians);
    float a = platform_renderer_tx_a, b = platform_renderer_tx_b, c = platform_renderer_tx_c,
          d = platform_renderer_tx_d;
    platform_renderer_tx_a = co * a + si * c;
    platform_renderer_tx_c = co * c - si * a;
    platform_renderer_tx_b = co * b + si * d;
    platform_renderer_tx_d = co * d - si * b;
    if (!transform_finite()) set_identity();
}

// The rectangle comes in bottom-up target units with its own scale and is rounded to whole
// top-down pixels, clamped to the target. With a height of 480, y 0, h 100 and scale 1, the clip
// covers rows 380 to 480. An empty rectangle, or one covering the whole target, turns clipping
// off. The trailing int is ignored.
void PLATFORM_RENDERER_set_window_scissor(float x, float y, float w, float h, float scale_x, float scale_y, int)
{
    PLATFORM_RENDERER_flush_command_queue();
    float values[6] = {x, y, w, h, scale_x, scale_y};
    int tw = target_width(), th = target_height();
    if (!finite_all(values, 6) || tw <= 0 || th <= 0) {
        scissor_enabled = false;
        set_clip(false, SDL_Rect{0, 0, 0, 0});
        return;
    }
    double left = x, right = x + (double)w * scale_x;
    double bottom = y, top = y + (double)h * scale_y;
    if (right < left) std::swap(left, right);
    if (top < bottom) std::swap(top, bottom);
    // Bottom-up to top-down pixels, then into the target.
    double sx0 = fmax(0.0, floor(left + 0.5)), sx1 = fmin((double)tw, floor(right + 0.5));
    double sy0 = fmax(0.0, floor(th - top + 0.5)), sy1 = fmin((double)th, floor(th - bottom + 0.5));
    if (sx1 <= sx0 || sy1 <= sy0 || (sx0 <= 0 && sy0 <= 0 && sx1 >= tw && sy1 >= th)) {
        scissor_enabled = false;
        set_clip(false, SDL_Rect{0, 0, 0, 0});
        return;
    }
    scissor_enabled = true;
    scissor_rect = SDL_Rect{(int)sx0, (int)sy0, (int)(sx1 - sx0), (int)(sy1 - sy0)};
    set_clip(true, scissor_rect);
}

// Ends a window's drawing: clip, blending and colour go back to off, off and opaque white.
void PLATFORM_RENDERER_finish_textured_window_draw()
{
    PLATFORM_RENDERER_flush_command_queue();
    if (scissor_enabled) PLATFORM_RENDERER_flush_addq();
    scissor_enabled = false;
    set_clip(false, SDL_Rect{0, 0, 0, 0});
    platform_renderer_blend_enabled = false;
    PLATFORM_RENDERER_set_colour4f(1, 1, 1, 1);
}

// Records the bound texture, blend, filter, mask, scissor, colour and transform, so that apply can
// restore them later.
void PLATFORM_RENDERER_capture_state_snapshot(platform_renderer_state_snapshot *s)
{
    s->bound_texture = platform_renderer_last_bound_texture_handle;
    s->blend_enabled = platform_renderer_blend_enabled;
    s->blend_mode = platform_renderer_blend_mode;
    s->texture_filter = texture_filter_linear;
    s->texture_masked = texture_masked;
    s->scissor_enabled = scissor_enabled;
    s->scissor_x = scissor_rect.x;
    s->scissor_y = scissor_rect.y;
    s->scissor_w = scissor_rect.w;
    s->scissor_h = scissor_rect.h;
    s->colour_r = platform_renderer_current_colour_r;
    s->colour_g = platform_renderer_current_colour_g;
    s->colour_b = platform_renderer_current_colour_b;
    s->colour_a = platform_renderer_current_colour_a;
    s->tx_a = platform_renderer_tx_a;
    s->tx_b = platform_renderer_tx_b;
    s->tx_c = platform_renderer_tx_c;
    s->tx_d = platform_renderer_tx_d;
    s->tx_x = platform_renderer_tx_x;
    s->tx_y = platform_renderer_tx_y;
}

// Queued drawing is flushed before the state changes. The transform is checked for finiteness, and
// the scissor is applied only with a positive size.
void PLATFORM_RENDERER_apply_state_snapshot(const platform_renderer_state_snapshot *s)
{
    PLATFORM_RENDERER_flush_command_queue();
    PLATFORM_RENDERER_flush_addq();
    platform_renderer_last_bound_texture_handle = s->bound_texture;
    platform_renderer_blend_enabled = s->blend_enabled;
    platform_renderer_blend_mode = s->blend_mode;
    texture_filter_linear = s->texture_filter;
    texture_masked = s->texture_masked;
    platform_renderer_current_colour_r = s->colour_r;
    platform_renderer_current_colour_g = s->colour_g;
    platform_renderer_current_colour_b = s->colour_b;
    platform_renderer_current_colour_a = s->colour_a;
    platform_renderer_tx_a = s->tx_a;
    platform_renderer_tx_b = s->tx_b;
    platform_renderer_tx_c = s->tx_c;
    platform_renderer_tx_d = s->tx_d;
    platform_renderer_tx_x = s->tx_x;
    platform_renderer_tx_y = s->tx_y;
    if (!transform_finite()) set_identity();
    scissor_rect = SDL_Rect{s->scissor_x, s->scissor_y, s->scissor_w, s->scissor_h};
    scissor_enabled = s->scissor_enabled && s->scissor_w > 0 && s->scissor_h > 0;
    set_clip(scissor_enabled, scissor_rect);
}

void PLATFORM_RENDERER_set_debug_draw_context(int, int, int, int, const char *, const char *) {}

// ---------------------------------------------------------------- immediate drawing

void PLATFORM_RENDERER_draw_outline_rect(int x1, int y1, int x2, int y2, int r, int g, int b)
{
    // Corners are used as given, so x2 less than x1 gives SDL a negative width.
    if (!renderer) return;
    PLATFORM_RENDERER_flush_command_queue();
    apply_draw_blend();
    SDL_SetRenderDrawColor(renderer, clamp_byte(r), clamp_byte(g), clamp_byte(b), 255);
    SDL_Rect rect{x1, y1, x2 - x1, y2 - y1};
    counters.draws++;
    SDL_RenderDrawRect(renderer, &rect);
}

void PLATFORM_RENDERER_draw_filled_rect(int x1, int y1, int x2, int y2, int r, int g, int b)
{
    // With the white texture present the fill is queued as geometry; without it the fill goes
    // straight to SDL_RenderFillRect. Either way it is opaque.
    if (!renderer) return;
    PLATFORM_RENDERER_flush_command_queue();
    SDL_Color colour{clamp_byte(r), clamp_byte(g), clamp_byte(b), 255};
    if (white_texture) {
        float sx[4] = {(float)x1, (float)x1, (float)x2, (float)x2}, sy[4] = {(float)y1, (float)y2, (float)y2, (float)y1};
        solid_quad_screen(sx, sy, colour);
        return;
    }
    apply_draw_blend();
    SDL_SetRenderDrawColor(renderer, colour.r, colour.g, colour.b, 255);
    SDL_Rect rect{x1, y1, x2 - x1, y2 - y1};
    counters.draws++;
    SDL_RenderFillRect(renderer, &rect);
}

void PLATFORM_RENDERER_draw_line(int x1, int y1, int x2, int y2, int r, int g, int b)
{
    // Integer coordinates are already top-down target pixels and bypass the transform and the
    // current colour.
    PLATFORM_RENDERER_flush_command_queue();
    line_screen((float)x1, (float)y1, (float)x2, (float)y2, SDL_Color{clamp_byte(r), clamp_byte(g), clamp_byte(b), 255});
}

void PLATFORM_RENDERER_draw_circle(int x, int y, int radius, int r, int g, int b, int, int segments)
{
    // Vertices are truncated to whole-pixel offsets from the centre. With radius 10 and 4
    // segments, the path goes from (x+10, y) to (x, y+10), (x-10, y), (x, y-10) and back. The
    // seventh argument is ignored.
    if (segments <= 0 || !renderer) return;
    PLATFORM_RENDERER_flush_command_queue();
    SDL_Color colour{clamp_byte(r), clamp_byte(g), clamp_byte(b), 255};
    float px = (float)(x + radius), py = (float)y;
    for (int i = 1; i <= segments; i++) {
        double angle = 2.0 * M_PI * i / segments;
        float nx = (float)x + (float)(int)(radius * cos(angle)), ny = (float)y + (float)(int)(radius * sin(angle));
        line_screen(px, py, nx, ny, colour);
        px = nx;
        py = ny;
    }
}

// Ignores the transform and the current colour. screen_height is used only while no target height
// is known. With height 480, y_up 100, top 16 and bottom -16, the destination starts at row 364
// and is 32 pixels tall.
void PLATFORM_RENDERER_draw_textured_quad(uint32_t handle, int r, int g, int b, float x, float y_up,
                                          int screen_height, float left, float right, float top, float bottom,
                                          float u0, float v0, float u1, float v1)
{
    platform_renderer_texture_entry *entry = entry_of(handle);
    if (!entry || !renderer) return;
    const float values[10] = {x, y_up, left, right, top, bottom, u0, v0, u1, v1};
    if (!finite_all(values, 10)) return;
    PLATFORM_RENDERER_flush_command_queue();
    bool inverted = false;
    SDL_Texture *texture = effective_texture(*entry, &inverted);
    if (!texture) return;
    float height = (float)(target_height() > 0 ? target_height() : screen_height);
    SDL_FRect dst{x + left, height - (y_up + top), right - left, (y_up + top) - (y_up + bottom)};
    SDL_Rect src;
    int flip = 0;
    build_safe_src_rect(*entry, u0, v0, u1, v1, src, flip);
    apply_texture_blend(texture);
    if (inverted) r = g = b = 255;
    cached_texture_mod(texture, clamp_byte(r), clamp_byte(g), clamp_byte(b), 255);
    counters.draws++;
    counters.textured_draws++;
    SDL_RenderCopyExF(renderer, texture, &src, &dst, 0, nullptr, (SDL_RendererFlip)flip);
}

// Each quad is four consecutive vertices, indexed 0-1-2 and 0-2-3 from its first vertex. Up to 32
// quads use stack indices; more use a vector. Vertices go to SDL unconverted, which the
// static_assert on their size guards. The last argument is ignored.
void PLATFORM_RENDERER_draw_textured_quad_batch(uint32_t handle, const platform_renderer_vertex *vertices,
                                                int quad_count, int)
{
    if (quad_count <= 0 || !vertices || !renderer) return;
    PLATFORM_RENDERER_flush_command_queue();
    static_assert(sizeof(platform_renderer_vertex) == sizeof(SDL_Vertex), "vertex layouts agree");
    int fixed_indices[32 * 6];
    std::vector<int> large;
    int *indices = fixed_indices;
    if (quad_count > 32) {
        large.resize((size_t)quad_count * 6);
        indices = large.data();
    }
    for (int q = 0; q < quad_count; q++) {
        int *i = indices + q * 6;
        i[0] = q * 4;
        i[1] = q * 4 + 1;
        i[2] = q * 4 + 2;
        i[3] = q * 4;
        i[4] = q * 4 + 2;
        i[5] = q * 4 + 3;
    }
    try_geometry_textured(handle, (const SDL_Vertex *)vertices, quad_count * 4, indices, quad_count * 6, 7);
}

// ---------------------------------------------------------------- bound drawing

void PLATFORM_RENDERER_draw_bound_textured_quad(float x0, float x1, float y0, float y1, float u0, float v0, float u1,
                                                float v1)
{
    // Corners go in as (x0,y0), (x0,y1), (x1,y1), (x1,y0), so u0/v0 land on the first corner and
    // u1/v1 on the third.
    bound_quad(x0, y0, x0, y1, x1, y1, x1, y0, u0, v0, u1, v1);
}

// A non-finite offset draws nothing. Only the translation is saved and restored around the draw.
void PLATFORM_RENDERER_draw_bound_textured_quad_translated(float tx, float ty, float x0, float x1, float y0, float y1,
                                                           float u0, float v0, float u1, float v1)
{
    if (!std::isfinite(tx) || !std::isfinite(ty)) return;
    float saved_x = platform_renderer_tx_x, saved_y = platform_renderer_tx_y;
    PLATFORM_RENDERER_translatef(tx, ty, 0);
    PLATFORM_RENDERER_draw_bound_textured_quad(x0, x1, y0, y1, u0, v0, u1, v1);
    // Back by the same amount (exact: the translation is restored as it was).
    platform_renderer_tx_x = saved_x;
    platform_renderer_tx_y = saved_y;
}

void PLATFORM_RENDERER_draw_bound_textured_quad_custom(float x0, float y0, float x1, float y1, float x2, float y2,
                                                       float x3, float y3, float u0, float v0, float u1, float v1)
{
    bound_quad(x0, y0, x1, y1, x2, y2, x3, y3, u0, v0, u1, v1);
}

// Only two opposite corners are transformed and the fill covers their screen bounding box, so a
// rotated transform gives an upright rectangle.
void PLATFORM_RENDERER_draw_bound_solid_quad(float x0, float x1, float y0, float y1)
{
    if (!renderer) return;
    const float values[4] = {x0, x1, y0, y1};
    if (!finite_all(values, 4)) return;
    PLATFORM_RENDERER_flush_command_queue();
    float ax, ay, bx, by;
    to_screen(x0, y0, ax, ay);
    to_screen(x1, y1, bx, by);
    float sx[4] = {fminf(ax, bx), fminf(ax, bx), fmaxf(ax, bx), fmaxf(ax, bx)};
    float sy[4] = {fminf(ay, by), fmaxf(ay, by), fmaxf(ay, by), fminf(ay, by)};
    solid_quad_screen(sx, sy, current_colour_bytes());
}

void PLATFORM_RENDERER_draw_line(float x1, float y1, float x2, float y2)
{
    const float values[4] = {x1, y1, x2, y2};
    if (!renderer || !finite_all(values, 4)) return;
    PLATFORM_RENDERER_flush_command_queue();
    float ax, ay, bx, by;
    to_screen(x1, y1, ax, ay);
    to_screen(x2, y2, bx, by);
    line_screen(ax, ay, bx, by, current_colour_bytes());
}

void PLATFORM_RENDERER_draw_coloured_line(float x1, float y1, float x2, float y2, float r, float g, float b)
{
    const float values[4] = {x1, y1, x2, y2};
    if (!renderer || !finite_all(values, 4)) return;
    PLATFORM_RENDERER_flush_command_queue();
    float ax, ay, bx, by;
    to_screen(x1, y1, ax, ay);
    to_screen(x2, y2, bx, by);
    line_screen(ax, ay, bx, by,
                SDL_Color{colour_byte(r), colour_byte(g), colour_byte(b), colour_byte(platform_renderer_current_colour_a)});
}

// The last point joins back to the first, so a count of 2 draws the same line twice.
void PLATFORM_RENDERER_draw_line_loop_array(const float *xs, const float *ys, int count)
{
    if (count < 2 || !xs || !ys) return;
    for (int i = 0; i < count; i++) {
        int j = (i + 1) % count;
        PLATFORM_RENDERER_draw_line(xs[i], ys[i], xs[j], ys[j]);
    }
}

// Uses the current colour; the alpha comes from the current colour inside the coloured variant.
void PLATFORM_RENDERER_draw_point(float x, float y)
{
    PLATFORM_RENDERER_draw_coloured_point(x, y, platform_renderer_current_colour_r, platform_renderer_current_colour_g,
                                          platform_renderer_current_colour_b);
}

// A point is a 1x1 quad covering one pixel whose lower-left corner sits on the transformed
// position. A current alpha of 0 or below draws nothing.
void PLATFORM_RENDERER_draw_coloured_point(float x, float y, float r, float g, float b)
{
    if (!renderer || !std::isfinite(x) || !std::isfinite(y)) return;
    if (platform_renderer_current_colour_a * 255.0f <= 0) return;
    PLATFORM_RENDERER_flush_command_queue();
    float sx, sy;
    to_screen(x, y, sx, sy);
    float xs[4] = {sx, sx, sx + 1, sx + 1}, ys[4] = {sy - 1, sy, sy, sy - 1};
    solid_quad_screen(xs, ys, SDL_Color{colour_byte(r), colour_byte(g), colour_byte(b),
                                        colour_byte(platform_renderer_current_colour_a)});
}

// Each corner has its own colour and alpha. Any non-finite position or texture coordinate drops
// the whole quad.
void PLATFORM_RENDERER_draw_bound_coloured_textured_quad_array(const float *xs, const float *ys, const float *us,
                                                               const float *vs, const float *rs, const float *gs,
                                                               const float *bs, const float *as)
{
    if (!renderer || platform_renderer_last_bound_texture_handle == 0) return;
    if (!finite_all(xs, 4) || !finite_all(ys, 4) || !finite_all(us, 4) || !finite_all(vs, 4)) return;
    PLATFORM_RENDERER_flush_command_queue();
    SDL_Vertex v[4];
    for (int i = 0; i < 4; i++) {
        float sx, sy;
        to_screen(xs[i], ys[i], sx, sy);
        v[i].position = {sx, sy};
        v[i].color = SDL_Color{colour_byte(rs[i]), colour_byte(gs[i]), colour_byte(bs[i]), colour_byte(as[i])};
        v[i].tex_coord = {us[i], vs[i]};
    }
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    try_geometry_textured(platform_renderer_last_bound_texture_handle, v, 4, indices, 6, 6);
}

// The second set of texture coordinates is ignored, and every corner takes the current colour.
void PLATFORM_RENDERER_draw_bound_multitextured_quad_array(const float *xs, const float *ys, const float *us,
                                                           const float *vs, const float *, const float *)
{
    if (!renderer || platform_renderer_last_bound_texture_handle == 0) return;
    if (!finite_all(xs, 4) || !finite_all(ys, 4) || !finite_all(us, 4) || !finite_all(vs, 4)) return;
    PLATFORM_RENDERER_flush_command_queue();
    SDL_Color colour = current_colour_bytes();
    SDL_Vertex v[4];
    for (int i = 0; i < 4; i++) {
        float sx, sy;
        to_screen(xs[i], ys[i], sx, sy);
        v[i].position = {sx, sy};
        v[i].color = colour;
        v[i].tex_coord = {us[i], vs[i]};
    }
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    try_geometry_textured(platform_renderer_last_bound_texture_handle, v, 4, indices, 6, 5);
}

// ---------------------------------------------------------------- window sprites

void PLATFORM_RENDERER_draw_sdl_window_sprite(uint32_t handle, int r, int g, int b, int alpha, float x, float y,
                                              float left, float right, float top, float bottom, float u0, float v0,
                                              float u1, float v1, float window_x, float window_y,
                                              float window_scale_x, float window_scale_y, float scale_x,
                                              float scale_y, float angle, bool flip_x, bool flip_y)
{
    // All 17 float inputs must be finite, and alpha is clamped to 0 to 255, with 0 drawing
    // nothing. The entity's top-down y is subtracted to make it bottom-up: window_x 100, window_y
    // 400, unit scales and entity (10, 20) place it at (110, 380), which is row 100 of a 480-high
    // target.
    if (!renderer || !window) return;
    const float values[17] = {x,  y,  left,     right,    top,            bottom,         u0,      v0,     u1,
                              v1, window_x, window_y, window_scale_x, window_scale_y, scale_x, scale_y, angle};
    if (!finite_all(values, 17)) return;
    if (alpha < 0) alpha = 0;
    if (alpha > 255) alpha = 255;
    if (alpha == 0) return;
    PLATFORM_RENDERER_flush_command_queue();
    float kx = scale_x * window_scale_x, ky = scale_y * window_scale_y;
    float px = window_x + x * window_scale_x, py = window_y - y * window_scale_y; // bottom-up
    float radians = angle * 0.017453292f;
    float co = cosf(radians), si = sinf(radians);
    // Corners top-left, bottom-left, bottom-right, top-right.
    const float bx[4] = {left * kx, left * kx, right * kx, right * kx};
    const float by[4] = {top * ky, bottom * ky, bottom * ky, top * ky};
    float sx[4], sy[4];
    float height = (float)target_height();
    for (int i = 0; i < 4; i++) {
        // Corners are rotated about the entity point before the y flip. If any corner comes out
        // non-finite or beyond a million pixels, the whole sprite is dropped.
        float rx = bx[i] * co - by[i] * si, ry = bx[i] * si + by[i] * co;
        sx[i] = px + rx;
        sy[i] = height - (py + ry);
        if (!std::isfinite(sx[i]) || fabsf(sx[i]) > 1000000.0f || !std::isfinite(sy[i]) || fabsf(sy[i]) > 1000000.0f)
            return;
    }
    // Flips are applied by swapping texture coordinates, so both the geometry and copy paths
    // mirror the same way.
    if (flip_x) std::swap(u0, u1);
    if (flip_y) std::swap(v0, v1);
    SDL_Color colour{clamp_byte(r), clamp_byte(g), clamp_byte(b), (uint8_t)alpha};
    SDL_Color colours[4] = {colour, colour, colour, colour};
    // Geometry first; a software renderer turns the sprite with a copy.
    if (!software_forced && quad_geometry(handle, sx, sy, u0, v0, u1, v1, colours, 7)) return;
    // The copy path: the unrotated rectangle turned about the entity.
    platform_renderer_texture_entry *entry = entry_of(handle);
    if (!entry) return;
    bool inverted = false;
    SDL_Texture *texture = effective_texture(*entry, &inverted);
    if (!texture) return;
    SDL_Rect src;
    int flips = 0;
    build_safe_src_rect(*entry, u0, v0, u1, v1, src, flips);
    float dl = px + fminf(left, right) * kx, dr = px + fmaxf(left, right) * kx;
    float dt = height - (py + fmaxf(top, bottom) * ky), db = height - (py + fminf(top, bottom) * ky);
    SDL_FRect dst{dl, dt, dr - dl, db - dt};
    // The copy path turns the upright rectangle about the entity point, taken relative to the
    // destination's corner. The angle is negated because the y flip reverses the sense of
    // rotation.
    SDL_FPoint centre{px - dl, (height - py) - dt};
    apply_texture_blend(texture);
    if (inverted) colour.r = colour.g = colour.b = 255;
    cached_texture_mod(texture, colour.r, colour.g, colour.b, colour.a);
    counters.draws++;
    counters.textured_draws++;
    // Only the first five copy failures in the process are logged.
    static int failures = 0;
    if (SDL_RenderCopyExF(renderer, texture, &src, &dst, -angle, &centre, (SDL_RendererFlip)flips) != 0 &&
        failures < 5) {
        failures++;
        fprintf(stderr,
                "[WIN-SPRITE-FAIL %d] handle=%u entity=(%.0f,%.0f) dst=(%d,%d %dx%d) src=(%d,%d %dx%d) err: %s\n",
                failures, handle, x, y, (int)dst.x, (int)dst.y, (int)dst.w, (int)dst.h, src.x, src.y, src.w, src.h,
                SDL_GetError());
    }
}

// Ignores the transform. Alpha blending is forced on for the fill and the caller's blend state is
// put back afterwards, so the rectangle does not pick up an additive or subtractive mode.
void PLATFORM_RENDERER_draw_sdl_window_solid_rect(float x, float y, float left, float right, float top,
                                                  float bottom, float window_x, float window_y, float window_scale_x,
                                                  float window_scale_y, int r, int g, int b)
{
    if (!renderer) return;
    const float values[10] = {x, y, left, right, top, bottom, window_x, window_y, window_scale_x, window_scale_y};
    if (!finite_all(values, 10)) return;
    PLATFORM_RENDERER_flush_command_queue();
    float height = (float)target_height();
    float px = window_x + x * window_scale_x, py = window_y - y * window_scale_y;
    float l = px + fminf(left, right) * window_scale_x, rr = px + fmaxf(left, right) * window_scale_x;
    float t = height - (py + fmaxf(top, bottom) * window_scale_y), bb = height - (py + fminf(top, bottom) * window_scale_y);
    float sx[4] = {l, l, rr, rr}, sy[4] = {t, bb, bb, t};
    bool saved_blend = platform_renderer_blend_enabled;
    int saved_mode = platform_renderer_blend_mode;
    platform_renderer_blend_enabled = true;
    platform_renderer_blend_mode = 0;
    solid_quad_screen(sx, sy, SDL_Color{clamp_byte(r), clamp_byte(g), clamp_byte(b), 255});
    platform_renderer_blend_enabled = saved_blend;
    platform_renderer_blend_mode = saved_mode;
}

// ---------------------------------------------------------------- diagnostics

const platform_renderer_frame_counters &PLATFORM_RENDERER_frame_counters() { return counters; }

// Clears the probe result and every variant texture, so the next subtractive draw probes again and
// rebuilds its variants under the new setting.
void PLATFORM_RENDERER_force_subtractive_fallback(bool on)
{
    force_subtractive_fallback = on;
    subtractive_tried = false;
    subtractive_unsupported = false;
    draw_blend_cached = SDL_BLENDMODE_INVALID;
    for (platform_renderer_texture_entry &entry : textures) {
        destroy_texture(entry.inverted_texture);
        destroy_texture(entry.premultiplied_texture);
    }
}
