/*
 * Runs the game and the editor at a fixed tick rate. A timer callback adds one to game_trigger 60
 * times a second, and each loop takes ticks from that counter, caps any backlog, and runs at most
 * MAIN_TICKS_PER_FRAME ticks before it draws one frame. In the game loop, game_state 3 means a
 * game is running and 99 that it has ended. GAME_game sets the scripts up on its first tick and
 * runs the entities on every later one. Requests to quit pass through answer_close_requests, which
 * starts the SHUTDOWN script once and ends the game when it is asked again or when the grace
 * period runs out. MAIN_loop_services holds every call the game loop makes, so other callers can
 * drive the loop with their own functions.
 */
#include "shell/game.h"

#include <algorithm>
#include <cstdio>

#include "compiler/global_param_list.h"
#include "geometry/object_collision.h"
#include "input/control.h"
#include "input/platform_input.h"
#include "presentation/output.h"
#include "presentation/platform_renderer.h"
#include "script_runtime/scripting.h"
#include "shell/config.h"
#include "shell/load_sequence.h"
#include "shell/log.h"
#include "shell/platform.h"
#include "sound/sound_sdl.h"
#include "world/tilemaps.h"
#include "world/tilesets.h"
#include "editor/new_editor.h"
#include "input/input_script.h"

// Ticks owed to the loops. The timer callback adds to it and the loops take from it, so it is
// atomic: the callback may add while a loop takes.
std::atomic<int> game_trigger{0};
// In the game loop 3 means running and 99 ended; the editor loop uses 1, 2 and 5 for its screens
// and 99 to leave.
int game_state = 0;
bool headless_mode = false;
int headless_tick_limit = -1;
double startup_began_ms = 0;
bool linux_timer_watchdog_enabled = true;
std::atomic<int> frame_count{0};
std::atomic<int> fps{0};
// 0 means no request to quit, 1 a request not yet answered, and 2 a request that
// answer_close_requests has answered.
int close_callback_signal = 0;
int ms_time_id = -1, bps_time_id = -1;

namespace {
// While true, the next GAME_game sets the scripts up and spawns STARTUP instead of running the
// entities.
bool game_first_tick = true;
// The frames_so_far / 60 value of the last PERF log line; -1 makes the first pass log one.
int perf_log_last_second = -1;

void sound_upkeep()
{
    SOUND_check_persistant_channel_validity();
    SOUND_fade_channels();
}

// Returns the count from SCRIPTING_draw_all_windows, which the debug overlay and the PERF line
// show.
int draw_game_frame(bool loading_picture)
{
    OUTPUT_clear_screen();
    int drawn = SCRIPTING_draw_all_windows();
    if (loading_picture) MAIN_draw_loading_screen_over_game();
    if (draw_debug_overlay) MAIN_draw_debug_overlay(drawn);
    OUTPUT_updatescreen();
    return drawn;
}

void report_end_without_shutdown_script(const char *why)
{
    char text[256];
    snprintf(text, sizeof text, "Ending the game without waiting for its SHUTDOWN script, which had not ended it %s.",
             why);
    MAIN_add_to_log(text);
    fprintf(stderr, "Kestran: %s\n", text);
}

// What the game loop knows about the requests to quit of its run.
struct close_requests {
    bool game_started = false;     // a game tick has run
    bool shutdown_running = false; // the shutdown entity was spawned
    bool terminating = false;      // the system asked: the SHUTDOWN script's time is limited
    uint32_t terminate_time = 0;
};

// Takes this pass's request to quit, spawns the shutdown entity for the
// first one, and says whether the game must end now instead.
bool answer_close_requests(const MAIN_loop_services &services, close_requests &state)
{
    // The request is cleared at once, so the same request is not counted again on the next pass.
    if (PLATFORM_INPUT_quit_source asked = services.quit_requested()) {
        services.clear_quit_request();
        // This is read before MAIN_request_close, which turns 0 into 1; a value that is already
        // nonzero means an earlier request.
        bool again = close_callback_signal != 0;
        MAIN_request_close();
        // Only the first terminate request sets the time, so repeated requests do not restart the
        // grace period.
        if (asked == PLATFORM_INPUT_QUIT_TERMINATE && !state.terminating) {
            state.terminating = true;
            state.terminate_time = services.wall_time_ms();
        }
        // Asked again: whatever the SHUTDOWN script is doing, the user wants out.
        if (again) {
            if (state.shutdown_running) report_end_without_shutdown_script("when quit was asked for again");
            return true;
        }
    }
    // Moving to 2 makes this branch run once, so only one shutdown entity is ever spawned.
    if (close_callback_signal == 1) {
        close_callback_signal = 2;
        // Before the first tick there is no game to shut down (and the first
        // tick would sweep the entity away).
        state.shutdown_running = state.game_started && services.spawn_shutdown_entity() >= 0;
        if (!state.shutdown_running) {
            MAIN_add_to_log("Quit requested and no SHUTDOWN script started (the project has none, no entity was free, "
                            "or the game had not started): the game ends now.");
            return true;
        }
        MAIN_add_to_log("Quit requested: the SHUTDOWN script decides how the game ends.");
    }
    // The unsigned subtraction survives a wrap of the clock: terminate_time 0xFFFFF000 and now
    // 0x00000388 give 0x1388, which is 5000 ms, enough to end the game.
    if (state.shutdown_running && state.terminating &&
        (uint32_t)(services.wall_time_ms() - state.terminate_time) >= MAIN_SHUTDOWN_GRACE_MS) {
        char why[64];
        snprintf(why, sizeof why, "%u seconds after the request to terminate", MAIN_SHUTDOWN_GRACE_MS / 1000);
        report_end_without_shutdown_script(why);
        return true;
    }
    return false;
}

// Caps the pending ticks without losing ticks the timer adds meanwhile
// beyond the cap.
void cap_pending_ticks()
{
    // When the timer adds between the load and the exchange, compare_exchange_weak fails and
    // reloads pending, so the loop retries with the new value. Example: 7 pending become 4.
    int pending = game_trigger.load();
    while (pending > MAIN_MAX_PENDING_TICKS && !game_trigger.compare_exchange_weak(pending, MAIN_MAX_PENDING_TICKS)) {
    }
}
} // namespace

