#pragma once
// The platform edge of the program shell: timers, sleeping, wall time, the
// screen saver and message boxes. Only this file pair (and the other
// platform_* files) talk to SDL; the logic above it links into tests without
// a display.
#include <cstdint>

using PLATFORM_timer_callback = void (*)();

int PLATFORM_install_timer_system();
// Periodic callbacks; both return a non-zero id, or 0 on failure.
int PLATFORM_install_timer_callback_ms(PLATFORM_timer_callback callback, int ms);
int PLATFORM_install_timer_callback_bps(PLATFORM_timer_callback callback, int rate);
void PLATFORM_remove_timer_callback(int id);
void PLATFORM_sleep_ms(int ms);
uint32_t PLATFORM_get_wall_time_ms();
// Start-up allocates and frees tens of megabytes (images, sounds, tables):
// the heap keeps what is freed for the next request instead of handing it
// back, and its first 48 MB are marked for large pages, so that first
// touching it costs a few page faults instead of thousands.
void PLATFORM_prepare_heap();
// Milliseconds on the system's monotonic clock (the same clock in every
// process), with fractions; for measuring, never for game time.
double PLATFORM_monotonic_ms();

// Headless runs use the dummy video and audio drivers and never
// show a message box.
void PLATFORM_set_headless(bool headless);
bool PLATFORM_is_headless();
// True when a person can see a window: not headless, a display server is
// named in the environment and the video driver is not an offscreen one.
bool PLATFORM_display_available();
// Shows a modal box titled "Kestran"; false when it could not be shown.
bool PLATFORM_show_message_box(const char *text);

bool PLATFORM_screensaver_active();
void PLATFORM_set_screensaver(bool enabled);

// Shuts every SDL subsystem down at the end of the run.
void PLATFORM_shutdown();
