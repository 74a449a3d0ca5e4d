#pragma once
// The fixed-tick main loop, the game step, the editor loop, the timers and
// the debug overlay.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "input/platform_input.h"
#include "script_runtime/interpreter.h"
#include "storage/log.h"

constexpr int MAIN_TICK_MS = 16;          // 60 per second in integer arithmetic
constexpr int MAIN_MAX_PENDING_TICKS = 4; // older ticks are dropped
constexpr int MAIN_TICKS_PER_FRAME = 2;   // catch-up steps before a frame is drawn
constexpr uint32_t MAIN_WATCHDOG_MS = 99;
// How long a SHUTDOWN script may take to end the game after the system asked
// the program to terminate (SIGTERM, SIGHUP).
constexpr uint32_t MAIN_SHUTDOWN_GRACE_MS = 5000;

// Headless automation: no window or sound device; -ticks runs N ticks as fast
// as the machine goes and ends the game.
extern bool headless_mode;
extern int headless_tick_limit;
// When the program started (PLATFORM_monotonic_ms); the debug log gives the
// time from there to the first frame.
extern double startup_began_ms;
// The watchdog runs a tick when the timer has been silent too long.
extern bool linux_timer_watchdog_enabled;

extern std::atomic<int> game_trigger;
extern int game_state;
extern std::atomic<int> frame_count;
extern std::atomic<int> fps;
extern int close_callback_signal;
extern int ms_time_id, bps_time_id;

void TIMING_game_timer();
void TIMING_fps_handler();
void MAIN_install_timers();
void MAIN_remove_timers();
void MAIN_reset_game_trigger();
void MAIN_reset_frame_counter();
uint32_t MAIN_get_wall_time_ms();
// Takes one pending tick when there is one (used by waits outside the game loop).
bool MAIN_take_pending_tick();
// Raises the close request (0 -> 1); a later pass of the game loop spawns the
// shutdown entity, or ends the game when it cannot.
void MAIN_request_close();

// What one pass of the game loop calls; tests replace them to drive the
// loop's arithmetic without a display or a timer.
struct MAIN_loop_services {
    void (*pump_events)();
    PLATFORM_INPUT_quit_source (*quit_requested)(); // who asked since the request was cleared
    void (*clear_quit_request)();
    int (*spawn_shutdown_entity)(); // its id, or -1 when it cannot start
    void (*sound_upkeep)();
    void (*update_input)();
    void (*game_tick)();
    int (*draw_frame)(bool loading_picture); // returns the entities drawn
    void (*sleep_ms)(int ms);
    uint32_t (*wall_time_ms)();
};
MAIN_loop_services MAIN_default_loop_services();
int MAIN_run_game_loop(const MAIN_loop_services &services);

// Runs the game until it ends. Asked to quit, the game ends the way its
// SHUTDOWN script decides; it ends at once when there is no such script (or
// no room to start it), when quit is asked for again, or when the script
// has not ended it MAIN_SHUTDOWN_GRACE_MS after a request to terminate.
int game_main();
int editor_main();
void GAME_game();
// Ends the game in progress: input being recorded is saved, the next
// GAME_game starts a new game, and game_state becomes 99.
void GAME_end();
// Forgets a game in progress so that the next GAME_game starts a new one.
void GAME_reset_first_tick();

// The overlay as lines of text, built each frame it is shown.
struct MAIN_overlay_line {
    int x, y;
    std::string text;
    int r, g, b;
};
void MAIN_build_debug_overlay(std::vector<MAIN_overlay_line> &lines, int entities_drawn);
void MAIN_draw_debug_overlay(int entities_drawn);
