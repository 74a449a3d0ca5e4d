/*
 * Program entry: it parses the command line, then runs a fixed start-up order (crash handler,
 * headless set-up, project lookup, virtual file system, log, controls, project list, run mode,
 * scripts, settings, timers, word lists). After that it either runs a one-shot rebuild that exits,
 * or loads everything and runs the editor or the game, tearing down afterwards. The run mode lives
 * in the shared globals parse_all_data, create_dat_file, load_from_dat_file and
 * output_debug_information, set either by the read_data lambda or by the interactive project
 * selector. A project named on the command line must be matched against the '.prj' list before
 * ASSET_VFS_init, because the mounted folder is taken from project.
 */
#include "shell/main.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "compiler/global_param_list.h"
#include "compiler/parser.h"
#include "compiler/textfiles.h"
#include "editor/new_editor.h"
#include "input/input_script.h"
#include "input/control.h"
#include "input/platform_input.h"
#include "presentation/output.h"
#include "presentation/platform_renderer.h"
#include "presentation/window_contents.h"
#include "script_runtime/commands_system.h"
#include "script_runtime/script_file.h"
#include "script_runtime/windows.h"
#include "shell/config.h"
#include "shell/game.h"
#include "shell/load_sequence.h"
#include "shell/log.h"
#include "shell/new_project.h"
#include "shell/platform.h"
#include "sound/sound_sdl.h"
#include "storage/asset_vfs.h"
#include "storage/file_stuff.h"
#include "storage/string_stuff.h"
#include "world/tilemaps_dat.h"
#include "world/tilesets.h"

// Set false by -novblankhint.
bool linux_vblank_hint_enabled = true;
// MAIN_read_project_list keeps project_list and project_counter in step, so the counter always
// equals the list size.
std::vector<std::string> project_list;
int project_counter = 0;
// 1 when the screen saver was on at start-up; it is switched off then and back on at tear-down.
int restorescreensaver = 0;

// From -screenshot. When it is set, presented frames are kept and the last frame is saved once the
// run ends.
std::string screenshot_filename;

