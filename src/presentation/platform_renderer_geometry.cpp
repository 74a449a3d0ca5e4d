// The render back end's geometry path: textured triangle lists, the geometry
// atlas that lets sprites of different images share one SDL texture, the
// queue that batches additive quads, and the deferred perspective quads.
#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "presentation/platform_renderer.h"
#include "presentation/platform_renderer_internal.h"

using namespace prb;

namespace {
// ---------------------------------------------------------------- geometry atlas
// The largest atlas; one is made only as large as its images need, so that
// a game with few small images does not clear 16 MB for it.
constexpr int GEOM_ATLAS_SIZE = 2048;
// The shared texture for every geometry-atlas member. It stays null until a rebuild places at
// least two images and both creating and filling the texture succeed.
SDL_Texture *platform_renderer_geom_atlas_texture = nullptr;
// The atlas size chosen by the last rebuild: the smallest power of two from 64 up to
// GEOM_ATLAS_SIZE that covers the packed area. try_geometry_textured divides atlas pixel positions
// by these values.
int geom_atlas_width = GEOM_ATLAS_SIZE, geom_atlas_height = GEOM_ATLAS_SIZE;
int geom_atlas_members = 0;
// Starts true, so the first eligible textured draw builds the atlas. mark_geometry_atlas_dirty,
// destroy_atlases and PLATFORM_RENDERER_set_geometry_atlas_enabled set it; a rebuild clears it
// before doing anything else.
bool platform_renderer_geom_atlas_dirty = true;
// Set when the atlas texture cannot be created or filled, and by
// PLATFORM_RENDERER_set_geometry_atlas_enabled(false). While it is set, try_geometry_textured
// skips the atlas step, so a failed atlas is not tried again on every draw.
bool geom_atlas_disabled = false;

// ---------------------------------------------------------------- additive queue
constexpr int ADDQ_SIZE = 512;
// Side of the square texture that the additive queue repacks its images into at flush time. An
// image wider or taller than this keeps the whole flush out of the atlas.
constexpr int ADDQ_ATLAS_SIZE = 1024;
// Most distinct images that one additive atlas can hold; addq_try_atlas gives up beyond this.
constexpr int ADDQ_ATLAS_SLOTS = 64;
struct addq_entry {
    // The image's plain SDL texture. The non-atlas flush sorts by this pointer and groups equal
    // pointers into runs.
    SDL_Texture *texture;
    // The registry entry whose kept pixels the additive atlas uploads and whose slot remaps this
    // entry's coordinates.
    platform_renderer_texture_entry *source;
    SDL_Vertex vertices[8];
    int indices[18];
    int vertex_count, index_count, source_tag;
};
// Filled by try_geometry_textured. It is emptied by PLATFORM_RENDERER_flush_addq, reset_queues and
// destroy_atlases. Once ADDQ_SIZE entries are waiting, further additive draws go to the batch
// instead.
addq_entry platform_renderer_addq[ADDQ_SIZE];
int platform_renderer_addq_count = 0;
// Created once at ADDQ_ATLAS_SIZE square and reused by every atlased flush; each flush overwrites
// the regions it uses.
SDL_Texture *platform_renderer_addq_atlas_texture = nullptr;
// The place of one distinct image inside the additive atlas, in atlas pixels.
struct addq_slot {
    platform_renderer_texture_entry *entry;
    int x, y, w, h;
};
// The layout written by the last addq_try_atlas call. It is meaningful only for the flush that
// made that call.
addq_slot addq_atlas_slots[ADDQ_ATLAS_SLOTS];
int addq_atlas_slot_count = 0;
std::vector<uint8_t> addq_atlas_pixels;
// Staging buffers for draw_addq_run. A full queue is 512 entries of at most 8 vertices and 18
// indices, which is exactly 4096 and 9216, so the whole queue fits in one call.
SDL_Vertex flush_vertices[4096];
int flush_indices[9216];

// ---------------------------------------------------------------- deferred perspective quads
struct command_entry {
    // Only kind 2 reads the quad's colours; kind 1 entries carry zeroed colours.
    int kind; // 1 textured, 2 coloured
    // The full render state when the quad was queued. It is applied again just before drawing, so
    // state changes made after queueing do not affect this quad.
    platform_renderer_state_snapshot state;
    platform_renderer_coloured_perspective_quad quad;
};
// Perspective quads are held here until a flush instead of being drawn when called. A full queue
// flushes itself before taking the next entry.
command_entry platform_renderer_command_queue[PLATFORM_RENDERER_COMMAND_QUEUE_SIZE];
int platform_renderer_command_queue_count = 0;
// Makes a nested flush return at once, so draws issued while the queue is being drained cannot
// start a second drain.
bool flushing_commands = false;

// Only the first five geometry failures are printed, so a renderer that always fails does not
// flood stderr.
int geom_fail_reports = 0;
// Set to 180 on each geometry failure and counted down once per frame by geometry_frame_end.
int diag_cooldown = 0;
// Whether SDL has drawn geometry yet: until one draw succeeded, draws go out
// one by one so that a failure can still fall back to a copy.
bool geometry_proven = false;

// Consecutive textured draws that share a texture and a blend mode, gathered into one
// SDL_RenderGeometry call. A null texture together with empty lists means an empty batch.
struct geometry_batch {
    SDL_Texture *texture = nullptr;
    SDL_BlendMode mode = SDL_BLENDMODE_INVALID;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
};
geometry_batch batch;
// Adding a draw that would take the batch past this many vertices flushes the batch first.
constexpr size_t BATCH_VERTEX_LIMIT = 16384;

// Counts every failed SDL_RenderGeometry as a geometry miss and restarts the cooldown. It prints
// SDL's error text only for the first five failures.
void report_geometry_failure(int source_tag)
{
    if (geom_fail_reports < 5) {
        geom_fail_reports++;
        fprintf(stderr, "[GEOM-FAIL %d] SDL_RenderGeometry returned non-zero (src=%d): %s\n", geom_fail_reports,
                source_tag, SDL_GetError());
    }
    counters.geometry_misses++;
    diag_cooldown = 180;
}

// Vertex buffers of common sizes are fixed; larger requests allocate.
SDL_Vertex fixed_vertices[128];
// Grows to the largest vertex count above 128 seen so far and keeps that size. Pointers into it
// are good only until the next call.
std::vector<SDL_Vertex> large_vertices;

float clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

// Rebuilds the geometry atlas from scratch. Eligible images have an SDL texture, both sides from 1
// to 512 and an area of at most 131072: 512x256 qualifies, 512x512 does not. They are packed
// tallest first on shelves, and the atlas is kept only if at least two images fit and every upload
// succeeds.
void rebuild_geometry_atlas()
{
    // Flushed first because the batch may still refer to the old atlas texture, which is destroyed
    // a few lines below.
    flush_geometry_batch();
    // Cleared before any early return, so a failed build or one with fewer than two images is not
    // retried until something marks the atlas dirty again.
    platform_renderer_geom_atlas_dirty = false;
    // Every entry leaves the atlas here; only the entries placed in a successful build rejoin it
    // at the end.
    for (platform_renderer_texture_entry &entry : textures) entry.in_atlas = false;
    destroy_sdl_texture(platform_renderer_geom_atlas_texture);
    geom_atlas_members = 0;
    std::vector<platform_renderer_texture_entry *> candidates;
    for (platform_renderer_texture_entry &entry : textures) {
        if (!entry.sdl_texture || entry.width < 1 || entry.height < 1 || entry.width > 512 || entry.height > 512)
            continue;
        if ((int64_t)entry.width * entry.height > 131072) continue;
        candidates.push_back(&entry);
    }
    // Tallest first, then widest, so each shelf is set by its first image and wastes little
    // height. The sort is stable, so equal sizes keep registry order.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const platform_renderer_texture_entry *a, const platform_renderer_texture_entry *b) {
                         if (a->height != b->height) return a->height > b->height;
                         if (a->width != b->width) return a->width > b->width;
                         return (int64_t)a->width * a->height > (int64_t)b->width * b->height;
                     });
    // Shelves, with a one-pixel gap so that nearest sampling at an edge
    // never reads a neighbour.
    int x = 0, y = 0, shelf = 0, used_width = 0, used_height = 0;
    std::vector<platform_renderer_texture_entry *> placed;
    for (platform_renderer_texture_entry *entry : candidates) {
        // Starts a new shelf when the image does not fit the row, one pixel below the shelf's
        // tallest image. Example: images 300 wide end at x = 301, 602, 903, 1204, 1505, 1806; the
        // seventh would need 2106 > 2048 and moves down.
        if (x + entry->width > GEOM_ATLAS_SIZE) {
            y += shelf + 1;
            x = 0;
            shelf = 0;
        }
        // An image that does not fit below is skipped rather than ending the build. A later,
        // shorter image may still fit.
        if (y + entry->height > GEOM_ATLAS_SIZE) continue;
        entry->atlas_x = x;
        entry->atlas_y = y;
        entry->atlas_w = entry->width;
        entry->atlas_h = entry->height;
        placed.push_back(entry);
        x += entry->width + 1;
        shelf = std::max(shelf, entry->height);
        used_width = std::max(used_width, x);
        // The used extents include the trailing one-pixel gap, and the texture size is derived
        // from them.
        used_height = std::max(used_height, y + entry->height + 1);
    }
    // A single image gains nothing from an atlas. Because the old atlas texture was destroyed
    // above, such draws use their own textures.
    if (placed.size() < 2) return;
    // Powers of two, which every driver takes.
    geom_atlas_width = geom_atlas_height = 64;
    while (geom_atlas_width < used_width && geom_atlas_width < GEOM_ATLAS_SIZE) geom_atlas_width *= 2;
    while (geom_atlas_height < used_height && geom_atlas_height < GEOM_ATLAS_SIZE) geom_atlas_height *= 2;
    // Example: used extents of 700x300 give a width of 64→128→256→512→1024 and a height of 512.
    SDL_Texture *atlas = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                           geom_atlas_width, geom_atlas_height);
    if (!atlas) {
        // A creation failure disables the atlas for the rest of the run unless it is switched on
        // again.
        geom_atlas_disabled = true;
        return;
    }
    for (platform_renderer_texture_entry *entry : placed) {
        SDL_Rect rect{entry->atlas_x, entry->atlas_y, entry->width, entry->height};
        // Uploads from the entry's kept RGBA copy, with a row pitch of width x 4 bytes.
        if (SDL_UpdateTexture(atlas, &rect, entry->pixels.data(), entry->width * 4) != 0) {
            destroy_sdl_texture(atlas);
            geom_atlas_disabled = true;
            return;
        }
    }
    SDL_SetTextureBlendMode(atlas, SDL_BLENDMODE_BLEND);
    // Entries are marked only after every upload has succeeded, so none points into a half-filled
    // atlas.
    for (platform_renderer_texture_entry *entry : placed) entry->in_atlas = true;
    platform_renderer_geom_atlas_texture = atlas;
    geom_atlas_members = (int)placed.size();
}

