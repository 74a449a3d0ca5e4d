#pragma once
// Real input end to end: runs the real binary in a window on a private X
// server (Xvfb) and sends it real key presses with xdotool, as a player's
// keyboard would. Everything started here is stopped when the session ends.
#include <string>
#include <sys/types.h>
#include <vector>

#include "support/test_support.h"

class xvfb_session {
  public:
    // Starts Xvfb on a free display; see available().
    xvfb_session();
    ~xvfb_session();
    xvfb_session(const xvfb_session &) = delete;
    xvfb_session &operator=(const xvfb_session &) = delete;

    // False when Xvfb or xdotool is missing or the server did not start;
    // why_unavailable() then says which.
    bool available() const { return server_ > 0; }
    const std::string &why_unavailable() const { return why_; }
    const std::string &display() const { return display_; }

    // Starts build/kestran with the arguments in folder, in a real window on
    // this display (the dummy audio driver, a private HOME).
    bool start_kestran(const std::vector<std::string> &arguments, const std::string &folder);
    bool kestran_running();
    // The id of the first window with exactly this name, once it exists, or
    // "" after timeout_ms (or when kestran ended first).
    std::string wait_for_window(const std::string &name, int timeout_ms);
    // Runs xdotool on this display; its exit code (-1 when it had to be
    // stopped after a few seconds). Standard output goes to output.
    int xdotool(const std::vector<std::string> &arguments, std::string *output = nullptr);
    // Gives the window the keyboard focus, holds the key (an X key name such
    // as "space") for hold_ms and releases it.
    bool press_key(const std::string &window, const std::string &key, int hold_ms);
    // Waits for kestran to end; after timeout_ms it is killed (signal set).
    run_result wait_for_kestran(int timeout_ms);

  private:
    pid_t server_ = -1;
    pid_t kestran_ = -1;
    bool kestran_reaped_ = false;
    int kestran_status_ = 0;
    std::string display_;
    std::string why_;
    std::string output_file_;
};
