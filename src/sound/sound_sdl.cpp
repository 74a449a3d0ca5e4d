/*
 * Plays sound effects and music streams through SDL_mixer. SOUND_setup opens the mixer and clamps
 * the number of low channels reserved for streams. Effects are decoded on the calling thread from
 * the SOUND_FX word list. Streams are decoded from the STREAMS list by a loader thread into
 * sound_streams, and every reader of that array joins the thread first. Effects take the first
 * idle channel above the reserved ones, streams an idle reserved one, and stream_channel_map
 * records each stream's channel. Two channel lists, persistent and fading, track channels a scene
 * owns; SOUND_fade_channels lowers the fading ones on each call.
 */
#include "sound/sound_sdl.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "compiler/global_param_list.h"
#include "storage/asset_vfs.h"
#include "storage/file_stuff.h"
#include "storage/log.h"
#include "storage/project_files.h"

// SOUND_setup clamps this to 1 through SOUND_MIXER_CHANNELS. Channels below it play streams, those
// from it up play effects.
int reserved_stream_channels = 8;
// Factors applied to every volume; the setters divide by 10000, so 5000 gives the 0.5 here.
float global_sound_level = 0.5f;
float global_music_level = 0.5f;

namespace {
constexpr int MIXER_FREQUENCY = 44100;
constexpr int MIXER_CHANNELS_OUT = 2;
constexpr int MIXER_CHUNK_SAMPLES = 4096;
constexpr size_t STREAM_NAME_LIMIT = 255;

// Indexed by the word's number in the SOUND_FX list; null when not loaded.
Mix_Chunk *sound_effects[SOUND_MAX_SAMPLES];
// Written by the loader thread, read by the main thread only after joining it.
Mix_Chunk *sound_streams[SOUND_MAX_SAMPLES];
// The channel each stream was last started on, or -1.
int stream_channel_map[SOUND_MAX_SAMPLES];
int sdl_preferred_driver = -1;

// Entries are flagged inactive rather than removed; a count only shrinks when trim_list drops
// inactive entries from the end.
int persistant_channel_array[SOUND_MAX_PERSISTANT_CHANNELS];
bool persistant_channel_array_active[SOUND_MAX_PERSISTANT_CHANNELS];
int current_persistant_channels = 0;
int fading_channel_array[SOUND_MAX_FADER_CHANNELS];
bool fading_channel_array_active[SOUND_MAX_FADER_CHANNELS];
int fading_channel_count = 0;

bool sound_backend_ready = false;
// Lets shutdown close the audio subsystem only when SOUND_setup opened it.
bool sdl_audio_initialized_here = false;
SDL_Thread *s_stream_load_thread = nullptr;
// Set when the program ends (or the streams are opened again) while the
// loader still decodes: the loader gives up at its next read.
std::atomic<bool> stream_loader_stop{false};

// SDL_mixer reads channel -1 as "every channel", so a script's number must
// name one real channel before it reaches the mixer.
bool real_channel(int channel) { return channel >= 0 && channel < SOUND_MIXER_CHANNELS; }

int clamp_byte(int value) { return value < 0 ? 0 : (value > 255 ? 255 : value); }

bool playing(int channel) { return sound_backend_ready && real_channel(channel) && Mix_Playing(channel) != 0; }

// Pan 0 is full left (255, 0), 255 full right (0, 255), 128 gives (127, 128). Volume is scaled by
// SOUND_mixer_volume first.
void set_volume_and_pan(int channel, int volume, int pan, bool music)
{
    Mix_Volume(channel, SOUND_mixer_volume(volume, music));
    int right = clamp_byte(pan);
    Mix_SetPanning(channel, (Uint8)(255 - right), (Uint8)right);
}

// "folder\word<extension>" resolved against the project, the file name part
// lower-cased; "" when the name cannot be resolved.
std::string sample_file_name(const char *folder, const char *list, int word)
{
    const char *extension = GPL_what_is_list_extension(list);
    // With a word named jump and an extension .wav, this gives "sound_fx/jump.wav". A list without
    // an extension adds nothing.
    std::string relative = std::string(folder) + "/" + GPL_get_entry_name(list, word) + (extension ? extension : "");
    std::string resolved = MAIN_get_project_filename(relative.c_str(), false);
    if (resolved.empty()) return "";
    std::vector<char> lowered(resolved.size() + 1);
    // Only the last path component, the file name, is lower-cased.
    lowercase_last_path_components(resolved.c_str(), lowered.data(), lowered.size(), 1);
    return lowered.data();
}

SDL_RWops *open_sample(const std::string &name)
{
    if (name.empty()) return nullptr;
    SDL_RWops *stream = ASSET_VFS_open_rwops_read_case_fallback(name.c_str());
    // Falls back to the native disk path when the asset file system cannot open the name.
    if (!stream) stream = SDL_RWFromFile(FILE_native_path(name.c_str()).c_str(), "rb");
    return stream;
}

// Decodes a whole sample: from the asset file system when it has the file,
// otherwise from the disk.
Mix_Chunk *decode_sample(const std::string &name)
{
    SDL_RWops *stream = open_sample(name);
    // The 1 makes SDL_mixer close the stream itself, whether or not decoding succeeds.
    return stream ? Mix_LoadWAV_RW(stream, 1) : nullptr;
}

// The loader reads a stream's file through this wrapper, which reads nothing
// more once the loader is asked to stop, so a long decode ends at once.
size_t SDLCALL stoppable_read(SDL_RWops *context, void *buffer, size_t size, size_t count)
{
    if (stream_loader_stop.load(std::memory_order_relaxed)) return 0;
    // data1 holds the real file opened by decode_stream.
    return SDL_RWread(static_cast<SDL_RWops *>(context->hidden.unknown.data1), buffer, size, count);
}

// Once stopped, seeks and the size fail as reads do: a decoder that keeps
// seeking backwards for a page would otherwise never give up.
Sint64 SDLCALL stoppable_seek(SDL_RWops *context, Sint64 offset, int whence)
{
    if (stream_loader_stop.load(std::memory_order_relaxed)) return -1;
    return SDL_RWseek(static_cast<SDL_RWops *>(context->hidden.unknown.data1), offset, whence);
}

Sint64 SDLCALL stoppable_size(SDL_RWops *context)
{
    if (stream_loader_stop.load(std::memory_order_relaxed)) return -1;
    return SDL_RWsize(static_cast<SDL_RWops *>(context->hidden.unknown.data1));
}

// The wrapper is only read, so writes store nothing.
size_t SDLCALL stoppable_write(SDL_RWops *, const void *, size_t, size_t) { return 0; }

int SDLCALL stoppable_close(SDL_RWops *context)
{
    // Closes the inner file, then frees the wrapper that SDL_AllocRW made.
    int result = SDL_RWclose(static_cast<SDL_RWops *>(context->hidden.unknown.data1));
    SDL_FreeRW(context);
    return result;
}

// A stream decoded whole unless the loader is stopped meanwhile; a stopped
// decode gives nothing (what it had decoded is freed).
Mix_Chunk *decode_stream(const std::string &name)
{
    SDL_RWops *file = open_sample(name);
    if (!file) return nullptr;
    SDL_RWops *wrapper = SDL_AllocRW();
    if (!wrapper) {
        SDL_RWclose(file);
        return nullptr;
    }
    wrapper->type = SDL_RWOPS_UNKNOWN;
    wrapper->hidden.unknown.data1 = file;
    wrapper->size = stoppable_size;
    wrapper->seek = stoppable_seek;
    wrapper->read = stoppable_read;
    wrapper->write = stoppable_write;
    wrapper->close = stoppable_close;
    // The 1 hands the wrapper to SDL_mixer, whose close ends in stoppable_close and so also closes
    // the file.
    Mix_Chunk *chunk = Mix_LoadWAV_RW(wrapper, 1);
    // A decoder may return a short chunk when reads suddenly stop; that chunk is dropped too.
    if (chunk && stream_loader_stop.load()) {
        Mix_FreeChunk(chunk);
        chunk = nullptr;
    }
    return chunk;
}

struct stream_load_job {
    std::vector<std::string> names; // one per stream slot, in list order
};

// Runs on the loader thread, or on the caller when the thread could not be made. It stops before
// the next slot once the stop flag is set. It owns the job and deletes it.
int SOUND_stream_loader_thread(void *data)
{
    stream_load_job *job = static_cast<stream_load_job *>(data);
    int loaded = 0, failed = 0;
    size_t count = std::min(job->names.size(), (size_t)SOUND_MAX_SAMPLES), i = 0;
    for (; i < count && !stream_loader_stop.load(); i++) {
        Mix_Chunk *chunk = decode_stream(job->names[i]);
        if (chunk) {
            sound_streams[i] = chunk;
            loaded++;
        } else if (!stream_loader_stop.load()) {
            failed++;
            MAIN_add_to_log_format("SDL stream load failed: %.200s (err=%s)", job->names[i].c_str(), SDL_GetError());
        }
    }
    if (stream_loader_stop.load())
        MAIN_add_to_log_format("SDL audio stream load stopped: loaded=%d failed=%d not loaded=%d", loaded, failed,
                               (int)(count - (size_t)(loaded + failed)));
    else MAIN_add_to_log_format("SDL audio stream load: loaded=%d failed=%d", loaded, failed);
    delete job;
    return 0;
}

// Also resets every stream's channel to -1.
void free_all_samples()
{
    for (int i = 0; i < SOUND_MAX_SAMPLES; i++) {
        if (sound_effects[i]) Mix_FreeChunk(sound_effects[i]);
        if (sound_streams[i]) Mix_FreeChunk(sound_streams[i]);
        sound_effects[i] = sound_streams[i] = nullptr;
        stream_channel_map[i] = -1;
    }
}

// Drops inactive entries from the end of a list.
void trim_list(const bool *active, int *count)
{
    while (*count > 0 && !active[*count - 1]) (*count)--;
}
} // namespace

