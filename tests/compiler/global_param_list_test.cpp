/*
 * Tests the loader of the global parameter lists and the functions that look up, insert, rename
 * and draw their words. Each test writes a size file and a list file into a scratch folder with
 * write_lists, then calls load(), which captures the loader's stderr so a test can require silence
 * or a given message. The tests then query the GPL_ functions and also read the loader's exported
 * tables directly. expect_consistent_tables checks the packed layout that every load and edit must
 * keep. TearDown destroys the lists so that no test sees another's data.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "compiler/global_param_list.h"
#include "presentation/output.h"
#include "shell/platform.h"
#include "support/test_support.h"

namespace {
// One list as the tests write it: its name, an optional extension where empty means no extension
// line is written, and its words with their values in file order.
struct test_list {
    std::string name;
    std::string extension;
    std::vector<std::pair<std::string, int>> words;
};

// Writes the list file and the size file in the format the compiler writes.
std::string list_file_text(const std::vector<test_list> &lists)
{
    std::string text;
    // snprintf cuts each formatted line to 255 characters; the names passed here stay far below
    // that.
    char line[256];
    for (const test_list &list : lists) {
        snprintf(line, sizeof line, "#PARAMETER LIST NAME = %s\n", list.name.c_str());
        text += line;
        // An empty extension leaves out the EXTENSION line entirely, as SCRIPTS in sample_lists
        // shows.
        if (!list.extension.empty()) {
            snprintf(line, sizeof line, "#PARAMETER LIST EXTENSION = %s\n", list.extension.c_str());
            text += line;
        }
        // SIZE announces this list's word count; the words follow one per line, and a blank line
        // closes the block.
        snprintf(line, sizeof line, "#PARAMETER LIST SIZE = %d\n", (int)list.words.size());
        text += line;
        for (const auto &word : list.words) {
            snprintf(line, sizeof line, "%s = %d\n", word.first.c_str(), word.second);
            text += line;
        }
        text += "\n";
    }
    // A single end marker follows the last block; the loader reads nothing after it.
    return text + "#END_OF_PARAMETER_LIST\n";
}

// The word total that goes into the size file; for sample_lists it is 3 + 2 + 0 + 2 = 7.
int word_count(const std::vector<test_list> &lists)
{
    int total = 0;
    for (const test_list &list : lists) total += (int)list.words.size();
    return total;
}

// SetUp turns on headless mode before each test, and TearDown frees whatever the test loaded.
struct gpl : ::testing::Test {
    scratch_folder folder;
    void SetUp() override { PLATFORM_set_headless(true); }
    void TearDown() override { GPL_destroy_lists(); }

    void write_lists(const std::vector<test_list> &lists)
    {
        // The size file holds only the total word count, on one line.
        folder.write("gpl_list_size.txt", std::to_string(word_count(lists)) + "\n");
        folder.write("global_parameter_list.txt", list_file_text(lists));
    }
    // Loads and returns what the loader said.
    std::string load()
    {
        // The loader reports problems on stderr, so the returned text is empty when it had nothing
        // to say.
        testing::internal::CaptureStderr();
        GPL_load_global_parameter_list();
        return testing::internal::GetCapturedStderr();
    }
    std::vector<std::string> words_of(const char *list)
    {
        std::vector<std::string> words;
        // Reads the words in stored order, stopping at GPL_list_size, so an unknown list yields an
        // empty vector.
        for (int n = 0; n < GPL_list_size(list); n++) words.push_back(GPL_get_entry_name(list, n));
        return words;
    }
};

// Stored globally, SCRIPTS holds words 0 to 2, SPRITES holds 3 and 4, EMPTY has no words and
// starts at 5, and FLAG holds 5 and 6. Between them the lists cover an extension, an empty list, a
// lower-case word and a value of -1.
const std::vector<test_list> sample_lists = {
    {"SCRIPTS", "", {{"STARTUP", 0}, {"PLAYER", 1}, {"ENEMY", 2}}},
    {"SPRITES", ".PNG", {{"hero", 5}, {"Font[ARB]", 6}}},
    {"EMPTY", "", {}},
    {"FLAG", "", {{"GONE", -1}, {"SCORE", 40}}},
};

// The layout every load must leave behind, however broken the files were.
void expect_consistent_tables()
{
    ASSERT_GE(number_of_global_parameter_lists_loaded, 0);
    ASSERT_LE(number_of_global_parameter_lists_loaded, GPL_MAX_LISTS);
    // Each start must equal the sum of the earlier lengths, so the lists lie back to back in
    // word_list with no gaps and no overlap.
    int running = 0;
    for (int i = 0; i < number_of_global_parameter_lists_loaded; i++) {
        ASSERT_EQ(word_list_starts[i], running) << "list " << i;
        ASSERT_GE(word_list_lengths[i], 0);
        running += word_list_lengths[i];
        // strnlen staying below GPL_NAME_SIZE proves the string is terminated inside its slot.
        ASSERT_LT(strnlen(word_list_names[i], GPL_NAME_SIZE), (size_t)GPL_NAME_SIZE);
        ASSERT_LT(strnlen(word_list_extensions[i], GPL_NAME_SIZE), (size_t)GPL_NAME_SIZE);
    }
    // The lengths must add up to the whole table; no word may sit outside every list.
    ASSERT_EQ(running, total_word_list_size);
    for (int g = 0; g < total_word_list_size; g++) ASSERT_LT(strnlen(word_list[g], GPL_NAME_SIZE), (size_t)GPL_NAME_SIZE);
}
} // namespace

TEST_F(gpl, LoadsListsWithValuesExtentsAndExtensions)
{
    write_lists(sample_lists);
    std::string said = load();
    EXPECT_EQ(said, "");
    EXPECT_EQ(GPL_how_many_lists(), 4);
    // The four lists hold 3 + 2 + 0 + 2 = 7 words.
    EXPECT_EQ(total_word_list_size, 7);
    EXPECT_STREQ(GPL_what_is_list_name(1), "SPRITES");
    EXPECT_EQ(GPL_what_is_list_number("FLAG"), 3);
    EXPECT_EQ(GPL_what_is_list_number("flag"), -1); // list names compare exactly
    EXPECT_STREQ(GPL_what_is_list_extension("SPRITES"), ".PNG");
    EXPECT_STREQ(GPL_what_is_list_extension("SCRIPTS"), "");
    // An unknown list gives a null pointer, while a known list without an extension gives an empty
    // string.
    EXPECT_EQ(GPL_what_is_list_extension("NOWHERE"), nullptr);

    int first = 0, end = 0;
    // SPRITES starts after the three SCRIPTS words, so first is 3, and end is one past its last
    // word: 3 + 2 = 5.
    GPL_list_extents("SPRITES", &first, &end);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(end, 5);
    GPL_list_extents("EMPTY", &first, &end);
    EXPECT_EQ(first, end);
    // The end pointer may be null; for an unknown list, first becomes -1.
    GPL_list_extents("NOWHERE", &first, nullptr);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(GPL_list_size("SCRIPTS"), 3);
    EXPECT_EQ(GPL_list_size("NOWHERE"), 0);

    // Words written in lower case are stored in upper case.
    EXPECT_EQ(GPL_find_word_value("SPRITES", "HERO"), 5);
    // Only the stored form is upper-cased; a lookup compares exactly, so the lower-case spelling
    // misses.
    EXPECT_EQ(GPL_find_word_value("SPRITES", "hero"), -1);
    // The index is global: SPRITES starts at 3, and FONT[ARB] is its second word.
    EXPECT_EQ(GPL_find_word_index("SPRITES", "FONT[ARB]"), 4);
    EXPECT_EQ(GPL_find_word_value("SCRIPTS", "ENEMY"), 2);
    EXPECT_EQ(GPL_find_word_value("FLAG", "GONE"), -1); // a value of -1 reads like a missing word
    EXPECT_EQ(GPL_find_word_value("FLAG", "SCORE"), 40);
    EXPECT_EQ(GPL_find_word_value("NOWHERE", "SCORE"), -1);
    // NUMBER is not a loaded list here; for it, the word itself is read as a number and returned.
    EXPECT_EQ(GPL_find_word_value("NUMBER", "25"), 25);
    EXPECT_EQ(GPL_find_word_index("NUMBER", "-7"), -7);
    // A number beyond the int range is clamped to INT32_MAX.
    EXPECT_EQ(GPL_find_word_value("NUMBER", "99999999999"), INT32_MAX);
    EXPECT_EQ(GPL_find_word_value("SCRIPTS", "UNSET"), -1);
    EXPECT_EQ(GPL_find_word_index("SCRIPTS", "UNSET"), -1);

    // The codes are 1 for a known word (and for any word of NUMBER), -2 for a known list without
    // the word (including an empty list), and -3 for an unknown list.
    EXPECT_EQ(GPL_does_parameter_exist("NUMBER", "anything"), 1);
    EXPECT_EQ(GPL_does_parameter_exist("SCRIPTS", "PLAYER"), 1);
    EXPECT_EQ(GPL_does_parameter_exist("SCRIPTS", "BOSS"), -2);
    EXPECT_EQ(GPL_does_parameter_exist("EMPTY", "BOSS"), -2);
    EXPECT_EQ(GPL_does_parameter_exist("NOWHERE", "BOSS"), -3);

    EXPECT_STREQ(GPL_get_entry_name("SCRIPTS", 1), "PLAYER");
    // A position equal to the list size or below zero gives an empty string, not a neighbouring
    // list's word.
    EXPECT_STREQ(GPL_get_entry_name("SCRIPTS", 3), "");
    EXPECT_STREQ(GPL_get_entry_name("SCRIPTS", -1), "");
    // FLAG starts at global index 5, so index 6 is its second word, SCORE.
    EXPECT_STREQ(GPL_what_is_word_name(6), "SCORE");
    EXPECT_EQ(GPL_get_value_by_index(6), 40);
    EXPECT_STREQ(GPL_what_is_word_name(-1), "");
    // 7 is the total word count, the first index past the table.
    EXPECT_STREQ(GPL_what_is_word_name(7), "");
    EXPECT_EQ(GPL_get_value_by_index(-1), -1);
    EXPECT_EQ(GPL_get_value_by_index(7), -1);
    EXPECT_STREQ(GPL_what_is_list_name(-1), "");
    // 4 is the list count, the first list index past the end.
    EXPECT_STREQ(GPL_what_is_list_name(4), "");
}

TEST_F(gpl, ReadingStopsAtTheEndLineAndIgnoresStrayLines)
{
    // CRLF line endings are used throughout to check that the trailing carriage return is stripped
    // from names and values.
    folder.write("gpl_list_size.txt", "3\r\n");
    // Before the first block there is a stray line, "y=2" has no spaces and is in lower case, and
    // a second block TWO follows the end marker.
    folder.write("global_parameter_list.txt", "A comment the loader skips\r\n"
                                               "#PARAMETER LIST NAME = ONE\r\n"
                                               "#PARAMETER LIST SIZE = 2\r\n"
                                               "X = 1\r\n"
                                               "y=2\r\n"
                                               "\r\n"
                                               "#END_OF_PARAMETER_LIST\r\n"
                                               "#PARAMETER LIST NAME = TWO\r\n"
                                               "#PARAMETER LIST SIZE = 1\r\n"
                                               "Z = 3\r\n");
    // Neither the stray line nor the size file announcing 3 words while only 2 load produces a
    // message.
    EXPECT_EQ(load(), "");
    EXPECT_EQ(GPL_how_many_lists(), 1);
    EXPECT_EQ(words_of("ONE"), (std::vector<std::string>{"X", "Y"}));
    EXPECT_EQ(GPL_find_word_value("ONE", "Y"), 2);
    EXPECT_EQ(GPL_what_is_list_number("TWO"), -1);
}

TEST_F(gpl, MissingFilesAreReported)
{
    // With neither file written, both files are reported missing, nothing is loaded, and lookups
    // answer as for an unknown list.
    std::string said = load();
    EXPECT_NE(said.find("Global Parameter List Size Not Found!"), std::string::npos);
    EXPECT_NE(said.find("Global Parameter List Not Found!"), std::string::npos);
    EXPECT_EQ(GPL_how_many_lists(), 0);
    EXPECT_EQ(GPL_find_word_value("SCRIPTS", "STARTUP"), -1);
    EXPECT_EQ(GPL_does_parameter_exist("SCRIPTS", "STARTUP"), -3);

    // Without the size file the list still loads; the table grows as it reads.
    folder.write("global_parameter_list.txt", list_file_text(sample_lists));
    // The missing size file is still reported even though the lists load.
    said = load();
    EXPECT_NE(said.find("Global Parameter List Size Not Found!"), std::string::npos);
    EXPECT_EQ(GPL_how_many_lists(), 4);
    EXPECT_EQ(GPL_find_word_value("FLAG", "SCORE"), 40);
}

TEST_F(gpl, InsertionKeepsListsSortedAndMovesLaterLists)
{
    // FIRST starts at 0 with two words, SECOND starts at 2, and NONE is empty at 3.
    write_lists({{"FIRST", "", {{"A", 1}, {"C", 3}}}, {"SECOND", "", {{"X", 9}}}, {"NONE", "", {}}});
    load();
    // B lands between A and C, and "0" lands before "A" because it sorts lower; each insertion
    // keeps the list sorted.
    GPL_add_to_global_parameter_list("FIRST", "B", 2);
    EXPECT_EQ(words_of("FIRST"), (std::vector<std::string>{"A", "B", "C"}));
    GPL_add_to_global_parameter_list("FIRST", "0", 0);
    EXPECT_EQ(words_of("FIRST"), (std::vector<std::string>{"0", "A", "B", "C"}));
    GPL_add_to_global_parameter_list("FIRST", "D", 4);
    EXPECT_EQ(words_of("FIRST"), (std::vector<std::string>{"0", "A", "B", "C", "D"}));
    // The values travel with their words.
    for (int n = 0; n < 5; n++) EXPECT_EQ(GPL_get_value_by_index(n), n);
    // FIRST now has five words, so SECOND has moved from start 2 to start 5.
    EXPECT_EQ(word_list_starts[1], 5);
    EXPECT_EQ(GPL_find_word_value("SECOND", "X"), 9);
    EXPECT_EQ(GPL_find_word_index("SECOND", "X"), 5);
    GPL_add_to_global_parameter_list("NONE", "ONLY", 11);
    EXPECT_EQ(words_of("NONE"), (std::vector<std::string>{"ONLY"}));
    // 5 words in FIRST + 1 in SECOND + 1 in NONE.
    EXPECT_EQ(total_word_list_size, 7);
    expect_consistent_tables();

    // Many insertions grow the table without losing anything.
    for (int i = 0; i < 300; i++) GPL_add_to_global_parameter_list("SECOND", ("W" + std::to_string(i)).c_str(), i);
    // The original X plus the 300 new words.
    EXPECT_EQ(GPL_list_size("SECOND"), 301);
    EXPECT_EQ(GPL_find_word_value("SECOND", "W123"), 123);
    EXPECT_EQ(GPL_find_word_value("NONE", "ONLY"), 11);
    expect_consistent_tables();

    // Adding to an unknown list changes nothing, which the layout check below confirms.
    GPL_add_to_global_parameter_list("NOWHERE", "Q", 1);
    GPL_add_to_global_parameter_list("FIRST", std::string(100, 'L').c_str(), 1); // cut to 63 characters
    // The word is found under its shortened form.
    EXPECT_EQ(GPL_find_word_value("FIRST", std::string(63, 'L').c_str()), 1);
    expect_consistent_tables();
}

TEST_F(gpl, RenamingKeepsValueAndPlace)
{
    write_lists(sample_lists);
    load();
    // Renaming keeps the word's value and position; the list is not re-sorted, so HERO stays
    // between STARTUP and ENEMY.
    GPL_rename_entry("SCRIPTS", "PLAYER", "HERO");
    EXPECT_EQ(words_of("SCRIPTS"), (std::vector<std::string>{"STARTUP", "HERO", "ENEMY"}));
    EXPECT_EQ(GPL_find_word_value("SCRIPTS", "HERO"), 1);
    // An unknown word or an unknown list leaves the entries as they were.
    GPL_rename_entry("SCRIPTS", "NOBODY", "X");
    GPL_rename_entry("NOWHERE", "HERO", "X");
    // The 80-character name is cut to 63 characters.
    GPL_rename_entry("SCRIPTS", "HERO", std::string(80, 'N').c_str());
    EXPECT_EQ(strlen(GPL_get_entry_name("SCRIPTS", 1)), 63u);
    // The long name did not spill into the neighbouring entry.
    EXPECT_EQ(words_of("SCRIPTS")[0], "STARTUP");
}

TEST_F(gpl, DrawListAnswersTheWordUnderTheMouse)
{
    // The arguments, in order, are list, left 10, top 100, width 80, height 40, first word shown,
    // mouse x, mouse y, a flag, line height, and three colour components.
    write_lists({{"L", "", {{"A", 0}, {"B", 0}, {"C", 0}, {"D", 0}, {"E", 0}}}});
    load();
    // Lines at y 100, 108, 116, ...: a line is hit from top + 1 to top + 7.
    EXPECT_EQ(GPL_draw_list("L", 10, 100, 80, 40, 0, 20, 119, true, 8, 1, 2, 3), 2);
    // Scrolled by one word, the same line answers 3; the false flag does not change the hit.
    EXPECT_EQ(GPL_draw_list("L", 10, 100, 80, 40, 1, 20, 119, false, 8, 1, 2, 3), 3);
    EXPECT_EQ(GPL_draw_list("L", 10, 100, 80, 40, 0, 20, 116, true, 8, 1, 2, 3), -1); // on the top edge
    EXPECT_EQ(GPL_draw_list("L", 10, 100, 80, 40, 0, 10, 119, true, 8, 1, 2, 3), -1); // left of the list
    EXPECT_EQ(GPL_draw_list("L", 10, 100, 80, 40, 0, 90, 119, true, 8, 1, 2, 3), -1); // right of the list
    // A height of 16 fits only the lines at 100 and 108, so the line at 116 is not hit.
    EXPECT_EQ(GPL_draw_list("L", 10, 100, 80, 16, 0, 20, 119, true, 8, 1, 2, 3), -1); // only two lines fit
    // Starting at word 3, the third line would show word 5, but the list has only five words, 0 to
    // 4.
    EXPECT_EQ(GPL_draw_list("L", 10, 100, 80, 80, 3, 20, 119, true, 8, 1, 2, 3), -1); // past the last word
    // y 127 lies on the fourth line (top 124), so a start of -2 gives -2 + 3 = 1.
    EXPECT_EQ(GPL_draw_list("L", 10, 100, 80, 40, -2, 20, 127, true, 8, 1, 2, 3), 1);
    // A start at INT32_MIN must not wrap around into a valid word.
    EXPECT_EQ(GPL_draw_list("L", 10, 100, 80, 40, INT32_MIN, 20, 119, true, 8, 1, 2, 3), -1);
    // With 1-pixel lines, the lines with tops 100 to 104 all cover y 105, and the word count caps
    // the huge height; word 4 is the last line hit.
    EXPECT_EQ(GPL_draw_list("L", 10, 100, 80, INT32_MAX, 0, 20, 105, true, 1, 1, 2, 3), 4); // the last line hit wins
    // A line height of 0 hits nothing.
    EXPECT_EQ(GPL_draw_list("L", 10, 100, 80, 40, 0, 20, 119, true, 0, 1, 2, 3), -1);
    EXPECT_EQ(GPL_draw_list("NOWHERE", 10, 100, 80, 40, 0, 20, 119, true, 8, 1, 2, 3), -1);
}

TEST_F(gpl, MalformedFilesAreReportedWithTheirLineAndLoadWhatTheyCan)
{
    // Both strings exceed the 63 characters a stored name can keep.
    std::string long_word(70, 'W'), long_name(70, 'N');
    std::string sixty_five_lists;
    for (int i = 0; i < 65; i++) sixty_five_lists += "#PARAMETER LIST NAME = L" + std::to_string(i) + "\n#PARAMETER LIST SIZE = 1\nW = " + std::to_string(i) + "\n";
    struct {
        const char *what;
        std::string size_file, list_file, message;
        int lists, words;
    } cases[] = {
        {"more words than announced", "1\n",
         "#PARAMETER LIST NAME = A\n#PARAMETER LIST SIZE = 3\nX = 1\nY = 2\nZ = 3\n#END_OF_PARAMETER_LIST\n",
         "line 4: there are more words than the 1 announced", 1, 3},
        {"more than 64 lists", "65\n", sixty_five_lists, "line 193: there are more than 64 lists", 64, 64},
        {"over-long word", "1\n", "#PARAMETER LIST NAME = A\n#PARAMETER LIST SIZE = 1\n" + long_word + " = 4\n",
         "line 3: the word", 1, 1},
        {"over-long list name", "1\n", "#PARAMETER LIST NAME = " + long_name + "\n#PARAMETER LIST SIZE = 1\nX = 4\n",
         "line 1: the list name", 1, 1},
        {"word without a value", "2\n", "#PARAMETER LIST NAME = A\n#PARAMETER LIST SIZE = 2\nLONELY\nX = 5\n",
         "line 3: the word 'LONELY' of list 'A' has no value", 1, 2},
        {"value that is no number", "1\n", "#PARAMETER LIST NAME = A\n#PARAMETER LIST SIZE = 1\nX = FIVE\n",
         "line 3: the value 'FIVE'", 1, 1},
        {"negative size", "0\n", "#PARAMETER LIST NAME = A\n#PARAMETER LIST SIZE = -5\nX = 1\n",
         "line 2: the size '-5' of list 'A' is not a word count", 1, 0},
        {"size beyond the block", "2\n",
         "#PARAMETER LIST NAME = A\n#PARAMETER LIST SIZE = 9\nX = 1\n#PARAMETER LIST NAME = B\n"
         "#PARAMETER LIST SIZE = 1\nY = 2\n",
         "line 4: list 'A' announces 9 words but a new block starts after 1", 2, 2},
        {"absurd size at the end of the file", "1\n",
         "#PARAMETER LIST NAME = A\n#PARAMETER LIST SIZE = 2000000000\nX = 1\n",
         "ends at line 3, after 1 of the 2000000000 words of list 'A'", 1, 1},
        {"size file without a number", "lots\n", list_file_text(sample_lists), "line 1: 'LOTS' is not a word count", 4,
         7},
        {"negative size file", "-3\n", list_file_text(sample_lists), "line 1: '-3' is not a word count", 4, 7},
        {"absurd size file", "99999999999\n", list_file_text(sample_lists), "is not a word count", 4, 7},
        {"over-long line", "1\n",
         "#PARAMETER LIST NAME = A\n#PARAMETER LIST SIZE = 1\nX = 1" + std::string(200, ' ') + "#PARAMETER LIST NAME = B\n",
         "line 3 is longer than 127 characters", 1, 1},
    };
    for (const auto &c : cases) {
        folder.write("gpl_list_size.txt", c.size_file);
        folder.write("global_parameter_list.txt", c.list_file);
        std::string said = load();
        EXPECT_NE(said.find(c.message), std::string::npos) << c.what << ":\n" << said;
        // Every message must name the file it is about.
        bool names_the_file = said.find("global_parameter_list.txt") != std::string::npos ||
                              said.find("gpl_list_size.txt") != std::string::npos;
        EXPECT_TRUE(names_the_file) << c.what;
        EXPECT_EQ(GPL_how_many_lists(), c.lists) << c.what;
        EXPECT_EQ(total_word_list_size, c.words) << c.what;
        expect_consistent_tables();
    }
    // What could be kept is kept.
    folder.write("global_parameter_list.txt", "#PARAMETER LIST NAME = A\n#PARAMETER LIST SIZE = 2\n" + long_word +
                                                  " = 4\nLONELY\n");
    load();
    // The over-long word is kept, cut to 63 characters.
    EXPECT_EQ(GPL_find_word_value("A", std::string(63, 'W').c_str()), 4);
    // The word without a value is kept with the value 0.
    EXPECT_EQ(GPL_find_word_value("A", "LONELY"), 0);
}

TEST_F(gpl, FuzzedFilesNeverBreakTheTables)
{
    // The base text carries an end marker after the sample lists and another after MORE, so MORE
    // loads only when an edit removes the first marker.
    const std::string base = list_file_text(sample_lists) + list_file_text({{"MORE", ".WAV", {{"BANG", 3}}}});
    const std::vector<std::string> snippets = {
        "#PARAMETER LIST NAME = ", "#PARAMETER LIST SIZE = ", "#PARAMETER LIST EXTENSION = ", "#END_OF_PARAMETER_LIST",
        "\n", "\r", " = ", "=", "-1", "2147483647", "99999999999999", "-2147483648", std::string(300, 'Q'), std::string(1, '\0'),
        "#PARAMETER LIST SIZE = 1000000\n", "#PARAMETER LIST SIZE = -9\n"};
    // The fixed seed makes every round repeat identically from run to run.
    std::mt19937 random(12345);
    // pick returns a value from 0 to n - 1, and 0 when n is 0, which avoids taking a modulo by
    // zero.
    auto pick = [&](size_t n) { return n == 0 ? 0 : (size_t)(random() % n); };
    for (int round = 0; round < 400; round++) {
        std::string text = base;
        int edits = 1 + (int)pick(6);
        for (int e = 0; e < edits; e++) {
            size_t at = pick(text.size() + 1);
            // There are five kinds of edit: overwrite one byte with a random one, erase up to 39
            // characters, insert a snippet, copy up to 119 characters from elsewhere in the text,
            // or truncate at the chosen point.
            switch (pick(5)) {
            case 0: if (!text.empty()) text[pick(text.size())] = (char)random(); break;
            case 1: text.erase(at, pick(40)); break;
            case 2: text.insert(at, snippets[pick(snippets.size())]); break;
            case 3: text.insert(at, text.substr(pick(text.size()), pick(120))); break;
            default: text.resize(at); break;
            }
        }
        // Many rounds repeat whole blocks so that the list limit is crossed.
        if (round % 25 == 0) {
            std::string repeated;
            // This repeats the text before the first end marker 70 times, or the whole text when
            // no marker is left; with intact blocks, that is far more than 64 lists.
            for (int i = 0; i < 70; i++) repeated += text.substr(0, text.find("#END_OF_PARAMETER_LIST"));
            text = repeated + text;
        }
        // The size file cycles through zero, small, negative, non-numeric and large counts, and an
        // empty file.
        const char *sizes[] = {"0\n", "3\n", "-1\n", "x\n", "1048577\n", ""};
        folder.write("gpl_list_size.txt", sizes[round % 6]);
        folder.write("global_parameter_list.txt", text);
        load();
        SCOPED_TRACE("round " + std::to_string(round));
        expect_consistent_tables();
        // The test stops at the first broken layout, since later lookups could read outside the
        // tables.
        if (HasFatalFailure()) return;

        // Every lookup stays in bounds whatever was loaded.
        for (int i = -1; i <= GPL_how_many_lists(); i++) {
            std::string name = GPL_what_is_list_name(i);
            int first = 0, end = 0;
            GPL_list_extents(name.c_str(), &first, &end);
            // Positions -1 and the list size test both edges of each list.
            for (int n = -1; n <= GPL_list_size(name.c_str()); n++) {
                std::string word = GPL_get_entry_name(name.c_str(), n);
                GPL_find_word_value(name.c_str(), word.c_str());
                GPL_does_parameter_exist(name.c_str(), word.c_str());
                int g = GPL_find_word_index(name.c_str(), word.c_str());
                GPL_what_is_word_name(g);
                GPL_get_value_by_index(g);
            }
            GPL_draw_list(name.c_str(), 0, 0, 64, 64, -1, 5, 5, true, 8, 255, 255, 255);
        }
        if (GPL_how_many_lists() > 0) {
            // Adds to a randomly chosen loaded list and renames the new word; its value must
            // survive the rename.
            std::string name = GPL_what_is_list_name((int)pick((size_t)GPL_how_many_lists()));
            GPL_add_to_global_parameter_list(name.c_str(), "NEW", 1);
            GPL_rename_entry(name.c_str(), "NEW", "RENAMED");
            EXPECT_EQ(GPL_find_word_value(name.c_str(), "RENAMED"), 1);
            expect_consistent_tables();
        }
    }
}
