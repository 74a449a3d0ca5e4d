// Commands that move and place the running entity: fine and whole position
// sync, keeping inside a box, placing at an angle, directions and distances,
// drawing pivots; and following paths and special paths.
#include <cmath>
#include <cstdint>

#include "geometry/math_stuff.h"
#include "geometry/paths.h"
#include "geometry/stage_paths.h"
#include "presentation/graphics.h"
#include "script_runtime/commands.h"
#include "storage/message_sink.h"
#include "world/world_collision.h"

namespace {
// The fraction bits of an entity's fine position, whatever the variable holds.
int shift_of(const int32_t *v)
{
    int32_t shift = v[ev::precision_shift];
    return shift < 0 ? 0 : (shift > 31 ? 31 : shift);
}

// A whole-pixel amount in fine units.
int64_t to_fine(int64_t pixels, int shift) { return (int64_t)(uint64_t)((uint64_t)pixels << shift); }

const int32_t *valid_entity_vars(int32_t e) { return SCRIPTING_valid_entity(e) ? entity[e] : nullptr; }

constexpr int PIVOT_PRESET_COUNT = 11;
} // namespace

// ---------------------------------------------------------------- position

void SCRIPTING_command_sync_fine_position(script_call &c, bool sync_x, bool sync_y)
{
    int32_t *v = c.vars;
    int shift = shift_of(v);
    if (sync_x) v[ev::fine_x] = (int32_t)(uint32_t)to_fine(v[ev::x], shift);
    if (sync_y) v[ev::fine_y] = (int32_t)(uint32_t)to_fine(v[ev::y], shift);
}

void SCRIPTING_command_sync_position(script_call &c)
{
    int32_t *v = c.vars;
    int shift = shift_of(v);
    v[ev::x] = v[ev::fine_x] >> shift;
    v[ev::y] = v[ev::fine_y] >> shift;
}

// The correction is a whole-pixel distance, so it goes into the fine
// position in fine units (shifted up by the precision); the whole position
// follows at once so the entity is drawn inside the box in this tick too.
void SCRIPTING_command_keep_inside_bounds(script_call &c)
{
    int32_t *v = c.vars;
    int shift = shift_of(v);
    auto keep = [&](int whole, int fine, int low, int high) {
        int64_t position = v[whole], correction = 0;
        if (position < v[low]) correction += (int64_t)v[low] - position;
        if (position > v[high]) correction += (int64_t)v[high] - position;
        if (correction == 0) return;
        v[fine] = MATH_wrap_add(v[fine], (int32_t)to_fine(correction, shift));
        v[whole] = MATH_wrap_add(v[whole], (int32_t)correction);
    };
    keep(ev::x, ev::fine_x, ev::bounds_left, ev::bounds_right);
    keep(ev::y, ev::fine_y, ev::bounds_top, ev::bounds_bottom);
}

// In single precision, so a whole number of quarter turns lands exactly on
// the axis.
void SCRIPTING_command_place_at_angle(script_call &c)
{
    const int32_t *other = valid_entity_vars(SCRIPTING_arg(c, 3));
    if (!other) return;
    float ratio = angle_conversion_ratio != 0.0f ? angle_conversion_ratio : 1.0f;
    float radians = (float)SCRIPTING_arg(c, 1) / ratio;
    float distance = (float)((int64_t)SCRIPTING_arg(c, 2) * SCRIPTING_arg(c, 4) / 10000);
    c.vars[ev::x] = MATH_clamp_to_int((long long)other[ev::x] + MATH_truncate_to_int(-std::sin(radians) * distance));
    c.vars[ev::y] = MATH_clamp_to_int((long long)other[ev::y] + MATH_truncate_to_int(std::cos(radians) * distance));
}

void SCRIPTING_command_rough_direction(script_call &c)
{
    const int32_t *other = valid_entity_vars(SCRIPTING_arg(c, 2));
    if (!other) return;
    SCRIPTING_store(c, 1, MATH_get_rough_direction(c.vars[ev::fine_x], c.vars[ev::fine_y], other[ev::fine_x],
                                                   other[ev::fine_y]));
}

void SCRIPTING_command_distance(script_call &c)
{
    const int32_t *a = valid_entity_vars(SCRIPTING_arg(c, 4));
    const int32_t *b = valid_entity_vars(SCRIPTING_arg(c, 5));
    if (!a || !b) return;
    SCRIPTING_store(c, 1, MATH_get_distance_int(a[ev::x], a[ev::y], b[ev::x], b[ev::y]));
}

// ---------------------------------------------------------------- pivots

