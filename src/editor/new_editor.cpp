/*
 * Runs the editor's session around the tilemap and tileset editors: set-up and close-down, the
 * shared status line, icon loading, saving, autosaving, screenshots and the overview screen of
 * maps and tilesets. Edits reach EDIT_mark_map_changed directly or through the undo history's
 * changed-cells hook, which fills two sets: maps changed since the last full save and maps still
 * owed an autosave. Paths are tracked differently, by comparing a snapshot of every path with the
 * one taken at the last save or autosave. EDIT_setup resets this bookkeeping, EDIT_begin_session
 * turns on write-back and reports autosaves newer than their files, and EDIT_close_down saves
 * everything if a session is active before freeing the engine's data.
 */
#include "editor/new_editor.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <strings.h>
#include <system_error>

#include "compiler/arrays.h"
#include "compiler/global_param_list.h"
#include "compiler/textfiles.h"
#include "editor/editor.h"
#include "editor/editor_icons.h"
#include "editor/path_edit.h"
#include "editor/tilemap_draw.h"
#include "editor/undo.h"
#include "geometry/object_collision.h"
#include "geometry/path_files.h"
#include "geometry/paths.h"
#include "input/control.h"
#include "presentation/graphics.h"
#include "presentation/output.h"
#include "presentation/particles.h"
#include "presentation/simple_gui.h"
#include "script_runtime/entities.h"
#include "script_runtime/script_file.h"
#include "script_runtime/spawning.h"
#include "storage/file_stuff.h"
#include "storage/hiscores.h"
#include "storage/log.h"
#include "storage/message_sink.h"
#include "storage/project_files.h"
#include "world/collision_maps.h"
#include "world/tilemaps.h"
#include "world/tilemaps_dat.h"
#include "world/tilesets.h"
#include "world/world_text.h"

namespace {
// True from EDIT_begin_session until EDIT_close_down; only then does close-down save everything.
bool session = false;
// The game state the editor opens on: 2 (the overview) until a map is opened by name, which makes
// it 1; close-down puts it back to 2.
int first_screen = 2;
int icon_bitmap = -1;
char status_text[160] = "";
int status_frames = 0;
std::set<int> changed_maps;       // since the last save
std::set<int> unsaved_autosaves;  // changed since the last autosave
std::vector<uint8_t> paths_when_saved; // the paths as last saved or autosaved
// Frames counted since the last autosave; EDIT_autosave_upkeep resets it at each period.
int autosave_frames = 0;

// The overview's lists scroll by these.
int32_t overview_map_scroll = 0, overview_set_scroll = 0;
constexpr int OVERVIEW_GROUP = 2;
// Rows shown in each overview list; at 8 pixels a row the lists are 400 pixels tall, and a drag
// bar appears only when a list has more entries.
constexpr int OVERVIEW_ROWS = 50;

// Reads the environment variable on every call and converts seconds to frames of 16 ms: the
// default 120 seconds gives 120 * 1000 / 16 = 7500 frames. A missing, zero, negative or
// non-numeric value falls back to 120.
int autosave_period_frames()
{
    // Every two minutes of editor frames (62.5 a second); tests may ask for less.
    const char *seconds = getenv("KESTRAN_EDITOR_AUTOSAVE_SECONDS");
    int s = seconds ? atoi(seconds) : 120;
    if (s < 1) s = 120;
    return (int)((int64_t)s * 1000 / 16);
}

// Installed by EDIT_setup as the undo history's changed-cells hook: the map is marked for the next
// save and autosave, and the changed rectangle is redrawn.
void changed_cells(int map, int layer, int x1, int y1, int x2, int y2)
{
    EDIT_mark_map_changed(map);
    TILEMAPS_draw_cells_changed(map, layer, x1, y1, x2, y2);
}

std::string path_autosave_name(const char *path_name)
{
    char path[256];
    // "%.*s" with 59 keeps at most 59 characters of the name; the whole relative path is then
    // lowercased, unlike the map autosave names below.
    snprintf(path, sizeof path, "autosave/paths/%.*s.txt", 59, path_name);
    for (char *c = path; *c; c++) *c = (char)tolower((unsigned char)*c);
    char joined[512];
    FILE_append_filename(joined, MAIN_get_project_name(), path, sizeof joined);
    return joined;
}

// Removes the project's path autosaves: what was just saved is newer.
void remove_path_autosaves()
{
    // The error_code overload reports failure through `error` instead of throwing, so a missing
    // folder is silently ignored.
    std::error_code error;
    char joined[512];
    FILE_append_filename(joined, MAIN_get_project_name(), "autosave/paths", sizeof joined);
    std::filesystem::remove_all(FILE_native_path(joined), error);
}

std::string autosave_name(const char *map_name)
{
    char path[256];
    snprintf(path, sizeof path, "autosave/tilemaps/%.*s.txt", 59, map_name);
    char joined[512];
    FILE_append_filename(joined, MAIN_get_project_name(), path, sizeof joined);
    return joined;
}

std::string map_file_name(const char *map_name)
{
    char file_name[WORLD_NAME_SIZE + 8], path[256];
    snprintf(file_name, sizeof file_name, "%.*s%s", 59, map_name, ".txt");
    FILE_append_filename(path, "tilemaps", file_name, sizeof path);
    return MAIN_get_project_filename(path, false);
}

void log_step(const char *text) { MAIN_add_to_log(text); }

// Logs the step and appends `what` to the saved or failed list: with paths and tilesets saved but
// tilemaps failing, saved becomes "PATHS, TILESETS" and failed "TILEMAPS".
void save_step(const char *log_line, bool ok, const char *what, std::string &saved, std::string &failed)
{
    MAIN_add_to_log(log_line);
    std::string &into = ok ? saved : failed;
    if (!into.empty()) into += ", ";
    into += what;
}
} // namespace

