#pragma once
// Mode 2 of the tilemap editor: placing, selecting, moving, copying and
// deleting the spawn points of the current map, and editing the selected
// point's type, name, relatives, script and parameters. The mode function
// itself is declared in editor/modes.h; this header is shared by the mode's
// own files (the view, the panel and the drawing).
#include <cstdint>
#include <vector>

#include "editor/editor.h"

// Interaction states.
enum : int {
    SPAWN_EDIT_CREATE = 0,
    SPAWN_EDIT_SELECT = 1,
    SPAWN_EDIT_PICK_RELATIVE = 2,
    SPAWN_EDIT_RUBBER_BAND = 3,
};

// Dialogues the panel opens (one at a time).
enum : int {
    SPAWN_DIALOGUE_NONE = 0,
    SPAWN_DIALOGUE_TYPE,
    SPAWN_DIALOGUE_NAME,
    SPAWN_DIALOGUE_SCRIPT,
    SPAWN_DIALOGUE_PARAMETER_VARIABLE,
    SPAWN_DIALOGUE_PARAMETER_LIST,
    SPAWN_DIALOGUE_PARAMETER_WORD,
};

constexpr int SPAWN_EDIT_MAX_PARAMETERS = 256; // what the panel lets one point have
constexpr int SPAWN_EDIT_NAME_LENGTH = 63;

struct spawn_edit_state {
    int interaction = SPAWN_EDIT_CREATE;
    int selected = -1;       // the one selected point, -2 for several, -1 for none
    int relative = 0;        // being picked: 0 parent, 1 next sibling
    int band_x = 0, band_y = 0; // the rubber band's first corner, map pixels
    int band_mode = 0;       // 0 replace, 1 add (shift), 2 remove (control)
    bool dragging = false;
    int drag_x = 0, drag_y = 0; // where the drag started, map pixels
    int handle = 0;          // 0 body, 1 x handle, 2 y handle
    int grabbed = -1;        // the point the drag holds
    int dialogue = SPAWN_DIALOGUE_NONE;
    int parameter = -1;      // the parameter a dialogue edits
    char picker_list[64] = "UNSET";
    char picker_word[64] = "UNSET";
    char name[64] = "";      // the name being typed
    bool name_refused = false; // the typed name was refused: say why until typing resumes
    char refusal[96] = "";
    bool deleting_parameters = false;
    int32_t parameter_scroll = 0;
    bool gesture = false;    // an undo step is open for a held gesture
};
extern spawn_edit_state spawn_edit;

// ---------------------------------------------------------------- selection and moving
// The selected point whose body (0) or handle (1 x, 2 y) is at map pixel (x, y):
// true with handle and index set.
bool SPAWNPOINTS_what_selected_spawn_point_thing_has_been_grabbed(int map, int x, int y, float zoom, int *handle,
                                                                 int *index);
// Marks the points inside the rectangle (map pixels, either corner order) as
// being selected (3) or being deselected (2) by the combine mode (0 replace,
// 1 add, 2 remove); points outside go back to what they were.
void SPAWNPOINTS_partially_set_spawn_point_status(int map, int x1, int y1, int x2, int y2, float zoom, int mode,
                                                  int frames);
// Turns 2 into 0 and 3 into 1; returns the one selected point, -2 for several, -1 for none.
int SPAWNPOINTS_lock_spawn_point_status(int map);
// Makes one point the only selection; returns it (-1 when it does not exist).
int SPAWNPOINTS_select_individual_spawn_point(int map, int index);
void SPAWNPOINTS_deselect_spawn_points(int map);
// Spreads the selection along parents, first children and siblings until nothing changes.
void SPAWNPOINTS_select_all_relatives(int map);
// Remembers every selected point's position as where its drag started.
void SPAWNPOINTS_get_grabbed_spawn_point_co_ords(int map);
// Moves every selected point by (dx, dy) from where its drag started
// (handle 1 moves along x only, 2 along y only), each kept inside the map.
void SPAWNPOINTS_position_selected_spawn_points(int map, int dx, int dy, int handle);
// Copies the selected points so that the first one lands on (x, y) and the
// others keep their places around it; the copies become the selection.
// Returns the one copy, -2 for several, -1 when nothing was copied.
int SPAWNPOINTS_copy_group(int map, int x, int y, int clamp_cells);
// Deletes every selected point; the number deleted.
int SPAWNPOINTS_delete_multiple_selected_spawn_points(int map);

// ---------------------------------------------------------------- drawing
// Every point in the view: its sprite when it has visual parameters, a
// marker, its name; selected ones with their handles and "X=%i" / "Y=%i".
void SPAWNPOINTS_draw_spawn_points(int map, int view_x, int view_y, int view_width, int view_height, float zoom,
                                   bool highlight);

// ---------------------------------------------------------------- undo
// A gesture's changes to the map's points are one undo step: the points are
// recorded when it starts and compared when it ends.
// A one-click change is a gesture too: begin, change, end.
void SPAWN_EDIT_begin_gesture(int map, const char *label);
void SPAWN_EDIT_end_gesture();
// The map's points (without selection marks) and its uid counter as bytes,
// and putting them back (relatives relinked, zone lists rebuilt).
std::vector<uint8_t> SPAWN_EDIT_points_bytes(int map);
void SPAWN_EDIT_restore_points(int map, const std::vector<uint8_t> &bytes);

// ---------------------------------------------------------------- panel
// The panel and the bottom strip; a click there is handled and true returned.
void SPAWN_EDIT_draw_panel(const EDIT_mode_call &call);
bool SPAWN_EDIT_panel_click(const EDIT_mode_call &call, int mx, int my);
// True when (x, y) lies on the panel or the bottom strip (shown ones only).
bool SPAWN_EDIT_over_panel(const EDIT_mode_call &call, int x, int y);
// Runs an open dialogue; true while it owns the input.
bool SPAWN_EDIT_run_dialogue(const EDIT_mode_call &call);
void SPAWN_EDIT_close_dialogue();
// Takes away the panel's buttons while the dialogues are hidden.
void SPAWN_EDIT_hide_panel();
// Validates and applies a new name to a point; false (with the reason in
// spawn_edit.refusal) when it is refused.
bool SPAWN_EDIT_rename(int map, int index, const char *name);
// True when the word is in the list (a number for "NUMBER"); the panel shows others in red.
bool SPAWN_EDIT_word_exists(const char *list, const char *word);
// Deletes the selection, or copies it with its first point at (x, y); one undo step each.
void SPAWN_EDIT_delete_selection(int map);
void SPAWN_EDIT_copy_to(int map, int x, int y);
// The copy buttons: the selection copied in place (-1) or 4 pixels up (0),
// right (1), down (2) or left (3); the copies become the selection.
void SPAWN_EDIT_copy_buttons(int map, int direction);