// Installed at 60 calls a second by MAIN_install_timers.
void TIMING_game_timer() { game_trigger.fetch_add(1); }

// The exchange reads and zeroes the count in one step, so no frame counted between the read and
// the reset is lost.
void TIMING_fps_handler() { fps.store(frame_count.exchange(0)); }

void MAIN_install_timers()
{
    bps_time_id = PLATFORM_install_timer_callback_ms(TIMING_fps_handler, 1000);
    // The game timer runs at 60 calls a second and the fps handler once every 1000 ms. An id of 0
    // is flagged in the log as a failed install.
    ms_time_id = PLATFORM_install_timer_callback_bps(TIMING_game_timer, 60);
    MAIN_add_to_log_format("\tTimer IDs: fps=%d game=%d%s", bps_time_id, ms_time_id,
                           (bps_time_id != 0 && ms_time_id != 0) ? " OK" : " WARNING: id=0 means SDL_AddTimer FAILED");
}

void MAIN_remove_timers()
{
    PLATFORM_remove_timer_callback(bps_time_id);
    PLATFORM_remove_timer_callback(ms_time_id);
    // -1 is the value these ids had before any install.
    bps_time_id = ms_time_id = -1;
}

void MAIN_reset_game_trigger() { game_trigger.store(0); }
void MAIN_reset_frame_counter() { frames_so_far = 0; }
uint32_t MAIN_get_wall_time_ms() { return PLATFORM_get_wall_time_ms(); }

bool MAIN_take_pending_tick()
{
    // A headless run with a tick budget never waits for the timer, so waits outside the loop
    // return at once.
    if (headless_mode && headless_tick_limit >= 0) return true;
    int pending = game_trigger.load();
    // The counter is never taken below zero; a failed exchange reloads pending and tries again.
    while (pending > 0) {
        if (game_trigger.compare_exchange_weak(pending, pending - 1)) return true;
    }
    return false;
}

void MAIN_request_close()
{
    // Only 0 becomes 1, so a request made while 1 or 2 is set stays visible to
    // answer_close_requests as "asked again".
    if (close_callback_signal == 0) close_callback_signal = 1;
}

