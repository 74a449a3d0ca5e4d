/*
 * Keeps one recording bay per player in rpi and drives it once per tick through
 * CONTROL_manage_recording. That call arms pending starts, appends the tick's flags and powers to
 * per-button run-length streams through append_value, or moves playback cursors and copies the
 * current run values back into flags and powers. Stopping a recording runs finish_stream, which
 * turns each open stream into a plain count of runs. Saving writes a fixed header and then the
 * streams and lists through CONTROL_demo_to_bytes. Loading screens and reads the file, then parses
 * it into a separate bay with CONTROL_demo_from_bytes, so the live bay is replaced only on
 * success.
 */
#include "input/recording.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "storage/file_stuff.h"
#include "storage/message_sink.h"
#include "storage/project_files.h"

// Indexed 0 to CONTROL_PLAYERS-1; every public entry point checks the index with valid_player
// before touching it.
CONTROL_recording_bay rpi[CONTROL_PLAYERS];
// Number put into saved demo names; each successful save moves it forward, wrapping within 0 to
// 9999.
int demo_file_index = 0;

namespace {
bool valid_player(int player) { return player >= 0 && player < CONTROL_PLAYERS; }

// Replacing the stream with a default one drops both vectors and zeroes length, so the next
// append_value starts again from its first-value branch.
void free_stream(CONTROL_run_stream &stream) { stream = CONTROL_run_stream{}; }

// Extends the stream's last run when the value repeats, else starts a new run.
void append_value(CONTROL_run_stream &stream, uint8_t value)
{
    // First value: 8192 slots of capacity, and length holds that capacity rather than a count.
    // Appending 3, then 3, then 5 gives values {3,5} and runs {2,1}, with last_index 1.
    if (stream.length == 0) {
        stream.values.assign(CONTROL_RECORDING_GROWTH, 0);
        stream.runs.assign(CONTROL_RECORDING_GROWTH, 0);
        stream.length = CONTROL_RECORDING_GROWTH;
        stream.last_index = 0;
        stream.values[0] = value;
        stream.runs[0] = 1;
        return;
    }
    size_t last = (size_t)stream.last_index;
    // A run stops growing at INT32_MAX; the next equal value then opens a new run holding the same
    // value.
    if (stream.values[last] == value && stream.runs[last] < INT32_MAX) {
        stream.runs[last]++;
        return;
    }
    // The capacity is full when last_index+1 reaches length; both vectors then grow together by
    // CONTROL_RECORDING_GROWTH.
    if (stream.last_index + 1 >= stream.length) {
        if (stream.length > INT32_MAX - CONTROL_RECORDING_GROWTH) return; // years of changes: stop growing
        stream.length += CONTROL_RECORDING_GROWTH;
        stream.values.resize((size_t)stream.length, 0);
        stream.runs.resize((size_t)stream.length, 0);
    }
    stream.last_index++;
    stream.values[(size_t)stream.last_index] = value;
    stream.runs[(size_t)stream.last_index] = 1;
}

// Turns the run being extended into the number of runs and drops the spare capacity.
void finish_stream(CONTROL_run_stream &stream)
{
    // A stream that never got a value keeps length 0, which already means no runs.
    if (stream.length == 0) return;
    // last_index points at the last run, so adding one gives the count. With two runs in 8192
    // slots, length becomes 2 and both vectors are cut to 2.
    stream.last_index++;
    // When the capacity is exactly full, length already equals the count and nothing is trimmed.
    if (stream.last_index < stream.length) {
        stream.length = stream.last_index;
        stream.values.resize((size_t)stream.length);
        stream.runs.resize((size_t)stream.length);
        stream.values.shrink_to_fit();
        stream.runs.shrink_to_fit();
    }
}

// Zeroes the tick's gathered flags and powers, so the next tick's queries start from no flags.
void clear_tick(CONTROL_recording_bay &bay)
{
    memset(bay.flags, 0, sizeof bay.flags);
    memset(bay.powers, 0, sizeof bay.powers);
}

// Puts every stream back at its first run, with no ticks used of it.
void reset_cursors(CONTROL_recording_bay &bay)
{
    memset(bay.flag_run_index, 0, sizeof bay.flag_run_index);
    memset(bay.flag_run_step, 0, sizeof bay.flag_run_step);
    memset(bay.power_run_index, 0, sizeof bay.power_run_index);
    memset(bay.power_run_step, 0, sizeof bay.power_run_step);
}

// Runs of a finished stream, which playback never reads past.
int32_t run_count(const CONTROL_run_stream &stream) { return stream.length; }

// step counts the ticks used of run index, and reaching runs[index] moves to the next run. With
// runs {2,1} the cursor goes (0,0), (0,1), (1,0), then (2,0), which is past the end. An
// out-of-range cursor is left unchanged.
void advance_cursor(const CONTROL_run_stream &stream, int32_t &index, int32_t &step)
{
    if (index < 0 || index >= run_count(stream)) return;
    step++;
    if (step >= stream.runs[(size_t)index]) {
        step = 0;
        index++;
    }
}

uint8_t value_at(const CONTROL_run_stream &stream, int32_t index)
{
    // An empty or used-up stream reads as 0: no flags and zero power.
    if (index < 0 || index >= run_count(stream)) return 0;
    return stream.values[(size_t)index];
}

// Copies the value under each cursor into flags and powers, so they hold the played tick's input.
void load_current_tick(CONTROL_recording_bay &bay)
{
    for (int b = 0; b < CONTROL_BUTTONS; b++) {
        bay.flags[b] = value_at(bay.flag_streams[b], bay.flag_run_index[b]);
        bay.powers[b] = (int8_t)value_at(bay.power_streams[b], bay.power_run_index[b]);
    }
}

// The recording half runs before the playback half. A pending start always wins over the running
// state of its half for that tick.
void manage_bay(CONTROL_recording_bay &bay, int player)
{
    if (bay.start_recording_next_tick) {
        bay.start_recording_next_tick = false;
        CONTROL_destroy_realtime_compressed_recording(player);
        bay.recording = true;
        bay.recorded_ticks = 0;
        clear_tick(bay);
    } else if (bay.recording) {
        // The count stops at INT32_MAX, but the appends go on.
        if (bay.recorded_ticks < INT32_MAX) bay.recorded_ticks++;
        // After an immediate start, recorded_ticks is -1 and this first pass only brings it to 0.
        // The partial tick in which the recording began is therefore dropped. A deferred start
        // sets 0, so its next tick is counted as 1 and appended.
        if (bay.recorded_ticks > 0) CONTROL_dump_realtime_compressed_button_data(player);
        clear_tick(bay);
    }

    if (bay.start_playback_next_tick) {
        bay.start_playback_next_tick = false;
        bay.playing = true;
        bay.position = 0;
        reset_cursors(bay);
        // A bay with no recorded ticks loads nothing and keeps its current flags.
        if (bay.position < bay.recorded_ticks) load_current_tick(bay);
    } else if (bay.playing) {
        if (bay.position >= bay.recorded_ticks) return; // used up: the devices answer again
        bay.position++;
        // Position -1 comes from an immediate start. Reaching 0 resets the cursors instead of
        // advancing them, so tick 0 is played first. With 3 recorded ticks, the passes play ticks
        // 0, 1 and 2; position then becomes 3 and nothing more is loaded.
        if (bay.position == 0) {
            reset_cursors(bay);
        } else if (bay.position < bay.recorded_ticks) {
            for (int b = 0; b < CONTROL_BUTTONS; b++) {
                advance_cursor(bay.flag_streams[b], bay.flag_run_index[b], bay.flag_run_step[b]);
                advance_cursor(bay.power_streams[b], bay.power_run_index[b], bay.power_run_step[b]);
            }
        }
        if (bay.position < bay.recorded_ticks) load_current_tick(bay);
    }
}

// Little-endian writers and readers over a byte buffer.
void put32(std::vector<uint8_t> &out, size_t at, int32_t value)
{
    // Writes the low byte first: 258 becomes bytes 2, 1, 0, 0.
    uint32_t v = (uint32_t)value;
    for (int i = 0; i < 4; i++) out[at + (size_t)i] = (uint8_t)(v >> (8 * i));
}

void append32(std::vector<uint8_t> &out, int32_t value)
{
    // Grows the buffer by four bytes, then fills them in place.
    out.resize(out.size() + 4);
    put32(out, out.size() - 4, value);
}

int32_t get32(const uint8_t *data, size_t at)
{
    uint32_t v = 0;
    // Reads unchecked, so callers must first make sure at+4 lies inside the data.
    for (int i = 0; i < 4; i++) v |= (uint32_t)data[at + (size_t)i] << (8 * i);
    return (int32_t)v;
}

// Header offsets.
constexpr size_t H_RECORDED_TICKS = 0, H_FLAGS = 4, H_POWERS = 36, H_FLAG_RUN_INDEX = 68, H_FLAG_RUN_STEP = 196,
                 H_POWER_RUN_INDEX = 324, H_POWER_RUN_STEP = 452, H_STREAMS = 584, H_STREAM_SIZE = 24,
                 H_VALUE_COUNT = 2120, H_SPARE_B_COUNT = 2136, H_SPARE_A_COUNT = 2152, H_RECORDING = 2168,
                 H_HAS_RECORDING = 2169, H_PLAYING = 2170, H_LOADED = 2171, H_START_RECORDING = 2172,
                 H_START_PLAYBACK = 2173, H_POSITION = 2176;

// Each button has two 24-byte records, flag first and power second. Button 2's power record starts
// at 584 + 2*48 + 24 = 704, and button 31's ends at 2120, where H_VALUE_COUNT begins.
size_t stream_offset(int button, bool power) { return H_STREAMS + (size_t)button * 2 * H_STREAM_SIZE + (power ? H_STREAM_SIZE : 0); }

// The number of runs a stream holds on disk: a finished stream's length.
int32_t runs_on_disk(const CONTROL_run_stream &stream)
{
    // Clamps the count to both vector sizes and to zero, so append_stream never reads past either
    // vector.
    int32_t runs = stream.length;
    if (runs > (int32_t)stream.values.size()) runs = (int32_t)stream.values.size();
    if (runs > (int32_t)stream.runs.size()) runs = (int32_t)stream.runs.size();
    return runs < 0 ? 0 : runs;
}

// Writes every value byte first and then every run as 4 bytes, so each run costs 5 bytes. The size
// check in CONTROL_demo_from_bytes counts on this.
void append_stream(std::vector<uint8_t> &out, const CONTROL_run_stream &stream)
{
    int32_t runs = runs_on_disk(stream);
    out.insert(out.end(), stream.values.begin(), stream.values.begin() + runs);
    for (int32_t i = 0; i < runs; i++) append32(out, stream.runs[(size_t)i]);
}

// The caller must already have checked that runs*5 bytes remain at at. The stream comes back in
// its finished form, with length and last_index both set to the run count. at moves past what was
// read.
void read_stream(const uint8_t *data, size_t &at, int32_t runs, CONTROL_run_stream &stream)
{
    stream = CONTROL_run_stream{};
    if (runs == 0) return;
    stream.length = stream.last_index = runs;
    stream.values.assign(data + at, data + at + (size_t)runs);
    at += (size_t)runs;
    stream.runs.resize((size_t)runs);
    for (int32_t i = 0; i < runs; i++, at += 4) stream.runs[(size_t)i] = get32(data, at);
}

// "demos\<name>_<index>.dem" with every space turned into "0".
std::string demo_save_name(const char *name, int index)
{
    // "%4i" pads the index with spaces, and the loop turns them into '0'. It also turns spaces in
    // the name into '0', so "my run" with index 7 gives "demos\my0run_0007.dem".
    std::string text = std::string("demos\\") + name + "_";
    char number[16];
    snprintf(number, sizeof number, "%4i", index);
    text += number;
    text += ".dem";
    for (char &c : text) {
        if (c == ' ') c = '0';
    }
    return text;
}

// Reads at most CONTROL_DEMO_MAX_BYTES + 1 bytes: a longer file is no demo.
bool read_whole_file(FILE *file, std::vector<uint8_t> &data)
{
    // Reads in 64 KiB chunks and stops once the data passes CONTROL_DEMO_MAX_BYTES, so the
    // caller's size check catches an endless or growing source.
    data.clear();
    uint8_t buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) {
        data.insert(data.end(), buffer, buffer + got);
        if (data.size() > CONTROL_DEMO_MAX_BYTES) break;
    }
    // ferror tells a read error from a plain end of file; partial data read before an error comes
    // back with false.
    return !ferror(file);
}

