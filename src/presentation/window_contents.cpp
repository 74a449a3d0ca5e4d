/*
 * Draws the contents of one game window by walking its depth buckets, each a singly linked list of
 * entities threaded through their window-queue-next variable, and sends every entity to the
 * renderer by its draw mode: sprites, tilemap layers or rows, solid boxes or starfields. A
 * walk_state carries the last texture and draw flags across one window's walk, so texture binds
 * and blend changes are only issued when they differ from the previous entity. Perspective quads
 * drawn by the two tunnel scripts are held in a queue with a snapshot of renderer state, and are
 * flushed in batches of matching state before any other entity draws and at the end of each
 * bucket. Each bucket is emptied after it is walked, so the lists must be rebuilt before the next
 * draw. A second walker draws collision outlines over the same lists, and a third only walks them
 * to surface self-loops and cycles.
 */
#include "presentation/window_contents.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "compiler/global_param_list.h"
#include "presentation/graphics.h"
#include "presentation/output.h"
#include "presentation/particles.h"
#include "presentation/platform_renderer.h"
#include "script_runtime/entities.h"
#include "script_runtime/windows.h"
#include "storage/log.h"

namespace {
// Entity variables read here beyond the pool's named ones.
namespace var {
// Indices into an entity's int32 variable array, used alongside the ev:: indices.
enum : int {
    collision_shape = 45,
    collision_left = 46,
    collision_top = 47,
    collision_right = 48,
    collision_bottom = 49,
    tile_left = 50,
    tile_top = 51,
    tile_right = 52,
    tile_bottom = 53,
    collision_radius = 54,
    target_frame = 65,
    interpolation_u = 66,
    interpolation_v = 67,
    secondary_draw_flags = 100,
    second_scale_x = 107,
    second_scale_y = 108,
    second_rotation = 109,
    tilemap_scroll_x = 133,
    tilemap_scroll_y = 134,
    tilemap_layer = 135,
    tilemap_number = 136,
    crop_left = 260,
    crop_right = 261,
    crop_top = 262,
    crop_bottom = 263,
};
} // namespace var

// A sprite with any of these bits goes through the transform-stack path in draw_sprite rather than
// the back end's window-sprite path.
constexpr int SPECIAL_BITS = DRAW_QUARTER_TURN | DRAW_SCALED_2 | DRAW_FREE_QUAD | DRAW_PERSPECTIVE | DRAW_CORNER_COLOURS;
// Bits that make a sprite more than a plain quad.
constexpr int NOT_PLAIN_BITS = 0x2 | 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x80 | 0x200 | 0x400 | 0x800 | 0x2000 | 0x4000 |
                               0x40000 | 0x80000 | 0x100000 | 0x200000 | 0x400000;

// Source of tilemap layer views; OUTPUT_set_layer_view_source swaps it and falls back to
// TILEMAPS_get_layer_view on null.
OUTPUT_layer_view_source layer_view_source = TILEMAPS_get_layer_view;

// ---------------------------------------------------------------- diagnostics
int queue_reports = 0;
// Caps on the diagnostic messages, so a fault repeated every frame prints a bounded number of
// lines.
int menu_skip_reports = 0;
int transform_reports = 0;
unsigned int geometry_trace_calls = 0;

// True only for the exact strings 1, true, TRUE, yes or on; an unset variable or any other text is
// false.
bool env_on(const char *name)
{
    const char *value = getenv(name);
    return value && (strcmp(value, "1") == 0 || strcmp(value, "true") == 0 || strcmp(value, "TRUE") == 0 ||
                     strcmp(value, "yes") == 0 || strcmp(value, "on") == 0);
}

// The environment is read once; the static remembers the result for every later call.
bool geometry_trace_on()
{
    static int on = -1;
    if (on < 0) on = env_on("KESTRAN_SDL2_WINDOW_GEOM_TRACE") ? 1 : 0;
    return on == 1;
}

// Unlike env_on, this accepts any text whose leading integer is nonzero, so 2 or 10 switch it on,
// while true does not.
bool queue_trace_on()
{
    static int on = -1;
    if (on < 0) {
        const char *value = getenv("KESTRAN_WINDOW_QUEUE_TRACE");
        on = (value && (strcmp(value, "1") == 0 || atoi(value) != 0)) ? 1 : 0;
    }
    return on == 1;
}

void queue_report(const char *kind, int window, int queue, int start)
{
    // At most 64 reports are printed over the run.
    if (queue_reports >= 64) return;
    queue_reports++;
    fprintf(stderr, "[WINDOW-QUEUE] %s detected: window=%d y_list=%d start=%d\n", kind, window, queue, start);
    fflush(stderr);
}

// ---------------------------------------------------------------- script names the drawing knows
struct named_scripts {
    // Script and constant values looked up by name; -1 means the word list has no such name.
    int intro[3] = {-1, -1, -1};
    int tunnel_light = -1, tunnel_starfield = -1, logo_section = -1, main_game_controller = -1;
    // menu_window defaults to 0 instead of -1, so it always names a window.
    int permanent_menu_bit = -1, menu_window = 0, menu_identity_flag = -1;
    // Fingerprint of the word list these values came from, compared by resolve_names.
    const void *resolved_for = nullptr;
    int resolved_size = -1;
};
named_scripts names;

// Looked up once per loaded word list.
void resolve_names()
{
    // first and end are filled but not used afterwards.
    int first = -1, end = -1;
    GPL_list_extents("SCRIPTS", &first, &end);
    const void *key = GPL_what_is_list_extension("SCRIPTS");
    // Weighted sum of the three list sizes; together with the extension pointer it decides whether
    // the cached names still fit the loaded lists.
    int size = GPL_list_size("SCRIPTS") + GPL_list_size("CONSTANT") * 7919 + GPL_list_size("FLAG") * 31;
    // Cache hit: neither the pointer nor the combined size changed, so the lookups are skipped.
    if (names.resolved_for == key && names.resolved_size == size) return;
    // Resetting first sends every name back to -1 before the new lookups.
    names = named_scripts{};
    names.resolved_for = key;
    names.resolved_size = size;
    names.intro[0] = GPL_find_word_value("SCRIPTS", "MENU_INTRO_KES_OR_CAT");
    names.intro[1] = GPL_find_word_value("SCRIPTS", "MENU_INTRO_KES_OR_CAT_DRAG");
    names.intro[2] = GPL_find_word_value("SCRIPTS", "MENU_INTRO_VORTIMEX_ARTWORKS_LOGO");
    names.tunnel_light = GPL_find_word_value("SCRIPTS", "MAIN_MENU_TUNNEL_LIGHT");
    names.tunnel_starfield = GPL_find_word_value("SCRIPTS", "MENU_TUNNEL_STARFIELD");
    names.logo_section = GPL_find_word_value("SCRIPTS", "MAIN_MENU_LOGO_SECTION");
    names.main_game_controller = GPL_find_word_value("SCRIPTS", "MAIN_GAME_CONTROLLER");
    names.permanent_menu_bit = GPL_find_word_value("CONSTANT", "ENT_TYPE_PERMANENT_MENU_ENTITY");
    int menu_window = GPL_find_word_value("CONSTANT", "MENU_WINDOW");
    names.menu_window = menu_window < 0 ? 0 : menu_window;
    names.menu_identity_flag = GPL_find_word_value("FLAG", "MENU_ENTITY_IDENTITY_FLAG");
}

// False when none of the three intro scripts exists, letting the draw walk skip the artifact check
// entirely.
bool any_intro_script() { return names.intro[0] >= 0 || names.intro[1] >= 0 || names.intro[2] >= 0; }

// ---------------------------------------------------------------- hot tunnel queue
struct tunnel_entry {
    int kind; // 1 plain, 2 corner-coloured
    // Renderer state at queue time, replayed by the flush so the quad draws as it would have
    // immediately.
    platform_renderer_state_snapshot state;
    platform_renderer_coloured_perspective_quad quad;
};
// The queue never holds more than this; queue_tunnel flushes when it is full.
constexpr int TUNNEL_QUEUE_SIZE = 256;
tunnel_entry output_tunnel_queue[TUNNEL_QUEUE_SIZE];
int output_tunnel_queue_count = 0;

// Each call captures the current renderer state with the quad, so entries may differ in texture,
// blend, transform or colour.
void queue_tunnel(int kind, const platform_renderer_coloured_perspective_quad &quad)
{
    // A full queue is drawn before the new entry goes in, keeping count within the array.
    if (output_tunnel_queue_count >= TUNNEL_QUEUE_SIZE) OUTPUT_flush_hot_tunnel_queue();
    tunnel_entry &entry = output_tunnel_queue[output_tunnel_queue_count++];
    entry.kind = kind;
    PLATFORM_RENDERER_capture_state_snapshot(&entry.state);
    entry.quad = quad;
    output_frame_profile_hot_tunnel_entity_count++;
}

// Two entries can share one batch call when kind, texture, blend and the six transform values
// match. Flat colour only matters for kind 1, because kind 2 quads carry their own corner colours.
bool same_run(const tunnel_entry &a, const tunnel_entry &b)
{
    if (a.kind != b.kind || a.state.bound_texture != b.state.bound_texture ||
        a.state.blend_enabled != b.state.blend_enabled || a.state.blend_mode != b.state.blend_mode)
        return false;
    if (a.state.tx_a != b.state.tx_a || a.state.tx_b != b.state.tx_b || a.state.tx_c != b.state.tx_c ||
        a.state.tx_d != b.state.tx_d || a.state.tx_x != b.state.tx_x || a.state.tx_y != b.state.tx_y)
        return false;
    if (a.kind == 1 && (a.state.colour_r != b.state.colour_r || a.state.colour_g != b.state.colour_g ||
                        a.state.colour_b != b.state.colour_b || a.state.colour_a != b.state.colour_a))
        return false;
    return true;
}

// ---------------------------------------------------------------- per-window walk state
struct walk_state {
    // previous_flags and previous_texture hold what was last applied, so unchanged state is not
    // sent again.
    int window;
    const window_record *w;
    int previous_flags;
    uint32_t previous_texture;
    // Screen position of the window's top-left corner in bottom-up coordinates, also passed to the
    // window-sprite draws.
    float origin_x, origin_y;
    bool main_controller_checked, main_controller_running;
};

// Scans the entity table at most once per window walk and caches the answer in the walk state.
bool main_game_controller_running(walk_state &s)
{
    if (!s.main_controller_checked) {
        s.main_controller_checked = true;
        s.main_controller_running = false;
        // The loop condition also stops at once when no main game controller script is known.
        for (int e = 0; e < MAX_ENTITIES && names.main_game_controller >= 0; e++) {
            if (entity[e][ev::alive] >= 1 && entity[e][ev::script] == names.main_game_controller) {
                s.main_controller_running = true;
                break;
            }
        }
    }
    return s.main_controller_running;
}

// Only entities running one of the intro scripts can be skipped. Such an entity is skipped when it
// has the permanent-menu type bit and the identity flag names no entity with alive above 1, or
// when it sits in the menu window while the main game controller runs.
bool skip_menu_artifact(walk_state &s, const int32_t *v, int e)
{
    if (!OUTPUT_is_menu_intro_artifact_script(v[ev::script])) return false;
    bool skip = false;
    // The bit number must lie in 0..31 for the shift to be defined on a 32-bit mask.
    if (names.permanent_menu_bit >= 0 && names.permanent_menu_bit < 32 &&
        (v[ev::type_flags] & (1 << names.permanent_menu_bit))) {
        // An identity flag outside the flag array counts as no holder, which leads to a skip.
        int holder = (names.menu_identity_flag >= 0 && names.menu_identity_flag < flag_count)
                         ? flag_array[names.menu_identity_flag]
                         : -1;
        if (holder < 0 || holder > 4095 || entity[holder][ev::alive] <= 1) skip = true;
    }
    if (!skip && v[ev::window] == names.menu_window && main_game_controller_running(s)) skip = true;
    // Skip reports stop after 200.
    if (skip && menu_skip_reports < 200) {
        menu_skip_reports++;
        fprintf(stderr,
                "[MENU-ARTIFACT-SKIP %d] frame=%d ent=%d script=%d(%s) window=%d type=0x%x draw=%d flags=0x%x "
                "pos=(%d,%d)\n",
                menu_skip_reports, frames_so_far, e, v[ev::script], GPL_get_entry_name("SCRIPTS", v[ev::script]),
                v[ev::window], (unsigned)v[ev::type_flags], v[ev::draw_mode], (unsigned)v[ev::draw_flags], v[ev::x],
                v[ev::y]);
    }
    return skip;
}

// Blend is enabled only on a bit newly set compared with the previous entity, and disabled only
// when every blend bit clears. A new texture re-applies filter and mask even when the flags are
// unchanged.
void apply_flag_state(walk_state &s, int flags, bool new_texture)
{
    // Same flags and same texture: all renderer state from the last entity still holds.
    if (flags == s.previous_flags && !new_texture) return;
    PLATFORM_RENDERER_set_texture_filter((flags & DRAW_FILTERED) != 0);
    const int blend_bits[3] = {DRAW_ADDITIVE, DRAW_MULTIPLY, DRAW_SUBTRACTIVE};
    for (int bit : blend_bits) {
        if ((flags & bit) && !(s.previous_flags & bit)) {
            PLATFORM_RENDERER_set_blend_enabled(true);
            if (bit == DRAW_ADDITIVE) PLATFORM_RENDERER_set_blend_mode_additive();
            else if (bit == DRAW_MULTIPLY) PLATFORM_RENDERER_set_blend_mode_multiply();
            else PLATFORM_RENDERER_set_blend_mode_subtractive();
        }
    }
    // Disabling happens only on a move from some blend to none; a change between two blend kinds
    // is handled by the loop above.
    const int any_blend = DRAW_ADDITIVE | DRAW_MULTIPLY | DRAW_SUBTRACTIVE;
    if (!(flags & any_blend) && (s.previous_flags & any_blend)) PLATFORM_RENDERER_set_blend_enabled(false);
    PLATFORM_RENDERER_set_texture_masked((flags & DRAW_MASKED) != 0);
}

// Tint channels are fixed point over 256: a tint of 128 gives 0.5 and 256 gives 1.0. Without
// DRAW_TINTED or DRAW_ALPHA the colour is plain white.
void apply_colour(const int32_t *v, int flags, int alpha, bool uses_bitmap)
{
    if (!(flags & (DRAW_TINTED | DRAW_ALPHA))) {
        PLATFORM_RENDERER_set_colour4f(1, 1, 1, 1);
        return;
    }
    float r = v[ev::tint_red] / 256.0f, g = v[ev::tint_green] / 256.0f, b = v[ev::tint_blue] / 256.0f;
    if (!(flags & DRAW_ALPHA)) {
        PLATFORM_RENDERER_set_colour4f(r, g, b, 1);
        return;
    }
    // Alpha alone on a bitmap with an all-zero tint would draw black, so the tint turns white and
    // only the alpha applies.
    if (v[ev::tint_red] == 0 && v[ev::tint_green] == 0 && v[ev::tint_blue] == 0 && uses_bitmap &&
        !(flags & DRAW_TINTED)) {
        r = g = b = 1;
    }
    PLATFORM_RENDERER_set_colour4f(r, g, b, alpha / 256.0f);
}

// ---------------------------------------------------------------- sprites (mode 20)
void draw_sprite(walk_state &s, int e, const int32_t *v, int flags, int alpha)
{
    // The frame supplies texture coordinates, size and pivot; a missing frame draws nothing.
    int bitmap = v[ev::sprite];
    const sprite_struct *f = OUTPUT_sprite(bitmap, v[ev::frame]);
    if (!f) return;
    const bitmap_struct &bmp = sdl_bmps[(size_t)bitmap];
    float u0 = f->u0, v0 = f->v0, u1 = f->u1, v1 = f->v1;
    // Blends texture coordinates toward the target frame by a fraction over 10000: an
    // interpolation_u of 5000 moves u0 and u1 halfway to the target's; a missing target frame
    // leaves them unchanged.
    if (flags & DRAW_INTERPOLATED) {
        const sprite_struct *target = OUTPUT_sprite(bitmap, v[var::target_frame]);
        if (!target) target = f;
        float au = v[var::interpolation_u] / 10000.0f, av = v[var::interpolation_v] / 10000.0f;
        u0 += (target->u0 - u0) * au;
        u1 += (target->u1 - u1) * au;
        v0 += (target->v0 - v0) * av;
        v1 += (target->v1 - v1) * av;
    }
    float pivot_x = (float)f->pivot_x, pivot_y = (float)f->pivot_y;
    if (flags & DRAW_PIVOT_OVERRIDE) {
        pivot_x = (float)v[ev::pivot_x];
        pivot_y = (float)v[ev::pivot_y];
    }
    // Quad edges relative to the pivot, with y up: top is +pivot_y, bottom is pivot_y minus
    // height.
    float left = -pivot_x, right = f->width - pivot_x, top = pivot_y, bottom = pivot_y - f->height;
    // Crops shrink the quad inwards and move the texture coordinates by the same pixels over the
    // bitmap size; on a 256-wide bitmap a crop_left of 16 moves left by 16 and u0 by 0.0625.
    if (flags & DRAW_CROPPED) {
        float l = (float)v[var::crop_left], r = (float)v[var::crop_right], t = (float)v[var::crop_top],
              b = (float)v[var::crop_bottom];
        left += l;
        right -= r;
        top -= t;
        bottom += b;
        float W = (float)bmp.width, H = (float)bmp.height;
        u0 += l / W;
        u1 -= r / W;
        v0 -= t / H;
        v1 += b / H;
    }
    const window_record &w = *s.w;
    // World to window space, y flipped: with map_x 100 and entity x 130, tx is 30; an entity 20
    // below map_y gets ty -20.
    float tx = (float)((double)v[ev::x] - w.map_x), ty = (float)((double)w.map_y - v[ev::y]);
    // No special bits: one translated quad, no flips and no transform.
    if (!(flags & NOT_PLAIN_BITS)) {
        PLATFORM_RENDERER_draw_bound_textured_quad_translated(tx, ty, left, right, top, bottom, u0, v0, u1, v1);
        return;
    }
    if (flags & DRAW_FLIP_U) std::swap(u0, u1);
    if (flags & DRAW_FLIP_V) std::swap(v0, v1);
    // Transform path: translate, optional second scale, rotate, scale and second rotate are
    // applied to the renderer transform in that order. Rotation is in hundredths of a degree and
    // negated; scales are over 10000.
    if (flags & SPECIAL_BITS) {
        platform_renderer_state_snapshot saved;
        PLATFORM_RENDERER_capture_state_snapshot(&saved);
        // The six transform values are saved here and written back at the end, so the next entity
        // starts from the window transform.
        float sa = platform_renderer_tx_a, sb = platform_renderer_tx_b, sc = platform_renderer_tx_c,
              sd = platform_renderer_tx_d, sx = platform_renderer_tx_x, sy = platform_renderer_tx_y;
        PLATFORM_RENDERER_translatef(tx, ty, 0);
        if (flags & DRAW_SCALED_2)
            PLATFORM_RENDERER_scalef(v[var::second_scale_x] / 10000.0f, v[var::second_scale_y] / 10000.0f, 1);
        if (flags & DRAW_ROTATED) PLATFORM_RENDERER_rotatef(-v[ev::rotation] / 100.0f, 0, 0, 1);
        if (flags & DRAW_SCALED) PLATFORM_RENDERER_scalef(v[ev::scale_x] / 10000.0f, v[ev::scale_y] / 10000.0f, 1);
        if (flags & DRAW_ROTATED_2) PLATFORM_RENDERER_rotatef(-v[var::second_rotation] / 100.0f, 0, 0, 1);
        const arbitrary_quad &q = arbitrary_quads[e];
        const arbitrary_vertex_colour &c = arbitrary_vertex_colours[e];
        // Only perspective quads of the two tunnel scripts are queued; every other shape here
        // draws at once.
        bool tunnel = v[ev::script] >= 0 &&
                      (v[ev::script] == names.tunnel_light || v[ev::script] == names.tunnel_starfield);
        bool corner_colours = flags & DRAW_CORNER_COLOURS, free_quad = flags & DRAW_FREE_QUAD,
             perspective = flags & DRAW_PERSPECTIVE;
        if (perspective && !free_quad) {
            // Free quad corners: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right.
            platform_renderer_coloured_perspective_quad pq{};
            // The corner order 0, 2, 3, 1 walks top-left, bottom-left, bottom-right, top-right;
            // the last value is the ratio of lengths 0 and 2, or 1 when length 2 is zero, which
            // avoids a division by zero.
            pq.quad = {(float)q.x[0], (float)q.y[0], (float)q.x[2], (float)q.y[2], (float)q.x[3], (float)q.y[3],
                       (float)q.x[1], (float)q.y[1], u0, v0, u1, v1, q.lengths[2] != 0 ? q.lengths[0] / q.lengths[2] : 1};
            const int order[4] = {0, 2, 3, 1};
            for (int i = 0; i < 4; i++) {
                pq.colours[i][0] = c.red[order[i]];
                pq.colours[i][1] = c.green[order[i]];
                pq.colours[i][2] = c.blue[order[i]];
                pq.colours[i][3] = c.alpha[order[i]];
            }
            // Queued entries keep their kind, so the flush picks the coloured or plain batch call.
            if (tunnel) queue_tunnel(corner_colours ? 2 : 1, pq);
            else if (corner_colours) PLATFORM_RENDERER_draw_bound_coloured_perspective_textured_quad(pq);
            else PLATFORM_RENDERER_draw_bound_perspective_textured_quad(pq.quad);
        } else if (corner_colours) {
            // Corners handed over as top-left, bottom-left, bottom-right, top-right.
            float xs[4], ys[4];
            // A free quad takes its corners from the entity's quad; otherwise the pivot-relative
            // box edges are used.
            if (free_quad) {
                const int order[4] = {0, 2, 3, 1};
                for (int i = 0; i < 4; i++) {
                    xs[i] = (float)q.x[order[i]];
                    ys[i] = (float)q.y[order[i]];
                }
            } else {
                const float bx[4] = {left, left, right, right}, by[4] = {top, bottom, bottom, top};
                for (int i = 0; i < 4; i++) {
                    xs[i] = bx[i];
                    ys[i] = by[i];
                }
            }
            const int order[4] = {0, 2, 3, 1};
            // Texture coordinates follow the same corner order: u0 on the left side, v0 on the top
            // side.
            float us[4] = {u0, u0, u1, u1}, vs[4] = {v0, v1, v1, v0}, rs[4], gs[4], bs[4], as[4];
            for (int i = 0; i < 4; i++) {
                rs[i] = c.red[order[i]];
                gs[i] = c.green[order[i]];
                bs[i] = c.blue[order[i]];
                as[i] = c.alpha[order[i]];
            }
            PLATFORM_RENDERER_draw_bound_coloured_textured_quad_array(xs, ys, us, vs, rs, gs, bs, as);
        } else if (free_quad) {
            PLATFORM_RENDERER_draw_bound_textured_quad_custom((float)q.x[0], (float)q.y[0], (float)q.x[2],
                                                              (float)q.y[2], (float)q.x[3], (float)q.y[3],
                                                              (float)q.x[1], (float)q.y[1], u0, v0, u1, v1);
        } else if (flags & DRAW_QUARTER_TURN) {
            // From the top-right corner: the frame's top row runs down the right edge.
            PLATFORM_RENDERER_draw_bound_textured_quad_custom(right, top, left, top, left, bottom, right, bottom, u0,
                                                              v0, u1, v1);
        } else {
            PLATFORM_RENDERER_draw_bound_textured_quad_custom(left, top, left, bottom, right, bottom, right, top, u0,
                                                              v0, u1, v1);
        }
        // Writing back the saved values undoes everything the translate, scale and rotate calls
        // above did.
        platform_renderer_tx_a = sa;
        platform_renderer_tx_b = sb;
        platform_renderer_tx_c = sc;
        platform_renderer_tx_d = sd;
        platform_renderer_tx_x = sx;
        platform_renderer_tx_y = sy;
        (void)saved;
        return;
    }
    // The window sprite: turned and scaled by the back end itself.
    int r = 255, g = 255, b = 255, a = 255;
    // DRAW_ALPHA below overrides these tint values with the same ones and then applies the
    // black-to-white rule of apply_colour.
    if (flags & DRAW_TINTED) {
        r = v[ev::tint_red];
        g = v[ev::tint_green];
        b = v[ev::tint_blue];
    }
    if (flags & DRAW_ALPHA) {
        r = v[ev::tint_red];
        g = v[ev::tint_green];
        b = v[ev::tint_blue];
        if (r == 0 && g == 0 && b == 0 && !(flags & DRAW_TINTED)) r = g = b = 255;
        a = alpha;
    }
    // Scale stays 1 and angle 0 unless their flags are set; the two rotations add.
    float scale_x = 1, scale_y = 1, angle = 0;
    if (flags & DRAW_SCALED) {
        scale_x = v[ev::scale_x] / 10000.0f;
        scale_y = v[ev::scale_y] / 10000.0f;
    }
    if (flags & DRAW_ROTATED) angle = -v[ev::rotation] / 100.0f;
    if (flags & DRAW_ROTATED_2) angle -= v[var::second_rotation] / 100.0f;
    // Unlike the quad paths, y is passed without flipping; the window origin and zoom are handed
    // to the back end with it.
    float ex = (float)((double)v[ev::x] - w.map_x), ey = (float)((double)v[ev::y] - w.map_y);
    // A frame whose u1 runs past 1 wraps around the texture and is drawn in two pieces split where
    // u reaches 1. With u0 0.75, u1 1.25, left -16 and right 16, split is 0: the first piece maps
    // u 0.75 to 1 onto -16..0, the second u 0 to 0.25 onto 0..16.
    if (u1 > 1.0f && u1 != u0) {
        float split = left + (right - left) * (1.0f - u0) / (u1 - u0);
        PLATFORM_RENDERER_draw_sdl_window_sprite(bmp.texture, r, g, b, a, ex, ey, left, split, top, bottom, u0, v0,
                                                 1.0f, v1, s.origin_x, s.origin_y, w.current_zoom_x, w.current_zoom_y,
                                                 scale_x, scale_y, angle, false, false);
        PLATFORM_RENDERER_draw_sdl_window_sprite(bmp.texture, r, g, b, a, ex, ey, split, right, top, bottom, 0.0f, v0,
                                                 u1 - 1.0f, v1, s.origin_x, s.origin_y, w.current_zoom_x,
                                                 w.current_zoom_y, scale_x, scale_y, angle, false, false);
        return;
    }
    PLATFORM_RENDERER_draw_sdl_window_sprite(bmp.texture, r, g, b, a, ex, ey, left, right, top, bottom, u0, v0, u1,
                                             v1, s.origin_x, s.origin_y, w.current_zoom_x, w.current_zoom_y, scale_x,
                                             scale_y, angle, false, false);
}

// ---------------------------------------------------------------- tilemaps (modes 1 and 2)
int floor_div(int64_t a, int b) { return (int)(a >= 0 ? a / b : -((-a + b - 1) / b)); }
// Floor division and a remainder in 0..b-1 for negative scrolls too: floor_div(-1, 16) is -1 and
// positive_mod(-1, 16) is 15.
int positive_mod(int64_t a, int b) { return (int)(((a % b) + b) % b); }

// One row of tiles from column first (clamped at 0) to end, the column of
// the first drawn tile at x0, the row's top at y_top (bottom-up).
void draw_tile_row(const TILEMAPS_layer_view &view, int row, int first_column, int end_column, float x0, float y_top,
                   const sprite_struct &base)
{
    // Frame 0 of the tile bitmap, passed as base, gives every tile its quad extents; only the
    // texture coordinates vary per tile.
    const int size = view.tile_size;
    int frames = OUTPUT_bitmap_frames(view.tile_bitmap);
    // Columns left of the map are not drawn; their screen positions still count from first_column
    // in the x computation.
    int start = first_column < 0 ? 0 : first_column;
    if (end_column > view.width) end_column = view.width;
    const int16_t *tiles = view.tiles + (size_t)row * (size_t)view.width;
    const int16_t *skips = view.skip_counts ? view.skip_counts + (size_t)row * (size_t)view.width : nullptr;
    float left = (float)-base.pivot_x, right = (float)(base.width - base.pivot_x), top = (float)base.pivot_y,
          bottom = (float)(base.pivot_y - base.height);
    for (int column = start; column < end_column; column++) {
        int tile = tiles[column];
        // Tile 0 is empty. A skip count jumps past the rest of the empty run, and the loop's own
        // increment moves one further.
        if (tile == 0) {
            if (skips && skips[column] > 0) column += skips[column]; // the whole empty run at once
            continue;
        }
        const sprite_struct *f = OUTPUT_sprite(view.tile_bitmap, tile);
        // Tiles with no frame, or numbered past the bitmap's frames, are left out.
        if (!f || tile >= frames) continue;
        // With first_column -1 and x0 -15 (a scroll of -1 on 16-pixel tiles), column 0 lands at x
        // 1.
        float x = x0 + (float)(column - first_column) * size;
        PLATFORM_RENDERER_draw_bound_textured_quad_translated(x, y_top, left, right, top, bottom, f->u0, f->v0, f->u1,
                                                              f->v1);
    }
}

// Frame 0 must exist, since the tilemap draws dereference it without checking.
bool usable_view(const TILEMAPS_layer_view &view)
{
    return view.tiles && view.width > 0 && view.height > 0 && view.tile_size > 0 &&
           OUTPUT_sprite(view.tile_bitmap, 0) != nullptr;
}

void draw_tilemap_layer(const walk_state &s, const int32_t *v, const TILEMAPS_layer_view &view)
{
    const window_record &w = *s.w;
    const int size = view.tile_size;
    const sprite_struct &base = *OUTPUT_sprite(view.tile_bitmap, 0);
    // Scroll splits into whole tiles and pixel remainder; the remainder shifts the grid left and
    // up.
    int first_column = floor_div(v[var::tilemap_scroll_x], size), first_row = floor_div(v[var::tilemap_scroll_y], size);
    int x_offset = positive_mod(v[var::tilemap_scroll_x], size), y_offset = positive_mod(v[var::tilemap_scroll_y], size);
    // One column more than fits whole, for the partly visible tile: a 320-wide window with
    // 16-pixel tiles covers 21 columns, clipped to the map's width.
    int end_column = (int)std::min<int64_t>((int64_t)first_column + w.width / size + 1, view.width);
    int end_row = (int)std::min<int64_t>((int64_t)first_row + w.height / size + 1, view.height);
    for (int row = first_row < 0 ? 0 : first_row; row < end_row; row++) {
        // Rows run downwards in bottom-up space, each size pixels below the previous.
        float y_top = (float)y_offset - (float)(row - first_row) * size;
        draw_tile_row(view, row, first_column, end_column, (float)-x_offset, y_top, base);
    }
}

void draw_tilemap_row(const walk_state &s, const int32_t *v, const TILEMAPS_layer_view &view)
{
    const window_record &w = *s.w;
    const int size = view.tile_size;
    const sprite_struct &base = *OUTPUT_sprite(view.tile_bitmap, 0);
    // A single map row chosen by the entity's y and drawn at the entity's height, scrolled
    // horizontally with the window.
    int row = floor_div(v[ev::y], size);
    float shift = 0;
    // Above the map, row 0 is drawn lower by the distance cut off: a y of -20 on 16-pixel tiles
    // gives floor_div -2, so the row moves down by 32.
    if (row < 0) {
        shift = (float)-row * size;
        row = 0;
    }
    // Below the last row nothing is drawn.
    if (row >= view.height) return;
    int first_column = floor_div(w.map_x, size), x_offset = positive_mod(w.map_x, size);
    int end_column = (int)std::min<int64_t>((int64_t)first_column + w.width / size + 1, view.width);
    float y_top = (float)((double)w.map_y - v[ev::y]) - shift;
    draw_tile_row(view, row, first_column, end_column, (float)-x_offset, y_top, base);
}

// ---------------------------------------------------------------- boxes (mode 4)
void draw_box(const walk_state &s, const int32_t *v, int flags)
{
    const window_record &w = *s.w;
    float sa = platform_renderer_tx_a, sb = platform_renderer_tx_b, sc = platform_renderer_tx_c,
          sd = platform_renderer_tx_d, sx = platform_renderer_tx_x, sy = platform_renderer_tx_y;
    // Draws the collision extents as a solid quad, rotated and scaled about the entity position
    // like a sprite; the transform is restored afterwards.
    PLATFORM_RENDERER_translatef((float)((double)v[ev::x] - w.map_x), (float)((double)w.map_y - v[ev::y]), 0);
    if (flags & DRAW_ROTATED) PLATFORM_RENDERER_rotatef(-v[ev::rotation] / 100.0f, 0, 0, 1);
    float k_x = 1, k_y = 1;
    if (flags & DRAW_SCALED) {
        k_x = v[ev::scale_x] / 10000.0f;
        k_y = v[ev::scale_y] / 10000.0f;
    }
    PLATFORM_RENDERER_draw_bound_solid_quad(-v[var::collision_left] * k_x, v[var::collision_right] * k_x,
                                            v[var::collision_top] * k_y, -v[var::collision_bottom] * k_y);
    platform_renderer_tx_a = sa;
    platform_renderer_tx_b = sb;
    platform_renderer_tx_c = sc;
    platform_renderer_tx_d = sd;
    platform_renderer_tx_x = sx;
    platform_renderer_tx_y = sy;
}

void draw_starfield(const walk_state &s, const int32_t *v, int mode)
{
    const window_record &w = *s.w;
    float sx = platform_renderer_tx_x, sy = platform_renderer_tx_y;
    // Clip mode 0 draws the starfield relative to the entity; any other mode draws it in window
    // space as is.
    if (v[ev::window_clip_mode] == 0) {
        PLATFORM_RENDERER_translatef((float)((double)v[ev::x] - w.map_x), (float)((double)w.map_y - v[ev::y]), 0);
    }
    int id = v[ev::starfield_id];
    if (mode == DRAW_MODE_STARFIELD_POINTS) OUTPUT_draw_starfield(id);
    else if (mode == DRAW_MODE_STARFIELD_LINES) OUTPUT_draw_starfield_lines(id);
    else if (mode == DRAW_MODE_STARFIELD_COLOURED_POINTS) OUTPUT_draw_starfield_colour(id);
    else OUTPUT_draw_starfield_colour_lines(id);
    // Only the translation is saved and written back, as translation is the only transform call
    // here.
    platform_renderer_tx_x = sx;
    platform_renderer_tx_y = sy;
}

// Marks every depth bucket empty, so no entity is listed for this window until the lists are
// rebuilt.
void clear_queues(window_record &w)
{
    for (int q = 0; q < w.z_bucket_count; q++) w.z_heads[(size_t)q] = w.z_tails[(size_t)q] = -1;
}

void scissor_window(const window_record &w)
{
    // Window rectangle in bottom-up screen pixels: the bottom edge is the screen height minus the
    // window's top offset and zoomed height.
    PLATFORM_RENDERER_set_window_scissor(w.screen_x + w.zoom_offset_x,
                                         (float)virtual_screen_height - (w.screen_y + w.zoom_offset_y + w.zoomed_height),
                                         w.zoomed_width, w.zoomed_height, 1, 1, window_scale_multiplier);
}
} // namespace

