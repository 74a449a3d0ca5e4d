#pragma once
// Drawing a map in the tilemap editor: its layers, the brush under the
// cursor, the grid, the room guides and the map border, and the editor's
// dialogue boxes.
#include "editor/tilemap_ops.h"

// Draws layers first_layer .. end_layer - 1 of the map with the view's
// top-left cell at (view_x, view_y), in a view_width x view_height area at
// the top left of the screen. Tile 0 is left empty; a tile the tileset does
// not have is marked with a red rectangle of cell size. `colour_mode` is the
// frame's colour display (0 none, 1 a colour a layer, 2 a colour a cell,
// 3 a colour a corner): tiles are tinted with the map's vertex colours as
// TILEMAPS_vertex_cell_colours gives them. Returns the number of cells drawn.
int64_t TILEMAPS_draw(int first_layer, int end_layer, int map, int view_x, int view_y, int view_width,
                      int view_height, float zoom, int colour_mode);
// The brush with its top-left cell at map cell (cell_x, cell_y), framed in white.
void TILEMAPS_draw_stored_tiles(const EDIT_brush &brush, int map, int cell_x, int cell_y, int view_x, int view_y,
                                float zoom);
void TILEMAPS_draw_grid(int map, int view_x, int view_y, int view_width, int view_height, float zoom, int grid);
// Room guides every guide box, aligned to the map origin, and the map border.
void TILEMAPS_draw_guides(int map, int view_x, int view_y, int view_width, int view_height, float zoom);
// The x and y handle arrows of a selected object drawn at screen (sx, sy),
// with its map position as "X=%i" and "Y=%i".
void EDIT_draw_position_handles(int sx, int sy, int x, int y);
void TILEMAPS_dialogue_box(int x, int y, int width, int height, const char *text, int r, int g, int b);
// The screen position of a map cell's top-left corner.
float EDIT_cell_screen_x(int map, int cell_x, int view_x, float zoom);
float EDIT_cell_screen_y(int map, int cell_y, int view_y, float zoom);
// Forgets cached drawings of these cells (layer -1: every layer).
void TILEMAPS_draw_cells_changed(int map, int layer, int x1, int y1, int x2, int y2);
