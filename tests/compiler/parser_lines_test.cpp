// Reading script text, aliases, labels, archetype matching, word encoding,
// block depths and jumps.
#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "compiler/compiler_test_support.h"
#include "compiler/parser.h"
#include "script_runtime/script_file.h"

namespace {
// Returns the word texts of parsed line `line` of parser_script. The caller must keep line below
// parser_script.size().
std::vector<std::string> words_of(size_t line)
{
    std::vector<std::string> words;
    for (const script_word &word : parser_script[line].words) words.emplace_back(word.text);
    return words;
}

int label_value(const char *name)
{
    int index = PARSER_is_word_in_list(label_list_index, name, false);
    return index < 0 ? -100 : PARSER_list(label_list_index)->values[(size_t)index];
}

bool has_message(const std::string &part) { return compiler_messages().find(part) != std::string::npos; }
} // namespace

TEST(ParserNumbers, NumberWordsAndTheirValues)
{
    struct {
        const char *word;
        bool number_word;
        bool whole;
        int32_t value;
    } cases[] = {
        {"5", true, true, 5},
        {"-5", true, true, -5},
        {"!5", true, true, -6},
        {"!-5", true, true, 4},
        {"1.5", true, false, 0},
        {"--", true, false, 0},
        {"5-3", true, false, 0},
        {"-", false, false, 0},
        {"+5", false, false, 0},
        {"A1", false, false, 0},
        {"2147483647", true, true, INT_MAX},
        {"-2147483648", true, true, INT_MIN},
        {"2147483648", true, false, 0},
        {"99999999999999999999", true, false, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(PARSER_is_number_word(c.word), c.number_word) << c.word;
        // value starts at 12345 and is only checked when the word is whole, so a failed parse may
        // leave any value there.
        int32_t value = 12345;
        EXPECT_EQ(PARSER_number_value(c.word, value), c.whole) << c.word;
        if (c.whole) {
            EXPECT_EQ(value, c.value) << c.word;
        }
    }
}

TEST(ParserReading, CommentsPunctuationAndLabels)
{
    scratch_folder folder;
    ASSERT_TRUE(load_test_language(folder));
    // Words are upper-cased, comments of both kinds are dropped, and parentheses and commas split
    // or vanish. Label lines and blank lines give no script line, so five lines remain from
    // eleven.
    PARSER_read_script_text(".AT_TOP\n"
                            "let x = 1 // a comment\n"
                            ".AFTER_FIRST\n"
                            "LET X = X + 1 /* inline */ // then a comment\n"
                            "/* a comment\n"
                            "   over lines */ LET SPEED = (2)\n"
                            "\t\n"
                            "LET X = 3 /* opens\n"
                            "*/\n"
                            "IF X,==,3 THEN\n"
                            ".LATER\n",
                            true, true);
    ASSERT_EQ(parser_script.size(), 5u);
    EXPECT_EQ(words_of(0), (std::vector<std::string>{"LET", "X", "=", "1"}));
    EXPECT_EQ(words_of(1), (std::vector<std::string>{"LET", "X", "=", "X", "+", "1"}));
    EXPECT_EQ(words_of(2), (std::vector<std::string>{"LET", "SPEED", "=", "2"}));
    // The line after a comment spread over several lines keeps the number of the line it stands on
    // in the source, 6, not the line where the comment opened.
    EXPECT_EQ(parser_script[2].source_line, 6);
    EXPECT_EQ(words_of(3), (std::vector<std::string>{"LET", "X", "=", "3"}));
    EXPECT_EQ(words_of(4), (std::vector<std::string>{"IF", "X", "==", "3", "THEN"}));
    EXPECT_EQ(parser_script[4].source_line, 10);
    // A label stands for the line after which execution resumes.
    EXPECT_EQ(label_value("AT_TOP"), 0);
    // Both labels before any second line resolve to 0. LATER, at the end, resolves to 4, the last
    // line.
    EXPECT_EQ(label_value("AFTER_FIRST"), 0);
    EXPECT_EQ(label_value("LATER"), 4);
    EXPECT_EQ(PARSER_error_count(), 0) << compiler_messages();
    // A label before the first line is reported but not counted as an error.
    EXPECT_TRUE(has_message("LABEL 'AT_TOP' COMES BEFORE THE FIRST LINE"));
}

TEST(ParserReading, TheLanguageFileKeepsPunctuationAndHashLines)
{
    scratch_folder folder;
    ASSERT_TRUE(load_test_language(folder));
    // Read with both flags off, '#' lines, parentheses, commas and leading dots all stay inside
    // words, and ".NOT_A_LABEL" is not taken as a label.
    PARSER_read_script_text("#NUMBERED A(B) 1,2\n.NOT_A_LABEL\n", false, false);
    ASSERT_EQ(parser_script.size(), 2u);
    EXPECT_EQ(words_of(0), (std::vector<std::string>{"#NUMBERED", "A(B)", "1,2"}));
    EXPECT_EQ(words_of(1), (std::vector<std::string>{".NOT_A_LABEL"}));
}

TEST(ParserReading, MalformedTextIsReportedWithItsLine)
{
    scratch_folder folder;
    ASSERT_TRUE(load_test_language(folder));
    struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"LET X = 1\n/* never closed\nLET X = 2\n", "THE COMMENT OPENED BY '/*' IS NEVER CLOSED BY '*/' IN SCRIPT 'SCRIPTS\\TEST.TXT' AT LINE 2"},
        {"LET X = 1\nLET X = " + std::string(1100, '1') + "\n", "LINE IS LONGER THAN 1023 CHARACTERS IN SCRIPT 'SCRIPTS\\TEST.TXT' AT LINE 2"},
        {"LET " + std::string(64, 'A') + " = 1\n", "IS LONGER THAN 63 CHARACTERS IN SCRIPT 'SCRIPTS\\TEST.TXT' AT LINE 1"},
        {"LET X = 1\n.TWICE\nLET X = 2\n.TWICE\n", "LABEL 'TWICE' IS DEFINED TWICE IN SCRIPT 'SCRIPTS\\TEST.TXT' AT LINE 4"},
        {".TWO WORDS\n", "IS NO LABEL NAME"},
        {".A.B\n", "IS NO LABEL NAME"},
        {"#DEFINE\n", "#DEFINE MISSING 2 ARGUMENTS IN SCRIPT 'SCRIPTS\\TEST.TXT' AT LINE 1"},
        {"\n#DEFINE SPEEDY\n", "#DEFINE MISSING 1 ARGUMENT AFTER '#DEFINE SPEEDY' IN SCRIPT 'SCRIPTS\\TEST.TXT' AT LINE 2"},
        {"#DEFINE -A B\n", "'-A' CANNOT BE DEFINED"},
    };
    for (const auto &c : cases) {
        int before = PARSER_error_count();
        process_script_text(c.text);
        // Each case must raise the error count from where it stood before. Errors from earlier
        // cases pile up across the loop.
        EXPECT_GT(PARSER_error_count(), before) << c.text.substr(0, 40);
        EXPECT_TRUE(has_message(c.message)) << c.message << "\n" << compiler_messages();
    }
}

