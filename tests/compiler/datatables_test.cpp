// Datatables from their source files through "datatable.dat" to the
// run-time queries.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "compiler/compiler_test_support.h"
#include "compiler/datatables.h"
#include "compiler/global_param_list.h"
#include "compiler/parser.h"
#include "storage/project_files.h"

namespace {
// KINDS uses the bit values 1, 2 and 4, so a word list such as FLYER|BOSS combines to 6. The
// insertion goes before #COMMAND_SYNTAX_PARAMETER_LIST so the new lists are defined ahead of the
// syntax.
std::string language_with_datatables()
{
    std::string language = TEST_LANGUAGE;
    language.insert(language.find("#COMMAND_SYNTAX_PARAMETER_LIST"),
                    "#NUMBERED KINDS 0\n1 WALKER\n2 FLYER\n4 BOSS\n#END\n"
                    "#LIST_DIR DATATABLES 30 .TXT\n#LIST_INDEX_LIST DATATABLE_LABELS 31 DATATABLES\n"
                    "#INTERPRET_DATATABLES DATATABLES\n");
    return language;
}

// The values come out row by row. For a table index the loader rejects, both counts are -1, so the
// loops do not run and the result is empty.
std::vector<int32_t> table_values(int table)
{
    std::vector<int32_t> values;
    for (int row = 0; row < ARRAY_get_datatable_line_count(table); row++) {
        for (int column = 0; column < ARRAY_get_datatable_line_length(table); column++) {
            values.push_back(ARRAY_read_datatable_value(table, row, column));
        }
    }
    return values;
}

// Unswapped, byte i holds bits 8i to 8i+7, so least significant first: 1 becomes 01 00 00 00. With
// swap the order reverses to 00 00 00 01.
std::string as_bytes(const std::vector<uint32_t> &words, bool swap)
{
    std::string bytes;
    for (uint32_t word : words) {
        for (int i = 0; i < 4; i++) bytes += (char)(uint8_t)(word >> (8 * (swap ? 3 - i : i)));
    }
    return bytes;
}

// SetUp sets the global project name, so ARRAY_load_datatables reads kestran/datatable.dat. It
// also drops any tables left by an earlier test, so each test starts with none.
struct datatables : ::testing::Test {
    scratch_folder folder;
    void SetUp() override
    {
        strcpy(project, "kestran");
        ARRAY_destroy_datatables();
    }
    void TearDown() override { ARRAY_destroy_datatables(); }

    // Compiles the given datatable sources and loads the result.
    void compile_and_load(const std::vector<std::pair<std::string, std::string>> &sources)
    {
        for (const auto &source : sources) folder.write("kestran/datatables/" + source.first + ".txt", source.second);
        // The one-line startup script gives the compile a script to read. If the compile fails,
        // its messages are printed.
        ASSERT_TRUE(compile_project(folder, language_with_datatables(), {{"startup", "END_FRAME\n"}}))
            << compiler_messages();
        ARRAY_load_datatables();
    }

    // Loads a hand-made "datatable.dat"; returns what was said.
    std::string load_file(const std::string &bytes)
    {
        // Writing the file directly skips the compiler. stderr is captured so the tests can check
        // what the loader reported.
        folder.write("kestran/datatable.dat", bytes);
        testing::internal::CaptureStderr();
        ARRAY_load_datatables();
        return testing::internal::GetCapturedStderr();
    }
};
} // namespace

TEST_F(datatables, BlankPaddingFollowsTheLatestBlankValue)
{
    compile_and_load({{"waves", "// speeds of each wave\n"
                                "#SIZE 4\n"
                                "#DATA 1, 2\n"
                                "#BLANK 7\n"
                                "#DATA 3\n"
                                "#BLANK -KINDS:FLYER|BOSS\n"
                                "#DATA KINDS:WALKER, -KINDS:BOSS\n"
                                "#DATA 1 2 3 4 5 6\n"}});
    ASSERT_EQ(number_of_datatables, 1);
    // Trace: #DATA 1, 2 is padded with the default -1 to 1, 2, -1, -1. After #BLANK 7, 3 becomes
    // 3, 7, 7, 7. The new blank is -(2|4) = -6, so the third row is 1, -4, -6, -6. Six values are
    // cut to the first four.
    EXPECT_EQ(table_values(0), (std::vector<int32_t>{1, 2, -1, -1, 3, 7, 7, 7, 1, -4, -6, -6, 1, 2, 3, 4}));
}

