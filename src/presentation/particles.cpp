/*
 * Keeps a fixed table of starfields that scripts address by their own ids, and moves and draws the
 * stars of each. A field is used in a set order. PARTICLES_create_starfield claims the next slot
 * round robin and allocates zeroed stars. PARTICLES_initialise_starfield places them and gives
 * them speeds and ramp positions. PARTICLES_update_starfield moves them once per call. The
 * OUTPUT_draw_* functions hand them to the platform renderer as points or streaks. Colours are
 * optional: three key colours set by PARTICLES_setup_starfield_colours become 256-entry ramps only
 * when PARTICLES_generate_star_colours runs, and until then every ramp entry is white. Every
 * id-based call finds its slot by a linear scan over the slots in use.
 */
#include "presentation/particles.h"

#include <algorithm>
#include <cmath>

#include "geometry/math_stuff.h"
#include "presentation/platform_renderer.h"
#include "storage/message_sink.h"

// A slot counts as a live field only while in_use is set. A released slot keeps its colours and
// area, but no lookup can reach them.
starfield_record starfields[STARFIELD_SLOTS];
// Index of the slot the next create overwrites. It advances modulo STARFIELD_SLOTS, so the
// seventeenth field created replaces the first whether or not that field was destroyed.
int next_free_starfield = 0;

namespace {
// Whitens the three key colours and all 768 ramp entries. A coloured draw of a field whose ramp
// was never generated therefore shows every star white.
void white_colours(starfield_record &f)
{
    for (int c = 0; c < 3; c++) f.colour_a[c] = f.colour_b[c] = f.colour_c[c] = 1;
    std::fill(std::begin(f.ramp_red), std::end(f.ramp_red), 1.0f);
    std::fill(std::begin(f.ramp_green), std::end(f.ramp_green), 1.0f);
    std::fill(std::begin(f.ramp_blue), std::end(f.ramp_blue), 1.0f);
}

// shrink_to_fit hands the star memory back instead of keeping the old capacity, so a freed
// 10000-star slot costs nothing. Clearing in_use is what hides the slot from lookups.
void release(starfield_record &f)
{
    f.stars.clear();
    f.stars.shrink_to_fit();
    f.star_count = 0;
    f.in_use = false;
    f.id = -1;
}

// Returns null when no live slot has the id. With duplicate ids it returns the lowest-numbered
// slot, because that is the slot the index scan meets first.
starfield_record *find(int id)
{
    int slot = PARTICLES_get_index_from_id(id);
    return slot < 0 ? nullptr : &starfields[slot];
}

// Leaving along one axis: beyond the area while the stars move outwards,
// or across the centre (or onto it) while they move inwards or stand.
bool radial_axis_done(float factor, float position, float previous, float low, float high, float centre)
{
    if (factor > 0) return position < low || position > high;
    // The centre test compares signs of the offsets before and after the step. With centre 160,
    // previous 161 and position 159, before is 1 and now is -1, so the axis is done.
    float now = position - centre, before = previous - centre;
    return (now < 0 && before > 0) || (now > 0 && before < 0) || (now == 0 && before != 0);
}

// Scratch lists for drawing, grown to the largest field and then reused.
std::vector<platform_renderer_point> point_list;
std::vector<platform_renderer_line> line_list;

// Uncoloured drawing reads the renderer's current colour once, so every star shares it. Coloured
// drawing overwrites r, g and b per star from that star's ramp entry.
void draw(int id, bool lines, bool coloured)
{
    const starfield_record *f = find(id);
    // An unknown id or an empty field returns here, so the renderer is never called with a count
    // of zero.
    if (!f || f->stars.empty()) return;
    float r = platform_renderer_current_colour_r, g = platform_renderer_current_colour_g,
          b = platform_renderer_current_colour_b;
    // The scratch lists only ever grow. A smaller field writes into their front and passes its own
    // count, so entries left over from a larger field are never drawn.
    size_t count = f->stars.size();
    if (lines) {
        if (line_list.size() < count) line_list.resize(count);
    } else if (point_list.size() < count) {
        point_list.resize(count);
    }
    for (size_t i = 0; i < count; i++) {
        const star_record &s = f->stars[i];
        if (coloured) {
            // The clamp keeps a stray colour_index, such as the zero of an uninitialised star or a
            // value above 255, inside the 256-entry ramp.
            int c = std::clamp(s.colour_index, 0, 255);
            r = f->ramp_red[c];
            g = f->ramp_green[c];
            b = f->ramp_blue[c];
        }
        // The field's y grows downwards, the back end's upwards.
        if (lines) line_list[i] = {s.x, -s.y, s.previous_x, -s.previous_y, r, g, b};
        else point_list[i] = {s.x, -s.y, r, g, b};
    }
    // Each line runs from the current position back to the previous one. A star that has just
    // wrapped or restarted has previous equal to current, so it draws as a zero-length streak
    // instead of a line across the area.
    if (lines) PLATFORM_RENDERER_draw_coloured_lines(line_list.data(), (int)count);
    else PLATFORM_RENDERER_draw_coloured_points(point_list.data(), (int)count);
}
} // namespace

