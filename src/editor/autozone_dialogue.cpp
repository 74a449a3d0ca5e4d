// The autozone dialogue of the room zone editor: six questions in boxes,
// then the map is tiled with zones in one undo step. Escape or the right
// button leaves it with nothing changed.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "compiler/global_param_list.h"
#include "editor/editor.h"
#include "editor/room_zone_editor.h"
#include "editor/tilemap_draw.h"
#include "editor/undo.h"
#include "input/control.h"
#include "world/roomzones.h"
#include "world/tilemaps.h"

namespace {
// Button indices for the control module: 0 is the left button, 1 the right.
constexpr int MOUSE_LEFT = 0, MOUSE_RIGHT = 1;
// Layout in pixels: boxes are WIDTH wide and BOX tall, rows of controls sit ROW apart, and the
// type list shows at most TYPE_ROWS names at once.
constexpr int WIDTH = 352, BOX = 32, ROW = 40, TYPE_ROWS = 8;

// The answers gathered over the steps; held at file scope so they last between frames and between
// openings until ROOMZONES_autozone_reset refills them.
struct autozone_values {
    bool replace = true;
    int zone_width = 1, zone_height = 1;
    int gap_width = 0, gap_height = 0;
    int start_x = 0, start_y = 0;
    bool partials = false;
    int type_scroll = 0;
};
autozone_values values;

// Half-open test: left and top edges hit, x + w and y + h do not; with x 10 and w 160 the columns
// 10..169 hit.
bool inside(int mx, int my, int x, int y, int w, int h) { return mx >= x && mx < x + w && my >= y && my < y + h; }

// A yes/no step: true when answered, the answer in *answer.
bool yes_no(const char *question, int mx, int my, int x, int y, bool *answer)
{
    // The boxes are drawn before the click test, so the question shows on every frame its step is
    // current.
    TILEMAPS_dialogue_box(x, y, WIDTH, BOX, question, 255, 255, 255);
    TILEMAPS_dialogue_box(x, y + ROW + 8, 160, BOX, "YES", 0, 255, 0);
    TILEMAPS_dialogue_box(x + WIDTH - 160, y + ROW + 8, 160, BOX, "NO", 255, 0, 0);
    // Only a fresh left press counts; a press outside both answer boxes keeps the step waiting and
    // leaves *answer as it was.
    if (!CONTROL_mouse_hit(MOUSE_LEFT)) return false;
    if (inside(mx, my, x, y + ROW + 8, 160, BOX)) *answer = true;
    else if (inside(mx, my, x + WIDTH - 160, y + ROW + 8, 160, BOX)) *answer = false;
    else return false;
    return true;
}

// A step of two numbers with arrow boxes (held, they repeat); true when
// ACCEPT is clicked.
bool two_numbers(const char *question, const char *first_format, int *first, const char *second_format, int *second,
                 int minimum, int mx, int my, int x, int y)
{
    TILEMAPS_dialogue_box(x, y, WIDTH, BOX, question, 255, 255, 255);
    // Both rows share the loop below by indexing these two-element tables by row.
    const char *formats[2] = {first_format, second_format};
    int *numbers[2] = {first, second};
    for (int row = 0; row < 2; row++) {
        int ry = y + ROW + 8 + row * ROW;
        char text[64];
        snprintf(text, sizeof text, formats[row], *numbers[row]);
        TILEMAPS_dialogue_box(x, ry, BOX, BOX, "<", 255, 255, 0);
        TILEMAPS_dialogue_box(x + 40, ry, WIDTH - 80, BOX, text, 255, 255, 255);
        TILEMAPS_dialogue_box(x + WIDTH - BOX, ry, BOX, BOX, ">", 255, 255, 0);
        // The mouse can be over only one arrow at a time, so at most one number moves per frame.
        bool repeat = CONTROL_mouse_repeat(MOUSE_LEFT, 15, 3, false);
        // Lowering stops at `minimum` (1 for zone sizes, 0 for gaps and offsets); raising stops at
        // TILEMAPS_MAX_SIDE.
        if (repeat && inside(mx, my, x, ry, BOX, BOX)) *numbers[row] = std::max(*numbers[row] - 1, minimum);
        if (repeat && inside(mx, my, x + WIDTH - BOX, ry, BOX, BOX))
            *numbers[row] = std::min(*numbers[row] + 1, TILEMAPS_MAX_SIDE);
    }
    int ay = y + ROW + 8 + 2 * ROW + 8;
    TILEMAPS_dialogue_box(x, ay, WIDTH, BOX, "ACCEPT", 0, 255, 0);
    // Numbers changed by the arrows stay changed whether or not ACCEPT is clicked.
    return CONTROL_mouse_hit(MOUSE_LEFT) && inside(mx, my, x, ay, WIDTH, BOX);
}

// The list of zone types, one box a word, and "UNSET"; -2 until a click
// chooses (-1 for "UNSET", else the word's position in "ZONE_TYPES").
int choose_type(int mx, int my, int x, int y)
{
    TILEMAPS_dialogue_box(x, y, WIDTH, BOX, "CHOOSE ZONE TYPE:", 255, 255, 255);
    int count = GPL_list_size("ZONE_TYPES");
    // One row more than the types for "UNSET", which comes last (n == count).
    int rows = count + 1;
    // The wheel (an absolute count) scrolls a long list.
    static int last_wheel = CONTROL_mouse_z();
    // The wheel reading is compared with the one kept from the previous call; the static baseline
    // is taken on the first call, so earlier wheel turns do not scroll the list.
    int wheel = CONTROL_mouse_z();
    values.type_scroll -= wheel - last_wheel;
    last_wheel = wheel;
    // Clamped after the move so the list never scrolls past its end: 12 types plus UNSET make 13
    // rows, and with 8 shown the scroll stays within 0..5.
    values.type_scroll = std::clamp(values.type_scroll, 0, std::max(rows - TYPE_ROWS, 0));
    int chosen = -2;
    for (int i = 0; i < TYPE_ROWS && values.type_scroll + i < rows; i++) {
        int n = values.type_scroll + i;
        // Rows step 36 pixels, not ROW, so that eight fit under the heading.
        int ry = y + ROW + 8 + i * 36;
        bool unset = n == count;
        TILEMAPS_dialogue_box(x, ry, WIDTH, BOX, unset ? "UNSET" : GPL_get_entry_name("ZONE_TYPES", n), 255,
                              unset ? 0 : 255, unset ? 0 : 255);
        if (CONTROL_mouse_hit(MOUSE_LEFT) && inside(mx, my, x, ry, WIDTH, BOX)) chosen = unset ? -1 : n;
    }
    return chosen;
}
} // namespace