// Index 3 is zoom 1, the default zoom_level of EDIT_frame_state.
const float edit_zoom_levels[EDIT_ZOOM_LEVELS] = {0.125f, 0.25f, 0.5f, 1.0f, 2.0f, 4.0f, 8.0f};
EDIT_frame_state edit_frame;

// ---------------------------------------------------------------- shared helpers

void EDIT_status(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    // vsnprintf cuts the text at 159 characters plus the terminator.
    vsnprintf(status_text, sizeof status_text, format, args);
    va_end(args);
    // Every new message restarts the 60-frame countdown that EDIT_status_tick runs down.
    status_frames = 60;
}

const char *EDIT_status_text() { return status_text; }

int EDIT_status_frames_left() { return status_frames; }

void EDIT_status_tick()
{
    if (status_frames > 0) status_frames--;
}

int EDIT_cell_size(int map)
{
    // An invalid map, or a tileset without a positive tile size, falls back to 16 pixels.
    if (map < 0 || map >= (int)cm.size()) return 16;
    int size = TILESETS_get_tilesize(cm[(size_t)map].tileset);
    return size > 0 ? size : 16;
}

int EDIT_icon_bitmap() { return icon_bitmap; }

void EDIT_draw_icon(int icon, int x, int y)
{
    // Draws nothing without the icon sheet or for a frame number the sheet does not have;
    // otherwise the frame is placed at (x, y) shifted by its pivot.
    if (icon_bitmap < 0 || icon < 0 || icon >= OUTPUT_bitmap_frames(icon_bitmap)) return;
    OUTPUT_draw_masked_sprite(icon_bitmap, icon, x + OUTPUT_get_sprite_pivot_x(icon_bitmap, icon),
                              y + OUTPUT_get_sprite_pivot_y(icon_bitmap, icon), 255, 255, 255);
}

// Inclusive on both edges: a 32-pixel square from ix to ix + 31.
bool EDIT_over_icon(int x, int y, int ix, int iy) { return x >= ix && x <= ix + 31 && y >= iy && y <= iy + 31; }

void EDIT_mark_map_changed(int map)
{
    // Sets ignore repeats, so marking a map on every changed cell costs nothing more.
    changed_maps.insert(map);
    unsaved_autosaves.insert(map);
}

// ---------------------------------------------------------------- set-up and close-down

void EDIT_load_icons()
{
    // The three sheets and the series their frames are cut into, matched by index.
    static const char *const files[3] = {"editor_gui.bmp", "editor_bitmask.bmp", "editor_object_sides.bmp"};
    static const char *const series[3] = {"ICON", "BITMASK", "EDGE_BITMASK"};
    icon_bitmap = -1;
    for (int i = 0; i < 3; i++) {
        // From a dat file the bare file name is looked up, otherwise the file under "editor/".
        std::string name = load_from_dat_file ? std::string(files[i]) : std::string("editor/") + files[i];
        std::string path = MAIN_get_project_filename(name.c_str(), false);
        int bitmap = path.empty() ? -1 : GRAPHICS_load_image_file(path.c_str());
        // A missing sheet is reported and skipped; only sheet 0 becomes icon_bitmap, so if it
        // fails icon_bitmap stays -1 and EDIT_draw_icon draws nothing.
        if (bitmap < 0) {
            fprintf(stderr, "Kestran: the editor icons '%s' could not be loaded; the editor draws without them.\n",
                    name.c_str());
            continue;
        }
        INPUT_create_equal_sized_sprite_series(bitmap, series[i], 32, 32, 0, 0);
        if (i == 0) {
            icon_bitmap = bitmap;
            first_icon = bitmap;
        }
    }
}

