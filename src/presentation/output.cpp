#include "presentation/output.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "presentation/platform_renderer.h"
#include "shell/log.h"
#include "shell/platform.h"

int virtual_screen_width = 640, virtual_screen_height = 480;
int window_scale_multiplier = 1;
float float_window_scale_multiplier = 1.0f;
int game_screen_width = 640, game_screen_height = 480;
bool secondary_colour_available = false, best_texture_combiner_available = false,
     texture_combiner_available = false;
int output_frame_profile_text_entity_count = 0;
int output_frame_profile_distorted_text_entity_count = 0;
int output_frame_profile_hot_tunnel_entity_count = 0;

namespace {
bool rate_limit_on = false;
constexpr int RATE_LIMIT_SLOTS = 32;
constexpr int RATE_LIMIT_REPEATS = 3;
struct repeated_message {
    size_t hash;
    int count;
};
repeated_message repeated[RATE_LIMIT_SLOTS];
int repeated_used = 0;

// Returns false when the message has been shown often enough already.
bool message_may_show(const char *text)
{
    if (!rate_limit_on) return true;
    size_t hash = std::hash<std::string>{}(text);
    for (int i = 0; i < repeated_used; i++) {
        if (repeated[i].hash != hash) continue;
        repeated[i].count++;
        if (repeated[i].count == RATE_LIMIT_REPEATS + 1) {
            fprintf(stderr, "Kestran: the message \"%.200s\" repeats; further copies are suppressed.\n", text);
            MAIN_add_to_log_format("Suppressing repeats of message: %s", text);
        }
        return repeated[i].count <= RATE_LIMIT_REPEATS;
    }
    int slot = repeated_used < RATE_LIMIT_SLOTS ? repeated_used++ : (int)(hash % RATE_LIMIT_SLOTS);
    repeated[slot].hash = hash;
    repeated[slot].count = 1;
    return true;
}
} // namespace

void OUTPUT_set_message_rate_limit(bool on) { rate_limit_on = on; }

void OUTPUT_message(const char *text)
{
    if (!message_may_show(text)) return;
    if (!PLATFORM_show_message_box(text)) {
        fprintf(stderr, "Kestran: %s\n", text);
        fflush(stderr);
    }
}

void OUTPUT_message_format(const char *format, ...)
{
    char text[2048];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    OUTPUT_message(text);
}

void OUTPUT_fatal_exit(const char *text)
{
    rate_limit_on = false;
    OUTPUT_message(text);
    MAIN_add_to_log(text);
    exit(1);
}

void OUTPUT_setup_allegro(bool windowed, int colour_depth, int width, int height, int multiple)
{
    (void)colour_depth;
    if (width <= 0) width = 640;
    if (height <= 0) height = 480;
    if (multiple <= 0) multiple = 1;
    virtual_screen_width = width;
    virtual_screen_height = height;
    window_scale_multiplier = multiple;
    float_window_scale_multiplier = (float)multiple;
    game_screen_width = width * multiple;
    game_screen_height = height * multiple;
    MAIN_add_to_log_format(
        "SDL2 renderer stub: enabled=%d native_sprites=%d native_primary=%d sdl_primary=%d lazy_init=1 status=%s", 1,
        1, 1, 1, PLATFORM_RENDERER_status_text());
    MAIN_add_to_log("SDL2 renderer mode active.");
    if (!PLATFORM_RENDERER_prepare_sdl2_stub(game_screen_width, game_screen_height, windowed)) {
        MAIN_add_to_log_format("SDL2 native mode bootstrap failed: %s", PLATFORM_RENDERER_status_text());
    }
    secondary_colour_available = false;
    best_texture_combiner_available = false;
    texture_combiner_available = false;
}

void OUTPUT_clear_screen()
{
    PLATFORM_RENDERER_clear_backbuffer();
    output_frame_profile_text_entity_count = 0;
    output_frame_profile_distorted_text_entity_count = 0;
    output_frame_profile_hot_tunnel_entity_count = 0;
}

void OUTPUT_updatescreen() { PLATFORM_RENDERER_present_frame(game_screen_width, game_screen_height); }

void OUTPUT_shutdown()
{
    MAIN_add_to_log("Destroying graphics...");
    PLATFORM_RENDERER_shutdown();
    MAIN_add_to_log("\tOK!");
}

bool OUTPUT_save_screenshot(const char *filename) { return PLATFORM_RENDERER_save_screenshot(filename); }

int OUTPUT_get_sprite_width(int, int) { return 0; }

void OUTPUT_text(int, int, const char *, int, int, int, int) {}

void OUTPUT_rectangle(int, int, int, int, int, int, int) {}
void OUTPUT_filled_rectangle(int, int, int, int, int, int, int) {}
void OUTPUT_centred_text(int, int, const char *, int, int, int) {}
void OUTPUT_draw_sprite_scale(int, int, int, int, float, int, int, int) {}
