/*
 * Loads the project at start-up in a fixed order: the script, sound, text, graphics, editor icons,
 * entity tables, trig tables, prefabs, datatables and then the world. Each step is logged, and the
 * loading picture is redrawn with a rising percentage. GAME_set_up_world loads the tilesets and
 * tilemaps, links zones, waypoints, spawn points and paths, checks resource links into a report,
 * and builds zone and AI node lists. The loading picture is laid out by
 * MAIN_get_loading_picture_layout from the project settings and drawn by
 * MAIN_draw_loading_picture. Close-down can write a batch file of dat commands, one for each
 * resource, leaving out any name with characters a batch file reads as commands.
 */
#include "shell/load_sequence.h"

#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "compiler/arrays.h"
#include "compiler/global_param_list.h"
#include "compiler/textfiles.h"
#include "editor/new_editor.h"
#include "geometry/math_stuff.h"
#include "geometry/object_collision.h"
#include "geometry/path_files.h"
#include "geometry/paths.h"
#include "presentation/graphics.h"
#include "presentation/output.h"
#include "presentation/particles.h"
#include "presentation/simple_gui.h"
#include "script_runtime/script_file.h"
#include "script_runtime/scripting.h"
#include "shell/config.h"
#include "shell/log.h"
#include "shell/platform.h"
#include "storage/project_files.h"
#include "sound/sound_sdl.h"
#include "storage/file_stuff.h"
#include "storage/string_stuff.h"
#include "world/ai_nodes.h"
#include "world/collision_maps.h"
#include "world/roomzones.h"
#include "world/spawn_points.h"
#include "world/tilemaps.h"
#include "world/tilesets.h"
#include "world/world_setup.h"

namespace {
// Bar coordinates are summed in 64 bits and then narrowed here, so large settings saturate instead
// of wrapping.
int clamp_to_int(int64_t value)
{
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return (int)value;
}

// Only frame_width is filled, from frame 0 of the sprite; the other fields keep their defaults.
WORLD_sprite_size sprite_size(int sprite)
{
    WORLD_sprite_size size;
    size.frame_width = OUTPUT_get_sprite_width(sprite, 0);
    return size;
}

void log_step(const char *picture, int percent, const char *line)
{
    MAIN_draw_loading_picture(picture, percent);
    MAIN_add_to_log(line);
}

// The link report goes to "report.txt" in debug runs.
void write_link_report()
{
    std::string name = MAIN_get_project_filename("report.txt", true);
    // An empty name means no path, and then nothing is opened.
    FILE *file = name.empty() ? nullptr : FILE_open_for_replace(name.c_str(), "w");
    if (!file) {
        OUTPUT_message("Could not open file to output report!");
        return;
    }
    for (const std::string &line : WORLD_report_lines()) fputs(line.c_str(), file);
    // The replacement is committed as good only when no write failed.
    if (!FILE_commit_replace(file, name.c_str(), !ferror(file))) {
        OUTPUT_message("Could not open file to output report!");
    }
}

// The loading-screen sprite, or -1 when none is configured or known.
int loading_screen_sprite()
{
    // A frame of -1, the default, means no loading screen.
    if (loading_screen_frame == -1) return -1;
    return GPL_find_word_value("SPRITES", loading_screen_image_name);
}
} // namespace

// ---------------------------------------------------------------- loading

