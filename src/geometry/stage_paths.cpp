#include "geometry/stage_paths.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <utility>

#include "compiler/datatables.h"
#include "geometry/math_stuff.h"
#include "storage/log.h"
#include "storage/message_sink.h"

namespace {
constexpr int64_t SINE_SCALE = 10000; // the sine table's amplitude

// Laps run downwards as well as upwards: p = lap * 1000000 + q with q in 0..999999.
int64_t lap_of(int64_t p)
{
    return p >= 0 ? p / TOTAL_SPECIAL_PATH_PERCENT_SIZE : -((-p - 1) / TOTAL_SPECIAL_PATH_PERCENT_SIZE) - 1;
}
int within_lap(int64_t p) { return (int)(p - lap_of(p) * TOTAL_SPECIAL_PATH_PERCENT_SIZE); }

int32_t clamp32(int64_t value)
{
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return (int32_t)value;
}

// amount x sin(angle) / 10000, the angle wrapped into the table.
int64_t scaled_sine(int64_t amount, int64_t angle)
{
    return amount * MATH_get_sin_table_value((int)(angle % angle_scalar)) / SINE_SCALE;
}

// A script that queries a broken table usually does so every tick: each
// problem is shown once per table.
std::set<std::pair<int, int>> reported;

void report(int kind, int table, const char *text)
{
    if (!reported.insert({kind, table}).second) return;
    OUTPUT_message_format("%s (Datatable %i.)", text, table);
}

// The converted table, or nullptr (reported).
const datatable *converted_table(int table)
{
    if (!ARRAY_valid_datatable(table)) {
        report(0, table, "SPECPATH_get_path_stage received invalid datatable index.");
        return nullptr;
    }
    const datatable &t = datatable_data[(size_t)table];
    if (t.line_count <= 0) {
        report(1, table, "SPECPATH_get_path_stage found datatable with no lines.");
        return nullptr;
    }
    if (t.special_path.empty()) {
        report(2, table, "SPECPATH_get_path_stage used before datatable was converted to a special path.");
        return nullptr;
    }
    return &t;
}

// The stage with start <= q <= start + span, walked from the hint.
int find_stage(const datatable &t, int q, int hint)
{
    const std::vector<special_path_stage> &s = t.special_path;
    int last = (int)s.size() - 1;
    int k = hint >= 0 && hint <= last ? hint : 0;
    while (k > 0 && q < s[(size_t)k].start_percentage) k--;
    while (k < last && q > s[(size_t)k].start_percentage + s[(size_t)k].percentage_span) k++;
    return k;
}

// One axis of a stage at fraction f of it, relative to the stage's start.
int64_t axis_part(int32_t amount, int32_t mode, int32_t start_angle, int32_t angle_span, int32_t base, float f)
{
    if (mode == 1) {
        int64_t angle = (int64_t)start_angle + MATH_truncate_to_int((double)angle_span * f);
        return scaled_sine(amount, angle) - base;
    }
    return MATH_truncate_to_int((double)amount * f);
}
} // namespace