// Why an open file cannot be a demo ("" when it can): anything but a plain
// file (a device or a pipe may never end), or one larger than a demo can be.
std::string not_a_demo(FILE *file)
{
    struct stat info;
    if (fileno(file) < 0 || fstat(fileno(file), &info) != 0) return ""; // read from the archive: the read is bounded
    if (!S_ISREG(info.st_mode)) return "it is not a plain file";
    // The size is compared as unsigned against the limit.
    if ((uint64_t)info.st_size > CONTROL_DEMO_MAX_BYTES) {
        return "it holds " + std::to_string((long long)info.st_size) + " bytes, more than a demo can (" +
               std::to_string(CONTROL_DEMO_MAX_BYTES) + ")";
    }
    return "";
}

// Reads a demo from an open file into the bay. A damaged file is reported
// and changes nothing; neither does a bay in the middle of a recording.
bool load_demo(int player, FILE *file, const char *shown_name)
{
    // load_demo takes ownership of file, and each path below closes it exactly once before
    // returning.
    std::string refused = not_a_demo(file);
    if (!refused.empty()) {
        fclose(file);
        OUTPUT_message_format("The demo file '%.200s' is refused: %s.", shown_name, refused.c_str());
        return false;
    }
    std::vector<uint8_t> data;
    bool read = read_whole_file(file, data);
    fclose(file);
    // Catches oversized sources whose size fstat could not report.
    if (data.size() > CONTROL_DEMO_MAX_BYTES) {
        OUTPUT_message_format("The demo file '%.200s' is refused: it is larger than a demo can be (%llu bytes).",
                              shown_name, (unsigned long long)CONTROL_DEMO_MAX_BYTES);
        return false;
    }
    // Checked after the close, so a bad player index leaves no file open.
    if (!valid_player(player)) return false;
    CONTROL_recording_bay &bay = rpi[player];
    // Loading now would replace streams that are still being appended to.
    if (bay.recording || bay.start_recording_next_tick) {
        OUTPUT_message_format("Not loading the demo '%.200s' while player %d's input is being recorded.", shown_name,
                              player + 1);
        return false;
    }
    // The size check runs first, so an oversized source that also failed is reported as too large.
    if (!read) {
        OUTPUT_message_format("Could not read the demo file '%.200s'.", shown_name);
        return false;
    }
    // Parsed into a separate bay, so a damaged file leaves rpi untouched.
    CONTROL_recording_bay loaded;
    std::string error;
    if (!CONTROL_demo_from_bytes(data.data(), data.size(), loaded, error)) {
        OUTPUT_message_format("The demo file '%.200s' is damaged (%s); it was not loaded.", shown_name, error.c_str());
        return false;
    }
    // Makes the named integers readable through CONTROL_read_variable_data_from_recorded_input.
    // The parsed bay has playing false, so any running playback ends with this move.
    loaded.loaded = true;
    bay = std::move(loaded);
    return true;
}
} // namespace

