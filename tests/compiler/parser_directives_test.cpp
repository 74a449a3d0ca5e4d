// The directives of the language definition file: list building, roles,
// the Global Parameter List and datatables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "compiler/compiler_test_support.h"
#include "compiler/parser.h"

namespace {
using word_values = std::vector<std::pair<std::string, int>>;

// Turns a word list, looked up by name, into (word, value) pairs so a whole list can be checked
// with one EXPECT_EQ. When PARSER_list gives null, it returns the single entry {"NO SUCH LIST",
// 0}, so a lookup that fails shows up in the test output as a wrong list instead of a crash.
word_values list_of(const char *name)
{
    word_values result;
    const compiler_word_list *list = PARSER_list(PARSER_find_word_list_name(name));
    if (!list) return {{"NO SUCH LIST", 0}};
    // The words and values are parallel vectors read with the same index. The word at position i
    // takes the value at position i.
    for (size_t i = 0; i < list->words.size(); i++) result.push_back({list->words[i], list->values[i]});
    return result;
}

// The test language with more directives before its archetypes.
std::string with_directives(const std::string &directives)
{
    std::string language = TEST_LANGUAGE;
    // The new directives go just before the first "#COMMAND_SYNTAX_PARAMETER_LIST" marker, so the
    // parser reads them before any archetype. TEST_LANGUAGE must contain that marker, or find
    // returns npos and insert throws std::out_of_range.
    language.insert(language.find("#COMMAND_SYNTAX_PARAMETER_LIST"), directives);
    return language;
}

// This is a substring search over everything the compiler has reported, so a test can match the
// end or middle of a longer message.
bool has_message(const std::string &part) { return compiler_messages().find(part) != std::string::npos; }

std::vector<int32_t> read_words(const std::string &path)
{
    std::string bytes = read_file(path);
    // Integer division drops any trailing bytes that do not make a full four-byte word. For
    // example, a 64-byte file gives 16 words and a 66-byte file also gives 16.
    std::vector<int32_t> words(bytes.size() / 4);
    // The bytes are copied into int32_t as they stand, so the values are read in host byte order.
    memcpy(words.data(), bytes.data(), words.size() * 4);
    return words;
}
} // namespace

// Inline lists are built up across blocks. A second #AUTONUMBER COLOURS block appends to the
// existing list, and its numbering starts again at 0. Only the first token of a line is taken, so
// "GREEN IGNORED WORDS" adds just GREEN.
TEST(ParserDirectives, InlineListsNumberTheirWords)
{
    scratch_folder folder;
    ASSERT_TRUE(load_test_language(folder, with_directives("#AUTONUMBER EMPTY 1\n#END\n"
                                                           "#AUTONUMBER COLOURS 4\nRED\nGREEN IGNORED WORDS\n#END\n"
                                                           "#AUTONUMBER COLOURS 9\nBLUE\n#END\n"
                                                           "#NUMBERED SCORES 5\n10 TEN\n-3 MINUS_THREE\n#END\n"
                                                           "#BOOLEAN_AUTONUMBERED FILLER 6\nA\nB\n#END\n")))
        << compiler_messages();
    // An empty block still creates the list. The result is an empty vector, not the "NO SUCH LIST"
    // marker.
    EXPECT_EQ(list_of("EMPTY"), word_values{});
    // RED and GREEN get 0 and 1 from the first block. BLUE gets 0 because the second block numbers
    // from 0 again.
    EXPECT_EQ(list_of("COLOURS"), (word_values{{"RED", 0}, {"GREEN", 1}, {"BLUE", 0}}));
    // The list value stays 4, from the first declaration. The 9 given in the second COLOURS block
    // does not replace it.
    EXPECT_EQ(PARSER_list(PARSER_find_word_list_name("COLOURS"))->list_value, 4);
    // In a #NUMBERED block the leading number on each line is the word's value, so negative values
    // such as -3 are kept as written.
    EXPECT_EQ(list_of("SCORES"), (word_values{{"TEN", 10}, {"MINUS_THREE", -3}}));
    EXPECT_EQ(list_of("FILLER"), (word_values{{"A", 0}, {"B", 0}}));
}

