#pragma once
// Numbers of the editor's icons in "editor_gui.bmp" (16 x 16 icons of 32 x 32
// pixels, icon n at column n % 16, row n / 16).
constexpr int EDIT_ICON_POINTER = 183;
constexpr int EDIT_ICON_MINUS = 0;
constexpr int EDIT_ICON_PLUS = 1;
constexpr int EDIT_ICON_LAYERS_ALL = 3;
constexpr int EDIT_ICON_LAYERS_UP_TO = 4;
constexpr int EDIT_ICON_LAYERS_ONE = 5;
constexpr int EDIT_ICON_PASTE_OVERWRITE = 6;
constexpr int EDIT_ICON_PASTE_SOLID = 7;
constexpr int EDIT_ICON_PASTE_EMPTY = 8;
constexpr int EDIT_ICON_TOOL_FREEHAND = 9;
constexpr int EDIT_ICON_TOOL_BLOCK = 10;
constexpr int EDIT_ICON_TOOL_FILL = 11;
constexpr int EDIT_ICON_PLONK = 12;
constexpr int EDIT_ICON_FRAME_RIGHT = 241;
constexpr int EDIT_ICON_FRAME_LEFT = 242;
