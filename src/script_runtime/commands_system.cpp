// Save games, the configuration file and what scripts may ask about the
// running program. File names that come from the project's text lines name
// files of the save folder only (the working directory, or "demos" for
// recordings): a text that names a folder or a path is refused.
#include "script_runtime/commands_system.h"

#include <cstdio>
#include <string>

#include "compiler/textfiles.h"
#include "geometry/math_stuff.h"
#include "input/control.h"
#include "input/recording.h"
#include "presentation/output.h"
#include "script_runtime/commands.h"
#include "script_runtime/savegame_entities.h"
#include "sound/sound_sdl.h"
#include "storage/file_stuff.h"
#include "storage/message_sink.h"
#include "storage/project_files.h"

// Starts from the struct's defaults (windowed, colour depth 32, software mode off) until
// SCRIPTING_set_display_settings replaces all three fields.
scripting_display_settings script_display_settings;
// Grows only through SCRIPTING_command_watch, which keeps it free of duplicate pairs and no longer
// than SCRIPTING_MAX_WATCHES.
std::vector<scripting_watch> script_watch_list;

namespace {
#ifdef KESTRAN_DEVELOPER_BUILD
// Fixed at compile time by KESTRAN_DEVELOPER_BUILD. Scripts see it only through
// if_developer_build.
constexpr bool developer_build = true;
#else
constexpr bool developer_build = false;
#endif

// snprintf cuts anything longer than 63 characters and always ends the buffer with a terminator.
// The formats used here stay well short of that.
void add_config_line(const char *format, int value)
{
    char line[64];
    snprintf(line, sizeof line, format, value);
    FILE_add_line_to_config_file(line);
}
} // namespace

void SCRIPTING_set_display_settings(bool windowed, int colour_depth, bool software_mode)
{
    script_display_settings.windowed = windowed;
    script_display_settings.colour_depth = colour_depth;
    script_display_settings.software_mode = software_mode;
}

// Returns the text line itself, not a copy, and only when the line exists and
// FILE_is_plain_file_name accepts it. Each refusal prints a message naming the kind of file in
// what and returns null. The quoted text in the message is cut at 200 characters.
const char *SCRIPTING_file_name_from_text(int line, const char *what)
{
    const char *text = TEXTFILE_get_text_line(line);
    if (!text) {
        OUTPUT_message_format("There is no text line %i to name the %s file.", line, what);
        return nullptr;
    }
    if (!FILE_is_plain_file_name(text)) {
        OUTPUT_message_format("The %s file name '%.200s' (text line %i) is empty or names a folder; it may only name "
                              "a file of the save folder.",
                              what, text, line);
        return nullptr;
    }
    return text;
}

// ---------------------------------------------------------------- save games

void SCRIPTING_command_clear_save_selection(script_call &) { SCRIPTING_reset_save_data(); }
void SCRIPTING_command_save_global_flag(script_call &c) { SCRIPTING_save_flag(SCRIPTING_arg(c, 1)); }
void SCRIPTING_command_save_spawn_point_flags(script_call &) { SCRIPTING_save_spawn_point_flags(); }
void SCRIPTING_command_save_zone_flags(script_call &) { SCRIPTING_save_zone_flags(); }
// The AI node and zone tables are saved together; either command selects both.
void SCRIPTING_command_save_ai_tables(script_call &) { SCRIPTING_save_ai_node_tables(); }
void SCRIPTING_command_save_entity(script_call &c) { SCRIPTING_save_entity(SCRIPTING_arg(c, 1), SCRIPTING_arg(c, 2)); }

// A slot's file name is its text line (checked by the save-game module).
void SCRIPTING_command_write_save_file(script_call &c) { SCRIPTING_output_save_data_to_file(SCRIPTING_arg(c, 1)); }
void SCRIPTING_command_load_save_file(script_call &c) { SCRIPTING_load_save_file(SCRIPTING_arg(c, 1)); }

// The name is checked here, but the save module is handed the text line number and reads the name
// again itself.
void SCRIPTING_command_delete_named_save(script_call &c)
{
    int line = SCRIPTING_arg(c, 1);
    if (SCRIPTING_file_name_from_text(line, "save")) SCRIPTING_delete_save_file(line);
}

void SCRIPTING_command_named_save_exists(script_call &c)
{
    int line = SCRIPTING_arg(c, 4);
    // The && stops at a refused name, so the save module is never asked and 0 is stored after the
    // refusal message.
    bool exists = SCRIPTING_file_name_from_text(line, "save") && SCRIPTING_does_save_file_exist(line);
    SCRIPTING_store(c, 1, exists ? 1 : 0);
}

void SCRIPTING_command_restore_entity_from_tag(script_call &c)
{
    SAVEGAME_restore_entity_from_loaded_tag(SCRIPTING_arg(c, 1), SCRIPTING_arg(c, 2));
}

