/*
 * Detects overlaps between script entities with a uniform grid of buckets, each holding a doubly
 * linked list threaded through the entities' own link variables. Each tick, the window set by
 * OBCOLL_position_collision_window is made active, and any requested grid size is applied. Only
 * the buckets under that window are opened, so entities can be added only to those. The handler
 * then walks every opened bucket and tests each checker against the lists of nearby buckets,
 * running collision scripts through a hook; closing returns the opened range to BUCKET_CLOSED and
 * checks that no list was left behind.
 */
#include "geometry/object_collision.h"

#include <cstdint>
#include <cstdio>

#include "geometry/math_stuff.h"
#include "input/control.h"
#include "script_runtime/entities.h"
#include "storage/log.h"
#include "storage/message_sink.h"

// The bit shift turns a coordinate into a column or row, so each bucket covers 1 << shift units
// along each axis.
int game_world_width = 0, game_world_height = 0, collision_bitshift = 0;
// Requested values, written by OBCOLL_set_game_world_size and taken over by OBCOLL_update_buffer,
// so the grid never changes in the middle of a tick.
int next_frames_game_world_width = 0, next_frames_game_world_height = 0, next_frames_collision_bitshift = 0;
// A row has (width >> shift) + 1 buckets so that a coordinate equal to the width still has a
// column; max_collision_bucket_offset is the total bucket count.
int collision_buckets_per_row = 0, collision_buckets_per_col = 0, max_collision_bucket_offset = 0;
// For each bucket: the first and last linked entity, or BUCKET_EMPTY / BUCKET_CLOSED. The mask ORs
// every membership added since the bucket was opened and is never reduced by a removal, so it can
// only over-report.
std::vector<int> collision_bucket_starts, collision_bucket_ends, collision_bucket_aggregate_masks;
bool object_collision_on = false;
collision_area active_collision_area = {0, 0, 0, 0, 0, 0, 0, 0, 0};
// Checkers walked and candidate pairs looked at by the last handler run.
int collision_entity_count = 0;
int collision_actual_count = 0;
bool general_area_update_on = false;
int general_area_bitshift = 6;
OBCOLL_script_hook obcoll_run_collision_line_hook = nullptr;

