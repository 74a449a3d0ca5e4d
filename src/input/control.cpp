/*
 * Turns raw device state from the platform layer into per-tick input records and answers the
 * engine's input queries against them. Each tick CONTROL_update_all_input pumps events, then folds
 * keys, joypad buttons, stick directions and mouse buttons into input_records through
 * update_record, and advances frame_counter, which stamps presses. Every query (down, hit,
 * release, repeat, double click, power) reads those records, and a record's lock hides it until
 * the input is let go. Player buttons are control_records naming one device input; player queries
 * go through the recording bays, which can record each answer or replay it instead of asking the
 * device.
 */
#include "input/control.h"

#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "compiler/global_param_list.h"
#include "geometry/math_stuff.h"
#include "input/platform_input.h"
#include "storage/message_sink.h"

// Indexed by key code; entry 0 is not a physical key but the "any key", rebuilt from all the
// others in update_keyboard.
input_record key_store[CONTROL_KEYS];
input_record pad_store[CONTROL_PORTS][CONTROL_PAD_BUTTONS];
// Each axis holds two direction records: direction[0] for movement below the centre, direction[1]
// for movement above it.
stick_axis_record stick_store[CONTROL_PORTS][CONTROL_STICKS][CONTROL_AXES];
// Resting centre and range of every axis, filled by CONTROL_get_default_stick_positions; the dead
// zone is measured from the centre.
axis_default default_axis_value[CONTROL_PORTS][CONTROL_STICKS][CONTROL_AXES];
input_record mouse_button_store[CONTROL_MOUSE_BUTTONS];
control_record controls[CONTROL_PLAYERS][CONTROL_BUTTONS];
// Player-button locks, kept apart from the device records' own locks; cleared in player_query and
// CONTROL_player_button_power once the input stops answering.
bool locked_player_input[CONTROL_PLAYERS][CONTROL_BUTTONS];
// Tick stamp for presses (last_press, previous_press) and the mouse ring index; advanced once per
// CONTROL_update_all_input.
int frame_counter = 0;
// Dead zone half-width around each stick centre, 0 to MAX_DEADZONE via
// CONTROL_set_stick_sensitivity.
int deadzone = 64;
// Mouse speed that counts as 100 power; the setter keeps it at least 1 so CONTROL_mouse_power
// never divides by zero.
int max_mouse_speed = 64;
// Set by the setup functions; every device query returns false or 0 while its flag is false.
bool keyboard_setup_okay = false, mouse_setup_okay = false, joystick_setup_okay = false;