MAIN_loop_services MAIN_default_loop_services()
{
    MAIN_loop_services services;
    services.pump_events = PLATFORM_INPUT_pump_events;
    services.quit_requested = PLATFORM_INPUT_quit_requested_by;
    services.clear_quit_request = PLATFORM_INPUT_clear_quit_requested;
    services.spawn_shutdown_entity = SCRIPTING_spawn_shutdown_entity;
    services.sound_upkeep = sound_upkeep;
    services.update_input = CONTROL_update_all_input;
    services.game_tick = GAME_game;
    services.draw_frame = draw_game_frame;
    services.sleep_ms = PLATFORM_sleep_ms;
    services.wall_time_ms = PLATFORM_get_wall_time_ms;
    return services;
}

int MAIN_run_game_loop(const MAIN_loop_services &services)
{
    game_state = 3;
    // Ticks owed before the loop starts are dropped rather than run in a burst.
    game_trigger.store(0);
    uint32_t last_tick_time = services.wall_time_ms();
    // The first two frames draw the loading picture over the game.
    int loading_frames_left = 2;
    bool fast_ticks = headless_tick_limit >= 0;
    int ticks_run = 0;
    bool exit_loop = false;
    bool first_frame_logged = false;
    close_requests closing;
    OUTPUT_set_message_rate_limit(true);
    for (;;) {
        services.pump_events();
        if (answer_close_requests(services, closing)) {
            GAME_end();
            break;
        }
        // A run with a tick budget does not wait for the timer.
        if (fast_ticks && game_trigger.load() <= 0) game_trigger.store(MAIN_TICKS_PER_FRAME);
        // If no tick has run for more than 99 ms and none is due, the watchdog forces exactly one
        // tick, not a burst.
        if (linux_timer_watchdog_enabled && game_trigger.load() <= 0 &&
            (uint32_t)(services.wall_time_ms() - last_tick_time) > MAIN_WATCHDOG_MS) {
            game_trigger.store(1);
            last_tick_time = services.wall_time_ms();
        }
        cap_pending_ticks();
        // Sleeping 1 ms while nothing is due keeps the loop from spinning.
        if (game_trigger.load() <= 0) {
            services.sleep_ms(1);
            continue;
        }
        services.sound_upkeep();
        if (game_trigger.load() <= 0) {
            services.sleep_ms(1);
            continue;
        }
        // Example: 4 ticks pending after the cap; this pass runs 2, and the other 2 wait for the
        // next pass. A pass also stops early once the game has ended.
        for (int ticks = 0; ticks < MAIN_TICKS_PER_FRAME;) {
            services.update_input();
            // A budget that is already used up, such as a limit of 0, ends the game before any
            // tick runs.
            if (fast_ticks && game_state == 3 && ticks_run >= headless_tick_limit) game_state = 99;
            if (game_state == 3) {
                services.game_tick();
                closing.game_started = true;
                ticks_run++;
                exit_loop = false;
                // A tick budget ends the game right after its last tick, so
                // that the frame drawn now (and any screenshot) shows it.
                if (fast_ticks && ticks_run >= headless_tick_limit && game_state == 3) {
                    game_state = 99;
                    exit_loop = true;
                }
            } else if (game_state == 99) {
                exit_loop = true;
            }
            // This counts ticks, not drawn frames. The overlay's Frame line shows it, and the PERF
            // line divides it by 60.
            frames_so_far++;
            game_trigger.fetch_sub(1);
            last_tick_time = services.wall_time_ms();
            ticks++;
            if (game_trigger.load() <= 0 || exit_loop) break;
        }
        // One frame is drawn per pass, after its ticks. An ending pass draws too before the loop
        // breaks, so the last state is shown.
        int drawn = services.draw_frame(loading_frames_left > 0);
        if (loading_frames_left > 0) loading_frames_left--;
        frame_count.fetch_add(1);
        if (!first_frame_logged && output_debug_information) {
            first_frame_logged = true;
            double now = PLATFORM_monotonic_ms();
            MAIN_add_to_log_format("First frame drawn %.1f ms after start-up began (monotonic clock %.3f ms)",
                                   now - startup_began_ms, now);
        }
        // This logs once per 60 ticks.
        if (output_debug_information && frames_so_far / 60 != perf_log_last_second) {
            MAIN_add_to_log_format("PERF frame=%d fps=%d trigger=%d drawn=%d software=%d", frames_so_far, fps.load(),
                                   game_trigger.load(), drawn, software_mode_active ? 1 : 0);
            perf_log_last_second = frames_so_far / 60;
        }
        if (exit_loop) break;
    }
    // Ends the message rate limit that was set when the loop began.
    OUTPUT_set_message_rate_limit(false);
    return 0;
}

