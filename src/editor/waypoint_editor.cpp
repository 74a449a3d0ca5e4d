// Mode 5 of the tilemap editor: the waypoints of the current map, on the
// grid. Five states: create (a click places a waypoint), select (clicks and
// rubber bands choose, the body and the x and y handles drag), connect (a
// click joins the selected waypoint with another, both ways), band (a
// rubber band is being drawn) and delete (a click removes a waypoint, with
// shift the connection line under the mouse). Every change is one undo step.
#include "editor/waypoint_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "compiler/global_param_list.h"
#include "editor/editor.h"
#include "editor/editor_icons.h"
#include "editor/modes.h"
#include "editor/snapshot_bytes.h"
#include "editor/tilemap_draw.h"
#include "editor/undo.h"
#include "editor/word_picker.h"
#include "input/control.h"
#include "presentation/output.h"
#include "storage/string_stuff.h"
#include "world/ai_nodes.h"
#include "world/tilemaps.h"

namespace {
constexpr int MOUSE_LEFT = 0, MOUSE_RIGHT = 1;
constexpr int KEY_LEFT_CONTROL = 105, KEY_RIGHT_CONTROL = 106;
// The panel fills the rightmost EDIT_PANEL_WIDTH pixels. Drawing and panel_click both lay out the
// icon rows and word boxes from these positions, so a change here moves both together.
constexpr int PANEL_X = EDIT_SCREEN_WIDTH - EDIT_PANEL_WIDTH;
constexpr int STATE_ICON_Y = 32, TYPE_BOX_Y = 116, COPY_ICON_Y = 260;
constexpr int BOX_WIDTH = 224;
// Which word box the list picker is editing. While it is not NO_PICKER, the picker takes every
// frame and the view gets no mouse.
constexpr int NO_PICKER = 0, TYPE_PICKER = 1, LOCATION_PICKER = 2;
const char *const TYPE_LIST = "AI_NODE_TYPES";
const char *const LOCATION_LIST = "LOCATION_TYPES";

// The mode's state, kept between frames and reset whole on initialise.
struct waypoint_state {
    int state = AINODES_STATE_CREATE;
    // The index of the one selected waypoint, -2 when several are selected, -1 when none, as
    // find_selection reports it.
    int selected = -1;
    int grabbed = -1, handle = -1; // the waypoint held and by what (0 body, 1 x, 2 y)
    int anchor_x = 0, anchor_y = 0; // map pixels where the drag started
    // The band's starting corner in map pixels. band_mode 0 replaces the selection, 1 (shift) adds
    // to it and 2 (control) removes from it.
    int band_x = 0, band_y = 0, band_mode = 0;
    int picker = NO_PICKER;
    char picker_list[GPL_NAME_SIZE] = "AI_NODE_TYPES";
    char picker_word[GPL_NAME_SIZE] = "UNSET";
    // True from begin_change to finish_change; gesture_before holds the waypoint snapshot taken
    // when the gesture began.
    bool gesture = false;
    std::vector<uint8_t> gesture_before;
};
waypoint_state state;

bool valid_node(int map, int w) { return TILEMAPS_valid_map(map) && w >= 0 && (size_t)w < cm[(size_t)map].waypoints.size(); }

// Divides rounding down rather than towards zero, for positive b. For example, -5 / 4 gives -((5 +
// 3) / 4) = -2, where plain integer division gives -1.
int floor_div(int64_t a, int64_t b) { return (int)(a >= 0 ? a / b : -((-a + b - 1) / b)); }

bool shift_down() { return CONTROL_key_down(CONTROL_KEY_LEFT_SHIFT) || CONTROL_key_down(CONTROL_KEY_RIGHT_SHIFT); }
bool control_down() { return CONTROL_key_down(KEY_LEFT_CONTROL) || CONTROL_key_down(KEY_RIGHT_CONTROL); }

// Converts the mouse from screen pixels to map pixels. view_x and view_y count cells, so they are
// scaled by the cell size.
void mouse_pixel(const EDIT_mode_call &call, int &x, int &y)
{
    int cell = EDIT_cell_size(call.map);
    x = (int)std::floor((float)call.mouse_x / call.zoom) + call.view_x * cell;
    y = (int)std::floor((float)call.mouse_y / call.zoom) + call.view_y * cell;
}

// The highest pixel of the map across and down (0 for an empty map).
int map_right(int map) { return std::max(cm[(size_t)map].width * EDIT_cell_size(map) - 1, 0); }
int map_bottom(int map) { return std::max(cm[(size_t)map].height * EDIT_cell_size(map) - 1, 0); }

// Snaps down to the grid, treating a grid of zero or less as 1, which means no snapping. For
// example, 13 on grid 4 gives 12 and -5 gives -8.
int snap(int v, int grid) { return floor_div(v, std::max(grid, 1)) * std::max(grid, 1); }

// The grid point at or before a map pixel, kept on the map.
void snapped_point(const EDIT_mode_call &call, int px, int py, int &x, int &y)
{
    // The upper bound is snapped too, so the clamped point stays on the grid. For example, a map
    // 100 pixels across (right edge 99) with grid 16 allows x up to 96.
    x = std::clamp(snap(px, call.grid), 0, snap(map_right(call.map), call.grid));
    y = std::clamp(snap(py, call.grid), 0, snap(map_bottom(call.map), call.grid));
}

// The inverse of mouse_pixel: a map pixel to a screen pixel at the current view and zoom.
int screen_x(const EDIT_mode_call &call, int x)
{
    return (int)std::floor(((float)x - (float)(call.view_x * EDIT_cell_size(call.map))) * call.zoom);
}
int screen_y(const EDIT_mode_call &call, int y)
{
    return (int)std::floor(((float)y - (float)(call.view_y * EDIT_cell_size(call.map))) * call.zoom);
}

void begin_change(int map)
{
    state.gesture_before = AINODES_snapshot(map);
    state.gesture = true;
}

// Does nothing unless a gesture is open. A gesture that leaves the snapshot unchanged adds no undo
// step. Otherwise the before and after snapshots become one step, which AINODES_restore_snapshot
// replays.
void finish_change(int map, const char *label)
{
    if (!state.gesture) return;
    state.gesture = false;
    std::vector<uint8_t> after = AINODES_snapshot(map);
    if (after == state.gesture_before) return;
    EDIT_UNDO_begin(label);
    EDIT_UNDO_record(map, AINODES_restore_snapshot, std::move(state.gesture_before), std::move(after));
    EDIT_UNDO_end();
    // The moved-from vector is emptied, so no stale bytes linger until the next begin_change.
    state.gesture_before.clear();
}

// The only selected waypoint, -2 for several, -1 for none.
int find_selection(int map)
{
    int found = -1;
    const std::vector<waypoint> &nodes = cm[(size_t)map].waypoints;
    for (int w = 0; w < (int)nodes.size(); w++) {
        // Only 1 counts; 2 and 3 are the in-between states of a rubber band.
        if (nodes[(size_t)w].select_state != 1) continue;
        if (found != -1) return -2;
        found = w;
    }
    return found;
}

void select_only(int map, int w)
{
    AINODES_deselect_waypoints(map);
    if (valid_node(map, w)) cm[(size_t)map].waypoints[(size_t)w].select_state = 1;
    state.selected = find_selection(map);
}

// Indexed by state value; a value outside 0..4 names nothing. Two entries share a name, so a band
// in progress reads as selecting.
const char *state_name(int s)
{
    static const char *const names[5] = {"CREATE WAYPOINTS", "SELECT AND MOVE", "CONNECT WAYPOINTS", "SELECT AND MOVE",
                                         "DELETE WAYPOINTS"};
    return s >= 0 && s < 5 ? names[s] : "";
}

void set_state(int s)
{
    state.state = s;
    EDIT_status("%s", state_name(s));
}

// Does nothing on a map with no cells, because snapped_point would have no pixel to keep the point
// on. If the create fails, the unchanged snapshot records no undo step.
void create_at(const EDIT_mode_call &call, int px, int py)
{
    if (cm[(size_t)call.map].width <= 0 || cm[(size_t)call.map].height <= 0) return;
    int x, y;
    snapped_point(call, px, py, x, y);
    begin_change(call.map);
    int w = AINODES_create_waypoint(call.map, x, y);
    if (w >= 0) {
        select_only(call.map, w);
        EDIT_status("WAYPOINT %d MADE AT %d,%d", w, x, y);
    }
    finish_change(call.map, "NEW WAYPOINT");
}

// The first click with nothing selected only selects the start. Each later click connects the
// selected waypoint to the one clicked, clears duplicate links at both ends, relinks the indexes
// and makes the target the new start.
void connect_to(const EDIT_mode_call &call, int target)
{
    // A click on empty ground (-1) changes nothing.
    if (target < 0) return;
    if (state.selected < 0) {
        select_only(call.map, target);
        EDIT_status("NOW CLICK THE WAYPOINT TO CONNECT WAYPOINT %d TO", target);
        return;
    }
    if (target == state.selected) {
        EDIT_status("A WAYPOINT CANNOT BE CONNECTED TO ITSELF");
        return;
    }
    int from = state.selected;
    begin_change(call.map);
    AINODES_add_waypoint_connection(call.map, from, target);
    AINODES_remove_duplicate_waypoint_connections(call.map, from);
    AINODES_remove_duplicate_waypoint_connections(call.map, target);
    AINODES_relink_all_waypoint_connections(call.map);
    finish_change(call.map, "CONNECT WAYPOINTS");
    // The next click goes on from here: clicks along a route connect it.
    select_only(call.map, target);
    EDIT_status("WAYPOINTS %d AND %d CONNECTED", from, target);
}

// The indexes must be in ascending order for the reverse walk to delete the right waypoints;
// delete_selected builds them that way.
void delete_waypoints(int map, const std::vector<int> &doomed, const char *label)
{
    if (doomed.empty()) return;
    begin_change(map);
    // From the last: the indexes before it stay put.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) AINODES_delete_particular_waypoint(map, *it);
    AINODES_relink_all_waypoint_connections(map);
    finish_change(map, label);
    state.selected = find_selection(map);
    EDIT_status("%d WAYPOINT%s DELETED", (int)doomed.size(), doomed.size() == 1 ? "" : "S");
}

void delete_click(const EDIT_mode_call &call, int px, int py)
{
    // With shift held, the click removes the connection nearest the click, in both directions,
    // rather than a waypoint.
    if (shift_down()) {
        int w = -1, c = -1;
        float distance = 0;
        if (!AINODES_find_nearest_waypoint_connection(call.map, px, py, &w, &c, &distance)) return;
        // The reach is 8 screen pixels. For example, at zoom 2 a line more than 4 map pixels away
        // is left alone.
        if (distance > 8.0f / call.zoom) return;
        std::vector<waypoint> &nodes = cm[(size_t)call.map].waypoints;
        // Entry c of connection_index gives the index of the waypoint at the other end of
        // connection c.
        int other = nodes[(size_t)w].connection_index[(size_t)c];
        begin_change(call.map);
        AINODES_remove_waypoint_connection(call.map, w, other);
        AINODES_remove_waypoint_connection(call.map, other, w);
        AINODES_relink_all_waypoint_connections(call.map);
        finish_change(call.map, "DISCONNECT WAYPOINTS");
        EDIT_status("WAYPOINTS %d AND %d DISCONNECTED", w, other);
        return;
    }
    int target = AINODES_waypoint_at(call.map, px, py, call.zoom);
    if (target >= 0) delete_waypoints(call.map, {target}, "DELETE WAYPOINT");
}

void delete_selected(int map)
{
    std::vector<int> doomed;
    const std::vector<waypoint> &nodes = cm[(size_t)map].waypoints;
    for (int w = 0; w < (int)nodes.size(); w++) {
        if (nodes[(size_t)w].select_state == 1) doomed.push_back(w);
    }
    delete_waypoints(map, doomed, "DELETE WAYPOINTS");
}

// Copies every selected waypoint one step in a direction (-1 in place);
// connections between the copied waypoints are copied with them, and the
// copies become the selection.
void copy_selection(int map, int direction)
{
    std::vector<int> originals;
    for (int w = 0; w < (int)cm[(size_t)map].waypoints.size(); w++) {
        if (cm[(size_t)map].waypoints[(size_t)w].select_state == 1) originals.push_back(w);
    }
    if (originals.empty()) {
        EDIT_status("SELECT THE WAYPOINTS TO COPY FIRST");
        return;
    }
    begin_change(map);
    // Maps each original's uid to the index of its copy, so only connections that run between two
    // copied waypoints are repeated among the copies.
    std::unordered_map<int32_t, int> copy_of_uid;
    std::vector<int> copies;
    for (int w : originals) {
        int copy = AINODES_copy_waypoint(map, w, direction);
        // Stopping at the first failure keeps copies[i] paired with originals[i] for the loop
        // below, which walks only as far as copies.size().
        if (copy < 0) break;
        waypoint &node = cm[(size_t)map].waypoints[(size_t)copy];
        // A copy stepped past an edge is pulled back onto the map.
        node.x = std::clamp(node.x, 0, map_right(map));
        node.y = std::clamp(node.y, 0, map_bottom(map));
        copy_of_uid[cm[(size_t)map].waypoints[(size_t)w].uid] = copy;
        copies.push_back(copy);
    }
    for (size_t i = 0; i < copies.size(); i++) {
        std::vector<int32_t> links = cm[(size_t)map].waypoints[(size_t)originals[i]].connection_uid;
        for (int32_t uid : links) {
            auto found = copy_of_uid.find(uid);
            if (found != copy_of_uid.end()) AINODES_add_waypoint_connection(map, copies[i], found->second);
        }
    }
    AINODES_relink_all_waypoint_connections(map);
    AINODES_deselect_waypoints(map);
    // Selection is not part of the snapshot, so selecting the copies here adds nothing to the undo
    // step beyond the copies themselves.
    for (int copy : copies) cm[(size_t)map].waypoints[(size_t)copy].select_state = 1;
    state.selected = find_selection(map);
    finish_change(map, "COPY WAYPOINTS");
    EDIT_status("%d WAYPOINT%s COPIED", (int)copies.size(), copies.size() == 1 ? "" : "S");
}

void draw_state_icons()
{
    static const int icons[4] = {EDIT_ICON_OBJECT_CREATE, EDIT_ICON_OBJECT_SELECT, EDIT_ICON_OBJECT_CONNECT,
                                 EDIT_ICON_OBJECT_DELETE};
    static const int states[4] = {AINODES_STATE_CREATE, AINODES_STATE_SELECT, AINODES_STATE_CONNECT,
                                  AINODES_STATE_DELETE};
    // A band in progress highlights the select icon, since it returns to select when released.
    int shown = state.state == AINODES_STATE_BAND ? AINODES_STATE_SELECT : state.state;
    for (int i = 0; i < 4; i++) {
        int x = PANEL_X + 16 + i * 40;
        EDIT_draw_icon(icons[i], x, STATE_ICON_Y);
        if (states[i] == shown) OUTPUT_rectangle(x - 2, STATE_ICON_Y - 2, x + 33, STATE_ICON_Y + 33, 255, 255, 0);
    }
    OUTPUT_text(PANEL_X + 16, STATE_ICON_Y + 40, state_name(state.state), 255, 255, 0, 10000);
}

// A word box: a word its list no longer has is shown in red.
void word_box(int y, const char *label, const char *word, int resolved)
{
    // A word was stored but its list no longer resolves it; "UNSET" is never flagged.
    bool lost = resolved < 0 && strcmp(word, "UNSET") != 0;
    char text[96];
    snprintf(text, sizeof text, "%s: %s", label, word);
    // A lost word is drawn in red (255, 0, 0); others in white.
    TILEMAPS_dialogue_box(PANEL_X + 16, y, BOX_WIDTH, 32, text, 255, lost ? 0 : 255, lost ? 0 : 255);
}

void draw_panel(const EDIT_mode_call &call)
{
    const tilemap_record &m = cm[(size_t)call.map];
    OUTPUT_filled_rectangle(PANEL_X, 0, EDIT_SCREEN_WIDTH - 1, EDIT_SCREEN_HEIGHT - 1, 0, 0, 0);
    OUTPUT_vline(PANEL_X, 0, EDIT_SCREEN_HEIGHT - 1, 255, 255, 255);
    OUTPUT_centred_text(PANEL_X + 128, 8, "WAYPOINT EDITOR", 255, 255, 255);
    draw_state_icons();
    char text[96];
    OUTPUT_text(PANEL_X + 16, TYPE_BOX_Y - 16, "WAYPOINT TYPE & LOCATION", 0, 255, 255, 10000);
    // Details and word boxes appear only when exactly one waypoint is selected.
    if (valid_node(call.map, state.selected)) {
        const waypoint &node = m.waypoints[(size_t)state.selected];
        word_box(TYPE_BOX_Y, "TYPE", node.type_name, node.type);
        word_box(TYPE_BOX_Y + 36, "LOCATION", node.location_name, node.location);
        snprintf(text, sizeof text, "WAYPOINT %d  UID %d", state.selected, node.uid);
        OUTPUT_text(PANEL_X + 16, 200, text, 255, 255, 255, 10000);
        snprintf(text, sizeof text, "X=%i  Y=%i  %d CONNECTIONS", node.x, node.y, (int)node.connection_uid.size());
        OUTPUT_text(PANEL_X + 16, 216, text, 255, 255, 255, 10000);
    } else {
        OUTPUT_text(PANEL_X + 16, TYPE_BOX_Y + 12,
                    state.selected == -2 ? "SEVERAL WAYPOINTS SELECTED" : "NO WAYPOINT SELECTED", 255, 255, 0, 10000);
    }
    // Icon order matters: panel_click passes i - 1, so the first icon copies in place (-1) and the
    // rest pass 0 to 3.
    static const int copy_icons[5] = {EDIT_ICON_OBJECT_COPY, EDIT_ICON_OBJECT_COPY_UP, EDIT_ICON_OBJECT_COPY_RIGHT,
                                      EDIT_ICON_OBJECT_COPY_DOWN, EDIT_ICON_OBJECT_COPY_LEFT};
    OUTPUT_text(PANEL_X + 16, COPY_ICON_Y - 16, "COPY THE SELECTION", 0, 255, 255, 10000);
    for (int i = 0; i < 5; i++) EDIT_draw_icon(copy_icons[i], PANEL_X + 16 + i * 40, COPY_ICON_Y);
    OUTPUT_text(PANEL_X + 16, 320, "SHIFT+CLICK IN DELETE STATE", 128, 128, 255, 10000);
    OUTPUT_text(PANEL_X + 16, 332, "REMOVES A CONNECTION LINE", 128, 128, 255, 10000);
    OUTPUT_text(PANEL_X + 16, 348, "DELETE KEY: THE SELECTION", 128, 128, 255, 10000);
    snprintf(text, sizeof text, "%d WAYPOINTS  UNDO %d  REDO %d", (int)m.waypoints.size(), EDIT_UNDO_undo_steps(),
             EDIT_UNDO_redo_steps());
    OUTPUT_text(PANEL_X + 16, 416, text, 128, 128, 255, 10000);
    OUTPUT_text(PANEL_X + 16, 440, "F1 HELP  CTRL+Z UNDO  CTRL+S SAVE", 128, 128, 255, 10000);
}

bool over_box(int mx, int my, int y) { return mx >= PANEL_X + 16 && mx < PANEL_X + 16 + BOX_WIDTH && my >= y && my < y + 32; }

void panel_click(const EDIT_mode_call &call, int mx, int my)
{
    static const int states[4] = {AINODES_STATE_CREATE, AINODES_STATE_SELECT, AINODES_STATE_CONNECT,
                                  AINODES_STATE_DELETE};
    for (int i = 0; i < 4; i++) {
        if (EDIT_over_icon(mx, my, PANEL_X + 16 + i * 40, STATE_ICON_Y)) set_state(states[i]);
    }
    for (int i = 0; i < 5; i++) {
        // The first icon copies in place (direction -1); the others pass 0 to 3 in the icon order:
        // up, right, down, left.
        if (EDIT_over_icon(mx, my, PANEL_X + 16 + i * 40, COPY_ICON_Y)) copy_selection(call.map, i - 1);
    }
    if (!valid_node(call.map, state.selected)) return;
    const waypoint &node = cm[(size_t)call.map].waypoints[(size_t)state.selected];
    // The word boxes open the picker only for a single selection, and the picker starts at the
    // waypoint's current word.
    bool type = over_box(mx, my, TYPE_BOX_Y), location = over_box(mx, my, TYPE_BOX_Y + 36);
    if (!type && !location) return;
    state.picker = type ? TYPE_PICKER : LOCATION_PICKER;
    STRING_copy(state.picker_list, type ? TYPE_LIST : LOCATION_LIST, sizeof state.picker_list);
    STRING_copy(state.picker_word, type ? node.type_name : node.location_name, sizeof state.picker_word);
}

void apply_picker_choice(int map)
{
    if (!valid_node(map, state.selected)) return;
    begin_change(map);
    waypoint &node = cm[(size_t)map].waypoints[(size_t)state.selected];
    const char *list = state.picker == TYPE_PICKER ? TYPE_LIST : LOCATION_LIST;
    // A word the list does not know is stored as "UNSET" with value -1, rather than left dangling.
    bool known = GPL_find_word_index(list, state.picker_word) >= 0;
    char *name = state.picker == TYPE_PICKER ? node.type_name : node.location_name;
    int32_t &value = state.picker == TYPE_PICKER ? node.type : node.location;
    STRING_copy(name, known ? state.picker_word : "UNSET", WORLD_NAME_SIZE);
    value = known ? GPL_find_word_value(list, state.picker_word) : -1;
    EDIT_status("WAYPOINT %s = %s", state.picker == TYPE_PICKER ? "TYPE" : "LOCATION", name);
    finish_change(map, state.picker == TYPE_PICKER ? "WAYPOINT TYPE" : "WAYPOINT LOCATION");
}

void view_mouse(const EDIT_mode_call &call)
{
    int px, py;
    mouse_pixel(call, px, py);
    int map = call.map;

    // A drag is in progress. Each frame recomputes the move from where it started, and releasing
    // the button ends it as one undo step.
    if (state.grabbed >= 0) {
        if (CONTROL_mouse_down(MOUSE_LEFT) && valid_node(map, state.grabbed)) {
            const waypoint &held = cm[(size_t)map].waypoints[(size_t)state.grabbed];
            // The held waypoint stays on the grid; the others move with it.
            int dx = snap(held.grab_x + px - state.anchor_x, call.grid) - held.grab_x;
            int dy = snap(held.grab_y + py - state.anchor_y, call.grid) - held.grab_y;
            // Handle 1 is the x handle and moves across only; handle 2 moves down only.
            if (state.handle == 1) dy = 0;
            if (state.handle == 2) dx = 0;
            AINODES_position_selected_waypoints(map, dx, dy);
            return;
        }
        state.grabbed = -1;
        finish_change(map, "MOVE WAYPOINTS");
        return;
    }
    if (state.state == AINODES_STATE_BAND) {
        // Each frame rebuilds the band from the selection as it stood before the band, so drawing
        // the band back out of an area undoes its effect there.
        AINODES_partially_set_waypoint_status(map, state.band_x, state.band_y, px, py, call.zoom, state.band_mode);
        if (CONTROL_mouse_down(MOUSE_LEFT)) {
            OUTPUT_rectangle(screen_x(call, std::min(state.band_x, px)), screen_y(call, std::min(state.band_y, py)),
                             screen_x(call, std::max(state.band_x, px)), screen_y(call, std::max(state.band_y, py)),
                             255, 255, 255);
            return;
        }
        // Releasing the button commits the band's pending states and returns to select.
        state.selected = AINODES_lock_waypoint_status(map);
        state.state = AINODES_STATE_SELECT;
        return;
    }
    if (state.state == AINODES_STATE_CREATE) {
        int x, y;
        snapped_point(call, px, py, x, y);
        // In create, a circle previews the grid point a click would use.
        OUTPUT_circle(screen_x(call, x), screen_y(call, y), 15, 0, 0, 255);
    }
    // A right click in create switches to select; in any other state it clears the selection.
    if (CONTROL_mouse_hit(MOUSE_RIGHT)) {
        if (state.state == AINODES_STATE_CREATE) {
            set_state(AINODES_STATE_SELECT);
        } else {
            AINODES_deselect_waypoints(map);
            state.selected = -1;
        }
        return;
    }
    if (!CONTROL_mouse_hit(MOUSE_LEFT)) return;
    switch (state.state) {
    case AINODES_STATE_CREATE: create_at(call, px, py); return;
    case AINODES_STATE_CONNECT: connect_to(call, AINODES_waypoint_at(map, px, py, call.zoom)); return;
    case AINODES_STATE_DELETE: delete_click(call, px, py); return;
    default: break;
    }
    // In select, a plain click on a selected waypoint's body or handle starts a drag. Anything
    // else, or a click with shift or control, starts a band.
    bool shift = shift_down(), control = control_down();
    int index = -1;
    int handle = AINODES_what_selected_waypoint_thing_has_been_grabbed(map, px, py, call.zoom, &index);
    if (handle >= 0 && !shift && !control) {
        begin_change(map);
        AINODES_get_grabbed_waypoint_co_ords(map);
        state.grabbed = index;
        state.handle = handle;
        state.anchor_x = px;
        state.anchor_y = py;
        return;
    }
    state.state = AINODES_STATE_BAND;
    state.band_mode = shift ? 1 : control ? 2 : 0;
    state.band_x = px;
    state.band_y = py;
    // A zero-size band still has its reach, so a click without dragging picks the waypoint under
    // the cursor.
    AINODES_partially_set_waypoint_status(map, px, py, px, py, call.zoom, state.band_mode);
}

// Leaving or closing the mode settles a band in progress, records a pending move as its undo step,
// and closes the picker.
void end_gestures(int map)
{
    if (TILEMAPS_valid_map(map)) {
        if (state.state == AINODES_STATE_BAND) state.selected = AINODES_lock_waypoint_status(map);
        if (state.grabbed >= 0) finish_change(map, "MOVE WAYPOINTS");
    }
    if (state.state == AINODES_STATE_BAND) state.state = AINODES_STATE_SELECT;
    state.grabbed = -1;
    // Any snapshot not yet recorded is dropped, so a later finish_change cannot record it.
    state.gesture = false;
    if (state.picker != NO_PICKER) EDIT_gpl_list_menu_reset();
    state.picker = NO_PICKER;
}
} // namespace

