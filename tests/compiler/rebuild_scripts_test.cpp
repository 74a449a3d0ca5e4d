// The rebuild-scripts mode end to end: kestran -headless -rebuildscripts
// compiles a project in the working directory and exits 0, or exits 1 with
// the file and line of the error and the previous compiled scripts kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "compiler/global_param_list.h"
#include "compiler/parser.h"
#include "script_runtime/entities.h"
#include "script_runtime/opcodes.h"
#include "script_runtime/script_file.h"
#include "script_runtime/spawning.h"
#include "shell/game.h"
#include "support/test_support.h"

namespace {
// The full language definition from the source tree. The compile_error and runtime_startup tests
// copy it into their fixtures, and the missing-language test runs without it.
const std::string language_path = std::string(KESTRAN_SOURCE_DIR) + "/game/SCRIPTLANGUAGE.TXT";

// Runs the built binary headless in the folder, rebuilding the kestran project. The exit code and
// printed output come back for the checks.
run_result rebuild(const scratch_folder &folder)
{
    return run_kestran({"-headless", "-rebuildscripts", "kestran"}, folder.path());
}

// The first compiled line running the opcode, or -1.
int line_with_opcode(int opcode)
{
    // Lines are scanned from 0, so the lowest match wins. Empty lines are skipped before
    // command_index is read, and a line only counts if that argument is a command.
    for (int l = 0; l < script_line_count; l++) {
        const script_line &line = scr[l];
        if (line.argument_count > 0 && line.arguments[line.command_index].kind == ARG_KIND_COMMAND &&
            line.arguments[line.command_index].value == opcode) {
            return l;
        }
    }
    return -1;
}
} // namespace

TEST(RebuildScripts, TheSampleGameCompiles)
{
    scratch_folder folder;
    copy_sample_game(folder.path());
    run_result result = rebuild(folder);
    // Success needs both exit code 0 and no ERROR anywhere in the output, so a warning-only
    // compile still passes.
    ASSERT_EQ(result.exit_code, 0) << result.output;
    EXPECT_EQ(result.output.find("ERROR"), std::string::npos) << result.output;
    ASSERT_EQ(SCRIPTING_load_script("scriptfile.tsl"), 0);
    int script_files = 0;
    // Each .txt file in the scripts folder compiles to one script, so the count must equal
    // script_count.
    for (const auto &file : std::filesystem::directory_iterator(folder.path() + "/kestran/scripts")) {
        if (file.path().extension() == ".txt") script_files++;
    }
    // A floor of 20 makes sure the test ran on the full sample game and not on a near-empty copy.
    EXPECT_GE(script_files, 20);
    EXPECT_EQ(script_count, script_files);
    EXPECT_GE(line_with_opcode(op::LOOP_START), 0);
    EXPECT_GE(line_with_opcode(op::EXIT_GAME), 0); // SHUTDOWN ends the game when the window closes
    // The title screen: a window, a starfield background and animated sprites.
    EXPECT_GE(line_with_opcode(op::SET_UP_WINDOW), 0);
    EXPECT_GE(line_with_opcode(op::CREATE_STARFIELD), 0);
    EXPECT_GE(line_with_opcode(op::UPDATE_STARFIELD), 0);
    EXPECT_GE(line_with_opcode(op::ANIMATE), 0);
    SCRIPTING_destroy_all_scripts();
    // A successful rebuild also writes the global parameter list, its size file and the processed
    // listing.
    EXPECT_TRUE(folder.exists("kestran/global_parameter_list.txt"));
    EXPECT_TRUE(folder.exists("kestran/gpl_list_size.txt"));
    EXPECT_TRUE(folder.exists("processed_scripts_test.txt"));
}