TEST_F(datatables, LabelsGiveTheirRowAndTheRowsToTheNextLabel)
{
    std::string text = "#SIZE 1\n.START\n";
    for (int row = 0; row < 12; row++) {
        if (row == 4) text += ".MIDDLE\n";
        if (row == 9) text += ".END\n";
        text += "#DATA " + std::to_string(row * 10) + "\n";
    }
    compile_and_load({{"route", text}});
    ASSERT_EQ(number_of_datatables, 1);
    EXPECT_EQ(ARRAY_get_datatable_line_count(0), 12);
    EXPECT_EQ(ARRAY_get_datatable_line_length(0), 1);
    // START, MIDDLE and END land on rows 0, 4 and 9. The rows to the next label are 4-0 = 4 and
    // 9-4 = 5. The last label has no next one, so it gives -1.
    const int rows[] = {0, 4, 9}, to_next[] = {4, 5, -1};
    for (int label = 0; label < 3; label++) {
        EXPECT_EQ(ARRAY_get_datatable_line_from_label(0, label), rows[label]);
        EXPECT_EQ(ARRAY_get_datatable_line_count_from_label_to_next(0, label), to_next[label]);
    }
    // Row 9 holds 9 * 10 = 90.
    EXPECT_EQ(ARRAY_read_datatable_value(0, ARRAY_get_datatable_line_from_label(0, 2), 0), 90);
}

TEST_F(datatables, QueriesOutsideTheTablesAnswerMinusOne)
{
    compile_and_load({{"a", "#SIZE 2\n.ONLY\n#DATA 5, 6\n"}, {"b", "#SIZE 3\n#DATA 1\n#DATA 2\n"}});
    ASSERT_EQ(number_of_datatables, 2);
    // Each of table b's rows has one value, so the other two columns are padded with -1.
    EXPECT_EQ(table_values(1), (std::vector<int32_t>{1, -1, -1, 2, -1, -1}));
    struct probe {
        int table, row, column;
    };
    // Each probe puts exactly one coordinate just outside the table (or at INT32_MIN) while the
    // others stay valid.
    for (probe p : {probe{-1, 0, 0}, probe{2, 0, 0}, probe{0, -1, 0}, probe{0, 1, 0}, probe{0, 0, -1},
                    probe{0, 0, 2}, probe{INT32_MIN, 0, 0}}) {
        EXPECT_EQ(ARRAY_read_datatable_value(p.table, p.row, p.column), -1) << p.table << " " << p.row << " " << p.column;
    }
    for (int table : {-1, 2}) {
        EXPECT_EQ(ARRAY_get_datatable_line_count(table), -1);
        EXPECT_EQ(ARRAY_get_datatable_line_length(table), -1);
        EXPECT_EQ(ARRAY_get_datatable_line_from_label(table, 0), -1);
    }
    EXPECT_EQ(ARRAY_get_datatable_line_from_label(0, 0), 0);
    for (int label : {-1, 1}) EXPECT_EQ(ARRAY_get_datatable_line_from_label(0, label), -1);
    // Table a has one label, so label 0 has no next label, and the count is -1 there as well.
    for (int label : {-1, 0, 1}) EXPECT_EQ(ARRAY_get_datatable_line_count_from_label_to_next(0, label), -1);
}

