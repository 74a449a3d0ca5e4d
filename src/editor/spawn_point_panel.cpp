// The spawn point editor's panel (type, name, relatives, copy and delete)
// and its bottom strip (script and parameters), with the dialogues they
// open: the word picker and the name entry.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "compiler/global_param_list.h"
#include "editor/editor.h"
#include "editor/editor_icons.h"
#include "editor/spawn_point_editor.h"
#include "editor/tilemap_draw.h"
#include "editor/undo.h"
#include "editor/word_picker.h"
#include "input/control.h"
#include "presentation/output.h"
#include "presentation/simple_gui.h"
#include "storage/string_stuff.h"
#include "world/spawn_points.h"
#include "world/tilemaps.h"
#include "world/world_text.h"

namespace {
constexpr int MOUSE_LEFT = 0, MOUSE_RIGHT = 1;
// The panel fills the right-hand column of the edit screen, so any x from here to the screen edge
// belongs to it.
constexpr int PANEL_X = EDIT_SCREEN_WIDTH - EDIT_PANEL_WIDTH;
// Panel rows (screen y).
constexpr int STATE_Y = 24;
// The type and name boxes share BOX_HEIGHT, which the script box in the strip also uses.
constexpr int TYPE_Y = 74, NAME_Y = 118, BOX_HEIGHT = 28;
// The relative boxes begin 112 pixels into the panel, right of the row labels, while clicks are
// tested over the full row width in SPAWN_EDIT_panel_click.
constexpr int PARENT_Y = 164, SIBLING_Y = 192, RELATIVE_X = PANEL_X + 112, RELATIVE_WIDTH = 128, RELATIVE_HEIGHT = 24;
// The five copy icons start at PANEL_X + 16, each COPY_STEP apart, and end before DELETE_X; this
// layout is repeated in drawing and in hit testing.
constexpr int COPY_Y = 228, COPY_STEP = 40, DELETE_X = PANEL_X + 216;
// The bottom strip.
constexpr int STRIP_Y = 352;
constexpr int SCRIPT_BOX_X = 8, SCRIPT_BOX_Y = 384, SCRIPT_BOX_WIDTH = 152;
constexpr int DELETE_BOX_Y = 420, DELETE_BOX_HEIGHT = 24;
// The parameter list has three columns of COLUMN_WIDTH and shows LIST_ROWS rows at once, with row
// 0 drawn at ROWS_Y.
constexpr int LIST_X = 168, COLUMN_WIDTH = 152, LIST_ROWS = 8, ROW_HEIGHT = 13, ROWS_Y = 368;
// The drag bar sits just right of the three columns, at 168 + 456 + 2 = 626. BAR_GROUP is the GUI
// group used to create, draw and kill it.
constexpr int BAR_X = LIST_X + 3 * COLUMN_WIDTH + 2, BAR_GROUP = 20;
constexpr int PICKER_X = 80, PICKER_Y = 48;

// The order follows the direction SPAWN_EDIT_copy_buttons gets from the icon position minus one:
// -1 for here, then 0 up, 1 right, 2 down, 3 left.
const int copy_icons[5] = {EDIT_ICON_OBJECT_COPY, EDIT_ICON_OBJECT_COPY_UP, EDIT_ICON_OBJECT_COPY_RIGHT,
                           EDIT_ICON_OBJECT_COPY_DOWN, EDIT_ICON_OBJECT_COPY_LEFT};

// This lets update_bar rebuild the bar only when its range changes, and lets kill_bar skip killing
// a group that was never made.
int bar_maximum = -1; // the drag bar's range now, -1 when it does not exist

// Returns the point at spawn_edit.selected, or null when there is no list or the index is out of
// range. Callers use this null as "nothing selected".
spawn_point *selected_point(int map)
{
    int count = 0;
    spawn_point *points = SPAWNPOINTS_get_list(map, &count);
    if (!points || spawn_edit.selected < 0 || spawn_edit.selected >= count) return nullptr;
    return &points[spawn_edit.selected];
}

bool inside(int x, int y, int bx, int by, int width, int height)
{
    // Half-open test: the right and bottom edges (bx + width, by + height) fall outside.
    return x >= bx && x < bx + width && y >= by && y < by + height;
}

// The bottom strip is present only while dialogues are shown and a point is selected. Drawing and
// click routing both depend on this.
bool strip_shown(const EDIT_mode_call &call) { return call.dialogues_shown && spawn_edit.selected >= 0; }

// White for a word of its list, red for one that names nothing there; "UNSET" in grey.
void word_colour(const char *list, const char *word, int &r, int &g, int &b)
{
    // UNSET is checked first, so an unset value is grey even if its list happens to hold the word
    // UNSET.
    if (strcmp(word, "UNSET") == 0) r = g = b = 160;
    else if (SPAWN_EDIT_word_exists(list, word)) r = g = b = 255;
    else r = 255, g = b = 0;
}

void word_box(int x, int y, int width, int height, const char *list, const char *word)
{
    int r, g, b;
    word_colour(list, word, r, g, b);
    TILEMAPS_dialogue_box(x, y, width, height, word, r, g, b);
}

// Maps a relative's uid to its name by a linear search of the map's points. Both -1 and a uid that
// matches no point give "UNSET".
const char *relative_name(int map, int32_t uid)
{
    if (uid == -1) return "UNSET";
    for (const spawn_point &p : cm[(size_t)map].spawn_points) {
        if (p.uid == uid) return p.name;
    }
    return "UNSET";
}

// The list needs parameters + 1 rows, including the create row. For example, 10 parameters need 11
// rows, so the range is 11 - 8 = 3. With 7 parameters the range is 0 and there is no bar.
void update_bar(int parameters)
{
    int maximum = std::max(parameters + 1 - LIST_ROWS, 0);
    if (maximum == 0) {
        // The group is killed only when a bar exists. The scroll is reset so the rows start at 0
        // once everything fits.
        if (bar_maximum >= 0) SIMPGUI_kill_group(BAR_GROUP);
        bar_maximum = -1;
        spawn_edit.parameter_scroll = 0;
        return;
    }
    if (maximum != bar_maximum) {
        // The old bar has the old range, so it is killed before the scroll is clamped into the new
        // range and a bar bound to parameter_scroll is made.
        SIMPGUI_kill_group(BAR_GROUP);
        spawn_edit.parameter_scroll = std::clamp(spawn_edit.parameter_scroll, 0, maximum);
        SIMPGUI_create_v_drag_bar(BAR_GROUP, 0, &spawn_edit.parameter_scroll, BAR_X, ROWS_Y - 2, 12,
                                  LIST_ROWS * ROW_HEIGHT, 0, maximum, LIST_ROWS, 24, MOUSE_LEFT);
        bar_maximum = maximum;
    }
}

void kill_bar()
{
    if (bar_maximum >= 0) SIMPGUI_kill_group(BAR_GROUP);
    bar_maximum = -1;
}

// Draws the strip over the bottom of the whole screen, including under the panel column, for the
// given point.
void draw_strip(const spawn_point &p)
{
    OUTPUT_filled_rectangle(0, STRIP_Y, EDIT_SCREEN_WIDTH - 1, EDIT_SCREEN_HEIGHT - 1, 0, 0, 0);
    OUTPUT_hline(0, STRIP_Y, EDIT_SCREEN_WIDTH - 1, 255, 255, 255);
    OUTPUT_boxed_centred_text(SCRIPT_BOX_X + SCRIPT_BOX_WIDTH / 2, STRIP_Y + 8, "SCRIPT CHOOSING", 255, 255, 255);
    OUTPUT_text(SCRIPT_BOX_X, SCRIPT_BOX_Y - 10, "CURRENT SCRIPT", 0, 255, 255, 10000);
    word_box(SCRIPT_BOX_X, SCRIPT_BOX_Y, SCRIPT_BOX_WIDTH, BOX_HEIGHT, "SCRIPTS", p.script_name);
    // In delete mode the button and every parameter row are tinted red, so the next click is seen
    // to delete.
    bool deleting = spawn_edit.deleting_parameters;
    TILEMAPS_dialogue_box(SCRIPT_BOX_X, DELETE_BOX_Y, SCRIPT_BOX_WIDTH, DELETE_BOX_HEIGHT, "DELETE PARAMETER",
                          255, deleting ? 64 : 255, deleting ? 64 : 255);
    char text[64];
    snprintf(text, sizeof text, "%d PARAMETER%s", (int)p.parameters.size(), p.parameters.size() == 1 ? "" : "S");
    OUTPUT_text(SCRIPT_BOX_X, DELETE_BOX_Y + 32, text, 128, 128, 255, 10000);

    const char *headings[3] = {"VARIABLE", "LIST", "WORD"};
    for (int c = 0; c < 3; c++) {
        OUTPUT_text(LIST_X + c * COLUMN_WIDTH + 4, STRIP_Y + 4, headings[c], 0, 255, 255, 10000);
    }
    int count = (int)p.parameters.size();
    // This runs before the rows are read, so parameter_scroll is already clamped to the current
    // count when n is computed.
    update_bar(count);
    for (int r = 0; r < LIST_ROWS; r++) {
        // n is the parameter index shown on this row. The one row where n equals count becomes the
        // create row, and rows past it stay empty boxes.
        int n = spawn_edit.parameter_scroll + r;
        int y = ROWS_Y + r * ROW_HEIGHT;
        for (int c = 0; c < 3; c++) {
            int x = LIST_X + c * COLUMN_WIDTH;
            OUTPUT_rectangle(x, y - 2, x + COLUMN_WIDTH - 2, y + ROW_HEIGHT - 3, 0, 0, 160);
        }
        if (n < count) {
            const parameter_record &q = p.parameters[(size_t)n];
            // Column 1 is coloured by its own rule below, so its list entry is never used.
            const char *lists[3] = {"VARIABLE", nullptr, q.list};
            const char *words[3] = {q.variable_name, q.list, q.word};
            for (int c = 0; c < 3; c++) {
                int cr, cg, cb;
                if (c == 1) {
                    // A list counts as known when it is NUMBER or when the parameter list lookup
                    // finds a list number for it. Otherwise its name is red.
                    bool known = strcmp(q.list, "NUMBER") == 0 || GPL_what_is_list_number(q.list) >= 0;
                    cr = 255, cg = cb = known ? 255 : 0;
                    if (strcmp(q.list, "UNSET") == 0) cr = cg = cb = 160;
                } else {
                    word_colour(lists[c], words[c], cr, cg, cb);
                }
                if (deleting) cg = cb = 64, cr = 255;
                OUTPUT_truncated_text(24, LIST_X + c * COLUMN_WIDTH + 4, y, words[c], cr, cg, cb);
            }
        } else if (n == count) {
            const char *create[3] = {"CREATE", "NEW", "PARAMETER"};
            for (int c = 0; c < 3; c++) OUTPUT_text(LIST_X + c * COLUMN_WIDTH + 4, y, create[c], 0, 255, 0, 10000);
        }
    }
    // Draws the drag bar's group, if update_bar made one.
    SIMPGUI_draw_all_buttons(BAR_GROUP, false);
}

// Sets the dialogue and copies the current list and word into the picker's buffers, which the
// picker edits in place. parameter is -1 for the type and script dialogues.
void open_picker(int dialogue, const char *list, const char *word, int parameter)
{
    spawn_edit.dialogue = dialogue;
    spawn_edit.parameter = parameter;
    STRING_copy(spawn_edit.picker_list, list, sizeof spawn_edit.picker_list);
    STRING_copy(spawn_edit.picker_word, word, sizeof spawn_edit.picker_word);
}

// Routes a strip click by area: the script box, the delete toggle, or the parameter list. Within
// the list, the row picks the parameter and the column picks which dialogue opens.
void strip_click(int map, spawn_point &p, int mx, int my)
{
    if (inside(mx, my, SCRIPT_BOX_X, SCRIPT_BOX_Y, SCRIPT_BOX_WIDTH, BOX_HEIGHT)) {
        open_picker(SPAWN_DIALOGUE_SCRIPT, "SCRIPTS", p.script_name, -1);
        return;
    }
    if (inside(mx, my, SCRIPT_BOX_X, DELETE_BOX_Y, SCRIPT_BOX_WIDTH, DELETE_BOX_HEIGHT)) {
        // Toggling only changes the mode. The next click on a parameter row does the deletion.
        spawn_edit.deleting_parameters = !spawn_edit.deleting_parameters;
        EDIT_status(spawn_edit.deleting_parameters ? "CLICK A PARAMETER TO DELETE IT" : "NOT DELETING PARAMETERS");
        return;
    }
    bool on_list = mx >= LIST_X && mx < LIST_X + 3 * COLUMN_WIDTH && my >= ROWS_Y - 2 &&
                   my < ROWS_Y - 2 + LIST_ROWS * ROW_HEIGHT;
    if (!on_list) return;
    // Worked example: mx = 400 gives (400 - 168) / 152 = 1, the LIST column; my = 380 gives (380 -
    // 366) / 13 = 1, so n is parameter_scroll + 1.
    int column = (mx - LIST_X) / COLUMN_WIDTH;
    int n = spawn_edit.parameter_scroll + (my - (ROWS_Y - 2)) / ROW_HEIGHT;
    int count = (int)p.parameters.size();
    int index = spawn_edit.selected;
    // The create row adds a parameter only outside delete mode. In delete mode it falls through to
    // the n >= count return below.
    if (n == count && !spawn_edit.deleting_parameters) {
        if (count >= SPAWN_EDIT_MAX_PARAMETERS) {
            EDIT_status("A SPAWN POINT HOLDS %d PARAMETERS AT MOST", SPAWN_EDIT_MAX_PARAMETERS);
            return;
        }
        // The add and the link check are wrapped in one gesture, so they undo as a single step.
        SPAWN_EDIT_begin_gesture(map, "CREATE PARAMETER");
        int made = SPAWNPOINTS_add_spawn_point_param(map, index, "UNSET", "UNSET", "UNSET");
        SPAWNPOINTS_confirm_spawn_point_links(map, index);
        SPAWN_EDIT_end_gesture();
        if (made >= 0) EDIT_status("PARAMETER %d CREATED", made);
        // Keep the new row and the create row in sight.
        spawn_edit.parameter_scroll = std::max(spawn_edit.parameter_scroll, count + 2 - LIST_ROWS);
        return;
    }
    if (n >= count) return;
    if (spawn_edit.deleting_parameters) {
        SPAWN_EDIT_begin_gesture(map, "DELETE PARAMETER");
        // The erase acts on the map's own vector for the selected point, then the links are
        // confirmed again for the shorter list.
        std::vector<parameter_record> &list = cm[(size_t)map].spawn_points[(size_t)index].parameters;
        list.erase(list.begin() + n);
        SPAWNPOINTS_confirm_spawn_point_links(map, index);
        SPAWN_EDIT_end_gesture();
        // Delete mode ends after each deletion, so removing several parameters takes a toggle per
        // parameter.
        spawn_edit.deleting_parameters = false;
        EDIT_status("PARAMETER %d DELETED", n);
        return;
    }
    const parameter_record &q = p.parameters[(size_t)n];
    switch (column) {
    case 0: open_picker(SPAWN_DIALOGUE_PARAMETER_VARIABLE, "VARIABLE", q.variable_name, n); break;
    case 1:
        // The list is chosen with its word: the picker shows every list.
        open_picker(SPAWN_DIALOGUE_PARAMETER_LIST, strcmp(q.list, "UNSET") == 0 ? "VARIABLE" : q.list, q.word, n);
        break;
    default: open_picker(SPAWN_DIALOGUE_PARAMETER_WORD, q.list, q.word, n); break;
    }
}

// Applies a word the picker chose.
void apply_choice(int map)
{
    int count = 0;
    spawn_point *points = SPAWNPOINTS_get_list(map, &count);
    int index = spawn_edit.selected;
    if (!points || index < 0 || index >= count) return;
    spawn_point &p = points[index];
    const char *list = spawn_edit.picker_list, *word = spawn_edit.picker_word;
    int n = spawn_edit.parameter;
    // This relies on the parameter dialogue values being ordered at or after
    // SPAWN_DIALOGUE_PARAMETER_VARIABLE, after the type and script dialogues.
    bool on_parameter = spawn_edit.dialogue >= SPAWN_DIALOGUE_PARAMETER_VARIABLE;
    // The parameter may have been deleted while the picker was open, so its index is checked again
    // before writing.
    if (on_parameter && (n < 0 || n >= (int)p.parameters.size())) return;
    SPAWN_EDIT_begin_gesture(map, on_parameter ? "EDIT PARAMETER" : spawn_edit.dialogue == SPAWN_DIALOGUE_TYPE
                                                                        ? "SET TYPE"
                                                                        : "SET SCRIPT");
    switch (spawn_edit.dialogue) {
    case SPAWN_DIALOGUE_TYPE: WORLD_copy_name(p.type_name, word); break;
    case SPAWN_DIALOGUE_SCRIPT: WORLD_copy_name(p.script_name, word); break;
    case SPAWN_DIALOGUE_PARAMETER_VARIABLE: WORLD_copy_name(p.parameters[(size_t)n].variable_name, word); break;
    case SPAWN_DIALOGUE_PARAMETER_LIST:
        // Only the list dialogue writes both fields, because that picker may have moved to another
        // list.
        WORLD_copy_name(p.parameters[(size_t)n].list, list);
        WORLD_copy_name(p.parameters[(size_t)n].word, word);
        break;
    case SPAWN_DIALOGUE_PARAMETER_WORD: WORLD_copy_name(p.parameters[(size_t)n].word, word); break;
    default: break;
    }
    SPAWNPOINTS_confirm_spawn_point_links(map, index);
    SPAWN_EDIT_end_gesture();
    if (spawn_edit.dialogue == SPAWN_DIALOGUE_PARAMETER_LIST) EDIT_status("PARAMETER %d = %s:%s", n, list, word);
    else EDIT_status("%s", word);
}

// It is drawn and run every frame while the name dialogue is open, and always returns true so the
// dialogue keeps the frame. The dialogue closes on Escape, on an accepted rename, or when the
// selection is gone.
bool run_name_entry(int map)
{
    spawn_point *p = selected_point(map);
    if (!p) {
        spawn_edit.dialogue = SPAWN_DIALOGUE_NONE;
        return true;
    }
    int x = EDIT_SCREEN_WIDTH / 2 - 198, y = 256;
    char typed_before[64];
    // The text is saved before the call, so any edit made this frame can be detected and clear an
    // earlier refusal message.
    STRING_copy(typed_before, spawn_edit.name, sizeof typed_before);
    int result = CONTROL_get_word(spawn_edit.name, 2, SPAWN_EDIT_NAME_LENGTH, true, true);
    if (strcmp(typed_before, spawn_edit.name) != 0) spawn_edit.name_refused = false;
    // The entry box (typed name in white, the old one in magenta) inside a frame
    // that holds the prompt above it and any refusal below it.
    OUTPUT_filled_rectangle(x - 8, y - 24, x + 403, y + 55, 0, 0, 0);
    OUTPUT_rectangle(x - 8, y - 24, x + 403, y + 55, 0, 0, 128);
    OUTPUT_rectangle(x, y, x + 395, y + 31, 0, 0, 255);
    OUTPUT_text(x + 8, y + 8, spawn_edit.name, 255, 255, 255, 10000);
    OUTPUT_text(x + 8, y + 16, p->name, 255, 0, 255, 10000);
    OUTPUT_centred_text(EDIT_SCREEN_WIDTH / 2, y - 14, "NEW NAME: ENTER ACCEPTS, ESCAPE KEEPS THE OLD ONE", 0,
                        255, 255);
    if (spawn_edit.name_refused) OUTPUT_centred_text(EDIT_SCREEN_WIDTH / 2, y + 40, spawn_edit.refusal, 255, 0, 0);
    // Only a result of 1 goes on to decide. Any other result keeps the entry open for the next
    // frame.
    if (result != 1) return true;
    // Escape is checked after the entry reports 1, so it leaves the old name in place instead of
    // renaming.
    if (CONTROL_key_hit(CONTROL_KEY_ESCAPE)) {
        spawn_edit.dialogue = SPAWN_DIALOGUE_NONE;
        EDIT_status("NAME UNCHANGED");
        return true;
    }
    if (SPAWN_EDIT_rename(map, spawn_edit.selected, spawn_edit.name)) {
        spawn_edit.dialogue = SPAWN_DIALOGUE_NONE;
        // The left button is locked so the click or key that closes the dialogue does not also act
        // on the editor behind it.
        CONTROL_lock_mouse_button(MOUSE_LEFT);
    } else {
        // The dialogue stays open. The reason SPAWN_EDIT_rename stored in spawn_edit.refusal is
        // shown until the typed name changes.
        spawn_edit.name_refused = true;
    }
    return true;
}
} // namespace