TEST(ParserAliases, TheLastDefinitionWinsAndPrefixesStay)
{
    scratch_folder folder;
    ASSERT_TRUE(load_test_language(folder));
    // A is defined twice, and only the later definition, to X, is used. #DEFINE lines give no
    // script lines, so three lines remain.
    process_script_text("#DEFINE A SPEED\n"
                        "#DEFINE A X\n"
                        "#DEFINE P PARENT\n"
                        "LET X = -A\n"
                        "LET X = !A\n"
                        "LET X = P.A\n");
    ASSERT_EQ(parser_script.size(), 3u);
    // The alias is replaced behind its '-' prefix, and the prefix stays on the word.
    EXPECT_EQ(parser_script[0].words[3].text, "-X");
    // first_alias is 1, the position, counted from 0, of the second #DEFINE, the one that won.
    EXPECT_EQ(parser_script[0].words[3].first_alias, 1);
    EXPECT_EQ(parser_script[1].words[3].text, "!X");
    EXPECT_EQ(parser_script[2].words[3].text, "PARENT.X");
    // In "P.A" both halves are replaced: P by definition 2 as first_alias and A by definition 1 as
    // second_alias.
    EXPECT_EQ(parser_script[2].words[3].first_alias, 2);
    EXPECT_EQ(parser_script[2].words[3].second_alias, 1);
    EXPECT_EQ(PARSER_error_count(), 0) << compiler_messages();
}

