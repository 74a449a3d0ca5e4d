#include "presentation/output.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "compiler/global_param_list.h"
#include "presentation/platform_renderer.h"
#include "storage/log.h"

int virtual_screen_width = 640, virtual_screen_height = 480;
int window_scale_multiplier = 1;
float float_window_scale_multiplier = 1.0f;
int game_screen_width = 640, game_screen_height = 480;
bool secondary_colour_available = false, best_texture_combiner_available = false,
     texture_combiner_available = false;
int output_frame_profile_text_entity_count = 0;
int output_frame_profile_distorted_text_entity_count = 0;
int output_frame_profile_hot_tunnel_entity_count = 0;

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

int GPL_draw_list(const char *name, int x, int y, int width, int height, int first, int mouse_x, int mouse_y,
                  bool numbered, int line_height, int red, int green, int blue)
{
    std::vector<GPL_list_line> lines;
    int under_mouse = GPL_lay_out_list(name, x, y, width, height, first, mouse_x, mouse_y, numbered, line_height, lines);
    for (const GPL_list_line &line : lines) {
        if (line.hover) OUTPUT_text(x, line.y, line.text.c_str(), 255, 255, 255, 10000);
        else OUTPUT_text(x, line.y, line.text.c_str(), red, green, blue, 10000);
    }
    return under_mouse;
}