// ---------------------------------------------------------------- set-up and shutdown

void SOUND_set_preferred_driver(int driver) { sdl_preferred_driver = driver; }

void SOUND_setup()
{
    // A second call closes the mixer and frees every sample before opening afresh.
    if (sound_backend_ready) SOUND_shutdown();
    current_persistant_channels = 0;
    fading_channel_count = 0;
    for (int i = 0; i < SOUND_MAX_SAMPLES; i++) {
        sound_effects[i] = sound_streams[i] = nullptr;
        stream_channel_map[i] = -1;
    }
    // Headless runs keep the dummy driver whatever the command line prefers.
    const char *forced = SDL_getenv("SDL_AUDIODRIVER");
    bool dummy = forced && SDL_strcmp(forced, "dummy") == 0;
    // The preferred driver is an index into SDL's driver list; an index out of that range is
    // ignored.
    if (!dummy && sdl_preferred_driver >= 0 && sdl_preferred_driver < SDL_GetNumAudioDrivers()) {
        const char *name = SDL_GetAudioDriver(sdl_preferred_driver);
        if (name) SDL_setenv("SDL_AUDIODRIVER", name, 1);
    }
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            MAIN_add_to_log_format("SDL audio init failed: %s", SDL_GetError());
            return;
        }
        sdl_audio_initialized_here = true;
    }
    // 44100 Hz, signed 16-bit samples in native order, stereo, 4096-sample buffers.
    if (Mix_OpenAudio(MIXER_FREQUENCY, AUDIO_S16SYS, MIXER_CHANNELS_OUT, MIXER_CHUNK_SAMPLES) != 0) {
        MAIN_add_to_log_format("SDL_mixer open failed: %s", Mix_GetError());
        if (sdl_audio_initialized_here) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdl_audio_initialized_here = false;
        return;
    }
    Mix_AllocateChannels(SOUND_MIXER_CHANNELS);
    if (reserved_stream_channels < 1) reserved_stream_channels = 1;
    if (reserved_stream_channels > SOUND_MIXER_CHANNELS) reserved_stream_channels = SOUND_MIXER_CHANNELS;
    // SDL_mixer leaves reserved channels out of its own free-channel choice; this code names
    // channels explicitly in any case.
    Mix_ReserveChannels(reserved_stream_channels);
    sound_backend_ready = true;
    const char *driver = SDL_GetCurrentAudioDriver();
    if (driver) MAIN_add_to_log_format("SDL audio backend initialized (%s)", driver);
    else MAIN_add_to_log("SDL audio backend initialized");
}

