/*
 * Keeps the table of paths and turns each path's nodes into a lookup of samples along which
 * followers are placed by percentage. PATHS_create_lookup_from_path samples every section by curve
 * type, measures the steps and eases speeds between nodes through the speed curve tables, so
 * PATHS_generate_biasing_tables must run first. It then stamps each sample with its share of the
 * total travel time, or of distance when no time passes. Queries reduce a percentage to a lap and
 * a remainder, find the covering entry with search_entry and interpolate inside it with
 * true_fraction; the entry they return can be passed back as the next hint. Editing functions do
 * not rebuild the lookup.
 */
#include "geometry/paths.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "geometry/math_stuff.h"
#include "storage/log.h"
#include "storage/string_stuff.h"

std::vector<path_record> pt;
int number_of_paths_loaded = 0;
float speed_curve_bias_tables[SPEED_CURVE_TABLES][SPEED_CURVE_SAMPLES];

namespace {
int clamp_int(int64_t value, int lo, int hi) { return value < lo ? lo : (value > hi ? hi : (int)value); }

// Non-negative remainder and the matching (floor) lap of a percentage.
int64_t lap_of(int64_t p) { return p >= 0 ? p / TOTAL_PATH_PERCENT_SIZE : -((-p - 1) / TOTAL_PATH_PERCENT_SIZE) - 1; }
// lap_of rounds down. With S = TOTAL_PATH_PERCENT_SIZE, p = -1 is lap -1 with remainder S - 1, and
// p = 2S + 5 is lap 2 with remainder 5.
int within_lap(int64_t p) { return (int)(p - lap_of(p) * TOTAL_PATH_PERCENT_SIZE); }

// Paths with fewer than two nodes have an empty lookup, so each query returns its fallback for
// them.
bool has_lookup(int path) { return PATHS_valid_path(path) && pt[(size_t)path].lookup.size() >= 2; }

// The percentage a follower at p is at within the lap: on a PING_PONG path
// every odd lap runs backwards, so it lies in 0..1000000 inclusive.
int effective_percentage(const path_record &r, int p)
{
    int e = within_lap(p);
    // Example: p = S + 100 on a ping-pong path is lap 1, so e = S - 100; p = S gives e = S, the
    // end.
    if (r.loop_type == PATH_PING_PONG && (lap_of(p) & 1) != 0) e = TOTAL_PATH_PERCENT_SIZE - e;
    return e;
}

// The entry k with percentage(k) <= e <= percentage(k) + span(k), walked
// from the hint; e is already within 0..1000000.
int search_entry(const path_record &r, int e, int hint)
{
    // Walks down while e lies before entry k and up while e is past its span. The last entry
    // (percentage S, span 0) stops the climb, and a bad hint starts at 0. At a value shared by two
    // entries, the result depends on the side the walk came from.
    int last = (int)r.lookup.size() - 1;
    int k = hint >= 0 && hint <= last ? hint : 0;
    while (k > 0 && e < r.lookup[(size_t)k].percentage) k--;
    while (k < last && e > r.lookup[(size_t)k].percentage + r.lookup[(size_t)k].percentage_span) k++;
    return k;
}

// Converts a percentage into the share of entry k's step already covered. Percentages measure
// time, and speed changes linearly from s0 to s1 across the step, so distance grows with the
// average speed so far: f = ((s0 + sc) / 2 * c) / ((s0 + s1) / 2). Example: s0 = 0, s1 = 200,
// halfway in time (c = 0.5) gives sc = 100 and f = 0.25. The last entry and empty spans give 0.
float true_fraction(const path_record &r, int e, int k)
{
    const path_lookup_entry &entry = r.lookup[(size_t)k];
    if ((size_t)k + 1 >= r.lookup.size() || entry.percentage_span <= 0) return 0.0f;
    float c = (float)(e - entry.percentage) / (float)entry.percentage_span;
    if (!(c > 0.0f)) c = 0.0f;
    if (c > 1.0f) c = 1.0f;
    float s0 = (float)entry.speed, s1 = (float)r.lookup[(size_t)k + 1].speed;
    float sc = s0 + (s1 - s0) * c;
    float average = (s0 + s1) * 0.5f;
    // Without speed the step is timed by distance (see the lookup), so time and distance agree.
    if (!(average > 0.0f)) return c;
    float f = ((s0 + sc) * 0.5f * c) / average;
    if (!(f > 0.0f)) return 0.0f;
    return f > 1.0f ? 1.0f : f;
}

int node_segments(const path_node &node) { return clamp_int(node.segments, 1, MAX_PATH_SEGMENTS); }
int curve_index(int curve) { return curve < 0 ? 0 : (curve > 2 ? 2 : curve); }

path_lookup_entry sample(float x, float y, int start_node, int end_node)
{
    path_lookup_entry entry{};
    entry.x = MATH_truncate_to_int(x);
    entry.y = MATH_truncate_to_int(y);
    entry.start_node = start_node;
    entry.end_node = end_node;
    entry.flag_value = -1;
    return entry;
}

// Appends one section's samples from start node b towards end node c, at t = 1/n .. 1, never
// repeating b's point, which the previous section or the start entry already holds. Catmull-Rom
// and Bezier sections get n = b's segments samples, others get one; a and d only shape Catmull-Rom
// sections. Each sample records b and c as its start and end node.
void add_section_samples(int path, int section)
{
    path_record &r = pt[(size_t)path];
    int nodes[4];
    PATHS_get_nodes(path, section, nodes);
    const path_node &a = r.nodes[(size_t)nodes[0]], &b = r.nodes[(size_t)nodes[1]];
    const path_node &c = r.nodes[(size_t)nodes[2]], &d = r.nodes[(size_t)nodes[3]];
    size_t first = r.lookup.size();
    if (r.curve_type == PATH_CATMULL) {
        int n = node_segments(b);
        for (int i = 1; i <= n; i++) {
            float t = (float)i / (float)n;
            r.lookup.push_back(sample(MATH_get_catmull_rom_spline_point((float)a.x, (float)b.x, (float)c.x, (float)d.x, t),
                                      MATH_get_catmull_rom_spline_point((float)a.y, (float)b.y, (float)c.y, (float)d.y, t),
                                      nodes[1], nodes[2]));
        }
    } else if (r.curve_type == PATH_BEZIER) {
        int n = node_segments(b);
        float x1 = (float)((int64_t)b.x + b.aft_x), y1 = (float)((int64_t)b.y + b.aft_y);
        float x2 = (float)((int64_t)c.x + c.pre_x), y2 = (float)((int64_t)c.y + c.pre_y);
        for (int i = 1; i <= n; i++) {
            float t = (float)i / (float)n;
            r.lookup.push_back(sample(MATH_bezier((float)b.x, x1, x2, (float)c.x, t),
                                      MATH_bezier((float)b.y, y1, y2, (float)c.y, t), nodes[1], nodes[2]));
        }
    } else {
        // LINEAR, SIMPLE (and any unknown type) go straight to the next node.
        r.lookup.push_back(sample((float)c.x, (float)c.y, nodes[1], nodes[2]));
    }
    // An active flag on c marks the section's first new sample: c itself for a straight section,
    // and the point at t = 1/n for a curve.
    if (c.flag_active) {
        r.lookup[first].flag_marker = true;
        r.lookup[first].flag_value = c.flag_value;
    }
}

// Percentages from the time stamps; a path that takes no time at all (every
// speed 0) is timed by distance instead, and one without length by samples.
void stamp_percentages(path_record &r)
{
    std::vector<path_lookup_entry> &l = r.lookup;
    size_t last = l.size() - 1;
    float total = l[last].time;
    bool by_time = total > 0.0f && std::isfinite(total);
    double distance = 0;
    int previous = 0;
    for (size_t k = 0; k <= last; k++) {
        double value;
        // Example: times 0, 0.3 and 0.7 give 0, about 428571 and 1000000.
        if (by_time) value = 1000000.0f / total * l[k].time;
        else if (r.length > 0) value = distance / r.length * TOTAL_PATH_PERCENT_SIZE;
        else value = (double)k / (double)last * TOTAL_PATH_PERCENT_SIZE;
        distance += l[k].step_length;
        // Never backwards and never past the end, whatever the rounding did.
        int percentage = clamp_int(MATH_truncate_to_int(value), previous, TOTAL_PATH_PERCENT_SIZE);
        if (k == last) percentage = TOTAL_PATH_PERCENT_SIZE;
        l[k].percentage = previous = percentage;
    }
    // Spans reach the next entry's percentage, so the entries tile the whole lap; a step that
    // takes no time has span 0.
    for (size_t k = 0; k < last; k++) l[k].percentage_span = l[k + 1].percentage - l[k].percentage;
    l[last].percentage_span = 0;
}
} // namespace