namespace {
// A size has been requested since the grid was last freed.
bool world_size_requested = false;
// The last request as the script gave it, so that a clamp is reported once.
int last_request[3] = {0, 0, 0};
// Until a first request exists there is nothing to compare with, so the first clamped request is
// always reported.
bool last_request_known = false;

// The bucket range opened this tick (columns and rows, end exclusive);
// closing uses it, so a grid rebuilt in between is never written out of range.
struct bucket_range {
    int column_from, column_to, row_from, row_to;
};
// Zeroed whenever the grid is built or freed, so closing after a rebuild touches no bucket.
bucket_range opened = {0, 0, 0, 0};

// Cursors of the handler's two walks. Unlinking the entity a cursor points
// at moves the cursor on, so scripts run by a collision may kill or unlink
// any entity, the ones being walked included.
int next_checker = -1;
int next_candidate = -1;

// Visit stamps of the two walks: a bucket list that a script has bent into a
// loop ends at the first entity seen twice.
struct walk_marks {
    // Stamp 0 is never used for a walk, because every mark starts at 0 and would read as already
    // seen.
    uint32_t stamp = 0;
    uint32_t seen[MAX_ENTITIES] = {};
    uint32_t start()
    {
        // After 2^32 - 1 walks the stamp wraps to 0; all marks are cleared and numbering restarts
        // at 1, so old marks cannot match a new walk.
        if (++stamp == 0) {
            for (uint32_t &mark : seen) mark = 0;
            stamp = 1;
        }
        return stamp;
    }
    // True the first time an entity is met in this walk.
    bool first_visit(int e, uint32_t walk)
    {
        // A repeat means the links have looped back, and the caller stops the walk.
        if (seen[e] == walk) return false;
        seen[e] = walk;
        return true;
    }
};
walk_marks checker_walk, candidate_walk;

// At most this many integrity reports go to stderr; all of them go to the log.
constexpr int INTEGRITY_TRACE_LINES = 8;
int integrity_lines_written = 0;

// Bucket offsets are only meaningful while the grid exists; after a free every offset is refused.
bool bucket_in_grid(int b) { return object_collision_on && b >= 0 && b < max_collision_bucket_offset; }

// The bucket a walk may step to from a member of bucket b: a live slot that
// is linked into that very bucket; anything else ends the walk.
bool member_of(int e, int b) { return SCRIPTING_valid_entity(e) && entity[e][cv::bucket] == b; }

// The entity is really linked into its recorded bucket: the neighbours (or
// the bucket ends) point back at it. Scripts can write the link variables, so
// nothing is unlinked on their word alone.
bool linked_in_bucket(int e)
{
    int b = entity[e][cv::bucket];
    if (!bucket_in_grid(b)) return false;
    int previous = entity[e][cv::bucket_previous], next = entity[e][cv::bucket_next];
    // A head with no previous entity must be the bucket's recorded start; otherwise the previous
    // entity must sit in the same bucket and point forward to e. The tail is checked the same way.
    bool head_ok = previous == -1 ? collision_bucket_starts[(size_t)b] == e
                                  : member_of(previous, b) && entity[previous][cv::bucket_next] == e;
    bool tail_ok = next == -1 ? collision_bucket_ends[(size_t)b] == e
                              : member_of(next, b) && entity[next][cv::bucket_previous] == e;
    return head_ok && tail_ok;
}

// The range is end-exclusive and was clamped to the grid when opened.
void close_range(const bucket_range &range)
{
    for (int row = range.row_from; row < range.row_to; row++) {
        for (int column = range.column_from; column < range.column_to; column++) {
            size_t b = (size_t)column + (size_t)collision_buckets_per_row * (size_t)row;
            collision_bucket_starts[b] = collision_bucket_ends[b] = BUCKET_CLOSED;
        }
    }
}

// Every bucket must be open and empty or closed now. A bucket that is not is
// reported (the input recording is saved for a post-mortem) and closed.
void check_bucket_integrity(const char *stage)
{
    // offenders counts bad values, not buckets, so one bucket adds 1 or 2.
    int offenders = 0, first = -1;
    for (int b = 0; b < max_collision_bucket_offset; b++) {
        int &start = collision_bucket_starts[(size_t)b], &end = collision_bucket_ends[(size_t)b];
        bool start_ok = start == BUCKET_EMPTY || start == BUCKET_CLOSED;
        bool end_ok = end == BUCKET_EMPTY || end == BUCKET_CLOSED;
        if (start_ok && end_ok) continue;
        offenders += !start_ok + !end_ok;
        if (first < 0) first = b;
        // Closed at once, so add_to_collision_bucket ignores the bucket and the walks find no
        // entity at its start.
        start = end = BUCKET_CLOSED;
    }
    if (offenders == 0) return;
    CONTROL_stop_and_save_active_channels("bucket_integrity_crash");
    char text[160];
    snprintf(text, sizeof text, "COLLISION_BUCKET_INTEGRITY stage=%s frame=%d bad_values=%d first_bucket=%d", stage,
             frames_so_far, offenders, first);
    MAIN_add_to_log(text);
    if (integrity_lines_written < INTEGRITY_TRACE_LINES) {
        integrity_lines_written++;
        fprintf(stderr, "%s\n", text);
    }
}

// Shifts a 64-bit copy so that coordinates summed with sizes or margins cannot overflow before
// being reduced to a bucket index.
int64_t shifted(int64_t value, int shift) { return value >> shift; }

// Saturates instead of wrapping. For example, clamp_int(-3, 0, 9) gives 0 and clamp_int(12, 0, 9)
// gives 9.
int clamp_int(int64_t value, int lo, int hi) { return value < lo ? lo : (value > hi ? hi : (int)value); }

// What a shape test needs of one entity, read once.
struct shape_data {
    int kind;
    int x, y;
    int left, top, right, bottom; // the rectangle's edges (or the circle's box)
    int radius;
    rectangle rotated;
};

// Used while the trig tables are not set up (ratio 0 or below): 36000 units per 2π radians, about
// 5729.58. A rotation of 9000 then gives about 1.5708 radians, a quarter turn.
float angle_ratio() { return angle_conversion_ratio > 0 ? angle_conversion_ratio : 36000.0f / 6.2831853f; }

// Every kind gets an axis-aligned box in left/top/right/bottom; the search uses it to pick
// buckets. Edges are summed in 64 bits and saturated, so a huge radius or box cannot wrap to the
// other side. Other kinds leave the box unset, and callers reject them through takes_part.
void read_shape(int e, shape_data &s)
{
    const int32_t *v = entity[e];
    s.kind = v[cv::shape];
    s.x = v[ev::x];
    s.y = v[ev::y];
    s.radius = v[cv::radius];
    switch (s.kind) {
    case SHAPE_POINT:
        s.left = s.right = s.x;
        s.top = s.bottom = s.y;
        break;
    case SHAPE_CIRCLE:
        s.left = MATH_clamp_to_int((int64_t)s.x - s.radius);
        s.right = MATH_clamp_to_int((int64_t)s.x + s.radius);
        s.top = MATH_clamp_to_int((int64_t)s.y - s.radius);
        s.bottom = MATH_clamp_to_int((int64_t)s.y + s.radius);
        break;
    case SHAPE_RECTANGLE:
        s.left = MATH_clamp_to_int((int64_t)s.x - v[cv::box_left]);
        s.right = MATH_clamp_to_int((int64_t)s.x + v[cv::box_right]);
        s.top = MATH_clamp_to_int((int64_t)s.y - v[cv::box_up]);
        s.bottom = MATH_clamp_to_int((int64_t)s.y + v[cv::box_down]);
        break;
    case SHAPE_ROTATED_RECTANGLE:
        MATH_make_rectangle(&s.rotated, s.x, s.y, v[cv::box_left], v[cv::box_up], v[cv::box_right], v[cv::box_down],
                            (float)v[cv::rotation] / angle_ratio());
        MATH_rotate_and_translate_rect(&s.rotated);
        MATH_find_rotated_rectangle_extents(&s.rotated, &s.left, &s.top, &s.right, &s.bottom);
        break;
    default: break;
    }
}

// Tests a point against the exact shape of the area. A point area falls to the default, so a point
// never meets another point.
bool point_in(const shape_data &area, int px, int py)
{
    switch (area.kind) {
    case SHAPE_CIRCLE: return MATH_circle_to_point_intersect(area.x, area.y, area.radius, px, py);
    case SHAPE_RECTANGLE: return MATH_rectangle_to_point_intersect(area.left, area.top, area.right, area.bottom, px, py);
    case SHAPE_ROTATED_RECTANGLE: return MATH_rotated_rectangle_to_point_intersect(&area.rotated, px, py);
    default: return false; // two points never meet
    }
}

bool circle_meets(const shape_data &other, int cx, int cy, int radius)
{
    switch (other.kind) {
    case SHAPE_CIRCLE: return MATH_circle_to_circle_intersect(cx, cy, radius, other.x, other.y, other.radius);
    case SHAPE_RECTANGLE:
        return MATH_rectangle_to_circle_intersect(other.left, other.top, other.right, other.bottom, cx, cy, radius);
    case SHAPE_ROTATED_RECTANGLE: return MATH_rotated_rectangle_to_circle_intersect(&other.rotated, cx, cy, radius);
    default: return false;
    }
}

// The exact test of two shapes (the table is symmetric in what it tests).
bool shapes_meet(const shape_data &a, const shape_data &b)
{
    // Dispatch order: a point on either side first, then a circle, then two plain rectangles, then
    // a plain and a rotated one, and finally two rotated ones. Each pair of kinds is handled by
    // one branch whichever side it comes in on.
    if (a.kind == SHAPE_POINT) return point_in(b, a.x, a.y);
    if (b.kind == SHAPE_POINT) return point_in(a, b.x, b.y);
    if (a.kind == SHAPE_CIRCLE) return circle_meets(b, a.x, a.y, a.radius);
    if (b.kind == SHAPE_CIRCLE) return circle_meets(a, b.x, b.y, b.radius);
    if (a.kind == SHAPE_RECTANGLE && b.kind == SHAPE_RECTANGLE) {
        return MATH_rectangle_to_rectangle_intersect(a.left, a.top, a.right, a.bottom, b.left, b.top, b.right,
                                                     b.bottom);
    }
    if (a.kind == SHAPE_RECTANGLE) {
        return MATH_rotated_rectangle_to_rectangle_intersect(&b.rotated, a.left, a.top, a.right, a.bottom);
    }
    if (b.kind == SHAPE_RECTANGLE) {
        return MATH_rotated_rectangle_to_rectangle_intersect(&a.rotated, b.left, b.top, b.right, b.bottom);
    }
    return MATH_rotated_rectangle_to_rotated_rectangle_intersect(&a.rotated, &b.rotated);
}

// Accepts only kinds numbered from SHAPE_POINT to SHAPE_ROTATED_RECTANGLE; anything else is
// neither checker nor candidate.
bool takes_part(int kind) { return kind >= SHAPE_POINT && kind <= SHAPE_ROTATED_RECTANGLE; }

// What `receiver` gets from `giver`: doubled, nothing or the plain value, by
// the giver's type bits against the receiver's double and nothing bits.
int32_t interaction_value(const int32_t *receiver, const int32_t *giver)
{
    int32_t value = giver[cv::interaction_given];
    int32_t type = giver[cv::interaction_type];
    // Doubling wins when both receiver bit sets match. It is done in 64 bits and saturated, so a
    // given value of 2000000000 becomes 2147483647 rather than wrapping negative.
    if (type & receiver[cv::interaction_double]) return MATH_clamp_to_int(2 * (int64_t)value);
    if (type & receiver[cv::interaction_nothing]) return 0;
    return value;
}

// An alive value of 0 or below counts as removed.
bool gone(int e) { return entity[e][ev::alive] <= 0; }

// One checker against the buckets around it. Stops when the checker is gone
// or the grid has been freed by a collision script.
void test_checker(int e)
{
    // Reads the checker's shape once; its box is not re-read if a script moves the checker.
    shape_data self;
    read_shape(e, self);
    if (!takes_part(self.kind)) return;
    int32_t check = entity[e][cv::check];
    int shift = collision_bitshift;
    // The box is widened by COLLISION_SEARCH_MARGIN on each side, so entities linked in a
    // neighbouring bucket (by their centre) whose shape reaches into this box are still found.
    // Lower bounds clamp to 0 and upper bounds to the last column or row; an empty range skips the
    // loop.
    int column_from = clamp_int(shifted((int64_t)self.left - COLLISION_SEARCH_MARGIN, shift), 0, INT32_MAX);
    int row_from = clamp_int(shifted((int64_t)self.top - COLLISION_SEARCH_MARGIN, shift), 0, INT32_MAX);
    int column_to = clamp_int(shifted((int64_t)self.right + COLLISION_SEARCH_MARGIN, shift), INT32_MIN,
                              collision_buckets_per_row - 1);
    int row_to = clamp_int(shifted((int64_t)self.bottom + COLLISION_SEARCH_MARGIN, shift), INT32_MIN,
                           collision_buckets_per_col - 1);
    for (int column = column_from; column <= column_to; column++) {
        for (int row = row_from; row <= row_to; row++) {
            // A collision script may have freed the grid, and the vectors are then empty.
            if (!object_collision_on) return;
            int b = column + collision_buckets_per_row * row;
            // Skips buckets that hold nothing this checker's check mask looks for.
            if ((collision_bucket_aggregate_masks[(size_t)b] & check) == 0) continue;
            int other = collision_bucket_starts[(size_t)b];
            uint32_t walk = candidate_walk.start();
            while (member_of(other, b) && candidate_walk.first_visit(other, walk)) {
                // Saved before any script runs. OBCOLL_remove_from_collision_bucket advances it if
                // the candidate is unlinked, so the walk continues at the right entity.
                next_candidate = entity[other][cv::bucket_next];
                if (other != e) {
                    collision_actual_count++;
                    // Only candidates whose membership shares bits with the checker's check mask
                    // reach the exact shape test.
                    if ((check & entity[other][cv::membership]) > 0) {
                        shape_data them;
                        read_shape(other, them);
                        if (takes_part(them.kind) && shapes_meet(self, them) && OBCOLL_collide_entity_pair(e, other)) {
                            // The checker is gone, so its walk and the rest of its search end.
                            next_candidate = -1;
                            return;
                        }
                        if (!object_collision_on) return;
                    }
                }
                other = next_candidate;
            }
            next_candidate = -1;
        }
    }
}
} // namespace

