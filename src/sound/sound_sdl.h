#pragma once
// The sound layer: effects, streams and channels.

void SOUND_set_preferred_driver(int driver);
void SOUND_setup();
void SOUND_load_sound_effects();
void SOUND_open_sound_streams();
void SOUND_shutdown();
void SOUND_check_persistant_channel_validity();
void SOUND_fade_channels();
void SOUND_set_global_sound_volume(int volume);
void SOUND_set_global_music_volume(int volume);
int SOUND_count_persistent_channels();
int SOUND_count_fader_channels();
