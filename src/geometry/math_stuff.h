#pragma once
// Integer-first maths shared by the interpreter, collision, paths and
// drawing: the angle system and its tables, the random streams,
// interpolation, intersection tests, directions and colour conversions.
// Nothing here allocates.
#include <cstdint>

// The angle system: 36000 units a turn, trig values scaled by 10000.
constexpr int MATH_DEFAULT_ANGLE_SCALAR = 36000;
constexpr int MATH_DEFAULT_ARCANGLE_SCALAR = 10000;
constexpr int MATH_LERP_MULTIPLIER = 10000;
constexpr int MATH_SPECIAL_RAND_STREAMS = 10;
constexpr int MATH_RAND_MAX = 32767;

extern int angle_scalar;
extern int half_angle_scalar;
extern int arcangle_scalar;
extern int double_arcangle_scalar;
extern float angle_conversion_ratio; // angle units per radian
extern int lerp_multiplier;

extern int sin_table[MATH_DEFAULT_ANGLE_SCALAR];
extern int cos_table[MATH_DEFAULT_ANGLE_SCALAR];
extern int asin_table[MATH_DEFAULT_ARCANGLE_SCALAR * 2];
extern int acos_table[MATH_DEFAULT_ARCANGLE_SCALAR * 2];

// A possibly rotated rectangle: corners left-top, right-top, right-bottom,
// left-bottom; the angle in radians.
struct rectangle {
    int corner_x[4];
    int corner_y[4];
    int x, y;
    float angle;
    float sine, cosine;
};

// Angles and tables. The tables hold at most one turn of 36000 units and an
// amplitude of 10000; larger requests are refused with a message and the
// defaults are built instead.
void MATH_setup_trig_tables(int amplitude, int full_turn);
int MATH_get_sin_table_value(int angle);
int MATH_get_cos_table_value(int angle);
int MATH_get_asin_table_value(int value);
int MATH_get_acos_table_value(int value);
int MATH_atan2(float x, float y);
int MATH_wrap_angle(int angle);
int MATH_diff_angle(int a, int b);
int MATH_rotate_angle(int current, int target, int step);
void MATH_rotate_point_around_origin(float *x, float *y, float radians);

// Random numbers: ten Park-Miller streams, and one general generator with
// values 0 to 32767 that is the same on every platform.
void MATH_seed_special_rand(int stream, int seed);
int MATH_get_special_rand_seed(int stream);
int MATH_special_rand(int stream, int a, int b); // lo .. hi - 1
int MATH_rand(int a, int b);                     // lo .. hi - 1
void MATH_srand(unsigned int seed);

// Interpolation; the integer forms use fractions in ten-thousandths.
float MATH_lerp(float a, float b, float t);
float MATH_unlerp(float a, float b, float v); // 0 when a = b
int MATH_lerp_int(int a, int b, int t);
int MATH_unlerp_int(int a, int b, int v); // 0 when a = b
float MATH_bezier(float p0, float p1, float p2, float p3, float t);
float MATH_get_catmull_rom_spline_point(float p0, float p1, float p2, float p3, float t);

// Distances.
int MATH_get_distance_int(int x1, int y1, int x2, int y2);
float MATH_get_distance_float(float x1, float y1, float x2, float y2);
// side: -1 before A, 1 beyond B, 0 between; t: the projection as a fraction of AB.
float MATH_distance_to_line(float ax, float ay, float bx, float by, float px, float py, int *side, float *t);

// Rectangles and intersection tests (closed tests count the border).
void MATH_make_rectangle(rectangle *r, int x, int y, int left, int up, int right, int down, float radians);
void MATH_rotate_and_translate_rect(rectangle *r);
void MATH_find_rotated_rectangle_extents(const rectangle *r, int *min_x, int *min_y, int *max_x, int *max_y);
bool MATH_rectangle_to_rectangle_intersect(int l1, int t1, int r1, int b1, int l2, int t2, int r2, int b2);
bool MATH_rectangle_to_point_intersect(int l, int t, int r, int b, int px, int py);
bool MATH_rectangle_to_point_intersect_by_size(int x, int y, int w, int h, int px, int py);
bool MATH_circle_to_point_intersect(int cx, int cy, int radius, int px, int py);
bool MATH_circle_to_circle_intersect(int x1, int y1, int r1, int x2, int y2, int r2);
bool MATH_rectangle_to_circle_intersect(int l, int t, int r, int b, int cx, int cy, int radius);
bool MATH_rotated_rectangle_to_point_intersect(const rectangle *r, int px, int py);
bool MATH_rotated_rectangle_to_circle_intersect(const rectangle *r, int cx, int cy, int radius);
bool MATH_rotated_rectangle_to_rectangle_intersect(const rectangle *r, int l, int t, int rt, int b);
bool MATH_rotated_rectangle_to_rotated_rectangle_intersect(const rectangle *r1, const rectangle *r2);
bool MATH_line_to_line_intersect(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);

// Directions (y grows downwards): numbers 0 up, 1 right, 2 down, 3 left;
// bits 1 up, 2 right, 4 down, 8 left.
void MATH_get_4num_offsets(int direction, int *dx, int *dy);
int MATH_check_4bit_direction(int mask, int bit, int *dx, int *dy);
bool MATH_check_4bit_within_size(int direction, int x, int y, int width, int height, int *dx, int *dy);
int MATH_get_rough_direction(int x1, int y1, int x2, int y2);     // a direction bit
int MATH_get_up_right_down_left(int x1, int y1, int x2, int y2); // a direction number

// Sums and differences of 32-bit values wrap around (two's complement)
// instead of overflowing: the arithmetic is done unsigned.
constexpr int32_t MATH_wrap_add(int32_t a, int32_t b) { return (int32_t)((uint32_t)a + (uint32_t)b); }
constexpr int32_t MATH_wrap_sub(int32_t a, int32_t b) { return (int32_t)((uint32_t)a - (uint32_t)b); }

// Small helpers.
int MATH_wrap(int a, int n);
int MATH_fold(int a, int lo, int hi);
int MATH_constrain(int value, int lo, int hi);
float MATH_constrain_float(float value, float lo, float hi);
int MATH_abs_int(int value);
int MATH_sgn_int(int value);
float MATH_largest(float a, float b);
int MATH_largest_int(int a, int b);
int MATH_smallest_int(int a, int b);
int MATH_pow(int n); // 1 << n; 0 below 0, the largest int beyond 30
// Conversions that never overflow: NaN reads 0, everything else saturates.
int MATH_truncate_to_int(double value);
int MATH_clamp_to_int(long long value);

// Colours: hue in degrees, the other components 0 to 255.
void MATH_convert_hsv_to_rgb(int h, int s, int v, int *r, int *g, int *b);
void MATH_convert_rgb_to_hsv(int r, int g, int b, int *h, int *s, int *v);
void MATH_convert_hsl_to_rgb(int h, int s, int l, int *r, int *g, int *b);
