/*
 * Checks the start-up load sequence, the close-down, the loading picture layout and the resource
 * batch file, each run in a scratch folder that is the working directory. The load_sequence
 * fixture resets the shared globals (project name, debug logging, parse_all_data, loading-screen
 * and progress-bar settings) before every test and restores them after. Most tests load word lists
 * through load_word_lists, then call the load or close-down entry points and compare logfile.txt
 * or captured stderr with exact text. The last test runs the built program headless with -debug
 * and checks only that the logged step names appear in order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "compiler/global_param_list.h"
#include "geometry/math_stuff.h"
#include "shell/config.h"
#include "shell/load_sequence.h"
#include "shell/main.h"
#include "shell/platform.h"
#include "sound/sound_sdl.h"
#include "support/test_support.h"

namespace {
// Expected exactly once in both the in-process load's stderr and the full program's output, since
// neither scratch folder holds a script file.
const char loaded_script_message[] = "'SCRIPTFILE.TSL' or 'SCRIPTS.TXT' not present! Where the hell is it? Eh?! EH!?!";

// Counts every place the part starts, overlapping ones included: "aa" in "aaaa" counts 3.
size_t count_of(const std::string &text, const std::string &part)
{
    size_t count = 0;
    // Resuming the search at at + 1 rather than past the match is what lets overlapping matches
    // count.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count++;
    return count;
}

// The log without the sound layer's own lines: the stream loader thread
// writes its line whenever it finishes.
std::string without_sound_lines(const std::string &log)
{
    // Walks the log line by line; each kept piece carries its own newline, so the kept text joins
    // back exactly.
    std::string kept;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        // A last line without a newline runs to the end of the log and is still judged by its
        // first four characters.
        end = end == std::string::npos ? log.size() : end + 1;
        // Only lines starting with "SDL " are dropped; the loader thread's line can land anywhere
        // among the others, so exact comparisons must leave it out.
        if (log.compare(start, 4, "SDL ") != 0) kept += log.substr(start, end - start);
        start = end;
    }
    return kept;
}

// Each test gets a fresh scratch folder; SetUp gives the same starting settings every time.
struct load_sequence : ::testing::Test {
    scratch_folder folder;
    void SetUp() override
    {
        PLATFORM_set_headless(true);
        // The project name appears in every batch-file path, such as kestran\data.dat.
        strcpy(project, "kestran");
        output_debug_information = false;
        // True selects the developer load path (text files and editor icons);
        // CompiledDataRunsLoadCompiledTextAndNoEditorIcons turns it off.
        parse_all_data = true;
        strcpy(loading_screen_image_name, "");
        loading_screen_frame = -1;
        loading_screen_scale = 1.0f;
        // These make the bar box run from (200, 400) to (200 + 240, 400 + 16) = (440, 416), as
        // LoadingBarArithmetic expects.
        progress_bar_x = 200;
        progress_bar_y = 400;
        progress_bar_width = 240;
        progress_bar_height = 16;
    }
    void TearDown() override
    {
        // The load tests start the sound layer, so it is shut down before the next test starts it
        // again.
        SOUND_shutdown();
        output_debug_information = false;
        parse_all_data = true;
        loading_screen_frame = -1;
        strcpy(loading_screen_image_name, "");
        strcpy(project, "kestran");
        // Frees word lists left by load_word_lists or by a load so the next test starts without
        // any.
        GPL_destroy_lists();
    }
    // Word lists written straight into the working directory, where the
    // project file names look first.
    void load_word_lists(const std::string &lists, int words)
    {
        // gpl_list_size.txt holds the total word count of all lists; batch_lists has 3 + 1 + 0 + 1
        // = 5.
        folder.write("gpl_list_size.txt", std::to_string(words) + "\n");
        // The list file must end with the end marker; it is appended here so callers pass only the
        // lists.
        folder.write("global_parameter_list.txt", lists + "#END_OF_PARAMETER_LIST\n");
        testing::internal::CaptureStderr();
        GPL_load_global_parameter_list();
        // Well-formed lists load silently; any complaint fails the test here rather than later.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
};

// The whole developer-run log with no word lists, no tilemaps and the sound lines removed; every
// step prints its name and then OK.
const char developer_run_log[] = "Loading tokenised script file...\n\tOK!\n"
                                 "Setting up sound...\n\tOK!\n"
                                 "Loading sound effects...\n\tOK!\n"
                                 "Opening sound streams...\n\tOK!\n"
                                 "Loading text files...\n\tOK!\n"
                                 // No word lists are loaded: the graphics loader says so.
                                 "Loading graphics...\nSPRITES list missing or invalid in global parameter list.\n"
                                 "\tOK!\n"
                                 "Loading editor icons...\n\tOK!\n\n"
                                 "Blanking entity data tables...\n\tOK!\n\n"
                                 "Creating trigonometry tables...\n\tOK!\n\n"
                                 "Loading prefabs...\n\tOK!\n\n"
                                 "Loading datatables...\n\tOK!\n\n"
                                 "Loading game descriptor file...\n\tOK!\n"
                                 "Loading editor settings file...\n\tOK!\n"
                                 "Loading tilesets from verbose files...\n\tOK!\n"
                                 "Loading tilemaps from verbose files...\n"
                                 "No tilemaps loaded from GPL list. Falling back to tilemaps/ directory scan.\n"
                                 "\tOK!\n"
                                 "Tilemap validation failed: no tilemaps are loaded.\n"
                                 "Linking zone type indexes to names...\n\tOK!\n"
                                 "Linking waypoint indexes to names...\n\tOK!\n"
                                 "Linking spawn points together...\n\tOK!\n"
                                 "Loading paths...\n\tOK!\n"
                                 "Cross referencing resources...\n\tOK!\n"
                                 "Setting up Simple GUI code...\n\tOK!\n"
                                 "Setting up zone shortcut lists...\n\tOK!\n"
                                 "Setting up localised zone lists...\n\tOK!\n"
                                 "Generating AI node lookup tables...\n\tOK!\n";
// Every table is freed, each step logged in its fixed order.
const char close_down_log[] = "CLOSING DOWN...\n\n"
                              "Destroying object collision buffers tables...\n"
                              "Destroying starfields...\n"
                              "Destroying window sorting queues and windows...\n"
                              "Destroying tile block collision shapes and tile priority/property list...\n"
                              "Destroying flag arrays...\n"
                              "Destroying sprite list and bmp list...\n"
                              "Destroying renderer state...\n"
                              "Destroying textfiles...\n"
                              "Destroying tilemaps...\n"
                              "Destroying tilesets...\n"
                              "Destroying paths...\n"
                              "Destroying prefabs...\n"
                              "Destroying trig tables...\n"
                              "Destroying hiscore tables...\n"
                              "Destroying datatables...\n"
                              "Destroying Scripts...\n"
                              "Destroying All Entity's Arrays...\n"
                              "Destroying Global Parameter Lists...\n";
} // namespace

TEST_F(load_sequence, StepsAreLoggedInTheirFixedOrder)
{
    output_debug_information = true;
    // Zeroing the first entry proves the load rebuilds the trigonometry tables: afterwards it
    // reads 10001 again.
    cos_table[0] = 0;
    testing::internal::CaptureStderr();
    GAME_load_and_set_up_everything();
    std::string said = testing::internal::GetCapturedStderr();
    // The stream loader writes to the log from its own thread, so the log is read only after it
    // has finished.
    SOUND_wait_for_stream_loader();
    std::string log = folder.read("logfile.txt");
    EXPECT_EQ(without_sound_lines(log), developer_run_log);
    // The sound line is checked in the unfiltered log, where it must directly follow the sound
    // step.
    EXPECT_NE(log.find("Setting up sound...\nSDL audio backend initialized"), std::string::npos) << log;
    EXPECT_EQ(count_of(said, loaded_script_message), 1u) << said;
    EXPECT_EQ(MATH_get_cos_table_value(0), 10001);
}

TEST_F(load_sequence, CompiledDataRunsLoadCompiledTextAndNoEditorIcons)
{
    output_debug_information = true;
    // False selects compiled data: compiled text files are loaded and editor icons are skipped.
    parse_all_data = false;
    testing::internal::CaptureStderr();
    GAME_load_and_set_up_everything();
    testing::internal::GetCapturedStderr();
    SOUND_wait_for_stream_loader();
    std::string log = without_sound_lines(folder.read("logfile.txt"));
    // With no editor icons, graphics is followed straight by blanking the entity tables.
    EXPECT_NE(log.find("Loading graphics...\nSPRITES list missing or invalid in global parameter list.\n\tOK!\n"
                       "Blanking entity data tables..."),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Loading compiled text files...\n\tOK!\n"), std::string::npos);
    EXPECT_EQ(log.find("Loading text files..."), std::string::npos);
    EXPECT_EQ(log.find("Loading editor icons..."), std::string::npos);
}

TEST_F(load_sequence, NothingIsLoggedWithoutDebugging)
{
    testing::internal::CaptureStderr();
    GAME_load_and_set_up_everything();
    GAME_destroy_everything(false);
    testing::internal::GetCapturedStderr();
    // Without debug output neither the load nor the close-down creates a log file.
    EXPECT_FALSE(folder.exists("logfile.txt"));
}

TEST_F(load_sequence, LoadingPictureNeedsItsSpriteAndFrame)
{
    MAIN_loading_picture_layout layout;
    // An empty sprite name gives no layout.
    EXPECT_FALSE(MAIN_get_loading_picture_layout("", 50, &layout)); // nothing configured
    // The list maps TITLE to sprite 4; FONT is there so the match is by name, not by position.
    load_word_lists("#PARAMETER LIST NAME = SPRITES\n#PARAMETER LIST SIZE = 2\nFONT = 0\nTITLE = 4\n", 2);
    strcpy(loading_screen_image_name, "TITLE");
    // A frame of -1 still means no layout, even with a known sprite.
    EXPECT_FALSE(MAIN_get_loading_picture_layout("", 50, &layout)); // no frame configured
    loading_screen_frame = 2;
    strcpy(loading_screen_image_name, "MISSING");
    // A sprite name not in the SPRITES list gives no layout even with a frame set.
    EXPECT_FALSE(MAIN_get_loading_picture_layout("", 50, &layout));
    strcpy(loading_screen_image_name, "TITLE");
    loading_screen_scale = 0.5f;
    // The layout copies the list's sprite number, the configured frame and the scale unchanged.
    ASSERT_TRUE(MAIN_get_loading_picture_layout("", 50, &layout));
    EXPECT_EQ(layout.sprite, 4);
    EXPECT_EQ(layout.frame, 2);
    EXPECT_FLOAT_EQ(layout.scale, 0.5f);

    // Drawing goes through the same steps; it must not trip over anything.
    MAIN_draw_loading_picture("Loading", 30);
    MAIN_draw_loading_screen_over_game();
}

TEST_F(load_sequence, LoadingBarArithmetic)
{
    // TITLE is sprite 0, so this case also shows that sprite 0 counts as found.
    load_word_lists("#PARAMETER LIST NAME = SPRITES\n#PARAMETER LIST SIZE = 1\nTITLE = 0\n", 1);
    strcpy(loading_screen_image_name, "TITLE");
    loading_screen_frame = 0;
    struct {
        const char *message;
        int percent;
        bool fill;
        int fill_x2, fill_red;
        // Fill ends and red values as the layout computes them; red grows with percent, 50 giving
        // 127 and 30 giving 76, so 255 * percent / 100 rounded down fits every case.
        bool message_shown;
    } cases[] = {
        {"", 0, false, 0, 0, false},
        {"Hi", 50, true, 320, 127, true},
        {"", 100, true, 439, 255, false},
        {"", 400, true, 439, 255, false}, // never beyond the box
        {nullptr, 30, true, 273, 76, false},
    };
    for (const auto &c : cases) {
        MAIN_loading_picture_layout layout;
        ASSERT_TRUE(MAIN_get_loading_picture_layout(c.message, c.percent, &layout));
        EXPECT_TRUE(layout.bar);
        EXPECT_EQ(layout.bar_x1, 200);
        EXPECT_EQ(layout.bar_y1, 400);
        EXPECT_EQ(layout.bar_x2, 440);
        EXPECT_EQ(layout.bar_y2, 416);
        EXPECT_EQ(layout.fill, c.fill) << c.percent;
        if (c.fill) {
            // The fill sits 2 pixels inside the box on the left, top and bottom: 202, 402 and 416
            // - 2 = 414.
            EXPECT_EQ(layout.fill_x1, 202);
            EXPECT_EQ(layout.fill_y1, 402);
            EXPECT_EQ(layout.fill_x2, c.fill_x2) << c.percent;
            EXPECT_EQ(layout.fill_y2, 414);
            EXPECT_EQ(layout.fill_red, c.fill_red) << c.percent;
        }
        EXPECT_EQ(layout.message, c.message_shown);
        if (c.message_shown) {
            // A shown message is centred on the bar, (200 + 440) / 2 = 320, and placed 4 pixels
            // below its top.
            EXPECT_EQ(layout.message_x, 320);
            EXPECT_EQ(layout.message_y, 404);
        }
    }
    // A bar of zero width gives no bar and, with it, no message, though the picture layout still
    // succeeds.
    progress_bar_width = 0;
    MAIN_loading_picture_layout layout;
    ASSERT_TRUE(MAIN_get_loading_picture_layout("Hi", 50, &layout));
    EXPECT_FALSE(layout.bar);
    EXPECT_FALSE(layout.message);
}

namespace {
// STREAMS is empty, MUSIC is absent and SUB/TREE holds a slash, so together with the tagged sprite
// names these cover each path the batch writer takes.
const char batch_lists[] = "#PARAMETER LIST NAME = SPRITES\n#PARAMETER LIST EXTENSION = .PNG\n#PARAMETER LIST SIZE = 3\n"
                           "FONT[ARB] = 0\nSHIP[SET][32][16][16][8] = 1\nSUB/TREE = 2\n\n"
                           "#PARAMETER LIST NAME = SOUND_FX\n#PARAMETER LIST EXTENSION = .WAV\n#PARAMETER LIST SIZE = 1\n"
                           "BANG = 0\n\n"
                           "#PARAMETER LIST NAME = STREAMS\n#PARAMETER LIST EXTENSION = .OGG\n#PARAMETER LIST SIZE = 0\n\n"
                           "#PARAMETER LIST NAME = PATHS\n#PARAMETER LIST EXTENSION = .TXT\n#PARAMETER LIST SIZE = 1\n"
                           "LOOP = 0\n\n";

// Each archive is deleted, then rebuilt one file at a time; empty or absent lists still get their
// del line, and the slash in SUB/TREE becomes a backslash.
const char expected_batch[] = "del kestran\\data.dat\n"
                              "dat kestran\\data.dat -a kestran\\global_parameter_list.txt -k -t DATA -c0\n"
                              "dat kestran\\data.dat -a kestran\\gpl_list_size.txt -k -t DATA -c0\n"
                              "dat kestran\\data.dat -a kestran\\cptf.txt -k -t DATA -c0\n"
                              "dat kestran\\data.dat -a kestran\\project_settings.txt -k -t DATA -c0\n"
                              "\n"
                              "del kestran\\gfx.dat\n"
                              "dat kestran\\gfx.dat -a kestran\\SPRITES\\FONT[ARB].TXT -k -t DATA\n"
                              "dat kestran\\gfx.dat -a kestran\\SPRITES\\FONT[ARB].PNG -k -t BMP -c0\n"
                              "dat kestran\\gfx.dat -a kestran\\SPRITES\\SHIP[SET][32][16][16][8].PNG -k -t BMP -c0\n"
                              "dat kestran\\gfx.dat -a kestran\\SPRITES\\SUB\\TREE.PNG -k -t BMP -c0\n"
                              "dat kestran\\gfx.dat -a editor\\editor_gui.bmp -k -t BMP -c0\n"
                              "dat kestran\\gfx.dat -a editor\\editor_bitmask.bmp -k -t BMP -c0\n"
                              "dat kestran\\gfx.dat -a editor\\editor_object_sides.bmp -k -t BMP -c0\n"
                              "\n"
                              "del kestran\\sfx.dat\n"
                              "dat kestran\\sfx.dat -a kestran\\SOUND_FX\\BANG.WAV -k -t DATA -c0\n"
                              "\n"
                              "del kestran\\stream.dat\n"
                              "\n"
                              "del kestran\\music.dat\n"
                              "\n"
                              "del kestran\\paths.dat\n"
                              "dat kestran\\paths.dat -a kestran\\PATHS\\LOOP.TXT -k -t DATA -c0\n";
} // namespace

TEST_F(load_sequence, CloseDownWritesTheBatchFileOnlyWhenAsked)
{
    load_word_lists(batch_lists, 5);
    output_debug_information = true;
    // An old batch file under the plain name stays when no batch is asked for and is removed when
    // one is.
    folder.write("data_compile.bat", "old\n");
    GAME_destroy_everything(false);
    EXPECT_FALSE(folder.exists("data_compile_kestran.BAT"));
    EXPECT_TRUE(folder.exists("data_compile.bat"));
    // The close-down log must match exactly, step for step.
    EXPECT_EQ(folder.read("logfile.txt"), close_down_log);

    // The close-down freed the word lists with everything else.
    load_word_lists(batch_lists, 5);
    GAME_destroy_everything(true);
    // Passing true writes the batch file named after the project.
    EXPECT_EQ(folder.read("data_compile_kestran.BAT"), expected_batch);
    EXPECT_FALSE(folder.exists("data_compile.bat"));
    // No temporary file is left beside the finished batch file.
    EXPECT_FALSE(folder.exists("data_compile_kestran.BAT.tmp"));
}

TEST_F(load_sequence, BatchFileKeepsShellMetacharactersOut)
{
    load_word_lists("#PARAMETER LIST NAME = SOUND_FX\n#PARAMETER LIST EXTENSION = .WAV\n#PARAMETER LIST SIZE = 6\n"
                    "GOOD = 0\nBAD&DEL = 1\nPIPE|MORE = 2\nTO>NUL = 3\n50%OFF = 4\nQUOTE\"D = 5\n\n"
                    "#PARAMETER LIST NAME = MUSIC\n#PARAMETER LIST EXTENSION = .OGG^X\n#PARAMETER LIST SIZE = 1\n"
                    "SONG = 0\n\n",
                    7);
    testing::internal::CaptureStderr();
    GAME_create_resource_bat_file();
    std::string said = testing::internal::GetCapturedStderr();
    std::string batch = folder.read("data_compile_kestran.BAT");
    EXPECT_NE(batch.find("dat kestran\\sfx.dat -a kestran\\SOUND_FX\\GOOD.WAV -k -t DATA -c0\n"), std::string::npos);
    // A name with &, |, >, % or " is left out of the batch file; a ^ in the MUSIC extension keeps
    // out the whole list, SONG included.
    for (const char *refused : {"BAD&DEL", "PIPE|MORE", "TO>NUL", "50%OFF", "QUOTE\"D", ".OGG^X", "SONG"}) {
        EXPECT_EQ(batch.find(refused), std::string::npos) << refused;
    }
    // Each refused name or extension is reported on stderr; SONG itself is not.
    for (const char *reported : {"BAD&DEL", "PIPE|MORE", "TO>NUL", "50%OFF", "QUOTE\"D", ".OGG^X"}) {
        EXPECT_NE(said.find(reported), std::string::npos) << reported;
    }
    EXPECT_NE(batch.find("\ndel kestran\\paths.dat\n"), std::string::npos); // the rest is still written

    // A shell character in the project name stops the batch file from being written at all.
    strcpy(project, "ke&stran");
    testing::internal::CaptureStderr();
    GAME_create_resource_bat_file();
    said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("The project name 'ke&stran'"), std::string::npos);
    EXPECT_FALSE(folder.exists("data_compile_ke&stran.BAT"));
}

TEST_F(load_sequence, BatchFileThatCannotBeCreatedIsSkipped)
{
    load_word_lists(batch_lists, 5);
    // A folder at the temporary file's path blocks the write, so no batch file results.
    write_file(folder.path() + "/data_compile_kestran.BAT.tmp/blocker", ""); // a folder where the file would go
    testing::internal::CaptureStderr();
    GAME_create_resource_bat_file();
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(folder.exists("data_compile_kestran.BAT"));
}

TEST(LoadSequenceRun, HeadlessDebugRunLogsTheLoadStepsInOrder)
{
    scratch_folder folder;
    copy_fixture("load_sequence", folder.path());
    // Three ticks would be enough for a short run; here the game never starts, so the value only
    // reaches the command line.
    run_result result = run_kestran({"-headless", "-debug", "-ticks", "3"}, folder.path());
    // The fixture has no compiled scripts: everything loads and closes down,
    // but the game itself refuses to start and the run fails.
    ASSERT_EQ(result.exit_code, 1) << result.output;
    EXPECT_NE(result.output.find("The game cannot start: no compiled scripts"), std::string::npos) << result.output;
    EXPECT_EQ(count_of(result.output, loaded_script_message), 1u) << result.output;
    std::string log = folder.read("logfile.txt");
    std::vector<std::string> steps = {
        "Loading Project Settings...",  "Loading global parameter lists...", "Loading Config...",
        "Setting up frame counter...", "Loading tokenised script file...",  "Setting up sound...",
        "Loading sound effects...",    "Opening sound streams...",          "Loading compiled text files...",
        "Loading graphics...",         "Blanking entity data tables...",    "Creating trigonometry tables...",
        "Loading prefabs...",          "Loading datatables...",             "CLOSING DOWN...",
    };
    // Each step is searched for after the previous match, so a step that is missing or out of
    // place fails with the full log shown.
    size_t at = 0;
    for (const std::string &step : steps) {
        size_t found = log.find(step + "\n", at);
        ASSERT_NE(found, std::string::npos) << "'" << step << "' missing or out of order in:\n" << log;
        at = found + step.size();
    }
    EXPECT_EQ(log.find("Loading editor icons..."), std::string::npos);
    // In a compiled-data run the datatables step is still followed by its blank line.
    EXPECT_NE(log.find("Loading datatables...\n\tOK!\n\n"), std::string::npos);
    // A release run writes no batch file.
    EXPECT_FALSE(folder.exists("data_compile_kestran.BAT"));
}
