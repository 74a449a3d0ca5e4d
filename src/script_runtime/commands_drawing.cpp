// Drawing-state commands of the running entity: the collision box from its
// frame, animation, its free-form quad and corner colours, sprite sizes, and
// the starfields an entity can show.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "geometry/math_stuff.h"
#include "presentation/graphics.h"
#include "presentation/output.h"
#include "presentation/particles.h"
#include "script_runtime/commands.h"

namespace {
// Index of the entity variable whose value is read as the frame for the collision box.
constexpr int COLLISION_FRAME = 73;

// A corner number from a script, or -1 with a message naming the line.
int quad_corner(const script_call &c, const char *command)
{
    // Only 0 to 3 pass. Any other value produces the message and -1, and every caller then returns
    // before touching the quad or its colours.
    int32_t corner = SCRIPTING_arg(c, 1);
    if (corner >= 0 && corner <= 3) return corner;
    OUTPUT_message_format("%s in script '%s' at line %d: corner %d does not exist (corners are 0 to 3); nothing was "
                          "changed.",
                          command, SCRIPTING_entity_script_name(c.self), c.line, corner);
    return -1;
}

} // namespace

// ---------------------------------------------------------------- collision box

void SCRIPTING_command_frame_to_collision_box(script_call &c, bool scaled)
{
    // A margin is read only from a two-argument call; otherwise it is 0.
    int32_t margin = SCRIPTING_arg_count(c) == 2 ? SCRIPTING_arg(c, 1) : 0;
    int32_t sprite = c.vars[ev::sprite], frame = c.vars[COLLISION_FRAME];
    // A negative sprite or frame has its own message; one beyond the loaded
    // images leaves the box as it was.
    if (sprite >= 0 && frame >= 0 && !OUTPUT_sprite(sprite, frame)) {
        OUTPUT_message_format("%s in script '%s' at line %d: sprite %d has no frame %d; the collision box was not "
                              "changed.",
                              scaled ? "FRAME_TO_COLLISION_BOX_SCALED" : "FRAME_TO_COLLISION_BOX",
                              SCRIPTING_entity_script_name(c.self), c.line, sprite, frame);
        return;
    }
    // The scaled variant stores the box with the entity's scale included; the other stores the
    // frame's own size. Both get the same margin.
    if (scaled) OUTPUT_store_frame_info_in_entity_collision_including_scale(c.self, margin);
    else OUTPUT_store_frame_info_in_entity_collision(c.self, margin);
}

// ---------------------------------------------------------------- animation

int SCRIPTING_select_animation_frame(int e, int mode, int32_t first, int32_t frames, int32_t ticks, int32_t time,
                                     int32_t pause)
{
    // For an invalid entity nothing is written, and the status still says the frame was shown.
    if (!SCRIPTING_valid_entity(e)) return ANIMATION_SHOWN;
    int32_t &frame = entity[e][ev::frame];
    // A mode outside 0 to 8 resets the frame to 0, not to first, and reports no error.
    if (mode < 0 || mode > 8) {
        frame = 0;
        return ANIMATION_SHOWN;
    }
    // Every mode but the plain random one counts ticks per frame.
    if (frames < 1 || (ticks < 1 && mode != 6)) {
        frame = first;
        return ANIMATION_NO_FRAMES_OR_TIME;
    }
    // 64-bit throughout: no product or remainder of 32-bit inputs overflows.
    const int64_t f = first, n = frames, T = ticks, t = time, P = pause < 0 ? 0 : pause;
    // The number of ticks in one full pass, and the ticks needed to reach the last frame. For
    // example, with 4 frames of 5 ticks, cycle is 20 and L is 15.
    const int64_t cycle = n * T, L = (n - 1) * T;
    int64_t result = f;
    switch (mode) {
    // A plain loop. With 4 frames of 5 ticks and time 47: 47 % 20 = 7, and 7 / 5 = 1, so frame
    // first+1 is shown.
    case 0: result = f + (t % cycle) / T; break;
    case 1: {
        // The pass is followed by P ticks on the last frame. With 4x5 ticks and P = 10, u runs
        // from 0 to 29, and u from 20 to 29 shows first+3.
        int64_t u = t % (cycle + P);
        result = u < cycle ? f + u / T : f + n - 1;
        break;
    }
    case 2: {
        // With one frame L is 0. Returning here also avoids the modulo by 2*L being zero.
        if (L == 0) {
            frame = first;
            return ANIMATION_ONE_FRAME_PING_PONG;
        }
        // Forward over L ticks, then back over L ticks. With 4x5: u = 14 gives first+2, u = 15
        // gives first+3, and u = 20 gives first+3-(5/5) = first+2.
        int64_t u = t % (2 * L);
        result = u < L ? f + u / T : f + n - 1 - (u - L) / T;
        break;
    }
    case 3: {
        if (2 * L + P == 0) {
            frame = first;
            return ANIMATION_ONE_FRAME_PING_PONG;
        }
        // The swing goes up and back, then the first frame is held for P ticks, from u = 2L to
        // 2L+P-1.
        int64_t u = t % (2 * L + P);
        if (u < L) result = f + u / T;
        else if (u < 2 * L) result = f + n - 1 - (u - L) / T;
        else result = f;
        break;
    }
    case 4:
    case 5: {
        if (2 * L + P == 0) {
            frame = first;
            return ANIMATION_ONE_FRAME_PING_PONG;
        }
        // Here the pause is at the top instead: the last frame is held from u = L to L+P-1, and
        // then the swing runs back down. Modes 4 and 5 behave the same.
        int64_t u = t % (2 * L + P);
        if (u < L) result = f + u / T;
        else if (u < L + P) result = f + n - 1;
        else result = f + n - 1 - (u - L - P) / T;
        break;
    }
    // A new random frame from first to first+n-1 on every call. Ticks are not used, which is why
    // mode 6 alone may have ticks below 1.
    case 6: result = MATH_rand(first, (int32_t)(f + n - 1)); break;
    case 7:
        // A new random frame is picked only on ticks that divide by T. With T = 5, time 10 picks
        // one, while time 11 returns early and keeps the current frame.
        if (t % T != 0) return ANIMATION_SHOWN;
        result = MATH_rand(first, (int32_t)(f + n - 1));
        break;
    case 8:
        // Time maps straight to a frame and is clamped outside one cycle. With 4x5, time 100 gives
        // first+19/5 = first+3, and time -100 gives first+(-19)/5 = first-3.
        if (std::llabs(t) < cycle) result = f + t / T;
        else if (t > 0) result = f + (cycle - 1) / T;
        else result = f + (1 - cycle) / T;
        break;
    }
    frame = (int32_t)result; // frame numbers far outside the int range wrap
    return ANIMATION_SHOWN;
}