// ---------------------------------------------------------------- the window

bool OUTPUT_window_queue_step(int window, int queue, int &e, int &steps)
{
    // Advances e along the bucket's list, returning false when the walk must stop: an invalid
    // entity, a self-loop, or more steps than there are entities, which can only happen on a
    // cycle.
    if (!SCRIPTING_valid_entity(e)) return false;
    int next = entity[e][ev::window_queue_next];
    if (next == e) {
        queue_report("self-loop", window, queue, e);
        return false;
    }
    // A list longer than MAX_ENTITIES must revisit some entity, so it is reported as a cycle.
    if (++steps > MAX_ENTITIES) {
        queue_report("y-list cycle", window, queue, e);
        return false;
    }
    e = next;
    return SCRIPTING_valid_entity(e);
}

int OUTPUT_draw_window_contents(int window, bool)
{
    // Returns the number of entities visited; an invalid window draws nothing and returns 0.
    if (!SCRIPTING_valid_window(window)) return 0;
    window_record &w = window_details[(size_t)window];
    resolve_names();
    // With tracing on, window 0's geometry prints once every 60 calls.
    if (geometry_trace_on() && window == 0 && (geometry_trace_calls++ % 60) == 0) {
        fprintf(stderr,
                "[SDL2-WGEOM] frame=%u win=%d scr=(%.2f,%.2f %dx%d) world=(%d,%d) scale=(%.4f,%.4f) scaled=(%.2f,%.2f) "
                "xform=(%.4f,%.4f) buffered=(%d,%d)-(%d,%d)\n",
                (unsigned)frames_so_far, window, w.screen_x, w.screen_y, w.width, w.height, w.map_x, w.map_y,
                w.current_zoom_x, w.current_zoom_y, w.zoomed_width, w.zoomed_height, w.screen_x + w.zoom_offset_x,
                virtual_screen_height - (w.screen_y + w.zoom_offset_y), w.view_left, w.view_top, w.view_right,
                w.view_bottom);
    }
    scissor_window(w);
    PLATFORM_RENDERER_set_colour4f(1, 1, 1, 1);
    int visited = 0;
    // Blank frames draw nothing but still empty the buckets, counting down one per call.
    if (w.blank_frames > 0) {
        clear_queues(w);
        w.blank_frames--;
        PLATFORM_RENDERER_finish_textured_window_draw();
        return 0;
    }
    // Fresh walk state per call: no texture or flags count as applied yet, so the first entity
    // sets everything.
    walk_state s{};
    s.window = window;
    s.w = &w;
    s.previous_flags = 0;
    s.previous_texture = 0;
    s.origin_x = w.screen_x + w.zoom_offset_x;
    s.origin_y = (float)virtual_screen_height - (w.screen_y + w.zoom_offset_y);
    bool intro_scripts = any_intro_script();
    for (int queue = 0; queue < w.z_bucket_count; queue++) {
        // The window transform is reset for each bucket, undoing anything a draw left behind.
        PLATFORM_RENDERER_set_window_transform(s.origin_x, s.origin_y, w.current_zoom_x, w.current_zoom_y);
        int e = w.z_heads[(size_t)queue];
        int steps = 0;
        while (SCRIPTING_valid_entity(e)) {
            visited++;
            const int32_t *v = entity[e];
            int mode = v[ev::draw_mode];
            int flags = v[ev::draw_flags];
            bool skip = intro_scripts && skip_menu_artifact(s, v, e);
            // Matches the cases draw_sprite queues; other tunnel-script draws are not held back.
            bool tunnel = mode == DRAW_MODE_SPRITE && (flags & DRAW_PERSPECTIVE) && v[ev::script] >= 0 &&
                          (v[ev::script] == names.tunnel_light || v[ev::script] == names.tunnel_starfield);
            // Queued tunnel quads must reach the screen before this entity, or they would land on
            // top of it and break depth order.
            if (!tunnel && output_tunnel_queue_count > 0) OUTPUT_flush_hot_tunnel_queue();
            int alpha = v[ev::alpha];
            // A logo-section entity takes its alpha from its parent while the parent is alive.
            if (names.logo_section >= 0 && v[ev::script] == names.logo_section && SCRIPTING_valid_entity(v[ev::parent]) &&
                entity[v[ev::parent]][ev::alive] > 0) {
                alpha = entity[v[ev::parent]][ev::alpha];
            }
            TILEMAPS_layer_view view;
            // These modes need a valid bitmap; an entity whose bitmap or tilemap view is unusable
            // is skipped.
            bool uses_bitmap = mode == DRAW_MODE_SPRITE || mode == DRAW_MODE_TILEMAP_LAYER || mode == DRAW_MODE_TILEMAP_ROW;
            int bitmap = -1;
            if (!skip && uses_bitmap) {
                if (mode == DRAW_MODE_SPRITE) bitmap = v[ev::sprite];
                else if (layer_view_source(v[var::tilemap_number], v[var::tilemap_layer], view) && usable_view(view))
                    bitmap = view.tile_bitmap;
                // A sprite's bitmap is checked here; a tilemap with no usable view keeps bitmap -1
                // and fails this check.
                if (!OUTPUT_valid_bitmap(bitmap)) skip = true;
            }
            if (!skip) {
                bool new_texture = false;
                if (uses_bitmap) {
                    uint32_t texture = sdl_bmps[(size_t)bitmap].texture;
                    // The texture is bound only when it differs from the last one, and new_texture
                    // tells apply_flag_state to reapply filter and mask.
                    if (texture != s.previous_texture) {
                        PLATFORM_RENDERER_bind_texture(texture);
                        s.previous_texture = texture;
                        new_texture = true;
                    }
                }
                apply_flag_state(s, flags, new_texture);
                // Recorded even for modes that draw nothing, since apply_flag_state compares
                // against the last applied flags.
                s.previous_flags = flags;
                apply_colour(v, flags, alpha, uses_bitmap);
                switch (mode) {
                case DRAW_MODE_NOTHING: break;
                case DRAW_MODE_TILEMAP_LAYER: draw_tilemap_layer(s, v, view); break;
                case DRAW_MODE_TILEMAP_ROW: draw_tilemap_row(s, v, view); break;
                case DRAW_MODE_BOX: draw_box(s, v, flags); break;
                case DRAW_MODE_STARFIELD_POINTS:
                case DRAW_MODE_STARFIELD_LINES:
                case DRAW_MODE_STARFIELD_COLOURED_POINTS:
                case DRAW_MODE_STARFIELD_COLOURED_LINES: draw_starfield(s, v, mode); break;
                case DRAW_MODE_SPRITE: draw_sprite(s, e, v, flags, alpha); break;
                default:
                    if (queue_trace_on()) {
                        fprintf(stderr,
                                "[OUTPUT] unknown draw mode: entity=%d mode=%d script=%d window=%d draw_order=%d "
                                "alive=%d\n",
                                e, mode, v[ev::script], v[ev::window], v[ev::draw_order], v[ev::alive]);
                    }
                    break;
                }
            }
            // The walk advances even past skipped entities; a broken link ends this bucket's walk.
            if (!OUTPUT_window_queue_step(window, queue, e, steps)) break;
        }
        if (output_tunnel_queue_count > 0) OUTPUT_flush_hot_tunnel_queue();
        // The bucket is emptied after drawing, so it must be refilled before the next call.
        w.z_heads[(size_t)queue] = w.z_tails[(size_t)queue] = -1;
    }
    PLATFORM_RENDERER_finish_textured_window_draw();
    return visited;
}

