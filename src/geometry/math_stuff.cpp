/*
 * Provides fixed-point angle and arc tables, two repeatable random generators, interpolation,
 * distances, collision tests for plain and rotated rectangles, direction helpers and colour-space
 * conversions. The angle functions share global scalars: MATH_setup_trig_tables sets the units per
 * turn and the table amplitude and fills the sin, cos, asin and acos tables, and every lookup or
 * angle wrap reads those scalars afterwards. The rotated-rectangle tests read only the corner
 * arrays, so a rectangle made by MATH_make_rectangle holds world positions only after
 * MATH_rotate_and_translate_rect. Integer routines widen to 64 bits and saturate rather than
 * overflow.
 */
#include "geometry/math_stuff.h"

#include <climits>
#include <cmath>
#include <cstdint>

#include "storage/message_sink.h"

// Units in a full turn; MATH_setup_trig_tables keeps this, the half turn, the amplitude and its
// double in step.
int angle_scalar = MATH_DEFAULT_ANGLE_SCALAR;
int half_angle_scalar = MATH_DEFAULT_ANGLE_SCALAR / 2;
int arcangle_scalar = MATH_DEFAULT_ARCANGLE_SCALAR;
int double_arcangle_scalar = MATH_DEFAULT_ARCANGLE_SCALAR * 2;
// Multiplying radians by this gives angle units.
float angle_conversion_ratio = (float)(MATH_DEFAULT_ANGLE_SCALAR / (2.0 * M_PI));
int lerp_multiplier = MATH_LERP_MULTIPLIER;

// The tables are sized for the defaults, which are also the largest values setup accepts.
int sin_table[MATH_DEFAULT_ANGLE_SCALAR];
int cos_table[MATH_DEFAULT_ANGLE_SCALAR];
int asin_table[MATH_DEFAULT_ARCANGLE_SCALAR * 2];
int acos_table[MATH_DEFAULT_ARCANGLE_SCALAR * 2];

