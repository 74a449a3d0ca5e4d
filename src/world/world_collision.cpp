#include "world/world_collision.h"

#include "geometry/math_stuff.h"
#include "script_runtime/entities.h"
#include "world/tilemaps.h"
#include "world/tilesets.h"

WORLDCOLL_script_line_hook worldcoll_tile_collision_hook = nullptr;
found_tile found_tiles[FOUND_TILE_LIMIT];
int found_tile_count = 0;
int collision_blocks_ignore_count = 0;

namespace {
constexpr int MAX_SAMPLE_POINTS = 128;
// A leading edge spans at most this many block boundaries (two points each).
constexpr int MAX_EDGE_BOUNDARIES = (MAX_SAMPLE_POINTS - 2) / 2;
// A slide moves at most this many pixels in one call.
constexpr int64_t MAX_SLIDE_STEPS = 4096;
constexpr int64_t MAX_SNAP_DISTANCE = 65536;

// Direction bits of the sample points, tested against a cell's interaction
// mask: first end, second end, the others.
constexpr int BITS_LEFT[3] = {128, 32, 64}, BITS_RIGHT[3] = {2, 8, 4};
constexpr int BITS_UP[3] = {128, 2, 1}, BITS_DOWN[3] = {32, 8, 16};

enum point_state { point_free, point_blocked, point_embedded };

struct sample_point {
    int64_t along; // position along the leading edge
    int bit;
};

// Sample points and their results live here: nothing is allocated per push.
sample_point points[MAX_SAMPLE_POINTS];
point_state states[MAX_SAMPLE_POINTS];
int64_t corrected[MAX_SAMPLE_POINTS];

int32_t wrap_shift_left(int64_t value, int shift) { return (int32_t)((uint32_t)(int32_t)value << shift); }

// The entity as the tile mover sees it, with every script-given size kept
// inside what the sample point arrays hold.
struct body {
    int32_t *v = nullptr;
    int64_t x = 0, y = 0;
    int64_t left = 0, top = 0, right = 0, bottom = 0;
    int layer = 0, mask = 0, flags = 0, shift = 0;
};

int64_t clamp64(int64_t value, int64_t low, int64_t high) { return value < low ? low : value > high ? high : value; }

body read_body(int e, const collision_view &view)
{
    body b;
    b.v = entity[e];
    b.x = b.v[ev::x];
    b.y = b.v[ev::y];
    int64_t most = (int64_t)(MAX_EDGE_BOUNDARIES / 2) * (view.size > 0 ? view.size : 1);
    b.left = clamp64(b.v[tile_var::box_left], 0, most);
    b.top = clamp64(b.v[tile_var::box_top], 0, most);
    b.right = clamp64(b.v[tile_var::box_right], 0, most);
    b.bottom = clamp64(b.v[tile_var::box_bottom], 0, most);
    b.layer = b.v[ev::collision_layer];
    b.mask = b.v[tile_var::collision_bitmask] & 0xff;
    b.flags = b.v[ev::moves_against_tiles];
    b.shift = (int)clamp64(b.v[ev::precision_shift], 0, 31);
    return b;
}

// The leading edge of a move: its position on the moving axis, its two ends
// on the other axis and the hotspot between them.
struct leading_edge {
    bool horizontal; // the move is along x
    int sign;        // -1 towards left or up, +1 towards right or down
    int64_t edge, first_end, second_end, hotspot;
    const int *bits;
    int plane; // the depth plane that pushes back towards where the move came from
};

leading_edge edge_for(const body &b, int direction)
{
    leading_edge e{};
    switch (direction) {
    case DIRECTION_UP:
        e = {false, -1, b.y - b.top, b.x - b.left, b.x + b.right, b.x, BITS_UP, PLANE_PUSH_DOWN};
        break;
    case DIRECTION_RIGHT:
        e = {true, 1, b.x + b.right, b.y - b.top, b.y + b.bottom, b.y, BITS_RIGHT, PLANE_PUSH_LEFT};
        break;
    case DIRECTION_DOWN:
        e = {false, 1, b.y + b.bottom, b.x - b.left, b.x + b.right, b.x, BITS_DOWN, PLANE_PUSH_UP};
        break;
    default:
        e = {true, -1, b.x - b.left, b.y - b.top, b.y + b.bottom, b.y, BITS_LEFT, PLANE_PUSH_RIGHT};
        break;
    }
    return e;
}

int64_t block_of(int64_t pixel, const collision_view &view) { return pixel >> view.shift; }

// Points 0 and 1 are the ends; then the hotspot, or with many points a pair
// at every block boundary between the ends.
int lay_points(const leading_edge &e, bool many, const collision_view &view)
{
    int n = 0;
    points[n++] = {e.first_end, e.bits[0]};
    points[n++] = {e.second_end, e.bits[1]};
    if (!many || block_of(e.first_end, view) == block_of(e.second_end, view)) {
        points[n++] = {e.hotspot, e.bits[2]};
        return n;
    }
    for (int64_t boundary = (block_of(e.first_end, view) + 1) << view.shift;
         boundary <= e.second_end && n + 2 <= MAX_SAMPLE_POINTS; boundary += view.size) {
        points[n++] = {boundary - 1, e.bits[2]};
        points[n++] = {boundary, e.bits[2]};
    }
    return n;
}

// A point moved along the moving axis by the depth plane until it rests
// outside anything that stops it. Every correction leaves a run of solid
// pixels, so the walk crosses each block at most once.
//
// A tile that lets some movement through (a one-way tile) stops a point only
// as the point enters it: an entity whose edge already lies in such a tile
// came in the way the tile allows, so that tile neither holds the point nor
// throws it back behind its edge. Without this, a hero standing on the floor
// inside a platform it walked into from the side has its floor contact pushed
// up out of the platform, reads as embedded, and embedded points set the
// entity free to sink through the floor.
int64_t correct_point(const collision_view &view, const leading_edge &e, int64_t position, int64_t along, int bit,
                      const body &b, int edge_flags)
{
    int64_t edge_cell = e.horizontal ? WORLDCOLL_view_cell(view, b.layer, e.edge, along)
                                     : WORLDCOLL_view_cell(view, b.layer, along, e.edge);
    if (edge_cell >= 0 && view.masks[edge_cell] == 0) edge_cell = -1; // solid every way: a wall the edge is in
    int64_t limit = (int64_t)view.width + view.height + 4;
    for (int64_t step = 0; step < limit; step++) {
        if (edge_cell >= 0 && (e.horizontal ? WORLDCOLL_view_cell(view, b.layer, position, along)
                                            : WORLDCOLL_view_cell(view, b.layer, along, position)) == edge_cell) {
            break;
        }
        int d = e.horizontal ? WORLDCOLL_view_depth(view, e.plane, bit, b.layer, position, along, b.mask, edge_flags)
                             : WORLDCOLL_view_depth(view, e.plane, bit, b.layer, along, position, b.mask, edge_flags);
        if (d == 0) break;
        position += d;
    }
    return position;
}

point_state classify(const leading_edge &e, int64_t target, int64_t rest)
{
    if (rest == target) return point_free;
    if (e.sign < 0) return rest > e.edge ? point_embedded : point_blocked;
    return rest < e.edge ? point_embedded : point_blocked;
}

// With no tunnelling: a point found free whose move crosses blocks is probed
// at every block boundary on the way, nearest first, so the first wall met
// stops it even when the move would carry it past.
point_state probe_crossed_blocks(const collision_view &view, const leading_edge &e, int64_t target,
                                 const sample_point &p, const body &b, int edge_flags, int64_t &rest)
{
    int64_t extent = e.horizontal ? view.width_px : view.height_px;
    int64_t low = -view.size, high = extent + view.size; // boundaries further out are all outside the map
    if (e.sign < 0) {
        for (int64_t boundary = block_of(e.edge, view) << view.shift; boundary > target; boundary -= view.size) {
            if (boundary > high) boundary = (high >> view.shift) << view.shift;
            if (boundary < low) break;
            for (int64_t probe : {boundary, boundary - 1}) {
                if (probe >= e.edge || probe <= target) continue;
                int64_t at = correct_point(view, e, probe, p.along, p.bit, b, edge_flags);
                if (at != probe) {
                    rest = at;
                    return classify(e, target, at);
                }
            }
        }
    } else {
        for (int64_t boundary = (block_of(e.edge, view) + 1) << view.shift; boundary <= target;
             boundary += view.size) {
            if (boundary < low) boundary = (low >> view.shift) << view.shift;
            if (boundary > high) break;
            for (int64_t probe : {boundary - 1, boundary}) {
                if (probe <= e.edge || probe >= target) continue;
                int64_t at = correct_point(view, e, probe, p.along, p.bit, b, edge_flags);
                if (at != probe) {
                    rest = at;
                    return classify(e, target, at);
                }
            }
        }
    }
    return point_free;
}

struct push_result {
    int64_t allowed = 0;
    bool free = true;
    int hit_point = 0;
};

push_result push_along(const collision_view &view, const body &b, int direction, int64_t move)
{
    push_result result;
    result.allowed = move;
    leading_edge e = edge_for(b, direction);
    int edge_flags = b.flags & EDGE_FLAGS;
    int n = lay_points(e, (b.flags & TILES_MANY_POINTS) != 0, view);
    int64_t target = e.edge + move;
    bool any_blocked = false, any_embedded = false;
    for (int i = 0; i < n; i++) {
        int64_t rest = correct_point(view, e, target, points[i].along, points[i].bit, b, edge_flags);
        point_state state = classify(e, target, rest);
        bool crosses_blocks = block_of(target, view) != block_of(e.edge, view);
        if (state == point_free && (b.flags & TILES_NO_TUNNELLING) && crosses_blocks) {
            state = probe_crossed_blocks(view, e, target, points[i], b, edge_flags, rest);
        }
        states[i] = state;
        corrected[i] = rest;
        any_blocked = any_blocked || state == point_blocked;
        any_embedded = any_embedded || state == point_embedded;
    }
    if (!any_blocked && !any_embedded) return result;
    // A point that starts inside a wall lets the entity move out of it,
    // unless embedded points are to block.
    if (any_embedded && !(b.flags & TILES_EMBEDDED_BLOCKS)) return result;
    result.free = false;
    for (int i = 0; i < n; i++) {
        if (states[i] != point_blocked) continue;
        int64_t allowed = corrected[i] - e.edge;
        if (e.sign < 0 ? allowed > result.allowed : allowed < result.allowed) {
            result.allowed = allowed;
            result.hit_point = i == 0 ? 1 : i == 1 ? 2 : 0;
        }
    }
    return result;
}

// Runs the tile collision line; false when the entity is no longer running
// afterwards (the tick then ends for it; the processing loop's cursor is
// kept valid by the runtime when the line kills or spawns entities).
bool run_collision_line(int e, int axis, int side)
{
    int32_t *v = entity[e];
    if (!(v[ev::moves_against_tiles] & TILES_RUN_COLLISION_LINE) || v[ev::tile_collision_line] == -1 ||
        !worldcoll_tile_collision_hook) {
        return true;
    }
    v[tile_var::hit_axis] = axis;
    v[tile_var::hit_side] = side;
    worldcoll_tile_collision_hook(e, v[ev::tile_collision_line]);
    return entity[e][ev::alive] == ALIVE_RUNNING;
}

// speed * percent / 100, truncated towards zero.
int32_t scale_percent(int32_t speed, int32_t percent)
{
    return (int32_t)clamp64((int64_t)speed * percent / 100, INT32_MIN, INT32_MAX);
}

void add_found_tile(const collision_view &view, int64_t cell)
{
    if (cell < 0) return;
    if (found_tile_count >= FOUND_TILE_LIMIT) {
        collision_blocks_ignore_count++;
        return;
    }
    int64_t in_layer = cell % view.layer_size;
    found_tiles[found_tile_count++] = {view.tiles[cell], (int)(in_layer % view.width), (int)(in_layer / view.width)};
}

void reset_found_tiles()
{
    found_tile_count = 0;
    collision_blocks_ignore_count = 0;
}

// A probe `distance` beyond the edge at one point; its tile is listed when
// the correction is exactly one pixel (the probe lies on the face of the
// tile that looks at the entity).
void search_point(const collision_view &view, const body &b, const leading_edge &e, int64_t along, int bit,
                  int64_t distance)
{
    int64_t probe = e.edge + e.sign * distance;
    int64_t rest = correct_point(view, e, probe, along, bit, b, 0);
    if (rest - probe != 1 && probe - rest != 1) return;
    add_found_tile(view, e.horizontal ? WORLDCOLL_view_cell(view, b.layer, probe, along)
                                      : WORLDCOLL_view_cell(view, b.layer, along, probe));
}

bool valid_direction(int direction) { return direction >= DIRECTION_UP && direction <= DIRECTION_LEFT; }
} // namespace