namespace {
constexpr int DEFAULT_DEADZONE = 64;
constexpr int DEFAULT_MOUSE_SPEED = 64;
constexpr int MAX_DEADZONE = 255;
// CONTROL_get_first_keyboard_hit stops at this code, so modifiers and locks are never reported as
// typed keys.
constexpr int HIGHEST_TEXT_KEY = 102; // keys above are modifiers and locks
// Held ticks before text repeats begin and ticks between repeats, used by typed().
constexpr int TEXT_REPEAT_DELAY = 10, TEXT_REPEAT_RATE = 5;
// Name of the word list that maps control words in config lines to player button numbers.
const char *const CONTROL_LIST = "CONTROL_CONSTANTS";

// Mouse axes: this tick's and the previous tick's value and the ring of
// movements averaged for the speed.
struct mouse_axis_record {
    // value is this tick's platform reading and previous the one before; their difference feeds
    // the ring.
    int32_t value, previous;
    // Ring of per-tick movements; only the first sampling_size slots are written and averaged.
    int32_t buffer[CONTROL_MOUSE_SAMPLES];
    // Slots of the ring in use, 1 to CONTROL_MOUSE_SAMPLES; CONTROL_blank_mouse_input sets it to 1
    // so the ring index and the average never divide by zero.
    int32_t sampling_size;
};
mouse_axis_record mouse_axes[CONTROL_MOUSE_AXES];
// Mouse position stored by CONTROL_grab_start; the grab offsets are measured from it.
int grab_start_x = 0, grab_start_y = 0;
// -1 matches no generation the platform reports, so the first joypad update after a reset re-reads
// stick centres.
int seen_port_generation = -1;

// Names used in descriptions and "#PLAYER_INPUT" lines, by key code.
const char *const key_name[CONTROL_KEYS] = {
    "N/A", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u",
    "v", "w", "x", "y", "z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "Keypad Insert", "Keypad End",
    "Keypad Down", "Keypad Page Down", "Keypad Left", "Keypad N/A", "Keypad Right", "Keypad Home", "Keypad Uo",
    "Keypad Page Up", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12", "Escape",
    "\xEF\xBF\xBD", "-", "=", "Backspace", "Tab", "[", "]", "Enter", ";", "'", "\\", "\\", ",", ".", "/", "Space",
    "Insert", "Delete", "Home", "End", "Page Up", "Page", "Cursor Left", "Cursor Right", "Cursor Up", "Cursor Down",
    "Keypad /", "Keypad *", "Keypad -", "Keypad +", "Keypad Delete", "Keypad Enter", "Print Screen", "Pause",
    "ABNT C1", "Yen", "Kana", "Convert", "No Convert", "At", "Circumflex", ";", "Kanji", "Left Shift", "Rigth Shift",
    "Left Control", "Right Control", "Alt", "Alt GR", "Left Windows Key", "Right Windows Key", "Menu", "Scroll Lock",
    "Num Lock", "Caps Lock"};
// Keeps the name table in step with the key codes, so key_name[code] is valid for every valid_key
// code.
static_assert(sizeof key_name / sizeof key_name[0] == CONTROL_KEYS);

// The characters keys type: lower, upper (with Shift) and capitalised.
struct character_tables {
    // Indexed by key code; a 0 entry means the key types no character.
    char lower[128], upper[128], capitalised[128];
};

character_tables make_character_tables()
{
    character_tables t{};
    auto set = [&](int code, char lower, char upper, char capitalised) {
        t.lower[code] = lower;
        t.upper[code] = upper;
        t.capitalised[code] = capitalised;
    };
    // Codes 1 to 26 are the letters; capitalised is upper case without Shift, as for Caps Lock.
    for (int i = 0; i < 26; i++) set(1 + i, (char)('a' + i), (char)('A' + i), (char)('A' + i));
    const char *shifted_digits = ")!\"?$%^&*(";
    // Codes 27 to 36 are the top-row digits, whose Shift characters come from shifted_digits;
    // codes 37 to 46 are keypad digits, which type the digit in every table.
    for (int i = 0; i < 10; i++) set(27 + i, (char)('0' + i), shifted_digits[i], (char)('0' + i));
    for (int i = 0; i < 10; i++) set(37 + i, (char)('0' + i), (char)('0' + i), (char)('0' + i));
    set(60, '`', '?', '`');
    set(61, '-', '_', '-');
    set(62, '=', '+', '=');
    set(65, '[', '{', '[');
    set(66, ']', '}', ']');
    set(68, ';', ':', ';');
    set(69, '\'', '@', '\'');
    set(70, '\\', '|', '\\');
    set(71, '\\', '|', '\\');
    set(72, ',', '<', ',');
    set(73, '.', '>', '.');
    set(74, '/', '?', '/');
    set(75, ' ', ' ', ' ');
    set(86, '/', '/', '/');
    set(87, '*', '*', '*');
    set(88, '-', '-', '-');
    set(89, '+', '+', '+');
    return t;
}
// Built once at start-up; text functions only read it.
const character_tables characters = make_character_tables();

bool valid_key(int key) { return key >= 0 && key < CONTROL_KEYS; }
bool valid_port_button(int port, int button)
{
    return port >= 0 && port < CONTROL_PORTS && button >= 0 && button < CONTROL_PAD_BUTTONS;
}
bool valid_stick(int port, int stick, int axis, int direction)
{
    return port >= 0 && port < CONTROL_PORTS && stick >= 0 && stick < CONTROL_STICKS && axis >= 0 &&
           axis < CONTROL_AXES && direction >= 0 && direction < 2;
}
bool valid_mouse_button(int button) { return button >= 0 && button < CONTROL_MOUSE_BUTTONS; }
bool valid_player_button(int player, int button)
{
    return player >= 0 && player < CONTROL_PLAYERS && button >= 0 && button < CONTROL_BUTTONS;
}

// One tick of an input record from whether the input is down now.
void update_record(input_record &r, bool down, int power)
{
    // Order matters: was_down must take the old down before down is overwritten, or hit() and
    // release() could never see an edge.
    r.was_down = r.down;
    r.down = down ? 1 : 0;
    if (down) {
        // held counts ticks down including this one, so it is 1 on the press tick; the cap stops
        // overflow on a key held for a very long time.
        if (r.held < INT32_MAX) r.held++;
        r.power = power;
        if (!r.was_down) {
            // Only a fresh press shifts the stamps, so double_click compares the two most recent
            // press ticks.
            r.previous_press = r.last_press;
            r.last_press = frame_counter;
        }
    } else {
        r.held = 0;
        r.power = 0;
        // A lock lasts only while the input is held; releasing it unlocks the record for the next
        // press.
        r.locked = false;
    }
}

// Queries shared by keys, joypad buttons, stick directions and mouse buttons.
bool active(const input_record &r) { return r.down && !r.locked; }
bool hit(const input_record &r) { return active(r) && !r.was_down; }
// A locked input reports no release either; the lock is cleared by the same tick's update_record,
// after which the record is no longer was_down.
bool release(const input_record &r) { return !r.down && r.was_down && !r.locked; }

// first_step delays the first repeat past the delay: with delay 10 and rate 5, first_step 0
// repeats at held 10, 15, 20, while first_step 1 skips held 10 and starts at 15. With rate 0 only
// the tick at exactly held == delay + first_step counts, and with first_step 1 that never happens.
bool repeat(const input_record &r, int delay, int rate, bool skip_first, int first_step)
{
    if (!active(r)) return false;
    if (!r.was_down && !skip_first) return true;
    int64_t h = (int64_t)r.held - delay;
    if (h < first_step) return false;
    return rate == 0 ? h == 0 : h % rate == 0;
}
bool repeat(const input_record &r, int delay, int rate, bool skip_first) { return repeat(r, delay, rate, skip_first, 0); }

bool double_click(input_record &r, int window)
{
    // Needs the input down now and the two latest presses less than window ticks apart: presses at
    // ticks 100 and 108 with window 10 give 8 < 10, a double click.
    if (!active(r) || (int64_t)r.last_press - r.previous_press >= window) return false;
    // The pair is used up, so the next press cannot complete another at once.
    r.last_press = 0;
    // After the reset last_press - previous_press equals window, which fails the test, and the
    // next press leaves a gap far larger than window, so two new presses are needed.
    r.previous_press = -window;
    return true;
}

// Locked inputs report no power, matching active() and hit().
int power(const input_record &r) { return r.locked ? 0 : r.power; }

// Typing a key: hit, or held past the delay on the repeat beat.
bool typed(const input_record &r)
{
    // With TEXT_REPEAT_DELAY 10 and TEXT_REPEAT_RATE 5 a held key types on its press tick and
    // again at held 10, 15, 20 and so on.
    return hit(r) || (active(r) && r.held - TEXT_REPEAT_DELAY >= 0 && (r.held - TEXT_REPEAT_DELAY) % TEXT_REPEAT_RATE == 0);
}

void update_keyboard()
{
    bool pressed = false, held = false;
    // Starts at 1 because code 0 is the aggregate any key, not a platform key.
    for (int code = 1; code < CONTROL_KEYS; code++) {
        input_record &r = key_store[code];
        update_record(r, PLATFORM_INPUT_key_state(code), 100);
        if (r.down && !r.was_down) pressed = true;
        if (r.down) held = true;
    }
    input_record &any = key_store[0];
    // A new press of any key counts as a fresh any-key hit even while other keys are still held,
    // so held restarts at 1 and the press stamps shift as in update_record.
    if (pressed) {
        any.down = 1;
        any.was_down = 0;
        any.held = 1;
        any.power = 100;
        any.previous_press = any.last_press;
        any.last_press = frame_counter;
    } else if (held) {
        any.down = any.was_down = 1;
        if (any.held < INT32_MAX) any.held++;
        any.power = 100;
    } else {
        // Press times stay, so that the any key can be double-clicked too.
        any.down = any.was_down = any.held = any.power = 0;
        any.locked = false;
    }
}

// How far beyond the dead zone a stick is, as a percentage of the way from
// the dead zone's edge to the end of its range (both negative for the
// negative direction). A dead zone reaching past the end counts as full power.
int direction_power(int distance, int range)
{
    // Example with centre 0, dead zone 64 and maximum 128: position 96 gives distance 32 over
    // range 64, 50 power. A dead zone of 200 gives range -72 against a positive distance, so the
    // sign test returns 100.
    if (range == 0 || (range < 0) != (distance < 0)) return 100;
    int64_t p = (int64_t)100 * distance / range;
    return p > 100 ? 100 : (int)p;
}

void update_stick_axis(int port, int stick, int axis, bool present)
{
    stick_axis_record &s = stick_store[port][stick][axis];
    const axis_default &d = default_axis_value[port][stick][axis];
    s.previous_position = s.position;
    // An axis the device lacks reads as its centre, so both directions fall inside the dead zone
    // and release.
    s.position = present ? PLATFORM_INPUT_joystick_axis_pos(port, stick, axis) : d.centre;
    int p = s.position, c = d.centre;
    // The dead zone is strict: exactly centre ± deadzone counts as neither direction.
    bool positive = p > c + deadzone, negative = p < c - deadzone;
    update_record(s.direction[1], positive, positive ? direction_power(p - (c + deadzone), d.maximum - (c + deadzone)) : 0);
    update_record(s.direction[0], negative, negative ? direction_power(p - (c - deadzone), d.minimum - (c - deadzone)) : 0);
}

void update_joypads()
{
    PLATFORM_INPUT_poll_joysticks();
    // Ports are renumbered when devices come and go; new sticks need centres.
    if (PLATFORM_INPUT_port_generation() != seen_port_generation) CONTROL_get_default_stick_positions();
    for (int port = 0; port < CONTROL_PORTS; port++) {
        int buttons = PLATFORM_INPUT_joystick_num_buttons(port);
        for (int button = 0; button < CONTROL_PAD_BUTTONS; button++) {
            // Buttons beyond the device's count read as up, so the records of a missing button
            // release instead of keeping stale state.
            bool down = button < buttons && PLATFORM_INPUT_joystick_button_state(port, button) != 0;
            update_record(pad_store[port][button], down, 100);
        }
        int sticks = PLATFORM_INPUT_joystick_num_sticks(port);
        for (int stick = 0; stick < CONTROL_STICKS; stick++) {
            int axes = stick < sticks ? PLATFORM_INPUT_joystick_stick_num_axes(port, stick) : 0;
            for (int axis = 0; axis < CONTROL_AXES; axis++) update_stick_axis(port, stick, axis, axis < axes);
        }
    }
}

void update_mouse()
{
    PLATFORM_INPUT_poll_mouse();
    int mask = PLATFORM_INPUT_mouse_buttons_mask();
    for (int button = 0; button < CONTROL_MOUSE_BUTTONS; button++) {
        update_record(mouse_button_store[button], (mask & (1 << button)) != 0, 100);
    }
    int now[CONTROL_MOUSE_AXES] = {PLATFORM_INPUT_mouse_x(), PLATFORM_INPUT_mouse_y(), PLATFORM_INPUT_mouse_z()};
    for (int axis = 0; axis < CONTROL_MOUSE_AXES; axis++) {
        mouse_axis_record &m = mouse_axes[axis];
        m.previous = m.value;
        m.value = now[axis];
        // The slot is chosen from frame_counter, so the ring is overwritten in tick order;
        // MATH_wrap_sub takes the movement between the two readings.
        m.buffer[(uint32_t)frame_counter % (uint32_t)m.sampling_size] = MATH_wrap_sub(m.value, m.previous);
    }
}

// The record behind a player control, or null when it names nothing.
input_record *control_input(const control_record &c)
{
    switch (c.device) {
    case CONTROL_DEVICE_KEYBOARD: return valid_key(c.key_or_button) ? &key_store[c.key_or_button] : nullptr;
    case CONTROL_DEVICE_JOYPAD:
        return valid_port_button(c.port, c.key_or_button) ? &pad_store[c.port][c.key_or_button] : nullptr;
    case CONTROL_DEVICE_STICK_POSITIVE:
    case CONTROL_DEVICE_STICK_NEGATIVE: {
        int direction = c.device == CONTROL_DEVICE_STICK_POSITIVE ? 1 : 0;
        if (!valid_stick(c.port, c.stick, c.axis, direction)) return nullptr;
        return &stick_store[c.port][c.stick][c.axis].direction[direction];
    }
    case CONTROL_DEVICE_MOUSE:
        return valid_mouse_button(c.key_or_button) ? &mouse_button_store[c.key_or_button] : nullptr;
    default: return nullptr;
    }
}

// The common path of every player-button query (except power): the
// playback answers first; otherwise the bound input, the player button's
// lock, and the recording.
template <typename Query> bool player_query(int player, int button, uint8_t flag, Query query)
{
    // Playback is checked before the device, so a replayed button answers even when its binding is
    // undefined.
    if (!valid_player_button(player, button)) return false;
    CONTROL_recording_bay &bay = rpi[player];
    if (CONTROL_playback_answers(player)) return (bay.flags[button] & flag) != 0;
    input_record *r = control_input(controls[player][button]);
    if (!r || !query(*r)) {
        // A lock on the player button lasts only until a query finds the input not answering; the
        // recording is left untouched for that query.
        locked_player_input[player][button] = false;
        return false;
    }
    if (locked_player_input[player][button]) return false;
    // Only answers that reach the caller are recorded, so a locked button records nothing.
    if (bay.recording) bay.flags[button] |= flag;
    return true;
}

bool same_input(const control_record &a, const control_record &b)
{
    // The device must match first, so a stick's positive and negative directions on the same axis
    // count as different inputs.
    if (a.device != b.device) return false;
    switch (a.device) {
    case CONTROL_DEVICE_KEYBOARD:
    case CONTROL_DEVICE_MOUSE: return a.key_or_button == b.key_or_button;
    case CONTROL_DEVICE_JOYPAD: return a.port == b.port && a.key_or_button == b.key_or_button;
    case CONTROL_DEVICE_STICK_POSITIVE:
    case CONTROL_DEVICE_STICK_NEGATIVE: return a.port == b.port && a.stick == b.stick && a.axis == b.axis;
    default: return false;
    }
}

// Only other buttons with duplicate_check set are compared; a button with it off may share an
// input with any button.
bool taken_by_another_button(int player, int button, const control_record &candidate)
{
    for (int other = 0; other < CONTROL_BUTTONS; other++) {
        if (other == button || !controls[player][other].duplicate_check) continue;
        if (same_input(controls[player][other], candidate)) return true;
    }
    return false;
}

void describe(char *description, int size, const char *format, ...) __attribute__((format(printf, 3, 4)));
void describe(char *description, int size, const char *format, ...)
{
    // vsnprintf truncates to size, so a short buffer holds the start of the description, always
    // terminated.
    if (!description || size <= 0) return;
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(description, (size_t)size, format, arguments);
    va_end(arguments);
}

// The key whose name matches (without regard to case); the lowest code wins.
int key_by_name(const char *name)
{
    for (int code = 0; code < CONTROL_KEYS; code++) {
        if (strcasecmp(key_name[code], name) == 0) return code;
    }
    return -1;
}

// The contents of the parenthesised groups of text, in order.
int parenthesised_groups(const char *text, std::string *groups, int most)
{
    int count = 0;
    const char *p = text;
    while (count < most) {
        const char *open = strchr(p, '(');
        if (!open) break;
        const char *close = strchr(open + 1, ')');
        if (!close) break;
        std::string group(open + 1, (size_t)(close - open - 1));
        size_t first = group.find_first_not_of(' '), last = group.find_last_not_of(' ');
        groups[count++] = first == std::string::npos ? "" : group.substr(first, last - first + 1);
        p = close + 1;
    }
    return count;
}

// The word of the control list whose value is the button, or "".
std::string control_word(int button)
{
    // The first word of the list whose value is the button wins.
    int size = GPL_list_size(CONTROL_LIST);
    for (int i = 0; i < size; i++) {
        const char *word = GPL_get_entry_name(CONTROL_LIST, i);
        if (GPL_find_word_value(CONTROL_LIST, word) == button) return word;
    }
    return "";
}
} // namespace