namespace {
constexpr uint32_t PARK_MILLER_MODULUS = 0x7FFFFFFF; // 2^31 - 1
constexpr uint32_t PARK_MILLER_MULTIPLIER = 16807;

// Each stream starts at 1 until seeded.
uint32_t special_rand_state[MATH_SPECIAL_RAND_STREAMS] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
uint32_t general_rand_state = 1;

// Float to int without undefined behaviour: NaN reads 0, the rest saturates.
int truncate_to_int(double value)
{
    if (std::isnan(value)) return 0;
    if (value >= (double)INT_MAX) return INT_MAX;
    if (value <= (double)INT_MIN) return INT_MIN;
    return (int)value;
}

int clamp_to_int(int64_t value)
{
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return (int)value;
}

// Non-negative remainder in constant time, whatever the size of value.
int64_t wrap64(int64_t value, int64_t n)
{
    // The C++ remainder takes the sign of value, so -3 % 360 is -3 and is raised to 357. n must be
    // positive.
    int64_t r = value % n;
    return r < 0 ? r + n : r;
}

// Squared distance as an exact unsigned sum, saturating where it cannot fit;
// every threshold it is compared with is far below that.
uint64_t squared_distance(int x1, int y1, int x2, int y2)
{
    // The largest |d| is 2^32 - 1, so each square fits, and only their sum can need saturating.
    int64_t dx = (int64_t)x2 - x1, dy = (int64_t)y2 - y1;
    uint64_t ax = (uint64_t)(dx < 0 ? -dx : dx), ay = (uint64_t)(dy < 0 ? -dy : dy);
    uint64_t sx = ax * ax, sy = ay * ay; // each below 2^64 as |d| < 2^32
    return sx > UINT64_MAX - sy ? UINT64_MAX : sx + sy;
}

uint64_t squared(int64_t value)
{
    uint64_t a = (uint64_t)(value < 0 ? -value : value);
    return a * a;
}

// Which side of the edge from (ax, ay) to (bx, by) the point is on: positive
// on the inner side of a rectangle whose corners run clockwise on screen.
double edge_cross(double ax, double ay, double bx, double by, double px, double py)
{
    // Cross product of the edge and the point. The edge (0,0)→(10,0) with the point (5,3) gives
    // 30, positive: below the top edge when y grows down, so inside a clockwise rectangle.
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

int sign_of(double value) { return value > 0 ? 1 : (value < 0 ? -1 : 0); }

uint32_t advance_special_rand(int stream)
{
    // Park–Miller step: state × 16807 mod 2^31 - 1. The product fits in 64 bits, and a non-zero
    // state never reaches 0.
    uint64_t next = (uint64_t)special_rand_state[stream] * PARK_MILLER_MULTIPLIER % PARK_MILLER_MODULUS;
    special_rand_state[stream] = (uint32_t)next;
    return (uint32_t)next;
}

// The general generator: a linear congruential generator giving 0 to 32767,
// so MATH_rand gives the same numbers on every platform.
int next_general_rand()
{
    // Unsigned arithmetic wraps modulo 2^32; the returned value is bits 16 to 30 of the state.
    general_rand_state = general_rand_state * 1103515245u + 12345u;
    return (int)((general_rand_state / 65536u) % 32768u);
}

// Maps a raw random value onto lo .. hi - 1: small values are scaled up by
// tens until they cover the range.
int map_random(int64_t raw, int lo, int hi)
{
    int64_t range = (int64_t)hi - lo;
    // raw + 1 is at least 1, so the loop ends. Example: raw 41 with a range of 100 becomes 42,
    // then 420, and 420 % 100 gives lo + 20.
    int64_t v = raw + 1;
    while (v < range) v *= 10;
    return (int)(lo + v % range);
}

void write_offset(int *dx, int *dy, int x, int y)
{
    if (dx) *dx = x;
    if (dy) *dy = y;
}

int clamp_colour(int value) { return value < 0 ? 0 : (value > 255 ? 255 : value); }

void write_colour(double r, double g, double b, int *out_r, int *out_g, int *out_b)
{
    // Fractions are truncated toward zero before clamping to 0..255.
    if (out_r) *out_r = clamp_colour(truncate_to_int(r));
    if (out_g) *out_g = clamp_colour(truncate_to_int(g));
    if (out_b) *out_b = clamp_colour(truncate_to_int(b));
}

// The six sectors of the hue circle as (red, green, blue) picks from
// (v, p, q, t): v = the largest component, p the smallest, q falling, t rising.
void pick_sector(int sector, float v, float p, float q, float t, int *r, int *g, int *b)
{
    // Any sector outside 0..4 takes the last case. Example: hue 30° is sector 0 and gives (v, t,
    // p).
    switch (sector) {
    case 0: write_colour(v, t, p, r, g, b); break;
    case 1: write_colour(q, v, p, r, g, b); break;
    case 2: write_colour(p, v, t, r, g, b); break;
    case 3: write_colour(p, q, v, r, g, b); break;
    case 4: write_colour(t, p, v, r, g, b); break;
    default: write_colour(v, p, q, r, g, b); break;
    }
}
} // namespace

// ---------------------------------------------------------------- angles

void MATH_setup_trig_tables(int amplitude, int full_turn)
{
    // Out-of-range requests are reported and replaced by the default size rather than refused.
    if (amplitude < 1 || amplitude > MATH_DEFAULT_ARCANGLE_SCALAR || full_turn < 2 ||
        full_turn > MATH_DEFAULT_ANGLE_SCALAR) {
        OUTPUT_message_format("Trigonometry tables of amplitude %d and %d units a turn do not fit (at most %d and "
                              "%d); the standard tables are built instead.",
                              amplitude, full_turn, MATH_DEFAULT_ARCANGLE_SCALAR, MATH_DEFAULT_ANGLE_SCALAR);
        amplitude = MATH_DEFAULT_ARCANGLE_SCALAR;
        full_turn = MATH_DEFAULT_ANGLE_SCALAR;
    }
    angle_scalar = full_turn;
    half_angle_scalar = full_turn / 2;
    arcangle_scalar = amplitude;
    double_arcangle_scalar = amplitude * 2;
    angle_conversion_ratio = (float)(full_turn / (2.0 * M_PI));

    // The angle is accumulated in single precision, as the tables always were;
    // entries near the later zero crossings depend on exactly that.
    const float step = (float)(2.0 * M_PI / full_turn);
    float angle = 0.0f;
    sin_table[0] = 0;
    cos_table[0] = amplitude;
    for (int i = 1; i < full_turn; i++) {
        angle += step;
        sin_table[i] = (int)(std::sin((double)angle) * amplitude);
        cos_table[i] = (int)(std::cos((double)angle) * amplitude);
    }
    // Every non-zero entry moves one step away from zero, so a full-length
    // value reads amplitude + 1.
    for (int i = 0; i < full_turn; i++) {
        if (sin_table[i] > 0) sin_table[i]++;
        else if (sin_table[i] < 0) sin_table[i]--;
        if (cos_table[i] > 0) cos_table[i]++;
        else if (cos_table[i] < 0) cos_table[i]--;
    }

    // The argument starts at -1 and rises by 1 / amplitude per entry. With amplitude 100, index
    // 100 holds argument 0: asin 0 and acos a quarter turn.
    const float arc_step = (float)(2.0 / (2.0 * amplitude));
    float argument = -1.0f;
    for (int i = 0; i < amplitude * 2; i++) {
        // Accumulation may step a hair past 1; the arc functions stay defined.
        double a = argument < -1.0f ? -1.0 : (argument > 1.0f ? 1.0 : (double)argument);
        asin_table[i] = (int)(std::asin(a) * angle_conversion_ratio);
        acos_table[i] = (int)(std::acos(a) * angle_conversion_ratio);
        argument += arc_step;
    }
}

// Any angle wraps into the table, so -1 reads the last entry.
int MATH_get_sin_table_value(int angle) { return sin_table[wrap64(angle, angle_scalar)]; }

int MATH_get_cos_table_value(int angle) { return cos_table[wrap64(angle, angle_scalar)]; }

int MATH_get_asin_table_value(int value)
{
    // The value is shifted by the amplitude, so -amplitude reads index 0 (argument -1) and 0 reads
    // index amplitude.
    return asin_table[wrap64((int64_t)value + arcangle_scalar, double_arcangle_scalar)];
}

int MATH_get_acos_table_value(int value)
{
    return acos_table[wrap64((int64_t)value + arcangle_scalar, double_arcangle_scalar)];
}

// The parameters are x then y, handed to std::atan2 as (y, x). The result lies between minus and
// plus half a turn in angle units.
int MATH_atan2(float x, float y) { return truncate_to_int(std::atan2((double)y, (double)x) * angle_conversion_ratio); }

int MATH_wrap_angle(int angle) { return (int)wrap64(angle, angle_scalar); }

int MATH_diff_angle(int a, int b)
{
    // Example with a 360-unit turn: a = 10, b = 350 gives -340, below -180, so 20 is returned.
    int64_t difference = (int64_t)a - b;
    if (difference > half_angle_scalar) difference -= angle_scalar;
    else if (difference < -half_angle_scalar) difference += angle_scalar;
    if (difference >= INT_MIN && difference <= INT_MAX) return (int)difference;
    // Only angles far outside a turn get here: answer the shortest way round.
    difference = wrap64(difference, angle_scalar);
    if (difference > half_angle_scalar) difference -= angle_scalar;
    return (int)difference;
}

int MATH_rotate_angle(int current, int target, int step)
{
    int64_t c = wrap64(current, angle_scalar);
    int64_t t = wrap64(target, angle_scalar);
    int64_t distance = t > c ? t - c : c - t;
    // Snaps to the target when it is within one step, or when the way round the other side is
    // shorter than two steps. For example, with 360 units and step 10, c = 5 and t = 355 give
    // distance 350, above 340, so 355 is returned.
    if (distance < step || distance == 0 || distance > (int64_t)angle_scalar - 2 * (int64_t)step) return (int)t;
    int64_t result;
    // Steps the short way round and does not wrap the result: c = 5, t = 300, step 10 returns -5.
    if (t > c) result = (t - c > half_angle_scalar) ? c - step : c + step;
    else result = (c - t > half_angle_scalar) ? c + step : c - step;
    return clamp_to_int(result);
}

void MATH_rotate_point_around_origin(float *x, float *y, float radians)
{
    // Positive radians turn (1, 0) into (0, -1), which points up when y grows down the screen.
    double c = std::cos((double)radians), s = std::sin((double)radians);
    double in_x = *x, in_y = *y;
    *x = (float)(in_x * c + in_y * s);
    *y = (float)(in_y * c - in_x * s);
}

// ---------------------------------------------------------------- random numbers

void MATH_seed_special_rand(int stream, int seed)
{
    if (stream < 0 || stream >= MATH_SPECIAL_RAND_STREAMS) return;
    // Only 31 bits of the seed are kept.
    uint32_t state = (uint32_t)seed & 0x7FFFFFFFu;
    // The modulus itself is 0 to the generator, which would then stay at 0.
    if (state == 0 || state == PARK_MILLER_MODULUS) state = 1;
    special_rand_state[stream] = state;
}

int MATH_get_special_rand_seed(int stream)
{
    // An invalid stream reads as 1.
    if (stream < 0 || stream >= MATH_SPECIAL_RAND_STREAMS) return 1;
    return (int)special_rand_state[stream];
}

int MATH_special_rand(int stream, int a, int b)
{
    // The bounds may come in either order; the result lies in lo..hi - 1, so hi itself is never
    // returned.
    int lo = a < b ? a : b, hi = a < b ? b : a;
    if (lo == hi) return lo;
    // An invalid stream returns lo without advancing any state.
    if (stream < 0 || stream >= MATH_SPECIAL_RAND_STREAMS) return lo;
    return map_random(advance_special_rand(stream), lo, hi);
}

int MATH_rand(int a, int b)
{
    int lo = a < b ? a : b, hi = a < b ? b : a;
    if (lo == hi) return lo;
    return map_random(next_general_rand(), lo, hi);
}

void MATH_srand(unsigned int seed) { general_rand_state = seed; }

// ---------------------------------------------------------------- interpolation

float MATH_lerp(float a, float b, float t) { return a + (b - a) * t; }

float MATH_unlerp(float a, float b, float v)
{
    if (a == b) return 0.0f;
    return (v - a) / (b - a);
}

int MATH_lerp_int(int a, int b, int t)
{
    // The span is taken in 64 bits so that b - a cannot overflow. t equal to lerp_multiplier gives
    // b, and half of it gives the midpoint.
    float span = (float)((int64_t)b - a);
    return truncate_to_int(span * ((float)t / (float)lerp_multiplier) + (float)a);
}

int MATH_unlerp_int(int a, int b, int v)
{
    if (a == b) return 0;
    float part = (float)((int64_t)v - a), span = (float)((int64_t)b - a);
    // Inverse of MATH_lerp_int: v at b gives lerp_multiplier.
    return truncate_to_int(part / span * (float)lerp_multiplier);
}

float MATH_bezier(float p0, float p1, float p2, float p3, float t)
{
    // Repeated linear interpolation of the control points; t = 0 gives p0 and t = 1 gives p3.
    float a = MATH_lerp(p0, p1, t), b = MATH_lerp(p1, p2, t), c = MATH_lerp(p2, p3, t);
    float d = MATH_lerp(a, b, t), e = MATH_lerp(b, c, t);
    return MATH_lerp(d, e, t);
}

float MATH_get_catmull_rom_spline_point(float p0, float p1, float p2, float p3, float t)
{
    float t2 = t * t, t3 = t2 * t;
    // t = 0 gives p1 and t = 1 gives p2; p0 and p3 only shape the tangents.
    return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3);
}