int game_main()
{
    // Reset so that a new run logs its first second again.
    perf_log_last_second = -1;
    return MAIN_run_game_loop(MAIN_default_loop_services());
}

void GAME_reset_first_tick() { game_first_tick = true; }

void GAME_end()
{
    CONTROL_stop_and_save_active_channels("exited_game_no_error");
    // Setting this makes the next GAME_game set up a new game.
    game_first_tick = true;
    game_state = 99;
}

void GAME_game()
{
    // The first tick only sets things up and spawns STARTUP; entities run from the next tick on.
    // Because the loop adds to frames_so_far after this, that first tick counts as frame 1.
    if (game_first_tick) {
        SCRIPTING_setup_everything();
        SCRIPTING_set_flag_by_name("CURRENT_SCRIPT_BUILD_ID", SCRIPTING_get_continue_build_id());
        MAIN_reset_frame_counter();
        SCRIPTING_spawn_entity_by_name("STARTUP", 0, 0, 1, 2, 0);
        game_first_tick = false;
        return;
    }
    SCRIPTING_update_window_positions();
    // A true result from the entities ends the game.
    if (SCRIPTING_process_entities()) GAME_end();
}

namespace {
void take_requested_screenshot()
{
    // An empty name means no screenshot was requested.
    std::string file = INPUT_SCRIPT_take_screenshot_request();
    if (!file.empty() && !OUTPUT_save_screenshot(file.c_str())) {
        fprintf(stderr, "Kestran: could not write the screenshot '%s'\n", file.c_str());
    }
}
} // namespace

int editor_main()
{
    // The editor lays its screens out on 640 x 480 whatever the game's size.
    virtual_screen_width = 640;
    virtual_screen_height = 480;
    PLATFORM_RENDERER_set_logical_size(640, 480);
    PLATFORM_INPUT_set_mouse_in_logical_pixels(true);
    EDIT_begin_session();
    // The editor's first screen chooses the starting state.
    game_state = EDIT_first_screen();
    game_trigger.store(0);
    bool first_call = true;
    bool fast_ticks = headless_tick_limit >= 0 || (headless_mode && INPUT_SCRIPT_active());
    int ticks_run = 0;
    bool leave = false;
    for (;;) {
        PLATFORM_INPUT_pump_events();
        // If a quit comes while ticks are pending, the current pass finishes first and the loop
        // returns after it.
        bool quit = PLATFORM_INPUT_quit_flag();
        if (quit) {
            PLATFORM_INPUT_clear_quit_requested();
            if (game_trigger.load() <= 0) return 0;
        }
        // A headless editor has nobody to wait for: it ends with its script
        // (or at once without one) unless a tick count was given.
        if (headless_mode && headless_tick_limit < 0 && (!INPUT_SCRIPT_active() || INPUT_SCRIPT_finished())) {
            return 0;
        }
        // Slow passes (a save of a huge map) must not pile up ticks that keep
        // the loop from reading events: pending ticks are capped as in the
        // game, at most two run between two pumps, and an idle loop sleeps.
        // A counted or scripted run ignores the clock: one pass a frame, so
        // its pictures are the same however busy the machine is.
        cap_pending_ticks();
        // Example: 4 ticks pending become a due of 2; a fast run always makes one pass.
        int due = fast_ticks ? 1 : std::min(game_trigger.load(), MAIN_TICKS_PER_FRAME);
        if (due <= 0) {
            if (quit) return 0;
            PLATFORM_sleep_ms(1);
            continue;
        }
        for (int passes = 0; passes < due; passes++) {
            INPUT_SCRIPT_step();
            CONTROL_update_all_input();
            frames_so_far++;
            // ticks_run is compared before it grows: with a limit of 3, three passes edit and the
            // fourth sets 99 and leaves.
            if (headless_tick_limit >= 0 && ticks_run++ >= headless_tick_limit) game_state = 99;
            switch (game_state) {
            // Each screen returns the first_call value that its next pass receives.
            case 5: first_call = TILESETS_edit(first_call, -1); break;
            case 1: first_call = TILEMAPS_edit(first_call, -1); break;
            case 2: first_call = EDIT_editor_overview(first_call); break;
            case 99: leave = true; break;
            default: break;
            }
            // A fast run does not use the timer's counter.
            if (!fast_ticks) game_trigger.fetch_sub(1);
        }
        OUTPUT_updatescreen();
        frame_count.fetch_add(1);
        take_requested_screenshot();
        if (quit || leave) return 0;
    }
}