namespace {

// At most one rebuild runs: scripts take precedence over tilesets, and tilesets over tilemaps.
enum class rebuild_kind { none, scripts, tilesets, tilemaps };

// Developer selector: shows the projects, waits for a project letter, then
// for the way to run it. A project named with -project is taken as chosen,
// and only the way is asked. False when the window was closed meanwhile.
bool run_project_selector(std::string &chosen_project, bool project_given)
{
    // Starting from the current project makes a -project run, or a choice of A with no '.prj'
    // files, return that project unchanged.
    chosen_project = project;
    OUTPUT_setup_allegro(true, 32, 640, 480, 1);
    if (INPUT_SCRIPT_active()) PLATFORM_RENDERER_keep_presented_frames(true);
    std::string list;
    // Only the first 26 projects get a letter A to Z; any further ones are neither listed nor
    // selectable.
    for (int i = 0; i < project_counter && i < 26; i++) {
        char line[MAIN_NAME_SIZE + 8];
        snprintf(line, sizeof line, "%c = %s\n", 'A' + i, project_list[(size_t)i].c_str());
        list += line;
    }
    OUTPUT_setup_project_list(list.c_str());
    // Redraws the whole list on each pass; step 1 adds the run-mode question. After presenting, it
    // saves any screenshot the input script asked for.
    auto show = [&](int step) {
        OUTPUT_clear_screen();
        OUTPUT_text(16, 16, "KESTRAN: CHOOSE A PROJECT", 255, 255, 255, 10000);
        int y = 40;
        for (int i = 0; i < project_counter && i < 26; i++, y += 10) {
            char line[MAIN_NAME_SIZE + 8];
            snprintf(line, sizeof line, "%c = %s", 'A' + i, project_list[(size_t)i].c_str());
            OUTPUT_text(32, y, line, 255, 255, 0, 10000);
        }
        if (project_counter == 0) OUTPUT_text(32, y, "NO '.PRJ' FILE HERE: PRESS A FOR 'KESTRAN'", 255, 128, 128, 10000);
        if (step == 1) {
            OUTPUT_text(16, 320, "CHOSEN. HOW SHOULD IT RUN?", 255, 255, 255, 10000);
            OUTPUT_text(32, 340, "1 = FROM ITS SOURCES, WITH A DEBUG LOG", 0, 255, 255, 10000);
            OUTPUT_text(32, 350, "2 = FROM ITS SOURCES", 0, 255, 255, 10000);
            OUTPUT_text(32, 360, "3 = FROM ITS COMPILED DATA", 0, 255, 255, 10000);
        }
        OUTPUT_updatescreen();
        std::string shot = INPUT_SCRIPT_take_screenshot_request();
        if (!shot.empty() && !OUTPUT_save_screenshot(shot.c_str())) {
            fprintf(stderr, "Kestran: could not write the screenshot '%s'\n", shot.c_str());
        }
    };
    // A scripted selector (tests) takes one step of its script a pass, and
    // gives up when the script ends without a choice.
    auto scripted_pass = [&]() {
        // Without an input script, every pass goes on.
        if (!INPUT_SCRIPT_active()) return true;
        if (INPUT_SCRIPT_finished()) return false;
        INPUT_SCRIPT_step();
        return true;
    };
    int chosen = -1;
    // letters is at least 1, so with no '.prj' file key A still ends the wait, as the on-screen
    // hint says.
    int letters = std::max(std::min(project_counter, 26), 1);
    // Skipped entirely when -project named the project, and chosen then stays -1.
    while (chosen < 0 && !project_given) {
        if (PLATFORM_INPUT_quit_requested() || !scripted_pass()) return false;
        show(0);
        for (int i = 0; i < letters; i++) {
            // Key code 1 + i stands for letter i; when several keys are held, the last letter
            // wins.
            if (PLATFORM_INPUT_key_state(1 + i)) chosen = i;
        }
        PLATFORM_sleep_ms(10);
    }
    int mode = 0;
    // Waits for key codes 28, 29 or 30 (offered as 1, 2, 3); when several are held, the highest
    // mode wins.
    while (mode == 0) {
        if (PLATFORM_INPUT_quit_requested() || !scripted_pass()) return false;
        show(1);
        bool key1 = PLATFORM_INPUT_key_state(28), key2 = PLATFORM_INPUT_key_state(29),
             key3 = PLATFORM_INPUT_key_state(30);
        if (key3) mode = 3;
        else if (key2) mode = 2;
        else if (key1) mode = 1;
        PLATFORM_sleep_ms(10);
    }
    // Mode 3 reads the compiled data. Modes 1 and 2 parse the sources and set create_dat_file, and
    // only mode 1 keeps the debug log.
    if (mode == 3) {
        parse_all_data = false;
        create_dat_file = false;
        load_from_dat_file = true;
        output_debug_information = false;
    } else {
        parse_all_data = true;
        create_dat_file = true;
        load_from_dat_file = false;
        output_debug_information = mode == 1;
    }
    // With no projects listed, chosen is 0 but ignored, so chosen_project keeps the project it
    // started with.
    if (project_counter > 0 && chosen >= 0) chosen_project = project_list[(size_t)chosen];
    return true;
}

// The game/editor chooser of the developer modes: true chooses the editor.
// Asked to quit, it raises the close request and goes on to the game, which
// ends before it starts.
bool run_game_editor_chooser()
{
    // A headless run never asks and always goes to the game.
    if (headless_mode) return false;
    MAIN_reset_game_trigger();
    for (;;) {
        PLATFORM_INPUT_pump_events();
        if (PLATFORM_INPUT_quit_requested()) {
            PLATFORM_INPUT_clear_quit_requested();
            MAIN_request_close();
            return false;
        }
        // Draws and reads keys only on a timer tick; otherwise it sleeps 1 ms so the loop does not
        // spin.
        if (MAIN_take_pending_tick()) {
            CONTROL_update_all_input();
            OUTPUT_clear_screen();
            OUTPUT_text(virtual_screen_width / 2 - 80, virtual_screen_height / 2 - 16, "1 = GAME", 255, 255, 0, 10000);
            OUTPUT_text(virtual_screen_width / 2 - 80, virtual_screen_height / 2, "2 = EDITOR", 0, 255, 255, 10000);
            OUTPUT_updatescreen();
            // The editor is tested first, so pressing 1 and 2 together opens the editor.
            bool game = CONTROL_key_hit(28), editor = CONTROL_key_hit(29);
            if (editor) return true;
            if (game) return false;
        } else {
            PLATFORM_sleep_ms(1);
        }
    }
}

// Returns 0 and sets project to the listed spelling when the name matches a '.prj' entry ignoring
// case; otherwise it reports and returns 1. It serves -edit and -project as well as the rebuild
// options.
int check_rebuild_name(const std::string &name, const char *option)
{
    if (!MAIN_is_safe_project_name(name.c_str())) {
        OUTPUT_message_format("Unknown project for %s: '%.300s' is not a folder inside the working directory.",
                              option, name.c_str());
        return 1;
    }
    for (const std::string &listed : project_list) {
        if (strcasecmp(listed.c_str(), name.c_str()) != 0) continue;
        // Names over 255 characters are refused here, even when they match.
        if (name.size() > 255) {
            OUTPUT_message_format("Project name is too long for %s.", option);
            return 1;
        }
        STRING_copy(project, listed.c_str(), sizeof project); // the folder as the .prj file spells it
        return 0;
    }
    std::string found;
    // Builds a list such as "'alpha', 'beta'" for the message.
    for (const std::string &listed : project_list) found += (found.empty() ? "'" : ", '") + listed + "'";
    if (found.empty()) {
        OUTPUT_message_format("Unknown project for %s. No '.prj' file in the working directory names a project.",
                              option);
    } else {
        OUTPUT_message_format("Unknown project for %s. The '.prj' files here name: %s.", option, found.c_str());
    }
    return 1;
}

// The game cannot start without compiled scripts and a STARTUP script among
// them; the reason, naming the folder looked in and the command that
// compiles it, or "" when it can.
std::string missing_for_game()
{
    char text[1200];
    const char *name = MAIN_get_project_name();
    const char *folder = MAIN_get_pack_project_name();
    // Either count being zero or negative means no usable script file was loaded.
    if (script_count <= 0 || script_line_count <= 0) {
        snprintf(text, sizeof text,
                 "The game cannot start: no compiled scripts were loaded ('scriptfile.tsl' of project '%s' is missing "
                 "or unreadable), looked for in the project folder '%s/'. Compile them with: kestran -rebuildscripts %s",
                 name, folder, name);
        return text;
    }
    // STARTUP must resolve to an index inside the compiled scripts; a negative or out-of-range
    // value means it is absent.
    int startup = GPL_find_word_value("SCRIPTS", "STARTUP");
    if (startup < 0 || startup >= script_count) {
        snprintf(text, sizeof text,
                 "The game cannot start: project '%s' has no script named STARTUP, the script a game begins with "
                 "(looked in the project folder '%s/'). Add '%s/scripts/startup.txt' and compile with: kestran "
                 "-rebuildscripts %s",
                 name, folder, name, name);
        return text;
    }
    return "";
}
} // namespace