// ---------------------------------------------------------------- distances

int MATH_get_distance_int(int x1, int y1, int x2, int y2)
{
    return truncate_to_int(std::sqrt((double)squared_distance(x1, y1, x2, y2)));
}

float MATH_get_distance_float(float x1, float y1, float x2, float y2)
{
    float dx = x2 - x1, dy = y2 - y1;
    return std::sqrt(dx * dx + dy * dy);
}

float MATH_distance_to_line(float ax, float ay, float bx, float by, float px, float py, int *side, float *t)
{
    float abx = bx - ax, aby = by - ay;
    float length_squared = abx * abx + aby * aby;
    // Projection of the point onto the line through A and B as a fraction of AB; a zero-length
    // segment uses A.
    float u = length_squared > 0.0f ? ((px - ax) * abx + (py - ay) * aby) / length_squared : 0.0f;
    int where = 0;
    float qx = ax + abx * u, qy = ay + aby * u;
    // Beyond either end the nearest point is that end: side is -1 before A, 1 past B and 0
    // between. The t written out is the unclamped fraction.
    if (u < 0.0f) {
        where = -1;
        qx = ax;
        qy = ay;
    } else if (u > 1.0f) {
        where = 1;
        qx = bx;
        qy = by;
    }
    if (side) *side = where;
    if (t) *t = u;
    return MATH_get_distance_float(qx, qy, px, py);
}

