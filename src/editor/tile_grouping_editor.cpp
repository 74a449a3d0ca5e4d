// Mode 6 of the tilemap editor: tile groups of the editing layer. The map
// is drawn with the group marks over it; a strip along the bottom names the
// layer and switches between fast and precise editing. A held-button stroke
// is one undo step.
#include "editor/tile_grouping_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_set>
#include <vector>

#include "editor/editor.h"
#include "editor/editor_icons.h"
#include "editor/modes.h"
#include "editor/tilemap_draw.h"
#include "editor/undo.h"
#include "input/control.h"
#include "presentation/output.h"
#include "world/tilegroup.h"
#include "world/tilemaps.h"

namespace {
constexpr int MOUSE_LEFT = 0, MOUSE_RIGHT = 1;
constexpr int STRIP_Y = EDIT_SCREEN_HEIGHT - EDIT_GROUPING_STRIP_HEIGHT;
constexpr int LAYER_BOX_X = 8, MODE_BOX_X = 144, BOX_Y = STRIP_Y + 40, BOX_HEIGHT = 32;
constexpr int LAYER_BOX_WIDTH = 120, MODE_BOX_WIDTH = 160;

// Neighbour steps by direction bit: up, right, down, left.
constexpr int step_x[4] = {0, 1, 0, -1}, step_y[4] = {-1, 0, 1, 0};

struct grouping_state {
    bool fast = true;
    int stroke_button = -1; // the button of the stroke being recorded, -1 none
    int last_x = 0, last_y = 0; // the cell the stroke is on
    bool started = false;       // fast editing: the first cell is taken in
    int layer = 0;
    std::vector<int64_t> absorbed; // fast editing: cells marked in this stroke
};
grouping_state state;

int64_t cell_index(int map, int layer, int64_t x, int64_t y)
{
    if (!TILEMAPS_valid_map(map)) return -1;
    const tilemap_record &m = cm[(size_t)map];
    if (layer < 0 || layer >= m.layers || x < 0 || y < 0 || x >= m.width || y >= m.height) return -1;
    return x + m.width * (y + (int64_t)layer * m.height);
}

// A mark as a neighbour mask: "being added" and unknown values join nothing.
int links_of(int mark) { return mark >= 0 && mark <= 15 ? mark : 0; }

// Absorbs (99) or resets (0) a cell and every cell joined to it through the
// old marks, as TILEGROUPS_alter_group does, one recorded cell at a time so
// that only the group's cells are written.
void alter_group(int map, int layer, int x, int y, bool reset)
{
    int64_t start = cell_index(map, layer, x, y);
    if (start < 0) return;
    const tilemap_record &m = cm[(size_t)map];
    struct reached {
        int64_t x, y, index;
    };
    std::vector<reached> work{{x, y, start}};
    std::unordered_set<int64_t> seen{start};
    for (size_t i = 0; i < work.size(); i++) {
        reached r = work[i];
        int old = links_of(m.group_marks[(size_t)r.index]);
        for (int d = 0; d < 4; d++) {
            if (!(old & (1 << d))) continue;
            int64_t next = cell_index(map, layer, r.x + step_x[d], r.y + step_y[d]);
            if (next < 0 || !seen.insert(next).second) continue;
            work.push_back({r.x + step_x[d], r.y + step_y[d], next});
        }
    }
    for (const reached &r : work) {
        EDIT_UNDO_set_cell(map, EDIT_CELLS_GROUP_MARKS, r.index, reset ? 0 : GROUP_BEING_MARKED);
        if (!reset) state.absorbed.push_back(r.index);
    }
}

// Turns the stroke's marks into links, as TILEGROUPS_create_group does for
// the block of marked cells the stroke touched (found from its cells, so a
// stroke on the largest map costs what the block costs).
void link_absorbed(int map, int layer)
{
    if (!TILEMAPS_valid_map(map) || state.absorbed.empty()) return;
    const tilemap_record &m = cm[(size_t)map];
    int64_t layer_first = (int64_t)layer * m.width * m.height;
    std::vector<int64_t> block;
    std::unordered_set<int64_t> seen;
    for (int64_t c : state.absorbed) {
        if (m.group_marks[(size_t)c] == GROUP_BEING_MARKED && seen.insert(c).second) block.push_back(c);
    }
    for (size_t i = 0; i < block.size(); i++) {
        int64_t in_layer = block[i] - layer_first;
        int64_t x = in_layer % m.width, y = in_layer / m.width;
        for (int d = 0; d < 4; d++) {
            int64_t next = cell_index(map, layer, x + step_x[d], y + step_y[d]);
            if (next >= 0 && m.group_marks[(size_t)next] == GROUP_BEING_MARKED && seen.insert(next).second)
                block.push_back(next);
        }
    }
    // Every mask is worked out before any is written.
    std::vector<int> masks(block.size(), 0);
    for (size_t i = 0; i < block.size(); i++) {
        int64_t in_layer = block[i] - layer_first;
        int64_t x = in_layer % m.width, y = in_layer / m.width;
        for (int d = 0; d < 4; d++) {
            int64_t next = cell_index(map, layer, x + step_x[d], y + step_y[d]);
            if (next >= 0 && m.group_marks[(size_t)next] == GROUP_BEING_MARKED) masks[i] |= 1 << d;
        }
    }
    for (size_t i = 0; i < block.size(); i++) EDIT_UNDO_set_cell(map, EDIT_CELLS_GROUP_MARKS, block[i], masks[i]);
    state.absorbed.clear();
}

void end_stroke(int map)
{
    if (state.stroke_button < 0) return;
    if (state.fast && state.stroke_button == MOUSE_LEFT) link_absorbed(map, state.layer);
    state.absorbed.clear();
    state.stroke_button = -1;
    EDIT_UNDO_end();
}

// The cell under the mouse; false when the mouse is off the view.
bool mouse_cell(const EDIT_mode_call &call, int &x, int &y)
{
    if (call.mouse_x < 0 || call.mouse_y < 0 || call.mouse_x >= call.view_width || call.mouse_y >= call.view_height)
        return false;
    float cell = (float)EDIT_cell_size(call.map) * call.zoom;
    x = call.view_x + (int)std::floor((float)call.mouse_x / cell);
    y = call.view_y + (int)std::floor((float)call.mouse_y / cell);
    return true;
}

// Fast editing: the cell's group joins the stroke (or, with the right
// button, is broken up).
void fast_cell(int map, int x, int y)
{
    int mark = TILEGROUPS_read_group_tile(map, state.layer, x, y);
    if (state.stroke_button == MOUSE_RIGHT) {
        if (mark > 0) alter_group(map, state.layer, x, y, true);
    } else if (mark >= 0 && mark != GROUP_BEING_MARKED) {
        alter_group(map, state.layer, x, y, false);
    }
}

// Follows the mouse from the stroke's cell to the cell under it one side at
// a time (across, then down), so a quick move misses no cell: precise
// editing joins or parts each pair it crosses, fast editing takes in each
// cell it reaches.
void walk_to(const EDIT_mode_call &call, int to_x, int to_y)
{
    while (state.last_x != to_x || state.last_y != to_y) {
        int nx = state.last_x, ny = state.last_y;
        if (nx != to_x) nx += nx < to_x ? 1 : -1;
        else ny += ny < to_y ? 1 : -1;
        if (state.fast) fast_cell(call.map, nx, ny);
        else
            TILEGROUPS_link_cells(call.map, state.layer, state.last_x, state.last_y, nx, ny,
                                  state.stroke_button == MOUSE_LEFT);
        state.last_x = nx;
        state.last_y = ny;
    }
}

void view_mouse(const EDIT_mode_call &call)
{
    int x = 0, y = 0;
    bool on_view = mouse_cell(call, x, y);
    if (state.stroke_button < 0) {
        if (!on_view) return;
        int button = CONTROL_mouse_hit(MOUSE_LEFT) ? MOUSE_LEFT : CONTROL_mouse_hit(MOUSE_RIGHT) ? MOUSE_RIGHT : -1;
        if (button < 0) return;
        state.stroke_button = button;
        state.layer = call.layer;
        state.last_x = x;
        state.last_y = y;
        state.started = false;
        state.absorbed.clear();
        EDIT_UNDO_begin(state.fast ? (button == MOUSE_LEFT ? "GROUP CELLS" : "BREAK GROUP")
                                   : (button == MOUSE_LEFT ? "LINK CELLS" : "UNLINK CELLS"));
    }
    if (!CONTROL_mouse_down(state.stroke_button)) {
        end_stroke(call.map);
        return;
    }
    if (!on_view) return; // a stroke over the strip changes nothing
    if (state.fast && !state.started) {
        fast_cell(call.map, x, y);
        state.started = true;
    }
    walk_to(call, x, y);
}

void draw_strip(const EDIT_mode_call &call)
{
    OUTPUT_filled_rectangle(0, STRIP_Y, EDIT_SCREEN_WIDTH - 1, EDIT_SCREEN_HEIGHT - 1, 0, 0, 0);
    OUTPUT_hline(0, STRIP_Y, EDIT_SCREEN_WIDTH - 1, 255, 255, 255);
    OUTPUT_text(8, STRIP_Y + 8, "BLOCK GROUPING EDITOR", 255, 255, 255, 10000);
    OUTPUT_text(LAYER_BOX_X, STRIP_Y + 28, "EDITING LAYER", 0, 255, 255, 10000);
    char text[64];
    snprintf(text, sizeof text, "%3d", call.layer);
    TILEMAPS_dialogue_box(LAYER_BOX_X, BOX_Y, LAYER_BOX_WIDTH, BOX_HEIGHT, text, 255, 255, 255);
    OUTPUT_text(MODE_BOX_X, STRIP_Y + 28, "CLICK TO SWITCH", 0, 255, 255, 10000);
    TILEMAPS_dialogue_box(MODE_BOX_X, BOX_Y, MODE_BOX_WIDTH, BOX_HEIGHT, state.fast ? "FAST EDITING" : "PRECISE EDIT",
                          255, 255, 0);
    const int help_x = 320;
    if (state.fast) {
        OUTPUT_text(help_x, STRIP_Y + 12, "HOLD LMB OVER CELLS TO GROUP THEM:", 255, 255, 255, 10000);
        OUTPUT_text(help_x, STRIP_Y + 24, "THEY ARE LINKED WHEN LMB IS LET GO.", 255, 255, 255, 10000);
        OUTPUT_text(help_x, STRIP_Y + 36, "HOLD RMB TO BREAK A GROUP UP.", 255, 255, 255, 10000);
    } else {
        OUTPUT_text(help_x, STRIP_Y + 12, "DRAG LMB FROM CELL TO CELL TO LINK", 255, 255, 255, 10000);
        OUTPUT_text(help_x, STRIP_Y + 24, "THEM; DRAG RMB TO CUT THE LINKS.", 255, 255, 255, 10000);
    }
    snprintf(text, sizeof text, "UNDO %d   REDO %d", EDIT_UNDO_undo_steps(), EDIT_UNDO_redo_steps());
    OUTPUT_text(help_x, STRIP_Y + 60, text, 128, 128, 255, 10000);
    OUTPUT_text(help_x, STRIP_Y + 72, "F1 HELP  CTRL+Z UNDO  CTRL+S SAVE", 128, 128, 255, 10000);
}

bool over(int mx, int my, int x, int y, int width, int height)
{
    return mx >= x && mx < x + width && my >= y && my < y + height;
}
} // namespace