void OUTPUT_flush_hot_tunnel_queue()
{
    // Draws queued quads in runs of consecutive entries for which same_run holds, each run with
    // one batch call under the first entry's state. Entries A, A, B, A make three batches, of 2, 1
    // and 1.
    if (output_tunnel_queue_count == 0) return;
    platform_renderer_state_snapshot saved;
    PLATFORM_RENDERER_capture_state_snapshot(&saved);
    // Static scratch space big enough for a full queue, since a run is never longer than the
    // queue.
    static platform_renderer_perspective_quad plain[TUNNEL_QUEUE_SIZE];
    static platform_renderer_coloured_perspective_quad coloured[TUNNEL_QUEUE_SIZE];
    int count = output_tunnel_queue_count;
    // The count is cleared before drawing, so nothing drawn here can add to this batch.
    output_tunnel_queue_count = 0;
    int first = 0;
    while (first < count) {
        int end = first + 1;
        while (end < count && same_run(output_tunnel_queue[first], output_tunnel_queue[end])) end++;
        PLATFORM_RENDERER_apply_state_snapshot(&output_tunnel_queue[first].state);
        int n = end - first;
        if (output_tunnel_queue[first].kind == 2) {
            for (int i = 0; i < n; i++) coloured[i] = output_tunnel_queue[first + i].quad;
            PLATFORM_RENDERER_draw_bound_coloured_perspective_textured_quad_batch(coloured, n);
        } else {
            for (int i = 0; i < n; i++) plain[i] = output_tunnel_queue[first + i].quad.quad;
            PLATFORM_RENDERER_draw_bound_perspective_textured_quad_batch(plain, n);
        }
        first = end;
    }
    // The renderer state from before the flush is put back, so the caller's texture, blend and
    // transform carry on.
    PLATFORM_RENDERER_apply_state_snapshot(&saved);
}

