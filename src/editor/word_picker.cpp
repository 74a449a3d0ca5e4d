/*
 * Draws and runs the word-list picker, one frame per call: a left column of list names, and a
 * right column holding either that list's words followed by UNSET or, for NUMBER, a number pad.
 * The state lives in file-level variables. `running` records whether the setup for this opening
 * (scroll reset, number seed, drag bars) has been done, and EDIT_gpl_list_menu_reset clears it
 * when a choice is made or the caller gives up. The scroll offsets are driven by drag bars in
 * their own GUI group, so the bars are rebuilt whenever the chosen list changes and are removed
 * when the picker closes.
 */
#include "editor/word_picker.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "compiler/global_param_list.h"
#include "compiler/textfiles.h"
#include "editor/editor.h"
#include "editor/tilemap_draw.h"
#include "input/control.h"
#include "presentation/output.h"
#include "presentation/simple_gui.h"
#include "storage/string_stuff.h"

namespace {
// Pixel height of one text row; drawing positions and the mouse-to-row mapping both use it.
constexpr int ROW = 8;
// X offset of the divider between the two columns; the words column, the number pad and the word
// drag bar are all placed from it.
constexpr int LIST_COLUMN = 180;
constexpr int TOP = 24;            // first row below the headings
constexpr int VISIBLE_ROWS = 44;   // rows shown when a column scrolls
// With 46 or more rows a column gets a bar and shows only VISIBLE_ROWS of them; with fewer rows
// the whole column is drawn with no bar.
constexpr int SCROLL_FROM = 46;    // entries from which a column gets a drag bar
constexpr int BAR_GROUP = 9001;    // the picker's drag bars
// Size of the caller's list and word buffers; every copy into them is bounded by it.
constexpr int NAME_SIZE = 64;

// False until the first frame of an opening, which then resets the scrolls, seeds the pad and
// builds the bars.
bool running = false;
// Index of the top row shown in each column; the drag bars get these addresses and change them
// directly while being dragged.
int32_t list_scroll = 0, word_scroll = 0;
// The number being typed on the pad; it is seeded from the word when the picker opens on NUMBER.
int number_value = 0;
// Handles of the two drag bars, -1 while a column has none.
int bar_lists = -1, bar_words = -1;

bool is_number_list(const char *list) { return strcmp(list, "NUMBER") == 0; }

// With a fixed list there is one row, the caller's list; otherwise every list followed by NUMBER,
// so 10 lists give 11 rows with NUMBER at row 10.
int list_rows(const char *, bool fixed)
{
    return fixed ? 1 : GPL_how_many_lists() + 1; // every list, then "NUMBER"
}

// Rows past the end read as "", which matches no list name.
const char *list_row_name(int row, const char *list, bool fixed)
{
    if (fixed) return row == 0 ? list : "";
    if (row < GPL_how_many_lists()) return GPL_what_is_list_name(row);
    return row == GPL_how_many_lists() ? "NUMBER" : "";
}

// UNSET is always the row after the last word, so an empty list still has one row.
int word_rows(const char *list) { return GPL_list_size(list) + 1; } // the words, then "UNSET"

void kill_bars()
{
    SIMPGUI_kill_group(BAR_GROUP);
    bar_lists = bar_words = -1;
}

// The list bar sits at the right edge of the list column and the word bar at the right edge of the
// picker. Each scrolls from 0 to rows - VISIBLE_ROWS. The number pad never gets a word bar.
void make_bars(int x, int y, const char *list, bool fixed)
{
    kill_bars();
    int rows = list_rows(list, fixed);
    if (rows >= SCROLL_FROM) {
        bar_lists = SIMPGUI_create_v_drag_bar(BAR_GROUP, 0, &list_scroll, x + LIST_COLUMN - 12, y + TOP, 10,
                                              VISIBLE_ROWS * ROW, 0, rows - VISIBLE_ROWS, VISIBLE_ROWS, 24, 0);
    }
    int words = word_rows(list);
    if (!is_number_list(list) && words >= SCROLL_FROM) {
        bar_words = SIMPGUI_create_v_drag_bar(BAR_GROUP, 1, &word_scroll, x + EDIT_PICKER_WIDTH - 14, y + TOP, 10,
                                              VISIBLE_ROWS * ROW, 0, words - VISIBLE_ROWS, VISIBLE_ROWS, 24, 0);
    }
}

int shown_rows(int rows) { return rows >= SCROLL_FROM ? VISIBLE_ROWS : rows; }

// The row of a column under the mouse, or -1.
int row_under_mouse(int column_x, int column_width, int y, int first, int rows)
{
    int mx = CONTROL_mouse_x(), my = CONTROL_mouse_y();
    if (mx < column_x || mx >= column_x + column_width || my < y + TOP) return -1;
    // With my = y + TOP + 20 this gives row 2; with first = 5 it reports row 7, but only if the
    // column has that many rows.
    int row = (my - y - TOP) / ROW;
    if (row >= shown_rows(rows)) return -1;
    row += first;
    return row < rows ? row : -1;
}

// The number pad: ten digits, then DELETE, CLEAR and ACCEPT.
const char *const pad_keys[13] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "DELETE", "CLEAR", "ACCEPT"};
// Digits sit three to a row, 56 pixels apart horizontally and 40 apart vertically, so key 4 (the
// "5") is in column 1, row 1. The three command keys stack 180 pixels to the right in boxes 80
// pixels wide.
void pad_key_box(int x, int y, int key, int &bx, int &by, int &bw)
{
    int column_x = x + LIST_COLUMN + 16;
    if (key < 10) {
        bx = column_x + (key % 3) * 56;
        by = y + TOP + 24 + (key / 3) * 40;
        bw = 48;
    } else {
        bx = column_x + 180;
        by = y + TOP + 24 + (key - 10) * 40;
        bw = 80;
    }
}