// Clears the undo history and installs the changed-cells hook, empties both change sets, restarts
// the autosave count, takes the paths as the saved baseline and resets the frame state.
void EDIT_setup()
{
    EDIT_UNDO_clear();
    EDIT_UNDO_set_changed_hook(changed_cells);
    changed_maps.clear();
    unsaved_autosaves.clear();
    autosave_frames = 0;
    // -1 snapshots every path; EDIT_autosave compares against this to decide whether paths need
    // writing.
    paths_when_saved = PATHS_EDIT_snapshot(-1);
    edit_frame = EDIT_frame_state{};
}

// Turns on write-back, retakes the path baseline, writes the report, then shows one message per
// autosave found newer than its file.
void EDIT_begin_session()
{
    session = true;
    MAIN_set_write_back_to_source(true);
    paths_when_saved = PATHS_EDIT_snapshot(-1);
    EDIT_write_report();
    for (const std::string &line : EDIT_newer_autosaves()) OUTPUT_message(line.c_str());
}

bool EDIT_session_active() { return session; }

int EDIT_first_screen() { return first_screen; }

bool EDIT_open_map_by_name(const char *name)
{
    // Case-insensitive, first match wins; the editor will then open straight into the tilemap
    // editor.
    for (int map = 0; map < (int)cm.size(); map++) {
        if (strcasecmp(cm[(size_t)map].name, name) == 0) {
            edit_frame.map = map;
            first_screen = 1;
            return true;
        }
    }
    return false;
}

void EDIT_add_line_to_report(const char *line) { WORLD_add_line_to_report(line); }

// Writes through replace-on-commit: FILE_commit_replace is told whether any write errored. An open
// failure and a commit failure give the same message and false.
bool EDIT_write_report()
{
    std::string name = MAIN_get_project_filename_for_update("report.txt");
    FILE *file = name.empty() ? nullptr : FILE_open_for_replace(name.c_str(), "w");
    if (!file) {
        OUTPUT_message("Could not open file to output report!");
        return false;
    }
    for (const std::string &line : WORLD_report_lines()) fputs(line.c_str(), file);
    if (!FILE_commit_replace(file, name.c_str(), !ferror(file))) {
        OUTPUT_message("Could not open file to output report!");
        return false;
    }
    return true;
}

// Every step runs even after an earlier one fails, so one failure does not stop the rest; the
// result is true only when all six succeed.
bool EDIT_save_all(std::string *summary)
{
    std::string saved, failed;
    save_step("Saving paths...", PATHS_save_all(), "PATHS", saved, failed);
    save_step("Saving tilemaps...", TILEMAPS_save_all(), "TILEMAPS", saved, failed);
    save_step("Saving tilesets...", TILESETS_save_all(), "TILESETS", saved, failed);
    save_step("Saving compiled textfile...", TEXTFILE_save_compiled_text(), "TEXT", saved, failed);
    save_step("Saving editor settings...", TILEMAPS_save_editor_settings(), "SETTINGS", saved, failed);
    save_step("Saving Compiled prefabs...", SCRIPTING_save_compiled_prefabs(), "PREFABS", saved, failed);
    // Only a save with no failure clears the change sets, deletes the autosaves and moves the path
    // baseline; after any failure the autosaves stay as the newest copies.
    if (failed.empty()) {
        // The autosaves are older than what was just saved: they would only mislead.
        for (const tilemap_record &m : cm) {
            // Maps whose names are not plain file names never get an autosave, so there is none to
            // remove.
            if (!FILE_is_plain_file_name(m.name)) continue;
            std::error_code error;
            std::filesystem::remove(FILE_native_path(autosave_name(m.name).c_str()), error);
        }
        changed_maps.clear();
        unsaved_autosaves.clear();
        remove_path_autosaves();
        paths_when_saved = PATHS_EDIT_snapshot(-1);
    }
    if (summary) {
        *summary = failed.empty() ? "SAVED " + saved : "SAVE FAILED: " + failed + (saved.empty() ? "" : "; SAVED " + saved);
    }
    return failed.empty();
}

