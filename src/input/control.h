#pragma once
// Controls and player buttons over the platform input layer. Every key,
// joypad button, stick direction and mouse button has an input record,
// updated once per tick; the queries (down, hit, release, repeat, double
// click, power) read those records. On top, up to 8 players have 32 logical
// buttons each, bound to one input apiece by "#PLAYER_INPUT" lines in
// config.txt or by redefinition; player-button answers are what the demo
// recorder records and plays back.
#include <cstdint>
#include <string>

#include "input/recording.h"

constexpr int CONTROL_KEYS = 115; // 0 = any key, 1..114 the key codes
constexpr int CONTROL_PORTS = 8;
constexpr int CONTROL_PAD_BUTTONS = 32;
constexpr int CONTROL_STICKS = 4;
constexpr int CONTROL_AXES = 4;
constexpr int CONTROL_MOUSE_BUTTONS = 3;
constexpr int CONTROL_MOUSE_AXES = 3; // x, y and the wheel
constexpr int CONTROL_MOUSE_SAMPLES = 60;

// Key codes the control layer itself names.
enum : int {
    CONTROL_KEY_ESCAPE = 59,
    CONTROL_KEY_BACKSPACE = 63,
    CONTROL_KEY_ENTER = 67,
    CONTROL_KEY_SPACE = 75,
    CONTROL_KEY_DELETE = 77,
    CONTROL_KEY_PAD_DELETE = 90,
    CONTROL_KEY_PAD_ENTER = 91,
    CONTROL_KEY_LEFT_SHIFT = 103,
    CONTROL_KEY_RIGHT_SHIFT = 104,
};

// Devices of a player control.
enum : int {
    CONTROL_DEVICE_UNDEFINED = -1,
    CONTROL_DEVICE_KEYBOARD = 0,
    CONTROL_DEVICE_JOYPAD = 1,
    CONTROL_DEVICE_STICK_POSITIVE = 2,
    CONTROL_DEVICE_STICK_NEGATIVE = 3,
    CONTROL_DEVICE_MOUSE = 4,
};

struct input_record {
    int32_t down;           // 1 while the input is active this tick
    int32_t was_down;       // down in the previous tick
    int32_t power;          // 0..100
    int32_t last_press;     // frame counter at the latest press
    int32_t previous_press; // frame counter at the press before
    int32_t held;           // consecutive ticks down (1 in the tick of the press)
    bool locked;            // answers as inactive until the input is up
};

struct control_record {
    int32_t device;        // CONTROL_DEVICE_*
    int32_t key_or_button; // key code, pad button or mouse button (mouse axis for power)
    int32_t port;
    int32_t stick;
    int32_t axis;
    bool duplicate_check;
};

struct axis_default {
    int32_t centre, maximum, minimum;
};

// Stick directions: 0 negative, 1 positive.
struct stick_axis_record {
    input_record direction[2];
    int32_t position;          // raw position this tick
    int32_t previous_position; // and in the previous tick
};

extern input_record key_store[CONTROL_KEYS];
extern input_record pad_store[CONTROL_PORTS][CONTROL_PAD_BUTTONS];
extern stick_axis_record stick_store[CONTROL_PORTS][CONTROL_STICKS][CONTROL_AXES];
extern axis_default default_axis_value[CONTROL_PORTS][CONTROL_STICKS][CONTROL_AXES];
extern input_record mouse_button_store[CONTROL_MOUSE_BUTTONS];
extern control_record controls[CONTROL_PLAYERS][CONTROL_BUTTONS];
extern bool locked_player_input[CONTROL_PLAYERS][CONTROL_BUTTONS];
// Incremented once per CONTROL_update_all_input; press times are read from it.
extern int frame_counter;
// Stick sensitivity: how far from its centre a stick must move to count (initially 64).
extern int deadzone;
// Mouse sensitivity: the mouse speed that counts as power 100 (initially 64).
extern int max_mouse_speed;
extern bool keyboard_setup_okay, mouse_setup_okay, joystick_setup_okay;

// Frame update.
void CONTROL_setup_everything();
void CONTROL_update_all_input();
void CONTROL_setup_keyboard();
void CONTROL_setup_mouse();
void CONTROL_setup_joypad();
// Centres and ranges of every stick axis from the positions read now.
void CONTROL_get_default_stick_positions();
void CONTROL_blank_keyboard_input();
void CONTROL_blank_joypad_input();
void CONTROL_blank_mouse_input();
// Every player control undefined, no duplicate checks, no locks.
void CONTROL_blank_player_input();
// Hooks without effect.
void CONTROL_update_sequences();
void CONTROL_constrain_mouse(int x1, int y1, int x2, int y2);
void CONTROL_get_input(int *x, int *y);

// Keys (0 = any key). Every query answers false or 0 for an index out of
// range, a missing device or a locked input.
bool CONTROL_key_down(int key);
bool CONTROL_key_hit(int key);
bool CONTROL_key_release(int key);
bool CONTROL_key_repeat(int key, int delay, int rate, bool skip_first);
bool CONTROL_key_double_click(int key, int window);
float CONTROL_key_power(int key);
void CONTROL_lock_key(int key);

