// Input recording, playback and demo files: scripted input through the
// platform seam is recorded, saved, loaded and played back; damaged files
// are refused without harm.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "input/control.h"
#include "input/platform_input.h"
#include "support/test_support.h"

namespace {
// Engine key codes, the same codes the mapping table in the platform input test gives to space and
// Z.
constexpr int SPACE = 75, KEY_Z = 26;

// What a player's scripts asked in one tick.
struct answers {
    bool fire_hit, fire_down, fire_release, fire_repeat, jump_down, thrust_down;
    int thrust_power;
    // The defaulted comparison checks all seven answers, so a played tick matches only if every
    // one equals its recorded tick.
    bool operator==(const answers &) const = default;
};

class Recording : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The seam is switched on before the controls are set up, so every binding reads scripted
        // devices.
        PLATFORM_INPUT_set_test_mode(true);
        CONTROL_setup_everything();
        PLATFORM_INPUT_test_set_port_count(1);
        CONTROL_define_control_keyboard(0, 0, SPACE); // fire
        CONTROL_define_control_keyboard(0, 1, KEY_Z); // jump
        // Button 2 reads the positive side of a stick axis directly, so its power answer follows
        // the axis scripted below.
        controls[0][2] = {CONTROL_DEVICE_STICK_POSITIVE, -1, 0, 0, 0, false}; // thrust
        // Saved demos are named from this index, so each test's first save ends in _0000.
        demo_file_index = 0;
    }
    void TearDown() override { PLATFORM_INPUT_set_test_mode(false); }

    // The scripted devices of tick t (1-based).
    static void set_devices(int t)
    {
        // Space is held on ticks 3 to 29, on 33, and after 40 on three ticks of every seven; Z on
        // every eleventh tick.
        PLATFORM_INPUT_test_set_key(SPACE, (t >= 3 && t < 30) || t == 33 || (t > 40 && t % 7 < 3));
        PLATFORM_INPUT_test_set_key(KEY_Z, t % 11 == 0);
        // The axis rests until tick 19, then takes (t * 13) % 129, from 0 to 128: tick 20 gives
        // 260 % 129 = 2.
        PLATFORM_INPUT_test_set_axis(0, 0, 0, t < 20 ? 0 : (t * 13) % 129);
    }
    static answers ask()
    {
        // Each answer is asked every tick; only asked answers are written into the recording.
        return {CONTROL_player_button_hit(0, 0),
                CONTROL_player_button_down(0, 0),
                CONTROL_player_button_release(0, 0),
                CONTROL_player_button_repeat(0, 0, 10, 5, false),
                CONTROL_player_button_down(0, 1),
                CONTROL_player_button_down(0, 2),
                CONTROL_player_button_power(0, 2)};
    }
    // Records `ticks` ticks from the first one, as a game does that starts
    // recording before its first tick; returns what the scripts saw.
    std::vector<answers> record(int ticks)
    {
        std::vector<answers> seen;
        // Starting on the next frame makes the first update below the first recorded tick.
        CONTROL_start_recording_input_next_frame(0);
        for (int t = 1; t <= ticks; t++) {
            set_devices(t);
            CONTROL_update_all_input();
            seen.push_back(ask());
        }
        CONTROL_update_all_input(); // appends the last tick
        CONTROL_stop_recording_input(0);
        return seen;
    }
};

// The stream's length field is its number of runs.
int run_count(const CONTROL_run_stream &stream) { return stream.length; }

std::string write_and_name(const scratch_folder &folder, const std::string &name, const std::vector<uint8_t> &bytes)
{
    write_file(folder.path() + "/" + name, std::string(bytes.begin(), bytes.end()));
    return folder.path() + "/" + name;
}
} // namespace