// Packs each distinct source image of the queued additive entries onto shelves in the additive
// atlas and uploads them all. It returns false, so the flush draws texture by texture instead,
// when any entry lacks a source, more than 64 images are needed, an image exceeds 1024, space runs
// out, fewer than two images remain, or creating or updating the texture fails.
bool addq_try_atlas()
{
    addq_atlas_slot_count = 0;
    int x = 0, y = 0, shelf = 0;
    for (int i = 0; i < platform_renderer_addq_count; i++) {
        platform_renderer_texture_entry *entry = platform_renderer_addq[i].source;
        if (!entry) return false;
        bool known = false;
        // A linear search; duplicates of an image already packed share its slot.
        for (int s = 0; s < addq_atlas_slot_count; s++) known = known || addq_atlas_slots[s].entry == entry;
        if (known) continue;
        if (addq_atlas_slot_count >= ADDQ_ATLAS_SLOTS) return false;
        if (entry->width > ADDQ_ATLAS_SIZE || entry->height > ADDQ_ATLAS_SIZE) return false;
        if (x + entry->width > ADDQ_ATLAS_SIZE) {
            y += shelf + 1;
            x = 0;
            shelf = 0;
        }
        if (y + entry->height > ADDQ_ATLAS_SIZE) return false;
        addq_atlas_slots[addq_atlas_slot_count++] = {entry, x, y, entry->width, entry->height};
        x += entry->width + 1;
        shelf = std::max(shelf, entry->height);
    }
    if (addq_atlas_slot_count < 2) return false;
    if (!platform_renderer_addq_atlas_texture) {
        platform_renderer_addq_atlas_texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32,
                                                                 SDL_TEXTUREACCESS_STATIC, ADDQ_ATLAS_SIZE,
                                                                 ADDQ_ATLAS_SIZE);
        if (!platform_renderer_addq_atlas_texture) return false;
    }
    for (int s = 0; s < addq_atlas_slot_count; s++) {
        const addq_slot &slot = addq_atlas_slots[s];
        SDL_Rect rect{slot.x, slot.y, slot.w, slot.h};
        // The images are uploaded again on every atlased flush, even when they are the same as
        // last time.
        if (SDL_UpdateTexture(platform_renderer_addq_atlas_texture, &rect, slot.entry->pixels.data(), slot.w * 4) != 0)
            return false;
    }
    return true;
}

