#pragma once
// Mode 6 of the tilemap editor: joining neighbouring cells of the editing
// layer into blocks that act as one. Fast editing absorbs whole groups under
// the held left button and links them when it is let go; precise editing
// joins or parts two neighbouring cells at a time.

// Draws the group marks of one layer over the view: each cell's links as
// the editor's link icon of its mask, a cell being added in the "being
// added" icon, and any other value as a red cross (unknown).
void TILEGROUPS_draw_groups(int map, int layer, int view_x, int view_y, int view_width, int view_height, float zoom);

// Joins (or, with `join` false, parts) two cells of a layer that are
// neighbours across a side: the bit pointing from each to the other is set
// (cleared) in both. Cells outside the map or not side by side change
// nothing. Through the undo history.
void TILEGROUPS_link_cells(int map, int layer, int x1, int y1, int x2, int y2, bool join);

// True while fast editing is chosen (the strip's box switches it).
bool TILEGROUPS_editor_fast();
