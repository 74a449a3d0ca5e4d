/*
 * Splits the open space of one tilemap layer into rectangular AI zones and checks the gates
 * between them. build_grid turns tiles, gates, remote connections and existing zones into one flag
 * byte per cell; fill_ai_zone_space flood-fills a seed cell's region as row spans, honouring
 * gates, wrap edges and remote connections; cover_filled_cells tiles those spans with rectangles
 * appended to the map's ai_zones under one group. Covered cells are never filled again. Gate
 * checks find the zones beside each gate through a bucket index, and picking helpers serve the
 * editor.
 */
#include "world/ai_zones.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "geometry/math_stuff.h"
#include "storage/message_sink.h"

namespace {
bool valid_map(int map) { return map >= 0 && map < (int)cm.size(); }

// Cell flags of the work grid.
enum : uint8_t {
    // A cell that is not open never starts a fill and stops a span, though a remote connection end
    // can still fill it.
    CELL_OPEN = 1,
    CELL_DONE = 2,       // covered by a zone
    CELL_FILLED = 4,     // in the region being built and not yet covered
    CELL_GATE_RIGHT = 8, // a gate between this cell and the next one right (the last column: the wrap edge)
    CELL_GATE_DOWN = 16, // the same below (the last row: the wrap edge)
    CELL_REMOTE = 32,    // one end of a remote connection
};

// A run of cells of row y, columns x1..x2 inclusive.
struct span {
    int32_t y, x1, x2;
};

// One layer of one map as the fill sees it. Cell indexes fit 32 bits: a
// layer has at most 8192 x 8192 cells.
struct work_grid {
    int map = -1;
    int64_t width = 0, height = 0;
    bool wrap_horizontal = false, wrap_vertical = false;
    std::vector<uint8_t> flags;
    std::vector<std::pair<uint32_t, uint32_t>> remote_ends; // (cell, other end), sorted
    // seeds is the fill's stack of cells still to try; spans collects the runs filled for the
    // current region.
    std::vector<uint32_t> seeds;
    std::vector<span> spans;

