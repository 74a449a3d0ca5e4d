// The vertex colours of a map as the editor's view tints it, and the
// arrays that hold them in each of the map's colour modes.
#include "editor/vertex_colours.h"

#include <cstring>

namespace {
// Picks the map's colour array for a mode. It is a template so that one body serves both overloads
// below, and the pointer is const exactly when the map is. An unknown mode returns a null of that
// same pointer type, so every return path has one type.
template <typename Map> auto *mode_array(Map &m, int mode)
{
    using array = decltype(&m.simple_vertex_colours);
    switch (mode) {
    case VERTEX_MODE_SINGLE: return &m.layer_vertex_colours;
    case VERTEX_MODE_SIMPLE: return &m.simple_vertex_colours;
    case VERTEX_MODE_COMPLEX: return &m.complex_vertex_colours;
    default: return (array) nullptr;
    }
}

// Averages one colour component over a cell's four corners. The twelve floats hold the corners in
// turn, three components each, so green (component 1) is read at 1, 4, 7 and 10.
float average_corner(const float *cell, int component)
{
    return (cell[component] + cell[3 + component] + cell[6 + component] + cell[9 + component]) / 4.0f;
}
} // namespace

// Gives the length a complete array of the mode must have. For example, a map whose cell_count()
// is 160 needs 480 floats per cell or 1920 per corner.
size_t TILEMAPS_vertex_mode_elements(const tilemap_record &m, int mode)
{
    size_t cells = (size_t)m.cell_count();
    switch (mode) {
    case VERTEX_MODE_SINGLE: return (size_t)m.layers * 3;
    case VERTEX_MODE_SIMPLE: return cells * 3;
    case VERTEX_MODE_COMPLEX: return cells * 12;
    default: return 0;
    }
}

std::vector<float> *TILEMAPS_vertex_mode_array(tilemap_record &m, int mode) { return mode_array(m, mode); }
const std::vector<float> *TILEMAPS_vertex_mode_array(const tilemap_record &m, int mode) { return mode_array(m, mode); }

// True when the map's colours are complete for its mode.
bool TILEMAPS_vertex_has_colours(const tilemap_record &m)
{
    int mode = m.vertex_mode;
    if (mode < VERTEX_MODE_SINGLE || mode > VERTEX_MODE_COMPLEX) return false;
    // Only an exact length counts. An array that is empty, short, or left over from another map
    // size reads as no colours, so the code below can index it without further checks.
    return TILEMAPS_vertex_mode_array(m, mode)->size() == TILEMAPS_vertex_mode_elements(m, mode);
}

bool TILEMAPS_vertex_cell_colours(int map, int layer, int x, int y, int display_mode, float corners[4][3])
{
    if (display_mode <= 0 || !TILEMAPS_valid_map(map)) return false;
    const tilemap_record &m = cm[(size_t)map];
    if (layer < 0 || layer >= m.layers || x < 0 || y < 0 || x >= m.width || y >= m.height || !TILEMAPS_vertex_has_colours(m))
        return false;
    // Layers are stacked, each one width times height cells in rows. For example, width 10, height
    // 8, x 3, y 2, layer 1 gives 3 + 10 × (2 + 8) = 103, so the colour starts at float 309 per
    // cell or 1236 per corner.
    size_t cell = (size_t)x + (size_t)m.width * ((size_t)y + (size_t)layer * m.height);
    switch (m.vertex_mode) {
    case VERTEX_MODE_SINGLE:
        for (int k = 0; k < 4; k++) memcpy(corners[k], &m.layer_vertex_colours[(size_t)layer * 3], 3 * sizeof(float));
        return true;
    case VERTEX_MODE_SIMPLE:
        // Display 1 shows only per-layer colours, so a map coloured per cell is drawn untinted
        // there.
        if (display_mode == 1) return false;
        for (int k = 0; k < 4; k++) memcpy(corners[k], &m.simple_vertex_colours[cell * 3], 3 * sizeof(float));
        return true;
    default: {
        if (display_mode == 1) return false;
        const float *c = &m.complex_vertex_colours[cell * 12];
        for (int k = 0; k < 4; k++) {
            for (int component = 0; component < 3; component++) {
                // Display 2 flattens the cell to its corner average; any other display here gives
                // each corner its own stored colour.
                corners[k][component] = display_mode == 2 ? average_corner(c, component) : c[k * 3 + component];
            }
        }
        return true;
    }
    }
}
