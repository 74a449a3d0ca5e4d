/*
 * Tests the reading and writing of path text files, which live in the project's paths folder under
 * a scratch directory. SetUp names the project "kestran", rebuilds the trig and speed-biasing
 * tables and clears every path; TearDown clears paths and global word lists again. The load helper
 * writes a file and loads it into a fresh unnamed path, and the make helper builds a two-node path
 * in memory. The tests cover exact round trips, tolerant header and node parsing, fallback paths
 * from load-all, and renames carried through save-all without losing a file.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "compiler/global_param_list.h"
#include "geometry/math_stuff.h"
#include "geometry/path_files.h"
#include "geometry/paths.h"
#include "storage/log.h"
#include "storage/project_files.h"
#include "storage/string_stuff.h"
#include "support/test_support.h"

namespace {
// The exact text PATHS_save is expected to write for a LINEAR path: header lines, then one
// tab-indented block per node, with no control-point lines. Node 1 lies 200 below node 0, so a
// loaded DIVE is 200 long, and its speed rises from 100 to 300.
const char dive_file[] = "#PATH TYPE = LINEAR\n"
                         "#LOOPING TYPE = PING_PONG\n"
                         "#LOOPED = FALSE\n"
                         "#INITIAL X POSITION = 40\n"
                         "#INITIAL Y POSITION = -8\n"
                         "#NODE DATA = 2\n"
                         "\n"
                         "\t#NODE NUMBER = 0\n"
                         "\t#X POS = 0\n"
                         "\t#Y POS = 0\n"
                         "\t#FLAG = UNSET\n"
                         "\t#SPEED = 100\n"
                         "\t#SPEED IN CURVE = 1\n"
                         "\t#SPEED OUT CURVE = 1\n"
                         "\t#SEGMENTS = 4\n"
                         "\n"
                         "\t#NODE NUMBER = 1\n"
                         "\t#X POS = 0\n"
                         "\t#Y POS = 200\n"
                         "\t#FLAG = 3\n"
                         "\t#SPEED = 300\n"
                         "\t#SPEED IN CURVE = 1\n"
                         "\t#SPEED OUT CURVE = 1\n"
                         "\t#SEGMENTS = 4\n"
                         "\n"
                         "#END OF NODE DATA\n";

struct path_files : ::testing::Test {
    // Temporary folder that all relative file names in these tests are resolved against.
    scratch_folder folder;
    void SetUp() override
    {
        // The loader looks for files under "<project>/paths", so every file here is written to
        // "kestran/paths/...".
        STRING_copy(project, "kestran", sizeof project);
        pack_project[0] = '\0';
        // Sines are scaled by 10000 and a full turn is 36000, so 9000 is a quarter turn in the
        // angle tests.
        MATH_setup_trig_tables(10000, 36000);
        // Lookups ease node speeds through these tables, so they must exist before any path is
        // loaded or built.
        PATHS_generate_biasing_tables();
        // Paths are global, so they are cleared first; the load-all test relies on its paths
        // taking indices 0, 1 and 2.
        PATHS_destroy_all();
    }
    void TearDown() override
    {
        PATHS_destroy_all();
        GPL_destroy_lists();
        // The load-all test turns debug output on, and this keeps it from reaching later tests.
        output_debug_information = false;
    }
    // Loads a file written into the paths folder into a fresh path.
    int load(const std::string &file_name, const std::string &text)
    {
        folder.write("kestran/paths/" + file_name, text);
        int path = PATHS_create(false);
        // EXPECT rather than ASSERT lets a failed load still return the index, so the caller's own
        // checks report what went wrong.
        EXPECT_TRUE(PATHS_load(path, file_name.c_str()));
        return path;
    }
    // The path runs from (0, 0) to (x, 0), so a file's "#X POS = x" line identifies which path it
    // holds.
    int make(const char *name, int x)
    {
        int path = PATHS_create(false);
        STRING_copy(pt[(size_t)path].name, name, PATH_NAME_SIZE);
        // "UNSET" is the stored name of a path that has no earlier file to replace; renaming a
        // path back to its old name also resets it to this.
        STRING_copy(pt[(size_t)path].stored_name, "UNSET", PATH_NAME_SIZE);
        PATHS_create_path_node(path, 0, 0);
        PATHS_create_path_node(path, x, 0);
        return path;
    }
};
} // namespace

TEST_F(path_files, SavingWritesTheFixedLayout)
{
    int path = load("DIVE.TXT", dive_file);
    // The path takes its name from the file name without ".TXT".
    EXPECT_STREQ(pt[(size_t)path].name, "DIVE");
    // The save writes through a ".tmp" file; the last check shows that temporary file is gone
    // afterwards.
    ASSERT_TRUE(PATHS_save(path));
    // The existing file is the one replaced, whatever the case of its name.
    EXPECT_EQ(folder.read("kestran/paths/DIVE.TXT"), dive_file);
    EXPECT_FALSE(folder.exists("kestran/paths/dive.txt"));
    EXPECT_FALSE(folder.exists("kestran/paths/DIVE.TXT.tmp"));
}

TEST_F(path_files, ASavedPathLoadsBackTheSame)
{
    for (int curve : {PATH_BEZIER, PATH_CATMULL}) {
        int path = PATHS_create(true);
        path_record &r = pt[(size_t)path];
        r.curve_type = curve;
        r.loop_type = PATH_LOOP_ON_END;
        r.looped = true;
        r.origin_x = -300;
        // INT_MAX checks that the largest origin survives being written as text and parsed back.
        r.origin_y = 2147483647;
        for (int n = 0; n < 3; n++) {
            // The nodes sit at (-7, 0), (43, 1) and (93, 4), so negative and non-zero values are
            // both exercised.
            PATHS_create_path_node(path, n * 50 - 7, n * n);
            path_node &node = r.nodes[(size_t)n];
            node.pre_x = -3 - n;
            node.pre_y = 9;
            node.aft_x = 22;
            node.aft_y = -1 - n;
            node.speed = 10 * n;
            node.speed_in_curve = n;
            node.speed_out_curve = 2 - n;
            node.segments = 1 + n;
        }
        // The flag text "12" gives flag_value 12 once it is read back.
        PATHS_set_node_flag(path, 1, "12");
        ASSERT_TRUE(PATHS_save(path));
        // Saving names the file after the path, so the copy is loaded by that name.
        std::string file_name = std::string(r.name) + ".TXT";
        int back = PATHS_create(false);
        ASSERT_TRUE(PATHS_load(back, file_name.c_str()));
        const path_record &a = pt[(size_t)path], &b = pt[(size_t)back];
        EXPECT_STREQ(b.name, a.name);
        EXPECT_EQ(b.curve_type, curve);
        EXPECT_EQ(b.loop_type, PATH_LOOP_ON_END);
        EXPECT_TRUE(b.looped);
        EXPECT_EQ(b.origin_x, -300);
        EXPECT_EQ(b.origin_y, 2147483647);
        ASSERT_EQ(b.nodes.size(), 3u);
        for (size_t n = 0; n < 3; n++) {
            const path_node &x = a.nodes[n], &y = b.nodes[n];
            EXPECT_EQ(y.x, x.x);
            EXPECT_EQ(y.y, x.y);
            EXPECT_STREQ(y.flag, x.flag);
            EXPECT_EQ(y.flag_active, x.flag_active);
            EXPECT_EQ(y.flag_value, x.flag_value);
            EXPECT_EQ(y.speed, x.speed);
            EXPECT_EQ(y.speed_in_curve, x.speed_in_curve);
            EXPECT_EQ(y.speed_out_curve, x.speed_out_curve);
            EXPECT_EQ(y.segments, x.segments);
            // A loaded node's grab position starts at its x.
            EXPECT_EQ(y.grab_x, x.x);
            if (curve == PATH_BEZIER) {
                EXPECT_EQ(y.pre_x, x.pre_x);
                EXPECT_EQ(y.pre_y, x.pre_y);
                EXPECT_EQ(y.aft_x, x.aft_x);
                EXPECT_EQ(y.aft_y, x.aft_y);
            } else {
                // Only BEZIER paths keep their control points.
                EXPECT_EQ(std::vector<int>({y.pre_x, y.pre_y, y.aft_x, y.aft_y}), std::vector<int>({-16, -16, 16, 16}));
            }
        }
        EXPECT_EQ(b.nodes[1].flag_value, 12);
        // Clears the table so the second curve type starts from an empty set of paths.
        PATHS_destroy_all();
    }
}

TEST_F(path_files, HeaderLinesAreReadInTheirFixedOrder)
{
    struct header_case {
        const char *name;
        const char *header;
        int curve, loop;
        bool looped;
        int origin_x;
    } cases[] = {
        {"plain", "#PATH TYPE = SIMPLE\n#LOOPING TYPE = NO_LOOP\n#LOOPED = TRUE\n#INITIAL X POSITION = 12\n",
         PATH_SIMPLE, PATH_NO_LOOP, true, 12},
        {"surrounding blanks", "  #PATH TYPE = BEZIER\t\n #LOOPING TYPE = LOOP_ON_END \n#LOOPED = TRUE\r\n"
                               "#INITIAL X POSITION = -5\n",
         PATH_BEZIER, PATH_LOOP_ON_END, true, -5},
        {"lower-case true", "#PATH TYPE = LINEAR\n#LOOPING TYPE = PING_PONG\n#LOOPED = true\n#INITIAL X POSITION = 1\n",
         PATH_LINEAR, PATH_PING_PONG, false, 1},
        {"true with a blank", "#PATH TYPE = LINEAR\n#LOOPING TYPE = PING_PONG\n#LOOPED = TRUE \n#INITIAL X POSITION = 1\n",
         PATH_LINEAR, PATH_PING_PONG, false, 1},
        {"unknown names", "#PATH TYPE = SPLINE\n#LOOPING TYPE = linear\n#LOOPED = FALSE\n#INITIAL X POSITION = 99999999999\n",
         PATH_CATMULL, PATH_LOOP_TO_START, false, 2147483647},
        {"lines out of order", "#LOOPING TYPE = NO_LOOP\n#PATH TYPE = LINEAR\n#LOOPED = TRUE\n#INITIAL X POSITION = 3\n",
         PATH_CATMULL, PATH_LOOP_TO_START, true, 3},
    };
    for (const header_case &c : cases) {
        // Each case overwrites HEADER.TXT and loads it into a new path. The expected values show
        // that only exact upper-case "TRUE" sets looped; surrounding blanks and "\r" are allowed
        // around the other lines. Unknown type names keep CATMULL and LOOP_TO_START, and an X
        // position too large for an int clamps to 2147483647. When the first two lines are swapped
        // both types stay at their defaults, but the later lines are still read.
        int path = load("HEADER.TXT", std::string(c.header) + "#INITIAL Y POSITION = 4\n#NODE DATA = 0\n");
        const path_record &r = pt[(size_t)path];
        EXPECT_EQ(r.curve_type, c.curve) << c.name;
        EXPECT_EQ(r.loop_type, c.loop) << c.name;
        EXPECT_EQ(r.looped, c.looped) << c.name;
        EXPECT_EQ(r.origin_x, c.origin_x) << c.name;
        EXPECT_EQ(r.origin_y, 4) << c.name;
    }
}

TEST_F(path_files, NodeLinesFillTheNodeLastNamed)
{
    // The out-of-range node number is reported on stderr, which is captured here for the check at
    // the end.
    testing::internal::CaptureStderr();
    // The file has 3 nodes. Node lines before any NODE NUMBER fill node 0, and several keywords
    // may share one line. "#PRE X POS" sets pre_x, not x. Node 9 lies outside the declared nodes
    // and is reported, and lines after END OF NODE DATA are ignored, so node 0 keeps x = 11, not
    // 999.
    int path = load("ODD.TXT", "#PATH TYPE = LINEAR\n#LOOPING TYPE = NO_LOOP\n#LOOPED = FALSE\n"
                               "#INITIAL X POSITION = 0\n#INITIAL Y POSITION = 0\n#NODE DATA = 3\n"
                               "#X POS = 11\n"                  // before any node number: node 0
                               "#NODE NUMBER = 2 #X POS = 5\n"  // keywords anywhere in a line
                               "\t#PRE X POS = 77\n"            // not an x position
                               "#SPEED IN CURVE = 0\n#SPEED = 40\n"
                               "#NODE NUMBER = 9\n#X POS = 123\n" // outside the declared nodes
                               "#NODE NUMBER = 1\n#FLAG = LANDING ZONE \n"
                               "#END OF NODE DATA\n#NODE NUMBER = 0\n#X POS = 999\n");
    std::string said = testing::internal::GetCapturedStderr();
    const path_record &r = pt[(size_t)path];
    ASSERT_EQ(r.nodes.size(), 3u);
    EXPECT_EQ(r.nodes[0].x, 11);
    EXPECT_EQ(r.nodes[2].x, 5);
    EXPECT_EQ(r.nodes[2].pre_x, 77);
    EXPECT_EQ(r.nodes[2].speed, 40);
    EXPECT_EQ(r.nodes[2].speed_in_curve, 0);
    // The flag text is kept with its trailing blank, and since it is not a number the flag is
    // inactive.
    EXPECT_STREQ(r.nodes[1].flag, "LANDING ZONE ");
    EXPECT_FALSE(r.nodes[1].flag_active);
    EXPECT_EQ(r.nodes[1].x, 0);
    EXPECT_NE(said.find("line 12: node number 9"), std::string::npos) << said;

    testing::internal::CaptureStderr();
    int huge = load("HUGE.TXT", "#PATH TYPE = LINEAR\n#LOOPING TYPE = NO_LOOP\n#LOOPED = FALSE\n"
                                "#INITIAL X POSITION = 0\n#INITIAL Y POSITION = 0\n#NODE DATA = 2000000000\n");
    said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(pt[(size_t)huge].nodes.empty());
    EXPECT_NE(said.find("line 6: 2000000000 nodes cannot be read"), std::string::npos) << said;

    // Without a NODE DATA line no nodes are created, even though node lines follow.
    int none = load("NONE.TXT", "#PATH TYPE = LINEAR\n#LOOPING TYPE = NO_LOOP\n#LOOPED = FALSE\n"
                                "#INITIAL X POSITION = 0\n#INITIAL Y POSITION = 0\n#NODE NUMBER = 0\n#X POS = 4\n");
    EXPECT_TRUE(pt[(size_t)none].nodes.empty());
}

TEST_F(path_files, LoadingAllGivesBrokenPathsAStandIn)
{
    // With debug output on and the log started, load-all writes its failures to logfile.txt, which
    // is read at the end.
    output_debug_information = true;
    MAIN_start_log();
    // The PATHS word list fixes which paths load-all reads and in what order: DIVE at 0, MISSING
    // at 1 and SHORT at 2.
    write_word_lists(folder.path(), {{"PATHS", {"DIVE", "MISSING", "SHORT"}, ".TXT"}});
    GPL_load_global_parameter_list();
    folder.write("kestran/paths/DIVE.TXT", dive_file);
    // The lower-case short.txt is still found for SHORT. Its single node makes the path invalid.
    folder.write("kestran/paths/short.txt", "#PATH TYPE = CATMULL\n#LOOPING TYPE = NO_LOOP\n#LOOPED = TRUE\n"
                                            "#INITIAL X POSITION = 0\n#INITIAL Y POSITION = 0\n#NODE DATA = 1\n");
    PATHS_load_all();
    ASSERT_EQ(number_of_paths_loaded, 3);
    EXPECT_STREQ(pt[0].name, "DIVE");
    EXPECT_STREQ(pt[1].name, "MISSING");
    EXPECT_EQ(pt[0].loop_type, PATH_PING_PONG);
    // Load-all also builds each path's lookup, length, end point and bounding box; bounds[3] is
    // DIVE's largest y.
    EXPECT_EQ(pt[0].length, 200);
    EXPECT_EQ(pt[0].end_y, 200);
    EXPECT_EQ(pt[0].bounds[3], 200);
    for (int path : {1, 2}) {
        const path_record &r = pt[(size_t)path];
        ASSERT_EQ(r.nodes.size(), 2u);
        EXPECT_EQ(r.nodes[1].x, 32);
        EXPECT_EQ(r.curve_type, PATH_LINEAR);
        EXPECT_EQ(r.loop_type, PATH_LOOP_TO_START);
        EXPECT_FALSE(r.looped);
        EXPECT_EQ(r.lookup.size(), 2u);
    }
    // A follower of DIVE at p = 500000 has covered 37.5 % of the way.
    int x, y;
    // 75 is 37.5 % of the length of 200. That is what a speed rising evenly in time from 100 to
    // 300 gives: half the time at an average of 150 covers 150 × 0.5 / 200 = 0.375 of the way.
    PATHS_get_path_position_offset_from_percentage(0, 0, 500000, &x, &y, -1);
    EXPECT_EQ(y, 75);
    std::string log = folder.read("logfile.txt");
    // The resolved file name in the log is written with backslashes.
    EXPECT_NE(log.find("PATH load failed for 'MISSING.TXT' (resolved 'kestran\\paths\\MISSING.TXT')."),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("PATH 'MISSING' invalid after load (nodes=0). Creating fallback 2-node path."),
              std::string::npos);
    EXPECT_NE(log.find("PATH 'SHORT' invalid after load (nodes=1)."), std::string::npos);
}

TEST_F(path_files, RenamingThereAndBackLeavesNoFileToRemove)
{
    write_word_lists(folder.path(), {{"PATHS", {"ALPHA"}, ".TXT"}});
    GPL_load_global_parameter_list();
    folder.write("kestran/paths/alpha.txt", dive_file);
    PATHS_load_all();
    // Renaming returns 1 when the old name exists. The stored name keeps "ALPHA" so a later save
    // can replace alpha.txt, and BETA takes the word-list value 0.
    EXPECT_EQ(PATHS_change_name("ALPHA", "BETA"), 1);
    EXPECT_STREQ(pt[0].stored_name, "ALPHA");
    EXPECT_EQ(GPL_find_word_value("PATHS", "BETA"), 0);
    // Renaming back to the stored name resets it to "UNSET", so save-all has no old file to remove
    // and alpha.txt stays.
    EXPECT_EQ(PATHS_change_name("BETA", "ALPHA"), 1);
    EXPECT_STREQ(pt[0].stored_name, "UNSET");
    EXPECT_TRUE(PATHS_save_all());
    EXPECT_TRUE(folder.exists("kestran/paths/alpha.txt"));
    EXPECT_FALSE(folder.exists("kestran/paths/beta.txt"));
    // An unknown old name returns 0.
    EXPECT_EQ(PATHS_change_name("NOBODY", "X"), 0);
}

TEST_F(path_files, SavingAllReplacesRenamedFilesWithoutLosingAny)
{
    int a = make("ALPHA", 10), b = make("BRAVO", 20);
    // Files for new paths are written with lower-case names.
    ASSERT_TRUE(PATHS_save_all());
    // ALPHA becomes CHARLIE and BRAVO takes the name ALPHA: the file alpha.txt
    // must end up holding the former BRAVO, and bravo.txt must go.
    PATHS_change_name("ALPHA", "CHARLIE");
    PATHS_change_name("BRAVO", "ALPHA");
    EXPECT_STREQ(pt[(size_t)a].name, "CHARLIE");
    EXPECT_STREQ(pt[(size_t)b].name, "ALPHA");
    ASSERT_TRUE(PATHS_save_all());
    EXPECT_NE(folder.read("kestran/paths/alpha.txt").find("#X POS = 20"), std::string::npos);
    EXPECT_NE(folder.read("kestran/paths/charlie.txt").find("#X POS = 10"), std::string::npos);
    EXPECT_FALSE(folder.exists("kestran/paths/bravo.txt"));
    // After a successful save the stored name follows the new name.
    EXPECT_STREQ(pt[(size_t)a].stored_name, "CHARLIE");

    // When the renamed path cannot be written its old file stays.
    PATHS_change_name("CHARLIE", "DELTA");
    // A directory with the temporary file's name makes writing DELTA fail.
    std::filesystem::create_directories(folder.path() + "/kestran/paths/delta.txt.tmp");
    testing::internal::CaptureStderr();
    // Save-all returns false but keeps charlie.txt and does not create delta.txt.
    EXPECT_FALSE(PATHS_save_all());
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("could not be written; the previous file is kept"), std::string::npos) << said;
    EXPECT_TRUE(folder.exists("kestran/paths/charlie.txt"));
    EXPECT_FALSE(folder.exists("kestran/paths/delta.txt"));
}

TEST_F(path_files, NamesThatWouldLeaveThePathsFolderAreNotSaved)
{
    // Saving is refused for a name that would climb out of the paths folder, and nothing is
    // written above it.
    int path = make("../../ESCAPE", 5);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PATHS_save(path));
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("cannot be saved"), std::string::npos) << said;
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "/escape.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "/../escape.txt"));
}
