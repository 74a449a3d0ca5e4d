// Window commands: the table of windows, their positions, colours, zoom and
// blanking. Requested values become current at the next position update.
#include "script_runtime/commands.h"
#include "script_runtime/windows.h"
#include "storage/message_sink.h"

namespace {
// The running entity's window, or null with the message when there is none.
window_record *own_window(const script_call &c, const char *message)
{
    // The window number is read from the running entity's own variables, not from an argument, so
    // each command using this helper acts only on the caller's window.
    int window = c.vars[ev::window];
    if (!SCRIPTING_valid_window(window)) {
        OUTPUT_message(message);
        return nullptr;
    }
    return &window_details[(size_t)window];
}

// What the query commands stored last; a bad window number stores them again.
int32_t last_map_x = 0, last_map_y = 0;
// These start at zero, so a failing query made before any successful one stores zeros. Map and
// screen queries keep separate values.
int32_t last_x = 0, last_y = 0, last_width = 0, last_height = 0;
} // namespace

void SCRIPTING_command_create_windows(script_call &c) { SCRIPTING_create_windows(SCRIPTING_arg(c, 1)); }

void SCRIPTING_command_set_up_window(script_call &c)
{
    SCRIPTING_set_up_window(SCRIPTING_arg(c, 1), SCRIPTING_arg(c, 2), SCRIPTING_arg(c, 3), SCRIPTING_arg(c, 4),
                            SCRIPTING_arg(c, 5), SCRIPTING_arg(c, 6), SCRIPTING_arg(c, 7), SCRIPTING_arg(c, 8));
}

void SCRIPTING_command_position_window(script_call &c)
{
    window_record *w = own_window(c, "Trying to position a non-existant window number!");
    if (!w) return;
    // The screen position targets are floats, while width and height stay integers.
    w->target_screen_x = (float)SCRIPTING_arg(c, 1);
    w->target_screen_y = (float)SCRIPTING_arg(c, 2);
    w->target_width = SCRIPTING_arg(c, 3);
    w->target_height = SCRIPTING_arg(c, 4);
}

void SCRIPTING_command_map_position_window(script_call &c)
{
    window_record *w = own_window(c, "Trying to map-position a non-existant window number!");
    if (!w) return;
    w->target_map_x = SCRIPTING_arg(c, 1);
    w->target_map_y = SCRIPTING_arg(c, 2);
}

void SCRIPTING_command_set_window_colour(script_call &c)
{
    window_record *w = own_window(c, "Trying to set colour on a non-existant window number!");
    if (!w) return;
    w->colour_red = SCRIPTING_arg(c, 1);
    w->colour_green = SCRIPTING_arg(c, 2);
    w->colour_blue = SCRIPTING_arg(c, 3);
}

void SCRIPTING_command_window_colour_switch(script_call &c, bool on)
{
    window_record *w = own_window(c, on ? "Trying to enable colour on a non-existant window number!"
                                        : "Trying to disable colour on a non-existant window number!");
    // Only the enable flag changes; the colour set earlier is kept, so re-enabling brings back the
    // same colour.
    if (w) w->colour_enabled = on;
}

void SCRIPTING_command_get_window_map_position(script_call &c)
{
    if (window_record *w = own_window(c, "Trying to query map-position on a non-existant window number!")) {
        last_map_x = w->target_map_x;
        last_map_y = w->target_map_y;
    }
    // These stores run whether or not the window was valid.
    SCRIPTING_store(c, 1, last_map_x);
    SCRIPTING_store(c, 2, last_map_y);
}

void SCRIPTING_command_get_window_position(script_call &c)
{
    if (window_record *w = own_window(c, "Trying to query a non-existant window number!")) {
        // Truncated towards zero; a position beyond the int range saturates.
        auto truncate = [](float v) {
            // The negated comparisons also send NaN to INT32_MIN, since every comparison with NaN
            // is false. For example, -5.7 gives -5 and 3e9 gives INT32_MAX.
            if (!(v > -2147483648.0f)) return (int32_t)INT32_MIN;
            if (!(v < 2147483647.0f)) return (int32_t)INT32_MAX;
            return (int32_t)v;
        };
        last_x = truncate(w->target_screen_x);
        last_y = truncate(w->target_screen_y);
        last_width = w->target_width;
        last_height = w->target_height;
    }
    SCRIPTING_store(c, 1, last_x);
    SCRIPTING_store(c, 2, last_y);
    SCRIPTING_store(c, 3, last_width);
    SCRIPTING_store(c, 4, last_height);
}

void SCRIPTING_command_set_window_zoom(script_call &c)
{
    // Unlike the other commands here, zoom takes its window number from argument 1, so it can
    // change any window and not only the caller's.
    int window = SCRIPTING_arg(c, 1);
    if (!SCRIPTING_valid_window(window)) {
        OUTPUT_message("Trying to set scale on a non-existant window number!");
        return;
    }
    window_record &w = window_details[(size_t)window];
    // The arguments are fixed point with 10000 per unit: 15000 gives a zoom of 1.5 and 5000 an
    // anchor of 0.5.
    w.zoom_x = SCRIPTING_arg(c, 2) / 10000.0f;
    w.zoom_y = SCRIPTING_arg(c, 3) / 10000.0f;
    w.anchor_x = SCRIPTING_arg(c, 4) / 10000.0f;
    w.anchor_y = SCRIPTING_arg(c, 5) / 10000.0f;
}

// A number outside the table (an entity with no window) blanks nothing.
void SCRIPTING_command_blank_window(script_call &c)
{
    int window = c.vars[ev::window];
    int32_t frames;
    // With an argument count of 3, argument 1 names the window and argument 2 gives the frames.
    // Otherwise argument 1 is the frame count for the caller's window. An invalid window is
    // skipped without a message.
    if (SCRIPTING_arg_count(c) == 3) {
        window = SCRIPTING_arg(c, 1);
        frames = SCRIPTING_arg(c, 2);
    } else {
        frames = SCRIPTING_arg(c, 1);
    }
    if (SCRIPTING_valid_window(window)) window_details[(size_t)window].blank_frames = frames;
}