// Set-up.

void CONTROL_setup_keyboard()
{
    // Blanked before installing so queries start from released records whether or not the keyboard
    // installs.
    CONTROL_blank_keyboard_input();
    // A keyboard that cannot start is simply unavailable.
    keyboard_setup_okay = PLATFORM_INPUT_install_keyboard() == 0;
}

void CONTROL_setup_mouse()
{
    CONTROL_blank_mouse_input();
    mouse_setup_okay = PLATFORM_INPUT_install_mouse() == 0;
}

void CONTROL_setup_joypad()
{
    if (PLATFORM_INPUT_install_joystick() != 0) {
        OUTPUT_message("Error initialising joystick\n");
        joystick_setup_okay = false;
        return;
    }
    joystick_setup_okay = true;
    // Centres are read before the records are blanked, so the first update measures the dead zone
    // from the resting positions.
    CONTROL_get_default_stick_positions();
    CONTROL_blank_joypad_input();
}

void CONTROL_get_default_stick_positions()
{
    seen_port_generation = PLATFORM_INPUT_port_generation();
    for (int port = 0; port < CONTROL_PORTS; port++) {
        for (int stick = 0; stick < CONTROL_STICKS; stick++) {
            bool is_signed = PLATFORM_INPUT_joystick_stick_is_signed(port, stick);
            for (int axis = 0; axis < CONTROL_AXES; axis++) {
                int p = PLATFORM_INPUT_joystick_axis_pos(port, stick, axis);
                // The multiple of 128 nearest the resting position; on a tie the one nearer 0.
                int below = (p >= 0 ? p / 128 : -((-p + 127) / 128)) * 128;
                int above = below + 128;
                int centre;
                if (p - below < above - p) centre = below;
                else if (p - below > above - p) centre = above;
                else centre = std::abs(below) <= std::abs(above) ? below : above;
                axis_default &d = default_axis_value[port][stick][axis];
                d.centre = centre;
                // Signed sticks run -128 to 128 and unsigned ones 0 to 255; direction_power
                // measures from the dead zone's edge to these ends.
                d.maximum = is_signed ? 128 : 255;
                d.minimum = is_signed ? -128 : 0;
            }
        }
    }
}

