/*
 * Evaluates the LET command and a few small value commands over 32-bit script values.
 * SCRIPTING_command_let strips one or two trailing bounds pairs from its arguments and uses the
 * count that remains to choose a plain copy, a one-operand function, a binary or two-operand
 * operation, a three-operand operation or an interpolation step. It then passes the result through
 * SCRIPTING_apply_bounds. Sums, differences and products wrap, while squares and distances
 * saturate to the int32 range. The result is kept in c.last_value, which is also what gets stored
 * when no case applies.
 */
#include <climits>
#include <cmath>
#include <cstdint>

#include "geometry/math_stuff.h"
#include "presentation/output.h"
#include "script_runtime/commands.h"
#include "script_runtime/scripting.h"

namespace {
// Products wrap (two's complement) as sums and differences do.
int32_t wrap_mul(int32_t a, int32_t b) { return (int32_t)((uint32_t)a * (uint32_t)b); }

// Clamps a 64-bit result into int32, for operations that should stop at the limits instead of
// wrapping.
int32_t saturate(int64_t v)
{
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return (int32_t)v;
}

// Gives -1, 0 or 1.
int32_t sign_of(int32_t v) { return (v > 0) - (v < 0); }

// Integer square root of a non-negative 64-bit value.
int32_t int_sqrt(int64_t v)
{
    if (v <= 0) return 0;
    // The double estimate can be off by one for large values. The two loops settle r on the exact
    // floor: v = 10 gives an estimate of 3, 9 <= 10 and 16 > 10, so the result is 3.
    int64_t r = (int64_t)std::sqrt((double)v);
    while (r > 0 && r * r > v) r--;
    while ((r + 1) * (r + 1) <= v) r++;
    // Roots of values near the top of int64 exceed INT32_MAX and are capped there.
    return saturate(r);
}

int32_t power(int32_t a, int32_t b)
{
    if (b < 0) {
        // The truncated value of a fraction: only 1 and -1 survive.
        if (a == 1) return 1;
        // -1 to a negative power is 1 for even exponents and -1 for odd ones.
        if (a == -1) return (b & 1) ? -1 : 1;
        return 0;
    }
    // Square-and-multiply in unsigned arithmetic, so overflow wraps like the other products. For
    // example, 3^5 with e = 101b: result 3 and base 9, then base 81, then result 243.
    uint32_t result = 1, base = (uint32_t)a;
    for (uint32_t e = (uint32_t)b; e; e >>= 1) {
        if (e & 1) result *= base;
        base *= base;
    }
    return (int32_t)result;
}

int32_t easing(int32_t a, int32_t curve)
{
    // The lambda's saturate keeps every table index inside int.
    auto s = [](int64_t t) { return MATH_get_sin_table_value((int)saturate(t)); };
    int64_t t = a;
    // For a from 0 to 10000, curves 0 and 1 read the table from index 0 to 18000, curve 2 from 0
    // to 9000, and curve 3 from -9000 to 0 plus 10000. Curve 0 takes half the table value up to a
    // = 5000 and half of 20000 minus it after that. Any other curve gives 0.
    switch (curve) {
    case 0: return a <= 5000 ? s(t * 18 / 10) / 2 : (20000 - s(t * 18 / 10)) / 2;
    case 1: return (s(t * 18 / 10 - 9000) + 10000) / 2;
    case 2: return s(t * 9 / 10);
    case 3: return s(t * 9 / 10 - 9000) + 10000;
    default: return 0;
    }
}

int32_t random_below(int64_t bound_exclusive)
{
    // The bound is capped at INT32_MAX before it is narrowed to int.
    return MATH_rand(0, (int)std::min<int64_t>(bound_exclusive, INT32_MAX));
}
} // namespace

// Returns false for an unknown op or an invalid entity x without writing result. The caller then
// keeps its previous value.
bool SCRIPTING_let_function(int self, int op, int32_t x, int32_t &result)
{
    switch (op) {
    case 8: result = MATH_get_cos_table_value(x); return true;
    case 9: result = MATH_get_sin_table_value(x); return true;
    case 10: result = MATH_get_acos_table_value(x); return true;
    case 11: result = MATH_get_asin_table_value(x); return true;
    case 13: result = sign_of(x); return true;
    // Negation wraps, so INT32_MIN stays INT32_MIN.
    case 14: result = x < 0 ? MATH_wrap_sub(0, x) : x; return true;
    case 15: result = int_sqrt(x); return true;
    // x + 1 is formed in 64 bits so that x = INT32_MAX does not overflow, and random_below caps it
    // back.
    case 17: result = random_below((int64_t)x + 1); return true;
    case 30: result = MATH_wrap_angle(x); return true;
    // Returns x or its wrapped negation, chosen by MATH_rand(0, 2).
    case 31: result = MATH_rand(0, 2) == 0 ? x : MATH_wrap_sub(0, x); return true;
    case 33:
    case 34:
    case 36: {
        if (!SCRIPTING_valid_entity(x)) return false;
        // The differences are taken in 64 bits, because two int32 positions can differ by more
        // than int32 holds.
        int64_t dx = (int64_t)entity[self][ev::x] - entity[x][ev::x];
        int64_t dy = (int64_t)entity[self][ev::y] - entity[x][ev::y];
        if (op == 33) result = MATH_wrap_sub(MATH_atan2((float)dx, (float)dy), 9000);
        else if (op == 34) result = saturate(dx * dx + dy * dy);
        else result = int_sqrt(dx * dx + dy * dy);
        return true;
    }
    default: return false;
    }
}