void SCRIPTING_command_animate(script_call &c)
{
    int count = SCRIPTING_arg_count(c);
    // A pause is read from argument 7 only when the call has 8 or 9 arguments; otherwise it is 0.
    int32_t pause = (count == 8 || count == 9) ? SCRIPTING_arg(c, 7) : 0;
    int32_t mode = SCRIPTING_arg(c, 1), first = SCRIPTING_arg(c, 2), frames = SCRIPTING_arg(c, 3),
            ticks = SCRIPTING_arg(c, 4);
    int status = SCRIPTING_select_animation_frame(c.self, mode, first, frames, ticks, SCRIPTING_arg(c, 5), pause);
    // Both error statuses have already set the frame to first; here they only add a message.
    if (status == ANIMATION_NO_FRAMES_OR_TIME) {
        OUTPUT_message_format("ANIMATE in script '%s' at line %d: %d frames of %d ticks each cannot be animated; the "
                              "first frame (%d) is shown.",
                              SCRIPTING_entity_script_name(c.self), c.line, frames, ticks, first);
    } else if (status == ANIMATION_ONE_FRAME_PING_PONG) {
        OUTPUT_message_format("ANIMATE in script '%s' at line %d: a ping-pong of one frame without a pause has "
                              "nothing to swing between; the first frame (%d) is shown.",
                              SCRIPTING_entity_script_name(c.self), c.line, first);
    }
}

// ---------------------------------------------------------------- free-form quads

void SCRIPTING_command_set_quad_corner(script_call &c)
{
    int corner = quad_corner(c, "SET_QUAD_CORNER");
    if (corner < 0) return;
    // Corner positions are written directly. The edge lengths are not recomputed here.
    arbitrary_quads[c.self].x[corner] = SCRIPTING_arg(c, 2);
    arbitrary_quads[c.self].y[corner] = SCRIPTING_arg(c, 3);
}

void SCRIPTING_command_move_quad_corner(script_call &c)
{
    int corner = quad_corner(c, "MOVE_QUAD_CORNER");
    if (corner < 0) return;
    arbitrary_quad &q = arbitrary_quads[c.self];
    // Each coordinate is shifted by the script's offset through MATH_wrap_add.
    q.x[corner] = MATH_wrap_add(q.x[corner], SCRIPTING_arg(c, 2));
    q.y[corner] = MATH_wrap_add(q.y[corner], SCRIPTING_arg(c, 3));
}

// Lengths are stored only when this runs; neither corner command above updates them. As an
// example, corners 0=(0,0), 1=(10,0), 2=(0,10) and 3=(10,10) give four edges of length 10.
void SCRIPTING_calc_arb_line_lengths(int e)
{
    if (!SCRIPTING_valid_entity(e)) return;
    arbitrary_quad &q = arbitrary_quads[e];
    // Around the quad: top (0 to 1), right (1 to 3), bottom (3 to 2), left (2 to 0).
    const int from[4] = {0, 1, 3, 2}, to[4] = {1, 3, 2, 0};
    for (int edge = 0; edge < 4; edge++) {
        q.lengths[edge] = MATH_get_distance_float((float)q.x[from[edge]], (float)q.y[from[edge]], (float)q.x[to[edge]],
                                                  (float)q.y[to[edge]]);
    }
}