void GAME_load_and_set_up_everything()
{
    MAIN_add_to_log("Loading tokenised script file...");
    // A result of 1 gives a message, but loading goes on.
    if (SCRIPTING_load_script("scriptfile.tsl") == 1) {
        OUTPUT_message("'SCRIPTFILE.TSL' or 'SCRIPTS.TXT' not present! Where the hell is it? Eh?! EH!?!");
    }
    MAIN_add_to_log("\tOK!");

    MAIN_add_to_log("Setting up sound...");
    SOUND_setup();
    MAIN_add_to_log("\tOK!");
    MAIN_add_to_log("Loading sound effects...");
    SOUND_load_sound_effects();
    MAIN_add_to_log("\tOK!");
    MAIN_add_to_log("Opening sound streams...");
    SOUND_open_sound_streams();
    MAIN_add_to_log("\tOK!");

    // parse_all_data picks the text sources over their compiled form, and it also loads the editor
    // icons further down.
    if (parse_all_data) {
        MAIN_add_to_log("Loading text files...");
        TEXTFILE_load_text();
    } else {
        MAIN_add_to_log("Loading compiled text files...");
        TEXTFILE_load_compiled_text();
    }
    MAIN_add_to_log("\tOK!");

    MAIN_add_to_log("Loading graphics...");
    GRAPHICS_load_graphics();
    MAIN_add_to_log("\tOK!");
    // The loading picture shows a sprite, so it is drawn no earlier than here, once the graphics
    // are loaded.
    MAIN_draw_loading_picture("", 0);
    MAIN_draw_loading_picture("", 30);

    if (parse_all_data) {
        MAIN_add_to_log("Loading editor icons...");
        EDIT_load_icons();
        MAIN_add_to_log("\tOK!\n");
    }

    MAIN_add_to_log("Blanking entity data tables...");
    SCRIPTING_setup_data_stores();
    MAIN_add_to_log("\tOK!\n");

    MAIN_add_to_log("Creating trigonometry tables...");
    MATH_setup_trig_tables(MATH_DEFAULT_ARCANGLE_SCALAR, MATH_DEFAULT_ANGLE_SCALAR);
    MAIN_add_to_log("\tOK!\n");
    MAIN_draw_loading_picture("", 50);

    MAIN_add_to_log("Loading prefabs...");
    SCRIPTING_load_prefabs();
    MAIN_add_to_log("\tOK!\n");
    MAIN_draw_loading_picture("", 65);

    MAIN_add_to_log("Loading datatables...");
    ARRAY_load_datatables();
    MAIN_add_to_log("\tOK!\n");
    MAIN_draw_loading_picture("", 80);

    // The world setup draws its own pictures with percentages from 30 to 100, and 98 follows once
    // the editor is set up.
    GAME_set_up_world();
    EDIT_setup();
    MAIN_draw_loading_picture("", 98);
}

// ---------------------------------------------------------------- the world

void GAME_set_up_world()
{
    // These hooks let the world code draw loading pictures and read sprite widths.
    world_loading_picture_hook = MAIN_draw_loading_picture;
    world_sprite_size_hook = sprite_size;
    MAIN_add_to_log("Loading game descriptor file...");
    MAIN_add_to_log("\tOK!");
    MAIN_add_to_log("Loading editor settings file...");
    TILEMAPS_load_editor_settings();
    MAIN_add_to_log("\tOK!");
    WORLD_load_tilesets_and_tilemaps(parse_all_data);

    log_step("LINKING ZONE TYPE INDEXES", 30, "Linking zone type indexes to names...");
    ROOMZONES_confirm_room_zone_links();
    MAIN_add_to_log("\tOK!");
    log_step("LINKING WAYPOINT INDEXES", 40, "Linking waypoint indexes to names...");
    AINODES_confirm_waypoint_links();
    MAIN_add_to_log("\tOK!");
    log_step("LINKING SPAWN POINTS", 50, "Linking spawn points together...");
    SPAWNPOINTS_confirm_all_links();
    MAIN_add_to_log("\tOK!");
    log_step("LOADING PATHS", 60, "Loading paths...");
    PATHS_load_all();
    MAIN_add_to_log("\tOK!");

    log_step("CROSS-REFERENCING RESOURCES", 70, "Cross referencing resources...");
    // The report is cleared and given headings around the tileset and tilemap checks; it is
    // written to a file only in debug runs.
    WORLD_clear_report();
    for (const char *line : {"TILESET REPORTS\n", "---------------\n", "\n"}) WORLD_add_line_to_report(line);
    TILESETS_confirm_all_links();
    for (const char *line : {"\n\n\n", "TILEMAP REPORTS\n", "---------------\n", "\n"}) WORLD_add_line_to_report(line);
    TILEMAPS_confirm_links();
    for (const char *line : {"\n\n\n", "END OF REPORT\n"}) WORLD_add_line_to_report(line);
    if (output_debug_information) write_link_report();
    MAIN_add_to_log("\tOK!");
    MAIN_add_to_log("Setting up Simple GUI code...");
    SIMPGUI_setup();
    MAIN_add_to_log("\tOK!");

    log_step("SETTING UP ZONE SHORTCUT LISTS", 80, "Setting up zone shortcut lists...");
    TILEMAPS_create_real_zone_sizes();
    TILEMAPS_create_zone_spawn_point_lists();
    MAIN_add_to_log("\tOK!");
    log_step("SETTING UP LOCALISED ZONE LISTS", 90, "Setting up localised zone lists...");
    ROOMZONES_generate_localised_zone_lists();
    MAIN_add_to_log("\tOK!");
    log_step("GENERATING AI NODE LOOKUP TABLES", 100, "Generating AI node lookup tables...");
    AINODES_create_all_waypoint_lookup_tables();
    MAIN_add_to_log("\tOK!");
}

