// Sprite throughput: how many moving, rotated 16x16 sprites the engine draws
// in one 16 ms frame, through the whole window path (window queues, window
// contents drawing, the render back end, SDL) including clearing and
// presenting. Headless with SDL_VIDEODRIVER=dummy (the software renderer),
// or in a real window (for example under xvfb-run) with SDL's default driver.
//
// The entity pool holds 4096 entities, so counts above that draw the window
// several times per frame, rebuilding its queue each time: every sprite takes
// the full per-entity path.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "presentation/graphics.h"
#include "presentation/output.h"
#include "presentation/platform_renderer.h"
#include "presentation/window_contents.h"
#include "script_runtime/entities.h"
#include "script_runtime/scripting.h"
#include "script_runtime/windows.h"

namespace {
constexpr int SCREEN_W = 640, SCREEN_H = 480;
int sprite_bitmap = -1;

struct mover {
    float x, y, vx, vy;
    int angle, spin, frame;
};
std::vector<mover> movers;

// Four 16x16 frames with a shape and transparent corners.
int make_sheet()
{
    std::vector<uint8_t> pixels(64 * 16 * 4, 0);
    for (int frame = 0; frame < 4; frame++) {
        for (int y = 0; y < 16; y++) {
            for (int x = 0; x < 16; x++) {
                int dx = x - 8, dy = y - 8;
                if (dx * dx + dy * dy > 60 - frame * 8) continue;
                uint8_t *p = &pixels[((size_t)y * 64 + (size_t)(frame * 16 + x)) * 4];
                p[0] = (uint8_t)(80 + frame * 40);
                p[1] = (uint8_t)(200 - x * 8);
                p[2] = (uint8_t)(100 + y * 9);
                p[3] = 255;
            }
        }
    }
    uint32_t texture = PLATFORM_RENDERER_create_texture_from_rgba(pixels.data(), 64, 16);
    int bitmap = GRAPHICS_add_bitmap(texture, 64, 16);
    INPUT_create_equal_sized_sprite_series(bitmap, "IMAGE", 16, 16, 8, 8);
    return bitmap;
}

void set_up_entities(int count)
{
    SCRIPTING_setup_everything();
    SCRIPTING_create_windows(1);
    SCRIPTING_set_up_window(0, 0, 0, SCREEN_W, SCREEN_H, 0, 1, 5);
    SCRIPTING_activate_window(0);
    for (int i = 0; i < count; i++) {
        int e = SCRIPTING_take_free_slot();
        int32_t *v = entity[e];
        v[ev::window] = 0;
        v[ev::window_clip_mode] = 2;
        v[ev::draw_order] = 0;
        v[ev::draw_buddy] = -1;
        v[ev::draw_mode] = DRAW_MODE_SPRITE;
        v[ev::sprite] = sprite_bitmap;
        v[ev::draw_flags] = DRAW_ROTATED;
    }
}

// One frame of n sprites; returns its time in milliseconds.
double frame(int n)
{
    auto start = std::chrono::steady_clock::now();
    OUTPUT_clear_screen();
    for (int first = 0; first < n; first += MAX_ENTITIES) {
        int batch = std::min(MAX_ENTITIES, n - first);
        SCRIPTING_reset_window_queues();
        for (int i = 0; i < batch; i++) {
            mover &m = movers[(size_t)(first + i)];
            m.x += m.vx;
            m.y += m.vy;
            if (m.x < 0 || m.x > SCREEN_W) m.vx = -m.vx;
            if (m.y < 0 || m.y > SCREEN_H) m.vy = -m.vy;
            m.angle = (m.angle + m.spin) % 36000;
            int32_t *v = entity[MAX_ENTITIES - 1 - i];
            v[ev::x] = (int32_t)m.x;
            v[ev::y] = (int32_t)m.y;
            v[ev::rotation] = m.angle;
            v[ev::frame] = m.frame;
            SCRIPTING_add_entity_to_window(MAX_ENTITIES - 1 - i);
        }
        SCRIPTING_move_window_y_queue_to_z_queue(0);
        OUTPUT_draw_window_contents(0, false);
    }
    OUTPUT_updatescreen();
    auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - start).count();
}

double average_frame(int n, int frames)
{
    for (int i = 0; i < 3; i++) frame(n);
    std::vector<double> times;
    for (int i = 0; i < frames; i++) times.push_back(frame(n));
    std::sort(times.begin(), times.end());
    return times[times.size() / 2]; // the median frame
}
} // namespace

int main(int argc, char **argv)
{
    const char *driver = getenv("SDL_VIDEODRIVER");
    bool headless = driver && strcmp(driver, "dummy") == 0;
    // "--rows": the result as a row of the benchmark table for kestran_bench
    // (tab-separated after "ROW"); otherwise a count draws that many sprites (for profiling).
    bool rows = argc > 1 && strcmp(argv[1], "--rows") == 0;
    int fixed = argc > 1 && !rows ? atoi(argv[1]) : 0;
    setenv("KESTRAN_SDL2_NOVSYNC", "1", 1);
    PLATFORM_RENDERER_set_headless(headless);
    OUTPUT_setup_allegro(true, 32, SCREEN_W, SCREEN_H, 1);
    if (!PLATFORM_RENDERER_is_sdl2_stub_ready()) {
        fprintf(stderr, "sprite_bench: no display: %s\n", PLATFORM_RENDERER_status_text());
        return 1;
    }
    sprite_bitmap = make_sheet();
    set_up_entities(MAX_ENTITIES);
    srand(7);
    for (int i = 0; i < 200000; i++) {
        movers.push_back({(float)(rand() % SCREEN_W), (float)(rand() % SCREEN_H), (float)(rand() % 5 - 2),
                          (float)(rand() % 5 - 2), rand() % 36000, 100 + rand() % 400, rand() % 4});
    }
    printf("sprite_bench: %s\n", PLATFORM_RENDERER_status_text());
    if (fixed > 0) {
        for (int i = 0; i < 300; i++) frame(fixed);
        printf("sprite_bench: %d sprites: %.2f ms per frame\n", fixed, average_frame(fixed, 20));
        OUTPUT_shutdown();
        return 0;
    }
    // Double until a frame takes longer than 16 ms, then halve the gap.
    int low = 0, high = 1000;
    for (;;) {
        double ms = average_frame(high, 15);
        printf("  %6d sprites: %7.2f ms\n", high, ms);
        if (ms > 16.0 || high >= 160000) break;
        low = high;
        high *= 2;
    }
    while (high - low > 250) {
        int middle = (low + high) / 2;
        double ms = average_frame(middle, 15);
        printf("  %6d sprites: %7.2f ms\n", middle, ms);
        if (ms <= 16.0) low = middle;
        else high = middle;
    }
    printf("sprite_bench: %d moving, rotated 16x16 sprites per 16 ms frame\n", low);
    if (rows) {
        printf("ROW\tsprites per 16 ms frame, %s\t%d sprites\t\t\t\t>= 10,000\t%s\n",
               headless ? "headless (SDL software renderer)" : "real window (SDL default driver)", low,
               low >= 10000 ? "yes" : "no");
    }
    OUTPUT_shutdown();
    return 0;
}