int AINODES_editor_state() { return state.state; }
int AINODES_editor_selected() { return state.selected; }

// Tests each selected waypoint in index order and returns the first hit. The body is a square 8
// screen pixels each side; the x handle runs 16 to 48 pixels right within 4 vertically, the y
// handle the same downwards. At zoom 2 the body reach is 4 map pixels.
int AINODES_what_selected_waypoint_thing_has_been_grabbed(int map, int x, int y, float zoom, int *index)
{
    if (index) *index = -1;
    if (!TILEMAPS_valid_map(map)) return -1;
    float scale = zoom > 0 ? 1.0f / zoom : 1.0f;
    const std::vector<waypoint> &nodes = cm[(size_t)map].waypoints;
    for (int w = 0; w < (int)nodes.size(); w++) {
        const waypoint &node = nodes[(size_t)w];
        if (node.select_state != 1) continue;
        float dx = (float)x - (float)node.x, dy = (float)y - (float)node.y;
        int handle = -1;
        if (std::fabs(dx) <= 8 * scale && std::fabs(dy) <= 8 * scale) handle = 0;
        else if (dx >= 16 * scale && dx <= 48 * scale && std::fabs(dy) <= 4 * scale) handle = 1;
        else if (dy >= 16 * scale && dy <= 48 * scale && std::fabs(dx) <= 4 * scale) handle = 2;
        if (handle < 0) continue;
        if (index) *index = w;
        return handle;
    }
    return -1;
}