void GAME_destroy_world()
{
    MAIN_add_to_log("Destroying tile block collision shapes and tile priority/property list...");
    // The collision map is cleared before the shapes it may use are destroyed.
    WORLDCOLL_set_collision_map(-1);
    WORLDCOLL_destroy_block_collision_shapes();
    MAIN_add_to_log("Destroying tilemaps...");
    TILEMAPS_destroy_all_maps();
    MAIN_add_to_log("Destroying tilesets...");
    TILESETS_destroy_all_tilesets();
    WORLD_clear_report();
}

// ---------------------------------------------------------------- the loading picture

bool MAIN_get_loading_picture_layout(const char *message, int percent, MAIN_loading_picture_layout *layout)
{
    *layout = MAIN_loading_picture_layout{};
    // The layout was zeroed first, so a false return leaves no bar, fill or message set.
    layout->sprite = loading_screen_sprite();
    if (layout->sprite < 0) return false;
    layout->frame = loading_screen_frame;
    layout->scale = loading_screen_scale;
    // A width of zero or less shows the picture without a bar.
    if (progress_bar_width <= 0) return true;

    // Example with the default bar 200, 400, 240, 16 at 50 percent: the fill runs from 202, 402 to
    // 202 + (int)(237 * 0.5) = 320, 414, fill_red is 127, and the message is centred at 320, 404.
    int64_t x = progress_bar_x, y = progress_bar_y, width = progress_bar_width, height = progress_bar_height;
    layout->bar = true;
    layout->bar_x1 = clamp_to_int(x);
    layout->bar_y1 = clamp_to_int(y);
    layout->bar_x2 = clamp_to_int(x + width);
    layout->bar_y2 = clamp_to_int(y + height);
    float part = (float)percent / 100.0f;
    if (part > 1.0f) part = 1.0f; // the filled part never leaves its box
    // A percent of zero or less draws no fill.
    if (part > 0.0f) {
        layout->fill = true;
        layout->fill_x1 = clamp_to_int(x + 2);
        layout->fill_y1 = clamp_to_int(y + 2);
        layout->fill_x2 = clamp_to_int(x + 2 + (int64_t)((float)(width - 3) * part));
        layout->fill_y2 = clamp_to_int(y + 2 + (height - 4));
        layout->fill_red = (int)(part * 255.0f);
    }
    if (message && *message) {
        layout->message = true;
        layout->message_x = clamp_to_int(x + width / 2);
        layout->message_y = clamp_to_int(y + 4);
    }
    return true;
}