// ---------------------------------------------------------------- records

bool PATHS_valid_path(int path) { return path >= 0 && (size_t)path < pt.size(); }

bool PATHS_valid_node(int path, int node)
{
    return PATHS_valid_path(path) && node >= 0 && (size_t)node < pt[(size_t)path].nodes.size();
}

path_node PATHS_default_node(int x, int y)
{
    path_node node{};
    node.x = node.grab_x = x;
    node.y = node.grab_y = y;
    STRING_copy(node.flag, "UNSET", sizeof node.flag);
    node.flag_active = false;
    node.flag_value = -1;
    node.editor_value = -1.0f;
    node.pre_x = node.pre_y = -16;
    node.aft_x = node.aft_y = 16;
    node.segments = 4;
    node.speed = 100;
    node.speed_in_curve = node.speed_out_curve = 1;
    return node;
}

// Returns the new, last index. A named path gets the first unused of PATH_0000, PATH_0001, ...
// (snprintf pads with spaces, which are then replaced by zeros); size + 1 candidates always
// include a free one. Otherwise the name is UNSET.
int PATHS_create(bool named)
{
    path_record r{};
    STRING_copy(r.name, "UNSET", sizeof r.name);
    if (named) {
        for (size_t number = 0; number <= pt.size(); number++) {
            char candidate[PATH_NAME_SIZE];
            snprintf(candidate, sizeof candidate, "PATH_%4d", (int)number);
            STRING_replace_char(candidate, ' ', '0');
            bool used = false;
            for (const path_record &other : pt) used = used || strcmp(other.name, candidate) == 0;
            if (!used) {
                STRING_copy(r.name, candidate, sizeof r.name);
                break;
            }
        }
    }
    STRING_copy(r.stored_name, r.name, sizeof r.stored_name);
    r.curve_type = PATH_CATMULL;
    r.loop_type = PATH_LOOP_TO_START;
    r.looped = false;
    pt.push_back(r);
    number_of_paths_loaded = (int)pt.size();
    return number_of_paths_loaded - 1;
}