    uint32_t cell(int64_t x, int64_t y) const { return (uint32_t)(x + y * width); }
    // Open and neither covered nor filled: the same test the fill and the row seeding use.
    bool fillable(uint32_t c) const { return (flags[c] & (CELL_OPEN | CELL_DONE | CELL_FILLED)) == CELL_OPEN; }
};

// A vertical gate at x = boundary lies between columns boundary - 1 and boundary, so the flag goes
// on column boundary - 1; e.g. a gate at x = 5 from y = 2 to y = 4 marks GATE_RIGHT on (4, 2) and
// (4, 3). A horizontal gate marks GATE_DOWN on the row above in the same way.
void block_edge(work_grid &grid, int64_t boundary, int64_t from, int64_t to, bool vertical)
{
    int64_t across = vertical ? grid.width : grid.height, along = vertical ? grid.height : grid.width;
    if (from > to) std::swap(from, to);
    from = std::max<int64_t>(from, 0);
    to = std::min<int64_t>(to, along); // the gate covers cells from .. to - 1
    // A boundary outside 0..across, or a run clamped to nothing, adds no flag.
    if (boundary < 0 || boundary > across || from >= to) return;
    // A gate on the map's edge stands on the wrap edge, kept on the last cell.
    int64_t before = boundary == 0 || boundary == across ? across - 1 : boundary - 1;
    for (int64_t a = from; a < to; a++) {
        if (vertical) grid.flags[grid.cell(before, a)] |= CELL_GATE_RIGHT;
        else grid.flags[grid.cell(a, before)] |= CELL_GATE_DOWN;
    }
}

// False when the map, its cells or the layer are missing.
bool build_grid(work_grid &grid, int map, int layer, bool wrap_horizontal, bool wrap_vertical)
{
    if (!valid_map(map)) return false;
    const tilemap_record &m = cm[(size_t)map];
    // Only the tiles are read: a map needs no other cell array for this.
    if (m.width <= 0 || m.height <= 0 || m.layers <= 0 || m.tiles.size() != (size_t)m.cell_count()) return false;
    if (layer < 0 || layer >= m.layers) return false;
    grid.map = map;
    grid.width = m.width;
    grid.height = m.height;
    grid.wrap_horizontal = wrap_horizontal;
    grid.wrap_vertical = wrap_vertical;
    int64_t cells = grid.width * grid.height;
    grid.flags.assign((size_t)cells, 0);
    // Solidity by tile number once, not once per cell; a tile number outside
    // the tileset is open.
    int tile_count = TILESETS_get_tile_count(m.tileset);
    // The table covers every int16 tile value, shifted by 32768 so negative numbers index from 0;
    // those are open.
    uint8_t open_by_tile[65536];
    for (int t = 0; t < 65536; t++) {
        int tile = t - 32768;
        open_by_tile[t] = tile >= 0 && tile < tile_count && TILESETS_is_tile_solid(m.tileset, tile) ? 0 : CELL_OPEN;
    }
    const int16_t *tiles = m.tiles.data() + layer * cells;
    uint8_t *flags = grid.flags.data();
    for (int64_t c = 0; c < cells; c++) flags[c] = open_by_tile[tiles[c] + 32768];
    for (const ai_gate &gate : m.gates) {
        // A gate that is neither vertical nor horizontal is skipped; one whose ends are the same
        // point takes the vertical branch and marks nothing, since its run is empty.
        if (gate.start_x == gate.end_x) block_edge(grid, gate.start_x, gate.start_y, gate.end_y, true);
        else if (gate.start_y == gate.end_y) block_edge(grid, gate.start_y, gate.start_x, gate.end_x, false);
    }
    grid.remote_ends.clear();
    auto inside = [&](int64_t x, int64_t y) { return x >= 0 && y >= 0 && x < grid.width && y < grid.height; };
    for (const ai_remote_connection &remote : m.remotes) {
        if (!inside(remote.start_x, remote.start_y) || !inside(remote.end_x, remote.end_y)) continue;
        uint32_t a = grid.cell(remote.start_x, remote.start_y), b = grid.cell(remote.end_x, remote.end_y);
        // Each remote is stored in both directions and the list sorted, so all other ends of a
        // cell form one run that lower_bound finds; a remote with an end outside the map is
        // skipped.
        grid.remote_ends.push_back({a, b});
        grid.remote_ends.push_back({b, a});
        grid.flags[a] |= CELL_REMOTE;
        grid.flags[b] |= CELL_REMOTE;
    }
    std::sort(grid.remote_ends.begin(), grid.remote_ends.end());
    // Cells of existing zones, clipped to the map, become done so new fills go around them.
    for (const ai_zone &zone : m.ai_zones) {
        int64_t x1 = std::max<int64_t>(zone.x, 0), y1 = std::max<int64_t>(zone.y, 0);
        int64_t x2 = std::min<int64_t>((int64_t)zone.x + zone.width, grid.width);
        int64_t y2 = std::min<int64_t>((int64_t)zone.y + zone.height, grid.height);
        for (int64_t y = y1; y < y2; y++) {
            for (int64_t x = x1; x < x2; x++) grid.flags[grid.cell(x, y)] |= CELL_DONE;
        }
    }
    return true;
}

// Seeds the fillable runs of row `row` over the columns x1..x2 that a span
// touches; `edge_row` holds the gate flags between the two rows.
void seed_row(work_grid &grid, int64_t row, int64_t edge_row, int64_t x1, int64_t x2)
{
    const uint8_t *cells = grid.flags.data() + row * grid.width;
    const uint8_t *edges = grid.flags.data() + edge_row * grid.width;
    bool previous = false;
    for (int64_t x = x1; x <= x2; x++) {
        // A cell above or below joins only when it is fillable and no gate lies on the edge
        // between the two rows.
        bool candidate =
            (cells[x] & (CELL_OPEN | CELL_DONE | CELL_FILLED)) == CELL_OPEN && !(edges[x] & CELL_GATE_DOWN);
        // One seed per run: its fill spreads along the row to the run's ends.
        bool joined = previous && !(cells[x - 1] & CELL_GATE_RIGHT);
        // Cell x1 is never treated as joined: previous starts false, which also keeps cells[x - 1]
        // from being read.
        if (candidate && !joined) grid.seeds.push_back((uint32_t)(row * grid.width + x));
        previous = candidate;
    }
}

// Fills the region of the seed cell a span (a run along a row) at a time
// into grid.spans, with a work list instead of recursion.
void fill_ai_zone_space(work_grid &grid, uint32_t seed)
{
    grid.spans.clear();
    grid.seeds.assign(1, seed);
    const int64_t w = grid.width, h = grid.height;
    uint8_t *flags = grid.flags.data();
    auto fillable = [flags](int64_t c) { return (flags[c] & (CELL_OPEN | CELL_DONE | CELL_FILLED)) == CELL_OPEN; };
    while (!grid.seeds.empty()) {
        uint32_t c = grid.seeds.back();
        grid.seeds.pop_back();
        // A cell may be pushed again before it is filled; later pops of it are skipped here.
        if (flags[c] & (CELL_FILLED | CELL_DONE)) continue;
        int64_t y = c / w, x1 = c % w, x2 = x1;
        uint8_t *row = flags + y * w;
        // A remote connection may land on a wall: that cell alone is filled.
        if (row[x1] & CELL_OPEN) {
            while (x1 > 0 && !(row[x1 - 1] & CELL_GATE_RIGHT) && fillable(y * w + x1 - 1)) x1--;
            while (x2 < w - 1 && !(row[x2] & CELL_GATE_RIGHT) && fillable(y * w + x2 + 1)) x2++;
        }
        // Each side grew only while the next cell was fillable with no gate between, so the span
        // stops at walls, covered cells and gates; marking it filled keeps later seeds from
        // refilling it.
        for (int64_t x = x1; x <= x2; x++) row[x] |= CELL_FILLED;
        grid.spans.push_back({(int32_t)y, (int32_t)x1, (int32_t)x2});

        // Wrapping needs the wrap edge, stored on the last column, to have no gate; a span
        // touching column 0 seeds the last column, and one touching the last column seeds column
        // 0.
        if (grid.wrap_horizontal && w > 1 && !(row[w - 1] & CELL_GATE_RIGHT)) {
            if (x1 == 0 && fillable(y * w + w - 1)) grid.seeds.push_back((uint32_t)(y * w + w - 1));
            if (x2 == w - 1 && fillable(y * w)) grid.seeds.push_back((uint32_t)(y * w));
        }
        // The row above uses its own gate flags as the edge, the row below uses this row's. With
        // vertical wrap, row 0 looks at row h - 1 and row h - 1 at row 0, both through row h - 1's
        // flags.
        if (y > 0) seed_row(grid, y - 1, y - 1, x1, x2);
        else if (grid.wrap_vertical && h > 1) seed_row(grid, h - 1, h - 1, x1, x2);
        if (y < h - 1) seed_row(grid, y + 1, y, x1, x2);
        else if (grid.wrap_vertical && h > 1) seed_row(grid, 0, h - 1, x1, x2);

        // Each remote end inside the span seeds its other ends, so areas joined only by a remote
        // connection fill as one region.
        for (int64_t x = x1; x <= x2; x++) {
            if (!(row[x] & CELL_REMOTE)) continue;
            uint32_t here = (uint32_t)(y * w + x);
            auto it = std::lower_bound(grid.remote_ends.begin(), grid.remote_ends.end(), std::make_pair(here, 0u));
            for (; it != grid.remote_ends.end() && it->first == here; ++it) {
                if (!(flags[it->second] & (CELL_FILLED | CELL_DONE))) grid.seeds.push_back(it->second);
            }
        }
    }
}

// Covers the filled cells with rectangles, scanning rows from the top and
// cells from the left; each rectangle grows a column wider, then a row
// taller, while all its cells stay filled and inside the map.
int cover_filled_cells(work_grid &grid, int group)
{
    // Sorting by row, then left end, makes the scan go top to bottom, so each rectangle starts at
    // the top-left filled cell still uncovered.
    std::sort(grid.spans.begin(), grid.spans.end(),
              [](const span &a, const span &b) { return a.y != b.y ? a.y < b.y : a.x1 < b.x1; });
    std::vector<ai_zone> &zones = cm[(size_t)grid.map].ai_zones;
    const int64_t w = grid.width, h = grid.height;
    uint8_t *flags = grid.flags.data();
    int made = 0;
    for (const span &s : grid.spans) {
        uint8_t *row = flags + (int64_t)s.y * w;
        for (int64_t x = s.x1; x <= s.x2; x++) {
            if (!(row[x] & CELL_FILLED)) continue;
            int64_t width = 1, height = 1;
            // Width and height grow by turns until neither can; e.g. a filled 3 x 2 block at (0,
            // 0) grows to width 2, height 2, then width 3, giving one 3 x 2 zone. Growth stops at
            // the map's right and bottom edges, so no rectangle crosses a wrap edge.
            for (bool grew = true; grew;) {
                grew = false;
                if (x + width < w) {
                    const uint8_t *cell = row + x + width;
                    int64_t y = 0;
                    while (y < height && (cell[y * w] & CELL_FILLED)) y++;
                    if (y == height) {
                        width++;
                        grew = true;
                    }
                }
                if (s.y + height < h) {
                    const uint8_t *cell = row + height * w + x;
                    int64_t c = 0;
                    while (c < width && (cell[c] & CELL_FILLED)) c++;
                    if (c == width) {
                        height++;
                        grew = true;
                    }
                }
            }
            // Covered cells lose FILLED and become done, so later spans skip them and each cell
            // lands in one zone.
            for (int64_t y = 0; y < height; y++) {
                uint8_t *cell = row + y * w + x;
                for (int64_t c = 0; c < width; c++) cell[c] = (uint8_t)((cell[c] & ~CELL_FILLED) | CELL_DONE);
            }
            zones.push_back({(int32_t)x, s.y, (int32_t)width, (int32_t)height, group});
            made++;
        }
    }
    return made;
}

// Zones found by cell through buckets of 64 x 64 cells.
struct zone_finder {
    // Each zone index goes into every 64 x 64 bucket its clipped rectangle overlaps; e.g. a zone
    // from x = 60 with width 10 covers columns 60..69 and goes into bucket columns 0 and 1.
    static constexpr int64_t BUCKET = 64;
    int64_t columns = 0, rows = 0, width = 0, height = 0;
    std::vector<std::vector<int32_t>> buckets;
    const std::vector<ai_zone> *zones = nullptr;