void MAIN_draw_loading_picture(const char *message, int percent)
{
    // Loading pictures are for people: a headless run, which shows no one
    // and whose screenshots are taken of game frames, draws none.
    if (PLATFORM_is_headless()) return;
    MAIN_loading_picture_layout layout;
    if (!MAIN_get_loading_picture_layout(message, percent, &layout)) return;
    OUTPUT_clear_screen();
    // The picture is drawn scaled from the top-left corner.
    OUTPUT_draw_sprite_scale(layout.sprite, layout.frame, 0, 0, layout.scale, 255, 255, 255);
    if (layout.bar) {
        // The bar is a black box with a white outline, and the fill goes from blue toward magenta
        // as fill_red rises.
        OUTPUT_filled_rectangle(layout.bar_x1, layout.bar_y1, layout.bar_x2, layout.bar_y2, 0, 0, 0);
        OUTPUT_rectangle(layout.bar_x1, layout.bar_y1, layout.bar_x2, layout.bar_y2, 255, 255, 255);
        if (layout.fill) {
            OUTPUT_filled_rectangle(layout.fill_x1, layout.fill_y1, layout.fill_x2, layout.fill_y2, layout.fill_red, 0,
                                    255);
        }
        // A message is shown only when there is a bar to centre it on.
        if (layout.message) OUTPUT_centred_text(layout.message_x, layout.message_y, message, 255, 255, 255);
    }
    OUTPUT_updatescreen();
}

void MAIN_draw_loading_screen_over_game()
{
    // Nothing is cleared or updated here: the game frame's own OUTPUT_updatescreen shows the
    // picture.
    int sprite = loading_screen_sprite();
    if (sprite < 0) return;
    OUTPUT_draw_sprite_scale(sprite, loading_screen_frame, 0, 0, loading_screen_scale, 255, 255, 255);
}

// ---------------------------------------------------------------- close-down

void GAME_destroy_everything(bool create_batch_file)
{
    MAIN_add_to_log("CLOSING DOWN...\n");
    if (create_batch_file) GAME_create_resource_bat_file();
    // The editor's close-down saves what it edited and frees every table.
    EDIT_close_down();
}

namespace {
constexpr size_t BATCH_LINE_SIZE = 2048; // 2047 characters a line

// The batch file is only ever read as a list, but a name holding any of these
// would turn into a second command (or a variable) if it were ever run.
bool safe_in_batch_file(const char *text)
{
    // The loop stops at the terminator, so strchr never gets 0, which would match the end of its
    // own string. Bytes of 128 and above pass.
    for (const unsigned char *c = (const unsigned char *)text; *c; c++) {
        if (*c < 32 || *c == 127 || strchr("&|<>^%\"!", *c)) return false;
    }
    return true;
}

void write_batch_line(FILE *file, bool fix_slashes, const char *format, ...) __attribute__((format(printf, 3, 4)));
void write_batch_line(FILE *file, bool fix_slashes, const char *format, ...)
{
    char line[BATCH_LINE_SIZE];
    va_list args;
    va_start(args, format);
    // Text beyond 2047 characters is cut off, and that includes the trailing newline.
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // The fixed-name lines at the top of the file are written without this slash step.
    if (fix_slashes) FILE_fix_filename_slashes(line);
    fputs(line, file);
}

void report_unsafe(const char *what, const char *text, const char *list, const std::string &batch_name)
{
    OUTPUT_message_format("The %s '%s' of the word list '%s' holds a character that a batch file would read as a "
                          "command; its line is left out of '%s'.",
                          what, text, list, batch_name.c_str());
}

// One line per word of the list (steps for sprites, effects, streams, music
// and paths): "dat <prefix><archive>.dat -a <prefix><list>\<word><extension> <options>".
void write_list_lines(FILE *file, const char *prefix, const char *list, const char *archive, const char *options,
                      const std::string &batch_name)
{
    int first = -1, end = -1;
    // first and end stay -1 for an unknown list, and the g >= 0 test then writes nothing.
    GPL_list_extents(list, &first, &end);
    const char *extension = GPL_what_is_list_extension(list);
    if (!extension) extension = "";
    // An unsafe extension drops the whole list, and it is reported only if the list has words.
    if (!safe_in_batch_file(extension)) {
        if (first < end) report_unsafe("extension", extension, list, batch_name);
        return;
    }
    for (int g = first; g >= 0 && g < end; g++) {
        const char *word = GPL_what_is_word_name(g);
        if (!safe_in_batch_file(word)) {
            report_unsafe("word", word, list, batch_name);
            continue;
        }
        write_batch_line(file, true, "dat %s%s.dat -a %s%s\\%s%s %s\n", prefix, archive, prefix, list, word, extension,
                         options);
    }
}
} // namespace