void PATHS_destroy_all()
{
    pt.clear();
    pt.shrink_to_fit();
    number_of_paths_loaded = 0;
}

// The text is kept as given. It is an active flag only when it is a whole number from 0 to
// INT32_MAX followed by nothing but spaces or tabs. "12 " gives flag 12; "12a", "-3" and "UNSET"
// give an inactive flag with value -1. Null stores an empty text.
void PATHS_set_node_flag(int path, int node, const char *text)
{
    if (!PATHS_valid_node(path, node)) return;
    path_node &n = pt[(size_t)path].nodes[(size_t)node];
    STRING_copy(n.flag, text ? text : "", sizeof n.flag);
    char *end = nullptr;
    long long value = strtoll(n.flag, &end, 10);
    bool number = end != n.flag && value >= 0 && value <= INT32_MAX;
    for (; number && *end; end++) number = *end == ' ' || *end == '\t';
    n.flag_active = number;
    n.flag_value = number ? (int)value : -1;
}

// ---------------------------------------------------------------- editing

int PATHS_get_section_count(int path)
{
    // A looped path adds a closing section from the last node back to node 0, so n nodes give n
    // sections; otherwise they give n - 1.
    if (!PATHS_valid_path(path)) return 0;
    const path_record &r = pt[(size_t)path];
    int n = (int)r.nodes.size();
    if (n < 2) return 0;
    return r.looped ? n : n - 1;
}