void CONTROL_blank_keyboard_input() { memset(key_store, 0, sizeof key_store); }

void CONTROL_blank_joypad_input()
{
    memset(pad_store, 0, sizeof pad_store);
    memset(stick_store, 0, sizeof stick_store);
}

void CONTROL_blank_mouse_input()
{
    memset(mouse_button_store, 0, sizeof mouse_button_store);
    memset(mouse_axes, 0, sizeof mouse_axes);
    for (mouse_axis_record &m : mouse_axes) m.sampling_size = 1;
    grab_start_x = grab_start_y = 0;
}

void CONTROL_blank_player_input()
{
    for (auto &player : controls) {
        // Every binding becomes undefined with duplicate checking off and all indices -1.
        for (control_record &c : player) c = {CONTROL_DEVICE_UNDEFINED, -1, -1, -1, -1, false};
    }
    memset(locked_player_input, 0, sizeof locked_player_input);
}

void CONTROL_setup_everything()
{
    // The tuning values are reset before the devices install, so a fresh setup forgets earlier
    // sensitivity settings.
    frame_counter = 0;
    deadzone = DEFAULT_DEADZONE;
    max_mouse_speed = DEFAULT_MOUSE_SPEED;
    CONTROL_setup_keyboard();
    CONTROL_setup_mouse();
    CONTROL_setup_joypad();
    CONTROL_blank_player_input();
    CONTROL_setup_recording_bays();
}