// The same three-word list is sorted twice, once without and once with SWAP_VALUES_YES. This shows
// whether values travel with their words or stay with their positions.
TEST(ParserDirectives, AlphabetiseMovesValuesOnlyWhenAsked)
{
    for (bool swap : {false, true}) {
        scratch_folder folder;
        std::string directives = "#AUTONUMBER LETTERS 0\nC\nA\nB\n#END\n#ALPHABETISE LETTERS";
        ASSERT_TRUE(load_test_language(folder, with_directives(directives + (swap ? " SWAP_VALUES_YES\n" : "\n"))));
        // With swapping, each word keeps the value it had: C 0, A 1, B 2 become A 1, B 2, C 0.
        // Without swapping, the sorted words are numbered 0, 1, 2 again by position.
        if (swap) EXPECT_EQ(list_of("LETTERS"), (word_values{{"A", 1}, {"B", 2}, {"C", 0}}));
        else EXPECT_EQ(list_of("LETTERS"), (word_values{{"A", 0}, {"B", 1}, {"C", 2}}));
    }
}

TEST(ParserDirectives, CreatingAnEmptyListOfAnExistingNamePassesTheRoleOn)
{
    scratch_folder folder;
    // The directive name is spelled CREATE_EMTPY_LIST exactly as the parser expects it.
    ASSERT_TRUE(load_test_language(folder, with_directives("#CREATE_EMTPY_LIST VARIABLE -30\n"
                                                           "#AUTONUMBER VARIABLE 0\nADDED\n#END\n")));
    // A name lookup for VARIABLE still finds the older list. Only variable_list_index moves to the
    // new, empty list of the same name.
    int first = PARSER_find_word_list_name("VARIABLE");
    EXPECT_NE(first, variable_list_index);
    EXPECT_EQ(PARSER_list(variable_list_index)->name, "VARIABLE");
    // The new list carries the -30 given on the directive line, has no words, and is named
    // VARIABLE.
    EXPECT_EQ(PARSER_list(variable_list_index)->list_value, -30);
    EXPECT_TRUE(PARSER_list(variable_list_index)->words.empty());
    // ADDED went into the older list, which the name lookup found, at index 5. So that list
    // already held five words before this block.
    EXPECT_EQ(PARSER_is_word_in_list(first, "ADDED", false), 5);
}

TEST(ParserDirectives, ListFilesSkipCommentLinesAndTakeFirstTokens)
{
    scratch_folder folder;
    // Lines whose first non-blank character is '/' are skipped, and so are empty and
    // whitespace-only lines. The CRLF ending and the leading tab are stripped, and words are
    // upper-cased. Only the first token is kept, so "alpha extra words" gives ALPHA.
    folder.write("kestran/FLAG.TXT", "// comment\n /x second character\n\n   \nalpha extra words\r\n/ slash\n\tbeta\n");
    folder.write("kestran/OTHER.TXT", "gamma\n");
    folder.write("kestran/NUMBERS.TXT", "5 five\n-2 minus_two\n");
    ASSERT_TRUE(load_test_language(folder, with_directives("#LIST_FILE FLAG 9\n#LIST_FILE OTHER 10\n"
                                                           "#LIST_NUMBERED_FILE NUMBERS 11\n")))
        << compiler_messages();
    // Skipped lines take no number: ALPHA is 0 and BETA is 1, even though lines come before them
    // in the file.
    EXPECT_EQ(list_of("FLAG"), (word_values{{"ALPHA", 0}, {"BETA", 1}}));
    EXPECT_EQ(list_of("OTHER"), (word_values{{"GAMMA", 0}}));
    // For a #LIST_NUMBERED_FILE, the first token is the value and the second is the word,
    // upper-cased like the rest.
    EXPECT_EQ(list_of("NUMBERS"), (word_values{{"FIVE", 5}, {"MINUS_TWO", -2}}));
}