    explicit zone_finder(const tilemap_record &m)
    {
        zones = &m.ai_zones;
        width = std::max(m.width, 0);
        height = std::max(m.height, 0);
        columns = (width + BUCKET - 1) / BUCKET;
        rows = (height + BUCKET - 1) / BUCKET;
        buckets.resize((size_t)(columns * rows));
        for (size_t z = 0; z < zones->size(); z++) {
            const ai_zone &zone = (*zones)[z];
            int64_t x1 = std::max<int64_t>(zone.x, 0), y1 = std::max<int64_t>(zone.y, 0);
            int64_t x2 = std::min<int64_t>((int64_t)zone.x + zone.width, width);
            int64_t y2 = std::min<int64_t>((int64_t)zone.y + zone.height, height);
            // A zone wholly outside the map goes into no bucket.
            if (x1 >= x2 || y1 >= y2) continue;
            for (int64_t by = y1 / BUCKET; by <= (y2 - 1) / BUCKET; by++) {
                for (int64_t bx = x1 / BUCKET; bx <= (x2 - 1) / BUCKET; bx++) {
                    buckets[(size_t)(bx + by * columns)].push_back((int32_t)z);
                }
            }
        }
    }

    // The first zone holding the cell, or -1.
    int find(int64_t x, int64_t y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height) return -1;
        // A bucket lists zones in index order, so where zones overlap the lowest index is
        // returned.
        for (int32_t z : buckets[(size_t)(x / BUCKET + (y / BUCKET) * columns)]) {
            const ai_zone &zone = (*zones)[(size_t)z];
            if (x >= zone.x && y >= zone.y && x < (int64_t)zone.x + zone.width && y < (int64_t)zone.y + zone.height) {
                return z;
            }
        }
        return -1;
    }
};