namespace {
int push_entity(int e, int distance, bool horizontal, int *hit_point, int flags, bool *free)
{
    collision_view view;
    push_result result;
    if (SCRIPTING_valid_entity(e) && distance != 0 && WORLDCOLL_get_view(view)) {
        body b = read_body(e, view);
        b.flags = flags;
        int direction = horizontal ? (distance < 0 ? DIRECTION_LEFT : DIRECTION_RIGHT)
                                   : (distance < 0 ? DIRECTION_UP : DIRECTION_DOWN);
        result = push_along(view, b, direction, distance);
    } else {
        result.allowed = distance;
    }
    if (hit_point) *hit_point = result.hit_point;
    if (free) *free = result.free;
    return (int)result.allowed;
}
} // namespace

int WORLDCOLL_push_entity_horizontal(int e, int dx, int *hit_point, int flags, bool *free)
{
    return push_entity(e, dx, true, hit_point, flags, free);
}

int WORLDCOLL_push_entity_vertical(int e, int dy, int *hit_point, int flags, bool *free)
{
    return push_entity(e, dy, false, hit_point, flags, free);
}

int WORLDCOLL_push_entity_against_sliding_collision(int e, int blocked_direction, int hit_point, int remaining_dx,
                                                    int remaining_dy)
{
    bool horizontal = blocked_direction == BLOCKED_MOVING_LEFT || blocked_direction == BLOCKED_MOVING_RIGHT;
    int64_t remaining = horizontal ? remaining_dx : remaining_dy;
    collision_view view;
    if (!SCRIPTING_valid_entity(e) || (hit_point != 1 && hit_point != 2) || blocked_direction < 0 ||
        blocked_direction > 3 || !WORLDCOLL_get_view(view)) {
        return (int)remaining;
    }
    body b = read_body(e, view);
    // The step along the blocked direction, the corner that hit, the way
    // round it and the face of a clipped pixel that lets the corner past.
    int64_t step_x = 0, step_y = 0, side_x = 0, side_y = 0, corner_x, corner_y;
    int face;
    switch (blocked_direction) {
    case BLOCKED_MOVING_LEFT: step_x = -1; break;
    case BLOCKED_MOVING_RIGHT: step_x = 1; break;
    case BLOCKED_MOVING_UP: step_y = -1; break;
    default: step_y = 1; break;
    }
    if (horizontal) {
        corner_x = step_x < 0 ? b.x - b.left : b.x + b.right;
        corner_y = hit_point == 1 ? b.y - b.top : b.y + b.bottom;
        side_y = hit_point == 1 ? 1 : -1;
        face = hit_point == 1 ? FACE_BOTTOM : FACE_TOP;
    } else {
        corner_y = step_y < 0 ? b.y - b.top : b.y + b.bottom;
        corner_x = hit_point == 1 ? b.x - b.left : b.x + b.right;
        side_x = hit_point == 1 ? 1 : -1;
        face = hit_point == 1 ? FACE_RIGHT : FACE_LEFT;
    }
    auto outside_solid_edge = [&](int64_t x, int64_t y) {
        return ((b.flags & EDGE_SOLID_LEFT_RIGHT) && (x < 0 || x >= view.width_px)) ||
               ((b.flags & EDGE_SOLID_TOP_BOTTOM) && (y < 0 || y >= view.height_px));
    };
    // Both ends of the entity's edge on the side it slides towards must stay clear.
    auto side_edge_clear = [&](int64_t dx, int64_t dy) {
        int64_t x = b.x + dx, y = b.y + dy;
        int64_t ax, ay, bx, by;
        if (side_y > 0) ax = x - b.left, ay = y + b.bottom, bx = x + b.right, by = y + b.bottom;
        else if (side_y < 0) ax = x - b.left, ay = y - b.top, bx = x + b.right, by = y - b.top;
        else if (side_x > 0) ax = x + b.right, ay = y - b.top, bx = x + b.right, by = y + b.bottom;
        else ax = x - b.left, ay = y - b.top, bx = x - b.left, by = y + b.bottom;
        return !WORLDCOLL_view_solid(view, b.layer, ax, ay, b.mask) &&
               !WORLDCOLL_view_solid(view, b.layer, bx, by, b.mask);
    };
    int64_t moved_x = 0, moved_y = 0;
    int64_t steps = remaining < 0 ? -remaining : remaining;
    if (steps > MAX_SLIDE_STEPS) steps = MAX_SLIDE_STEPS;
    for (int64_t i = 0; i < steps; i++) {
        int64_t next_x = moved_x + step_x, next_y = moved_y + step_y;
        int64_t cx = corner_x + next_x, cy = corner_y + next_y;
        if (outside_solid_edge(cx, cy)) {
            next_x = moved_x, next_y = moved_y;
        } else if (WORLDCOLL_view_solid(view, b.layer, cx, cy, b.mask)) {
            if (WORLDCOLL_view_exposure(view, b.layer, cx, cy) & face) next_x += side_x, next_y += side_y;
            else next_x = moved_x, next_y = moved_y;
        }
        if ((next_x == moved_x && next_y == moved_y) || !side_edge_clear(next_x, next_y)) break;
        moved_x = next_x;
        moved_y = next_y;
    }
    int32_t *v = b.v;
    v[ev::fine_x] = MATH_wrap_add(v[ev::fine_x], wrap_shift_left(moved_x, b.shift));
    v[ev::fine_y] = MATH_wrap_add(v[ev::fine_y], wrap_shift_left(moved_y, b.shift));
    v[ev::x] = MATH_wrap_add(v[ev::x], (int32_t)moved_x);
    v[ev::y] = MATH_wrap_add(v[ev::y], (int32_t)moved_y);
    // Pull the sideways speed towards the slide when it is slower than the slide.
    bool pull = horizontal ? (b.flags & TILES_PULL_Y) != 0 : (b.flags & TILES_PULL_X) != 0;
    int speed_index = horizontal ? ev::velocity_y : ev::velocity_x;
    int64_t moved = horizontal ? moved_y : moved_x;
    if (pull) {
        int64_t speed = v[speed_index];
        int64_t speed_pixels = speed >> b.shift;
        if ((moved > 0 && moved > speed_pixels) || (moved < 0 && moved < speed_pixels)) {
            int64_t wanted = moved * ((int64_t)1 << b.shift);
            v[speed_index] = (int32_t)clamp64(speed + (wanted - speed) / 2, INT32_MIN, INT32_MAX);
        }
    }
    return (int)(remaining - (horizontal ? moved_x : moved_y));
}

