// Mode 8 of the tilemap editor: the vertex colour brush and its strip
// along the bottom of the screen (the room guide and layer nudges, five
// sliders, the colour swatch and the tools), and the painting of the brush
// into the map's vertex colours, one undo step per stroke.
#include "editor/vertex_colour_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "editor/editor.h"
#include "editor/snapshot_bytes.h"
#include "editor/editor_icons.h"
#include "editor/modes.h"
#include "editor/tilemap_draw.h"
#include "editor/vertex_colours.h"
#include "editor/undo.h"
#include "input/control.h"
#include "presentation/output.h"
#include "world/tilemaps.h"

namespace {
constexpr int MOUSE_LEFT = 0;
// The strip fills the bottom of the screen, and every control on it is placed relative to this
// row, so changing the strip height moves all of them together.
constexpr int STRIP_Y = EDIT_SCREEN_HEIGHT - EDIT_COLOUR_STRIP_HEIGHT;
// The three nudge rows (minus icon, box, plus icon).
constexpr int NUDGE_MINUS_X = 8, NUDGE_BOX_X = 42, NUDGE_BOX_WIDTH = 120, NUDGE_PLUS_X = 164;
// The nudge rows are 34 pixels apart, and each box is drawn 32 pixels high, which leaves a 2-pixel
// gap between rows.
constexpr int NUDGE_Y = STRIP_Y + 22, NUDGE_STEP = 34;
// The five sliders.
constexpr int SLIDERS = 5, SLIDER_LABEL_X = 204, SLIDER_X = 236, SLIDER_WIDTH = 320, SLIDER_HEIGHT = 14;
// The sliders are 24 pixels apart and 14 high, so the five of them span from STRIP_Y + 8 to
// STRIP_Y + 118.
constexpr int SLIDER_Y = STRIP_Y + 8, SLIDER_STEP = 24;
// The labels are indexed by slider number, and their order must match the cases in slider_value.
const char *const slider_labels[SLIDERS] = {"RED", "GR'N", "BLUE", "OPCT", "SIZE"};
// The swatch and the two rows of tools.
constexpr int SWATCH_X = 568, SWATCH_Y = STRIP_Y + 6, SWATCH_WIDTH = 66, SWATCH_HEIGHT = 36;
// The tool rows start at STRIP_Y + 50, just below the swatch, which ends at STRIP_Y + 42.
constexpr int TOOL_X = 570, TOOL_STEP = 34, TOOL_Y = STRIP_Y + 50, TOOL_ROW_STEP = 38;
// Row 0 holds the selectable tools, with the column being the tool number; row 1 holds one-shot
// actions that run as soon as they are clicked.
constexpr int tool_icons[2][2] = {{EDIT_ICON_COLOUR_BRUSH, EDIT_ICON_COLOUR_PICK},
                                  {EDIT_ICON_COLOUR_FILL_LAYER, EDIT_ICON_COLOUR_CLEAR}};
// These values equal the tool columns in row 0, so strip_click can store the clicked column
// directly as the tool.
enum : int { TOOL_BRUSH = 0, TOOL_PICK = 1 };

// This is the brush and strip state; EDIT_MESSAGE_INITIALISE replaces it with a
// default-constructed copy.
struct colour_state {
    EDIT_colour_brush brush;
    int selected = -1;  // the slider the wheel changes
    // The dragged slider is cleared as soon as the left button is up, while the selected slider
    // stays so that the wheel keeps working on it.
    int dragging = -1;  // the slider held
    int tool = TOOL_BRUSH;
    // This is true from the click that opens a stroke until view_mouse sees the button released or
    // the layer changed.
    bool painting = false;
    // This holds the last CONTROL_mouse_z reading; strip_wheel works only from the difference
    // between readings.
    int last_wheel = 0;
};
colour_state state;

// original is the element's value when the current stroke first reached it, and weight is the
// strongest weight applied to that element so far in the stroke.
struct stroke_value {
    float original, weight;
};
// A stroke is open between TILEMAPS_vertex_stroke_begin and TILEMAPS_vertex_stroke_end; its values
// are cleared at begin, at end and by every restore.
struct stroke_state {
    bool open = false;
    int map = -1, layer = 0;
    std::unordered_map<int64_t, stroke_value> values; // by element of the painted array
};
stroke_state stroke;

// Slider 0 maps to red, 1 to green, 2 to blue and 3 to opacity; any other number, including 4,
// gives the brush size.
float &slider_value(int slider)
{
    switch (slider) {
    case 0: return state.brush.red;
    case 1: return state.brush.green;
    case 2: return state.brush.blue;
    case 3: return state.brush.opacity;
    default: return state.brush.size;
    }
}
// The size slider runs from 0 to EDIT_COLOUR_BRUSH_MAX_SIZE, and every other slider runs from 0 to
// 1.
float slider_max(int slider) { return slider == 4 ? EDIT_COLOUR_BRUSH_MAX_SIZE : 1.0f; }

// ---------------------------------------------------------------- the map's colours



EDIT_cell_array mode_undo_array(int mode)
{
    // SINGLE maps to the layer array and COMPLEX to the complex array; every other mode falls
    // through to the simple array.
    return mode == VERTEX_MODE_SINGLE ? EDIT_CELLS_LAYER_COLOURS
           : mode == VERTEX_MODE_COMPLEX ? EDIT_CELLS_COMPLEX_COLOURS
                                         : EDIT_CELLS_SIMPLE_COLOURS;
}



// A new mode with fresh white colours (no data in the bytes).
std::vector<uint8_t> fresh_mode(int mode)
{
    // The bytes hold the mode as an int32 and then a flag of 1; TILEMAPS_vertex_restore reads that
    // flag as "build white arrays", whereas a snapshot writes 0 there and follows it with the
    // data.
    std::vector<uint8_t> bytes;
    EDIT_put_bytes(bytes, (int32_t)mode);
    EDIT_put_bytes(bytes, (uint8_t)1);
    return bytes;
}

// Gives the map colours of its own (one per cell) when it has none: part of
// the step being recorded.
void ensure_colours(int map)
{
    // A map that already has colours is left as it is, so calling this on every dab costs only
    // this check.
    const tilemap_record &m = cm[(size_t)map];
    if (TILEMAPS_vertex_has_colours(m)) return;
    // The snapshot is taken before the restore below, so undoing this record brings back the map's
    // earlier colour state; the caller must already have begun the step.
    EDIT_UNDO_record(map, TILEMAPS_vertex_restore, TILEMAPS_vertex_snapshot(map), fresh_mode(VERTEX_MODE_SIMPLE));
    TILEMAPS_vertex_restore(map, fresh_mode(VERTEX_MODE_SIMPLE));
    EDIT_status("THE MAP NOW HAS A COLOUR PER CELL");
}

// Moves one colour element of the stroke towards `target` by `weight`
// (0..1), measured from its value when the stroke first reached it.
void raise(int64_t index, float target, float weight)
{
    // A weight of zero or less would leave the value unchanged, so the element is not even entered
    // into the stroke.
    if (weight <= 0.0f) return;
    tilemap_record &m = cm[(size_t)stroke.map];
    // A missing array or an index outside it is ignored rather than written.
    std::vector<float> *colours = TILEMAPS_vertex_mode_array(m, m.vertex_mode);
    if (!colours || index < 0 || (size_t)index >= colours->size()) return;
    // try_emplace keeps the first value it saw, so every later dab in the stroke blends from the
    // colour the element had before the stroke began.
    auto found = stroke.values.try_emplace(index, stroke_value{(*colours)[(size_t)index], 0.0f}).first;
    stroke_value &v = found->second;
    // Within a stroke, only a stronger weight changes an element, so passing over it again never
    // builds up past the strongest dab. For example, with an original of 0.2 and a target of 1.0,
    // a weight of 0.5 gives 0.6; a later weight of 0.3 is skipped; a later weight of 0.8 gives
    // 0.84.
    if (weight <= v.weight) return;
    v.weight = weight;
    EDIT_UNDO_set_colour(stroke.map, mode_undo_array(m.vertex_mode), index,
                         v.original + (target - v.original) * weight);
}

// The weight is full out to half the radius and then falls linearly to zero at the radius. For
// example, with a radius of 16, distance 8 gives 1, distance 12 gives 0.5, and distance 16 gives
// 0.
float falloff(float distance, float radius)
{
    if (distance >= radius) return 0.0f;
    if (distance <= radius * 0.5f) return 1.0f;
    return (radius - distance) / (radius * 0.5f);
}


// The colour of the cell under a map pixel, for the pick tool.
bool colour_at(int map, int layer, int x, int y, float rgb[3])
{
    float corners[4][3];
    // When the cell cannot be read, false is returned and rgb is left untouched, so the caller's
    // default stays.
    if (!TILEMAPS_vertex_cell_colours(map, layer, x, y, 2, corners)) return false;
    // Only the first corner's colour is taken as the cell's colour.
    for (int c = 0; c < 3; c++) rgb[c] = corners[0][c];
    return true;
}

// Every colour of the layer moves towards the brush colour by its opacity,
// written straight through the undo history (a whole layer is no stroke).
void fill_layer(int map, int layer)
{
    const EDIT_colour_brush &b = state.brush;
    const float target[3] = {b.red, b.green, b.blue};
    float opacity = std::clamp(b.opacity, 0.0f, 1.0f);
    // An invalid layer returns before a step is begun, so no empty step is opened.
    if (layer < 0 || layer >= cm[(size_t)map].layers) return;
    EDIT_UNDO_begin("FILL LAYER COLOURS");
    ensure_colours(map);
    // The record is read only after ensure_colours, because that call may switch the map to SIMPLE
    // and replace its arrays.
    tilemap_record &m = cm[(size_t)map];
    std::vector<float> &colours = *TILEMAPS_vertex_mode_array(m, m.vertex_mode);
    EDIT_cell_array array = mode_undo_array(m.vertex_mode);
    // SINGLE gets per_cell 3, and with count 3 that covers only the layer's one colour.
    int per_cell = m.vertex_mode == VERTEX_MODE_COMPLEX ? 12 : 3;
    int64_t first = (int64_t)layer * per_cell, count = per_cell;
    if (m.vertex_mode != VERTEX_MODE_SINGLE) {
        // Each layer covers width × height × per_cell elements. For example, on a 10×8 simple map,
        // layer 2 starts at 2 × 80 × 3 = 480 and spans 240 elements.
        first = (int64_t)layer * m.width * m.height * per_cell;
        count = (int64_t)m.width * m.height * per_cell;
    }
    for (int64_t i = first; i < first + count; i++) {
        float old = colours[(size_t)i];
        // Both first and per_cell are multiples of 3, so i % 3 picks the red, green or blue
        // target.
        EDIT_UNDO_set_colour(map, array, i, old + (target[i % 3] - old) * opacity);
    }
    // Closing the step here puts ensure_colours' record and every element write into one undo
    // step.
    EDIT_UNDO_end();
    EDIT_status("LAYER %d FILLED WITH THE COLOUR", layer);
}

void clear_colours(int map)
{
    // A map without colours produces a status message and no step.
    if (cm[(size_t)map].vertex_mode == VERTEX_MODE_NONE) {
        EDIT_status("THE MAP HAS NO COLOURS");
        return;
    }
    // With the flag set and mode NONE, the restore clears each colour array and fills none of them
    // white.
    std::vector<uint8_t> before = TILEMAPS_vertex_snapshot(map), after = fresh_mode(VERTEX_MODE_NONE);
    // The change is applied here because EDIT_UNDO_record is only given the two states and how to
    // apply them; ensure_colours likewise applies its own change after recording it.
    TILEMAPS_vertex_restore(map, after);
    EDIT_UNDO_begin("CLEAR COLOURS");
    EDIT_UNDO_record(map, TILEMAPS_vertex_restore, std::move(before), std::move(after));
    EDIT_UNDO_end();
    EDIT_status("THE MAP'S COLOURS ARE CLEARED");
}

// ---------------------------------------------------------------- the strip

void draw_slider(int slider)
{
    int y = SLIDER_Y + slider * SLIDER_STEP;
    bool chosen = slider == state.selected;
    // The selected slider's label is drawn yellow and the others cyan; its frame is white and the
    // others blue.
    OUTPUT_text(SLIDER_LABEL_X, y + 3, slider_labels[slider], chosen ? 255 : 0, 255, chosen ? 0 : 255, 10000);
    int frame = chosen ? 255 : 0;
    OUTPUT_rectangle(SLIDER_X - 1, y - 1, SLIDER_X + SLIDER_WIDTH, y + SLIDER_HEIGHT, frame, frame, 255);
    float value = slider_value(slider), max = slider_max(slider);
    // The filled width is value / max × 320, rounded. For example, an opacity of 0.5 fills 160
    // pixels.
    int filled = (int)std::lround(value / max * SLIDER_WIDTH);
    // Each colour slider is drawn in its own channel, while opacity and size are drawn grey (160,
    // 160, 160).
    int r = slider == 0 ? 255 : slider == 3 ? 160 : slider == 4 ? 160 : 0;
    int g = slider == 1 ? 255 : slider >= 3 ? 160 : 0;
    int b = slider == 2 ? 255 : slider >= 3 ? 160 : 0;
    if (filled > 0) OUTPUT_filled_rectangle(SLIDER_X, y, SLIDER_X + filled - 1, y + SLIDER_HEIGHT - 1, r, g, b);
    char text[32];
    // The size is shown as a whole number, and the other sliders with two decimals.
    if (slider == 4) snprintf(text, sizeof text, "%d", (int)std::lround(value));
    else snprintf(text, sizeof text, "%.2f", (double)value);
    OUTPUT_text(SLIDER_X + SLIDER_WIDTH - 34, y + 3, text, 255, 255, 255, 10000);
}

void draw_strip(const EDIT_mode_call &call)
{
    OUTPUT_filled_rectangle(0, STRIP_Y, EDIT_SCREEN_WIDTH - 1, EDIT_SCREEN_HEIGHT - 1, 0, 0, 0);
    OUTPUT_hline(0, STRIP_Y, EDIT_SCREEN_WIDTH - 1, 255, 255, 255);
    OUTPUT_text(8, STRIP_Y + 8, "VERTEX COLOUR EDITOR", 255, 255, 255, 10000);
    char text[3][32];
    // The three nudge rows show the guide box width, the guide box height and the layer being
    // edited, in the order nudge uses for its row numbers.
    snprintf(text[0], sizeof text[0], "DSP WDTH = %d", guide_box_width);
    snprintf(text[1], sizeof text[1], "DSP HGHT = %d", guide_box_height);
    snprintf(text[2], sizeof text[2], "LAYER = %d", call.layer);
    for (int row = 0; row < 3; row++) {
        int y = NUDGE_Y + row * NUDGE_STEP;
        EDIT_draw_icon(EDIT_ICON_NUDGE_MINUS, NUDGE_MINUS_X, y);
        TILEMAPS_dialogue_box(NUDGE_BOX_X, y, NUDGE_BOX_WIDTH, 32, text[row], 255, 255, 255);
        EDIT_draw_icon(EDIT_ICON_NUDGE_PLUS, NUDGE_PLUS_X, y);
    }
    for (int s = 0; s < SLIDERS; s++) draw_slider(s);
    // The swatch shows the colour over black as it would paint at its opacity.
    const EDIT_colour_brush &b = state.brush;
    // The top half of the swatch shows the brush colour itself, and the bottom half shows it
    // scaled by the opacity.
    OUTPUT_filled_rectangle(SWATCH_X, SWATCH_Y, SWATCH_X + SWATCH_WIDTH - 1, SWATCH_Y + SWATCH_HEIGHT / 2 - 1,
                            (int)(b.red * 255), (int)(b.green * 255), (int)(b.blue * 255));
    OUTPUT_filled_rectangle(SWATCH_X, SWATCH_Y + SWATCH_HEIGHT / 2, SWATCH_X + SWATCH_WIDTH - 1,
                            SWATCH_Y + SWATCH_HEIGHT - 1, (int)(b.red * b.opacity * 255),
                            (int)(b.green * b.opacity * 255), (int)(b.blue * b.opacity * 255));
    OUTPUT_rectangle(SWATCH_X - 1, SWATCH_Y - 1, SWATCH_X + SWATCH_WIDTH, SWATCH_Y + SWATCH_HEIGHT, 255, 255, 255);
    for (int row = 0; row < 2; row++) {
        for (int column = 0; column < 2; column++) {
            int x = TOOL_X + column * TOOL_STEP, y = TOOL_Y + row * TOOL_ROW_STEP;
            EDIT_draw_icon(tool_icons[row][column], x, y);
            // Only row 0 gets the yellow frame, since row 1 holds actions rather than a choice
            // that stays selected.
            if (row == 0 && column == state.tool) OUTPUT_rectangle(x - 1, y - 1, x + 32, y + 32, 255, 255, 0);
        }
    }
}

bool over_slider(int mx, int my, int slider)
{
    int y = SLIDER_Y + slider * SLIDER_STEP;
    // The hit area runs from the label to 4 pixels past the bar and 4 pixels above and below it;
    // each area ends 2 pixels before the next slider's begins, so a click selects at most one
    // slider.
    return mx >= SLIDER_LABEL_X && mx <= SLIDER_X + SLIDER_WIDTH + 4 && my >= y - 4 && my < y + SLIDER_HEIGHT + 4;
}

void set_slider_from_mouse(int slider, int mx)
{
    // The mouse position is clamped to the bar. For example, a mouse at SLIDER_X + 160 gives 0.5,
    // which is opacity 0.5 or half the maximum size.
    float fraction = std::clamp((float)(mx - SLIDER_X) / (float)SLIDER_WIDTH, 0.0f, 1.0f);
    slider_value(slider) = fraction * slider_max(slider);
}

void nudge(const EDIT_mode_call &call, int row, int by)
{
    const tilemap_record &m = cm[(size_t)call.map];
    // The width and height stay between 1 and the map's size, and a map of size zero still allows
    // 1.
    if (row == 0) guide_box_width = std::clamp(guide_box_width + by, 1, std::max(m.width, 1));
    if (row == 1) guide_box_height = std::clamp(guide_box_height + by, 1, std::max(m.height, 1));
    if (row == 2) {
        // This writes edit_frame.layer rather than call.layer, and keeps it between 0 and the last
        // layer.
        edit_frame.layer = std::clamp(edit_frame.layer + by, 0, std::max(m.layers - 1, 0));
        EDIT_status("EDITING LAYER : %i", edit_frame.layer);
    }
}

void strip_click(const EDIT_mode_call &call, int mx, int my)
{
    // Every control is tested and none returns early.
    for (int row = 0; row < 3; row++) {
        int y = NUDGE_Y + row * NUDGE_STEP;
        if (EDIT_over_icon(mx, my, NUDGE_MINUS_X, y)) nudge(call, row, -1);
        if (EDIT_over_icon(mx, my, NUDGE_PLUS_X, y)) nudge(call, row, 1);
    }
    for (int s = 0; s < SLIDERS; s++) {
        if (over_slider(mx, my, s)) {
            state.selected = s;
            // Setting dragging makes TILEMAPS_edit_vertex_colours keep the slider following the
            // mouse on later frames until the button is released.
            state.dragging = s;
            set_slider_from_mouse(s, mx);
        }
    }
    for (int row = 0; row < 2; row++) {
        for (int column = 0; column < 2; column++) {
            // Row 0 picks the tool; in row 1, column 0 fills the current layer and column 1 clears
            // the map's colours.
            if (!EDIT_over_icon(mx, my, TOOL_X + column * TOOL_STEP, TOOL_Y + row * TOOL_ROW_STEP)) continue;
            if (row == 0) {
                state.tool = column;
                EDIT_status(column == TOOL_BRUSH ? "PAINT WITH THE BRUSH" : "CLICK A CELL TO PICK ITS COLOUR");
            } else if (column == 0) {
                fill_layer(call.map, call.layer);
            } else {
                clear_colours(call.map);
            }
        }
    }
}

// The wheel over the strip steps the chosen slider.
void strip_wheel(const EDIT_mode_call &call)
{
    int wheel = CONTROL_mouse_z();
    int steps = wheel - state.last_wheel;
    // The reading is stored even when the turn is ignored, so wheel movement over the view, or
    // while the strip is hidden, is not applied later over the strip.
    state.last_wheel = wheel;
    if (steps == 0 || state.selected < 0 || call.mouse_y < call.view_height || !call.dialogues_shown) return;
    // The size moves 8 per wheel step; the other sliders move 0.05, which is 20 steps from 0 to 1.
    float step = state.selected == 4 ? 8.0f : 1.0f / 20.0f;
    float &value = slider_value(state.selected);
    value = std::clamp(value + step * (float)steps, 0.0f, slider_max(state.selected));
}

void map_pixel(const EDIT_mode_call &call, int &x, int &y)
{
    int cell = EDIT_cell_size(call.map);
    // Screen pixels are divided by the zoom and offset by the view origin in cells. For example,
    // with zoom 2, mouse_x 100, view_x 3 and 16-pixel cells, this gives 50 + 48 = 98.
    x = (int)std::floor((float)call.mouse_x / call.zoom) + call.view_x * cell;
    y = (int)std::floor((float)call.mouse_y / call.zoom) + call.view_y * cell;
}

void view_mouse(const EDIT_mode_call &call)
{
    bool on_view = call.mouse_x >= 0 && call.mouse_y >= 0 && call.mouse_x < call.view_width &&
                   call.mouse_y < call.view_height;
    int px = 0, py = 0;
    map_pixel(call, px, py);
    if (state.painting) {
        // Releasing the button or changing layer closes the stroke, and with it the undo step.
        if (!CONTROL_mouse_down(MOUSE_LEFT) || stroke.layer != call.layer) {
            state.painting = false;
            TILEMAPS_vertex_stroke_end();
            return;
        }
        // Off the view, the stroke stays open but adds no dabs.
        if (on_view) TILEMAPS_vertex_stroke_dab(state.brush, px, py);
        return;
    }
    if (!on_view) return;
    if (state.tool == TOOL_BRUSH) {
        // The circle uses the same radius as the dab, at least one cell, scaled to the screen.
        float radius = std::max(state.brush.size / 2.0f, (float)EDIT_cell_size(call.map)) * call.zoom;
        OUTPUT_circle(call.mouse_x, call.mouse_y, (int)radius, 255, 255, 255);
    }
    if (!CONTROL_mouse_hit(MOUSE_LEFT)) return;
    int cell = EDIT_cell_size(call.map);
    // floor rather than truncation keeps pixels left of or above the map in negative cells.
    int cx = (int)std::floor((float)px / (float)cell), cy = (int)std::floor((float)py / (float)cell);
    if (state.tool == TOOL_PICK) {
        // When the cell cannot be read, the picked colour stays white.
        float rgb[3] = {1.0f, 1.0f, 1.0f};
        colour_at(call.map, call.layer, cx, cy, rgb);
        // Each channel is clamped into 0 to 1, and a NaN also becomes 0 because the comparison
        // fails.
        for (float &c : rgb) c = c > 0.0f ? std::min(c, 1.0f) : 0.0f; // a file's colour may be out of range
        state.brush.red = rgb[0];
        state.brush.green = rgb[1];
        state.brush.blue = rgb[2];
        EDIT_status("COLOUR %.2f %.2f %.2f PICKED", (double)rgb[0], (double)rgb[1], (double)rgb[2]);
        return;
    }
    // A click starts a stroke and dabs at once, so a click without movement still paints.
    state.painting = true;
    TILEMAPS_vertex_stroke_begin(call.map, call.layer);
    TILEMAPS_vertex_stroke_dab(state.brush, px, py);
}
} // namespace