TEST_F(datatables, AByteSwappedFileLoadsTheSameTables)
{
    // Two tables: 2 x 2 with labels at rows 0 and 1, and 1 x 3 without labels.
    std::vector<uint32_t> words = {2, 2, 2, 2, 0, 1, 10, 20, (uint32_t)-30, 40, 3, 1, 0, 7, 8, 9};
    // The count is taken before the insert, so it counts only the 16 words after it. The rest
    // reads: 2 tables; a 2-wide, 2-row table with 2 labels at rows 0 and 1 and values 10, 20, -30,
    // 40; then a 3-wide, 1-row table with 0 labels and values 7, 8, 9.
    words.insert(words.begin(), (uint32_t)words.size());
    for (bool swap : {false, true}) {
        EXPECT_EQ(load_file(as_bytes(words, swap)), "");
        ASSERT_EQ(number_of_datatables, 2) << swap;
        EXPECT_EQ(table_values(0), (std::vector<int32_t>{10, 20, -30, 40}));
        EXPECT_EQ(table_values(1), (std::vector<int32_t>{7, 8, 9}));
        EXPECT_EQ(ARRAY_get_datatable_line_count_from_label_to_next(0, 0), 1);
        // Small files too, whose count would look plausible in either order.
        EXPECT_EQ(load_file(as_bytes({5, 1, 1, 1, 0, 4}, swap)), "");
        EXPECT_EQ(table_values(0), std::vector<int32_t>{4});
        EXPECT_EQ(load_file(as_bytes({1, 0}, swap)), "");
        EXPECT_EQ(number_of_datatables, 0);
    }
}

TEST_F(datatables, DamagedFilesLoadNoTables)
{
    struct damaged {
        const char *what;
        std::string bytes;
    };
    const damaged cases[] = {
        {"empty", ""},
        {"cut inside an integer", as_bytes({4, 1, 1, 1, 0}, false).substr(0, 19)},
        {"count in neither byte order", as_bytes({0, 0}, false)},
        {"count beyond the file", as_bytes({5, 1, 1, 1, 0}, false)},
        {"count short of the file", as_bytes({3, 1, 1, 1, 0}, false)},
        {"too many tables", as_bytes({4, 2, 1, 1, 0}, false)},
        {"negative table count", as_bytes({1, (uint32_t)-1}, false)},
        {"negative line size", as_bytes({4, 1, (uint32_t)-1, 1, 0}, false)},
        {"values beyond the file", as_bytes({6, 1, 65536, 65536, 0, 1, 2}, false)},
        {"label count beyond the file", as_bytes({5, 1, 1, 1, 0x7fffffff, 9}, false)},
        {"label after the rows' end", as_bytes({6, 1, 1, 1, 1, 2, 9}, false)},
        {"negative label row", as_bytes({6, 1, 1, 1, 1, (uint32_t)-1, 9}, false)},
    };
    for (const damaged &c : cases) {
        // A good one-table file is loaded before each damaged one, which shows that a damaged file
        // clears tables already loaded rather than keeping them.
        load_file(as_bytes({5, 1, 1, 1, 0, 4}, false));
        ASSERT_EQ(number_of_datatables, 1);
        std::string said = load_file(c.bytes);
        EXPECT_EQ(number_of_datatables, 0) << c.what;
        EXPECT_NE(said.find("'datatable.dat' is damaged"), std::string::npos) << c.what << ": " << said;
    }
    // A label right after the last row marks no rows and is fine.
    EXPECT_EQ(load_file(as_bytes({6, 1, 1, 1, 1, 1, 9}, false)), "");
    EXPECT_EQ(ARRAY_get_datatable_line_from_label(0, 0), 1);
}

TEST_F(datatables, AMissingFileLeavesNoTablesQuietly)
{
    load_file(as_bytes({5, 1, 1, 1, 0, 4}, false));
    ASSERT_EQ(number_of_datatables, 1);
    folder.write("kestran/datatable.dat", "");
    // The file is written, then removed, so it is absent at the load. The load must say nothing,
    // clear the earlier table and answer -1.
    std::remove((folder.path() + "/kestran/datatable.dat").c_str());
    testing::internal::CaptureStderr();
    ARRAY_load_datatables();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(number_of_datatables, 0);
    EXPECT_EQ(ARRAY_read_datatable_value(0, 0, 0), -1);
}

