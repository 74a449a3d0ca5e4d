// Mode 3 of the tilemap editor: creating paths, picking one, adding and
// inserting nodes, selecting nodes with a rubber band, dragging nodes and
// their control points, node speeds, segments and speed curves, the curve
// and loop settings and renaming. Every change of a path rebuilds its
// lookup at once, so the curve on screen is the one entities follow, and
// every gesture is one undo step.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "editor/editor.h"
#include "editor/editor_icons.h"
#include "editor/modes.h"
#include "editor/path_edit.h"
#include "editor/undo.h"
#include "geometry/path_files.h"
#include "geometry/math_stuff.h"
#include "geometry/paths.h"
#include "input/control.h"
#include "presentation/output.h"
#include "presentation/simple_gui.h"
#include "storage/file_stuff.h"
#include "storage/string_stuff.h"
#include "world/tilemaps.h"

namespace {
constexpr int PANEL_GROUP = 999;
constexpr int MOUSE_LEFT = 0, MOUSE_RIGHT = 1;
// Key codes as CONTROL_key_down and CONTROL_key_hit take them; the control and Alt codes are read
// here beside the library's own shift, delete and escape names.
enum : int {
    KEY_D = 4, KEY_E = 5, KEY_I = 9, KEY_S = 19, KEY_U = 21, KEY_W = 23,
    KEY_LEFT_CONTROL = 105, KEY_RIGHT_CONTROL = 106, KEY_ALT = 107, KEY_ALT_GR = 108,
};
// Editing modes.
enum : int { ADD_NODES = 0, DRAGGING = 1, SELECT_NODES = 2, RUBBER_BAND = 3, CREATE_PATH = 4, SELECT_PATH = 5 };
// The rename prompt is idle outside a rename; NAME_PROMPT_TYPING is both the status while a name
// is typed and the mode handed to CONTROL_get_word.
constexpr int NAME_PROMPT_IDLE = 3, NAME_PROMPT_TYPING = 2;

// Panel layout (offsets into the panel).
constexpr int PANEL_X = EDIT_SCREEN_WIDTH - EDIT_PANEL_WIDTH;
constexpr int MODE_ROW_Y = 32, LEFT_ICON_X = 80, RIGHT_ICON_X = 176;
constexpr int NAME_BOX_Y = 96, CURVE_ROW_Y = 160, LOOP_ROW_Y = 192, LOOPED_ROW_Y = 224, LENGTH_BOX_Y = 256;
constexpr int FLAG_BOX_Y = 320, FLAG_ICONS_Y = 352, BOX_X = 16, BOX_WIDTH = 224, BOX_HEIGHT = 32;
// The four choice columns of the curve and loop rows; the column index is the curve_type or
// loop_type value it sets.
constexpr int CHOICE_X[4] = {80, 112, 144, 176};

// Indexed by curve_type and loop_type, each masked with 3 where it is read, so a stray value still
// picks one of the four names.
const char *const curve_names[4] = {"LINEAR", "CATMULL", "BEZIER", "SIMPLE"};
const char *const loop_names[4] = {"NO_LOOP", "LOOP_TO_START", "LOOP_ON_END", "PING_PONG"};

// Everything the mode keeps between frames; it lives in one instance, reset on
// EDIT_MESSAGE_INITIALISE and reconciled with the path table each frame by follow_the_table.
struct mode_state {
    int selected_path = -1;
    int editing_mode = SELECT_PATH;
    // The node whose speed, segments and flag the panel shows, or -1; it is refreshed from the
    // path's selection each frame except during a rubber band, which holds it at -1.
    int single_selected_node = -1;
    // The handle and node caught by the current drag; they are read on each held frame until
    // release.
    int grabbed_handle_type = PATHS_HANDLE_BODY;
    int actual_grabbed_node = -1;
    // Map coordinates: the band runs from the start corner to the end corner, and a drag measures
    // its offset from the start point.
    int drag_start_x = 0, drag_start_y = 0, drag_end_x = 0, drag_end_y = 0;
    // Frames the band has been held; the first four frames are reported to
    // PATHS_partially_set_nodes_status as true.
    int drag_time = 0;
    int selecting_node_mode = PATHS_BAND_NEW;
    // The grabbed control point as it was at the grab, so each frame sets it to this value plus
    // the whole mouse offset rather than adding deltas.
    int stored_bezier_x = 0, stored_bezier_y = 0;
    // Length of the opposite control point at the grab, passed by pointer to
    // PATHS_set_control_point on every drag frame.
    int stored_bezier_alternates_length = 0;
    // While true the rename prompt owns the keyboard, the usual input is skipped and
    // PATHS_edit_paths returns 1.
    bool override_main_editor = false;
    int getting_new_name_status = NAME_PROMPT_IDLE;
    char new_name[PATH_NAME_SIZE] = "UNSET";
    char old_name[PATH_NAME_SIZE] = "UNSET";
    // Drives the blinking marks (odd frames) and the cursor circle's radius (0 to 15).
    int frame_counter = 0;
    // Only one of the two is refreshed per frame: nearest_path while no path is selected,
    // nearest_section while one is.
    int nearest_path = -1, nearest_section = -1;
    // The gesture being recorded: the path it changes (-1 every path) before it.
    bool gesture = false;
    int gesture_path = -1;
    // Snapshot of gesture_path taken when the gesture began; it is moved into the undo record and
    // cleared at the end.
    std::vector<uint8_t> before;
};
mode_state state;

// Either control key; the drag and band code further down reads only the left one.
bool ctrl_down() { return CONTROL_key_down(KEY_LEFT_CONTROL) || CONTROL_key_down(KEY_RIGHT_CONTROL); }

// ---------------------------------------------------------------- undo

// A gesture changing one path (or, with -1, several) is recorded as that
// path before and after, so a step costs the size of the path, not the table.
void begin_gesture(const char *label, int path)
{
    // Gestures do not nest: a second begin while one is open is ignored, so the first label and
    // path stay and one undo step covers the whole gesture.
    if (state.gesture) return;
    state.gesture = true;
    state.gesture_path = path;
    state.before = PATHS_EDIT_snapshot(path);
    EDIT_UNDO_begin(label);
}

void end_gesture()
{
    // Without an open gesture this does nothing, which lets drop_gesture call it whether or not a
    // gesture is running.
    if (!state.gesture) return;
    state.gesture = false;
    std::vector<uint8_t> after = PATHS_EDIT_snapshot(state.gesture_path);
    // Paths belong to no map: the record names none.
    if (after != state.before) EDIT_UNDO_record(-1, PATHS_EDIT_restore, std::move(state.before), std::move(after));
    // The vector was moved from, so it is cleared to a known empty state for the next gesture.
    state.before.clear();
    // The undo step is closed even when nothing changed and no record was made, so each begin is
    // paired with an end.
    EDIT_UNDO_end();
}

// ---------------------------------------------------------------- state

void deselect_path();

// Shift+Delete: the selected path goes (its file at the next save); one undo
// step brings it back at its place.
void delete_path(int path)
{
    // The name is copied first because the record it lives in is gone after PATHS_delete.
    char name[PATH_NAME_SIZE];
    STRING_copy(name, pt[(size_t)path].name, sizeof name);
    // Deselecting before the delete keeps selected_path from holding the index of a removed path.
    deselect_path();
    // Both presence snapshots must be taken while the path still exists; the undo step is recorded
    // after the delete from these copies.
    std::vector<uint8_t> before = PATHS_EDIT_presence(path, true);
    std::vector<uint8_t> after = PATHS_EDIT_presence(path, false);
    PATHS_delete(path);
    state.editing_mode = SELECT_PATH;
    EDIT_UNDO_begin("DELETE PATH");
    EDIT_UNDO_record(-1, PATHS_EDIT_restore_presence, std::move(before), std::move(after));
    EDIT_UNDO_end();
    EDIT_status("PATH %s DELETED (CTRL+Z BRINGS IT BACK)", name);
}

void deselect_path()
{
    PATHS_unselect_all_nodes(state.selected_path);
    state.selected_path = -1;
    state.single_selected_node = -1;
    state.editing_mode = SELECT_PATH;
}

// An undo may have taken away the path or nodes the mode was holding.
void follow_the_table()
{
    // The order matters: an invalid path is dropped first, a mode that needs a path falls back to
    // SELECT_PATH, and a selected path left in a path-less mode (CREATE_PATH or SELECT_PATH) moves
    // to SELECT_NODES.
    if (state.selected_path != -1 && !PATHS_valid_path(state.selected_path)) deselect_path();
    if (state.selected_path == -1 && state.editing_mode != CREATE_PATH) state.editing_mode = SELECT_PATH;
    if (state.selected_path >= 0 && state.editing_mode >= CREATE_PATH) state.editing_mode = SELECT_NODES;
    // During a rubber band the single node stays at -1 until the band is finished.
    if (state.editing_mode != RUBBER_BAND) state.single_selected_node = PATHS_single_selected_node(state.selected_path);
}

// The call gives the view origin in cells; multiplying by the cell size gives pixels, e.g. view_x
// 10 with 16-pixel cells gives origin_x 160. A zoom of zero or below counts as 1.
PATHS_view view_of(const EDIT_mode_call &call)
{
    PATHS_view view;
    int cell = EDIT_cell_size(call.map);
    view.origin_x = call.view_x * cell;
    view.origin_y = call.view_y * cell;
    view.zoom = call.zoom > 0.0f ? call.zoom : 1.0f;
    view.width = call.view_width;
    view.height = call.view_height;
    return view;
}

int map_x(const EDIT_mode_call &call)
{
    // Screen pixel to map pixel: mouse_x 100 at zoom 2 with origin 160 gives 100 / 2 + 160 = 210;
    // the cast truncates the fraction.
    return (int)((float)call.mouse_x / view_of(call).zoom) + view_of(call).origin_x;
}
int map_y(const EDIT_mode_call &call)
{
    return (int)((float)call.mouse_y / view_of(call).zoom) + view_of(call).origin_y;
}

// ---------------------------------------------------------------- drawing

void draw_frame_pair(int active_x, int y)
{
    // The two frame halves sit 32 pixels either side of the active icon.
    EDIT_draw_icon(EDIT_ICON_FRAME_LEFT, PANEL_X + active_x - 32, y);
    EDIT_draw_icon(EDIT_ICON_FRAME_RIGHT, PANEL_X + active_x + 32, y);
}

void draw_panel()
{
    // The current-choice marks show on odd frames only, so they blink.
    bool blink = state.frame_counter % 2 == 1;
    OUTPUT_filled_rectangle(PANEL_X, 0, EDIT_SCREEN_WIDTH - 1, EDIT_SCREEN_HEIGHT - 1, 0, 0, 0);
    OUTPUT_vline(PANEL_X, 0, EDIT_SCREEN_HEIGHT - 1, 255, 255, 255);
    OUTPUT_centred_text(PANEL_X + 128, 12, "PATH EDITOR", 255, 255, 255);
    EDIT_draw_icon(EDIT_ICON_PATH_LABEL_MODE, PANEL_X + 16, MODE_ROW_Y);
    bool has_path = PATHS_valid_path(state.selected_path);
    EDIT_draw_icon(has_path ? EDIT_ICON_PATH_ADD_NODES : EDIT_ICON_PATH_CREATE, PANEL_X + LEFT_ICON_X, MODE_ROW_Y);
    EDIT_draw_icon(has_path ? EDIT_ICON_PATH_SELECT_NODES : EDIT_ICON_PATH_SELECT, PANEL_X + RIGHT_ICON_X, MODE_ROW_Y);
    // The left icon is framed while creating a path or adding nodes, the right one otherwise.
    bool left_active = state.editing_mode == CREATE_PATH || (has_path && state.editing_mode == ADD_NODES);
    draw_frame_pair(left_active ? LEFT_ICON_X : RIGHT_ICON_X, MODE_ROW_Y);
    char text[96];
    if (has_path) {
        const path_record &r = pt[(size_t)state.selected_path];
        OUTPUT_rectangle_by_size(PANEL_X + BOX_X, NAME_BOX_Y, BOX_WIDTH, BOX_HEIGHT, 0, 0, 255);
        OUTPUT_centred_text(PANEL_X + 128, NAME_BOX_Y + 12, r.name, 255, 255, 255);
        EDIT_draw_icon(EDIT_ICON_PATH_LABEL_CURVE, PANEL_X + 16, CURVE_ROW_Y);
        EDIT_draw_icon(EDIT_ICON_PATH_LABEL_LOOP_TYPE, PANEL_X + 16, LOOP_ROW_Y);
        for (int c = 0; c < 4; c++) {
            EDIT_draw_icon(EDIT_ICON_CURVE_LINEAR + c, PANEL_X + CHOICE_X[c], CURVE_ROW_Y);
            if (c == r.curve_type && blink) EDIT_draw_icon(EDIT_ICON_MARK_CURRENT, PANEL_X + CHOICE_X[c], CURVE_ROW_Y);
            EDIT_draw_icon(EDIT_ICON_LOOP_NO_LOOP + c, PANEL_X + CHOICE_X[c], LOOP_ROW_Y);
            if (c == r.loop_type && blink) EDIT_draw_icon(EDIT_ICON_MARK_CURRENT, PANEL_X + CHOICE_X[c], LOOP_ROW_Y);
        }
        EDIT_draw_icon(EDIT_ICON_PATH_LABEL_LOOPED, PANEL_X + 16, LOOPED_ROW_Y);
        EDIT_draw_icon(EDIT_ICON_PATH_LOOPED, PANEL_X + LEFT_ICON_X, LOOPED_ROW_Y);
        EDIT_draw_icon(EDIT_ICON_PATH_NOT_LOOPED, PANEL_X + RIGHT_ICON_X, LOOPED_ROW_Y);
        draw_frame_pair(r.looped ? LEFT_ICON_X : RIGHT_ICON_X, LOOPED_ROW_Y);
        OUTPUT_rectangle_by_size(PANEL_X + BOX_X, LENGTH_BOX_Y, BOX_WIDTH, BOX_HEIGHT, 0, 0, 255);
        snprintf(text, sizeof text, "PATH LENGTH = %i", PATHS_get_length(state.selected_path));
        OUTPUT_centred_text(PANEL_X + 128, LENGTH_BOX_Y + 12, text, 255, 255, 255);
        snprintf(text, sizeof text, "%s, %s", curve_names[r.curve_type & 3], loop_names[r.loop_type & 3]);
        OUTPUT_centred_text(PANEL_X + 128, LENGTH_BOX_Y + 40, text, 0, 255, 255);
        // The node box is drawn only when single_selected_node names a node of the selected path.
        if (PATHS_valid_node(state.selected_path, state.single_selected_node)) {
            const path_node &n = r.nodes[(size_t)state.single_selected_node];
            // An active flag draws the box white, an unset one blue.
            int c = n.flag_active ? 255 : 0;
            OUTPUT_rectangle_by_size(PANEL_X + BOX_X, FLAG_BOX_Y, BOX_WIDTH, BOX_HEIGHT, c, c, 255);
            OUTPUT_centred_text(PANEL_X + 128, FLAG_BOX_Y + 4, "NODE FLAG", c, c, 255);
            OUTPUT_centred_text(PANEL_X + 128, FLAG_BOX_Y + 20, n.flag_active ? n.flag : "UNSET", c, c, 255);
            EDIT_draw_icon(EDIT_ICON_PATH_LABEL_NODE, PANEL_X + 16, FLAG_ICONS_Y);
            EDIT_draw_icon(EDIT_ICON_PATH_NODE_SPEED, PANEL_X + 48, FLAG_ICONS_Y);
            snprintf(text, sizeof text, "NODE %d  SPEED %d", state.single_selected_node, n.speed);
            OUTPUT_text(PANEL_X + 88, FLAG_ICONS_Y + 4, text, 255, 255, 255, 10000);
            snprintf(text, sizeof text, "SEGMENTS %d  CURVES %d,%d", n.segments, n.speed_in_curve, n.speed_out_curve);
            OUTPUT_text(PANEL_X + 88, FLAG_ICONS_Y + 16, text, 255, 255, 255, 10000);
        }
        OUTPUT_text(PANEL_X + 16, 400, "W/S SPEED  E/D SEGMENTS  U/I CURVES", 128, 128, 255, 10000);
    } else {
        OUTPUT_centred_text(PANEL_X + 128, NAME_BOX_Y + 12, "NO PATH SELECTED", 0, 0, 255);
    }
    snprintf(text, sizeof text, "UNDO %d   REDO %d", EDIT_UNDO_undo_steps(), EDIT_UNDO_redo_steps());
    OUTPUT_text(PANEL_X + 16, 416, text, 128, 128, 255, 10000);
    OUTPUT_text(PANEL_X + 16, 440, "F2 HELP  CTRL+Z UNDO  CTRL+S SAVE", 128, 128, 255, 10000);
    // Draws the buttons of this mode's group after the panel background so they sit on top.
    SIMPGUI_draw_all_buttons(PANEL_GROUP, false);
}

void draw_view(const EDIT_mode_call &call)
{
    PATHS_view view = view_of(call);
    bool has_path = PATHS_valid_path(state.selected_path);
    // The selected path is highlighted in magenta; with none, the path nearest the mouse is shown
    // in red as the one a click would pick.
    if (has_path) PATHS_draw_all_paths(view, state.selected_path, 255, 0, 255);
    else PATHS_draw_all_paths(view, state.nearest_path, 255, 0, 0);
    // The cursor circle's radius grows from 0 to 15 and starts again, giving a pulse.
    int radius = state.frame_counter % 16;
    // The cursor is snapped to the grid in map space and turned back into screen space, so it
    // shows where a node would land.
    int sx = PATHS_view_screen_x(view, PATHS_snap(map_x(call), call.grid));
    int sy = PATHS_view_screen_y(view, PATHS_snap(map_y(call), call.grid));
    if (state.editing_mode == CREATE_PATH) OUTPUT_circle(sx, sy, radius, 255, 255, 255);
    if (has_path && state.editing_mode == ADD_NODES) {
        // With shift held the marker shows the midpoint of the nearest section, which is where
        // add_node inserts in that case.
        if (CONTROL_key_down(CONTROL_KEY_LEFT_SHIFT) && state.nearest_section >= 0) {
            PATHS_draw_midpoint_co_ords(view, state.selected_path, state.nearest_section, radius);
        } else {
            OUTPUT_circle(sx, sy, radius, 255, 255, 255);
        }
    }
    if (has_path) PATHS_draw_all_nodes(view, state.selected_path, state.frame_counter % 2 == 0);
    if (state.editing_mode == RUBBER_BAND) {
        // The band is kept in map coordinates and turned into screen coordinates only for drawing.
        OUTPUT_rectangle(PATHS_view_screen_x(view, state.drag_start_x), PATHS_view_screen_y(view, state.drag_start_y),
                         PATHS_view_screen_x(view, state.drag_end_x), PATHS_view_screen_y(view, state.drag_end_y), 255,
                         255, 255);
    }
}

// ---------------------------------------------------------------- the rename prompt

void open_rename_prompt()
{
    // Called only from panel_click after the selected path was checked, so the index is valid
    // here.
    const path_record &r = pt[(size_t)state.selected_path];
    // The typed name starts as the current one; old_name keeps it to compare against and to find
    // every path and spawn parameter that carries it.
    STRING_copy(state.new_name, r.name, sizeof state.new_name);
    STRING_copy(state.old_name, r.name, sizeof state.old_name);
    state.getting_new_name_status = NAME_PROMPT_TYPING;
    state.override_main_editor = true;
    CONTROL_lock_mouse_button(MOUSE_LEFT);
}

void close_rename_prompt()
{
    state.getting_new_name_status = NAME_PROMPT_IDLE;
    state.override_main_editor = false;
    CONTROL_lock_mouse_button(MOUSE_LEFT);
}

// Why a typed name cannot be a path's name, or null when it can.
const char *name_refusal(const char *name)
{
    if (!FILE_is_plain_file_name(name)) return "A PATH NAME IS A PLAIN FILE NAME";
    for (const char *c = name; *c; c++) {
        // Bytes below 32 and byte 127 are refused.
        if ((unsigned char)*c < 32 || *c == 127) return "A PATH NAME IS A PLAIN FILE NAME";
    }
    if (strcmp(name, "UNSET") == 0) return "UNSET IS NO PATH NAME";
    for (int p = 0; p < (int)pt.size(); p++) {
        // The selected path itself is skipped, so keeping its own name is no clash.
        if (p != state.selected_path && strcmp(pt[(size_t)p].name, name) == 0) return "ANOTHER PATH HAS THAT NAME";
    }
    return nullptr;
}

void run_rename_prompt()
{
    bool escape = CONTROL_key_hit(CONTROL_KEY_ESCAPE);
    // Until CONTROL_get_word returns 1 the prompt only redraws; a return of 1 ends the input, and
    // the Escape read just before tells a cancel from a confirm.
    int status = CONTROL_get_word(state.new_name, NAME_PROMPT_TYPING, PATH_NAME_SIZE - 1, true, true);
    // Uppercased every frame, so the text shown, checked and stored is always uppercase.
    STRING_uppercase(state.new_name);
    // The box is 396 pixels wide and centred on the screen.
    int x = EDIT_SCREEN_WIDTH / 2 - 198;
    OUTPUT_filled_rectangle_by_size(x, 256, 396, 32, 0, 0, 0);
    OUTPUT_rectangle_by_size(x, 256, 396, 32, 0, 0, 255);
    OUTPUT_text(x + 8, 264, state.new_name, 255, 255, 255, 10000);
    OUTPUT_text(x + 8, 272, state.old_name, 255, 0, 255, 10000);
    if (status != 1) return;
    if (escape) {
        EDIT_status("PATH NAME UNCHANGED");
        close_rename_prompt();
        return;
    }
    // An unchanged name closes the prompt without making an undo step.
    if (strcmp(state.new_name, state.old_name) == 0) {
        close_rename_prompt();
        return;
    }
    if (const char *refusal = name_refusal(state.new_name)) {
        EDIT_status("%s", refusal); // the prompt stays open for another name
        return;
    }
    // Snapshots every path, since every path whose name matches the old one is renamed below.
    begin_gesture("RENAME PATH", -1); // every path of the old name
    for (path_record &r : pt) {
        if (strcmp(r.name, state.old_name) == 0) STRING_copy(r.name, state.new_name, sizeof r.name);
    }
    // The maps whose spawn points name the path change with it.
    for (int map = 0; map < (int)cm.size(); map++) {
        for (const spawn_point &point : cm[(size_t)map].spawn_points) {
            for (const parameter_record &parameter : point.parameters) {
                if (strcmp(parameter.list, "PATHS") == 0 && strcmp(parameter.word, state.old_name) == 0) {
                    // Each map with a spawn parameter in the PATHS list naming the old path is
                    // marked changed.
                    EDIT_mark_map_changed(map);
                }
            }
        }
    }
    // The change is registered for every parameter of the PATHS list under that name, not only
    // those found above.
    TILEMAPS_register_parameter_name_change("PATHS", state.old_name, state.new_name);
    // The gesture ends only after all renames, so its after snapshot holds the new names.
    end_gesture();
    // old_name still holds the old name here, so the message can show both.
    EDIT_status("PATH %s IS NOW %s", state.old_name, state.new_name);
    close_rename_prompt();
}

// ---------------------------------------------------------------- panel

void panel_click(int mx, int my)
{
    // Without a path only the mode row answers: the left icon starts path creation, the right goes
    // back to picking a path.
    if (!PATHS_valid_path(state.selected_path)) {
        if (EDIT_over_icon(mx, my, PANEL_X + LEFT_ICON_X, MODE_ROW_Y)) state.editing_mode = CREATE_PATH;
        if (EDIT_over_icon(mx, my, PANEL_X + RIGHT_ICON_X, MODE_ROW_Y)) state.editing_mode = SELECT_PATH;
        return;
    }
    int path = state.selected_path;
    path_record &r = pt[(size_t)path];
    // Going to add nodes clears the node selection so later key commands do not act on nodes
    // chosen earlier.
    if (EDIT_over_icon(mx, my, PANEL_X + LEFT_ICON_X, MODE_ROW_Y)) {
        state.editing_mode = ADD_NODES;
        PATHS_unselect_all_nodes(path);
        state.single_selected_node = -1;
    }
    if (EDIT_over_icon(mx, my, PANEL_X + RIGHT_ICON_X, MODE_ROW_Y)) state.editing_mode = SELECT_NODES;
    for (int c = 0; c < 4; c++) {
        // Clicking the choice already set does nothing, so no empty undo step is opened.
        if (EDIT_over_icon(mx, my, PANEL_X + CHOICE_X[c], CURVE_ROW_Y) && r.curve_type != c) {
            begin_gesture("CURVE TYPE", path);
            r.curve_type = c;
            PATHS_rebuild_path(path);
            end_gesture();
            EDIT_status("CURVE TYPE = %s", curve_names[c]);
        }
        // The loop type is changed without a rebuild, unlike the curve type and the looped
        // setting.
        if (EDIT_over_icon(mx, my, PANEL_X + CHOICE_X[c], LOOP_ROW_Y) && r.loop_type != c) {
            begin_gesture("LOOP TYPE", path);
            r.loop_type = c;
            end_gesture();
            EDIT_status("LOOP TYPE = %s", loop_names[c]);
        }
    }
    for (bool looped : {true, false}) {
        if (!EDIT_over_icon(mx, my, PANEL_X + (looped ? LEFT_ICON_X : RIGHT_ICON_X), LOOPED_ROW_Y)) continue;
        if (r.looped == looped) continue;
        begin_gesture(looped ? "LOOPED" : "NOT LOOPED", path);
        r.looped = looped;
        PATHS_rebuild_path(path);
        end_gesture();
        EDIT_status(looped ? "PATH LOOPED" : "PATH NOT LOOPED");
    }
    // An inclusive hit test on the name box opens the rename prompt.
    if (mx >= PANEL_X + BOX_X && mx <= PANEL_X + BOX_X + BOX_WIDTH && my >= NAME_BOX_Y && my <= NAME_BOX_Y + BOX_HEIGHT) {
        open_rename_prompt();
    }
}

// ---------------------------------------------------------------- view

void click_without_path(const EDIT_mode_call &call, int mx, int my)
{
    // The checks run in order: a left click creates a path in CREATE_PATH or picks one in
    // SELECT_PATH, and a right click in CREATE_PATH gives up creating.
    if (CONTROL_mouse_hit(MOUSE_LEFT) && state.editing_mode == CREATE_PATH) {
        // The snapshot is taken before PATHS_create, so the before state lacks the path that the
        // after state holds.
        begin_gesture("CREATE PATH", (int)pt.size()); // the path it adds
        int path = PATHS_create(true);
        path_record &r = pt[(size_t)path];
        // The origin is snapped and the first node sits at offset 0,0, so the path starts under
        // the cursor; later nodes are stored relative to this origin.
        r.origin_x = PATHS_snap(mx, call.grid);
        r.origin_y = PATHS_snap(my, call.grid);
        PATHS_create_path_node(path, 0, 0);
        PATHS_rebuild_path(path);
        end_gesture();
        state.selected_path = path;
        state.single_selected_node = -1;
        state.editing_mode = ADD_NODES;
        EDIT_status("CREATED %s", r.name);
    } else if (CONTROL_mouse_hit(MOUSE_LEFT) && state.editing_mode == SELECT_PATH) {
        // A click with no nearest path (-1) does nothing.
        if (state.nearest_path >= 0) {
            state.selected_path = state.nearest_path;
            PATHS_unselect_all_nodes(state.selected_path);
            state.single_selected_node = -1;
            state.editing_mode = SELECT_NODES;
            EDIT_status("EDITING %s", pt[(size_t)state.selected_path].name);
        }
    } else if (CONTROL_mouse_hit(MOUSE_RIGHT) && state.editing_mode == CREATE_PATH) {
        state.editing_mode = SELECT_PATH;
    }
}

void start_drag_or_band(const EDIT_mode_call &call, int mx, int my)
{
    int path = state.selected_path;
    int node = -1;
    // The handle type is returned and the node it belongs to is written to node.
    int handle = PATHS_what_selected_path_node_thing_has_been_grabbed(path, mx, my, call.zoom, &node);
    bool shift = CONTROL_key_down(CONTROL_KEY_LEFT_SHIFT), control = CONTROL_key_down(KEY_LEFT_CONTROL);
    state.drag_start_x = state.drag_end_x = mx;
    state.drag_start_y = state.drag_end_y = my;
    // Shift or left control forces a band even over a handle: shift adds to the selection, control
    // removes, and a plain band starts a new selection.
    if (handle == PATHS_HANDLE_NONE || shift || control) {
        state.editing_mode = RUBBER_BAND;
        state.selecting_node_mode = shift ? PATHS_BAND_ADD : control ? PATHS_BAND_REMOVE : PATHS_BAND_NEW;
        state.drag_time = 0;
        return;
    }
    state.editing_mode = DRAGGING;
    state.grabbed_handle_type = handle;
    state.actual_grabbed_node = node;
    // Handle values from PATHS_HANDLE_PRE up are control points. The gesture opens at the grab and
    // closes on release in held_and_released or in drop_gesture.
    begin_gesture(handle >= PATHS_HANDLE_PRE ? "MOVE CONTROL POINT" : "MOVE NODES", path);
    const path_node &n = pt[(size_t)path].nodes[(size_t)node];
    if (handle == PATHS_HANDLE_PRE || handle == PATHS_HANDLE_AFT) {
        bool pre = handle == PATHS_HANDLE_PRE;
        state.stored_bezier_x = pre ? n.pre_x : n.aft_x;
        state.stored_bezier_y = pre ? n.pre_y : n.aft_y;
        // The opposite control point's length, e.g. an offset of 3,4 stores 5, is kept for
        // PATHS_set_control_point during the drag.
        int ox = pre ? n.aft_x : n.pre_x, oy = pre ? n.aft_y : n.pre_y;
        state.stored_bezier_alternates_length = (int)std::sqrt((double)ox * ox + (double)oy * oy);
    } else {
        // For a node body the grabbed positions are stored inside the paths code, which
        // PATHS_position_selected_nodes then moves from.
        PATHS_get_grabbed_co_ords(path);
    }
}

void add_node(const EDIT_mode_call &call, int mx, int my)
{
    int path = state.selected_path;
    path_record &r = pt[(size_t)path];
    begin_gesture("ADD NODE", path);
    int section = state.nearest_section;
    // With shift and a nearest section the node goes at that section's midpoint; otherwise it goes
    // at the snapped mouse point.
    if (CONTROL_key_down(CONTROL_KEY_LEFT_SHIFT) && section >= 0) {
        PATHS_create_midpoint_path_node(path, section);
    } else {
        // A path without a section has nowhere to insert: the node is appended.
        int x = MATH_clamp_to_int((int64_t)PATHS_snap(mx, call.grid) - r.origin_x);
        int y = MATH_clamp_to_int((int64_t)PATHS_snap(my, call.grid) - r.origin_y);
        // On a full path nothing is added; the gesture still ends but records nothing because both
        // snapshots match.
        if (PATHS_create_path_node(path, x, y) < 0) EDIT_status("A PATH HOLDS %d NODES AT MOST", MAX_PATH_NODES);
    }
    PATHS_rebuild_path(path);
    end_gesture();
}

void node_keys()
{
    int path = state.selected_path;
    if (ctrl_down() || !PATHS_valid_path(path)) return; // with control held the letters are the frame's commands
    bool shift = CONTROL_key_down(CONTROL_KEY_LEFT_SHIFT);
    struct {
        int key;
        const char *label;
    } const keys[6] = {{KEY_W, "SPEED"}, {KEY_S, "SPEED"}, {KEY_E, "SEGMENTS"}, {KEY_D, "SEGMENTS"},
                       {KEY_U, "SPEED IN CURVE"}, {KEY_I, "SPEED OUT CURVE"}};
    for (const auto &k : keys) {
        // A key with no node selected is skipped, so it makes no empty undo step.
        if (!CONTROL_key_hit(k.key) || PATHS_count_selected_nodes(path) == 0) continue;
        begin_gesture(k.label, path);
        for (int i = 0; i < (int)pt[(size_t)path].nodes.size(); i++) {
            // Only nodes whose selected value is exactly 1 count.
            if (pt[(size_t)path].nodes[(size_t)i].selected != 1) continue;
            switch (k.key) {
            // Shift makes a speed step 10 instead of 1.
            case KEY_W: PATHS_change_node_speed(path, i, shift ? 10 : 1); break;
            case KEY_S: PATHS_change_node_speed(path, i, shift ? -10 : -1); break;
            case KEY_E: PATHS_change_node_segments(path, i, 1); break;
            case KEY_D: PATHS_change_node_segments(path, i, -1); break;
            case KEY_U: PATHS_cycle_node_speed_in_curve(path, i); break;
            default: PATHS_cycle_node_speed_out_curve(path, i); break;
            }
        }
        PATHS_rebuild_path(path);
        end_gesture();
    }
    // Shift+Delete removes the whole path and returns at once, before the node delete below could
    // use the gone path.
    if (CONTROL_key_hit(CONTROL_KEY_DELETE) && shift) {
        delete_path(path);
        return;
    }
    if (CONTROL_key_hit(CONTROL_KEY_DELETE) && PATHS_count_selected_nodes(path) > 0) {
        begin_gesture("DELETE NODES", path);
        // A count of 0 means nothing was removed, which the paths code does to keep one node on
        // the path.
        int removed = PATHS_delete_selected_nodes(path);
        PATHS_rebuild_path(path);
        end_gesture();
        if (removed > 0) EDIT_status("DELETED %d NODES", removed);
        else EDIT_status("A PATH KEEPS ONE NODE AT LEAST");
    }
}

void held_and_released(const EDIT_mode_call &call, int mx, int my)
{
    int path = state.selected_path;
    bool down = CONTROL_mouse_down(MOUSE_LEFT);
    // While held, the band's end follows the mouse and the selection inside it is updated each
    // frame; on release the selection is finished and the single selected node, if any, comes
    // back.
    if (state.editing_mode == RUBBER_BAND) {
        if (down) {
            state.drag_end_x = mx;
            state.drag_end_y = my;
            state.drag_time++;
            state.single_selected_node = -1;
            PATHS_partially_set_nodes_status(path, state.drag_start_x, state.drag_start_y, mx, my,
                                             state.selecting_node_mode, call.zoom, state.drag_time <= 4);
        } else {
            state.single_selected_node = PATHS_finish_nodes_status(path);
            state.editing_mode = SELECT_NODES;
        }
    } else if (state.editing_mode == DRAGGING) {
        if (down) {
            // The offset is measured from the grab point, not the last frame, so each frame places
            // the handle from its starting position.
            int dx = mx - state.drag_start_x, dy = my - state.drag_start_y;
            int handle = state.grabbed_handle_type;
            if (handle == PATHS_HANDLE_PRE || handle == PATHS_HANDLE_AFT) {
                // The sums run in 64 bits and are clamped to int, so an extreme offset cannot
                // wrap.
                int k = MATH_clamp_to_int((int64_t)state.stored_bezier_x + dx);
                int l = MATH_clamp_to_int((int64_t)state.stored_bezier_y + dy);
                // Holding either Alt key snaps the control point to the grid.
                if (CONTROL_key_down(KEY_ALT) || CONTROL_key_down(KEY_ALT_GR)) {
                    k = PATHS_snap(k, call.grid);
                    l = PATHS_snap(l, call.grid);
                }
                // Shift and left control go with the point, and the stored opposite length is
                // passed by pointer to be read and updated.
                PATHS_set_control_point(path, state.actual_grabbed_node, handle, k, l,
                                        CONTROL_key_down(CONTROL_KEY_LEFT_SHIFT), CONTROL_key_down(KEY_LEFT_CONTROL),
                                        &state.stored_bezier_alternates_length);
            } else {
                PATHS_position_selected_nodes(path, state.actual_grabbed_node, handle, dx, dy, call.grid);
            }
            // Rebuilt every held frame so the drawn curve follows the drag.
            PATHS_rebuild_path(path);
        } else {
            // On release the path is rebased and rebuilt before the gesture ends, so the undo step
            // holds the final rebased state.
            PATHS_rebase_path(path);
            PATHS_rebuild_path(path);
            end_gesture();
            state.editing_mode = SELECT_NODES;
        }
    }
}

void view_input(const EDIT_mode_call &call, bool in_view)
{
    // Map coordinates, as every view gesture stores them.
    int mx = map_x(call), my = map_y(call);
    if (!PATHS_valid_path(state.selected_path)) {
        if (in_view) click_without_path(call, mx, my);
        return;
    }
    // A left click in the view grabs or bands in SELECT_NODES and adds a node in ADD_NODES.
    if (in_view && CONTROL_mouse_hit(MOUSE_LEFT)) {
        if (state.editing_mode == SELECT_NODES) start_drag_or_band(call, mx, my);
        else if (state.editing_mode == ADD_NODES) add_node(call, mx, my);
    }
    if (in_view && CONTROL_mouse_hit(MOUSE_RIGHT)) {
        // A right click in SELECT_NODES lets go of the path and returns, skipping the held-button
        // handling for this frame.
        if (state.editing_mode == SELECT_NODES) {
            deselect_path();
            return;
        }
        if (state.editing_mode == ADD_NODES) state.editing_mode = SELECT_NODES;
    }
    // A band or drag carried over the panel still follows the mouse and ends on release.
    held_and_released(call, mx, my);
}

// Finishes whatever the left button was doing when the mode is left.
void drop_gesture()
{
    // Leaving the mode halfway through a band or drag finishes it as a release would, so the open
    // gesture ends with the final state.
    if (state.editing_mode == RUBBER_BAND) {
        state.single_selected_node = PATHS_finish_nodes_status(state.selected_path);
        state.editing_mode = SELECT_NODES;
    }
    if (state.editing_mode == DRAGGING) {
        PATHS_rebase_path(state.selected_path);
        PATHS_rebuild_path(state.selected_path);
        state.editing_mode = SELECT_NODES;
    }
    end_gesture();
    // An open rename prompt is closed without renaming.
    if (state.override_main_editor) close_rename_prompt();
}
} // namespace