// Returns the nearest waypoint inside a square reach of 8 screen pixels, -1 if none. On a tie the
// lower index wins, because only a strictly smaller distance replaces the best.
int AINODES_waypoint_at(int map, int x, int y, float zoom)
{
    if (!TILEMAPS_valid_map(map)) return -1;
    float reach = 8.0f / (zoom > 0 ? zoom : 1.0f);
    const std::vector<waypoint> &nodes = cm[(size_t)map].waypoints;
    int best = -1;
    double best_distance = 0;
    for (int w = 0; w < (int)nodes.size(); w++) {
        double dx = (double)x - nodes[(size_t)w].x, dy = (double)y - nodes[(size_t)w].y;
        if (std::fabs(dx) > reach || std::fabs(dy) > reach) continue;
        double distance = dx * dx + dy * dy;
        if (best < 0 || distance < best_distance) {
            best = w;
            best_distance = distance;
        }
    }
    return best;
}

// select_state works as follows: 0 is unselected, 1 selected, 2 selected before the band but
// dropped by it, 3 added by it. Mode 0 selects what is inside, 1 adds it and 2 removes it.
void AINODES_partially_set_waypoint_status(int map, int x1, int y1, int x2, int y2, float zoom, int mode)
{
    if (!TILEMAPS_valid_map(map)) return;
    double reach = 8.0 / (zoom > 0 ? zoom : 1.0f);
    double left = std::min(x1, x2) - reach, right = std::max(x1, x2) + reach;
    double top = std::min(y1, y2) - reach, bottom = std::max(y1, y2) + reach;
    for (waypoint &node : cm[(size_t)map].waypoints) {
        bool inside = node.x >= left && node.x <= right && node.y >= top && node.y <= bottom;
        // The selection as it was before the band: 1 and 2 were selected.
        bool was = node.select_state == 1 || node.select_state == 2;
        bool will = mode == 1 ? was || inside : mode == 2 ? was && !inside : inside;
        // For example, in mode 0 a selected waypoint outside the band becomes 2 (drawn grey), and
        // 1 again if the band grows over it.
        node.select_state = was ? (will ? 1 : 2) : (will ? 3 : 0);
    }
}