void SOUND_load_sound_effects()
{
    if (!sound_backend_ready) return;
    int loaded = 0, failed = 0;
    int count = GPL_list_size("SOUND_FX");
    for (int i = 0; i < count && i < SOUND_MAX_SAMPLES; i++) {
        if (sound_effects[i]) Mix_FreeChunk(sound_effects[i]);
        sound_effects[i] = decode_sample(sample_file_name("sound_fx", "SOUND_FX", i));
        if (sound_effects[i]) loaded++;
        else failed++;
    }
    MAIN_add_to_log_format("SDL audio SFX load: loaded=%d failed=%d", loaded, failed);
}

void SOUND_open_sound_streams()
{
    if (!sound_backend_ready) return;
    // Any running loader is stopped first, since it writes into the very slots freed below.
    SOUND_stop_stream_loader();
    stream_load_job *job = new stream_load_job;
    int count = GPL_list_size("STREAMS");
    for (int i = 0; i < count && i < SOUND_MAX_SAMPLES; i++) {
        if (sound_streams[i]) {
            Mix_FreeChunk(sound_streams[i]);
            sound_streams[i] = nullptr;
        }
        std::string name = sample_file_name("streams", "STREAMS", i);
        // An empty name makes open_sample return null, so the slot counts as failed.
        if (name.size() > STREAM_NAME_LIMIT) name.clear(); // too long to be a stream's name: it fails to load
        job->names.push_back(name);
    }
    // A run that ends early (a fatal message) still joins the loader before
    // the program's own tear-down frees what it uses.
    static bool join_at_exit = false;
    // Registered at most once, and retried on a later call if atexit failed.
    if (!join_at_exit) join_at_exit = atexit(SOUND_stop_stream_loader) == 0;
    s_stream_load_thread = SDL_CreateThread(SOUND_stream_loader_thread, "KesStreamLoad", job);
    // Without a thread the streams decode here, and this call blocks until they are done.
    if (!s_stream_load_thread) SOUND_stream_loader_thread(job);
}