TEST(RebuildScripts, AnUnknownCommandFailsWithItsFileAndLineAndKeepsTheScriptFile)
{
    scratch_folder folder;
    copy_fixture("compile_error", folder.path());
    // The fixture holds no language file, so the real one is copied in.
    folder.write("SCRIPTLANGUAGE.TXT", read_file(language_path));
    // The first rebuild must succeed so that there is a compiled file to compare after the
    // failure.
    run_result first = rebuild(folder);
    ASSERT_EQ(first.exit_code, 0) << first.output;
    std::string compiled = folder.read("kestran/scriptfile.tsl");
    ASSERT_FALSE(compiled.empty());

    folder.write("kestran/scripts/broken.txt", "// Line 3 names no command.\nLOOP_START\nTELEPORT HOME\nEND_FRAME\n");
    run_result second = rebuild(folder);
    EXPECT_EQ(second.exit_code, 1) << second.output;
    EXPECT_NE(second.output.find("ERROR = 'TELEPORT HOME '\nIN SCRIPT 'SCRIPTS\\BROKEN.TXT' AT LINE 3"),
              std::string::npos)
        << second.output;
    EXPECT_EQ(folder.read("kestran/scriptfile.tsl"), compiled);
    EXPECT_NE(folder.read("DIAGNOSIS.TXT").find("AT LINE 3"), std::string::npos);
}

TEST(RebuildScripts, AMissingLanguageFileFails)
{
    scratch_folder folder;
    copy_fixture("compile_error", folder.path());
    // Without SCRIPTLANGUAGE.TXT the rebuild exits 1 and writes no scriptfile.tsl.
    run_result result = rebuild(folder);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.output.find("CANNOT OPEN THE LANGUAGE DEFINITION FILE 'SCRIPTLANGUAGE.TXT'"), std::string::npos)
        << result.output;
    EXPECT_FALSE(folder.exists("kestran/scriptfile.tsl"));
}

TEST(RebuildScripts, TheInterpreterCheckScriptCompilesToTheLayoutTheEngineReads)
{
    scratch_folder folder;
    copy_fixture("runtime_startup", folder.path());
    folder.write("SCRIPTLANGUAGE.TXT", read_file(language_path));
    run_result result = rebuild(folder);
    ASSERT_EQ(result.exit_code, 0) << result.output;
    ASSERT_EQ(SCRIPTING_load_script("scriptfile.tsl"), 0);
    EXPECT_EQ(script_count, 1);
    int first_for = line_with_opcode(op::FOR);
    ASSERT_GE(first_for, 0);
    // The first FOR has no step and compiles to six arguments.
    EXPECT_EQ(scr[first_for].argument_count, 6);
    // The second FOR carries its step as argument 7.
    int second_for = -1;
    // The search starts after the first FOR, so it finds the next one.
    for (int l = first_for + 1; l < script_line_count && second_for < 0; l++) {
        if (scr[l].arguments[scr[l].command_index].value == op::FOR) second_for = l;
    }
    ASSERT_GE(second_for, 0);
    ASSERT_EQ(scr[second_for].argument_count, 8);
    // The step -5 is stored at index 7, and the checked values at indices 3 and 5 are 10 and 0.
    EXPECT_EQ(scr[second_for].arguments[7].value, -5);
    EXPECT_EQ(scr[second_for].arguments[3].value, 10);
    EXPECT_EQ(scr[second_for].arguments[5].value, 0);
    // Each NEXT sits at its FOR's indentation, one less than the body.
    EXPECT_EQ(scr[second_for + 1].indentation, scr[second_for].indentation + 1);
    EXPECT_EQ(scr[second_for + 2].indentation, scr[second_for].indentation);
    // Each control construct and engine command named here appears in the compiled check script.
    for (int opcode : {op::WHILE, op::END_WHILE, op::IF, op::ELSE, op::END_IF, op::STATE_DUMP, op::EXIT_GAME,
                       op::LOOP_START, op::END_FRAME}) {
        EXPECT_GE(line_with_opcode(opcode), 0) << opcode;
    }
    // The first STATE_DUMP comes before the first EXIT_GAME.
    EXPECT_LT(line_with_opcode(op::STATE_DUMP), line_with_opcode(op::EXIT_GAME));
    SCRIPTING_destroy_all_scripts();
}

