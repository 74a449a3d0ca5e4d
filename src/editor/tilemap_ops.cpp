/*
 * Carries out the tilemap editor's map changes: copying and pasting rectangular brushes, scanline
 * flood filling, laying a whole tileset into a layer, resizing the map and changing its tileset.
 * Paste, fill and plonk write each cell through the undo module inside begin/end groups. Resize
 * and tileset change instead record a whole before/after byte record through EDIT_UNDO_record,
 * together with an apply function that replays either side. Every per-cell array in a
 * tilemap_record is stored layer by layer, then row by row, then column by column. A resize
 * rebuilds every such array before swapping any in, then clears the tables derived from the old
 * size.
 */
#include "editor/tilemap_ops.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "editor/undo.h"
#include "storage/message_sink.h"
#include "world/tilemaps.h"
#include "world/tilesets.h"
#include "world/world_text.h"

namespace {
bool valid_map(int map) { return TILEMAPS_valid_map(map); }

// Example: width 10, height 5, layer 2, x 3, y 4 gives 3 + 10 * (4 + 2 * 5) = 143. 64-bit
// arithmetic keeps large maps from overflowing.
int64_t cell_index(const tilemap_record &m, int layer, int x, int y)
{
    return x + (int64_t)m.width * (y + (int64_t)layer * m.height);
}

// Solid-only skips brush tile 0, and into-empty writes only where the cell holds 0. Any other
// choice overwrites.
bool writes(int brush_tile, int cell_tile, int paste_choice)
{
    if (paste_choice == PASTE_SOLID_ONLY) return brush_tile != 0;
    if (paste_choice == PASTE_INTO_EMPTY) return cell_tile == 0;
    return true;
}

// ---------------------------------------------------------------- resizing

struct map_size {
    // Copied byte for byte into undo records and read back with memcpy.
    int32_t width, height, layers;
};

// Calls visit(first cell, cells) for every run of cells of the size `from`
// that lies outside the size `to`, in cell order (one run a row).
template <typename Visit>
void for_each_lost_run(map_size from, map_size to, Visit visit)
{
    for (int l = 0; l < from.layers; l++) {
        for (int y = 0; y < from.height; y++) {
            // A row is lost whole when its layer or row is beyond the new size. Otherwise only the
            // columns from to.width onwards are lost. Example: 4x3 shrunk to 2x2 gives runs of 2
            // cells at x=2 in rows 0 and 1, then all 4 cells of row 2.
            bool whole_row = l >= to.layers || y >= to.height;
            int x0 = whole_row ? 0 : to.width;
            // When the new width is not smaller, x0 equals from.width and the row gives no run.
            if (x0 < from.width) visit(((size_t)l * from.height + y) * from.width + x0, (size_t)(from.width - x0));
        }
    }
}

// Appends the values of one cell array (k elements per cell) for every cell
// of the old size that lies outside the new size.
template <typename T>
void save_lost(const std::vector<T> &values, int k, map_size from, map_size to, std::vector<uint8_t> &out)
{
    // An array whose length does not match the old size is skipped. restore_lost skips on the same
    // test, so the saved bytes and the restored bytes stay in the same order.
    if (values.size() != (size_t)from.width * from.height * from.layers * k) return;
    for_each_lost_run(from, to, [&](size_t first, size_t cells) {
        const uint8_t *p = (const uint8_t *)(values.data() + first * k);
        out.insert(out.end(), p, p + cells * k * sizeof(T));
    });
}

// Puts back what save_lost kept, as long as the record holds it.
template <typename T>
void restore_lost(std::vector<T> &values, int k, map_size from, map_size to, const uint8_t *&in, const uint8_t *end)
{
    if (values.size() != (size_t)from.width * from.height * from.layers * k) return;
    for_each_lost_run(from, to, [&](size_t first, size_t cells) {
        size_t bytes = cells * k * sizeof(T);
        // If the record holds too few bytes, the run is skipped. Every later run checks again.
        if ((size_t)(end - in) < bytes) return;
        memcpy((uint8_t *)(values.data() + first * k), in, bytes);
        in += bytes;
    });
}

// The array at the new size: cells in both sizes keep their values.
template <typename T>
bool resized(const std::vector<T> &values, int k, map_size from, map_size to, T fresh, std::vector<T> &out)
{
    // False leaves the array out of the resize, so resize_arrays keeps it as it was.
    if (values.size() != (size_t)from.width * from.height * from.layers * k) return false;
    // New cells get fresh: 0 for tiles, marks and tags, and 1.0 for vertex colours.
    out.assign((size_t)to.width * to.height * to.layers * k, fresh);
    // Only the overlap of the two sizes is copied, one row at a time. Example: 4x3x2 to 2x5x1
    // copies 2 cells from each of 3 rows in layer 0.
    int w = std::min(from.width, to.width), h = std::min(from.height, to.height), n = std::min(from.layers, to.layers);
    for (int l = 0; l < n; l++) {
        for (int y = 0; y < h; y++) {
            const T *src = values.data() + (((size_t)l * from.height + y) * from.width) * k;
            std::copy(src, src + (size_t)w * k, out.begin() + (((size_t)l * to.height + y) * to.width) * k);
        }
    }
    return true;
}

// Every array is made at the new size before any replaces the old one, so a
// failure leaves the map as it was.
bool resize_arrays(tilemap_record &m, map_size to)
{
    map_size from{m.width, m.height, m.layers};
    std::vector<int16_t> tiles;
    std::vector<uint8_t> marks, tag_type;
    std::vector<int8_t> tag_x, tag_y;
    std::vector<float> simple, complex, layer_colours;
    // has[i] records which arrays were rebuilt. Only those are swapped in below.
    bool has[8] = {};
    try {
        has[0] = resized<int16_t>(m.tiles, 1, from, to, 0, tiles);
        has[1] = resized<uint8_t>(m.group_marks, 1, from, to, 0, marks);
        has[2] = resized<uint8_t>(m.helper_tag_type, 1, from, to, 0, tag_type);
        has[3] = resized<int8_t>(m.helper_tag_x, 1, from, to, 0, tag_x);
        has[4] = resized<int8_t>(m.helper_tag_y, 1, from, to, 0, tag_y);
        has[5] = resized<float>(m.simple_vertex_colours, 3, from, to, 1.0f, simple);
        has[6] = resized<float>(m.complex_vertex_colours, 12, from, to, 1.0f, complex);
        // Per-layer colours, 3 floats per layer. Added layers get 1.0 and removed layers are cut
        // off.
        if ((has[7] = m.layer_vertex_colours.size() == (size_t)from.layers * 3)) {
            layer_colours = m.layer_vertex_colours;
            layer_colours.resize((size_t)to.layers * 3, 1.0f);
        }
    } catch (const std::bad_alloc &) {
        OUTPUT_message("Could not allocate memory to resize map! Arsebadgers!");
        return false;
    }
    // The swaps come after every allocation has succeeded, so nothing below can fail partway.
    if (has[0]) m.tiles.swap(tiles);
    if (has[1]) m.group_marks.swap(marks);
    if (has[2]) m.helper_tag_type.swap(tag_type);
    if (has[3]) m.helper_tag_x.swap(tag_x);
    if (has[4]) m.helper_tag_y.swap(tag_y);
    if (has[5]) m.simple_vertex_colours.swap(simple);
    if (has[6]) m.complex_vertex_colours.swap(complex);
    if (has[7]) m.layer_vertex_colours.swap(layer_colours);
    m.width = to.width;
    m.height = to.height;
    m.layers = to.layers;
    // Derived tables of the old size no longer fit.
    m.skip_counts.clear();
    m.skip_counts_present = 0;
    m.cell_shapes.clear();
    m.cell_interaction_masks.clear();
    m.cell_collision_bitmasks.clear();
    return true;
}

// The undo record of a resize: the sizes before and after, then every
// value the smaller size dropped.
std::vector<uint8_t> size_record(map_size from, map_size to)
{
    // Only the two sizes are written here. TILEMAPS_resize_map appends the dropped values after
    // them.
    std::vector<uint8_t> out(sizeof(map_size) * 2);
    memcpy(out.data(), &from, sizeof from);
    memcpy(out.data() + sizeof from, &to, sizeof to);
    return out;
}

// Undo or redo of a resize: resizes the map to the record's second size, then puts back any values
// stored after the two sizes.
void apply_size_record(int map, const std::vector<uint8_t> &bytes)
{
    if (!valid_map(map) && !(map >= 0 && map < (int)cm.size())) return;
    if (bytes.size() < sizeof(map_size) * 2) return;
    map_size from, to;
    memcpy(&from, bytes.data(), sizeof from);
    memcpy(&to, bytes.data() + sizeof from, sizeof to);
    tilemap_record &m = cm[(size_t)map];
    // The record holds the target size second; what it dropped follows.
    if (!resize_arrays(m, to)) return;
    const uint8_t *in = bytes.data() + sizeof(map_size) * 2, *end = bytes.data() + bytes.size();
    // The redo record holds no values, so it stops here after resizing.
    if (in == end) return;
    // Put back what the shrink dropped: the values lie outside `from`,
    // inside `to` (the record of the size before a shrink).
    restore_lost(m.tiles, 1, to, from, in, end);
    restore_lost(m.group_marks, 1, to, from, in, end);
    restore_lost(m.helper_tag_type, 1, to, from, in, end);
    restore_lost(m.helper_tag_x, 1, to, from, in, end);
    restore_lost(m.helper_tag_y, 1, to, from, in, end);
    restore_lost(m.simple_vertex_colours, 3, to, from, in, end);
    restore_lost(m.complex_vertex_colours, 12, to, from, in, end);
    if (m.layer_vertex_colours.size() == (size_t)to.layers * 3) {
        // Restores the colours of layers from.layers up to to.layers - 1, while at least one full
        // set of 3 floats remains.
        for (int l = from.layers; l < to.layers && (size_t)(end - in) >= 3 * sizeof(float); l++) {
            memcpy(&m.layer_vertex_colours[(size_t)l * 3], in, 3 * sizeof(float));
            in += 3 * sizeof(float);
        }
    }
}

// ---------------------------------------------------------------- the tileset

struct tileset_choice {
    // A fixed-size record holding the whole name buffer and the tileset index, compared and stored
    // byte for byte.
    char name[WORLD_NAME_SIZE];
    int32_t index;
};

std::vector<uint8_t> tileset_bytes(const tilemap_record &m)
{
    // Zero-initialised so that padding bytes are equal, which keeps the byte comparison in
    // TILEMAPS_set_tileset stable.
    tileset_choice c{};
    memcpy(c.name, m.tileset_name, sizeof c.name);
    c.index = m.tileset;
    std::vector<uint8_t> out(sizeof c);
    memcpy(out.data(), &c, sizeof c);
    return out;
}

void apply_tileset(int map, const std::vector<uint8_t> &bytes)
{
    // Any record not exactly one tileset_choice long is ignored.
    if (map < 0 || map >= (int)cm.size() || bytes.size() != sizeof(tileset_choice)) return;
    tileset_choice c;
    memcpy(&c, bytes.data(), sizeof c);
    // The name is always terminated before it is copied.
    c.name[WORLD_NAME_SIZE - 1] = '\0';
    WORLD_copy_name(cm[(size_t)map].tileset_name, c.name);
    cm[(size_t)map].tileset = c.index;
}
} // namespace