// Writes each map still owed an autosave and, if any path changed, all paths; returns the number
// of files written.
int EDIT_autosave()
{
    int written = 0;
    std::set<int> failed; // tried again at the next autosave
    for (int map : unsaved_autosaves) {
        // Maps with a bad index or a name that is not a plain file name are neither written nor
        // put in `failed`, so they drop out of the pending set.
        if (map < 0 || map >= (int)cm.size() || !FILE_is_plain_file_name(cm[(size_t)map].name)) continue;
        std::string name = autosave_name(cm[(size_t)map].name);
        if (FILE_create_folders_for(name.c_str()) && TILEMAPS_save_text_to(map, name.c_str())) written++;
        else failed.insert(map);
    }
    // After the swap the pending set holds only the maps that failed this time.
    unsaved_autosaves.swap(failed);
    // Paths changed since the last save or autosave are written whole.
    std::vector<uint8_t> paths_now = PATHS_EDIT_snapshot(-1);
    if (paths_now != paths_when_saved) {
        bool all = true;
        // Every loaded path is written, not only the changed ones; the baseline moves only if all
        // writes succeeded, so one failure makes the next autosave write all paths again.
        for (int path = 0; path < number_of_paths_loaded; path++) {
            if (!FILE_is_plain_file_name(pt[(size_t)path].name)) continue;
            std::string name = path_autosave_name(pt[(size_t)path].name);
            bool ok = FILE_create_folders_for(name.c_str()) && PATHS_save_to(path, name.c_str());
            all = all && ok;
            if (ok) written++;
        }
        if (all) paths_when_saved.swap(paths_now);
    }
    return written;
}

// Works over two calls: the key asks the output to keep the next frame drawn, and the following
// call saves that frame.
void EDIT_screenshot_upkeep()
{
    static bool pending = false;
    constexpr int KEY_PRINT_SCREEN = 92;
    if (pending) {
        // The frame drawn since the key was hit has been kept: it is saved
        // under the first free number.
        pending = false;
        // Takes the first number from 001 to 999 with no existing file; a failed save still ends
        // the search for this press.
        for (int n = 1; n <= 999; n++) {
            char path[64];
            snprintf(path, sizeof path, "screenshots/editor_%03d.png", n);
            char joined[512];
            FILE_append_filename(joined, MAIN_get_project_name(), path, sizeof joined);
            if (FILE_exists(joined)) continue;
            if (FILE_create_folders_for(joined) && OUTPUT_save_screenshot(FILE_native_path(joined).c_str()))
                EDIT_status("SCREENSHOT SAVED: %s", path);
            else EDIT_status("THE SCREENSHOT COULD NOT BE SAVED AS %s", path);
            return;
        }
        EDIT_status("THE SCREENSHOTS FOLDER IS FULL (999 PICTURES)");
        return;
    }
    if (CONTROL_key_hit(KEY_PRINT_SCREEN)) {
        OUTPUT_capture_next_frame();
        pending = true;
    }
}

void EDIT_autosave_upkeep()
{
    // The period is read on every call, so a changed environment value takes effect at the next
    // frame.
    if (++autosave_frames < autosave_period_frames()) return;
    autosave_frames = 0;
    int written = EDIT_autosave();
    // The status line reports only when at least one file was written.
    if (written > 0) EDIT_status("AUTOSAVED %d FILE%s TO %s/AUTOSAVE", written, written == 1 ? "" : "S", MAIN_get_project_name());
}

namespace {
// A message when an autosave is newer than the file it stands for (`what`
// names the kind of file).
void add_if_newer(std::vector<std::string> &out, const std::string &autosave_file, const std::string &real_file,
                  const char *what)
{
    namespace fs = std::filesystem;
    std::error_code error;
    std::string autosave = FILE_native_path(autosave_file.c_str());
    // No message when the autosave is absent or its time cannot be read.
    if (!fs::exists(autosave, error)) return;
    std::string real = FILE_native_path(real_file.c_str());
    auto saved_time = fs::last_write_time(autosave, error);
    if (error) return;
    auto real_time = fs::last_write_time(real, error);
    // If the real file is missing or its time unreadable, `error` is set and the message is still
    // added; equal times count as not newer.
    if (!error && real_time >= saved_time) return;
    char text[1024];
    snprintf(text, sizeof text,
             "The autosave '%s' is newer than the %s's file '%s': the editor may have ended without saving. "
             "To take the autosave back, copy it over the %s's file while the editor is closed.",
             autosave.c_str(), what, real.c_str(), what);
    out.push_back(text);
}
} // namespace

