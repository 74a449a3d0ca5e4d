// Save-game commands, config.txt and the system queries, run through the
// interpreter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/global_param_list.h"
#include "compiler/textfiles.h"
#include "input/control.h"
#include "input/recording.h"
#include "presentation/output.h"
#include "script_runtime/commands_system.h"
#include "script_runtime/entities.h"
#include "script_runtime/interpreter.h"
#include "script_runtime/savegame_entities.h"
#include "script_runtime/scripting.h"
#include "sound/sound_sdl.h"
#include "support/script_assembler.h"
#include "support/test_support.h"

namespace {
// Fixture that runs script text on one entity, with saves and config.txt going to the scratch
// folder, since the tests write, read and check files there. Save data is reset both before and
// after each test so a selection or load from one test cannot reach the next.
struct system_commands : ::testing::Test {
    scratch_folder folder;
    // Index of the entity whose script each run executes; var reads its variables.
    int self = -1;
    void SetUp() override
    {
        // Setup must come before entities are taken, so the running entities exist in a freshly
        // built processing list.
        SCRIPTING_setup_everything();
        self = take_running_entity();
        take_running_entity(); // keeps the processing list from becoming empty
        SCRIPTING_reset_save_data();
    }
    void TearDown() override
    {
        // TearDown puts back the globals that tests change: text lines, the display settings that
        // DisplayQueriesAndConditionals alters (windowed, depth 32, third flag false) and the
        // watch list that WatchListKeepsDistinctPairsUpToItsSizeUntilCleared fills.
        SCRIPTING_reset_save_data();
        TEXTFILE_destroy();
        SCRIPTING_set_display_settings(true, 32, false);
        script_watch_list.clear();
    }
    void texts(const std::vector<std::string> &lines)
    {
        tx.clear();
        for (const std::string &line : lines) tx.push_back({"", (int)line.size(), line});
        textfile_line_count = (int)tx.size();
    }
    // Runs the lines once; returns what went to the error stream.
    std::string run(const std::string &lines)
    {
        // END_FRAME ends the run, and resume_line is set back to 0 so each run starts at the first
        // line instead of where the last one stopped.
        install_scripts(lines + "END_FRAME\n");
        entity[self][ev::resume_line] = 0;
        // Capture starts before the script runs, so only this run's messages are returned.
        testing::internal::CaptureStderr();
        SCRIPTING_interpret_script(self, -1);
        return testing::internal::GetCapturedStderr();
    }
    int32_t var(int index) const { return entity[self][index]; }
};
} // namespace

TEST_F(system_commands, NamedSavesAreLowerCaseSavFilesOfTheSaveFolder)
{
    // The text "Slot_A" must find "slot_a.sav", which shows the name is lowercased and given the
    // .sav extension; the last argument of NAMED_SAVE_EXISTS is the text line.
    texts({"Slot_A"});
    folder.write("slot_a.sav", "saved");
    run("NAMED_SAVE_EXISTS $150 0 0 0\n");
    EXPECT_EQ(var(150), 1);
    // The second check stores into $151 so that the 1 left in $150 by the first run cannot pass
    // for it.
    run("DELETE_NAMED_SAVE 0\n"
        "NAMED_SAVE_EXISTS $151 0 0 0\n");
    EXPECT_FALSE(folder.exists("slot_a.sav"));
    EXPECT_EQ(var(151), 0);
}

TEST_F(system_commands, SaveNamesThatReachOutsideTheSaveFolderAreRefused)
{
    // Files a text line might try to reach, each of which must survive.
    folder.write("project/victim.sav", "keep");
    folder.write("victim.sav", "keep");
    folder.write("inner/victim.sav", "keep");
    std::string outside = folder.path() + "/victim";
    // Parent paths, subfolders with either slash, an absolute path (here one naming victim.sav
    // inside the save folder itself), an empty name, a drive prefix and ".." must each be refused,
    // whatever file they would reach.
    texts({"../victim", "project/victim", "inner\\victim", outside, "", "c:victim", ".."});
    for (int line = 0; line < (int)tx.size(); line++) {
        SCOPED_TRACE(tx[(size_t)line].text);
        std::string messages = run("DELETE_NAMED_SAVE " + std::to_string(line) +
                                   "\n"
                                   "NAMED_SAVE_EXISTS $150 0 0 " +
                                   std::to_string(line) + "\n");
        // Each line is run on its own, so every refusal's message is checked separately.
        EXPECT_EQ(var(150), 0);
        EXPECT_NE(messages.find("save folder"), std::string::npos) << messages;
    }
    EXPECT_TRUE(folder.exists("project/victim.sav"));
    EXPECT_TRUE(folder.exists("victim.sav"));
    EXPECT_TRUE(folder.exists("inner/victim.sav"));
    // A text line that does not exist names no file either.
    std::string messages = run("DELETE_NAMED_SAVE 99\n");
    EXPECT_NE(messages.find("no text line 99"), std::string::npos) << messages;
}

TEST_F(system_commands, SavesWrittenByScriptLoadBackAndFolderSlotNamesWriteNothing)
{
    texts({"GAME_ONE", "saves/GAME_TWO"});
    entity[self][150] = 1234;
    // The selection is cleared first so the file holds only the entity tagged 7.
    run("CLEAR_SAVE_SELECTION\n"
        "SAVE_ENTITY $8 7\n"
        "WRITE_SAVE_FILE 0\n");
    EXPECT_TRUE(folder.exists("game_one.sav"));
    std::string messages = run("SAVE_ENTITY $8 7\n"
                               "WRITE_SAVE_FILE 1\n");
    EXPECT_FALSE(folder.exists("saves"));
    EXPECT_NE(messages.find("names a folder"), std::string::npos) << messages;
    run("LOAD_SAVE_FILE 0\n");
    EXPECT_EQ(save_data.loaded_entities.size(), 1u);
    EXPECT_EQ(SAVEGAME_find_loaded_entity_by_tag(7), 0);
}