// The zone size starts from the guide box size, raised to at least 1 by 1 so a zero guide still
// gives a usable zone.
void ROOMZONES_autozone_reset()
{
    values = autozone_values{};
    values.zone_width = std::max(guide_box_width, 1);
    values.zone_height = std::max(guide_box_height, 1);
}

// Runs one frame of the dialogue. *step is the current step (1 to 5 are the questions, any other
// value the type list); the return is 1 while the dialogue stays open and 0 once it closes, with
// *step set back to 1.
int ROOMZONES_autozone_dialogue(int map, int *step, int mouse_x, int mouse_y, int x, int y)
{
    // An invalid map or a null step closes the dialogue at once without drawing or changing
    // anything.
    if (!TILEMAPS_valid_map(map) || !step) return 0;
    // Checked before any step is drawn, so leaving works from every step; the answers so far stay
    // in `values`.
    if (CONTROL_key_hit(CONTROL_KEY_ESCAPE) || CONTROL_mouse_hit(MOUSE_RIGHT)) {
        EDIT_status("AUTOZONE LEFT: THE ZONES ARE UNCHANGED");
        *step = 1;
        return 0;
    }
    bool answer = false;
    // A step moves *step on only when answered or accepted; until then it returns 1 and is drawn
    // again next frame.
    switch (*step) {
    case 1:
        if (yes_no("OVERWRITE CURRENT ZONES?", mouse_x, mouse_y, x, y, &answer)) {
            values.replace = answer;
            (*step)++;
        }
        return 1;
    case 2:
        if (two_numbers("ZONE SIZE (IN TILES):", "WIDTH %5d", &values.zone_width, "HEIGHT %5d", &values.zone_height,
                        1, mouse_x, mouse_y, x, y))
            (*step)++;
        return 1;
    case 3:
        if (two_numbers("GAP SIZE (IN TILES):", "WIDTH %5d", &values.gap_width, "HEIGHT %5d", &values.gap_height, 0,
                        mouse_x, mouse_y, x, y))
            (*step)++;
        return 1;
    case 4:
        if (two_numbers("START OFFSET (IN TILES):", "X %5d", &values.start_x, "Y %5d", &values.start_y, 0, mouse_x,
                        mouse_y, x, y))
            (*step)++;
        return 1;
    case 5:
        if (yes_no("CREATE PARTIAL ZONES?", mouse_x, mouse_y, x, y, &answer)) {
            values.partials = answer;
            (*step)++;
        }
        return 1;
    default: break;
    }
    // Reached on step 6 or any higher step number.
    int type = choose_type(mouse_x, mouse_y, x, y);
    if (type == -2) return 1;
    // Snapshots before and after make the whole tiling one undo step, replayed by
    // ROOMZONES_restore_snapshot, whatever the creation changed.
    std::vector<uint8_t> before = ROOMZONES_snapshot(map);
    int made = ROOMZONES_create_multiple_zones(map, values.replace, values.partials, values.start_x, values.start_y,
                                               values.zone_width, values.zone_height, values.gap_width,
                                               values.gap_height, type);
    std::vector<uint8_t> after = ROOMZONES_snapshot(map);
    // If the map is unchanged no undo step is recorded and the shortcuts are not rebuilt.
    if (after != before) {
        ROOMZONES_update_map_shortcuts(map);
        EDIT_UNDO_begin("AUTOZONE");
        EDIT_UNDO_record(map, ROOMZONES_restore_snapshot, std::move(before), std::move(after));
        EDIT_UNDO_end();
    }
    // A negative count means the creation refused; any change it still made has been recorded
    // above.
    if (made < 0) EDIT_status("AUTOZONE REFUSED: THOSE ZONES DO NOT FIT THE MAP");
    else EDIT_status("AUTOZONE MADE %d ZONES", made);
    *step = 1;
    return 0;
}