// ---------------------------------------------------------------- grid size

void OBCOLL_set_game_world_size(int width, int height, int bitshift)
{
    // Negative sizes become 0, and the shift is clamped to 0..MAX_COLLISION_BITSHIFT, then raised
    // until the bucket count fits. For example, a 4000 x 3000 world with shift 4 needs 251 * 188 =
    // 47188 buckets.
    int64_t w = width < 0 ? 0 : width, h = height < 0 ? 0 : height;
    int shift = bitshift < 0 ? 0 : (bitshift > MAX_COLLISION_BITSHIFT ? MAX_COLLISION_BITSHIFT : bitshift);
    while (shift < MAX_COLLISION_BITSHIFT && ((w >> shift) + 1) * ((h >> shift) + 1) > MAX_COLLISION_BUCKETS) shift++;
    // Scripts may repeat the same request every frame; comparing with the raw last request prints
    // the clamp message once, not each frame.
    bool same_request = last_request_known && last_request[0] == width && last_request[1] == height &&
                        last_request[2] == bitshift;
    if (!same_request && (w != width || h != height || shift != bitshift)) {
        OUTPUT_message_format("The collision grid asked for (world %d x %d, bit shift %d) cannot be built; using "
                              "world %d x %d with bit shift %d.",
                              width, height, bitshift, (int)w, (int)h, shift);
    }
    last_request[0] = width;
    last_request[1] = height;
    last_request[2] = bitshift;
    last_request_known = true;
    // Only staged here; OBCOLL_update_buffer applies it.
    next_frames_game_world_width = (int)w;
    next_frames_game_world_height = (int)h;
    next_frames_collision_bitshift = shift;
    world_size_requested = true;
}

