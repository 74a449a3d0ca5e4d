// Modes 5 to 10 of the tileset editor: dead script and parameters, grouping,
// families, boolean properties, collision bitmask and priority; and the
// dispatch to all eleven modes.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "compiler/global_param_list.h"
#include "editor/editor_icons.h"
#include "editor/tilemap_draw.h"
#include "editor/tileset_editor.h"
#include "editor/word_picker.h"
#include "input/control.h"
#include "presentation/output.h"
#include "presentation/simple_gui.h"
#include "storage/string_stuff.h"
#include "world/tilesets.h"

namespace {
// Button indices passed to the CONTROL_ mouse calls, and a raw key code that combined() tests for
// the left control key.
constexpr int MOUSE_LEFT = 0, MOUSE_RIGHT = 1;
constexpr int KEY_LEFT_CONTROL = 105;
constexpr int Y0 = TILESETS_MODE_CONTROLS_Y;
// SIMPGUI group that holds only the parameter list's drag bar, so it can be killed, put to sleep
// and woken as a unit.
constexpr int SCRIPT_GROUP = 35;

// Both messages end the mode's work, so each mode treats them alike when resetting state.
bool leaving(int message) { return message == EDIT_MESSAGE_LEAVE || message == EDIT_MESSAGE_CLOSE; }

// Half-open test: a point on the right or bottom edge (mx == x + width) is outside.
bool inside(int mx, int my, int x, int y, int width, int height)
{
    return mx >= x && mx < x + width && my >= y && my < y + height;
}

// Tiles are numbered row by row; with 16 tiles per row, tile 37 is column 5 of row 2.
int column_of(int tileset, int tile) { return tile % TILESETS_tiles_per_row(tileset); }
int row_of(int tileset, int tile) { return tile / TILESETS_tiles_per_row(tileset); }

// ---------------------------------------------------------------- 5: dead script

enum picking : int { PICK_NONE = 0, PICK_SCRIPT, PICK_VARIABLE, PICK_WORD };

// State of the dead-script panel, kept between frames and reset to these defaults on
// EDIT_MESSAGE_INITIALISE.
struct script_state {
    // Name written into each tile the stroke touches, together with a copy of the parameters
    // below.
    char script[WORLD_NAME_SIZE] = "UNSET";
    std::vector<parameter_record> parameters;
    // While set, the next click on a parameter row deletes that row and clears the flag.
    bool deleting = false;
    int paint = -1;
    // Which word picker is open, and for which parameter row; the script picker uses row -1.
    int picking = PICK_NONE;
    int picking_row = -1;
    // List and starting word handed to EDIT_gpl_list_menu; for the word picker the list may
    // change, and run_picker copies it back.
    char picker_list[WORLD_NAME_SIZE] = "SCRIPTS";
    char picker_word[WORLD_NAME_SIZE] = "UNSET";
    // First visible row of the parameter list; the drag bar writes into it through a pointer.
    int32_t scroll = 0;
    // Starts at -1 so the first update_parameter_bar call always builds the bar.
    int bar_rows = -1; // the row count the drag bar was made for
};
script_state script;

// Screen layout of the panel: script box and delete button on the left, a three-column parameter
// list to the right.
constexpr int SCRIPT_BOX_X = 16, SCRIPT_BOX_Y = Y0 + 12, SCRIPT_BOX_WIDTH = 200;
constexpr int DELETE_Y = Y0 + 52;
constexpr int LIST_X = 232, LIST_Y = Y0 + 14, ROW_HEIGHT = 11, VISIBLE_ROWS = 9, COLUMN_WIDTH = 126;

// A fresh parameter has all three names set to "UNSET", which draw_script_panel does not flag as
// missing in the list column.
parameter_record new_parameter()
{
    parameter_record p;
    WORLD_copy_name(p.variable_name, "UNSET");
    WORLD_copy_name(p.list, "UNSET");
    WORLD_copy_name(p.word, "UNSET");
    return p;
}

// Rebuilds the drag bar only when the row count differs from the one it was built for. With 11
// parameters there are 12 rows, so the bar ranges over scroll 0 to 3. With 8 or fewer parameters
// no bar is made.
void update_parameter_bar()
{
    int rows = (int)script.parameters.size() + 1; // the parameters, then "CREATE PARAMETER"
    if (rows == script.bar_rows) return;
    script.bar_rows = rows;
    SIMPGUI_kill_group(SCRIPT_GROUP);
    // Scroll is clamped before the bar is made, so after deletions it never points past the last
    // row.
    script.scroll = std::clamp(script.scroll, 0, std::max(rows - VISIBLE_ROWS, 0));
    if (rows > VISIBLE_ROWS) {
        SIMPGUI_create_v_drag_bar(SCRIPT_GROUP, 0, &script.scroll, LIST_X + 3 * COLUMN_WIDTH + 2, LIST_Y, 10,
                                  VISIBLE_ROWS * ROW_HEIGHT, 0, rows - VISIBLE_ROWS, VISIBLE_ROWS, 16, MOUSE_LEFT);
    }
}

// Only records the request; the picker is run on later frames by
// TILESETS_edit_tile_script_properties through run_picker.
void open_picker(int what, int row, const char *list, const char *word)
{
    script.picking = what;
    script.picking_row = row;
    STRING_copy(script.picker_list, list, sizeof script.picker_list);
    STRING_copy(script.picker_word, word, sizeof script.picker_word);
}

// Runs the open word picker; true while it stays open.
bool run_picker()
{
    // Escape or right click cancels and leaves every name unchanged; the menu is reset so the next
    // picker starts afresh.
    if (CONTROL_key_hit(CONTROL_KEY_ESCAPE) || CONTROL_mouse_hit(MOUSE_RIGHT)) {
        script.picking = PICK_NONE;
        EDIT_gpl_list_menu_reset();
        EDIT_status("UNCHANGED");
        CONTROL_lock_mouse_button(MOUSE_RIGHT);
        return false;
    }
    // The script and variable pickers stay on their list; only the word picker may switch lists,
    // which is why its result also copies picker_list.
    bool fixed = script.picking != PICK_WORD;
    // A nonzero result means the menu is still open and nothing has been picked yet.
    if (EDIT_gpl_list_menu(80, 48, script.picker_list, script.picker_word, fixed) != 0) return true;
    int row = script.picking_row;
    // A parameter pick is applied only while its row is still in the list; the script pick uses
    // row -1 and needs no row.
    bool row_ok = row >= 0 && row < (int)script.parameters.size();
    if (script.picking == PICK_SCRIPT) {
        WORLD_copy_name(script.script, script.picker_word);
        EDIT_status("DEAD SCRIPT = %s", script.script);
    } else if (script.picking == PICK_VARIABLE && row_ok) {
        WORLD_copy_name(script.parameters[(size_t)row].variable_name, script.picker_word);
    } else if (script.picking == PICK_WORD && row_ok) {
        WORLD_copy_name(script.parameters[(size_t)row].list, script.picker_list);
        WORLD_copy_name(script.parameters[(size_t)row].word, script.picker_word);
    }
    script.picking = PICK_NONE;
    // On a pick the left button is locked, as the right one is on cancel, before the picker
    // closes.
    CONTROL_lock_mouse_button(MOUSE_LEFT);
    return false;
}

// Names that fail their lookup are drawn in red; all names are cut to 20 characters.
void draw_name(int x, int y, const char *text, bool missing, int r, int g, int b)
{
    if (missing) OUTPUT_truncated_text(20, x, y, text, 255, 0, 0);
    else OUTPUT_truncated_text(20, x, y, text, r, g, b);
}

// Called with hovered -1 while a picker is open, so the hovered tile's summary appears only if
// TILESETS_edit_tile returns a record for it.
void draw_script_panel(int hovered_tileset, int hovered)
{
    OUTPUT_text(SCRIPT_BOX_X, Y0 + 2, "CURRENT SCRIPT", 0, 255, 255, 10000);
    bool missing = TILESETS_word_missing("SCRIPTS", script.script);
    // An unknown script name tints the box red by zeroing its green and blue.
    TILEMAPS_dialogue_box(SCRIPT_BOX_X, SCRIPT_BOX_Y, SCRIPT_BOX_WIDTH, 32, script.script, 255, missing ? 0 : 255,
                          missing ? 0 : 255);
    // The delete button is filled dark red while deletion is armed.
    if (script.deleting) OUTPUT_filled_rectangle(SCRIPT_BOX_X, DELETE_Y, SCRIPT_BOX_X + SCRIPT_BOX_WIDTH - 1, DELETE_Y + 15, 160, 0, 0);
    OUTPUT_rectangle(SCRIPT_BOX_X, DELETE_Y, SCRIPT_BOX_X + SCRIPT_BOX_WIDTH - 1, DELETE_Y + 15, 0, 0, 255);
    OUTPUT_centred_text(SCRIPT_BOX_X + SCRIPT_BOX_WIDTH / 2, DELETE_Y + 4, "DELETE PARAMETER", 255, 255, 255);
    char text[128];
    snprintf(text, sizeof text, "PARAMETERS %d/%d", (int)script.parameters.size(), TILESETS_EDIT_MAX_PARAMETERS);
    OUTPUT_text(SCRIPT_BOX_X, DELETE_Y + 22, text, 255, 255, 0, 10000);
    const tile_record *t = TILESETS_edit_tile(hovered_tileset, hovered);
    if (t) {
        snprintf(text, sizeof text, "TILE %d: %d PARAMETERS", hovered, (int)t->parameters.size());
        OUTPUT_text(SCRIPT_BOX_X, DELETE_Y + 34, text, 255, 255, 255, 10000);
        draw_name(SCRIPT_BOX_X, DELETE_Y + 44, t->dead_script, TILESETS_word_missing("SCRIPTS", t->dead_script), 255,
                  255, 255);
    }
    const char *headings[3] = {"VARIABLE", "LIST", "WORD"};
    for (int c = 0; c < 3; c++) OUTPUT_text(LIST_X + c * COLUMN_WIDTH, Y0 + 2, headings[c], 0, 255, 255, 10000);
    // One row more than there are parameters: the last row is "CREATE PARAMETER".
    int rows = (int)script.parameters.size() + 1;
    // Draws at most VISIBLE_ROWS rows from the scroll position. With scroll 2 and 12 rows, rows 2
    // to 10 are drawn.
    for (int r = script.scroll; r < std::min(rows, script.scroll + VISIBLE_ROWS); r++) {
        int y = LIST_Y + (r - script.scroll) * ROW_HEIGHT;
        if (r == (int)script.parameters.size()) {
            OUTPUT_text(LIST_X, y, "CREATE PARAMETER", 0, 255, 0, 10000);
            continue;
        }
        const parameter_record &p = script.parameters[(size_t)r];
        // Rows are drawn yellow, or a darker orange while deletion is armed.
        int g = script.deleting ? 128 : 255;
        draw_name(LIST_X, y, p.variable_name, TILESETS_word_missing("VARIABLE", p.variable_name), 255, g, 0);
        // A list counts as missing only if it is neither "UNSET" nor "NUMBER" and
        // GPL_what_is_list_number does not know it.
        draw_name(LIST_X + COLUMN_WIDTH, y, p.list, strcmp(p.list, "UNSET") != 0 && strcmp(p.list, "NUMBER") != 0 &&
                                                        GPL_what_is_list_number(p.list) < 0,
                  255, g, 0);
        // The word is looked up in the row's own list, not in a fixed one.
        draw_name(LIST_X + 2 * COLUMN_WIDTH, y, p.word, TILESETS_word_missing(p.list, p.word), 255, g, 0);
    }
    OUTPUT_rectangle(LIST_X - 2, LIST_Y - 2, LIST_X + 3 * COLUMN_WIDTH - 2, LIST_Y + VISIBLE_ROWS * ROW_HEIGHT, 0, 0, 255);
    SIMPGUI_draw_all_buttons(SCRIPT_GROUP, false);
}

// Hit tests run in order: script box, delete button, then the list. A click outside all three does
// nothing.
void script_panel_click(int mx, int my)
{
    if (inside(mx, my, SCRIPT_BOX_X, SCRIPT_BOX_Y, SCRIPT_BOX_WIDTH, 32)) {
        open_picker(PICK_SCRIPT, -1, "SCRIPTS", script.script);
        return;
    }
    if (inside(mx, my, SCRIPT_BOX_X, DELETE_Y, SCRIPT_BOX_WIDTH, 16)) {
        script.deleting = !script.deleting;
        EDIT_status(script.deleting ? "CLICK A PARAMETER TO DELETE IT" : "DELETING OFF");
        return;
    }
    if (!inside(mx, my, LIST_X, LIST_Y, 3 * COLUMN_WIDTH, VISIBLE_ROWS * ROW_HEIGHT)) return;
    // With scroll 0, a click 25 pixels below LIST_Y and 130 pixels right of LIST_X gives row 2,
    // column 1.
    int row = (my - LIST_Y) / ROW_HEIGHT + script.scroll, column = (mx - LIST_X) / COLUMN_WIDTH;
    int count = (int)script.parameters.size();
    // The row just past the last parameter is the create row, which adds one parameter up to
    // TILESETS_EDIT_MAX_PARAMETERS.
    if (row == count) {
        if (count >= TILESETS_EDIT_MAX_PARAMETERS) {
            EDIT_status("A TILE TAKES AT MOST %d PARAMETERS", TILESETS_EDIT_MAX_PARAMETERS);
            return;
        }
        script.parameters.push_back(new_parameter());
        // The list follows its end, so the next "CREATE PARAMETER" is in view.
        script.scroll = std::max((int)script.parameters.size() + 1 - VISIBLE_ROWS, 0);
        EDIT_status("PARAMETER %d CREATED", count);
        return;
    }
    // Rows below the create row are empty space when the list is shorter than the visible area.
    if (row > count) return;
    // Deleting removes one row and disarms, so each deletion needs the button pressed again.
    if (script.deleting) {
        script.parameters.erase(script.parameters.begin() + row);
        script.deleting = false;
        EDIT_status("PARAMETER %d DELETED", row);
        return;
    }
    const parameter_record &p = script.parameters[(size_t)row];
    // Column 0 picks the variable; columns 1 and 2 both open the word picker, whose list starts at
    // "NUMBER" while the row's list is still "UNSET".
    if (column == 0) open_picker(PICK_VARIABLE, row, "VARIABLE", p.variable_name);
    else open_picker(PICK_WORD, row, strcmp(p.list, "UNSET") == 0 ? "NUMBER" : p.list, p.word);
}

// ---------------------------------------------------------------- 6 and 7: groups and families

struct marking_state {
    bool marking = false; // a stroke has marked tiles since the last release
};
// Grouping and families keep separate states, so a stroke in one mode does not finish in the
// other.
marking_state grouping, family;

// Tiles touched by the held stroke are marked one by one. Releasing the left button links the
// marked tiles through TILESETS_create_bitflag_data and, for families, renumbers family ids. A
// right-click grab breaks up the tile's group or family. Returns 0 in every case.
int run_marking(marking_state &m, bool group, int tileset, int tile)
{
    tile_record *t = TILESETS_edit_tile(tileset, tile);
    if (t && TILESETS_edit_stroke_touches(tile)) {
        int mark = group ? t->group_bits : t->family_bits;
        // A tile whose bits already equal GROUP_BEING_MARKED is not altered again while the stroke
        // stays over it.
        if (mark != GROUP_BEING_MARKED) {
            TILESETS_alter_group(tileset, column_of(tileset, tile), row_of(tileset, tile), false, group);
        }
        m.marking = true;
    }
    // The release is seen only after this stroke has marked something, so idle frames with the
    // button up do not rebuild anything.
    if (m.marking && !CONTROL_mouse_down(MOUSE_LEFT)) {
        m.marking = false;
        TILESETS_create_bitflag_data(tileset, group);
        if (!group) TILESETS_create_family_ids(tileset);
        EDIT_status(group ? "GROUP MADE" : "FAMILY MADE");
    }
    // Breaking up does not wait for a release: the change and, for families, the id renumbering
    // happen on the grab itself.
    if (t && TILESETS_edit_grab(tile)) {
        TILESETS_alter_group(tileset, column_of(tileset, tile), row_of(tileset, tile), true, group);
        if (!group) TILESETS_create_family_ids(tileset);
        EDIT_status(group ? "GROUP OF TILE %d BROKEN UP" : "FAMILY OF TILE %d BROKEN UP", tile);
    }
    OUTPUT_text(16, Y0 + 8, "HOLD THE LEFT BUTTON OVER TILES TO JOIN THEM; LET GO TO LINK THEM.", 0, 255, 255, 10000);
    OUTPUT_text(16, Y0 + 20, group ? "RIGHT-CLICK A TILE TO BREAK UP ITS GROUP."
                                   : "RIGHT-CLICK A TILE TO BREAK UP ITS FAMILY.",
                0, 255, 255, 10000);
    return 0;
}

// ---------------------------------------------------------------- 8 and 9: bit words

const char *const property_names[24] = {
    "CONVEYOR",          "ACCELLERATE",          "SLIPPERY",               "CLIMBABLE UP DOWN",
    "CLIMBABLE LEFT RIGHT", "CLIMBABLE OMNI",    "CLIMBABLE WALL UP DOWN", "CLIMBABLE MONKEY BARS",
    "STICKY WALL",       "STICKY FLOOR",         "DEADLY",                 "KLUDGE UP BLOCK",
    "KLUDGE DOWN BLOCK", "DEKLUDGER",            "TILE PATHFIND IGNORE",   "ZONE PATHFIND IGNORE",
    "WATER",             "DEEP_WATER",           "HARMFUL",                "FORCE_FIELD",
    "SLOPE_RIGHT",       "SLOPE_LEFT",           "UNUSED_4",               "UNUSED_5"};

// The word being edited, and the paint state that TILESETS_toggle_box keeps across the boxes of
// one drag.
struct bits_state {
    int32_t word = 0;
    int paint = -1;
};
bits_state booleans, bitmask;

// Left click writes the word; with left shift it is ORed in, with left
// control its bits are taken out.
int32_t combined(int32_t tile_word, int32_t current)
{
    // With tile word 0b0101 and current 0b0011: shift gives 0b0111, control gives 0b0100, and a
    // plain click gives 0b0011.
    if (CONTROL_key_down(CONTROL_KEY_LEFT_SHIFT)) return tile_word | current;
    if (CONTROL_key_down(KEY_LEFT_CONTROL)) return tile_word & ~current;
    return current;
}

// One colour per bit of the collision mask, reused for the eight priority levels.
const int bit_colours[8][3] = {{240, 64, 64},  {255, 150, 40}, {250, 230, 60},  {80, 220, 90},
                               {70, 220, 240}, {80, 130, 255}, {180, 110, 250}, {250, 250, 250}};

// ---------------------------------------------------------------- 10: priority

int32_t current_priority = 0;
} // namespace

