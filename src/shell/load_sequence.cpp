#include "shell/load_sequence.h"

void GAME_load_and_set_up_everything() {}
void MAIN_draw_loading_picture(const char *, int) {}
void MAIN_draw_loading_screen_over_game() {}
void GAME_destroy_everything(bool) {}
void GAME_create_resource_bat_file() {}
