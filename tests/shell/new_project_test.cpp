// Choosing the project a run works on (-project) and making a new one
// (-new), with the real binary.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "presentation/builtin_font.h"
#include "shell/new_project.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {
// Copies the script language definition from the source tree into the scratch folder; the tests
// that compile scripts or run a game call this before doing so.
void copy_language(const scratch_folder &folder)
{
    fs::copy_file(std::string(KESTRAN_SOURCE_DIR) + "/game/SCRIPTLANGUAGE.TXT", folder.path() + "/SCRIPTLANGUAGE.TXT");
}

// A project whose STARTUP stores its mark in V150, dumps the entities into
// its folder and ends the game.
void write_marking_project(const scratch_folder &folder, const std::string &name, int mark)
{
    // The '.prj' file's first line names the project folder; here it is the same as the project
    // name, so "Beta.prj" points at "Beta/".
    folder.write(name + ".prj", name + "\n");
    const std::string base = name + "/";
    // Each of these lists is written holding only a comment line, so the file exists but declares
    // nothing.
    for (const char *list : {"CONSTANT.TXT", "ZONE_TYPES.TXT", "SPAWN_POINT_TYPES.TXT", "LOCATION_TYPES.TXT",
                             "AI_NODE_TYPES.TXT", "CONTROL_CONSTANTS.TXT"}) {
        folder.write(base + list, "// none\n");
    }
    folder.write(base + "FLAG.TXT", "SCORE\n");
    // A 64 x 48 native screen at multiplier 1 with no loading bar.
    folder.write(base + "project_settings.txt", "#NATIVE_SCREEN_WIDTH = 64\n#NATIVE_SCREEN_HEIGHT = 48\n"
                                                "#NATIVE_SCREEN_MULTIPLIER = 1\n#LOADING_BAR_WIDTH = 0\n");
    // The mark is what lets a dump show which project ran: with mark 111, the dumped STARTUP
    // entity holds VAR_150 = 111.
    folder.write(base + "scripts/startup.txt",
                 "    LET VAR_150 = " + std::to_string(mark) + "\n    STATE_DUMP\n    EXIT_GAME\nLOOP_START\nEND_FRAME\n");
}

// Rows are packed with no padding, 4 bytes a pixel, and at() does no bounds check, so callers keep
// x and y inside the image; at width 320, pixel (2, 1) starts at byte (1 * 320 + 2) * 4 = 1288.
struct image_pixels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t *at(int x, int y) const { return &rgba[((size_t)y * (size_t)width + (size_t)x) * 4]; }
};

// Reads any file IMG_Load accepts and converts it to RGBA32, so bytes come in R, G, B, A order
// whatever the source format; on a load or conversion failure it returns false and leaves out
// unchanged.
bool load_image(const std::string &path, image_pixels &out)
{
    SDL_Surface *loaded = IMG_Load(path.c_str());
    if (!loaded) return false;
    SDL_Surface *surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!surface) return false;
    out.width = surface->w;
    out.height = surface->h;
    out.rgba.resize((size_t)out.width * (size_t)out.height * 4);
    for (int y = 0; y < out.height; y++) {
        // Copied row by row because the surface pitch can be wider than width * 4 bytes.
        memcpy(&out.rgba[(size_t)y * (size_t)out.width * 4], (uint8_t *)surface->pixels + (size_t)y * surface->pitch,
               (size_t)out.width * 4);
    }
    SDL_FreeSurface(surface);
    return true;
}

// Text pixels have all three channels above 200; is_ball below needs a red channel above 200 but
// blue below 120, so the two tests do not match the same pixels.
bool is_white(const uint8_t *p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }
// The new project's ball: orange, never white or grey.
bool is_ball(const uint8_t *p) { return p[0] > 200 && p[1] < 220 && p[2] < 120; }

// Leftmost column holding a pixel the test accepts, or -1.
int leftmost(const image_pixels &image, bool (*accept)(const uint8_t *))
{
    // The scan goes column by column from the left, so the first match found is in the leftmost
    // column that holds one, and that column is what is returned.
    for (int x = 0; x < image.width; x++) {
        for (int y = 0; y < image.height; y++) {
            if (accept(image.at(x, y))) return x;
        }
    }
    return -1;
}
} // namespace

// ---------------------------------------------------------------- -project