// Reset, picker and drag-bar cleanup run for their messages; all other work happens only on
// EDIT_MESSAGE_RUN. Entering or leaving closes any open picker and drops the drag bar, so it is
// rebuilt on the next run.
int TILESETS_edit_tile_script_properties(int message, int *, int tileset, int tile, int mouse_x, int mouse_y)
{
    if (message == EDIT_MESSAGE_INITIALISE) script = script_state{};
    if (leaving(message) || message == EDIT_MESSAGE_ENTER) {
        if (script.picking != PICK_NONE) EDIT_gpl_list_menu_reset();
        script.picking = PICK_NONE;
        script.bar_rows = -1;
        SIMPGUI_kill_group(SCRIPT_GROUP);
    }
    if (message != EDIT_MESSAGE_RUN) return 0;
    // While a picker is open the drag-bar group sleeps so it takes no input, and this returns 1 on
    // every frame. The group is woken only on the frame the picker closes.
    if (script.picking != PICK_NONE) {
        SIMPGUI_sleep_group(SCRIPT_GROUP);
        draw_script_panel(tileset, -1);
        if (run_picker()) return 1;
        SIMPGUI_wake_group(SCRIPT_GROUP);
        return 1;
    }
    update_parameter_bar();
    draw_script_panel(tileset, tile);
    // Panel clicks count only below TILESETS_CONTROLS_Y and while priority_button is negative.
    if (CONTROL_mouse_hit(MOUSE_LEFT) && mouse_y >= TILESETS_CONTROLS_Y && priority_button < 0) {
        script_panel_click(mouse_x, mouse_y);
    }
    tile_record *t = TILESETS_edit_tile(tileset, tile);
    // A touched tile takes the script and gets the panel's parameters appended to its own.
    // Appending stops at the limit: with a limit of 8, a tile holding 6 and a panel of 4 gets 2,
    // and the status line reports the tile as full.
    if (t && TILESETS_edit_stroke_touches(tile)) {
        WORLD_copy_name(t->dead_script, script.script);
        size_t room = (size_t)std::max(TILESETS_EDIT_MAX_PARAMETERS - (int)t->parameters.size(), 0);
        size_t adding = std::min(room, script.parameters.size());
        t->parameters.insert(t->parameters.end(), script.parameters.begin(), script.parameters.begin() + (long)adding);
        if (adding < script.parameters.size()) {
            EDIT_status("TILE %d IS FULL: A TILE TAKES AT MOST %d PARAMETERS", tile, TILESETS_EDIT_MAX_PARAMETERS);
        }
        TILESETS_confirm_tile_links(tileset, tile, false);
    }
    // Grabbing copies the tile's script and parameters into the panel, keeping only the first
    // TILESETS_EDIT_MAX_PARAMETERS of them.
    if (t && TILESETS_edit_grab(tile)) {
        WORLD_copy_name(script.script, t->dead_script);
        script.parameters = t->parameters;
        if ((int)script.parameters.size() > TILESETS_EDIT_MAX_PARAMETERS) {
            script.parameters.resize(TILESETS_EDIT_MAX_PARAMETERS);
            EDIT_status("ONLY THE FIRST %d PARAMETERS OF TILE %d WERE GRABBED", TILESETS_EDIT_MAX_PARAMETERS, tile);
        } else {
            EDIT_status("DEAD SCRIPT GRABBED FROM TILE %d", tile);
        }
    }
    return 0;
}

