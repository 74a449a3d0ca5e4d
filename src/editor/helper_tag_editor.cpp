// Mode 7 of the tilemap editor: helper tags. A left click puts the chosen
// type on a cell with no offset, and while the button is held the offset
// follows the mouse (the cell under it minus the clicked cell); the right
// button takes a tag away. Each gesture is one undo step.
#include "editor/helper_tag_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "editor/editor.h"
#include "editor/editor_icons.h"
#include "editor/modes.h"
#include "editor/tilemap_draw.h"
#include "editor/undo.h"
#include "input/control.h"
#include "presentation/output.h"
#include "world/helpertag.h"
#include "world/tilemaps.h"

namespace {
// Button indices for the control module: 0 is the left button, 1 the right.
constexpr int MOUSE_LEFT = 0, MOUSE_RIGHT = 1;
// The strip covers the bottom EDIT_GROUPING_STRIP_HEIGHT pixels (starting at y 384 on the
// 480-pixel screen); type icons run left to right TYPE_STEP apart, the arrows toggle 40 pixels
// from the right edge on the same row.
constexpr int STRIP_Y = EDIT_SCREEN_HEIGHT - EDIT_GROUPING_STRIP_HEIGHT;
constexpr int TYPES_X = 8, TYPES_Y = STRIP_Y + 24, TYPE_STEP = 34;
constexpr int TOGGLE_X = EDIT_SCREEN_WIDTH - 40, TOGGLE_Y = TYPES_Y;

// Kept across frames: the chosen type, the arrows toggle and the tag being placed, including the
// layer it was placed on so that changing layer ends the drag.
struct tag_state {
    int type = 1;
    bool all_offsets = true;
    bool dragging = false;
    // -1 until the first placement; draw_strip and HELPERTAGS_editor_edited report these values.
    int edited_x = -1, edited_y = -1, layer = 0;
};
tag_state state;

// Flat index into a map's per-cell arrays, stored layer by layer and row by row: width 20, height
// 10, cell (3, 4) on layer 1 gives 3 + 20 * (4 + 10 * 1) = 283. Returns -1 for an invalid map,
// layer or cell.
int64_t cell_index(int map, int layer, int x, int y)
{
    if (!TILEMAPS_valid_map(map)) return -1;
    const tilemap_record &m = cm[(size_t)map];
    if (layer < 0 || layer >= m.layers || x < 0 || y < 0 || x >= m.width || y >= m.height) return -1;
    return x + (int64_t)m.width * (y + (int64_t)layer * m.height);
}

// Writes a tag through the undo history: the type unless it is -1, and
// both offsets (kept to a signed byte).
void put_tag(int map, int layer, int x, int y, int x_offset, int y_offset, int type)
{
    // Callers may pass any cell; one outside the map writes nothing.
    int64_t c = cell_index(map, layer, x, y);
    if (c < 0) return;
    if (type != -1) EDIT_UNDO_set_cell(map, EDIT_CELLS_HELPER_TYPE, c, type);
    // An offset of 200 is stored as 127, one of -300 as -128.
    EDIT_UNDO_set_cell(map, EDIT_CELLS_HELPER_X, c, std::clamp(x_offset, -128, 127));
    EDIT_UNDO_set_cell(map, EDIT_CELLS_HELPER_Y, c, std::clamp(y_offset, -128, 127));
}

// Fills in the cell under the mouse at the current zoom: with 16-pixel tiles at zoom 2 a cell is
// 32 pixels, so mouse x 70 with view_x 5 gives cell 5 + 2 = 7. The cell is filled in even when the
// result, whether the mouse is inside the view, is false.
bool mouse_cell(const EDIT_mode_call &call, int &x, int &y)
{
    float cell = (float)EDIT_cell_size(call.map) * call.zoom;
    x = call.view_x + (int)std::floor((float)call.mouse_x / cell);
    y = call.view_y + (int)std::floor((float)call.mouse_y / cell);
    return call.mouse_x >= 0 && call.mouse_y >= 0 && call.mouse_x < call.view_width && call.mouse_y < call.view_height;
}

// Does nothing without a drag, so the leave and close messages can call it at any time.
void end_drag()
{
    if (!state.dragging) return;
    state.dragging = false;
    EDIT_UNDO_end();
}

void view_mouse(const EDIT_mode_call &call)
{
    int x = 0, y = 0;
    bool on_view = mouse_cell(call, x, y);
    // While dragging, the offset is rewritten every frame until the button is released or the
    // layer changes; every write falls in the undo step opened at the press, so the whole gesture
    // undoes at once.
    if (state.dragging) {
        if (!CONTROL_mouse_down(MOUSE_LEFT) || state.layer != call.layer) {
            end_drag();
            return;
        }
        // The offset may point past the map's edge; the tag's cell is inside.
        put_tag(call.map, state.layer, state.edited_x, state.edited_y, x - state.edited_x, y - state.edited_y, -1);
        return;
    }
    // A new gesture starts only with the mouse over the view.
    if (!on_view) return;
    if (CONTROL_mouse_hit(MOUSE_LEFT)) {
        if (cell_index(call.map, call.layer, x, y) < 0) return; // outside the map: nothing
        state.edited_x = x;
        state.edited_y = y;
        state.layer = call.layer;
        EDIT_UNDO_begin("HELPER TAG");
        put_tag(call.map, call.layer, x, y, 0, 0, state.type);
        // Type 0 has just erased the tag, so the step closes here instead of starting a drag.
        if (state.type == 0) {
            EDIT_UNDO_end(); // no tag, no offset to drag
            EDIT_status("TAG REMOVED AT %d,%d", x, y);
            return;
        }
        state.dragging = true;
        EDIT_status("TAG %d AT %d,%d", state.type, x, y);
    } else if (CONTROL_mouse_hit(MOUSE_RIGHT)) {
        if (cell_index(call.map, call.layer, x, y) < 0) return;
        EDIT_UNDO_begin("REMOVE HELPER TAG");
        put_tag(call.map, call.layer, x, y, 0, 0, 0);
        EDIT_UNDO_end();
        EDIT_status("TAG REMOVED AT %d,%d", x, y);
    }
}

// Draws the strip: the type icons with a yellow frame round the chosen one, the toggle, a text
// line of the choices, and the edited tag's values when one exists.
void draw_strip(const EDIT_mode_call &call)
{
    OUTPUT_filled_rectangle(0, STRIP_Y, EDIT_SCREEN_WIDTH - 1, EDIT_SCREEN_HEIGHT - 1, 0, 0, 0);
    OUTPUT_hline(0, STRIP_Y, EDIT_SCREEN_WIDTH - 1, 255, 255, 255);
    OUTPUT_text(8, STRIP_Y + 8, "HELPER TAG EDITOR", 255, 255, 255, 10000);
    char text[128];
    snprintf(text, sizeof text, "EDITING LAYER %3d", call.layer);
    OUTPUT_text(160, STRIP_Y + 8, text, 0, 255, 255, 10000);
    for (int t = 0; t < HELPERTAGS_TYPES; t++) {
        int x = TYPES_X + t * TYPE_STEP;
        EDIT_draw_icon(EDIT_ICON_HELPER_TAG_NONE + t, x, TYPES_Y);
        if (t == state.type) OUTPUT_rectangle(x - 1, TYPES_Y - 1, x + 32, TYPES_Y + 32, 255, 255, 0);
    }
    EDIT_draw_icon(state.all_offsets ? EDIT_ICON_TAG_OFFSETS_ALL : EDIT_ICON_TAG_OFFSETS_ONE, TOGGLE_X, TOGGLE_Y);
    snprintf(text, sizeof text, "TYPE %d%s   ARROWS: %s", state.type, state.type == 0 ? " (ERASES)" : "",
             state.all_offsets ? "EVERY TAG" : "EDITED TAG ONLY");
    OUTPUT_text(8, TYPES_Y + 40, text, 255, 255, 0, 10000);
    int type = 0, dx = 0, dy = 0;
    // Asked with the edited position even while it is -1, -1; the line is drawn only when a tag is
    // reported there on the current layer.
    if (HELPERTAGS_get_helper_tag(call.map, state.edited_x, state.edited_y, call.layer, &type, &dx, &dy)) {
        snprintf(text, sizeof text, "EDITED: %d,%d TYPE %d OFFSET %d,%d", state.edited_x, state.edited_y, type, dx, dy);
        OUTPUT_text(8, TYPES_Y + 52, text, 255, 255, 255, 10000);
    }
    OUTPUT_text(330, TYPES_Y + 40, "LMB PLACES, DRAG SETS THE OFFSET,", 128, 128, 255, 10000);
    OUTPUT_text(330, TYPES_Y + 52, "RMB REMOVES. CTRL+Z UNDO.", 128, 128, 255, 10000);
}

// Icons are 32 pixels wide and 34 apart, so a click picks at most one type.
void strip_click(int mx, int my)
{
    for (int t = 0; t < HELPERTAGS_TYPES; t++) {
        if (EDIT_over_icon(mx, my, TYPES_X + t * TYPE_STEP, TYPES_Y)) {
            state.type = t;
            EDIT_status("HELPER TAG TYPE %d", t);
        }
    }
    if (EDIT_over_icon(mx, my, TOGGLE_X, TOGGLE_Y)) {
        state.all_offsets = !state.all_offsets;
        EDIT_status(state.all_offsets ? "SHOWING EVERY TAG'S OFFSET" : "SHOWING THE EDITED TAG'S OFFSET");
    }
}
} // namespace

