#pragma once
// The editor framework: the data set-up and close-down that the load
// sequence and the tear-down call (in game runs too), the editor icons, the
// overview screen, the tilemap and tileset editor screens, saving and the
// link report.
#include <string>
#include <vector>

bool EDIT_editor_overview(bool first_call);
// The tilemap editor screen on a map (-1: the one chosen in the overview);
// returns the new first-call flag.
bool TILEMAPS_edit(bool first_call, int map);
bool TILESETS_edit(bool first_call, int tileset);
// Opens the tileset editor on this tileset at its next first call.
void TILESETS_edit_choose_tileset(int tileset);
void EDIT_load_icons();
void EDIT_setup();
void EDIT_close_down();

// The editor was chosen: close-down saves what it edited.
void EDIT_begin_session();
bool EDIT_session_active();
// Opens the editor straight on a map (by name) instead of the overview;
// false when no map has that name.
bool EDIT_open_map_by_name(const char *name);
// The screen the editor starts on (2 overview, 1 tilemap editor).
int EDIT_first_screen();

void EDIT_add_line_to_report(const char *line);
// Writes the link report to the project file "report.txt".
bool EDIT_write_report();

// Saves everything the editor edits (paths, tilemaps, tilesets, compiled
// text, editor settings, prefabs), each through a temporary file; what was
// saved, or which file failed, goes to *summary. False when anything failed.
bool EDIT_save_all(std::string *summary);
// Writes the maps changed since the last save or autosave to the project's
// "autosave" folder (never over the real files); the number written.
int EDIT_autosave();
// Runs the autosave when its time has come (call once per editor frame).
void EDIT_autosave_upkeep();
// Print Screen saves the editor's screen as the project's
// "screenshots/editor_NNN.png" (call once per editor frame).
void EDIT_screenshot_upkeep();
// The autosaves newer than the files they stand for, as messages.
std::vector<std::string> EDIT_newer_autosaves();