bool SCRIPTING_let_binary(int op, int32_t a, int32_t b, int32_t &result)
{
    switch (op) {
    case 1: result = MATH_wrap_add(a, b); return true;
    case 2: result = MATH_wrap_sub(a, b); return true;
    case 3: result = wrap_mul(a, b); return true;
    // Division by 0 gives 0. Division by -1 negates with wrapping, so INT32_MIN / -1, which the
    // plain / cannot compute, gives INT32_MIN.
    case 4: result = b == 0 ? 0 : (b == -1 ? MATH_wrap_sub(0, a) : a / b); return true;
    // The count is masked to 0..31, and the shift is done unsigned so bits shifted out of the sign
    // are simply lost.
    case 5: result = (int32_t)((uint32_t)a << (b & 31)); return true;
    case 6: result = a >> (b & 31); return true;
    // The table value is scaled by 10000: with a = 200 and a table value of 5000, the result is
    // 100. The product is formed in 64 bits before dividing.
    case 8: result = (int32_t)((int64_t)a * MATH_get_cos_table_value(b) / 10000); return true;
    case 9: result = (int32_t)((int64_t)a * MATH_get_sin_table_value(b) / 10000); return true;
    // Keeps, negates or zeroes a according to the sign of b.
    case 13: result = wrap_mul(a, sign_of(b)); return true;
    // 0 and -1 as divisors give 0. Otherwise the remainder takes the sign of a, as C++ % does.
    case 16: result = (b == 0 || b == -1) ? 0 : a % b; return true;
    case 18: result = (a != 0 && b != 0) ? 1 : 0; return true;
    case 19: result = (a != 0 || b != 0) ? 1 : 0; return true;
    case 20: result = a ^ b; return true;
    case 21: result = a & b; return true;
    case 22: result = a | b; return true;
    case 24: result = power(a, b); return true;
    // Scales a by b ten-thousandths: 300 and 2500 give 75.
    case 28: result = (int32_t)((int64_t)a * b / 10000); return true;
    case 35: result = easing(a, b); return true;
    default: return false;
    }
}

bool SCRIPTING_let_two_operands(int op, int32_t p, int32_t q, int32_t &result)
{
    switch (op) {
    case 12: result = MATH_atan2((float)p, (float)q); return true;
    // The upper bound q + 1 is formed in 64 bits and saturated, matching how the one-operand
    // random case extends its bound.
    case 17: result = MATH_rand(p, (int)saturate((int64_t)q + 1)); return true;
    // Hypotenuse in 64 bits: 3 and 4 give 5.
    case 23: result = int_sqrt((int64_t)p * p + (int64_t)q * q); return true;
    case 29: result = MATH_diff_angle(p, q); return true;
    case 37: result = MATH_special_rand(p, 0, (int)saturate((int64_t)q + 1)); return true;
    // Seeded version of the random sign: p is the seed, and q or its wrapped negation is returned.
    case 38: result = MATH_special_rand(p, 0, 2) == 0 ? q : MATH_wrap_sub(0, q); return true;
    default: return false;
    }
}

bool SCRIPTING_let_three_operands(int op, int32_t p, int32_t q, int32_t r, int32_t &result)
{
    switch (op) {
    case 25: result = MATH_rotate_angle(p, q, r); return true;
    case 26: result = MATH_lerp_int(p, q, r); return true;
    case 27: result = MATH_unlerp_int(p, q, r); return true;
    case 37: result = MATH_special_rand(p, q, (int)saturate((int64_t)r + 1)); return true;
    default: return false;
    }
}

