// Tagged text files: the source rules, the two source loaders, "cptf.txt"
// and the line queries.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "compiler/global_param_list.h"
#include "compiler/textfiles.h"
#include "storage/project_files.h"
#include "support/test_support.h"

namespace {
struct textfiles : ::testing::Test {
    scratch_folder folder;
    void SetUp() override
    {
        // The tests write their files under this project name, so every path in them starts with
        // "kestran/".
        strcpy(project, "kestran");
        // Clears lines left by an earlier test, so each test starts with an empty table.
        TEXTFILE_destroy();
        testing::internal::CaptureStderr();
    }
    void TearDown() override
    {
        // Ends the capture that SetUp or the last said() started; gtest allows only one stderr
        // capture at a time, so it has to end before the next test captures again.
        testing::internal::GetCapturedStderr();
        TEXTFILE_destroy();
        // Frees the word lists that the list loader and rebuild tests load through
        // GPL_load_global_parameter_list.
        GPL_destroy_lists();
    }
    // Returns what went to stderr since the last call and starts a new capture, so each check sees
    // only the messages of the steps just before it.
    std::string said()
    {
        std::string text = testing::internal::GetCapturedStderr();
        testing::internal::CaptureStderr();
        return text;
    }
    std::vector<std::string> texts() const
    {
        std::vector<std::string> all;
        // Reads through the public query for each index from 0 to textfile_line_count - 1, so it
        // shows what callers see.
        for (int n = 0; n < textfile_line_count; n++) all.push_back(TEXTFILE_get_line_by_index(n));
        return all;
    }
    std::vector<std::string> tags() const
    {
        std::vector<std::string> all;
        // Reads the tags straight from tx, because no query returns them; lines loaded from
        // "cptf.txt" carry empty tags.
        for (const text_line &line : tx) all.push_back(line.tag);
        return all;
    }
};
} // namespace

TEST_F(textfiles, SourceLinesGiveATagAndTheRestAsText)
{
    // After any leading blanks, the first word becomes the upper-cased tag and the rest is the
    // text. Lines starting with "/" are comments, and blank or whitespace-only lines are skipped.
    // A tag alone gets "EMPTY LINE!". The blanks before the text and the "\r" are dropped, but
    // inner and trailing blanks stay. A "/" inside a tag does not start a comment.
    folder.write("kestran/TEXTFILES/menu.txt", "title   Two words\r\n"
                                               "// a comment\n"
                                               " // a comment after a space\n"
                                               "/also a comment\n"
                                               "\n"
                                               " \t \n"
                                               "lonely\n"
                                               "\tspaced\t \tkeeps   inner  blanks \r\n"
                                               "xy/z is not a comment\n"
                                               "last line without a line feed");
    TEXTFILE_load_text_from_source_files();
    EXPECT_EQ(said(), "");
    EXPECT_EQ(tags(), (std::vector<std::string>{"TITLE", "LONELY", "SPACED", "XY/Z", "LAST"}));
    EXPECT_EQ(texts(), (std::vector<std::string>{"Two words", "EMPTY LINE!", "keeps   inner  blanks ",
                                                 "is not a comment", "line without a line feed"}));
    EXPECT_EQ(TEXTFILE_get_line_length_by_index(1), 11);
    // "Two words" has nine characters, yet get_text_length gives 8, one less than its line length.
    EXPECT_EQ(TEXTFILE_get_text_length(0), 8);
}

TEST_F(textfiles, TheFolderLoaderReadsEveryTxtFileInByteOrder)
{
    folder.write("kestran/TEXTFILES/b.txt", "B1 from b\n");
    folder.write("kestran/TEXTFILES/A_Z.TXT", "AZ from a_z\n");
    folder.write("kestran/TEXTFILES/AB.txt", "AB1 from ab\nAB2 second of ab\n");
    // Only names ending in ".txt" are read, in either case; "notes.doc" adds no line.
    folder.write("kestran/TEXTFILES/notes.doc", "N not a text file\n");
    TEXTFILE_load_text_from_source_files();
    // "AB" < "A_Z" < "B" in byte order of the upper-cased names.
    EXPECT_EQ(tags(), (std::vector<std::string>{"AB1", "AB2", "AZ", "B1"}));
    EXPECT_EQ(said(), "");
}

