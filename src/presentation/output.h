#pragma once
// The drawing interface: message boxes, the fatal exit, display set-up,
// clearing and presenting frames. The message calls are the message sink's.
#include "storage/message_sink.h"

void OUTPUT_setup_allegro(bool windowed, int colour_depth, int width, int height, int multiple);
void OUTPUT_clear_screen();
void OUTPUT_updatescreen();
void OUTPUT_shutdown();
// Writes the last presented frame as a PNG; false when there is none.
bool OUTPUT_save_screenshot(const char *filename);
// Width in pixels of a sprite's frame; 0 when there is no such frame.
int OUTPUT_get_sprite_width(int sprite, int frame);

extern int virtual_screen_width, virtual_screen_height;
extern int window_scale_multiplier;
extern float float_window_scale_multiplier;
extern int game_screen_width, game_screen_height;
extern bool secondary_colour_available, best_texture_combiner_available, texture_combiner_available;
extern int output_frame_profile_text_entity_count;
extern int output_frame_profile_distorted_text_entity_count;
extern int output_frame_profile_hot_tunnel_entity_count;

// Text in the small system font; scale in ten-thousandths.
void OUTPUT_text(int x, int y, const char *text, int r, int g, int b, int scale);

// Shapes and sprites in screen space. Minimal until the drawing interface
// lands: they draw nothing.
void OUTPUT_rectangle(int x1, int y1, int x2, int y2, int r, int g, int b);
void OUTPUT_filled_rectangle(int x1, int y1, int x2, int y2, int r, int g, int b);
void OUTPUT_centred_text(int x, int y, const char *text, int r, int g, int b);
void OUTPUT_draw_sprite_scale(int bitmap, int frame, int x, int y, float scale, int r, int g, int b);

// Draws a word list in a box, numbered or not, the line under the mouse in
// white; returns the word under the mouse or -1.
int GPL_draw_list(const char *name, int x, int y, int width, int height, int first, int mouse_x, int mouse_y,
                  bool numbered, int line_height, int red, int green, int blue);
