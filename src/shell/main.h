#pragma once
// Program entry, command line, run modes and project file names.
#include <string>
#include <vector>

#include "shell/game.h"
#include "storage/log.h"
#include "storage/project_files.h"

#ifdef KESTRAN_DEVELOPER_BUILD
constexpr bool release_mode = false;
#else
constexpr bool release_mode = true;
#endif

extern bool linux_vblank_hint_enabled;
extern std::vector<std::string> project_list;
extern int project_counter;
extern int restorescreensaver;

// -screenshot writes the last frame (headless runs and tests).
extern std::string screenshot_filename;

// Options as parsed from the command line.
struct MAIN_options {
    bool debug = false;
    bool dat = false;
    bool no_vblank_hint = false;
    bool no_timer_watchdog = false;
    bool headless = false;
    bool has_sound_driver = false;
    int sound_driver = 0;
    bool has_datdir = false;
    std::string datdir;
    std::string rebuild_scripts, rebuild_tilesets, rebuild_tilemaps;
    int ticks = -1;
    std::string screenshot;
    std::string play_demo; // a demo file played as the players' input from the first tick
    std::string edit_project, edit_map; // -edit PROJECT [MAP]
    std::string input_script;           // -inputscript FILE
    std::string project_name;           // -project NAME: the project any mode works on
    std::string new_project;            // -new NAME: make a project and stop
    std::string error; // the message for a command-line error, empty when none
};
MAIN_options MAIN_parse_command_line(int argc, char **argv);

int SDL_main(int argc, char **argv);

void MAIN_read_project_list();
// A project name names a folder inside the working directory: not empty, no
// absolute path, no "..", no drive letter.
bool MAIN_is_safe_project_name(const char *name);
