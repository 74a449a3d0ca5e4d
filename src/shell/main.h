#pragma once
// Program entry, command line, run modes and project file names.
#include <string>
#include <vector>

constexpr int MAIN_NAME_SIZE = 256;

#ifdef KESTRAN_DEVELOPER_BUILD
constexpr bool release_mode = false;
#else
constexpr bool release_mode = true;
#endif

extern bool output_debug_information;
extern bool parse_all_data;
extern bool create_dat_file;
extern bool load_from_dat_file;
extern bool linux_timer_watchdog_enabled;
extern bool linux_vblank_hint_enabled;
extern char project[MAIN_NAME_SIZE];
extern char pack_project[MAIN_NAME_SIZE];
extern std::vector<std::string> project_list;
extern int project_counter;
extern int restorescreensaver;

// Headless automation: no window or sound device; -ticks runs N ticks as fast
// as the machine goes and ends the game; -screenshot writes the last frame.
extern bool headless_mode;
extern int headless_tick_limit;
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
    std::string error; // the message for a command-line error, empty when none
};
MAIN_options MAIN_parse_command_line(int argc, char **argv);

int SDL_main(int argc, char **argv);

const char *MAIN_get_project_name();
const char *MAIN_get_pack_project_name();
// Resolves a project file name (see the README): for writing "." joined with
// path (folders created); for reading the working directory, then the
// alternate data directory, then the project folder. A path that would leave
// those folders, or a result of 256 characters or more, is refused with a
// message and gives "".
std::string MAIN_get_project_filename(const char *path, bool for_writing);
std::string MAIN_get_pack_filename(const char *path);
void MAIN_read_project_list();
