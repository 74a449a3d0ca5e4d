/*
 * Exercises the file helpers: name joining and checking, byte swapping, case-blind native opens,
 * replace-by-temporary-file, sorted directory listing, the comma-separated value writer and
 * reader, and the config writer. The value reader keeps its place in the current line between
 * calls, so FILE_reset_reader must run before a new file is read. The directory listing and the
 * config writer are also driven as sequences of calls: open then read entries until null, and
 * start, add lines, then end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shell/main.h"
#include "storage/file_stuff.h"
#include "support/test_support.h"

TEST(FileNames, AppendInsertsOneBackslashAndDropsLeadingSlashes)
{
    char out[64];
    // The leading backslash of the name is dropped, and exactly one backslash joins it to the
    // folder.
    FILE_append_filename(out, "kestran", "\\scripts\\a.txt", sizeof out);
    EXPECT_STREQ(out, "kestran\\scripts\\a.txt");
    // A folder that already ends in a slash gets no extra separator.
    FILE_append_filename(out, "kestran/", "a.txt", sizeof out);
    EXPECT_STREQ(out, "kestran/a.txt");
    // With an empty folder the result is the bare name, with its leading slash removed.
    FILE_append_filename(out, "", "/a.txt", sizeof out);
    EXPECT_STREQ(out, "a.txt");
    char small[8];
    FILE_append_filename(small, "folder", "file.txt", sizeof small);
    // An eight-byte buffer receives seven characters plus the terminator, so the joined name is
    // cut rather than overflowing.
    EXPECT_EQ(strlen(small), 7u);
}

TEST(FileNames, LowercasingLastComponentsAndSlashes)
{
    char out[64];
    // The last argument counts components from the end: 1 lowercases only "A.TXT", and 2 also
    // lowercases "SCRIPTS".
    lowercase_last_path_components("KESTRAN/SCRIPTS/A.TXT", out, sizeof out, 1);
    EXPECT_STREQ(out, "KESTRAN/SCRIPTS/a.txt");
    lowercase_last_path_components("KESTRAN/SCRIPTS/A.TXT", out, sizeof out, 2);
    EXPECT_STREQ(out, "KESTRAN/scripts/a.txt");
    // Asking for more components than the path has lowercases all of them.
    lowercase_last_path_components("A.TXT", out, sizeof out, 2);
    EXPECT_STREQ(out, "a.txt");
    char text[32] = "a/b/c";
    FILE_fix_filename_slashes(text);
    EXPECT_STREQ(text, "a\\b\\c");
    char slash[8] = "abc";
    FILE_put_backslash(slash, sizeof slash);
    EXPECT_STREQ(slash, "abc\\");
    // A second call adds nothing because the text already ends in a backslash.
    FILE_put_backslash(slash, sizeof slash);
    EXPECT_STREQ(slash, "abc\\");
    // This joiner uses a forward slash, unlike FILE_append_filename.
    PATH_UTIL_build_relative_path(out, sizeof out, "maps", "one.txt");
    EXPECT_STREQ(out, "maps/one.txt");
}

TEST(FileNames, UnsafeNamesAreRecognised)
{
    struct {
        const char *name;
        bool safe;
    } cases[] = {{"scripts\\a.txt", true}, {"a..b.txt", true},     {"..", false},           {"..\\x", false},
                 {"a/../../x", false},     {"/etc/passwd", false}, {"\\windows\\x", false}, {"C:\\x", false},
                 {"dir/..", false},        {"...", true}};
    // Only ".." as a whole component is rejected, so "a..b.txt" and "..." pass, while roots, drive
    // letters and any climb out of the folder fail.
    for (const auto &c : cases) EXPECT_EQ(FILE_is_safe_relative_path(c.name), c.safe) << c.name;
}

TEST(FileNames, PlainNamesNameAFileOfTheirFolderOnly)
{
    // The rule every name of a file from data or scripts (list words, save
    // names, maps, tilesets, paths, prefabs) is held to.
    struct {
        const char *name;
        bool plain;
    } cases[] = {{"LEVEL1.TXT", true}, {"a..b", true},       {"...", true},   {".hidden", true},
                 {"", false},          {".", false},         {"..", false},   {"a/b", false},
                 {"a\\b", false},      {"C:x", false},       {"a:b", false},  {"/etc", false},
                 {"..\\x", false},     {"dir/", false}};
    // A plain name has no slash, backslash or colon and is not empty, "." or "..". A leading dot
    // as in ".hidden" is still allowed.
    for (const auto &c : cases) EXPECT_EQ(FILE_is_plain_file_name(c.name), c.plain) << c.name;
    EXPECT_FALSE(FILE_is_plain_file_name(nullptr));
}

TEST(FileNames, SwappedWordsHaveTheirBytesInTheOtherOrder)
{
    // The static_assert shows that the swap can be evaluated at compile time.
    static_assert(FILE_swap_bytes(0x11223344u) == 0x44332211u);
    EXPECT_EQ(FILE_swap_bytes(0x000000FFu), 0xFF000000u);
    EXPECT_EQ(FILE_swap_bytes(FILE_swap_bytes(0x89ABCDEFu)), 0x89ABCDEFu);
}

TEST(NativePaths, BackslashNamesFindFilesWithoutRegardToCase)
{
    scratch_folder folder;
    folder.write("kestran/scripts/startup.txt", "hello");
    // Backslashes act as separators, and each component is matched against what is on disk without
    // regard to case.
    FILE *file = FILE_open_native("kestran\\SCRIPTS\\STARTUP.TXT", "r");
    ASSERT_NE(file, nullptr);
    char line[16] = "";
    ASSERT_NE(fgets(line, sizeof line, file), nullptr);
    fclose(file);
    EXPECT_STREQ(line, "hello");
    EXPECT_TRUE(FILE_exists(".\\KESTRAN\\Scripts\\Startup.txt"));
    EXPECT_FALSE(FILE_exists("kestran\\scripts\\missing.txt"));
    // A new file is written into the existing folder of another case.
    FILE *out = FILE_open_native("KESTRAN\\SCRIPTS\\NEW.TXT", "w");
    ASSERT_NE(out, nullptr);
    fclose(out);
    // The new file takes the existing lower-case folders, but it keeps the case given for its own
    // name.
    EXPECT_TRUE(folder.exists("kestran/scripts/NEW.TXT"));
}

TEST(NativePaths, ReplacingKeepsThePreviousFileWhenWritingFails)
{
    scratch_folder folder;
    folder.write("save.txt", "old");
    FILE *file = FILE_open_for_replace("save.txt", "w");
    ASSERT_NE(file, nullptr);
    fputs("half", file);
    // With false as the third argument, the commit fails, the old contents stay, and the temporary
    // file is removed.
    EXPECT_FALSE(FILE_commit_replace(file, "save.txt", false));
    EXPECT_EQ(folder.read("save.txt"), "old");
    EXPECT_FALSE(folder.exists("save.txt.tmp"));
    file = FILE_open_for_replace("save.txt", "w");
    fputs("new", file);
    // The two-argument form commits, and "new" replaces "old".
    EXPECT_TRUE(FILE_commit_replace(file, "save.txt"));
    EXPECT_EQ(folder.read("save.txt"), "new");
}

TEST(DirectoryListing, ListsMatchingFilesSortedAndUpperCasedOnRequest)
{
    scratch_folder folder;
    folder.write("lists/b.txt", "");
    folder.write("lists/A.TXT", "");
    folder.write("lists/c.png", "");
    folder.write("lists/sub/d.txt", "");
    std::vector<std::string> names;
    // FILE_open_dir returns the first name and FILE_read_dir_entry the rest until null. The same
    // upper-case flag is passed to both calls. The sub-folder and the .png file are left out, and
    // the names arrive sorted.
    for (const char *name = FILE_open_dir("LISTS", ".txt", true); name; name = FILE_read_dir_entry(true)) {
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"A.TXT", "B.TXT"}));
    // A folder that does not exist gives null at once.
    EXPECT_EQ(FILE_open_dir("missing", ".txt", false), nullptr);
}

TEST(DirectoryListing, WildcardsInTheExtensionMatchWithoutRegardToCase)
{
    scratch_folder folder;
    folder.write("lists/one.TXT", "");
    folder.write("lists/two.tat", "");
    // A 200-character name is present so the long-name matching below has something to work on.
    folder.write("lists/" + std::string(200, 'a') + ".png", "");
    std::vector<std::string> names;
    // "?" matches any one character and the extension match ignores case, so ".TXT" and ".tat"
    // both match ".t?t".
    for (const char *name = FILE_open_dir("lists", ".t?t", false); name; name = FILE_read_dir_entry(false)) {
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"one.TXT", "two.tat"}));
    // Many stars against a long name end quickly and match nothing here.
    EXPECT_EQ(FILE_open_dir("lists", std::string(40, '*').append("b").c_str(), false), nullptr);
}

TEST(CommaSeparatedValues, WriterJoinsValuesAndWrapsLongLines)
{
    scratch_folder folder;
    FILE *file = fopen("values.txt", "w");
    EDIT_put_int_to_file(file, 1, false);
    // A true last argument ends the line, giving "1,2\n".
    EDIT_put_int_to_file(file, 2, true);
    // Three hundred six-digit values with commas would make about 2100 characters on one line, so
    // the writer must wrap them. The checks below require each line to stay under 1022 characters
    // and more than one line to appear.
    for (int i = 0; i < 300; i++) EDIT_put_int_to_file(file, 100000 + i, i == 299);
    fclose(file);
    std::string text = folder.read("values.txt");
    EXPECT_EQ(text.substr(0, 4), "1,2\n");
    size_t lines = 0, start = 4;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        EXPECT_LT(end - start, 1022u);
        start = end + 1;
        lines++;
    }
    EXPECT_GT(lines, 1u);
    // Every value survives the wrapping.
    FILE_reset_reader();
    file = fopen("values.txt", "r");
    EXPECT_EQ(FILE_get_int_from_file(file), 1);
    EXPECT_EQ(FILE_get_int_from_file(file), 2);
    for (int i = 0; i < 300; i++) ASSERT_EQ(FILE_get_int_from_file(file), 100000 + i);
    fclose(file);
}

TEST(CommaSeparatedValues, ReaderMovesToTheNextLineWhenOneIsUsedUp)
{
    scratch_folder folder;
    folder.write("values.txt", "1,2\n3\n\n7,8.5\n");
    FILE_reset_reader();
    FILE *file = fopen("values.txt", "r");
    EXPECT_EQ(FILE_get_int_from_file(file), 1);
    EXPECT_EQ(FILE_get_int_from_file(file), 2);
    EXPECT_EQ(FILE_get_int_from_file(file), 3);
    // (see existing note) An empty line still yields one value, so the next call moves on to "7".
    EXPECT_EQ(FILE_get_int_from_file(file), 0); // a line without tokens is one empty value
    EXPECT_EQ(FILE_get_int_from_file(file), 7);
    // Floats come from the same token stream as ints, continuing the line "7,8.5".
    EXPECT_FLOAT_EQ(FILE_get_float_from_file(file), 8.5f);
    EXPECT_EQ(FILE_get_int_from_file(file), 0); // end of file
    fclose(file);
}

TEST(ConfigWriter, WritesLinesAndEndMarkerAndRefusesMisuse)
{
    scratch_folder folder;
    folder.write("config.txt", "#MUSIC VOLUME = 1\n");
    // Adding a line or ending before a start is refused, and a second start while one is open is
    // refused too.
    EXPECT_FALSE(FILE_add_line_to_config_file("#EARLY"));
    EXPECT_FALSE(FILE_end_config_file());
    ASSERT_TRUE(FILE_start_config_file());
    EXPECT_FALSE(FILE_start_config_file());
    // Until the end marker is written the player's previous file is intact.
    EXPECT_EQ(folder.read("config.txt"), "#MUSIC VOLUME = 1\n");
    EXPECT_TRUE(FILE_add_line_to_config_file("#MUSIC VOLUME = 200"));
    EXPECT_TRUE(FILE_end_config_file());
    // Ending writes the "#END OF FILE" marker and only then puts the new text in place of the old
    // file.
    EXPECT_EQ(folder.read("config.txt"), "#MUSIC VOLUME = 200\n#END OF FILE\n");
}
