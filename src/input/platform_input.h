#pragma once
// The only code that reads SDL input. Keys use the engine's own numbering
// 1..114; joysticks and game controllers are "ports".

int PLATFORM_INPUT_install_keyboard();
int PLATFORM_INPUT_install_mouse();
int PLATFORM_INPUT_install_joystick();
void PLATFORM_INPUT_remove_joystick();
void PLATFORM_INPUT_begin_frame();
void PLATFORM_INPUT_pump_events();
// Pumps, then reports the quit flag.
bool PLATFORM_INPUT_quit_requested();
// Reports the quit flag without pumping.
bool PLATFORM_INPUT_quit_flag();
void PLATFORM_INPUT_clear_quit_requested();
bool PLATFORM_INPUT_key_state(int code);
bool PLATFORM_INPUT_any_key_pressed();
int PLATFORM_INPUT_readkey_ascii();
// SDL scancode of an engine key code, or -1.
int PLATFORM_INPUT_scancode_of(int code);

void PLATFORM_INPUT_poll_mouse();
int PLATFORM_INPUT_mouse_x();
int PLATFORM_INPUT_mouse_y();
int PLATFORM_INPUT_mouse_z();
int PLATFORM_INPUT_mouse_buttons_mask();
void PLATFORM_INPUT_warp_mouse(int x, int y);

void PLATFORM_INPUT_poll_joysticks();
int PLATFORM_INPUT_num_joysticks();
int PLATFORM_INPUT_joystick_num_buttons(int port);
int PLATFORM_INPUT_joystick_button_state(int port, int button);
int PLATFORM_INPUT_joystick_num_sticks(int port);
int PLATFORM_INPUT_joystick_stick_num_axes(int port, int stick);
bool PLATFORM_INPUT_joystick_stick_is_signed(int port, int stick);
int PLATFORM_INPUT_joystick_axis_pos(int port, int stick, int axis);
bool PLATFORM_INPUT_joystick_needs_calibration(int port);
const char *PLATFORM_INPUT_calibrate_joystick_name(int port);
int PLATFORM_INPUT_calibrate_joystick(int port);

int PLATFORM_INPUT_debug_pump_count();
int PLATFORM_INPUT_debug_event_count();
int PLATFORM_INPUT_debug_window_event_count();
int PLATFORM_INPUT_debug_keydown_count();
int PLATFORM_INPUT_debug_quit_count();