TEST(ParserDirectives, ListFileProblemsAreReported)
{
    scratch_folder folder;
    folder.write("kestran/NUMBERS.TXT", "5 FIVE\n7\n");
    // The words "..", "AB/C" and "C:D" are refused because a list word may not be able to name a
    // file. SAFE is the control word that must be kept.
    folder.write("kestran/UNSAFE.TXT", "..\nAB/C\nC:D\nSAFE\n");
    // A list name with a path in it, ../ESCAPE, is refused as well as the words inside a file.
    EXPECT_FALSE(load_test_language(folder, with_directives("#LIST_FILE MISSING 1\n#LIST_NUMBERED_FILE NUMBERS 2\n"
                                                            "#LIST_FILE UNSAFE 3\n#LIST_FILE ../ESCAPE 4\n")));
    EXPECT_TRUE(has_message("WARNING: ERROR! FILE 'MISSING.TXT' NOT FOUND FOR LISTING!"));
    // A missing list file is reported, but the list is still created, empty.
    EXPECT_EQ(list_of("MISSING"), word_values{});
    EXPECT_TRUE(has_message("NUMBER 7 HAS NO WORD AFTER IT IN FILE 'NUMBERS.TXT' AT LINE 2"));
    for (const char *word : {"'..'", "'AB/C'", "'C:D'"}) {
        EXPECT_TRUE(has_message(std::string("WORD ") + word + " OF LIST 'UNSAFE' CANNOT NAME A FILE")) << word;
    }
    // Refused words take no number, so SAFE, the only word kept, gets 0.
    EXPECT_EQ(list_of("UNSAFE"), (word_values{{"SAFE", 0}}));
    EXPECT_TRUE(has_message("LIST NAME '../ESCAPE' CANNOT NAME A FILE OR FOLDER OF THE PROJECT"));
    // Six messages are checked above, but the error count is five, so not every message here adds
    // to it.
    EXPECT_EQ(PARSER_error_count(), 5) << compiler_messages();
}

TEST(ParserDirectives, DirectoryListsAreSortedAndCutAtTheFirstDot)
{
    scratch_folder folder;
    // The extension is matched without regard to case, so both b.png and A.PNG are listed.
    folder.write("kestran/sprites/b.png", "");
    folder.write("kestran/sprites/A.PNG", "");
    // Names are cut at the first dot, so this file is listed as "C[SET][8][8][0][0]" and
    // ".frames.png" is dropped.
    folder.write("kestran/sprites/c[SET][8][8][0][0].frames.png", "");
    folder.write("kestran/sprites/skip.txt", "");
    // A directory whose name ends in .png is not listed, and nothing inside it is listed either.
    folder.write("kestran/sprites/folder.png/inside.png", "");
    // There is no sound_fx folder, so SOUND_FX is the case of a missing directory. It gives an
    // empty list, not a failed load.
    ASSERT_TRUE(load_test_language(folder, with_directives("#LIST_DIR SPRITES 20 .PNG\n#LIST_DIR SOUND_FX 21 .WAV\n")))
        << compiler_messages();
    // Entries are sorted and upper-cased before they are numbered: A 0, B 1, C[...] 2.
    EXPECT_EQ(list_of("SPRITES"), (word_values{{"A", 0}, {"B", 1}, {"C[SET][8][8][0][0]", 2}}));
    const compiler_word_list *sprites = PARSER_list(PARSER_find_word_list_name("SPRITES"));
    // A directory list remembers its extension, upper-cased. The next test uses this when it
    // treats each word of such a list as a file to open.
    EXPECT_TRUE(sprites->has_extension);
    EXPECT_EQ(sprites->extension, ".PNG");
    EXPECT_EQ(list_of("SOUND_FX"), word_values{});
}

TEST(ParserDirectives, ListsOfListsReadOneFilePerWord)
{
    scratch_folder folder;
    // TABLES comes from a directory, sorted, so one.txt is read before two.txt by both
    // list-of-lists directives below.
    folder.write("kestran/tables/one.txt", "#SIZE 1\n.START\n#DATA 1\n.END extra\n");
    folder.write("kestran/tables/two.txt", "// comment\n.ONLY,\n");
    ASSERT_TRUE(load_test_language(folder, with_directives("#LIST_DIR TABLES 30 .TXT\n#LIST_LIST FIRST_TOKENS 31 TABLES\n"
                                                           "#LIST_INDEX_LIST LABELS 32 TABLES\n")))
        << compiler_messages();
    // #LIST_LIST keeps the first token of every non-comment line, dot and '#' included. Numbering
    // runs on across files, so two.txt's ".ONLY," gets 4 after one.txt's 0 to 3.
    EXPECT_EQ(list_of("FIRST_TOKENS"), (word_values{{"#SIZE", 0}, {".START", 1}, {"#DATA", 2}, {".END", 3}, {".ONLY,", 4}}));
    // Label lines split at blanks only, so the comma stays in the label.
    EXPECT_EQ(list_of("LABELS"), (word_values{{"START", 0}, {"END", 1}, {"ONLY,", 0}}));

    // The second load reuses the name LINES: once with a source list that does not exist, and once
    // with PLAIN, an inline list that has no extension and so names no files.
    EXPECT_FALSE(load_test_language(folder, with_directives("#LIST_LIST LINES 1 NOWHERE\n#AUTONUMBER PLAIN 0\nX\n#END\n"
                                                            "#LIST_LIST LINES 1 PLAIN\n")));
    EXPECT_TRUE(has_message("ERROR! WORD LIST 'NOWHERE' NOT FOUND FOR INDEX/FILE LISTING!"));
    EXPECT_TRUE(has_message("WORD LIST 'PLAIN' NAMES NO FILES"));
}