// Merges entries first..end-1 into as few SDL_RenderGeometry calls as the staging buffers allow,
// with additive blending and white modulation, so the vertex colours carry the tint. When slots
// are given, each entry's coordinates are moved from image space into its atlas slot. The draw's
// return value is not checked here.
void draw_addq_run(SDL_Texture *texture, int first, int end, const addq_slot *slots, int slot_count)
{
    int vertex_count = 0, index_count = 0;
    auto submit = [&]() {
        if (index_count == 0) return;
        cached_texture_blend(texture, SDL_BLENDMODE_ADD);
        cached_texture_mod(texture, 255, 255, 255, 255);
        counters.draws++;
        counters.textured_draws++;
        counters.geometry_calls++;
        SDL_RenderGeometry(renderer, texture, flush_vertices, vertex_count, flush_indices, index_count);
        vertex_count = index_count = 0;
    };
    for (int i = first; i < end; i++) {
        const addq_entry &q = platform_renderer_addq[i];
        // With at most ADDQ_SIZE entries of at most 8 vertices and 18 indices, a full queue fills
        // the buffers exactly. This guard matters only if those limits change.
        if (vertex_count + q.vertex_count > 4096 || index_count + q.index_count > 9216) submit();
        const addq_slot *slot = nullptr;
        // An entry with no matching slot, as in every per-texture run, keeps its own coordinates.
        for (int s = 0; s < slot_count && !slot; s++) {
            if (slots[s].entry == q.source) slot = &slots[s];
        }
        for (int v = 0; v < q.vertex_count; v++) {
            SDL_Vertex vertex = q.vertices[v];
            if (slot) {
                // Example: a slot at x = 130 with w = 64 maps u = 0.5 to (32 + 130) / 1024 ≈
                // 0.158.
                vertex.tex_coord.x = (vertex.tex_coord.x * slot->w + slot->x) / ADDQ_ATLAS_SIZE;
                vertex.tex_coord.y = (vertex.tex_coord.y * slot->h + slot->y) / ADDQ_ATLAS_SIZE;
            }
            flush_vertices[vertex_count + v] = vertex;
        }
        // Indices are offset by the vertices already in the buffer, so every entry keeps
        // addressing its own vertices.
        for (int n = 0; n < q.index_count; n++) flush_indices[index_count + n] = q.indices[n] + vertex_count;
        vertex_count += q.vertex_count;
        index_count += q.index_count;
    }
    submit();
}