std::vector<uint8_t> CONTROL_demo_to_bytes(const CONTROL_recording_bay &bay)
{
    // The zero-filled header leaves every byte not written below as 0, including the unused tail
    // of each stream record.
    std::vector<uint8_t> out(CONTROL_DEMO_HEADER_SIZE, 0);
    put32(out, H_RECORDED_TICKS, bay.recorded_ticks);
    for (int b = 0; b < CONTROL_BUTTONS; b++) {
        out[H_FLAGS + (size_t)b] = bay.flags[b];
        out[H_POWERS + (size_t)b] = (uint8_t)bay.powers[b];
        // Cursors are written, although CONTROL_demo_from_bytes does not read them back.
        put32(out, H_FLAG_RUN_INDEX + 4 * (size_t)b, bay.flag_run_index[b]);
        put32(out, H_FLAG_RUN_STEP + 4 * (size_t)b, bay.flag_run_step[b]);
        put32(out, H_POWER_RUN_INDEX + 4 * (size_t)b, bay.power_run_index[b]);
        put32(out, H_POWER_RUN_STEP + 4 * (size_t)b, bay.power_run_step[b]);
        // Addresses mean nothing outside the running program: they stay zero.
        for (int power = 0; power < 2; power++) {
            const CONTROL_run_stream &stream = power ? bay.power_streams[b] : bay.flag_streams[b];
            int32_t runs = runs_on_disk(stream);
            // The run count goes into both of the first two fields; reading uses only the first.
            put32(out, stream_offset(b, power), runs);
            put32(out, stream_offset(b, power) + 4, runs);
        }
    }
    // The lists are stored as item counts; trailing bytes that do not form a whole item are
    // neither counted nor written.
    put32(out, H_VALUE_COUNT, (int32_t)bay.values.size());
    put32(out, H_SPARE_B_COUNT, (int32_t)(bay.spare_list_b.size() / 4));
    put32(out, H_SPARE_A_COUNT, (int32_t)(bay.spare_list_a.size() / 8));
    out[H_RECORDING] = bay.recording;
    out[H_HAS_RECORDING] = bay.has_recording;
    out[H_PLAYING] = bay.playing;
    out[H_LOADED] = bay.loaded;
    out[H_START_RECORDING] = bay.start_recording_next_tick;
    out[H_START_PLAYBACK] = bay.start_playback_next_tick;
    put32(out, H_POSITION, bay.position);
    // The body order must match the reader: for each button its flag stream and then its power
    // stream, then the (key, value) pairs, then spare list A and then spare list B.
    for (int b = 0; b < CONTROL_BUTTONS; b++) {
        append_stream(out, bay.flag_streams[b]);
        append_stream(out, bay.power_streams[b]);
    }
    for (const auto &[key, value] : bay.values) {
        append32(out, key);
        append32(out, value);
    }
    out.insert(out.end(), bay.spare_list_a.begin(), bay.spare_list_a.begin() + (bay.spare_list_a.size() / 8) * 8);
    out.insert(out.end(), bay.spare_list_b.begin(), bay.spare_list_b.begin() + (bay.spare_list_b.size() / 4) * 4);
    return out;
}