// With one pair, j 0 raises v to at least b1 and j 1 lowers it to at most b1; any other pairs
// value returns v unchanged. With two pairs, span = b2 - b1 + 1 and each side wraps or clamps
// once. For example, b1 = 0, b2 = 9, j = 0 and i = 1 give span 10, so -1 becomes 9 and 12 becomes
// 2, but -15 only reaches -5.
int32_t SCRIPTING_apply_bounds(int32_t v, int pairs, int32_t j, int32_t b1, int32_t i, int32_t b2)
{
    if (pairs == 1) {
        if (j == 0 && v < b1) return b1;
        if (j == 1 && v > b1) return b1;
        return v;
    }
    if (pairs != 2) return v;
    int32_t span = MATH_wrap_add(MATH_wrap_sub(b2, b1), 1);
    bool changed = false;
    if (j == 0 && v < b1) {
        v = MATH_wrap_add(v, span);
        changed = true;
    } else if (j == 1 && v > b1) {
        v = b1;
        changed = true;
    }
    if (i == 0 && v < b2) v = b2;
    else if (i == 1 && v > b2) v = MATH_wrap_sub(v, span);
    else if (i == 2 && (changed || (j == 3 && v == b1))) v = b2;
    return v;
}

void SCRIPTING_command_let(script_call &c)
{
    int count = SCRIPTING_arg_count(c);
    int pairs = 0;
    int32_t j = -1, b1 = 0, i = -1, b2 = 0;
    // Two pairs are tested first, because their marker sits four arguments from the end. For
    // example, ten arguments with bounds at 6 leave a count of 6.
    if (count >= 8 && SCRIPTING_raw_arg(c, count - 4).kind == ARG_KIND_BOUNDS) {
        pairs = 2;
        j = SCRIPTING_arg(c, count - 4);
        b1 = SCRIPTING_arg(c, count - 3);
        i = SCRIPTING_arg(c, count - 2);
        b2 = SCRIPTING_arg(c, count - 1);
        count -= 4;
    } else if (count >= 6 && SCRIPTING_raw_arg(c, count - 2).kind == ARG_KIND_BOUNDS) {
        pairs = 1;
        j = SCRIPTING_arg(c, count - 2);
        b1 = SCRIPTING_arg(c, count - 1);
        count -= 2;
    }
    // Any count or operation that produces no result stores the previous LET's value, still passed
    // through the bounds.
    int32_t value = c.last_value;
    switch (count) {
    case 4: value = SCRIPTING_arg(c, 3); break;
    case 5: SCRIPTING_let_function(c.self, SCRIPTING_arg(c, 3), SCRIPTING_arg(c, 4), value); break;
    case 6:
        // With six arguments, an operation in argument 4 means a binary a op b (arguments 3, 4,
        // 5). Otherwise argument 3 names a two-operand function of arguments 4 and 5.
        if (SCRIPTING_raw_arg(c, 4).kind == ARG_KIND_OPERATION) {
            SCRIPTING_let_binary(SCRIPTING_arg(c, 4), SCRIPTING_arg(c, 3), SCRIPTING_arg(c, 5), value);
        } else {
            SCRIPTING_let_two_operands(SCRIPTING_arg(c, 3), SCRIPTING_arg(c, 4), SCRIPTING_arg(c, 5), value);
        }
        break;
    case 7:
        if (SCRIPTING_raw_arg(c, 3).kind == ARG_KIND_OPERATION) {
            SCRIPTING_let_three_operands(SCRIPTING_arg(c, 3), SCRIPTING_arg(c, 4), SCRIPTING_arg(c, 5),
                                         SCRIPTING_arg(c, 6), value);
        } else if (SCRIPTING_arg(c, 4) == 0) {
            int32_t from = SCRIPTING_arg(c, 3), to = SCRIPTING_arg(c, 5);
            // Moves from argument 3 toward argument 5 by argument 6 ten-thousandths of the gap.
            // From 0 to 100 at 2500 gives 25, and from 0 to 3 at 1000 truncates to 0 and is forced
            // to 1 so the value still moves.
            int64_t step = ((int64_t)to - from) * SCRIPTING_arg(c, 6) / 10000;
            if (step == 0 && from != to) step = to > from ? 1 : -1;
            value = saturate((int64_t)from + step);
        }
        break;
    default: break;
    }
    value = SCRIPTING_apply_bounds(value, pairs, j, b1, i, b2);
    // Kept for the next LET, whose fallback value is this result.
    c.last_value = value;
    SCRIPTING_store(c, 1, value);
}

namespace {
// Flags are indexed 0 to flag_count - 1. Every reader and writer below ignores anything else, and
// get_flag stores 0 for it.
bool valid_flag(int32_t flag) { return flag >= 0 && flag < flag_count; }
} // namespace

void SCRIPTING_command_set_flag(script_call &c)
{
    int32_t flag = SCRIPTING_arg(c, 1);
    if (!valid_flag(flag)) return;
    flag_array[flag] = SCRIPTING_arg(c, 2);
    // Type 0 marks a plain value, while set_flag_to_self marks type 1 for an entity number.
    flag_type[flag] = 0;
}

