/*
 * Checks that the asset layer serves files from data.zip by extracting them into a cache under
 * g_cache_root, and that it reuses that cache until the archive entry is newer. It also checks
 * that backslash and mixed-case names match lower-case entries and that loose files beat archive
 * entries. Each test builds the archive with the shell and then calls ASSET_VFS_init before any
 * open. The fixture shuts the layer down after every test so the next one starts unmounted.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "shell/main.h"
#include "storage/asset_vfs.h"
#include "storage/file_stuff.h"
#include "storage/string_stuff.h"
#include "support/test_support.h"

namespace {
// Reads in 256-byte chunks until fread returns nothing, then closes the file, so callers must not
// close it again.
std::string read_all(FILE *file)
{
    std::string text;
    char buffer[256];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    fclose(file);
    return text;
}

// Builds data.zip from the folder "packing" with every file dated as given.
void make_archive(const std::string &date)
{
    // Stamps every packed file with the given date before zipping, so two archives built with
    // different dates hold entries of different ages; the old data.zip is removed first so entries
    // from an earlier build never mix in.
    std::string command = "cd packing && find . -type f -exec touch -d '" + date +
                          "' {} + && rm -f ../data.zip && zip -q -r ../data.zip kestran";
    ASSERT_EQ(system(command.c_str()), 0);
}

struct archive_files : ::testing::Test {
    scratch_folder folder;
    void SetUp() override
    {
        // Points XDG_DATA_HOME inside the scratch folder so any per-user data made during a test
        // lands there.
        setenv("XDG_DATA_HOME", (folder.path() + "/userdata").c_str(), 1);
        // Project-relative opens then resolve under kestran, as the cached path checked in the
        // first test shows.
        STRING_copy(project, "kestran", sizeof project);
    }
    void TearDown() override { ASSET_VFS_shutdown(); }
};
} // namespace

TEST_F(archive_files, AFileOnlyInTheArchiveIsExtractedOnceAndRefreshedWhenItChanges)
{
    folder.write("packing/kestran/scripts/only_in_zip.txt", "first");
    make_archive("2024-01-01 10:00");
    ASSERT_TRUE(ASSET_VFS_init("kestran_tests", "kestran", "kestran", false));
    ASSERT_TRUE(ASSET_VFS_archive_mounted());

    FILE *file = FILE_open_project_read_case_fallback("SCRIPTS\\ONLY_IN_ZIP.TXT");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(read_all(file), "first");
    std::string cached = std::string(g_cache_root) + "/kestran/scripts/only_in_zip.txt";
    EXPECT_EQ(read_file(cached), "first");
    // Extraction also leaves a non-empty .meta file beside the cached copy.
    EXPECT_FALSE(read_file(cached + ".meta").empty());

    // The second open uses the cache: a marked cache file is what comes back.
    write_file(cached, "from cache");
    file = FILE_open_project_read_case_fallback("scripts\\only_in_zip.txt");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(read_all(file), "from cache");

    // A newer archive entry is extracted again.
    ASSET_VFS_shutdown();
    folder.write("packing/kestran/scripts/only_in_zip.txt", "second");
    // The rebuilt archive carries a later date, and that is what makes the entry count as changed
    // and be extracted over the marked cache file.
    make_archive("2025-06-01 12:00");
    ASSERT_TRUE(ASSET_VFS_init("kestran_tests", "kestran", "kestran", false));
    file = FILE_open_project_read_case_fallback("scripts\\only_in_zip.txt");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(read_all(file), "second");
}

TEST_F(archive_files, UpperCaseBackslashNamesFindLowerCaseArchiveEntries)
{
    folder.write("packing/kestran/maps/level1.txt", "map");
    make_archive("2024-01-01 10:00");
    ASSERT_TRUE(ASSET_VFS_init("kestran_tests", "", "", false));
    // A leading ".\" is dropped, and later components are matched without regard to case against
    // the lower-case entry.
    EXPECT_EQ(ASSET_VFS_find_existing_path_case_fallback(".\\kestran\\maps\\LEVEL1.TXT"), "kestran/maps/level1.txt");
    EXPECT_EQ(ASSET_VFS_find_existing_path_case_fallback("kestran\\MAPS\\LEVEL1.TXT"), "kestran/maps/level1.txt");
    // When the first component is upper case, the test expects nothing to be found.
    EXPECT_EQ(ASSET_VFS_find_existing_path_case_fallback("KESTRAN\\MAPS\\LEVEL1.TXT"), "");
    // A write mode is refused even for an entry that exists.
    EXPECT_EQ(ASSET_VFS_open_read_case_fallback("kestran\\maps\\level1.txt", "w"), nullptr);
    EXPECT_EQ(ASSET_VFS_open_read_case_fallback("kestran\\maps\\none.txt", "r"), nullptr);
}

TEST_F(archive_files, PlainFilesWinOverTheArchive)
{
    folder.write("packing/kestran/a.txt", "archive");
    make_archive("2024-01-01 10:00");
    // The loose copy is written after the archive is built, and the open below still returns it
    // rather than the archived text.
    folder.write("kestran/a.txt", "folder");
    ASSERT_TRUE(ASSET_VFS_init("kestran_tests", "kestran", "kestran", false));
    FILE *file = FILE_open_project_read_case_fallback("a.txt");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(read_all(file), "folder");
}