// Frees every slot whether in use or not, whitens all colours, and restarts the round robin at
// slot 0. Call it before the first create.
void PARTICLES_setup_starfields()
{
    for (starfield_record &f : starfields) {
        release(f);
        white_colours(f);
    }
    next_free_starfield = 0;
}

// Overwrites whatever field holds the slot and does not check whether the id is already in use.
// The value returned is the slot the next create will use, not the slot just filled: with
// next_free_starfield at 15 it fills slot 15 and returns 0.
int PARTICLES_create_starfield(int id, int count, int kind, int width, int height, int speed_min, int speed_max,
                               int accel_x, int accel_y)
{
    // Guards against the shared index having been set out of range from outside; such a value
    // restarts the rotation at slot 0.
    if (next_free_starfield < 0 || next_free_starfield >= STARFIELD_SLOTS) next_free_starfield = 0;
    starfield_record &f = starfields[next_free_starfield];
    release(f);
    // A slot's old colours belong to the field that held it before.
    white_colours(f);
    f.id = id;
    f.in_use = true;
    f.kind = kind;
    f.width = width;
    f.height = height;
    f.x_min = 0;
    f.x_max = (float)width;
    f.x_centre = width / 2.0f;
    f.y_min = 0;
    f.y_max = (float)height;
    f.y_centre = height / 2.0f;
    f.speed_min = speed_min;
    f.speed_max = speed_max;
    f.accel_x = accel_x;
    f.accel_y = accel_y;
    // Accelerations are in ten-thousandths, so 10000 means a multiplier of exactly 1. A field
    // multiplies velocities on each update only when either axis differs from that.
    f.accelerating = accel_x != 10000 || accel_y != 10000;
    // A negative count makes an empty field, which every draw then skips.
    f.star_count = std::clamp(count, 0, STARFIELD_MAX_STARS);
    // The stars stay all zero, at the top-left corner with no speed, until
    // PARTICLES_initialise_starfield runs.
    f.stars.assign((size_t)f.star_count, star_record{});
    next_free_starfield = (next_free_starfield + 1) % STARFIELD_SLOTS;
    return next_free_starfield;
}

int PARTICLES_get_index_from_id(int id)
{
    for (int slot = 0; slot < STARFIELD_SLOTS; slot++) {
        if (starfields[slot].in_use && starfields[slot].id == id) return slot;
    }
    return -1;
}

void PARTICLES_initialise_starfield(int id)
{
    starfield_record *f = find(id);
    if (!f) return;
    // For example, accel_x 10100 gives a multiplier of 1.01, so a star's x speed grows by one
    // percent per update.
    float accel_x = f->accelerating ? f->accel_x / 10000.0f : 1.0f;
    float accel_y = f->accelerating ? f->accel_y / 10000.0f : 1.0f;
    // Initialising again re-randomises every star, because each record is reset before it is
    // placed.
    int count = (int)f->stars.size();
    for (int i = 0; i < count; i++) {
        star_record &s = f->stars[(size_t)i];
        s = star_record{};
        s.x = (float)MATH_rand(0, f->width);
        s.y = (float)MATH_rand(0, f->height);
        if (f->kind == STARFIELD_PARALLEL) {
            // Parallel speed grows linearly with the star's index and never quite reaches
            // speed_max. With speed_min 100, speed_max 500 and four stars, the speeds are 1, 2, 3
            // and 4 pixels per step. Both axes get the same speed, so every parallel star moves
            // along the same diagonal.
            float speed = (f->speed_max / 100.0f - f->speed_min / 100.0f) * i / count + f->speed_min / 100.0f;
            s.velocity_x = s.velocity_y = s.base_velocity_x = s.base_velocity_y = speed;
            // The ramp position follows the same index: four stars get 0, 64, 128 and 192, and min
            // stops a rounding result from reaching 256.
            s.colour_index = std::min(255, (int)((double)i / count * 256));
        } else if (f->kind == STARFIELD_RADIAL) {
            // The arguments are dx then dy, so sinf gives the x share and cosf the y share, and
            // the velocity points from the centre through the star. A star exactly on the centre
            // gets angle 0 and moves straight along positive y.
            float angle = atan2f(s.x - f->x_centre, s.y - f->y_centre);
            int raw = MATH_rand(f->speed_min, f->speed_max);
            float speed = raw / 100.0f;
            s.velocity_x = s.base_velocity_x = sinf(angle) * speed;
            s.velocity_y = s.base_velocity_y = cosf(angle) * speed;
            // Radial stars take their place on the ramp from their speed, as
            // parallel ones do: the fastest at its end.
            int64_t low = std::min(f->speed_min, f->speed_max), high = std::max(f->speed_min, f->speed_max);
            // 64-bit arithmetic keeps the product from overflowing for large script speeds. With
            // speeds 100 to 300 and a raw speed of 200, the index is 100 * 255 / 200 = 127. Equal
            // speed bounds put every star at index 0.
            s.colour_index = high > low ? (int)std::clamp<int64_t>((raw - low) * 255 / (high - low), 0, 255) : 0;
        }
        s.acceleration_x = accel_x;
        s.acceleration_y = accel_y;
        s.previous_x = s.x;
        s.previous_y = s.y;
    }
}