// Map autosaves are checked for each loaded map by name; path autosaves are found by listing the
// folder, so an autosave of a path with no real file is reported too.
std::vector<std::string> EDIT_newer_autosaves()
{
    std::vector<std::string> out;
    for (const tilemap_record &m : cm) {
        if (FILE_is_plain_file_name(m.name)) add_if_newer(out, autosave_name(m.name), map_file_name(m.name), "map");
    }
    // Every path autosave, a new path's too (its real file may not exist).
    char folder[512];
    FILE_append_filename(folder, MAIN_get_project_name(), "autosave/paths", sizeof folder);
    std::error_code error;
    // With the error_code constructor a missing folder gives an empty iteration instead of an
    // exception.
    for (const auto &entry : std::filesystem::directory_iterator(FILE_native_path(folder), error)) {
        std::string name = entry.path().filename().string();
        if (!entry.is_regular_file(error) || !FILE_is_plain_file_name(name.c_str())) continue;
        char real[512];
        FILE_append_filename(real, MAIN_get_project_name(), ("paths/" + name).c_str(), sizeof real);
        add_if_newer(out, entry.path().string(), real, "path");
    }
    return out;
}

// Clears the report and closes the tilemap editor's modes, saves everything if a session is active
// (a failure only produces a message), ends write-back and clears undo before freeing engine data,
// so the save still sees the maps and paths.
void EDIT_close_down()
{
    WORLD_clear_report();
    EDIT_close_tilemap_editor();
    if (session) {
        std::string summary;
        if (!EDIT_save_all(&summary)) OUTPUT_message_format("The editor could not save everything: %s", summary.c_str());
        session = false;
        MAIN_set_write_back_to_source(false);
    }
    EDIT_UNDO_clear();
    log_step("Destroying object collision buffers tables...");
    OBCOLL_free_collision_buffers();
    log_step("Destroying starfields...");
    PARTICLES_destroy_all_starfields();
    log_step("Destroying window sorting queues and windows...");
    OBCOLL_free_collision_buffers();
    log_step("Destroying tile block collision shapes and tile priority/property list...");
    WORLDCOLL_set_collision_map(-1);
    WORLDCOLL_destroy_block_collision_shapes();
    log_step("Destroying flag arrays...");
    log_step("Destroying sprite list and bmp list...");
    log_step("Destroying renderer state...");
    log_step("Destroying textfiles...");
    TEXTFILE_destroy();
    log_step("Destroying tilemaps...");
    TILEMAPS_destroy_all_maps();
    log_step("Destroying tilesets...");
    TILESETS_destroy_all_tilesets();
    log_step("Destroying paths...");
    PATHS_destroy_all();
    log_step("Destroying prefabs...");
    SCRIPTING_free_prefabs();
    log_step("Destroying trig tables...");
    log_step("Destroying hiscore tables...");
    HISCORES_destroy_hiscores();
    log_step("Destroying datatables...");
    ARRAY_destroy_datatables();
    log_step("Destroying Scripts...");
    SCRIPTING_destroy_all_scripts();
    log_step("Destroying All Entity's Arrays...");
    for (int e = 0; e < MAX_ENTITIES; e++) ARRAY_destroy_entitys_arrays(e);
    log_step("Destroying Global Parameter Lists...");
    GPL_destroy_lists();
    icon_bitmap = -1;
    // Reset so the next opening starts on the overview.
    first_screen = 2;
}

// ---------------------------------------------------------------- the overview