// Draws one perspective quad with the given texture. The corners take the per-corner colours when
// given, or else the current colour. A ratio q near 1, tiny or not finite gives two plain
// triangles. Otherwise the quad is cut into 24 bands whose v values are perspective-corrected.
// Each failed attempt falls back to something simpler, and the last resort is a rectangle copy.
void draw_perspective_strips(uint32_t handle, const platform_renderer_perspective_quad &quad,
                             const float (*colours)[4])
{
    constexpr int BANDS = 24;
    SDL_Color corner[4];
    for (int i = 0; i < 4; i++) {
        if (colours) {
            corner[i] = SDL_Color{colour_byte(colours[i][0]), colour_byte(colours[i][1]), colour_byte(colours[i][2]),
                                  colour_byte(colours[i][3])};
        } else {
            corner[i] = SDL_Color{colour_byte(platform_renderer_current_colour_r),
                                  colour_byte(platform_renderer_current_colour_g),
                                  colour_byte(platform_renderer_current_colour_b),
                                  colour_byte(platform_renderer_current_colour_a)};
        }
    }
    // Screen corners: top-left, bottom-left, bottom-right, top-right.
    float sx[4], sy[4];
    to_screen(quad.x0, quad.y0, sx[0], sy[0]);
    to_screen(quad.x1, quad.y1, sx[1], sy[1]);
    to_screen(quad.x2, quad.y2, sx[2], sy[2]);
    to_screen(quad.x3, quad.y3, sx[3], sy[3]);
    float q = quad.q;
    // The result is cast to uint8_t, which drops any fraction.
    auto lerp_colour = [](SDL_Color a, SDL_Color b, float t) {
        return SDL_Color{(uint8_t)(a.r + (b.r - a.r) * t), (uint8_t)(a.g + (b.g - a.g) * t),
                         (uint8_t)(a.b + (b.b - a.b) * t), (uint8_t)(a.a + (b.a - a.a) * t)};
    };
    // The plain path for q within 0.0005 of 1, q at or below 0.0005, or q not finite. Tag 6 for
    // coloured and 5 for plain quads lets the draw through even when geometry_allowed is false.
    if (fabsf(q - 1.0f) <= 0.0005f || q <= 0.0005f || !std::isfinite(q)) {
        SDL_Vertex v[4];
        const float us[4] = {quad.u0, quad.u0, quad.u1, quad.u1}, vs[4] = {quad.v0, quad.v1, quad.v1, quad.v0};
        for (int i = 0; i < 4; i++) v[i] = SDL_Vertex{{sx[i], sy[i]}, corner[i], {us[i], vs[i]}};
        static const int indices[6] = {0, 1, 2, 0, 2, 3};
        if (try_geometry_textured(handle, v, 4, indices, 6, colours ? 6 : 5)) return;
    } else {
        SDL_Vertex v[BANDS * 4];
        int indices[BANDS * 6];
        for (int band = 0; band < BANDS; band++) {
            for (int edge = 0; edge < 2; edge++) {
                float t = (float)(band + edge) / BANDS;
                // Perspective-correct v: t = 0 gives v0 and t = 1 gives v1. Example: with q = 0.5
                // at t = 0.5, (0.25·v0 + 0.5·v1) / 0.75 = v0/3 + 2·v1/3, so the screen midpoint
                // shows two thirds of the way toward v1.
                float vt = ((1 - t) * q * quad.v0 + t * quad.v1) / ((1 - t) * q + t);
                float lx = sx[0] + (sx[1] - sx[0]) * t, ly = sy[0] + (sy[1] - sy[0]) * t;
                float rx = sx[3] + (sx[2] - sx[3]) * t, ry = sy[3] + (sy[2] - sy[3]) * t;
                // Colours are interpolated only down the left and right edges; SDL interpolates
                // across each band.
                SDL_Color lc = lerp_colour(corner[0], corner[1], t), rc = lerp_colour(corner[3], corner[2], t);
                // Per band: top-left, bottom-left, bottom-right, top-right.
                int base = band * 4;
                // Each band has its own four vertices instead of sharing edges with its
                // neighbours, which gives 96 vertices and 144 indices.
                if (edge == 0) {
                    v[base + 0] = SDL_Vertex{{lx, ly}, lc, {quad.u0, vt}};
                    v[base + 3] = SDL_Vertex{{rx, ry}, rc, {quad.u1, vt}};
                } else {
                    v[base + 1] = SDL_Vertex{{lx, ly}, lc, {quad.u0, vt}};
                    v[base + 2] = SDL_Vertex{{rx, ry}, rc, {quad.u1, vt}};
                }
            }
            int *i = indices + band * 6;
            int base = band * 4;
            i[0] = base;
            i[1] = base + 1;
            i[2] = base + 2;
            i[3] = base;
            i[4] = base + 2;
            i[5] = base + 3;
        }
        if (try_geometry_textured(handle, v, BANDS * 4, indices, BANDS * 6, colours ? 6 : 5)) return;
        // When the banded draw fails, the same quad is tried once more as two triangles without
        // perspective.
        SDL_Vertex plain[4];
        const float us[4] = {quad.u0, quad.u0, quad.u1, quad.u1}, vs[4] = {quad.v0, quad.v1, quad.v1, quad.v0};
        for (int i = 0; i < 4; i++) plain[i] = SDL_Vertex{{sx[i], sy[i]}, corner[i], {us[i], vs[i]}};
        static const int plain_indices[6] = {0, 1, 2, 0, 2, 3};
        if (try_geometry_textured(handle, plain, 4, plain_indices, 6, colours ? 6 : 5)) return;
    }
    // Last resort for an axis-aligned quad: a copy of its rectangle.
    bool aligned = fabsf(sx[0] - sx[1]) < 0.01f && fabsf(sx[2] - sx[3]) < 0.01f && fabsf(sy[0] - sy[3]) < 0.01f &&
                   fabsf(sy[1] - sy[2]) < 0.01f;
    // Reached only when every geometry attempt failed. The copy is made only if both side edges
    // are vertical and the top and bottom are horizontal within 0.01 pixels; any other shape is
    // not drawn.
    platform_renderer_texture_entry *entry = entry_of(handle);
    if (!aligned || !entry) return;
    bool inverted = false;
    // Like try_geometry_textured, an inverted variant has its RGB modulation forced to white, so
    // only alpha remains from the colour.
    SDL_Texture *texture = effective_texture(*entry, &inverted);
    if (!texture) return;
    SDL_Rect src;
    int flip = 0;
    build_safe_src_rect(*entry, quad.u0, quad.v0, quad.u1, quad.v1, src, flip);
    // The destination is built from the top corners horizontally and the left corners vertically.
    SDL_FRect dst{fminf(sx[0], sx[3]), fminf(sy[0], sy[1]), fabsf(sx[3] - sx[0]), fabsf(sy[1] - sy[0])};
    apply_texture_blend(texture);
    // A copy takes a single modulation colour, so only the top-left corner's colour is used.
    SDL_Color c = corner[0];
    if (inverted) c.r = c.g = c.b = 255;
    cached_texture_mod(texture, c.r, c.g, c.b, c.a);
    SDL_RenderCopyExF(renderer, texture, &src, &dst, 0, nullptr, (SDL_RendererFlip)flip);
}

