#pragma once
// Mode 5 of the tilemap editor: the waypoints of the current map. They are
// created on the grid, selected alone or with rubber bands, dragged by the
// body or along x or y by their handles, connected both ways, typed and
// located from word lists, copied and deleted.
#include <cstdint>
#include <vector>

// The editor's interaction states.
enum : int {
    AINODES_STATE_CREATE = 0,
    AINODES_STATE_SELECT = 1,
    AINODES_STATE_CONNECT = 2,
    AINODES_STATE_BAND = 3,
    AINODES_STATE_DELETE = 4,
};

int AINODES_editor_state();
// The single selected waypoint, -2 for several, -1 for none.
int AINODES_editor_selected();

// The handle of a selected waypoint under the map pixel (x, y): 0 its body
// (a square of 16 / zoom round it), 1 its x handle (a strip 16 / zoom to
// 48 / zoom to its right, 8 / zoom high), 2 its y handle (the same below);
// -1 when none. The waypoint goes to *index.
int AINODES_what_selected_waypoint_thing_has_been_grabbed(int map, int x, int y, float zoom, int *index);
// The waypoint whose body holds the map pixel (x, y), the nearest first; -1 when none.
int AINODES_waypoint_at(int map, int x, int y, float zoom);
// Marks the waypoints inside the rectangle (corners in any order, widened
// by 8 / zoom) as being selected (3) or deselected (2) by the band's
// combine mode: 0 the band is the selection, 1 adds to it, 2 removes from it.
void AINODES_partially_set_waypoint_status(int map, int x1, int y1, int x2, int y2, float zoom, int mode);
// Makes the band's marks final (2 becomes 0, 3 becomes 1); returns the only
// selected waypoint, -2 for several, -1 for none.
int AINODES_lock_waypoint_status(int map);
void AINODES_deselect_waypoints(int map);
// Remembers where every selected waypoint is when a drag starts.
void AINODES_get_grabbed_waypoint_co_ords(int map);
// Moves the selected waypoints from where the drag started by (dx, dy),
// the whole selection kept on the map (0 to width x cell - 1 pixels).
void AINODES_position_selected_waypoints(int map, int dx, int dy);

// A map's waypoints (and its uid counter) as bytes, and back: the undo
// history's record of a waypoint edit.
std::vector<uint8_t> AINODES_snapshot(int map);
void AINODES_restore_snapshot(int map, const std::vector<uint8_t> &bytes);

// Draws the waypoints, their connections as lines, and the handles and
// "X=%i" / "Y=%i" of the selected ones.
void AINODES_draw_waypoints(int map, int view_x, int view_y, int view_width, int view_height, float zoom);
