/*
 * Tests how a bare file name becomes a path for reading or writing, and how the list of projects
 * is read from the '.prj' files in the working directory. Each test reads and sets the shared
 * globals project, pack_project and load_from_dat_file, so the fixture resets them to "kestran",
 * empty and false before and after each test; without that, one test's choice would change the
 * next test's paths. Resolved names use backslash separators and start with the folder that was
 * chosen, or with "." for the working directory.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shell/main.h"
#include "storage/string_stuff.h"
#include "support/test_support.h"

namespace {
struct project_names : ::testing::Test {
    scratch_folder folder;
    void SetUp() override
    {
        STRING_copy(project, "kestran", sizeof project);
        pack_project[0] = '\0';
        load_from_dat_file = false;
    }
    void TearDown() override
    {
        STRING_copy(project, "kestran", sizeof project);
        pack_project[0] = '\0';
        load_from_dat_file = false;
    }
};
} // namespace

TEST_F(project_names, ReadingPrefersTheWorkingDirectoryThenTheProjectFolder)
{
    folder.write("kestran/config.txt", "project");
    // With only the project folder's copy present, the name resolves into "kestran\"; once the
    // working directory holds its own copy, that copy wins.
    EXPECT_EQ(MAIN_get_project_filename("config.txt", false), "kestran\\config.txt");
    folder.write("config.txt", "local");
    EXPECT_EQ(MAIN_get_project_filename("config.txt", false), ".\\config.txt");
    // A missing file still resolves into the project folder.
    EXPECT_EQ(MAIN_get_project_filename("missing.txt", false), "kestran\\missing.txt");
}

TEST_F(project_names, AlternateDataDirectoryIsOnlyUsedWhenRunningFromCompiledData)
{
    folder.write("packed/data.txt", "x");
    STRING_copy(pack_project, "packed", sizeof pack_project);
    // pack_project is ignored until load_from_dat_file is set, so the same call first resolves
    // into the project folder and then into "packed\".
    EXPECT_EQ(MAIN_get_project_filename("data.txt", false), "kestran\\data.txt");
    load_from_dat_file = true;
    EXPECT_EQ(MAIN_get_project_filename("data.txt", false), "packed\\data.txt");
    EXPECT_EQ(MAIN_get_pack_filename("x.dat"), "packed\\x.dat");
}

TEST_F(project_names, WritingCreatesTheFolders)
{
    // When the second argument is true, the name resolves under the working directory and each
    // missing folder on the way is created.
    EXPECT_EQ(MAIN_get_project_filename("saves\\slot1\\game.sav", true), ".\\saves\\slot1\\game.sav");
    EXPECT_TRUE(folder.exists("saves/slot1"));
}

TEST_F(project_names, NamesThatLeaveTheFolderOrAreTooLongAreRefused)
{
    // Climbing out with "..", absolute paths and names too long for the buffer all give an empty
    // string, and no folder is created for them.
    EXPECT_EQ(MAIN_get_project_filename("..\\..\\etc\\passwd", false), "");
    EXPECT_EQ(MAIN_get_project_filename("/etc/passwd", true), "");
    std::string long_name(300, 'a');
    EXPECT_EQ(MAIN_get_project_filename(long_name.c_str(), false), "");
    EXPECT_FALSE(folder.exists("..\\..\\etc"));
}

TEST_F(project_names, ProjectListReadsFirstLinesOfPrjFilesTrimmed)
{
    // Only the first line of each '.prj' file counts, with surrounding spaces, tabs and CR
    // removed; c.txt is skipped, a.prj comes first although it was written second, and a
    // 400-character line is cut to 255 characters.
    folder.write("b.prj", "  second \t\r\nignored\n");
    folder.write("a.prj", "first\n");
    folder.write("c.txt", "not a project\n");
    folder.write("long.prj", std::string(400, 'x') + "\n");
    MAIN_read_project_list();
    ASSERT_EQ(project_counter, 3);
    EXPECT_EQ(project_list[0], "first");
    EXPECT_EQ(project_list[1], "second");
    EXPECT_EQ(project_list[2].size(), 255u);
}
