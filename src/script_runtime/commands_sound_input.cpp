// Sound, input and input recording commands. Sound volumes and pans are
// 0..255; players and their buttons are numbered from 0 as the controls
// number them.
#include "input/control.h"
#include "input/recording.h"
#include "script_runtime/commands.h"
#include "script_runtime/windows.h"
#include "sound/sound_sdl.h"

namespace {
// The pan of a line that may end with "PAN pan": the given pan when the line
// has pan_count arguments, else where self stands in its window.
int line_pan(const script_call &c, int pan_count, int pan_argument)
{
    // A line with exactly pan_count arguments carries its own pan in pan_argument, and any other
    // count falls back to where self stands. For example, play_sound calls line_pan(c, 5, 4): a
    // five-argument line uses argument 4 as the pan, and a four-argument line gets self's position
    // pan.
    if (SCRIPTING_arg_count(c) == pan_count) return SCRIPTING_arg(c, pan_argument);
    return SCRIPTING_pan_for_entity(c.self);
}
} // namespace

// Maps the entity's x across its window, from map_x to map_x plus width, onto 0..255. An invalid
// entity, an invalid window or a width of zero or less all give 127. For example, map_x 100, width
// 400 and x 300 give p = 0.5 and a pan of 127, since 127.5 is truncated.
int SCRIPTING_pan_for_entity(int e)
{
    if (!SCRIPTING_valid_entity(e)) return 127;
    int window = entity[e][ev::window];
    if (!SCRIPTING_valid_window(window)) return 127;
    const window_record &w = window_details[(size_t)window];
    if (w.width <= 0) return 127;
    double p = ((double)entity[e][ev::x] - (double)w.map_x) / (double)w.width;
    // Entities left or right of the window pan fully to one side instead of leaving the 0..255
    // range.
    if (p < 0.0) p = 0.0;
    if (p > 1.0) p = 1.0;
    // Because the value is truncated, only p of exactly 1.0 reaches 255.
    return (int)(p * 255.0);
}

// ---------------------------------------------------------------- sound

void SCRIPTING_command_play_sound(script_call &c)
{
    // Arguments 1 to 3 go to the sound module as they stand. The channel forms below store their
    // result in argument 1, which shifts every sound argument up by three.
    SOUND_play_sound(SCRIPTING_arg(c, 1), SCRIPTING_arg(c, 2), SCRIPTING_arg(c, 3), line_pan(c, 5, 4), 0, 0);
}

void SCRIPTING_command_play_sound_channel(script_call &c, bool looped)
{
    int channel =
        SOUND_play_sound(SCRIPTING_arg(c, 4), SCRIPTING_arg(c, 5), SCRIPTING_arg(c, 6), line_pan(c, 8, 7), looped, 0);
    // The channel returned by SOUND_play_sound is stored in argument 1. The keep, fade and release
    // commands below take a channel as their argument 1.
    SCRIPTING_store(c, 1, channel);
}

// ADJUST_SOUND_LOOPED adjusts at the music level.
void SCRIPTING_command_adjust_sound(script_call &c, bool looped)
{
    // The same five-argument pan rule as play_sound applies, so an adjustment without a pan
    // follows where self stands now.
    SOUND_adjust_sound(SCRIPTING_arg(c, 1), SCRIPTING_arg(c, 2), SCRIPTING_arg(c, 3), line_pan(c, 5, 4), looped);
}

void SCRIPTING_command_stop_sound(script_call &c) { SOUND_stop_sound(SCRIPTING_arg(c, 1)); }
// These three pass one channel into or out of the sound module's kept and fader lists. The two
// commands without arguments then stop the kept channels or hand them over to fading.
void SCRIPTING_command_keep_channel(script_call &c) { SOUND_add_persistant_channel(SCRIPTING_arg(c, 1)); }
void SCRIPTING_command_fade_channel(script_call &c) { SOUND_add_fader_channel(SCRIPTING_arg(c, 1)); }
void SCRIPTING_command_release_channel(script_call &c) { SOUND_remove_from_persistant_channels(SCRIPTING_arg(c, 1)); }
void SCRIPTING_command_stop_kept_channels(script_call &) { SOUND_stop_persistant_channels(); }
void SCRIPTING_command_fade_kept_channels(script_call &) { SOUND_transfer_persistant_channels_to_fader_channels(); }

