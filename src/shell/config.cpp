#include "shell/config.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "input/control.h"
#include "presentation/output.h"
#include "storage/project_files.h"
#include "sound/sound_sdl.h"
#include "storage/file_stuff.h"
#include "storage/string_stuff.h"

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

namespace {
constexpr int CONFIG_LINE_LENGTH = 511;
// Screen sizes and the bar are multiplied and added up when the display
// opens and the bar is drawn; values beyond these could not be shown anyway.
constexpr int CONFIG_MAX_SCREEN_SIZE = 16384;
constexpr int CONFIG_MAX_SCREEN_MULTIPLE = 64;
constexpr int CONFIG_MAX_BAR_COORDINATE = 100000;

// One line of a settings file, cut at its first carriage return or line
// feed and upper-cased; at most 511 characters are kept and the rest of a
// longer line is dropped rather than read as a line of its own.
struct settings_reader {
    FILE *file;
    std::string shown_name;
    int line_number;
    char text[CONFIG_LINE_LENGTH + 1];
};

bool read_settings_line(settings_reader &reader)
{
    bool cut = false;
    if (!FILE_read_bounded_line(reader.file, reader.text, sizeof reader.text, &cut)) return false;
    reader.line_number++;
    STRING_uppercase(reader.text);
    if (cut) {
        OUTPUT_message_format("'%s' line %d is longer than %d characters; the rest of it is ignored.",
                              reader.shown_name.c_str(), reader.line_number, CONFIG_LINE_LENGTH);
    }
    return true;
}

// Whole numbers as atoi reads them (leading digits, 0 when there are none),
// saturated instead of overflowing.
int read_number(const char *text)
{
    long long value = strtoll(text, nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return (int)value;
}

float read_float(const char *text)
{
    float value = strtof(text, nullptr);
    return std::isfinite(value) ? value : 0.0f;
}

// Sets target from the text after key when the line holds the key and the
// number is within low .. high; a number outside is refused with a message.
void read_ranged_number(const settings_reader &reader, const char *key, int low, int high, int *target)
{
    const char *text = STRING_end_of_string(reader.text, key);
    if (!text) return;
    int value = read_number(text);
    if (value < low || value > high) {
        OUTPUT_message_format("'%s' line %d: %s%d is outside %d to %d; the setting stays %d.",
                              reader.shown_name.c_str(), reader.line_number, key, value, low, high, *target);
        return;
    }
    *target = value;
}

void read_switch(const char *line, const char *on_key, const char *off_key, bool *target)
{
    if (strstr(line, on_key)) *target = true;
    if (strstr(line, off_key)) *target = false;
}

bool open_settings_file(const char *name, settings_reader &reader)
{
    reader.file = FILE_open_project_read_case_fallback(name);
    if (!reader.file) return false;
    reader.shown_name = MAIN_get_project_filename(name, false);
    if (reader.shown_name.empty()) reader.shown_name = name;
    reader.line_number = 0;
    reader.text[0] = '\0';
    return true;
}

void apply_project_settings_line(const settings_reader &reader)
{
    const char *line = reader.text;
    if (const char *name = STRING_end_of_string(line, "#LOADING_SCREEN = ")) {
        STRING_copy(loading_screen_image_name, name, sizeof loading_screen_image_name);
    }
    if (const char *frame = STRING_end_of_string(line, "#LOADING_FRAME = ")) loading_screen_frame = read_number(frame);
    if (const char *scale = STRING_end_of_string(line, "#SCALE = ")) loading_screen_scale = read_float(scale);
    const int bar = CONFIG_MAX_BAR_COORDINATE;
    read_ranged_number(reader, "#LOADING_BAR_POSITION_X = ", -bar, bar, &progress_bar_x);
    read_ranged_number(reader, "#LOADING_BAR_POSITION_Y = ", -bar, bar, &progress_bar_y);
    read_ranged_number(reader, "#LOADING_BAR_WIDTH = ", -bar, bar, &progress_bar_width);
    read_ranged_number(reader, "#LOADING_BAR_HEIGHT = ", -bar, bar, &progress_bar_height);
    if (const char *font = STRING_end_of_string(line, "#SYSTEM_FONT = ")) {
        STRING_copy(system_font_image_name, font, sizeof system_font_image_name);
    }
    read_ranged_number(reader, "#NATIVE_SCREEN_WIDTH = ", -1, CONFIG_MAX_SCREEN_SIZE, &native_resolution_screen_width);
    read_ranged_number(reader, "#NATIVE_SCREEN_HEIGHT = ", -1, CONFIG_MAX_SCREEN_SIZE,
                       &native_resolution_screen_height);
    read_ranged_number(reader, "#NATIVE_SCREEN_MULTIPLIER = ", -1, CONFIG_MAX_SCREEN_MULTIPLE,
                       &native_resolution_screen_multiplier);
}

void apply_config_line(const settings_reader &reader)
{
    const char *line = reader.text;
    read_switch(line, "#WINDOWED = TRUE", "#WINDOWED = FALSE", &run_windowed);
    read_ranged_number(reader, "#WINDOW_SIZE_MULTIPLE = ", -1, CONFIG_MAX_SCREEN_MULTIPLE, &config_window_multiple);
    if (const char *volume = STRING_end_of_string(line, "#SOUND EFFECTS VOLUME = ")) {
        SOUND_set_global_sound_volume(read_number(volume));
    }
    if (const char *volume = STRING_end_of_string(line, "#MUSIC VOLUME = ")) {
        SOUND_set_global_music_volume(read_number(volume));
    }
    if (const char *index = STRING_end_of_string(line, "#NEXT DEMO INDEX = ")) demo_file_index = read_number(index);
    if (const char *control = STRING_end_of_string(line, "#PLAYER_INPUT ")) CONTROL_define_control_from_config(control);
    read_switch(line, "#HARDWARE = FALSE", "#HARDWARE = TRUE", &software_mode_active);
    read_switch(line, "#OPENGL_13 = TRUE", "#OPENGL_13 = FALSE", &enable_multi_texture_effects_ideally);
    if (const char *depth = STRING_end_of_string(line, "#COLOUR DEPTH = ")) {
        int bits = read_number(depth);
        colour_depth = (bits == 16 || bits == 32) ? bits : 16;
    }
}

// Reads every line up to and including the one holding "#END OF FILE", or
// to the end of the file when there is none.
void read_settings_file(settings_reader &reader, void (*apply)(const settings_reader &))
{
    while (read_settings_line(reader)) {
        apply(reader);
        if (strstr(reader.text, "#END OF FILE")) break;
    }
    fclose(reader.file);
    reader.file = nullptr;
}
} // namespace

void MAIN_load_project_settings()
{
    loading_screen_image_name[0] = '\0';
    settings_reader reader;
    if (!open_settings_file("project_settings.txt", reader)) {
        OUTPUT_message("Project setting file not found!");
        return;
    }
    read_settings_file(reader, apply_project_settings_line);
}

void MAIN_load_config()
{
    settings_reader reader;
    if (!open_settings_file("config.txt", reader)) return;
    read_settings_file(reader, apply_config_line);
}