TEST(ProjectChoice, AGameRunUsesKestranUnlessProjectNamesAnother)
{
    scratch_folder folder;
    copy_language(folder);
    write_marking_project(folder, "kestran", 111);
    write_marking_project(folder, "Beta", 222);
    for (const char *name : {"kestran", "Beta"}) {
        // Each project is compiled before any run, because a run without compiled scripts is
        // refused, as the third test below shows.
        run_result built = run_kestran({"-headless", "-rebuildscripts", name}, folder.path());
        ASSERT_EQ(built.exit_code, 0) << built.output;
    }

    // With no -project, the run uses kestran: its dump holds 111, and Beta's folder gets no dump.
    run_result plain = run_kestran({"-headless", "-ticks", "5"}, folder.path());
    ASSERT_EQ(plain.exit_code, 0) << plain.output;
    EXPECT_EQ(dumped_entity(folder.read("kestran/entity_dump.txt"), "STARTUP")["VAR_150"], 111);
    EXPECT_FALSE(folder.exists("Beta/entity_dump.txt"));

    // Matched as the rebuild options match, whatever the case; the folder is
    // the one the '.prj' file names.
    run_result chosen = run_kestran({"-headless", "-project", "BETA", "-ticks", "5"}, folder.path());
    // "BETA" matches Beta.prj, yet the dump lands in "Beta/", the spelling written in the '.prj'
    // file.
    ASSERT_EQ(chosen.exit_code, 0) << chosen.output;
    EXPECT_EQ(dumped_entity(folder.read("Beta/entity_dump.txt"), "STARTUP")["VAR_150"], 222);
    // The chosen project's settings must be read from its own folder, so no missing-settings
    // message may appear.
    EXPECT_EQ(chosen.output.find("Project setting file not found"), std::string::npos) << chosen.output;
}

TEST(ProjectChoice, AnUnknownOrConflictingProjectIsRefusedWithTheKnownOnes)
{
    scratch_folder folder;
    write_marking_project(folder, "kestran", 1);
    write_marking_project(folder, "beta", 2);
    // A refused run's arguments and every text its output must contain.
    struct refused_case {
        std::vector<std::string> arguments;
        std::vector<std::string> said;
    };
    // An unknown name lists the known projects in quotes; "../beta" is refused even though beta
    // exists; and -project naming one project while -rebuildscripts names another is a conflict.
    const refused_case cases[] = {
        {{"-headless", "-project", "gamma", "-ticks", "3"},
         {"Unknown project for -project", "'beta'", "'kestran'"}},
        {{"-headless", "-project", "../beta", "-ticks", "3"}, {"Unknown project for -project"}},
        {{"-headless", "-project", "beta", "-rebuildscripts", "kestran"}, {"-project names 'beta'", "-rebuildscripts"}},
    };
    for (const refused_case &c : cases) {
        run_result run = run_kestran(c.arguments, folder.path());
        // Every case puts the -project value at index 2, so that value tells which case failed.
        EXPECT_EQ(run.exit_code, 1) << c.arguments[2] << "\n" << run.output;
        for (const std::string &text : c.said) EXPECT_NE(run.output.find(text), std::string::npos) << run.output;
    }
    // Nothing ran, so nothing was compiled or dumped.
    EXPECT_FALSE(folder.exists("kestran/scriptfile.tsl"));
    EXPECT_FALSE(folder.exists("beta/entity_dump.txt"));
}

TEST(ProjectChoice, AGameWithoutCompiledScriptsNamesTheFolderAndTheCommandAndFails)
{
    scratch_folder folder;
    copy_language(folder);
    write_marking_project(folder, "beta", 2);
    // The scripts were never compiled, so the run stops with exit code 1 and names both the folder
    // and the command that compiles it.
    run_result uncompiled = run_kestran({"-headless", "-project", "beta", "-ticks", "3"}, folder.path());
    EXPECT_EQ(uncompiled.exit_code, 1) << uncompiled.output;
    EXPECT_NE(uncompiled.output.find("in the project folder 'beta/'"), std::string::npos) << uncompiled.output;
    EXPECT_NE(uncompiled.output.find("kestran -rebuildscripts beta"), std::string::npos) << uncompiled.output;

    // Compiled, but with no STARTUP among the scripts.
    fs::rename(folder.path() + "/beta/scripts/startup.txt", folder.path() + "/beta/scripts/title.txt");
    // With startup.txt renamed, the compile still succeeds, but the following run is refused
    // because STARTUP is missing.
    run_result built = run_kestran({"-headless", "-rebuildscripts", "beta"}, folder.path());
    ASSERT_EQ(built.exit_code, 0) << built.output;
    run_result no_startup = run_kestran({"-headless", "-project", "beta", "-ticks", "3"}, folder.path());
    EXPECT_EQ(no_startup.exit_code, 1) << no_startup.output;
    EXPECT_NE(no_startup.output.find("has no script named STARTUP"), std::string::npos) << no_startup.output;
    EXPECT_NE(no_startup.output.find("'beta/'"), std::string::npos) << no_startup.output;
    EXPECT_NE(no_startup.output.find("kestran -rebuildscripts beta"), std::string::npos) << no_startup.output;
}