// Unknown arguments are ignored, and a repeated option overwrites the earlier one. If several
// options lack their value, only the first is named. A missing value, checked last, replaces an
// invalid -ticks error.
MAIN_options MAIN_parse_command_line(int argc, char **argv)
{
    MAIN_options options;
    const char *missing = nullptr;
    for (int i = 1; i < argc; i++) {
        const char *argument = argv[i];
        // Consumes the next argument by advancing i. At the end of argv it records the option name
        // and returns nullptr, so the option is left unset.
        auto value = [&](const char *name) -> const char * {
            if (i + 1 >= argc) {
                if (!missing) missing = name;
                return nullptr;
            }
            return argv[++i];
        };
        if (strcmp(argument, "-debug") == 0) options.debug = true;
        else if (strcmp(argument, "-dat") == 0) options.dat = true;
        else if (strcmp(argument, "-novblankhint") == 0) options.no_vblank_hint = true;
        else if (strcmp(argument, "-notimerwatchdog") == 0) options.no_timer_watchdog = true;
        else if (strcmp(argument, "-headless") == 0) options.headless = true;
        else if (strcmp(argument, "-fmoddriver") == 0) {
            if (const char *v = value(argument)) {
                options.has_sound_driver = true;
                // atoi yields 0 for text that is not a number, and no error is raised.
                options.sound_driver = atoi(v);
            }
        } else if (strcmp(argument, "-datdir") == 0) {
            if (const char *v = value(argument)) {
                options.has_datdir = true;
                options.datdir = v;
            }
        } else if (strcmp(argument, "-rebuildscripts") == 0) {
            if (const char *v = value(argument)) options.rebuild_scripts = v;
        } else if (strcmp(argument, "-rebuildtilesets") == 0) {
            if (const char *v = value(argument)) options.rebuild_tilesets = v;
        } else if (strcmp(argument, "-rebuildtilemaps") == 0) {
            if (const char *v = value(argument)) options.rebuild_tilemaps = v;
        } else if (strcmp(argument, "-ticks") == 0) {
            if (const char *v = value(argument)) {
                char *end = nullptr;
                long ticks = strtol(v, &end, 10);
                // Accepts only a whole decimal from 0 to 1000000000: "12x" leaves end on 'x' and
                // "" fails !*v, so both are rejected.
                if (!*v || *end || ticks < 0 || ticks > 1000000000L) options.error = "Invalid tick count after -ticks";
                else options.ticks = (int)ticks;
            }
        } else if (strcmp(argument, "-screenshot") == 0) {
            if (const char *v = value(argument)) options.screenshot = v;
        } else if (strcmp(argument, "-playdemo") == 0) {
            if (const char *v = value(argument)) options.play_demo = v;
        } else if (strcmp(argument, "-edit") == 0) {
            if (const char *v = value(argument)) {
                options.edit_project = v;
                options.edit_map.clear();
                // The map is optional: the next argument, unless it is an option.
                if (i + 1 < argc && argv[i + 1][0] != '-') options.edit_map = argv[++i];
            }
        } else if (strcmp(argument, "-inputscript") == 0) {
            if (const char *v = value(argument)) options.input_script = v;
        } else if (strcmp(argument, "-project") == 0) {
            if (const char *v = value(argument)) options.project_name = v;
        } else if (strcmp(argument, "-new") == 0) {
            if (const char *v = value(argument)) options.new_project = v;
        }
    }
    if (missing) options.error = std::string("Missing argument after ") + missing;
    return options;
}

