// The tilemap editor's frame: the map view shared by the nine modes, the
// help pages, zoom, grid, guide box, scrolling, layer choice, undo and saving.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "compiler/global_param_list.h"
#include "editor/editor.h"
#include "editor/editor_icons.h"
#include "editor/modes.h"
#include "editor/new_editor.h"
#include "editor/tilemap_draw.h"
#include "editor/undo.h"
#include "input/control.h"
#include "presentation/output.h"
#include "presentation/simple_gui.h"
#include "storage/log.h"
#include "world/tilemaps.h"

namespace {
// Key codes of the control layer.
enum : int {
    // Numbers passed to the CONTROL_ key functions. view_keys uses KEY_F3 + mode, so it counts on
    // the codes after KEY_F3 being the following function keys.
    KEY_A = 1, KEY_G = 7, KEY_K = 11, KEY_L = 12, KEY_M = 13, KEY_N = 14, KEY_O = 15, KEY_P = 16, KEY_Q = 17,
    KEY_S = 19, KEY_V = 22, KEY_X = 24, KEY_Y = 25, KEY_Z = 26, KEY_1 = 28, KEY_F1 = 47, KEY_F2 = 48, KEY_F3 = 49,
    KEY_LEFT = 82, KEY_RIGHT = 83, KEY_UP = 84, KEY_DOWN = 85, KEY_LEFT_CONTROL = 105, KEY_RIGHT_CONTROL = 106,
};
constexpr int MOUSE_MIDDLE = 2;

// Indexed by mode number, in the same order that TILEMAPS_edit_call_appropriate_editor dispatches
// the modes.
const char *const mode_names[EDIT_MODES] = {
    "TILEMAP EDITING MODE", "ROOM ZONE EDITING MODE", "SPAWN POINT EDITING MODE", "PATH EDITING MODE",
    "AI ZONES EDITING MODE", "AI NODES EDITING MODE", "TILE GROUPING EDITOR", "HELPER TAG EDITOR",
    "VERTEX COLOUR EDITOR"};

// draw_help shows these lines alternately in yellow and cyan.
const char *const general_help[] = {
    "CURSORS SCROLL WINDOW.                ", "R_SHIFT+CURSORS SCROLL WINDOW 1 ROOM. ",
    "HOLD MMB AND DRAG TO MOVE WINDOW.     ", "F1 = GENERAL HELP PAGE.               ",
    "F2 = SPECIFIC HELP PAGE.              ", "F3 = TILEMAP EDITING MODE             ",
    "F4 = ROOM ZONE EDITING MODE           ", "F5 = SPAWN POINT EDITING MODE         ",
    "F6 = PATH EDITING MODE                ", "F7 = AI ZONES EDITING MODE            ",
    "F8 = AI NODES EDITING MODE            ", "F9 = TILE GROUPING EDITOR             ",
    "F10 = HELPER TAG EDITOR               ", "F11 = VERTEX COLOUR EDITOR            ",
    "DOUBLE CLICKING MMB TOGGLES DIALOGUES.", "Q/A/Z/X = ALTER GUIDE SIZE.           ",
    "O/P = SELECT EDITING LAYER.           ", "K/L = SELECT ZOOM LEVEL.              ",
    "N/M = SELECT GRID SIZE.\t              ", "V = TOGGLE VERTEX COLOUR DISPLAY MODE.",
    "G = TOGGLE GRID.                      ",
    // Beyond the classic page: what keeps work safe.
    "1-8 = EDITING LAYER. WHEEL = ZOOM.    ", "CTRL+Z = UNDO. CTRL+Y = REDO.         ",
    "CTRL+S = SAVE ALL. ESC = OVERVIEW.    ", "WORK IS AUTOSAVED EVERY 2 MINUTES.    "};

// One mode's help lines with their count. An entry with no lines and a count of 0 makes draw_help
// show "NO HELP PAGE FOR THIS MODE."
struct help_page {
    const char *const *lines;
    int count;
};
const char *const help_tilemap[] = {
    "HOLD LMB TO PLACE TILES.              ", "CLICK AND DRAG RMB TO COPY TILES.     ",
    "ROLL MOUSE TO CYCLE THROUGH TILES.    ", "CLICK ARROWS AT SIDE OF SCREEN TO     ",
    "ALTER MAP SIZE. SHIFT-CLICK TO ALTER  ", "IN MULTIPLES OF 8.                    ",
    "CLICK ICONS TO ALTER DRAWING MODE.    ", "W/S = NEXT/PREVIOUS TILE.             "};
const char *const help_zones[] = {"CLICK LMB TO PLACE ZONE TILES, OR USE ", "RECTANGLE OR FILL TOOLS.              "};
const char *const help_spawn[] = {
    "CLICK LMB TO SELECT SPAWN POINTS WHEN ", "CURSOR IS OVER ONE.                   ",
    "RMB DESELECTS SPAWN POINT.            ", "CLICK LMB IN FREE AREA TO CREATE NEW  ",
    "SPAWN POINTS.                         ", "ERASE CHOSEN SPAWN POINT WITH DELETE. ",
    "ROLL MOUSE TO CYCLE THROUGH SPAWN     ", "POINTS WITH SAME SCRIPT AS SELECTED.  "};
const char *const help_paths[] = {
    "CLICK LMB TO SELECT PATH/NODE WHEN    ", "CURSOR IS OVER ONE.                   ",
    "LMB TO DRAG SELECTED NODE. HOLD SHIFT ", "TO EFFECT ALL SUBSEQUENT NODES, TOO.  ",
    "RMB DESELECTS PATH/NODE.              ", "CLICK LMB IN FREE AREA TO CREATE NEW  ",
    "PATH/NODE. CLICKING ON A LINE WILL    ", "SUB-DIVIDE IT WITH A NEW NODE.        ",
    "ERASE CHOSEN PATH/NODE WITH DELETE.   ", "ROLL MOUSE TO CYCLE THROUGH PATHS     ",
    "AND NODES.                            "};
const char *const help_ai_zones[] = {
    "CLICK ON ZONE/GATE TO SELECT IT.      ", "RMB DESELECTS PATH/NODE.              ",
    "CLICK AND DRAG LMB IN FREE AREA TO    ", "CREATE ZONES OR GATES.                ",
    "ERASE CHOSEN ZONE/GATE WITH DELETE.   "};
// Each count must match the length of its array; modes 5 to 8 have no page.
const help_page specific_help[EDIT_MODES] = {
    {help_tilemap, 8}, {help_zones, 2}, {help_spawn, 8}, {help_paths, 11}, {help_ai_zones, 5},
    {nullptr, 0},      {nullptr, 0},    {nullptr, 0},    {nullptr, 0}};

// Wheel position seen on the last frame, so the difference from it gives the steps rolled.
// open_editor resets it so that rolling done before opening doesn't zoom.
int last_wheel = 0;
bool ctrl_down() { return CONTROL_key_down(KEY_LEFT_CONTROL) || CONTROL_key_down(KEY_RIGHT_CONTROL); }
bool shift_down() { return CONTROL_key_down(CONTROL_KEY_LEFT_SHIFT) || CONTROL_key_down(CONTROL_KEY_RIGHT_SHIFT); }

// edit_frame.map must already be a valid index, which open_editor ensures.
tilemap_record &current_map() { return cm[(size_t)edit_frame.map]; }

// Built afresh for every call so the mode sees the current view and mouse. pointer_icon is passed
// by address so the mode can change the cursor drawn this frame.
EDIT_mode_call mode_call()
{
    EDIT_mode_call call;
    call.dialogues_shown = edit_frame.dialogues;
    call.pointer_icon = &edit_frame.pointer_icon;
    call.view_x = edit_frame.view_x;
    call.view_y = edit_frame.view_y;
    call.view_width = edit_frame.view_width;
    call.view_height = edit_frame.view_height;
    call.map = edit_frame.map;
    call.mouse_x = CONTROL_mouse_x();
    call.mouse_y = CONTROL_mouse_y();
    call.zoom = edit_frame.zoom;
    call.grid = edit_frame.grid;
    call.layer = edit_frame.layer;
    return call;
}

// Every mode gets the message whether or not it is active, so that each can initialise or close.
void send_all_modes(int message)
{
    for (int mode = 0; mode < EDIT_MODES; mode++) TILEMAPS_edit_call_appropriate_editor(mode, message, mode_call());
}

float cell_pixels() { return (float)EDIT_cell_size(edit_frame.map) * edit_frame.zoom; }

// The view's size in cells (rounded up).
int view_cells_across() { return (int)std::ceil((float)edit_frame.view_width / cell_pixels()); }
// For example, a 640-pixel view with 24-pixel cells is 27 cells across.
int view_cells_down() { return (int)std::ceil((float)edit_frame.view_height / cell_pixels()); }

void clamp_view()
{
    const tilemap_record &m = current_map();
    // Keeps at least one map column and one map row on screen: the lowest view_x leaves map column
    // 0 at the view's right edge, and the highest puts the last column at its left edge.
    edit_frame.view_x = std::clamp(edit_frame.view_x, -view_cells_across() + 1, std::max(m.width - 1, 0));
    edit_frame.view_y = std::clamp(edit_frame.view_y, -view_cells_down() + 1, std::max(m.height - 1, 0));
}

void clamp_layer()
{
    // A map with no layers gives layer 0.
    edit_frame.layer = std::clamp(edit_frame.layer, 0, std::max(current_map().layers - 1, 0));
}

void announce_grid()
{
    // Uses the same limits as TILEMAPS_draw_grid, 1 or less and 7 pixels, so the message says why
    // no grid is showing.
    if (edit_frame.grid <= 1) EDIT_status("NO GRID!");
    else if ((float)edit_frame.grid * edit_frame.zoom <= 7.0f) EDIT_status("GRID NOT VISIBLE AT THIS ZOOM!");
    else EDIT_status("GRID = %i   ZOOM = %f", edit_frame.grid, (double)edit_frame.zoom);
}

void set_zoom_level(int level, bool keep_mouse_cell)
{
    level = std::clamp(level, 0, EDIT_ZOOM_LEVELS - 1);
    // The same level, including a request clamped at either end of the range, only repeats the
    // grid message.
    if (level == edit_frame.zoom_level) {
        announce_grid();
        return;
    }
    float old_cell = cell_pixels();
    int centre_x, centre_y;
    if (keep_mouse_cell) {
        // For example, with the mouse at x 300, 24-pixel cells and view_x 10, the kept cell is 10
        // + 12 = 22. After zooming to 48-pixel cells a 640-pixel view is 14 cells, so view_x
        // becomes 22 - 7 = 15.
        centre_x = edit_frame.view_x + (int)((float)CONTROL_mouse_x() / old_cell);
        centre_y = edit_frame.view_y + (int)((float)CONTROL_mouse_y() / old_cell);
    } else {
        centre_x = edit_frame.view_x + view_cells_across() / 2;
        centre_y = edit_frame.view_y + view_cells_down() / 2;
    }
    edit_frame.zoom_level = level;
    // zoom always takes the table's value for the new level, so the two fields stay in step.
    edit_frame.zoom = edit_zoom_levels[level];
    edit_frame.view_x = centre_x - view_cells_across() / 2;
    edit_frame.view_y = centre_y - view_cells_down() / 2;
    clamp_view();
    announce_grid();
}

void draw_help()
{
    const char *const *lines = nullptr;
    int count = 0;
    const char *title = nullptr;
    // F1 wins when both F1 and F2 are held, and a page shows only while its key is down.
    if (CONTROL_key_down(KEY_F1)) {
        lines = general_help;
        count = (int)(sizeof general_help / sizeof general_help[0]);
        title = "          GENERAL HELP PAGE!          ";
    } else if (CONTROL_key_down(KEY_F2)) {
        // edit_frame.mode must lie in 0 .. EDIT_MODES - 1 here.
        const help_page &page = specific_help[edit_frame.mode];
        lines = page.lines;
        count = page.count;
        title = "          SPECIFIC HELP PAGE!         ";
    }
    if (!title) return;
    OUTPUT_filled_rectangle(160, 80, 480, 400, 0, 0, 0);
    OUTPUT_rectangle(160, 80, 480, 400, 255, 255, 255);
    OUTPUT_text(164, 88, title, 255, 255, 255, 10000);
    OUTPUT_text(164, 96, "--------------------------------------", 255, 255, 255, 10000);
    if (count == 0) OUTPUT_text(164, 112, "NO HELP PAGE FOR THIS MODE.", 255, 255, 0, 10000);
    for (int i = 0; i < count; i++) {
        bool yellow = i % 2 == 0;
        OUTPUT_text(164, 112 + i * 8, lines[i], yellow ? 255 : 0, 255, yellow ? 0 : 255, 10000);
    }
}

void draw_spawn_points()
{
    const tilemap_record &m = current_map();
    float scale = edit_frame.zoom;
    // Spawn points are in map pixels, not cells. For example, view_x 10 with 16-pixel cells is
    // pixel 160, so a point at x 200 at zoom 2 lands at screen x 80.
    float origin_x = (float)edit_frame.view_x * (float)EDIT_cell_size(edit_frame.map);
    float origin_y = (float)edit_frame.view_y * (float)EDIT_cell_size(edit_frame.map);
    for (const spawn_point &p : m.spawn_points) {
        int x = (int)(((float)p.x - origin_x) * scale), y = (int)(((float)p.y - origin_y) * scale);
        // Points are culled a little outside the view so that crosses at the edge are still partly
        // drawn.
        if (x < -8 || y < -8 || x > edit_frame.view_width + 8 || y > edit_frame.view_height + 8) continue;
        OUTPUT_line(x - 4, y, x + 4, y, 0, 255, 255);
        OUTPUT_line(x, y - 4, x, y + 4, 0, 255, 255);
    }
}

void draw_view()
{
    const tilemap_record &m = current_map();
    int first = 0, end = m.layers;
    // Choice 1 shows the layers up to and including the editing one, choice 2 only the editing
    // one, and any other choice every layer.
    switch (TILEMAPS_layer_display_choice()) {
    case 1: end = edit_frame.layer + 1; break;
    case 2:
        first = edit_frame.layer;
        end = edit_frame.layer + 1;
        break;
    default: break;
    }
    TILEMAPS_draw(first, end, edit_frame.map, edit_frame.view_x, edit_frame.view_y, edit_frame.view_width,
                  edit_frame.view_height, edit_frame.zoom, edit_frame.vertex_display);
    // Spawn crosses are not drawn in mode 4.
    if (edit_frame.mode != 4) draw_spawn_points();
    if (edit_frame.grid_on) {
        TILEMAPS_draw_grid(edit_frame.map, edit_frame.view_x, edit_frame.view_y, edit_frame.view_width,
                           edit_frame.view_height, edit_frame.zoom, edit_frame.grid);
    }
    TILEMAPS_draw_guides(edit_frame.map, edit_frame.view_x, edit_frame.view_y, edit_frame.view_width,
                         edit_frame.view_height, edit_frame.zoom);
    int mx = CONTROL_mouse_x(), my = CONTROL_mouse_y();
    int size = EDIT_cell_size(edit_frame.map);
    // Mouse position in map pixels, then the top-left pixel of its cell. For example, mouse x 100
    // at zoom 2 with view_x 3 and 16-pixel cells gives 50 + 48 = 98, cell 6, shown as 96.
    int px = (int)((float)mx / edit_frame.zoom) + edit_frame.view_x * size;
    int py = (int)((float)my / edit_frame.zoom) + edit_frame.view_y * size;
    int cx = (int)std::floor((float)px / (float)size), cy = (int)std::floor((float)py / (float)size);
    char text[96];
    snprintf(text, sizeof text, "%i,%i (%i,%i)", px, py, cx * size, cy * size);
    OUTPUT_text(0, 472, text, 255, 255, 255, 10000);
}

void view_keys()
{
    const tilemap_record &m = current_map();
    // Escape closes every mode and leaves the editor by setting game_state to 2; nothing else is
    // handled this frame.
    if (CONTROL_key_hit(CONTROL_KEY_ESCAPE)) {
        send_all_modes(EDIT_MESSAGE_CLOSE);
        edit_frame.open = false;
        game_state = 2;
        return;
    }
    for (int mode = 0; mode < EDIT_MODES; mode++) {
        // F3 picks mode 0, F4 mode 1 and so on. The old mode gets LEAVE before the new one gets
        // ENTER, and only the first key hit in a frame counts.
        if (!CONTROL_key_hit(KEY_F3 + mode) || mode == edit_frame.mode) continue;
        TILEMAPS_edit_call_appropriate_editor(edit_frame.mode, EDIT_MESSAGE_LEAVE, mode_call());
        edit_frame.mode = mode;
        EDIT_status("%s", mode_names[mode]);
        TILEMAPS_edit_call_appropriate_editor(mode, EDIT_MESSAGE_ENTER, mode_call());
        break;
    }
    if (ctrl_down()) {
        // A gesture still held (a stroke, a nudge) is finished before it can be undone.
        EDIT_command_keys(EDIT_UNDO_in_step());
        // An undo or a redo can change the map's size or its layers, so the layer and the view are
        // clamped again.
        clamp_layer();
        clamp_view();
        return; // with control held the letters are commands, not the frame's keys
    }
    for (int k = 0; k < 8; k++) {
        // Keys 1 to 8 pick layers 0 to 7, clamped to the layers the map has.
        if (CONTROL_key_hit(KEY_1 + k)) {
            edit_frame.layer = k;
            clamp_layer();
            EDIT_status("EDITING LAYER : %i", edit_frame.layer);
        }
    }
    if (CONTROL_key_hit(KEY_O) || CONTROL_key_hit(KEY_P)) {
        // P wins when O and P are both hit in the same frame.
        edit_frame.layer += CONTROL_key_hit(KEY_P) ? 1 : -1;
        clamp_layer();
        EDIT_status("EDITING LAYER : %i", edit_frame.layer);
    }
    if (CONTROL_key_hit(KEY_G)) {
        edit_frame.grid_on = !edit_frame.grid_on;
        EDIT_status(edit_frame.grid_on ? "GRID DISPLAY ON" : "GRID DISPLAY OFF");
    }
    if (CONTROL_key_hit(KEY_V)) {
        static const char *const names[4] = {"NONE", "SINGLE LAYER", "TILE BASED", "CORNER BASED"};
        // Cycles through 0 to 3, the colour_mode that draw_view passes to TILEMAPS_draw.
        edit_frame.vertex_display = (edit_frame.vertex_display + 1) % 4;
        EDIT_status("VERTEX COLOUR DISPLAY = %s", names[edit_frame.vertex_display]);
    }
    if (CONTROL_key_hit(KEY_N)) {
        // The grid halves down to 1, which means no grid, and doubles up to a limit of 64.
        edit_frame.grid = std::max(edit_frame.grid / 2, 1);
        announce_grid();
    }
    if (CONTROL_key_hit(KEY_M)) {
        edit_frame.grid = std::min(edit_frame.grid * 2, 64);
        announce_grid();
    }
    if (CONTROL_key_hit(KEY_K)) set_zoom_level(edit_frame.zoom_level - 1, false);
    if (CONTROL_key_hit(KEY_L)) set_zoom_level(edit_frame.zoom_level + 1, false);

    // The room guide box, with key repeat.
    bool guide = false;
    auto repeat = [](int key) { return CONTROL_key_repeat(key, 10, 5, false); };
    if (repeat(KEY_Q)) guide_box_height--, guide = true;
    if (repeat(KEY_A)) guide_box_height++, guide = true;
    if (repeat(KEY_Z)) guide_box_width--, guide = true;
    if (repeat(KEY_X)) guide_box_width++, guide = true;
    if (guide) {
        // Guide sizes are kept between 1 and the map's width and height.
        guide_box_width = std::clamp(guide_box_width, 1, std::max(m.width, 1));
        guide_box_height = std::clamp(guide_box_height, 1, std::max(m.height, 1));
        EDIT_status("WIDTH = %i   HEIGHT = %i", guide_box_width, guide_box_height);
    }

    // Cursor keys: one cell a frame, or with shift one room at a time.
    bool shift = shift_down();
    int dx = 0, dy = 0;
    struct {
        int key, x, y;
    } const cursors[4] = {{KEY_LEFT, -1, 0}, {KEY_RIGHT, 1, 0}, {KEY_UP, 0, -1}, {KEY_DOWN, 0, 1}};
    for (const auto &c : cursors) {
        // Without shift a held key scrolls on every frame; with shift each press moves only once.
        if (shift ? CONTROL_key_hit(c.key) : CONTROL_key_down(c.key)) dx += c.x, dy += c.y;
    }
    if (dx != 0 || dy != 0) {
        if (shift) {
            int gw = std::max(guide_box_width, 1), gh = std::max(guide_box_height, 1);
            // Snaps to the next multiple of the guide size in the given direction. For example,
            // view_x 25 with width 20 goes right to 40 and left to 20, and from 40 it goes left to
            // 20.
            auto jump = [](int at, int step, int direction) {
                if (direction > 0) return (int)(std::floor((double)at / step) + 1) * step;
                if (direction < 0) return (int)(std::ceil((double)at / step) - 1) * step;
                return at;
            };
            edit_frame.view_x = jump(edit_frame.view_x, gw, dx);
            edit_frame.view_y = jump(edit_frame.view_y, gh, dy);
        } else {
            edit_frame.view_x += dx;
            edit_frame.view_y += dy;
        }
        clamp_view();
        // The top left is reported in map pixels, not cells.
        EDIT_status("TOP LEFT = %i,%i", edit_frame.view_x * EDIT_cell_size(edit_frame.map),
                    edit_frame.view_y * EDIT_cell_size(edit_frame.map));
    }
}

void mouse_view_controls(bool input_owned)
{
    // Zoom on the wheel over the map: towards 8 keeps the cell under the
    // mouse in the middle of the view, back keeps the view's centre. Over a
    // mode's panel or strip the wheel is the mode's.
    int wheel = CONTROL_mouse_z();
    // Steps rolled since the last frame. Only the sign is used, so a frame zooms by at most one
    // level.
    int steps = wheel - last_wheel;
    last_wheel = wheel;
    if (steps != 0 && !input_owned && CONTROL_mouse_x() < edit_frame.view_width &&
        CONTROL_mouse_y() < edit_frame.view_height) {
        set_zoom_level(edit_frame.zoom_level + (steps > 0 ? 1 : -1), steps > 0);
    }
    // The middle button drags the view; a double click shows or hides the dialogues.
    if (edit_frame.drag_cooldown > 0) edit_frame.drag_cooldown--;
    if (CONTROL_mouse_hit(MOUSE_MIDDLE)) {
        // Two presses within 20 frames toggle the dialogues, unless a drag moved the view in the
        // last 20 frames. last_middle_click is then pushed far back so that a third press starts a
        // new pair.
        if (frames_so_far - edit_frame.last_middle_click <= 20 && edit_frame.drag_cooldown == 0) {
            edit_frame.dialogues = !edit_frame.dialogues;
            edit_frame.last_middle_click = -1000;
        } else {
            edit_frame.last_middle_click = frames_so_far;
        }
        // Every press also starts a drag from the current mouse position and view.
        edit_frame.dragging = true;
        edit_frame.drag_x = CONTROL_mouse_x();
        edit_frame.drag_y = CONTROL_mouse_y();
        edit_frame.drag_view_x = edit_frame.view_x;
        edit_frame.drag_view_y = edit_frame.view_y;
    }
    if (edit_frame.dragging) {
        if (!CONTROL_mouse_down(MOUSE_MIDDLE)) {
            edit_frame.dragging = false;
        } else {
            // The offset is measured from where the drag started rather than from the last frame,
            // so the truncated remainders don't add up. For example, dragging 50 pixels left with
            // 24-pixel cells scrolls 2 cells right.
            int cells_x = (int)((float)(edit_frame.drag_x - CONTROL_mouse_x()) / cell_pixels());
            int cells_y = (int)((float)(edit_frame.drag_y - CONTROL_mouse_y()) / cell_pixels());
            if (cells_x != 0 || cells_y != 0) edit_frame.drag_cooldown = 20;
            edit_frame.view_x = edit_frame.drag_view_x + cells_x;
            edit_frame.view_y = edit_frame.drag_view_y + cells_y;
            clamp_view();
        }
    }
}

void open_editor(int map)
{
    // With no maps, a blank one is made, entered in the global parameter list under its name and
    // marked as changed.
    if (cm.empty()) {
        int blank = TILEMAPS_create(true);
        GPL_add_to_global_parameter_list("TILEMAPS", cm[(size_t)blank].name, blank);
        EDIT_mark_map_changed(blank);
    }
    if (map >= 0) edit_frame.map = map;
    // Clamped after any creation, so cm holds at least one map at this point.
    edit_frame.map = std::clamp(edit_frame.map, 0, (int)cm.size() - 1);
    edit_frame.zoom = edit_zoom_levels[std::clamp(edit_frame.zoom_level, 0, EDIT_ZOOM_LEVELS - 1)];
    // A grid of 1 or less becomes one cell size.
    if (edit_frame.grid <= 1) edit_frame.grid = EDIT_cell_size(edit_frame.map);
    clamp_layer();
    last_wheel = CONTROL_mouse_z();
    // INITIALISE goes to every mode only on the first opening, while ENTER goes to the current
    // mode on every call.
    if (!edit_frame.open) {
        send_all_modes(EDIT_MESSAGE_INITIALISE);
        edit_frame.open = true;
    }
    TILEMAPS_edit_call_appropriate_editor(edit_frame.mode, EDIT_MESSAGE_ENTER, mode_call());
    EDIT_status("EDITING %s: F1 FOR HELP", current_map().name);
}
} // namespace