// ---------------------------------------------------------------- -new

TEST(NewProject, NamesAreLettersDigitsUnderscoresAndDashes)
{
    // Short names made of letters, digits, underscores and dashes are accepted.
    for (const char *good : {"a", "Breakout", "my_game-2", "X9"}) EXPECT_TRUE(NEW_PROJECT_is_valid_name(good)) << good;
    // 65 letters, each one valid on its own, so length alone makes this name fail.
    std::string too_long(65, 'a');
    // The rejected names cover the empty name, both path separators, dots, a drive colon, a space,
    // an absolute path and the name that is too long.
    for (const char *bad : {"", "a/b", "..", "../x", "a\\b", "c:x", "has space", "dot.name", "/abs", too_long.c_str()}) {
        EXPECT_FALSE(NEW_PROJECT_is_valid_name(bad)) << bad;
    }
}

// Made, compiled and run as a designer would: the screen shows HELLO in the
// font exactly where the STARTUP script writes it, and the ball moves.
TEST(NewProject, ANewProjectCompilesAndShowsHelloAndAMovingBall)
{
    scratch_folder folder;
    copy_language(folder);
    // -new writes the project and tells the designer which rebuild command to run next.
    run_result made = run_kestran({"-new", "hello"}, folder.path());
    ASSERT_EQ(made.exit_code, 0) << made.output;
    EXPECT_NE(made.output.find("kestran -rebuildscripts hello"), std::string::npos) << made.output;
    EXPECT_EQ(folder.read("hello.prj"), "hello\n");
    EXPECT_NE(folder.read("hello/README.txt").find("scripts/startup.txt"), std::string::npos);
    std::string config = folder.read("hello/config.txt");
    // rfind("//", 0) == 0 means the config starts with a comment line.
    EXPECT_EQ(config.rfind("//", 0), 0u) << config;
    EXPECT_NE(config.find("#PLAYER_INPUT 1 FIRE = (KEYBOARD)(z)"), std::string::npos) << config;
    // The font image is drawn from the glyphs the sample game's is drawn from.
    const std::string font = "/sprites/font[set][6][8][0][0].png";
    // A tolerance of 0 and an expected result of 0 per mille means the two font images must match
    // pixel for pixel.
    EXPECT_EQ(differing_pixels_per_mille(folder.path() + "/hello" + font,
                                         std::string(KESTRAN_GENERATED_GAME) + "/kestran" + font, 0),
              0);

    run_result built = run_kestran({"-headless", "-rebuildscripts", "hello"}, folder.path());
    ASSERT_EQ(built.exit_code, 0) << built.output;
    // Two separate runs, of 5 and 40 ticks, each saving a screenshot when they end; the ball's
    // shift between the two shows that it moves.
    run_result early = run_kestran({"-headless", "-project", "hello", "-ticks", "5", "-screenshot", "early.png"},
                                   folder.path());
    ASSERT_EQ(early.exit_code, 0) << early.output;
    run_result late = run_kestran({"-headless", "-project", "hello", "-ticks", "40", "-screenshot", "late.png"},
                                  folder.path());
    ASSERT_EQ(late.exit_code, 0) << late.output;

    image_pixels shot, later;
    ASSERT_TRUE(load_image(folder.path() + "/early.png", shot));
    ASSERT_TRUE(load_image(folder.path() + "/late.png", later));
    // The screenshot is the 320 x 240 screen times a whole-number scale: a width of 640 gives
    // scale 2, and the height must then be 480.
    ASSERT_GE(shot.width, 320);
    int scale = shot.width / 320;
    ASSERT_EQ(shot.height, 240 * scale);

    // The white pixels are the text: their top left corner is the H's, and
    // every pixel of the five 6 x 8 cells from there is lit exactly where a
    // glyph of HELLO is.
    int left = leftmost(shot, is_white), top = -1;
    ASSERT_GE(left, 0) << "no text on the screen";
    // top becomes the first row, from the top, that holds a white pixel; the outer loop stops once
    // it is set.
    for (int y = 0; y < shot.height && top < 0; y++) {
        for (int x = 0; x < shot.width; x++) {
            if (is_white(shot.at(x, y))) {
                top = y;
                break;
            }
        }
    }
    // Divided by the scale, the text's corner must be within 8 native pixels of (145, 100).
    EXPECT_NEAR(left / scale, 145, 8);
    EXPECT_NEAR(top / scale, 100, 8);
    const char *word = "HELLO";
    int wrong = 0;
    // BUILTIN_FONT_ROWS is indexed from character 32; each row byte holds a 5-pixel glyph row with
    // 0x10 as the leftmost column, and the cell's last row and sixth column must stay dark.
    for (int letter = 0; letter < 5; letter++) {
        const uint8_t *rows = BUILTIN_FONT_ROWS[word[letter] - 32];
        for (int row = 0; row < BUILTIN_FONT_CELL_HEIGHT; row++) {
            for (int column = 0; column < BUILTIN_FONT_CELL_WIDTH; column++) {
                bool lit = row < 7 && column < 5 && (rows[row] & (0x10 >> column));
                // Sampling at the middle of each scaled pixel: with scale 2, column 3 of letter 1
                // is read at x = left + (6 + 3) * 2 + 1 = left + 19.
                int x = left + (letter * BUILTIN_FONT_CELL_WIDTH + column) * scale + scale / 2;
                int y = top + row * scale + scale / 2;
                if (is_white(shot.at(x, y)) != lit) wrong++;
            }
        }
    }
    EXPECT_EQ(wrong, 0);

    // The ball is found by its leftmost orange column in each screenshot, so the later one must
    // lie further right.
    int ball_early = leftmost(shot, is_ball), ball_late = leftmost(later, is_ball);
    ASSERT_GE(ball_early, 0) << "no ball on the screen";
    ASSERT_GE(ball_late, 0) << "no ball on the later screen";
    EXPECT_GT(ball_late - ball_early, 40 * scale); // 35 ticks at 2 pixels a tick
}