TEST(ParserDirectives, LanguageFileProblemsAreErrors)
{
    scratch_folder folder;
    // The language file is opened before anything else, so a missing file fails at once with its
    // own message.
    EXPECT_FALSE(PARSER_load_language_definition("NO_SUCH_LANGUAGE.TXT"));
    EXPECT_TRUE(has_message("CANNOT OPEN THE LANGUAGE DEFINITION FILE 'NO_SUCH_LANGUAGE.TXT'"));
    struct {
        std::string language;
        const char *message;
    } cases[] = {
        {"#AUTONUMBER X 0\nA\n", "HAS NO #END LINE"},
        {"#CREATE_EMTPY_LIST NUMBER -2\n", "HAS NO #INTERPRET_DIR LINE"},
        {with_directives("#NUMBERED TOO_FEW\n#END\n"), "'#NUMBERED' NEEDS 2 ARGUMENTS IN LANGUAGE FILE 'SCRIPTLANGUAGE.TXT' AT LINE"},
        {with_directives("#AUTONUMBER X ONE\n#END\n"), "LIST VALUE 'ONE' IS NOT A NUMBER"},
        {with_directives("#ALPHABETISE NOWHERE\n"), "#ALPHABETISE: NO WORD LIST 'NOWHERE'"},
        {with_directives("#COMMAND_SYNTAX_LIST\nCOMMAND:LET NOWHERE\n#END\n"), "ARCHETYPE ARGUMENT 'NOWHERE' NAMES NO WORD LIST"},
        {with_directives("#COMMAND_SYNTAX_LIST\nCOMMAND:FLY\n#END\n"), "WORD 'FLY' OF ARCHETYPE ARGUMENT 'COMMAND:FLY' IS NOT IN LIST 'COMMAND'"},
    };
    for (const auto &c : cases) {
        // Each case is loaded into the same scratch folder, so every load must fail by itself and
        // report its own message.
        EXPECT_FALSE(load_test_language(folder, c.language)) << c.message;
        EXPECT_TRUE(has_message(c.message)) << c.message << "\n" << compiler_messages();
    }
    // A line that names no directive is not an error.
    EXPECT_TRUE(load_test_language(folder, with_directives("#NOT_A_DIRECTIVE 1 2\nJUST WORDS\n")));
    // An unknown directive and a plain line of words are passed over without any message at all,
    // not even a warning.
    EXPECT_EQ(PARSER_messages().size(), 0u);
}