// ---------------------------------------------------------------- rectangles

void MATH_make_rectangle(rectangle *r, int x, int y, int left, int up, int right, int down, float radians)
{
    // Corners are offsets from (x, y), clockwise on screen with y down: top-left, top-right,
    // bottom-right, bottom-left. Left and up are negated, saturating for INT_MIN.
    int l = clamp_to_int(-(int64_t)left), u = clamp_to_int(-(int64_t)up);
    r->corner_x[0] = l;
    r->corner_y[0] = u;
    r->corner_x[1] = right;
    r->corner_y[1] = u;
    r->corner_x[2] = right;
    r->corner_y[2] = down;
    r->corner_x[3] = l;
    r->corner_y[3] = down;
    r->x = x;
    r->y = y;
    r->angle = radians;
    r->sine = (float)std::sin((double)radians);
    r->cosine = (float)std::cos((double)radians);
}

void MATH_rotate_and_translate_rect(rectangle *r)
{
    for (int i = 0; i < 4; i++) {
        double cx = r->corner_x[i], cy = r->corner_y[i];
        // Uses the same turn as MATH_rotate_point_around_origin. Corners are overwritten in place,
        // so calling this twice moves them twice.
        r->corner_x[i] = truncate_to_int(r->x + cx * r->cosine + cy * r->sine);
        r->corner_y[i] = truncate_to_int(r->y - cx * r->sine + cy * r->cosine);
    }
}

