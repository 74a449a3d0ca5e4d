// Modes 0 to 4 of the tileset editor: block shape, interaction mask, movement
// statistics, energy and vulnerability, next of kin. Each keeps a current
// value: the left button over tiles writes it, the right button grabs it from
// a tile, the controls below the image change it.
#include <algorithm>
#include <cstdio>

#include "editor/editor_icons.h"
#include "editor/tileset_editor.h"
#include "input/control.h"
#include "presentation/output.h"
#include "presentation/simple_gui.h"
#include "world/tilesets.h"

namespace {
// Button number 0 is passed as the button to every control below and to CONTROL_mouse_down in next
// of kin, so all of them react to the same button.
constexpr int MOUSE_LEFT = 0;
// Every mode's control is placed relative to Y0, so moving the control area means changing only
// TILESETS_MODE_CONTROLS_Y.
constexpr int Y0 = TILESETS_MODE_CONTROLS_Y;
// Button groups of the modes.
constexpr int SHAPE_GROUP = 30, SOLIDITY_GROUP = 31, STATISTICS_GROUP = 32, VULNERABILITY_GROUP = 33;

// Icon buttons are the icons' size whether or not the icon sheet loaded.
void icon_sized(int index)
{
    // A negative index is skipped, so bs is never indexed below zero.
    if (index < 0) return;
    bs[index].width = EDIT_ICON_SIZE;
    bs[index].height = EDIT_ICON_SIZE;
}

// Messages every mode answers alike: its buttons live while it is entered.
bool leaving(int message) { return message == EDIT_MESSAGE_LEAVE || message == EDIT_MESSAGE_CLOSE; }

// ---------------------------------------------------------------- 0: block shape

int32_t current_shape = 0;

// The group is killed before it is rebuilt, so entering the mode again does not stack a second set
// of buttons. The buttons sit in rows of 17, 36 pixels apart across and 38 down: shape 20 is
// column 3 of row 1, at x = 16 + 108 = 124, y = Y0 + 46.
void create_shape_buttons()
{
    SIMPGUI_kill_group(SHAPE_GROUP);
    for (int s = 0; s < BLOCK_SHAPE_COUNT; s++) {
        int x = 16 + (s % 17) * 36, y = Y0 + 8 + (s / 17) * 38;
        icon_sized(SIMPGUI_create_radio_set_button(SHAPE_GROUP, s, &current_shape, x, y, EDIT_icon_bitmap(),
                                                   EDIT_ICON_BLOCK_SHAPE_FIRST + s, MOUSE_LEFT, s));
    }
}

// ---------------------------------------------------------------- 1: interaction mask

int32_t current_mask = 0;
// This is rewritten from current_mask every frame, so the button's lit state always follows the
// mask and never the toggle's own flipping.
int32_t all_or_none = 0; // the button that switches the mask between 0 and 255
// The eight side buttons sit 38 pixels from this point: up-left is at (262, Y0 + 8) and right is
// at (338, Y0 + 46).
constexpr int CENTRE_X = 300, CENTRE_Y = Y0 + 46;
// Up, up-right, right, down-right, down, down-left, left, up-left round the centre block.
const int direction_offsets[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
constexpr int ALL_X = 420;
// Entry d names bit 1 << d of the mask, in the same order as direction_offsets.
const char *const direction_names[8] = {"UP", "UP-RIGHT", "RIGHT", "DOWN-RIGHT", "DOWN", "DOWN-LEFT", "LEFT",
                                        "UP-LEFT"};

// Button d toggles bit 1 << d of current_mask and shows frame 1 << d of the edge bitmap. Button 8
// shows frame 255 and is handled by hand in the run message.
void create_solidity_buttons()
{
    SIMPGUI_kill_group(SOLIDITY_GROUP);
    for (int d = 0; d < 8; d++) {
        int x = CENTRE_X + direction_offsets[d][0] * 38, y = CENTRE_Y + direction_offsets[d][1] * 38;
        icon_sized(SIMPGUI_create_binary_toggle_button(SOLIDITY_GROUP, d, &current_mask, x, y,
                                                       TILESETS_edit_edge_bitmap(), 1 << d, MOUSE_LEFT, 1 << d));
    }
    icon_sized(SIMPGUI_create_toggle_button(SOLIDITY_GROUP, 8, &all_or_none, ALL_X, CENTRE_Y,
                                            TILESETS_edit_edge_bitmap(), 255, MOUSE_LEFT));
}

// ---------------------------------------------------------------- 2: statistics

struct statistic {
    // Each entry ties a caption and its nudge range to one tile_record field.
    const char *caption;
    // Because this is a member pointer, one loop can read or write all six fields of any record.
    int32_t tile_record::*field;
    int minimum, maximum;
    // This only adds a "%" to the shown value; it does not change the stored number.
    bool percent;
};
// Acceleration and conveyor values run from -256 to 256, friction and bounce from 0 to 100. Only
// friction is shown as a percentage.
const statistic statistics[6] = {{"ACCELL X", &tile_record::accel_x, -256, 256, false},
                                 {"ACCELL Y", &tile_record::accel_y, -256, 256, false},
                                 {"CONVEY X", &tile_record::convey_x, -256, 256, false},
                                 {"CONVEY Y", &tile_record::convey_y, -256, 256, false},
                                 {"FRICTION", &tile_record::friction, 0, 100, true},
                                 {"BOUNCE", &tile_record::bounce, 0, 100, false}};
// The current values, parallel to statistics by index.
int32_t current_statistics[6] = {};

// There are two columns 312 apart and three rows 38 apart: statistic 3 (CONVEY Y) is at x = 336, y
// = Y0 + 46.
int statistic_x(int i) { return 24 + (i % 2) * 312; }
int statistic_y(int i) { return Y0 + 8 + (i / 2) * 38; }

// Statistic i gets a minus button with id 2i and a plus button with id 2i + 1, at 160 and 196
// pixels right of its caption. They step by 1 within the statistic's own range. For example,
// FRICTION (i = 4) gets ids 8 and 9 at x = 184 and x = 220.
void create_statistic_buttons()
{
    SIMPGUI_kill_group(STATISTICS_GROUP);
    for (int i = 0; i < 6; i++) {
        const statistic &s = statistics[i];
        for (int plus = 0; plus < 2; plus++) {
            icon_sized(SIMPGUI_create_nudge_button(STATISTICS_GROUP, i * 2 + plus, &current_statistics[i],
                                                   statistic_x(i) + 160 + plus * 36, statistic_y(i),
                                                   EDIT_icon_bitmap(),
                                                   plus ? EDIT_ICON_NUDGE_PLUS : EDIT_ICON_NUDGE_MINUS, MOUSE_LEFT,
                                                   s.minimum, s.maximum, plus ? 1 : -1, false));
        }
    }
}

// ---------------------------------------------------------------- 3: vulnerability

struct vulnerability_state {
    int32_t energy = 0;
    // This is the top of the energy ramp. The nudges keep it between 10 and 10000 in steps of 10.
    int32_t range = 50; // the energy ramp's top
    int32_t masks[4] = {};
    bool vulnerable = false;
    // When true, one mask (masks[0]) applies to every side.
    bool top_only = true;
    // All toggle boxes of this mode share this drag state, so one drag spreads the first box's new
    // state over every box it crosses.
    int paint = -1; // a drag over the toggles
    // When this differs from range, the run message rebuilds the ramp for the new top. It starts
    // at -1.
    int ramp_range = -1; // the range the ramp was made for
};
vulnerability_state vulnerability;
constexpr int RAMP_X = 16, RAMP_Y = Y0 + 12, RAMP_WIDTH = 300;
constexpr int RANGE_STEP = 10, RANGE_MAXIMUM = 10000;
const char *const side_names[4] = {"TOP", "RIGHT", "BOTTOM", "LEFT"};

// The ramp's top is fixed when the ramp is made, so the group is rebuilt whenever range changes.
// Energy is clamped first so the ramp never holds a value above its top: energy 73 with range
// lowered to 60 becomes 60.
void create_vulnerability_buttons()
{
    SIMPGUI_kill_group(VULNERABILITY_GROUP);
    vulnerability.energy = std::clamp(vulnerability.energy, 0, vulnerability.range);
    SIMPGUI_create_h_ramp_button(VULNERABILITY_GROUP, 0, &vulnerability.energy, RAMP_X, RAMP_Y, RAMP_WIDTH, 12, 0,
                                 vulnerability.range, 1, MOUSE_LEFT, true, true);
    for (int plus = 0; plus < 2; plus++) {
        icon_sized(SIMPGUI_create_nudge_button(VULNERABILITY_GROUP, 1 + plus, &vulnerability.range, 384 + plus * 36,
                                               Y0 + 2, EDIT_icon_bitmap(),
                                               plus ? EDIT_ICON_NUDGE_PLUS : EDIT_ICON_NUDGE_MINUS, MOUSE_LEFT,
                                               RANGE_STEP, RANGE_MAXIMUM, plus ? RANGE_STEP : -RANGE_STEP, false));
    }
    vulnerability.ramp_range = vulnerability.range;
}

// A labelled box that toggles (lit in yellow).
void draw_toggle_box(int x, int y, int width, const char *text, bool on)
{
    if (on) OUTPUT_filled_rectangle(x, y, x + width - 1, y + 13, 255, 255, 0);
    OUTPUT_rectangle(x, y, x + width - 1, y + 13, 0, 0, 255);
    OUTPUT_centred_text(x + width / 2, y + 3, text, on ? 0 : 128, on ? 0 : 128, on ? 0 : 160);
}

// ---------------------------------------------------------------- 4: next of kin

struct next_of_kin_state {
    // This is true from a press on a tile until the left button is let go; source is the tile
    // pressed.
    bool pressing = false;
    int source = -1;
};
next_of_kin_state kin;

// The arrow runs from the centre of tile from to a screen point. Nothing is drawn when the tile
// has no rectangle at the present view.
void arrow_between_tiles(int tileset, int from, int to_x, int to_y, int r, int g, int b)
{
    int x, y, size;
    if (!TILESETS_tile_screen_rect(tileset, from, x, y, size)) return;
    OUTPUT_draw_arrow(x + size / 2, y + size / 2, to_x, to_y, r, g, b, false);
}
} // namespace

// Initialise resets the shape, enter builds the buttons, and leave or close removes them. Only the
// run message draws and edits. The mode always returns 0, so it never claims the input.
int TILESETS_edit_tile_shape(int message, int *, int tileset, int tile, int, int)
{
    if (message == EDIT_MESSAGE_INITIALISE) current_shape = 0;
    if (message == EDIT_MESSAGE_ENTER) create_shape_buttons();
    if (leaving(message)) SIMPGUI_kill_group(SHAPE_GROUP);
    if (message != EDIT_MESSAGE_RUN) return 0;
    SIMPGUI_draw_all_buttons(SHAPE_GROUP, false);
    TILESETS_frame_lit_buttons(SHAPE_GROUP);
    char text[64];
    snprintf(text, sizeof text, "SHAPE = %d", current_shape);
    OUTPUT_text(16, Y0 + 90, text, 255, 255, 0, 10000);
    tile_record *t = TILESETS_edit_tile(tileset, tile);
    // Each touched tile is written once per stroke, so holding the button over a tile does not
    // rewrite it every frame.
    if (t && TILESETS_edit_stroke_touches(tile)) t->shape = current_shape;
    if (t && TILESETS_edit_grab(tile)) {
        // The clamp keeps a stored shape outside 0 to BLOCK_SHAPE_COUNT - 1 from selecting a
        // button that does not exist.
        current_shape = std::clamp(t->shape, 0, BLOCK_SHAPE_COUNT - 1);
        EDIT_status("SHAPE %d GRABBED FROM TILE %d", current_shape, tile);
    }
    return 0;
}

int TILESETS_edit_tile_solidity(int message, int *, int tileset, int tile, int, int)
{
    if (message == EDIT_MESSAGE_INITIALISE) current_mask = 0;
    if (message == EDIT_MESSAGE_ENTER) create_solidity_buttons();
    if (leaving(message)) SIMPGUI_kill_group(SOLIDITY_GROUP);
    if (message != EDIT_MESSAGE_RUN) return 0;
    // Clicking ALL / NONE turns a full mask (255) into 0 and any other mask into 255; for example,
    // 5 becomes 255.
    if (SIMPGUI_get_click_status(SOLIDITY_GROUP, 8)) current_mask = current_mask == 255 ? 0 : 255;
    all_or_none = current_mask == 255;
    // The centre block shows the whole mask.
    OUTPUT_filled_rectangle(CENTRE_X, CENTRE_Y, CENTRE_X + 31, CENTRE_Y + 31, 64, 64, 80);
    // Frame number current_mask of the edge bitmap is drawn, one frame per mask value from 0 to
    // 255.
    TILESETS_draw_fitted(TILESETS_edit_edge_bitmap(), current_mask, CENTRE_X, CENTRE_Y, 32, 255, 255, 255);
    SIMPGUI_draw_all_buttons(SOLIDITY_GROUP, false);
    TILESETS_frame_lit_buttons(SOLIDITY_GROUP);
    char text[96];
    snprintf(text, sizeof text, "MASK = %d", current_mask);
    OUTPUT_text(16, Y0 + 8, text, 255, 255, 0, 10000);
    OUTPUT_text(16, Y0 + 24, "LIT SIDES STOP MOVEMENT", 0, 255, 255, 10000);
    OUTPUT_text(16, Y0 + 34, "GOING THAT WAY.", 0, 255, 255, 10000);
    OUTPUT_text(ALL_X + 40, CENTRE_Y + 12, "ALL / NONE", 0, 255, 255, 10000);
    // Lit sides are listed in two columns 90 pixels apart, ten pixels per row: a mask of 5 lists
    // UP and then RIGHT.
    int line = 0;
    for (int d = 0; d < 8; d++) {
        if (!(current_mask & (1 << d))) continue;
        OUTPUT_text(16 + (line % 2) * 90, Y0 + 50 + (line / 2) * 10, direction_names[d], 255, 255, 255, 10000);
        line++;
    }
    tile_record *t = TILESETS_edit_tile(tileset, tile);
    if (t && TILESETS_edit_stroke_touches(tile)) t->solid_sides = current_mask;
    if (t && TILESETS_edit_grab(tile)) {
        // Only the low eight bits are taken, matching the eight side buttons.
        current_mask = t->solid_sides & 255;
        EDIT_status("INTERACTION MASK %d GRABBED FROM TILE %d", current_mask, tile);
    }
    return 0;
}

int TILESETS_edit_tile_accell_properties(int message, int *, int tileset, int tile, int, int)
{
    if (message == EDIT_MESSAGE_INITIALISE) std::fill(current_statistics, current_statistics + 6, 0);
    if (message == EDIT_MESSAGE_ENTER) create_statistic_buttons();
    if (leaving(message)) SIMPGUI_kill_group(STATISTICS_GROUP);
    if (message != EDIT_MESSAGE_RUN) return 0;
    SIMPGUI_draw_all_buttons(STATISTICS_GROUP, false);
    for (int i = 0; i < 6; i++) {
        char text[32];
        OUTPUT_text(statistic_x(i), statistic_y(i) + 12, statistics[i].caption, 0, 255, 255, 10000);
        // Friction 30 is shown as "30%"; every other statistic is shown as a plain number.
        snprintf(text, sizeof text, statistics[i].percent ? "%d%%" : "%d", current_statistics[i]);
        OUTPUT_text(statistic_x(i) + 80, statistic_y(i) + 12, text, 255, 255, 0, 10000);
    }
    tile_record *t = TILESETS_edit_tile(tileset, tile);
    if (t && TILESETS_edit_stroke_touches(tile)) {
        bool any = false;
        for (int i = 0; i < 6; i++) {
            // A stroke writes all six values at once, so it overwrites every statistic of the
            // tile, not just the one last changed.
            t->*statistics[i].field = current_statistics[i];
            any = any || current_statistics[i] != 0;
        }
        // The flag stays set when priority is non-zero, even if all six statistics are zero,
        // because priority depends on the same flag.
        t->has_statistics = any || t->priority != 0;
    }
    if (t && TILESETS_edit_grab(tile)) {
        // Grabbed values are not clamped, so a stored value outside a nudge range comes across
        // unchanged.
        for (int i = 0; i < 6; i++) current_statistics[i] = t->*statistics[i].field;
        EDIT_status("STATISTICS GRABBED FROM TILE %d", tile);
    }
    return 0;
}

int TILESETS_edit_tile_vulnerability(int message, int *, int tileset, int tile, int, int)
{
    vulnerability_state &v = vulnerability;
    // Initialise brings back the defaults: range 50, top only on, no masks, energy 0.
    if (message == EDIT_MESSAGE_INITIALISE) v = vulnerability_state{};
    if (message == EDIT_MESSAGE_ENTER) create_vulnerability_buttons();
    if (leaving(message)) SIMPGUI_kill_group(VULNERABILITY_GROUP);
    if (message != EDIT_MESSAGE_RUN) return 0;
    // A range nudge changes v.range during the frame. The ramp is rebuilt on the next run, so it
    // uses the new top.
    if (v.range != v.ramp_range) create_vulnerability_buttons();
    SIMPGUI_draw_all_buttons(VULNERABILITY_GROUP, false);
    char text[64];
    snprintf(text, sizeof text, "ENERGY = %i", v.energy);
    OUTPUT_text(RAMP_X, Y0 + 2, text, 255, 255, 0, 10000);
    snprintf(text, sizeof text, "0-%d", v.range);
    OUTPUT_text(RAMP_X + RAMP_WIDTH + 8, RAMP_Y + 2, text, 0, 255, 255, 10000);
    v.vulnerable = TILESETS_toggle_box(v.paint, 460, Y0 + 2, 80, 14, v.vulnerable);
    draw_toggle_box(460, Y0 + 2, 80, "VULNERABLE", v.vulnerable);
    v.top_only = TILESETS_toggle_box(v.paint, 548, Y0 + 2, 80, 14, v.top_only);
    draw_toggle_box(548, Y0 + 2, 80, "TOP ONLY", v.top_only);
    // With top only on there is a single row labelled ALL. Otherwise there are four rows, for top,
    // right, bottom and left.
    int sides = v.top_only ? 1 : 4;
    for (int side = 0; side < sides; side++) {
        int y = Y0 + 34 + side * 18;
        OUTPUT_text(16, y + 3, v.top_only ? "ALL" : side_names[side], 0, 255, 255, 10000);
        // Each side has 16 boxes lettered A to P; box n toggles bit n. Box P sits at x = 70 + 15 ×
        // 24 = 430.
        for (int n = 0; n < 16; n++) {
            int x = 70 + n * 24;
            bool on = (v.masks[side] >> n) & 1;
            on = TILESETS_toggle_box(v.paint, x, y, 22, 14, on);
            v.masks[side] = on ? v.masks[side] | (1 << n) : v.masks[side] & ~(1 << n);
            char letter[2] = {(char)('A' + n), '\0'};
            draw_toggle_box(x, y, 22, letter, on);
        }
    }
    tile_record *t = TILESETS_edit_tile(tileset, tile);
    if (t && TILESETS_edit_stroke_touches(tile)) {
        if (v.vulnerable) {
            // With top only, the top mask stands for every side.
            t->vulnerable = 1;
            // With top only on, masks[0] is copied to all four sides: masks[0] = 3 gives every
            // side 3.
            for (int side = 0; side < 4; side++) t->vulnerability[side] = v.masks[v.top_only ? 0 : side];
            t->energy = v.energy;
            t->top_only = v.top_only;
        } else {
            // A tile that is not vulnerable gets every vulnerability field reset, with top only
            // set to 1, whatever the controls show.
            t->vulnerable = 0;
            std::fill(t->vulnerability, t->vulnerability + 4, 0);
            t->energy = 0;
            t->top_only = 1;
        }
    }
    if (t && TILESETS_edit_grab(tile)) {
        v.vulnerable = t->vulnerable != 0;
        v.top_only = t->top_only != 0;
        std::copy(t->vulnerability, t->vulnerability + 4, v.masks);
        // A negative stored energy is grabbed as 0.
        v.energy = std::max(t->energy, 0);
        // The range rises to the energy rounded up to a multiple of 10, but no higher than 10000.
        // Energy 123 gives range 130, and the next run rebuilds the ramp. Energy 20000 gives range
        // 10000, and the energy is then cut to 10000.
        if (v.energy > v.range) v.range = std::min((v.energy + RANGE_STEP - 1) / RANGE_STEP * RANGE_STEP, RANGE_MAXIMUM);
        v.energy = std::min(v.energy, v.range);
        EDIT_status("VULNERABILITY GRABBED FROM TILE %d", tile);
    }
    return 0;
}

int TILESETS_edit_tile_next_of_kin(int message, int *, int tileset, int tile, int mouse_x, int mouse_y)
{
    // This mode has no buttons. Its drag is cleared on leaving as well, so a half-made link does
    // not carry over to another mode.
    if (message == EDIT_MESSAGE_INITIALISE || leaving(message)) kin = next_of_kin_state{};
    if (message != EDIT_MESSAGE_RUN) return 0;
    char text[96];
    if (kin.pressing) {
        arrow_between_tiles(tileset, kin.source, mouse_x, mouse_y, 255, 255, 0);
        snprintf(text, sizeof text, "SOURCE TILE %d: LET GO OVER ITS NEXT OF KIN", kin.source);
        OUTPUT_text(16, Y0 + 8, text, 255, 255, 0, 10000);
    } else {
        OUTPUT_text(16, Y0 + 8, "PRESS ON A TILE AND LET GO ON THE TILE IT TURNS INTO.", 0, 255, 255, 10000);
        OUTPUT_text(16, Y0 + 20, "RIGHT-CLICK A TILE TO CLEAR ITS NEXT OF KIN.", 0, 255, 255, 10000);
    }
    // Details of the hovered tile show only while no link is being dragged.
    const tile_record *hovered = TILESETS_edit_tile(tileset, tile);
    if (hovered && !kin.pressing) {
        if (hovered->next_of_kin >= 0) {
            snprintf(text, sizeof text, "TILE %d TURNS INTO TILE %d", tile, hovered->next_of_kin);
            int x, y, size;
            // The cyan arrow is drawn only when the stored next of kin is a tile of this tileset.
            if (TILESETS_tile_screen_rect(tileset, hovered->next_of_kin, x, y, size)) {
                arrow_between_tiles(tileset, tile, x + size / 2, y + size / 2, 0, 255, 255);
            }
        } else {
            snprintf(text, sizeof text, "TILE %d HAS NO NEXT OF KIN", tile);
        }
        OUTPUT_text(16, Y0 + 40, text, 255, 255, 255, 10000);
    }
    // Only the press that starts a stroke records the source; while pressing, further touches are
    // not checked.
    if (!kin.pressing && TILESETS_edit_stroke_touches(tile)) {
        kin.pressing = true;
        kin.source = tile;
    }
    // On release, the tile under the mouse becomes the source's next of kin. Letting go off the
    // image (tile -1) ends the drag and leaves the source unchanged.
    if (kin.pressing && !CONTROL_mouse_down(MOUSE_LEFT)) {
        kin.pressing = false;
        tile_record *source = TILESETS_edit_tile(tileset, kin.source);
        if (source && tile >= 0) {
            source->next_of_kin = tile;
            EDIT_status("TILE %d TURNS INTO TILE %d", kin.source, tile);
        }
    }
    tile_record *t = TILESETS_edit_tile(tileset, tile);
    // In this mode the right button clears the link (-1) instead of grabbing a value.
    if (t && TILESETS_edit_grab(tile)) {
        t->next_of_kin = -1;
        EDIT_status("TILE %d HAS NO NEXT OF KIN", tile);
    }
    return 0;
}
