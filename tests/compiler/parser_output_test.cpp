// What a compile writes: the compiled program and scriptfile.tsl, the state
// map, the processed-script listing and the developers' listings.
#include <gtest/gtest.h>

#include "compiler/compiler_test_support.h"
#include "compiler/parser.h"
#include "script_runtime/script_file.h"
#include "shell/main.h"

namespace {
bool has_message(const std::string &part) { return compiler_messages().find(part) != std::string::npos; }

struct debug_switch {
    debug_switch() { output_debug_information = true; }
    ~debug_switch() { output_debug_information = false; }
};
} // namespace

// main_game_controller is written second and has a_first's three lines in front of it, so every
// line number inside it moves by 3 when the two scripts are joined into one program.
TEST(ParserOutput, ScriptsFollowEachOtherAndJumpsBecomeWholeProgramLines)
{
    scratch_folder folder;
    ASSERT_TRUE(compile_project(folder, TEST_LANGUAGE,
                                {{"a_first", "LET X = 1\nLET X = 2\nEND_FRAME\n"},
                                 {"main_game_controller", "LOOP_START\n.RESTART_MAIN_LOOP\nIF X == 1 THEN\nEND_IF\n"
                                                          "GOTO RESTART_MAIN_LOOP\n"}}))
        << compiler_messages();
    EXPECT_EQ(script_index_table, (std::vector<int32_t>{0, 3}));
    // The total is three lines from a_first plus four from main_game_controller: LOOP_START, IF,
    // END_IF and GOTO. The label line compiles to no line of its own.
    ASSERT_EQ(full_tokenised_script.size(), 7u);
    // IF's jump to its END_IF (line 2 of the script) and the label (line 0) move by 3.
    EXPECT_EQ(full_tokenised_script[4].arguments.back().value, 5);
    EXPECT_EQ(full_tokenised_script[6].arguments[1].kind, -6);
    EXPECT_EQ(full_tokenised_script[6].arguments[1].value, 3);
    EXPECT_EQ(full_tokenised_script[5].indentation, 0);
    // LET X = 1 keeps one argument per written word, the same four parts the listing test shows
    // for a LET.
    EXPECT_EQ(full_tokenised_script[0].arguments.size(), 4u);

    // The state map keeps label values local to the script.
    EXPECT_EQ(folder.read("script_state_map.txt"), "#SCRIPT_STATE_MAP\n\n"
                                                   "SCRIPT MAIN_GAME_CONTROLLER\n"
                                                   "LABEL RESTART_MAIN_LOOP 0\n"
                                                   "END_SCRIPT\n\n"
                                                   "#END_OF_SCRIPT_STATE_MAP\n");

    // The file reads back to the same lines.
    ASSERT_EQ(SCRIPTING_load_script("scriptfile.tsl"), 0);
    ASSERT_EQ(script_line_count, 7);
    ASSERT_EQ(script_count, 2);
    // Every loaded line is compared field by field with the in-memory program. The streamed line
    // and argument indices show where the file and memory first differ.
    for (int l = 0; l < script_line_count; l++) {
        const auto written = full_tokenised_script[(size_t)l];
        ASSERT_EQ(scr[l].argument_count, (int)written.arguments.size()) << l;
        EXPECT_EQ(scr[l].indentation, written.indentation) << l;
        for (int a = 0; a < scr[l].argument_count; a++) {
            EXPECT_EQ(scr[l].arguments[a].kind, written.arguments[(size_t)a].kind) << l << ":" << a;
            EXPECT_EQ(scr[l].arguments[a].value, written.arguments[(size_t)a].value) << l << ":" << a;
            EXPECT_EQ(scr[l].arguments[a].flags, written.arguments[(size_t)a].flags) << l << ":" << a;
        }
    }
    EXPECT_EQ(scr_lookup[1], 3);
    // Frees what SCRIPTING_load_script loaded, so later tests start with no scripts in memory.
    SCRIPTING_destroy_all_scripts();
}

