#pragma once
// The only code that reads SDL input. Keys use the engine's own numbering
// 1..114; joysticks and game controllers are "ports" (at most 8).

constexpr int PLATFORM_INPUT_KEY_CODES = 115; // 0 (any key in the control layer) .. 114
constexpr int PLATFORM_INPUT_MAX_PORTS = 8;

int PLATFORM_INPUT_install_keyboard();
int PLATFORM_INPUT_install_mouse();
// Starts the joystick, haptic and game-controller subsystems and scans the
// ports; -1 when the joystick subsystem cannot start.
int PLATFORM_INPUT_install_joystick();
void PLATFORM_INPUT_remove_joystick();
void PLATFORM_INPUT_begin_frame();
// Drains the event queue without waiting: quit requests, the mouse wheel and
// device arrivals and removals.
void PLATFORM_INPUT_pump_events();
// Pumps, then reports the quit flag.
bool PLATFORM_INPUT_quit_requested();
// Reports the quit flag without pumping.
bool PLATFORM_INPUT_quit_flag();
// Who asked to quit since the request was last cleared (the strongest when
// several did). Reported without pumping.
enum PLATFORM_INPUT_quit_source {
    PLATFORM_INPUT_QUIT_NONE = 0,
    // A person, who can ask again: the window closed, the platform's quit
    // event, Ctrl+C in the terminal (SIGINT).
    PLATFORM_INPUT_QUIT_ASKED = 1,
    // The system, which asks once and waits: SIGTERM (a service manager,
    // `timeout`, `kill`) or SIGHUP (the terminal went away).
    PLATFORM_INPUT_QUIT_TERMINATE = 2,
};
PLATFORM_INPUT_quit_source PLATFORM_INPUT_quit_requested_by();
void PLATFORM_INPUT_clear_quit_requested();
// Keeps SDL from handling signals itself. With catch_them, SIGINT, SIGTERM
// and SIGHUP become quit requests that the pump reports; a second one that
// arrives before the pump has taken the first ends the process as the
// signal would (nothing is listening: a long load, a hang). Without, they
// keep their default effect (the rebuild modes, which never pump).
void PLATFORM_INPUT_set_up_quit_signals(bool catch_them);
bool PLATFORM_INPUT_key_state(int code);
bool PLATFORM_INPUT_any_key_pressed();
// Waits for the next key press and returns its character (27 for Escape,
// 0 for keys beyond 255). Returns 0 at once in headless runs, and as soon as
// a quit is requested (the quit flag stays set).
int PLATFORM_INPUT_readkey_ascii();
// SDL scancode of an engine key code, or -1.
int PLATFORM_INPUT_scancode_of(int code);
// Headless runs have no keyboard to wait for.
void PLATFORM_INPUT_set_headless(bool headless);

void PLATFORM_INPUT_poll_mouse();
int PLATFORM_INPUT_mouse_x();
int PLATFORM_INPUT_mouse_y();
// The sum of all vertical wheel movements since start.
int PLATFORM_INPUT_mouse_z();
// Bit 1 left, bit 2 right, bit 4 middle.
int PLATFORM_INPUT_mouse_buttons_mask();
void PLATFORM_INPUT_warp_mouse(int x, int y);
// The pointer in the renderer's logical pixels instead of the window's (the
// editor draws at its own size whatever the window's).
void PLATFORM_INPUT_set_mouse_in_logical_pixels(bool on);

// Rescans the ports after a device arrived or left, then updates the
// controller and joystick state.
void PLATFORM_INPUT_poll_joysticks();
int PLATFORM_INPUT_num_joysticks();
int PLATFORM_INPUT_joystick_num_buttons(int port);
int PLATFORM_INPUT_joystick_button_state(int port, int button);
int PLATFORM_INPUT_joystick_num_sticks(int port);
int PLATFORM_INPUT_joystick_stick_num_axes(int port, int stick);
bool PLATFORM_INPUT_joystick_stick_is_signed(int port, int stick);
// Sticks read about -128..128, a controller's triggers 0..255.
int PLATFORM_INPUT_joystick_axis_pos(int port, int stick, int axis);
// Counts port scans: port numbers may change whenever it does.
int PLATFORM_INPUT_port_generation();
bool PLATFORM_INPUT_joystick_needs_calibration(int port);
const char *PLATFORM_INPUT_calibrate_joystick_name(int port);
int PLATFORM_INPUT_calibrate_joystick(int port);

int PLATFORM_INPUT_debug_pump_count();
int PLATFORM_INPUT_debug_event_count();
int PLATFORM_INPUT_debug_window_event_count();
int PLATFORM_INPUT_debug_keydown_count();
int PLATFORM_INPUT_debug_quit_count();

// Test seam. SDL events alone do not change SDL's keyboard state, so tests
// set the devices here instead: while the seam is on, keys, mouse and ports
// answer from the state below (all up and at rest when switched on) and
// SDL's devices are not read. Events are still pumped.
void PLATFORM_INPUT_set_test_mode(bool on);
bool PLATFORM_INPUT_test_mode();
void PLATFORM_INPUT_test_set_key(int code, bool down);
// Every key, mouse button and pad button up, every axis at 0.
void PLATFORM_INPUT_test_release_all();
void PLATFORM_INPUT_test_set_mouse(int x, int y, int buttons_mask);
void PLATFORM_INPUT_test_move_wheel(int amount);
// Where the test seam's pointer is (moved by the program too, by a warp).
void PLATFORM_INPUT_test_mouse_position(int *x, int *y);
// Sets the number of test ports (0..8); each starts as a game controller.
// Counts as a port scan.
void PLATFORM_INPUT_test_set_port_count(int count);
// A port's geometry: a game controller (21 buttons, three two-axis sticks, the
// third unsigned) or a plain joystick with the given buttons and one stick of
// the given axes.
void PLATFORM_INPUT_test_set_port(int port, bool controller, int buttons, int axes);
void PLATFORM_INPUT_test_set_pad_button(int port, int button, bool down);
void PLATFORM_INPUT_test_set_axis(int port, int stick, int axis, int position);
// As if the window were closed.
void PLATFORM_INPUT_test_request_quit();
// The next readkey answers this character instead of 0.
void PLATFORM_INPUT_test_queue_key_ascii(int ascii);