int HELPERTAGS_editor_type() { return state.type; }
bool HELPERTAGS_editor_all_offsets() { return state.all_offsets; }
void HELPERTAGS_editor_edited(int *x, int *y)
{
    *x = state.edited_x;
    *y = state.edited_y;
}

void HELPERTAGS_draw_helper_tags(int map, int layer, int view_x, int view_y, int view_width, int view_height,
                                 float zoom, bool all_offsets, int edited_x, int edited_y)
{
    if (!TILEMAPS_valid_map(map) || zoom <= 0) return;
    const tilemap_record &m = cm[(size_t)map];
    if (layer < 0 || layer >= m.layers) return;
    float cell = (float)EDIT_cell_size(map) * zoom;
    int size = std::max((int)cell, 1);
    int icons = EDIT_icon_bitmap();
    float scale = cell / (float)EDIT_ICON_SIZE;
    // Screen pixel of a cell's centre along one axis: with 32-pixel cells, origin 10 and cell 12
    // it gives (2 + 0.5) * 32 = 80.
    auto centre = [&](int c, int origin) { return (int)(((float)(c - origin) + 0.5f) * cell); };
    // An arrow may come into the view from a tag outside it: the rows and
    // columns an offset can reach (a signed byte) are looked at too.
    int reach = all_offsets ? 128 : 0;
    // The scanned cells are the visible ones widened by `reach` on every side and clipped to the
    // map; with only the edited tag's arrow shown the reach is 0 and tags outside the view are not
    // looked at.
    int x1 = std::max(view_x - reach, 0), y1 = std::max(view_y - reach, 0);
    int x2 = std::min(view_x + (int)std::ceil((float)view_width / cell) + 1 + reach, m.width);
    int y2 = std::min(view_y + (int)std::ceil((float)view_height / cell) + 1 + reach, m.height);
    // The visible bounds without the reach, so tags scanned only for their arrows get no icon.
    int visible_x2 = view_x + (int)std::ceil((float)view_width / cell) + 1;
    int visible_y2 = view_y + (int)std::ceil((float)view_height / cell) + 1;
    for (int y = y1; y < y2; y++) {
        size_t row = (size_t)((int64_t)m.width * (y + (int64_t)layer * m.height));
        for (int x = x1; x < x2; x++) {
            int type = m.helper_tag_type[row + (size_t)x];
            if (type == 0) continue;
            bool visible = x >= view_x && y >= view_y && x < visible_x2 && y < visible_y2;
            int dx = m.helper_tag_x[row + (size_t)x], dy = m.helper_tag_y[row + (size_t)x];
            // Arrows are drawn before the visibility test so a tag just off the view can still
            // point into it; a zero offset draws no arrow.
            if ((dx != 0 || dy != 0) && (all_offsets || (x == edited_x && y == edited_y))) {
                OUTPUT_draw_arrow(centre(x, view_x), centre(y, view_y), centre(x + dx, view_x), centre(y + dy, view_y),
                                  255, 255, 0, false);
            }
            if (!visible) continue;
            int sx = (int)((float)(x - view_x) * cell), sy = (int)((float)(y - view_y) * cell);
            if (type >= HELPERTAGS_TYPES) {
                // A type the editor has no icon for: shown, and a click puts a known one over it.
                OUTPUT_rectangle(sx, sy, sx + size - 1, sy + size - 1, 255, 0, 0);
                if (size >= 10) OUTPUT_centred_text(sx + size / 2, sy + size / 2 - 4, "?", 255, 0, 0);
            } else if (icons >= 0 && cell >= 8.0f) {
                OUTPUT_draw_sprite_scale_no_pivot(icons, EDIT_ICON_HELPER_TAG_NONE + type, sx, sy, scale, 255, 255,
                                                  255);
            } else {
                int dot = std::max(size / 2, 1);
                OUTPUT_filled_rectangle(sx, sy, sx + dot - 1, sy + dot - 1, 0, 255, 0);
            }
        }
    }
}