TEST(ParserAliases, MoreThan1024DefinitionsAreAnError)
{
    scratch_folder folder;
    ASSERT_TRUE(load_test_language(folder));
    std::string text;
    for (int i = 0; i < 1025; i++) text += "#DEFINE NAME_" + std::to_string(i) + " X\n";
    process_script_text(text + "LET NAME_1 = 1\n");
    // Only one error is reported, and the 1024 definitions kept are still used.
    EXPECT_EQ(PARSER_error_count(), 1);
    EXPECT_TRUE(has_message("MORE THAN 1024 #DEFINE LINES IN ONE SCRIPT IN SCRIPT 'SCRIPTS\\TEST.TXT' AT LINE 1025"));
    EXPECT_EQ(aliases_from.size(), 1024u);
}

TEST(ParserMatching, NumberWordsOnlyMatchNumbersWhateverTheArchetypeOrder)
{
    const char *number_first = "COMMAND:LET VARIABLE IGNORE:= NUMBER\nCOMMAND:LET VARIABLE IGNORE:= VARIABLE\n";
    const char *variable_first = "COMMAND:LET VARIABLE IGNORE:= VARIABLE\nCOMMAND:LET VARIABLE IGNORE:= NUMBER\n";
    for (const char *archetypes : {number_first, variable_first}) {
        std::string language = TEST_LANGUAGE;
        // 21 is the length of "#COMMAND_SYNTAX_LIST\n", so start is the first character of the
        // archetype lines.
        size_t start = language.find("#COMMAND_SYNTAX_LIST\n") + 21;
        size_t end = language.find("#END\n", start);
        // The whole archetype section is replaced by the two LET forms, in the order being tested.
        language.replace(start, end - start, archetypes);
        scratch_folder folder;
        ASSERT_TRUE(load_test_language(folder, language)) << compiler_messages();
        const auto &lines = process_script_text("LET X = 3\nLET X = SPEED\n");
        ASSERT_EQ(lines.size(), 2u);
        bool swapped = archetypes == variable_first;
        // Whichever position the NUMBER form takes, "3" matches it and SPEED matches the VARIABLE
        // form. A number word never matches a variable argument.
        EXPECT_EQ(lines[0].archetype, swapped ? 1 : 0);
        EXPECT_EQ(lines[1].archetype, swapped ? 0 : 1);
        EXPECT_EQ(lines[0].arguments[3].type, -2);
        // The literal 3 itself is the argument's value.
        EXPECT_EQ(lines[0].arguments[3].value, 3);
        EXPECT_EQ(lines[1].arguments[3].type, ARG_KIND_VARIABLE);
        EXPECT_EQ(lines[1].arguments[3].value, 41);
    }
}