void TILEGROUPS_link_cells(int map, int layer, int x1, int y1, int x2, int y2, bool join)
{
    int64_t a = cell_index(map, layer, x1, y1), b = cell_index(map, layer, x2, y2);
    if (a < 0 || b < 0) return;
    int direction = -1;
    for (int d = 0; d < 4; d++) {
        if (x1 + step_x[d] == x2 && y1 + step_y[d] == y2) direction = d;
    }
    if (direction < 0) return;
    int opposite = (direction + 2) % 4;
    const tilemap_record &m = cm[(size_t)map];
    int mark_a = links_of(m.group_marks[(size_t)a]), mark_b = links_of(m.group_marks[(size_t)b]);
    if (join) {
        mark_a |= 1 << direction;
        mark_b |= 1 << opposite;
    } else {
        mark_a &= ~(1 << direction);
        mark_b &= ~(1 << opposite);
    }
    EDIT_UNDO_set_cell(map, EDIT_CELLS_GROUP_MARKS, a, mark_a);
    EDIT_UNDO_set_cell(map, EDIT_CELLS_GROUP_MARKS, b, mark_b);
}

bool TILEGROUPS_editor_fast() { return state.fast; }

void TILEGROUPS_draw_groups(int map, int layer, int view_x, int view_y, int view_width, int view_height, float zoom)
{
    if (!TILEMAPS_valid_map(map) || zoom <= 0) return;
    const tilemap_record &m = cm[(size_t)map];
    if (layer < 0 || layer >= m.layers) return;
    float cell = (float)EDIT_cell_size(map) * zoom;
    int x1 = std::max(view_x, 0), y1 = std::max(view_y, 0);
    int x2 = std::min(view_x + (int)std::ceil((float)view_width / cell) + 1, m.width);
    int y2 = std::min(view_y + (int)std::ceil((float)view_height / cell) + 1, m.height);
    int icons = EDIT_icon_bitmap();
    float scale = cell / (float)EDIT_ICON_SIZE;
    for (int y = y1; y < y2; y++) {
        const uint8_t *row = &m.group_marks[(size_t)((int64_t)m.width * (y + (int64_t)layer * m.height))];
        int sy = (int)((float)(y - view_y) * cell);
        for (int x = x1; x < x2; x++) {
            int mark = row[x];
            if (mark == 0) continue;
            int sx = (int)((float)(x - view_x) * cell);
            int size = std::max((int)cell, 1);
            if (mark != GROUP_BEING_MARKED && mark > 15) {
                OUTPUT_line(sx, sy, sx + size - 1, sy + size - 1, 255, 0, 0);
                OUTPUT_line(sx + size - 1, sy, sx, sy + size - 1, 255, 0, 0);
                continue;
            }
            int icon = mark == GROUP_BEING_MARKED ? EDIT_ICON_LINK_BEING_ADDED : EDIT_ICON_LINK_FIRST + mark;
            if (icons >= 0 && cell >= 8.0f) {
                OUTPUT_draw_sprite_scale_no_pivot(icons, icon, sx, sy, scale, 255, 255, 255);
            } else {
                // Too small for the icon: a dot, yellow while being added.
                bool adding = mark == GROUP_BEING_MARKED;
                OUTPUT_filled_rectangle(sx, sy, sx + std::max(size / 2, 1) - 1, sy + std::max(size / 2, 1) - 1, 255,
                                        adding ? 255 : 128, adding ? 0 : 255);
            }
        }
    }
}

