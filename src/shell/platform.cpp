/*
 * Puts SDL and the operating system behind small functions. Periodic timers live in a fixed table
 * of 8 slots. Each slot's address travels to SDL as the timer's parameter, so one trampoline can
 * call the right function, and a slot whose callback is null is free. The timer subsystem starts
 * on the first install, and PLATFORM_shutdown clears the table and the ready flag before SDL_Quit.
 * The rest covers sleep, clocks, Linux heap tuning, headless environment variables, display
 * detection, message boxes and the screen saver.
 */
#include "shell/platform.h"
#include "storage/large_memory.h"

#include <ctime>

#if defined(__linux__)
#include <malloc.h>
#include <sys/mman.h>
#endif

#include <SDL.h>
#include <cstdlib>
#include <cstring>

namespace {
bool headless = false;
bool timer_system_ready = false;

// A slot is in use while callback is non-null; id is what SDL_AddTimer returned.
struct timer_slot {
    SDL_TimerID id;
    PLATFORM_timer_callback callback;
};
// The callback pointer travels as the SDL timer parameter.
Uint32 periodic_timer(Uint32 interval, void *param)
{
    reinterpret_cast<timer_slot *>(param)->callback();
    // Returning the same interval makes SDL run the timer again after the same period.
    return interval;
}
constexpr int MAX_TIMERS = 8;
timer_slot timer_slots[MAX_TIMERS];
} // namespace

int PLATFORM_install_timer_system()
{
    // Repeated calls do nothing once SDL's timer subsystem is up.
    if (timer_system_ready) return 0;
    if (SDL_InitSubSystem(SDL_INIT_TIMER) != 0) return -1;
    timer_system_ready = true;
    return 0;
}

int PLATFORM_install_timer_callback_ms(PLATFORM_timer_callback callback, int ms)
{
    if (!callback || ms <= 0) return 0;
    if (PLATFORM_install_timer_system() != 0) return 0;
    // Takes the first free slot. With all 8 taken, 0 is returned.
    for (timer_slot &slot : timer_slots) {
        if (slot.callback) continue;
        slot.callback = callback;
        slot.id = SDL_AddTimer((Uint32)ms, periodic_timer, &slot);
        // SDL_AddTimer gives 0 on failure; clearing the callback frees the slot again.
        if (slot.id == 0) {
            slot.callback = nullptr;
            return 0;
        }
        return (int)slot.id;
    }
    return 0;
}

int PLATFORM_install_timer_callback_bps(PLATFORM_timer_callback callback, int rate)
{
    if (rate <= 0) return 0;
    // Integer division: rate 60 gives 16 ms, and any rate above 1000 gives 0 ms, which the ms
    // function refuses with 0.
    return PLATFORM_install_timer_callback_ms(callback, 1000 / rate);
}

void PLATFORM_remove_timer_callback(int id)
{
    if (id <= 0) return;
    for (timer_slot &slot : timer_slots) {
        // A slot is matched only while in use, so an id left from a freed slot matches nothing.
        if (slot.callback && (int)slot.id == id) {
            SDL_RemoveTimer(slot.id);
            slot.callback = nullptr;
            slot.id = 0;
        }
    }
}

void PLATFORM_sleep_ms(int ms) { SDL_Delay(ms > 0 ? (Uint32)ms : 0); }

uint32_t PLATFORM_get_wall_time_ms() { return SDL_GetTicks(); }

void PLATFORM_prepare_heap()
{
#if defined(__linux__) && defined(M_MMAP_THRESHOLD) && defined(MADV_HUGEPAGE)
    constexpr size_t MB = 1u << 20;
    // Requests up to 64 MB come from the heap instead of their own mappings, and the heap is only
    // trimmed once 256 MB is free at its top.
    mallopt(M_MMAP_THRESHOLD, (int)(64 * MB));
    mallopt(M_TRIM_THRESHOLD, (int)(256 * MB));
    constexpr size_t RESERVE = 48 * MB;
    // The block is freed at once: with the thresholds above, its pages stay in the heap for later
    // requests.
    if (char *block = (char *)malloc(RESERVE)) {
        LARGE_MEMORY_advise_large_pages(block, RESERVE);
        free(block);
    }
#endif
}

double PLATFORM_monotonic_ms()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec * 1000.0 + (double)now.tv_nsec / 1e6;
}

void PLATFORM_set_headless(bool on)
{
    headless = on;
    if (on) {
        // The 0 keeps any driver the environment already names.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
}

bool PLATFORM_is_headless() { return headless; }

bool PLATFORM_display_available()
{
    if (headless) return false;
    const char *driver = getenv("SDL_VIDEODRIVER");
    // SDL's offscreen and dummy video drivers open no visible window.
    if (driver && (strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0)) return false;
    const char *x11 = getenv("DISPLAY");
    const char *wayland = getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

bool PLATFORM_show_message_box(const char *text)
{
    if (!PLATFORM_display_available()) return false;
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Kestran", text, nullptr) == 0;
}

bool PLATFORM_screensaver_active()
{
    // The query is made only when the video subsystem is running.
    if (!PLATFORM_display_available() || !SDL_WasInit(SDL_INIT_VIDEO)) return false;
    return SDL_IsScreenSaverEnabled() == SDL_TRUE;
}

void PLATFORM_set_screensaver(bool enabled)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    if (enabled) SDL_EnableScreenSaver();
    else SDL_DisableScreenSaver();
}

void PLATFORM_shutdown()
{
    // Each slot still in use has its SDL timer removed before SDL_Quit.
    for (timer_slot &slot : timer_slots) {
        if (slot.callback) SDL_RemoveTimer(slot.id);
        slot.callback = nullptr;
    }
    // Cleared so a later install initialises the timer subsystem again.
    timer_system_ready = false;
    SDL_Quit();
}