void CONTROL_update_all_input()
{
    // Events are pumped before any device is read so this tick's readings are current.
    PLATFORM_INPUT_pump_events();
    if (keyboard_setup_okay) update_keyboard();
    if (joystick_setup_okay) update_joypads();
    if (mouse_setup_okay) update_mouse();
    CONTROL_manage_recording();
    // Advanced last, so every press stamped during this update carries the same tick.
    frame_counter = MATH_wrap_add(frame_counter, 1); // wraps after a year and more of ticks
}

void CONTROL_update_sequences() {}
void CONTROL_constrain_mouse(int, int, int, int) {}
void CONTROL_get_input(int *x, int *y)
{
    if (x) *x = 0;
    if (y) *y = 0;
}

// Keys.

bool CONTROL_key_down(int key) { return valid_key(key) && keyboard_setup_okay && active(key_store[key]); }
bool CONTROL_key_hit(int key) { return valid_key(key) && keyboard_setup_okay && hit(key_store[key]); }
bool CONTROL_key_release(int key) { return valid_key(key) && keyboard_setup_okay && release(key_store[key]); }
bool CONTROL_key_repeat(int key, int delay, int rate, bool skip_first)
{
    return valid_key(key) && keyboard_setup_okay && repeat(key_store[key], delay, rate, skip_first);
}
bool CONTROL_key_double_click(int key, int window)
{
    return valid_key(key) && keyboard_setup_okay && double_click(key_store[key], window);
}
float CONTROL_key_power(int key) { return valid_key(key) && keyboard_setup_okay ? (float)power(key_store[key]) : 0.0f; }
void CONTROL_lock_key(int key)
{
    if (valid_key(key)) key_store[key].locked = true;
}

// Joypad buttons.

bool CONTROL_joy_down(int port, int button)
{
    return valid_port_button(port, button) && joystick_setup_okay && active(pad_store[port][button]);
}
bool CONTROL_joy_hit(int port, int button)
{
    return valid_port_button(port, button) && joystick_setup_okay && hit(pad_store[port][button]);
}
bool CONTROL_joy_release(int port, int button)
{
    return valid_port_button(port, button) && joystick_setup_okay && release(pad_store[port][button]);
}
bool CONTROL_joy_repeat(int port, int button, int delay, int rate, bool skip_first)
{
    return valid_port_button(port, button) && joystick_setup_okay &&
           repeat(pad_store[port][button], delay, rate, skip_first);
}
bool CONTROL_joy_double_click(int port, int button, int window)
{
    return valid_port_button(port, button) && joystick_setup_okay && double_click(pad_store[port][button], window);
}
int CONTROL_joy_power(int port, int button)
{
    return valid_port_button(port, button) && joystick_setup_okay ? power(pad_store[port][button]) : 0;
}

// Stick directions.

bool CONTROL_stick_down(int port, int stick, int axis, int direction)
{
    return valid_stick(port, stick, axis, direction) && joystick_setup_okay &&
           active(stick_store[port][stick][axis].direction[direction]);
}
bool CONTROL_stick_hit(int port, int stick, int axis, int direction)
{
    return valid_stick(port, stick, axis, direction) && joystick_setup_okay &&
           hit(stick_store[port][stick][axis].direction[direction]);
}
bool CONTROL_stick_release(int port, int stick, int axis, int direction)
{
    return valid_stick(port, stick, axis, direction) && joystick_setup_okay &&
           release(stick_store[port][stick][axis].direction[direction]);
}
bool CONTROL_stick_repeat(int port, int stick, int axis, int direction, int delay, int rate, bool skip_first)
{
    return valid_stick(port, stick, axis, direction) && joystick_setup_okay &&
           repeat(stick_store[port][stick][axis].direction[direction], delay, rate, skip_first);
}
bool CONTROL_stick_double_click(int port, int stick, int axis, int direction, int window)
{
    return valid_stick(port, stick, axis, direction) && joystick_setup_okay &&
           double_click(stick_store[port][stick][axis].direction[direction], window);
}
int CONTROL_stick_power(int port, int stick, int axis, int direction)
{
    if (!valid_stick(port, stick, axis, direction) || !joystick_setup_okay) return 0;
    return power(stick_store[port][stick][axis].direction[direction]);
}

// Mouse.

bool CONTROL_mouse_down(int button)
{
    return valid_mouse_button(button) && mouse_setup_okay && active(mouse_button_store[button]);
}
bool CONTROL_mouse_hit(int button) { return valid_mouse_button(button) && mouse_setup_okay && hit(mouse_button_store[button]); }
bool CONTROL_mouse_release(int button)
{
    return valid_mouse_button(button) && mouse_setup_okay && release(mouse_button_store[button]);
}
bool CONTROL_mouse_repeat(int button, int delay, int rate, bool skip_first)
{
    // A held mouse button repeats from one tick after the delay.
    return valid_mouse_button(button) && mouse_setup_okay && repeat(mouse_button_store[button], delay, rate, skip_first, 1);
}
bool CONTROL_mouse_double_click(int button, int window)
{
    return valid_mouse_button(button) && mouse_setup_okay && double_click(mouse_button_store[button], window);
}
int CONTROL_mouse_x() { return mouse_axes[0].value; }
int CONTROL_mouse_y() { return mouse_axes[1].value; }
int CONTROL_mouse_z() { return mouse_axes[2].value; }

