#pragma once
// Mode 7 of the tilemap editor: helper tags of the editing layer. A click
// puts the chosen tag type on a cell; dragging on sets the tag's offset to
// the cell under the mouse. The strip along the bottom chooses the type and
// whether the offsets of every tag or only of the edited one are shown.

// Tag types the editor has icons for: 0 (none) to 15.
constexpr int HELPERTAGS_TYPES = 16;

// Draws the tags of one layer over the view: each tag's type icon (a type
// without one as a red box with a question mark) and, for every tag when
// `all_offsets` or else only for the tag at (edited_x, edited_y), an arrow
// from the cell to the cell its offset points at.
void HELPERTAGS_draw_helper_tags(int map, int layer, int view_x, int view_y, int view_width, int view_height,
                                 float zoom, bool all_offsets, int edited_x, int edited_y);

// The editor's chosen type, the offsets toggle and the tag being edited
// (-1, -1 for none).
int HELPERTAGS_editor_type();
bool HELPERTAGS_editor_all_offsets();
void HELPERTAGS_editor_edited(int *x, int *y);