// Joypad buttons.
bool CONTROL_joy_down(int port, int button);
bool CONTROL_joy_hit(int port, int button);
bool CONTROL_joy_release(int port, int button);
bool CONTROL_joy_repeat(int port, int button, int delay, int rate, bool skip_first);
bool CONTROL_joy_double_click(int port, int button, int window);
int CONTROL_joy_power(int port, int button);

// Stick directions (direction 0 negative, 1 positive).
bool CONTROL_stick_down(int port, int stick, int axis, int direction);
bool CONTROL_stick_hit(int port, int stick, int axis, int direction);
bool CONTROL_stick_release(int port, int stick, int axis, int direction);
bool CONTROL_stick_repeat(int port, int stick, int axis, int direction, int delay, int rate, bool skip_first);
bool CONTROL_stick_double_click(int port, int stick, int axis, int direction, int window);
int CONTROL_stick_power(int port, int stick, int axis, int direction);

// Mouse (buttons 0 left, 1 right, 2 middle; axes 0 x, 1 y, 2 wheel).
bool CONTROL_mouse_down(int button);
bool CONTROL_mouse_hit(int button);
bool CONTROL_mouse_release(int button);
bool CONTROL_mouse_repeat(int button, int delay, int rate, bool skip_first);
bool CONTROL_mouse_double_click(int button, int window);
int CONTROL_mouse_x();
int CONTROL_mouse_y();
int CONTROL_mouse_z();
// The average movement of the axis over its last smoothing samples.
int CONTROL_mouse_speed(int axis);
// The speed as -100..100 of the mouse sensitivity.
int CONTROL_mouse_power(int axis);
void CONTROL_position_mouse(int x, int y);
void CONTROL_lock_mouse_button(int button);
// True in the tick the button is hit; remembers where the pointer was.
bool CONTROL_grab_start(int button);
int CONTROL_grab_offset_x();
int CONTROL_grab_offset_y();

bool CONTROL_is_keyboard_available();
bool CONTROL_is_joystick_available();
bool CONTROL_is_mouse_available();

// Sensitivity. The dead zone is kept within 0..255, the mouse sensitivity at
// 1 or more and the smoothing within 1..60 samples, so that no divisor is 0.
void CONTROL_set_stick_sensitivity(int n);
int CONTROL_get_stick_sensitivity();
void CONTROL_set_mouse_sensitivity(int n);
int CONTROL_get_mouse_sensitivity();
void CONTROL_set_mouse_smoothing(int axis, int samples);

// Text.
// The lowest key code 1..102 hit this tick, else -1.
int CONTROL_get_first_keyboard_hit();
// The character the key types (upper case with Shift, or with caps), else -1.
int CONTROL_get_ascii_for_scancode(int key, bool caps);
// Text entry, once per tick (mode 2): typed keys append to text (which holds
// max_length characters and its terminator), Backspace removes, Delete
// empties. Answers 1 when Enter or Escape ends the entry, else 2. Mode 1
// answers 0, mode 3 answers 2, mode 4 empties the text and answers 2.
int CONTROL_get_word(char *text, int mode, int max_length, bool caps, bool no_spaces);
int CONTROL_get_scancode_for_ascii(int ch);
const char *CONTROL_key_name(int key);

// Player buttons (player 0..7, button 0..31). While the player's demo plays,
// the answers come from it; while it records, they are recorded.
bool CONTROL_player_button_hit(int player, int button);
bool CONTROL_player_button_down(int player, int button);
bool CONTROL_player_button_release(int player, int button);
bool CONTROL_player_button_repeat(int player, int button, int delay, int rate, bool skip_first);
bool CONTROL_player_button_double_click(int player, int button, int window);
int CONTROL_player_button_power(int player, int button);
// A locked player button answers as inactive until its input is released.
void CONTROL_lock_player_button(int player, int button);
bool CONTROL_is_player_button_undefined(int player, int button);
// True when a button of the player bound to a joypad button or stick was hit.
bool CONTROL_check_any_joypad_control_hit(int player);

void CONTROL_define_control_keyboard(int player, int button, int key);
void CONTROL_set_dupe_check_value(int player, int button, bool on);
// Binds the player's button to whatever key, joypad button or stick is
// pressed this tick (the last one found wins) and describes it in
// description (size bytes; may be null). With avoid_duplicates an input
// already bound to another of the player's buttons whose duplicate check is
// on is passed over. True when an input was bound.
bool CONTROL_get_keypress(int player, int button, char *description, int size, bool avoid_duplicates);
// Read-backs of a player control (-1 for an undefined one); 0 for a player or
// button out of range.
int CONTROL_read_back_player_control_device(int player, int button);
int CONTROL_read_back_player_control_port(int player, int button);
int CONTROL_read_back_player_control_button(int player, int button);
int CONTROL_read_back_player_control_stick(int player, int button);
int CONTROL_read_back_player_control_axis(int player, int button);

// Binds a player button from the text after "#PLAYER_INPUT " of a config.txt
// line (upper case), such as "1 FIRE = (KEYBOARD)(SPACE)". Anything it does
// not understand leaves the controls unchanged.
void CONTROL_define_control_from_config(const char *text);
// The "#PLAYER_INPUT" line that gives the player's button its present binding.
std::string CONTROL_get_control_description(int player, int button);