int PATHS_create_path_node(int path, int x, int y)
{
    if (!PATHS_valid_path(path) || pt[(size_t)path].nodes.size() >= (size_t)MAX_PATH_NODES) return -1;
    pt[(size_t)path].nodes.push_back(PATHS_default_node(x, y));
    return (int)pt[(size_t)path].nodes.size() - 1;
}

// Inserts a node midway along the straight line from the section's start to the next node (node 0
// for a looped path's closing section) and returns section + 1; later nodes move up one. The
// 64-bit sum is halved toward zero: x values 0 and 9 give 4, and -3 and 0 give -1.
int PATHS_create_midpoint_path_node(int path, int section)
{
    if (section < 0 || section >= PATHS_get_section_count(path)) return -1;
    std::vector<path_node> &nodes = pt[(size_t)path].nodes;
    if (nodes.size() >= (size_t)MAX_PATH_NODES) return -1;
    const path_node &a = nodes[(size_t)section], &b = nodes[((size_t)section + 1) % nodes.size()];
    int x = (int)(((int64_t)a.x + b.x) / 2), y = (int)(((int64_t)a.y + b.y) / 2);
    nodes.insert(nodes.begin() + section + 1, PATHS_default_node(x, y));
    return section + 1;
}

void PATHS_change_node_speed(int path, int node, int change)
{
    if (!PATHS_valid_node(path, node)) return;
    int &speed = pt[(size_t)path].nodes[(size_t)node].speed;
    speed = clamp_int((int64_t)speed + change, 0, INT32_MAX);
}

void PATHS_change_node_segments(int path, int node, int change)
{
    if (!PATHS_valid_node(path, node)) return;
    int &segments = pt[(size_t)path].nodes[(size_t)node].segments;
    segments = clamp_int((int64_t)segments + change, 1, MAX_PATH_SEGMENTS);
}

void PATHS_cycle_node_speed_in_curve(int path, int node)
{
    if (!PATHS_valid_node(path, node)) return;
    int &curve = pt[(size_t)path].nodes[(size_t)node].speed_in_curve;
    curve = curve >= 0 && curve < 2 ? curve + 1 : 0;
}

void PATHS_cycle_node_speed_out_curve(int path, int node)
{
    if (!PATHS_valid_node(path, node)) return;
    int &curve = pt[(size_t)path].nodes[(size_t)node].speed_out_curve;
    curve = curve >= 0 && curve < 2 ? curve + 1 : 0;
}

// Moves node 0 onto the local origin and shifts origin to match, keeping origin + node for every
// node. Example: origin (100, 50) with node 0 at (10, -5) becomes origin (110, 45) with node 0 at
// (0, 0).
void PATHS_rebase_path(int path)
{
    if (!PATHS_valid_path(path) || pt[(size_t)path].nodes.empty()) return;
    path_record &r = pt[(size_t)path];
    int dx = r.nodes[0].x, dy = r.nodes[0].y;
    r.origin_x = MATH_clamp_to_int((int64_t)r.origin_x + dx);
    r.origin_y = MATH_clamp_to_int((int64_t)r.origin_y + dy);
    for (path_node &node : r.nodes) {
        node.x = MATH_clamp_to_int((int64_t)node.x - dx);
        node.y = MATH_clamp_to_int((int64_t)node.y - dy);
    }
}

void PATHS_calculate_path_bounding_box(int path)
{
    if (!PATHS_valid_path(path)) return;
    path_record &r = pt[(size_t)path];
    // Starting at 0 keeps the local origin inside the box even when all nodes lie to one side.
    int lx = 0, ly = 0, hx = 0, hy = 0;
    for (const path_node &node : r.nodes) {
        lx = node.x < lx ? node.x : lx;
        ly = node.y < ly ? node.y : ly;
        hx = node.x > hx ? node.x : hx;
        hy = node.y > hy ? node.y : hy;
    }
    r.bounds[0] = lx;
    r.bounds[1] = ly;
    r.bounds[2] = hx;
    r.bounds[3] = hy;
}

int PATHS_get_length(int path) { return PATHS_valid_path(path) ? pt[(size_t)path].length : 0; }

// ---------------------------------------------------------------- speed curves