// ---------------------------------------------------------------- painting

std::vector<uint8_t> TILEMAPS_vertex_snapshot(int map)
{
    std::vector<uint8_t> bytes;
    // An invalid map gives empty bytes, which TILEMAPS_vertex_restore rejects on its first read.
    if (!TILEMAPS_valid_map(map)) return bytes;
    const tilemap_record &m = cm[(size_t)map];
    EDIT_put_bytes(bytes, m.vertex_mode);
    EDIT_put_bytes(bytes, (uint8_t)0);
    for (const std::vector<float> *colours :
         {&m.layer_vertex_colours, &m.simple_vertex_colours, &m.complex_vertex_colours}) {
        // Each array is written as an int64 count followed by its raw float bytes, in the order
        // layer, simple, complex, which the restore must read back in the same order.
        EDIT_put_bytes(bytes, (int64_t)colours->size());
        const uint8_t *p = reinterpret_cast<const uint8_t *>(colours->data());
        bytes.insert(bytes.end(), p, p + colours->size() * sizeof(float));
    }
    return bytes;
}

void TILEMAPS_vertex_restore(int map, const std::vector<uint8_t> &bytes)
{
    if (!TILEMAPS_valid_map(map)) return;
    tilemap_record &m = cm[(size_t)map];
    size_t at = 0;
    int32_t mode = 0;
    uint8_t fresh = 0;
    if (!EDIT_take_bytes(bytes, at, mode) || !EDIT_take_bytes(bytes, at, fresh)) return;
    if (fresh) {
        // The mode is clamped to the range from NONE to COMPLEX, and only the array of that mode
        // is filled with white.
        m.vertex_mode = std::clamp(mode, (int32_t)VERTEX_MODE_NONE, (int32_t)VERTEX_MODE_COMPLEX);
        for (int k = VERTEX_MODE_SINGLE; k <= VERTEX_MODE_COMPLEX; k++) {
            std::vector<float> &colours = *TILEMAPS_vertex_mode_array(m, k);
            colours.clear();
            if (k == m.vertex_mode) colours.assign(TILEMAPS_vertex_mode_elements(m, k), 1.0f);
            // Emptied arrays give their memory back.
            colours.shrink_to_fit();
        }
    } else {
        std::vector<float> arrays[3];
        for (std::vector<float> &colours : arrays) {
            int64_t count = 0;
            // The count must fit in the bytes that remain, so a short or damaged buffer returns
            // early and leaves the map untouched: the record is written only after all three
            // arrays have been read.
            if (!EDIT_take_bytes(bytes, at, count) || count < 0 || (size_t)count > (bytes.size() - at) / sizeof(float)) return;
            colours.resize((size_t)count);
            if (count > 0) memcpy(colours.data(), bytes.data() + at, (size_t)count * sizeof(float));
            at += (size_t)count * sizeof(float);
        }
        m.vertex_mode = mode;
        m.layer_vertex_colours = std::move(arrays[0]);
        m.simple_vertex_colours = std::move(arrays[1]);
        m.complex_vertex_colours = std::move(arrays[2]);
    }
    // A stroke reached through the old arrays has nothing left to build on.
    stroke.values.clear();
}