void WORLDCOLL_push_entity(int e)
{
    if (!SCRIPTING_valid_entity(e)) return;
    int32_t *v = entity[e];
    if (v[tile_var::pushing_off] != 0) return;
    collision_view view;
    if (!WORLDCOLL_get_view(view)) {
        SCRIPTING_move_by_velocity(e);
        return;
    }
    int flags = v[ev::moves_against_tiles];
    int shift = (int)clamp64(v[ev::precision_shift], 0, 31);
    bool have_view = true;

    // Along x.
    int32_t target_x = MATH_wrap_add(v[ev::fine_x], MATH_wrap_add(v[ev::velocity_x], v[ev::extra_velocity_x]));
    int64_t dx = (int64_t)(target_x >> shift) - v[ev::x];
    bool blocked_x = false;
    if (dx == 0) {
        v[ev::fine_x] = target_x;
    } else {
        body b = read_body(e, view);
        push_result result = push_along(view, b, dx < 0 ? DIRECTION_LEFT : DIRECTION_RIGHT, dx);
        if (result.free) {
            v[ev::fine_x] = target_x;
            v[ev::x] = v[ev::fine_x] >> shift;
        } else {
            v[ev::fine_x] = MATH_wrap_add(v[ev::fine_x], wrap_shift_left(result.allowed, shift));
            v[ev::x] = v[ev::fine_x] >> shift;
            blocked_x = result.allowed != dx;
            bool slid_all = false;
            if ((flags & TILES_SLIDE_X) && result.hit_point != 0) {
                slid_all = WORLDCOLL_push_entity_against_sliding_collision(
                               e, dx < 0 ? BLOCKED_MOVING_LEFT : BLOCKED_MOVING_RIGHT, result.hit_point,
                               (int)(dx - result.allowed), 0) == 0;
            }
            if (!slid_all) {
                if (flags & TILES_BOUNCE) {
                    v[ev::velocity_x] = scale_percent(v[ev::velocity_x], v[tile_var::bounce_percent_x]);
                }
                if (!run_collision_line(e, 0, dx <= 0 ? 3 : 1)) return;
                // The line may have changed the world the entity moves through.
                have_view = WORLDCOLL_get_view(view);
            }
        }
    }

    // Along y.
    int32_t target_y = MATH_wrap_add(v[ev::fine_y], MATH_wrap_add(v[ev::velocity_y], v[ev::extra_velocity_y]));
    int64_t dy = (int64_t)(target_y >> shift) - v[ev::y];
    if (dy == 0) {
        v[ev::fine_y] = target_y;
        return;
    }
    if (blocked_x && (flags & TILES_STOP_AFTER_X)) return;
    if (!have_view) {
        v[ev::fine_y] = target_y;
        v[ev::y] = v[ev::fine_y] >> shift;
        return;
    }
    body b = read_body(e, view);
    push_result result = push_along(view, b, dy < 0 ? DIRECTION_UP : DIRECTION_DOWN, dy);
    if (result.free) {
        v[ev::fine_y] = target_y;
        v[ev::y] = v[ev::fine_y] >> shift;
        return;
    }
    v[ev::fine_y] = MATH_wrap_add(v[ev::fine_y], wrap_shift_left(result.allowed, shift));
    v[ev::y] = v[ev::fine_y] >> shift;
    bool slid_all = false;
    if ((flags & TILES_SLIDE_Y) && result.hit_point != 0) {
        int blocked = dy < 0 ? BLOCKED_MOVING_UP : BLOCKED_MOVING_DOWN;
        slid_all = WORLDCOLL_push_entity_against_sliding_collision(e, blocked, result.hit_point, 0,
                                                                   (int)(dy - result.allowed)) == 0;
    }
    if (!slid_all && (flags & TILES_BOUNCE)) {
        v[ev::velocity_y] = scale_percent(v[ev::velocity_y], v[tile_var::bounce_percent_y]);
    }
    run_collision_line(e, 1, dy <= 0 ? 0 : 2);
}