// State is also cleared on leave, so a stroke cut off by leaving is never linked on a later
// release.
int TILESETS_edit_tile_grouping(int message, int *, int tileset, int tile, int, int)
{
    if (message == EDIT_MESSAGE_INITIALISE || leaving(message)) grouping = marking_state{};
    if (message != EDIT_MESSAGE_RUN) return 0;
    return run_marking(grouping, true, tileset, tile);
}

// Runs the shared marking logic, then shows the hovered tile's family id; a negative id reads as
// "NO FAMILY".
int TILESETS_edit_tile_family(int message, int *, int tileset, int tile, int, int)
{
    if (message == EDIT_MESSAGE_INITIALISE || leaving(message)) family = marking_state{};
    if (message != EDIT_MESSAGE_RUN) return 0;
    int owned = run_marking(family, false, tileset, tile);
    const tile_record *t = TILESETS_edit_tile(tileset, tile);
    if (t) {
        char text[64];
        if (t->family_id >= 0) snprintf(text, sizeof text, "FAMILY ID = %d", t->family_id);
        else snprintf(text, sizeof text, "NO FAMILY");
        OUTPUT_text(16, Y0 + 40, text, 255, 255, 255, 10000);
    }
    return owned;
}

// Twenty-four toggle boxes in three columns of eight. Bit 13 sits in column 1, row 5, at x = 224,
// y = Y0 + 64.
int TILESETS_edit_boolean_tile_properties(int message, int *, int tileset, int tile, int, int)
{
    if (message == EDIT_MESSAGE_INITIALISE) booleans = bits_state{};
    if (message != EDIT_MESSAGE_RUN) return 0;
    for (int bit = 0; bit < 24; bit++) {
        int x = 16 + (bit / 8) * 208, y = Y0 + 4 + (bit % 8) * 12;
        bool on = (booleans.word >> bit) & 1;
        on = TILESETS_toggle_box(booleans.paint, x, y, 200, 12, on);
        // The toggle's result is written back so dragging across boxes edits the word directly.
        booleans.word = on ? booleans.word | (1 << bit) : booleans.word & ~(1 << bit);
        OUTPUT_text(x, y + 2, property_names[bit], 255, on ? 255 : 0, on ? 255 : 0, 10000);
    }
    char text[64];
    snprintf(text, sizeof text, "PROPERTIES = %d", booleans.word);
    OUTPUT_text(16, Y0 + 104, text, 255, 255, 0, 10000);
    tile_record *t = TILESETS_edit_tile(tileset, tile);
    // Each touched tile gets the word written, ORed in or masked out, as combined() picks from the
    // held keys.
    if (t && TILESETS_edit_stroke_touches(tile)) t->boolean_properties = combined(t->boolean_properties, booleans.word);
    if (t && TILESETS_edit_grab(tile)) {
        booleans.word = t->boolean_properties;
        EDIT_status("PROPERTIES GRABBED FROM TILE %d", tile);
    }
    return 0;
}