void MATH_find_rotated_rectangle_extents(const rectangle *r, int *min_x, int *min_y, int *max_x, int *max_y)
{
    int lx = r->corner_x[0], hx = lx, ly = r->corner_y[0], hy = ly;
    for (int i = 1; i < 4; i++) {
        lx = MATH_smallest_int(lx, r->corner_x[i]);
        hx = MATH_largest_int(hx, r->corner_x[i]);
        ly = MATH_smallest_int(ly, r->corner_y[i]);
        hy = MATH_largest_int(hy, r->corner_y[i]);
    }
    if (min_x) *min_x = lx;
    if (min_y) *min_y = ly;
    if (max_x) *max_x = hx;
    if (max_y) *max_y = hy;
}

bool MATH_rectangle_to_rectangle_intersect(int l1, int t1, int r1, int b1, int l2, int t2, int r2, int b2)
{
    // Closed comparisons: rectangles that only share an edge count as touching.
    return r1 >= l2 && b1 >= t2 && r2 >= l1 && b2 >= t1;
}

bool MATH_rectangle_to_point_intersect(int l, int t, int r, int b, int px, int py)
{
    return px >= l && px <= r && py >= t && py <= b;
}

bool MATH_rectangle_to_point_intersect_by_size(int x, int y, int w, int h, int px, int py)
{
    // The right and bottom bounds are inclusive, so a width of w covers w + 1 pixels.
    return px >= x && (int64_t)px <= (int64_t)x + w && py >= y && (int64_t)py <= (int64_t)y + h;
}

bool MATH_circle_to_point_intersect(int cx, int cy, int radius, int px, int py)
{
    // Strict: a point exactly at the radius is outside.
    return squared_distance(cx, cy, px, py) < squared(radius);
}

bool MATH_circle_to_circle_intersect(int x1, int y1, int r1, int x2, int y2, int r2)
{
    return squared_distance(x1, y1, x2, y2) < squared((int64_t)r1 + r2);
}