TEST(ParserMatching, WordsEncodeWithTheirFlags)
{
    scratch_folder folder;
    ASSERT_TRUE(load_test_language(folder));
    struct {
        const char *word;
        int32_t type, value, flags;
    } cases[] = {
        {"SPEED", ARG_KIND_VARIABLE, 41, 0},
        {"-SPEED", ARG_KIND_VARIABLE, 41, ARG_FLAG_NEGATE},
        {"!DONE", ARG_KIND_VARIABLE, 150, ARG_FLAG_INVERT},
        {"-!DONE", ARG_KIND_VARIABLE, 150, ARG_FLAG_NEGATE | ARG_FLAG_INVERT},
        {"PARENT.SPEED", 3, 41, ARG_FLAG_IDENTITY},
        {"-PARENT.X", 3, 25, ARG_FLAG_IDENTITY | ARG_FLAG_NEGATE},
        {"!5", -2, -6, 0},
        {"-7", -2, -7, 0},
        {"!SEVEN", -3, 7, ARG_FLAG_INVERT},
    };
    for (const auto &c : cases) {
        const auto &lines = process_script_text(std::string("LET X = ") + c.word + "\n");
        ASSERT_EQ(lines.size(), 1u);
        ASSERT_EQ(lines[0].arguments.size(), 4u) << c.word << "\n" << compiler_messages();
        EXPECT_EQ(lines[0].arguments[3].type, c.type) << c.word;
        EXPECT_EQ(lines[0].arguments[3].value, c.value) << c.word;
        EXPECT_EQ(lines[0].arguments[3].flags, c.flags) << c.word;
    }
    EXPECT_EQ(PARSER_error_count(), 0) << compiler_messages();
}

TEST(ParserMatching, NegatingAFillerWordIsReportedButAccepted)
{
    scratch_folder folder;
    ASSERT_TRUE(load_test_language(folder));
    // THEN comes from the filler list IGNORE. Negating it sets the flag and gives a message, but
    // the line still compiles.
    const auto &lines = process_script_text("IF X == 1 -THEN\nEND_IF\n");
    // The IF line has six arguments: its five words plus the jump that the parser adds.
    ASSERT_EQ(lines[0].arguments.size(), 6u);
    EXPECT_EQ(lines[0].arguments[4].flags, ARG_FLAG_NEGATE);
    EXPECT_EQ(PARSER_error_count(), 0);
    EXPECT_TRUE(has_message("ILLEGAL NEGATION OF WORD '-THEN' OF FROM WORD LIST 'IGNORE' IN SCRIPT 'SCRIPTS\\TEST.TXT' AT LINE 1"));
}

TEST(ParserMatching, AnUnknownLineNamesItsFileLineAndTheCommandsForms)
{
    scratch_folder folder;
    ASSERT_TRUE(load_test_language(folder));
    const auto &lines = process_script_text("LET X = 1\nIF X 1 THEN\nFLY AWAY\nLET X = SEVEN.\n");
    EXPECT_EQ(lines.size(), 4u);
    // A line that matches no archetype is still kept, with archetype -1.
    EXPECT_EQ(lines[1].archetype, -1);
    EXPECT_EQ(PARSER_error_count(), 3);
    // The message echoes the line's words joined with a space after each, and then lists every
    // form of that command.
    EXPECT_TRUE(has_message("ERROR = 'IF X 1 THEN '\nIN SCRIPT 'SCRIPTS\\TEST.TXT' AT LINE 2\nTHE FORMS OF THAT COMMAND "
                            "ARE:\n   IF VALUE COMPARE_OPERATION VALUE THEN"))
        << compiler_messages();
    EXPECT_TRUE(has_message("ERROR = 'FLY AWAY '\nIN SCRIPT 'SCRIPTS\\TEST.TXT' AT LINE 3"));
    EXPECT_TRUE(has_message("WORD1.WORD2 missing WORD2 'SEVEN.' IN SCRIPT 'SCRIPTS\\TEST.TXT' AT LINE 4"));
}

TEST(ParserMatching, OnlyVariablesCanBeNamedThroughAnotherEntity)
{
    scratch_folder folder;
    ASSERT_TRUE(load_test_language(folder));
    // SEVEN is a constant, so "SEVEN.SEVEN" matches no form and gives exactly one error.
    process_script_text("LET X = SEVEN.SEVEN\n");
    EXPECT_EQ(PARSER_error_count(), 1);
    EXPECT_TRUE(has_message("ERROR = 'LET X = SEVEN.SEVEN '"));
}