// Initialise resets the state and leave or close end any drag so no undo step stays open; on other
// messages the tags are drawn, then the mouse goes to the strip or the view. Always returns 0, so
// the frame keeps its own keys.
int HELPERTAGS_edit_helper_tagging(int message, const EDIT_mode_call &call)
{
    switch (message) {
    case EDIT_MESSAGE_INITIALISE: state = tag_state{}; return 0;
    case EDIT_MESSAGE_ENTER: return 0;
    case EDIT_MESSAGE_LEAVE:
    case EDIT_MESSAGE_CLOSE: end_drag(); return 0;
    default: break;
    }
    if (!TILEMAPS_valid_map(call.map)) return 0;
    HELPERTAGS_draw_helper_tags(call.map, call.layer, call.view_x, call.view_y, call.view_width, call.view_height,
                                call.zoom, state.all_offsets, state.edited_x, state.edited_y);
    if (call.dialogues_shown) draw_strip(call);
    // During a drag the mouse goes to view_mouse even over the strip, so releasing the button
    // there still ends the drag.
    if (!state.dragging && call.dialogues_shown && call.mouse_y >= call.view_height) {
        if (CONTROL_mouse_hit(MOUSE_LEFT)) strip_click(call.mouse_x, call.mouse_y);
        return 0;
    }
    view_mouse(call);
    return 0;
}