// Returns 0 once ACCEPT is clicked, after writing number_value as decimal text into word;
// otherwise returns 1.
int run_number_pad(int x, int y, char *word)
{
    char shown[32];
    snprintf(shown, sizeof shown, "%d", number_value);
    TILEMAPS_dialogue_box(x + LIST_COLUMN + 16, y + TOP - 8, 252, 28, shown, 255, 255, 255);
    int mx = CONTROL_mouse_x(), my = CONTROL_mouse_y();
    for (int key = 0; key < 13; key++) {
        int bx, by, bw;
        pad_key_box(x, y, key, bx, by, bw);
        bool over = mx >= bx && mx < bx + bw && my >= by && my < by + 32;
        OUTPUT_rectangle(bx, by, bx + bw - 1, by + 31, 0, 0, 255);
        OUTPUT_centred_text(bx + bw / 2, by + 12, pad_keys[key], over ? 255 : 0, 255, over ? 255 : 0);
        if (!over || !CONTROL_mouse_hit(0)) continue;
        // Key index k below 9 is the digit k + 1. The new value is worked out in 64 bits and
        // clamped, so typing past 2147483647 holds there; for example, 42 followed by "7" gives
        // 427. DELETE drops the last digit.
        if (key < 9) number_value = (int)std::clamp<long long>((long long)number_value * 10 + key + 1, -2147483647LL, 2147483647LL);
        else if (key == 9) number_value = (int)std::clamp<long long>((long long)number_value * 10, -2147483647LL, 2147483647LL);
        else if (key == 10) number_value /= 10;
        else if (key == 11) number_value = 0;
        else {
            snprintf(word, NAME_SIZE, "%d", number_value);
            return 0;
        }
    }
    return 1;
}

// Typing a letter scrolls the words to the first one starting with that
// letter or a later one, and puts the pointer on it.
void jump_to_letter(int x, int y, const char *list)
{
    int size = GPL_list_size(list);
    for (int letter = 0; letter < 26; letter++) {
        if (!CONTROL_key_hit(1 + letter)) continue;
        // If no word starts with the letter or a later one, the last word is chosen; with an empty
        // list this is -1 and nothing moves.
        int found = size - 1;
        for (int n = 0; n < size; n++) {
            const char *w = GPL_get_entry_name(list, n);
            if (toupper((unsigned char)w[0]) >= 'A' + letter) {
                found = n;
                break;
            }
        }
        if (found < 0) return;
        int rows = word_rows(list);
        int last_page = std::max(rows - VISIBLE_ROWS, 0);
        // The found word is scrolled to the top unless that would go past the last page: with 60
        // rows and the word at 50 the scroll becomes 16 and the pointer lands on shown row 34.
        word_scroll = rows >= SCROLL_FROM ? std::min(found, last_page) : 0;
        CONTROL_position_mouse(x + LIST_COLUMN + 40, y + TOP + (found - word_scroll) * ROW + ROW / 2);
        return;
    }
}
} // namespace

void EDIT_gpl_list_menu_reset()
{
    running = false;
    kill_bars();
}