// Writes the entry at index, growing the list when needed but never shrinking it. Used as a stack
// whose top is kept by the caller. A negative index is ignored.
void EDIT_add_filler(int index, std::vector<fill_spreader> &list, int x, int y, int value)
{
    if (index < 0) return;
    if ((size_t)index >= list.size()) list.resize((size_t)index + 1);
    list[(size_t)index] = {x, y, (uint8_t)value};
}

// Copies a brush from the map. A start outside the map falls back to one cell at 0,0. Width,
// height and depth are clamped to what fits from the start cell and layer.
EDIT_brush TILEMAPS_copy_map_section(int map, int layer, int x, int y, int width, int height, int depth)
{
    EDIT_brush brush;
    if (!valid_map(map)) return brush;
    const tilemap_record &m = cm[(size_t)map];
    if (x < 0 || y < 0 || x >= m.width || y >= m.height) {
        x = y = 0;
        width = height = 1;
    }
    layer = std::clamp(layer, 0, m.layers - 1);
    brush.width = std::clamp(width, 1, m.width - x);
    brush.height = std::clamp(height, 1, m.height - y);
    brush.depth = std::clamp(depth, 1, m.layers - layer);
    brush.tiles.assign((size_t)brush.width * brush.height * brush.depth, 0);
    for (int l = 0; l < brush.depth; l++) {
        for (int bx = 0; bx < brush.width; bx++) {
            for (int by = 0; by < brush.height; by++) {
                // Brush tiles run down columns: by + height * (bx + width * l). With a 3x2 brush,
                // cell bx=1, by=1 lands at index 3.
                brush.tiles[(size_t)(by + brush.height * (bx + brush.width * l))] =
                    m.tiles[(size_t)cell_index(m, layer + l, x + bx, y + by)];
            }
        }
    }
    return brush;
}

