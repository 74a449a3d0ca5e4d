/*
 * Reads and writes the helper tag arrays of a tilemap cell, going through cell_index so an invalid
 * map or any coordinate outside the map is ignored.
 */
#include "world/helpertag.h"

#include <algorithm>

namespace {
int64_t cell_index(int map, int x, int y, int layer)
{
    if (!TILEMAPS_valid_map(map)) return -1;
    const tilemap_record &m = cm[(size_t)map];
    if (layer < 0 || layer >= m.layers || x < 0 || y < 0 || x >= m.width || y >= m.height) return -1;
    // Layers follow one another, rows within a layer: width 10, height 8, cell (3, 2) on layer 1
    // is 3 + 10 * (2 + 8) = 103.
    return x + (int64_t)m.width * (y + (int64_t)layer * m.height);
}

constexpr int NO_TYPE_CHANGE = 255; // the type -1 as an unsigned byte
} // namespace

void HELPERTAGS_put_helper_tag(int map, int x, int y, int layer, int x_offset, int y_offset, int type)
{
    int64_t c = cell_index(map, x, y, layer);
    if (c < 0) return;
    tilemap_record &m = cm[(size_t)map];
    if (type >= 0 && type < NO_TYPE_CHANGE) m.helper_tag_type[(size_t)c] = (uint8_t)type;
    // An offset past a byte's reach points as far as a byte can, the same way.
    m.helper_tag_x[(size_t)c] = (int8_t)std::clamp(x_offset, -128, 127);
    m.helper_tag_y[(size_t)c] = (int8_t)std::clamp(y_offset, -128, 127);
}

bool HELPERTAGS_get_helper_tag(int map, int x, int y, int layer, int *type, int *x_offset, int *y_offset)
{
    int64_t c = cell_index(map, x, y, layer);
    const tilemap_record *m = c < 0 ? nullptr : &cm[(size_t)map];
    // Any output pointer may be null and is then skipped.
    if (type) *type = m ? m->helper_tag_type[(size_t)c] : 0;
    if (x_offset) *x_offset = m ? m->helper_tag_x[(size_t)c] : 0;
    if (y_offset) *y_offset = m ? m->helper_tag_y[(size_t)c] : 0;
    return m != nullptr;
}
