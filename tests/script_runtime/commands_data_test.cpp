// Rows of text entities, hiscores, text lines, arrays and datatables, run
// through the interpreter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/arrays.h"
#include "compiler/datatables.h"
#include "compiler/textfiles.h"
#include "script_runtime/commands.h"
#include "script_runtime/entities.h"
#include "script_runtime/interpreter.h"
#include "script_runtime/scripting.h"
#include "storage/hiscores.h"
#include "support/script_assembler.h"
#include "support/test_support.h"

namespace {
// run installs the test's lines as script 0 and a LETTER script after them, so LETTER is script 1.
constexpr int LETTER_SCRIPT = 1;

struct data_commands : ::testing::Test {
    scratch_folder folder;
    int self = -1;
    void SetUp() override
    {
        SCRIPTING_setup_everything();
        // As a project's template does: new entities link to nobody.
        for (int link : {ev::parent, ev::first_child, ev::last_child, ev::previous_sibling, ev::next_sibling}) {
            // children() walks next_sibling until it meets an invalid entity, so a fresh entity
            // must not link to a real slot.
            reset_entity[link] = -1;
        }
        self = SCRIPTING_take_free_slot();
        SCRIPTING_append_to_processing_list(self);
        entity[self][ev::alive] = ALIVE_RUNNING;
        entity[self][ev::x] = 100;
        entity[self][ev::y] = 50;
        texts({"HELLO", "A B", "", std::string("caf\xe9")});
        // Drops any hiscore tables left from before, so each test starts with none.
        HISCORES_destroy_hiscores();
    }
    void TearDown() override
    {
        TEXTFILE_destroy();
        HISCORES_destroy_hiscores();
        ARRAY_destroy_datatables();
        // Resets the entities, which are shared by every test in this file.
        SCRIPTING_setup_everything();
    }
    void texts(const std::vector<std::string> &lines)
    {
        tx.clear();
        for (const std::string &line : lines) tx.push_back({"", (int)line.size(), line});
        textfile_line_count = (int)tx.size();
    }
    std::string run(const std::string &lines)
    {
        install_scripts(lines + "END_FRAME\nSCRIPT LETTER\nEND_FRAME\n");
        entity[self][ev::resume_line] = 0;
        testing::internal::CaptureStderr();
        SCRIPTING_interpret_script(self, -1);
        return testing::internal::GetCapturedStderr();
    }
    int32_t var(int index) const { return entity[self][index]; }
    // A row of n letter entities linked by next_sibling; returns the first.
    std::vector<int> row(int n)
    {
        std::vector<int> letters;
        for (int i = 0; i < n; i++) {
            int e = SCRIPTING_take_free_slot();
            SCRIPTING_append_to_processing_list(e);
            entity[e][ev::alive] = ALIVE_RUNNING;
            // -99 marks a letter that no command wrote; row_text shows it as '?'.
            entity[e][ev::frame] = -99;
            if (!letters.empty()) entity[letters.back()][ev::next_sibling] = e;
            letters.push_back(e);
        }
        return letters;
    }
    std::string row_text(const std::vector<int> &letters)
    {
        std::string text;
        // A frame holds a character minus 32, so frame 40 reads as 'H' (72).
        for (int e : letters) text += entity[e][ev::frame] == -99 ? '?' : (char)(entity[e][ev::frame] + 32);
        return text;
    }
    std::vector<int> children()
    {
        std::vector<int> list;
        // The limit of 100 ends the walk even if the sibling links form a loop.
        for (int e = var(ev::first_child); SCRIPTING_valid_entity(e) && list.size() < 100;
             e = entity[e][ev::next_sibling]) {
            list.push_back(e);
        }
        return list;
    }
};
} // namespace