// Entry point for the mode: the messages set up, enter and leave it, and any other message is a
// frame, which returns 1 while the rename prompt owns the input.
int PATHS_edit_paths(int message, const EDIT_mode_call &call)
{
    switch (message) {
    // Initialising throws away the whole mode state.
    case EDIT_MESSAGE_INITIALISE: state = mode_state{}; return 0;
    case EDIT_MESSAGE_ENTER:
        SIMPGUI_sleep_group(PANEL_GROUP);
        return 0;
    case EDIT_MESSAGE_LEAVE:
    case EDIT_MESSAGE_CLOSE:
        // Leaving or closing ends any band, drag or prompt before the panel buttons are removed.
        drop_gesture();
        SIMPGUI_kill_group(PANEL_GROUP);
        return 0;
    default: break;
    }
    // follow_the_table runs before anything reads the selection, so the rest of the frame sees a
    // path and mode that still exist after an undo.
    state.frame_counter++;
    follow_the_table();
    // The panel buttons are awake only while the panel is shown.
    if (call.dialogues_shown) SIMPGUI_wake_group(PANEL_GROUP);
    else SIMPGUI_sleep_group(PANEL_GROUP);

    int mx = map_x(call), my = map_y(call);
    if (PATHS_valid_path(state.selected_path)) {
        state.nearest_section = PATHS_find_nearest_path_line(state.selected_path, mx, my);
    } else {
        state.nearest_path = PATHS_find_nearest_path(mx, my);
    }
    draw_view(call);
    if (call.dialogues_shown) draw_panel();

    // The frame that closes the prompt still owns the keys (Escape ends the
    // prompt, not the editor).
    bool owned = state.override_main_editor;
    // The mouse is on the panel when the panel is shown and the mouse is past the view's width.
    bool on_panel = call.dialogues_shown && call.mouse_x >= call.view_width;
    if (state.override_main_editor) {
        run_rename_prompt();
    } else {
        // Panel clicks are ignored during a drag or band, so a gesture carried over the panel is
        // not interrupted by a panel change.
        if (on_panel && CONTROL_mouse_hit(MOUSE_LEFT) && state.editing_mode != DRAGGING &&
            state.editing_mode != RUBBER_BAND) {
            panel_click(call.mouse_x, call.mouse_y);
        }
        view_input(call, !on_panel);
        // Node keys wait until no drag or band is running, keeping one gesture open at a time.
        if (state.editing_mode != DRAGGING && state.editing_mode != RUBBER_BAND) node_keys();
    }
    // Returns 1 if the prompt was open at the start of the frame or is open now.
    return owned || state.override_main_editor ? 1 : 0;
}