// In doubles: positions scaled from any stored co-ordinates can exceed what
// a 64-bit square holds.
double squared_distance(double x1, double y1, double x2, double y2)
{
    return (x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2);
}
} // namespace

// ---------------------------------------------------------------- gates and remote connections

int AIZONES_create_gate(int map, int x1, int y1, int x2, int y2)
{
    if (!valid_map(map)) return -1;
    tilemap_record &m = cm[(size_t)map];
    if (m.gates.size() >= (size_t)TILEMAPS_MAX_OBJECTS) {
        OUTPUT_message_format("Tilemap '%s' already holds %d gates; no more can be made.", m.name,
                              TILEMAPS_MAX_OBJECTS);
        return -1;
    }
    ai_gate gate;
    gate.start_x = x1;
    gate.start_y = y1;
    gate.end_x = x2;
    gate.end_y = y2;
    m.gates.push_back(gate);
    return (int)m.gates.size() - 1;
}

int AIZONES_create_remote_connection(int map, int x, int y)
{
    if (!valid_map(map)) return -1;
    tilemap_record &m = cm[(size_t)map];
    if (m.remotes.size() >= (size_t)TILEMAPS_MAX_OBJECTS) {
        OUTPUT_message_format("Tilemap '%s' already holds %d remote connections; no more can be made.", m.name,
                              TILEMAPS_MAX_OBJECTS);
        return -1;
    }
    ai_remote_connection remote;
    // A new remote connection is a single point with both ends at (x, y).
    remote.start_x = remote.end_x = x;
    remote.start_y = remote.end_y = y;
    remote.reserved = -1;
    remote.direction = -1;
    m.remotes.push_back(remote);
    return (int)m.remotes.size() - 1;
}