TEST_F(textfiles, TheListLoaderFollowsTheWordLists)
{
    folder.write("kestran/TEXTFILES/second.txt", "C third\n");
    folder.write("kestran/TEXTFILES/first.txt", "A first\nB second\n");
    // The TEXTFILES list gives the order the files load in. The TEXT list gives the number of
    // lines and the word for each index.
    write_word_lists(folder.path() + "/kestran", {{"TEXTFILES", {"FIRST", "MISSING", "SECOND"}, ".TXT"},
                                                 {"TEXT", {"A", "B", "C", "D"}, ""}});
    GPL_load_global_parameter_list();
    // Drops the word list loader's messages so the next check sees only the text loader's.
    said();
    TEXTFILE_load_text();
    // A missing listed file is reported with its upper-cased, backslash-joined path and skipped,
    // and the later files still load.
    EXPECT_NE(said().find("ERROR! TEXTFILE 'TEXTFILES\\MISSING.TXT' NOT FOUND FOR LOADING FOR DESCRIPTIVE TEXT FILES!"),
              std::string::npos);
    // As many lines as the TEXT list has words; a word without a line has no text.
    EXPECT_EQ(texts(), (std::vector<std::string>{"first", "second", "third", ""}));
    EXPECT_EQ(TEXTFILE_get_text_line(GPL_find_word_value("TEXT", "C")), std::string("third"));
}

TEST_F(textfiles, CompiledTextKeepsEveryTextAndLength)
{
    std::string long_text(600, 'x');
    // Puts a different letter at every seventh place, so a shifted or cut copy would not match.
    for (size_t i = 0; i < long_text.size(); i += 7) long_text[i] = (char)('a' + i % 26);
    folder.write("kestran/TEXTFILES/story.txt", "ONE first line\nLONG " + long_text + "\nTHREE third line\nFOUR\n");
    TEXTFILE_load_text_from_source_files();
    ASSERT_TRUE(TEXTFILE_save_compiled_text());
    // Each text is written as its length on one line and the text on the next, after a first line
    // with the count; "first line" is written as "10" then "first line".
    EXPECT_EQ(folder.read("kestran/cptf.txt"),
              "4\n10\nfirst line\n600\n" + long_text + "\n10\nthird line\n11\nEMPTY LINE!\n");
    std::vector<std::string> before = texts();
    TEXTFILE_destroy();
    TEXTFILE_load_compiled_text();
    EXPECT_EQ(said(), "");
    EXPECT_EQ(texts(), before);
    for (int n = 0; n < 4; n++) EXPECT_EQ(TEXTFILE_get_line_length_by_index(n), (int)before[(size_t)n].size());
    // The compiled form keeps no tags.
    EXPECT_EQ(tags(), (std::vector<std::string>{"", "", "", ""}));
}

TEST_F(textfiles, LinesThatDoNotExistReadAsInvalidIndex)
{
    folder.write("kestran/TEXTFILES/a.txt", "A text\n");
    TEXTFILE_load_text_from_source_files();
    // Probes both sides of the single valid index 0, plus the int extremes, so a wrapped or
    // overflowed bound check would show.
    for (int n : {-1, 1, INT32_MIN, INT32_MAX}) {
        EXPECT_STREQ(TEXTFILE_get_line_by_index(n), "INVALID INDEX!");
        EXPECT_EQ(TEXTFILE_get_line_length_by_index(n), 0);
        EXPECT_EQ(TEXTFILE_get_text_length(n), -1);
        EXPECT_EQ(TEXTFILE_get_text_line(n), nullptr);
    }
    EXPECT_STREQ(TEXTFILE_get_text_line(0), "text");
}

