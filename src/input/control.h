#pragma once
// Controls and player buttons over the platform input layer.

void CONTROL_setup_everything();
void CONTROL_update_all_input();
// True in the tick the key went down.
bool CONTROL_key_hit(int code);
// Stops input recording or playback and saves it under the given reason.
void CONTROL_stop_and_save_active_channels(const char *reason);