bool CONTROL_demo_from_bytes(const uint8_t *data, size_t size, CONTROL_recording_bay &bay, std::string &error)
{
    // A null pointer or a short buffer fails before any header field is read.
    if (!data || size < (size_t)CONTROL_DEMO_HEADER_SIZE) {
        error = "shorter than its " + std::to_string(CONTROL_DEMO_HEADER_SIZE) + "-byte header";
        return false;
    }
    // Every length is checked against what the file holds before anything is allocated.
    uint64_t needed = CONTROL_DEMO_HEADER_SIZE;
    int32_t runs[CONTROL_BUTTONS][2];
    for (int b = 0; b < CONTROL_BUTTONS; b++) {
        for (int power = 0; power < 2; power++) {
            runs[b][power] = get32(data, stream_offset(b, power));
            if (runs[b][power] < 0) {
                error = "a negative stream length for button " + std::to_string(b);
                return false;
            }
            // Each run takes 5 bytes on disk. 64 streams of up to INT32_MAX runs, plus the lists,
            // stay far below the uint64_t limit, so this sum cannot wrap. For one flag stream of 2
            // runs and nothing else, needed is 2184 + 10 = 2194.
            needed += (uint64_t)runs[b][power] * 5;
        }
    }
    int32_t value_count = get32(data, H_VALUE_COUNT);
    int32_t spare_a = get32(data, H_SPARE_A_COUNT);
    int32_t spare_b = get32(data, H_SPARE_B_COUNT);
    if (value_count < 0 || spare_a < 0 || spare_b < 0) {
        error = "a negative list count";
        return false;
    }
    needed += (uint64_t)value_count * 8 + (uint64_t)spare_a * 8 + (uint64_t)spare_b * 4;
    // Trailing bytes beyond what the lengths need are accepted and ignored.
    if (needed > size) {
        error = "its lengths need " + std::to_string(needed) + " bytes, the file has " + std::to_string(size);
        return false;
    }

    CONTROL_recording_bay result;
    result.recorded_ticks = get32(data, H_RECORDED_TICKS);
    for (int b = 0; b < CONTROL_BUTTONS; b++) {
        result.flags[b] = data[H_FLAGS + (size_t)b];
        result.powers[b] = (int8_t)data[H_POWERS + (size_t)b];
    }
    // Cursors, the running states and the position belong to the program
    // that wrote the file; a loaded bay starts idle at its first tick.
    result.has_recording = data[H_HAS_RECORDING] != 0;
    // The body starts right after the header.
    size_t at = CONTROL_DEMO_HEADER_SIZE;
    for (int b = 0; b < CONTROL_BUTTONS; b++) {
        read_stream(data, at, runs[b][0], result.flag_streams[b]);
        read_stream(data, at, runs[b][1], result.power_streams[b]);
    }
    // value_count already passed the size check, so this reserves at most size/8 pairs.
    result.values.reserve((size_t)value_count);
    for (int32_t i = 0; i < value_count; i++, at += 8) result.values.emplace_back(get32(data, at), get32(data, at + 4));
    // List A comes before list B in the body, although B's count sits first in the header.
    result.spare_list_a.assign(data + at, data + at + (size_t)spare_a * 8);
    at += (size_t)spare_a * 8;
    result.spare_list_b.assign(data + at, data + at + (size_t)spare_b * 4);
    // The bay is written only here, after every check has passed.
    bay = std::move(result);
    return true;
}

