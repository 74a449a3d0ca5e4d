#pragma once
// Paths: named curves of nodes that entities follow. Each node carries a
// speed and two speed-curve shapes; a path is preprocessed into a lookup
// table of sample points stamped with the time-based percentage (0 to
// 1000000 a lap) at which a follower reaches them, and queries walk that
// table from the entry the caller found last time (the hint).
//
// A path's index in `pt` is its handle everywhere; scripts get it from the
// "PATHS" word list. Files are read and written by geometry/path_files.
#include <vector>

constexpr int PATH_NAME_SIZE = 64; // names and flag texts hold at most 63 characters
constexpr int TOTAL_PATH_PERCENT_SIZE = 1000000;
// Bounds on what a path may ask for, so that no file or editing session can
// make the lookup table unreasonably large.
constexpr int MAX_PATH_NODES = 4096;
constexpr int MAX_PATH_SEGMENTS = 256;
constexpr int SPEED_CURVE_SAMPLES = 100;
constexpr int SPEED_CURVE_TABLES = 9;

// Curve types.
constexpr int PATH_LINEAR = 0, PATH_CATMULL = 1, PATH_BEZIER = 2, PATH_SIMPLE = 3;
// Looping types.
constexpr int PATH_NO_LOOP = 0, PATH_LOOP_TO_START = 1, PATH_LOOP_ON_END = 2, PATH_PING_PONG = 3;

struct path_node {
    int x, y; // relative to the path's origin
    char flag[PATH_NAME_SIZE];
    bool flag_active;
    int flag_value;
    float editor_value;
    int pre_x, pre_y; // BEZIER control point offsets before and after the node
    int aft_x, aft_y;
    int selected; // editor: 0 no, 1 yes, 2 and 3 pending
    int grab_x, grab_y;
    int segments; // samples of the section starting here (CATMULL, BEZIER)
    int speed;
    int speed_in_curve, speed_out_curve; // 0 quick, 1 linear, 2 eased
    int section_length;
    float section_length_inverse;
};

struct path_lookup_entry {
    int x, y;
    int start_node, end_node;
    bool flag_marker;
    int flag_value;
    float angle; // of the step to the next entry, engine angle units
    int step_length;
    int distance_into_section;
    float eased_fraction;
    int speed;
    float time;
    int percentage;
    int percentage_span;
};

struct path_record {
    char name[PATH_NAME_SIZE];
    char stored_name[PATH_NAME_SIZE]; // the file's name on disk, "UNSET" when none differs
    int origin_x, origin_y;
    int end_x, end_y;
    int bounds[4]; // smallest x, smallest y, largest x, largest y (origin included)
    int length;
    int curve_type;
    int loop_type;
    bool looped;
    std::vector<path_node> nodes;
    std::vector<path_lookup_entry> lookup;
};

extern std::vector<path_record> pt;
extern int number_of_paths_loaded;
extern float speed_curve_bias_tables[SPEED_CURVE_TABLES][SPEED_CURVE_SAMPLES];

bool PATHS_valid_path(int path);
bool PATHS_valid_node(int path, int node);
// Appends a path (CATMULL, LOOP_TO_START, no nodes) and returns its index.
// Named: the lowest free "PATH_0000", "PATH_0001", ...; otherwise "UNSET".
int PATHS_create(bool named);
void PATHS_destroy_all();
// A node at (x, y) with every other field at its default.
path_node PATHS_default_node(int x, int y);
// The node's flag text; a decimal number in it becomes the flag value that
// the node reports, any other text leaves the node without a flag.
void PATHS_set_node_flag(int path, int node, const char *text);

// Node editing. Each returns the new node's index, or -1 when the path,
// section or room is missing; none of them rebuilds the lookup.
int PATHS_create_path_node(int path, int x, int y);
// Halfway between the section's two nodes, as the node after its first
// (the closing section of a looped path runs from the last node to node 0).
int PATHS_create_midpoint_path_node(int path, int section);
int PATHS_get_section_count(int path); // nodes on a looped path, one fewer otherwise
// Speeds never go below 0; segments stay within 1..MAX_PATH_SEGMENTS; speed
// curves step 0, 1, 2, 0.
void PATHS_change_node_speed(int path, int node, int change);
void PATHS_change_node_segments(int path, int node, int change);
void PATHS_cycle_node_speed_in_curve(int path, int node);
void PATHS_cycle_node_speed_out_curve(int path, int node);
// Moves the origin onto node 0 and every node with it, so node 0 is (0, 0).
void PATHS_rebase_path(int path);
void PATHS_calculate_path_bounding_box(int path);
int PATHS_get_length(int path);

// Evaluation.
void PATHS_generate_biasing_tables();
// The eased fraction of a raw fraction (clamped to 0..1) between a section
// leaving a node with curve `out_curve` and arriving with `in_curve`.
float PATHS_bias_speed_percentage(float fraction, int out_curve, int in_curve);
// (Re)builds the lookup, the length, the end point and the section lengths.
void PATHS_create_lookup_from_path(int path);
// Nodes section - 1 .. section + 2, wrapped on looped paths and clamped
// otherwise; -1 each for a path without nodes.
void PATHS_get_nodes(int path, int section, int nodes[4]);
// The lookup entry containing p (any whole number: laps wrap). Searched from
// the hint (-1 or a stale hint search from entry 0); -1 without a lookup.
int PATHS_get_section(int path, int p, int hint);
// The share of the distance from entry k to the next reached at p (0..1).
float PATHS_get_true_percentage(int path, int p, int k);
// The position at p rotated by `angle` (engine units) into x and y; returns
// the entry index to pass back as the next hint, or -1 with (0, 0).
int PATHS_get_path_position_offset_from_percentage(int path, int angle, int p, int *x, int *y, int hint);
// The flag value of the first flagged entry passed from p_from to p_to, or -1.
int PATHS_hit_flag(int path, int p_from, int p_to, int hint);
// The direction at p inside entry k (found afresh when k is stale) plus add.
int PATHS_point_angle(int path, int add, int p, int k);
// The percentage at which the entry containing p starts (0 without a lookup).
int PATHS_section_start_percentage(int path, int p, int hint);