TEST_F(Recording, AScriptedSequencePlaysBackTickForTick)
{
    // Saves land under this folder, as the exists checks with relative paths show.
    scratch_folder folder;
    const int ticks = 120;
    std::vector<answers> recorded = record(ticks);
    EXPECT_EQ(rpi[0].recorded_ticks, ticks);
    EXPECT_EQ(CONTROL_get_recording_playback_status(0), 0);
    // A named integer written before saving travels with the demo and is read back after loading.
    CONTROL_write_variable_data_to_recorded_input(0, 7, 1234);
    ASSERT_TRUE(CONTROL_save_recorded_input(0, "scripted"));
    // The save names the demo with the index and advances it, then releases the recording from the
    // bay.
    EXPECT_TRUE(folder.exists("demos/scripted_0000.dem"));
    EXPECT_EQ(demo_file_index, 1);
    EXPECT_FALSE(rpi[0].has_recording);

    // Fresh devices, all at rest: every answer must come from the demo.
    CONTROL_setup_everything();
    PLATFORM_INPUT_test_release_all();
    ASSERT_TRUE(CONTROL_load_compressed_recorded_input_and_inflate(0, "scripted_0000"));
    EXPECT_EQ(CONTROL_read_variable_data_from_recorded_input(0, 7), 1234);
    CONTROL_start_playback_input_next_frame(0);
    for (int t = 1; t <= ticks; t++) {
        CONTROL_update_all_input();
        // Status 2 means playing back; tick t must answer exactly as recorded tick t did.
        ASSERT_EQ(CONTROL_get_recording_playback_status(0), 2);
        answers played = ask();
        ASSERT_TRUE(played == recorded[(size_t)t - 1]) << "tick " << t;
    }
    // Used up: the devices answer again, though the bay still says it plays.
    PLATFORM_INPUT_test_set_key(SPACE, true);
    CONTROL_update_all_input();
    EXPECT_EQ(CONTROL_get_recording_playback_status(0), 2);
    EXPECT_FALSE(CONTROL_player_button_down(0, 0)); // the devices are unbound now
    CONTROL_define_control_keyboard(0, 0, SPACE);
    EXPECT_TRUE(CONTROL_player_button_down(0, 0));
    CONTROL_stop_playback(0);
    EXPECT_EQ(CONTROL_get_recording_playback_status(0), 0);
}

TEST_F(Recording, AnImmediateStartRecordsFromTheNextTick)
{
    // Started in the middle of a tick, that tick's answers are not recorded.
    PLATFORM_INPUT_test_set_key(SPACE, true);
    CONTROL_update_all_input();
    CONTROL_start_recording_input(0);
    // An immediate start records nothing yet, shown as -1 ticks, with status 1 for recording.
    EXPECT_EQ(rpi[0].recorded_ticks, -1);
    EXPECT_EQ(CONTROL_get_recording_playback_status(0), 1);
    EXPECT_TRUE(CONTROL_player_button_down(0, 0));
    PLATFORM_INPUT_test_set_key(SPACE, false);
    for (int t = 0; t < 5; t++) {
        CONTROL_update_all_input();
        CONTROL_player_button_down(0, 0);
    }
    // The last update appends the fifth tick, so five ticks make one run of 5 with nothing
    // pressed.
    CONTROL_update_all_input();
    CONTROL_stop_recording_input(0);
    EXPECT_EQ(rpi[0].recorded_ticks, 5);
    ASSERT_EQ(run_count(rpi[0].flag_streams[0]), 1);
    EXPECT_EQ(rpi[0].flag_streams[0].runs[0], 5);
    EXPECT_EQ(rpi[0].flag_streams[0].values[0], 0);
    // Stopping twice leaves the streams as they are.
    CONTROL_stop_recording_input(0);
    EXPECT_EQ(run_count(rpi[0].flag_streams[0]), 1);
}