bool SPAWN_EDIT_word_exists(const char *list, const char *word)
{
    // NUMBER is not a parameter list: a word belongs to it when it parses as a number.
    if (strcmp(list, "NUMBER") == 0) return STRING_is_it_a_number(word);
    return GPL_does_parameter_exist(list, word) == 1;
}

// It tells the caller whether screen point (x, y) lies on the panel column or, while the strip is
// shown, on the strip across the bottom.
bool SPAWN_EDIT_over_panel(const EDIT_mode_call &call, int x, int y)
{
    if (!call.dialogues_shown) return false;
    if (x >= PANEL_X) return true;
    return strip_shown(call) && y >= STRIP_Y;
}

void SPAWN_EDIT_draw_panel(const EDIT_mode_call &call)
{
    int map = call.map;
    OUTPUT_filled_rectangle(PANEL_X, 0, EDIT_SCREEN_WIDTH - 1, EDIT_SCREEN_HEIGHT - 1, 0, 0, 0);
    OUTPUT_vline(PANEL_X, 0, EDIT_SCREEN_HEIGHT - 1, 255, 255, 255);
    OUTPUT_centred_text(PANEL_X + 128, 8, "SPAWN POINT EDITOR", 255, 255, 255);
    const int state_icons[2] = {EDIT_ICON_OBJECT_CREATE, EDIT_ICON_OBJECT_SELECT};
    for (int s = 0; s < 2; s++) {
        int x = PANEL_X + 16 + s * 40;
        EDIT_draw_icon(state_icons[s], x, STATE_Y);
        // The select icon is highlighted for every interaction except creating, including picking
        // a relative and rubber banding.
        bool current = spawn_edit.interaction == s ||
                       (s == 1 && spawn_edit.interaction != SPAWN_EDIT_CREATE);
        if (current) OUTPUT_rectangle(x - 2, STATE_Y - 2, x + 33, STATE_Y + 33, 255, 255, 0);
    }
    const char *state_names[4] = {"CREATING", "SELECTING", "", "RUBBER BAND"};
    char text[96];
    if (spawn_edit.interaction == SPAWN_EDIT_PICK_RELATIVE) {
        snprintf(text, sizeof text, "PICK THE %s", spawn_edit.relative == 0 ? "PARENT" : "NEXT SIBLING");
    } else {
        // The mask keeps the index within the four names.
        snprintf(text, sizeof text, "%s", state_names[spawn_edit.interaction & 3]);
    }
    OUTPUT_text(PANEL_X + 104, STATE_Y + 12, text, 255, 255, 0, 10000);

    spawn_point *p = selected_point(map);
    if (p) {
        OUTPUT_text(PANEL_X + 16, TYPE_Y - 10, "SPAWN POINT TYPE", 0, 255, 255, 10000);
        word_box(PANEL_X + 16, TYPE_Y, 224, BOX_HEIGHT, "SPAWN_POINT_TYPES", p->type_name);
        OUTPUT_text(PANEL_X + 16, NAME_Y - 10, "SPAWN POINT NAME", 0, 255, 255, 10000);
        TILEMAPS_dialogue_box(PANEL_X + 16, NAME_Y, 224, BOX_HEIGHT, p->name, 255, 255, 255);
        OUTPUT_text(PANEL_X + 16, PARENT_Y - 12, "SPAWN POINT RELATIVES", 0, 255, 255, 10000);
        const char *labels[2] = {"PARENT", "NEXT SIBLING"};
        int32_t uids[2] = {p->parent_uid, p->next_sibling_uid};
        int rows[2] = {PARENT_Y, SIBLING_Y};
        for (int r = 0; r < 2; r++) {
            bool picking = spawn_edit.interaction == SPAWN_EDIT_PICK_RELATIVE && spawn_edit.relative == r;
            OUTPUT_text(PANEL_X + 16, rows[r] + 8, labels[r], picking ? 255 : 0, 255, picking ? 0 : 255, 10000);
            const char *name = relative_name(map, uids[r]);
            TILEMAPS_dialogue_box(RELATIVE_X, rows[r], RELATIVE_WIDTH, RELATIVE_HEIGHT, name, 255, 255,
                                  strcmp(name, "UNSET") == 0 ? 255 : 0);
            if (picking) OUTPUT_rectangle(RELATIVE_X - 2, rows[r] - 2, RELATIVE_X + RELATIVE_WIDTH + 1,
                                          rows[r] + RELATIVE_HEIGHT + 1, 255, 255, 0);
        }
    }
    // The copy and delete icons are drawn only when a point index is selected, matching the hit
    // test in SPAWN_EDIT_panel_click.
    if (spawn_edit.selected != -1) {
        for (int c = 0; c < 5; c++) EDIT_draw_icon(copy_icons[c], PANEL_X + 16 + c * COPY_STEP, COPY_Y);
        EDIT_draw_icon(EDIT_ICON_OBJECT_DELETE, DELETE_X, COPY_Y);
        OUTPUT_text(PANEL_X + 16, COPY_Y + 36, "COPY: HERE, UP, RIGHT, DOWN, LEFT", 0, 255, 255, 10000);
    }
    int count = (int)cm[(size_t)map].spawn_points.size(), selected = 0;
    // Only points whose select_state is exactly 1 are counted.
    for (const spawn_point &q : cm[(size_t)map].spawn_points) selected += q.select_state == 1;
    snprintf(text, sizeof text, "POINTS %d   SELECTED %d", count, selected);
    OUTPUT_text(PANEL_X + 16, 292, text, 255, 255, 255, 10000);
    snprintf(text, sizeof text, "UNDO %d   REDO %d", EDIT_UNDO_undo_steps(), EDIT_UNDO_redo_steps());
    OUTPUT_text(PANEL_X + 16, 306, text, 128, 128, 255, 10000);
    OUTPUT_text(PANEL_X + 16, 320, "C COPY  F FAMILY  DEL DELETE", 128, 128, 255, 10000);
    OUTPUT_text(PANEL_X + 16, 334, "RMB SELECT MODE / DESELECT", 128, 128, 255, 10000);

    if (p && strip_shown(call)) draw_strip(*p);
    else kill_bar();
}