// Queues one perspective quad with a snapshot of the current state. Quads with any non-finite
// value among the 13 floats from x0 to q are dropped. A full queue is flushed first, so the new
// entry always fits.
void queue_command(int kind, const platform_renderer_coloured_perspective_quad &quad)
{
    const float *values = &quad.quad.x0;
    if (!finite_all(values, 13)) return;
    if (platform_renderer_command_queue_count >= PLATFORM_RENDERER_COMMAND_QUEUE_SIZE) {
        PLATFORM_RENDERER_flush_command_queue();
    }
    command_entry &entry = platform_renderer_command_queue[platform_renderer_command_queue_count++];
    entry.kind = kind;
    PLATFORM_RENDERER_capture_state_snapshot(&entry.state);
    entry.quad = quad;
}

// Plain quads of a batch in one geometry call; false when it could not be drawn so.
bool draw_batch(const platform_renderer_perspective_quad *quads, const platform_renderer_coloured_perspective_quad *cq,
                int count)
{
    // Uses the bound texture and ignores each quad's q, so this path draws every quad as two
    // triangles with linear v. It returns false for an empty or oversized batch, or with no bound
    // texture, so the caller draws each quad by itself.
    uint32_t handle = platform_renderer_last_bound_texture_handle;
    if (count <= 0 || count > 256 || handle == 0) return false;
    // Static buffers sized for the 256-quad limit checked above.
    static SDL_Vertex v[256 * 4];
    static int indices[256 * 6];
    SDL_Color current{colour_byte(platform_renderer_current_colour_r), colour_byte(platform_renderer_current_colour_g),
                      colour_byte(platform_renderer_current_colour_b), colour_byte(platform_renderer_current_colour_a)};
    int used = 0;
    for (int n = 0; n < count; n++) {
        const platform_renderer_perspective_quad &q = cq ? cq[n].quad : quads[n];
        // A quad with a non-finite value is skipped and uses no slot; if all are skipped the
        // result is true with nothing drawn.
        if (!finite_all(&q.x0, 13)) continue;
        const float xs[4] = {q.x0, q.x1, q.x2, q.x3}, ys[4] = {q.y0, q.y1, q.y2, q.y3};
        // The corner order is top-left, bottom-left, bottom-right, top-right, so u0 is the left
        // edge and v0 the top edge.
        const float us[4] = {q.u0, q.u0, q.u1, q.u1}, vs[4] = {q.v0, q.v1, q.v1, q.v0};
        for (int i = 0; i < 4; i++) {
            float sx, sy;
            to_screen(xs[i], ys[i], sx, sy);
            SDL_Color c = current;
            if (cq) {
                c = SDL_Color{colour_byte(cq[n].colours[i][0]), colour_byte(cq[n].colours[i][1]),
                              colour_byte(cq[n].colours[i][2]), colour_byte(cq[n].colours[i][3])};
            }
            v[used * 4 + i] = SDL_Vertex{{sx, sy}, c, {us[i], vs[i]}};
        }
        int *ix = indices + used * 6;
        int base = used * 4;
        ix[0] = base;
        ix[1] = base + 1;
        ix[2] = base + 2;
        ix[3] = base;
        ix[4] = base + 2;
        ix[5] = base + 3;
        used++;
    }
    if (used == 0) return true;
    return try_geometry_textured(handle, v, used * 4, indices, used * 6, cq ? 6 : 5);
}
} // namespace

