/*
 * Checks the script window commands against the window records. Position, map position, zoom and
 * activation requests are stored as requested values, which queries read back at once, and only
 * SCRIPTING_update_window_positions makes them current. Commands given no window number act on the
 * window in the running entity's ev::window variable. Bad window numbers print a message naming
 * the command.
 */
#include <gtest/gtest.h>

#include <string>

#include "script_runtime/entities.h"
#include "script_runtime/interpreter.h"
#include "script_runtime/scripting.h"
#include "script_runtime/windows.h"
#include "support/script_assembler.h"
#include "support/test_support.h"

namespace {
struct window_commands : ::testing::Test {
    scratch_folder folder;
    int self = -1;
    void SetUp() override
    {
        SCRIPTING_setup_everything();
        self = take_running_entity();
        take_running_entity(); // keeps the processing list from becoming empty
    }
    void run(const std::string &lines)
    {
        // END_FRAME ends each run, and resume_line goes back to 0 so every run starts at its first
        // line.
        install_scripts(lines + "END_FRAME\n");
        entity[self][ev::resume_line] = 0;
        SCRIPTING_interpret_script(self, -1);
    }
    int32_t var(int index) const { return entity[self][index]; }
};
} // namespace

TEST_F(window_commands, RequestsBecomeCurrentAtThePositionUpdateOnly)
{
    run("CREATE_WINDOWS 2\n"
        "SET_UP_WINDOW 0 10 20 100 80 8 3 4\n"
        "SET_UP_WINDOW 1 0 0 50 50 0 1 4\n"
        "ACTIVATE_WINDOW 0\n");
    ASSERT_EQ(number_of_windows, 2);
    const window_record &w = window_details[0];
    EXPECT_EQ(w.screen_x, 10);
    EXPECT_EQ(w.width, 100);
    EXPECT_TRUE(w.requested_active);
    // Activation is only a request until the position update.
    EXPECT_FALSE(w.active);
    // The commands below give no window number, so they act on window 0 through ev::window.
    entity[self][ev::window] = 0;
    run("POSITION_WINDOW 30 40 60 50\n"
        "MAP_POSITION_WINDOW 500 600\n"
        "SET_WINDOW_ZOOM 0 20000 5000 5000 10000\n"
        // Setting a second window up again must not make window 0's requests current.
        "SET_UP_WINDOW 1 0 0 50 50 0 1 4\n"
        "GET_WINDOW_POSITION $150 $151 $152 $153\n"
        "GET_WINDOW_MAP_POSITION $154 $155\n");
    // Before the update, window 0 keeps its set-up position, map position 0 and zoom 1.0.
    EXPECT_EQ(w.screen_x, 10);
    EXPECT_EQ(w.map_x, 0);
    EXPECT_EQ(w.current_zoom_x, 1.0f);
    // The queries read what was requested.
    EXPECT_EQ(var(150), 30);
    EXPECT_EQ(var(151), 40);
    EXPECT_EQ(var(152), 60);
    EXPECT_EQ(var(153), 50);
    EXPECT_EQ(var(154), 500);
    EXPECT_EQ(var(155), 600);
    SCRIPTING_update_window_positions();
    EXPECT_EQ(w.screen_x, 30);
    EXPECT_EQ(w.screen_y, 40);
    EXPECT_EQ(w.width, 60);
    EXPECT_EQ(w.map_x, 500);
    EXPECT_EQ(w.map_y, 600);
    // 20000, 5000, 5000 and 10000 over 10000 give 2.0, 0.5, 0.5 and 1.0. Width 60 zooms to 120, so
    // the x offset is (60 − 120) × 0.5 = −30. Height 50 zooms to 25, so the y offset is (50 − 25)
    // × 1.0 = 25.
    EXPECT_FLOAT_EQ(w.current_zoom_x, 2.0f);
    EXPECT_FLOAT_EQ(w.current_zoom_y, 0.5f);
    EXPECT_FLOAT_EQ(w.zoomed_width, 120.0f);
    EXPECT_FLOAT_EQ(w.zoom_offset_x, (60.0f - 120.0f) * 0.5f);
    EXPECT_FLOAT_EQ(w.zoom_offset_y, (50.0f - 25.0f) * 1.0f);
}

