#pragma once
// The ordered load of every kind of project data, the loading picture and the
// close-down.

void GAME_load_and_set_up_everything();
void MAIN_draw_loading_picture(const char *message, int percent);
// The loading picture drawn over the first frames of a game (no bar, no clear).
void MAIN_draw_loading_screen_over_game();
void GAME_destroy_everything(bool create_batch_file);
void GAME_create_resource_bat_file();
