#pragma once
// The ordered load of every kind of project data, the loading picture and the
// close-down.

void GAME_load_and_set_up_everything();
// The world part of the set-up the game and the editor share: editor
// settings, tilesets and tilemaps with their level objects, name links, the
// link report and the zone lists. GAME_destroy_world frees it all again.
void GAME_set_up_world();
void GAME_destroy_world();
void MAIN_draw_loading_picture(const char *message, int percent);
// The loading picture drawn over the first frames of a game (no bar, no clear).
void MAIN_draw_loading_screen_over_game();
void GAME_destroy_everything(bool create_batch_file);
void GAME_create_resource_bat_file();

// What one loading frame shows, worked out apart from the drawing. Rectangles
// run between two corners; the filled part of the bar is drawn in
// (fill_red, 0, 255) and the message in white centred on message_x.
struct MAIN_loading_picture_layout {
    int sprite, frame;
    float scale;
    bool bar;
    int bar_x1, bar_y1, bar_x2, bar_y2;
    bool fill;
    int fill_x1, fill_y1, fill_x2, fill_y2, fill_red;
    bool message;
    int message_x, message_y;
};
// False when there is nothing to draw: no loading picture is configured, or
// its sprite is not in the "SPRITES" list.
bool MAIN_get_loading_picture_layout(const char *message, int percent, MAIN_loading_picture_layout *layout);