void GAME_create_resource_bat_file()
{
    std::string old_batch = MAIN_get_project_filename("data_compile.bat", false);
    // Any older data_compile.bat is removed first.
    if (!old_batch.empty()) FILE_remove(old_batch.c_str());

    const char *project_name = MAIN_get_project_name();
    // The extra room holds the backslash added after the name.
    char prefix[MAIN_NAME_SIZE + 2];
    STRING_copy(prefix, project_name, sizeof prefix);
    FILE_put_backslash(prefix, sizeof prefix);

    char batch_file_name[MAIN_NAME_SIZE + 32];
    snprintf(batch_file_name, sizeof batch_file_name, "data_compile_%s.BAT", project_name);
    // The check comes after the name is built, so the message can name the file that is not
    // written.
    if (!safe_in_batch_file(project_name)) {
        OUTPUT_message_format("The project name '%s' holds a character that a batch file would read as a command; "
                              "'%s' is not written.",
                              project_name, batch_file_name);
        return;
    }
    std::string batch_name = MAIN_get_project_filename(batch_file_name, true);
    if (batch_name.empty()) return;
    FILE *file = FILE_open_for_replace(batch_name.c_str(), "w");
    if (!file) return;

    write_batch_line(file, false, "del %sdata.dat\n", prefix);
    write_batch_line(file, false, "dat %sdata.dat -a %sglobal_parameter_list.txt -k -t DATA -c0\n", prefix, prefix);
    write_batch_line(file, false, "dat %sdata.dat -a %sgpl_list_size.txt -k -t DATA -c0\n", prefix, prefix);
    write_batch_line(file, false, "dat %sdata.dat -a %scptf.txt -k -t DATA -c0\n", prefix, prefix);
    write_batch_line(file, false, "dat %sdata.dat -a %sproject_settings.txt -k -t DATA -c0\n", prefix, prefix);
    write_batch_line(file, false, "\ndel %sgfx.dat\n", prefix);

    // Sprites cut by a descriptor file also carry that file into the archive.
    int first = -1, end = -1;
    GPL_list_extents("SPRITES", &first, &end);
    for (int g = first; g >= 0 && g < end; g++) {
        const char *word = GPL_what_is_word_name(g);
        // Only sprites whose names hold [ARB] add their .TXT file.
        if (!strstr(word, "[ARB]") || !safe_in_batch_file(word)) continue; // an unsafe word is reported below
        write_batch_line(file, true, "dat %s%s.dat -a %s%s\\%s%s -k -t DATA\n", prefix, "gfx", prefix, "SPRITES", word,
                         ".TXT");
    }
    // Every sprite word, [ARB] ones included, also adds its image.
    write_list_lines(file, prefix, "SPRITES", "gfx", "-k -t BMP -c0", batch_name);
    write_batch_line(file, true, "dat %sgfx.dat -a editor\\editor_gui.bmp -k -t BMP -c0\n", prefix);
    write_batch_line(file, true, "dat %sgfx.dat -a editor\\editor_bitmask.bmp -k -t BMP -c0\n", prefix);
    write_batch_line(file, true, "dat %sgfx.dat -a editor\\editor_object_sides.bmp -k -t BMP -c0\n", prefix);

    write_batch_line(file, true, "\ndel %ssfx.dat\n", prefix);
    write_list_lines(file, prefix, "SOUND_FX", "sfx", "-k -t DATA -c0", batch_name);
    write_batch_line(file, true, "\ndel %sstream.dat\n", prefix);
    write_list_lines(file, prefix, "STREAMS", "stream", "-k -t DATA -c0", batch_name);
    write_batch_line(file, true, "\ndel %smusic.dat\n", prefix);
    write_list_lines(file, prefix, "MUSIC", "music", "-k -t DATA -c0", batch_name);
    write_batch_line(file, true, "\ndel %spaths.dat\n", prefix);
    write_list_lines(file, prefix, "PATHS", "paths", "-k -t DATA -c0", batch_name);

    // An error is reported if the file cannot be committed in place of the old one.
    if (!FILE_commit_replace(file, batch_name.c_str())) {
        OUTPUT_message_format("'%s' could not be written.", batch_name.c_str());
    }
}