void EDIT_command_keys(bool gesture_held)
{
    const char *label = nullptr;
    // Ctrl+Y or Ctrl+Shift+Z redoes; Ctrl+Z without shift undoes.
    bool redo = CONTROL_key_hit(KEY_Y) || (CONTROL_key_hit(KEY_Z) && shift_down());
    // While a gesture is held, neither undo nor redo runs, so an undo can't land inside an
    // unfinished step.
    if (gesture_held && (redo || CONTROL_key_hit(KEY_Z))) {
        EDIT_status("LET GO OF THE MOUSE BUTTON FIRST");
    } else if (redo) {
        if (EDIT_UNDO_redo(&label)) EDIT_status("REDONE: %s", label);
        else EDIT_status("NOTHING TO REDO");
    } else if (CONTROL_key_hit(KEY_Z)) {
        if (EDIT_UNDO_undo(&label)) EDIT_status("UNDONE: %s", label);
        else EDIT_status("NOTHING TO UNDO");
    }
    // Saving runs even while a gesture is held, and the summary shown is cut to 150 characters.
    if (CONTROL_key_hit(KEY_S)) {
        std::string summary;
        EDIT_save_all(&summary);
        EDIT_status("%.150s", summary.c_str());
    }
}

const char *EDIT_mode_name(int mode) { return mode >= 0 && mode < EDIT_MODES ? mode_names[mode] : ""; }