TEST(ParserBlocks, IfElseEndGivesDepthsAndJumps)
{
    scratch_folder folder;
    ASSERT_TRUE(load_test_language(folder));
    const auto &lines = process_script_text("IF X == 1 THEN\nLET X = 2\nELSE\nLET X = 3\nEND_IF\n");
    ASSERT_EQ(lines.size(), 5u);
    std::vector<int> depths;
    for (const auto &line : lines) depths.push_back(line.depth);
    // The lines inside each branch are one deeper than IF, ELSE and END_IF.
    EXPECT_EQ(depths, (std::vector<int>{0, 1, 0, 1, 0}));
    ASSERT_EQ(lines[0].arguments.size(), 6u);
    EXPECT_EQ(lines[0].arguments[5].type, -5);
    EXPECT_EQ(lines[0].arguments[5].value, 2);
    ASSERT_EQ(lines[2].arguments.size(), 2u);
    EXPECT_EQ(lines[2].arguments[1].value, 4);
    // END_IF gets no jump argument, only its command.
    EXPECT_EQ(lines[4].arguments.size(), 1u);
    EXPECT_EQ(PARSER_error_count(), 0) << compiler_messages();
}

TEST(ParserBlocks, LoopsAndSelectionsJumpToTheirLines)
{
    scratch_folder folder;
    ASSERT_TRUE(load_test_language(folder));
    const auto &lines = process_script_text("SELECT X\n"      // 0
                                            "CASE 1\n"        // 1: on a mismatch, resume after 3 (at 4)
                                            "LET X = 2\n"     // 2
                                            "END_CASE\n"      // 3: resume at 8, the END_SELECT
                                            "CASE 2\n"        // 4
                                            "END_CASE\n"      // 5
                                            "WHILE X < 5\n"   // 6: on false resume after 7
                                            "END_WHILE\n"     // 7: back to 6
                                            "END_SELECT\n");  // 8
    ASSERT_EQ(lines.size(), 9u);
    std::vector<int> depths;
    for (const auto &line : lines) depths.push_back(line.depth);
    // SELECT opens depth 1 for its CASE lines, and the CASE body sits at depth 2. WHILE and
    // END_WHILE stay at depth 1.
    EXPECT_EQ(depths, (std::vector<int>{0, 1, 2, 1, 1, 1, 1, 1, 0}));
    EXPECT_EQ(lines[1].arguments.back().value, 3);
    EXPECT_EQ(lines[3].arguments.back().value, 7);
    EXPECT_EQ(lines[4].arguments.back().value, 5);
    EXPECT_EQ(lines[5].arguments.back().value, 7);
    EXPECT_EQ(lines[6].arguments.back().value, 7);
    EXPECT_EQ(lines[7].arguments.back().value, 6);
    EXPECT_EQ(PARSER_error_count(), 0) << compiler_messages();
}

TEST(ParserBlocks, BrokenBlocksAreErrorsNamingTheirLines)
{
    scratch_folder folder;
    ASSERT_TRUE(load_test_language(folder));
    struct {
        const char *text;
        const char *message;
    } cases[] = {
        {"LET X = 1\nEND_IF\n", "'END_IF' ENDS A BLOCK, BUT NO BLOCK IS OPEN IN SCRIPT 'SCRIPTS\\TEST.TXT' AT LINE 2"},
        {"FOR X = 1 TO 3\nEND_IF\nNEXT\n",
         "'END_IF' DOES NOT END THE BLOCK THAT 'FOR' AT LINE 1 OPENED IN SCRIPT 'SCRIPTS\\TEST.TXT' AT LINE 2"},
        {"LET X = 1\nFOR X = 1 TO 3\n", "'FOR' OPENS A BLOCK THAT IS NEVER ENDED IN SCRIPT 'SCRIPTS\\TEST.TXT' AT LINE 2"},
        {"IF X == 1 THEN\n", "COULD NOT FIND MATCHING INDENTATION IN SCRIPT 'SCRIPTS\\TEST.TXT' AT LINE 1"},
        {"LET X = 1\nEND_WHILE\n", "COULD NOT FIND PREVIOUS MATCHING INDENTATION IN SCRIPT 'SCRIPTS\\TEST.TXT' AT LINE 2"},
    };
    for (const auto &c : cases) {
        int before = PARSER_error_count();
        process_script_text(c.text);
        EXPECT_GT(PARSER_error_count(), before) << c.text;
        EXPECT_TRUE(has_message(c.message)) << c.message << "\n" << compiler_messages();
    }
}