// Resets every bay to its defaults, which drops all streams and lists.
void CONTROL_setup_recording_bays()
{
    for (CONTROL_recording_bay &bay : rpi) bay = CONTROL_recording_bay{};
}

// The named integers are dropped now; the streams are wiped by manage_bay on the next tick.
void CONTROL_start_recording_input_next_frame(int player)
{
    if (!valid_player(player)) return;
    CONTROL_destroy_stored_data(player);
    rpi[player].start_recording_next_tick = true;
}

// Starts on this tick. Setting -1 makes the first manage_bay pass count to 0 without appending.
void CONTROL_start_recording_input(int player)
{
    if (!valid_player(player)) return;
    CONTROL_destroy_realtime_compressed_recording(player);
    rpi[player].recorded_ticks = -1;
    rpi[player].recording = true;
}

void CONTROL_stop_recording_input(int player)
{
    if (!valid_player(player)) return;
    CONTROL_recording_bay &bay = rpi[player];
    // Finishing twice would count a run that does not exist.
    if (bay.recording) {
        for (int b = 0; b < CONTROL_BUTTONS; b++) {
            finish_stream(bay.flag_streams[b]);
            finish_stream(bay.power_streams[b]);
        }
    }
    bay.recording = false;
    bay.start_recording_next_tick = false;
    bay.has_recording = true;
}

