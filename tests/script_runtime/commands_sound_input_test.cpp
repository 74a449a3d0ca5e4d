// Sound, input and recording commands, run through the interpreter with
// input from the platform layer's test seam.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "compiler/textfiles.h"
#include "input/control.h"
#include "input/platform_input.h"
#include "input/recording.h"
#include "script_runtime/commands.h"
#include "script_runtime/entities.h"
#include "script_runtime/interpreter.h"
#include "script_runtime/scripting.h"
#include "script_runtime/windows.h"
#include "sound/sound_sdl.h"
#include "support/script_assembler.h"
#include "support/test_support.h"

namespace {
// SPACE and KEY_A are key numbers for the input seam; FIRE and JUMP are button indices in player
// 0's controls.
constexpr int SPACE = 75, KEY_A = 1, FIRE = 0, JUMP = 1;

struct sound_input_commands : ::testing::Test {
    scratch_folder folder;
    int self = -1;
    void SetUp() override
    {
        // Keys now come from PLATFORM_INPUT_test_set_key and not from a device. TearDown turns
        // this off again.
        PLATFORM_INPUT_set_test_mode(true);
        CONTROL_setup_everything();
        // Press times start at frame 0: move on so that a first press is no double click.
        for (int i = 0; i < 30; i++) CONTROL_update_all_input();
        demo_file_index = 0;
        SCRIPTING_setup_everything();
        self = SCRIPTING_take_free_slot();
        SCRIPTING_append_to_processing_list(self);
        entity[self][ev::alive] = ALIVE_RUNNING;
        int other = SCRIPTING_take_free_slot();
        SCRIPTING_append_to_processing_list(other);
        entity[other][ev::alive] = ALIVE_RUNNING;
    }
    // TearDown turns test input off and sets both volumes back to 5000, so later tests do not
    // inherit the 2500 and 7500 set below.
    void TearDown() override
    {
        PLATFORM_INPUT_set_test_mode(false);
        CONTROL_setup_everything();
        TEXTFILE_destroy();
        SOUND_set_global_sound_volume(5000);
        SOUND_set_global_music_volume(5000);
    }
    std::string run(const std::string &lines)
    {
        install_scripts(lines + "END_FRAME\n");
        entity[self][ev::resume_line] = 0;
        testing::internal::CaptureStderr();
        SCRIPTING_interpret_script(self, -1);
        return testing::internal::GetCapturedStderr();
    }
    int32_t var(int index) const { return entity[self][index]; }
    // Each call advances input by one frame; key changes from the seam take effect only after it.
    void tick() { CONTROL_update_all_input(); }
};
} // namespace

// Window 0 starts at map x 100 and is 200 wide. The expectations fit (x - map_x) * 255 / width,
// truncated and kept in 0..255. So x 150 gives 50 * 255 / 200 = 63, and INT_MIN or INT_MAX land on
// the ends. Window 1 has no width and gives the centre, 127.
TEST_F(sound_input_commands, PanFollowsThePlaceAcrossTheWindow)
{
    SCRIPTING_create_windows(2);
    SCRIPTING_set_up_window(0, 0, 0, 200, 100, 0, 1, 4);
    window_details[0].map_x = 100;
    SCRIPTING_set_up_window(1, 0, 0, 0, 100, 0, 1, 4);
    struct {
        int window, x, pan;
    } cases[] = {
        {0, 100, 0}, {0, 200, 127}, {0, 300, 255}, // the right edge plays fully right
        {0, 150, 63}, {0, 0, 0}, {0, 5000, 255}, {0, INT_MIN, 0}, {0, INT_MAX, 255},
        {-1, 200, 127}, {7, 200, 127}, {1, 200, 127}, // no window, or one without width: centred
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "window " << c.window << " x " << c.x);
        entity[self][ev::window] = c.window;
        entity[self][ev::x] = c.x;
        EXPECT_EQ(SCRIPTING_pan_for_entity(self), c.pan);
    }
    EXPECT_EQ(SCRIPTING_pan_for_entity(-1), 127);
}

TEST_F(sound_input_commands, VolumesAndSilentChannels)
{
    // $152 is preset to 99, so reading -1 shows that the play command wrote the channel.
    entity[self][152] = 99;
    run("SET_SOUND_VOLUME 2500\n"
        "SET_MUSIC_VOLUME 7500\n"
        "GET_SOUND_VOLUME $150 0 0\n"
        "GET_MUSIC_VOLUME $151 0 0\n"
        // Without a sound device every play gives the channel -1.
        "PLAY_SOUND_CHANNEL $152 0 0 0 255 0\n"
        "PLAY_STREAM_CHANNEL $153 0 0 0 255 0 128 1\n");
    EXPECT_EQ(var(150), 2500);
    EXPECT_EQ(var(151), 7500);
    EXPECT_EQ(var(152), -1);
    EXPECT_EQ(var(153), -1);
}