TEST(ParserOutput, AFailedCompileKeepsThePreviousCompiledFiles)
{
    scratch_folder folder;
    // This first compile has to succeed, so that there are real compiled files for the failed
    // compile to keep.
    ASSERT_TRUE(compile_project(folder, TEST_LANGUAGE, {{"main_game_controller", ".TOP\nLOOP_START\nEND_FRAME\n"}}));
    std::string script_file = folder.read("kestran/scriptfile.tsl");
    std::string state_map = folder.read("script_state_map.txt");
    ASSERT_FALSE(script_file.empty());
    ASSERT_FALSE(state_map.empty());

    folder.write("kestran/scripts/main_game_controller.txt", "LOOP_START\n\nWOBBLE 3\nEND_FRAME\n");
    EXPECT_FALSE(PARSER_parse("SCRIPTLANGUAGE.TXT"));
    // The error quotes the line as tokenised, with a trailing space. It names the script as an
    // upper-case path with a backslash, and gives the source line rather than the compiled line.
    EXPECT_TRUE(has_message("ERROR = 'WOBBLE 3 '\nIN SCRIPT 'SCRIPTS\\MAIN_GAME_CONTROLLER.TXT' AT LINE 3"));
    EXPECT_EQ(folder.read("kestran/scriptfile.tsl"), script_file);
    EXPECT_EQ(folder.read("script_state_map.txt"), state_map);
    // The failed compile leaves no .tmp file beside scriptfile.tsl.
    EXPECT_FALSE(folder.exists("kestran/scriptfile.tsl.tmp"));
    std::string diagnosis = folder.read("DIAGNOSIS.TXT");
    EXPECT_NE(diagnosis.find("ERROR: ERROR = 'WOBBLE 3 '"), std::string::npos) << diagnosis;
    // The closing summary in DIAGNOSIS.TXT counts errors and warnings and says the earlier files
    // were kept.
    EXPECT_NE(diagnosis.find("1 errors, 1 warnings: the previous compiled files were kept"), std::string::npos);
}

TEST(ParserOutput, ScriptsWithoutLinesAreErrors)
{
    scratch_folder folder;
    // gone.txt is empty on disk, while the script given to compile_project holds only a comment.
    // Both cases are reported the same way, as a script with no lines.
    folder.write("kestran/scripts/gone.txt", "");
    EXPECT_FALSE(compile_project(folder, TEST_LANGUAGE, {{"empty", "// nothing but a comment\n"}}));
    EXPECT_TRUE(has_message("SCRIPT 'SCRIPTS\\EMPTY.TXT' HAS NO LINES"));
    EXPECT_TRUE(has_message("SCRIPT 'SCRIPTS\\GONE.TXT' HAS NO LINES"));
    // Neither script is named startup, so the same compile also reports that STARTUP is missing.
    EXPECT_TRUE(has_message("THERE IS NO SCRIPT NAMED 'STARTUP'"));
    EXPECT_FALSE(folder.exists("kestran/scriptfile.tsl"));

    scratch_folder other;
    // A project with no scripts at all fails with its own message before any other check.
    EXPECT_FALSE(compile_project(other, TEST_LANGUAGE, {}));
    EXPECT_TRUE(has_message("THE SCRIPTS LIST IS EMPTY"));
}

TEST(ParserOutput, TheListingShowsEveryLine)
{
    scratch_folder folder;
    ASSERT_TRUE(compile_project(folder, TEST_LANGUAGE,
                                {{"startup", "#DEFINE TEN 10\n#DEFINE FAST SPEED\nIF -FAST == TEN THEN\n"
                                             "LET PARENT.FAST = !5\nEND_IF\n.DONE_HERE\nGOTO DONE_HERE\n"}}))
        << compiler_messages();
    EXPECT_EQ(folder.read("processed_scripts_test.txt"),
              "STARTUP\n\n"
              "(    0)   0:\tIF [-SPEED]FAST == TEN THEN (ELSE GOTO LINE 3)  // (B0 : T-4 : V5)"
              "(B2 : T-12 : V41)(B0 : T-7 : V2)(B0 : T-2 : V10)(B0 : T-10 : V0)(B0 : T-5 : V2)\n"
              "(    1)   1:\t\tLET PARENT.[SPEED]FAST = -6  // (B0 : T-4 : V6)(B1 : T3 : V41)(B0 : T-10 : V0)(B0 : T-2 : V-6)\n"
              "(    2)   2:\tEND_IF  // (B0 : T-4 : V32)\n"
              "(    3)   3:\tGOTO DONE_HERE  // (B0 : T-4 : V3)(B0 : T-6 : V2)\n"
              "\n\n\n");
}

TEST(ParserOutput, TheListingReplacesTheListingOfTheCompileBefore)
{
    // The listing is written over the previous one in place: nothing of a
    // longer previous listing may be left after it, and a compile that lists
    // nothing leaves no listing.
    scratch_folder folder;
    // The stale listing is 300000 bytes, far longer than the new one, so any tail left by an
    // in-place write would show up.
    folder.write("processed_scripts_test.txt", std::string(300000, 'x') + "\n");
    ASSERT_TRUE(compile_project(folder, TEST_LANGUAGE, {{"startup", "LOOP_START\nEND_FRAME\n"}})) << compiler_messages();
    std::string listing = folder.read("processed_scripts_test.txt");
    EXPECT_EQ(listing, "STARTUP\n\n"
                       "(    0)   0:\tLOOP_START  // (B0 : T-4 : V0)\n"
                       "(    1)   1:\tEND_FRAME  // (B0 : T-4 : V1)\n"
                       "\n\n\n");
    // A second compile of the same, unchanged project must give a byte-identical listing.
    ASSERT_TRUE(PARSER_parse("SCRIPTLANGUAGE.TXT"));
    EXPECT_EQ(folder.read("processed_scripts_test.txt"), listing);

    // A language file with no directives makes the compile fail. The listing written by the
    // previous compile must then be gone.
    folder.write("SCRIPTLANGUAGE.TXT", "// no directives at all\n");
    EXPECT_FALSE(PARSER_parse("SCRIPTLANGUAGE.TXT"));
    EXPECT_FALSE(folder.exists("processed_scripts_test.txt"));
}

