// Mode 0 of the tilemap editor: painting tiles with a brush (freehand, in
// blocks or by filling), grabbing brushes with the right button, the map's
// size, its tileset and the layer display.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "editor/editor.h"
#include "editor/editor_icons.h"
#include "editor/modes.h"
#include "editor/tilemap_draw.h"
#include "editor/tilemap_ops.h"
#include "editor/undo.h"
#include "editor/word_picker.h"
#include "input/control.h"
#include "presentation/output.h"
#include "presentation/simple_gui.h"
#include "storage/string_stuff.h"
#include "world/tilemaps.h"
#include "world/tilesets.h"

namespace {
// The GUI group that holds the six size nudge buttons; they are created, slept, woken, drawn and
// killed as one group, with ids 0 to 5 inside it.
constexpr int SIZE_GROUP = 10; // the size nudges
constexpr int MOUSE_LEFT = 0, MOUSE_RIGHT = 1;
// Key codes for CONTROL_key_down and CONTROL_key_hit. The control keys are checked so that CTRL+S
// does not also step the brush tile back.
constexpr int KEY_S = 19, KEY_W = 23, KEY_LEFT_CONTROL = 105, KEY_RIGHT_CONTROL = 106;
// The panel's left edge. A mouse x at or past the view width belongs to the panel, not to the map.
constexpr int PANEL_X = EDIT_SCREEN_WIDTH - EDIT_PANEL_WIDTH;
// Panel layout (offsets into the panel).
constexpr int SIZE_ROWS_Y = 32, ROW_STEP = 32;
// Each choice row is 40 pixels below the last, and each icon sits at CHOICE_X + c * CHOICE_STEP +
// 16 from the panel edge. draw_panel and panel_click both work this out, so they must stay in
// step.
constexpr int CHOICE_ROWS_Y = 136, CHOICE_X = 48, CHOICE_STEP = 64;
constexpr int TILESET_BOX_Y = 272, PLONK_Y = 320;

// Everything mode 0 keeps between frames. INITIALISE resets all of it, and ENTER, LEAVE and CLOSE
// reset parts.
struct mode_state {
    EDIT_brush brush;
    int32_t tool = 0;       // 0 freehand, 1 block, 2 fill
    // panel_click stores the icon column 0..2 here, so the PASTE_* values that writes() tests are
    // taken in icon order. It also indexes choice_names[1].
    int32_t paste = PASTE_OVERWRITE;
    int32_t layer_display = 0;
    // grabbing is true while the right button is held; grab_x/grab_y is the cell where it was
    // pressed. anchor_x/anchor_y is the cell where a block stroke began.
    bool grabbing = false;
    int grab_x = 0, grab_y = 0;
    int anchor_x = 0, anchor_y = 0;
    bool picker_open = false;
    // Passed to EDIT_gpl_list_menu. picker_word is preset to the map's current tileset name when
    // the picker opens.
    char picker_list[64] = "TILESETS";
    char picker_word[64] = "UNSET";
    // The size nudge buttons write straight into these. Each frame they are compared with the map
    // and then read back from it.
    int32_t width = 1, height = 1, layers = 1; // as the size nudges set them
    bool stroke = false;      // a left-button gesture is being recorded
    bool resizing = false;    // a nudge is held: its steps are one gesture
};
// One instance at file scope, so every map edited in this mode shares the same brush, tool and
// choices.
mode_state state;

bool ctrl_down() { return CONTROL_key_down(KEY_LEFT_CONTROL) || CONTROL_key_down(KEY_RIGHT_CONTROL); }

// Rows are 0 layer display, 1 paste, 2 tool, in the same order as choice_value and choice_names.
const int choice_icons[3][3] = {
    {EDIT_ICON_LAYER_DISPLAY_ALL, EDIT_ICON_LAYER_DISPLAY_UP_TO, EDIT_ICON_LAYER_DISPLAY_ONE},
    {EDIT_ICON_PASTE_OVERWRITE, EDIT_ICON_PASTE_NONZERO, EDIT_ICON_PASTE_INTO_EMPTY},
    {EDIT_ICON_TOOL_FREEHAND, EDIT_ICON_TOOL_BLOCK, EDIT_ICON_TOOL_FILL}};
const char *const choice_labels[3] = {"SHOW", "PASTE", "TOOL"};
const char *const choice_names[3][3] = {{"ALL LAYERS", "LAYERS UP TO THIS", "THIS LAYER ONLY"},
                                        {"OVERWRITE", "SOLID TILES ONLY", "INTO EMPTY CELLS"},
                                        {"FREEHAND", "BLOCK", "FILL"}};

// Row 0 gives layer_display, row 1 gives paste, and any other row gives tool.
int32_t *choice_value(int row) { return row == 0 ? &state.layer_display : row == 1 ? &state.paste : &state.tool; }

// The old group is killed first, so each ENTER does not stack up another set of buttons. Row r
// gets a minus button (id 2r, step -1) and a plus button (id 2r+1, step +1), each kept within 1
// and that row's maximum. The group starts asleep and is woken only on frames where the panel is
// shown.
void create_size_buttons()
{
    SIMPGUI_kill_group(SIZE_GROUP);
    int32_t *values[3] = {&state.width, &state.height, &state.layers};
    int maxima[3] = {TILEMAPS_MAX_SIDE, TILEMAPS_MAX_SIDE, TILEMAPS_MAX_LAYERS};
    for (int row = 0; row < 3; row++) {
        // Buttons sit 12 pixels above the y of the row's text.
        int y = SIZE_ROWS_Y + row * ROW_STEP - 12;
        SIMPGUI_create_nudge_button(SIZE_GROUP, row * 2, values[row], PANEL_X + 176, y, EDIT_icon_bitmap(),
                                    EDIT_ICON_NUDGE_MINUS, MOUSE_LEFT, 1, maxima[row], -1, false);
        SIMPGUI_create_nudge_button(SIZE_GROUP, row * 2 + 1, values[row], PANEL_X + 212, y, EDIT_icon_bitmap(),
                                    EDIT_ICON_NUDGE_PLUS, MOUSE_LEFT, 1, maxima[row], 1, false);
    }
    SIMPGUI_sleep_group(SIZE_GROUP);
}

// Runs every frame, so a clamped or refused resize snaps the nudge values back to the map's real
// size.
void read_map_size(const tilemap_record &m)
{
    state.width = m.width;
    state.height = m.height;
    state.layers = m.layers;
}

// Replaces the brush with a default EDIT_brush, dropping any grabbed shape, then sets its first
// tile.
void set_single_tile(int tile)
{
    state.brush = EDIT_brush{};
    state.brush.tiles[0] = (int16_t)tile;
}

// Paints the panel over the right part of the screen from the map and the mode state. It is only
// called when dialogues are shown.
void draw_panel(const EDIT_mode_call &call, const tilemap_record &m)
{
    OUTPUT_filled_rectangle(PANEL_X, 0, EDIT_SCREEN_WIDTH - 1, EDIT_SCREEN_HEIGHT - 1, 0, 0, 0);
    OUTPUT_vline(PANEL_X, 0, EDIT_SCREEN_HEIGHT - 1, 255, 255, 255);
    OUTPUT_centred_text(PANEL_X + 128, 8, "TILEMAP EDITOR", 255, 255, 255);
    char text[96];
    const char *formats[3] = {" WIDTH = %d", "HEIGHT = %d", "LAYERS = %d"};
    int values[3] = {m.width, m.height, m.layers};
    for (int row = 0; row < 3; row++) {
        snprintf(text, sizeof text, formats[row], values[row]);
        OUTPUT_text(PANEL_X + 16, SIZE_ROWS_Y + row * ROW_STEP, text, 255, 255, 0, 10000);
    }
    for (int row = 0; row < 3; row++) {
        int y = CHOICE_ROWS_Y + row * 40;
        OUTPUT_text(PANEL_X + 2, y + 12, choice_labels[row], 0, 255, 255, 10000);
        for (int c = 0; c < 3; c++) {
            int x = PANEL_X + CHOICE_X + c * CHOICE_STEP + 16;
            EDIT_draw_icon(choice_icons[row][c], x, y);
            // The chosen icon in each row gets frame icons on either side and a yellow outline.
            if (*choice_value(row) == c) {
                EDIT_draw_icon(EDIT_ICON_FRAME_LEFT, x - 32, y);
                EDIT_draw_icon(EDIT_ICON_FRAME_RIGHT, x + 32, y);
                OUTPUT_rectangle(x - 2, y - 2, x + 33, y + 33, 255, 255, 0);
            }
        }
    }
    OUTPUT_text(PANEL_X + 16, TILESET_BOX_Y - 12, "TILESET (CLICK TO CHOOSE)", 0, 255, 255, 10000);
    // This box matches the tileset hit area that panel_click tests.
    TILEMAPS_dialogue_box(PANEL_X + 16, TILESET_BOX_Y, 224, 32, m.tileset_name, 255, 255, 255);
    EDIT_draw_icon(EDIT_ICON_PLONK, PANEL_X + 16, PLONK_Y);
    OUTPUT_text(PANEL_X + 56, PLONK_Y + 12, "PLONK WHOLE TILESET", 0, 255, 255, 10000);
    snprintf(text, sizeof text, "LAYER %d OF %d   TILE %d", call.layer, m.layers, state.brush.tiles[0]);
    OUTPUT_text(PANEL_X + 16, 368, text, 255, 255, 255, 10000);
    snprintf(text, sizeof text, "BRUSH %d x %d x %d", state.brush.width, state.brush.height, state.brush.depth);
    OUTPUT_text(PANEL_X + 16, 380, text, 255, 255, 255, 10000);
    snprintf(text, sizeof text, "%s, %s", choice_names[2][state.tool], choice_names[1][state.paste]);
    OUTPUT_text(PANEL_X + 16, 392, text, 255, 255, 255, 10000);
    snprintf(text, sizeof text, "UNDO %d   REDO %d", EDIT_UNDO_undo_steps(), EDIT_UNDO_redo_steps());
    OUTPUT_text(PANEL_X + 16, 416, text, 128, 128, 255, 10000);
    OUTPUT_text(PANEL_X + 16, 440, "F1 HELP  CTRL+Z UNDO  CTRL+S SAVE", 128, 128, 255, 10000);
    SIMPGUI_draw_all_buttons(SIZE_GROUP, false);
}

// Hits are tested in order: the plonk icon, then the tileset box, then the nine choice icons. The
// first two return at once.
void panel_click(const EDIT_mode_call &call, int mx, int my)
{
    if (EDIT_over_icon(mx, my, PANEL_X + 16, PLONK_Y)) {
        TILEMAPS_plonk(call.map, call.layer);
        EDIT_status("TILESET PLONKED INTO LAYER %d", call.layer);
        return;
    }
    if (mx >= PANEL_X + 16 && mx < PANEL_X + 240 && my >= TILESET_BOX_Y && my < TILESET_BOX_Y + 32) {
        // While picker_open is set, TILEMAPS_edit_tilemap hands all later frames to the picker
        // branch.
        state.picker_open = true;
        STRING_copy(state.picker_list, "TILESETS", sizeof state.picker_list);
        STRING_copy(state.picker_word, cm[(size_t)call.map].tileset_name, sizeof state.picker_word);
        return;
    }
    for (int row = 0; row < 3; row++) {
        int y = CHOICE_ROWS_Y + row * 40;
        for (int c = 0; c < 3; c++) {
            if (!EDIT_over_icon(mx, my, PANEL_X + CHOICE_X + c * CHOICE_STEP + 16, y)) continue;
            *choice_value(row) = c;
            EDIT_status("%s = %s", choice_labels[row], choice_names[row][c]);
        }
    }
}

// The cell under the mouse (may lie outside the map).
void mouse_cell(const EDIT_mode_call &call, int &x, int &y)
{
    // The on-screen size of a cell times the zoom. Flooring keeps negative offsets on the correct
    // cell. Example: a cell of 16 at zoom 2 is 32 pixels, so mouse_x 100 gives floor(3.125) = 3,
    // plus view_x.
    float cell = (float)EDIT_cell_size(call.map) * call.zoom;
    x = (int)std::floor((float)call.mouse_x / cell) + call.view_x;
    y = (int)std::floor((float)call.mouse_y / cell) + call.view_y;
}

// Closes the undo group opened when the left button was pressed. It only closes one if a stroke is
// open, so calling it again does nothing.
void end_stroke()
{
    if (state.stroke) EDIT_UNDO_end();
    state.stroke = false;
}

// Handles the mouse over the map for this frame: the brush preview, left-button painting and
// filling, and right-button grabbing. It is also called while a gesture runs with the mouse over
// the panel.
void view_mouse(const EDIT_mode_call &call)
{
    const tilemap_record &m = cm[(size_t)call.map];
    int cx, cy;
    mouse_cell(call, cx, cy);
    // The brush is previewed at the cell under the mouse, except while grabbing, when the grab
    // rectangle is drawn instead.
    if (!state.grabbing) TILEMAPS_draw_stored_tiles(state.brush, call.map, cx, cy, call.view_x, call.view_y, call.zoom);

    // A press opens one undo group that covers the whole gesture until the button is released.
    if (CONTROL_mouse_hit(MOUSE_LEFT)) {
        state.stroke = true;
        EDIT_UNDO_begin(state.tool == 2 ? "FILL" : state.tool == 1 ? "BLOCK PAINT" : "PAINT");
        if (state.tool == 1) {
            state.anchor_x = cx;
            state.anchor_y = cy;
        } else if (state.tool == 2 && cx >= 0 && cy >= 0 && cx < m.width && cy < m.height) {
            int64_t filled = TILEMAPS_fill_area(call.map, call.layer, cx, cy, state.brush, state.paste);
            EDIT_status("FILLED %lld CELLS", (long long)filled);
        }
    }
    // A stroke dragged over the panel paints nothing there (the cells are hidden).
    if (CONTROL_mouse_down(MOUSE_LEFT) && state.stroke && call.mouse_x < call.view_width) {
        // Freehand pastes the brush every frame the button is down, even if the mouse has not left
        // the cell.
        if (state.tool == 0) {
            TILEMAPS_paste_map_section(call.map, call.layer, cx, cy, state.brush, state.paste);
        } else if (state.tool == 1) {
            // Blocks of the brush's size on a grid anchored at the first cell pressed.
            auto aligned = [](int at, int anchor, int size) {
                // Example: anchor 5, brush width 3, at 3 gives (3-5)%3 = -2. Adding 3 makes 1, so
                // the block starts at 2, one full block left of the anchor. The correction is
                // needed because % keeps the sign of a negative left side.
                int offset = (at - anchor) % size;
                if (offset < 0) offset += size;
                return at - offset;
            };
            TILEMAPS_paste_map_section(call.map, call.layer, aligned(cx, state.anchor_x, state.brush.width),
                                       aligned(cy, state.anchor_y, state.brush.height), state.brush, state.paste);
        }
    }

    // A right press starts a grab at the cell under the mouse.
    if (CONTROL_mouse_hit(MOUSE_RIGHT)) {
        state.grabbing = true;
        state.grab_x = cx;
        state.grab_y = cy;
    }
    if (state.grabbing) {
        // The grab rectangle spans both corner cells inclusively, whichever way the mouse was
        // dragged.
        int x1 = std::min(state.grab_x, cx), x2 = std::max(state.grab_x, cx);
        int y1 = std::min(state.grab_y, cy), y2 = std::max(state.grab_y, cy);
        float left = EDIT_cell_screen_x(call.map, x1, call.view_x, call.zoom);
        float top = EDIT_cell_screen_y(call.map, y1, call.view_y, call.zoom);
        float cell = (float)EDIT_cell_size(call.map) * call.zoom;
        // Width and height count whole cells. The -1 keeps the outline on the last pixel of the
        // last cell.
        OUTPUT_rectangle((int)left, (int)top, (int)(left + cell * (float)(x2 - x1 + 1)) - 1,
                         (int)(top + cell * (float)(y2 - y1 + 1)) - 1, 255, 255, 255);
        // On release the rectangle becomes the new brush. The brush's current depth is kept, and
        // TILEMAPS_copy_map_section clamps the rectangle to the map.
        if (!CONTROL_mouse_down(MOUSE_RIGHT)) {
            state.grabbing = false;
            state.brush = TILEMAPS_copy_map_section(call.map, call.layer, x1, y1, x2 - x1 + 1, y2 - y1 + 1,
                                                    state.brush.depth);
            EDIT_status("BRUSH %d x %d, FIRST TILE %d", state.brush.width, state.brush.height, state.brush.tiles[0]);
        }
    }
}
} // namespace

