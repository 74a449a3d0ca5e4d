// Starfield cost: the time of one frame of starfields at their largest (16
// fields of 10,000 stars, or the count given) moved by one update and drawn
// through the whole window path in each draw mode, including clearing and
// presenting. Headless with SDL_VIDEODRIVER=dummy (the software renderer),
// or in a real window (for example under xvfb-run) with SDL's default driver.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "geometry/math_stuff.h"
#include "presentation/output.h"
#include "presentation/particles.h"
#include "presentation/platform_renderer.h"
#include "presentation/window_contents.h"
#include "script_runtime/entities.h"
#include "script_runtime/scripting.h"
#include "script_runtime/windows.h"

namespace {
constexpr int SCREEN_W = 640, SCREEN_H = 480;

void set_up(int stars_per_field)
{
    SCRIPTING_setup_everything();
    SCRIPTING_create_windows(1);
    SCRIPTING_set_up_window(0, 0, 0, SCREEN_W, SCREEN_H, 0, 1, 5);
    SCRIPTING_activate_window(0);
    PARTICLES_setup_starfields();
    MATH_srand(3);
    for (int id = 0; id < STARFIELD_SLOTS; id++) {
        PARTICLES_create_starfield(id, stars_per_field, id % 2 ? STARFIELD_RADIAL : STARFIELD_PARALLEL, SCREEN_W,
                                   SCREEN_H, 50, 400, 10000, 10000);
        PARTICLES_initialise_starfield(id);
        PARTICLES_generate_star_colours(id);
        int e = SCRIPTING_take_free_slot();
        int32_t *v = entity[e];
        v[ev::window] = 0;
        v[ev::window_clip_mode] = 2;
        v[ev::draw_order] = 0;
        v[ev::draw_buddy] = -1;
        v[ev::starfield_id] = id;
    }
}

// One frame: every field updated, then drawn in the mode; milliseconds.
double frame(int mode, bool draw)
{
    auto start = std::chrono::steady_clock::now();
    OUTPUT_clear_screen();
    SCRIPTING_reset_window_queues();
    for (int id = 0; id < STARFIELD_SLOTS; id++) {
        PARTICLES_update_starfield(id, 10000, 10000, 1);
        int e = MAX_ENTITIES - 1 - id;
        entity[e][ev::draw_mode] = mode;
        if (draw) SCRIPTING_add_entity_to_window(e);
    }
    SCRIPTING_move_window_y_queue_to_z_queue(0);
    OUTPUT_draw_window_contents(0, false);
    OUTPUT_updatescreen();
    auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - start).count();
}

double median_frame(int mode, bool draw)
{
    for (int i = 0; i < 3; i++) frame(mode, draw);
    std::vector<double> times;
    for (int i = 0; i < 21; i++) times.push_back(frame(mode, draw));
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}
} // namespace

int main(int argc, char **argv)
{
    const char *driver = getenv("SDL_VIDEODRIVER");
    bool headless = driver && strcmp(driver, "dummy") == 0;
    // "--rows": also the results as rows of the benchmark table for kestran_bench
    // (tab-separated after "ROW"); otherwise a count sets the stars of each field.
    bool rows = argc > 1 && strcmp(argv[1], "--rows") == 0;
    int stars = argc > 1 && !rows ? atoi(argv[1]) : STARFIELD_MAX_STARS;
    setenv("KESTRAN_SDL2_NOVSYNC", "1", 1);
    PLATFORM_RENDERER_set_headless(headless);
    OUTPUT_setup_allegro(true, 32, SCREEN_W, SCREEN_H, 1);
    if (!PLATFORM_RENDERER_is_sdl2_stub_ready()) {
        fprintf(stderr, "starfield_bench: no display: %s\n", PLATFORM_RENDERER_status_text());
        return 1;
    }
    set_up(stars);
    printf("starfield_bench: %s\n", PLATFORM_RENDERER_status_text());
    printf("starfield_bench: %d fields of %d stars (half parallel, half radial), median frame:\n", STARFIELD_SLOTS,
           stars);
    auto report = [&](const char *what, double ms) {
        printf("  %-28s %7.2f ms\n", what, ms);
        if (rows) {
            printf("ROW\tstarfields, %d stars, %s (%s)\t%.2f ms/frame\t16 ms budget\t%.0f%% used\t\t\t\n",
                   STARFIELD_SLOTS * stars, what, headless ? "headless" : "real window", ms, 100.0 * ms / 16.0);
        }
    };
    report("update only, nothing drawn", median_frame(DRAW_MODE_STARFIELD_POINTS, false));
    const struct {
        int mode;
        const char *name;
    } modes[] = {{DRAW_MODE_STARFIELD_POINTS, "points"},
                 {DRAW_MODE_STARFIELD_COLOURED_POINTS, "coloured points"},
                 {DRAW_MODE_STARFIELD_LINES, "lines"},
                 {DRAW_MODE_STARFIELD_COLOURED_LINES, "coloured lines"}};
    for (const auto &m : modes) report(m.name, median_frame(m.mode, true));
    PARTICLES_destroy_all_starfields();
    OUTPUT_shutdown();
    return 0;
}
