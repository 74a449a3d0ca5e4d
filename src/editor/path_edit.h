#pragma once
// The path editor (mode 3 of the tilemap editor): picking paths, sections,
// nodes and handles under the mouse, the rubber band, moving nodes and
// control points, drawing paths and nodes, and the undo records of path
// changes. The mode itself (PATHS_edit_paths) is in path_mode.cpp.
#include <cstdint>
#include <vector>

// How the map's pixels meet the screen: the view's top-left corner in map
// pixels, the zoom and the view's size in screen pixels.
struct PATHS_view {
    int origin_x = 0, origin_y = 0;
    float zoom = 1.0f;
    int width = 0, height = 0;
};
int PATHS_view_screen_x(const PATHS_view &view, int64_t map_x);
int PATHS_view_screen_y(const PATHS_view &view, int64_t map_y);

// Handles of a selected node a drag can hold.
enum : int {
    PATHS_HANDLE_NONE = -1,
    PATHS_HANDLE_BODY = 0,
    PATHS_HANDLE_X_ARROW = 1,
    PATHS_HANDLE_Y_ARROW = 2,
    PATHS_HANDLE_PRE = 3,
    PATHS_HANDLE_AFT = 4,
};

// Rubber band kinds: a new selection, adding to it, removing from it.
enum : int { PATHS_BAND_NEW = 0, PATHS_BAND_ADD = 1, PATHS_BAND_REMOVE = 2 };

// A coordinate moved toward zero onto the grid.
int PATHS_snap(int value, int grid);

// Picking. Positions are map pixels.
// The path with a lookup entry nearest to (x, y); the earlier path on a tie,
// -1 when no path has a lookup.
int PATHS_find_nearest_path(int x, int y);
// The section whose midpoint is nearest to (x, y); -1 for a path without sections.
int PATHS_find_nearest_path_line(int path, int x, int y);
// The midpoint of a section in map pixels (origin added); false without one.
bool PATHS_section_midpoint(int path, int section, int &x, int &y);
// The handle of a selected node under (x, y) at the zoom; the node goes to *node.
int PATHS_what_selected_path_node_thing_has_been_grabbed(int path, int x, int y, float zoom, int *node);

// The rubber band from (x1, y1) to (x2, y2) marks nodes as pending (states 2
// and 3, undoing last frame's marks first). With first_only only the first
// node the band meets is marked, so that a click picks one of overlapping nodes.
void PATHS_partially_set_nodes_status(int path, int x1, int y1, int x2, int y2, int kind, float zoom, bool first_only);
// Ends a band: pending marks become the selection. Returns the one selected
// node, -2 when several are selected, -1 when none.
int PATHS_finish_nodes_status(int path);
// The same answer without changing anything.
int PATHS_single_selected_node(int path);
int PATHS_count_selected_nodes(int path);
void PATHS_unselect_all_nodes(int path);
// Removes the selected nodes, unless they are all the path has (a path keeps
// one node at least); node 0 stays at (0, 0). Returns the number removed.
int PATHS_delete_selected_nodes(int path);

// Every selected node copies its position into its grab position.
void PATHS_get_grabbed_co_ords(int path);
// Moves the selected nodes from their grab positions by (dx, dy) for the
// handle: the body lands the grabbed node on the grid and keeps the others'
// distances to it; the arrows move along their axis only.
void PATHS_position_selected_nodes(int path, int grabbed_node, int handle, int dx, int dy, int grid);
// A control point drag: the grabbed point's offset becomes (k, l). With
// mirror_length the other point turns to point the opposite way keeping its
// length (*other_length); with mirror_exactly it becomes (-k, -l) and its
// length is remembered.
void PATHS_set_control_point(int path, int node, int handle, int k, int l, bool mirror_length, bool mirror_exactly,
                             int *other_length);

// The bounds and lookup of a path after a change of its nodes or curve (a
// path of fewer than two nodes has no lookup).
void PATHS_rebuild_path(int path);

// The undo history's record of paths: the table's size and the shape and
// settings (not the editor's selection) of one path, or of every path with
// -1, and how to put it back. A record of path n taken while the table has
// n paths stands for "no path n": putting it back removes a path created
// since. Putting back a renamed path carries the name into spawn point
// parameters again.
std::vector<uint8_t> PATHS_EDIT_snapshot(int path = -1);
void PATHS_EDIT_restore(int map, const std::vector<uint8_t> &bytes);
// The record of a path about to be deleted (taken before): the path at its
// index, there or not.
std::vector<uint8_t> PATHS_EDIT_presence(int path, bool present);
void PATHS_EDIT_restore_presence(int map, const std::vector<uint8_t> &bytes);

// Drawing (screen pixels through the view).
// Every path meeting the view in blue; `highlight` in `r, g, b` with a mark on each lookup entry.
void PATHS_draw_all_paths(const PATHS_view &view, int highlight, int r, int g, int b);
void PATHS_draw_path(const PATHS_view &view, int path, int r, int g, int b, bool marks);
// Every node of the path, its speed above it; the selected ones with their
// speed curves, arrows and (BEZIER) control points. `blink` shows pending marks.
void PATHS_draw_all_nodes(const PATHS_view &view, int path, bool blink);
void PATHS_draw_node(const PATHS_view &view, int path, int node, bool highlighted, int r, int g, int b);
// The pulsing circle where a new node would be inserted into the section.
void PATHS_draw_midpoint_co_ords(const PATHS_view &view, int path, int section, int radius);