int CONTROL_mouse_speed(int axis)
{
    if (axis < 0 || axis >= CONTROL_MOUSE_AXES) return 0;
    const mouse_axis_record &m = mouse_axes[axis];
    int64_t sum = 0;
    // Averages the whole active ring: sampling 4 with movements 8, 4, 0 and 4 gives a speed of 4.
    for (int i = 0; i < m.sampling_size; i++) sum += m.buffer[i];
    return (int)(sum / m.sampling_size);
}

int CONTROL_mouse_power(int axis)
{
    // Speed 32 with sensitivity 64 gives 50; the result keeps its sign and is clamped to
    // -100..100.
    int64_t p = (int64_t)CONTROL_mouse_speed(axis) * 100 / max_mouse_speed;
    return (int)(p > 100 ? 100 : (p < -100 ? -100 : p));
}

void CONTROL_position_mouse(int x, int y) { PLATFORM_INPUT_warp_mouse(x, y); }

void CONTROL_lock_mouse_button(int button)
{
    if (valid_mouse_button(button)) mouse_button_store[button].locked = true;
}

bool CONTROL_grab_start(int button)
{
    // Only the press tick starts a grab, so holding the button does not keep moving the start
    // point.
    if (!CONTROL_mouse_hit(button)) return false;
    grab_start_x = mouse_axes[0].value;
    grab_start_y = mouse_axes[1].value;
    return true;
}
// Positive when the mouse has moved left of (or, for y, above) the grab start.
int CONTROL_grab_offset_x() { return grab_start_x - mouse_axes[0].value; }
int CONTROL_grab_offset_y() { return grab_start_y - mouse_axes[1].value; }

bool CONTROL_is_keyboard_available() { return keyboard_setup_okay; }
bool CONTROL_is_joystick_available() { return joystick_setup_okay; }
bool CONTROL_is_mouse_available() { return mouse_setup_okay; }

// Sensitivity.

void CONTROL_set_stick_sensitivity(int n) { deadzone = n < 0 ? 0 : (n > MAX_DEADZONE ? MAX_DEADZONE : n); }
int CONTROL_get_stick_sensitivity() { return deadzone; }
void CONTROL_set_mouse_sensitivity(int n) { max_mouse_speed = n < 1 ? 1 : n; }
int CONTROL_get_mouse_sensitivity() { return max_mouse_speed; }
// A change of size keeps the old samples in the slots it still uses, so the average settles over
// the following ticks.
void CONTROL_set_mouse_smoothing(int axis, int samples)
{
    if (axis < 0 || axis >= CONTROL_MOUSE_AXES) return;
    if (samples < 1) samples = 1;
    if (samples > CONTROL_MOUSE_SAMPLES) samples = CONTROL_MOUSE_SAMPLES;
    mouse_axes[axis].sampling_size = samples;
}

// Text.

int CONTROL_get_first_keyboard_hit()
{
    // Keys are tried in code order and the lowest code hit this tick wins.
    for (int key = 1; key <= HIGHEST_TEXT_KEY; key++) {
        if (CONTROL_key_hit(key)) return key;
    }
    return -1;
}

int CONTROL_get_ascii_for_scancode(int key, bool caps)
{
    if (key < 0 || key >= CONTROL_KEYS) return -1;
    char c;
    // Shift takes precedence over caps; either Shift key counts here.
    if (CONTROL_key_down(CONTROL_KEY_LEFT_SHIFT) || CONTROL_key_down(CONTROL_KEY_RIGHT_SHIFT)) c = characters.upper[key];
    else c = caps ? characters.capitalised[key] : characters.lower[key];
    return c ? (int)(unsigned char)c : -1;
}

int CONTROL_get_word(char *text, int mode, int max_length, bool caps, bool no_spaces)
{
    // Mode 2 edits the text; mode 4 clears it; modes 1 and 3 leave it as is. The result is 1 when
    // editing finished this tick and 2 while it goes on.
    switch (mode) {
    case 1: return 0;
    case 3: return 2;
    case 4:
        if (text) text[0] = '\0';
        return 2;
    case 2: break;
    default: return 0;
    }
    // text must hold a terminated string with room for max_length characters and the terminator.
    if (!text) return 2;
    size_t length = strlen(text);
    bool shift = CONTROL_key_down(CONTROL_KEY_LEFT_SHIFT);
    // Every key typed this tick is appended in code order until max_length characters are reached.
    for (int key = 1; key < CONTROL_KEYS && (int)length < max_length; key++) {
        if (!typed(key_store[key])) continue;
        char c = shift ? characters.upper[key] : (caps ? characters.capitalised[key] : characters.lower[key]);
        if (c == 0 || (c == ' ' && no_spaces)) continue;
        text[length++] = c;
        text[length] = '\0';
    }
    // At most one character is removed a tick, even when both delete keys are typed.
    if ((typed(key_store[CONTROL_KEY_BACKSPACE]) || typed(key_store[CONTROL_KEY_PAD_DELETE])) && length > 0) {
        text[--length] = '\0';
    }
    if (typed(key_store[CONTROL_KEY_DELETE])) text[0] = '\0';
    // Enter or Escape ends the word on their hit tick; keypad Enter ends it on its press tick
    // unless locked.
    if (hit(key_store[CONTROL_KEY_ENTER]) || hit(key_store[CONTROL_KEY_ESCAPE])) return 1;
    const input_record &pad_enter = key_store[CONTROL_KEY_PAD_ENTER];
    if (pad_enter.down && !pad_enter.was_down) return pad_enter.locked ? 2 : 1;
    return 2;
}

int CONTROL_get_scancode_for_ascii(int) { return 0; }