int EDIT_gpl_list_menu(int x, int y, char *list, char *word, bool list_fixed)
{
    if (!running) {
        running = true;
        list_scroll = word_scroll = 0;
        // Only a NUMBER list reads the incoming word as its starting value.
        number_value = is_number_list(list) ? atoi(word) : 0;
        make_bars(x, y, list, list_fixed);
    }
    OUTPUT_filled_rectangle(x, y, x + EDIT_PICKER_WIDTH - 1, y + EDIT_PICKER_HEIGHT - 1, 0, 0, 0);
    OUTPUT_rectangle(x, y, x + EDIT_PICKER_WIDTH - 1, y + EDIT_PICKER_HEIGHT - 1, 0, 0, 255);
    OUTPUT_vline(x + LIST_COLUMN, y, y + EDIT_PICKER_HEIGHT - 1, 0, 0, 255);
    OUTPUT_text(x + 8, y + 8, "LIST", 255, 255, 255, 10000);
    OUTPUT_text(x + LIST_COLUMN + 8, y + 8, "ENTRIES", 255, 255, 255, 10000);

    // A click counts only while priority_button is negative, and it is used up by the list column
    // before the words see it.
    bool click = CONTROL_mouse_hit(0) && priority_button < 0;

    // The list column.
    int lists = list_rows(list, list_fixed);
    list_scroll = std::clamp(list_scroll, 0, std::max(lists - VISIBLE_ROWS, 0));
    // A fixed list column never has a hover row, so it cannot be clicked. Its width leaves room
    // for the bar.
    int list_hover = list_fixed ? -1 : row_under_mouse(x, LIST_COLUMN - 14, y, list_scroll, lists);
    for (int r = 0; r < shown_rows(lists) && list_scroll + r < lists; r++) {
        const char *name = list_row_name(list_scroll + r, list, list_fixed);
        bool current = strcmp(name, list) == 0;
        bool hover = list_scroll + r == list_hover;
        OUTPUT_truncated_text(26, x + 8, y + TOP + r * ROW, name, hover || current ? 255 : 0, 255, current ? 0 : 255);
    }
    if (click && list_hover >= 0) {
        const char *name = list_row_name(list_hover, list, list_fixed);
        // Picking a different list resets the word to UNSET, the word scroll and the number, and
        // rebuilds the bars; picking the current list changes nothing but still uses up the click.
        if (strcmp(name, list) != 0) {
            STRING_copy(list, name, NAME_SIZE);
            STRING_copy(word, "UNSET", NAME_SIZE);
            word_scroll = 0;
            number_value = 0;
            make_bars(x, y, list, list_fixed);
        }
        click = false;
    }

    int result = 1;
    if (is_number_list(list)) {
        if (run_number_pad(x, y, word) == 0) result = 0;
    } else {
        jump_to_letter(x, y, list);
        int rows = word_rows(list);
        word_scroll = std::clamp(word_scroll, 0, std::max(rows - VISIBLE_ROWS, 0));
        int hover = row_under_mouse(x + LIST_COLUMN, EDIT_PICKER_WIDTH - LIST_COLUMN - 16, y, word_scroll, rows);
        // Index of the UNSET row, one past the last word.
        int size = rows - 1;
        for (int r = 0; r < shown_rows(rows) && word_scroll + r < rows; r++) {
            int n = word_scroll + r;
            int ty = y + TOP + r * ROW;
            if (n == size) {
                OUTPUT_text(x + LIST_COLUMN + 8, ty, "UNSET", 255, n == hover ? 128 : 0, n == hover ? 128 : 0, 10000);
                continue;
            }
            const char *w = GPL_get_entry_name(list, n);
            bool current = strcmp(w, word) == 0;
            if (current) OUTPUT_filled_rectangle(x + LIST_COLUMN + 4, ty - 1, x + EDIT_PICKER_WIDTH - 18, ty + 7, 0, 0, 160);
            OUTPUT_truncated_text(46, x + LIST_COLUMN + 8, ty, w, 255, 255, n == hover || current ? 255 : 0);
        }
        // For the TEXT list, the hovered word's value gives a text line that is previewed in a
        // strip under the picker.
        if (hover >= 0 && strcmp(list, "TEXT") == 0 && hover < size) {
            // A text's first line, under the box.
            int line = GPL_find_word_value("TEXT", GPL_get_entry_name(list, hover));
            const char *text = line >= 0 ? TEXTFILE_get_text_line(line) : nullptr;
            OUTPUT_filled_rectangle(x, y + EDIT_PICKER_HEIGHT + 2, x + EDIT_PICKER_WIDTH - 1, y + EDIT_PICKER_HEIGHT + 13, 0, 0, 64);
            OUTPUT_truncated_text(78, x + 4, y + EDIT_PICKER_HEIGHT + 4, text ? text : "", 255, 255, 255);
        }
        if (click && hover >= 0) {
            // Choosing the word also returns 0, ending the picker in this frame.
            STRING_copy(word, hover == size ? "UNSET" : GPL_get_entry_name(list, hover), NAME_SIZE);
            result = 0;
        }
    }
    SIMPGUI_draw_all_buttons(BAR_GROUP, false);
    // Resetting on a choice makes the next opening start fresh.
    if (result == 0) EDIT_gpl_list_menu_reset();
    return result;
}