// A brush whose tile count does not match width * height * depth is ignored. Cells that fall
// outside the map are skipped one by one, so the brush may hang off the edges.
void TILEMAPS_paste_map_section(int map, int layer, int x, int y, const EDIT_brush &brush, int paste_choice)
{
    if (!valid_map(map) || brush.tiles.size() != (size_t)brush.width * brush.height * brush.depth) return;
    const tilemap_record &m = cm[(size_t)map];
    EDIT_UNDO_begin("PASTE");
    for (int l = 0; l < brush.depth; l++) {
        int ml = layer + l;
        if (ml < 0 || ml >= m.layers) continue;
        for (int by = 0; by < brush.height; by++) {
            int my = y + by;
            if (my < 0 || my >= m.height) continue;
            for (int bx = 0; bx < brush.width; bx++) {
                int mx = x + bx;
                if (mx < 0 || mx >= m.width) continue;
                int64_t i = cell_index(m, ml, mx, my);
                int tile = brush.tile(bx, by, l);
                // writes() is given the cell's current tile, so into-empty compares with what is
                // there now.
                if (writes(tile, m.tiles[(size_t)i], paste_choice)) EDIT_UNDO_set_cell(map, EDIT_CELLS_TILES, i, tile);
            }
        }
    }
    EDIT_UNDO_end();
}