namespace prb {
// The next draw that reaches the atlas step rebuilds the atlas.
void mark_geometry_atlas_dirty() { platform_renderer_geom_atlas_dirty = true; }

// Draws the batch and empties it. Without a renderer or a texture, the contents are dropped. A
// failure is counted, but the batched draws are not retried.
void flush_geometry_batch()
{
    if (batch.indices.empty()) return;
    if (renderer && batch.texture) {
        cached_texture_blend(batch.texture, batch.mode);
        cached_texture_mod(batch.texture, 255, 255, 255, 255);
        counters.geometry_calls++;
        if (SDL_RenderGeometry(renderer, batch.texture, batch.vertices.data(), (int)batch.vertices.size(),
                               batch.indices.data(), (int)batch.indices.size()) != 0) {
            report_geometry_failure(0);
        }
    }
    // Cleared whether or not the draw succeeded.
    batch.vertices.clear();
    batch.indices.clear();
    batch.texture = nullptr;
}

// Flushes the batch while its textures still exist, then destroys both atlases. Queued additive
// draws and perspective commands are discarded without being drawn.
void destroy_atlases()
{
    flush_geometry_batch();
    destroy_sdl_texture(platform_renderer_geom_atlas_texture);
    destroy_sdl_texture(platform_renderer_addq_atlas_texture);
    geom_atlas_members = 0;
    platform_renderer_geom_atlas_dirty = true;
    platform_renderer_addq_count = 0;
    platform_renderer_command_queue_count = 0;
}

void reset_queues()
{
    // Discards queued additive draws without drawing them.
    platform_renderer_addq_count = 0;
}

void geometry_frame_end()
{
    if (diag_cooldown > 0) diag_cooldown--;
}

// Draws coloured triangles without an image. The white texture is tried first: its texel is white,
// so the vertex colour is what shows. Blend mode 1 becomes additive, and mode 2 becomes a custom
// mode that multiplies the destination colour by one minus the source colour and keeps destination
// alpha; multiply is used when that mode is unsupported. Anything else uses alpha blending. If
// there is no white texture or its draw fails, the triangles are drawn with a null texture.
bool untextured_geometry(const SDL_Vertex *vertices, int count, const int *indices, int index_count)
{
    if (!renderer) return false;
    // Textured draws waiting in the batch come first, or a box or star drawn
    // after a sprite would end up beneath it.
    PLATFORM_RENDERER_flush_addq();
    flush_geometry_batch();
    counters.draws++;
    if (white_texture) {
        // The white texture takes the untextured blend; the texel is white,
        // so the vertex colour is what is drawn.
        SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
        if (platform_renderer_blend_enabled && platform_renderer_blend_mode == 1) mode = SDL_BLENDMODE_ADD;
        if (platform_renderer_blend_enabled && platform_renderer_blend_mode == 2) {
            apply_draw_blend();
            if (subtractive_unsupported) mode = SDL_BLENDMODE_MOD;
            else mode = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR,
                                                   SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE,
                                                   SDL_BLENDOPERATION_ADD);
        }
        cached_texture_blend(white_texture, mode);
        cached_texture_mod(white_texture, 255, 255, 255, 255);
        counters.geometry_calls++;
        if (SDL_RenderGeometry(renderer, white_texture, vertices, count, indices, index_count) == 0) return true;
    }
    apply_draw_blend();
    counters.geometry_calls++;
    return SDL_RenderGeometry(renderer, nullptr, vertices, count, indices, index_count) == 0;
}