// Factors are in ten-thousandths: 10000 moves each star by exactly its velocity, 5000 by half, and
// a negative factor moves it backwards. Without wrap, stars that leave the area keep going and are
// never brought back.
void PARTICLES_update_starfield(int id, int factor_x, int factor_y, int wrap)
{
    starfield_record *f = find(id);
    if (!f) return;
    float fx = factor_x / 10000.0f, fy = factor_y / 10000.0f;
    for (star_record &s : f->stars) {
        // The previous position is kept for the streak drawing and for the radial centre-crossing
        // test.
        s.previous_x = s.x;
        s.previous_y = s.y;
        s.x += s.velocity_x * fx;
        s.y += s.velocity_y * fy;
        if (wrap && f->kind == STARFIELD_PARALLEL) {
            bool wrapped = true;
            // Wrapping also sets previous to the new position, so the streak does not stretch
            // across the whole area. Resetting to the base velocity undoes any speed built up by
            // acceleration.
            if (s.x > f->x_max) s.x = s.previous_x = f->x_min;
            else if (s.x < f->x_min) s.x = s.previous_x = f->x_max;
            else wrapped = false;
            // The y axis wraps independently of x. The comma expression also records that a wrap
            // happened, so a wrap on y alone still resets the velocity.
            if (s.y > f->y_max) s.y = s.previous_y = f->y_min, wrapped = true;
            else if (s.y < f->y_min) s.y = s.previous_y = f->y_max, wrapped = true;
            if (wrapped) {
                s.velocity_x = s.base_velocity_x;
                s.velocity_y = s.base_velocity_y;
            }
        } else if (wrap && f->kind == STARFIELD_RADIAL) {
            // If either axis is finished, the star restarts at the centre. The factor's sign
            // decides the test per axis, so outward stars restart when they leave the area and
            // inward stars restart when they cross the centre.
            if (radial_axis_done(fx, s.x, s.previous_x, f->x_min, f->x_max, f->x_centre) ||
                radial_axis_done(fy, s.y, s.previous_y, f->y_min, f->y_max, f->y_centre)) {
                s.x = s.previous_x = f->x_centre;
                s.y = s.previous_y = f->y_centre;
                s.velocity_x = s.base_velocity_x;
                s.velocity_y = s.base_velocity_y;
            }
        }
        // Acceleration is applied after the move and after any reset. A star that has just
        // restarted therefore takes its next step at base velocity times one multiplier.
        if (f->accelerating) {
            s.velocity_x *= s.acceleration_x;
            s.velocity_y *= s.acceleration_y;
        }
    }
}

// Components are divided by 255, so 128 becomes about 0.502. Any which other than 0, 1 or 2 logs a
// message and changes nothing.
void PARTICLES_setup_starfield_colours(int id, int which, int red, int green, int blue)
{
    starfield_record *f = find(id);
    if (!f) return;
    float *colour = which == 0 ? f->colour_c : which == 1 ? f->colour_b : which == 2 ? f->colour_a : nullptr;
    if (!colour) {
        OUTPUT_message("Invalide Colour Set in Starfield");
        return;
    }
    colour[0] = red / 255.0f;
    colour[1] = green / 255.0f;
    colour[2] = blue / 255.0f;
}

// Entries 0 to 127 blend from colour_c to colour_b, and entries 128 to 255 from colour_b toward
// colour_a. Entry 64 has t 0.5, halfway from c to b. Entry 255 has t 1.9921875, so it stops just
// short of colour_a. Run this again after any colour change, because setting a colour does not
// rebuild the ramp.
void PARTICLES_generate_star_colours(int id)
{
    starfield_record *f = find(id);
    if (!f) return;
    float *ramp[3] = {f->ramp_red, f->ramp_green, f->ramp_blue};
    for (int i = 0; i < 256; i++) {
        float t = i / 128.0f;
        for (int c = 0; c < 3; c++) {
            ramp[c][i] = t < 1 ? f->colour_c[c] + (f->colour_b[c] - f->colour_c[c]) * t
                               : f->colour_b[c] + (f->colour_a[c] - f->colour_b[c]) * (t - 1);
        }
    }
}

// Only the lowest-numbered slot holding the id is freed; a duplicate in a later slot stays live
// and becomes the one found next.
void PARTICLES_destroy_starfield(int id)
{
    if (starfield_record *f = find(id)) release(*f);
}

// Unlike PARTICLES_setup_starfields, this leaves next_free_starfield and the slots' colours as
// they are.
void PARTICLES_destroy_all_starfields()
{
    for (starfield_record &f : starfields) {
        if (f.in_use) release(f);
    }
}

// The four entry points differ only in the two flags: points or streaks, and current colour or
// ramp colour.
void OUTPUT_draw_starfield(int id) { draw(id, false, false); }
void OUTPUT_draw_starfield_colour(int id) { draw(id, false, true); }
void OUTPUT_draw_starfield_lines(int id) { draw(id, true, false); }
void OUTPUT_draw_starfield_colour_lines(int id) { draw(id, true, true); }