TEST_F(Recording, EqualTicksShareOneRun)
{
    CONTROL_start_recording_input_next_frame(0);
    for (int t = 1; t <= 1001; t++) {
        // Space is held for 1000 ticks, then released for one.
        PLATFORM_INPUT_test_set_key(SPACE, t <= 1000);
        CONTROL_update_all_input();
        CONTROL_player_button_down(0, 0);
    }
    CONTROL_update_all_input();
    CONTROL_stop_recording_input(0);
    EXPECT_EQ(rpi[0].recorded_ticks, 1001);
    const CONTROL_run_stream &fire = rpi[0].flag_streams[0];
    ASSERT_EQ(run_count(fire), 2);
    EXPECT_EQ(fire.runs[0], 1000);
    // Only button_down is asked here, so the run holds the down bit alone, with no hit bit even on
    // its first tick.
    EXPECT_EQ(fire.values[0], CONTROL_RECORDED_DOWN);
    EXPECT_EQ(fire.runs[1], 1);
    EXPECT_EQ(fire.values[1], 0);
    // Buttons nobody asked about hold one run of nothing; finished streams are cut to size.
    EXPECT_EQ(run_count(rpi[0].flag_streams[31]), 1);
    EXPECT_EQ(rpi[0].flag_streams[31].runs[0], 1001);
    EXPECT_EQ(rpi[0].flag_streams[0].values.size(), 2u);
}

TEST_F(Recording, StreamsGrowPastTheirFirstAllocation)
{
    CONTROL_start_recording_input_next_frame(0);
    // More than twice the growth step of ticks forces at least two reallocations.
    const int ticks = CONTROL_RECORDING_GROWTH * 2 + 100;
    for (int t = 1; t <= ticks; t++) {
        // Space alternates every tick, so every tick starts a new run and the runs equal the
        // ticks.
        PLATFORM_INPUT_test_set_key(SPACE, t % 2 == 0);
        CONTROL_update_all_input();
        CONTROL_player_button_down(0, 0);
    }
    CONTROL_update_all_input();
    CONTROL_stop_recording_input(0);
    EXPECT_EQ(run_count(rpi[0].flag_streams[0]), ticks); // every tick changes
    // A round trip through bytes must give back the same runs.
    std::vector<uint8_t> bytes = CONTROL_demo_to_bytes(rpi[0]);
    CONTROL_recording_bay loaded;
    std::string error;
    ASSERT_TRUE(CONTROL_demo_from_bytes(bytes.data(), bytes.size(), loaded, error)) << error;
    EXPECT_EQ(loaded.flag_streams[0].runs, rpi[0].flag_streams[0].runs);
}

TEST_F(Recording, TheHeaderIsTheBayLaidOutIn2184Bytes)
{
    record(10);
    // Two named integers, which add 16 bytes after the streams.
    rpi[0].values = {{1, 2}, {3, -4}};
    std::vector<uint8_t> bytes = CONTROL_demo_to_bytes(rpi[0]);
    auto int_at = [&](size_t at) {
        int32_t v;
        memcpy(&v, &bytes[at], 4);
        return v;
    };
    // The header begins with the recorded tick count.
    EXPECT_EQ(int_at(0), 10);
    int total = CONTROL_DEMO_HEADER_SIZE;
    for (int b = 0; b < CONTROL_BUTTONS; b++) {
        for (int power = 0; power < 2; power++) {
            // Each button has 48 bytes of stream descriptors from offset 584: its flag stream,
            // then its power stream 24 bytes on, each two ints holding the run count and 16 zero
            // bytes; button 1's power stream is at 584 + 48 + 24 = 656.
            size_t at = 584 + (size_t)b * 48 + (size_t)power * 24;
            const CONTROL_run_stream &s = power ? rpi[0].power_streams[b] : rpi[0].flag_streams[b];
            EXPECT_EQ(int_at(at), run_count(s)) << b;
            EXPECT_EQ(int_at(at + 4), run_count(s)) << b;
            for (size_t address = at + 8; address < at + 24; address++) EXPECT_EQ(bytes[address], 0);
            // Each run takes 5 bytes after the header: a value byte and a 4-byte run length.
            total += run_count(s) * 5;
        }
    }
    // The value count sits at 2120.
    EXPECT_EQ(int_at(2120), 2);
    EXPECT_EQ(int_at(2136), 0);
    EXPECT_EQ(int_at(2152), 0);
    EXPECT_EQ(bytes[2169], 1); // has_recording
    EXPECT_EQ(bytes[2168], 0); // not recording
    // The file holds the header, the runs, and two values of two 4-byte ints each.
    EXPECT_EQ(bytes.size(), (size_t)total + 16);
    // The fire button's first runs: nothing for two ticks, then hit and down.
    const size_t fire_values = CONTROL_DEMO_HEADER_SIZE;
    EXPECT_EQ(bytes[fire_values], 0);
    // Space is first held on tick 3, which answers hit, down and repeat together.
    EXPECT_EQ(bytes[fire_values + 1], CONTROL_RECORDED_HIT | CONTROL_RECORDED_DOWN | CONTROL_RECORDED_REPEAT);
    // A stream's value bytes come first and its 4-byte run lengths after them, so the first
    // length, 2, follows the fire stream's values.
    EXPECT_EQ(int_at(fire_values + (size_t)run_count(rpi[0].flag_streams[0])), 2);
    // The last 4 bytes are the second member of the last value pair.
    EXPECT_EQ(int_at(bytes.size() - 4), -4);
}