bool MATH_rectangle_to_circle_intersect(int l, int t, int r, int b, int cx, int cy, int radius)
{
    int64_t reach = radius;
    // The first two tests cover the rectangle stretched by the radius vertically and horizontally;
    // what is left near the corners is tested by distance to each corner.
    if (cx >= l && cx <= r && cy >= (int64_t)t - reach && cy <= (int64_t)b + reach) return true;
    if (cy >= t && cy <= b && cx >= (int64_t)l - reach && cx <= (int64_t)r + reach) return true;
    uint64_t limit = squared(radius);
    return squared_distance(l, t, cx, cy) < limit || squared_distance(r, t, cx, cy) < limit ||
           squared_distance(r, b, cx, cy) < limit || squared_distance(l, b, cx, cy) < limit;
}

// The point is inside unless it lies to the outer side of some edge. Points on an edge count as
// inside. The corners must run clockwise on screen.
bool MATH_rotated_rectangle_to_point_intersect(const rectangle *r, int px, int py)
{
    for (int i = 0; i < 4; i++) {
        int j = (i + 1) & 3;
        if (edge_cross(r->corner_x[i], r->corner_y[i], r->corner_x[j], r->corner_y[j], px, py) < 0) return false;
    }
    return true;
}

bool MATH_rotated_rectangle_to_circle_intersect(const rectangle *r, int cx, int cy, int radius)
{
    if (MATH_rotated_rectangle_to_point_intersect(r, cx, cy)) return true;
    double radius_squared = (double)radius * radius;
    for (int i = 0; i < 4; i++) {
        int j = (i + 1) & 3;
        double ax = r->corner_x[i], ay = r->corner_y[i];
        double ex = r->corner_x[j] - ax, ey = r->corner_y[j] - ay;
        double px = cx - ax, py = cy - ay;
        // Beside the edge the test is closed; at the corners it is strict.
        if (px * px + py * py < radius_squared) return true;
        double length_squared = ex * ex + ey * ey;
        if (length_squared <= 0) continue;
        double along = px * ex + py * ey;
        if (along < 0 || along > length_squared) continue;
        double across = px * ey - py * ex; // edge length times the distance to the edge
        if (across * across <= radius_squared * length_squared) return true;
    }
    return false;
}

bool MATH_rotated_rectangle_to_rectangle_intersect(const rectangle *r, int l, int t, int rt, int b)
{
    rectangle plain;
    // Only the corners of this rectangle are read by the tests, so its centre and angle stay at
    // zero.
    MATH_make_rectangle(&plain, 0, 0, 0, 0, 0, 0, 0.0f);
    plain.corner_x[0] = l;
    plain.corner_y[0] = t;
    plain.corner_x[1] = rt;
    plain.corner_y[1] = t;
    plain.corner_x[2] = rt;
    plain.corner_y[2] = b;
    plain.corner_x[3] = l;
    plain.corner_y[3] = b;
    return MATH_rotated_rectangle_to_rotated_rectangle_intersect(r, &plain);
}

bool MATH_rotated_rectangle_to_rotated_rectangle_intersect(const rectangle *r1, const rectangle *r2)
{
    int l1, t1, rr1, b1, l2, t2, rr2, b2;
    MATH_find_rotated_rectangle_extents(r1, &l1, &t1, &rr1, &b1);
    MATH_find_rotated_rectangle_extents(r2, &l2, &t2, &rr2, &b2);
    // Disjoint bounding boxes rule out any overlap early.
    if (!MATH_rectangle_to_rectangle_intersect(l1, t1, rr1, b1, l2, t2, rr2, b2)) return false;
    for (int i = 0; i < 4; i++) {
        // If either rectangle holds a corner of the other, they overlap.
        if (MATH_rotated_rectangle_to_point_intersect(r2, r1->corner_x[i], r1->corner_y[i])) return true;
        if (MATH_rotated_rectangle_to_point_intersect(r1, r2->corner_x[i], r2->corner_y[i])) return true;
    }
    // Crossing edges catch cross-shaped overlaps in which neither holds a corner of the other.
    for (int i = 0; i < 4; i++) {
        int i2 = (i + 1) & 3;
        for (int j = 0; j < 4; j++) {
            int j2 = (j + 1) & 3;
            if (MATH_line_to_line_intersect(r1->corner_x[i], r1->corner_y[i], r1->corner_x[i2], r1->corner_y[i2],
                                            r2->corner_x[j], r2->corner_y[j], r2->corner_x[j2], r2->corner_y[j2]))
                return true;
        }
    }
    return false;
}

