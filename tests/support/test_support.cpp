/*
 * Provides the shared test helpers. scratch_folder gives each test its own temporary working
 * folder, and run_kestran and kestran_in_background fork the real binary with dummy SDL drivers
 * and a private HOME, in the foreground through a pipe or in the background with output in a file.
 * write_word_lists and numbered_variable_list produce the engine's list files, while dumped_entity
 * and differing_pixels_per_mille read back entity dumps and screenshots. expect_editor_screen
 * chains these together: copy the sample game, run a headless input script, compare shot.png with
 * the reference image.
 */
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <cstdlib>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "script_runtime/entities.h"

namespace fs = std::filesystem;

scratch_folder::scratch_folder()
{
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern is copied into a writable,
    // zero-terminated buffer.
    std::string pattern = (fs::temp_directory_path() / "kestran_test_XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    path_ = mkdtemp(buffer.data());
    previous_ = fs::current_path().string();
    // Relative paths used by the test now resolve inside the scratch folder.
    fs::current_path(path_);
}

scratch_folder::~scratch_folder()
{
    std::error_code ignored;
    // The old working folder is restored before removal, and errors go into the error code so the
    // destructor never throws.
    fs::current_path(previous_, ignored);
    fs::remove_all(path_, ignored);
}

void scratch_folder::write(const std::string &name, const std::string &contents) const
{
    write_file(path_ + "/" + name, contents);
}

std::string scratch_folder::read(const std::string &name) const { return read_file(path_ + "/" + name); }

bool scratch_folder::exists(const std::string &name) const { return fs::exists(path_ + "/" + name); }

std::string read_file(const std::string &path)
{
    // A file that cannot be opened reads as empty text, so polling for a file that does not exist
    // yet just finds nothing.
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

void write_file(const std::string &path, const std::string &contents)
{
    fs::path p(path);
    // Missing parent folders are created first, so nested names like "a/b/c.txt" work.
    if (p.has_parent_path()) fs::create_directories(p.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << contents;
}

void copy_fixture(const std::string &fixture, const std::string &destination)
{
    fs::copy(std::string(KESTRAN_FIXTURES) + "/" + fixture, destination,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

namespace {
// In a forked child: output to the descriptor, then the program in the folder.
[[noreturn]] void exec_kestran(const std::vector<std::string> &arguments, const std::string &folder, int output)
{
    // Standard output and error share one descriptor, so run_result.output holds both in the order
    // written.
    dup2(output, 1);
    dup2(output, 2);
    close(output);
    // A failed chdir exits with 127, the same code as a failed execv, so the test sees a failed
    // run.
    if (chdir(folder.c_str()) != 0) _exit(127);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // HOME and XDG_DATA_HOME point into the folder, so user data is written inside the scratch
    // folder.
    setenv("HOME", folder.c_str(), 1);
    setenv("XDG_DATA_HOME", (folder + "/.userdata").c_str(), 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    std::vector<char *> argv;
    std::string binary = KESTRAN_BINARY;
    argv.push_back(binary.data());
    // execv needs non-const char pointers; the copies keep them alive until exec replaces the
    // process.
    std::vector<std::string> copies = arguments;
    for (std::string &argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
}

const char *const BACKGROUND_OUTPUT = ".kestran_output.txt";
} // namespace

run_result run_kestran(const std::vector<std::string> &arguments, const std::string &folder)
{
    run_result result;
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return result;
    pid_t child = fork();
    if (child == 0) {
        close(pipe_ends[0]);
        exec_kestran(arguments, folder, pipe_ends[1]);
    }
    // The parent must drop its write end, or read would never see end of file while it stays open.
    close(pipe_ends[1]);
    char buffer[4096];
    ssize_t got;
    while ((got = read(pipe_ends[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, (size_t)got);
    close(pipe_ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

kestran_in_background::kestran_in_background(const std::vector<std::string> &arguments, const std::string &folder)
    : folder_(folder)
{
    // Output goes to a file instead of a pipe, so the child never blocks on a full pipe while the
    // test is busy elsewhere.
    int output = open((folder + "/" + BACKGROUND_OUTPUT).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (output < 0) return;
    child_ = fork();
    if (child_ == 0) exec_kestran(arguments, folder, output);
    close(output);
}

kestran_in_background::~kestran_in_background()
{
    // With a timeout of 0 wait kills the program at once, then still reaps it.
    if (running()) wait(0);
}

bool kestran_in_background::running()
{
    if (child_ <= 0 || reaped_) return false;
    // WNOHANG leaves a running child alone; once reaped, the status is kept and reaped_ stops a
    // second waitpid on a reused pid.
    if (waitpid(child_, &status_, WNOHANG) != child_) return true;
    reaped_ = true;
    return false;
}

bool kestran_in_background::wait_for_text(const std::string &file, const std::string &text, int timeout_ms)
{
    for (int waited = 0;; waited += 20) {
        // The file is checked before the timeout test, so a text already present wins even with
        // timeout_ms 0.
        if (read_file(folder_ + "/" + file).find(text) != std::string::npos) return true;
        if (waited >= timeout_ms || !running()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void kestran_in_background::send(int signal_number)
{
    if (running()) kill(child_, signal_number);
}

run_result kestran_in_background::wait(int timeout_ms)
{
    run_result result;
    if (child_ <= 0) return result;
    bool killed = false;
    // Polls every 20 ms; running() reaps the child and fills status_ when it ends.
    for (int waited = 0; running(); waited += 20) {
        if (waited >= timeout_ms) {
            kill(child_, SIGKILL);
            waitpid(child_, &status_, 0);
            reaped_ = killed = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (WIFEXITED(status_)) result.exit_code = WEXITSTATUS(status_);
    if (WIFSIGNALED(status_)) result.signal = WTERMSIG(status_);
    result.output = read_file(folder_ + "/" + BACKGROUND_OUTPUT);
    if (killed) result.output += "\n(killed after " + std::to_string(timeout_ms) + " ms)";
    return result;
}

void write_word_lists(const std::string &folder, const std::vector<word_list_spec> &lists)
{
    std::string text;
    size_t total = 0;
    for (const word_list_spec &list : lists) {
        // A list named COLOUR with words RED and BLUE becomes the NAME and SIZE = 2 headers, then
        // "RED = 0" and "BLUE = 1", then a blank line.
        text += "#PARAMETER LIST NAME = " + list.name + "\n";
        if (!list.extension.empty()) text += "#PARAMETER LIST EXTENSION = " + list.extension + "\n";
        text += "#PARAMETER LIST SIZE = " + std::to_string(list.words.size()) + "\n";
        for (size_t i = 0; i < list.words.size(); i++) text += list.words[i] + " = " + std::to_string(i) + "\n";
        text += "\n";
        total += list.words.size();
    }
    text += "#END_OF_PARAMETER_LIST\n";
    write_file(folder + "/global_parameter_list.txt", text);
    // The size file holds the word count summed over all lists, not the number of lists.
    write_file(folder + "/gpl_list_size.txt", std::to_string(total) + "\n");
}

word_list_spec numbered_variable_list()
{
    word_list_spec list{"VARIABLE", {}, ""};
    for (int i = 0; i < 272; i++) list.words.push_back("V" + std::to_string(i));
    return list;
}

int take_running_entity()
{
    int e = SCRIPTING_take_free_slot();
    // The slot joins the processing list before it is marked running.
    SCRIPTING_append_to_processing_list(e);
    entity[e][ev::alive] = ALIVE_RUNNING;
    return e;
}

void copy_sample_game(const std::string &destination)
{
    std::filesystem::copy(std::string(KESTRAN_SOURCE_DIR) + "/game", destination,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    // The generated files are copied second, so they overwrite game/ files of the same name.
    std::filesystem::copy(KESTRAN_GENERATED_GAME, destination,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

std::map<std::string, int> dumped_entity(const std::string &dump, const std::string &script)
{
    std::map<std::string, int> values;
    size_t at = dump.find(" = " + script + "\n");
    if (at == std::string::npos) return values;
    // Skips " = " (3 characters), the script name and the newline (1), landing on the first
    // variable line.
    std::istringstream lines(dump.substr(at + script.size() + 4));
    std::string line;
    // Variables are the tab-indented "NAME = value" lines; the first line without a leading tab
    // ends the entity.
    while (std::getline(lines, line) && !line.empty() && line[0] == '\t') {
        size_t equals = line.find(" = ");
        if (equals != std::string::npos) values[line.substr(1, equals - 1)] = atoi(line.c_str() + equals + 3);
    }
    return values;
}

int differing_pixels_per_mille(const std::string &a, const std::string &b, int threshold)
{
    SDL_Surface *first = IMG_Load(a.c_str()), *second = IMG_Load(b.c_str());
    int result = -1;
    if (first && second && first->w == second->w && first->h == second->h) {
        // Both images are converted to RGBA32, so each pixel is 4 bytes and channels 0 to 2 are
        // red, green and blue; alpha is not compared.
        SDL_Surface *x = SDL_ConvertSurfaceFormat(first, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_Surface *y = SDL_ConvertSurfaceFormat(second, SDL_PIXELFORMAT_RGBA32, 0);
        int64_t differing = 0;
        for (int row = 0; row < x->h; row++) {
            // Rows are stepped by pitch because a row may hold padding beyond w * 4 bytes.
            const uint8_t *p = (const uint8_t *)x->pixels + row * x->pitch;
            const uint8_t *q = (const uint8_t *)y->pixels + row * y->pitch;
            for (int col = 0; col < x->w; col++) {
                int worst = 0;
                for (int c = 0; c < 3; c++) worst = std::max(worst, std::abs(p[col * 4 + c] - q[col * 4 + c]));
                if (worst > threshold) differing++;
            }
        }
        // Integer division rounds down: 2400 differing pixels of an 800x600 image give 2400 * 1000
        // / 480000 = 5.
        result = (int)(differing * 1000 / ((int64_t)x->w * x->h));
        SDL_FreeSurface(x);
        SDL_FreeSurface(y);
    }
    if (first) SDL_FreeSurface(first);
    if (second) SDL_FreeSurface(second);
    return result;
}

void expect_editor_screen(const std::string &image, const std::vector<std::string> &arguments,
                          const std::string &script)
{
    scratch_folder folder;
    copy_sample_game(folder.path());
    folder.write("script.txt", script);
    std::vector<std::string> all = {"-headless", "-inputscript", "script.txt"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    run_result run = run_kestran(all, folder.path());
    ASSERT_EQ(run.exit_code, 0) << run.output;
    std::string shot = folder.path() + "/shot.png";
    ASSERT_TRUE(std::filesystem::exists(shot)) << run.output;
    std::string reference = std::string(KESTRAN_SOURCE_DIR) + "/docs/images/" + image;
    const char *update = getenv("KESTRAN_UPDATE_IMAGES");
    // In update mode the screenshot is copied over the reference and nothing is compared.
    if (update && std::string(update) == "1") {
        std::filesystem::create_directories(std::filesystem::path(reference).parent_path());
        std::filesystem::copy_file(shot, reference, std::filesystem::copy_options::overwrite_existing);
        return;
    }
    // A channel difference above 48 counts a pixel as differing, and up to 5 per mille of
    // differing pixels passes.
    int differing = differing_pixels_per_mille(shot, reference, 48);
    EXPECT_GE(differing, 0) << image << ": the images cannot be compared";
    EXPECT_LE(differing, 5) << image << " differs from the reference; if the change is meant, run make docs-images";
}