void SCRIPTING_command_play_stream(script_call &c)
{
    SOUND_play_stream(SCRIPTING_arg(c, 1), SCRIPTING_arg(c, 2), SCRIPTING_arg(c, 3), SCRIPTING_arg(c, 4),
                      SCRIPTING_arg(c, 5), 1);
}

void SCRIPTING_command_play_stream_channel(script_call &c)
{
    int channel = SOUND_play_stream(SCRIPTING_arg(c, 4), SCRIPTING_arg(c, 5), SCRIPTING_arg(c, 6),
                                    SCRIPTING_arg(c, 7), SCRIPTING_arg(c, 8), 1);
    SCRIPTING_store(c, 1, channel);
}

void SCRIPTING_command_stop_stream(script_call &c) { SOUND_stop_stream(SCRIPTING_arg(c, 1)); }

// The flag chooses between the music volume and the sound-effect volume, as it does for
// set_volume.
void SCRIPTING_command_get_volume(script_call &c, bool music)
{
    SCRIPTING_store(c, 1, music ? SOUND_get_global_music_volume() : SOUND_get_global_sound_volume());
}

void SCRIPTING_command_set_volume(script_call &c, bool music)
{
    if (music) SOUND_set_global_music_volume(SCRIPTING_arg(c, 1));
    else SOUND_set_global_sound_volume(SCRIPTING_arg(c, 1));
}

// ---------------------------------------------------------------- input

void SCRIPTING_command_if_button_repeat(script_call &c, bool skip_first)
{
    // Arguments 1 to 4 and skip_first go to the control module unchanged. The result is pushed as
    // a condition together with argument 6.
    bool truth = CONTROL_player_button_repeat(SCRIPTING_arg(c, 1), SCRIPTING_arg(c, 2), SCRIPTING_arg(c, 3),
                                              SCRIPTING_arg(c, 4), skip_first);
    SCRIPTING_push_condition(c, truth, SCRIPTING_arg(c, 6));
}

void SCRIPTING_command_if_button_undefined(script_call &c)
{
    bool truth = CONTROL_is_player_button_undefined(SCRIPTING_arg(c, 1), SCRIPTING_arg(c, 2));
    SCRIPTING_push_condition(c, truth, SCRIPTING_arg(c, 4));
}

void SCRIPTING_command_if_key_hit(script_call &c)
{
    SCRIPTING_push_condition(c, CONTROL_key_hit(SCRIPTING_arg(c, 1)), SCRIPTING_arg(c, 3));
}

void SCRIPTING_command_if_key_down(script_call &c)
{
    SCRIPTING_push_condition(c, CONTROL_key_down(SCRIPTING_arg(c, 1)), SCRIPTING_arg(c, 3));
}

// Both values are zeroed first, so any coordinate CONTROL_get_input does not write is stored as 0.
void SCRIPTING_command_get_input(script_call &c)
{
    int x = 0, y = 0;
    CONTROL_get_input(&x, &y);
    SCRIPTING_store(c, 1, x);
    SCRIPTING_store(c, 2, y);
}

void SCRIPTING_command_define_key(script_call &c)
{
    CONTROL_define_control_keyboard(SCRIPTING_arg(c, 1), SCRIPTING_arg(c, 2), SCRIPTING_arg(c, 3));
}

void SCRIPTING_command_get_keypress(script_call &c)
{
    // Arguments 4 to 6 are read, and argument 6 counts as true when nonzero. Only the returned
    // truth is stored, as 1 or 0.
    bool bound = CONTROL_get_keypress(SCRIPTING_arg(c, 4), SCRIPTING_arg(c, 5), nullptr, 0, SCRIPTING_arg(c, 6) != 0);
    SCRIPTING_store(c, 1, bound ? 1 : 0);
}

void SCRIPTING_command_first_key_hit(script_call &c) { SCRIPTING_store(c, 1, CONTROL_get_first_keyboard_hit()); }

