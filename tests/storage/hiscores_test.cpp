/*
 * Tests the high-score tables kept in the global hs array and number_of_hiscore_tables: creating
 * tables by unique id, inserting scores, text getters, saving and loading files, naming files
 * through a text line source, and the upload code list. The create calls take id, type, entry
 * count, name size and score size, as the saved header in the save test shows. Both the tables and
 * the line source are global, so the fixture clears them after every test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/hiscores.h"
#include "storage/string_stuff.h"
#include "support/test_support.h"

namespace {
struct hiscores : ::testing::Test {
    scratch_folder folder;
    void TearDown() override
    {
        // The tables and the installed line source outlive a test, so both are reset to keep tests
        // independent.
        HISCORES_destroy_hiscores();
        HISCORES_set_text_line_source(nullptr);
    }
    std::vector<int> scores(int id)
    {
        std::vector<int> list;
        // Tables are found by unique id through their index in hs, not by position.
        const hiscore_table &table = hs[(size_t)HISCORES_get_index_from_unique_id(id)];
        for (const hiscore_entry &entry : table.entries) list.push_back(entry.score);
        return list;
    }
    void fill(int id, std::vector<std::pair<std::string, int>> entries)
    {
        // Entries are inserted in the order given, each through the normal insert path.
        for (const auto &[name, score] : entries) HISCORES_insert_score(id, name.c_str(), score);
    }
};

std::string replace_once(std::string text, const std::string &from, const std::string &to)
{
    size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}
} // namespace

TEST_F(hiscores, ATieGoesAboveTheEqualScoreAndTheLastDropsOut)
{
    ASSERT_EQ(HISCORES_create_hiscore_table(7, 0, 3, 8, 6), 0);
    fill(7, {{"ANN", 1000}, {"BOB", 500}, {"CAT", 100}});
    // The returned 1 is the new entry's position. A tie goes above the existing 500, and CAT at
    // the bottom is pushed out of the three-entry table.
    EXPECT_EQ(HISCORES_insert_score(7, "NEW", 500), 1);
    EXPECT_EQ(scores(7), (std::vector<int>{1000, 500, 500}));
    EXPECT_STREQ(HISCORE_get_hiscore_name(7, 1), "NEW");
    EXPECT_STREQ(HISCORE_get_hiscore_name(7, 2), "BOB");
    // Lower than every entry of a full table: one past the end, nothing changes.
    EXPECT_EQ(HISCORES_insert_score(7, "LOW", 5), 3);
    EXPECT_EQ(scores(7), (std::vector<int>{1000, 500, 500}));
    EXPECT_EQ(HISCORE_get_score(7, -1), 500);
    EXPECT_EQ(HISCORE_get_score(7, 0), 1000);
}

TEST_F(hiscores, NamesAreCutToTheNameSize)
{
    HISCORES_create_hiscore_table(1, 0, 2, 3, 0);
    // Name size 3 keeps "ABC" of "ABCDEF".
    HISCORES_insert_score(1, "ABCDEF", 10);
    EXPECT_STREQ(HISCORE_get_hiscore_name(1, 0), "ABC");
}

TEST_F(hiscores, ScoreTextsArePaddedToTheScoreSize)
{
    HISCORES_create_hiscore_table(2, 0, 2, 8, 6);
    fill(2, {{"ZED", 42}, {"LONG", 12345678}});
    // Score size 6 pads 42 to six characters: with the flag true it uses zeros, with false it uses
    // spaces.
    EXPECT_EQ(HISCORE_get_hiscore_score(2, 1, true), "000042");
    EXPECT_EQ(HISCORE_get_hiscore_score(2, 1, false), "    42");
    // A score longer than the score size is kept whole, not cut.
    EXPECT_EQ(HISCORE_get_hiscore_score(2, 0, true), "12345678");
    // With both flags true the name comes first and the score is zero-padded. With both false the
    // score comes first, space-padded. The last argument is the number of spaces between them.
    EXPECT_EQ(HISCORE_get_hiscore_name_and_score(2, 1, true, true, 2), "ZED  000042");
    EXPECT_EQ(HISCORE_get_hiscore_name_and_score(2, 1, false, false, 1), "    42 ZED");
    // A silly gap cannot make a huge text.
    EXPECT_EQ(HISCORE_get_hiscore_name_and_score(2, 1, true, true, 2000000000).size(), 3u + HISCORE_MAX_GAP + 6u);
}

TEST_F(hiscores, UnknownTablesAndPositionsGiveNoText)
{
    HISCORES_create_hiscore_table(3, 0, 2, 8, 0);
    // Positions outside 0..entries-1 and unknown ids give null names, empty score text, -1 from
    // insert and 0 from get_score.
    EXPECT_EQ(HISCORE_get_hiscore_name(3, 2), nullptr);
    EXPECT_EQ(HISCORE_get_hiscore_name(3, -1), nullptr);
    EXPECT_EQ(HISCORE_get_hiscore_name(99, 0), nullptr);
    EXPECT_EQ(HISCORE_get_hiscore_score(3, 5, true), "");
    EXPECT_EQ(HISCORES_insert_score(99, "X", 1), -1);
    EXPECT_EQ(HISCORE_get_score(99, 0), 0);
}

TEST_F(hiscores, CreatingAnIdAgainReplacesThatTable)
{
    HISCORES_create_hiscore_table(4, 0, 3, 8, 0);
    fill(4, {{"OLD", 900}});
    // Creating an existing id reuses its slot, returning index 0. The old entries go and the new
    // size of five starts all zero, without adding a second table.
    EXPECT_EQ(HISCORES_create_hiscore_table(4, 1, 5, 8, 0), 0);
    EXPECT_EQ(number_of_hiscore_tables, 1);
    EXPECT_EQ(scores(4), (std::vector<int>(5, 0)));
    // Zero entries, an enormous entry count and an enormous name size are all refused with -1, and
    // no table is added.
    EXPECT_EQ(HISCORES_create_hiscore_table(5, 0, 0, 8, 0), -1); // no entries
    EXPECT_EQ(HISCORES_create_hiscore_table(5, 0, 2000000000, 8, 0), -1);
    EXPECT_EQ(HISCORES_create_hiscore_table(5, 0, 10, 100000, 0), -1);
    EXPECT_EQ(number_of_hiscore_tables, 1);
}

TEST_F(hiscores, SaveThenLoadGivesTheSameTable)
{
    HISCORES_create_hiscore_table(9, 3, 4, 12, 5);
    fill(9, {{"ANN", 300}, {"[BR]ACKET]", 200}, {"TAB\tBED", 40}});
    // Backslash names are saved at the matching slash path.
    ASSERT_TRUE(HISCORES_save_hiscore_table_to_file(9, "scores\\table.txt"));
    std::string text = folder.read("scores/table.txt");
    // The header lists table size, name size, score size, type and unique id in that order, then a
    // blank line and "#ENTRIES", and each entry line is tab-led bracketed fields.
    EXPECT_EQ(text.rfind("#HI-SCORE TABLE SIZE = 4\n#HI-SCORE NAME SIZE = 12\n#HI-SCORE SCORE SIZE = 5\n"
                         "#HI-SCORE TABLE TYPE = 3\n#HI-SCORE UNIQUE ID = 9\n\n#ENTRIES\n\t[ANN][300][",
                         0),
              0u)
        << text;
    // Brackets inside a name are written as they are between the outer brackets, and the load
    // below gives the name back unchanged.
    EXPECT_NE(text.find("\t[[BR]ACKET]][200]["), std::string::npos) << text;
    // A tab in a name is saved as a space, so the loaded name is "TAB BED".
    EXPECT_NE(text.find("\t[TAB BED][40]["), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 13), "#END OF FILE\n");

    HISCORES_destroy_hiscores();
    ASSERT_EQ(HISCORES_load_hiscore_table_from_file("scores\\table.txt"), 1);
    EXPECT_EQ(number_of_hiscore_tables, 1);
    // The unused fourth slot loads as score 0.
    EXPECT_EQ(scores(9), (std::vector<int>{300, 200, 40, 0}));
    EXPECT_STREQ(HISCORE_get_hiscore_name(9, 1), "[BR]ACKET]");
    EXPECT_STREQ(HISCORE_get_hiscore_name(9, 2), "TAB BED");
    // Type and score size come back from the header too.
    EXPECT_EQ(hs[0].type, 3);
    EXPECT_EQ(hs[0].score_size, 5);

    // Loading the same id again replaces its entries rather than adding a hidden second table.
    HISCORES_insert_score(9, "EXTRA", 1000);
    ASSERT_EQ(HISCORES_load_hiscore_table_from_file("scores\\table.txt"), 1);
    EXPECT_EQ(number_of_hiscore_tables, 1);
    EXPECT_EQ(scores(9), (std::vector<int>{300, 200, 40, 0}));
}

TEST_F(hiscores, AnEditedScoreOrNameLoadsAsZero)
{
    HISCORES_create_hiscore_table(6, 0, 3, 8, 0);
    fill(6, {{"ANN", 300}, {"BOB", 200}, {"CAT", 100}});
    ASSERT_TRUE(HISCORES_save_hiscore_table_to_file(6, "t.txt"));
    std::string text = folder.read("t.txt");
    for (const auto &[from, to] :
         std::vector<std::pair<std::string, std::string>>{{"[200]", "[9999]"}, {"[BOB]", "[BOX]"}}) {
        // replace_once edits only the first match, so each pass alters exactly one entry of the
        // otherwise saved file.
        folder.write("edited.txt", replace_once(text, from, to));
        ASSERT_EQ(HISCORES_load_hiscore_table_from_file("edited.txt"), 1);
        // The edited BOB entry no longer matches its check code and is dropped rather than kept.
        // CAT moves up to position 1 and the freed last slot holds 0.
        EXPECT_EQ(scores(6), (std::vector<int>{300, 100, 0})) << to;
    }
}

TEST_F(hiscores, FilesWithoutTheirHeaderOrWithSillySizesLoadNothing)
{
    const std::string entries = "#ENTRIES\n\t[A][1][AAAAAAAA]\n#END OF FILE\n";
    // The cases are: a header missing its unique id line, a table size of two billion, a negative
    // table size, and an empty file. None of them may add a table.
    const std::string cases[] = {
        "#HI-SCORE TABLE SIZE = 3\n#HI-SCORE NAME SIZE = 8\n#HI-SCORE SCORE SIZE = 0\n#HI-SCORE TABLE TYPE = 0\n\n" +
            entries,
        "#HI-SCORE TABLE SIZE = 2000000000\n#HI-SCORE NAME SIZE = 8\n#HI-SCORE SCORE SIZE = 0\n"
        "#HI-SCORE TABLE TYPE = 0\n#HI-SCORE UNIQUE ID = 1\n" +
            entries,
        "#HI-SCORE TABLE SIZE = -3\n#HI-SCORE NAME SIZE = 8\n#HI-SCORE SCORE SIZE = 0\n"
        "#HI-SCORE TABLE TYPE = 0\n#HI-SCORE UNIQUE ID = 1\n" +
            entries,
        "",
    };
    for (const std::string &text : cases) {
        folder.write("bad.txt", text);
        EXPECT_EQ(HISCORES_load_hiscore_table_from_file("bad.txt"), 0) << text;
        EXPECT_EQ(number_of_hiscore_tables, 0);
    }
    EXPECT_EQ(HISCORES_load_hiscore_table_from_file("missing.txt"), 0);
    // A name that climbs out of the folder loads nothing.
    EXPECT_EQ(HISCORES_load_hiscore_table_from_file("..\\outside.txt"), 0);
}

TEST_F(hiscores, MalformedEntryLinesAreSkipped)
{
    // The only well-formed line carries the real check code for id 1, "GOOD" and 50, so it is the
    // only entry expected to load.
    std::string code = HISCORES_entry_check_code(1, "GOOD", 50);
    // The lines are, in order: a missing closing bracket, an empty name with a non-numeric score,
    // stray brackets, a lone bracket, the good entry, a 600-character name, and an entry placed
    // after the end marker.
    folder.write("odd.txt", "#HI-SCORE TABLE SIZE = 3\n#HI-SCORE NAME SIZE = 8\n#HI-SCORE SCORE SIZE = 0\n"
                            "#HI-SCORE TABLE TYPE = 0\n#HI-SCORE UNIQUE ID = 1\n#ENTRIES\n"
                            "\t[NOCLOSE][5][ABCDEFGH\n\t[][x][ABCDEFGH]\n\t]]]][[[[\n\t[\n\t[GOOD][50][" +
                                code + "]\n\t[" + std::string(600, 'Z') +
                                "][7][ABCDEFGH]\n#END OF FILE\n\t[LATE][9][X]\n");
    ASSERT_EQ(HISCORES_load_hiscore_table_from_file("odd.txt"), 1);
    // Only GOOD survives. The line after "#END OF FILE" is not read.
    EXPECT_EQ(scores(1), (std::vector<int>{50, 0, 0}));
    EXPECT_STREQ(HISCORE_get_hiscore_name(1, 0), "GOOD");
}

TEST_F(hiscores, TablesAreNamedByLinesOfTheCompiledText)
{
    // The line source maps line number 4 to "best.txt" and every other line to null. Saving and
    // loading by line number look the file name up through it.
    HISCORES_set_text_line_source([](int line) -> const char * { return line == 4 ? "best.txt" : nullptr; });
    HISCORES_create_hiscore_table(8, 0, 2, 8, 0);
    fill(8, {{"ANN", 70}});
    HISCORES_save_hiscore_table(8, 4);
    HISCORES_save_hiscore_table(8, 5); // no such line: nothing is written
    EXPECT_TRUE(folder.exists("best.txt"));
    HISCORES_destroy_hiscores();
    EXPECT_EQ(HISCORES_load_hiscore_table(5), 0);
    EXPECT_EQ(HISCORES_load_hiscore_table(4), 1);
    EXPECT_EQ(HISCORE_get_score(8, 0), 70);
}

TEST_F(hiscores, NewHiscoresAppendDecodableUploadCodes)
{
    // Each call appends to hiscore_upload_codes.txt. The first call also writes the title header,
    // and later entries follow earlier ones.
    HISCORES_append_new_hiscore(1, 123456);
    HISCORES_append_new_hiscore(1, 42);
    std::string text = folder.read("hiscore_upload_codes.txt");
    ASSERT_EQ(text.rfind("Hiscore Upload Code List\n------------------------\n\n", 0), 0u) << text;
    size_t first = text.find("Hi-score 123456 scored on ");
    size_t second = text.find("Hi-score 42 scored on ");
    ASSERT_NE(first, std::string::npos) << text;
    ASSERT_NE(second, std::string::npos) << text;
    EXPECT_LT(first, second);
    // The code is taken from just after "= [" up to the "]" that ends its line.
    size_t open = text.find("= [", first) + 3, close = text.find("]\n", open);
    std::string code = text.substr(open, close - open);
    EXPECT_EQ(code.size(), 12u) << text;
    int game = 0, values[1] = {0};
    const int widths[1] = {4};
    // Decoding with one value of width 4 gives back the game number and the score.
    ASSERT_TRUE(uudecode_generic(code.c_str(), &game, 1, values, widths));
    EXPECT_EQ(game, HISCORE_GAME_NUMBER);
    EXPECT_EQ(values[0], 123456);
    // The date is the 24-character local time form.
    std::string when = text.substr(first + 26, open - 3 - (first + 26) - 1);
    EXPECT_EQ(when.size(), 24u) << when;
}