TEST(RebuildScripts, ACompiledStartupScriptRunsAndLeavesItsValues)
{
    scratch_folder folder;
    copy_fixture("runtime_startup", folder.path());
    folder.write("SCRIPTLANGUAGE.TXT", read_file(language_path));
    ASSERT_EQ(rebuild(folder).exit_code, 0);
    // A separate headless run of 50 ticks plays the freshly compiled project.
    run_result run = run_kestran({"-headless", "-ticks", "50"}, folder.path());
    ASSERT_EQ(run.exit_code, 0) << run.output;
    std::string dump = folder.read("kestran/entity_dump.txt");
    ASSERT_FALSE(dump.empty()) << run.output;
    struct {
        const char *line;
    } expected[] = {{"Entity #4095 = STARTUP\n"}, {"\tVAR_150 = 80\n"}, {"\tVAR_151 = 5\n"},  {"\tVAR_152 = 0\n"},
                    {"\tVAR_153 = 1\n"},          {"\tVAR_154 = 15\n"}, {"\tVAR_155 = 0\n"}, {"\tVAR_156 = 3\n"},
                    {"\tVAR_157 = 5\n"},          {"\tSCORE = 80\n"}};
    // Each expected line is searched for on its own, so only its presence in the dump is checked,
    // not the order of the lines.
    for (const auto &e : expected) EXPECT_NE(dump.find(e.line), std::string::npos) << e.line << dump;
}

TEST(RebuildScripts, TheSampleGameSpawnsFromATemplateWhoseLinksNameNoEntity)
{
    scratch_folder folder;
    copy_sample_game(folder.path());
    ASSERT_EQ(rebuild(folder).exit_code, 0);
    // The game state is set up in order: global list, compiled scripts, prefabs, then a first-tick
    // reset, before any GAME_game call.
    GPL_load_global_parameter_list();
    ASSERT_EQ(SCRIPTING_load_script("scriptfile.tsl"), 0);
    SCRIPTING_load_prefabs();
    GAME_reset_first_tick();
    for (int tick = 0; tick < 3; tick++) GAME_game();
    // Script ids are looked up by name in the SCRIPTS list, to find which entities run them.
    int startup = GPL_find_word_value("SCRIPTS", "STARTUP"), ticker = GPL_find_word_value("SCRIPTS", "TICKER");
    int startup_entity = -1, ticker_entity = -1;
    // Walks the processed-entity list from its head through list_next until an index fails
    // SCRIPTING_valid_entity.
    for (int e = first_processed_entity_in_list; SCRIPTING_valid_entity(e); e = entity[e][ev::list_next]) {
        if (entity[e][ev::script] == startup) startup_entity = e;
        if (entity[e][ev::script] == ticker) ticker_entity = e;
    }
    ASSERT_GE(startup_entity, 0);
    ASSERT_GE(ticker_entity, 0);
    EXPECT_EQ(entity[ticker_entity][ev::parent], startup_entity);
    // None of these links carry over from the template: the ticker has no children, no previous
    // sibling, no wake line and no draw buddy.
    for (int link : {ev::first_child, ev::last_child, ev::previous_sibling, ev::wake_line, ev::draw_buddy}) {
        EXPECT_EQ(entity[ticker_entity][link], -1) << link;
    }
    // STARTUP spawns more children after the ticker: its next sibling is one of them, never slot 0.
    int sibling = entity[ticker_entity][ev::next_sibling];
    ASSERT_TRUE(SCRIPTING_valid_entity(sibling));
    EXPECT_NE(sibling, 0);
    EXPECT_EQ(entity[sibling][ev::parent], startup_entity);
    // The ticker is STARTUP's first child, and STARTUP itself has no previous sibling.
    EXPECT_EQ(entity[startup_entity][ev::first_child], ticker_entity);
    EXPECT_EQ(entity[startup_entity][ev::previous_sibling], -1);
    // Slot 0 is free and untouched by the spawns.
    EXPECT_EQ(entity[0][ev::next_sibling], 0);
    EXPECT_EQ(entity[0][ev::alive], 0);
    // Frees scripts, prefabs and lists so later tests start empty.
    SCRIPTING_destroy_all_scripts();
    SCRIPTING_free_prefabs();
    GPL_destroy_lists();
}