// The main textured-triangle path. It returns true when the draw was issued, queued or batched,
// and false when nothing was drawn, so the caller can use a copy. Tags 5 and 6 bypass
// geometry_allowed.
bool try_geometry_textured(uint32_t handle, const SDL_Vertex *vertices, int count, const int *indices,
                           int index_count, int source_tag)
{
    platform_renderer_texture_entry *entry = entry_of(handle);
    if (!entry || !renderer || count <= 0 || index_count <= 0) return false;
    bool inverted = false;
    SDL_Texture *texture = effective_texture(*entry, &inverted);
    if (!texture) return false;
    if (!geometry_allowed && source_tag != 5 && source_tag != 6) {
        counters.geometry_misses++;
        return false;
    }
    // 1. Copy, clamping u and flipping v into SDL's top-down convention.
    SDL_Vertex *v = fixed_vertices;
    if (count > 128) {
        large_vertices.resize((size_t)count);
        v = large_vertices.data();
    }
    for (int i = 0; i < count; i++) {
        v[i] = vertices[i];
        v[i].tex_coord.x = clamp01(v[i].tex_coord.x);
        // Engine v = 1 is the image's top row and SDL's v = 0 is the top. Example: v = 0.25
        // becomes 0.75.
        v[i].tex_coord.y = clamp01(1.0f - v[i].tex_coord.y);
        if (inverted) v[i].color.r = v[i].color.g = v[i].color.b = 255;
    }
    // 2. The geometry atlas, for the plain texture.
    if (texture == entry->sdl_texture && !geom_atlas_disabled) {
        if (platform_renderer_geom_atlas_dirty) rebuild_geometry_atlas();
        if (entry->in_atlas && platform_renderer_geom_atlas_texture) {
            for (int i = 0; i < count; i++) {
                // Example: u = 0.5 with atlas_w = 100, atlas_x = 200 and an atlas width of 1024
                // gives (50 + 200) / 1024 ≈ 0.244.
                v[i].tex_coord.x = (v[i].tex_coord.x * entry->atlas_w + entry->atlas_x) / geom_atlas_width;
                v[i].tex_coord.y = (v[i].tex_coord.y * entry->atlas_h + entry->atlas_y) / geom_atlas_height;
            }
            texture = platform_renderer_geom_atlas_texture;
        }
    }
    // 3. Small additive draws wait in the additive queue.
    if (platform_renderer_blend_enabled && platform_renderer_blend_mode == 1 && count <= 8 && index_count <= 18 &&
        platform_renderer_addq_count < ADDQ_SIZE) {
        // Batched draws made earlier reach the screen before anything that is queued.
        flush_geometry_batch();
        addq_entry &q = platform_renderer_addq[platform_renderer_addq_count++];
        // The queue keeps the image's own coordinates so that its atlas can repack them.
        q.texture = entry->sdl_texture;
        q.source = entry;
        for (int i = 0; i < count; i++) {
            q.vertices[i] = vertices[i];
            q.vertices[i].tex_coord.x = clamp01(vertices[i].tex_coord.x);
            q.vertices[i].tex_coord.y = clamp01(1.0f - vertices[i].tex_coord.y);
        }
        for (int i = 0; i < index_count; i++) {
            // An index outside 0..count-1 is replaced by 0.
            q.indices[i] = (indices[i] >= 0 && indices[i] < count) ? indices[i] : 0;
        }
        q.vertex_count = count;
        q.index_count = index_count;
        q.source_tag = source_tag;
        return true;
    }
    // 4. Into the batch once SDL has shown that it draws geometry.
    SDL_BlendMode mode = texture_blend_mode();
    counters.draws++;
    counters.textured_draws++;
    // Queued additive draws are flushed before batching, so they stay below later draws. A change
    // of texture or mode, or the vertex limit, closes the current batch.
    if (geometry_proven) {
        if (platform_renderer_addq_count > 0) PLATFORM_RENDERER_flush_addq();
        if (!batch.indices.empty() &&
            (batch.texture != texture || batch.mode != mode || batch.vertices.size() + (size_t)count > BATCH_VERTEX_LIMIT))
            flush_geometry_batch();
        batch.texture = texture;
        batch.mode = mode;
        int base = (int)batch.vertices.size();
        batch.vertices.insert(batch.vertices.end(), v, v + count);
        for (int i = 0; i < index_count; i++) {
            int index = indices[i];
            batch.indices.push_back(base + ((index >= 0 && index < count) ? index : 0));
        }
        return true;
    }
    // Until one geometry draw has succeeded, each draw goes out at once, so a failure can still be
    // reported to the caller.
    apply_texture_blend(texture);
    cached_texture_mod(texture, 255, 255, 255, 255);
    counters.geometry_calls++;
    if (SDL_RenderGeometry(renderer, texture, v, count, indices, index_count) == 0) {
        geometry_proven = true;
        return true;
    }
    // 5. Geometry failed: the caller falls back to a copy.
    report_geometry_failure(source_tag);
    return false;
}

// Does nothing without a renderer or a bound texture.
void draw_perspective_now(const platform_renderer_perspective_quad &quad, const float (*colours)[4])
{
    if (!renderer || platform_renderer_last_bound_texture_handle == 0) return;
    draw_perspective_strips(platform_renderer_last_bound_texture_handle, quad, colours);
}
} // namespace prb

// Draws every queued additive entry. When there are 2 to 64 distinct textures and they pack into
// the additive atlas, the queue is drawn in its original order. Otherwise it is stable-sorted by
// texture pointer and each run is drawn; order across textures then changes, but the additive sum
// does not depend on order.
void PLATFORM_RENDERER_flush_addq()
{
    if (platform_renderer_addq_count > 0) flush_geometry_batch();
    if (platform_renderer_addq_count == 0 || !renderer) {
        platform_renderer_addq_count = 0;
        return;
    }
    int count = platform_renderer_addq_count;
    platform_renderer_addq_count = 0; // the draws below must not queue again
    // Distinct textures in order of first appearance.
    int distinct = 0;
    SDL_Texture *seen[65];
    // Counting stops at 65, which is enough to tell that more than 64 exist.
    for (int i = 0; i < count && distinct <= 64; i++) {
        bool known = false;
        for (int s = 0; s < distinct; s++) known = known || seen[s] == platform_renderer_addq[i].texture;
        if (!known) seen[distinct++] = platform_renderer_addq[i].texture;
    }
    // addq_try_atlas reads the count from this global, so it is restored for that call and cleared
    // again afterwards.
    platform_renderer_addq_count = count;
    bool atlased = distinct >= 2 && distinct <= 64 && addq_try_atlas();
    platform_renderer_addq_count = 0;
    if (atlased) {
        draw_addq_run(platform_renderer_addq_atlas_texture, 0, count, addq_atlas_slots, addq_atlas_slot_count);
        return;
    }
    std::stable_sort(platform_renderer_addq, platform_renderer_addq + count,
                     [](const addq_entry &a, const addq_entry &b) { return a.texture < b.texture; });
    int first = 0;
    while (first < count) {
        int end = first + 1;
        while (end < count && platform_renderer_addq[end].texture == platform_renderer_addq[first].texture) end++;
        // Runs whose texture is null are skipped.
        if (platform_renderer_addq[first].texture) draw_addq_run(platform_renderer_addq[first].texture, first, end, nullptr, 0);
        first = end;
    }
}

int PLATFORM_RENDERER_addq_count() { return platform_renderer_addq_count; }

void PLATFORM_RENDERER_draw_bound_perspective_textured_quad(const platform_renderer_perspective_quad &quad)
{
    // Colours stay zero; kind 1 never reads them.
    platform_renderer_coloured_perspective_quad full{};
    full.quad = quad;
    queue_command(1, full);
}