void AIZONES_swap_gates(int map, int a, int b)
{
    if (!valid_map(map)) return;
    std::vector<ai_gate> &gates = cm[(size_t)map].gates;
    if (a < 0 || b < 0 || a >= (int)gates.size() || b >= (int)gates.size()) return;
    std::swap(gates[(size_t)a], gates[(size_t)b]);
}

void AIZONES_swap_remote_connections(int map, int a, int b)
{
    if (!valid_map(map)) return;
    std::vector<ai_remote_connection> &remotes = cm[(size_t)map].remotes;
    if (a < 0 || b < 0 || a >= (int)remotes.size() || b >= (int)remotes.size()) return;
    std::swap(remotes[(size_t)a], remotes[(size_t)b]);
}

void AIZONES_delete_particular_gate(int map, int index)
{
    if (!valid_map(map)) return;
    std::vector<ai_gate> &gates = cm[(size_t)map].gates;
    if (index < 0 || index >= (int)gates.size()) return;
    // Moving the entry to the end with neighbour swaps keeps the other gates in order before
    // pop_back.
    for (int g = index; g + 1 < (int)gates.size(); g++) AIZONES_swap_gates(map, g, g + 1);
    gates.pop_back();
}

void AIZONES_delete_particular_remote_connection(int map, int index)
{
    if (!valid_map(map)) return;
    std::vector<ai_remote_connection> &remotes = cm[(size_t)map].remotes;
    if (index < 0 || index >= (int)remotes.size()) return;
    for (int r = index; r + 1 < (int)remotes.size(); r++) AIZONES_swap_remote_connections(map, r, r + 1);
    remotes.pop_back();
}

// ---------------------------------------------------------------- zones

int AIZONES_create_ai_zone(int map, int x, int y, int width, int height, int group)
{
    if (!valid_map(map)) return -1;
    std::vector<ai_zone> &zones = cm[(size_t)map].ai_zones;
    // Position, size and group are stored unchecked.
    zones.push_back({x, y, width, height, group});
    return (int)zones.size() - 1;
}

void AIZONES_destroy_all_ai_zones(int map)
{
    if (valid_map(map)) std::vector<ai_zone>().swap(cm[(size_t)map].ai_zones);
}

int AIZONES_get_spare_ai_zone_id(int map)
{
    if (!valid_map(map)) return -1;
    int tileset = cm[(size_t)map].tileset;
    // Without a tileset in the global ts list no group number is given out.
    if (tileset < 0 || tileset >= (int)ts.size()) return -1;
    const std::vector<ai_zone> &zones = cm[(size_t)map].ai_zones;
    // With n zones some number in 0..n is always free.
    std::vector<bool> used(zones.size() + 1, false);
    for (const ai_zone &zone : zones) {
        if (zone.group >= 0 && (size_t)zone.group < used.size()) used[(size_t)zone.group] = true;
    }
    return (int)(std::find(used.begin(), used.end(), false) - used.begin());
}