TEST(NewProject, AnExistingOrUnsafeNameIsRefusedAndNothingIsWritten)
{
    scratch_folder folder;
    // A project named hello is made first so that the name is taken; its startup script is then
    // overwritten with "mine" so that any rewrite would show.
    ASSERT_EQ(run_kestran({"-new", "hello"}, folder.path()).exit_code, 0);
    folder.write("hello/scripts/startup.txt", "mine");
    // A plain folder with no '.prj' file also takes the name.
    folder.write("taken/notes.txt", "a folder of something else");
    struct refused_case {
        std::string name, said;
    };
    // "HELLO" is refused as existing, so the existing-name check ignores case; the remaining names
    // fail the character rule.
    const refused_case cases[] = {
        {"hello", "already exists"}, {"HELLO", "already exists"}, {"taken", "already exists"},
        {"a/b", "letters, digits"},  {"..", "letters, digits"},   {"../escaped", "letters, digits"},
        {"dot.name", "letters, digits"},
    };
    for (const refused_case &c : cases) {
        run_result run = run_kestran({"-new", c.name}, folder.path());
        EXPECT_EQ(run.exit_code, 1) << c.name << "\n" << run.output;
        EXPECT_NE(run.output.find(c.said), std::string::npos) << c.name << "\n" << run.output;
    }
    // After every refusal, the existing project is untouched and none of the refused names left a
    // file or folder behind.
    EXPECT_EQ(folder.read("hello/scripts/startup.txt"), "mine");
    EXPECT_FALSE(folder.exists("taken.prj"));
    EXPECT_FALSE(folder.exists("a"));
    EXPECT_FALSE(folder.exists("dot.name.prj"));
    // "../escaped" would have landed in the scratch folder's parent, so that is where the test
    // looks.
    EXPECT_FALSE(fs::exists(fs::path(folder.path()).parent_path() / "escaped.prj"));
    EXPECT_FALSE(fs::exists(fs::path(folder.path()).parent_path() / "escaped"));
}
