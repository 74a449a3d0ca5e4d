#pragma once
// Shared helpers for the test suite: scratch folders and running the real
// binary headless.
#include <map>
#include <string>
#include <vector>

// A fresh folder under the system temp folder; the process works inside it
// while the object lives and the folder is removed afterwards.
class scratch_folder {
  public:
    scratch_folder();
    ~scratch_folder();
    scratch_folder(const scratch_folder &) = delete;
    scratch_folder &operator=(const scratch_folder &) = delete;
    const std::string &path() const { return path_; }
    // Writes a file (folders are created) relative to the scratch folder.
    void write(const std::string &name, const std::string &contents) const;
    std::string read(const std::string &name) const;
    bool exists(const std::string &name) const;

  private:
    std::string path_;
    std::string previous_;
};

struct run_result {
    int exit_code = -1;  // when the process exited
    int signal = 0;      // when it died by a signal
    std::string output;  // standard output and error together
};

// Runs build/kestran with the arguments in the given folder, with the
// dummy video and audio drivers and a private HOME.
run_result run_kestran(const std::vector<std::string> &arguments, const std::string &folder);

// build/kestran started as run_kestran starts it, but left running in the
// background for tests that signal it. Its output goes to a file in the
// folder; it is killed if still running when the object goes.
class kestran_in_background {
  public:
    kestran_in_background(const std::vector<std::string> &arguments, const std::string &folder);
    ~kestran_in_background();
    kestran_in_background(const kestran_in_background &) = delete;
    kestran_in_background &operator=(const kestran_in_background &) = delete;
    // Waits until a file (relative to the folder) holds the text; false after
    // timeout_ms or when the program ended first.
    bool wait_for_text(const std::string &file, const std::string &text, int timeout_ms);
    void send(int signal_number);
    // Waits for the end; after timeout_ms the program is killed (the result
    // then has signal SIGKILL and its output says so).
    run_result wait(int timeout_ms);

  private:
    bool running();
    int child_ = -1;
    int status_ = 0;
    bool reaped_ = false;
    std::string folder_;
};
std::string read_file(const std::string &path);
void write_file(const std::string &path, const std::string &contents);
// Copies a fixture folder from tests/fixtures into a destination folder.
void copy_fixture(const std::string &fixture, const std::string &destination);
// Copies the sample game (game/) with the images and sounds the build
// generates for it into a destination folder, as `make game` does.
void copy_sample_game(const std::string &destination);

// Word lists written in the engine's list file format into a folder
// ("global_parameter_list.txt" and "gpl_list_size.txt").
struct word_list_spec {
    std::string name;
    std::vector<std::string> words; // values are the positions 0, 1, 2, ...
    std::string extension;
};
void write_word_lists(const std::string &folder, const std::vector<word_list_spec> &lists);
// The 272 entity variables named V0 .. V271, for lists that need them.
word_list_spec numbered_variable_list();

// Takes a free entity slot, puts it at the tail of the processing list and
// marks it running; returns its index.
int take_running_entity();

// The variables of the first entity of an entity dump that runs that script,
// by name (empty when none does).
std::map<std::string, int> dumped_entity(const std::string &dump, const std::string &script);

// Pixels of two images whose largest channel difference exceeds the
// threshold, in parts per thousand; -1 when the images cannot be compared
// (missing, undecodable or of different sizes).
int differing_pixels_per_mille(const std::string &a, const std::string &b, int threshold);

// Runs the real binary headless on a copy of the sample game with
// "-headless -inputscript script.txt" and the arguments, and compares the
// screenshot the script saves as "shot.png" with docs/images/IMAGE. With
// KESTRAN_UPDATE_IMAGES=1 (make docs-images) the screenshot becomes the
// reference instead.
void expect_editor_screen(const std::string &image, const std::vector<std::string> &arguments,
                          const std::string &script);
