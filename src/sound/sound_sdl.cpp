#include "sound/sound_sdl.h"

namespace {
int preferred_driver = -1;
int sound_volume = 255, music_volume = 255;
} // namespace

void SOUND_set_preferred_driver(int driver) { preferred_driver = driver; }
void SOUND_setup() {}
void SOUND_load_sound_effects() {}
void SOUND_open_sound_streams() {}
void SOUND_shutdown() {}
void SOUND_check_persistant_channel_validity() {}
void SOUND_fade_channels() {}
void SOUND_set_global_sound_volume(int volume) { sound_volume = volume; }
void SOUND_set_global_music_volume(int volume) { music_volume = volume; }
int SOUND_count_persistent_channels() { return 0; }
int SOUND_count_fader_channels() { return 0; }