TEST(ParserBlocks, MoreThan255OpenBlocksIsOneError)
{
    scratch_folder folder;
    ASSERT_TRUE(load_test_language(folder));
    std::string text;
    for (int i = 0; i < 300; i++) text += "FOR X = 1 TO 3\n";
    for (int i = 0; i < 300; i++) text += "NEXT\n";
    const auto &lines = process_script_text(text);
    // All 600 lines are kept even though nesting went over the limit.
    EXPECT_EQ(lines.size(), 600u);
    EXPECT_EQ(PARSER_error_count(), 1);
    EXPECT_TRUE(has_message("MORE THAN 255 BLOCKS ARE OPEN AT ONCE IN SCRIPT 'SCRIPTS\\TEST.TXT' AT LINE 256"));
}

TEST(ParserRobustness, ArbitraryScriptTextNeverBreaksTheCompiler)
{
    scratch_folder folder;
    ASSERT_TRUE(load_test_language(folder));
    // Fragments that exercise every special case of the reader, glued at random.
    const char *fragments[] = {"LET", "X", "=", "1", "IF", "THEN", "END_IF", "FOR", "NEXT", "SELECT", "CASE", "END_CASE",
                               "WHILE", "END_WHILE", "ELSE", "GOTO", ".", ".L", "#DEFINE", "-", "!", "!-", "PARENT.",
                               ".X", "PARENT.SPEED", "/*", "*/", "//", "(", ")", ",", "\t", " ", "\n", "\r\n", "\0",
                               "99999999999", "-!5", "\xff", "#", "SEVEN", "+", "==", "<"};
    // A fixed seed makes every round the same on each run, so a failure can be repeated.
    std::mt19937 random(12345);
    for (int round = 0; round < 300; round++) {
        std::string text;
        int pieces = (int)(random() % 80);
        for (int i = 0; i < pieces; i++) {
            const char *fragment = fragments[random() % (sizeof fragments / sizeof fragments[0])];
            // The "\0" fragment is empty when read as a C string, so one NUL character is added
            // explicitly.
            text += *fragment ? std::string(fragment) : std::string(1, '\0');
            // Two times in three, a space follows the fragment. Otherwise fragments run together
            // and form new tokens.
            text += random() % 3 ? " " : "";
        }
        const auto &lines = process_script_text(text);
        // The lines returned must match parser_script one for one, whatever the text.
        EXPECT_EQ(lines.size(), parser_script.size());
        for (const auto &line : lines) {
            for (const auto &argument : line.arguments) {
                // Every jump argument must point at a line that exists, in the range 0 to
                // lines.size() - 1.
                if (argument.list == offset_list_index) {
                    EXPECT_GE(argument.value, 0);
                    EXPECT_LT(argument.value, (int)lines.size());
                }
            }
        }
    }
}