void OBCOLL_position_collision_window(int x, int y, int width, int height)
{
    // Staged until OBCOLL_update_collision_window, so the window cannot change while buckets are
    // open.
    active_collision_area.pending_x = x;
    active_collision_area.pending_y = y;
    active_collision_area.pending_width = width;
    active_collision_area.pending_height = height;
}

void OBCOLL_create_collision_buffers()
{
    // Rebuilding sets every bucket to closed, so old links in entities no longer match any list,
    // and linked_in_bucket rejects them when their neighbours or bucket ends don't point back.
    int shift = collision_bitshift;
    collision_buckets_per_row = (game_world_width >> shift) + 1;
    collision_buckets_per_col = (game_world_height >> shift) + 1;
    max_collision_bucket_offset = collision_buckets_per_row * collision_buckets_per_col;
    collision_bucket_starts.assign((size_t)max_collision_bucket_offset, BUCKET_CLOSED);
    collision_bucket_ends.assign((size_t)max_collision_bucket_offset, BUCKET_CLOSED);
    collision_bucket_aggregate_masks.assign((size_t)max_collision_bucket_offset, 0);
    opened = {0, 0, 0, 0};
    object_collision_on = true;
}

void OBCOLL_free_collision_buffers()
{
    // shrink_to_fit releases the memory; clear alone would keep it.
    collision_bucket_starts.clear();
    collision_bucket_starts.shrink_to_fit();
    collision_bucket_ends.clear();
    collision_bucket_ends.shrink_to_fit();
    collision_bucket_aggregate_masks.clear();
    collision_bucket_aggregate_masks.shrink_to_fit();
    collision_buckets_per_row = collision_buckets_per_col = max_collision_bucket_offset = 0;
    opened = {0, 0, 0, 0};
    object_collision_on = false;
    // A new size must be requested before OBCOLL_update_buffer builds the grid again.
    world_size_requested = false;
    // Both walk cursors are cleared as well.
    next_checker = next_candidate = -1;
}