TEST_F(Recording, DemoNamesCarryTheIndexWithSpacesAsZeros)
{
    scratch_folder folder;
    struct {
        int index;
        const char *name, *file;
        int next;
    } cases[] = {{12, "attract", "demos/attract_0012.dem", 13},
                 {9999, "last", "demos/last_9999.dem", 0},
                 {3, "my demo", "demos/my0demo_0003.dem", 4}};
    for (const auto &c : cases) {
        // Each save releases the recording, so each case records afresh.
        record(5);
        demo_file_index = c.index;
        EXPECT_TRUE(CONTROL_save_recorded_input(0, c.name));
        EXPECT_TRUE(folder.exists(c.file)) << c.file;
        // No temporary file is left beside the saved demo.
        EXPECT_FALSE(folder.exists(std::string(c.file) + ".tmp"));
        EXPECT_EQ(demo_file_index, c.next);
    }
    // A name that would leave the working directory is refused, and the recording kept.
    record(5);
    EXPECT_FALSE(CONTROL_save_recorded_input(0, "../escape"));
    EXPECT_FALSE(folder.exists("escape_0000.dem"));
    EXPECT_TRUE(rpi[0].has_recording);
    EXPECT_EQ(rpi[0].recorded_ticks, 5);
    // The refused save kept the recording, so it can still be saved under another name.
    EXPECT_TRUE(CONTROL_save_recorded_input(0, "kept"));
}

TEST_F(Recording, SavingTooEarlyKeepsTheRecordingInProgress)
{
    scratch_folder folder;
    CONTROL_start_recording_input_next_frame(0);
    for (int t = 1; t <= 20; t++) {
        set_devices(t);
        CONTROL_update_all_input();
        ask();
    }
    // After 20 updates only 19 ticks are recorded, since each tick is appended by the next update;
    // a save while still recording is refused.
    EXPECT_FALSE(CONTROL_save_recorded_input(0, "early"));
    EXPECT_FALSE(folder.exists("demos/early_0000.dem"));
    EXPECT_EQ(CONTROL_get_recording_playback_status(0), 1);
    EXPECT_EQ(rpi[0].recorded_ticks, 19);
    // One more update appends tick 20, and stopping ends the recording.
    CONTROL_update_all_input();
    CONTROL_stop_recording_input(0);
    EXPECT_EQ(rpi[0].recorded_ticks, 20);
    EXPECT_TRUE(CONTROL_save_recorded_input(0, "late"));
    EXPECT_EQ(demo_file_index, 1);
    // Nothing recorded: refused, and the index stays.
    EXPECT_FALSE(CONTROL_save_recorded_input(0, "empty"));
    EXPECT_EQ(demo_file_index, 1);
}