int WORLDCOLL_inside_collision(int e)
{
    collision_view view;
    if (!SCRIPTING_valid_entity(e) || !WORLDCOLL_get_view(view)) return 0;
    body b = read_body(e, view);
    int64_t l = b.x - b.left, r = b.x + b.right, t = b.y - b.top, btm = b.y + b.bottom;
    auto solid = [&](int64_t x, int64_t y) { return WORLDCOLL_view_solid(view, b.layer, x, y, b.mask) != 0; };
    if (solid(l, t) || solid(l, btm) || solid(r, btm) || solid(r, t)) return 1;
    if (!(b.flags & TILES_MANY_POINTS)) return 0;
    for (int64_t boundary = (block_of(t, view) + 1) << view.shift; boundary <= btm; boundary += view.size) {
        if (solid(l, boundary - 1) || solid(l, boundary) || solid(r, boundary - 1) || solid(r, boundary)) return 1;
    }
    for (int64_t boundary = (block_of(l, view) + 1) << view.shift; boundary <= r; boundary += view.size) {
        if (solid(boundary - 1, t) || solid(boundary, t) || solid(boundary - 1, btm) || solid(boundary, btm)) return 1;
    }
    return 0;
}

int WORLDCOLL_test_snap_to_direction(int e, int direction, int distance, bool many_points, bool no_tunnelling,
                                     bool apply, int *out)
{
    int64_t reach = clamp64(distance, 0, MAX_SNAP_DISTANCE);
    collision_view view;
    if (!SCRIPTING_valid_entity(e) || !valid_direction(direction) || !WORLDCOLL_get_view(view)) {
        if (out) *out = (int)reach;
        return 0;
    }
    body b = read_body(e, view);
    leading_edge edge = edge_for(b, direction);
    int n = lay_points(edge, many_points, view);
    int64_t probe = edge.edge + edge.sign * reach;
    int64_t best = -1;
    for (int i = 0; i < n; i++) {
        int64_t rest = correct_point(view, edge, probe, points[i].along, points[i].bit, b, 0);
        if (rest == probe && no_tunnelling && block_of(probe, view) != block_of(edge.edge, view)) {
            // Every block on the way, nearest first, at its pixel farthest from the entity.
            int64_t last = block_of(probe, view) - edge.sign;
            for (int64_t block = block_of(edge.edge, view);; block += edge.sign) {
                int64_t pixel = edge.sign > 0 ? ((block + 1) << view.shift) - 1 : block << view.shift;
                if ((edge.sign > 0 ? pixel < probe && pixel >= edge.edge : pixel > probe && pixel <= edge.edge)) {
                    int64_t at = correct_point(view, edge, pixel, points[i].along, points[i].bit, b, 0);
                    if (at != pixel) {
                        rest = at;
                        break;
                    }
                }
                if (block == last) break;
            }
        }
        bool behind = edge.sign > 0 ? rest < edge.edge : rest > edge.edge;
        if (behind) {
            if (direction == DIRECTION_RIGHT || direction == DIRECTION_DOWN) return 0;
            continue;
        }
        bool meets = edge.sign > 0 ? rest < probe : rest > probe;
        if (!meets) continue;
        int64_t gap = edge.sign > 0 ? rest - edge.edge : edge.edge - rest;
        if (best < 0 || gap < best) best = gap;
    }
    if (best < 0) {
        if (out) *out = (int)reach;
        return 0;
    }
    if (apply && best != 0) {
        int64_t move = edge.sign * best;
        int32_t *v = b.v;
        if (edge.horizontal) {
            v[ev::fine_x] = MATH_wrap_add(v[ev::fine_x], wrap_shift_left(move, b.shift));
            v[ev::x] = MATH_wrap_add(v[ev::x], (int32_t)move);
        } else {
            v[ev::fine_y] = MATH_wrap_add(v[ev::fine_y], wrap_shift_left(move, b.shift));
            v[ev::y] = MATH_wrap_add(v[ev::y], (int32_t)move);
        }
    }
    if (out) *out = (int)best;
    return best != 0 ? 1 : 2;
}