void PATHS_generate_biasing_tables()
{
    // Table out_curve * 3 + in_curve maps progress of i percent to eased progress. Table 4, picked
    // by the default curve 1 both ways, is the straight line i / 100.
    const float pi = 3.14159265f, root2 = std::sqrt(2.0f), half_root2 = root2 / 2.0f;
    for (int i = 0; i < SPEED_CURVE_SAMPLES; i++) {
        float f = (float)i;
        float(&t)[SPEED_CURVE_TABLES][SPEED_CURVE_SAMPLES] = speed_curve_bias_tables;
        t[0][i] = i < 50 ? 0.5f * std::sin(f * pi / 100.0f) : 0.5f * (2.0f - std::sin(f * pi / 100.0f));
        t[1][i] = root2 * std::sin(f * pi / 400.0f);
        t[2][i] = std::sin(f * pi / 200.0f);
        t[3][i] = 1.0f + root2 * std::sin(-pi / 4.0f + f * pi / 400.0f);
        t[4][i] = f / 100.0f;
        t[5][i] = (std::sin(pi / 4.0f + f * pi / 400.0f) - half_root2) * (2.0f + root2);
        t[6][i] = 1.0f + std::sin(-pi / 2.0f + f * pi / 200.0f);
        t[7][i] = (std::sin(-pi / 2.0f + f * pi / 400.0f) + half_root2) * (2.0f + root2) + 1.0f;
        t[8][i] = (1.0f + std::sin(-pi / 2.0f + f * pi / 100.0f)) * 0.5f;
    }
    for (int table = 0; table < SPEED_CURVE_TABLES; table++) speed_curve_bias_tables[table][0] = 0.0f;
    speed_curve_bias_tables[3][0] = 1.0f / 16777216.0f; // 2^-24
}

float PATHS_bias_speed_percentage(float fraction, int out_curve, int in_curve)
{
    if (!(fraction > 0.0f)) fraction = 0.0f;
    if (fraction > 1.0f) fraction = 1.0f;
    // Example: fraction 0.255 with table 4 gives scaled 25.5 and c = 25, so the result is 0.25 +
    // 0.01 * 0.5 = 0.255. Out curve 2 with in curve 0 picks table 6.
    const float *table = speed_curve_bias_tables[curve_index(out_curve) * 3 + curve_index(in_curve)];
    float scaled = fraction * 100.0f;
    int c = (int)scaled;
    if (c >= SPEED_CURVE_SAMPLES) return 1.0f;
    float a = table[c], b = c > 98 ? 1.0f : table[c + 1];
    return a + (b - a) * (scaled - (float)c);
}

// ---------------------------------------------------------------- the lookup

void PATHS_get_nodes(int path, int section, int nodes[4])
{
    // Fills in the node before the section's start, its start, its end and the node after. With 5
    // nodes, section 0 gives 4, 0, 1, 2 when looped and 0, 0, 1, 2 otherwise; section 3 unlooped
    // gives 2, 3, 4, 4.
    int n = PATHS_valid_path(path) ? (int)pt[(size_t)path].nodes.size() : 0;
    for (int i = 0; i < 4; i++) {
        if (n == 0) {
            nodes[i] = -1;
            continue;
        }
        int64_t index = (int64_t)section - 1 + i;
        if (pt[(size_t)path].looped) nodes[i] = (int)(((index % n) + n) % n);
        else nodes[i] = clamp_int(index, 0, n - 1);
    }
}

