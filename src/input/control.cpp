#include "input/control.h"

#include "input/platform_input.h"

int demo_file_index = 0;

namespace {
bool key_down[115];
bool key_was_down[115];
} // namespace

void CONTROL_setup_everything()
{
    PLATFORM_INPUT_install_keyboard();
    PLATFORM_INPUT_install_mouse();
}

void CONTROL_update_all_input()
{
    for (int code = 1; code <= 114; code++) {
        key_was_down[code] = key_down[code];
        key_down[code] = PLATFORM_INPUT_key_state(code);
    }
    PLATFORM_INPUT_poll_mouse();
    PLATFORM_INPUT_poll_joysticks();
}

bool CONTROL_key_hit(int code)
{
    if (code < 1 || code > 114) return false;
    return key_down[code] && !key_was_down[code];
}

void CONTROL_stop_and_save_active_channels(const char *) {}

void CONTROL_define_control_from_config(const char *) {}