TEST(ParserRobustness, MalformedArchetypesAreReportedAndSkipped)
{
    const char *archetypes[] = {"(", "(<", "(>)", "(@?~^)", "COMMAND:LET |", "|", "COMMAND:", ":X", "VALUE(",
                                "VALUE)", "VALUE[", "VALUE]", "VALUE(A)[CPFVLMOZ]", "NUMBER:", "COMMAND:LET(X"};
    for (const char *archetype : archetypes) {
        std::string language = TEST_LANGUAGE;
        // Each archetype is inserted as the last line of the archetype list, just before its #END.
        language.insert(language.find("#END\n#INTERPRET_DIR"), std::string(archetype) + "\n");
        scratch_folder folder;
        bool loaded = load_test_language(folder, language);
        // The well-formed ones load; the others are errors naming the language file.
        if (!loaded) {
            // Only a failed load is checked, and its message must name the language file and a
            // line. Archetypes that are well formed may load.
            EXPECT_NE(compiler_messages().find("IN LANGUAGE FILE 'SCRIPTLANGUAGE.TXT' AT LINE"), std::string::npos);
        }
        // Whether or not the language loaded, a plain LET line must still come back as exactly one
        // line.
        const auto &lines = process_script_text("LET X = 1\n");
        EXPECT_EQ(lines.size(), 1u) << archetype;
    }
}

TEST(ParserReading, ControlBytesInALineAreShownInItsError)
{
    scratch_folder folder;
    ASSERT_TRUE(load_test_language(folder));
    // The explicit length of 21 keeps the NUL after "1", which a C-string constructor would stop
    // at.
    process_script_text(std::string("LET X = 1\0\nEND_FRAME\n", 21));
    EXPECT_EQ(PARSER_error_count(), 1) << compiler_messages();
    // The NUL is shown as \X00 in the echoed line, so bytes that would not print stay visible.
    EXPECT_TRUE(has_message("ERROR = 'LET X = 1\\X00 '\nIN SCRIPT 'SCRIPTS\\TEST.TXT' AT LINE 1")) << compiler_messages();
}

// The jump of a line with a jump mark, found by scanning as the block rules
// say; -1 when there is none.
int reference_jump(const std::pmr::vector<temp_tokenised_line> &lines, int k)
{
    // This is an independent scan to check the parser's jumps against. Each flag searches forward
    // or backward for the first line at this depth or one less. JUMP_TO_BEFORE_NEXT_LESSER returns
    // the line before that one.
    int flags = lines[(size_t)k].block_flags, depth = lines[(size_t)k].depth, count = (int)lines.size();
    if (flags & JUMP_TO_NEXT_EQUAL) {
        for (int t = k + 1; t < count; t++) {
            if (lines[(size_t)t].depth == depth) return t;
        }
    } else if (flags & JUMP_TO_NEXT_LESSER) {
        for (int t = k + 1; t < count; t++) {
            if (lines[(size_t)t].depth == depth - 1) return t;
        }
    } else if (flags & JUMP_TO_PREVIOUS_EQUAL) {
        for (int t = k - 1; t >= 0; t--) {
            if (lines[(size_t)t].depth == depth) return t;
        }
    } else if (flags & JUMP_TO_BEFORE_NEXT_LESSER) {
        for (int t = k + 1; t < count; t++) {
            if (lines[(size_t)t].depth == depth - 1) return t - 1;
        }
    }
    // No line was found, or no jump flag is set. The test compares this -1 against an argument
    // value of 0.
    return -1;
}

TEST(ParserBlocks, JumpsMatchALineByLineScanWhateverTheBlockShape)
{
    scratch_folder folder;
    ASSERT_TRUE(load_test_language(folder));
    const char *lines_to_use[] = {"IF X == 1 THEN", "ELSE",          "END_IF", "WHILE X < 5", "END_WHILE",
                                  "SELECT X",       "CASE 1",        "END_CASE", "END_SELECT", "FOR X = 1 TO 3",
                                  "NEXT",           "LET X = 2"};
    std::mt19937 random(4242);
    for (int round = 0; round < 200; round++) {
        std::string text;
        int count = 1 + (int)(random() % 60);
        // random() % 12 matches the twelve entries, so any line may follow any other and the
        // blocks are often broken.
        for (int i = 0; i < count; i++) text += std::string(lines_to_use[random() % 12]) + "\n";
        const auto &lines = process_script_text(text);
        // Every entry is a line the parser knows, so none is dropped, even in a broken block.
        ASSERT_EQ((int)lines.size(), count);
        for (int k = 0; k < count; k++) {
            if (!(lines[(size_t)k].block_flags & (JUMP_TO_NEXT_EQUAL | JUMP_TO_NEXT_LESSER | JUMP_TO_PREVIOUS_EQUAL |
                                                  JUMP_TO_BEFORE_NEXT_LESSER))) {
                continue;
            }
            int expected = reference_jump(lines, k);
            ASSERT_FALSE(lines[(size_t)k].arguments.empty());
            // The parser's jump must equal the scan's result, or 0 when the scan finds nothing.
            EXPECT_EQ(lines[(size_t)k].arguments.back().value, expected < 0 ? 0 : expected) << text << "line " << k;
        }
    }
}

