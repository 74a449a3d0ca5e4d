#pragma once
// The editor's icon numbers: frames of the 16 x 16 sheet "editor/editor_gui.bmp"
// (series "ICON"), 32 x 32 pixels each, icon n at (32 * (n % 16), 32 * (n / 16)).
// Magenta is the see-through colour. The two other sheets are indexed by
// value alone: "editor_object_sides.bmp" (series "EDGE_BITMASK") frame m is the
// edge picture of interaction mask m, and "editor_bitmask.bmp" (series
// "BITMASK") frame v the picture of collision bitmask v.
//
// tools/make_editor_icons.cpp draws all three at build time from these numbers,
// so this header includes nothing of the engine. A series is a FIRST..LAST pair
// of consecutive icons; a choice numbered from 0 is its first icon plus the
// choice.

constexpr int EDIT_ICON_SHEET_COLUMNS = 16, EDIT_ICON_SHEET_ROWS = 16, EDIT_ICON_SIZE = 32;

// The mouse pointer; its tip is the icon's top-left pixel.
constexpr int EDIT_ICON_POINTER = 183;

// ---------------------------------------------------------------- tileset editor
// Block shape s (0..33), drawn from the tile world's own shape tables.
constexpr int EDIT_ICON_BLOCK_SHAPE_FIRST = 112;
constexpr int EDIT_ICON_BLOCK_SHAPE_LAST = 145;
// Group and family link masks 0..15 (1 up, 2 right, 4 down, 8 left), and one
// icon for any mark above 15 (a tile being added to a group).
constexpr int EDIT_ICON_LINK_FIRST = 224;
constexpr int EDIT_ICON_LINK_LAST = 239;
constexpr int EDIT_ICON_LINK_BEING_ADDED = 240;
// Tile priority 0..7.
constexpr int EDIT_ICON_PRIORITY_FIRST = 248;
constexpr int EDIT_ICON_PRIORITY_LAST = 255;
// Tile overlays: a next of kin is set; the tile has a value of the current
// mode (statistics, vulnerability, dead script, boolean properties).
constexpr int EDIT_ICON_MARK_NEXT_OF_KIN = 148;
constexpr int EDIT_ICON_MARK_HAS_VALUE = 150;
// The clickable corner icon that forgets the tileset's image.
constexpr int EDIT_ICON_FORGET_SPRITE = 214;

// ---------------------------------------------------------------- shared marks
// Drawn over the current one of a row of choices (the path editor blinks it).
constexpr int EDIT_ICON_MARK_CURRENT = 153;
// Framing of the chosen icon of a pair: the left frame goes in the cell left of
// it, the right frame in the cell right of it.
constexpr int EDIT_ICON_FRAME_RIGHT = 241;
constexpr int EDIT_ICON_FRAME_LEFT = 242;
constexpr int EDIT_ICON_UNDO = 207;
constexpr int EDIT_ICON_REDO = 208;
constexpr int EDIT_ICON_SAVE = 209;

// ---------------------------------------------------------------- tilemap editing mode
// Layer display choice 0..2: all layers, layers up to the editing one, the editing one only.
constexpr int EDIT_ICON_LAYER_DISPLAY_ALL = 100;
constexpr int EDIT_ICON_LAYER_DISPLAY_UP_TO = 101;
constexpr int EDIT_ICON_LAYER_DISPLAY_ONE = 102;
// Paste choice 0..2: overwrite, only the brush's nonzero tiles, only into empty cells.
constexpr int EDIT_ICON_PASTE_OVERWRITE = 103;
constexpr int EDIT_ICON_PASTE_NONZERO = 104;
constexpr int EDIT_ICON_PASTE_INTO_EMPTY = 105;
// Draw tool 0..2: freehand, block, fill.
constexpr int EDIT_ICON_TOOL_FREEHAND = 106;
constexpr int EDIT_ICON_TOOL_BLOCK = 107;
constexpr int EDIT_ICON_TOOL_FILL = 108;
// Lays the whole tileset image into the map's corner.
constexpr int EDIT_ICON_PLONK = 109;
// The size nudges of the tilemap panel: one less, one more.
constexpr int EDIT_ICON_NUDGE_MINUS = 110;
constexpr int EDIT_ICON_NUDGE_PLUS = 111;

// ---------------------------------------------------------------- room zone editor
// Pointers over the selected zone: the part a press grabs.
constexpr int EDIT_ICON_ZONE_TOP_LEFT = 184;
constexpr int EDIT_ICON_ZONE_TOP = 185;
constexpr int EDIT_ICON_ZONE_TOP_RIGHT = 186;
constexpr int EDIT_ICON_ZONE_LEFT = 187;
constexpr int EDIT_ICON_ZONE_MOVE = 188;
constexpr int EDIT_ICON_ZONE_RIGHT = 189;
constexpr int EDIT_ICON_ZONE_BOTTOM_LEFT = 190;
constexpr int EDIT_ICON_ZONE_BOTTOM = 191;
constexpr int EDIT_ICON_ZONE_BOTTOM_RIGHT = 192;
// Opens the autozone dialogue.
constexpr int EDIT_ICON_AUTOZONE = 193;