// It copies the selection with the first selected point, in list order, as the anchor. direction
// -1 copies at the anchor itself, and 0 to 3 offset it by 4 up, right, down or left. For example,
// direction 1 targets (x + 4, y).
void SPAWN_EDIT_copy_buttons(int map, int direction)
{
    int count = 0;
    spawn_point *points = SPAWNPOINTS_get_list(map, &count);
    int first = -1;
    for (int i = 0; i < count && first < 0; i++) {
        if (points[i].select_state == 1) first = i;
    }
    // With nothing selected, no copy is made.
    if (first < 0) return;
    static const int step_x[4] = {0, 4, 0, -4}, step_y[4] = {-4, 0, 4, 0};
    int x = points[first].x + (direction >= 0 ? step_x[direction] : 0);
    int y = points[first].y + (direction >= 0 ? step_y[direction] : 0);
    SPAWN_EDIT_copy_to(map, x, y);
}

// It handles a click on the panel or strip and always returns true, so the caller treats the click
// as taken. The strip is tested first because it also covers the bottom of the panel column.
bool SPAWN_EDIT_panel_click(const EDIT_mode_call &call, int mx, int my)
{
    int map = call.map;
    spawn_point *p = selected_point(map);
    if (p && strip_shown(call) && my >= STRIP_Y) {
        strip_click(map, *p, mx, my);
        return true;
    }
    for (int s = 0; s < 2; s++) {
        if (!EDIT_over_icon(mx, my, PANEL_X + 16 + s * 40, STATE_Y)) continue;
        spawn_edit.interaction = s == 0 ? SPAWN_EDIT_CREATE : SPAWN_EDIT_SELECT;
        EDIT_status(s == 0 ? "CREATING SPAWN POINTS" : "SELECTING SPAWN POINTS");
        return true;
    }
    if (spawn_edit.selected != -1) {
        for (int c = 0; c < 5; c++) {
            if (!EDIT_over_icon(mx, my, PANEL_X + 16 + c * COPY_STEP, COPY_Y)) continue;
            // The icon position minus one gives the direction: icon 0 copies in place, and icons 1
            // to 4 go up, right, down and left.
            SPAWN_EDIT_copy_buttons(map, c - 1);
            return true;
        }
        if (EDIT_over_icon(mx, my, DELETE_X, COPY_Y)) {
            SPAWN_EDIT_delete_selection(map);
            return true;
        }
    }
    // Without a selected point, the type, name and relative boxes have nothing to edit.
    if (!p) return true;
    if (inside(mx, my, PANEL_X + 16, TYPE_Y, 224, BOX_HEIGHT)) {
        open_picker(SPAWN_DIALOGUE_TYPE, "SPAWN_POINT_TYPES", p->type_name, -1);
    } else if (inside(mx, my, PANEL_X + 16, NAME_Y, 224, BOX_HEIGHT)) {
        spawn_edit.dialogue = SPAWN_DIALOGUE_NAME;
        // The entry starts empty rather than holding the old name, which run_name_entry draws
        // below it.
        spawn_edit.name[0] = '\0';
        spawn_edit.name_refused = false;
    } else if (inside(mx, my, PANEL_X + 16, PARENT_Y, EDIT_PANEL_WIDTH - 32, RELATIVE_HEIGHT) ||
               inside(mx, my, PANEL_X + 16, SIBLING_Y, EDIT_PANEL_WIDTH - 32, RELATIVE_HEIGHT)) {
        // Parent row covers y 164 to 187 and sibling row covers 192 to 215, so my >= SIBLING_Y
        // picks the sibling.
        spawn_edit.relative = my >= SIBLING_Y ? 1 : 0;
        spawn_edit.interaction = SPAWN_EDIT_PICK_RELATIVE;
        EDIT_status("CLICK THE %s, RMB CLEARS IT", spawn_edit.relative == 0 ? "PARENT" : "NEXT SIBLING");
    }
    return true;
}