// Commits a band: dropped waypoints (2) become unselected and added ones (3) selected. Returns the
// selection as find_selection reports it.
int AINODES_lock_waypoint_status(int map)
{
    if (!TILEMAPS_valid_map(map)) return -1;
    for (waypoint &node : cm[(size_t)map].waypoints) {
        if (node.select_state == 2) node.select_state = 0;
        if (node.select_state == 3) node.select_state = 1;
    }
    return find_selection(map);
}

void AINODES_deselect_waypoints(int map)
{
    if (!TILEMAPS_valid_map(map)) return;
    for (waypoint &node : cm[(size_t)map].waypoints) node.select_state = 0;
}

// Records every waypoint's start position. Each frame's dx and dy are then measured from these, so
// a drag never builds up rounding.
void AINODES_get_grabbed_waypoint_co_ords(int map)
{
    if (!TILEMAPS_valid_map(map)) return;
    for (waypoint &node : cm[(size_t)map].waypoints) {
        node.grab_x = node.x;
        node.grab_y = node.y;
    }
}

// The total move is clamped to the range every selected waypoint allows. For example, selected
// waypoints at grab_x 5 and 90 on a map whose right edge is 99 give -5 to 9, so dx 20 becomes 9.
void AINODES_position_selected_waypoints(int map, int dx, int dy)
{
    if (!TILEMAPS_valid_map(map)) return;
    std::vector<waypoint> &nodes = cm[(size_t)map].waypoints;
    // The move is cut short so that no selected waypoint leaves the map; the
    // selection keeps its shape.
    int64_t low_x = INT64_MIN, high_x = INT64_MAX, low_y = INT64_MIN, high_y = INT64_MAX;
    int64_t right = map_right(map), bottom = map_bottom(map);
    bool any = false;
    for (const waypoint &node : nodes) {
        if (node.select_state != 1) continue;
        any = true;
        low_x = std::max(low_x, -(int64_t)node.grab_x);
        high_x = std::min(high_x, right - node.grab_x);
        low_y = std::max(low_y, -(int64_t)node.grab_y);
        high_y = std::min(high_y, bottom - node.grab_y);
    }
    if (!any) return;
    // The min and max keep clamp's bounds in order even when a waypoint already lies off the map
    // and the limits cross.
    int64_t mx = std::clamp<int64_t>(dx, std::min(low_x, high_x), std::max(low_x, high_x));
    int64_t my = std::clamp<int64_t>(dy, std::min(low_y, high_y), std::max(low_y, high_y));
    for (waypoint &node : nodes) {
        if (node.select_state != 1) continue;
        node.x = (int32_t)(node.grab_x + mx);
        node.y = (int32_t)(node.grab_y + my);
    }
}