void PLATFORM_RENDERER_draw_bound_coloured_perspective_textured_quad(
    const platform_renderer_coloured_perspective_quad &quad)
{
    queue_command(2, quad);
}

// Draws every queued perspective quad under the state captured when it was queued, then restores
// the state that was current before the flush. The count is cleared before the loop.
void PLATFORM_RENDERER_flush_command_queue()
{
    if (flushing_commands || platform_renderer_command_queue_count == 0) return;
    flushing_commands = true;
    platform_renderer_state_snapshot before;
    PLATFORM_RENDERER_capture_state_snapshot(&before);
    int count = platform_renderer_command_queue_count;
    platform_renderer_command_queue_count = 0;
    for (int i = 0; i < count; i++) {
        const command_entry &entry = platform_renderer_command_queue[i];
        PLATFORM_RENDERER_apply_state_snapshot(&entry.state);
        draw_perspective_now(entry.quad.quad, entry.kind == 2 ? entry.quad.colours : nullptr);
    }
    PLATFORM_RENDERER_apply_state_snapshot(&before);
    flushing_commands = false;
}

int PLATFORM_RENDERER_command_queue_count() { return platform_renderer_command_queue_count; }

void PLATFORM_RENDERER_draw_bound_perspective_textured_quad_batch(const platform_renderer_perspective_quad *quads,
                                                                  int count)
{
    if (!quads || count <= 0 || !renderer) return;
    // Single quads queued earlier are drawn first, so they stay beneath this batch.
    PLATFORM_RENDERER_flush_command_queue();
    if (count <= 256 && draw_batch(quads, nullptr, count)) return;
    // When the batch cannot be drawn as one call, each quad is drawn separately, and each then
    // keeps its perspective ratio.
    for (int i = 0; i < count; i++) draw_perspective_now(quads[i], nullptr);
}

void PLATFORM_RENDERER_draw_bound_coloured_perspective_textured_quad_batch(
    const platform_renderer_coloured_perspective_quad *quads, int count)
{
    if (!quads || count <= 0 || !renderer) return;
    PLATFORM_RENDERER_flush_command_queue();
    if (count <= 256 && draw_batch(nullptr, quads, count)) return;
    for (int i = 0; i < count; i++) draw_perspective_now(quads[i].quad, quads[i].colours);
}

void PLATFORM_RENDERER_set_geometry_atlas_enabled(bool on)
{
    // Clearing in_atlas on every entry stops draws from using stale atlas coordinates. When the
    // atlas is switched on again, the next draw rebuilds it.
    geom_atlas_disabled = !on;
    platform_renderer_geom_atlas_dirty = true;
    for (platform_renderer_texture_entry &entry : textures) entry.in_atlas = false;
}

// ---------------------------------------------------------------- points and lines in bulk

namespace {
// SDL's own points and lines (in the software renderer far cheaper than
// small triangles, and exact one-pixel steps) under the current blend, a
// translucent colour blending as a sprite's would; the colour is set only
// when it changes from one entry to the next. False when nothing would show.
bool plain_begin()
{
    // Nothing is drawn with no renderer or a zero alpha. Queued perspective quads are flushed
    // first, so they stay beneath these points and lines.
    if (!renderer || platform_renderer_current_colour_a * 255.0f <= 0) return false;
    PLATFORM_RENDERER_flush_command_queue();
    apply_draw_blend(true);
    return true;
}

// Compares only red, green and blue, since alpha is the same for every entry of one call.
struct colour_cache {
    bool set = false;
    SDL_Color last{0, 0, 0, 0};
    void use(float r, float g, float b, uint8_t alpha)
    {
        SDL_Color c{colour_byte(r), colour_byte(g), colour_byte(b), alpha};
        if (set && c.r == last.r && c.g == last.g && c.b == last.b) return;
        SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
        last = c;
        set = true;
    }
};
} // namespace

void PLATFORM_RENDERER_draw_coloured_points(const platform_renderer_point *points, int count)
{
    if (!points || count <= 0 || !plain_begin()) return;
    uint8_t alpha = colour_byte(platform_renderer_current_colour_a);
    colour_cache colour;
    for (int i = 0; i < count; i++) {
        const platform_renderer_point &p = points[i];
        // An entry with a non-finite position is skipped and leaves the draw colour unchanged.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        float sx, sy;
        to_screen(p.x, p.y, sx, sy);
        colour.use(p.r, p.g, p.b, alpha);
        counters.draws++;
        SDL_RenderDrawPointF(renderer, sx, sy);
    }
}

void PLATFORM_RENDERER_draw_coloured_lines(const platform_renderer_line *lines, int count)
{
    if (!lines || count <= 0 || !plain_begin()) return;
    uint8_t alpha = colour_byte(platform_renderer_current_colour_a);
    colour_cache colour;
    for (int i = 0; i < count; i++) {
        const platform_renderer_line &l = lines[i];
        const float values[4] = {l.x1, l.y1, l.x2, l.y2};
        if (!finite_all(values, 4)) continue;
        float ax, ay, bx, by;
        to_screen(l.x1, l.y1, ax, ay);
        to_screen(l.x2, l.y2, bx, by);
        colour.use(l.r, l.g, l.b, alpha);
        counters.draws++;
        // A line whose ends land on the same spot after the transform is drawn as a point.
        if (ax == bx && ay == by) SDL_RenderDrawPointF(renderer, ax, ay);
        else SDL_RenderDrawLineF(renderer, ax, ay, bx, by);
    }
}