// Rows are 8 pixels apart. Scripts with live entities are listed from y 128, and every flag, zero
// ones included, is listed at x 256 from y 256.
void MAIN_build_debug_overlay(std::vector<MAIN_overlay_line> &lines, int entities_drawn)
{
    lines.clear();
    SCRIPTING_confirm_entity_counts();
    // value is a generic parameter, so each format must match its value's type; every call here
    // passes an int to %i.
    auto add = [&](int x, int y, int r, int g, int b, const char *format, auto value) {
        char text[160];
        snprintf(text, sizeof text, format, value);
        lines.push_back({x, y, text, r, g, b});
    };
    add(0, 0, 255, 255, 255, "Total process count : %i", total_process_counter);
    add(0, 8, 255, 255, 0, "Drawn process count : %i", drawn_process_counter);
    add(0, 16, 0, 255, 255, "Alive process count : %i", alive_process_counter);
    add(0, 24, 0, 255, 0, "Script line process count : %i", script_lines_executed);
    add(0, 40, 255, 255, 0, "Free Entities : %i", free_entities);
    add(0, 48, 0, 255, 255, "Used Entities : %i", used_entities);
    add(0, 56, 0, 255, 0, "Limbo'd Entities : %i", limboed_entities);
    add(0, 64, 255, 0, 255, "Lost Entities : %i", lost_entities);
    // This total leaves out lost entities.
    add(0, 72, 255, 0, 0, "Total Entities : %i", free_entities + used_entities + limboed_entities);
    add(0, 80, 0, 255, 255, "Persistant Channels : %i", SOUND_count_persistent_channels());
    add(0, 88, 0, 255, 0, "Fader Channels : %i", SOUND_count_fader_channels());
    add(0, 96, 0, 255, 0, "Collision Count : %i", collision_entity_count);
    add(0, 104, 0, 255, 0, "Actual Collision Count : %i", collision_actual_count);
    add(0, 112, 0, 255, 0, "Total Entities Drawn : %i", entities_drawn);
    std::vector<int> per_script;
    SCRIPTING_count_entities_per_script(per_script);
    int y = 128;
    for (size_t script = 0; script < per_script.size(); script++) {
        if (per_script[script] <= 0) continue;
        char text[160];
        snprintf(text, sizeof text, "%3i * %s", per_script[script], GPL_get_entry_name("SCRIPTS", (int)script));
        lines.push_back({0, y, text, 0, 255, 0});
        y += 8;
    }
    y = 256;
    for (int flag = 0; flag < flag_count; flag++) {
        char text[160];
        snprintf(text, sizeof text, "%3i * %s", flag_array[flag], GPL_get_entry_name("FLAG", flag));
        lines.push_back({256, y, text, 0, 255, 0});
        y += 8;
    }
    add(game_screen_width - 128, 0, 0, 255, 0, "Frame : %i", frames_so_far);
}

void MAIN_draw_debug_overlay(int entities_drawn)
{
    std::vector<MAIN_overlay_line> lines;
    MAIN_build_debug_overlay(lines, entities_drawn);
    for (const MAIN_overlay_line &line : lines) {
        OUTPUT_text(line.x, line.y, line.text.c_str(), line.r, line.g, line.b, 10000);
    }
}