int WORLDCOLL_get_solid_single_tile_in_direction(int e, int direction, int distance, bool reset, int offset)
{
    if (reset) reset_found_tiles();
    collision_view view;
    if (!SCRIPTING_valid_entity(e) || !valid_direction(direction) || !WORLDCOLL_get_view(view)) {
        return found_tile_count;
    }
    body b = read_body(e, view);
    leading_edge edge = edge_for(b, direction);
    search_point(view, b, edge, edge.hotspot + offset, edge.bits[2], clamp64(distance, -MAX_SNAP_DISTANCE,
                                                                              MAX_SNAP_DISTANCE));
    return found_tile_count;
}

int WORLDCOLL_get_solid_corner_tile_in_direction(int e, int direction, int distance, bool reset)
{
    if (reset) reset_found_tiles();
    collision_view view;
    if (!SCRIPTING_valid_entity(e) || !valid_direction(direction) || !WORLDCOLL_get_view(view)) {
        return found_tile_count;
    }
    body b = read_body(e, view);
    leading_edge edge = edge_for(b, direction);
    int64_t reach = clamp64(distance, -MAX_SNAP_DISTANCE, MAX_SNAP_DISTANCE);
    search_point(view, b, edge, edge.first_end, edge.bits[0], reach);
    search_point(view, b, edge, edge.second_end, edge.bits[1], reach);
    return found_tile_count;
}