int AIZONES_propogate_ai_zones(int map, int layer, int x, int y, bool wrap_horizontal, bool wrap_vertical)
{
    work_grid grid;
    if (!build_grid(grid, map, layer, wrap_horizontal, wrap_vertical)) return 0;
    // Returns the number of zones made; 0 when the grid cannot be built or the start is outside,
    // solid or already in a zone.
    if (x < 0 || y < 0 || x >= grid.width || y >= grid.height) return 0;
    uint32_t start = grid.cell(x, y);
    if (!grid.fillable(start)) return 0;
    // The group is -1 when the map has no tileset.
    int group = AIZONES_get_spare_ai_zone_id(map);
    fill_ai_zone_space(grid, start);
    return cover_filled_cells(grid, group);
}

void AIZONES_create_all_ai_zones(int map, int layer, bool wrap_horizontal, bool wrap_vertical)
{
    AIZONES_destroy_all_ai_zones(map);
    work_grid grid;
    if (!build_grid(grid, map, layer, wrap_horizontal, wrap_vertical)) return;
    // Every region takes the next number, so the spare number is always the
    // count of regions so far (or -1 without a tileset) and need not be searched for.
    bool numbered = AIZONES_get_spare_ai_zone_id(map) >= 0;
    int regions = 0;
    const uint8_t *flags = grid.flags.data();
    // Columns are the outer loop, so regions are numbered in order of their first cell, scanning
    // down each column from the left.
    for (int64_t x = 0; x < grid.width; x++) {
        for (int64_t y = 0; y < grid.height; y++) {
            uint32_t c = (uint32_t)(x + y * grid.width);
            // Cells of earlier regions are done, so each region is filled and covered once.
            if ((flags[c] & (CELL_OPEN | CELL_DONE)) != CELL_OPEN) continue;
            fill_ai_zone_space(grid, c);
            cover_filled_cells(grid, numbered ? regions : -1);
            regions++;
        }
    }
}

// ---------------------------------------------------------------- gate checks

bool AIZONES_check_across_gates(int map, int x1, int y1, int x2, int y2)
{
    if (!valid_map(map)) return false;
    for (const ai_gate &gate : cm[(size_t)map].gates) {
        if (gate.start_x == gate.end_x) {
            int64_t low = std::min(gate.start_y, gate.end_y), high = std::max(gate.start_y, gate.end_y);
            // Only a one-cell step right across a vertical gate, or down across a horizontal one,
            // is matched, and the gate covers low..high - 1; e.g. a gate at x = 5 from y = 2 to y
            // = 4 blocks (4, 3) to (5, 3) but not (4, 4) to (5, 4).
            if (y1 == y2 && (int64_t)x1 + 1 == x2 && x2 == gate.start_x && y1 >= low && y1 < high) return true;
        } else if (gate.start_y == gate.end_y) {
            int64_t low = std::min(gate.start_x, gate.end_x), high = std::max(gate.start_x, gate.end_x);
            if (x1 == x2 && (int64_t)y1 + 1 == y2 && y2 == gate.start_y && x1 >= low && x1 < high) return true;
        }
    }
    return false;
}

void AIZONES_check_for_leaked_gates_and_double_neighbours(int map)
{
    if (!valid_map(map)) return;
    tilemap_record &m = cm[(size_t)map];
    zone_finder finder(m);
    auto group_of = [&](int zone) { return zone < 0 ? -1 : m.ai_zones[(size_t)zone].group; };
    std::map<std::pair<int32_t, int32_t>, int> pairs;
    for (ai_gate &gate : m.gates) {
        // The cells just beside the gate, on side A (left or above) and side
        // B, near its start and near its end.
        bool vertical = gate.start_x == gate.end_x;
        int64_t line = vertical ? gate.start_x : gate.start_y;
        int64_t from = vertical ? std::min(gate.start_y, gate.end_y) : std::min(gate.start_x, gate.end_x);
        int64_t to = vertical ? std::max(gate.start_y, gate.end_y) : std::max(gate.start_x, gate.end_x);
        // last is the final cell along the gate, held at from for a gate of length 0 or 1 so both
        // probes of a side hit the same cell.
        int64_t last = std::max(from, to - 1);
        auto probe = [&](int64_t side, int64_t along) {
            return vertical ? finder.find(side, along) : finder.find(along, side);
        };
        gate.zone_a_start = probe(line - 1, from);
        gate.zone_a_end = probe(line - 1, last);
        gate.zone_b_start = probe(line, from);
        gate.zone_b_end = probe(line, last);
        gate.group_a = group_of(gate.zone_a_start);
        gate.group_b = group_of(gate.zone_b_start);
        // Leaked means both sides are in the same group; uneven means one side meets different
        // zones at the gate's two ends.
        gate.leaked = gate.group_a != -1 && gate.group_a == gate.group_b;
        gate.uneven = (gate.zone_a_start != -1 && gate.zone_a_end != -1 && gate.zone_a_start != gate.zone_a_end) ||
                      (gate.zone_b_start != -1 && gate.zone_b_end != -1 && gate.zone_b_start != gate.zone_b_end);
        if (gate.group_a != -1 && gate.group_b != -1) {
            // Each gate between two groups counts towards their unordered pair, keyed with the
            // smaller group first.
            pairs[{std::min(gate.group_a, gate.group_b), std::max(gate.group_a, gate.group_b)}]++;
        }
    }
    for (ai_gate &gate : m.gates) {
        gate.double_neighbour = 0;
        if (gate.group_a == -1 || gate.group_b == -1) continue;
        // Every gate of a pair joined by more than one gate is marked; e.g. two gates both between
        // groups 1 and 3 each get 1.
        gate.double_neighbour = pairs[{std::min(gate.group_a, gate.group_b), std::max(gate.group_a, gate.group_b)}] > 1;
    }
}

