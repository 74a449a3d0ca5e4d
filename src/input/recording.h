#pragma once
// Input recording and demo files. Each of the 8 players has a recording bay.
// While a bay records, every player-button query of that player sets a flag
// for the button in the tick's flags (and power queries store the answer);
// once per tick the flags and powers are appended to per-button run-length
// streams. While a bay plays back, the player's buttons answer from the
// streams instead of the devices. Scripts may store named integers in a
// recording. A bay is saved to and loaded from a ".dem" file in "demos",
// whose 2184-byte header is the bay's record.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

constexpr int CONTROL_PLAYERS = 8;
constexpr int CONTROL_BUTTONS = 32;
constexpr int CONTROL_DEMO_HEADER_SIZE = 2184;
// The largest demo file read: 256 MB, hours of play with every button
// changing at every tick. Anything larger, and anything that is not a
// plain file, is refused before it is read.
constexpr uint64_t CONTROL_DEMO_MAX_BYTES = (uint64_t)256 << 20;
// Streams grow by this many runs when full (and start with as many).
constexpr int CONTROL_RECORDING_GROWTH = 8192;

// The per-tick flags of one button.
enum : uint8_t {
    CONTROL_RECORDED_HIT = 1,
    CONTROL_RECORDED_DOWN = 2,
    CONTROL_RECORDED_REPEAT = 4,
    CONTROL_RECORDED_DOUBLE_CLICK = 8,
    CONTROL_RECORDED_RELEASE = 16,
};

// Run-length stream: values[i] held for runs[i] consecutive ticks. While
// recording, length is the capacity and last_index the run being extended;
// once finished (and in a loaded file) both are the number of runs.
struct CONTROL_run_stream {
    int32_t length = 0;
    int32_t last_index = 0;
    std::vector<uint8_t> values;
    std::vector<int32_t> runs;
};

struct CONTROL_recording_bay {
    int32_t recorded_ticks = 0; // -1 right after an immediate start
    uint8_t flags[CONTROL_BUTTONS] = {};
    int8_t powers[CONTROL_BUTTONS] = {};
    // Playback cursors: the current run of each stream and the ticks used of it.
    int32_t flag_run_index[CONTROL_BUTTONS] = {};
    int32_t flag_run_step[CONTROL_BUTTONS] = {};
    int32_t power_run_index[CONTROL_BUTTONS] = {};
    int32_t power_run_step[CONTROL_BUTTONS] = {};
    CONTROL_run_stream flag_streams[CONTROL_BUTTONS];
    CONTROL_run_stream power_streams[CONTROL_BUTTONS];
    std::vector<std::pair<int32_t, int32_t>> values; // named integers (key, value)
    std::vector<uint8_t> spare_list_a;               // 8-byte items, kept as read
    std::vector<uint8_t> spare_list_b;               // 4-byte items, kept as read
    bool recording = false;
    bool has_recording = false;
    bool playing = false;
    bool loaded = false;
    bool start_recording_next_tick = false;
    bool start_playback_next_tick = false;
    int32_t position = 0; // -1 right after an immediate start
};

extern CONTROL_recording_bay rpi[CONTROL_PLAYERS];
// The index of the next demo file, kept in config.txt as "#NEXT DEMO INDEX = ".
extern int demo_file_index;

void CONTROL_setup_recording_bays();
void CONTROL_start_recording_input_next_frame(int player);
void CONTROL_start_recording_input(int player);
void CONTROL_stop_recording_input(int player);
void CONTROL_start_playback_input_next_frame(int player);
void CONTROL_play_recorded_input(int player);
// Plays a loaded demo from the next tick on and, unlike a start from a
// script, leaves it loaded so that its named integers stay readable (the
// -playdemo option, armed before the first tick).
void CONTROL_play_demo_from_first_tick(int player);
void CONTROL_stop_playback(int player);
// 2 while playing, else 1 while recording, else 0.
int CONTROL_get_recording_playback_status(int player);
void CONTROL_write_variable_data_to_recorded_input(int player, int key, int value);
// The value stored under key in a loaded bay, else -1.
int CONTROL_read_variable_data_from_recorded_input(int player, int key);
// Saves as "demos\<name>_<index>.dem" and advances the demo index; true when
// the file was written.
bool CONTROL_save_recorded_input(int player, const char *name);
// Loads "demos\<name>.dem"; a missing file changes nothing. True when loaded.
bool CONTROL_load_compressed_recorded_input_and_inflate(int player, const char *name);
// Loads a demo file by its own path (the -playdemo option). A missing or
// damaged file is reported and changes nothing. True when loaded.
bool CONTROL_load_demo_file(int player, const char *path);
// Stops and saves every bay that records, as "<name>_<player>".
void CONTROL_stop_and_save_active_channels(const char *name);
void CONTROL_destroy_stored_data(int player);
void CONTROL_destroy_realtime_compressed_recording(int player);
// Once per tick, after the devices are read: starts, appends and plays back.
void CONTROL_manage_recording();
// Appends the bay's flags and powers of this tick to its streams.
void CONTROL_dump_realtime_compressed_button_data(int player);
// True while the player's buttons answer from a playback.
bool CONTROL_playback_answers(int player);

// The demo file as bytes, and back (header, then every stream, then the
// lists). Reading checks every length against the data's size before
// anything is allocated and leaves the bay unchanged on failure; why is
// written into error.
std::vector<uint8_t> CONTROL_demo_to_bytes(const CONTROL_recording_bay &bay);
bool CONTROL_demo_from_bytes(const uint8_t *data, size_t size, CONTROL_recording_bay &bay, std::string &error);