void TILEMAPS_vertex_stroke_begin(int map, int layer)
{
    // A stroke still open is ended first, which closes its undo step before the new one begins.
    if (stroke.open) TILEMAPS_vertex_stroke_end();
    if (!TILEMAPS_valid_map(map)) return;
    stroke.open = true;
    stroke.map = map;
    stroke.layer = layer;
    stroke.values.clear();
    // Every dab up to TILEMAPS_vertex_stroke_end joins this step, and a stroke that changed
    // nothing is dropped.
    EDIT_UNDO_begin("PAINT COLOURS");
}

void TILEMAPS_vertex_stroke_dab(const EDIT_colour_brush &brush, int pixel_x, int pixel_y)
{
    if (!stroke.open || !TILEMAPS_valid_map(stroke.map)) return;
    const tilemap_record &m = cm[(size_t)stroke.map];
    if (stroke.layer < 0 || stroke.layer >= m.layers) return;
    const float target[3] = {brush.red, brush.green, brush.blue};
    float opacity = std::clamp(brush.opacity, 0.0f, 1.0f);
    float cell = (float)EDIT_cell_size(stroke.map);
    // The size is clamped to its slider range, and the radius is never less than one cell.
    float radius = std::max(std::clamp(brush.size, 0.0f, EDIT_COLOUR_BRUSH_MAX_SIZE) / 2.0f, cell);
    // A brush off the map paints nothing (and gives the map no colours).
    if ((float)pixel_x + radius < 0 || (float)pixel_y + radius < 0 || (float)pixel_x - radius > (float)m.width * cell ||
        (float)pixel_y - radius > (float)m.height * cell)
        return;
    // A SINGLE map gets the full opacity on the layer's three elements wherever the dab lands; a
    // SINGLE map without colours instead goes on to ensure_colours and becomes SIMPLE.
    if (m.vertex_mode == VERTEX_MODE_SINGLE && TILEMAPS_vertex_has_colours(m)) {
        // One colour for the whole layer: the brush's reach does not matter.
        for (int c = 0; c < 3; c++) raise((int64_t)stroke.layer * 3 + c, target[c], opacity);
        return;
    }
    // The map is given colours only after the off-map test has passed.
    ensure_colours(stroke.map);
    // Only the cells the brush reaches are looked at, however large the map.
    int x1 = std::max((int)std::floor(((float)pixel_x - radius) / cell) - 1, 0);
    int y1 = std::max((int)std::floor(((float)pixel_y - radius) / cell) - 1, 0);
    int x2 = std::min((int)std::floor(((float)pixel_x + radius) / cell) + 1, m.width - 1);
    // The brush's box is widened by one cell on each side and clamped to the map.
    int y2 = std::min((int)std::floor(((float)pixel_y + radius) / cell) + 1, m.height - 1);
    bool corners = m.vertex_mode == VERTEX_MODE_COMPLEX;
    for (int y = y1; y <= y2; y++) {
        for (int x = x1; x <= x2; x++) {
            // Cells are stored row by row within a layer, and layer by layer.
            int64_t index = x + (int64_t)m.width * (y + (int64_t)stroke.layer * m.height);
            for (int k = 0; k < (corners ? 4 : 1); k++) {
                // In complex mode, k's low bit picks the right-hand corner and its high bit the
                // lower one; a simple cell is sampled at its centre. For example, k = 3 is corner
                // (x+1, y+1), stored at elements 9 to 11 of the cell.
                float vx = corners ? (float)(x + (k & 1)) * cell : ((float)x + 0.5f) * cell;
                float vy = corners ? (float)(y + (k >> 1)) * cell : ((float)y + 0.5f) * cell;
                // For example, with 16-pixel cells, a radius of 16 and a dab at (40, 40), cell (2,
                // 2) has its centre at distance 0 and gets the full opacity, while cell (1, 2) has
                // its centre at distance 16 and gets nothing.
                float weight = opacity * falloff(std::hypot(vx - (float)pixel_x, vy - (float)pixel_y), radius);
                if (weight <= 0.0f) continue;
                for (int c = 0; c < 3; c++) raise(index * (corners ? 12 : 3) + k * 3 + c, target[c], weight);
            }
        }
    }
}