// Returns the mode's result. A nonzero result from RUN means the mode owns input this frame, which
// keeps the frame's keys and wheel zoom off. Unknown modes return 0.
int TILEMAPS_edit_call_appropriate_editor(int mode, int message, const EDIT_mode_call &call)
{
    switch (mode) {
    case 0: return TILEMAPS_edit_tilemap(message, call);
    case 1: return ROOMZONES_edit_room_zones(message, call);
    case 2: return SPAWNPOINTS_edit_spawn_points(message, call);
    case 3: return PATHS_edit_paths(message, call);
    case 4: return AIZONES_edit_ai_zones(message, call);
    case 5: return AINODES_edit_ai_nodes(message, call);
    case 6: return TILEGROUPS_edit_tile_grouping(message, call);
    case 7: return HELPERTAGS_edit_helper_tagging(message, call);
    case 8: return TILEMAPS_edit_vertex_colours(message, call);
    default: return 0;
    }
}

bool TILEMAPS_edit(bool first_call, int map)
{
    if (first_call) open_editor(map);
    // An undo, a redo or a resize may have changed the map's size.
    clamp_layer();
    clamp_view();
    EDIT_status_tick();
    SIMPGUI_check_all_buttons();
    // The view's size depends on the mode and on whether dialogues show. It is set before the view
    // is drawn and before the mode runs.
    edit_frame.view_width = TILEMAPS_mode_view_width(edit_frame.mode, edit_frame.dialogues);
    edit_frame.view_height = TILEMAPS_mode_view_height(edit_frame.mode, edit_frame.dialogues);
    OUTPUT_clear_screen();
    draw_view();
    // Reset on every frame; the mode may choose another cursor through pointer_icon.
    edit_frame.pointer_icon = EDIT_ICON_POINTER;
    // The mode runs after the map is drawn so its marks appear on top, and before the status text,
    // help page and pointer, which are drawn over it.
    int owned = TILEMAPS_edit_call_appropriate_editor(edit_frame.mode, EDIT_MESSAGE_RUN, mode_call());
    if (EDIT_UNDO_take_history_lost()) EDIT_status("THAT CHANGE WAS TOO LARGE TO UNDO: THE UNDO HISTORY IS EMPTY");
    if (EDIT_status_frames_left() > 0) OUTPUT_text(8, 8, EDIT_status_text(), 255, 255, 255, 10000);
    draw_help();
    EDIT_draw_icon(edit_frame.pointer_icon, CONTROL_mouse_x(), CONTROL_mouse_y());
    // View controls come after the mode so they know whether the mode owns input this frame.
    mouse_view_controls(owned != 0);
    if (!owned) view_keys();
    EDIT_autosave_upkeep();
    EDIT_screenshot_upkeep();
    // Returns false once game_state is 1.
    return game_state != 1;
}

void EDIT_close_tilemap_editor()
{
    // Does nothing when the editor isn't open; otherwise CLOSE reaches every mode.
    if (!edit_frame.open) return;
    send_all_modes(EDIT_MESSAGE_CLOSE);
    edit_frame.open = false;
}
