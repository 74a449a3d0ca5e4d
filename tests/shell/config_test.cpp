/*
 * Checks how config.txt and project_settings.txt fill the program's settings globals, and how a
 * new config file is written. Each test writes the file into its scratch folder and loads it
 * through a helper that captures stderr. It then checks the globals and any complaints printed.
 * The globals are process-wide, so reset_settings puts each one it touches back to its starting
 * value before and after every test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "input/control.h"
#include "shell/config.h"
#include "shell/main.h"
#include "shell/platform.h"
#include "storage/file_stuff.h"
#include "support/test_support.h"

namespace {
void reset_settings()
{
    strcpy(loading_screen_image_name, "");
    loading_screen_frame = -1;
    loading_screen_scale = 1.0f;
    progress_bar_x = 200;
    progress_bar_y = 400;
    progress_bar_width = 240;
    progress_bar_height = 16;
    strcpy(system_font_image_name, "");
    // -1 is the unset value here, and it is also the low end of the ranges the loaders report.
    native_resolution_screen_width = native_resolution_screen_height = native_resolution_screen_multiplier = -1;
    run_windowed = true;
    config_window_multiple = -1;
    software_mode_active = false;
    enable_multi_texture_effects_ideally = true;
    colour_depth = 32;
    demo_file_index = 0;
}

struct settings_files : ::testing::Test {
    scratch_folder folder;
    void SetUp() override
    {
        PLATFORM_set_headless(true);
        // The first test puts its settings file in this kestran folder. The bounds test puts its
        // file in the working folder, and that file is read as well.
        strcpy(project, "kestran");
        reset_settings();
    }
    void TearDown() override { reset_settings(); }

    std::string load_config()
    {
        testing::internal::CaptureStderr();
        MAIN_load_config();
        return testing::internal::GetCapturedStderr();
    }
    std::string load_project_settings()
    {
        testing::internal::CaptureStderr();
        MAIN_load_project_settings();
        return testing::internal::GetCapturedStderr();
    }
};
} // namespace

TEST_F(settings_files, ProjectSettingsAreReadFromTheProjectFolderInAnyCase)
{
    // Keys match in any case and values are upper-cased. The file also has a CRLF ending, words
    // around a key and text after #END OF FILE, so the frame must stay 3, not 99.
    folder.write("kestran/project_settings.txt", "#loading_screen = title_picture\n"
                                                 "#LOADING_FRAME = 3\r\n"
                                                 "#SCALE = 0.5\n"
                                                 "some words #LOADING_BAR_POSITION_X = 40 more words\n"
                                                 "#LOADING_BAR_POSITION_Y = 200\n"
                                                 "#LOADING_BAR_WIDTH = 120\n"
                                                 "#LOADING_BAR_HEIGHT = 8\n"
                                                 "#SYSTEM_FONT = small_font\n"
                                                 "#NATIVE_SCREEN_WIDTH = 320\n"
                                                 "#NATIVE_SCREEN_HEIGHT = 240\n"
                                                 "#NATIVE_SCREEN_MULTIPLIER = 2\n"
                                                 "#END OF FILE\n"
                                                 "#LOADING_FRAME = 99\n");
    // Nothing is printed for a well-formed file.
    EXPECT_EQ(load_project_settings(), "");
    EXPECT_STREQ(loading_screen_image_name, "TITLE_PICTURE");
    EXPECT_EQ(loading_screen_frame, 3);
    EXPECT_FLOAT_EQ(loading_screen_scale, 0.5f);
    EXPECT_EQ(progress_bar_x, 40);
    EXPECT_EQ(progress_bar_y, 200);
    EXPECT_EQ(progress_bar_width, 120);
    EXPECT_EQ(progress_bar_height, 8);
    EXPECT_STREQ(system_font_image_name, "SMALL_FONT");
    EXPECT_EQ(native_resolution_screen_width, 320);
    EXPECT_EQ(native_resolution_screen_height, 240);
    EXPECT_EQ(native_resolution_screen_multiplier, 2);
}

TEST_F(settings_files, MissingProjectSettingsAreReportedAndTheDefaultsStay)
{
    // The image name is set first to show that a missing file clears it, while the other values
    // keep their defaults.
    strcpy(loading_screen_image_name, "OLD");
    EXPECT_NE(load_project_settings().find("Project setting file not found!"), std::string::npos);
    EXPECT_STREQ(loading_screen_image_name, "");
    EXPECT_EQ(progress_bar_width, 240);
    EXPECT_EQ(native_resolution_screen_multiplier, -1);
}

TEST_F(settings_files, ProjectSettingsValuesAreKeptWithinBounds)
{
    // The expected results are as follows. A 100-character image name is cut to 63 characters, and
    // a nan scale reads 0. An oversized frame saturates to 2147483647 and is kept. Width,
    // multiplier and bar x outside their ranges are reported with their line number and keep their
    // old values.
    folder.write("project_settings.txt", "#LOADING_SCREEN = " + std::string(100, 'P') + "\n" +
                                             "#SCALE = nan\n"
                                             "#LOADING_FRAME = 99999999999\n"
                                             "#NATIVE_SCREEN_WIDTH = 2000000000\n"
                                             "#NATIVE_SCREEN_MULTIPLIER = 1000\n"
                                             "#LOADING_BAR_POSITION_X = 2147483647\n"
                                             "#LOADING_BAR_WIDTH = many\n");
    std::string said = load_project_settings();
    EXPECT_EQ(strlen(loading_screen_image_name), 63u);
    EXPECT_FLOAT_EQ(loading_screen_scale, 0.0f);
    EXPECT_EQ(loading_screen_frame, 2147483647);
    EXPECT_EQ(native_resolution_screen_width, -1);
    EXPECT_EQ(native_resolution_screen_multiplier, -1);
    EXPECT_EQ(progress_bar_x, 200);
    EXPECT_EQ(progress_bar_width, 0); // a value that does not convert reads 0
    EXPECT_NE(said.find("project_settings.txt' line 4: #NATIVE_SCREEN_WIDTH = 2000000000 is outside -1 to 16384"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("line 5: #NATIVE_SCREEN_MULTIPLIER = 1000"), std::string::npos) << said;
    EXPECT_NE(said.find("line 6: #LOADING_BAR_POSITION_X = 2147483647"), std::string::npos) << said;
}

TEST_F(settings_files, ConfigKeysAreFoundAnywhereInUpperCasedLines)
{
    // The first line reads like a comment, yet the #windowed = false inside it is found, because
    // lines are upper-cased and keys are searched anywhere. HARDWARE FALSE turns software mode on
    // and OPENGL_13 FALSE turns multi-texture effects off. The sound, music and input lines must
    // load without printing.
    folder.write("config.txt", "# the player's choice: #windowed = false, kept here\n"
                               "#WINDOW_SIZE_MULTIPLE = 3\n"
                               "#SOUND EFFECTS VOLUME = 100\n"
                               "#MUSIC VOLUME = 80\n"
                               "#next demo index = 12\n"
                               "#PLAYER_INPUT 1 FIRE = (KEYBOARD)(SPACE)\n"
                               "#HARDWARE = FALSE\n"
                               "#OPENGL_13 = FALSE\n"
                               "#colour depth = 24\n"
                               "#END OF FILE\n"
                               "#COLOUR DEPTH = 32\n");
    EXPECT_EQ(load_config(), "");
    EXPECT_FALSE(run_windowed);
    EXPECT_EQ(config_window_multiple, 3);
    EXPECT_EQ(demo_file_index, 12);
    EXPECT_TRUE(software_mode_active);
    EXPECT_FALSE(enable_multi_texture_effects_ideally);
    EXPECT_EQ(colour_depth, 16); // 24 is no choice; lines after the end are not read
}

TEST_F(settings_files, ConfigWithoutEndLineIsReadToItsEnd)
{
    struct {
        std::string text;
        int depth;
        bool windowed;
    } cases[] = {
        {"#COLOUR DEPTH = 16\n#WINDOWED = FALSE", 16, false},
        {"#COLOUR DEPTH = 16\n#COLOUR DEPTH = 32\n", 32, true},
        {"#COLOUR DEPTH = 8\n", 16, true},
        {"#COLOUR DEPTH = \n", 16, true},
        {"#WINDOWED = FALSE #END OF FILE #COLOUR DEPTH = 16\n#WINDOWED = TRUE\n", 16, false},
        {"", 32, true},
    };
    for (const auto &c : cases) {
        reset_settings();
        folder.write("config.txt", c.text);
        EXPECT_EQ(load_config(), "") << c.text;
        EXPECT_EQ(colour_depth, c.depth) << c.text;
        EXPECT_EQ(run_windowed, c.windowed) << c.text;
    }
}

TEST_F(settings_files, MissingConfigIsSilentAndBadLinesAreReported)
{
    // A missing config.txt prints nothing and keeps the defaults.
    EXPECT_EQ(load_config(), "");
    EXPECT_EQ(colour_depth, 32);

    folder.write("config.txt", std::string(600, 'x') + "#WINDOWED = FALSE\n#WINDOW_SIZE_MULTIPLE = 500\n"
                                                       "#NEXT DEMO INDEX = -99999999999\n");
    std::string said = load_config();
    EXPECT_TRUE(run_windowed); // the key lay beyond the 511 characters kept
    EXPECT_EQ(config_window_multiple, -1);
    // -99999999999 saturates to the lowest int. It is written as -2147483647 - 1 because
    // 2147483648 does not fit in an int.
    EXPECT_EQ(demo_file_index, -2147483647 - 1);
    EXPECT_NE(said.find("config.txt' line 1 is longer than 511 characters"), std::string::npos) << said;
    EXPECT_NE(said.find("config.txt' line 2: #WINDOW_SIZE_MULTIPLE = 500 is outside -1 to 64"), std::string::npos)
        << said;
}

TEST_F(settings_files, WrittenConfigReplacesTheOldOneOnlyWhenComplete)
{
    folder.write("config.txt", "#NEXT DEMO INDEX = 5\n#END OF FILE\n");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(FILE_start_config_file());
    // A second start while one is open fails and is reported.
    EXPECT_FALSE(FILE_start_config_file());
    EXPECT_TRUE(FILE_add_line_to_config_file("#NEXT DEMO INDEX = 9"));
    EXPECT_TRUE(FILE_add_line_to_config_file("#WINDOWED = FALSE"));
    // While writing is under way, config.txt still holds the old text.
    EXPECT_EQ(folder.read("config.txt"), "#NEXT DEMO INDEX = 5\n#END OF FILE\n");
    EXPECT_TRUE(FILE_end_config_file());
    // After the end, both a second end and another added line fail and are reported.
    EXPECT_FALSE(FILE_end_config_file());
    EXPECT_FALSE(FILE_add_line_to_config_file("#MUSIC VOLUME = 1"));
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Trying to open 'config.txt' repeatedly"), std::string::npos);
    EXPECT_NE(said.find("Trying to close 'config.txt' without opening it."), std::string::npos);
    EXPECT_NE(said.find("Trying to write to 'config.txt' before opening it."), std::string::npos);
    // The new file holds the added lines plus an #END OF FILE line, no config.txt.tmp is left
    // behind, and loading it reads the new values.
    EXPECT_EQ(folder.read("config.txt"), "#NEXT DEMO INDEX = 9\n#WINDOWED = FALSE\n#END OF FILE\n");
    EXPECT_FALSE(folder.exists("config.txt.tmp"));
    load_config();
    EXPECT_EQ(demo_file_index, 9);
    EXPECT_FALSE(run_windowed);
}