TEST(ParserOutput, EnumerationsComeInGroupsOfTen)
{
    scratch_folder folder;
    // The C define files are checked here with debug output on. The switch turns it off again when
    // the test ends.
    debug_switch debug;
    std::string language = TEST_LANGUAGE;
    // The block goes in just before the first #COMMAND_SYNTAX_PARAMETER_LIST. If TEST_LANGUAGE
    // lacked that directive, find would return npos and insert would throw.
    language.insert(language.find("#COMMAND_SYNTAX_PARAMETER_LIST"),
                    "#AUTONUMBER LETTERS 0\nA\nB\nC\nD\nE\nF\nG\nH\nI\nJ\nK\nL\n#END\n"
                    "#START_C_DEFINE_FILE\n#OUTPUT_ENUMS LETTERS NONE\n#OUTPUT_ENUMS COMPARE_OPERATION OP_ REPLACE_YES\n"
                    "#OUTPUT_CASES MATH_OPERATION NONE REPLACE_YES\n");
    // Stale content that the enum header must replace completely.
    folder.write("scripting_enums.h", "stale\n");
    ASSERT_TRUE(load_test_language(folder, language)) << compiler_messages();
    // LETTERS has twelve names numbered from 0. They are written as one enum of ten, then a second
    // that restarts the numbering explicitly with K = 10. COMPARE_OPERATION's names get the OP_
    // prefix.
    EXPECT_EQ(folder.read("scripting_enums.h"),
              "enum { A = 0 , B , C , D , E , F , G , H , I , J };\n"
              "enum { K = 10 , L };\n"
              "\n"
              "enum { OP_LESS_THAN = 0 , OP_EQUAL , OP_UNEQUAL };\n"
              "\n");
    // The switch has an empty expression, one empty case per MATH_OPERATION name, and a default.
    EXPECT_EQ(folder.read("scripting_cases.h"), "switch ()\n{\n\ncase PLUS:\n\tbreak;\n\ncase MINUS:\n\tbreak;\n\n"
                                                "default:\n\tbreak;\n\n}\n\n");
}

TEST(ParserOutput, TheCommandSyntaxListShowsEveryArchetype)
{
    scratch_folder folder;
    debug_switch debug;
    std::string language = TEST_LANGUAGE;
    // The listing is requested as syntax.txt and read back below as SYNTAX.TXT.
    language.insert(language.find("#INTERPRET_DIR"), "#OUTPUT_COMMAND_SYNTAX_LIST syntax.txt\n");
    ASSERT_TRUE(load_test_language(folder, language)) << compiler_messages();
    std::string listing = folder.read("SYNTAX.TXT");
    // The first 39 characters are exactly two lines: COMMAND:LOOP_START plus a space and newline
    // (20 characters), then COMMAND:END_FRAME the same way (19).
    EXPECT_EQ(listing.substr(0, 39), "COMMAND:LOOP_START \nCOMMAND:END_FRAME \n");
    // Alternatives for one position are joined with |, and fixed words the command ignores carry
    // the IGNORE: prefix.
    EXPECT_NE(listing.find("\nCOMMAND:IF VARIABLE|NUMBER|CONSTANT COMPARE_OPERATION VARIABLE|NUMBER|CONSTANT "
                           "IGNORE:THEN \n"),
              std::string::npos)
        << listing;
}

TEST(ParserOutput, OperatorCharactersBecomeNamesInOrder)
{
    struct {
        const char *text;
        const char *name;
    } cases[] = {
        {"!=", "UNEQUAL"},           {"==", "EQUAL"},           {">=", "GREATER_THAN_OR_EQUAL"},
        {"<>", "UNEQUAL"},           {"!>", "NOT_GREATER_THAN"}, {"!||", "NOT_LOGICAL_OR"},
        {"!|", "NOT_BITWISE_OR"},    {"<<", "LEFT_SHIFT"},       {"a-b", "aMINUSb"},
        {"%?*/^", "PERCENTAGEQUESTION_MARKMULTIPLYDIVIDEBITWISE_XOR"},
        {"PLAIN_WORD", "PLAIN_WORD"},
    };
    // A multi-character operator is named as a whole, so != is UNEQUAL and !|| is NOT_LOGICAL_OR
    // rather than NOT_BITWISE_OR plus a bar. Other characters are replaced one by one, with
    // letters kept, so a-b gives aMINUSb.
    for (const auto &c : cases) EXPECT_EQ(PARSER_replace_unsuitable_chars(c.text), c.name) << c.text;
}
