#pragma once
// Controls and player buttons over the platform input layer.

void CONTROL_setup_everything();
void CONTROL_update_all_input();
// True in the tick the key went down.
bool CONTROL_key_hit(int code);
// Stops input recording or playback and saves it under the given reason.
void CONTROL_stop_and_save_active_channels(const char *reason);

// The index of the next demo file, kept in config.txt as "#NEXT DEMO INDEX = ".
extern int demo_file_index;
// Binds a player button from the text after "#PLAYER_INPUT " of a config.txt
// line (upper case). Minimal until player buttons exist: the line is ignored.
void CONTROL_define_control_from_config(const char *text);