void CONTROL_start_playback_input_next_frame(int player)
{
    if (!valid_player(player)) return;
    // Clearing loaded makes named-integer reads return -1 during a playback started this way.
    rpi[player].loaded = false;
    rpi[player].start_playback_next_tick = true;
}

// Sets -1 without touching the cursors; the next manage_bay pass brings position to 0, resets the
// cursors and loads tick 0.
void CONTROL_play_recorded_input(int player)
{
    if (!valid_player(player)) return;
    rpi[player].playing = true;
    rpi[player].position = -1;
}

void CONTROL_play_demo_from_first_tick(int player)
{
    if (!valid_player(player)) return;
    rpi[player].start_playback_next_tick = true;
}

// Position and cursors are kept, but every start resets them.
void CONTROL_stop_playback(int player)
{
    if (!valid_player(player)) return;
    rpi[player].playing = false;
}

int CONTROL_get_recording_playback_status(int player)
{
    if (!valid_player(player)) return 0;
    if (rpi[player].playing) return 2;
    return rpi[player].recording ? 1 : 0;
}

bool CONTROL_playback_answers(int player)
{
    // Stays true from the start of playback until position reaches recorded_ticks, even though
    // playing remains set after that.
    return valid_player(player) && rpi[player].playing && rpi[player].position < rpi[player].recorded_ticks;
}

void CONTROL_write_variable_data_to_recorded_input(int player, int key, int value)
{
    if (!valid_player(player)) return;
    CONTROL_recording_bay &bay = rpi[player];
    // Duplicate keys are appended, and reading returns the first one stored.
    if (bay.recording || bay.start_recording_next_tick || bay.has_recording) bay.values.emplace_back(key, value);
}

int CONTROL_read_variable_data_from_recorded_input(int player, int key)
{
    if (!valid_player(player) || !rpi[player].loaded) return -1;
    // Linear scan in insertion order.
    for (const auto &[stored_key, value] : rpi[player].values) {
        if (stored_key == key) return value;
    }
    return -1;
}