TEST_F(Recording, LoadingNeverDestroysARecordingInProgress)
{
    scratch_folder folder;
    record(30);
    ASSERT_TRUE(CONTROL_save_recorded_input(0, "other"));
    std::vector<answers> before;
    CONTROL_start_recording_input_next_frame(0);
    for (int t = 1; t <= 10; t++) {
        set_devices(t);
        CONTROL_update_all_input();
        ask();
        if (t == 5) {
            // Bay 0 is recording, so the load is refused and the recording goes on.
            EXPECT_FALSE(CONTROL_load_compressed_recorded_input_and_inflate(0, "other_0000"));
        }
    }
    EXPECT_EQ(CONTROL_get_recording_playback_status(0), 1);
    // Ten updates have appended nine ticks, and the bay is not marked as loaded.
    EXPECT_EQ(rpi[0].recorded_ticks, 9);
    EXPECT_FALSE(rpi[0].loaded);
    // Another player's bay loads it.
    EXPECT_TRUE(CONTROL_load_compressed_recorded_input_and_inflate(1, "other_0000"));
    EXPECT_EQ(rpi[1].recorded_ticks, 30);
    // A missing demo changes nothing.
    EXPECT_FALSE(CONTROL_load_compressed_recorded_input_and_inflate(1, "missing"));
    EXPECT_EQ(rpi[1].recorded_ticks, 30);
}

TEST_F(Recording, NamedIntegersBelongToARecording)
{
    scratch_folder folder;
    // An idle bay with no recording ignores the write.
    CONTROL_write_variable_data_to_recorded_input(0, 1, 99); // idle and empty: nothing
    EXPECT_TRUE(rpi[0].values.empty());
    CONTROL_start_recording_input_next_frame(0);
    CONTROL_write_variable_data_to_recorded_input(0, 1, 42);
    CONTROL_write_variable_data_to_recorded_input(0, 1, 43); // the first with a key wins
    CONTROL_write_variable_data_to_recorded_input(0, 2, -5);
    // Reading is only for loaded demos, so a bay that is recording answers -1.
    EXPECT_EQ(CONTROL_read_variable_data_from_recorded_input(0, 1), -1); // not a loaded demo
    CONTROL_update_all_input();
    CONTROL_update_all_input();
    CONTROL_stop_recording_input(0);
    ASSERT_TRUE(CONTROL_save_recorded_input(0, "values"));
    ASSERT_TRUE(CONTROL_load_compressed_recorded_input_and_inflate(2, "values_0000"));
    EXPECT_EQ(CONTROL_read_variable_data_from_recorded_input(2, 1), 42);
    EXPECT_EQ(CONTROL_read_variable_data_from_recorded_input(2, 2), -5);
    // An unknown key answers -1, as does bay 9.
    EXPECT_EQ(CONTROL_read_variable_data_from_recorded_input(2, 3), -1);
    EXPECT_EQ(CONTROL_read_variable_data_from_recorded_input(9, 1), -1);
    // A script's start of playback leaves the values behind; a demo played
    // from the first tick (the -playdemo option) keeps them readable.
    CONTROL_start_playback_input_next_frame(2);
    EXPECT_EQ(CONTROL_read_variable_data_from_recorded_input(2, 1), -1);
    ASSERT_TRUE(CONTROL_load_demo_file(3, "demos/values_0000.dem"));
    CONTROL_play_demo_from_first_tick(3);
    CONTROL_update_all_input();
    EXPECT_EQ(CONTROL_get_recording_playback_status(3), 2);
    EXPECT_EQ(CONTROL_read_variable_data_from_recorded_input(3, 2), -5);
}