int SDL_main(int argc, char **argv)
{
    startup_began_ms = PLATFORM_monotonic_ms();
    PLATFORM_prepare_heap();
    // 1. Crash handler.
    const char *no_crash_handler = getenv("KESTRAN_DISABLE_CRASH_HANDLER");
    // Any value other than exactly "1" keeps the crash handler installed.
    if (!no_crash_handler || strcmp(no_crash_handler, "1") != 0) MAIN_install_crash_handler();

    // 2. Command line.
    MAIN_options options = MAIN_parse_command_line(argc, argv);
    headless_mode = options.headless;
    PLATFORM_set_headless(headless_mode);
    PLATFORM_RENDERER_set_headless(headless_mode);
    PLATFORM_INPUT_set_headless(headless_mode);
    // An automated run (-ticks) never waits for a person: its messages go to
    // the error stream even when a display exists.
    MESSAGE_SINK_set_box(options.ticks >= 0 ? nullptr : PLATFORM_show_message_box);
    // The sink is chosen before this, so a -ticks run reports a bad command line on the error
    // stream.
    if (!options.error.empty()) {
        OUTPUT_message(options.error.c_str());
        return 1;
    }
    // -new is a command-line tool: it writes files, says so and stops.
    if (!options.new_project.empty()) {
        // Clearing the box sends every message from -new to the error stream.
        MESSAGE_SINK_set_box(nullptr);
        return NEW_PROJECT_create(options.new_project.c_str());
    }
    output_debug_information = options.debug;
    if (options.no_vblank_hint) linux_vblank_hint_enabled = false;
    if (options.no_timer_watchdog) linux_timer_watchdog_enabled = false;
    if (options.has_sound_driver) SOUND_set_preferred_driver(options.sound_driver);
    headless_tick_limit = options.ticks;
    screenshot_filename = options.screenshot;

    // 3. Alternate data directory.
    if (options.has_datdir) {
        // Paths over 255 characters are refused here.
        if (options.datdir.size() > 255) {
            OUTPUT_message("Data directory path is too long for -datdir");
            return 1;
        }
        STRING_copy(pack_project, options.datdir.c_str(), sizeof pack_project);
    }
    rebuild_kind rebuild = rebuild_kind::none;
    const char *rebuild_option = nullptr;
    std::string rebuild_name;
    if (!options.rebuild_scripts.empty()) {
        rebuild = rebuild_kind::scripts;
        rebuild_option = "-rebuildscripts";
        rebuild_name = options.rebuild_scripts;
    } else if (!options.rebuild_tilesets.empty()) {
        rebuild = rebuild_kind::tilesets;
        rebuild_option = "-rebuildtilesets";
        rebuild_name = options.rebuild_tilesets;
    } else if (!options.rebuild_tilemaps.empty()) {
        rebuild = rebuild_kind::tilemaps;
        rebuild_option = "-rebuildtilemaps";
        rebuild_name = options.rebuild_tilemaps;
    }
    bool any_rebuild = rebuild != rebuild_kind::none;
    bool editing = !options.edit_project.empty();
    // -edit in a release build is refused unless a rebuild is also given; the rebuild then runs
    // and the edit is dropped.
    if (editing && release_mode && !any_rebuild) {
        OUTPUT_message("-edit needs a developer build: this release build only runs the game.");
        return 1;
    }

    // A project named on the command line (by a rebuild, -edit or -project)
    // is looked up in the '.prj' files before the file system is set up, so
    // that its folder is the one mounted; without one, the project stays
    // "kestran".
    const char *named_option = rebuild_option ? rebuild_option : editing ? "-edit" : nullptr;
    std::string named_project = rebuild_option ? rebuild_name : options.edit_project;
    if (!options.project_name.empty()) {
        if (named_option && strcasecmp(named_project.c_str(), options.project_name.c_str()) != 0) {
            OUTPUT_message_format("-project names '%.300s' but %s names '%.300s': name one project.",
                                  options.project_name.c_str(), named_option, named_project.c_str());
            return 1;
        }
        if (!named_option) {
            named_option = "-project";
            named_project = options.project_name;
        }
    }
    // Keeps the '.prj' files from being read a second time at step 8.
    bool projects_read = false;
    if (named_option) {
        MAIN_read_project_list();
        projects_read = true;
        if (check_rebuild_name(named_project, named_option) != 0) return 1;
    }
    // The game and the editor take SIGINT, SIGTERM and SIGHUP as requests to
    // quit; a rebuild, which asks nobody, ends on them at once.
    PLATFORM_INPUT_set_up_quit_signals(!any_rebuild);

    // 4. Virtual file system.
    ASSET_VFS_init(argv[0], project, pack_project[0] ? pack_project : project,
                   (release_mode || options.dat) && !any_rebuild);

    // 5. Screen saver.
    restorescreensaver = PLATFORM_screensaver_active() ? 1 : 0;
    if (restorescreensaver) PLATFORM_set_screensaver(false);

    // 6. Log.
    MAIN_start_log();
    MAIN_add_to_log(linux_timer_watchdog_enabled ? "Linux timer watchdog enabled."
                                                 : "Linux timer watchdog disabled by -notimerwatchdog.");
    MAIN_add_to_log("Setting up control code...");

    // 7. Controls.
    CONTROL_setup_everything();
    MAIN_add_to_log("\tOK!");
    // A demo given on the command line plays as player 1's input.
    if (!options.play_demo.empty() && !CONTROL_load_demo_file(0, options.play_demo.c_str())) {
        ASSET_VFS_shutdown();
        return 1;
    }

    // Scripted input (tests and the guides' screenshots).
    if (!options.input_script.empty() && !INPUT_SCRIPT_load(options.input_script.c_str())) {
        ASSET_VFS_shutdown();
        return 1;
    }

    // 8. Projects (already read when the command line named one).
    if (!projects_read) MAIN_read_project_list();

    // 9 and 10. Run mode.
    bool parse_scripts;
    bool edit_directly = false;
    // How the project's data is read: from its sources (compiled now) or
    // from its compiled files.
    auto read_data = [&](bool from_sources) {
        parse_all_data = from_sources;
        create_dat_file = false;
        load_from_dat_file = !from_sources;
        output_debug_information = options.debug;
        parse_scripts = from_sources;
    };
    if (rebuild != rebuild_kind::none || editing) {
        // A rebuild, or -edit: developer mode on that project (found above),
        // straight into the editor.
        bool rebuilding = rebuild != rebuild_kind::none;
        read_data(true);
        edit_directly = !rebuilding;
    } else if (release_mode || options.dat || ((headless_mode || options.ticks >= 0) && !INPUT_SCRIPT_active())) {
        // Nobody sits at a headless or counted run to choose (unless a script
        // does): it runs the game from the compiled data, as a release build does.
        read_data(false);
    } else {
        std::string chosen;
        // Closing the window here exits with 0 after shutting down output, the file system and the
        // platform.
        if (!run_project_selector(chosen, !options.project_name.empty())) {
            OUTPUT_shutdown();
            ASSET_VFS_shutdown();
            PLATFORM_shutdown();
            return 0;
        }
        STRING_copy(project, chosen.c_str(), sizeof project);
        MAIN_add_to_log("Setting graphics mode to text...");
        MAIN_add_to_log("\tOK!");
        // parse_scripts follows the mode the selector set: modes 1 and 2 parse, mode 3 does not.
        parse_scripts = parse_all_data;
    }

    // 11. Scripts.
    if (parse_scripts) {
        MAIN_add_to_log("Parsing scripts...");
        // A parse failure is shown but start-up goes on; only the script rebuild turns it into
        // exit status 1.
        bool parsed = PARSER_parse("SCRIPTLANGUAGE.TXT");
        if (!parsed) OUTPUT_message("Error during parsing! Consult 'DIAGNOSIS.TXT'");
        MAIN_add_to_log("\tOK!");
        // The script rebuild writes the compiled text and exits before settings, timers or the
        // world are set up.
        if (rebuild == rebuild_kind::scripts) {
            MAIN_add_to_log("Rebuild-scripts mode: regenerating compiled text...");
            TEXTFILE_load_text_from_source_files();
            TEXTFILE_save_compiled_text();
            TEXTFILE_destroy();
            MAIN_add_to_log("\tOK!");
            MAIN_add_to_log("Rebuild-scripts mode complete. Exiting.");
            ASSET_VFS_shutdown();
            return parsed ? 0 : 1;
        }
    }

    // 12. Project settings.
    MAIN_add_to_log("Loading Project Settings...");
    MAIN_load_project_settings();
    MAIN_add_to_log("\tOK!");

    // 13. Timer service.
    MAIN_add_to_log("Installing timer...");
    PLATFORM_install_timer_system();
    MAIN_add_to_log("\tOK!");

    // 14. Word lists.
    MAIN_add_to_log("Loading global parameter lists...");
    GPL_load_global_parameter_list();
    MAIN_add_to_log("\tOK!");

    // 15 and 16. Rebuilding world data.
    if (rebuild == rebuild_kind::tilesets || rebuild == rebuild_kind::tilemaps) {
        loading_screen_image_name[0] = '\0';
        bool tilesets = rebuild == rebuild_kind::tilesets;
        MAIN_add_to_log(tilesets ? "Rebuild-tilesets mode: loading tileset text files..."
                                 : "Rebuild-tilemaps mode: loading tilemap text files...");
        if (tilesets) TILESETS_load_all();
        else TILEMAPS_load_all();
        MAIN_add_to_log("\tOK!");
        MAIN_add_to_log(tilesets ? "Rebuild-tilesets mode: saving tilesets.dat..."
                                 : "Rebuild-tilemaps mode: saving tilemaps.dat...");
        // The save result alone decides the exit status of a tileset or tilemap rebuild.
        bool saved = tilesets ? TILESETS_save_all() : TILEMAPS_save_all();
        MAIN_add_to_log(saved ? "\tOK!" : "\tFAILED!");
        MAIN_add_to_log(tilesets ? "Rebuild-tilesets mode complete. Exiting." : "Rebuild-tilemaps mode complete. Exiting.");
        if (tilesets) TILESETS_destroy_all_tilesets();
        else TILEMAPS_destroy_all_maps();
        GPL_destroy_lists();
        ASSET_VFS_shutdown();
        // A rebuild that could not write its ".dat" file says so to its caller.
        return saved ? 0 : 1;
    }

    // 17. Configuration and display.
    small_font_gfx = GPL_find_word_value("SPRITES", system_font_image_name);
    MAIN_add_to_log("Loading Config...");
    MAIN_load_config();
    MAIN_add_to_log("\tOK!");
    SCRIPTING_set_display_settings(run_windowed, colour_depth, software_mode_active);
    int multiple = config_window_multiple;
    // -1 means use the native resolution's multiplier.
    if (multiple == -1) multiple = native_resolution_screen_multiplier;
    // Kept frames let the screenshot be saved after the run, and let an input script take its own.
    if (!screenshot_filename.empty() || INPUT_SCRIPT_active()) PLATFORM_RENDERER_keep_presented_frames(true);
    OUTPUT_setup_allegro(run_windowed, colour_depth, native_resolution_screen_width, native_resolution_screen_height,
                         multiple);
    SCRIPTING_set_window_drawer([](int window) { return OUTPUT_draw_window_contents(window, texture_combiner_available); });

    // 18. Timers.
    MAIN_add_to_log("Setting up frame counter...");
    MAIN_install_timers();

    // 19. Load sequence.
    GAME_load_and_set_up_everything();

    // 20. Loading-bar collapse (a headless run draws no loading picture, so
    // there it costs nothing).
    while (progress_bar_width > 0) {
        MAIN_draw_loading_picture("", 100);
        progress_bar_x += 2;
        progress_bar_width -= 4;
    }

    // 21. Run. A game with nothing to run says why and fails; the editor
    // needs no scripts.
    int result;
    // The chooser is asked only in source runs (parse_all_data); compiled-data runs go straight to
    // the game. When edit_directly is set, the chooser is never called.
    bool to_editor = edit_directly || (parse_all_data && run_game_editor_chooser());
    std::string missing = to_editor ? std::string() : missing_for_game();
    if (!missing.empty()) {
        OUTPUT_message(missing.c_str());
        MAIN_add_to_log(missing.c_str());
        result = 1;
    } else if (edit_directly) {
        // An unknown map only brings a message; the editor still opens.
        if (!options.edit_map.empty() && !EDIT_open_map_by_name(options.edit_map.c_str())) {
            OUTPUT_message_format("Project '%s' has no map named '%s'; the editor opens on its overview.",
                                  MAIN_get_project_name(), options.edit_map.c_str());
        }
        result = editor_main();
    } else if (to_editor) {
        result = editor_main();
    } else {
        // Restarting the demo at the first tick lines its input up with the game's start.
        if (!options.play_demo.empty()) CONTROL_play_demo_from_first_tick(0);
        result = game_main();
    }

    // The final frame is saved whichever way the run ended, including a game that could not start.
    if (!screenshot_filename.empty() && !OUTPUT_save_screenshot(screenshot_filename.c_str())) {
        fprintf(stderr, "Kestran: could not write the screenshot '%s'\n", screenshot_filename.c_str());
    }

    // 22. Tear-down.
    GAME_destroy_everything(create_dat_file);
    OUTPUT_shutdown();
    SOUND_shutdown();
    MAIN_add_to_log("Removing frame counter...");
    MAIN_remove_timers();
    MAIN_add_to_log("\tOK!");
    MAIN_add_to_log("Setting graphics mode to text...");
    MAIN_add_to_log("\tOK!");
    // Turned back on only if it was on at start-up.
    if (restorescreensaver) PLATFORM_set_screensaver(true);
    ASSET_VFS_shutdown();
    PLATFORM_shutdown();
    return result;
}