void SCRIPTING_command_get_flag(script_call &c)
{
    int32_t flag = SCRIPTING_arg(c, 4);
    SCRIPTING_store(c, 1, valid_flag(flag) ? flag_array[flag] : 0);
}

void SCRIPTING_command_set_flag_to_self(script_call &c)
{
    int32_t flag = SCRIPTING_arg(c, 1);
    if (!valid_flag(flag)) return;
    flag_array[flag] = c.self;
    flag_type[flag] = 1;
}

void SCRIPTING_command_cycle(script_call &c)
{
    int32_t step = SCRIPTING_arg(c, 7);
    int32_t value = MATH_wrap_add(SCRIPTING_arg(c, 1), step);
    int32_t limit = SCRIPTING_arg(c, 5);
    // A positive step must stay at or below the limit; a step of zero or less must stay at or
    // above it. For example, 9 plus 1 with limit 10 gives 10, and 10 plus 1 gives argument 3
    // instead.
    bool inside = step >= 1 ? value <= limit : value >= limit;
    SCRIPTING_store(c, 1, inside ? value : SCRIPTING_arg(c, 3));
}

void SCRIPTING_command_clamp(script_call &c)
{
    int32_t value = SCRIPTING_arg(c, 1), low = SCRIPTING_arg(c, 4), high = SCRIPTING_arg(c, 5);
    // If low exceeds high, values below low still become low.
    if (value < low) value = low;
    else if (value > high) value = high;
    SCRIPTING_store(c, 1, value);
}

void SCRIPTING_command_decay(script_call &c)
{
    int32_t value = SCRIPTING_arg(c, 1), amount = SCRIPTING_arg(c, 2);
    // Moves toward zero by amount without crossing it: 7 and 3 give 4, 2 and 3 give 0, and -2 and
    // 3 give 0.
    if (value > 0) value = value < amount ? 0 : MATH_wrap_sub(value, amount);
    else if (value < 0) value = ((int64_t)-(int64_t)amount < value) ? 0 : MATH_wrap_add(value, amount);
    SCRIPTING_store(c, 1, value);
}

void SCRIPTING_command_pick(script_call &c)
{
    int count = SCRIPTING_arg_count(c);
    if (count < 5) {
        OUTPUT_message("PICK has nothing to pick from.");
        return;
    }
    // Choices start at argument 4, so seven arguments give three choices and MATH_rand(0, 3). Any
    // result outside 0..count-5 falls back to the first choice.
    int choice = MATH_rand(0, count - 4);
    if (choice < 0 || choice > count - 5) choice = 0;
    SCRIPTING_store(c, 1, SCRIPTING_arg(c, 4 + choice));
}

void SCRIPTING_command_pick_seeded(script_call &c)
{
    int count = SCRIPTING_arg_count(c);
    if (count < 6) {
        OUTPUT_message("PICK_SEEDED has nothing to pick from.");
        return;
    }
    // Argument 4 is the seed and the choices start at argument 5, with the same fallback to the
    // first choice.
    int choice = MATH_special_rand(SCRIPTING_arg(c, 4), 0, count - 5);
    if (choice < 0 || choice > count - 6) choice = 0;
    SCRIPTING_store(c, 1, SCRIPTING_arg(c, 5 + choice));
}

void SCRIPTING_command_or_all(script_call &c)
{
    int32_t value = 0;
    // ORs every argument from 4 to the end, and stores 0 when there are none.
    for (int n = 4; n < SCRIPTING_arg_count(c); n++) value |= SCRIPTING_arg(c, n);
    SCRIPTING_store(c, 1, value);
}

void SCRIPTING_command_hsl_to_tint(script_call &c)
{
    int r = 0, g = 0, b = 0;
    // Writes the converted colour straight into self's tint variables, not into script arguments.
    MATH_convert_hsl_to_rgb(SCRIPTING_arg(c, 1), SCRIPTING_arg(c, 2), SCRIPTING_arg(c, 3), &r, &g, &b);
    c.vars[ev::tint_red] = r;
    c.vars[ev::tint_green] = g;
    c.vars[ev::tint_blue] = b;
}

void SCRIPTING_command_tint_to_hsv(script_call &c)
{
    int h = 0, s = 0, v = 0;
    // Reads self's current tint and stores hue, saturation and value in arguments 1 to 3.
    MATH_convert_rgb_to_hsv(c.vars[ev::tint_red], c.vars[ev::tint_green], c.vars[ev::tint_blue], &h, &s, &v);
    SCRIPTING_store(c, 1, h);
    SCRIPTING_store(c, 2, s);
    SCRIPTING_store(c, 3, v);
}