int TILEMAPS_layer_display_choice() { return state.layer_display; }

// Modes 0 to 5 lose the side panel's width from the view when dialogues are shown. Other modes
// keep the full width.
int TILEMAPS_mode_view_width(int mode, bool dialogues_shown)
{
    return mode >= 0 && mode <= 5 && dialogues_shown ? EDIT_SCREEN_WIDTH - EDIT_PANEL_WIDTH : EDIT_SCREEN_WIDTH;
}

int TILEMAPS_mode_view_height(int mode, bool dialogues_shown)
{
    // Modes 6 and 7 lose the grouping strip's height, and mode 8 loses the colour strip's height.
    // Other modes, and all modes with dialogues hidden, keep the full height.
    if (!dialogues_shown) return EDIT_SCREEN_HEIGHT;
    if (mode == 6 || mode == 7) return EDIT_SCREEN_HEIGHT - EDIT_GROUPING_STRIP_HEIGHT;
    if (mode == 8) return EDIT_SCREEN_HEIGHT - EDIT_COLOUR_STRIP_HEIGHT;
    return EDIT_SCREEN_HEIGHT;
}

// The entry point for mode 0. Lifecycle messages are handled and return 0. Any other message is
// one frame: resize from the nudges, then the tileset picker, then the panel, the map view and the
// W/S keys. It returns 1 only when the picker took the frame.
int TILEMAPS_edit_tilemap(int message, const EDIT_mode_call &call)
{
    switch (message) {
    case EDIT_MESSAGE_INITIALISE: state = mode_state{}; return 0;
    case EDIT_MESSAGE_ENTER:
        // A grab is dropped on entry because the right button may have been let go while the mode
        // was away.
        state.grabbing = false;
        create_size_buttons();
        return 0;
    case EDIT_MESSAGE_LEAVE:
    case EDIT_MESSAGE_CLOSE:
        // Closes any open stroke and resize undo groups so that neither stays open after leaving.
        end_stroke();
        if (state.resizing) EDIT_UNDO_end();
        state.resizing = false;
        state.picker_open = false;
        EDIT_gpl_list_menu_reset();
        SIMPGUI_kill_group(SIZE_GROUP);
        return 0;
    default: break;
    }
    if (!TILEMAPS_valid_map(call.map)) return 0;
    const tilemap_record &m = cm[(size_t)call.map];
    // The size nudges (checked before the mode runs) wrote the edited size:
    // the map follows, one gesture while the button is held.
    bool nudged = false;
    // True if any of the six size buttons reported a click this frame.
    for (int id = 0; id < 6; id++) nudged = nudged || SIMPGUI_get_click_status(SIZE_GROUP, id);
    // The cell count is worked out in 64 bits. A refused size is left in state only until
    // read_map_size below puts the map's size back.
    if (nudged && (int64_t)state.width * state.height * state.layers > TILEMAPS_MAX_CELLS) {
        EDIT_status("A MAP HOLDS %lld CELLS AT MOST", (long long)TILEMAPS_MAX_CELLS);
        nudged = false;
    }
    if (nudged && (state.width != m.width || state.height != m.height || state.layers != m.layers)) {
        // The first nudge step opens a RESIZE group, and repeats while the button is held join
        // that same group.
        if (!state.resizing) EDIT_UNDO_begin("RESIZE");
        state.resizing = true;
        TILEMAPS_resize_map(call.map, state.width - m.width, state.height - m.height, state.layers - m.layers);
        // m refers to the stored record, so this shows the size after clamping.
        EDIT_status("MAP SIZE %d x %d x %d", m.width, m.height, m.layers);
    }
    // Releasing the left button ends the resize gesture and its undo group.
    if (state.resizing && !CONTROL_mouse_down(MOUSE_LEFT)) {
        state.resizing = false;
        EDIT_UNDO_end();
    }
    read_map_size(m);

    // Picking a tileset owns the input until a choice is made.
    if (state.picker_open) {
        // The nudges are put to sleep so they do not react under the picker.
        SIMPGUI_sleep_group(SIZE_GROUP);
        // Escape or the right button closes the picker without a choice.
        if (CONTROL_key_hit(CONTROL_KEY_ESCAPE) || CONTROL_mouse_hit(MOUSE_RIGHT)) {
            state.picker_open = false;
            EDIT_gpl_list_menu_reset();
            EDIT_status("TILESET UNCHANGED");
            return 1;
        }
        // A return of 0 is taken as a choice made, with picker_word holding the pick.
        if (EDIT_gpl_list_menu(80, 48, state.picker_list, state.picker_word, true) == 0) {
            state.picker_open = false;
            TILEMAPS_set_tileset(call.map, state.picker_word);
            EDIT_status("TILESET = %s", state.picker_word);
            CONTROL_lock_mouse_button(MOUSE_LEFT);
        }
        return 1;
    }

    int mx = call.mouse_x, my = call.mouse_y;
    if (call.dialogues_shown) {
        SIMPGUI_wake_group(SIZE_GROUP);
        draw_panel(call, m);
    } else {
        SIMPGUI_sleep_group(SIZE_GROUP);
    }

    // view_mouse also runs during a grab or stroke with the mouse over the panel, so releases are
    // still seen. Panel clicks are ignored while a stroke is open.
    bool in_view = mx < call.view_width;
    if (in_view || state.grabbing || state.stroke) view_mouse(call);
    if (!in_view && CONTROL_mouse_hit(MOUSE_LEFT) && call.dialogues_shown && !state.stroke) panel_click(call, mx, my);
    // This runs after view_mouse, so the last held frame has already painted before the group
    // closes.
    if (state.stroke && !CONTROL_mouse_down(MOUSE_LEFT)) end_stroke();

    // W steps the brush to the next tile and S to the previous one, each time as a single-tile
    // brush.
    if (!ctrl_down() && (CONTROL_key_hit(KEY_W) || CONTROL_key_hit(KEY_S))) {
        // A count of at least 1 keeps the wrap bounds sensible even when the tileset has no tiles
        // or is missing.
        int count = std::max(TILESETS_get_tile_count(m.tileset), 1);
        int tile = state.brush.tiles[0] + (CONTROL_key_hit(KEY_W) ? 1 : -1);
        // Beyond either end (or from a tile the tileset lacks) it wraps round.
        if (tile >= count || tile < -1) tile = CONTROL_key_hit(KEY_W) ? 0 : count - 1;
        if (tile < 0) tile = count - 1;
        set_single_tile(tile);
        EDIT_status("TILE = %d", tile);
    }
    return 0;
}
