// Mode 1 of the tilemap editor: the room zones of the current map. Without
// a selection a click on a zone's handle selects it and a drag elsewhere
// draws a new zone; with one, the body moves it and the corners and sides
// resize it, kept inside the map and at least one cell each way.
#include "editor/room_zone_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "compiler/global_param_list.h"
#include "editor/editor.h"
#include "editor/snapshot_bytes.h"
#include "editor/editor_icons.h"
#include "editor/modes.h"
#include "editor/tilemap_draw.h"
#include "editor/undo.h"
#include "editor/word_picker.h"
#include "input/control.h"
#include "presentation/output.h"
#include "storage/string_stuff.h"
#include "world/roomzones.h"
#include "world/tilemaps.h"

namespace {
constexpr int MOUSE_LEFT = 0, MOUSE_RIGHT = 1;
// The panel fills the screen from here to its right edge; draw_panel and panel_click both measure
// from this x.
constexpr int PANEL_X = EDIT_SCREEN_WIDTH - EDIT_PANEL_WIDTH;
// draw_panel draws the name box, type box and autozone icon at these heights, and panel_click
// tests clicks against the same heights, so what is drawn and what is clicked stay in line.
constexpr int NAME_BOX_Y = 176, TYPE_BOX_Y = 232, AUTOZONE_Y = 296;
constexpr int DIALOGUE_X = 16, DIALOGUE_Y = 96;

enum dialogue_kind { NO_DIALOGUE, NAME_PICKER, TYPE_PICKER, AUTOZONE };

// All the mode's editing state. grab_zone keeps a copy of the zone from the moment it was grabbed,
// so each drag frame starts again from that copy and rounding errors never build up.
// gesture_before holds the snapshot between begin_change and finish_change.
struct zone_state {
    // An index into the current map's zones. Undo or a delete can shrink the list, so each frame
    // checks it with valid_zone.
    int selected = -1;
    int grabbed = -1;                 // the part held (1..9), -1 none
    int grab_mouse_x = 0, grab_mouse_y = 0; // map pixels where the part was grabbed
    room_zone grab_zone;              // the zone as it was then
    bool banding = false;
    int band_x = 0, band_y = 0;       // the cell the band started in
    int dialogue = NO_DIALOGUE;
    // Handed by pointer to ROOMZONES_autozone_dialogue and set back to 1 each time the dialogue
    // opens.
    int autozone_step = 1;
    char picker_list[GPL_NAME_SIZE] = "ZONE_TYPES";
    char picker_word[GPL_NAME_SIZE] = "UNSET";
    bool gesture = false; // a held-button change is being recorded
    std::vector<uint8_t> gesture_before;
};
// There is one state for the whole editor, so a single selection index serves whichever map a call
// names.
zone_state state;

// False for a bad map or for any index outside the zone list, -1 included.
bool valid_zone(int map, int zone)
{
    return TILEMAPS_valid_map(map) && zone >= 0 && (size_t)zone < cm[(size_t)map].zones.size();
}


// The map pixel under the mouse (may lie outside the map).
void mouse_pixel(const EDIT_mode_call &call, int &x, int &y)
{
    int cell = EDIT_cell_size(call.map);
    x = (int)std::floor((float)call.mouse_x / call.zoom) + call.view_x * cell;
    y = (int)std::floor((float)call.mouse_y / call.zoom) + call.view_y * cell;
}

// The pointer shows the part of the selected zone under it.
void show_pointer(const EDIT_mode_call &call, int part)
{
    if (call.pointer_icon) *call.pointer_icon = EDIT_ICON_ZONE_TOP_LEFT + part - 1;
}

// Rounds toward minus infinity for b > 0, so pixels left of or above the map give negative cells.
// floor_div(-1, 16) = -1, where -1 / 16 in C++ gives 0.
int floor_div(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
// Rounds a pixel to the nearest cell boundary, with ties going up. With 16-pixel cells, 23 gives
// floor_div(31, 16) = 1 and 24 gives floor_div(32, 16) = 2.
int nearest_boundary(int pixel, int cell) { return floor_div(pixel + cell / 2, cell); }

// Starts recording a change of the map's zones; finish_change makes it one
// undo step when anything changed.
void begin_change(int map)
{
    state.gesture_before = ROOMZONES_snapshot(map);
    state.gesture = true;
}

void finish_change(int map, const char *label)
{
    // This guard makes a call with no change in progress harmless. end_gestures relies on that,
    // since it calls this whether or not a change was started.
    if (!state.gesture) return;
    state.gesture = false;
    std::vector<uint8_t> after = ROOMZONES_snapshot(map);
    // A grab released without moving leaves identical bytes, so no empty undo step is recorded.
    if (after == state.gesture_before) return;
    // The map's shortcuts are refreshed before the undo step is recorded, and only when the zones
    // really changed.
    ROOMZONES_update_map_shortcuts(map);
    EDIT_UNDO_begin(label);
    EDIT_UNDO_record(map, ROOMZONES_restore_snapshot, std::move(state.gesture_before), std::move(after));
    EDIT_UNDO_end();
    state.gesture_before.clear();
}

// Gives inclusive screen corners. The right and bottom edges stop one pixel before the next cell:
// with 16-pixel cells at zoom 2, a zone 3 cells wide spans x1 to x1 + 95.
void screen_rectangle(const EDIT_mode_call &call, const room_zone &z, int &x1, int &y1, int &x2, int &y2)
{
    float cell = (float)EDIT_cell_size(call.map) * call.zoom;
    float left = EDIT_cell_screen_x(call.map, z.x, call.view_x, call.zoom);
    float top = EDIT_cell_screen_y(call.map, z.y, call.view_y, call.zoom);
    x1 = (int)left;
    y1 = (int)top;
    x2 = (int)(left + cell * (float)z.width) - 1;
    y2 = (int)(top + cell * (float)z.height) - 1;
}

void draw_zones(const EDIT_mode_call &call)
{
    const tilemap_record &m = cm[(size_t)call.map];
    // Handle half-size is a quarter of a screen cell, but never below 2 pixels. With 16-pixel
    // cells at zoom 0.25 the quarter is 1, so 2 is used.
    int half = std::max((int)((float)EDIT_cell_size(call.map) * call.zoom / 4.0f), 2);
    for (size_t i = 0; i < m.zones.size(); i++) {
        const room_zone &z = m.zones[i];
        int x1, y1, x2, y2;
        screen_rectangle(call, z, x1, y1, x2, y2);
        // Zones wholly outside the view are skipped, names included.
        if (x2 < 0 || y2 < 0 || x1 >= call.view_width || y1 >= call.view_height) continue;
        // There are three looks. With no selection, every zone shows a circle at its top-left
        // corner, where ROOMZONES_check_zone_handle accepts a click. The selected zone gets its
        // eight handles, and other zones are plain outlines.
        if (state.selected < 0) {
            OUTPUT_rectangle(x1, y1, x2, y2, 0, 0, 255);
            OUTPUT_circle(x1, y1, 16, 255, 255, 0);
        } else if ((int)i == state.selected) {
            OUTPUT_rectangle(x1, y1, x2, y2, 255, 255, 255);
            // Handles go on eight of the nine grid points; the centre is left out. Corners and
            // sides are drawn in different colours.
            int xs[3] = {x1, (x1 + x2) / 2, x2}, ys[3] = {y1, (y1 + y2) / 2, y2};
            for (int row = 0; row < 3; row++) {
                for (int column = 0; column < 3; column++) {
                    if (row == 1 && column == 1) continue;
                    bool corner = row != 1 && column != 1;
                    OUTPUT_centred_square(xs[column], ys[row], half, 0, 255, corner ? 0 : 255);
                }
            }
        } else {
            OUTPUT_rectangle(x1, y1, x2, y2, 0, 255, 0);
        }
        // The name is cut to (x2 - x1 - 8) / 6 characters. A rectangle with x2 - x1 = 99 allows
        // 15; a tiny zone allows 0.
        OUTPUT_truncated_text(std::max((x2 - x1 - 8) / 6, 0), x1 + 4, y1 + 4, z.name, 255, 255, 255);
    }
}

void draw_panel(const EDIT_mode_call &call)
{
    const tilemap_record &m = cm[(size_t)call.map];
    OUTPUT_filled_rectangle(PANEL_X, 0, EDIT_SCREEN_WIDTH - 1, EDIT_SCREEN_HEIGHT - 1, 0, 0, 0);
    OUTPUT_vline(PANEL_X, 0, EDIT_SCREEN_HEIGHT - 1, 255, 255, 255);
    OUTPUT_centred_text(PANEL_X + 128, 8, "GAME ZONE EDITOR", 255, 255, 255);
    char text[96];
    if (!valid_zone(call.map, state.selected)) {
        OUTPUT_text(PANEL_X + 16, 40, "NO ZONE SELECTED", 255, 255, 0, 10000);
    } else {
        const room_zone &z = m.zones[(size_t)state.selected];
        snprintf(text, sizeof text, "ZONE %4d SELECTED", state.selected);
        OUTPUT_text(PANEL_X + 16, 40, text, 255, 255, 0, 10000);
        const char *formats[4] = {"     X = %5d", "     Y = %5d", " WIDTH = %5d", "HEIGHT = %5d"};
        int values[4] = {z.x, z.y, z.width, z.height};
        for (int row = 0; row < 4; row++) {
            snprintf(text, sizeof text, formats[row], values[row]);
            OUTPUT_text(PANEL_X + 16, 64 + row * 16, text, 255, 255, 255, 10000);
        }
        OUTPUT_text(PANEL_X + 16, NAME_BOX_Y - 12, "ZONE NAME (CLICK TO CHOOSE)", 0, 255, 255, 10000);
        TILEMAPS_dialogue_box(PANEL_X + 16, NAME_BOX_Y, 224, 32, z.name, 255, 255, 255);
        OUTPUT_text(PANEL_X + 16, TYPE_BOX_Y - 12, "ZONE TYPE (CLICK TO CHOOSE)", 0, 255, 255, 10000);
        // A type word the list no longer has is shown in red.
        bool lost = z.type < 0 && strcmp(z.type_name, "UNSET") != 0;
        // The red is made by zeroing the green and blue of the box's colour.
        TILEMAPS_dialogue_box(PANEL_X + 16, TYPE_BOX_Y, 224, 32, z.type_name, 255, lost ? 0 : 255, lost ? 0 : 255);
        OUTPUT_text(PANEL_X + 16, 400, "DELETE REMOVES THE ZONE", 128, 128, 255, 10000);
    }
    EDIT_draw_icon(EDIT_ICON_AUTOZONE, PANEL_X + 16, AUTOZONE_Y);
    OUTPUT_text(PANEL_X + 56, AUTOZONE_Y + 12, "AUTOZONE THE MAP", 0, 255, 255, 10000);
    snprintf(text, sizeof text, "%d ZONES   UNDO %d   REDO %d", (int)m.zones.size(), EDIT_UNDO_undo_steps(),
             EDIT_UNDO_redo_steps());
    OUTPUT_text(PANEL_X + 16, 416, text, 128, 128, 255, 10000);
    OUTPUT_text(PANEL_X + 16, 440, "F1 HELP  CTRL+Z UNDO  CTRL+S SAVE", 128, 128, 255, 10000);
}

// The 224 x 32 size matches the dialogue boxes drawn for the name and type.
bool over_box(int mx, int my, int x, int y) { return mx >= x && mx < x + 224 && my >= y && my < y + 32; }

// Setting dialogue makes the next frames of ROOMZONES_edit_room_zones run the word menu instead of
// the view and panel.
void open_picker(int dialogue, const char *list, const char *word)
{
    state.dialogue = dialogue;
    STRING_copy(state.picker_list, list, sizeof state.picker_list);
    STRING_copy(state.picker_word, word, sizeof state.picker_word);
}

void panel_click(const EDIT_mode_call &call, int mx, int my)
{
    // The autozone icon is tested first and works without a selection. It clears the selection and
    // restarts both the dialogue's values and its step.
    if (EDIT_over_icon(mx, my, PANEL_X + 16, AUTOZONE_Y)) {
        state.selected = -1;
        state.dialogue = AUTOZONE;
        state.autozone_step = 1;
        ROOMZONES_autozone_reset();
        return;
    }
    // The name and type boxes are drawn only for a valid selection, so clicks there are ignored
    // otherwise.
    if (!valid_zone(call.map, state.selected)) return;
    const room_zone &z = cm[(size_t)call.map].zones[(size_t)state.selected];
    if (over_box(mx, my, PANEL_X + 16, NAME_BOX_Y)) {
        // The name is a word of any list; the picker starts on the type list.
        open_picker(NAME_PICKER, "ZONE_TYPES", z.name);
    } else if (over_box(mx, my, PANEL_X + 16, TYPE_BOX_Y)) {
        open_picker(TYPE_PICKER, "ZONE_TYPES", z.type_name);
    }
}

// The picker's choice becomes the selected zone's name or type: one step.
void apply_picker_choice(int map)
{
    // Wrapping the edit in begin_change and finish_change makes each name or type choice one undo
    // step. Choosing the word already set records nothing.
    if (!valid_zone(map, state.selected)) return;
    begin_change(map);
    room_zone &z = cm[(size_t)map].zones[(size_t)state.selected];
    if (state.dialogue == NAME_PICKER) {
        STRING_copy(z.name, state.picker_word, sizeof z.name);
        EDIT_status("ZONE NAME = %s", z.name);
        finish_change(map, "ZONE NAME");
    } else {
        // A word missing from ZONE_TYPES stores "UNSET" with type -1. Such a zone then does not
        // show in red, because that needs a type name other than "UNSET".
        int type = GPL_find_word_index("ZONE_TYPES", state.picker_word);
        STRING_copy(z.type_name, type >= 0 ? state.picker_word : "UNSET", sizeof z.type_name);
        z.type = type;
        EDIT_status("ZONE TYPE = %s", z.type_name);
        finish_change(map, "ZONE TYPE");
    }
}

void delete_selected(int map)
{
    if (!valid_zone(map, state.selected)) return;
    begin_change(map);
    ROOMZONES_delete_particular_zone(map, state.selected);
    // The index is reported before the selection is cleared.
    EDIT_status("ZONE %d DELETED", state.selected);
    state.selected = -1;
    finish_change(map, "DELETE ZONE");
}

// Moves or resizes the held zone to follow the mouse, from where it was
// when the part was grabbed, kept inside the map and one cell at least.
void drag_zone(const EDIT_mode_call &call, int px, int py)
{
    tilemap_record &m = cm[(size_t)call.map];
    room_zone &z = m.zones[(size_t)state.selected];
    const room_zone &from = state.grab_zone;
    int cell = EDIT_cell_size(call.map);
    int left = from.x, top = from.y, right = from.x + from.width, bottom = from.y + from.height;
    // Part 5 is the body, which moves the zone. The mouse's offset from the grab point is rounded
    // to whole cells: with 16-pixel cells, 23 pixels gives dx = 1 and 24 gives dx = 2. The size is
    // capped to the map's size, so the clamp's upper bound is never below 0.
    if (state.grabbed == 5) {
        int dx = nearest_boundary(px - state.grab_mouse_x, cell), dy = nearest_boundary(py - state.grab_mouse_y, cell);
        int width = std::min(from.width, m.width), height = std::min(from.height, m.height);
        z.x = std::clamp(left + dx, 0, std::max(m.width - width, 0));
        z.y = std::clamp(top + dy, 0, std::max(m.height - height, 0));
        z.width = width;
        z.height = height;
        return;
    }
    // The other parts follow the 3 x 3 grid. Part 9 is column 2, row 2, so the right and bottom
    // edges move. Part 2 is column 1, row 0, so only the top edge moves.
    int column = (state.grabbed - 1) % 3, row = (state.grabbed - 1) / 3;
    // A moved edge snaps to the boundary nearest the mouse in absolute map pixels, not by an
    // offset from the grab.
    int bx = nearest_boundary(px, cell), by = nearest_boundary(py, cell);
    // Each moved edge stays at least one cell from the opposite edge and inside the map.
    if (column == 0) left = std::clamp(bx, 0, right - 1);
    if (column == 2) right = std::clamp(bx, left + 1, m.width);
    if (row == 0) top = std::clamp(by, 0, bottom - 1);
    if (row == 2) bottom = std::clamp(by, top + 1, m.height);
    // These final clamps keep the origin inside the map and each size at least 1, whatever the
    // grabbed copy held.
    left = std::clamp(left, 0, std::max(m.width - 1, 0));
    top = std::clamp(top, 0, std::max(m.height - 1, 0));
    z.x = left;
    z.y = top;
    z.width = std::max(std::min(right, m.width) - left, 1);
    z.height = std::max(std::min(bottom, m.height) - top, 1);
}

// Handles the view one frame at a time, in this order: a held part, a band being drawn, a click
// with a zone selected, then a click with none.
void view_mouse(const EDIT_mode_call &call)
{
    tilemap_record &m = cm[(size_t)call.map];
    int cell = EDIT_cell_size(call.map);
    int px, py;
    mouse_pixel(call, px, py);
    // The sides reach half a cell, or 6 screen pixels in map pixels if that is more. With 16-pixel
    // cells at zoom 0.5 that is max(8, 12) = 12.
    int margin = std::max(cell / 2, (int)(6.0f / call.zoom));

    // While the button is held, the zone follows the mouse. On release the whole move or resize
    // becomes one undo step labelled "MOVE ZONE".
    if (state.grabbed > 0 && valid_zone(call.map, state.selected)) {
        if (CONTROL_mouse_down(MOUSE_LEFT)) {
            drag_zone(call, px, py);
            show_pointer(call, state.grabbed);
            return;
        }
        state.grabbed = -1;
        finish_change(call.map, "MOVE ZONE");
        return;
    }
    if (state.banding) {
        // The band runs between the start cell and the current cell in either direction, clamped
        // to the map's cells.
        int x1 = std::min(state.band_x, floor_div(px, cell)), x2 = std::max(state.band_x, floor_div(px, cell));
        int y1 = std::min(state.band_y, floor_div(py, cell)), y2 = std::max(state.band_y, floor_div(py, cell));
        x1 = std::clamp(x1, 0, std::max(m.width - 1, 0));
        x2 = std::clamp(x2, 0, std::max(m.width - 1, 0));
        y1 = std::clamp(y1, 0, std::max(m.height - 1, 0));
        y2 = std::clamp(y2, 0, std::max(m.height - 1, 0));
        // While the button is held, only the outline is drawn; the zone is made on release.
        if (CONTROL_mouse_down(MOUSE_LEFT)) {
            room_zone band;
            band.x = x1;
            band.y = y1;
            band.width = x2 - x1 + 1;
            band.height = y2 - y1 + 1;
            int sx1, sy1, sx2, sy2;
            screen_rectangle(call, band, sx1, sy1, sx2, sy2);
            OUTPUT_rectangle(sx1, sy1, sx2, sy2, 255, 255, 255);
            return;
        }
        state.banding = false;
        // An empty map has no cell to put a zone in. begin_change has not been called, so there is
        // nothing to finish.
        if (m.width <= 0 || m.height <= 0) return;
        begin_change(call.map);
        int zone = ROOMZONES_create_zone(call.map, x1, y1, x2 - x1 + 1, y2 - y1 + 1, -1);
        if (zone >= 0) EDIT_status("ZONE %d MADE: %d x %d CELLS AT %d,%d", zone, x2 - x1 + 1, y2 - y1 + 1, x1, y1);
        // This is called even when creation failed; with no change in the bytes, no undo step is
        // made.
        finish_change(call.map, "NEW ZONE");
        return;
    }

    if (valid_zone(call.map, state.selected)) {
        // The pointer shows the part under the mouse even without a click.
        int part = ROOMZONES_zone_part_at(call.map, state.selected, px, py, margin);
        if (part > 0) show_pointer(call, part);
        if (!CONTROL_mouse_hit(MOUSE_LEFT)) return;
        // A click outside the selected zone only deselects it; no band starts from this click.
        if (part < 0) {
            state.selected = -1;
            CONTROL_lock_mouse_button(MOUSE_LEFT);
            return;
        }
        // The snapshot is taken before any movement, and grab_zone is the base of every later drag
        // frame.
        begin_change(call.map);
        state.grabbed = part;
        state.grab_mouse_x = px;
        state.grab_mouse_y = py;
        state.grab_zone = m.zones[(size_t)state.selected];
        return;
    }
    if (!CONTROL_mouse_hit(MOUSE_LEFT)) return;
    // With no selection, a click selects only on a zone's handle. Anywhere else it starts a band
    // at the pressed cell, which may lie outside the map until the band is clamped.
    int zone = ROOMZONES_check_zone_handle(call.map, px, py, call.zoom);
    if (zone >= 0) {
        state.selected = zone;
        CONTROL_lock_mouse_button(MOUSE_LEFT);
        EDIT_status("ZONE %d SELECTED", zone);
        return;
    }
    state.banding = true;
    state.band_x = floor_div(px, cell);
    state.band_y = floor_div(py, cell);
}

// Run on leaving or closing the mode. A band in progress is dropped with no zone made. A held part
// is kept where it is and recorded as one undo step.
void end_gestures(int map)
{
    state.banding = false;
    state.grabbed = -1;
    if (TILEMAPS_valid_map(map)) finish_change(map, "MOVE ZONE");
    // When the map is no longer valid, finish_change is skipped, so the flag is cleared here.
    state.gesture = false;
    if (state.dialogue == NAME_PICKER || state.dialogue == TYPE_PICKER) EDIT_gpl_list_menu_reset();
    state.dialogue = NO_DIALOGUE;
}
} // namespace

int ROOMZONES_editor_selected_zone() { return state.selected; }

// A handle is a square of 32 / zoom map pixels at the zone's top-left corner: 8 pixels at zoom 4.
// A zoom of 0 or less counts as 1. Where handles overlap, the lowest index wins. The 64-bit
// products keep far-off zones from overflowing.
int ROOMZONES_check_zone_handle(int map, int x, int y, float zoom)
{
    if (!TILEMAPS_valid_map(map)) return -1;
    const tilemap_record &m = cm[(size_t)map];
    int cell = EDIT_cell_size(map);
    int size = std::max((int)(32.0f / (zoom > 0 ? zoom : 1.0f)), 1);
    for (size_t i = 0; i < m.zones.size(); i++) {
        int64_t zx = (int64_t)m.zones[i].x * cell, zy = (int64_t)m.zones[i].y * cell;
        if (x >= zx && x < zx + size && y >= zy && y < zy + size) return (int)i;
    }
    return -1;
}

int ROOMZONES_zone_part_at(int map, int zone, int x, int y, int margin)
{
    if (!valid_zone(map, zone)) return -1;
    const room_zone &z = cm[(size_t)map].zones[(size_t)zone];
    int64_t cell = EDIT_cell_size(map);
    int64_t left = z.x * cell, top = z.y * cell, right = (int64_t)(z.x + z.width) * cell,
            bottom = (int64_t)(z.y + z.height) * cell;
    if (x < left - margin || x > right + margin || y < top - margin || y > bottom + margin) return -1;
    // On a zone narrower than two margins the nearer side wins.
    auto pick = [margin](int64_t at, int64_t low, int64_t high) {
        int64_t to_low = std::llabs(at - low), to_high = std::llabs(at - high);
        if (to_low <= margin && to_low <= to_high) return 0;
        if (to_high <= margin) return 2;
        return 1;
    };
    int column = pick(x, left, right), row = pick(y, top, bottom);
    if ((column == 1 && (x < left || x > right)) || (row == 1 && (y < top || y > bottom))) return -1;
    // Row 0, column 2 gives 3, the top-right corner.
    return row * 3 + column + 1;
}

// Writes the uid counter, the count and then each zone's fields in a fixed order, which restore
// must read in the same order. An invalid map gives an empty vector.
std::vector<uint8_t> ROOMZONES_snapshot(int map)
{
    std::vector<uint8_t> bytes;
    if (!TILEMAPS_valid_map(map)) return bytes;
    const tilemap_record &m = cm[(size_t)map];
    EDIT_put_bytes(bytes, m.next_zone_uid);
    EDIT_put_bytes(bytes, (int32_t)m.zones.size());
    for (const room_zone &z : m.zones) {
        EDIT_put_bytes(bytes, z.name);
        EDIT_put_bytes(bytes, z.x);
        EDIT_put_bytes(bytes, z.y);
        EDIT_put_bytes(bytes, z.width);
        EDIT_put_bytes(bytes, z.height);
        EDIT_put_bytes(bytes, z.uid);
        EDIT_put_bytes(bytes, z.type_name);
        EDIT_put_bytes(bytes, z.type);
        EDIT_put_bytes(bytes, z.flag);
    }
    return bytes;
}

void ROOMZONES_restore_snapshot(int map, const std::vector<uint8_t> &bytes)
{
    if (!TILEMAPS_valid_map(map)) return;
    tilemap_record &m = cm[(size_t)map];
    size_t at = 0;
    int32_t uid = 0, count = 0;
    // Short bytes, an empty vector included, or a negative count leave the map untouched.
    if (!EDIT_take_bytes(bytes, at, uid) || !EDIT_take_bytes(bytes, at, count) || count < 0) return;
    // Zones are read into a fresh vector, so a read that stops partway changes nothing on the map.
    std::vector<room_zone> zones((size_t)count);
    for (room_zone &z : zones) {
        if (!EDIT_take_bytes(bytes, at, z.name) || !EDIT_take_bytes(bytes, at, z.x) || !EDIT_take_bytes(bytes, at, z.y) || !EDIT_take_bytes(bytes, at, z.width) ||
            !EDIT_take_bytes(bytes, at, z.height) || !EDIT_take_bytes(bytes, at, z.uid) || !EDIT_take_bytes(bytes, at, z.type_name) ||
            !EDIT_take_bytes(bytes, at, z.type) || !EDIT_take_bytes(bytes, at, z.flag))
            return;
    }
    m.next_zone_uid = uid;
    m.zones = std::move(zones);
    ROOMZONES_update_map_shortcuts(map);
    // A held part or a selection may point at a zone that is gone.
    if (state.selected >= count) state.selected = -1;
    state.grabbed = -1;
    // A restore ends any change being recorded, without recording it.
    state.gesture = false;
}

// Handles the mode's messages. For a frame, it returns 1 while a dialogue or menu takes that
// frame, and 0 otherwise.
int ROOMZONES_edit_room_zones(int message, const EDIT_mode_call &call)
{
    switch (message) {
    // A fresh state: no selection, no dialogue, and no change being recorded.
    case EDIT_MESSAGE_INITIALISE: state = zone_state{}; return 0;
    case EDIT_MESSAGE_ENTER: state.selected = -1; return 0;
    case EDIT_MESSAGE_LEAVE:
    case EDIT_MESSAGE_CLOSE: end_gestures(call.map); return 0;
    default: break;
    }
    if (!TILEMAPS_valid_map(call.map)) return 0;
    if (!valid_zone(call.map, state.selected)) state.selected = -1;
    draw_zones(call);

    if (state.dialogue == NAME_PICKER || state.dialogue == TYPE_PICKER) {
        // Escape or a right click closes the menu with the zone unchanged.
        if (CONTROL_key_hit(CONTROL_KEY_ESCAPE) || CONTROL_mouse_hit(MOUSE_RIGHT)) {
            EDIT_gpl_list_menu_reset();
            state.dialogue = NO_DIALOGUE;
            EDIT_status("ZONE UNCHANGED");
            return 1;
        }
        // The menu returns 0 once a word is chosen. The left button is then locked as the menu
        // closes.
        if (EDIT_gpl_list_menu(80, 48, state.picker_list, state.picker_word, state.dialogue == TYPE_PICKER) == 0) {
            apply_picker_choice(call.map);
            state.dialogue = NO_DIALOGUE;
            CONTROL_lock_mouse_button(MOUSE_LEFT);
        }
        return 1;
    }
    if (state.dialogue == AUTOZONE) {
        if (call.dialogues_shown) draw_panel(call);
        // The autozone dialogue is drawn over the panel. When it returns 0 it closes and the left
        // button is locked.
        if (ROOMZONES_autozone_dialogue(call.map, &state.autozone_step, call.mouse_x, call.mouse_y, DIALOGUE_X,
                                        DIALOGUE_Y) == 0) {
            state.dialogue = NO_DIALOGUE;
            CONTROL_lock_mouse_button(MOUSE_LEFT);
        }
        return 1;
    }

    if (call.dialogues_shown) draw_panel(call);
    bool in_view = call.mouse_x < call.view_width;
    // A grab or band continues even when the mouse is over the panel, so releasing it there still
    // finishes it.
    if (in_view || state.banding || state.grabbed > 0) {
        view_mouse(call);
    } else if (CONTROL_mouse_hit(MOUSE_LEFT) && call.dialogues_shown) {
        panel_click(call, call.mouse_x, call.mouse_y);
    }
    // Delete is ignored while a part is held, because delete_selected would start a new change
    // over the grab's recorded snapshot.
    if ((CONTROL_key_hit(CONTROL_KEY_DELETE) || CONTROL_key_hit(CONTROL_KEY_PAD_DELETE)) && state.grabbed < 0)
        delete_selected(call.map);
    return 0;
}