void TILEMAPS_vertex_stroke_end()
{
    if (!stroke.open) return;
    stroke.open = false;
    // The originals are dropped so that the next stroke blends from the colours as they stand
    // then.
    stroke.values.clear();
    EDIT_UNDO_end();
}


const EDIT_colour_brush &TILEMAPS_vertex_editor_brush() { return state.brush; }
int TILEMAPS_vertex_editor_tool() { return state.tool; }

int TILEMAPS_edit_vertex_colours(int message, const EDIT_mode_call &call)
{
    switch (message) {
    case EDIT_MESSAGE_INITIALISE:
        // The wheel baseline is read at once, so the first frame does not see the whole wheel
        // reading as a turn.
        state = colour_state{};
        state.last_wheel = CONTROL_mouse_z();
        return 0;
    case EDIT_MESSAGE_ENTER:
        state.last_wheel = CONTROL_mouse_z();
        if (edit_frame.vertex_display == 0) EDIT_status("VERTEX COLOUR EDITOR: PRESS V TO SEE THE COLOURS");
        return 0;
    case EDIT_MESSAGE_LEAVE:
    // Leaving or closing the mode ends any stroke and drag, so its undo step is closed.
    case EDIT_MESSAGE_CLOSE:
        state.painting = false;
        state.dragging = -1;
        TILEMAPS_vertex_stroke_end();
        return 0;
    default: break;
    }
    if (!TILEMAPS_valid_map(call.map)) return 0;
    if (call.dialogues_shown) draw_strip(call);
    strip_wheel(call);
    // While a slider is being dragged, the view and the strip's other controls are ignored.
    if (state.dragging >= 0) {
        if (CONTROL_mouse_down(MOUSE_LEFT)) set_slider_from_mouse(state.dragging, call.mouse_x);
        else state.dragging = -1;
        return 0;
    }
    // An open stroke keeps going to view_mouse even when the mouse moves over the strip, so the
    // stroke can still be ended there.
    if (!state.painting && call.dialogues_shown && call.mouse_y >= call.view_height) {
        if (CONTROL_mouse_hit(MOUSE_LEFT)) strip_click(call, call.mouse_x, call.mouse_y);
        return 0;
    }
    view_mouse(call);
    return 0;
}