TEST_F(sound_input_commands, ButtonsAndKeysAnswerConditionalsAndQueries)
{
    // Each conditional sets $160 when it holds, and skips to its END_IF when not.
    auto holds = [&](const std::string &condition) {
        // $160 is reset before each run, so a 1 can only come from this condition's body.
        entity[self][160] = 0;
        run(condition + " @end\nLET $160 0 1\nend> END_IF\n");
        return var(160) == 1;
    };
    // Binds player 0's FIRE button to key 75, SPACE; button 1 stays undefined.
    run("DEFINE_KEY 0 0 75\n");
    EXPECT_EQ(controls[0][FIRE].device, CONTROL_DEVICE_KEYBOARD);
    EXPECT_TRUE(holds("IF_BUTTON_UNDEFINED 0 1 0"));
    EXPECT_FALSE(holds("IF_BUTTON_UNDEFINED 0 0 0"));
    PLATFORM_INPUT_test_set_key(SPACE, true);
    tick();
    EXPECT_TRUE(holds("IF_BUTTON_HIT 0 0 0"));
    EXPECT_TRUE(holds("IF_BUTTON_DOWN 0 0 0"));
    EXPECT_FALSE(holds("IF_BUTTON_HIT 1 0 0")); // players count from 0
    EXPECT_TRUE(holds("IF_KEY_HIT 75 0"));
    EXPECT_TRUE(holds("IF_KEY_DOWN 75 0"));
    EXPECT_FALSE(holds("IF_KEY_DOWN 1 0"));
    EXPECT_TRUE(holds("IF_BUTTON_REPEAT 0 0 20 5 0"));
    EXPECT_FALSE(holds("IF_BUTTON_REPEAT_ALT 0 0 20 5 0")); // the first press is skipped
    run("FIRST_KEY_HIT $150 0 0\n"
        "KEY_CHARACTER $151 0 0 1\n"
        "READ_CONTROL_DEVICE $152 0 0 0 0\n"
        "READ_CONTROL_BUTTON $153 0 0 0 0\n"
        "READ_CONTROL_DEVICE $154 0 0 0 1\n"
        "ANY_PAD_HIT $155 0 0 0\n"
        "GET_INPUT $156 $157\n");
    EXPECT_EQ(var(150), SPACE);
    EXPECT_EQ(var(151), 'A');
    EXPECT_EQ(var(152), CONTROL_DEVICE_KEYBOARD);
    EXPECT_EQ(var(153), SPACE);
    EXPECT_EQ(var(154), CONTROL_DEVICE_UNDEFINED);
    EXPECT_EQ(var(155), 0);
    EXPECT_EQ(var(156), 0);
    EXPECT_EQ(var(157), 0);
    // SPACE is released and ticked before A is pressed, so A is the only key held when
    // GET_KEYPRESS runs.
    PLATFORM_INPUT_test_set_key(SPACE, false);
    tick();
    // GET_KEYPRESS binds the key pressed now to the button.
    PLATFORM_INPUT_test_set_key(KEY_A, true);
    tick();
    run("GET_KEYPRESS $158 0 0 0 1 0\n"
        "SET_DUPLICATE_CHECK 0 1 1\n"
        "STICK_SENSITIVITY 40\n");
    EXPECT_EQ(var(158), 1);
    EXPECT_EQ(controls[0][JUMP].key_or_button, KEY_A);
    EXPECT_TRUE(controls[0][JUMP].duplicate_check);
    EXPECT_EQ(deadzone, 40);
}

TEST_F(sound_input_commands, RecordingsSavedAndLoadedUnderTextLineNames)
{
    tx = {{"", 6, "attract"}, {"", 9, "../escape"}, {"", 12, "attract_0000"}};
    textfile_line_count = 3;
    run("DEFINE_KEY 0 0 75\n"
        "START_RECORDING 0\n");
    for (int t = 0; t < 5; t++) {
        PLATFORM_INPUT_test_set_key(SPACE, t % 2 == 0);
        tick();
    }
    run("RECORDING_STATUS $150 0 0 0\n"
        "WRITE_RECORDED_VALUE 0 3 77\n"
        "STOP_RECORDING 0\n"
        "SAVE_RECORDING 0 0\n");
    // Status 1 while recording, 2 while playing and 0 once stopped.
    EXPECT_EQ(var(150), 1);
    EXPECT_TRUE(folder.exists("demos/attract_0000.dem"));
    std::string messages = run("SAVE_RECORDING 0 1\n");
    EXPECT_NE(messages.find("save folder"), std::string::npos) << messages;
    EXPECT_FALSE(folder.exists("escape_0001.dem"));
    // Slot 1 loads the file saved from slot 0. The value 77 written at position 3 reads back
    // before playback starts.
    run("LOAD_RECORDING 1 2\n"
        "READ_RECORDED_VALUE $151 0 0 1 3\n"
        "START_PLAYBACK 1\n");
    EXPECT_EQ(var(151), 77);
    tick();
    run("RECORDING_STATUS $152 0 0 1\n"
        "STOP_PLAYBACK 1\n"
        "RECORDING_STATUS $153 0 0 1\n");
    EXPECT_EQ(var(152), 2);
    EXPECT_EQ(var(153), 0);
}