void SOUND_wait_for_stream_loader()
{
    if (!s_stream_load_thread) return;
    // Joining makes every write the loader made to sound_streams visible to this thread.
    SDL_WaitThread(s_stream_load_thread, nullptr);
    s_stream_load_thread = nullptr;
}

void SOUND_stop_stream_loader()
{
    if (!s_stream_load_thread) return;
    stream_loader_stop.store(true);
    SOUND_wait_for_stream_loader();
    // Cleared after the join so the next loader starts with a clear flag.
    stream_loader_stop.store(false);
}

void SOUND_shutdown()
{
    // Runs even when the mixer is not ready, so a loader is never left running.
    SOUND_stop_stream_loader();
    if (!sound_backend_ready) return;
    Mix_HaltChannel(-1);
    free_all_samples();
    Mix_CloseAudio();
    if (sdl_audio_initialized_here) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sdl_audio_initialized_here = false;
    sound_backend_ready = false;
    current_persistant_channels = 0;
    fading_channel_count = 0;
}

// ---------------------------------------------------------------- playing

int SOUND_mixer_volume(int volume, bool music)
{
    float level = music ? global_music_level : global_sound_level;
    // Volume 200 at level 0.5 gives 100, and 100 * MIX_MAX_VOLUME / 255 gives 50 when
    // MIX_MAX_VOLUME is 128.
    float scaled = (float)clamp_byte(volume) * level;
    int v = scaled <= 0.0f ? 0 : (scaled >= 255.0f ? 255 : (int)scaled);
    return v * MIX_MAX_VOLUME / 255;
}

