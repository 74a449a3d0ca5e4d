#pragma once
// The drawing interface: message boxes, the fatal exit, display set-up,
// clearing and presenting frames. The message calls are the message sink's.
#include "presentation/graphics.h"
#include "storage/message_sink.h"
#include "presentation/platform_renderer.h"

#include <vector>

void OUTPUT_setup_allegro(bool windowed, int colour_depth, int width, int height, int multiple);
void OUTPUT_clear_screen();
void OUTPUT_updatescreen();
void OUTPUT_shutdown();
// Keeps the next presented frame for OUTPUT_save_screenshot (frames are not
// kept otherwise, unless a scripted run asked for every one).
void OUTPUT_capture_next_frame();
// Writes the last presented frame as a PNG; false when there is none.
bool OUTPUT_save_screenshot(const char *filename);
void OUTPUT_enable_multi_texture_effects();
void OUTPUT_disable_multi_texture_effects();
void OUTPUT_setup_running_mode();
void OUTPUT_setup_project_list(const char *text);

extern int virtual_screen_width, virtual_screen_height;
extern int window_scale_multiplier;
extern float float_window_scale_multiplier;
extern int game_screen_width, game_screen_height;
extern bool secondary_colour_available, best_texture_combiner_available, texture_combiner_available;
extern int output_frame_profile_text_entity_count;
extern int output_frame_profile_distorted_text_entity_count;
extern int output_frame_profile_hot_tunnel_entity_count;

// Text in the small system font (top-down screen pixels); scale in
// ten-thousandths. Characters outside the font draw as its nearest glyph.
void OUTPUT_text(int x, int y, const char *text, int r, int g, int b, int scale);
void OUTPUT_truncated_text(int length, int x, int y, const char *text, int r, int g, int b);
// Centring and right alignment count 6 pixels per character.
void OUTPUT_centred_text(int x, int y, const char *text, int r, int g, int b);
void OUTPUT_right_aligned_text(int x, int y, const char *text, int r, int g, int b);
void OUTPUT_boxed_centred_text(int x, int y, const char *text, int r, int g, int b);
// Where OUTPUT_text puts the glyph quads of a text: four top-down corners per
// visible character (top-left, bottom-left, bottom-right, top-right) with the
// glyph's texture coordinates; empty when nothing would be drawn.
void OUTPUT_lay_out_text(int x, int y, const char *text, int r, int g, int b, int scale,
                         std::vector<platform_renderer_vertex> &vertices);

// Shapes in screen space, opaque colour.
void OUTPUT_rectangle(int x1, int y1, int x2, int y2, int r, int g, int b);
void OUTPUT_filled_rectangle(int x1, int y1, int x2, int y2, int r, int g, int b);
void OUTPUT_rectangle_by_size(int x, int y, int w, int h, int r, int g, int b);
void OUTPUT_filled_rectangle_by_size(int x, int y, int w, int h, int r, int g, int b);
void OUTPUT_centred_square(int x, int y, int half, int r, int g, int b);
void OUTPUT_line(int x1, int y1, int x2, int y2, int r, int g, int b);
void OUTPUT_hline(int x1, int y, int x2, int r, int g, int b);
void OUTPUT_vline(int x, int y1, int y2, int r, int g, int b);
void OUTPUT_circle(int x, int y, int radius, int r, int g, int b);
void OUTPUT_draw_arrow(int x1, int y1, int x2, int y2, int r, int g, int b, bool head_only);

// Sprites in screen space: the frame's pivot lands on (x, y).
void OUTPUT_draw_sprite(int bitmap, int frame, int x, int y, int r, int g, int b);
void OUTPUT_draw_masked_sprite(int bitmap, int frame, int x, int y, int r, int g, int b);
void OUTPUT_draw_sprite_scale(int bitmap, int frame, int x, int y, float scale, int r, int g, int b);
void OUTPUT_draw_sprite_scale_no_pivot(int bitmap, int frame, int x, int y, float scale, int r, int g, int b);

// Draws a word list in a box, numbered or not, the line under the mouse in
// white; returns the word under the mouse or -1.
int GPL_draw_list(const char *name, int x, int y, int width, int height, int first, int mouse_x, int mouse_y,
                  bool numbered, int line_height, int red, int green, int blue);
