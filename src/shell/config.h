#pragma once
// project_settings.txt (the project's screen and loading screen) and
// config.txt (the player's display, volumes, demo index and controls).

extern char loading_screen_image_name[64];
extern int loading_screen_frame;
extern float loading_screen_scale;
extern int progress_bar_x, progress_bar_y, progress_bar_width, progress_bar_height;
extern char system_font_image_name[64];
extern int native_resolution_screen_width, native_resolution_screen_height, native_resolution_screen_multiplier;

extern bool run_windowed;
extern int config_window_multiple;
extern bool software_mode_active;
extern bool enable_multi_texture_effects_ideally;
extern int colour_depth;

void MAIN_load_project_settings();
void MAIN_load_config();