TEST_F(datatables, AnUnrecognisedSingleListWordTakesTheBlankValue)
{
    // NOBODY is not a KINDS word, and X and Y are variables, not KINDS words, so the compile
    // reports them.
    folder.write("kestran/datatables/kinds.txt", "#SIZE 3\n#BLANK 9\n#DATA KINDS:NOBODY, -KINDS:NOBODY|BOSS, KINDS:X|Y\n");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(compile_project(folder, language_with_datatables(), {{"startup", "END_FRAME\n"}}));
    EXPECT_NE(compiler_messages().find("Unrecognised data list entry 'NOBODY'"), std::string::npos);
    // The compile failed, so no file was written; evaluate the entries directly.
    std::string entries[] = {"KINDS:NOBODY", "-KINDS:NOBODY|BOSS", "KINDS:X|Y", "-KINDS:FLYER|BOSS", "12", "-12"};
    // In a list, unknown words drop out: -KINDS:NOBODY|BOSS keeps only BOSS, giving -4. When every
    // word is unknown the entry takes the blank value 9. Plain numbers pass through with their
    // sign.
    const int32_t expected[] = {9, -4, 9, -6, 12, -12};
    for (size_t i = 0; i < 6; i++) {
        EXPECT_EQ(PARSER_evaluate_data_argument("#DATA", &entries[i], 9, ""), expected[i]) << entries[i];
    }
    // A null entry also gives the blank value.
    EXPECT_EQ(PARSER_evaluate_data_argument("#DATA", nullptr, 9, ""), 9);
    // This ends the capture, so the compile's messages stay out of the test output.
    testing::internal::GetCapturedStderr();
}

TEST(DatatablesRebuild, TheSampleLanguageWritesTablesWhoseLabelWordsIndexTheirRows)
{
    scratch_folder folder;
    // The headless run uses the sample game's own language, so the DATATABLES folder and the label
    // words come from that language rather than from TEST_LANGUAGE.
    copy_sample_game(folder.path());
    // Only this test's tables (and no script reading the game's own).
    std::filesystem::remove_all(folder.path() + "/kestran/datatables");
    std::filesystem::remove_all(folder.path() + "/kestran/scripts");
    folder.write("kestran/scripts/startup.txt", "LOOP_START\nEND_FRAME\n");
    folder.write("kestran/DATATABLES/attack.txt", "#SIZE 2\n.SWOOP\n#DATA 1, 2\n#DATA 3\n.HOVER\n#DATA 5, 6\n");
    folder.write("kestran/DATATABLES/bonus.txt", "#SIZE 1\n.FIRST_BONUS\n#DATA 100\n");
    run_result result = run_kestran({"-headless", "-rebuildscripts", "kestran"}, folder.path());
    ASSERT_EQ(result.exit_code, 0) << result.output;

    strcpy(project, "kestran");
    // The Global Parameter List must be loaded to turn the table and label names into the numbers
    // the queries take.
    GPL_load_global_parameter_list();
    ARRAY_load_datatables();
    ASSERT_EQ(number_of_datatables, 2);
    int attack = GPL_find_word_value("DATATABLES", "ATTACK");
    int hover = GPL_find_word_value("DATATABLE_LABELS", "HOVER");
    EXPECT_EQ(hover, 1);
    // HOVER is label 1 and starts row 2, because attack's rows are {1, 2}, {3, -1} and {5, 6}.
    // Column 1 of that row is 6.
    EXPECT_EQ(ARRAY_read_datatable_value(attack, ARRAY_get_datatable_line_from_label(attack, hover), 1), 6);
    // Row 1 had only the value 3, so column 1 is padding.
    EXPECT_EQ(ARRAY_read_datatable_value(attack, 1, 1), -1);
    // SWOOP at row 0 to HOVER at row 2 spans 2 rows.
    EXPECT_EQ(ARRAY_get_datatable_line_count_from_label_to_next(attack, 0), 2);
    int bonus = GPL_find_word_value("DATATABLES", "BONUS");
    EXPECT_EQ(ARRAY_read_datatable_value(bonus, ARRAY_get_datatable_line_from_label(bonus, 0), 0), 100);
    // There is no fixture here, so the tables and lists are freed by hand.
    ARRAY_destroy_datatables();
    GPL_destroy_lists();
}