int SOUND_play_sound(int effect, int volume, int, int pan, int loop, int music)
{
    if (!sound_backend_ready || effect < 0 || effect >= SOUND_MAX_SAMPLES || !sound_effects[effect]) return -1;
    // The first free channel above the stream channels; volume and pan are
    // set before the sound starts so its first samples are already right.
    for (int channel = reserved_stream_channels; channel < SOUND_MIXER_CHANNELS; channel++) {
        if (Mix_Playing(channel)) continue;
        set_volume_and_pan(channel, volume, pan, music != 0);
        // A loop request repeats the sound forever (-1); otherwise it plays once.
        return Mix_PlayChannel(channel, sound_effects[effect], loop ? -1 : 0);
    }
    return -1;
}

void SOUND_adjust_sound(int channel, int volume, int, int pan, int music)
{
    if (!playing(channel)) return;
    set_volume_and_pan(channel, volume, pan, music != 0);
}

void SOUND_stop_sound(int channel)
{
    if (playing(channel)) Mix_HaltChannel(channel);
}

int SOUND_play_stream(int stream, int volume, int, int pan, int loop, int music)
{
    if (!sound_backend_ready || stream < 0 || stream >= SOUND_MAX_SAMPLES) return -1;
    // The first stream request may wait for all streams to finish decoding.
    SOUND_wait_for_stream_loader();
    if (!sound_streams[stream]) return -1;
    // A stream still playing is halted, so each stream plays on at most one channel.
    if (playing(stream_channel_map[stream])) Mix_HaltChannel(stream_channel_map[stream]);
    int channel = 0; // all stream channels busy: channel 0's sound is replaced
    for (int c = 0; c < reserved_stream_channels; c++) {
        if (!Mix_Playing(c)) {
            channel = c;
            break;
        }
    }
    set_volume_and_pan(channel, volume, pan, music != 0);
    channel = Mix_PlayChannel(channel, sound_streams[stream], loop ? -1 : 0);
    // Mix_PlayChannel returns -1 on failure, which leaves the map at -1.
    stream_channel_map[stream] = channel;
    return channel;
}

void SOUND_stop_stream(int stream)
{
    if (stream < 0 || stream >= SOUND_MAX_SAMPLES) return;
    if (playing(stream_channel_map[stream])) Mix_HaltChannel(stream_channel_map[stream]);
    stream_channel_map[stream] = -1;
}

// ---------------------------------------------------------------- levels

void SOUND_set_global_sound_volume(int volume) { global_sound_level = (float)volume / 10000.0f; }
void SOUND_set_global_music_volume(int volume) { global_music_level = (float)volume / 10000.0f; }

namespace {
int level_to_int(float level)
{
    float scaled = 10000.0f * level;
    // Levels too far out of range saturate instead of converting out of int range.
    if (scaled >= 2147483520.0f) return 2147483647;
    if (scaled <= -2147483520.0f) return -2147483647;
    return (int)scaled;
}
} // namespace

int SOUND_get_global_sound_volume() { return level_to_int(global_sound_level); }
int SOUND_get_global_music_volume() { return level_to_int(global_music_level); }

// ---------------------------------------------------------------- channel lists

void SOUND_add_persistant_channel(int channel)
{
    // A bad channel or a full list drops the request without notice.
    if (!real_channel(channel) || current_persistant_channels >= SOUND_MAX_PERSISTANT_CHANNELS) return;
    persistant_channel_array[current_persistant_channels] = channel;
    persistant_channel_array_active[current_persistant_channels] = true;
    current_persistant_channels++;
}