void SPECPATH_convert_to_special_path(int table)
{
    if (!ARRAY_valid_datatable(table)) return;
    datatable &t = datatable_data[(size_t)table];
    if (t.line_size != SPECIAL_PATH_LINE_SIZE || t.line_count <= 0) {
        MAIN_add_to_log_format("Datatable %i (%i rows of %i) cannot be a special path: it needs rows of %i values.",
                               table, t.line_count, t.line_size, SPECIAL_PATH_LINE_SIZE);
        return;
    }
    std::vector<special_path_stage> stages((size_t)t.line_count);
    int64_t time = 0, x = 0, y = 0;
    for (size_t k = 0; k < stages.size(); k++) {
        const int32_t *row = &t.values[k * SPECIAL_PATH_LINE_SIZE];
        special_path_stage &s = stages[k];
        s.flag = row[0];
        // Only ratios of durations matter; a negative one would run the stages backwards and counts as 0.
        s.duration = row[1] > 0 ? row[1] : 0;
        s.x_amount = row[2];
        s.y_amount = row[3];
        s.x_mode = row[4];
        s.y_mode = row[5];
        s.x_start_angle = row[6];
        s.x_angle_span = row[7];
        s.y_start_angle = row[8];
        s.y_angle_span = row[9];
        s.start_time = time;
        time += s.duration;
        // A sine axis moves by the difference of the sine at its two angles;
        // a linear one by its amount.
        auto axis = [](int32_t mode, int32_t amount, int32_t start_angle, int32_t span, int32_t &base, int32_t &delta) {
            base = mode == 1 ? clamp32(scaled_sine(amount, start_angle)) : 0;
            delta = mode == 1 ? clamp32(scaled_sine(amount, (int64_t)start_angle + span) - base) : amount;
        };
        axis(s.x_mode, s.x_amount, s.x_start_angle, s.x_angle_span, s.x_base, s.x_delta);
        axis(s.y_mode, s.y_amount, s.y_start_angle, s.y_angle_span, s.y_base, s.y_delta);
        s.x_start = clamp32(x);
        s.y_start = clamp32(y);
        x += s.x_delta;
        y += s.y_delta;
    }
    // With no time at all every stage starts at 0 and the last takes the whole lap.
    float scale = time > 0 ? (float)TOTAL_SPECIAL_PATH_PERCENT_SIZE / (float)time : 0.0f;
    for (special_path_stage &s : stages) {
        s.start_percentage = MATH_constrain(MATH_truncate_to_int((float)s.start_time * scale), 0,
                                            TOTAL_SPECIAL_PATH_PERCENT_SIZE);
        s.percentage_span = MATH_constrain(MATH_truncate_to_int((float)s.duration * scale), 0,
                                           TOTAL_SPECIAL_PATH_PERCENT_SIZE - s.start_percentage);
    }
    stages.back().percentage_span = TOTAL_SPECIAL_PATH_PERCENT_SIZE - stages.back().start_percentage;
    t.special_path.swap(stages);
    t.path_total_x = clamp32(x);
    t.path_total_y = clamp32(y);
}

int SPECPATH_get_path_stage(int table, int hint, int p)
{
    const datatable *t = converted_table(table);
    return t ? find_stage(*t, within_lap(p), hint) : -1;
}

int SPECPATH_get_path_position_offset_from_percentage(int table, int angle, int p, int *x, int *y, int hint)
{
    (void)angle;
    if (x) *x = 0;
    if (y) *y = 0;
    const datatable *t = converted_table(table);
    if (!t) return -1;
    int64_t lap = lap_of(p);
    int q = within_lap(p);
    int k = find_stage(*t, q, hint);
    const special_path_stage &s = t->special_path[(size_t)k];
    // A stage of no duration is passed at once; a percentage between two
    // stages (rounding) counts as the start of the later one.
    float f = s.percentage_span > 0 ? (float)(q - s.start_percentage) / (float)s.percentage_span : 0.0f;
    if (!(f > 0.0f)) f = 0.0f;
    if (f > 1.0f) f = 1.0f;
    int64_t px = lap * t->path_total_x + s.x_start + axis_part(s.x_amount, s.x_mode, s.x_start_angle, s.x_angle_span, s.x_base, f);
    int64_t py = lap * t->path_total_y + s.y_start + axis_part(s.y_amount, s.y_mode, s.y_start_angle, s.y_angle_span, s.y_base, f);
    if (x) *x = clamp32(px);
    if (y) *y = clamp32(py);
    return k;
}

int SPECPATH_hit_flag(int table, int p_from, int p_to, int hint)
{
    int from = SPECPATH_get_path_stage(table, hint, p_from);
    if (from < 0) return -1;
    int to = SPECPATH_get_path_stage(table, from, p_to);
    if (to < 0 || to == from) return -1;
    const std::vector<special_path_stage> &s = datatable_data[(size_t)table].special_path;
    return p_from < p_to ? s[(size_t)from].flag : s[(size_t)to].flag;
}

int SPECPATH_section_start_percentage(int table, int p, int hint)
{
    int k = SPECPATH_get_path_stage(table, hint, p);
    return k < 0 ? 0 : datatable_data[(size_t)table].special_path[(size_t)k].start_percentage;
}