int WORLDCOLL_get_solid_inner_tile_in_direction(int e, int direction, int distance, bool reset)
{
    if (reset) reset_found_tiles();
    collision_view view;
    if (!SCRIPTING_valid_entity(e) || !valid_direction(direction) || !WORLDCOLL_get_view(view)) {
        return found_tile_count;
    }
    body b = read_body(e, view);
    leading_edge edge = edge_for(b, direction);
    int64_t reach = clamp64(distance, -MAX_SNAP_DISTANCE, MAX_SNAP_DISTANCE);
    for (int64_t boundary = (block_of(edge.first_end, view) + 1) << view.shift; boundary <= edge.second_end;
         boundary += view.size) {
        search_point(view, b, edge, boundary - 1, edge.bits[2], reach);
        search_point(view, b, edge, boundary, edge.bits[2], reach);
    }
    return found_tile_count;
}

int WORLDCOLL_get_tile_at_offset(int e, int dx, int dy, bool must_be_solid, bool reset)
{
    if (reset) reset_found_tiles();
    collision_view view;
    if (!SCRIPTING_valid_entity(e) || !WORLDCOLL_get_view(view)) return found_tile_count;
    body b = read_body(e, view);
    int64_t x = b.x + dx, y = b.y + dy;
    int64_t cell = WORLDCOLL_view_cell(view, b.layer, x, y);
    if (cell < 0 || (must_be_solid && !WORLDCOLL_view_solid(view, b.layer, x, y, b.mask))) return found_tile_count;
    add_found_tile(view, cell);
    return found_tile_count;
}