TEST_F(data_commands, WritingIntoARowStopsAtTheEndOfTheTextOrOfTheRow)
{
    // Table 3 gets one entry, ANN with 4200, for the hiscore cases below.
    HISCORES_create_hiscore_table(3, 0, 5, 8, 6);
    HISCORES_insert_score(3, "ANN", 4200);
    struct {
        const char *line;
        int letters;
        const char *expected;
    } cases[] = {
        {"WRITE_TEXT 1 $150 0", 8, "HELLO???"},
        {"WRITE_TEXT 1 $150 0 1 3", 5, "ELL??"},
        {"WRITE_TEXT 1 $150 1", 4, "A B?"},
        {"WRITE_TEXT 1 $150 99", 3, "???"},
        // A row shorter than the number gets as many digits as it has letters.
        {"WRITE_NUMBER 1 $150 12345 6 1", 3, "012"},
        {"WRITE_NUMBER 1 $150 -7 3 0", 4, " -7?"},
        {"WRITE_HISCORE_NAME 1 $150 3 0", 4, "ANN?"},
        {"WRITE_HISCORE_SCORE 1 $150 3 0 1", 7, "004200?"},
        {"WRITE_HISCORE_SCORE 1 $150 3 1 0", 6, "     0"},
        {"WRITE_HISCORE_ENTRY 1 $150 3 0 0 1 2", 12, "ANN    4200?"},
        {"WRITE_HISCORE_ENTRY 1 $150 3 0 1 0 1", 11, "004200 ANN?"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<int> letters = row(c.letters);
        // The line's $150 reads this value as the first letter of the row.
        entity[self][150] = letters[0];
        run(std::string(c.line) + "\n");
        EXPECT_EQ(row_text(letters), c.expected);
    }
}

TEST_F(data_commands, MissingHiscoreTextsAreReportedAndWriteNothing)
{
    std::vector<int> letters = row(3);
    entity[self][150] = letters[0];
    for (const char *line : {"WRITE_HISCORE_NAME 1 $150 9 0\n", "WRITE_HISCORE_SCORE 1 $150 9 0 1\n",
                             "WRITE_HISCORE_ENTRY 1 $150 9 0 0 1 2\n"}) {
        SCOPED_TRACE(line);
        std::string messages = run(line);
        // Table 9 was never created, so each of the three commands reports the same message and
        // every letter stays '?'.
        EXPECT_NE(messages.find("No returned name due to inaccurate hiscore table information"), std::string::npos);
        EXPECT_EQ(row_text(letters), "???");
    }
}

TEST_F(data_commands, ArrayTextGoesIntoRowsAndSpawnedRows)
{
    // ADD_TEXT_TO_ARRAY copies HELLO into array 4 and leaves 5 in $150; the number line writes 42
    // from position $150, leaving 7.
    run("CREATE_ARRAY 4 8\n"
        "ADD_TEXT_TO_ARRAY $150 0 0 $8 4 0 0 0\n"
        "ADD_NUMBER_TEXT_TO_ARRAY $151 0 0 $8 4 42 $150 0\n");
    EXPECT_EQ(var(150), 5);
    EXPECT_EQ(var(151), 7);
    EXPECT_EQ(ARRAY_get_array_as_text(self, 4, -1), "HELLO42");
    std::vector<int> letters = row(9);
    entity[self][152] = letters[0];
    run("WRITE_ARRAY_TEXT 1 $152 4 $8\n");
    // Seven characters fill seven of the nine letters.
    EXPECT_EQ(row_text(letters), "HELLO42??");

    // SPAWN_ARRAY_TEXT keep tag script array placement align x y dx dy.
    run("SPAWN_ARRAY_TEXT 1 9 1 4 3 0 0 0 8 0\n");
    std::vector<int> spawned = children();
    ASSERT_EQ(spawned.size(), 7u);
    EXPECT_EQ(entity[spawned[0]][ev::frame], 'H' - 32);
    EXPECT_EQ(entity[spawned[6]][ev::frame], '2' - 32);
    // Each spawned letter steps dx 8 from the self's x of 100, so letter 6 is at 148.
    EXPECT_EQ(entity[spawned[6]][ev::x], 100 + 6 * 8);
    // The tag 9 is kept in the second spawn parameter.
    EXPECT_EQ(entity[spawned[0]][ev::spawn_parameters + 1], 9);
}

TEST_F(data_commands, SpawnTextTakesStartCountAndFontByTheLengthOfTheLine)
{
    // SPAWN_TEXT keep tag script text placement align x y dx dy [start count] [font].
    struct {
        const char *tail;
        std::vector<int> frames;
    } cases[] = {
        {"", {'H' - 32, 'E' - 32, 'L' - 32, 'L' - 32, 'O' - 32}},
        {" -1", {'H' - 32, 'E' - 32, 'L' - 32, 'L' - 32, 'O' - 32}},
        {" 1 2", {'E' - 32, 'L' - 32}},
        {" 3 -1 -1", {'L' - 32, 'O' - 32}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tail);
        // Clearing the child links makes children() see only the letters spawned by this case.
        entity[self][ev::first_child] = entity[self][ev::last_child] = -1;
        run(std::string("SPAWN_TEXT 0 0 1 0 3 0 4 0 8 0") + c.tail + "\n");
        std::vector<int> spawned = children();
        std::vector<int> frames;
        for (int e : spawned) frames.push_back(entity[e][ev::frame]);
        EXPECT_EQ(frames, c.frames);
        ASSERT_FALSE(spawned.empty());
        // x 4 from the self at 100.
        EXPECT_EQ(entity[spawned[0]][ev::x], 104);
        EXPECT_EQ(entity[spawned[0]][ev::script], LETTER_SCRIPT);
    }
}

TEST_F(data_commands, HiscoresCreatedFilledSavedAndLoadedByScript)
{
    texts({"table.txt", "ZED", "sub/table.txt"});
    run("CREATE_HISCORES 5 3 8 6 0\n"
        "INSERT_SCORE_FROM_TEXT $150 0 0 5 900 1\n"
        "CREATE_ARRAY 2 8\n"
        "ADD_TEXT_TO_ARRAY $151 0 0 $8 2 1 0 0\n"
        "INSERT_SCORE_FROM_ARRAY $152 0 0 5 1000 2 2\n"
        "GET_SCORE $153 0 0 5 0\n"
        "GET_SCORE $154 0 0 5 -1\n"
        "SAVE_HISCORES 5 0\n");
    EXPECT_EQ(var(150), 0);
    EXPECT_EQ(var(152), 0);
    EXPECT_EQ(var(153), 1000);
    EXPECT_EQ(var(154), 0);
    EXPECT_STREQ(HISCORE_get_hiscore_name(5, 0), "ZE");
    EXPECT_STREQ(HISCORE_get_hiscore_name(5, 1), "ZED");
    ASSERT_TRUE(folder.exists("table.txt"));
    HISCORES_destroy_hiscores();
    // Loading returns 1 and brings back the saved table, whose place 1 holds ZED's 900.
    run("LOAD_HISCORES $155 0 0 0\n"
        "GET_SCORE $156 0 0 5 1\n");
    EXPECT_EQ(var(155), 1);
    EXPECT_EQ(var(156), 900);
    // A table file may not be named into a folder.
    std::string messages = run("SAVE_HISCORES 5 2\n"
                               "LOAD_HISCORES $157 0 0 2\n");
    EXPECT_FALSE(folder.exists("sub"));
    EXPECT_EQ(var(157), 0);
    EXPECT_NE(messages.find("save folder"), std::string::npos) << messages;
}

TEST_F(data_commands, TextLengthAndCharacters)
{
    entity[self][153] = 77;
    entity[self][154] = 78;
    run("TEXT_LENGTH $150 0 0 0\n"
        "TEXT_LENGTH $151 0 0 2\n"
        "TEXT_LENGTH $152 0 0 9\n"
        "TEXT_CHARACTER $153 0 0 0 4\n"
        "TEXT_CHARACTER $154 0 0 0 5\n"
        "TEXT_CHARACTER $155 0 0 3 3\n");
    EXPECT_EQ(var(150), 4);
    EXPECT_EQ(var(151), -1);
    EXPECT_EQ(var(152), -1);
    EXPECT_EQ(var(153), 'O');
    EXPECT_EQ(var(154), 78); // past the end: unchanged
    // The byte above 127 is returned sign-extended, as a signed char.
    EXPECT_EQ(var(155), (int)(signed char)'\xe9');
    entity[self][156] = 79;
    run("TEXT_CHARACTER $156 0 0 0 -1\n"
        "TEXT_CHARACTER $156 0 0 -5 0\n");
    // Neither a negative index nor a negative line changes the variable.
    EXPECT_EQ(var(156), 79);
}

TEST_F(data_commands, ArraysWithMissingSizesAndIndices)
{
    run("CREATE_ARRAY 1 4\n"
        "CREATE_ARRAY 2 4 3 2\n"
        "WRITE_ARRAY 11 $8 1 3\n"
        "WRITE_ARRAY 22 $8 2 3 2 1\n"
        "READ_ARRAY $150 0 0 $8 1 3\n"
        "READ_ARRAY $151 0 0 $8 2 3 2 1\n"
        "READ_ARRAY $152 0 0 $8 2 3 2\n"
        "RESET_ARRAY $8 1\n"
        "READ_ARRAY $153 0 0 $8 1 3\n"
        "RESET_ARRAY $8 2 -4\n"
        "READ_ARRAY $154 0 0 $8 2 0 0 0\n"
        "RESIZE_ARRAY $8 1 6\n"
        "WRITE_ARRAY 66 $8 1 5\n"
        "READ_ARRAY $155 0 0 $8 1 5\n");
    const std::vector<entity_array> &arrays = ARRAY_get_entity_arrays(self);
    ASSERT_EQ(arrays.size(), 2u);
    // Sizes left out of CREATE_ARRAY become 1.
    EXPECT_EQ(arrays[0].size_y, 1);
    EXPECT_EQ(arrays[0].size_z, 1);
    EXPECT_EQ(var(150), 11);
    EXPECT_EQ(var(151), 22);
    // A missing third index reads element (3, 2, 0), which was never written.
    EXPECT_EQ(var(152), 0);
    EXPECT_EQ(var(153), 0);
    // RESET_ARRAY with a value fills the array with it; without one, the array goes back to 0.
    EXPECT_EQ(var(154), -4);
    EXPECT_EQ(var(155), 66);
    // Resizing to 6 makes index 5 writable.
    EXPECT_EQ(arrays[0].size_x, 6);
}

TEST_F(data_commands, ANegativeArrayIndexIsShownOnceAndStillRead)
{
    // Forgets the reports from earlier tests, so this run shows its own message.
    ARRAY_forget_reported_problems();
    SCRIPTING_forget_reported_negative_reads();
    std::string messages = run("CREATE_ARRAY 1 4\n"
                               "READ_ARRAY $150 0 0 $8 1 -1\n"
                               "READ_ARRAY $150 0 0 $8 1 -1\n"
                               "READ_ARRAY $150 0 0 $8 1 0 -2\n");
    size_t first = messages.find("Attempting to read array element < 0");
    ASSERT_NE(first, std::string::npos) << messages;
    // Three negative reads, yet the message appears only once in all the output.
    EXPECT_EQ(messages.find("Attempting to read array element < 0", first + 1), std::string::npos) << messages;
    EXPECT_EQ(var(150), -1); // read outside the array
}

TEST_F(data_commands, DatatableQueries)
{
    ARRAY_destroy_datatables();
    datatable t;
    // Four lines of two values: line n holds values 2n+1 and 2n+2, with labels starting at rows 0
    // and 3.
    t.line_size = 2;
    t.line_count = 4;
    t.label_count = 2;
    t.label_rows = {0, 3};
    t.values = {1, 2, 3, 4, 5, 6, 7, 8};
    datatable_data.push_back(t);
    number_of_datatables = 1;
    run("READ_DATATABLE $150 0 0 0 2 1\n"
        "READ_DATATABLE $151 0 0 0 4 0\n"
        "DATATABLE_LINES $152 0 0 0\n"
        "DATATABLE_LINE_LENGTH $153 0 0 0\n"
        "DATATABLE_LINE_OF_LABEL $154 0 0 0 1\n"
        "DATATABLE_LINES_OF_LABEL $155 0 0 0 0\n"
        "DATATABLE_LINES_OF_LABEL $156 0 0 0 1\n"
        "DATATABLE_LINES $157 0 0 3\n"
        "DATATABLE_LINES_OF_LABEL $159 0 0 0 2147483647\n"
        "ARRAY_FROM_DATATABLE 9 0\n"
        "READ_ARRAY $158 0 0 $8 9 3 1\n");
    EXPECT_EQ(var(150), 6);
    EXPECT_EQ(var(151), -1);
    EXPECT_EQ(var(152), 4);
    EXPECT_EQ(var(153), 2);
    EXPECT_EQ(var(154), 3);
    // Label 0 starts at row 0 and the next label at row 3, so it has 3 lines; the missing table 3
    // and the label 2147483647 both give -1.
    EXPECT_EQ(var(155), 3);
    EXPECT_EQ(var(156), -1);
    EXPECT_EQ(var(157), -1);
    EXPECT_EQ(var(158), 8);
    EXPECT_EQ(var(159), -1);
}