// ---------------------------------------------------------------- the tick

void OBCOLL_close_down_collision_buckets()
{
    if (!object_collision_on) return;
    // Closes exactly what was opened, even if the window has moved since then; the check
    // afterwards expects every bucket to be closed again.
    close_range(opened);
    opened = {0, 0, 0, 0};
    check_bucket_integrity("close");
}

void OBCOLL_update_collision_window()
{
    collision_area &a = active_collision_area;
    a.x = a.pending_x;
    a.y = a.pending_y;
    a.width = a.pending_width;
    a.height = a.pending_height;
    // A counter that cycles through 0..COLLISION_AREA_TICKS - 1.
    a.tick = (a.tick + 1) % COLLISION_AREA_TICKS;
}

void OBCOLL_update_buffer()
{
    if (!world_size_requested) return;
    // Nothing is rebuilt when a grid of the same size and shift exists, so repeated identical
    // requests keep the current lists.
    bool same = object_collision_on && next_frames_game_world_width == game_world_width &&
                next_frames_game_world_height == game_world_height &&
                next_frames_collision_bitshift == collision_bitshift;
    if (same) return;
    game_world_width = next_frames_game_world_width;
    game_world_height = next_frames_game_world_height;
    collision_bitshift = next_frames_collision_bitshift;
    OBCOLL_create_collision_buffers();
}

