// The fixture game "render_golden" drawn by the real binary: its screenshot
// is compared with the committed reference image, headless and in a real
// window on a virtual X display.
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
const std::string reference_image = std::string(KESTRAN_FIXTURES) + "/render_golden/expected.png";

// Pixels whose largest channel difference exceeds the threshold, in parts
// per thousand of the image; -1 when the images cannot be compared.
int differing_per_mille(const std::string &a, const std::string &b, int threshold)
{
    SDL_Surface *first = IMG_Load(a.c_str()), *second = IMG_Load(b.c_str());
    int result = -1;
    if (first && second && first->w == second->w && first->h == second->h) {
        SDL_Surface *x = SDL_ConvertSurfaceFormat(first, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_Surface *y = SDL_ConvertSurfaceFormat(second, SDL_PIXELFORMAT_RGBA32, 0);
        int64_t differing = 0;
        for (int row = 0; row < x->h; row++) {
            const uint8_t *p = (const uint8_t *)x->pixels + row * x->pitch;
            const uint8_t *q = (const uint8_t *)y->pixels + row * y->pitch;
            for (int col = 0; col < x->w; col++) {
                int worst = 0;
                for (int c = 0; c < 3; c++) worst = std::max(worst, std::abs(p[col * 4 + c] - q[col * 4 + c]));
                if (worst > threshold) differing++;
            }
        }
        result = (int)(differing * 1000 / ((int64_t)x->w * x->h));
        SDL_FreeSurface(x);
        SDL_FreeSurface(y);
    }
    if (first) SDL_FreeSurface(first);
    if (second) SDL_FreeSurface(second);
    return result;
}

// The fixture with the generated images and the language file, compiled.
void prepare_fixture(const scratch_folder &folder)
{
    copy_fixture("render_golden", folder.path());
    fs::copy(KESTRAN_GENERATED_ASSETS, folder.path() + "/kestran",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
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
} // namespace

TEST(GoldenImage, HeadlessDrawingMatchesTheReference)
{
    scratch_folder folder;
    prepare_fixture(folder);
    run_result run = run_kestran({"-headless", "-ticks", "6", "-screenshot", "shot.png"}, folder.path());
    ASSERT_EQ(run.exit_code, 0) << run.output;
    ASSERT_TRUE(folder.exists("shot.png")) << run.output;
    if (getenv("KESTRAN_UPDATE_GOLDEN")) {
        fs::copy_file(folder.path() + "/shot.png", reference_image, fs::copy_options::overwrite_existing);
        GTEST_SKIP() << "reference image written";
    }
    // The same renderer on the same data: at most 0.2% of the pixels may
    // differ, and none by more than a rounding step of 16.
    EXPECT_LE(differing_per_mille(folder.path() + "/shot.png", reference_image, 16), 2);
}

TEST(GoldenImage, ARealWindowDrawsWhatTheHeadlessRunDraws)
{
    if (!have_program("xvfb-run") || !have_program("Xvfb")) GTEST_SKIP() << "xvfb-run is not installed";
    scratch_folder folder;
    prepare_fixture(folder);
    std::string output;
    int code = run_in_xvfb(folder.path(), {"-ticks", "6", "-screenshot", "window.png"}, output);
    ASSERT_EQ(code, 0) << output;
    ASSERT_TRUE(folder.exists("window.png")) << output;
    // A real renderer rasterises turned and scaled sprites its own way: edges
    // may differ, so at most 3% of the pixels may differ by more than 64.
    EXPECT_LE(differing_per_mille(folder.path() + "/window.png", reference_image, 64), 30) << output;
}