// Fills the run of cells holding the same tile as the seed, connected up, down, left and right, in
// one layer. It returns the number of cells reached, including any that the paste choice then
// leaves unchanged.
int64_t TILEMAPS_fill_area(int map, int layer, int x, int y, const EDIT_brush &brush, int paste_choice)
{
    if (!valid_map(map)) return 0;
    const tilemap_record &m = cm[(size_t)map];
    // A seed outside the layer, or an empty brush, fills nothing and returns 0.
    if (layer < 0 || layer >= m.layers || x < 0 || y < 0 || x >= m.width || y >= m.height) return 0;
    if (brush.tiles.empty() || brush.width < 1 || brush.height < 1) return 0;
    const int w = m.width, h = m.height;
    const int16_t *cells = m.tiles.data() + (size_t)layer * w * h;
    const int16_t target = cells[(size_t)y * w + x];
    // One bit per cell of the layer, 64 cells to a word.
    std::vector<uint64_t> reached(((size_t)w * h + 63) / 64, 0);
    auto is_reached = [&](size_t i) { return (reached[i >> 6] >> (i & 63)) & 1; };
    auto fillable = [&](int cx, int cy) {
        size_t i = (size_t)cy * w + cx;
        // A cell can be filled if it still holds the seed's tile and has not been marked yet.
        return cells[i] == target && !is_reached(i);
    };

    // Scanline fill: each seed is widened to its whole run, which is marked;
    // the rows above and below get one seed per run of fillable cells.
    std::vector<fill_spreader> work;
    // The top of the work stack. Slots in work are reused rather than removed.
    int pending = 0;
    EDIT_add_filler(pending++, work, x, y, 0);
    int min_y = y, max_y = y;
    int64_t count = 0;
    while (pending > 0) {
        fill_spreader seed = work[(size_t)--pending];
        // A seed can already be marked by another run that was widened after it was pushed.
        if (!fillable(seed.x, seed.y)) continue;
        int left = seed.x, right = seed.x;
        while (left > 0 && fillable(left - 1, seed.y)) left--;
        while (right < w - 1 && fillable(right + 1, seed.y)) right++;
        size_t row = (size_t)seed.y * w;
        for (int cx = left; cx <= right; cx++) reached[(row + cx) >> 6] |= 1ull << ((row + cx) & 63);
        count += right - left + 1;
        // Tracks the rows that were touched, so the write pass only scans those rows.
        min_y = std::min(min_y, seed.y);
        max_y = std::max(max_y, seed.y);
        // In each neighbouring row, a seed is pushed at the first cell of each run of fillable
        // cells under left..right. Example: fillable, fillable, blocked, fillable gives 2 seeds.
        for (int ny : {seed.y - 1, seed.y + 1}) {
            if (ny < 0 || ny >= h) continue;
            bool in_run = false;
            for (int cx = left; cx <= right; cx++) {
                bool f = fillable(cx, ny);
                if (f && !in_run) EDIT_add_filler(pending++, work, cx, ny, 0);
                in_run = f;
            }
        }
    }

    EDIT_UNDO_begin("FILL");
    const int64_t layer_start = (int64_t)layer * w * h;
    const bool single = brush.width == 1 && brush.height == 1;
    // Marking finishes before any write, so changing tiles cannot alter the target test while the
    // scan runs.
    for (int cy = min_y; cy <= max_y; cy++) {
        size_t row = (size_t)cy * w;
        for (int cx = 0; cx < w; cx++) {
            size_t i = row + cx;
            if (!is_reached(i)) {
                // Skip whole empty words of the bit set.
                if ((i & 63) == 0 && reached[i >> 6] == 0 && cx + 63 < w) cx += 63;
                continue;
            }
            int tile = single ? brush.tiles[0]
                              : brush.tile((x + cx) % brush.width, (y + cy) % brush.height, 0);
            // Every reached cell held target, so target stands in for the cell's tile in the
            // into-empty test.
            if (writes(tile, target, paste_choice)) EDIT_UNDO_set_cell(map, EDIT_CELLS_TILES, layer_start + (int64_t)i, tile);
        }
    }
    EDIT_UNDO_end();
    return count;
}

