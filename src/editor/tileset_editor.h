#pragma once
// The tileset editor: one tileset's image, tile by tile, with an overlay per
// tile for the property being edited, and eleven modes that set every
// per-tile property. Each mode holds a current value: the left button (held
// or clicked) over a tile writes it, the right button grabs the tile's value,
// and the controls below the image change it. The frame owns the image view,
// the sprite chooser, help, undo and saving; the modes own their controls.
#include "editor/editor.h"

struct tile_record;

constexpr int TILESETS_EDIT_MODES = 11;
constexpr int TILESETS_EDIT_MAX_SCALE = 4;
// A tile's dead script takes at most this many parameters in the editor.
constexpr int TILESETS_EDIT_MAX_PARAMETERS = 256;

// The screen: the image view at the top left with its drag bars, the control
// area below it.
constexpr int TILESETS_VIEW_WIDTH = 628, TILESETS_VIEW_HEIGHT = 300;
constexpr int TILESETS_CONTROLS_Y = 312;
constexpr int TILESETS_MODE_CONTROLS_Y = 330; // the modes' own controls start here
constexpr int TILESETS_FORGET_X = 608, TILESETS_FORGET_Y = 448;

// The modes, by number (F2 to F12 choose them).
enum : int {
    TILESETS_MODE_SHAPE = 0,
    TILESETS_MODE_SOLIDITY,
    TILESETS_MODE_STATISTICS,
    TILESETS_MODE_VULNERABILITY,
    TILESETS_MODE_NEXT_OF_KIN,
    TILESETS_MODE_DEAD_SCRIPT,
    TILESETS_MODE_GROUPING,
    TILESETS_MODE_FAMILY,
    TILESETS_MODE_BOOLEAN,
    TILESETS_MODE_BITMASK,
    TILESETS_MODE_PRIORITY,
};

// Each mode takes a message of the mode protocol (1 initialise, 2 close,
// 3 run a frame, 4 entered), the tileset, the tile under the mouse (-1 when
// none) and the mouse; it may set the pointer icon. Non-zero while it owns
// the input (a word picker is open).
int TILESETS_edit_tile_shape(int message, int *cursor, int tileset, int tile, int mouse_x, int mouse_y);
int TILESETS_edit_tile_solidity(int message, int *cursor, int tileset, int tile, int mouse_x, int mouse_y);
int TILESETS_edit_tile_accell_properties(int message, int *cursor, int tileset, int tile, int mouse_x, int mouse_y);
int TILESETS_edit_tile_vulnerability(int message, int *cursor, int tileset, int tile, int mouse_x, int mouse_y);
int TILESETS_edit_tile_next_of_kin(int message, int *cursor, int tileset, int tile, int mouse_x, int mouse_y);
int TILESETS_edit_tile_script_properties(int message, int *cursor, int tileset, int tile, int mouse_x, int mouse_y);
int TILESETS_edit_tile_grouping(int message, int *cursor, int tileset, int tile, int mouse_x, int mouse_y);
int TILESETS_edit_tile_family(int message, int *cursor, int tileset, int tile, int mouse_x, int mouse_y);
int TILESETS_edit_boolean_tile_properties(int message, int *cursor, int tileset, int tile, int mouse_x, int mouse_y);
int TILESETS_edit_collision_bitmask(int message, int *cursor, int tileset, int tile, int mouse_x, int mouse_y);
int TILESETS_edit_priority(int message, int *cursor, int tileset, int tile, int mouse_x, int mouse_y);

int TILESETS_edit_call_appropriate_editor(int mode, int message, int *cursor, int tileset, int tile, int mouse_x,
                                          int mouse_y);
const char *TILESETS_edit_mode_title(int mode);

// Draws the tileset's image at the scale from the scroll position with the
// mode's overlay on every tile, the tile under the mouse framed in white and
// highlight_tile (when not -1) framed in yellow with highlight_icon over it;
// returns the tile under the mouse, or -1.
int TILESETS_draw(int tileset, int scroll_x, int scroll_y, int scale, int mouse_x, int mouse_y, int mode,
                  int highlight_tile, int highlight_icon);
// The help page of a mode in a 320 x 320 box at (x, y).
void TILESETS_draw_help(int mode, int x, int y);
// The screen rectangle of a tile at the editor's present view (false when the
// tileset has no such tile).
bool TILESETS_tile_screen_rect(int tileset, int tile, int &x, int &y, int &size);

// The tileset editor's view, for the modes and the tests.
int TILESETS_edit_scale();
int TILESETS_edit_current_mode();
int TILESETS_edit_current_tileset();

// Shared by the modes. A stroke is the left button pressed over a tile of
// the image and still held; each tile is reported once per stroke.
bool TILESETS_edit_stroke_touches(int tile);
// True in the frame the right button is pressed over a tile of the image.
bool TILESETS_edit_grab(int tile);
// The tile record, or null.
tile_record *TILESETS_edit_tile(int tileset, int tile);
// The bitmaps of the interaction-mask pictures and the bitmask pictures.
int TILESETS_edit_edge_bitmap();
int TILESETS_edit_bitmask_bitmap();
// Draws a frame of a bitmap fitted into a square of `size` pixels, tinted.
void TILESETS_draw_fitted(int bitmap, int frame, int x, int y, int size, int r, int g, int b);
// Frames every lit button of a group in yellow (image toggles look alike lit or not).
void TILESETS_frame_lit_buttons(int group);
// A box the left button toggles: dragging on over more boxes gives them the
// state the first one took. `paint` is the caller's drag state (-1 when no
// drag); returns the box's new state.
bool TILESETS_toggle_box(int &paint, int x, int y, int width, int height, bool on);
// A word of a list that no longer exists ("UNSET" always exists).
bool TILESETS_word_missing(const char *list, const char *word);