void SCRIPTING_command_key_character(script_call &c)
{
    SCRIPTING_store(c, 1, CONTROL_get_ascii_for_scancode(SCRIPTING_arg(c, 4), true));
}

// Player and button come from arguments 4 and 5 for every kind of read-back. The value stays 0 if
// what matches none of the five cases.
void SCRIPTING_command_read_control(script_call &c, control_read_back what)
{
    int player = SCRIPTING_arg(c, 4), button = SCRIPTING_arg(c, 5);
    int value = 0;
    switch (what) {
    case control_read_back::device: value = CONTROL_read_back_player_control_device(player, button); break;
    case control_read_back::button: value = CONTROL_read_back_player_control_button(player, button); break;
    case control_read_back::port: value = CONTROL_read_back_player_control_port(player, button); break;
    case control_read_back::stick: value = CONTROL_read_back_player_control_stick(player, button); break;
    case control_read_back::axis: value = CONTROL_read_back_player_control_axis(player, button); break;
    }
    SCRIPTING_store(c, 1, value);
}

void SCRIPTING_command_set_duplicate_check(script_call &c)
{
    // Argument 3 is reduced to a truth value, so any nonzero number turns it on.
    CONTROL_set_dupe_check_value(SCRIPTING_arg(c, 1), SCRIPTING_arg(c, 2), SCRIPTING_arg(c, 3) != 0);
}

void SCRIPTING_command_any_pad_hit(script_call &c)
{
    SCRIPTING_store(c, 1, CONTROL_check_any_joypad_control_hit(SCRIPTING_arg(c, 4)) ? 1 : 0);
}

void SCRIPTING_command_stick_sensitivity(script_call &c) { CONTROL_set_stick_sensitivity(SCRIPTING_arg(c, 1)); }

// ---------------------------------------------------------------- recording

void SCRIPTING_command_start_recording(script_call &c)
{
    // Recording for the player in argument 1 begins with the next frame, not the current one.
    CONTROL_start_recording_input_next_frame(SCRIPTING_arg(c, 1));
}

void SCRIPTING_command_stop_recording(script_call &c) { CONTROL_stop_recording_input(SCRIPTING_arg(c, 1)); }
void SCRIPTING_command_start_playback(script_call &c) { CONTROL_start_playback_input_next_frame(SCRIPTING_arg(c, 1)); }
void SCRIPTING_command_stop_playback(script_call &c) { CONTROL_stop_playback(SCRIPTING_arg(c, 1)); }

void SCRIPTING_command_save_recording(script_call &c)
{
    int player = SCRIPTING_arg(c, 1);
    // SCRIPTING_file_name_from_text returns null and prints its own message when the text line is
    // missing or is not a plain file name. In that case nothing is saved.
    const char *name = SCRIPTING_file_name_from_text(SCRIPTING_arg(c, 2), "demo");
    if (name) CONTROL_save_recorded_input(player, name);
}

void SCRIPTING_command_load_recording(script_call &c)
{
    int player = SCRIPTING_arg(c, 1);
    const char *name = SCRIPTING_file_name_from_text(SCRIPTING_arg(c, 2), "demo");
    // The same check guards loading, so a refused name leads to no load call at all.
    if (name) CONTROL_load_compressed_recorded_input_and_inflate(player, name);
}

void SCRIPTING_command_recording_status(script_call &c)
{
    SCRIPTING_store(c, 1, CONTROL_get_recording_playback_status(SCRIPTING_arg(c, 4)));
}

void SCRIPTING_command_write_recorded_value(script_call &c)
{
    // Arguments 1 to 3 go straight to the recorded input. read_recorded_value fetches such data
    // back using the two keys in its arguments 4 and 5.
    CONTROL_write_variable_data_to_recorded_input(SCRIPTING_arg(c, 1), SCRIPTING_arg(c, 2), SCRIPTING_arg(c, 3));
}

void SCRIPTING_command_read_recorded_value(script_call &c)
{
    SCRIPTING_store(c, 1, CONTROL_read_variable_data_from_recorded_input(SCRIPTING_arg(c, 4), SCRIPTING_arg(c, 5)));
}
