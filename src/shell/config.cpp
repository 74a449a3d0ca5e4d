#include "shell/config.h"

char loading_screen_image_name[64] = "";
int loading_screen_frame = -1;
float loading_screen_scale = 1.0f;
int progress_bar_x = 200, progress_bar_y = 400, progress_bar_width = 240, progress_bar_height = 16;
char system_font_image_name[64] = "";
int native_resolution_screen_width = -1, native_resolution_screen_height = -1,
    native_resolution_screen_multiplier = -1;

bool run_windowed = true;
int config_window_multiple = -1;
bool software_mode_active = false;
bool enable_multi_texture_effects_ideally = true;
int colour_depth = 32;

void MAIN_load_project_settings() { loading_screen_image_name[0] = '\0'; }
void MAIN_load_config() {}