const char *CONTROL_key_name(int key) { return valid_key(key) ? key_name[key] : ""; }

// Player buttons.

bool CONTROL_player_button_hit(int player, int button)
{
    return player_query(player, button, CONTROL_RECORDED_HIT, [](input_record &r) { return hit(r); });
}

bool CONTROL_player_button_down(int player, int button)
{
    return player_query(player, button, CONTROL_RECORDED_DOWN, [](input_record &r) { return active(r); });
}

bool CONTROL_player_button_release(int player, int button)
{
    return player_query(player, button, CONTROL_RECORDED_RELEASE, [](input_record &r) { return release(r); });
}

bool CONTROL_player_button_repeat(int player, int button, int delay, int rate, bool skip_first)
{
    // A mouse binding repeats one rate step after the delay, as CONTROL_mouse_repeat does.
    bool mouse = valid_player_button(player, button) && controls[player][button].device == CONTROL_DEVICE_MOUSE;
    return player_query(player, button, CONTROL_RECORDED_REPEAT, [&](input_record &r) {
        return repeat(r, delay, rate, skip_first, mouse ? 1 : 0);
    });
}

bool CONTROL_player_button_double_click(int player, int button, int window)
{
    return player_query(player, button, CONTROL_RECORDED_DOUBLE_CLICK,
                        [&](input_record &r) { return double_click(r, window); });
}

int CONTROL_player_button_power(int player, int button)
{
    if (!valid_player_button(player, button)) return 0;
    CONTROL_recording_bay &bay = rpi[player];
    // Playback answers with the recorded power, without consulting the device or the player lock.
    if (CONTROL_playback_answers(player)) return bay.powers[button];
    const control_record &c = controls[player][button];
    int value = 0;
    // A mouse binding reports the signed power of the mouse axis numbered by key_or_button, -100
    // to 100, rather than a button's power.
    if (c.device == CONTROL_DEVICE_MOUSE) {
        value = CONTROL_mouse_power(c.key_or_button);
    } else if (const input_record *r = control_input(c)) {
        value = power(*r);
    }
    // A zero reading clears the player lock; while locked, any non-zero reading is reported as 0.
    if (value == 0) locked_player_input[player][button] = false;
    else if (locked_player_input[player][button]) value = 0;
    // The recorded power is clamped to -100..100 so it fits the bay's 8-bit slot.
    if (bay.recording) bay.powers[button] = (int8_t)(value > 100 ? 100 : (value < -100 ? -100 : value));
    return value;
}

void CONTROL_lock_player_button(int player, int button)
{
    if (valid_player_button(player, button)) locked_player_input[player][button] = true;
}

bool CONTROL_is_player_button_undefined(int player, int button)
{
    return valid_player_button(player, button) && controls[player][button].device == CONTROL_DEVICE_UNDEFINED;
}

bool CONTROL_check_any_joypad_control_hit(int player)
{
    if (player < 0 || player >= CONTROL_PLAYERS) return false;
    bool any = false;
    // The loop asks every joypad or stick button instead of stopping at the first hit.
    for (int button = 0; button < CONTROL_BUTTONS; button++) {
        int device = controls[player][button].device;
        if (device != CONTROL_DEVICE_JOYPAD && device != CONTROL_DEVICE_STICK_POSITIVE &&
            device != CONTROL_DEVICE_STICK_NEGATIVE) {
            continue;
        }
        // Every such button is asked, so that a recording holds each hit.
        if (CONTROL_player_button_hit(player, button)) any = true;
    }
    return any;
}

void CONTROL_define_control_keyboard(int player, int button, int key)
{
    if (!valid_player_button(player, button) || !valid_key(key)) return;
    // The binding's duplicate_check setting survives the rebinding.
    controls[player][button] = {CONTROL_DEVICE_KEYBOARD, key, -1, -1, -1, controls[player][button].duplicate_check};
}

void CONTROL_set_dupe_check_value(int player, int button, bool on)
{
    if (valid_player_button(player, button)) controls[player][button].duplicate_check = on;
}

bool CONTROL_get_keypress(int player, int button, char *description, int size, bool avoid_duplicates)
{
    if (!valid_player_button(player, button)) return false;
    control_record &target = controls[player][button];
    bool taken = false;
    // Each candidate that passes the duplicate test overwrites the binding, so the last input
    // found this call wins and its description is the one left.
    auto offer = [&](const control_record &candidate) {
        if (avoid_duplicates && taken_by_another_button(player, button, candidate)) return false;
        // Only the input fields are copied, so the target keeps its own duplicate_check.
        target.device = candidate.device;
        target.key_or_button = candidate.key_or_button;
        target.port = candidate.port;
        target.stick = candidate.stick;
        target.axis = candidate.axis;
        taken = true;
        return true;
    };
    for (int key = 1; key < CONTROL_KEYS; key++) {
        if (!CONTROL_key_hit(key)) continue;
        if (offer({CONTROL_DEVICE_KEYBOARD, key, -1, -1, -1, false})) {
            describe(description, size, "Keyboard button %s", key_name[key]);
        }
    }
    for (int port = 0; port < CONTROL_PORTS; port++) {
        for (int pad_button = 0; pad_button < CONTROL_PAD_BUTTONS; pad_button++) {
            if (!CONTROL_joy_hit(port, pad_button)) continue;
            if (offer({CONTROL_DEVICE_JOYPAD, pad_button, port, -1, -1, false})) {
                describe(description, size, "Joypad on port %d, button %d", port, pad_button);
            }
        }
    }
    // Sticks are offered by position, not by a hit, so a stick held beyond the dead zone is
    // offered on every call; mouse buttons are never offered.
    if (joystick_setup_okay) {
        for (int port = 0; port < CONTROL_PORTS; port++) {
            for (int stick = 0; stick < CONTROL_STICKS; stick++) {
                for (int axis = 0; axis < CONTROL_AXES; axis++) {
                    int p = stick_store[port][stick][axis].position;
                    int c = default_axis_value[port][stick][axis].centre;
                    if (p > c + deadzone) {
                        if (offer({CONTROL_DEVICE_STICK_POSITIVE, -1, port, stick, axis, false})) {
                            describe(description, size,
                                     "Joypad on port %d, stick %d and axis %d set to +ve. Value = %d. Default = %d.",
                                     port, stick, axis, p, c);
                        }
                    } else if (p < c - deadzone) {
                        if (offer({CONTROL_DEVICE_STICK_NEGATIVE, -1, port, stick, axis, false})) {
                            describe(description, size,
                                     "Joypad on port %d, stick %d and axis %d set to -ve. Value = %d. Default = %d.",
                                     port, stick, axis, p, c);
                        }
                    }
                }
            }
        }
    }
    return taken;
}