bool MATH_line_to_line_intersect(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    double denominator = ((double)x2 - x1) * ((double)y4 - y3) - ((double)y2 - y1) * ((double)x4 - x3);
    // Parallel or collinear segments report no crossing.
    if (denominator == 0) return false;
    int s1 = sign_of(edge_cross(x1, y1, x2, y2, x3, y3)), s2 = sign_of(edge_cross(x1, y1, x2, y2, x4, y4));
    int s3 = sign_of(edge_cross(x3, y3, x4, y4, x1, y1)), s4 = sign_of(edge_cross(x3, y3, x4, y4, x2, y2));
    // Strict signs: segments that only touch at an end or a point on the other report no crossing.
    return s1 * s2 < 0 && s3 * s4 < 0;
}

// ---------------------------------------------------------------- directions

void MATH_get_4num_offsets(int direction, int *dx, int *dy)
{
    // 0 up, 1 right, 2 down, 3 left, with y growing down; other directions give (0, 0).
    switch (direction) {
    case 0: write_offset(dx, dy, 0, -1); break;
    case 1: write_offset(dx, dy, 1, 0); break;
    case 2: write_offset(dx, dy, 0, 1); break;
    case 3: write_offset(dx, dy, -1, 0); break;
    default: write_offset(dx, dy, 0, 0); break;
    }
}

int MATH_check_4bit_direction(int mask, int bit, int *dx, int *dy)
{
    // Bits 1, 2, 4 and 8 are up, right, down and left. Any other set bit returns 1 and leaves the
    // offsets unwritten.
    if ((mask & bit) == 0) return 0;
    switch (bit) {
    case 1: write_offset(dx, dy, 0, -1); break;
    case 2: write_offset(dx, dy, 1, 0); break;
    case 4: write_offset(dx, dy, 0, 1); break;
    case 8: write_offset(dx, dy, -1, 0); break;
    default: break;
    }
    return 1;
}

bool MATH_check_4bit_within_size(int direction, int x, int y, int width, int height, int *dx, int *dy)
{
    int ox, oy;
    MATH_get_4num_offsets(direction, &ox, &oy);
    // The offset is written even when the step leaves the area.
    write_offset(dx, dy, ox, oy);
    int64_t nx = (int64_t)x + ox, ny = (int64_t)y + oy;
    return nx >= 0 && nx <= (int64_t)width - 1 && ny >= 0 && ny <= (int64_t)height - 1;
}

namespace {
// 0 up, 1 right, 2 down, 3 left, split along the two diagonals.
int diagonal_quarter(int x1, int y1, int x2, int y2)
{
    int64_t dx = (int64_t)x2 - x1, dy = (int64_t)y2 - y1;
    // Example: (0,0) to (5,-2) has dx > dy and dx + dy = 3, so it is 1 (right). Points exactly on
    // a diagonal fall to the later quarter.
    if (dx > dy) return dx + dy > 0 ? 1 : 0;
    return dx + dy > 0 ? 2 : 3;
}
} // namespace

// One bit per direction, matching MATH_check_4bit_direction.
int MATH_get_rough_direction(int x1, int y1, int x2, int y2) { return 1 << diagonal_quarter(x1, y1, x2, y2); }

int MATH_get_up_right_down_left(int x1, int y1, int x2, int y2) { return diagonal_quarter(x1, y1, x2, y2); }

// ---------------------------------------------------------------- small helpers

int MATH_wrap(int a, int n)
{
    if (n <= 0) return 0;
    return (int)wrap64(a, n);
}

int MATH_fold(int a, int lo, int hi)
{
    if (hi <= lo) return lo;
    // Wraps into lo..hi - 1: a = 370 with 0..360 gives 10.
    return (int)(lo + wrap64((int64_t)a - lo, (int64_t)hi - lo));
}

int MATH_constrain(int value, int lo, int hi)
{
    if (value < lo) return lo;
    if (value > hi) return hi;
    return value;
}

float MATH_constrain_float(float value, float lo, float hi)
{
    if (value < lo) return lo;
    if (value > hi) return hi;
    return value;
}