void SOUND_remove_from_persistant_channels(int channel)
{
    // Every match is flagged inactive; the count is left for later trimming.
    for (int i = 0; i < current_persistant_channels; i++) {
        if (persistant_channel_array[i] == channel) persistant_channel_array_active[i] = false;
    }
}

void SOUND_stop_persistant_channels()
{
    // A released entry no longer belongs to the scene and keeps playing.
    for (int i = 0; i < current_persistant_channels; i++) {
        // Only active entries are halted; the list then empties.
        if (persistant_channel_array_active[i] && playing(persistant_channel_array[i])) {
            Mix_HaltChannel(persistant_channel_array[i]);
        }
    }
    current_persistant_channels = 0;
}

void SOUND_transfer_persistant_channels_to_fader_channels()
{
    // Every entry is copied, inactive ones too, and starts active in the fader list. Entries
    // beyond the fader list's room are dropped, and the persistent list empties either way.
    for (int i = 0; i < current_persistant_channels && fading_channel_count < SOUND_MAX_FADER_CHANNELS; i++) {
        fading_channel_array[fading_channel_count] = persistant_channel_array[i];
        fading_channel_array_active[fading_channel_count] = true;
        fading_channel_count++;
    }
    current_persistant_channels = 0;
}

void SOUND_check_persistant_channel_validity()
{
    for (int i = 0; i < current_persistant_channels; i++) {
        // Channels that have stopped are flagged inactive; trim_list then drops the inactive
        // entries at the end.
        if (!playing(persistant_channel_array[i])) persistant_channel_array_active[i] = false;
    }
    trim_list(persistant_channel_array_active, &current_persistant_channels);
}

void SOUND_add_fader_channel(int channel)
{
    if (!real_channel(channel) || fading_channel_count >= SOUND_MAX_FADER_CHANNELS) return;
    fading_channel_array[fading_channel_count] = channel;
    fading_channel_array_active[fading_channel_count] = true;
    fading_channel_count++;
}

void SOUND_fade_channels()
{
    for (int i = 0; i < fading_channel_count; i++) {
        if (!fading_channel_array_active[i]) continue;
        int channel = fading_channel_array[i];
        if (!playing(channel)) {
            fading_channel_array_active[i] = false;
            continue;
        }
        // A volume of -1 only queries. Each call lowers a channel by SOUND_FADE_STEP until it is
        // below SOUND_FADE_FLOOR, and then halts it.
        int volume = Mix_Volume(channel, -1);
        if (volume >= SOUND_FADE_FLOOR) {
            Mix_Volume(channel, volume - SOUND_FADE_STEP);
        } else {
            Mix_HaltChannel(channel);
            fading_channel_array_active[i] = false;
        }
    }
    trim_list(fading_channel_array_active, &fading_channel_count);
}

void SOUND_update_channels() {}

int SOUND_count_persistent_channels() { return current_persistant_channels; }
int SOUND_count_fader_channels() { return fading_channel_count; }

// ---------------------------------------------------------------- queries

bool SOUND_backend_ready() { return sound_backend_ready; }

bool SOUND_is_effect_loaded(int effect)
{
    return effect >= 0 && effect < SOUND_MAX_SAMPLES && sound_effects[effect] != nullptr;
}

bool SOUND_is_stream_loaded(int stream)
{
    // Joins the loader first, so the answer reflects finished decoding.
    SOUND_wait_for_stream_loader();
    return stream >= 0 && stream < SOUND_MAX_SAMPLES && sound_streams[stream] != nullptr;
}

bool SOUND_channel_playing(int channel) { return playing(channel); }

int SOUND_channel_volume(int channel)
{
    if (!sound_backend_ready || !real_channel(channel)) return -1;
    return Mix_Volume(channel, -1);
}

int SOUND_stream_channel(int stream)
{
    if (stream < 0 || stream >= SOUND_MAX_SAMPLES) return -1;
    // -1 when the stream has not been started, or was stopped.
    return stream_channel_map[stream];
}