// Example: a LINEAR path with nodes (0, 0), (30, 0) and (30, 40), not looped, with default speeds,
// gets entries at those three points. Its steps are 30, 40 and 0, its length is 70, its section
// lengths are 30 on node 0 and 40 on node 1, and its times are 0, 0.3 and 0.7. A path with fewer
// than two nodes ends with an empty lookup, length 0 and end (0, 0).
void PATHS_create_lookup_from_path(int path)
{
    if (!PATHS_valid_path(path)) {
        MAIN_add_to_log("PATHS_create_lookup_from_path called with invalid path index.");
        return;
    }
    path_record &r = pt[(size_t)path];
    r.lookup.clear();
    r.length = 0;
    r.end_x = r.end_y = 0;
    for (path_node &node : r.nodes) {
        node.section_length = 0;
        node.section_length_inverse = 0.0f;
    }
    int node_count = (int)r.nodes.size();
    if (node_count < 2) {
        MAIN_add_to_log_format("PATH lookup skipped for invalid path index %i (nodes=%i).", path, node_count);
        return;
    }
    int sections = PATHS_get_section_count(path);

    // Samples: node 0, then each section's samples up to and including its end node.
    path_lookup_entry start = sample((float)r.nodes[0].x, (float)r.nodes[0].y, 0, 1);
    r.lookup.push_back(start);
    for (int s = 0; s < sections; s++) add_section_samples(path, s);
    std::vector<path_lookup_entry> &l = r.lookup;
    size_t last = l.size() - 1;

    // Steps and directions.
    int64_t length = 0;
    for (size_t k = 0; k < last; k++) {
        // SIMPLE paths measure a step by its larger axis distance: a step of (3, 4) counts 4 there
        // and 5 elsewhere.
        double dx = (double)l[k].x - l[k + 1].x, dy = (double)l[k].y - l[k + 1].y;
        double step = r.curve_type == PATH_SIMPLE ? std::fmax(std::fabs(dx), std::fabs(dy)) : std::sqrt(dx * dx + dy * dy);
        l[k].step_length = MATH_truncate_to_int(step);
        l[k].angle = (float)std::atan2(dx, dy) * angle_conversion_ratio;
        length += l[k].step_length;
    }
    l[last].step_length = 0;
    l[last].angle = 0.0f;
    r.length = MATH_clamp_to_int(length);

    // Distance into each section, and each section's length on its start node.
    l[0].distance_into_section = 0;
    // Where the start node changes, the previous entry ended its section, so its distance is that
    // section's length, and the new entry counts only the step from that node's point.
    for (size_t k = 1; k <= last; k++) {
        if (l[k].start_node != l[k - 1].start_node) {
            r.nodes[(size_t)l[k - 1].start_node].section_length = l[k - 1].distance_into_section;
            l[k].distance_into_section = l[k - 1].step_length;
        } else {
            l[k].distance_into_section = MATH_clamp_to_int((int64_t)l[k - 1].distance_into_section + l[k - 1].step_length);
        }
    }
    r.nodes[(size_t)l[last].start_node].section_length = l[last].distance_into_section;
    for (path_node &node : r.nodes) {
        // Two nodes at one point make a section of no length: it is covered at once.
        node.section_length_inverse = node.section_length > 0 ? 1.0f / (float)node.section_length : 0.0f;
    }

    // Speeds along each section, then the time to reach every sample.
    for (path_lookup_entry &entry : l) {
        const path_node &from = r.nodes[(size_t)entry.start_node], &to = r.nodes[(size_t)entry.end_node];
        // raw is the share of the section covered at this sample. Eased by the start node's out
        // curve and the end node's in curve, it places the speed between the two nodes' speeds,
        // e.g. 100 and 300 at 0.5 give 200.
        float raw = (float)entry.distance_into_section * from.section_length_inverse;
        entry.eased_fraction = PATHS_bias_speed_percentage(raw, from.speed_out_curve, to.speed_in_curve);
        entry.speed = MATH_truncate_to_int((double)from.speed + ((double)to.speed - from.speed) * entry.eased_fraction);
    }
    l[0].time = 0.0f;
    for (size_t k = 0; k < last; k++) {
        float average = ((float)l[k].speed + (float)l[k + 1].speed) * 0.5f;
        // Each step takes its length over its ends' average speed; a step between two speeds of 0
        // adds no time.
        l[k + 1].time = average > 0.0f ? l[k].time + (float)l[k].step_length / average : l[k].time;
    }
    stamp_percentages(r);
    r.end_x = l[last].x;
    r.end_y = l[last].y;
}

// ---------------------------------------------------------------- queries

int PATHS_get_section(int path, int p, int hint)
{
    // Uses the remainder within the lap, without the ping-pong reversal.
    if (!has_lookup(path)) return -1;
    return search_entry(pt[(size_t)path], within_lap(p), hint);
}