void SCRIPTING_command_set_quad_corner_colour(script_call &c)
{
    int corner = quad_corner(c, "SET_QUAD_CORNER_COLOUR");
    if (corner < 0) return;
    arbitrary_vertex_colour &colour = arbitrary_vertex_colours[c.self];
    // Each channel is divided by 255 into a float without clamping: 128 becomes about 0.502, and
    // 300 would become about 1.18.
    colour.red[corner] = SCRIPTING_arg(c, 2) / 255.0f;
    colour.green[corner] = SCRIPTING_arg(c, 3) / 255.0f;
    colour.blue[corner] = SCRIPTING_arg(c, 4) / 255.0f;
    colour.alpha[corner] = SCRIPTING_arg(c, 5) / 255.0f;
}

// ---------------------------------------------------------------- sprite sizes

// A sprite or frame that does not exist measures 0.
void SCRIPTING_command_sprite_size(script_call &c, bool height)
{
    int32_t sprite = SCRIPTING_arg(c, 4), frame = SCRIPTING_arg(c, 5);
    // The height flag chooses which measurement is stored in the variable of argument 1.
    SCRIPTING_store(c, 1, height ? OUTPUT_get_sprite_height(sprite, frame) : OUTPUT_get_sprite_width(sprite, frame));
}

// ---------------------------------------------------------------- starfields

void SCRIPTING_command_create_starfield(script_call &c)
{
    int32_t id = SCRIPTING_arg(c, 1), stars = SCRIPTING_arg(c, 2), kind = SCRIPTING_arg(c, 3);
    // Accelerations are read from arguments 8 and 9 only when there are 10 or more arguments;
    // otherwise both default to 10000.
    bool accelerations = SCRIPTING_arg_count(c) >= 10;
    int32_t accel_x = accelerations ? SCRIPTING_arg(c, 8) : 10000, accel_y = accelerations ? SCRIPTING_arg(c, 9) : 10000;
    // The two checks only print messages. The star count and kind are passed on here exactly as
    // given.
    if (stars < 0 || stars > STARFIELD_MAX_STARS) {
        OUTPUT_message_format("CREATE_STARFIELD in script '%s' at line %d: %d stars asked for; a starfield holds 0 to "
                              "%d, so it gets %d.",
                              SCRIPTING_entity_script_name(c.self), c.line, stars, STARFIELD_MAX_STARS,
                              std::clamp(stars, 0, STARFIELD_MAX_STARS));
    }
    if (kind != STARFIELD_PARALLEL && kind != STARFIELD_RADIAL) {
        OUTPUT_message_format("CREATE_STARFIELD in script '%s' at line %d: kind %d is neither STARFIELD_PARALLEL (1) "
                              "nor STARFIELD_RADIAL (2); its stars will stand still.",
                              SCRIPTING_entity_script_name(c.self), c.line, kind);
    }
    PARTICLES_create_starfield(id, stars, kind, SCRIPTING_arg(c, 4), SCRIPTING_arg(c, 5), SCRIPTING_arg(c, 6),
                               SCRIPTING_arg(c, 7), accel_x, accel_y);
    // The starfield is initialised right after it is created. RESET_STARFIELD makes the same call
    // by itself.
    PARTICLES_initialise_starfield(id);
}

void SCRIPTING_command_update_starfield(script_call &c)
{
    PARTICLES_update_starfield(SCRIPTING_arg(c, 1), SCRIPTING_arg(c, 2), SCRIPTING_arg(c, 3), SCRIPTING_arg(c, 4));
}

void SCRIPTING_command_starfield_colours(script_call &c)
{
    PARTICLES_setup_starfield_colours(SCRIPTING_arg(c, 1), SCRIPTING_arg(c, 2), SCRIPTING_arg(c, 3),
                                      SCRIPTING_arg(c, 4), SCRIPTING_arg(c, 5));
}

void SCRIPTING_command_reset_starfield(script_call &c) { PARTICLES_initialise_starfield(SCRIPTING_arg(c, 1)); }
void SCRIPTING_command_destroy_starfield(script_call &c) { PARTICLES_destroy_starfield(SCRIPTING_arg(c, 1)); }
void SCRIPTING_command_destroy_all_starfields(script_call &) { PARTICLES_destroy_all_starfields(); }
void SCRIPTING_command_star_colours(script_call &c) { PARTICLES_generate_star_colours(SCRIPTING_arg(c, 1)); }