// Eight toggle boxes edit bits 0 to 7. Each box is filled in its bit colour when set, with dark
// text on it.
int TILESETS_edit_collision_bitmask(int message, int *, int tileset, int tile, int, int)
{
    if (message == EDIT_MESSAGE_INITIALISE) bitmask = bits_state{};
    if (message != EDIT_MESSAGE_RUN) return 0;
    for (int bit = 0; bit < 8; bit++) {
        int x = 16 + bit * 64, y = Y0 + 8;
        bool on = (bitmask.word >> bit) & 1;
        on = TILESETS_toggle_box(bitmask.paint, x, y, 56, 28, on);
        bitmask.word = on ? bitmask.word | (1 << bit) : bitmask.word & ~(1 << bit);
        const int *c = bit_colours[bit];
        if (on) OUTPUT_filled_rectangle(x, y, x + 55, y + 27, c[0], c[1], c[2]);
        OUTPUT_rectangle(x, y, x + 55, y + 27, c[0], c[1], c[2]);
        char label[16];
        snprintf(label, sizeof label, "BIT %d", bit);
        OUTPUT_centred_text(x + 28, y + 10, label, on ? 0 : 160, on ? 0 : 160, on ? 0 : 160);
    }
    char text[64];
    snprintf(text, sizeof text, "BITMASK = %d", bitmask.word);
    OUTPUT_text(16, Y0 + 48, text, 255, 255, 0, 10000);
    // The word picks which frame of the bitmask bitmap is drawn as a preview.
    TILESETS_draw_fitted(TILESETS_edit_bitmask_bitmap(), bitmask.word, 540, Y0 + 6, 32, 255, 255, 255);
    tile_record *t = TILESETS_edit_tile(tileset, tile);
    if (t && TILESETS_edit_stroke_touches(tile)) {
        // The stored mask is a byte, so only bits 0 to 7 of the combined word are kept.
        t->collision_bitmask = (uint8_t)combined(t->collision_bitmask, bitmask.word);
    }
    if (t && TILESETS_edit_grab(tile)) {
        bitmask.word = t->collision_bitmask;
        EDIT_status("BITMASK GRABBED FROM TILE %d", tile);
    }
    return 0;
}

