/*
 * Holds the shared test language and the helpers that turn a scratch folder into a project and run
 * the parser on it. compile_project and load_test_language both write the language as
 * SCRIPTLANGUAGE.TXT first, then either run the whole compile or only load the definition.
 * process_script_text needs a loaded language and clears the parser's per-script state before
 * reading one text. It returns the parser's own temp_tokenised_script, which the next call
 * overwrites. compiler_messages reads whatever PARSER_messages holds from the last compile or
 * load.
 */
#include "compiler/compiler_test_support.h"

#include "compiler/parser.h"

const char *const TEST_LANGUAGE = R"(// A language for the compiler tests.
#CREATE_EMTPY_LIST NUMBER -2
#CREATE_EMTPY_LIST OFFSET -5
#CREATE_EMTPY_LIST LABEL -6
#BOOLEAN_AUTONUMBERED IGNORE -10
THEN
=
TO
#END
#NUMBERED COMPARE_OPERATION -7
0 <
2 ==
5 !=
#END
#NUMBERED MATH_OPERATION -96
1 +
2 -
#END
#NUMBERED COMMAND -4
0 LOOP_START
1 END_FRAME
2 GOSUB
3 GOTO
4 RETURN
5 IF
6 LET
10 FOR
11 NEXT
30 ELSE
32 END_IF
33 SELECT
35 CASE
38 END_CASE
39 END_SELECT
137 WHILE
138 END_WHILE
220 EXIT_GAME
#END
#NUMBERED VARIABLE -12
3 PARENT
8 ID
25 X
41 SPEED
150 DONE
#END
#NUMBERED CONSTANT -3
7 SEVEN
#END
#LIST_DIR SCRIPTS -8 .TXT
#COMMAND_SYNTAX_PARAMETER_LIST VALUE VARIABLE|NUMBER|CONSTANT
#COMMAND_SYNTAX_LIST
COMMAND:LOOP_START
COMMAND:END_FRAME
COMMAND:GOSUB LABEL
COMMAND:GOTO LABEL
COMMAND:RETURN
COMMAND:EXIT_GAME
COMMAND:LET VARIABLE IGNORE:= VALUE
COMMAND:LET VARIABLE IGNORE:= VALUE MATH_OPERATION VALUE
(>I@) COMMAND:IF VALUE COMPARE_OPERATION VALUE IGNORE:THEN
(<I>I@) COMMAND:ELSE
(<I) COMMAND:END_IF
(>F) COMMAND:FOR VARIABLE IGNORE:= VALUE IGNORE:TO VALUE
(<F) COMMAND:NEXT
(>W@) COMMAND:WHILE VALUE COMPARE_OPERATION VALUE
(<W~) COMMAND:END_WHILE
(>S) COMMAND:SELECT VALUE
(>C@) COMMAND:CASE VALUE
(<C^) COMMAND:END_CASE
(<S) COMMAND:END_SELECT
#END
#INTERPRET_DIR SCRIPTS SCRIPTS .TXT
)";

bool compile_project(const scratch_folder &folder, const std::string &language, const script_files &scripts)
{
    folder.write("SCRIPTLANGUAGE.TXT", language);
    // Each script goes under kestran/scripts with a lower-case .txt ending, where the language's
    // SCRIPTS list and #INTERPRET_DIR SCRIPTS pick it up.
    for (const auto &script : scripts) folder.write("kestran/scripts/" + script.first + ".txt", script.second);
    return PARSER_parse("SCRIPTLANGUAGE.TXT");
}

std::string compiler_messages()
{
    std::string text;
    for (const std::string &message : PARSER_messages()) text += message + "\n";
    return text;
}

bool load_test_language(const scratch_folder &folder, const std::string &language)
{
    folder.write("SCRIPTLANGUAGE.TXT", language);
    return PARSER_load_language_definition("SCRIPTLANGUAGE.TXT");
}

const std::pmr::vector<temp_tokenised_line> &process_script_text(const std::string &text)
{
    error_current_script = "SCRIPTS\\TEST.TXT";
    reading_language_file = false;
    // The label list exists only once a language has been loaded (index 0 or more), so it is
    // cleared only then; otherwise labels from an earlier text would still count as defined.
    if (label_list_index >= 0) PARSER_clear_word_list(label_list_index);
    aliases_from.clear();
    aliases_to.clear();
    PARSER_read_script_text(text, true, true);
    PARSER_process_script();
    // The reference points into the parser's global vector, so a caller must finish with it before
    // processing another text.
    return temp_tokenised_script;
}