// A preset moves the pivot within the entity's current frame and moves the
// entity with it, so the picture and the tile-collision box stay where they
// were on screen: the box's near sides grow by the move and its far sides
// shrink by it, as the box taken afresh from the frame at the new pivot would.
void SCRIPTING_command_set_pivot(script_call &c)
{
    int32_t *v = c.vars;
    if (SCRIPTING_arg_count(c) == 3) {
        v[ev::pivot_x] = SCRIPTING_arg(c, 1);
        v[ev::pivot_y] = SCRIPTING_arg(c, 2);
        return;
    }
    int32_t preset = SCRIPTING_arg(c, 1);
    if (preset < 0 || preset >= PIVOT_PRESET_COUNT) {
        OUTPUT_message("Incorrect value used as constant when setting pivot position!");
        return;
    }
    int sprite = v[ev::sprite], frame = v[ev::frame];
    int w = OUTPUT_get_sprite_width(sprite, frame), h = OUTPUT_get_sprite_height(sprite, frame);
    int frame_x = OUTPUT_get_sprite_pivot_x(sprite, frame), frame_y = OUTPUT_get_sprite_pivot_y(sprite, frame);
    int32_t old_x = v[ev::pivot_x], old_y = v[ev::pivot_y];
    int64_t new_x = 0, new_y = 0;
    switch (preset) {
    case 0: new_x = w / 2, new_y = h / 2; break;
    case 1: new_x = w / 2, new_y = 0; break;
    case 2: new_x = w - 1, new_y = 0; break;
    case 3: new_x = w - 1, new_y = h / 2; break;
    case 4: new_x = w - 1, new_y = h - 1; break;
    case 5: new_x = w / 2, new_y = h - 1; break;
    case 6: new_x = 0, new_y = h - 1; break;
    case 7: new_x = 0, new_y = frame_y; break;
    case 8: new_x = 0, new_y = 0; break;
    case 9: new_x = frame_x, new_y = frame_y; break;
    default: // one step of a pixel towards the frame's own pivot
        new_x = (int64_t)old_x + (frame_x > old_x) - (frame_x < old_x);
        new_y = (int64_t)old_y + (frame_y > old_y) - (frame_y < old_y);
        break;
    }
    int64_t dx = new_x - old_x, dy = new_y - old_y;
    int shift = shift_of(v);
    v[ev::pivot_x] = (int32_t)new_x;
    v[ev::pivot_y] = (int32_t)new_y;
    v[ev::x] = MATH_wrap_add(v[ev::x], (int32_t)dx);
    v[ev::y] = MATH_wrap_add(v[ev::y], (int32_t)dy);
    v[ev::fine_x] = MATH_wrap_add(v[ev::fine_x], (int32_t)to_fine(dx, shift));
    v[ev::fine_y] = MATH_wrap_add(v[ev::fine_y], (int32_t)to_fine(dy, shift));
    v[tile_var::box_left] = MATH_wrap_add(v[tile_var::box_left], (int32_t)dx);
    v[tile_var::box_top] = MATH_wrap_add(v[tile_var::box_top], (int32_t)dy);
    v[tile_var::box_right] = MATH_wrap_sub(v[tile_var::box_right], (int32_t)dx);
    v[tile_var::box_bottom] = MATH_wrap_sub(v[tile_var::box_bottom], (int32_t)dy);
}

void SCRIPTING_command_get_sprite_pivot(script_call &c)
{
    bool own = SCRIPTING_arg_count(c) == 5;
    int sprite = own ? c.vars[ev::sprite] : SCRIPTING_arg(c, 5);
    int frame = own ? c.vars[ev::frame] : SCRIPTING_arg(c, 6);
    SCRIPTING_store(c, 1, OUTPUT_get_sprite_pivot_x(sprite, frame));
    SCRIPTING_store(c, 2, OUTPUT_get_sprite_pivot_y(sprite, frame));
}

// ---------------------------------------------------------------- paths

namespace {
// Paths and special paths answer the same position and flag questions.
using position_query = int (*)(int path, int angle, int percentage, int *x, int *y, int hint);
using flag_query = int (*)(int path, int from, int to, int hint);

void path_position(script_call &c, position_query query)
{
    int x = 0, y = 0;
    int hint = query(SCRIPTING_arg(c, 6), SCRIPTING_arg(c, 7), SCRIPTING_arg(c, 8), &x, &y, SCRIPTING_arg(c, 9));
    SCRIPTING_store(c, 1, x);
    SCRIPTING_store(c, 2, y);
    SCRIPTING_store(c, 3, hint);
}

void path_hit_flag(script_call &c, flag_query query)
{
    int32_t from = SCRIPTING_arg(c, 5);
    SCRIPTING_store(c, 1, query(SCRIPTING_arg(c, 4), from, MATH_wrap_add(from, SCRIPTING_arg(c, 6)), SCRIPTING_arg(c, 7)));
}
} // namespace

void SCRIPTING_command_path_position(script_call &c)
{
    path_position(c, PATHS_get_path_position_offset_from_percentage);
}

void SCRIPTING_command_path_hit_flag(script_call &c) { path_hit_flag(c, PATHS_hit_flag); }

void SCRIPTING_command_path_angle(script_call &c)
{
    SCRIPTING_store(c, 1, PATHS_point_angle(SCRIPTING_arg(c, 4), SCRIPTING_arg(c, 5), SCRIPTING_arg(c, 6),
                                            SCRIPTING_arg(c, 7)));
}

void SCRIPTING_command_path_section_start(script_call &c)
{
    SCRIPTING_store(c, 1, PATHS_section_start_percentage(SCRIPTING_arg(c, 4), SCRIPTING_arg(c, 5),
                                                         SCRIPTING_arg(c, 6)));
}

void SCRIPTING_command_make_special_path(script_call &c) { SPECPATH_convert_to_special_path(SCRIPTING_arg(c, 1)); }

void SCRIPTING_command_special_path_position(script_call &c)
{
    path_position(c, SPECPATH_get_path_position_offset_from_percentage);
}

void SCRIPTING_command_special_path_hit_flag(script_call &c) { path_hit_flag(c, SPECPATH_hit_flag); }

void SCRIPTING_command_special_path_section_start(script_call &c)
{
    SCRIPTING_store(c, 1, SPECPATH_section_start_percentage(SCRIPTING_arg(c, 4), SCRIPTING_arg(c, 5),
                                                            SCRIPTING_arg(c, 6)));
}