float PATHS_get_true_percentage(int path, int p, int k)
{
    if (!has_lookup(path)) return 0.0f;
    const path_record &r = pt[(size_t)path];
    if (k < 0 || (size_t)k >= r.lookup.size()) return 0.0f;
    return true_fraction(r, effective_percentage(r, p), k);
}

// Outputs are zeroed first, so without a lookup the result is (0, 0) and -1; otherwise the entry
// used is returned, for use as the next hint.
int PATHS_get_path_position_offset_from_percentage(int path, int angle, int p, int *x, int *y, int hint)
{
    if (x) *x = 0;
    if (y) *y = 0;
    if (!has_lookup(path)) return -1;
    const path_record &r = pt[(size_t)path];
    double offset_x = 0, offset_y = 0;
    if (r.loop_type == PATH_LOOP_ON_END) {
        // Each whole lap adds the end point once: lap 2 of a path ending at (100, 0) is shifted by
        // (200, 0), and negative laps shift back.
        double lap = (double)lap_of(p);
        offset_x = lap * r.end_x;
        offset_y = lap * r.end_y;
    }
    int e = effective_percentage(r, p);
    int k = search_entry(r, e, hint);
    double f = true_fraction(r, e, k);
    const path_lookup_entry &here = r.lookup[(size_t)k];
    const path_lookup_entry &next = (size_t)k + 1 < r.lookup.size() ? r.lookup[(size_t)k + 1] : here;
    double px = offset_x + here.x + ((double)next.x - here.x) * f;
    double py = offset_y + here.y + ((double)next.y - here.y) * f;
    double radians = (double)angle / (double)angle_conversion_ratio;
    double c = std::cos(radians), s = std::sin(radians);
    if (x) *x = MATH_truncate_to_int(px * c + py * s);
    if (y) *y = MATH_truncate_to_int(py * c - px * s);
    return k;
}

// Returns the first flag met moving forward from p_from to p_to, or -1. Both are reduced to their
// remainder within the lap; when they fall in one entry nothing is reported, even across whole
// laps. The walk starts after d and includes e, so the entry being left is not reported again, and
// an e before d wraps past the last entry to entry 0.
int PATHS_hit_flag(int path, int p_from, int p_to, int hint)
{
    if (!has_lookup(path)) return -1;
    const path_record &r = pt[(size_t)path];
    int d = search_entry(r, within_lap(p_from), hint);
    int e = search_entry(r, within_lap(p_to), d);
    if (d == e) return -1;
    int last = (int)r.lookup.size() - 1;
    // Forwards from the entry after d to e, across the end of the path when the move wrapped.
    for (int k = d, steps = 0; steps <= last; steps++) {
        k = k >= last ? 0 : k + 1;
        if (r.lookup[(size_t)k].flag_marker) return r.lookup[(size_t)k].flag_value;
        if (k == e) break;
    }
    return -1;
}

// An out-of-range k is searched from entry 0. The angle turns from entry k's angle towards the
// next entry's by the covered share f of the MATH_diff_angle difference, then add is added;
// without a lookup only add is returned.
int PATHS_point_angle(int path, int add, int p, int k)
{
    if (!has_lookup(path)) return add;
    const path_record &r = pt[(size_t)path];
    if (k < 0 || (size_t)k >= r.lookup.size()) k = search_entry(r, within_lap(p), -1);
    float f = true_fraction(r, effective_percentage(r, p), k);
    int a0 = MATH_truncate_to_int(r.lookup[(size_t)k].angle);
    int a1 = (size_t)k + 1 < r.lookup.size() ? MATH_truncate_to_int(r.lookup[(size_t)k + 1].angle) : a0;
    int turn = MATH_truncate_to_int((double)MATH_diff_angle(a1, a0) * f);
    return MATH_clamp_to_int((int64_t)a0 + turn + add);
}

int PATHS_section_start_percentage(int path, int p, int hint)
{
    int k = PATHS_get_section(path, p, hint);
    return k < 0 ? 0 : pt[(size_t)path].lookup[(size_t)k].percentage;
}