// Returns false when no dialogue is open, or when the selection is gone, which also closes the
// dialogue. Otherwise it returns true, since the dialogue takes the frame.
bool SPAWN_EDIT_run_dialogue(const EDIT_mode_call &call)
{
    int map = call.map;
    if (spawn_edit.dialogue == SPAWN_DIALOGUE_NONE) return false;
    if (!selected_point(map)) {
        SPAWN_EDIT_close_dialogue();
        return false;
    }
    // The name entry has its own Escape handling, so it is sent off before the picker's Escape and
    // right-button cancel.
    if (spawn_edit.dialogue == SPAWN_DIALOGUE_NAME) return run_name_entry(map);
    if (CONTROL_key_hit(CONTROL_KEY_ESCAPE) || CONTROL_mouse_hit(MOUSE_RIGHT)) {
        SPAWN_EDIT_close_dialogue();
        EDIT_status("UNCHANGED");
        return true;
    }
    // Every picker except the list dialogue stays on the list it was opened with.
    bool fixed = spawn_edit.dialogue != SPAWN_DIALOGUE_PARAMETER_LIST;
    // A return of 0 means the picker finished with a word. The choice is applied before the
    // dialogue is cleared, because apply_choice reads spawn_edit.dialogue.
    if (EDIT_gpl_list_menu(PICKER_X, PICKER_Y, spawn_edit.picker_list, spawn_edit.picker_word, fixed) == 0) {
        apply_choice(map);
        spawn_edit.dialogue = SPAWN_DIALOGUE_NONE;
        CONTROL_lock_mouse_button(MOUSE_LEFT);
    }
    return true;
}

