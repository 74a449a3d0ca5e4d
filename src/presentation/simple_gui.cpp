/*
 * Keeps a fixed pool of button records in `bs`, each bound to a caller-owned int32 that it reads
 * and writes. The create functions claim the first free record and fill in the fields for its
 * kind. Each frame, SIMPGUI_check_all_buttons turns mouse state into value changes and `clicked`
 * flags, then relights every button from its bound value; SIMPGUI_draw_all_buttons draws them.
 * `priority_button` lets a bar in mid-drag take all input until the mouse is released.
 * draw_drag_bar stores the handle position that the next check_drag_bar hit-tests against, so a
 * bar is drawn before its clicks are judged correctly.
 */
#include "presentation/simple_gui.h"

#include <algorithm>
#include <cstdint>

#include "input/control.h"
#include "presentation/graphics.h"
#include "presentation/output.h"

// The pool that every create function's returned index points into; a record is in use while its
// status is not SIMPGUI_FREE.
button bs[SIMPGUI_MAX_BUTTONS];
// Index of the drag bar being dragged, or -1; it is cleared when the mouse is released and when
// that record is reset.
int priority_button = -1;

namespace {
// Flips on every draw call, so flashing overlays show only on every other draw.
bool flip_flop = false;

bool valid(int index) { return index >= 0 && index < SIMPGUI_MAX_BUTTONS; }

// A group of -1 matches every button.
bool in_group(const button &b, int group) { return group == -1 || b.group == group; }

// Takes the first free record for a new button; -1 (with the message) when
// the pool is full.
int take_button(int kind, int group, int id, int32_t *value, int x, int y, int mouse_button)
{
    int index = SIMPGUI_next_free_button();
    if (index < 0) {
        OUTPUT_message("Could not create button! You ain't been cleaning up behind you, have you?!");
        return -1;
    }
    // Clears whatever the previous occupant left behind, including any drag priority it held,
    // before the new fields are written.
    SIMPGUI_reset_button(index);
    button &b = bs[index];
    b.kind = kind;
    b.group = group;
    b.id = id;
    b.value = value;
    b.x = x;
    b.y = y;
    b.mouse_button = mouse_button;
    b.status = SIMPGUI_ACTIVE;
    return index;
}

void set_image(button &b, int bitmap, int frame)
{
    b.bitmap = bitmap;
    b.frame = frame;
    // The overlay starts as the button's own frame until SIMPGUI_set_overlay_group changes it.
    b.overlay_frame = frame;
    // Without its image (icons missing) a button keeps an icon's size, so it
    // can still be clicked.
    int width = OUTPUT_get_sprite_width(bitmap, frame), height = OUTPUT_get_sprite_height(bitmap, frame);
    b.width = width > 0 ? width : 32;
    b.height = height > 0 ? height : 32;
}

// An image button: the first free record with its picture; null when the pool is full.
button *take_image_button(int kind, int group, int id, int32_t *value, int x, int y, int bitmap, int frame,
                          int mouse_button)
{
    int index = take_button(kind, group, id, value, x, y, mouse_button);
    if (index < 0) return nullptr;
    set_image(bs[index], bitmap, frame);
    return &bs[index];
}

// Pointer difference gives the pool index; null maps to -1.
int index_of(const button *b) { return b ? (int)(b - bs) : -1; }

// A button with no bound value reads as 0 and ignores writes, but it can still report clicks.
int32_t read_value(const button &b) { return b.value ? *b.value : 0; }
void write_value(button &b, int32_t v)
{
    if (b.value) *b.value = v;
}

// Relights from the bound value, so several buttons sharing one variable stay consistent: with
// radios for 1 and 2 on one variable, clicking the second writes 2 and this turns the first off.
void refresh_lit(button &b)
{
    int32_t v = read_value(b);
    switch (b.kind) {
    case SIMPGUI_TOGGLE: b.lit = v != 0; break;
    case SIMPGUI_RADIO:
    case SIMPGUI_SET: b.lit = v == b.set_value; break;
    case SIMPGUI_BIT_TOGGLE: b.lit = (v & b.mask) != 0; break;
    default: break;
    }
}

// With either shift held a nudge steps eight times as far.
void nudge_step(button &b)
{
    bool shift = CONTROL_key_down(CONTROL_KEY_LEFT_SHIFT) || CONTROL_key_down(CONTROL_KEY_RIGHT_SHIFT);
    // The sum is taken in 64 bits so a large step cannot overflow before the range test. With min
    // 0, max 10, amount 3 and value 9, the sum is 12, which gives 0 with wrap and 10 without; with
    // shift the sum is 33, with the same result.
    int64_t v = (int64_t)read_value(b) + (int64_t)b.nudge_amount * (shift ? 8 : 1);
    if (v > b.maximum) v = b.wrap ? b.minimum : b.maximum;
    else if (v < b.minimum) v = b.wrap ? b.maximum : b.minimum;
    write_value(b, (int32_t)v);
    b.clicked = true;
}

// Sets the value from the mouse position while the button is held, mapping 0..size linearly onto
// minimum..maximum and rounding down to a step. With min 0, max 100, step 10, size 200 and pos
// 150: 75 becomes 70; with centring, pos moves by 10 to 160, giving 80. At pos 200 without
// centring, 100 becomes 99 and then 90.
void check_ramp(button &b, int pos, int size)
{
    if (!CONTROL_mouse_down(b.mouse_button) || size <= 0 || b.step <= 0) return;
    int64_t range = (int64_t)b.maximum - b.minimum;
    int64_t segments = range / b.step;
    double p = pos;
    if (b.centre_on_click && segments != 0) p += (double)size / 2.0 / (double)segments;
    int64_t v = (int64_t)((double)b.minimum + (double)range * p / (double)size);
    if (!b.centre_on_click && v == std::max(b.minimum, b.maximum)) v -= 1;
    // C++ remainder truncates toward zero, so negative values round up toward zero. The result is
    // clamped only to int32 and not to minimum..maximum.
    v -= v % b.step;
    write_value(b, (int32_t)std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    b.clicked = true;
}

// `pos` is tested against the handle_offset that draw_drag_bar stored. A press before the handle
// pages down and one after it pages up; a press on the handle starts a drag and claims priority.
// While dragging, each pixel moves the value by range/travel from the start value: min 0, max 100,
// size 120 and handle 20 give 1 per pixel, so 30 pixels adds 30.
void check_drag_bar(int index, int pos, int size)
{
    button &b = bs[index];
    int32_t v = read_value(b);
    if (CONTROL_mouse_hit(b.mouse_button)) {
        if (pos < b.handle_offset) {
            write_value(b, std::max<int64_t>((int64_t)v - b.page_step, b.minimum));
            b.clicked = true;
        } else if (pos > b.handle_offset + b.handle_size) {
            write_value(b, std::min<int64_t>((int64_t)v + b.page_step, b.maximum));
            b.clicked = true;
        } else {
            b.dragging = true;
            b.drag_start_mouse = pos;
            b.drag_start_value = v;
            priority_button = index;
        }
    }
    if (CONTROL_mouse_down(b.mouse_button)) {
        if (b.dragging) {
            int travel = size - b.handle_size;
            int64_t nv = b.drag_start_value;
            if (travel > 0) {
                nv += (int64_t)((double)((int64_t)b.maximum - b.minimum) / travel * (pos - b.drag_start_mouse));
            }
            // The bounds are put in order so that a reversed range still clamps.
            write_value(b, (int32_t)std::clamp<int64_t>(nv, std::min(b.minimum, b.maximum), std::max(b.minimum, b.maximum)));
            b.clicked = true;
        }
    } else {
        // Release ends the drag and gives up priority, so the hover scan resumes next frame.
        b.dragging = false;
        if (priority_button == index) priority_button = -1;
    }
}

void check_button(int index)
{
    button &b = bs[index];
    // `clicked` is cleared only here, so it stays set until this button is checked again.
    b.clicked = false;
    // Mouse position relative to the button's origin, used by ramps and bars.
    int mx = CONTROL_mouse_x() - b.x, my = CONTROL_mouse_y() - b.y;
    bool hit = CONTROL_mouse_hit(b.mouse_button);
    switch (b.kind) {
    case SIMPGUI_TOGGLE:
        if (hit) {
            // Flips lit and writes it back as 1 or 0.
            b.lit = b.lit != 1 ? 1 : 0;
            write_value(b, b.lit);
            b.clicked = true;
        }
        break;
    case SIMPGUI_RADIO:
    case SIMPGUI_SET:
        if (hit) {
            b.lit = 1;
            write_value(b, b.set_value);
            b.clicked = true;
        }
        break;
    case SIMPGUI_BIT_TOGGLE:
        if (hit) {
            // XOR flips only the mask bits: value 5 with mask 4 becomes 1.
            write_value(b, read_value(b) ^ b.mask);
            b.lit = (read_value(b) & b.mask) != 0;
            b.clicked = true;
        }
        break;
    case SIMPGUI_H_RAMP: check_ramp(b, mx, b.width); break;
    case SIMPGUI_V_RAMP: check_ramp(b, my, b.height); break;
    case SIMPGUI_NUDGE:
        if (hit) {
            // A press steps at once. Holding then repeats after repeat_delay frames, every
            // repeat_rate frames: with delay 10 and rate 3, steps fall at held frames 1, 13, 16,
            // 19 and so on.
            b.held_frames = 1;
            nudge_step(b);
        } else if (CONTROL_mouse_down(b.mouse_button)) {
            b.held_frames++;
            if (b.held_frames > b.repeat_delay && b.repeat_rate > 0 &&
                (b.held_frames - b.repeat_delay) % b.repeat_rate == 0) {
                nudge_step(b);
            }
        }
        break;
    case SIMPGUI_H_DRAG_BAR: check_drag_bar(index, mx, b.width); break;
    case SIMPGUI_V_DRAG_BAR: check_drag_bar(index, my, b.height); break;
    default: break;
    }
}

bool contains_mouse(const button &b)
{
    int mx = CONTROL_mouse_x(), my = CONTROL_mouse_y();
    // The bounds are inclusive, so the hit area is width+1 by height+1 pixels.
    return mx >= b.x && mx <= b.x + b.width && my >= b.y && my <= b.y + b.height;
}

int create_drag_bar(int kind, int group, int id, int32_t *value, int x, int y, int width, int height, int minimum,
                    int maximum, int page_step, int handle_size, int mouse_button)
{
    int index = take_button(kind, group, id, value, x, y, mouse_button);
    if (index < 0) return -1;
    button &b = bs[index];
    b.width = width;
    b.height = height;
    b.minimum = minimum;
    b.maximum = maximum;
    b.page_step = page_step;
    b.handle_size = handle_size;
    // The bound value is pulled into range at creation, so the first handle offset lies inside the
    // bar.
    if (value) *value = std::clamp(*value, std::min(minimum, maximum), std::max(minimum, maximum));
    return index;
}

int create_ramp(int kind, int group, int id, int32_t *value, int x, int y, int width, int height, int minimum,
                int maximum, int step, int mouse_button, bool centre_on_click, bool visible)
{
    int index = take_button(kind, group, id, value, x, y, mouse_button);
    if (index < 0) return -1;
    button &b = bs[index];
    b.width = width;
    b.height = height;
    b.minimum = minimum;
    b.maximum = maximum;
    // A step below 1 becomes 1, because check_ramp and draw_ramp divide by it.
    b.step = step > 0 ? step : 1;
    b.centre_on_click = centre_on_click;
    b.visible = visible;
    return index;
}

// Invisible ramps still take input here but draw nothing. Each of the range/step segments is
// length/segments pixels long, ending 2 pixels short, and is filled while k*step is below
// value-minimum: min 0, max 100, step 10 and value 70 fill segments 0 to 6 and outline 7 to 9. At
// most 4096 segments are drawn.
void draw_ramp(const button &b, bool horizontal)
{
    if (!b.visible) return;
    OUTPUT_filled_rectangle(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1, 0, 0, 0);
    int64_t segments = ((int64_t)b.maximum - b.minimum) / b.step;
    if (segments <= 0) return;
    int length = horizontal ? b.width : b.height;
    int s = (int)(length / segments);
    int64_t filled_below = (int64_t)read_value(b) - b.minimum;
    for (int64_t k = 0; k < segments && k < 4096; k++) {
        int a = (int)(k * s), z = (int)((k + 1) * s - 2);
        int x1, y1, x2, y2;
        if (horizontal) {
            x1 = b.x + a, x2 = b.x + z, y1 = b.y + 1, y2 = b.y + b.height - 2;
        } else {
            y1 = b.y + a, y2 = b.y + z, x1 = b.x + 1, x2 = b.x + b.width - 2;
        }
        if (k * b.step < filled_below) OUTPUT_filled_rectangle(x1, y1, x2, y2, 255, 255, 0);
        else OUTPUT_rectangle(x1, y1, x2, y2, 0, 0, 255);
    }
}

// Besides drawing, this stores handle_offset for the next check_drag_bar: value 50 in 0..100 with
// length 120 and handle 20 gives offset 50.
void draw_drag_bar(button &b, bool horizontal)
{
    OUTPUT_filled_rectangle(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1, 0, 0, 0);
    int length = horizontal ? b.width : b.height;
    int64_t range = (int64_t)b.maximum - b.minimum;
    b.handle_offset = range == 0 ? 0 : (int)((double)((int64_t)read_value(b) - b.minimum) / (double)range *
                                             (double)(length - b.handle_size));
    OUTPUT_rectangle(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1, 0, 0, 255);
    if (horizontal) {
        OUTPUT_filled_rectangle(b.x + b.handle_offset, b.y + 2, b.x + b.handle_offset + b.handle_size,
                                b.y + b.height - 3, 0, 255, 0);
    } else {
        OUTPUT_filled_rectangle(b.x + 2, b.y + b.handle_offset, b.x + b.width - 3,
                                b.y + b.handle_offset + b.handle_size, 0, 255, 0);
    }
}
} // namespace

void SIMPGUI_setup()
{
    for (int i = 0; i < SIMPGUI_MAX_BUTTONS; i++) SIMPGUI_reset_button(i);
    priority_button = -1;
}

void SIMPGUI_reset_button(int index)
{
    if (!valid(index)) return;
    if (priority_button == index) priority_button = -1;
    // Value-initialises the whole record, dropping its kind, binding and drag state.
    bs[index] = button{};
}

int SIMPGUI_next_free_button()
{
    for (int i = 0; i < SIMPGUI_MAX_BUTTONS; i++) {
        // The lowest-numbered free record is always the one taken.
        if (bs[i].status == SIMPGUI_FREE) return i;
    }
    return -1;
}

int SIMPGUI_create_toggle_button(int group, int id, int32_t *value, int x, int y, int bitmap, int frame,
                                 int mouse_button)
{
    button *b = take_image_button(SIMPGUI_TOGGLE, group, id, value, x, y, bitmap, frame, mouse_button);
    if (!b) return -1;
    // Lit from the bound value's starting state; refresh_lit recomputes it on every check.
    b->lit = read_value(*b) > 0;
    return index_of(b);
}

int SIMPGUI_create_radio_set_button(int group, int id, int32_t *value, int x, int y, int bitmap, int frame,
                                    int mouse_button, int set_value)
{
    button *b = take_image_button(SIMPGUI_RADIO, group, id, value, x, y, bitmap, frame, mouse_button);
    if (!b) return -1;
    b->set_value = set_value;
    b->lit = read_value(*b) == set_value;
    return index_of(b);
}

int SIMPGUI_create_set_button(int group, int id, int32_t *value, int x, int y, int bitmap, int frame,
                              int mouse_button, int set_value)
{
    int index = SIMPGUI_create_radio_set_button(group, id, value, x, y, bitmap, frame, mouse_button, set_value);
    // A set button is built as a radio button and only its kind changes; the shown code treats
    // both kinds alike.
    if (index >= 0) bs[index].kind = SIMPGUI_SET;
    return index;
}

int SIMPGUI_create_binary_toggle_button(int group, int id, int32_t *value, int x, int y, int bitmap, int frame,
                                        int mouse_button, int mask)
{
    button *b = take_image_button(SIMPGUI_BIT_TOGGLE, group, id, value, x, y, bitmap, frame, mouse_button);
    if (!b) return -1;
    b->mask = mask;
    // refresh_lit narrows this to the mask bits on the next check.
    b->lit = read_value(*b) != 0 && mask != 0;
    return index_of(b);
}

int SIMPGUI_create_nudge_button(int group, int id, int32_t *value, int x, int y, int bitmap, int frame,
                                int mouse_button, int minimum, int maximum, int amount, bool wrap)
{
    button *b = take_image_button(SIMPGUI_NUDGE, group, id, value, x, y, bitmap, frame, mouse_button);
    if (!b) return -1;
    b->minimum = minimum;
    b->maximum = maximum;
    b->nudge_amount = amount;
    b->wrap = wrap;
    return index_of(b);
}

int SIMPGUI_create_h_ramp_button(int group, int id, int32_t *value, int x, int y, int width, int height, int minimum,
                                 int maximum, int step, int mouse_button, bool centre_on_click, bool visible)
{
    return create_ramp(SIMPGUI_H_RAMP, group, id, value, x, y, width, height, minimum, maximum, step, mouse_button,
                       centre_on_click, visible);
}

int SIMPGUI_create_v_ramp_button(int group, int id, int32_t *value, int x, int y, int width, int height, int minimum,
                                 int maximum, int step, int mouse_button, bool centre_on_click, bool visible)
{
    return create_ramp(SIMPGUI_V_RAMP, group, id, value, x, y, width, height, minimum, maximum, step, mouse_button,
                       centre_on_click, visible);
}

int SIMPGUI_create_h_drag_bar(int group, int id, int32_t *value, int x, int y, int width, int height, int minimum,
                              int maximum, int page_step, int handle_size, int mouse_button)
{
    return create_drag_bar(SIMPGUI_H_DRAG_BAR, group, id, value, x, y, width, height, minimum, maximum, page_step,
                           handle_size, mouse_button);
}

int SIMPGUI_create_v_drag_bar(int group, int id, int32_t *value, int x, int y, int width, int height, int minimum,
                              int maximum, int page_step, int handle_size, int mouse_button)
{
    return create_drag_bar(SIMPGUI_V_DRAG_BAR, group, id, value, x, y, width, height, minimum, maximum, page_step,
                           handle_size, mouse_button);
}

namespace {
// Moves every button of the group in one of the states `from` (any in-use
// state when from is SIMPGUI_FREE) to `to`.
void change_group_status(int group, int32_t from, int32_t to)
{
    for (button &b : bs) {
        // SIMPGUI_FREE as `from` works as a wildcard for every in-use state, so free records are
        // never moved into a state.
        bool matches = from == SIMPGUI_FREE ? b.status != SIMPGUI_FREE : b.status == from;
        if (matches && in_group(b, group)) b.status = to;
    }
}
} // namespace

// Sleep and hide act on any used state, but wake acts only on asleep buttons and unhide only on
// hidden ones, so waking does not reveal a hidden button.
void SIMPGUI_sleep_group(int group) { change_group_status(group, SIMPGUI_FREE, SIMPGUI_ASLEEP); }
void SIMPGUI_wake_group(int group) { change_group_status(group, SIMPGUI_ASLEEP, SIMPGUI_ACTIVE); }
void SIMPGUI_hide_group(int group) { change_group_status(group, SIMPGUI_FREE, SIMPGUI_HIDDEN); }
void SIMPGUI_unhide_group(int group) { change_group_status(group, SIMPGUI_HIDDEN, SIMPGUI_ACTIVE); }

void SIMPGUI_kill_group(int group)
{
    for (int i = 0; i < SIMPGUI_MAX_BUTTONS; i++) {
        // Resetting also drops the drag priority if this record held it.
        if (bs[i].status != SIMPGUI_FREE && in_group(bs[i], group)) SIMPGUI_reset_button(i);
    }
}

void SIMPGUI_set_overlay_group(int group, int frame)
{
    for (button &b : bs) {
        if (b.status != SIMPGUI_FREE && in_group(b, group)) b.overlay_frame = frame;
    }
}

void SIMPGUI_set_h_flip_group(int group, bool steady)
{
    for (button &b : bs) {
        if (b.status != SIMPGUI_FREE && in_group(b, group)) b.steady_overlay = steady;
    }
}

void SIMPGUI_check_all_buttons()
{
    // A dragged bar is checked alone, even off its rectangle. If it has since been slept, hidden
    // or killed, priority is dropped and the hover scan runs instead.
    if (priority_button >= 0 && bs[priority_button].status == SIMPGUI_ACTIVE) {
        // A bar being dragged follows the mouse wherever it goes.
        check_button(priority_button);
    } else {
        priority_button = -1;
        for (int i = 0; i < SIMPGUI_MAX_BUTTONS; i++) {
            if (bs[i].status == SIMPGUI_ACTIVE && contains_mouse(bs[i])) check_button(i);
        }
    }
    // Relighting follows the checks, so buttons sharing a variable show this frame's changes.
    for (button &b : bs) {
        if (b.status != SIMPGUI_FREE) refresh_lit(b);
    }
}

void SIMPGUI_draw_all_buttons(int group, bool exclude)
{
    // This toggles once per call, so drawing several times a frame changes the flash rate.
    flip_flop = !flip_flop;
    for (button &b : bs) {
        // Asleep buttons are drawn but never checked; hidden and free ones are skipped.
        if (b.status != SIMPGUI_ACTIVE && b.status != SIMPGUI_ASLEEP) continue;
        // Group -1 draws everything; otherwise exclude=false draws only that group and
        // exclude=true draws all others.
        if (group != -1 && (b.group == group) == exclude) continue;
        switch (b.kind) {
        case SIMPGUI_H_RAMP: draw_ramp(b, true); break;
        case SIMPGUI_V_RAMP: draw_ramp(b, false); break;
        case SIMPGUI_H_DRAG_BAR: draw_drag_bar(b, true); break;
        case SIMPGUI_V_DRAG_BAR: draw_drag_bar(b, false); break;
        default:
            OUTPUT_draw_masked_sprite(b.bitmap, b.frame, b.x + OUTPUT_get_sprite_pivot_x(b.bitmap, b.frame),
                                      b.y + OUTPUT_get_sprite_pivot_y(b.bitmap, b.frame), 255, 255, 255);
            // The overlay marks buttons that are unlit or asleep. A flashing, non-steady one shows
            // it only on draws where flip_flop is false, so it blinks.
            if ((!b.lit || b.status == SIMPGUI_ASLEEP) && (b.steady_overlay || !b.flashing || !flip_flop)) {
                OUTPUT_draw_masked_sprite(b.bitmap, b.overlay_frame,
                                          b.x + OUTPUT_get_sprite_pivot_x(b.bitmap, b.overlay_frame),
                                          b.y + OUTPUT_get_sprite_pivot_y(b.bitmap, b.overlay_frame), 255, 255, 255);
            }
            break;
        }
    }
}

bool SIMPGUI_get_click_status(int group, int id)
{
    for (const button &b : bs) {
        // A button counts as clicked from the frame it changed until it is next checked, which
        // happens only while it is under the mouse or holds priority.
        if (b.status != SIMPGUI_FREE && b.group == group && b.id == id && b.clicked) return true;
    }
    return false;
}

bool SIMPGUI_does_button_exist(int group, int id)
{
    for (const button &b : bs) {
        if (b.status != SIMPGUI_FREE && b.group == group && b.id == id) return true;
    }
    return false;
}

void SIMPGUI_kill_button(int group, int id)
{
    for (int i = 0; i < SIMPGUI_MAX_BUTTONS; i++) {
        // Every matching record is reset, not just the first.
        if (bs[i].status != SIMPGUI_FREE && bs[i].group == group && bs[i].id == id) SIMPGUI_reset_button(i);
    }
}

bool SIMPGUI_mouse_over_group(int group)
{
    for (const button &b : bs) {
        // Asleep buttons are drawn but do not count here.
        if (b.status == SIMPGUI_ACTIVE && in_group(b, group) && contains_mouse(b)) return true;
    }
    return false;
}