TEST(ParserDirectives, TheGlobalParameterListIsWrittenWhenTheCompileSucceeds)
{
    scratch_folder folder;
    std::string language = with_directives("#START_GLOBAL_PARAMETER_LIST\n#ADD_TO_GLOBAL_PARAMETER_LIST SCRIPTS\n"
                                           "#ADD_TO_GLOBAL_PARAMETER_LIST CONSTANT\n#END_GLOBAL_PARAMETER_LIST\n");
    ASSERT_TRUE(compile_project(folder, language, {{"startup", "LOOP_START\nEND_FRAME\n"}})) << compiler_messages();
    // Each listed list becomes a NAME / optional EXTENSION / SIZE header followed by WORD = VALUE
    // lines and a blank line. SCRIPTS, a directory list, has the .TXT extension line. CONSTANT has
    // none.
    EXPECT_EQ(folder.read("kestran/global_parameter_list.txt"), "#PARAMETER LIST NAME = SCRIPTS\n"
                                                                 "#PARAMETER LIST EXTENSION = .TXT\n"
                                                                 "#PARAMETER LIST SIZE = 1\n"
                                                                 "STARTUP = 0\n"
                                                                 "\n"
                                                                 "#PARAMETER LIST NAME = CONSTANT\n"
                                                                 "#PARAMETER LIST SIZE = 1\n"
                                                                 "SEVEN = 7\n"
                                                                 "\n"
                                                                 "#END_OF_PARAMETER_LIST\n");
    // gpl_list_size.txt holds the number of lists added, here 2.
    EXPECT_EQ(folder.read("kestran/gpl_list_size.txt"), "2\n");

    // A failing compile leaves both files as they were.
    folder.write("kestran/scripts/second.txt", "JUMP AROUND\n");
    // PARSER_parse reuses SCRIPTLANGUAGE.TXT, which compile_project left in the folder.
    EXPECT_FALSE(PARSER_parse("SCRIPTLANGUAGE.TXT"));
    EXPECT_EQ(folder.read("kestran/gpl_list_size.txt"), "2\n");
    // If the failed run had rewritten the file, SECOND would sort before STARTUP and STARTUP would
    // get 1. Finding "STARTUP = 0" straight before the next header shows the old file is still
    // there.
    EXPECT_NE(folder.read("kestran/global_parameter_list.txt").find("STARTUP = 0\n\n#PARAMETER"), std::string::npos);
}

TEST(ParserDirectives, ListsTheGlobalParameterListCannotHoldAreRefused)
{
    scratch_folder folder;
    std::string too_many = "#START_GLOBAL_PARAMETER_LIST\n";
    // The same list is added 65 times. The limit counts entries, not distinct lists, so repeats
    // alone go past 64.
    for (int i = 0; i < 65; i++) too_many += "#ADD_TO_GLOBAL_PARAMETER_LIST CONSTANT\n";
    too_many += "#END_GLOBAL_PARAMETER_LIST\n";
    EXPECT_FALSE(load_test_language(folder, with_directives(too_many)));
    EXPECT_TRUE(has_message("THE GLOBAL PARAMETER LIST HOLDS AT MOST 64 LISTS"));
    EXPECT_FALSE(load_test_language(folder, with_directives("#START_GLOBAL_PARAMETER_LIST\n"
                                                            "#ADD_TO_GLOBAL_PARAMETER_LIST IGNORE\n"
                                                            "#END_GLOBAL_PARAMETER_LIST\n")));
    // IGNORE holds the word "=", which is refused because every entry line of this file is written
    // in the form WORD = VALUE.
    EXPECT_TRUE(has_message("WORD '=' OF LIST 'IGNORE' CANNOT BE WRITTEN TO THE GLOBAL PARAMETER LIST"));
    // Without a #START_GLOBAL_PARAMETER_LIST first, the add directive is an error, not something
    // the parser ignores.
    EXPECT_FALSE(load_test_language(folder, with_directives("#ADD_TO_GLOBAL_PARAMETER_LIST CONSTANT\n")));
    EXPECT_TRUE(has_message("#ADD_TO_GLOBAL_PARAMETER_LIST COMES OUTSIDE #START_GLOBAL_PARAMETER_LIST"));
}

