#pragma once
// The sound layer: effects and music streams decoded into memory and played
// on mixer channels, the scripts' kept (persistent) and fading channel lists,
// and the two global volume levels. Only sound_sdl.cpp talks to SDL_mixer.
//
// Threads: one loader thread decodes the music streams during start-up. It
// writes only the stream slots and the log; the main thread joins it before
// it reads a stream slot (the first stream played, and shutdown).

constexpr int SOUND_MAX_SAMPLES = 1024;      // effect and stream slots
constexpr int SOUND_MIXER_CHANNELS = 128;    // channel numbers 0..127
constexpr int SOUND_MAX_PERSISTANT_CHANNELS = 32;
constexpr int SOUND_MAX_FADER_CHANNELS = 128;
constexpr int SOUND_FADE_STEP = 7;           // mixer volume lost per faded frame
constexpr int SOUND_FADE_FLOOR = 8;          // below this a fading channel stops

// Mixer channels 0 .. reserved_stream_channels - 1 belong to streams; effects
// never take them. Clamped to 1..128 when the mixer opens.
extern int reserved_stream_channels;
// Effect and music levels (0.5 = half volume); set in ten-thousandths.
extern float global_sound_level;
extern float global_music_level;

void SOUND_set_preferred_driver(int driver);
// Opens the mixer (44100 Hz, 16-bit, stereo, 128 channels); on failure the
// layer stays silent and every play call returns -1.
void SOUND_setup();
// Decodes every word of "SOUND_FX" from "sound_fx\<word><extension>".
void SOUND_load_sound_effects();
// Starts the loader thread over every word of "STREAMS" ("streams\<word><extension>").
void SOUND_open_sound_streams();
// Stops and joins the loader, frees every sample, halts all channels, closes
// the mixer.
void SOUND_shutdown();
// Waits for the stream loader when it is still running (no-op otherwise).
void SOUND_wait_for_stream_loader();
// Asks a running loader to stop and joins it: streams it has not finished
// stay unloaded. Shutdown and opening the streams again use it.
void SOUND_stop_stream_loader();

// Volumes and pans are 0..255 (clamped). Each returns the channel, or -1 when
// the layer is silent, the index is outside 0..1023, the sample is not
// loaded or no channel is free.
int SOUND_play_sound(int effect, int volume, int ignored, int pan, int loop, int music);
void SOUND_adjust_sound(int channel, int volume, int ignored, int pan, int music);
void SOUND_stop_sound(int channel);
int SOUND_play_stream(int stream, int volume, int ignored, int pan, int loop, int music);
void SOUND_stop_stream(int stream);

// Levels in ten-thousandths (10000 = full).
void SOUND_set_global_sound_volume(int volume);
void SOUND_set_global_music_volume(int volume);
int SOUND_get_global_sound_volume();
int SOUND_get_global_music_volume();
// The mixer volume (0..128) a script volume gets at the current levels.
int SOUND_mixer_volume(int volume, bool music);

// Kept channels: stopped or faded together when a scene ends.
void SOUND_add_persistant_channel(int channel);
void SOUND_remove_from_persistant_channels(int channel);
void SOUND_stop_persistant_channels();
void SOUND_transfer_persistant_channels_to_fader_channels();
void SOUND_check_persistant_channel_validity();
// Fading channels lose SOUND_FADE_STEP of mixer volume per displayed frame.
void SOUND_add_fader_channel(int channel);
void SOUND_fade_channels();
void SOUND_update_channels();
int SOUND_count_persistent_channels();
int SOUND_count_fader_channels();

// Queries for diagnostics and tests.
bool SOUND_backend_ready();
bool SOUND_is_effect_loaded(int effect);
bool SOUND_is_stream_loaded(int stream); // joins the loader first
bool SOUND_channel_playing(int channel);
int SOUND_channel_volume(int channel); // the mixer volume, -1 for a bad channel
// The channel a stream last started on, or -1.
int SOUND_stream_channel(int stream);