void SPAWN_EDIT_hide_panel() { kill_bar(); }

void SPAWN_EDIT_close_dialogue()
{
    // Only the picker dialogues use the list menu, so the name entry leaves the menu untouched.
    if (spawn_edit.dialogue != SPAWN_DIALOGUE_NONE && spawn_edit.dialogue != SPAWN_DIALOGUE_NAME) {
        EDIT_gpl_list_menu_reset();
    }
    spawn_edit.dialogue = SPAWN_DIALOGUE_NONE;
    spawn_edit.name_refused = false;
    kill_bar();
}

// Checks the name in order: empty, then characters other than letters, digits, _ and -, then too
// long, then a duplicate. The first failure's text goes into spawn_edit.refusal and the call
// returns false.
bool SPAWN_EDIT_rename(int map, int index, const char *name)
{
    int count = 0;
    spawn_point *points = SPAWNPOINTS_get_list(map, &count);
    if (!points || index < 0 || index >= count) return false;
    std::string wanted = name ? name : "";
    bool plain = !wanted.empty();
    // plain starts false for an empty name, which the empty check above it reports first.
    for (char c : wanted) plain = plain && (isalnum((unsigned char)c) || c == '_' || c == '-');
    if (wanted.empty()) {
        snprintf(spawn_edit.refusal, sizeof spawn_edit.refusal, "A SPAWN POINT NEEDS A NAME!");
    } else if (!plain) {
        snprintf(spawn_edit.refusal, sizeof spawn_edit.refusal, "ONLY LETTERS, DIGITS, _ AND - IN A NAME!");
    } else if (wanted.size() > (size_t)SPAWN_EDIT_NAME_LENGTH) {
        snprintf(spawn_edit.refusal, sizeof spawn_edit.refusal, "A NAME HOLDS %d CHARACTERS AT MOST!",
                 SPAWN_EDIT_NAME_LENGTH);
    } else if (SPAWNPOINTS_check_for_duplicate_name(map, index, wanted.c_str())) {
        snprintf(spawn_edit.refusal, sizeof spawn_edit.refusal, "DUPLICATE SPAWN POINT NAME! CHOOSE ANOTHER!");
    } else {
        spawn_edit.refusal[0] = '\0';
    }
    // The refusal text is also the result: it is empty only when every check passed.
    if (spawn_edit.refusal[0]) {
        EDIT_status("%s", spawn_edit.refusal);
        return false;
    }
    char old_name[WORLD_NAME_SIZE];
    STRING_copy(old_name, points[index].name, sizeof old_name);
    // Renaming to the current name succeeds without making an undo gesture.
    if (wanted == old_name) return true;
    SPAWN_EDIT_begin_gesture(map, "RENAME SPAWN POINT");
    // The change goes through the name-change registration inside a gesture, not by writing the
    // point's name here.
    SPAWNPOINTS_register_spawn_point_name_change(map, old_name, wanted.c_str());
    SPAWN_EDIT_end_gesture();
    EDIT_status("%s RENAMED %s", old_name, wanted.c_str());
    return true;
}
