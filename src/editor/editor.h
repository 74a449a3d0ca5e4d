#pragma once
// What the editor's screens share: the tilemap editor's frame state, the
// mode protocol, the status line and a few drawing helpers. Only editor
// modules include this.
#include <cstdint>

// The main loop's state: the editor screens switch it (2 overview, 1 tilemap
// editor, 5 tileset editor, 99 leave the editor).
extern int game_state;

constexpr int EDIT_SCREEN_WIDTH = 640, EDIT_SCREEN_HEIGHT = 480;
constexpr int EDIT_PANEL_WIDTH = 256;
constexpr int EDIT_GROUPING_STRIP_HEIGHT = 96, EDIT_COLOUR_STRIP_HEIGHT = 128;
constexpr int EDIT_MODES = 9;
constexpr int EDIT_ZOOM_LEVELS = 7;
extern const float edit_zoom_levels[EDIT_ZOOM_LEVELS]; // 0.125 .. 8

// Messages of the mode protocol.
enum : int {
    EDIT_MESSAGE_INITIALISE = 1,
    EDIT_MESSAGE_CLOSE = 2,
    EDIT_MESSAGE_RUN = 3,
    EDIT_MESSAGE_ENTER = 4,
    EDIT_MESSAGE_LEAVE = 5,
};

// Everything a mode gets for one call.
struct EDIT_mode_call {
    bool dialogues_shown = true;
    int *pointer_icon = nullptr;
    int view_x = 0, view_y = 0; // the view's top-left cell
    int view_width = EDIT_SCREEN_WIDTH, view_height = EDIT_SCREEN_HEIGHT;
    int map = 0;
    int mouse_x = 0, mouse_y = 0;
    float zoom = 1.0f;
    int grid = 1;
    int layer = 0;
};

// The tilemap editor's frame.
struct EDIT_frame_state {
    int map = 0;
    int mode = 0;
    int layer = 0;
    int view_x = 0, view_y = 0; // cells
    int zoom_level = 3;
    float zoom = 1.0f;
    int grid = 1;
    bool grid_on = true;
    int vertex_display = 0; // 0 none, 1 single layer, 2 tile based, 3 corner based
    bool dialogues = true;
    int view_width = EDIT_SCREEN_WIDTH; // the map's part of the screen (a mode's panel takes the rest)
    int view_height = EDIT_SCREEN_HEIGHT; // (a mode's strip along the bottom takes the rest)
    int drag_x = 0, drag_y = 0, drag_view_x = 0, drag_view_y = 0;
    bool dragging = false;
    int drag_cooldown = 0; // frames in which a middle click is no double click
    int last_middle_click = -1000;
    int pointer_icon = 183;
    bool open = false; // the tilemap editor has initialised its modes
};
extern EDIT_frame_state edit_frame;

// The status line: shown at (8, 8) for 60 frames.
void EDIT_status(const char *format, ...) __attribute__((format(printf, 1, 2)));
const char *EDIT_status_text();
int EDIT_status_frames_left();

// Pixels of one cell at zoom 1 (the map's tile size; 16 without a tileset).
int EDIT_cell_size(int map);
// The editor icon bitmap ("ICON"), -1 when not loaded.
int EDIT_icon_bitmap();
void EDIT_draw_icon(int icon, int x, int y);
// True when (x, y) lies inside the 32 x 32 icon at (ix, iy), edges included.
bool EDIT_over_icon(int x, int y, int ix, int iy);

// The Ctrl keys of every editor screen (call with Ctrl held): Z undoes, Y
// (or Shift+Z) redoes, S saves everything, each said in the status line.
// While a gesture is held, undo and redo wait.
void EDIT_command_keys(bool gesture_held);

// Sends every mode the close message if the tilemap editor is open.
void EDIT_close_tilemap_editor();

// Counts the status line down (once per frame).
void EDIT_status_tick();

// Marks a map as changed since the last save (the changed-cells hook of the
// undo history calls it too).
void EDIT_mark_map_changed(int map);