int CONTROL_read_back_player_control_device(int player, int button)
{
    // Invalid indices read back as 0.
    return valid_player_button(player, button) ? controls[player][button].device : 0;
}
int CONTROL_read_back_player_control_port(int player, int button)
{
    return valid_player_button(player, button) ? controls[player][button].port : 0;
}
int CONTROL_read_back_player_control_button(int player, int button)
{
    return valid_player_button(player, button) ? controls[player][button].key_or_button : 0;
}
int CONTROL_read_back_player_control_stick(int player, int button)
{
    return valid_player_button(player, button) ? controls[player][button].stick : 0;
}
int CONTROL_read_back_player_control_axis(int player, int button)
{
    return valid_player_button(player, button) ? controls[player][button].axis : 0;
}

// Example: "2 <word> = (JOYPAD)(0)(3)" binds player index 1's button for that word to port 0,
// button 3. Player numbers are 1-based here; anything unparsable leaves the binding as it was.
void CONTROL_define_control_from_config(const char *text)
{
    if (!text) return;
    // "<player> <control word> = (<device>)(<argument>)..."
    char *after_number = nullptr;
    long player = strtol(text, &after_number, 10);
    if (after_number == text || player < 1 || player > CONTROL_PLAYERS) return;
    const char *equals = strstr(after_number, " = ");
    if (!equals) return;
    std::string word(after_number, (size_t)(equals - after_number));
    size_t first = word.find_first_not_of(' ');
    size_t last = word.find_last_not_of(' ');
    if (first == std::string::npos) return;
    // Spaces around the control word are trimmed before the lookup.
    word = word.substr(first, last - first + 1);
    int button = GPL_find_word_value(CONTROL_LIST, word.c_str());
    if (button < 0 || button >= CONTROL_BUTTONS) return;

    std::string groups[4];
    int count = parenthesised_groups(equals + 3, groups, 4);
    if (count < 1) return;
    const std::string &device = groups[0];
    // The binding's duplicate_check carries over to the new binding.
    control_record c = {CONTROL_DEVICE_UNDEFINED, -1, -1, -1, -1, controls[player - 1][button].duplicate_check};
    if (device == "KEYBOARD" && count >= 2) {
        int key = key_by_name(groups[1].c_str());
        if (key < 0) return;
        c.device = CONTROL_DEVICE_KEYBOARD;
        c.key_or_button = key;
    } else if (device == "JOYPAD" && count >= 3) {
        c.device = CONTROL_DEVICE_JOYPAD;
        // Port and button numbers are stored as given; control_input checks their range whenever
        // the binding is used.
        c.port = atoi(groups[1].c_str());
        c.key_or_button = atoi(groups[2].c_str());
    } else if ((device == "JOYSTICK_AXIS_POSITIVE" || device == "JOYSTICK_AXIS_NEGATIVE") && count >= 4) {
        c.device = device == "JOYSTICK_AXIS_POSITIVE" ? CONTROL_DEVICE_STICK_POSITIVE : CONTROL_DEVICE_STICK_NEGATIVE;
        c.port = atoi(groups[1].c_str());
        c.stick = atoi(groups[2].c_str());
        c.axis = atoi(groups[3].c_str());
    } else {
        // Unknown device words, missing groups and mouse bindings leave the binding unchanged.
        return;
    }
    controls[player - 1][button] = c;
}

std::string CONTROL_get_control_description(int player, int button)
{
    if (!valid_player_button(player, button)) return "";
    const control_record &c = controls[player][button];
    char line[256];
    // Players are written 1-based, matching CONTROL_define_control_from_config.
    int n = snprintf(line, sizeof line, "#PLAYER_INPUT %i %s = ", player + 1, control_word(button).c_str());
    if (n < 0) return "";
    // On truncation `used` stops at the terminator, so the device text gets a room of 1 and writes
    // nothing.
    size_t used = (size_t)n < sizeof line ? (size_t)n : sizeof line - 1;
    char *rest = line + used;
    size_t room = sizeof line - used;
    // An undefined binding leaves only the prefix.
    switch (c.device) {
    case CONTROL_DEVICE_KEYBOARD: snprintf(rest, room, "(KEYBOARD)(%s)", CONTROL_key_name(c.key_or_button)); break;
    case CONTROL_DEVICE_JOYPAD: snprintf(rest, room, "(JOYPAD)(%i)(%i)", c.port, c.key_or_button); break;
    case CONTROL_DEVICE_STICK_POSITIVE:
        snprintf(rest, room, "(JOYSTICK_AXIS_POSITIVE)(%i)(%i)(%i)", c.port, c.stick, c.axis);
        break;
    case CONTROL_DEVICE_STICK_NEGATIVE:
        snprintf(rest, room, "(JOYSTICK_AXIS_NEGATIVE)(%i)(%i)(%i)", c.port, c.stick, c.axis);
        break;
    default: break;
    }
    // The whole line, key names included, is upper-cased; key_by_name matches without regard to
    // case, so the line reads back.
    for (char *p = line; *p; p++) *p = (char)toupper((unsigned char)*p);
    return line;
}
