#pragma once
// A map's vertex colours as the editor reads them: the array of each colour
// mode (one colour a layer, a cell or a cell corner) and the colours that
// tint a cell's corners in the view.
#include <cstddef>
#include <vector>

#include "world/tilemaps.h"

// The corner order of the per-corner colours (twelve floats a cell).
enum : int { VERTEX_TOP_LEFT = 0, VERTEX_TOP_RIGHT = 1, VERTEX_BOTTOM_LEFT = 2, VERTEX_BOTTOM_RIGHT = 3 };

// The floats a complete array of that mode holds; 0 for no colours.
size_t TILEMAPS_vertex_mode_elements(const tilemap_record &m, int mode);
// The map's array for a mode; nullptr for no colours.
std::vector<float> *TILEMAPS_vertex_mode_array(tilemap_record &m, int mode);
const std::vector<float> *TILEMAPS_vertex_mode_array(const tilemap_record &m, int mode);
// True when the map's colours are complete for its mode.
bool TILEMAPS_vertex_has_colours(const tilemap_record &m);

// The colours to tint a cell's four corners with (red, green, blue, 0..1)
// under a colour display mode: 0 none, 1 one colour a layer, 2 one colour
// a cell (corners averaged), 3 a colour a corner. False when the cell is
// drawn untinted: display 0, a map without colours, or a single-layer
// display of a map that has colours per cell.
bool TILEMAPS_vertex_cell_colours(int map, int layer, int x, int y, int display_mode, float corners[4][3]);