TEST(ParserDirectives, DatatablesCompileIntoDatatableDat)
{
    scratch_folder folder;
    // #SIZE 3 makes rows three values wide. #BLANK 9 sets the value that fills short rows, so
    // "#DATA 4" becomes 4, 9, 9. The fourth value on the last #DATA line does not fit the row.
    folder.write("kestran/datatables/waves.txt", "#SIZE 3\n"
                                                 ".FIRST\n"
                                                 "#DATA 1, 2, 3\n"
                                                 "#BLANK 9\n"
                                                 "#DATA 4\n"
                                                 ".SECOND\n"
                                                 "#DATA -COLOURS:RED|BLUE, COLOURS:GREEN, -5, 77\n");
    // COLOURS gives RED 1, GREEN 2 and BLUE 4. "-COLOURS:RED|BLUE" combines 1|4 = 5 and negates it
    // to -5. "COLOURS:GREEN" is 2.
    std::string language = with_directives("#NUMBERED COLOURS 0\n1 RED\n2 GREEN\n4 BLUE\n#END\n"
                                           "#LIST_DIR DATATABLES 30 .TXT\n#LIST_INDEX_LIST LABELS 31 DATATABLES\n"
                                           "#INTERPRET_DATATABLES DATATABLES\n");
    ASSERT_TRUE(compile_project(folder, language, {{"startup", "END_FRAME\n"}})) << compiler_messages();
    // The first word, 15, is the number of words after it in this 16-word file. The last nine are
    // the rows 1,2,3 / 4,9,9 / -5,2,-5, and 77 does not appear in them.
    EXPECT_EQ(read_words(folder.path() + "/kestran/datatable.dat"),
              (std::vector<int32_t>{15, 1, 3, 3, 2, 0, 2, 1, 2, 3, 4, 9, 9, -5, 2, -5}));
    // LABELS is built from the '.' lines of the same table file, numbered in order: FIRST 0,
    // SECOND 1.
    EXPECT_EQ(list_of("LABELS"), (word_values{{"FIRST", 0}, {"SECOND", 1}}));

    // This rewrite breaks the table four ways: #DATA before #SIZE, an unknown list entry (PINK),
    // an unknown list name (NOWHERE), and a value that is not a whole number (1.5).
    folder.write("kestran/datatables/waves.txt", "#DATA 1\n#SIZE 2\n#DATA COLOURS:PINK|RED, NOWHERE:X\n#DATA 1.5\n");
    EXPECT_FALSE(PARSER_parse("SCRIPTLANGUAGE.TXT"));
    EXPECT_TRUE(has_message("Attempting to read datatable data before line size has been set! IN DATATABLE "
                            "'DATATABLES\\WAVES.TXT' AT LINE 1"));
    // The echoed line shows the commas of the #DATA line turned into single spaces.
    EXPECT_TRUE(has_message("Unrecognised data list entry 'PINK' in line '#DATA COLOURS:PINK|RED NOWHERE:X'"));
    EXPECT_TRUE(has_message("Unrecognised data list name 'NOWHERE'"));
    EXPECT_TRUE(has_message("Unrecognised data entry '1.5'"));
    // The failed compile leaves datatable.dat as the first compile wrote it, so its first word is
    // still 15.
    EXPECT_EQ(read_words(folder.path() + "/kestran/datatable.dat")[0], 15);
}

TEST(ParserDirectives, VariablesOutsideTheEntityRecordAreErrorsNamingTheirLine)
{
    scratch_folder folder;
    std::string language = TEST_LANGUAGE;
    // The out-of-range variable is inserted just before "150 DONE", which is inside the language
    // file's variable list.
    size_t at = language.find("150 DONE\n");
    // The line number is 1 plus the newlines before the insertion point, which is the number,
    // counted from 1, of the line that will be inserted there.
    int line = 1 + (int)std::count(language.begin(), language.begin() + (long)at, '\n');
    // 272 is the first number past 271, and -5 and INT_MAX are the extremes. Each must give
    // exactly one error that names the inserted line.
    for (const char *number : {"100000", "-5", "2147483647", "272"}) {
        std::string with_far = language;
        with_far.insert(at, std::string(number) + " FAR_AWAY\n");
        EXPECT_FALSE(load_test_language(folder, with_far)) << number;
        EXPECT_TRUE(has_message(std::string("VARIABLE 'FAR_AWAY' HAS THE NUMBER ") + number +
                                "; ENTITY VARIABLES ARE NUMBERED 0 TO 271 IN LANGUAGE FILE 'SCRIPTLANGUAGE.TXT' AT LINE " +
                                std::to_string(line)))
            << compiler_messages();
        EXPECT_EQ(PARSER_error_count(), 1) << compiler_messages();
    }
    std::string edges = language;
    // 0 and 271, the two ends of the allowed range, load without error.
    edges.insert(at, "0 FIRST_SLOT\n271 LAST_SLOT\n");
    EXPECT_TRUE(load_test_language(folder, edges)) << compiler_messages();
}

