/*
 * Reads and rewrites the per-cell group marks of a tilemap layer, kept in the map's group_marks
 * array in the same layout as its cells. A settled mark is a four-bit mask of which neighbours
 * (bit 0 up, 1 right, 2 down, 3 left) share the cell's group, and GROUP_BEING_MARKED flags a cell
 * as in progress. TILEGROUPS_alter_group floods from one cell along those masks, either clearing
 * the group to 0 or turning it back into marked cells, and TILEGROUPS_create_group turns every
 * marked cell of a layer into a mask joining it to its marked neighbours.
 */
#include "world/tilegroup.h"

#include <utility>
#include <vector>

namespace {
// The cell's index in the map's cell arrays, or -1 outside the map.
int64_t cell_index(int map, int layer, int64_t x, int64_t y)
{
    // Layers are stored one after another: width 10, height 8, layer 1 and cell (3,2) give 3 + 10
    // * (2 + 8) = 103.
    if (!TILEMAPS_valid_map(map)) return -1;
    const tilemap_record &m = cm[(size_t)map];
    if (layer < 0 || layer >= m.layers || x < 0 || y < 0 || x >= m.width || y >= m.height) return -1;
    return x + m.width * (y + (int64_t)layer * m.height);
}

// Neighbour steps by direction bit: up, right, down, left.
constexpr int step_x[4] = {0, 1, 0, -1}, step_y[4] = {-1, 0, 1, 0};
} // namespace

int TILEGROUPS_read_group_tile(int map, int layer, int x, int y)
{
    int64_t c = cell_index(map, layer, x, y);
    return c < 0 ? -1 : cm[(size_t)map].group_marks[(size_t)c];
}

void TILEGROUPS_write_group_tile(int map, int layer, int x, int y, int value)
{
    int64_t c = cell_index(map, layer, x, y);
    // The value is cut to a byte.
    if (c >= 0) cm[(size_t)map].group_marks[(size_t)c] = (uint8_t)value;
}

void TILEGROUPS_alter_group(int map, int layer, int x, int y, bool reset)
{
    int64_t start = cell_index(map, layer, x, y);
    if (start < 0) return;
    std::vector<uint8_t> &marks = cm[(size_t)map].group_marks;
    const uint8_t value = reset ? 0 : (uint8_t)GROUP_BEING_MARKED;
    struct entry {
        int64_t x, y;
        uint8_t old;
    };
    // Every reached cell is overwritten with 0 or 99, neither of which spreads,
    // so each cell spreads at most once and the list stays within the layer.
    std::vector<entry> work;
    work.push_back({x, y, marks[(size_t)start]});
    marks[(size_t)start] = value;
    for (size_t i = 0; i < work.size(); i++) {
        entry e = work[i];
        // Spreading follows the cell's own old mask, not whether the neighbour points back. A cell
        // queued twice was already overwritten when queued again, so that entry holds 0 or the
        // marker and stops here.
        if (e.old == 0 || e.old == GROUP_BEING_MARKED) continue;
        for (int d = 0; d < 4; d++) {
            if (!(e.old & (1 << d))) continue;
            int64_t next = cell_index(map, layer, e.x + step_x[d], e.y + step_y[d]);
            if (next < 0) continue;
            work.push_back({e.x + step_x[d], e.y + step_y[d], marks[(size_t)next]});
            marks[(size_t)next] = value;
        }
    }
}

void TILEGROUPS_absorb_group(int map, int layer, int x, int y) { TILEGROUPS_alter_group(map, layer, x, y, false); }
void TILEGROUPS_reset_group(int map, int layer, int x, int y) { TILEGROUPS_alter_group(map, layer, x, y, true); }

void TILEGROUPS_create_group(int map, int layer)
{
    if (!TILEMAPS_valid_map(map)) return;
    tilemap_record &m = cm[(size_t)map];
    if (layer < 0 || layer >= m.layers) return;
    std::vector<uint8_t> &marks = m.group_marks;
    int64_t first = (int64_t)layer * m.width * m.height;
    // All new masks are worked out before any is written.
    std::vector<std::pair<int64_t, uint8_t>> masks;
    for (int64_t y = 0; y < m.height; y++) {
        for (int64_t x = 0; x < m.width; x++) {
            int64_t c = first + x + y * m.width;
            // Example: two marked cells side by side get 2 (right) and 8 (left); an isolated
            // marked cell becomes 0 and so leaves every group.
            if (marks[(size_t)c] != GROUP_BEING_MARKED) continue;
            uint8_t bits = 0;
            for (int d = 0; d < 4; d++) {
                int64_t next = cell_index(map, layer, x + step_x[d], y + step_y[d]);
                if (next >= 0 && marks[(size_t)next] == GROUP_BEING_MARKED) bits |= (uint8_t)(1 << d);
            }
            masks.push_back({c, bits});
        }
    }
    // Writing during the scan would turn earlier cells from the marker into masks, and later cells
    // would then stop seeing them as marked neighbours.
    for (const auto &[c, bits] : masks) marks[(size_t)c] = bits;
}