// Lays tiles 0 to count-1 out in tileset order from the layer's top-left corner, per_row to a row.
// Tiles that fall outside the map are skipped.
void TILEMAPS_plonk(int map, int layer)
{
    if (!valid_map(map)) return;
    const tilemap_record &m = cm[(size_t)map];
    int tileset = m.tileset;
    int count = TILESETS_get_tile_count(tileset);
    // At least 1, so the division and modulo below never divide by zero.
    int per_row = std::max(TILESETS_tiles_per_row(tileset), 1);
    if (layer < 0 || layer >= m.layers) return;
    EDIT_UNDO_begin("PLONK");
    for (int t = 0; t < count; t++) {
        int cx = t % per_row, cy = t / per_row;
        if (cx < m.width && cy < m.height) EDIT_UNDO_set_tile(map, layer, cx, cy, t);
    }
    EDIT_UNDO_end();
}

// Changes the size by the given deltas, with each side clamped to its limits. It returns true when
// nothing changes, and false when the map would be too large or the arrays cannot be allocated.
bool TILEMAPS_resize_map(int map, int delta_width, int delta_height, int delta_layers)
{
    if (map < 0 || map >= (int)cm.size()) return false;
    tilemap_record &m = cm[(size_t)map];
    map_size from{m.width, m.height, m.layers};
    map_size to{std::clamp(m.width + delta_width, 1, TILEMAPS_MAX_SIDE),
                std::clamp(m.height + delta_height, 1, TILEMAPS_MAX_SIDE),
                std::clamp(m.layers + delta_layers, 1, TILEMAPS_MAX_LAYERS)};
    if (to.width == from.width && to.height == from.height && to.layers == from.layers) return true;
    if ((int64_t)to.width * to.height * to.layers > TILEMAPS_MAX_CELLS) {
        OUTPUT_message_format("A map of %d x %d cells in %d layers is larger than a map may be (%lld cells).",
                              to.width, to.height, to.layers, (long long)TILEMAPS_MAX_CELLS);
        return false;
    }
    // The undo record holds the sizes reversed, plus the lost values, so applying it shrinks back
    // to from and refills. The redo record holds only the sizes.
    std::vector<uint8_t> before = size_record(to, from), after = size_record(from, to);
    save_lost(m.tiles, 1, from, to, before);
    save_lost(m.group_marks, 1, from, to, before);
    save_lost(m.helper_tag_type, 1, from, to, before);
    save_lost(m.helper_tag_x, 1, from, to, before);
    save_lost(m.helper_tag_y, 1, from, to, before);
    save_lost(m.simple_vertex_colours, 3, from, to, before);
    save_lost(m.complex_vertex_colours, 12, from, to, before);
    // Lost layer colours are saved only when layers shrink, and last of all, matching the order
    // apply_size_record reads them.
    if (m.layer_vertex_colours.size() == (size_t)from.layers * 3 && to.layers < from.layers) {
        const uint8_t *p = (const uint8_t *)&m.layer_vertex_colours[(size_t)to.layers * 3];
        before.insert(before.end(), p, p + (size_t)(from.layers - to.layers) * 3 * sizeof(float));
    }
    if (!resize_arrays(m, to)) return false;
    // The undo step is recorded only after the resize has succeeded.
    EDIT_UNDO_record(map, apply_size_record, std::move(before), std::move(after));
    return true;
}

// The name is stored even when no tileset matches, leaving the index at -1. With duplicate names,
// the last match wins.
void TILEMAPS_set_tileset(int map, const char *name)
{
    if (map < 0 || map >= (int)cm.size() || !name) return;
    tilemap_record &m = cm[(size_t)map];
    std::vector<uint8_t> before = tileset_bytes(m);
    WORLD_copy_name(m.tileset_name, name);
    m.tileset = -1;
    for (int t = 0; t < (int)ts.size(); t++) {
        if (strcmp(ts[(size_t)t].name, name) == 0) m.tileset = t;
    }
    std::vector<uint8_t> after = tileset_bytes(m);
    // No undo step is recorded when neither the name bytes nor the index changed.
    if (before != after) EDIT_UNDO_record(map, apply_tileset, std::move(before), std::move(after));
}
