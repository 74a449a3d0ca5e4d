/*
 * Runs the real binary under a private Xvfb display and drives it with xdotool, for tests that
 * need a real X11 window. The constructor checks both programs are on PATH, starts Xvfb and reads
 * the display number it reports; on failure why_ holds the reason. start_kestran launches the
 * binary on that display with its output in a file. The test then finds the window with
 * wait_for_window, sends keys with press_key and collects the result with wait_for_kestran.
 * Children are always waited for or killed: kestran_running and wait_for_kestran share
 * kestran_status_ so a child is reaped once, and the destructor stops the binary before the
 * server.
 */
#include "support/xvfb_session.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {
bool on_path(const char *program)
{
    const char *path = getenv("PATH");
    // Without PATH, /usr/bin and /bin are searched; empty entries are skipped.
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    }
    return false;
}

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Waits for a child to end, for at most timeout_ms; kills it after that.
// Returns the wait status, and whether it ended by itself.
int wait_or_kill(pid_t child, int timeout_ms, bool &ended)
{
    int status = 0;
    // Polls every 10 ms; with timeout_ms 0 the loop never runs and the child is killed at once.
    for (int waited = 0; waited < timeout_ms; waited += 10) {
        if (waitpid(child, &status, WNOHANG) == child) {
            ended = true;
            return status;
        }
        sleep_ms(10);
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    ended = false;
    return status;
}

// A command and its environment, built before fork so that the child only
// redirects descriptors and calls exec (nothing that allocates).
struct prepared_command {
    std::vector<std::string> words, environment;
    std::vector<char *> argv, envp;
    prepared_command(std::vector<std::string> command, const std::vector<std::pair<std::string, std::string>> &set,
                     const std::vector<std::string> &unset = {})
        : words(std::move(command))
    {
        // Every inherited variable is kept unless its name is set or unset here; set pairs are
        // appended afterwards, so each name appears once.
        for (char **e = environ; *e; e++) {
            std::string entry = *e;
            std::string name = entry.substr(0, entry.find('='));
            bool replaced = false;
            for (const auto &[key, value] : set) replaced = replaced || key == name;
            for (const std::string &key : unset) replaced = replaced || key == name;
            if (!replaced) environment.push_back(entry);
        }
        for (const auto &[key, value] : set) environment.push_back(key + "=" + value);
        // argv and envp point into words and environment, which are complete by now and must not
        // change again.
        for (std::string &word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        for (std::string &entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
    }
    [[noreturn]] void exec()
    {
        // execvpe searches PATH for a bare name like "Xvfb" and uses the prepared environment.
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
};

void redirect(int fd_out, int fd_err)
{
    // A negative descriptor, such as a failed open of /dev/null, leaves that stream as it was.
    if (fd_out >= 0) dup2(fd_out, 1);
    if (fd_err >= 0) dup2(fd_err, 2);
}
} // namespace

xvfb_session::xvfb_session()
{
    for (const char *program : {"Xvfb", "xdotool"}) {
        if (!on_path(program)) {
            why_ = std::string(program) + " is not installed (the Makefile's packages xvfb and xdotool)";
            return;
        }
    }
    // Xvfb picks a free display and writes its number to the descriptor once it accepts clients.
    int ends[2];
    if (pipe(ends) != 0) {
        why_ = "no pipe for Xvfb";
        return;
    }
    // The write end's number goes on the command line, and since the descriptor is inherited Xvfb
    // writes the display number to it.
    prepared_command command({"Xvfb", "-displayfd", std::to_string(ends[1]), "-screen", "0", "800x600x24", "-nolisten",
                              "tcp", "-noreset"},
                             {});
    int null = open("/dev/null", O_WRONLY);
    pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        redirect(null, null);
        command.exec();
    }
    if (null >= 0) close(null);
    // Closing the parent's write end lets read return 0 if Xvfb exits without writing.
    close(ends[1]);
    std::string number;
    pollfd wait_for{ends[0], POLLIN, 0};
    // Up to 100 polls of 100 ms each, ending once a full line has arrived.
    for (int waited = 0; waited < 10000 && number.find('\n') == std::string::npos; waited += 100) {
        if (poll(&wait_for, 1, 100) <= 0) continue;
        char buffer[32];
        ssize_t got = read(ends[0], buffer, sizeof buffer);
        if (got <= 0) break;
        number.append(buffer, (size_t)got);
    }
    close(ends[0]);
    if (child <= 0 || number.find('\n') == std::string::npos) {
        if (child > 0) {
            bool ended;
            // Timeout 0 kills the unready server at once and reaps it.
            wait_or_kill(child, 0, ended);
        }
        why_ = "Xvfb did not start";
        return;
    }
    server_ = child;
    // A reported "99\n" becomes display ":99".
    display_ = ":" + number.substr(0, number.find('\n'));
}

xvfb_session::~xvfb_session()
{
    bool ended;
    // The binary is killed without delay before the server goes, so it does not outlive its
    // display.
    if (kestran_ > 0 && !kestran_reaped_) wait_or_kill(kestran_, 0, ended);
    if (server_ > 0) {
        kill(server_, SIGTERM);
        // The server gets SIGTERM and 3 seconds before SIGKILL.
        wait_or_kill(server_, 3000, ended);
    }
}

bool xvfb_session::start_kestran(const std::vector<std::string> &arguments, const std::string &folder)
{
    // Only one binary per session; wait_for_kestran resets kestran_ so another can start.
    if (!available() || kestran_ > 0) return false;
    output_file_ = folder + "/.kestran_output.txt";
    // The X11 back end's D-Bus library keeps a buffer to the end; not ours to free.
    std::string suppressions = folder + "/.lsan_suppressions.txt";
    write_file(suppressions, "leak:libdbus-1.so\n");
    const char *lsan = getenv("LSAN_OPTIONS");
    // Existing leak options are kept and the suppression file is appended with ':' between them,
    // e.g. "detect_leaks=1:suppressions=F".
    std::string lsan_options = (lsan && *lsan ? std::string(lsan) + ":" : std::string()) + "suppressions=" + suppressions;
    std::vector<std::string> words = {KESTRAN_BINARY};
    words.insert(words.end(), arguments.begin(), arguments.end());
    prepared_command command(words,
                             {{"DISPLAY", display_},
                              {"SDL_VIDEODRIVER", "x11"},
                              {"SDL_AUDIODRIVER", "dummy"},
                              {"HOME", folder},
                              {"XDG_DATA_HOME", folder + "/.userdata"},
                              {"KESTRAN_DISABLE_CRASH_HANDLER", "1"},
                              {"LSAN_OPTIONS", lsan_options}},
                             {"WAYLAND_DISPLAY"});
    int out = open(output_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0) return false;
    pid_t child = fork();
    if (child == 0) {
        redirect(out, out);
        if (chdir(folder.c_str()) != 0) _exit(127);
        command.exec();
    }
    close(out);
    kestran_ = child;
    kestran_reaped_ = false;
    // A failed fork still stores -1 in kestran_, so start_kestran may be tried again.
    return child > 0;
}

bool xvfb_session::kestran_running()
{
    if (kestran_ <= 0 || kestran_reaped_) return false;
    if (waitpid(kestran_, &kestran_status_, WNOHANG) != kestran_) return true;
    kestran_reaped_ = true;
    return false;
}

int xvfb_session::xdotool(const std::vector<std::string> &arguments, std::string *output)
{
    if (!available()) return -1;
    int ends[2];
    if (pipe(ends) != 0) return -1;
    std::vector<std::string> words = {"xdotool"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    prepared_command command(words, {{"DISPLAY", display_}});
    int null = open("/dev/null", O_WRONLY);
    pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        // Only standard output reaches the pipe; errors go to /dev/null.
        redirect(ends[1], null);
        command.exec();
    }
    if (null >= 0) close(null);
    close(ends[1]);
    std::string text;
    pollfd wait_for{ends[0], POLLIN, 0};
    // Reads until end of file or 5 seconds, in 50 ms polls, and then gives the process 1 second to
    // exit.
    for (int waited = 0; waited < 5000; waited += 50) {
        if (poll(&wait_for, 1, 50) <= 0) continue;
        char buffer[256];
        ssize_t got = read(ends[0], buffer, sizeof buffer);
        if (got <= 0) break;
        text.append(buffer, (size_t)got);
    }
    close(ends[0]);
    bool ended;
    int status = wait_or_kill(child, 1000, ended);
    if (output) *output = text;
    // A killed or signalled run returns -1, like a failure to start.
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string xvfb_session::wait_for_window(const std::string &name, int timeout_ms)
{
    for (int waited = 0; waited < timeout_ms && kestran_running(); waited += 100) {
        std::string found;
        // The name is anchored at both ends so only an exact title matches; the first line of
        // output is the first matching window id.
        if (xdotool({"search", "--onlyvisible", "--name", "^" + name + "$"}, &found) == 0 && !found.empty()) {
            return found.substr(0, found.find('\n'));
        }
        sleep_ms(100);
    }
    return "";
}

bool xvfb_session::press_key(const std::string &window, const std::string &key, int hold_ms)
{
    if (xdotool({"windowfocus", window}) != 0) return false;
    // The pause gives the focus change time to take effect before the key goes down.
    sleep_ms(100);
    if (xdotool({"keydown", key}) != 0) return false;
    sleep_ms(hold_ms);
    return xdotool({"keyup", key}) == 0;
}

run_result xvfb_session::wait_for_kestran(int timeout_ms)
{
    run_result result;
    if (kestran_ <= 0) return result;
    bool ended = true;
    // If kestran_running already reaped the child, its saved status is used, since a second
    // waitpid would fail.
    int status = kestran_reaped_ ? kestran_status_ : wait_or_kill(kestran_, timeout_ms, ended);
    kestran_ = -1;
    if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    result.output = read_file(output_file_);
    if (!ended) result.output += "\n(killed after " + std::to_string(timeout_ms) + " ms)";
    return result;
}