// Layout: the next uid and the count, then per waypoint six ints, the two names, a connection
// count and uid/value pairs. Selection, grab positions and connection_index are not stored. A
// missing connection value is written as 0.
std::vector<uint8_t> AINODES_snapshot(int map)
{
    std::vector<uint8_t> bytes;
    if (!TILEMAPS_valid_map(map)) return bytes;
    const tilemap_record &m = cm[(size_t)map];
    EDIT_put_bytes(bytes, m.next_waypoint_uid);
    EDIT_put_bytes(bytes, (int32_t)m.waypoints.size());
    for (const waypoint &node : m.waypoints) {
        for (int32_t v : {node.x, node.y, node.uid, node.type, node.location, node.family}) EDIT_put_bytes(bytes, v);
        EDIT_put_bytes(bytes, node.type_name);
        EDIT_put_bytes(bytes, node.location_name);
        EDIT_put_bytes(bytes, (int32_t)node.connection_uid.size());
        for (size_t c = 0; c < node.connection_uid.size(); c++) {
            EDIT_put_bytes(bytes, node.connection_uid[c]);
            EDIT_put_bytes(bytes, c < node.connection_value.size() ? node.connection_value[c] : 0);
        }
    }
    return bytes;
}

void AINODES_restore_snapshot(int map, const std::vector<uint8_t> &bytes)
{
    if (!TILEMAPS_valid_map(map)) return;
    size_t at = 0;
    int32_t next_uid = 0, count = 0;
    // The record is parsed into a temporary first. A short record or a negative count returns
    // before the map is touched.
    if (!EDIT_take_bytes(bytes, at, next_uid) || !EDIT_take_bytes(bytes, at, count) || count < 0) return;
    std::vector<waypoint> nodes((size_t)count);
    for (waypoint &node : nodes) {
        int32_t connections = 0;
        if (!EDIT_take_bytes(bytes, at, node.x) || !EDIT_take_bytes(bytes, at, node.y) ||
            !EDIT_take_bytes(bytes, at, node.uid) || !EDIT_take_bytes(bytes, at, node.type) ||
            !EDIT_take_bytes(bytes, at, node.location) || !EDIT_take_bytes(bytes, at, node.family) ||
            !EDIT_take_bytes(bytes, at, node.type_name) || !EDIT_take_bytes(bytes, at, node.location_name) ||
            !EDIT_take_bytes(bytes, at, connections) || connections < 0)
            return;
        node.connection_uid.resize((size_t)connections);
        node.connection_value.resize((size_t)connections);
        for (int32_t c = 0; c < connections; c++) {
            if (!EDIT_take_bytes(bytes, at, node.connection_uid[(size_t)c]) ||
                !EDIT_take_bytes(bytes, at, node.connection_value[(size_t)c]))
                return;
        }
    }
    tilemap_record &m = cm[(size_t)map];
    m.next_waypoint_uid = next_uid;
    m.waypoints = std::move(nodes);
    // connection_index is not stored, so it is rebuilt from the uids.
    AINODES_relink_all_waypoint_connections(map);
    // Indexes may no longer match the restored waypoints, so the selection, a drag and an open
    // gesture are all dropped.
    state.selected = -1;
    state.grabbed = -1;
    state.gesture = false;
    if (state.state == AINODES_STATE_BAND) state.state = AINODES_STATE_SELECT;
}