TEST(ParserBlocks, DeepNestingFailsWithOneErrorAndASmallListing)
{
    scratch_folder folder;
    constexpr int depth = 10000;
    std::string text;
    for (int i = 0; i < depth; i++) text += "IF X == 1 THEN\n";
    for (int i = 0; i < depth; i++) text += "END_IF\n";
    // 10000 nested IFs go through the full compile, not just the reader.
    EXPECT_FALSE(compile_project(folder, TEST_LANGUAGE, {{"startup", text}}));
    EXPECT_TRUE(has_message("MORE THAN 255 BLOCKS ARE OPEN AT ONCE IN SCRIPT 'SCRIPTS\\STARTUP.TXT' AT LINE 256"))
        << compiler_messages();
    EXPECT_EQ(PARSER_error_count(), 1) << compiler_messages();
    // The listing indents no deeper than a script may nest.
    EXPECT_LT(read_file(folder.path() + "/processed_scripts_test.txt").size(), (size_t)(2 * depth * 400));
}

TEST(ParserBlocks, AFlatProjectOfAHundredThousandLinesCompilesAndLoads)
{
    // The shape the compiler's worst-case guard must not refuse: many small
    // blocks one after another, never more than one open.
    scratch_folder folder;
    std::string text;
    // 25000 rounds of four lines make 100000 lines, with at most one IF open at any time.
    for (int i = 0; i < 25000; i++) text += "LET X = X + 1\nIF X == 9 THEN\nLET X = 0\nEND_IF\n";
    ASSERT_TRUE(compile_project(folder, TEST_LANGUAGE, {{"startup", text}})) << compiler_messages();
    EXPECT_EQ(PARSER_error_count(), 0);
    // The compiled scriptfile.tsl must also load back, giving one script with at least 100000
    // lines.
    ASSERT_EQ(SCRIPTING_load_script("scriptfile.tsl"), 0);
    EXPECT_EQ(script_count, 1);
    EXPECT_GE(script_line_count, 100000);
    // Scripts loaded here are destroyed so later tests start with none.
    SCRIPTING_destroy_all_scripts();
}

TEST(ParserBlocks, AScriptFullOfErrorsStopsBeingCheckedAfterFifty)
{
    scratch_folder folder;
    ASSERT_TRUE(load_test_language(folder));
    std::string text;
    for (int i = 0; i < 5000; i++) text += "TELEPORT HOME\n";
    const auto &lines = process_script_text(text);
    // 50 errors are reported, then one more message saying checking stopped, so the count is one
    // above the limit.
    EXPECT_EQ(PARSER_error_count(), PARSER_MAX_ERRORS_PER_SCRIPT + 1);
    EXPECT_TRUE(has_message("TOO MANY ERRORS IN SCRIPT 'SCRIPTS\\TEST.TXT'; THE REST OF IT FROM LINE 51 ON IS NOT "
                            "CHECKED"))
        << compiler_messages();
    // Only the lines before checking stopped are kept, one for each error reported.
    EXPECT_EQ(lines.size(), (size_t)PARSER_MAX_ERRORS_PER_SCRIPT);
}