bool MAIN_is_safe_project_name(const char *name)
{
    // Rejects null, empty and ".", and whatever FILE_is_safe_relative_path rejects.
    return name && *name && FILE_is_safe_relative_path(name) && strcmp(name, ".") != 0;
}

void MAIN_read_project_list()
{
    project_list.clear();
    project_counter = 0;
    // Reads every '.prj' file in the working directory; only its first line is used, as the
    // project name.
    for (const char *name = FILE_open_dir("", ".prj", false); name; name = FILE_read_dir_entry(false)) {
        std::string file_name = name;
        FILE *file = FILE_open_native(file_name.c_str(), "r");
        if (!file) continue;
        // A first line over 64 KiB is cut by fgets, and an empty file gives an empty name, which
        // then fails the check.
        std::vector<char> line(64 * 1024 + 1);
        if (!fgets(line.data(), (int)line.size(), file)) line[0] = '\0';
        fclose(file);
        STRING_strip_all_disposable(line.data());
        char entry[MAIN_NAME_SIZE];
        // The check and the list both use this copy, cut to MAIN_NAME_SIZE.
        STRING_copy(entry, line.data(), sizeof entry);
        // The name is a folder the program reads and writes: it must stay inside the working directory.
        if (!MAIN_is_safe_project_name(entry)) {
            OUTPUT_message_format("Project file '%s' names the project '%.300s', which is not a folder inside the "
                                  "working directory (no absolute path, no '..', no drive letter); it is ignored.",
                                  file_name.c_str(), entry);
            continue;
        }
        // Entries keep the directory's read order, which fixes the selector's letters; duplicates
        // are not removed.
        project_list.push_back(entry);
        project_counter++;
    }
}