bool EDIT_editor_overview(bool first_call)
{
    if (first_call) {
        SIMPGUI_kill_group(OVERVIEW_GROUP);
        overview_map_scroll = overview_set_scroll = 0;
        int maps = GPL_list_size("TILEMAPS"), sets = GPL_list_size("TILESETS");
        if (maps > OVERVIEW_ROWS) {
            SIMPGUI_create_v_drag_bar(OVERVIEW_GROUP, 0, &overview_map_scroll, 300, 56, 12, OVERVIEW_ROWS * 8, 0,
                                      maps - OVERVIEW_ROWS, OVERVIEW_ROWS, 24, 0);
        }
        if (sets > OVERVIEW_ROWS) {
            SIMPGUI_create_v_drag_bar(OVERVIEW_GROUP, 1, &overview_set_scroll, 620, 56, 12, OVERVIEW_ROWS * 8, 0,
                                      sets - OVERVIEW_ROWS, OVERVIEW_ROWS, 24, 0);
        }
    }
    EDIT_status_tick();
    SIMPGUI_check_all_buttons();
    EDIT_screenshot_upkeep();
    OUTPUT_clear_screen();
    static const char *const captions[4][2] = {
        {"CREATE", "TILEMAP!"}, {"CREATE", "TILESET!"}, {"RELOAD", "SYSTEM"}, {"EXIT", "EDITOR"}};
    int mx = CONTROL_mouse_x(), my = CONTROL_mouse_y();
    // A click counts only when no priority button holds the mouse; the same value feeds the top
    // buttons and both lists.
    bool click = CONTROL_mouse_hit(0) && priority_button < 0;
    int pressed = -1;
    // Four 160-pixel buttons across the top 32 rows, indexed 0 create tilemap, 1 create tileset, 2
    // reload, 3 exit; `pressed` keeps the index of the one clicked.
    for (int b = 0; b < 4; b++) {
        int x = b * 160;
        bool over = mx >= x && mx < x + 160 && my >= 0 && my < 32;
        OUTPUT_filled_rectangle(x + 2, 0, x + 157, 31, 0, 0, over ? 96 : 48);
        OUTPUT_rectangle(x + 2, 0, x + 157, 31, 0, 0, 255);
        OUTPUT_centred_text(x + 80, 6, captions[b][0], 0, 255, 255);
        OUTPUT_centred_text(x + 80, 18, captions[b][1], 0, 255, 255);
        if (over && click) pressed = b;
    }
    OUTPUT_centred_text(160, 44, "----TILEMAPS----", 255, 255, 255);
    OUTPUT_centred_text(480, 44, "----TILESETS----", 255, 255, 255);
    int map_word = GPL_draw_list("TILEMAPS", 8, 56, 288, OVERVIEW_ROWS * 8, overview_map_scroll, mx, my, false, 8, 255,
                                 255, 0);
    int set_word = GPL_draw_list("TILESETS", 328, 56, 288, OVERVIEW_ROWS * 8, overview_set_scroll, mx, my, false, 8,
                                 255, 255, 0);
    SIMPGUI_draw_all_buttons(OVERVIEW_GROUP, false);
    if (status_frames > 0) OUTPUT_text(8, 464, status_text, 255, 255, 255, 10000);
    EDIT_draw_icon(edit_frame.pointer_icon = EDIT_ICON_POINTER, mx, my);

    // A map name opens the tilemap editor (game state 1); a name with no loaded map only sets the
    // status line and the overview stays.
    if (click && map_word >= 0) {
        const char *name = GPL_get_entry_name("TILEMAPS", map_word);
        if (EDIT_open_map_by_name(name)) {
            cm[(size_t)edit_frame.map].touched = 1;
            game_state = 1;
            SIMPGUI_kill_group(OVERVIEW_GROUP);
            return true;
        }
        EDIT_status("NO MAP NAMED %s IS LOADED", name);
    } else if (click && set_word >= 0) {
        const char *name = GPL_get_entry_name("TILESETS", set_word);
        // The choice is cleared first, so a list name with no loaded tileset opens the tileset
        // editor with none chosen; among several case-insensitive matches the last one wins.
        TILESETS_edit_choose_tileset(-1); // a name without a loaded tileset opens nothing
        for (size_t set = 0; set < ts.size(); set++) {
            if (strcasecmp(ts[set].name, name) != 0) continue;
            ts[set].touched = 1;
            TILESETS_edit_choose_tileset((int)set);
        }
        game_state = 5;
        SIMPGUI_kill_group(OVERVIEW_GROUP);
        return true;
    }
    if (pressed == 0) {
        int map = TILEMAPS_create(true);
        GPL_add_to_global_parameter_list("TILEMAPS", cm[(size_t)map].name, map);
        // A new map is marked changed so the next save or autosave writes it.
        EDIT_mark_map_changed(map);
        EDIT_status("CREATED %s", cm[(size_t)map].name);
        return true;
    }
    if (pressed == 1) {
        int set = TILESETS_create(true);
        GPL_add_to_global_parameter_list("TILESETS", ts[(size_t)set].name, set);
        EDIT_status("CREATED %s", ts[(size_t)set].name);
        return true;
    }
    // The exit button or Escape leave the editor through game state 99.
    if (pressed == 3 || CONTROL_key_hit(CONTROL_KEY_ESCAPE)) {
        SIMPGUI_kill_group(OVERVIEW_GROUP);
        game_state = 99;
        return true;
    }
    return false;
}