TEST_F(Recording, StopAndSaveActiveChannelsSavesEveryRecordingBay)
{
    scratch_folder folder;
    CONTROL_start_recording_input_next_frame(0);
    CONTROL_start_recording_input_next_frame(3);
    for (int t = 0; t < 4; t++) CONTROL_update_all_input();
    CONTROL_stop_and_save_active_channels("exited_game_no_error");
    // Each bay's demo carries its bay number in its name, and the saves take consecutive indices.
    EXPECT_TRUE(folder.exists("demos/exited_game_no_error_0_0000.dem"));
    EXPECT_TRUE(folder.exists("demos/exited_game_no_error_3_0001.dem"));
    EXPECT_EQ(CONTROL_get_recording_playback_status(0), 0);
    EXPECT_EQ(CONTROL_get_recording_playback_status(3), 0);
}

TEST_F(Recording, DamagedDemosAreRefusedAndLeaveTheBayAsItWas)
{
    scratch_folder folder;
    record(50);
    std::vector<uint8_t> good = CONTROL_demo_to_bytes(rpi[0]);
    auto put = [](std::vector<uint8_t> &bytes, size_t at, int32_t v) { memcpy(&bytes[at], &v, 4); };
    struct {
        const char *what;
        size_t at;
        int32_t value;
        // A non-zero keep cuts the file to that many bytes; otherwise the int at the offset is
        // overwritten.
        size_t keep; // bytes kept, 0 for all
    } cases[] = {
        {"truncated header", 0, 0, 100},        {"truncated streams", 0, 0, (size_t)CONTROL_DEMO_HEADER_SIZE + 3},
        {"huge stream length", 584, 0x7fffffff, 0}, {"negative stream length", 608, -1, 0},
        {"huge value count", 2120, 0x10000000, 0},  {"negative value count", 2120, -8, 0},
        {"huge spare list", 2152, 0x7fffffff, 0},   {"negative spare list", 2136, -1, 0},
    };
    // A good demo is loaded first, so each refusal can be checked to leave it in place: 50 ticks,
    // still loaded.
    ASSERT_TRUE(CONTROL_load_demo_file(1, write_and_name(folder, "good.dem", good).c_str()));
    for (const auto &c : cases) {
        std::vector<uint8_t> bad = good;
        if (c.keep) bad.resize(c.keep);
        else put(bad, c.at, c.value);
        std::string name = write_and_name(folder, "bad.dem", bad);
        EXPECT_FALSE(CONTROL_load_demo_file(1, name.c_str())) << c.what;
        EXPECT_EQ(rpi[1].recorded_ticks, 50) << c.what;
        EXPECT_TRUE(rpi[1].loaded) << c.what;
    }
    EXPECT_FALSE(CONTROL_load_demo_file(1, "no such file.dem"));
}