// A line that matches no form of its command names the word at fault and,
// from the list its position expects, the known words nearest to it.
TEST(RebuildScripts, AnUnmatchedWordIsNamedWithTheNearestKnownWords)
{
    scratch_folder folder;
    copy_fixture("compile_error", folder.path());
    folder.write("SCRIPTLANGUAGE.TXT", read_file(language_path));
    // ball.txt makes BALL a known script, so a misspelled BALLL has a nearest name to suggest.
    folder.write("kestran/scripts/ball.txt", "LOOP_START\nEND_FRAME\n");
    struct {
        const char *line;
        const char *naming; // the message's last line, whole
    } cases[] = {
        {"SPAWN BALLL 160 200 AFTER_SELF", "unknown script 'BALLL' (SCRIPTS has BALL)"},
        {"LET VELOCTY_X = 1", "unknown variable 'VELOCTY_X' (did you mean VELOCITY_X?)"},
        {"SPWAN BALL", "unknown command 'SPWAN' (did you mean SPAWN?)"},
        {"SPAWN BALL 160 200 AFTER_SEFL", "unknown placement 'AFTER_SEFL' (PLACEMENT has AFTER_SELF)"},
        // Of ENTITY.VARIABLE, the part that is not a variable.
        {"LET X = PARENT.VELOCTY_Y", "unknown variable 'VELOCTY_Y' (did you mean VELOCITY_Y?)"},
        {"LET X = PARNET.Y", "unknown variable 'PARNET' (did you mean PARENT?)"},
        // Nothing near: the word alone.
        {"LET QQQQQQQQ = 1", "unknown variable 'QQQQQQQQ'"},
        {"TELEPORT HOME", "unknown command 'TELEPORT'"},
        {"SPAWN BALL 160 200", "'SPAWN' is written with 2 or 5 words, not 4"},
    };
    // One case per line after LOOP_START, so case n sits on source line n + 2.
    std::string script = "LOOP_START\n";
    for (const auto &c : cases) script += std::string(c.line) + "\n";
    script += "END_FRAME\n";
    folder.write("kestran/scripts/broken.txt", script);
    run_result result = rebuild(folder);
    EXPECT_EQ(result.exit_code, 1) << result.output;
    std::string diagnosis = folder.read("DIAGNOSIS.TXT");
    int line = 2;
    for (const auto &c : cases) {
        // The header quotes the tokenised line with a trailing space, then the script path and
        // source line.
        std::string where = "ERROR: ERROR = '" + std::string(c.line) + " '\nIN SCRIPT 'SCRIPTS\\BROKEN.TXT' AT LINE " +
                            std::to_string(line++) + "\n";
        size_t at = diagnosis.find(where);
        ASSERT_NE(at, std::string::npos) << c.line << "\n" << diagnosis;
        // The message runs to the next message or to the closing count; its naming line ends it.
        size_t end = std::min({diagnosis.find("\nERROR: ", at + where.size()),
                               diagnosis.find("\nWARNING: ", at + where.size()),
                               diagnosis.rfind('\n', diagnosis.size() - 2)});
        std::string message = diagnosis.substr(at, end - at);
        // Only the last line of each message is compared, and it must equal the naming text
        // exactly.
        EXPECT_EQ(message.substr(message.rfind('\n') + 1), c.naming) << message;
    }
    // The forms of the command are still listed before the naming line.
    EXPECT_NE(diagnosis.find("AT LINE 3\nTHE FORMS OF THAT COMMAND ARE:\n   LET SPRITE = SPRITE_VALUE"), std::string::npos)
        << diagnosis;
}