void OBCOLL_open_up_collision_buckets()
{
    if (!object_collision_on) return;
    const collision_area &a = active_collision_area;
    int shift = collision_bitshift;
    // Ends are exclusive, hence the +1. With shift 6, x 100 and width 200: columns from 100 >> 6 =
    // 1 to (300 >> 6) + 1 = 5, so 1..4. A window partly off the grid is cut to it.
    opened.column_from = clamp_int(shifted(a.x, shift), 0, collision_buckets_per_row);
    opened.column_to = clamp_int(shifted((int64_t)a.x + a.width, shift) + 1, 0, collision_buckets_per_row);
    opened.row_from = clamp_int(shifted(a.y, shift), 0, collision_buckets_per_col);
    opened.row_to = clamp_int(shifted((int64_t)a.y + a.height, shift) + 1, 0, collision_buckets_per_col);
    for (int row = opened.row_from; row < opened.row_to; row++) {
        for (int column = opened.column_from; column < opened.column_to; column++) {
            size_t b = (size_t)column + (size_t)collision_buckets_per_row * (size_t)row;
            // Opening also resets each mask, so bits from earlier ticks don't make the search
            // enter buckets needlessly.
            collision_bucket_starts[b] = collision_bucket_ends[b] = BUCKET_EMPTY;
            collision_bucket_aggregate_masks[b] = 0;
        }
    }
    // At this point buckets should only be empty (inside the range) or closed, since nothing has
    // been added yet.
    check_bucket_integrity("open");
}

void OBCOLL_add_to_collision_bucket(int e)
{
    if (!object_collision_on || !SCRIPTING_valid_entity(e)) return;
    int32_t *v = entity[e];
    // Re-adding first unlinks the entity, so it is never in two lists. The check stops a
    // script-written bucket value from making this rewrite another bucket's links.
    if (linked_in_bucket(e)) OBCOLL_remove_from_collision_bucket(e);
    // Stays -1 when the entity is not placed: no membership, off the grid, or its bucket is
    // closed.
    v[cv::bucket] = -1;
    if (v[cv::membership] == 0) return;
    // Placement uses only the entity's position; its shape reaches neighbouring buckets through
    // the search margin.
    int64_t column = shifted(v[ev::x], collision_bitshift), row = shifted(v[ev::y], collision_bitshift);
    if (column < 0 || column >= collision_buckets_per_row || row < 0 || row >= collision_buckets_per_col) return;
    int b = (int)column + collision_buckets_per_row * (int)row;
    int tail = collision_bucket_ends[(size_t)b];
    if (tail == BUCKET_CLOSED) return;
    v[cv::bucket_previous] = tail;
    v[cv::bucket_next] = -1;
    // The first entity becomes both the start and the end; later ones are appended after the old
    // tail.
    if (tail == BUCKET_EMPTY) {
        v[cv::bucket_previous] = -1;
        collision_bucket_starts[(size_t)b] = e;
    } else {
        entity[tail][cv::bucket_next] = e;
    }
    collision_bucket_ends[(size_t)b] = e;
    collision_bucket_aggregate_masks[(size_t)b] |= v[cv::membership];
    v[cv::bucket] = b;
}