TEST_F(system_commands, SaveMatchingEntitiesTestsTheVariableTheArgumentNames)
{
    entity[self][150] = 5;
    // Argument 1 names variable 150 itself: its value (5) is not the index.
    run("SAVE_MATCHING_ENTITIES $150 2 5 1000\n");
    ASSERT_EQ(save_data.entities.size(), 1u);
    EXPECT_EQ(save_data.entities[0].entity, self);
    // The stored tag is the last argument plus the entity's index: with self 0 it is 1000.
    EXPECT_EQ(save_data.entities[0].tag, 1000 + self);
}

TEST_F(system_commands, ConfigFileHoldsTheLinesScriptsWrite)
{
    texts({"#WINDOWED = FALSE"});
    SOUND_set_global_sound_volume(2500);
    SOUND_set_global_music_volume(7500);
    demo_file_index = 4;
    // Controls are set up before a key is defined, so the control line written below describes
    // space for that control.
    CONTROL_setup_everything();
    CONTROL_define_control_keyboard(0, 2, CONTROL_KEY_SPACE);
    run("START_CONFIG_FILE\n"
        "WRITE_TEXT_LINE 0\n"
        "WRITE_VOLUME_LINES\n"
        "WRITE_DEMO_INDEX_LINE\n"
        // Players count from 1 here as in config.txt: player 1 is the first.
        "WRITE_CONTROL_LINE 1 2\n"
        "WRITE_CONTROL_LINE -2147483648 2\n"
        "END_CONFIG_FILE\n");
    // The file holds the lines in the order the script wrote them, then "#END OF FILE". The
    // control line for player -2147483648 adds nothing, since only one control line is expected.
    EXPECT_EQ(folder.read("config.txt"), "#WINDOWED = FALSE\n"
                                         "#SOUND EFFECTS VOLUME = 2500\n"
                                         "#MUSIC VOLUME = 7500\n"
                                         "#NEXT DEMO INDEX = 4\n" +
                                             CONTROL_get_control_description(0, 2) +
                                             "\n"
                                             "#END OF FILE\n");
    // Player 1 in the script is internal player 0, whose description names player 1.
    EXPECT_NE(CONTROL_get_control_description(0, 2).find("#PLAYER_INPUT 1 "), std::string::npos);
    // Volumes and the demo index are global, so they are put back for the other tests.
    SOUND_set_global_sound_volume(5000);
    SOUND_set_global_music_volume(5000);
    demo_file_index = 0;
}

TEST_F(system_commands, DisplayQueriesAndConditionals)
{
    SCRIPTING_set_display_settings(false, 16, true);
    run("IS_WINDOWED $150 0 0\n"
        "COLOUR_DEPTH $151 0 0\n"
        "WINDOW_SIZE_MULTIPLE $152 0 0\n"
        "BEST_COMBINER_AVAILABLE $153 0 0\n"
        "MULTI_TEXTURE_ACTIVE $154 0 0\n");
    EXPECT_EQ(var(150), 0);
    EXPECT_EQ(var(151), 16);
    // These three depend on the graphics the build found, so they are compared with the globals,
    // not with fixed numbers.
    EXPECT_EQ(var(152), window_scale_multiplier);
    EXPECT_EQ(var(153), best_texture_combiner_available ? 1 : 0);
    EXPECT_EQ(var(154), texture_combiner_available ? 1 : 0);
    // Each conditional sets $160 + n when it holds and skips to its end when not.
    struct {
        const char *condition;
        bool holds;
    } cases[] = {
        {"IF_SOFTWARE_RENDERING 0 @end", true},
        {"IF_HARDWARE_RENDERING 0 @end", false},
#ifdef KESTRAN_DEVELOPER_BUILD
        {"IF_DEVELOPER_BUILD 0 @end", true},
#else
        {"IF_DEVELOPER_BUILD 0 @end", false},
#endif
        {"IF_MULTI_TEXTURE 0 @end", texture_combiner_available},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.condition);
        // $160 is cleared before each case so a value left by an earlier case that held cannot
        // pass for this one.
        entity[self][160] = 0;
        run(std::string(c.condition) +
            "\n"
            "LET $160 0 1\n"
            "end> END_IF\n");
        EXPECT_EQ(var(160), c.holds ? 1 : 0);
    }
}

TEST_F(system_commands, WatchListKeepsDistinctPairsUpToItsSizeUntilCleared)
{
    // WATCH takes the variable index from the argument itself.
    run("WATCH 5 $25\n"
        "WATCH 5 $25\n"
        "WATCH 6 $26\n");
    // The repeated pair 5 and $25 is kept once, leaving two entries.
    ASSERT_EQ(script_watch_list.size(), 2u);
    EXPECT_EQ(script_watch_list[0].entity, 5);
    EXPECT_EQ(script_watch_list[0].variable, 25);
    EXPECT_EQ(script_watch_list[1].variable, 26);
    std::string many;
    // Ten more distinct pairs than the list holds are added on top of the two already there; the
    // list stops at SCRIPTING_MAX_WATCHES.
    for (int i = 0; i < SCRIPTING_MAX_WATCHES + 10; i++) many += "WATCH " + std::to_string(i) + " $1\n";
    run(many);
    EXPECT_EQ((int)script_watch_list.size(), SCRIPTING_MAX_WATCHES);
    run("CLEAR_WATCH_LIST\n");
    EXPECT_TRUE(script_watch_list.empty());
}