void AINODES_draw_waypoints(int map, int view_x, int view_y, int view_width, int view_height, float zoom)
{
    if (!TILEMAPS_valid_map(map)) return;
    // screen_x and screen_y read only the map, view and zoom, so only those fields are set.
    EDIT_mode_call call;
    call.map = map;
    call.view_x = view_x;
    call.view_y = view_y;
    call.zoom = zoom;
    const std::vector<waypoint> &nodes = cm[(size_t)map].waypoints;
    for (size_t w = 0; w < nodes.size(); w++) {
        const waypoint &node = nodes[w];
        for (int32_t other : node.connection_index) {
            // Each two-way connection once.
            if (other <= (int)w || other >= (int)nodes.size()) continue;
            OUTPUT_line(screen_x(call, node.x), screen_y(call, node.y), screen_x(call, nodes[(size_t)other].x),
                        screen_y(call, nodes[(size_t)other].y), 0, 255, 0);
        }
    }
    for (const waypoint &node : nodes) {
        int sx = screen_x(call, node.x), sy = screen_y(call, node.y);
        // Off-screen waypoints are skipped, though their connection lines are drawn above
        // regardless.
        if (sx < -64 || sy < -64 || sx > view_width + 8 || sy > view_height + 8) continue;
        int r = 0, g = 255, b = 0;
        // White means selected, yellow added by a band, grey to be dropped by a band, and green
        // otherwise.
        if (node.select_state == 1) r = 255, g = 255, b = 255;
        else if (node.select_state == 3) r = 255, g = 255, b = 0;
        else if (node.select_state == 2) r = 128, g = 128, b = 128;
        OUTPUT_centred_square(sx, sy, 8, r, g, b);
        OUTPUT_circle(sx, sy, 6, r, g, b);
        if (strcmp(node.type_name, "UNSET") != 0) {
            // A type its list no longer resolves (type < 0) is labelled in red.
            bool lost = node.type < 0;
            OUTPUT_truncated_text(12, sx + 10, sy - 12, node.type_name, 255, lost ? 0 : 255, lost ? 0 : 255);
        }
        if (node.select_state != 1) continue;
        EDIT_draw_position_handles(sx, sy, node.x, node.y);
    }
}