TEST(ParserDirectives, WordListLinesWithSeveralWordsAreWarnedAbout)
{
    scratch_folder folder;
    folder.write("kestran/FLAG.TXT", "ONE\nTWO WORDS HERE\n");
    folder.write("kestran/NUMBERS.TXT", "5 FIVE SIX\n");
    ASSERT_TRUE(load_test_language(folder, with_directives("#LIST_FILE FLAG 9\n#LIST_NUMBERED_FILE NUMBERS 11\n"
                                                           "#AUTONUMBER INLINE 12\nA B\n#END\n")))
        << compiler_messages();
    // Only the first word of "TWO WORDS HERE" is kept, and the list is still built.
    EXPECT_EQ(list_of("FLAG"), (word_values{{"ONE", 0}, {"TWO", 1}}));
    EXPECT_TRUE(has_message("WARNING: THE LINE HOLDS 3 WORDS; A WORD LIST LINE HOLDS ONE WORD, SO ONLY 'TWO' IS "
                            "TAKEN IN FILE 'FLAG.TXT' AT LINE 2"))
        << compiler_messages();
    // For a numbered file, the number counts toward the three words: "5 FIVE SIX" keeps FIVE.
    EXPECT_TRUE(has_message("WARNING: THE LINE HOLDS 3 WORDS; A WORD LIST LINE HOLDS A NUMBER AND ONE WORD, SO ONLY "
                            "'FIVE' IS TAKEN IN FILE 'NUMBERS.TXT' AT LINE 1"));
    EXPECT_TRUE(has_message("ONLY 'A' IS TAKEN IN LANGUAGE FILE 'SCRIPTLANGUAGE.TXT'"));
    // The three warnings are the only messages, and the load still succeeds, so extra words are a
    // warning, not an error.
    EXPECT_EQ(PARSER_messages().size(), 3u) << compiler_messages();
}

TEST(ParserDirectives, DatatableLabelsAreWarnedAboutWhenRepeatedAndABareDotNamesNoRow)
{
    scratch_folder folder;
    folder.write("kestran/datatables/waves.txt", "#SIZE 1\n"
                                                 ".FIRST\n"
                                                 "#DATA 1\n"
                                                 ".\n"
                                                 "#DATA 2\n"
                                                 ".SECOND\n"
                                                 "#DATA 3\n"
                                                 ".FIRST\n"
                                                 "#DATA 4\n");
    std::string language = with_directives("#LIST_DIR DATATABLES 30 .TXT\n#LIST_INDEX_LIST LABELS 31 DATATABLES\n"
                                           "#INTERPRET_DATATABLES DATATABLES\n");
    ASSERT_TRUE(compile_project(folder, language, {{"startup", "END_FRAME\n"}})) << compiler_messages();
    // The label list and the table's label rows agree: the bare dot is in neither.
    EXPECT_EQ(list_of("LABELS"), (word_values{{"FIRST", 0}, {"SECOND", 1}, {"FIRST", 2}}));
    // The first word, 11, counts the 11 words after it. The final four are the four one-wide rows
    // 1 to 4, and the row after the bare dot stays unlabelled.
    EXPECT_EQ(read_words(folder.path() + "/kestran/datatable.dat"),
              (std::vector<int32_t>{11, 1, 1, 4, 3, 0, 2, 3, 1, 2, 3, 4}));
    EXPECT_TRUE(has_message("WARNING: A LABEL WITHOUT A NAME ('.') IS IGNORED IN FILE 'DATATABLES\\WAVES.TXT' AT "
                            "LINE 4"))
        << compiler_messages();
    EXPECT_TRUE(has_message("WARNING: LABEL 'FIRST' APPEARS TWICE IN 'DATATABLES\\WAVES.TXT'; ONLY THE FIRST CAN BE "
                            "USED BY NAME IN FILE 'DATATABLES\\WAVES.TXT' AT LINE 8"))
        << compiler_messages();
}

TEST(ParserDirectives, AScriptFileWithADotInItsNameIsTheFileTheErrorNames)
{
    scratch_folder folder;
    // The script "a.b" becomes A.B.TXT. A name with a dot before .TXT cannot be compiled, so the
    // whole project fails.
    EXPECT_FALSE(compile_project(folder, TEST_LANGUAGE, {{"startup", "END_FRAME\n"}, {"a.b", "END_FRAME\n"}}));
    EXPECT_TRUE(has_message("SCRIPT FILE 'A.B.TXT' IN FOLDER 'kestran\\SCRIPTS' CANNOT BE COMPILED: ITS NAME HOLDS A "
                            "'.' BEFORE '.TXT'"))
        << compiler_messages();
    // The error must name the real file, not a name cut at the first dot.
    EXPECT_FALSE(has_message("SCRIPTS\\A.TXT")) << compiler_messages();
    EXPECT_EQ(PARSER_error_count(), 1) << compiler_messages();
}