TEST_F(textfiles, DamagedCompiledTextLoadsWhatIsWhole)
{
    struct damaged {
        const char *what, *file;
        std::vector<std::string> texts;
        const char *message;
    };
    const damaged cases[] = {
        {"a shorter length cuts the text", "2\n3\nabcdef\n9\r\nxyz\r\n", {"abc", "xyz"}, ""},
        {"no count", "many\n1\nx\n", {}, "its first line is no line count"},
        {"negative count", "-2\n1\nx\n", {}, "its first line is no line count"},
        {"a length that is no number", "2\n1\nx\nlong\ny\n", {"x"}, "damaged after 1 of its 2 texts"},
        {"the file ends early", "1000000000\n1\nx\n1\n", {"x"}, "ends after 1 of its 1000000000 texts"},
        {"an empty file", "", {}, "its first line is no line count"},
    };
    // Each case loads over the last one, and only its own texts are expected, so a load replaces
    // the earlier lines.
    for (const damaged &c : cases) {
        folder.write("kestran/cptf.txt", c.file);
        TEXTFILE_load_compiled_text();
        std::string text = said();
        EXPECT_EQ(texts(), c.texts) << c.what;
        if (*c.message) EXPECT_NE(text.find(c.message), std::string::npos) << c.what << ": " << text;
        else EXPECT_EQ(text, "") << c.what;
    }
    std::filesystem::remove(folder.path() + "/kestran/cptf.txt");
    TEXTFILE_load_compiled_text();
    // Without the file the load reports it and leaves no lines.
    EXPECT_NE(said().find("Cannot read 'cptf.txt'!"), std::string::npos);
    EXPECT_EQ(textfile_line_count, 0);
}

TEST_F(textfiles, OverlongSourceLinesAreLeftOutAndTheNextLinesStay)
{
    folder.write("kestran/TEXTFILES/a.txt", "A before\nHUGE " + std::string(70000, 'h') + "\nB after\n");
    TEXTFILE_load_text_from_source_files();
    // The message gives the line number within the file, counting from 1, and the file's
    // upper-cased path.
    EXPECT_NE(said().find("Line 2 of text file 'TEXTFILES\\A.TXT' is longer than 65535 characters"),
              std::string::npos);
    // The overlong line is dropped, and the lines before and after it keep their order.
    EXPECT_EQ(texts(), (std::vector<std::string>{"before", "after"}));
}

TEST(TextFilesRebuild, RebuildingScriptsWritesCompiledTextThatMatchesTheTextWords)
{
    scratch_folder folder;
    copy_sample_game(folder.path());
    // Only this test's text (and no script naming the game's own lines).
    std::filesystem::remove_all(folder.path() + "/kestran/textfiles");
    std::filesystem::remove_all(folder.path() + "/kestran/scripts");
    std::filesystem::remove_all(folder.path() + "/kestran/datatables");
    folder.write("kestran/scripts/startup.txt", "LOOP_START\nEND_FRAME\n");
    std::string long_text = "A line of six hundred characters:" + std::string(567, '*');
    folder.write("kestran/TEXTFILES/menu.txt", "START Start the game\nLONG_ONE " + long_text + "\nQUIT Quit\n");
    folder.write("kestran/TEXTFILES/credits.txt", "// who made it\nMADE_BY Made by us\n");
    run_result result = run_kestran({"-headless", "-rebuildscripts", "kestran"}, folder.path());
    ASSERT_EQ(result.exit_code, 0) << result.output;

    // The rebuild ran in its own process, so this process sets the project and loads the word
    // lists itself before reading "cptf.txt".
    strcpy(project, "kestran");
    GPL_load_global_parameter_list();
    TEXTFILE_load_compiled_text();
    EXPECT_EQ(textfile_line_count, 4);
    // Looks each line up through its TEXT word value, so the test does not depend on the order the
    // rebuild put the files in.
    EXPECT_STREQ(TEXTFILE_get_line_by_index(GPL_find_word_value("TEXT", "MADE_BY")), "Made by us");
    EXPECT_EQ(TEXTFILE_get_line_by_index(GPL_find_word_value("TEXT", "LONG_ONE")), long_text);
    EXPECT_STREQ(TEXTFILE_get_line_by_index(GPL_find_word_value("TEXT", "QUIT")), "Quit");
    TEXTFILE_destroy();
    GPL_destroy_lists();
}