TEST_F(Recording, DevicesAndOversizedFilesAreRefusedBeforeTheyAreRead)
{
    scratch_folder folder;
    record(50);
    ASSERT_TRUE(CONTROL_load_demo_file(1, write_and_name(folder, "good.dem", CONTROL_demo_to_bytes(rpi[0])).c_str()));
    // A sparse file one byte past the limit: refused by its size at once.
    std::string huge = folder.path() + "/huge.dem";
    FILE *file = fopen(huge.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(ftruncate(fileno(file), (off_t)CONTROL_DEMO_MAX_BYTES + 1), 0);
    fclose(file);
    struct {
        const char *what;
        std::string path;
        const char *said;
    } cases[] = {
        {"an endless device", "/dev/zero", "not a plain file"},
        {"a file larger than any demo", huge, "more than a demo can"},
    };
    for (const auto &c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(CONTROL_load_demo_file(1, c.path.c_str())) << c.what;
        std::string said = testing::internal::GetCapturedStderr();
        // Each refusal names its reason on stderr.
        EXPECT_NE(said.find(c.said), std::string::npos) << c.what << ": " << said;
        EXPECT_EQ(rpi[1].recorded_ticks, 50) << c.what; // the loaded demo stays
    }
}

TEST_F(Recording, FuzzedDemosNeverBreakLoadingOrPlayback)
{
    scratch_folder folder;
    record(200);
    CONTROL_write_variable_data_to_recorded_input(0, 5, 6);
    const std::vector<uint8_t> good = CONTROL_demo_to_bytes(rpi[0]);
    // A fixed seed makes every run fuzz the same bytes.
    std::mt19937 random(12345);
    auto pick = [&](size_t n) { return (size_t)(random() % n); };
    // Edge values for lengths and counts: zero, one, minus one, the int32 limits and large values
    // either side of zero.
    const int32_t awkward[] = {0, 1, -1, 2, 7, 255, 8192, 0x7fffffff, (int32_t)0x80000000, 100000, -100000};
    int accepted = 0;
    for (int round = 0; round < 2000; round++) {
        std::vector<uint8_t> bytes = good;
        // One to four edits are made per round.
        int edits = 1 + (int)pick(4);
        for (int e = 0; e < edits; e++) {
            switch (pick(5)) {
            case 0: bytes[pick(bytes.size())] = (uint8_t)random(); break;
            case 1: { // a length, count or cursor field of the header
                // Only 4-byte-aligned offsets inside the header are chosen, where its int fields
                // lie.
                size_t at = 4 * pick(CONTROL_DEMO_HEADER_SIZE / 4);
                int32_t v = awkward[pick(sizeof awkward / sizeof awkward[0])];
                memcpy(&bytes[at], &v, 4);
                break;
            }
            // Truncation may cut the file to nothing.
            case 2: bytes.resize(pick(bytes.size() + 1)); break;
            case 3: bytes.insert(bytes.end(), pick(64), (uint8_t)random()); break;
            default: { // a run count somewhere in the streams
                // Files too short to hold an int after the header are left alone.
                if (bytes.size() <= (size_t)CONTROL_DEMO_HEADER_SIZE + 4) break;
                // The offset may be unaligned, landing across value bytes and run lengths.
                size_t at = CONTROL_DEMO_HEADER_SIZE + pick(bytes.size() - CONTROL_DEMO_HEADER_SIZE - 4);
                int32_t v = awkward[pick(sizeof awkward / sizeof awkward[0])];
                memcpy(&bytes[at], &v, 4);
                break;
            }
            }
            // An empty vector would make the next random byte edit take a remainder by zero, so
            // editing stops.
            if (bytes.empty()) break;
        }
        // Through the file reader every few rounds, through the byte reader otherwise.
        bool loaded;
        if (round % 10 == 0) {
            loaded = CONTROL_load_demo_file(1, write_and_name(folder, "fuzz.dem", bytes).c_str());
        } else {
            std::string error;
            CONTROL_recording_bay bay;
            loaded = CONTROL_demo_from_bytes(bytes.data(), bytes.size(), bay, error);
            // The bay is only moved into bay 1 when accepted, so a refused file never touches it.
            if (loaded) rpi[1] = std::move(bay);
        }
        if (!loaded) continue;
        accepted++;
        // Whatever was accepted plays without reading past its runs.
        CONTROL_start_playback_input_next_frame(1);
        // 210 ticks run past the 200 recorded, so running out of runs is played through as well.
        for (int t = 0; t < 210; t++) {
            CONTROL_manage_recording();
            for (int b = 0; b < CONTROL_BUTTONS; b++) {
                CONTROL_player_button_down(1, b);
                CONTROL_player_button_power(1, b);
            }
        }
        CONTROL_read_variable_data_from_recorded_input(1, 5);
        CONTROL_stop_playback(1);
    }
    // More than 100 of the 2000 rounds must be accepted, so the playback loop is actually
    // exercised.
    EXPECT_GT(accepted, 100); // the fuzzing reached playback often
}
