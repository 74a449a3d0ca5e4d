// The fixture games "render_golden" (sprites, windows, text) and
// "render_golden_animation" (starfields and animated sprites) drawn by the
// real binary: their screenshots are compared with the committed reference
// images, headless and in a real window on a virtual X display.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {
std::string reference_image(const std::string &fixture)
{
    return std::string(KESTRAN_FIXTURES) + "/" + fixture + "/expected.png";
}


// The fixture with the language file and the generated images it was drawn
// with (the background, font and ship sheet, at places 0, 1 and 2 of its
// sprite list), compiled.
void prepare_fixture(const scratch_folder &folder, const std::string &fixture = "render_golden")
{
    copy_fixture(fixture, folder.path());
    const std::string generated = std::string(KESTRAN_GENERATED_GAME) + "/kestran/";
    fs::create_directories(folder.path() + "/kestran/sprites");
    for (const char *file : {"icon.png", "sprites/background[set][320][240][0][0].png",
                             "sprites/font[set][6][8][0][0].png", "sprites/ships[set][16][16][8][8].png"}) {
        fs::copy_file(generated + file, folder.path() + "/kestran/" + file, fs::copy_options::overwrite_existing);
    }
    fs::copy_file(std::string(KESTRAN_SOURCE_DIR) + "/game/SCRIPTLANGUAGE.TXT", folder.path() + "/SCRIPTLANGUAGE.TXT");
    run_result built = run_kestran({"-headless", "-rebuildscripts", "kestran"}, folder.path());
    ASSERT_EQ(built.exit_code, 0) << built.output;
}

bool have_program(const char *name)
{
    std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
    return system(command.c_str()) == 0;
}

// Runs the binary on a virtual X display with SDL's default video driver.
int run_in_xvfb(const std::string &folder, const std::vector<std::string> &arguments, std::string &output)
{
    std::string log = folder + "/xvfb_run.log";
    pid_t child = fork();
    if (child == 0) {
        int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        if (chdir(folder.c_str()) != 0) _exit(127);
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("DISPLAY");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("KESTRAN_SDL2_NOVSYNC", "1", 1);
        // The system GL and D-Bus libraries keep a few allocations to the end.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        setenv("HOME", folder.c_str(), 1);
        std::vector<std::string> all = {"xvfb-run", "-a", "-s", "-screen 0 640x480x24", KESTRAN_BINARY};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char *> argv;
        for (std::string &a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp("xvfb-run", argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    output = read_file(log);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}


// The same renderer on the same data: at most 0.2% of the pixels may
// differ, and none by more than a rounding step of 16.
void expect_headless_run_matches(const std::string &fixture)
{
    scratch_folder folder;
    prepare_fixture(folder, fixture);
    run_result run = run_kestran({"-headless", "-ticks", "6", "-screenshot", "shot.png"}, folder.path());
    ASSERT_EQ(run.exit_code, 0) << run.output;
    ASSERT_TRUE(folder.exists("shot.png")) << run.output;
    if (getenv("KESTRAN_UPDATE_GOLDEN")) {
        fs::copy_file(folder.path() + "/shot.png", reference_image(fixture), fs::copy_options::overwrite_existing);
        GTEST_SKIP() << "reference image written";
    }
    int differing = differing_pixels_per_mille(folder.path() + "/shot.png", reference_image(fixture), 16);
    EXPECT_GE(differing, 0) << "the images cannot be compared";
    EXPECT_LE(differing, 2) << run.output;
}
} // namespace

TEST(GoldenImage, HeadlessDrawingMatchesTheReference) { expect_headless_run_matches("render_golden"); }

// Seeded starfields after six steps (radial streaks and parallel points in
// graded colours) and two sprites six ticks into their animations.
TEST(GoldenImage, HeadlessStarfieldsAndAnimationsMatchTheReference)
{
    expect_headless_run_matches("render_golden_animation");
}

namespace {
// A real renderer rasterises turned and scaled sprites, points and lines its
// own way: edges may differ, so at most 3% of the pixels may differ by more
// than 64.
void expect_real_window_matches(const std::string &fixture)
{
    if (!have_program("xvfb-run") || !have_program("Xvfb")) GTEST_SKIP() << "xvfb-run is not installed";
    scratch_folder folder;
    prepare_fixture(folder, fixture);
    std::string output;
    int code = run_in_xvfb(folder.path(), {"-ticks", "6", "-screenshot", "window.png"}, output);
    ASSERT_EQ(code, 0) << output;
    ASSERT_TRUE(folder.exists("window.png")) << output;
    int differing = differing_pixels_per_mille(folder.path() + "/window.png", reference_image(fixture), 64);
    EXPECT_GE(differing, 0) << "the images cannot be compared";
    EXPECT_LE(differing, 30) << output;
}
} // namespace

TEST(GoldenImage, ARealWindowDrawsWhatTheHeadlessRunDraws) { expect_real_window_matches("render_golden"); }

TEST(GoldenImage, ARealWindowDrawsTheSameStarfieldsAndAnimations)
{
    expect_real_window_matches("render_golden_animation");
}