int64_t AIZONES_calculate_probable_memory_usage(int map)
{
    if (!valid_map(map)) return 0;
    const std::vector<ai_zone> &zones = cm[(size_t)map].ai_zones;
    int64_t n = (int64_t)zones.size(), entries = 0;
    for (int64_t start = 0; start < n;) {
        int64_t end = start + 1;
        while (end < n && zones[(size_t)end].group == zones[(size_t)start].group) end++;
        int64_t run = end - start;
        // Each run adds its size squared plus the zones outside it; e.g. groups [0, 0, 1] give 4 +
        // 1 and 1 + 2, 8 entries, 32 bytes.
        entries += run * run + n - run;
        start = end;
    }
    return entries * 4;
}

// ---------------------------------------------------------------- editor picking

int AIZONES_find_nearest_gate(int map, int scale, int x, int y)
{
    if (!valid_map(map)) return -1;
    const std::vector<ai_gate> &gates = cm[(size_t)map].gates;
    int best = -1;
    double best_distance = 0;
    for (int g = 0; g < (int)gates.size(); g++) {
        const ai_gate &gate = gates[(size_t)g];
        // The midpoint is halved in integers before scaling, so odd sums round toward zero; e.g.
        // ends 3 and 4 with scale 16 give 3 * 16 = 48.
        int64_t middle_x = ((int64_t)gate.start_x + gate.end_x) / 2 * scale;
        int64_t middle_y = ((int64_t)gate.start_y + gate.end_y) / 2 * scale;
        double distance = squared_distance(x, y, (double)middle_x, (double)middle_y);
        // Only a strictly smaller distance replaces the best, so ties keep the lower index.
        if (best < 0 || distance < best_distance) {
            best = g;
            best_distance = distance;
        }
    }
    return best;
}

int AIZONES_find_nearest_remote(int map, int scale, int x, int y)
{
    if (!valid_map(map)) return -1;
    const std::vector<ai_remote_connection> &remotes = cm[(size_t)map].remotes;
    int best = -1;
    double best_distance = 0;
    for (int r = 0; r < (int)remotes.size(); r++) {
        const ai_remote_connection &remote = remotes[(size_t)r];
        // A remote is as near as the nearer of its two ends, each scaled to the picking
        // co-ordinates.
        double distance =
            std::min(squared_distance(x, y, (double)remote.start_x * scale, (double)remote.start_y * scale),
                     squared_distance(x, y, (double)remote.end_x * scale, (double)remote.end_y * scale));
        if (best < 0 || distance < best_distance) {
            best = r;
            best_distance = distance;
        }
    }
    return best;
}

void AIZONES_get_group_colour(int group, int *r, int *g, int *b)
{
    // Hues step by 30 degrees, so group 12 repeats group 0; a negative group wraps, e.g. -1 gives
    // hue 330.
    int64_t hue = ((int64_t)group * 30) % 360;
    if (hue < 0) hue += 360;
    MATH_convert_hsv_to_rgb((int)hue, 255, 255, r, g, b);
}