void OBCOLL_remove_from_collision_bucket(int e)
{
    if (!SCRIPTING_valid_entity(e)) return;
    int32_t *v = entity[e];
    // A record that fails the check is only cleared; neighbours and bucket ends are left alone
    // because they may belong to a valid list.
    if (!linked_in_bucket(e)) {
        v[cv::bucket] = -1;
        return;
    }
    size_t b = (size_t)v[cv::bucket];
    int previous = v[cv::bucket_previous], next = v[cv::bucket_next];
    if (previous == -1) collision_bucket_starts[b] = next == -1 ? BUCKET_EMPTY : next;
    else entity[previous][cv::bucket_next] = next;
    if (next == -1) collision_bucket_ends[b] = previous == -1 ? BUCKET_EMPTY : previous;
    else entity[next][cv::bucket_previous] = previous;
    // Keeps both walks going. With a list A, B, C and the handler at A (next_checker = B), a
    // script that unlinks B moves the cursor to C.
    if (next_checker == e) next_checker = next;
    if (next_candidate == e) next_candidate = next;
    v[cv::bucket_previous] = v[cv::bucket_next] = -1;
    v[cv::bucket] = -1;
}

void OBCOLL_add_to_general_area_bucket(int) {}

void OBCOLL_remove_from_general_area_bucket(int) {}

bool OBCOLL_collide_entity_pair(int a, int b)
{
    if (!SCRIPTING_valid_entity(a) || !SCRIPTING_valid_entity(b)) return false;
    int32_t *va = entity[a], *vb = entity[b];
    // Both values come from the interaction variables before any script runs.
    int32_t for_a = interaction_value(va, vb), for_b = interaction_value(vb, va);
    va[cv::interaction_received] = for_a;
    vb[cv::interaction_received] = for_b;
    // Each side records the other as its last collider before the scripts, which can read it.
    va[cv::last_collider] = b;
    vb[cv::last_collider] = a;
    if (obcoll_run_collision_line_hook) {
        // The candidate's line runs first, then the checker's line if the checker is still alive.
        if (vb[cv::collision_line] != 0) obcoll_run_collision_line_hook(b, vb[cv::collision_line]);
        // An entity that the other's script has removed runs nothing more.
        if (va[cv::collision_line] != 0 && !gone(a)) obcoll_run_collision_line_hook(a, va[cv::collision_line]);
    }
    // True when the checker is gone; test_checker then stops that checker.
    return gone(a);
}

void OBCOLL_collision_handler()
{
    collision_entity_count = 0;
    collision_actual_count = 0;
    if (!object_collision_on) return;
    // A copy, so the loop bounds cannot change under the walk; a free of the grid is caught by the
    // object_collision_on checks.
    const bucket_range range = opened;
    for (int column = range.column_from; column < range.column_to; column++) {
        for (int row = range.row_from; row < range.row_to; row++) {
            if (!object_collision_on) return;
            int b = column + collision_buckets_per_row * row;
            int e = collision_bucket_starts[(size_t)b];
            uint32_t walk = checker_walk.start();
            // Walks only entities still linked into this bucket, each at most once. A walk ends at
            // a sentinel, at a dead or moved entity, or at a loop.
            while (member_of(e, b) && checker_walk.first_visit(e, walk)) {
                next_checker = entity[e][cv::bucket_next];
                collision_entity_count++;
                // Entities with a check of -1 are walked and counted but only act as candidates
                // for other checkers.
                if (entity[e][cv::check] != -1) test_checker(e);
                if (!object_collision_on) break;
                e = next_checker;
            }
            // Cleared so a later unlink cannot move a cursor that no walk is using.
            next_checker = -1;
        }
    }
}