TEST_F(window_commands, ColourAndBlankFramesOfOwnOrGivenWindow)
{
    run("CREATE_WINDOWS 2\n"
        "SET_UP_WINDOW 0 0 0 10 10 0 1 4\n"
        "SET_UP_WINDOW 1 0 0 10 10 0 1 4\n");
    // Window 1 becomes this entity's own window, so the colour commands and one-argument
    // BLANK_WINDOW act on it, while BLANK_WINDOW 0 7 names window 0 and 7 frames.
    entity[self][ev::window] = 1;
    run("SET_WINDOW_COLOUR 10 20 30\n"
        "ENABLE_WINDOW_COLOUR\n"
        "BLANK_WINDOW 3\n"
        "BLANK_WINDOW 0 7\n");
    EXPECT_EQ(window_details[1].colour_red, 10);
    EXPECT_EQ(window_details[1].colour_blue, 30);
    EXPECT_TRUE(window_details[1].colour_enabled);
    EXPECT_EQ(window_details[1].blank_frames, 3);
    EXPECT_EQ(window_details[0].blank_frames, 7);
    run("DISABLE_WINDOW_COLOUR\n");
    EXPECT_FALSE(window_details[1].colour_enabled);
}

TEST_F(window_commands, BadWindowNumbersSayWhichCommandAndChangeNothing)
{
    run("CREATE_WINDOWS 1\n"
        "SET_UP_WINDOW 0 0 0 10 10 0 1 4\n");
    entity[self][ev::window] = 0;
    // A good map-position query first, whose values $152 and $153 are later expected to hold.
    run("MAP_POSITION_WINDOW 7 8\n"
        "GET_WINDOW_MAP_POSITION $150 $151\n");
    // Window 5 does not exist, so every command without its own window number fails.
    entity[self][ev::window] = 5;
    struct {
        const char *line, *message;
    } cases[] = {
        {"ACTIVATE_WINDOW 3\n", "Trying to activate a non-existant window number!"},
        {"DEACTIVATE_WINDOW -1\n", "Trying to deactivate a non-existant window number!"},
        {"POSITION_WINDOW 1 2 3 4\n", "Trying to position a non-existant window number!"},
        {"MAP_POSITION_WINDOW 1 2\n", "Trying to map-position a non-existant window number!"},
        {"SET_WINDOW_COLOUR 1 2 3\n", "Trying to set colour on a non-existant window number!"},
        {"ENABLE_WINDOW_COLOUR\n", "Trying to enable colour on a non-existant window number!"},
        {"DISABLE_WINDOW_COLOUR\n", "Trying to disable colour on a non-existant window number!"},
        {"GET_WINDOW_MAP_POSITION $152 $153\n", "Trying to query map-position on a non-existant window number!"},
        {"GET_WINDOW_POSITION $160 $161 $162 $163\n", "Trying to query a non-existant window number!"},
        {"SET_WINDOW_ZOOM 9 1 1 1 1\n", "Trying to set scale on a non-existant window number!"},
    };
    for (const auto &c : cases) {
        // Capture covers one case at a time, so each message is matched to its own command.
        testing::internal::CaptureStderr();
        run(c.line);
        EXPECT_NE(testing::internal::GetCapturedStderr().find(c.message), std::string::npos) << c.line;
    }
    // A failed query stores what the last good one computed.
    EXPECT_EQ(var(152), 7);
    EXPECT_EQ(var(153), 8);
    // BLANK_WINDOW ignores a window that does not exist.
    run("BLANK_WINDOW 4\nBLANK_WINDOW -3 2\n");
    // Window 0 shows neither the blank frames nor a position target from the failed commands.
    EXPECT_EQ(window_details[0].blank_frames, 0);
    EXPECT_EQ(window_details[0].target_screen_x, 0);
}