int WORLDCOLL_get_aggregate_booleans()
{
    int booleans = 0;
    for (int i = 0; i < found_tile_count; i++) {
        int tile = found_tiles[i].tile;
        if (tile >= 0 && tile < (int)tile_boolean_property_list.size()) {
            booleans |= tile_boolean_property_list[(size_t)tile];
        }
    }
    return booleans;
}

void WORLDCOLL_apply_attributes(int e, int kind, int boolean_mask)
{
    if (!SCRIPTING_valid_entity(e) || kind < 0 || kind > 5) return;
    if (collision_tileset < 0 || collision_tileset >= (int)ts.size()) return;
    const tileset_record &set = ts[(size_t)collision_tileset];
    int64_t sum = 0, count = 0;
    for (int i = 0; i < found_tile_count; i++) {
        int tile = found_tiles[i].tile;
        if (tile < 0 || tile >= set.tile_count()) continue;
        const tile_record &t = set.tiles[(size_t)tile];
        if (!(t.boolean_properties & boolean_mask)) continue;
        static const int32_t tile_record::*fields[6] = {&tile_record::accel_x,  &tile_record::accel_y,
                                                        &tile_record::convey_x, &tile_record::convey_y,
                                                        &tile_record::friction, &tile_record::friction};
        sum += t.*fields[kind];
        count++;
    }
    if (count == 0) return;
    int32_t average = (int32_t)(sum / count);
    int32_t *v = entity[e];
    switch (kind) {
    case 0: v[ev::extra_acceleration_x] = average; break;
    case 1: v[ev::extra_acceleration_y] = average; break;
    case 2: v[ev::extra_velocity_x] = average; break;
    case 3: v[ev::extra_velocity_y] = average; break;
    case 4: v[ev::velocity_x] = scale_percent(v[ev::velocity_x], average); break;
    default: v[ev::velocity_y] = scale_percent(v[ev::velocity_y], average); break;
    }
}