int MATH_abs_int(int value)
{
    // -INT_MIN does not fit, so it saturates.
    if (value == INT_MIN) return INT_MAX;
    return value < 0 ? -value : value;
}

int MATH_sgn_int(int value) { return value > 0 ? 1 : (value < 0 ? -1 : 0); }

float MATH_largest(float a, float b) { return a > b ? a : b; }

int MATH_largest_int(int a, int b) { return a > b ? a : b; }

int MATH_smallest_int(int a, int b) { return a < b ? a : b; }

int MATH_pow(int n)
{
    if (n < 0) return 0;
    // Exponents of 31 or more would overflow an int and give INT_MAX.
    if (n > 30) return INT_MAX;
    return 1 << n;
}

// ---------------------------------------------------------------- colours

void MATH_convert_hsv_to_rgb(int h, int s, int v, int *r, int *g, int *b)
{
    s = clamp_colour(s);
    v = clamp_colour(v);
    if (s == 0) {
        write_colour(v, v, v, r, g, b);
        return;
    }
    // Hue in degrees, wrapped. Example: h = 90, s = 255, v = 200 give sector 1 and fraction 0.5,
    // so p = 0, q = 100 and t = 100, and the result is (100, 200, 0).
    float hue = (float)MATH_wrap(h, 360) / 60.0f;
    int sector = (int)hue;
    float fraction = hue - (float)sector;
    float saturation = (float)s / 255.0f, value = (float)v;
    float p = value * (1.0f - saturation);
    float q = value * (1.0f - saturation * fraction);
    float t = value * (1.0f - saturation * (1.0f - fraction));
    pick_sector(sector, value, p, q, t, r, g, b);
}

void MATH_convert_rgb_to_hsv(int r, int g, int b, int *h, int *s, int *v)
{
    r = clamp_colour(r);
    g = clamp_colour(g);
    b = clamp_colour(b);
    int largest = MATH_largest_int(r, MATH_largest_int(g, b));
    int smallest = MATH_smallest_int(r, MATH_smallest_int(g, b));
    float delta = (float)(largest - smallest);
    float hue = 0.0f;
    if (delta > 0) {
        // Example: (255, 128, 0) has delta 255 and hue 60 × 128 / 255, which truncates to 30.
        if (largest == r) hue = 60.0f * ((float)(g - b) / delta);
        else if (largest == g) hue = 60.0f * ((float)(b - r) / delta + 2.0f);
        else hue = 60.0f * ((float)(r - g) / delta + 4.0f);
        if (hue < 0) hue += 360.0f;
    }
    if (h) *h = truncate_to_int(hue);
    // Saturation is scaled to 0..255 against the largest component.
    if (s) *s = largest == 0 ? 0 : truncate_to_int(delta * 255.0f / (float)largest);
    if (v) *v = largest;
}

void MATH_convert_hsl_to_rgb(int h, int s, int l, int *r, int *g, int *b)
{
    float saturation = (float)clamp_colour(s) / 255.0f, lightness = (float)clamp_colour(l) / 255.0f;
    float hue = (float)MATH_wrap(h, 360) / 60.0f;
    int sector = (int)hue;
    // Chroma is largest at lightness 0.5 and drops to 0 at black and white; m then lifts all three
    // components to the lightness.
    float chroma = (1.0f - std::fabs(2.0f * lightness - 1.0f)) * saturation;
    float second = chroma * (1.0f - std::fabs(std::fmod(hue, 2.0f) - 1.0f));
    float m = lightness - chroma / 2.0f;
    float c = (chroma + m) * 255.0f, x = (second + m) * 255.0f, low = m * 255.0f;
    switch (sector) {
    case 0: write_colour(c, x, low, r, g, b); break;
    case 1: write_colour(x, c, low, r, g, b); break;
    case 2: write_colour(low, c, x, r, g, b); break;
    case 3: write_colour(low, x, c, r, g, b); break;
    case 4: write_colour(x, low, c, r, g, b); break;
    default: write_colour(c, low, x, r, g, b); break;
    }
}

int MATH_truncate_to_int(double value) { return truncate_to_int(value); }

int MATH_clamp_to_int(long long value) { return clamp_to_int((int64_t)value); }