bool CONTROL_save_recorded_input(int player, const char *name)
{
    if (!valid_player(player)) return false;
    CONTROL_recording_bay &bay = rpi[player];
    if (bay.recording || bay.playing) {
        // The bay is left as it is: a recording in progress must survive a
        // save asked for too early.
        OUTPUT_message("Trying to save demo before stopping recording or playing back!");
        return false;
    }
    bool saved = false;
    // With zero or -1 ticks nothing is written. The code falls through and still discards the
    // recording, then returns false.
    if (bay.recorded_ticks <= 0) {
        OUTPUT_message("Trying to save demo when no frames recorded!");
    } else {
        std::string file_name = MAIN_get_project_filename(demo_save_name(name ? name : "", demo_file_index).c_str(), true);
        if (file_name.empty()) return false; // refused with its own message; the recording is kept
        FILE *file = FILE_open_for_replace(file_name.c_str(), "wb");
        if (file) {
            std::vector<uint8_t> bytes = CONTROL_demo_to_bytes(bay);
            bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
            // saved is true only when the whole buffer was written and FILE_commit_replace reports
            // success.
            saved = FILE_commit_replace(file, file_name.c_str(), written);
        }
        if (!saved) {
            // Kept, so that a later save can still succeed.
            OUTPUT_message_format("Could not write the demo file '%.200s'.", file_name.c_str());
            return false;
        }
        // Wraps 9999 to 0 and folds a negative index into range: -3 becomes -2 % 10000 = -2, and
        // then 9998.
        int64_t next = ((int64_t)demo_file_index + 1) % 10000;
        demo_file_index = (int)(next < 0 ? next + 10000 : next);
    }
    // Reached after a successful write or when nothing was recorded. Both cases drop the streams
    // and lists and clear has_recording.
    CONTROL_destroy_realtime_compressed_recording(player);
    CONTROL_destroy_stored_data(player);
    bay.recorded_ticks = 0;
    bay.has_recording = false;
    return saved;
}

bool CONTROL_load_compressed_recorded_input_and_inflate(int player, const char *name)
{
    if (!valid_player(player)) return false;
    std::string file_name = std::string("demos\\") + (name ? name : "") + ".dem";
    // The name is joined to the folder first, so a name climbing out of "demos" is caught on the
    // full path.
    if (!FILE_is_safe_relative_path(file_name.c_str())) {
        OUTPUT_message_format("Refusing the demo name '%.200s': it leaves the demos folder.", name ? name : "");
        return false;
    }
    FILE *file = FILE_open_project_case_fallback(file_name.c_str(), "rb");
    // A missing file returns false with no message.
    if (!file) return false;
    return load_demo(player, file, file_name.c_str());
}

bool CONTROL_load_demo_file(int player, const char *path)
{
    // The path is used as given, with no folder check; a null or empty path counts as a failed
    // open.
    FILE *file = path && *path ? fopen(path, "rb") : nullptr;
    if (!file) {
        OUTPUT_message_format("Could not open the demo file '%.200s'.", path ? path : "");
        return false;
    }
    return load_demo(player, file, path);
}

void CONTROL_stop_and_save_active_channels(const char *name)
{
    for (int player = 0; player < CONTROL_PLAYERS; player++) {
        if (!rpi[player].recording) continue;
        CONTROL_stop_recording_input(player);
        // The save adds its own index, so name "run" for player 0 becomes "demos\run_0_0007.dem"
        // at index 7. A failed save is not reported here, and the stopped recording is kept.
        std::string channel_name = std::string(name ? name : "") + "_" + std::to_string(player);
        CONTROL_save_recorded_input(player, channel_name.c_str());
    }
}

// Drops the named integers and both spare lists; shrink_to_fit releases their memory too.
void CONTROL_destroy_stored_data(int player)
{
    if (!valid_player(player)) return;
    CONTROL_recording_bay &bay = rpi[player];
    bay.values.clear();
    bay.values.shrink_to_fit();
    bay.spare_list_a.clear();
    bay.spare_list_a.shrink_to_fit();
    bay.spare_list_b.clear();
    bay.spare_list_b.shrink_to_fit();
}

void CONTROL_destroy_realtime_compressed_recording(int player)
{
    if (!valid_player(player)) return;
    for (int b = 0; b < CONTROL_BUTTONS; b++) {
        free_stream(rpi[player].flag_streams[b]);
        free_stream(rpi[player].power_streams[b]);
    }
}

// Adds exactly one value per stream; manage_bay calls it once for each counted tick.
void CONTROL_dump_realtime_compressed_button_data(int player)
{
    if (!valid_player(player)) return;
    CONTROL_recording_bay &bay = rpi[player];
    for (int b = 0; b < CONTROL_BUTTONS; b++) {
        append_value(bay.flag_streams[b], bay.flags[b]);
        append_value(bay.power_streams[b], (uint8_t)bay.powers[b]);
    }
}

// Players are handled in index order, each bay on its own.
void CONTROL_manage_recording()
{
    for (int player = 0; player < CONTROL_PLAYERS; player++) manage_bay(rpi[player], player);
}
