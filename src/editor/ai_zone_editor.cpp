// Mode 4 of the tilemap editor: the AI zones of one layer. The view shows
// the layer as walls (red) and open space covered by zones in their group
// colours; gates are drawn on cell corners along a row or a column, remote
// connections are made in three steps (press on the start cell, let go
// towards the connective direction, click the end cell). Every change is
// one undo step and the zones and leak flags are rebuilt after it.
#include "editor/ai_zone_editor.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "editor/editor.h"
#include "editor/editor_icons.h"
#include "editor/modes.h"
#include "editor/snapshot_bytes.h"
#include "editor/tilemap_draw.h"
#include "editor/undo.h"
#include "geometry/math_stuff.h"
#include "input/control.h"
#include "presentation/output.h"
#include "world/ai_zones.h"
#include "world/tilemaps.h"

namespace {
// Button indices passed to CONTROL_mouse_hit, CONTROL_mouse_down and CONTROL_lock_mouse_button.
constexpr int MOUSE_LEFT = 0, MOUSE_RIGHT = 1;
constexpr int PANEL_X = EDIT_SCREEN_WIDTH - EDIT_PANEL_WIDTH;
// Screen rows of the panel. draw_panel and panel_click both read these, so a box is drawn where it
// is clicked.
constexpr int MODE_ICON_Y = 32, WRAP_H_Y = 96, WRAP_V_Y = 128, LAYER_Y = 168, REBUILD_Y = 300;
constexpr int BOX_WIDTH = 224, WRAP_BOX_HEIGHT = 24;
// A mode's icon sits at PANEL_X + 16 + mode * 40 in both the drawing and the click test, so these
// values also fix the icons' order.
constexpr int MODE_GATES = 0, MODE_REMOTES = 1;
// Route tables past this size are reported as too large to use.
constexpr int64_t HUGE_ESTIMATE_BYTES = (int64_t)256 << 20;
// Side, in cells, of the squares that index_zones sorts zones into for drawing.
constexpr int BUCKET_CELLS = 64;

// The editor's whole state, one copy for the mode. EDIT_MESSAGE_INITIALISE resets it to these
// defaults.
struct ai_zone_state {
    int mode = MODE_GATES;
    bool wrap_horizontal = false, wrap_vertical = false;
    // The gate being drawn: its first corner, in cell-corner co-ordinates.
    bool drawing_gate = false;
    int gate_x = 0, gate_y = 0;
    // The remote connection being made.
    int remote = -1, remote_stage = 0, remote_x = 0, remote_y = 0;
    // Which zones are shown: built for this map, layer and wraps, and not
    // out of date since.
    bool stale = true;
    int built_map = -1, built_layer = -1;
    bool built_wrap_horizontal = false, built_wrap_vertical = false;
    bool rebuild_requested = false; // a rebuild runs next frame (its message is on screen first)
    bool announced_large = false;
    // Starting at -1, the counts differ from any real history, so the first keep_zones_current
    // call records them.
    int undo_steps = -1, redo_steps = -1; // the history as the zones last saw it
    int64_t memory_estimate = 0;
    int groups = 0;
    double last_rebuild_ms = 0;
    // Zones by 64 x 64-cell square of the built map, for drawing.
    int bucket_columns = 0, bucket_rows = 0;
    std::vector<std::vector<int32_t>> buckets;
    // Set by begin_change with the snapshot taken before a change. finish_change, cancel_remote
    // and a restore consume it.
    bool gesture = false;
    std::vector<uint8_t> gesture_before;
};
ai_zone_state state;

// Division rounding toward negative infinity for a positive b, where C++ rounds toward zero. With
// b = 16: -1 gives -((1 + 15) / 16) = -1, -16 gives -1, and -17 gives -((17 + 15) / 16) = -2.
// Pixels left of or above the map thus fall in cell -1, not cell 0.
int floor_div(int64_t a, int64_t b) { return (int)(a >= 0 ? a / b : -((-a + b - 1) / b)); }

// Turns the mouse's view position into a map pixel: the screen offset undone by the zoom, plus the
// view origin (in cells) times the cell size. Example: cell 16, zoom 2, mouse_x 40, view_x 3 gives
// 20 + 48 = 68.
void mouse_pixel(const EDIT_mode_call &call, int &x, int &y)
{
    int cell = EDIT_cell_size(call.map);
    x = (int)std::floor((float)call.mouse_x / call.zoom) + call.view_x * cell;
    y = (int)std::floor((float)call.mouse_y / call.zoom) + call.view_y * cell;
}

// The cell under a map pixel, kept inside the map.
void clamped_cell(int map, int px, int py, int &cx, int &cy)
{
    const tilemap_record &m = cm[(size_t)map];
    int cell = EDIT_cell_size(map);
    // The upper bound never drops below 0, so std::clamp keeps lo <= hi on a map of zero width or
    // height. Example: px -5 is cell -1, clamped to 0.
    cx = std::clamp(floor_div(px, cell), 0, std::max(m.width - 1, 0));
    cy = std::clamp(floor_div(py, cell), 0, std::max(m.height - 1, 0));
}

// The cell corner nearest a map pixel, kept on the map.
void clamped_corner(int map, int px, int py, int &bx, int &by)
{
    const tilemap_record &m = cm[(size_t)map];
    int cell = EDIT_cell_size(map);
    // Adding half a cell rounds to the nearest corner, and corners run from 0 to width inclusive.
    // Example with cell 16: px 23 gives 31 / 16 = 1, px 25 gives 33 / 16 = 2.
    bx = std::clamp(floor_div((int64_t)px + cell / 2, cell), 0, std::max(m.width, 0));
    by = std::clamp(floor_div((int64_t)py + cell / 2, cell), 0, std::max(m.height, 0));
}

// Widened to 64 bits before multiplying, so a large map's cell count does not overflow int.
int64_t layer_cells(int map) { return (int64_t)cm[(size_t)map].width * cm[(size_t)map].height; }

// Lists each zone in every square it covers. The square counts round up: a width of 130 cells
// gives 3 columns. Example: a zone at x 60, width 10, spans cells 60..69, squares 0 and 1, and is
// listed in both.
void index_zones(int map)
{
    const tilemap_record &m = cm[(size_t)map];
    state.bucket_columns = (std::max(m.width, 0) + BUCKET_CELLS - 1) / BUCKET_CELLS;
    state.bucket_rows = (std::max(m.height, 0) + BUCKET_CELLS - 1) / BUCKET_CELLS;
    state.buckets.assign((size_t)state.bucket_columns * (size_t)state.bucket_rows, {});
    for (size_t z = 0; z < m.ai_zones.size(); z++) {
        const ai_zone &zone = m.ai_zones[z];
        // Clamping keeps each square index inside the grid, even for a zone reaching past the
        // map's edge.
        int bx1 = std::clamp(zone.x / BUCKET_CELLS, 0, std::max(state.bucket_columns - 1, 0));
        int by1 = std::clamp(zone.y / BUCKET_CELLS, 0, std::max(state.bucket_rows - 1, 0));
        int bx2 = std::clamp((zone.x + zone.width - 1) / BUCKET_CELLS, 0, std::max(state.bucket_columns - 1, 0));
        int by2 = std::clamp((zone.y + zone.height - 1) / BUCKET_CELLS, 0, std::max(state.bucket_rows - 1, 0));
        for (int by = by1; by <= by2; by++) {
            for (int bx = bx1; bx <= bx2; bx++) state.buckets[(size_t)(bx + by * state.bucket_columns)].push_back((int32_t)z);
        }
    }
}

// The steps run in this order: the gate checks and the memory estimate read the zones just
// created, and the index is made from them. It then records what it built, which
// keep_zones_current compares against, and clears any pending request.
void rebuild(int map, int layer)
{
    auto started = std::chrono::steady_clock::now();
    AIZONES_create_all_ai_zones(map, layer, state.wrap_horizontal, state.wrap_vertical);
    AIZONES_check_for_leaked_gates_and_double_neighbours(map);
    state.memory_estimate = AIZONES_calculate_probable_memory_usage(map);
    int top = -1;
    // The group count is the highest group number plus one. With no zones, top stays -1 and the
    // count is 0.
    for (const ai_zone &zone : cm[(size_t)map].ai_zones) top = std::max(top, zone.group);
    state.groups = top + 1;
    index_zones(map);
    state.stale = false;
    state.rebuild_requested = false;
    state.built_map = map;
    state.built_layer = layer;
    state.built_wrap_horizontal = state.wrap_horizontal;
    state.built_wrap_vertical = state.wrap_vertical;
    state.last_rebuild_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

// After a rebuild the status line warns of route tables too large to use,
// or (for a rebuild the designer asked for) says how long it took.
void announce_rebuild(bool requested)
{
    // The shift by 20 turns bytes into whole megabytes for the message.
    if (state.memory_estimate > HUGE_ESTIMATE_BYTES) {
        EDIT_status("AI ZONE ROUTE TABLES WOULD NEED %lld MB: SPLIT THE SPACE WITH GATES",
                    (long long)(state.memory_estimate >> 20));
    } else if (requested) {
        EDIT_status("AI ZONES REBUILT IN %.0f MS", state.last_rebuild_ms);
    }
}

// Rebuilds when the zones shown are out of date: at once on a layer small
// enough, on request (with a message on screen first) on a larger one.
void keep_zones_current(int map, int layer)
{
    // The zones shown belong to the map, layer and wraps last built. A change of any of them makes
    // them out of date.
    if (state.built_map != map || state.built_layer != layer || state.built_wrap_horizontal != state.wrap_horizontal ||
        state.built_wrap_vertical != state.wrap_vertical)
        state.stale = true;
    // An undo or redo of anything (a tile painted in another mode too) may
    // have changed the walls or the gates.
    if (EDIT_UNDO_undo_steps() != state.undo_steps || EDIT_UNDO_redo_steps() != state.redo_steps) {
        // The counts are recorded so the same history is not taken as a new change next frame.
        // announced_large is cleared so a large layer's message shows again.
        state.undo_steps = EDIT_UNDO_undo_steps();
        state.redo_steps = EDIT_UNDO_redo_steps();
        state.stale = true;
        state.announced_large = false;
    }
    // A requested rebuild runs whatever the layer's size and even when nothing is stale.
    // request_rebuild set the flag on an earlier frame, so its message was drawn before this slow
    // step.
    if (state.rebuild_requested) {
        rebuild(map, layer);
        announce_rebuild(true);
        return;
    }
    if (!state.stale) return;
    // Layers of up to AIZONES_AUTO_REBUILD_CELLS cells rebuild as soon as they are stale, with no
    // message unless the route tables are too large.
    if (layer_cells(map) <= AIZONES_AUTO_REBUILD_CELLS) {
        rebuild(map, layer);
        announce_rebuild(false);
        return;
    }
    // On a large layer the message is given once per change, not every frame.
    if (!state.announced_large) {
        EDIT_status("LARGE LAYER (%d x %d): AI ZONES ARE REBUILT WHEN YOU CLICK REBUILD ZONES", cm[(size_t)map].width,
                    cm[(size_t)map].height);
        state.announced_large = true;
    }
}

// The rebuild itself waits for the next frame's keep_zones_current, so this status is on screen
// while it runs.
void request_rebuild()
{
    state.rebuild_requested = true;
    EDIT_status("REBUILDING AI ZONES...");
}

// A change of the map's gates or remotes: begin_change before it and
// finish_change after make it one undo step when anything changed.
void begin_change(int map)
{
    // The before-image of the gates and remotes, compared in finish_change.
    state.gesture_before = AIZONES_snapshot(map);
    state.gesture = true;
}

// Makes no undo step when no begin_change is pending, or when the snapshot is unchanged (a failed
// create, for one). In that case the zones are not marked stale either. Otherwise both images move
// into one undo record that restores through AIZONES_restore_snapshot.
void finish_change(int map, const char *label)
{
    if (!state.gesture) return;
    state.gesture = false;
    std::vector<uint8_t> after = AIZONES_snapshot(map);
    if (after == state.gesture_before) return;
    EDIT_UNDO_begin(label);
    EDIT_UNDO_record(map, AIZONES_restore_snapshot, std::move(state.gesture_before), std::move(after));
    EDIT_UNDO_end();
    // Clearing leaves the moved-from vector empty, a known state.
    state.gesture_before.clear();
    state.stale = true;
    state.announced_large = false;
}

// Drops a remote connection that was not finished, leaving the map as it was.
void cancel_remote(int map)
{
    // The stage-0 snapshot is taken before AIZONES_create_remote_connection, so restoring it takes
    // the half-made connection off without an undo step. The snapshot is moved out and the flag
    // cleared first, because AIZONES_restore_snapshot resets the gesture fields itself. The
    // restore also marks the zones stale.
    if (state.remote_stage == 0) return;
    state.remote_stage = 0;
    state.remote = -1;
    if (state.gesture && TILEMAPS_valid_map(map)) {
        std::vector<uint8_t> before = std::move(state.gesture_before);
        state.gesture = false;
        AIZONES_restore_snapshot(map, before);
    }
    state.gesture = false;
}

// The on-screen size of one cell at the current zoom.
float cell_pixels(const EDIT_mode_call &call) { return (float)EDIT_cell_size(call.map) * call.zoom; }

// Corner n is the top-left of cell n, so the cell's screen position serves for the corner.
int corner_screen_x(const EDIT_mode_call &call, int bx) { return (int)EDIT_cell_screen_x(call.map, bx, call.view_x, call.zoom); }
int corner_screen_y(const EDIT_mode_call &call, int by) { return (int)EDIT_cell_screen_y(call.map, by, call.view_y, call.zoom); }

// A bar of a few pixels along a gate from corner to corner.
void draw_gate_bar(const EDIT_mode_call &call, int x1, int y1, int x2, int y2, int r, int g, int b)
{
    int sx1 = corner_screen_x(call, std::min(x1, x2)), sy1 = corner_screen_y(call, std::min(y1, y2));
    int sx2 = corner_screen_x(call, std::max(x1, x2)), sy2 = corner_screen_y(call, std::max(y1, y2));
    // A drag along neither a row nor a column is previewed as a thin red line, as gate_gesture
    // refuses it on release.
    if (x1 != x2 && y1 != y2) {
        OUTPUT_line(sx1, sy1, sx2, sy2, 255, 0, 0);
        return;
    }
    // The bar is widened by a pixel on each side, so a gate along a row or column stays visible at
    // any zoom.
    OUTPUT_filled_rectangle(sx1 - 1, sy1 - 1, sx2 + 1, sy2 + 1, r, g, b);
}

// Runs once a frame over a drag. A right click deletes the nearest gate. A left press records the
// first corner. While the button is held a preview bar is drawn. On release a gate is made between
// the two corners, given with the smaller co-ordinates first.
void gate_gesture(const EDIT_mode_call &call, int px, int py)
{
    int bx, by;
    clamped_corner(call.map, px, py, bx, by);
    if (!state.drawing_gate) {
        if (CONTROL_mouse_hit(MOUSE_RIGHT)) {
            int gate = AIZONES_find_nearest_gate(call.map, EDIT_cell_size(call.map), px, py);
            // A negative result means no gate was found, and nothing changes.
            if (gate < 0) return;
            begin_change(call.map);
            AIZONES_delete_particular_gate(call.map, gate);
            EDIT_status("GATE %d DELETED", gate);
            finish_change(call.map, "DELETE GATE");
            return;
        }
        if (!CONTROL_mouse_hit(MOUSE_LEFT)) return;
        state.drawing_gate = true;
        state.gate_x = bx;
        state.gate_y = by;
    }
    // Reached on the press frame too, so the preview starts at once.
    if (CONTROL_mouse_down(MOUSE_LEFT)) {
        draw_gate_bar(call, state.gate_x, state.gate_y, bx, by, 255, 255, 0);
        return;
    }
    // Any release ends the drag, whether or not a gate is made.
    state.drawing_gate = false;
    // A click with no drag (the same corner) makes nothing.
    if (bx == state.gate_x && by == state.gate_y) return;
    if (bx != state.gate_x && by != state.gate_y) {
        EDIT_status("A GATE RUNS ALONG ONE ROW OR ONE COLUMN: NOT MADE");
        return;
    }
    begin_change(call.map);
    // A failed create prints no message. finish_change then finds the snapshot unchanged and
    // records no undo step.
    int gate = AIZONES_create_gate(call.map, std::min(state.gate_x, bx), std::min(state.gate_y, by),
                                   std::max(state.gate_x, bx), std::max(state.gate_y, by));
    if (gate >= 0) EDIT_status("GATE %d MADE FROM %d,%d TO %d,%d", gate, state.gate_x, state.gate_y, bx, by);
    finish_change(call.map, "NEW GATE");
}

// A three-stage gesture. At stage 0, a left click creates the connection at the cell. At stage 1,
// while the button is held, an arrow follows the mouse, and the release sets the direction. At
// stage 2, a click sets the end cell. A right click drops an unfinished connection, or else
// deletes the nearest one.
void remote_gesture(const EDIT_mode_call &call, int px, int py)
{
    tilemap_record &m = cm[(size_t)call.map];
    int cx, cy;
    clamped_cell(call.map, px, py, cx, cy);
    int cell = EDIT_cell_size(call.map);
    if (CONTROL_mouse_hit(MOUSE_RIGHT)) {
        if (state.remote_stage != 0) {
            cancel_remote(call.map);
            EDIT_status("REMOTE CONNECTION DROPPED");
            return;
        }
        int remote = AIZONES_find_nearest_remote(call.map, cell, px, py);
        if (remote < 0) return;
        begin_change(call.map);
        AIZONES_delete_particular_remote_connection(call.map, remote);
        EDIT_status("REMOTE CONNECTION %d DELETED", remote);
        finish_change(call.map, "DELETE REMOTE CONNECTION");
        return;
    }
    // A map with no cells has nowhere to start or end a connection.
    if (m.width <= 0 || m.height <= 0) return;
    switch (state.remote_stage) {
    case 0:
        if (!CONTROL_mouse_hit(MOUSE_LEFT)) return;
        // The snapshot taken here spans all three stages, so the finished connection is one undo
        // step, and cancel_remote can return to it.
        begin_change(call.map);
        state.remote = AIZONES_create_remote_connection(call.map, cx, cy);
        // When creation fails, the snapshot is dropped and the stage stays 0.
        if (state.remote < 0) {
            state.gesture = false;
            return;
        }
        state.remote_stage = 1;
        state.remote_x = cx;
        state.remote_y = cy;
        return;
    case 1: {
        // The start cell's centre on screen, where the preview arrow starts.
        int sx = (int)EDIT_cell_screen_x(call.map, state.remote_x, call.view_x, call.zoom) + (int)(cell_pixels(call) / 2);
        int sy = (int)EDIT_cell_screen_y(call.map, state.remote_y, call.view_y, call.zoom) + (int)(cell_pixels(call) / 2);
        if (CONTROL_mouse_down(MOUSE_LEFT)) {
            OUTPUT_draw_arrow(sx, sy, call.mouse_x, call.mouse_y, 0, 255, 255, false);
            return;
        }
        // The direction runs from the start cell's centre to the release point, both in map
        // pixels. The mask keeps the index into names within 0..3, in the order UP, RIGHT, DOWN,
        // LEFT.
        int direction = MATH_get_up_right_down_left(state.remote_x * cell + cell / 2, state.remote_y * cell + cell / 2,
                                                    px, py);
        // The index is checked against the list again, since the remotes may have changed between
        // frames.
        if (state.remote >= 0 && state.remote < (int)m.remotes.size()) m.remotes[(size_t)state.remote].direction = direction;
        static const char *const names[4] = {"UP", "RIGHT", "DOWN", "LEFT"};
        EDIT_status("LEAVING %s: NOW CLICK THE CELL IT LEADS TO", names[direction & 3]);
        state.remote_stage = 2;
        return;
    }
    // Stage 2. finish_change compares the map with the stage-0 snapshot, so the whole new
    // connection becomes one undo step.
    default:
        if (!CONTROL_mouse_hit(MOUSE_LEFT)) return;
        if (state.remote >= 0 && state.remote < (int)m.remotes.size()) {
            m.remotes[(size_t)state.remote].end_x = cx;
            m.remotes[(size_t)state.remote].end_y = cy;
            EDIT_status("REMOTE CONNECTION %d: %d,%d TO %d,%d", state.remote, state.remote_x, state.remote_y, cx, cy);
        }
        state.remote_stage = 0;
        state.remote = -1;
        finish_change(call.map, "NEW REMOTE CONNECTION");
        CONTROL_lock_mouse_button(MOUSE_LEFT);
        return;
    }
}

// Outlines the cell under the mouse. The cell is not clamped, so a mouse off the map shows no
// outline.
void draw_mouse_cell(const EDIT_mode_call &call, int px, int py)
{
    const tilemap_record &m = cm[(size_t)call.map];
    int cell = EDIT_cell_size(call.map);
    int cx = floor_div(px, cell), cy = floor_div(py, cell);
    if (cx < 0 || cy < 0 || cx >= m.width || cy >= m.height) return;
    int sx = (int)EDIT_cell_screen_x(call.map, cx, call.view_x, call.zoom);
    int sy = (int)EDIT_cell_screen_y(call.map, cy, call.view_y, call.zoom);
    // At least one pixel wide, so the outline shows even when cells shrink below a pixel.
    int size = std::max((int)cell_pixels(call), 1);
    OUTPUT_rectangle(sx, sy, sx + size - 1, sy + size - 1, 255, 255, 0);
}

// The right and bottom edges are exclusive, so boxes stacked without a gap do not both take a
// click.
bool over_box(int mx, int my, int x, int y, int height) { return mx >= x && mx < x + BOX_WIDTH && my >= y && my < y + height; }

void draw_panel(const EDIT_mode_call &call)
{
    const tilemap_record &m = cm[(size_t)call.map];
    OUTPUT_filled_rectangle(PANEL_X, 0, EDIT_SCREEN_WIDTH - 1, EDIT_SCREEN_HEIGHT - 1, 0, 0, 0);
    OUTPUT_vline(PANEL_X, 0, EDIT_SCREEN_HEIGHT - 1, 255, 255, 255);
    OUTPUT_centred_text(PANEL_X + 128, 8, "AI ZONE EDITOR", 255, 255, 255);
    EDIT_draw_icon(EDIT_ICON_AI_GATE, PANEL_X + 16, MODE_ICON_Y);
    EDIT_draw_icon(EDIT_ICON_AI_REMOTE, PANEL_X + 56, MODE_ICON_Y);
    // The same position formula as panel_click, so the highlight frames the chosen icon.
    int chosen = PANEL_X + 16 + state.mode * 40;
    OUTPUT_rectangle(chosen - 2, MODE_ICON_Y - 2, chosen + 33, MODE_ICON_Y + 33, 255, 255, 0);
    OUTPUT_text(PANEL_X + 96, MODE_ICON_Y + 4, state.mode == MODE_GATES ? "GATES" : "REMOTE", 255, 255, 0, 10000);
    OUTPUT_text(PANEL_X + 96, MODE_ICON_Y + 16, state.mode == MODE_GATES ? "" : "CONNECTIONS", 255, 255, 0, 10000);
    char text[96];
    snprintf(text, sizeof text, "WRAP HORIZONTALLY: %s", state.wrap_horizontal ? "ON" : "OFF");
    TILEMAPS_dialogue_box(PANEL_X + 16, WRAP_H_Y, BOX_WIDTH, WRAP_BOX_HEIGHT, text, 255, 255, 255);
    snprintf(text, sizeof text, "WRAP VERTICALLY: %s", state.wrap_vertical ? "ON" : "OFF");
    TILEMAPS_dialogue_box(PANEL_X + 16, WRAP_V_Y, BOX_WIDTH, WRAP_BOX_HEIGHT, text, 255, 255, 255);
    EDIT_draw_icon(EDIT_ICON_NUDGE_MINUS, PANEL_X + 16, LAYER_Y);
    EDIT_draw_icon(EDIT_ICON_NUDGE_PLUS, PANEL_X + 208, LAYER_Y);
    // The layer shown is clamped the same way AIZONES_edit_ai_zones clamps the layer it builds.
    snprintf(text, sizeof text, "LAYER = %d", std::clamp(call.layer, 0, std::max(m.layers - 1, 0)));
    OUTPUT_centred_text(PANEL_X + 128, LAYER_Y + 12, text, 255, 255, 255);
    snprintf(text, sizeof text, "MEMORY USAGE = %5lldK", (long long)(state.memory_estimate / 1024));
    bool huge = state.memory_estimate > HUGE_ESTIMATE_BYTES;
    OUTPUT_text(PANEL_X + 16, 216, text, 255, huge ? 0 : 255, huge ? 0 : 255, 10000);
    snprintf(text, sizeof text, "%d ZONES IN %d GROUPS", (int)m.ai_zones.size(), state.groups);
    OUTPUT_text(PANEL_X + 16, 232, text, 255, 255, 255, 10000);
    int leaked = 0, doubled = 0, uneven = 0;
    // Each flag is added by its value, giving the number of gates with that flag.
    for (const ai_gate &gate : m.gates) leaked += gate.leaked, doubled += gate.double_neighbour, uneven += gate.uneven;
    snprintf(text, sizeof text, "%d GATES  %d REMOTES", (int)m.gates.size(), (int)m.remotes.size());
    OUTPUT_text(PANEL_X + 16, 248, text, 255, 255, 255, 10000);
    snprintf(text, sizeof text, "LEAKED %d  DOUBLE %d  UNEVEN %d", leaked, doubled, uneven);
    bool flagged = leaked + doubled + uneven > 0;
    OUTPUT_text(PANEL_X + 16, 264, text, 255, flagged ? 0 : 255, 255, 10000); // magenta while any gate is flagged
    // The box's blue is 0 while the zones are stale, so it shows yellow.
    TILEMAPS_dialogue_box(PANEL_X + 16, REBUILD_Y, BOX_WIDTH, 32, "REBUILD ZONES", 255, 255, state.stale ? 0 : 255);
    if (state.stale) OUTPUT_text(PANEL_X + 16, REBUILD_Y + 40, "ZONES SHOWN ARE OUT OF DATE", 255, 255, 0, 10000);
    if (huge) OUTPUT_text(PANEL_X + 16, REBUILD_Y + 56, "ROUTE TABLES TOO LARGE TO USE", 255, 0, 0, 10000);
    OUTPUT_text(PANEL_X + 16, 384, "LMB DRAG ON CORNERS: GATE", 128, 128, 255, 10000);
    OUTPUT_text(PANEL_X + 16, 396, "RMB: DELETE THE NEAREST", 128, 128, 255, 10000);
    snprintf(text, sizeof text, "UNDO %d   REDO %d", EDIT_UNDO_undo_steps(), EDIT_UNDO_redo_steps());
    OUTPUT_text(PANEL_X + 16, 416, text, 128, 128, 255, 10000);
    OUTPUT_text(PANEL_X + 16, 440, "F1 HELP  CTRL+Z UNDO  CTRL+S SAVE", 128, 128, 255, 10000);
}

// Each row is tested on its own. A click on the other mode's icon first drops any unfinished
// remote connection, restoring the map. A wrap toggle takes effect through keep_zones_current,
// which sees the built wraps differ.
void panel_click(const EDIT_mode_call &call, int mx, int my)
{
    const tilemap_record &m = cm[(size_t)call.map];
    for (int mode = MODE_GATES; mode <= MODE_REMOTES; mode++) {
        if (!EDIT_over_icon(mx, my, PANEL_X + 16 + mode * 40, MODE_ICON_Y) || mode == state.mode) continue;
        cancel_remote(call.map);
        state.mode = mode;
        EDIT_status(mode == MODE_GATES ? "DRAWING GATES" : "MAKING REMOTE CONNECTIONS");
    }
    if (over_box(mx, my, PANEL_X + 16, WRAP_H_Y, WRAP_BOX_HEIGHT)) {
        state.wrap_horizontal = !state.wrap_horizontal;
        EDIT_status("WRAP HORIZONTALLY: %s", state.wrap_horizontal ? "ON" : "OFF");
    }
    if (over_box(mx, my, PANEL_X + 16, WRAP_V_Y, WRAP_BOX_HEIGHT)) {
        state.wrap_vertical = !state.wrap_vertical;
        EDIT_status("WRAP VERTICALLY: %s", state.wrap_vertical ? "ON" : "OFF");
    }
    int step = EDIT_over_icon(mx, my, PANEL_X + 16, LAYER_Y) ? -1 : EDIT_over_icon(mx, my, PANEL_X + 208, LAYER_Y) ? 1 : 0;
    if (step != 0) {
        // The layer is the frame's editing layer: the other modes follow it too.
        edit_frame.layer = std::clamp(call.layer + step, 0, std::max(m.layers - 1, 0));
        EDIT_status("EDITING LAYER : %i", edit_frame.layer);
    }
    // The rebuild happens on the next frame, after its message is drawn.
    if (over_box(mx, my, PANEL_X + 16, REBUILD_Y, 32)) request_rebuild();
}

// On leaving or closing the mode, a gate drag is dropped and an unfinished remote connection is
// undone, so neither carries into another mode.
void end_gestures(int map)
{
    state.drawing_gate = false;
    cancel_remote(map);
    state.gesture = false;
}
} // namespace

int AIZONES_editor_mode() { return state.mode; }
bool AIZONES_editor_zones_stale() { return state.stale; }
int AIZONES_editor_remote_stage() { return state.remote_stage; }

// Layout: an int32 gate count, four int32 corners per gate, an int32 remote count, then each
// connection whole. Other gate fields, such as the flags, are not kept: restored gates take their
// defaults until the next rebuild. An invalid map gives an empty vector.
std::vector<uint8_t> AIZONES_snapshot(int map)
{
    std::vector<uint8_t> bytes;
    if (!TILEMAPS_valid_map(map)) return bytes;
    const tilemap_record &m = cm[(size_t)map];
    EDIT_put_bytes(bytes, (int32_t)m.gates.size());
    for (const ai_gate &gate : m.gates) {
        for (int32_t v : {gate.start_x, gate.start_y, gate.end_x, gate.end_y}) EDIT_put_bytes(bytes, v);
    }
    EDIT_put_bytes(bytes, (int32_t)m.remotes.size());
    for (const ai_remote_connection &remote : m.remotes) EDIT_put_bytes(bytes, remote);
    return bytes;
}

// Everything is read into local vectors first. A short buffer or a negative count returns early
// and leaves the map and the editor state as they were. Example: the empty vector of an invalid
// map's snapshot fails the first read.
void AIZONES_restore_snapshot(int map, const std::vector<uint8_t> &bytes)
{
    if (!TILEMAPS_valid_map(map)) return;
    size_t at = 0;
    int32_t count = 0;
    if (!EDIT_take_bytes(bytes, at, count) || count < 0) return;
    // The count from the bytes sizes the vector before any gate is read. A count larger than the
    // data ends in a failed read and no change.
    std::vector<ai_gate> gates((size_t)count);
    for (ai_gate &gate : gates) {
        if (!EDIT_take_bytes(bytes, at, gate.start_x) || !EDIT_take_bytes(bytes, at, gate.start_y) ||
            !EDIT_take_bytes(bytes, at, gate.end_x) || !EDIT_take_bytes(bytes, at, gate.end_y))
            return;
    }
    if (!EDIT_take_bytes(bytes, at, count) || count < 0) return;
    std::vector<ai_remote_connection> remotes((size_t)count);
    for (ai_remote_connection &remote : remotes) {
        if (!EDIT_take_bytes(bytes, at, remote)) return;
    }
    tilemap_record &m = cm[(size_t)map];
    m.gates = std::move(gates);
    m.remotes = std::move(remotes);
    // The zones and leak flags follow the restored gates, as after an edit.
    state.stale = true;
    state.announced_large = false;
    // Any gate drag or unfinished connection is dropped, so it cannot carry on over the restored
    // gates and remotes.
    state.drawing_gate = false;
    state.remote_stage = 0;
    state.remote = -1;
    state.gesture = false;
}

// Clears the view, then draws only the cells that are both on the map and in view. The count
// rounds up, so a partly shown cell is drawn: a view 100 pixels wide with 16-pixel cells covers
// ceil(6.25) = 7 cells.
void AIZONES_draw_collision_view(int map, int layer, int view_x, int view_y, int view_width, int view_height,
                                 float zoom)
{
    OUTPUT_filled_rectangle(0, 0, view_width - 1, view_height - 1, 0, 0, 0);
    if (!TILEMAPS_valid_map(map)) return;
    const tilemap_record &m = cm[(size_t)map];
    if (layer < 0 || layer >= m.layers) return;
    float cell = (float)EDIT_cell_size(map) * zoom;
    int x1 = std::max(view_x, 0), y1 = std::max(view_y, 0);
    int x2 = std::min(view_x + (int)std::ceil((float)view_width / cell), m.width);
    int y2 = std::min(view_y + (int)std::ceil((float)view_height / cell), m.height);
    int tile_count = TILESETS_get_tile_count(m.tileset);
    // A tile number outside the tileset's range is drawn as open space.
    auto solid = [&](int x, int y) {
        int tile = TILEMAPS_get_tile(map, layer, x, y);
        return tile >= 0 && tile < tile_count && TILESETS_is_tile_solid(m.tileset, tile);
    };
    // One rectangle per run of walls along a row.
    for (int y = y1; y < y2; y++) {
        // A row ends one pixel above the next row's start. max(bottom, top) keeps the row at least
        // one pixel high when cells shrink below a pixel.
        int top = (int)EDIT_cell_screen_y(map, y, view_y, zoom), bottom = (int)EDIT_cell_screen_y(map, y + 1, view_y, zoom) - 1;
        for (int x = x1; x < x2;) {
            if (!solid(x, y)) {
                x++;
                continue;
            }
            int start = x;
            while (x < x2 && solid(x, y)) x++;
            OUTPUT_filled_rectangle((int)EDIT_cell_screen_x(map, start, view_x, zoom), top,
                                    (int)EDIT_cell_screen_x(map, x, view_x, zoom) - 1, std::max(bottom, top), 255, 0, 0);
        }
    }
}

// Zones outside the view's cell range are skipped. The others are filled at a third of their group
// colour and outlined in full colour. The fill is clamped to one pixel past the view.
void AIZONES_draw_ai_zones_and_gates(int map, int view_x, int view_y, int view_width, int view_height, float zoom)
{
    if (!TILEMAPS_valid_map(map)) return;
    const tilemap_record &m = cm[(size_t)map];
    float cell = (float)EDIT_cell_size(map) * zoom;
    int x1 = view_x, y1 = view_y;
    int x2 = view_x + (int)std::ceil((float)view_width / cell), y2 = view_y + (int)std::ceil((float)view_height / cell);
    auto draw_zone = [&](const ai_zone &zone) {
        if (zone.x >= x2 || zone.y >= y2 || zone.x + zone.width <= x1 || zone.y + zone.height <= y1) return;
        int r, g, b;
        AIZONES_get_group_colour(zone.group, &r, &g, &b);
        int sx1 = (int)EDIT_cell_screen_x(map, zone.x, view_x, zoom), sy1 = (int)EDIT_cell_screen_y(map, zone.y, view_y, zoom);
        int sx2 = (int)EDIT_cell_screen_x(map, zone.x + zone.width, view_x, zoom) - 1;
        int sy2 = (int)EDIT_cell_screen_y(map, zone.y + zone.height, view_y, zoom) - 1;
        OUTPUT_filled_rectangle(std::max(sx1, -1), std::max(sy1, -1), std::min(sx2, view_width), std::min(sy2, view_height),
                                r / 3, g / 3, b / 3);
        OUTPUT_rectangle(sx1, sy1, sx2, sy2, r, g, b);
    };
    // The index serves only the map it was built for. After a map change, every zone is tested
    // instead.
    bool indexed = state.built_map == map && !state.buckets.empty();
    if (indexed) {
        // A zone in several squares is drawn once, from the first visible square it lies in.
        int bx1 = std::clamp(x1 / BUCKET_CELLS, 0, state.bucket_columns - 1);
        int by1 = std::clamp(y1 / BUCKET_CELLS, 0, state.bucket_rows - 1);
        int bx2 = std::clamp((x2 - 1) / BUCKET_CELLS, 0, state.bucket_columns - 1);
        int by2 = std::clamp((y2 - 1) / BUCKET_CELLS, 0, state.bucket_rows - 1);
        for (int by = by1; by <= by2; by++) {
            for (int bx = bx1; bx <= bx2; bx++) {
                for (int32_t z : state.buckets[(size_t)(bx + by * state.bucket_columns)]) {
                    // Indices past the end of the current zone list are skipped, since the zones
                    // may have changed since the index was built.
                    if ((size_t)z >= m.ai_zones.size()) continue;
                    const ai_zone &zone = m.ai_zones[(size_t)z];
                    // The zone's first square, or the view's first square when the zone starts
                    // before it. Example: a zone spanning squares 0..2 in a view starting at
                    // square 1 is drawn only from square 1.
                    int first_x = std::max(zone.x / BUCKET_CELLS, bx1), first_y = std::max(zone.y / BUCKET_CELLS, by1);
                    if (first_x == bx && first_y == by) draw_zone(zone);
                }
            }
        }
    } else {
        for (const ai_zone &zone : m.ai_zones) draw_zone(zone);
    }
    for (const ai_gate &gate : m.gates) {
        int sx1 = (int)EDIT_cell_screen_x(map, std::min(gate.start_x, gate.end_x), view_x, zoom);
        int sy1 = (int)EDIT_cell_screen_y(map, std::min(gate.start_y, gate.end_y), view_y, zoom);
        int sx2 = (int)EDIT_cell_screen_x(map, std::max(gate.start_x, gate.end_x), view_x, zoom);
        int sy2 = (int)EDIT_cell_screen_y(map, std::max(gate.start_y, gate.end_y), view_y, zoom);
        // A gate is skipped only when wholly off screen, with a two-pixel margin for the bar's
        // width.
        if (sx2 < -2 || sy2 < -2 || sx1 > view_width + 2 || sy1 > view_height + 2) continue;
        // Leaked gates magenta, a second gate between the same groups
        // orange, a side touching two zones cyan; sound gates yellow.
        int r = 255, g = 255, b = 0;
        // A gate with several flags shows only one, in this order: leaked, then double, then
        // uneven.
        if (gate.leaked) r = 255, g = 0, b = 255;
        else if (gate.double_neighbour) r = 255, g = 128, b = 0;
        else if (gate.uneven) r = 0, g = 255, b = 255;
        if (gate.start_x != gate.end_x && gate.start_y != gate.end_y) OUTPUT_line(sx1, sy1, sx2, sy2, r, g, b);
        else OUTPUT_filled_rectangle(sx1 - 1, sy1 - 1, sx2 + 1, sy2 + 1, r, g, b);
    }
    // Connections are drawn between cell centres. Their circles have a radius of at least 3
    // pixels, so they stay visible when zoomed out.
    int half = (int)(cell / 2);
    for (const ai_remote_connection &remote : m.remotes) {
        int sx1 = (int)EDIT_cell_screen_x(map, remote.start_x, view_x, zoom) + half;
        int sy1 = (int)EDIT_cell_screen_y(map, remote.start_y, view_y, zoom) + half;
        int sx2 = (int)EDIT_cell_screen_x(map, remote.end_x, view_x, zoom) + half;
        int sy2 = (int)EDIT_cell_screen_y(map, remote.end_y, view_y, zoom) + half;
        OUTPUT_line(sx1, sy1, sx2, sy2, 255, 255, 255);
        OUTPUT_circle(sx1, sy1, std::max(half, 3), 255, 255, 255);
        OUTPUT_circle(sx2, sy2, std::max(half, 3), 255, 255, 255);
        // Only directions 0..3 get an arrow. Its length is two cells, but never under 32 pixels.
        if (remote.direction >= 0 && remote.direction < 4) {
            int dx, dy;
            MATH_get_4num_offsets(remote.direction, &dx, &dy);
            int reach = std::max((int)cell * 2, 32);
            OUTPUT_draw_arrow(sx1, sy1, sx1 + dx * reach, sy1 + dy * reach, 0, 255, 255, false);
        }
    }
}

// Handles the mode's messages. Initialise resets the whole state. Enter marks the zones out of
// date. Leave and close end any gesture. Every other message runs one frame: bring the zones up to
// date, draw the view and the panel, then handle the mouse.
int AIZONES_edit_ai_zones(int message, const EDIT_mode_call &call)
{
    switch (message) {
    case EDIT_MESSAGE_INITIALISE: state = ai_zone_state{}; return 0;
    case EDIT_MESSAGE_ENTER:
        state.stale = true;
        state.announced_large = false;
        return 0;
    case EDIT_MESSAGE_LEAVE:
    case EDIT_MESSAGE_CLOSE: end_gestures(call.map); return 0;
    default: break;
    }
    // With no valid map, a frame does nothing.
    if (!TILEMAPS_valid_map(call.map)) return 0;
    const tilemap_record &m = cm[(size_t)call.map];
    // The layer is clamped into the map's layers, and to 0 on a map without layers.
    int layer = std::clamp(call.layer, 0, std::max(m.layers - 1, 0));
    keep_zones_current(call.map, layer);

    AIZONES_draw_collision_view(call.map, layer, call.view_x, call.view_y, call.view_width, call.view_height, call.zoom);
    AIZONES_draw_ai_zones_and_gates(call.map, call.view_x, call.view_y, call.view_width, call.view_height, call.zoom);
    int px, py;
    mouse_pixel(call, px, py);
    // Only the x position is tested, since the panel lies to the right of the view.
    bool in_view = call.mouse_x < call.view_width;
    if (in_view) draw_mouse_cell(call, px, py);
    if (call.dialogues_shown) draw_panel(call);

    // A held gate drag or remote arrow keeps going over the panel, so a release there still ends
    // it. Stage 2 waits for a click and lets the panel be used meanwhile.
    bool busy = state.drawing_gate || state.remote_stage == 1;
    if (in_view || busy) {
        if (state.mode == MODE_GATES) gate_gesture(call, px, py);
        else remote_gesture(call, px, py);
    } else if (CONTROL_mouse_hit(MOUSE_LEFT) && call.dialogues_shown) {
        panel_click(call, call.mouse_x, call.mouse_y);
    }
    // A change made this frame is rebuilt at once (the next frame shows it).
    if (state.stale && !state.rebuild_requested && layer_cells(call.map) <= AIZONES_AUTO_REBUILD_CELLS)
        keep_zones_current(call.map, std::clamp(edit_frame.layer, 0, std::max(m.layers - 1, 0)));
    return 0;
}
