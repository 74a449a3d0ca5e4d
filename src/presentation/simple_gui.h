#pragma once
// Simple GUI buttons: a pool of 128 screen-space buttons that the editor
// creates and polls once per pass. Every button is bound to an int variable
// of its owner: clicking writes the variable, and every check refreshes the
// button's lit state from it, so other code may change the variable freely.
// Buttons carry a group and an id; groups sleep, wake, hide and die together.
#include <cstdint>

constexpr int SIMPGUI_MAX_BUTTONS = 128;

enum : int32_t {
    SIMPGUI_TOGGLE = 0,
    SIMPGUI_RADIO = 1,
    SIMPGUI_H_RAMP = 2,
    SIMPGUI_V_RAMP = 3,
    SIMPGUI_NUDGE = 4,
    SIMPGUI_H_DRAG_BAR = 6,
    SIMPGUI_V_DRAG_BAR = 7,
    SIMPGUI_BIT_TOGGLE = 8,
    SIMPGUI_SET = 9,
};

enum : int32_t { SIMPGUI_FREE = 0, SIMPGUI_ACTIVE = 1, SIMPGUI_HIDDEN = 2, SIMPGUI_ASLEEP = 3 };

struct button {
    int32_t kind = -1;
    int32_t group = -1;
    int32_t id = -1;
    int32_t lit = 0;
    int32_t status = SIMPGUI_FREE;
    int32_t bitmap = -1, frame = -1, overlay_frame = -1;
    bool steady_overlay = true;
    bool flashing = false;
    int32_t *value = nullptr;
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool clicked = false;
    int32_t mask = 0;
    int32_t set_value = 0;
    int32_t minimum = 0, maximum = 0;
    int32_t step = 1;
    int32_t nudge_amount = 0;
    int32_t repeat_delay = 10, repeat_rate = 2;
    bool wrap = false;
    int32_t handle_size = 0, page_step = 0;
    int32_t held_frames = 0;
    bool dragging = false;
    int32_t drag_start_mouse = 0, mouse_button = 0, handle_offset = 0, drag_start_value = 0;
    bool centre_on_click = false;
    bool visible = true;
};

extern button bs[SIMPGUI_MAX_BUTTONS];
extern int priority_button; // the drag bar being dragged, -1 when none

void SIMPGUI_setup();
void SIMPGUI_reset_button(int index);
int SIMPGUI_next_free_button();

// Each takes the first free record and returns its index, or -1 (with a
// message) when all 128 are in use.
int SIMPGUI_create_toggle_button(int group, int id, int32_t *value, int x, int y, int bitmap, int frame,
                                 int mouse_button);
int SIMPGUI_create_radio_set_button(int group, int id, int32_t *value, int x, int y, int bitmap, int frame,
                                    int mouse_button, int set_value);
int SIMPGUI_create_set_button(int group, int id, int32_t *value, int x, int y, int bitmap, int frame,
                              int mouse_button, int set_value);
int SIMPGUI_create_binary_toggle_button(int group, int id, int32_t *value, int x, int y, int bitmap, int frame,
                                        int mouse_button, int mask);
int SIMPGUI_create_nudge_button(int group, int id, int32_t *value, int x, int y, int bitmap, int frame,
                                int mouse_button, int minimum, int maximum, int amount, bool wrap);
int SIMPGUI_create_h_ramp_button(int group, int id, int32_t *value, int x, int y, int width, int height, int minimum,
                                 int maximum, int step, int mouse_button, bool centre_on_click, bool visible);
int SIMPGUI_create_v_ramp_button(int group, int id, int32_t *value, int x, int y, int width, int height, int minimum,
                                 int maximum, int step, int mouse_button, bool centre_on_click, bool visible);
int SIMPGUI_create_h_drag_bar(int group, int id, int32_t *value, int x, int y, int width, int height, int minimum,
                              int maximum, int page_step, int handle_size, int mouse_button);
int SIMPGUI_create_v_drag_bar(int group, int id, int32_t *value, int x, int y, int width, int height, int minimum,
                              int maximum, int page_step, int handle_size, int mouse_button);

// Group -1 means every button.
void SIMPGUI_sleep_group(int group);
void SIMPGUI_wake_group(int group);
void SIMPGUI_hide_group(int group);
void SIMPGUI_unhide_group(int group);
void SIMPGUI_kill_group(int group);
void SIMPGUI_set_overlay_group(int group, int frame);
void SIMPGUI_set_h_flip_group(int group, bool steady);

// Checks the buttons under the mouse (or the bar being dragged) against the
// control layer's mouse, then refreshes every button's lit state.
void SIMPGUI_check_all_buttons();
// Group -1 draws all; otherwise only that group, or with exclude every other.
void SIMPGUI_draw_all_buttons(int group, bool exclude);

bool SIMPGUI_get_click_status(int group, int id);
bool SIMPGUI_does_button_exist(int group, int id);
void SIMPGUI_kill_button(int group, int id);
// True when the mouse is over an active button of the group (-1: any).
bool SIMPGUI_mouse_over_group(int group);
