#pragma once
// Windows: screen rectangles that show a rectangle of the world, and the
// per-tick draw queues that sort entities into them (by y, then draw order).
#include <cstddef>
#include <cstdint>
#include <vector>

struct window_record {
    bool active = false;
    bool requested_active = false;
    std::vector<int32_t> y_heads, y_tails;
    int32_t y_bucket_count = 0;
    int32_t bucket_shift = 0;
    std::vector<int32_t> z_heads, z_tails;
    int32_t z_bucket_count = 0;
    float screen_x = 0, screen_y = 0;
    float anchor_x = 0, anchor_y = 0;
    float zoom_x = 1.0f, zoom_y = 1.0f;
    int32_t width = 0, height = 0;
    float target_screen_x = 0, target_screen_y = 0;
    int32_t target_width = 0, target_height = 0;
    int32_t map_x = 0, map_y = 0;
    int32_t border = -1;
    int32_t view_left = 0, view_top = 0, view_right = 0, view_bottom = 0;
    int32_t target_map_x = 0, target_map_y = 0;
    float current_zoom_x = 1.0f, current_zoom_y = 1.0f;
    float current_anchor_x = 0, current_anchor_y = 0;
    float zoom_offset_x = 0, zoom_offset_y = 0;
    float zoomed_height = 0, zoomed_width = 0;
    int32_t blank_frames = 0;
    int32_t colour_red = 256, colour_green = 256, colour_blue = 256;
    bool colour_enabled = false;
};

// Limits that keep a script's numbers from asking for absurd queues.
constexpr int WINDOW_MAX_COUNT = 256;
constexpr int WINDOW_MAX_Y_BUCKETS = 1 << 16;
constexpr int WINDOW_MAX_Z_BUCKETS = 4096;
constexpr int WINDOW_QUEUE_GUARD = 4112;

extern std::vector<window_record> window_details;
extern int number_of_windows;
extern int entity_window_queue_epoch;

inline bool SCRIPTING_valid_window(int w) { return w >= 0 && w < number_of_windows; }

void SCRIPTING_create_windows(int count);
void SCRIPTING_set_up_window(int index, int screen_x, int screen_y, int width, int height, int border,
                             int z_bucket_count, int bucket_shift);
void SCRIPTING_update_window_positions();
void SCRIPTING_add_entity_to_window(int entity);
void SCRIPTING_move_window_y_queue_to_z_queue(int window);
// Start of a tick: requested activity becomes current, queues are emptied,
// and the insertion epoch advances.
void SCRIPTING_reset_window_queues();
// Calls fn(entity) for every entity of a window's z queue in drawing order.
template <typename F> void SCRIPTING_for_each_queued_entity(int window, F fn);
// Draws every active window through the installed drawer (the presentation
// layer's window contents drawing, installed when the display is set up);
// returns the entities drawn. Without a drawer nothing is drawn.
using SCRIPTING_window_drawer = int (*)(int window);
void SCRIPTING_set_window_drawer(SCRIPTING_window_drawer drawer);
int SCRIPTING_draw_all_windows();
// Empties a window's draw queues (nothing of it is drawn this frame).
void OUTPUT_blank_window_contents(int window);

// Window commands of the scripts.
void SCRIPTING_activate_window(int window);
void SCRIPTING_deactivate_window(int window);

#include "script_runtime/entities.h"

template <typename F> void SCRIPTING_for_each_queued_entity(int window, F fn)
{
    if (!SCRIPTING_valid_window(window)) return;
    const window_record &w = window_details[(size_t)window];
    for (int bucket = 0; bucket < w.z_bucket_count; bucket++) {
        int guard = 0;
        for (int e = w.z_heads[(size_t)bucket]; SCRIPTING_valid_entity(e) && guard < WINDOW_QUEUE_GUARD;
             e = entity[e][ev::window_queue_next], guard++) {
            fn(e);
            if (entity[e][ev::window_queue_next] == e) break;
        }
    }
}