// ---------------------------------------------------------------- spawn point and waypoint editors
constexpr int EDIT_ICON_OBJECT_CREATE = 194;
constexpr int EDIT_ICON_OBJECT_SELECT = 195;
constexpr int EDIT_ICON_OBJECT_CONNECT = 196;
constexpr int EDIT_ICON_OBJECT_DELETE = 197;
constexpr int EDIT_ICON_OBJECT_COPY = 198; // in place
constexpr int EDIT_ICON_OBJECT_COPY_UP = 199;
constexpr int EDIT_ICON_OBJECT_COPY_RIGHT = 200;
constexpr int EDIT_ICON_OBJECT_COPY_DOWN = 201;
constexpr int EDIT_ICON_OBJECT_COPY_LEFT = 202;

// ---------------------------------------------------------------- AI zone editor
constexpr int EDIT_ICON_AI_GATE = 210;
constexpr int EDIT_ICON_AI_REMOTE = 211;
constexpr int EDIT_ICON_WRAP_HORIZONTAL = 212;
constexpr int EDIT_ICON_WRAP_VERTICAL = 213;

// ---------------------------------------------------------------- helper tag editor
// Tag type t (0..15) is EDIT_ICON_HELPER_TAG_NONE + t; type 0 removes a tag.
constexpr int EDIT_ICON_HELPER_TAG_NONE = 160;
constexpr int EDIT_ICON_HELPER_TAG_FIRST = 161;
constexpr int EDIT_ICON_HELPER_TAG_LAST = 175;
// Show the offset arrows of every tag, or only of the tag being edited.
constexpr int EDIT_ICON_TAG_OFFSETS_ALL = 215;
constexpr int EDIT_ICON_TAG_OFFSETS_ONE = 216;

// ---------------------------------------------------------------- vertex colour editor
constexpr int EDIT_ICON_COLOUR_BRUSH = 203;
constexpr int EDIT_ICON_COLOUR_PICK = 204;
constexpr int EDIT_ICON_COLOUR_FILL_LAYER = 205;
constexpr int EDIT_ICON_COLOUR_CLEAR = 206;

// ---------------------------------------------------------------- path editor
// Row labels of the panel.
constexpr int EDIT_ICON_PATH_LABEL_MODE = 2;
constexpr int EDIT_ICON_PATH_LABEL_CURVE = 23;
constexpr int EDIT_ICON_PATH_LABEL_LOOPED = 24;
constexpr int EDIT_ICON_PATH_LABEL_LOOP_TYPE = 25;
constexpr int EDIT_ICON_PATH_LABEL_NODE = 32;
constexpr int EDIT_ICON_PATH_NODE_SPEED = 50;
constexpr int EDIT_ICON_PATH_LOOPED = 48;
constexpr int EDIT_ICON_PATH_NOT_LOOPED = 49;
// Curve type 0..3: LINEAR, CATMULL, BEZIER, SIMPLE.
constexpr int EDIT_ICON_CURVE_LINEAR = 74;
constexpr int EDIT_ICON_CURVE_CATMULL = 75;
constexpr int EDIT_ICON_CURVE_BEZIER = 76;
constexpr int EDIT_ICON_CURVE_SIMPLE = 77;
// Loop type 0..3: NO_LOOP, LOOP_TO_START, LOOP_ON_END, PING_PONG.
constexpr int EDIT_ICON_LOOP_NO_LOOP = 78;
constexpr int EDIT_ICON_LOOP_TO_START = 79;
constexpr int EDIT_ICON_LOOP_ON_END = 80;
constexpr int EDIT_ICON_LOOP_PING_PONG = 81;
// Editing modes: add nodes, select and move nodes, create a path, select a path.
constexpr int EDIT_ICON_PATH_ADD_NODES = 96;
constexpr int EDIT_ICON_PATH_SELECT_NODES = 97;
constexpr int EDIT_ICON_PATH_CREATE = 98;
constexpr int EDIT_ICON_PATH_SELECT = 99;
// A node's speed curves 0..2 (fast change near the node, linear, eased), on arriving and on leaving.
constexpr int EDIT_ICON_SPEED_IN_CURVE_FIRST = 217;
constexpr int EDIT_ICON_SPEED_IN_CURVE_LAST = 219;
constexpr int EDIT_ICON_SPEED_OUT_CURVE_FIRST = 220;
constexpr int EDIT_ICON_SPEED_OUT_CURVE_LAST = 222;