// The variable of the test is named by argument 1 itself (its index).
void SCRIPTING_command_save_matching_entities(script_call &c)
{
    SAVEGAME_save_matching_live_entities(SCRIPTING_raw_arg(c, 1).value, SCRIPTING_arg(c, 2), SCRIPTING_arg(c, 3),
                                         SCRIPTING_arg(c, 4));
}

// Argument 1 is again taken raw, as a variable index, for the test on loaded entities.
void SCRIPTING_command_spawn_matching_entities(script_call &c)
{
    SAVEGAME_spawn_matching_loaded_entities(SCRIPTING_raw_arg(c, 1).value, SCRIPTING_arg(c, 2), SCRIPTING_arg(c, 3));
}

// ---------------------------------------------------------------- config.txt

void SCRIPTING_command_start_config_file(script_call &) { FILE_start_config_file(); }
void SCRIPTING_command_end_config_file(script_call &) { FILE_end_config_file(); }

// Players are numbered from 1 here, as config.txt numbers them.
void SCRIPTING_command_write_control_line(script_call &c)
{
    // Converts to the control module's numbering from 0 using wrapping subtraction: config player
    // 1 becomes 0, and 0 becomes -1.
    int player = MATH_wrap_sub(SCRIPTING_arg(c, 1), 1);
    std::string line = CONTROL_get_control_description(player, SCRIPTING_arg(c, 2));
    // An empty description adds no line at all, rather than a blank one.
    if (!line.empty()) FILE_add_line_to_config_file(line.c_str());
}

void SCRIPTING_command_write_text_line(script_call &c)
{
    FILE_add_line_to_config_file(TEXTFILE_get_line_by_index(SCRIPTING_arg(c, 1)));
}

void SCRIPTING_command_write_volume_lines(script_call &)
{
    add_config_line("#SOUND EFFECTS VOLUME = %i", SOUND_get_global_sound_volume());
    add_config_line("#MUSIC VOLUME = %i", SOUND_get_global_music_volume());
}

void SCRIPTING_command_write_demo_index_line(script_call &)
{
    add_config_line("#NEXT DEMO INDEX = %i", demo_file_index);
}

// ---------------------------------------------------------------- the program

void SCRIPTING_command_is_windowed(script_call &c) { SCRIPTING_store(c, 1, script_display_settings.windowed ? 1 : 0); }
void SCRIPTING_command_colour_depth(script_call &c) { SCRIPTING_store(c, 1, script_display_settings.colour_depth); }
void SCRIPTING_command_window_size_multiple(script_call &c) { SCRIPTING_store(c, 1, window_scale_multiplier); }

void SCRIPTING_command_best_combiner_available(script_call &c)
{
    // best_texture_combiner_available and texture_combiner_available are separate flags. This
    // command reports the first, and multi_texture_active reports the second.
    SCRIPTING_store(c, 1, best_texture_combiner_available ? 1 : 0);
}

void SCRIPTING_command_multi_texture_active(script_call &c)
{
    SCRIPTING_store(c, 1, texture_combiner_available ? 1 : 0);
}

void SCRIPTING_command_if_multi_texture(script_call &c)
{
    // Tests the same flag as multi_texture_active, as a condition with argument 2.
    SCRIPTING_push_condition(c, texture_combiner_available, SCRIPTING_arg(c, 2));
}

void SCRIPTING_command_disable_multi_texture(script_call &) { OUTPUT_disable_multi_texture_effects(); }
void SCRIPTING_command_enable_multi_texture(script_call &) { OUTPUT_enable_multi_texture_effects(); }

void SCRIPTING_command_if_software_rendering(script_call &c, bool software)
{
    // The software argument decides which answer is true. With it set, the test passes in software
    // mode; without it, the test passes otherwise.
    SCRIPTING_push_condition(c, script_display_settings.software_mode == software, SCRIPTING_arg(c, 2));
}

void SCRIPTING_command_if_developer_build(script_call &c)
{
    SCRIPTING_push_condition(c, developer_build, SCRIPTING_arg(c, 2));
}

void SCRIPTING_command_watch(script_call &c)
{
    // The entity is read as a value but the variable as a raw index, so a watch names a variable
    // slot rather than its current contents.
    scripting_watch watch = {SCRIPTING_arg(c, 1), SCRIPTING_raw_arg(c, 2).value};
    for (const scripting_watch &w : script_watch_list) {
        // A pair already in the list is ignored before the size check, so repeating an existing
        // watch on a full list is also silent.
        if (w.entity == watch.entity && w.variable == watch.variable) return;
    }
    // Once the list holds SCRIPTING_MAX_WATCHES pairs, new ones are dropped without a message.
    if ((int)script_watch_list.size() >= SCRIPTING_MAX_WATCHES) return;
    script_watch_list.push_back(watch);
}

void SCRIPTING_command_clear_watch_list(script_call &)
{
    script_watch_list.clear();
    // shrink_to_fit also asks the vector to release its storage, not just its elements.
    script_watch_list.shrink_to_fit();
}