// Handles the mode's messages and, on other messages, draws the waypoints and handles input. It
// returns 1 on frames the picker handles and 0 otherwise.
int AINODES_edit_ai_nodes(int message, const EDIT_mode_call &call)
{
    switch (message) {
    case EDIT_MESSAGE_INITIALISE: state = waypoint_state{}; return 0;
    case EDIT_MESSAGE_ENTER:
        if (TILEMAPS_valid_map(call.map)) state.selected = find_selection(call.map);
        return 0;
    case EDIT_MESSAGE_LEAVE:
    case EDIT_MESSAGE_CLOSE: end_gestures(call.map); return 0;
    default: break;
    }
    if (!TILEMAPS_valid_map(call.map)) return 0;
    // A stale index, for example after waypoints were deleted or restored, is replaced by the
    // current selection.
    if (state.selected >= 0 && !valid_node(call.map, state.selected)) state.selected = find_selection(call.map);
    AINODES_draw_waypoints(call.map, call.view_x, call.view_y, call.view_width, call.view_height, call.zoom);

    if (state.picker != NO_PICKER) {
        if (CONTROL_key_hit(CONTROL_KEY_ESCAPE) || CONTROL_mouse_hit(MOUSE_RIGHT)) {
            EDIT_gpl_list_menu_reset();
            state.picker = NO_PICKER;
            EDIT_status("WAYPOINT UNCHANGED");
            return 1;
        }
        if (EDIT_gpl_list_menu(80, 48, state.picker_list, state.picker_word, true) == 0) {
            apply_picker_choice(call.map);
            state.picker = NO_PICKER;
            CONTROL_lock_mouse_button(MOUSE_LEFT);
        }
        return 1;
    }
    if (call.dialogues_shown) draw_panel(call);
    // During a drag or band the view keeps the mouse even over the panel, so the release still
    // ends the gesture.
    bool busy = state.grabbed >= 0 || state.state == AINODES_STATE_BAND;
    if (call.mouse_x < call.view_width || busy) {
        view_mouse(call);
    } else if (CONTROL_mouse_hit(MOUSE_LEFT) && call.dialogues_shown) {
        panel_click(call, call.mouse_x, call.mouse_y);
    }
    // The delete keys are ignored mid-gesture, so waypoints held by a drag or band are never
    // removed under it.
    if ((CONTROL_key_hit(CONTROL_KEY_DELETE) || CONTROL_key_hit(CONTROL_KEY_PAD_DELETE)) && !busy)
        delete_selected(call.map);
    return 0;
}