int TILEGROUPS_edit_tile_grouping(int message, const EDIT_mode_call &call)
{
    switch (message) {
    case EDIT_MESSAGE_INITIALISE: state = grouping_state{}; return 0;
    case EDIT_MESSAGE_ENTER: return 0;
    case EDIT_MESSAGE_LEAVE:
    case EDIT_MESSAGE_CLOSE:
        end_stroke(call.map);
        return 0;
    default: break;
    }
    if (!TILEMAPS_valid_map(call.map)) return 0;
    TILEGROUPS_draw_groups(call.map, call.layer, call.view_x, call.view_y, call.view_width, call.view_height,
                           call.zoom);
    if (call.dialogues_shown) draw_strip(call);
    if (state.stroke_button >= 0 && state.layer != call.layer) end_stroke(call.map);
    if (state.stroke_button < 0 && call.dialogues_shown && CONTROL_mouse_hit(MOUSE_LEFT) &&
        over(call.mouse_x, call.mouse_y, MODE_BOX_X, BOX_Y, MODE_BOX_WIDTH, BOX_HEIGHT)) {
        state.fast = !state.fast;
        EDIT_status(state.fast ? "FAST EDITING" : "PRECISE EDITING");
        CONTROL_lock_mouse_button(MOUSE_LEFT);
        return 0;
    }
    view_mouse(call);
    return 0;
}
