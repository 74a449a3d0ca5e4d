/*
 * Tests the SDL sound layer: how script volumes become mixer volumes, how effects and streams are
 * placed on channels, the fading and kept channel lists, the choice of driver, and logging from
 * the stream loader thread. Most tests share one fixture, which forces SDL's dummy audio driver,
 * writes word lists and sound files, loads the global parameter list, sets both levels to 10000
 * and then calls setup, the effect load and the stream open in that order. TearDown shuts the
 * layer down and puts the levels back to 5000, because they are global and would otherwise carry
 * over into the next test. The stream tests rely on a loader thread, and some tests wait for it
 * before reading the log.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "compiler/global_param_list.h"
#include "sound/sound_sdl.h"
#include "storage/log.h"
#include "script_runtime/script_file.h"
#include "support/script_assembler.h"
#include "support/test_support.h"

namespace {
// A mono 16-bit WAV of a square wave, long enough to outlast any test.
std::string square_wave(int samples)
{
    // Little-endian writers for the WAV header fields.
    auto u32 = [](uint32_t v) {
        return std::string{(char)(v & 255), (char)((v >> 8) & 255), (char)((v >> 16) & 255), (char)(v >> 24)};
    };
    auto u16 = [](uint16_t v) { return std::string{(char)(v & 255), (char)(v >> 8)}; };
    std::string data;
    // The sign flips every 50 samples at amplitude 8000, so one full period is 100 samples.
    for (int i = 0; i < samples; i++) data += u16((i / 50) % 2 ? 8000 : (uint16_t)-8000);
    // The RIFF size counts everything after its own 8 bytes: 36 bytes of header plus the data.
    std::string wav = "RIFF" + u32(36 + (uint32_t)data.size()) + "WAVE";
    // PCM format 1, one channel, 22050 samples a second, 44100 bytes a second (22050 * 2), 2-byte
    // blocks, 16 bits.
    wav += "fmt " + u32(16) + u16(1) + u16(1) + u32(22050) + u32(44100) + u16(2) + u16(16);
    wav += "data" + u32((uint32_t)data.size()) + data;
    return wav;
}

struct sound_layer : ::testing::Test {
    scratch_folder folder;
    void SetUp() override
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // Stream indices are TUNE 0, BROKEN 1 and S2 to S10 as 2 to 10, eleven in all; among the
        // effects, BEEP is 0 and MISSING is 1, and MISSING is given no file.
        word_list_spec streams{"STREAMS", {"TUNE", "BROKEN"}, ".OGG"};
        for (int i = 2; i <= 10; i++) streams.words.push_back("S" + std::to_string(i));
        write_word_lists(folder.path(), {{"SOUND_FX", {"BEEP", "MISSING"}, ".WAV"}, streams});
        GPL_load_global_parameter_list();
        folder.write("kestran/sound_fx/beep.wav", square_wave(22050));
        // Decoders go by the content, not the name.
        folder.write("kestran/streams/tune.ogg", square_wave(22050));
        // The content cannot be decoded, so this one stream fails to load.
        folder.write("kestran/streams/broken.ogg", "not a sound at all");
        // Nine short streams, enough to fill the reserved channels in the busy-channel test.
        for (int i = 2; i <= 10; i++) folder.write("kestran/streams/s" + std::to_string(i) + ".ogg", square_wave(2205));
        SOUND_set_global_sound_volume(10000);
        SOUND_set_global_music_volume(10000);
        SOUND_setup();
        ASSERT_TRUE(SOUND_backend_ready());
        SOUND_load_sound_effects();
        SOUND_open_sound_streams();
    }
    void TearDown() override
    {
        SOUND_shutdown();
        GPL_destroy_lists();
        SOUND_set_global_sound_volume(5000);
        SOUND_set_global_music_volume(5000);
        output_debug_information = false;
    }
};
} // namespace

// With the effect level at 5000, 255 gives 63, about half of the 128 that music at 10000 gives;
// 300 is capped like 255, and -5 counts as 0.
TEST(SoundLevels, MixerVolumeScalesClampsAndUsesTheRightLevel)
{
    SOUND_set_global_sound_volume(5000);
    SOUND_set_global_music_volume(10000);
    struct {
        int volume;
        bool music;
        int expected;
    } cases[] = {{255, false, 63}, {300, false, 63}, {-5, false, 0}, {0, false, 0}, {255, true, 128}, {128, true, 64}};
    for (const auto &c : cases) EXPECT_EQ(SOUND_mixer_volume(c.volume, c.music), c.expected) << c.volume;
    EXPECT_EQ(SOUND_get_global_sound_volume(), 5000);
    EXPECT_EQ(SOUND_get_global_music_volume(), 10000);
    SOUND_set_global_music_volume(2147483647); // a silly configuration value still reads back as a number
    EXPECT_GT(SOUND_get_global_music_volume(), 0);
    // Even with a huge music level, full volume still gives 128.
    EXPECT_EQ(SOUND_mixer_volume(255, true), 128);
    SOUND_set_global_music_volume(5000);
}

TEST(SoundLevels, WithoutAMixerEveryPlayIsRefused)
{
    // This test never calls setup, so there is no mixer: plays return -1, while stop, fade and
    // shutdown must simply do nothing.
    ASSERT_FALSE(SOUND_backend_ready());
    EXPECT_EQ(SOUND_play_sound(0, 255, 0, 128, 0, 0), -1);
    EXPECT_EQ(SOUND_play_stream(0, 255, 0, 128, 0, 1), -1);
    SOUND_stop_sound(3);
    SOUND_fade_channels();
    SOUND_shutdown();
}

TEST_F(sound_layer, EffectsPlayAboveTheStreamChannelsWithVolumeAndPan)
{
    EXPECT_TRUE(SOUND_is_effect_loaded(0));
    EXPECT_FALSE(SOUND_is_effect_loaded(1));
    // The first effect goes on the first channel after the reserved stream channels, and the next
    // goes on the one after that.
    int channel = SOUND_play_sound(0, 255, 0, 255, 1, 0);
    EXPECT_EQ(channel, reserved_stream_channels);
    EXPECT_TRUE(SOUND_channel_playing(channel));
    EXPECT_EQ(SOUND_channel_volume(channel), 128);
    EXPECT_EQ(SOUND_play_sound(0, 255, 0, 0, 1, 0), channel + 1);
    // Adjusting to 128 halves the mixer volume, from 128 to 64.
    SOUND_adjust_sound(channel, 128, 0, 0, 0);
    EXPECT_EQ(SOUND_channel_volume(channel), 64);
    // -1, MISSING (index 1, never loaded) and 1024 (beyond the list) are all refused.
    for (int index : {-1, 1, 1024}) EXPECT_EQ(SOUND_play_sound(index, 255, 0, 0, 0, 0), -1) << index;
    SOUND_stop_sound(channel);
    EXPECT_FALSE(SOUND_channel_playing(channel));
    EXPECT_TRUE(SOUND_channel_playing(channel + 1));
}

TEST_F(sound_layer, ChannelNumbersOutsideTheMixerAreRefused)
{
    int first = SOUND_play_sound(0, 255, 0, 0, 1, 0), second = SOUND_play_sound(0, 255, 0, 0, 1, 0);
    // -1 would mean every channel to the mixer.
    SOUND_adjust_sound(-1, 0, 0, 0, 0);
    SOUND_stop_sound(-1);
    SOUND_stop_sound(128);
    SOUND_add_fader_channel(-1);
    SOUND_add_persistant_channel(200);
    EXPECT_EQ(SOUND_count_fader_channels(), 0);
    EXPECT_EQ(SOUND_count_persistent_channels(), 0);
    EXPECT_TRUE(SOUND_channel_playing(first));
    EXPECT_TRUE(SOUND_channel_playing(second));
    EXPECT_EQ(SOUND_channel_volume(first), 128);
    // A channel number outside the mixer reads back as volume -1.
    EXPECT_EQ(SOUND_channel_volume(128), -1);
}

TEST_F(sound_layer, StreamsLoadOnTheirThreadAndUseOnlyTheReservedChannels)
{
    EXPECT_TRUE(SOUND_is_stream_loaded(0));
    EXPECT_FALSE(SOUND_is_stream_loaded(1));
    // BROKEN never loaded, so it cannot be played.
    EXPECT_EQ(SOUND_play_stream(1, 255, 0, 0, 1, 1), -1);
    // Streams take reserved channels from 0 upward.
    int first = SOUND_play_stream(0, 255, 0, 128, 1, 1);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(SOUND_play_stream(2, 255, 0, 128, 1, 1), 1);
    EXPECT_EQ(SOUND_channel_volume(1), 128);
    // Starting the same stream again halts it first, then takes the first free reserved channel.
    EXPECT_EQ(SOUND_play_stream(0, 255, 0, 128, 1, 1), 0);
    // stream_channel maps a stream to its channel, and gives -1 once the stream has stopped.
    EXPECT_EQ(SOUND_stream_channel(0), 0);
    SOUND_stop_stream(0);
    EXPECT_FALSE(SOUND_channel_playing(0));
    EXPECT_EQ(SOUND_stream_channel(0), -1);
}

TEST_F(sound_layer, WithEveryStreamChannelBusyANewStreamReplacesChannelZero)
{
    // S2 to S9 fill channels 0 to 7; S10 then takes over channel 0 while channel 7 keeps playing.
    ASSERT_EQ(reserved_stream_channels, 8);
    for (int c = 0; c < 8; c++) ASSERT_EQ(SOUND_play_stream(c + 2, 255, 0, 0, 1, 1), c);
    EXPECT_EQ(SOUND_play_stream(10, 255, 0, 0, 1, 1), 0);
    EXPECT_EQ(SOUND_stream_channel(10), 0);
    EXPECT_TRUE(SOUND_channel_playing(7));
}

TEST_F(sound_layer, AFadingChannelLosesSevenAFrameAndStopsBelowEight)
{
    // The shown numbers fit this rule: a channel still at 8 or more loses 7, so 128 drops to 9
    // after frame 17 and to 2 after frame 18, and frame 19, starting below 8, stops the channel
    // and drops it from the list.
    int channel = SOUND_play_sound(0, 255, 0, 0, 1, 0);
    ASSERT_EQ(SOUND_channel_volume(channel), 128);
    SOUND_add_fader_channel(channel);
    for (int frame = 1; frame <= 18; frame++) {
        SOUND_fade_channels();
        ASSERT_TRUE(SOUND_channel_playing(channel)) << frame;
        EXPECT_EQ(SOUND_channel_volume(channel), 128 - 7 * frame);
    }
    EXPECT_EQ(SOUND_count_fader_channels(), 1);
    SOUND_fade_channels();
    EXPECT_FALSE(SOUND_channel_playing(channel));
    EXPECT_EQ(SOUND_count_fader_channels(), 0);
}

TEST_F(sound_layer, KeptChannelsAreStoppedOrFadedTogether)
{
    // b is released from the kept list before the stop, so it alone keeps playing, and the kept
    // list is empty afterwards.
    int a = SOUND_play_sound(0, 255, 0, 0, 1, 0), b = SOUND_play_sound(0, 255, 0, 0, 1, 0),
        c = SOUND_play_sound(0, 255, 0, 0, 1, 0);
    for (int channel : {a, b, c}) SOUND_add_persistant_channel(channel);
    SOUND_remove_from_persistant_channels(b);
    SOUND_stop_persistant_channels();
    EXPECT_FALSE(SOUND_channel_playing(a));
    EXPECT_TRUE(SOUND_channel_playing(b)); // released from the scene
    EXPECT_FALSE(SOUND_channel_playing(c));
    EXPECT_EQ(SOUND_count_persistent_channels(), 0);

    SOUND_add_persistant_channel(b);
    // Transferring moves the kept channel onto the fader list, and one fade takes it from 128 to
    // 121.
    SOUND_transfer_persistant_channels_to_fader_channels();
    EXPECT_EQ(SOUND_count_persistent_channels(), 0);
    EXPECT_EQ(SOUND_count_fader_channels(), 1);
    SOUND_fade_channels();
    EXPECT_EQ(SOUND_channel_volume(b), 121);

    // Entries whose sound ended drop off the end of the kept list.
    SOUND_add_persistant_channel(a);
    // a has been silent since the earlier stop, and b is stopped now, so the validity check drops
    // both entries.
    SOUND_add_persistant_channel(b);
    SOUND_stop_sound(b);
    SOUND_check_persistant_channel_validity();
    EXPECT_EQ(SOUND_count_persistent_channels(), 0);
}

TEST_F(sound_layer, TheListsIgnoreEntriesBeyondTheirSize)
{
    int channel = SOUND_play_sound(0, 255, 0, 0, 1, 0);
    // The same channel can be added over and over; the kept list holds 32 entries and the fader
    // list 128, and further additions are ignored.
    for (int i = 0; i < 33; i++) SOUND_add_persistant_channel(channel);
    EXPECT_EQ(SOUND_count_persistent_channels(), 32);
    for (int i = 0; i < 129; i++) SOUND_add_fader_channel(channel);
    EXPECT_EQ(SOUND_count_fader_channels(), 128);
    SOUND_transfer_persistant_channels_to_fader_channels(); // the fader list is full: nothing more is added
    EXPECT_EQ(SOUND_count_fader_channels(), 128);
    EXPECT_EQ(SOUND_count_persistent_channels(), 0);
}

TEST(SoundSetup, ADriverIndexBeyondSdlsListChangesNoVariable)
{
    scratch_folder folder;
    // The driver variable is saved here and restored at the end, so later tests see it as it was.
    const char *before = getenv("SDL_AUDIODRIVER");
    std::string saved = before ? before : "";
    // The disk driver writes into the scratch folder and needs no sound card.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    // An index past SDL's driver list leaves the variable as it was; -1 later clears the
    // preference.
    SOUND_set_preferred_driver(100000);
    SOUND_setup();
    EXPECT_STREQ(getenv("SDL_AUDIODRIVER"), "disk");
    SOUND_shutdown();
    SOUND_set_preferred_driver(-1);
    if (before) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
}

TEST(SoundSetup, HeadlessRunsKeepTheDummyDriver)
{
    scratch_folder folder;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Even with driver 0 preferred, the dummy driver that was set stays in place and the mixer
    // still opens.
    SOUND_set_preferred_driver(0);
    SOUND_setup();
    EXPECT_STREQ(getenv("SDL_AUDIODRIVER"), "dummy");
    EXPECT_TRUE(SOUND_backend_ready());
    SOUND_shutdown();
    SOUND_set_preferred_driver(-1);
}

TEST(SoundSetup, TheLoaderThreadAndTheMainThreadLogWholeLines)
{
    scratch_folder folder;
    // Logging only happens with output_debug_information set; the log is started before both
    // threads write.
    output_debug_information = true;
    MAIN_start_log();
    std::thread other([] {
        for (int i = 0; i < 300; i++) MAIN_add_to_log_format("loader line %d of the stream thread", i);
    });
    for (int i = 0; i < 300; i++) MAIN_add_to_log_format("main line %d of the main thread", i);
    other.join();
    output_debug_information = false;
    std::string log = folder.read("logfile.txt");
    int loader = 0, main = 0;
    size_t start = 0;
    // Each line must begin and end with text from the same thread, so that no two writes ever
    // share a line.
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        std::string line = log.substr(start, end - start);
        if (line.rfind("loader line ", 0) == 0) {
            EXPECT_NE(line.find(" of the stream thread"), std::string::npos) << line;
            EXPECT_EQ(line.find("main"), std::string::npos) << line;
            loader++;
        } else if (line.rfind("main line ", 0) == 0) {
            EXPECT_NE(line.find(" of the main thread"), std::string::npos) << line;
            main++;
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    EXPECT_EQ(loader, 300);
    EXPECT_EQ(main, 300);
}

TEST_F(sound_layer, LoadCountsGoToTheLog)
{
    // The layer is restarted after the log is started so that setup and both loads are logged;
    // waiting for the loader makes sure the stream count has been written.
    SOUND_shutdown();
    output_debug_information = true;
    MAIN_start_log();
    SOUND_setup();
    SOUND_load_sound_effects();
    SOUND_open_sound_streams();
    SOUND_wait_for_stream_loader();
    std::string log = folder.read("logfile.txt");
    EXPECT_NE(log.find("SDL audio backend initialized (dummy)"), std::string::npos) << log;
    // One of the two effects loads, because MISSING has no file; ten of the eleven streams load,
    // because BROKEN cannot be decoded.
    EXPECT_NE(log.find("SDL audio SFX load: loaded=1 failed=1"), std::string::npos) << log;
    EXPECT_NE(log.find("SDL stream load failed: "), std::string::npos) << log;
    EXPECT_NE(log.find("SDL audio stream load: loaded=10 failed=1"), std::string::npos) << log;
}

TEST(SoundRun, AHeadlessGameLoadsEffectsAndStreamsAndJoinsTheLoader)
{
    scratch_folder folder;
    // A complete minimal project: GONE is declared with no file, and the compiled script file is
    // written directly, without compiling any script text.
    folder.write("kestran.prj", "kestran\n");
    folder.write("kestran/project_settings.txt", "#NATIVE_SCREEN_WIDTH = 64\n#NATIVE_SCREEN_HEIGHT = 48\n"
                                                 "#NATIVE_SCREEN_MULTIPLIER = 1\n");
    write_word_lists(folder.path() + "/kestran", {{"SCRIPTS", {"STARTUP"}, ""},
                                                  {"SOUND_FX", {"BEEP", "GONE"}, ".WAV"},
                                                  {"STREAMS", {"TUNE"}, ".OGG"}});
    folder.write("kestran/sound_fx/beep.wav", square_wave(4410));
    folder.write("kestran/streams/tune.ogg", square_wave(44100));
    // Playing the stream waits for the loader (a run that ended first would
    // stop it half-way).
    assembled_scripts scripts = assemble_scripts("SCRIPT STARTUP\nPLAY_STREAM 0 200 0 128 0\nEXIT_GAME\nEND_FRAME\n");
    ASSERT_TRUE(SCRIPTING_write_script_file((folder.path() + "/kestran/scriptfile.tsl").c_str(), scripts.first_lines,
                                            scripts.lines));
    // Driver 0 is asked for, and the headless run keeps the dummy driver as in
    // HeadlessRunsKeepTheDummyDriver; -debug makes the run write logfile.txt.
    run_result run = run_kestran({"-headless", "-dat", "-debug", "-fmoddriver", "0", "-ticks", "5"}, folder.path());
    EXPECT_EQ(run.exit_code, 0) << run.output;
    std::string log = folder.read("logfile.txt");
    EXPECT_NE(log.find("SDL audio backend initialized (dummy)"), std::string::npos) << log;
    EXPECT_NE(log.find("SDL audio SFX load: loaded=1 failed=1"), std::string::npos) << log;
    EXPECT_NE(log.find("SDL audio stream load: loaded=1 failed=0"), std::string::npos) << log;
}

// Opening the streams again stops the loader still at work and starts a new
// one, which loads every stream: the stop asked of the first does not reach
// the second.
TEST_F(sound_layer, OpeningTheStreamsAgainWhileTheyLoadLoadsThemAll)
{
    SOUND_shutdown();
    output_debug_information = true;
    MAIN_start_log();
    SOUND_setup();
    SOUND_open_sound_streams();
    // The second open comes before the first loader can finish, so it stops that loader and starts
    // a new one.
    SOUND_open_sound_streams();
    SOUND_wait_for_stream_loader();
    output_debug_information = false;
    std::string log = folder.read("logfile.txt");
    size_t last = log.rfind("SDL audio stream load");
    ASSERT_NE(last, std::string::npos) << log;
    // The 45-character window is longer than the 42-character line, so the match also requires
    // this line to be the end of the log.
    EXPECT_EQ(log.compare(last, 45, "SDL audio stream load: loaded=10 failed=1\n"), 0) << log;
    // Every stream except BROKEN must play, which shows that the second loader loaded all of them.
    for (int stream = 0; stream <= 10; stream++) {
        if (stream == 1) continue; // BROKEN
        EXPECT_GE(SOUND_play_stream(stream, 255, 0, 128, 0, 1), 0) << stream;
    }
}
