/*
 * Runs the game through run_kestran against a generated project folder, and also drives the game
 * loop in process. write_counting_project lays out a small project (settings, word lists and an
 * assembled STARTUP script compiled into scriptfile.tsl). The first and third tests launch that
 * project with different tick budgets and flags, then check exit codes, the dumped state and the
 * messages printed when the compiled scripts or the STARTUP script are missing. The shutdown test
 * instead loads word lists and scripts directly and calls GAME_game one tick at a time.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "compiler/global_param_list.h"
#include "script_runtime/entities.h"
#include "script_runtime/script_file.h"
#include "script_runtime/scripting.h"
#include "shell/game.h"
#include "support/script_assembler.h"
#include "support/test_support.h"

namespace {
// A project whose STARTUP script counts to ten, dumps its state and ends
// the game: the first tick only starts the game, so that is tick eleven.
void write_counting_project(const scratch_folder &folder)
{
    folder.write("kestran.prj", "kestran\n");
    folder.write("kestran/project_settings.txt", "#NATIVE_SCREEN_WIDTH = 64\n#NATIVE_SCREEN_HEIGHT = 48\n"
                                                 "#NATIVE_SCREEN_MULTIPLIER = 1\n");
    // The word lists declare the script names, the numbered variables and two flags. LIVES is flag
    // 0, which the script sets to 3.
    write_word_lists(folder.path() + "/kestran",
                     {{"SCRIPTS", {"STARTUP"}, ""}, numbered_variable_list(), {"FLAG", {"LIVES", "CURRENT_SCRIPT_BUILD_ID"}, ""}});
    // $150 starts at 0 and grows by one on each tick after LOOP_START; once the IF on $150 and 10
    // holds, the script dumps its state and exits, so the dump shows V150 = 10.
    assembled_scripts scripts = assemble_scripts("SCRIPT STARTUP\n"
                                                 "LET $150 0 0\n"
                                                 "SET_FLAG 0 3\n"
                                                 "LOOP_START\n"
                                                 "LET $150 0 $150 op:1 1\n"
                                                 "IF $150 2 10 0 @end\n"
                                                 "  STATE_DUMP\n"
                                                 "  EXIT_GAME\n"
                                                 "end> END_IF\n"
                                                 "END_FRAME\n");
    ASSERT_TRUE(SCRIPTING_write_script_file((folder.path() + "/kestran/scriptfile.tsl").c_str(), scripts.first_lines,
                                            scripts.lines));
}
} // namespace

TEST(GameRun, AStartupScriptThatCountsToTenEndsTheGameOnTickEleven)
{
    scratch_folder folder;
    write_counting_project(folder);
    // A budget of 10 ticks ends the run before the script exits, and that run still exits with 0.
    run_result short_run = run_kestran({"-headless", "-ticks", "10"}, folder.path());
    EXPECT_EQ(short_run.exit_code, 0) << short_run.output;
    EXPECT_FALSE(folder.exists("kestran/entity_dump.txt"));

    run_result full_run = run_kestran({"-headless", "-ticks", "11"}, folder.path());
    EXPECT_EQ(full_run.exit_code, 0) << full_run.output;
    std::string dump = folder.read("kestran/entity_dump.txt");
    // STARTUP runs in slot 4095, the first slot the pool hands out.
    EXPECT_NE(dump.find("Entity #4095 = STARTUP"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\tV150 = 10\n"), std::string::npos);
    EXPECT_NE(dump.find("Flag List:\n\n\tLIVES = 3\n"), std::string::npos);
    // The build fingerprint is stored at the start of the game.
    EXPECT_EQ(dump.find("\tCURRENT_SCRIPT_BUILD_ID = -1\n"), std::string::npos);
    // Together with the check above, this means the flag is present with some value other than -1.
    EXPECT_NE(dump.find("\tCURRENT_SCRIPT_BUILD_ID = "), std::string::npos);

    // Without a tick budget the game ends by itself.
    run_result own_end = run_kestran({"-headless", "-ticks", "100000"}, folder.path());
    EXPECT_EQ(own_end.exit_code, 0) << own_end.output;
}

TEST(GameRun, TheShutdownEntityDecidesHowTheGameEnds)
{
    scratch_folder folder;
    // These word lists sit in the folder root; below, SHUTDOWN has script index 1.
    write_word_lists(folder.path(), {{"SCRIPTS", {"STARTUP", "SHUTDOWN"}, ""}});
    GPL_load_global_parameter_list();
    install_scripts("SCRIPT STARTUP\nLOOP_START\nEND_FRAME\nSCRIPT SHUTDOWN\nEXIT_GAME\nLOOP_START\nEND_FRAME\n");
    GAME_reset_first_tick();
    // game_state is set directly and stays 3 while only STARTUP loops.
    game_state = 3;
    for (int tick = 0; tick < 5; tick++) GAME_game();
    EXPECT_EQ(game_state, 3);
    // Spawning the shutdown entity puts an entity running script 1, SHUTDOWN, at the head of the
    // processing list; its EXIT_GAME on the next tick sets game_state to 99.
    SCRIPTING_spawn_shutdown_entity();
    EXPECT_EQ(entity[first_processed_entity_in_list][ev::script], 1);
    GAME_game();
    EXPECT_EQ(game_state, 99);
    // Lists and scripts are loaded globally, so they are torn down for the tests that follow.
    GPL_destroy_lists();
    SCRIPTING_destroy_all_scripts();
}

TEST(GameRun, ADatRunWithNothingToRunSaysWhatIsMissingAndFails)
{
    scratch_folder folder;
    write_counting_project(folder);
    // A -dat run of the intact project succeeds, which shows that each failure below comes from
    // the file change made before it.
    run_result good = run_kestran({"-headless", "-dat", "-ticks", "3"}, folder.path());
    EXPECT_EQ(good.exit_code, 0) << good.output;

    const std::string no_scripts = "The game cannot start: no compiled scripts were loaded ('scriptfile.tsl' of "
                                   "project 'kestran' is missing or unreadable)";
    // The compiled file is kept so it can be restored for the last case.
    std::string compiled = folder.read("kestran/scriptfile.tsl");
    folder.write("kestran/scriptfile.tsl", "not a script file");
    run_result unreadable = run_kestran({"-headless", "-dat", "-ticks", "3"}, folder.path());
    EXPECT_EQ(unreadable.exit_code, 1);
    EXPECT_NE(unreadable.output.find(no_scripts), std::string::npos) << unreadable.output;

    std::filesystem::remove(folder.path() + "/kestran/scriptfile.tsl");
    run_result missing = run_kestran({"-headless", "-dat", "-ticks", "3"}, folder.path());
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_NE(missing.output.find(no_scripts), std::string::npos) << missing.output;

    folder.write("kestran/scriptfile.tsl", compiled);
    // With only TITLE in the word lists, the compiled file is back in place but no script is named
    // STARTUP.
    write_word_lists(folder.path() + "/kestran", {{"SCRIPTS", {"TITLE"}, ""}, numbered_variable_list()});
    run_result no_startup = run_kestran({"-headless", "-dat", "-ticks", "3"}, folder.path());
    EXPECT_EQ(no_startup.exit_code, 1);
    EXPECT_NE(no_startup.output.find("The game cannot start: project 'kestran' has no script named STARTUP"),
              std::string::npos)
        << no_startup.output;
}