bool OUTPUT_is_menu_intro_artifact_script(int script)
{
    // Names are resolved here too, since this may be called before any window draw.
    resolve_names();
    return script >= 0 && (script == names.intro[0] || script == names.intro[1] || script == names.intro[2]);
}

void OUTPUT_set_layer_view_source(OUTPUT_layer_view_source source)
{
    // A null source restores the default.
    layer_view_source = source ? source : TILEMAPS_get_layer_view;
}

// ---------------------------------------------------------------- collision view

void OUTPUT_draw_window_collision_contents(int window, bool show_boxes)
{
    // Draws collision outlines for every entity in the window's buckets, and like the main draw
    // empties the buckets as it goes.
    if (!SCRIPTING_valid_window(window)) return;
    window_record &w = window_details[(size_t)window];
    float left = w.screen_x + w.zoom_offset_x, top = (float)virtual_screen_height - (w.screen_y + w.zoom_offset_y);
    float scale_x = w.current_zoom_x, scale_y = w.current_zoom_y;
    // Non-finite positions or scales at or under 0.0001 are replaced, with position 0 or the
    // screen height and scale 1, so the outlines stay on screen.
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(scale_x) || !std::isfinite(scale_y) ||
        scale_x < 0.0001f || scale_y < 0.0001f) {
        float fixed_left = std::isfinite(left) ? left : 0, fixed_top = std::isfinite(top) ? top : (float)virtual_screen_height;
        float fixed_x = (std::isfinite(scale_x) && scale_x >= 0.0001f) ? scale_x : 1,
              fixed_y = (std::isfinite(scale_y) && scale_y >= 0.0001f) ? scale_y : 1;
        // At most 8 such reports.
        if (transform_reports < 8) {
            transform_reports++;
            fprintf(stderr,
                    "[OUTPUT-TRANSFORM] n=%u window=%d context=%s raw_left=%.3f raw_top=%.3f raw_scale=%.6f,%.6f "
                    "fixed_left=%.3f fixed_top=%.3f fixed_scale=%.6f,%.6f\n",
                    (unsigned)transform_reports, window, "collision", left, top, scale_x, scale_y, fixed_left,
                    fixed_top, fixed_x, fixed_y);
        }
        left = fixed_left;
        top = fixed_top;
        scale_x = fixed_x;
        scale_y = fixed_y;
    }
    scissor_window(w);
    PLATFORM_RENDERER_set_window_transform(left, top, scale_x, scale_y);
    if (!show_boxes) {
        // The collision bucket grid.
        const int grid = 1 << 6;
        PLATFORM_RENDERER_set_colour4f(0, 0, 1, 1);
        for (int x = -positive_mod(w.map_x, grid); x <= w.width; x += grid) PLATFORM_RENDERER_draw_line((float)x, 0, (float)x, (float)-w.height);
        for (int y = -positive_mod(w.map_y, grid); y <= w.height; y += grid) PLATFORM_RENDERER_draw_line(0, (float)-y, (float)w.width, (float)-y);
    }
    for (int queue = 0; queue < w.z_bucket_count; queue++) {
        int e = w.z_heads[(size_t)queue];
        int steps = 0;
        while (SCRIPTING_valid_entity(e)) {
            const int32_t *v = entity[e];
            float x = (float)((double)v[ev::x] - w.map_x), y = (float)((double)w.map_y - v[ev::y]);
            PLATFORM_RENDERER_set_colour4f(0, 1, 0, 1);
            if (show_boxes) {
                // Tile extents around the entity position, drawn as an outline.
                float xs[4] = {x - v[var::tile_left], x + v[var::tile_right], x + v[var::tile_right], x - v[var::tile_left]};
                float ys[4] = {y + v[var::tile_top], y + v[var::tile_top], y - v[var::tile_bottom], y - v[var::tile_bottom]};
                PLATFORM_RENDERER_draw_line_loop_array(xs, ys, 4);
            } else if (v[var::collision_shape] == 2) {
                float xs[8], ys[8];
                for (int i = 0; i < 8; i++) {
                    xs[i] = x + v[var::collision_radius] * cosf((float)M_PI * i / 4);
                    ys[i] = y + v[var::collision_radius] * sinf((float)M_PI * i / 4);
                }
                PLATFORM_RENDERER_draw_line_loop_array(xs, ys, 8);
            } else if (v[var::collision_shape] == 3 || v[var::collision_shape] == 4) {
                float bx[4] = {(float)-v[var::collision_left], (float)v[var::collision_right], (float)v[var::collision_right],
                               (float)-v[var::collision_left]};
                float by[4] = {(float)v[var::collision_top], (float)v[var::collision_top], (float)-v[var::collision_bottom],
                               (float)-v[var::collision_bottom]};
                // Shape 4 rotates its box by the entity's rotation, hundredths of a degree turned
                // to radians and negated; shape 3 stays axis-aligned.
                float angle = v[var::collision_shape] == 4 ? -v[ev::rotation] / 100.0f * 0.017453292f : 0;
                float xs[4], ys[4];
                for (int i = 0; i < 4; i++) {
                    xs[i] = x + bx[i] * cosf(angle) - by[i] * sinf(angle);
                    ys[i] = y + bx[i] * sinf(angle) + by[i] * cosf(angle);
                }
                PLATFORM_RENDERER_draw_line_loop_array(xs, ys, 4);
            }
            PLATFORM_RENDERER_set_colour4f(1, 1, 1, 1);
            // A white cross of 8 pixels marks each entity's position.
            PLATFORM_RENDERER_draw_line(x - 4, y, x + 4, y);
            PLATFORM_RENDERER_draw_line(x, y - 4, x, y + 4);
            if (!OUTPUT_window_queue_step(window, queue, e, steps)) break;
        }
        w.z_heads[(size_t)queue] = w.z_tails[(size_t)queue] = -1;
    }
    PLATFORM_RENDERER_finish_textured_window_draw();
}

// Walks every active window's buckets without drawing or clearing them; OUTPUT_window_queue_step
// reports any self-loop or cycle on the way.
void OUTPUT_list_all_window_contents()
{
    for (int window = 0; window < number_of_windows; window++) {
        const window_record &w = window_details[(size_t)window];
        if (!w.active) continue;
        for (int queue = 0; queue < w.z_bucket_count; queue++) {
            int e = w.z_heads[(size_t)queue];
            int steps = 0;
            while (SCRIPTING_valid_entity(e) && OUTPUT_window_queue_step(window, queue, e, steps)) {
            }
        }
    }
}