// Eight boxes choose a priority from 0 to 7; the chosen one has a double white outline. Painting
// sets each touched tile's priority, and grabbing reads it back.
int TILESETS_edit_priority(int message, int *, int tileset, int tile, int mouse_x, int mouse_y)
{
    if (message == EDIT_MESSAGE_INITIALISE) current_priority = 0;
    if (message != EDIT_MESSAGE_RUN) return 0;
    for (int p = 0; p < 8; p++) {
        int x = 16 + p * 64, y = Y0 + 8;
        const int *c = bit_colours[p];
        // Boxes are filled at half the bit colour so the icon stays visible.
        OUTPUT_filled_rectangle(x, y, x + 55, y + 39, c[0] / 2, c[1] / 2, c[2] / 2);
        TILESETS_draw_fitted(EDIT_icon_bitmap(), EDIT_ICON_PRIORITY_FIRST + p, x + 12, y + 4, 32, 255, 255, 255);
        if (p == current_priority) {
            OUTPUT_rectangle(x - 2, y - 2, x + 57, y + 41, 255, 255, 255);
            OUTPUT_rectangle(x - 1, y - 1, x + 56, y + 40, 255, 255, 255);
        }
        // The click is tested after the box is drawn, so a new choice is outlined from the next
        // frame on.
        if (CONTROL_mouse_hit(MOUSE_LEFT) && inside(mouse_x, mouse_y, x, y, 56, 40)) current_priority = p;
    }
    char text[64];
    snprintf(text, sizeof text, "PRIORITY = %d", current_priority);
    OUTPUT_text(16, Y0 + 56, text, 255, 255, 0, 10000);
    tile_record *t = TILESETS_edit_tile(tileset, tile);
    if (t && TILESETS_edit_stroke_touches(tile)) t->priority = current_priority;
    if (t && TILESETS_edit_grab(tile)) {
        // A stored priority outside 0 to 7 is clamped so it always selects one of the eight boxes.
        current_priority = std::clamp(t->priority, 0, 7);
        EDIT_status("PRIORITY %d GRABBED FROM TILE %d", current_priority, tile);
    }
    return 0;
}

// The table's order is the mode number: entry 0 is shape and entry 10 is priority. A mode outside
// the table returns 0 without calling anything.
int TILESETS_edit_call_appropriate_editor(int mode, int message, int *cursor, int tileset, int tile, int mouse_x,
                                          int mouse_y)
{
    using mode_function = int (*)(int, int *, int, int, int, int);
    static const mode_function modes[TILESETS_EDIT_MODES] = {
        TILESETS_edit_tile_shape,           TILESETS_edit_tile_solidity,       TILESETS_edit_tile_accell_properties,
        TILESETS_edit_tile_vulnerability,   TILESETS_edit_tile_next_of_kin,    TILESETS_edit_tile_script_properties,
        TILESETS_edit_tile_grouping,        TILESETS_edit_tile_family,         TILESETS_edit_boolean_tile_properties,
        TILESETS_edit_collision_bitmask,    TILESETS_edit_priority};
    if (mode < 0 || mode >= TILESETS_EDIT_MODES) return 0;
    return modes[mode](message, cursor, tileset, tile, mouse_x, mouse_y);
}
