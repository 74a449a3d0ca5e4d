/*
 * Precomputes per-pixel collision tables for a fixed set of block shapes and answers point queries
 * against the one tilemap chosen as the current collision map. WORLDCOLL_setup_block_collision
 * fixes a power-of-two block size and fills three tables for each shape: solid pixels, push-out
 * depths in four directions, and exposed faces. WORLDCOLL_generate_collision_map turns each map
 * cell's tile into a shape, an interaction mask and a collision bitmask, and
 * WORLDCOLL_set_collision_map caches the current map's sizes. Queries go through a collision_view
 * holding raw pointers into those arrays and tables, so setup and generation must both have run
 * before WORLDCOLL_get_view succeeds. Zone getters read the current map's zones and report zeros
 * for a bad index.
 */
#include "world/collision_maps.h"

#include <cmath>

#include "world/tilemaps.h"
#include "world/tilesets.h"

// block_size is a block's side in pixels, always a power of two once set; the other three derive
// from it in WORLDCOLL_setup_block_collision, and all four are -1 while no tables exist.
int block_size = -1, block_size_minus_one = -1, block_size_bitshift = -1, block_size_inverse = -1;
// Holds one boolean_properties word per tile of the collision tileset, filled only by
// WORLDCOLL_setup_block_collision.
std::vector<int32_t> tile_boolean_property_list;

// Index into cm of the map the queries run against, or -1; the cached values below change only
// through WORLDCOLL_set_collision_map.
int collision_map = -1;
int collision_tileset = -1, collision_tilesize = 0;
int collision_data_layers = 0, collision_data_width = 0, collision_data_height = 0, collision_data_layer_size = 0;
int collision_data_width_in_pixels = 0, collision_data_height_in_pixels = 0;

namespace {
// Indexed [shape][row][column]; depths [shape][plane][row][column].
std::vector<uint8_t> block_solid_profiles;
// Four planes per shape, indexed by the PLANE_PUSH_* constants; a solid pixel holds the signed
// number of pixels to move in that direction to leave its solid run, and a free pixel holds 0.
std::vector<int16_t> block_depth_profiles;
// FACE_* bits for each solid pixel, -1 for each free pixel.
std::vector<int8_t> block_exposure_profiles;

// Whether a block's top, right, bottom and left edges count as covered.
const uint8_t covered_sides[BLOCK_SHAPE_COUNT][4] = {
    {0, 0, 0, 0}, {1, 1, 1, 1}, {1, 1, 0, 0}, {1, 0, 0, 1}, {0, 1, 1, 0}, {0, 0, 1, 1}, {1, 1, 0, 0},
    {1, 1, 0, 1}, {1, 1, 0, 1}, {1, 0, 1, 1}, {0, 1, 1, 0}, {0, 1, 1, 1}, {0, 1, 1, 1}, {0, 1, 0, 1},
    {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 1, 0}, {0, 1, 1, 0}, {1, 0, 0, 1}, {1, 0, 1, 1}, {1, 0, 1, 1},
    {0, 0, 1, 1}, {1, 0, 1, 1}, {1, 1, 1, 0}, {1, 1, 0, 1}, {0, 1, 1, 1}, {0, 1, 1, 0}, {0, 0, 1, 1},
    {1, 1, 0, 0}, {1, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 0}, {0, 0, 1, 1}, {0, 1, 1, 0}};

// The solid rows [top, bottom) of column x of a shape.
void column_extent(int shape, int x, int s, int &top, int &bottom)
{
    // h is half a block; theta sweeps a quarter turn across the block, so sine is s*sin(theta) and
    // cosine is s*cos(theta), the quarter-circle curves used by shapes 26-33.
    int h = s / 2;
    float theta = ((float)x / (float)s) * 0.5f * 3.1415927f;
    int sine = (int)((float)s * cosf(theta - 1.5707964f));
    int cosine = (int)((float)s * cosf(theta));
    // Each column starts full and the case narrows one end; with s = 16, shape 2 gives rows [0, 1)
    // in column 0 and [0, 16) in column 15, and shape 7 (h = 8) gives bottoms 9 to 16.
    top = 0;
    bottom = s;
    switch (shape) {
    case 0: bottom = 0; break;
    case 1: break;
    case 2: bottom = x + 1; break;
    case 3: bottom = s - x; break;
    case 4: top = s - x - 1; break;
    case 5: top = x; break;
    case 6: bottom = x / 2 + 1; break;
    case 7: bottom = x / 2 + h + 1; break;
    case 8: bottom = s - x / 2; break;
    case 9: bottom = s - x / 2 - h; break;
    case 10: top = s - x / 2 - 1; break;
    case 11: top = s - x / 2 - h - 1; break;
    case 12: top = x / 2; break;
    case 13: top = x / 2 + h; break;
    case 14: bottom = x < h ? 0 : 2 * x - s + 2; break;
    case 15: bottom = x < h ? 2 * x + 2 : s; break;
    case 16: top = x < h ? s - 2 * x - 2 : 0; break;
    case 17: top = x < h ? s : 2 * s - 2 * x - 2; break;
    case 18: bottom = x < h ? s - 2 * x : 0; break;
    case 19: bottom = x < h ? s : 2 * s - 2 * x; break;
    case 20: top = x < h ? 0 : 2 * x - s; break;
    case 21: top = x < h ? 2 * x : s; break;
    case 22: bottom = x < h ? s : 0; break;
    case 23: bottom = x < h ? 0 : s; break;
    case 24: bottom = h; break;
    case 25: top = h; break;
    case 26: top = s - sine; break;
    case 27: top = s - cosine; break;
    case 28: bottom = sine; break;
    case 29: bottom = cosine; break;
    case 30: bottom = s - sine; break;
    case 31: bottom = s - cosine; break;
    case 32: top = sine; break;
    case 33: top = cosine; break;
    default: bottom = 0; break;
    }
    // A top at or past the bottom, as in the left half of shape 17 where top = s, leaves the
    // column empty.
    if (top < 0) top = 0;
    if (bottom > s) bottom = s;
}

// Row-major within each shape: s = 16, shape 2, row 3, column 4 gives (2*16 + 3)*16 + 4 = 564.
size_t pixel_index(int shape, int row, int column, int s) { return ((size_t)shape * s + row) * s + column; }

size_t depth_index(int shape, int plane, int row, int column, int s)
{
    // The plane sits between shape and row, so each shape owns 4*s*s consecutive entries.
    return (((size_t)shape * 4 + plane) * s + row) * s + column;
}

void build_shape(int shape, int s)
{
    for (int x = 0; x < s; x++) {
        int top, bottom;
        column_extent(shape, x, s, top, bottom);
        for (int y = 0; y < s; y++) block_solid_profiles[pixel_index(shape, y, x, s)] = y >= top && y < bottom;
    }
    auto solid = [&](int x, int y) { return block_solid_profiles[pixel_index(shape, y, x, s)] != 0; };
    auto depth = [&](int plane, int x, int y) -> int16_t & {
        return block_depth_profiles[depth_index(shape, plane, y, x, s)];
    };
    for (int x = 0; x < s; x++) {
        int run = 0;
        // Scanning down, the k-th pixel of a solid run gets -k: rows 3-5 solid give -1, -2, -3, so
        // row 5 moved up 3 reaches free row 2; scanning up gives 3, 2, 1, and row 3 moved down 3
        // reaches row 6.
        for (int y = 0; y < s; y++) depth(PLANE_PUSH_UP, x, y) = (int16_t)(solid(x, y) ? --run : (run = 0));
        run = 0;
        for (int y = s - 1; y >= 0; y--) depth(PLANE_PUSH_DOWN, x, y) = (int16_t)(solid(x, y) ? ++run : (run = 0));
    }
    for (int y = 0; y < s; y++) {
        int run = 0;
        // Rows work the same way: push right counts up from a run's right end, push left counts
        // down from its left end.
        for (int x = s - 1; x >= 0; x--) depth(PLANE_PUSH_RIGHT, x, y) = (int16_t)(solid(x, y) ? ++run : (run = 0));
        run = 0;
        for (int x = 0; x < s; x++) depth(PLANE_PUSH_LEFT, x, y) = (int16_t)(solid(x, y) ? --run : (run = 0));
    }
    const uint8_t *covered = covered_sides[shape];
    // Pixels beyond the block count as solid on the shape's covered sides (top, right, bottom,
    // left), so solid pixels along a covered edge are not marked exposed there.
    auto neighbour_solid = [&](int x, int y, int edge) {
        if (x < 0 || y < 0 || x >= s || y >= s) return covered[edge] != 0;
        return solid(x, y);
    };
    for (int y = 0; y < s; y++) {
        for (int x = 0; x < s; x++) {
            // -1 marks a free pixel; WORLDCOLL_view_exposure hands it back as is.
            int8_t faces = -1;
            if (solid(x, y)) {
                faces = 0;
                if (!neighbour_solid(x, y - 1, 0)) faces |= FACE_TOP;
                if (!neighbour_solid(x + 1, y, 1)) faces |= FACE_RIGHT;
                if (!neighbour_solid(x, y + 1, 2)) faces |= FACE_BOTTOM;
                if (!neighbour_solid(x - 1, y, 3)) faces |= FACE_LEFT;
            }
            block_exposure_profiles[pixel_index(shape, y, x, s)] = faces;
        }
    }
}

void rebuild_tile_property_list()
{
    tile_boolean_property_list.clear();
    // The list stays empty when the collision tileset index is out of range.
    if (collision_tileset < 0 || collision_tileset >= (int)ts.size()) return;
    for (const tile_record &tile : ts[(size_t)collision_tileset].tiles) {
        tile_boolean_property_list.push_back(tile.boolean_properties);
    }
}

tilemap_record *current_map()
{
    if (collision_map < 0 || collision_map >= (int)cm.size()) return nullptr;
    return &cm[(size_t)collision_map];
}

// False when any of the three arrays is not sized to the map's cell count, as before
// WORLDCOLL_generate_collision_map has run for it.
bool has_collision_arrays(int map)
{
    if (!TILEMAPS_valid_map(map)) return false;
    const tilemap_record &m = cm[(size_t)map];
    size_t cells = (size_t)m.cell_count();
    return m.cell_shapes.size() == cells && m.cell_interaction_masks.size() == cells &&
           m.cell_collision_bitmasks.size() == cells;
}

// Looks only at the current collision map's zones; out is written only on success.
bool valid_zone(int zone, room_zone *&out)
{
    tilemap_record *map = current_map();
    if (!map || zone < 0 || zone >= (int)map->zones.size()) return false;
    out = &map->zones[(size_t)zone];
    return true;
}

int clamp_to_int(int64_t value) { return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : (int)value; }
} // namespace

// ---------------------------------------------------------------- shape tables

void WORLDCOLL_setup_block_collision(int size)
{
    // Size is clamped, then rounded down to a power of two: 24 ends with shift 4 and s = 16, while
    // an exact power stays as it is.
    if (size < BLOCK_SIZE_SMALLEST) size = BLOCK_SIZE_SMALLEST;
    if (size > BLOCK_SIZE_LARGEST) size = BLOCK_SIZE_LARGEST;
    int shift = 0;
    while ((2 << shift) <= size) shift++;
    int s = 1 << shift;
    block_size = s;
    block_size_minus_one = s - 1;
    block_size_bitshift = shift;
    // -s equals ~(s - 1) in two's complement, the mask that clears a coordinate's offset within a
    // block.
    block_size_inverse = -s;
    // Every table is reassigned here, so pointers in a collision_view taken earlier may no longer
    // point into the tables.
    size_t pixels = (size_t)BLOCK_SHAPE_COUNT * s * s;
    block_solid_profiles.assign(pixels, 0);
    block_depth_profiles.assign(pixels * 4, 0);
    block_exposure_profiles.assign(pixels, -1);
    for (int shape = 0; shape < BLOCK_SHAPE_COUNT; shape++) build_shape(shape, s);
    // Reads collision_tileset as it is now; WORLDCOLL_set_collision_map does not refresh this
    // list, so it reflects whichever map was current at setup.
    rebuild_tile_property_list();
}

void WORLDCOLL_destroy_block_collision_shapes()
{
    block_solid_profiles.clear();
    block_solid_profiles.shrink_to_fit();
    block_depth_profiles.clear();
    block_depth_profiles.shrink_to_fit();
    block_exposure_profiles.clear();
    block_exposure_profiles.shrink_to_fit();
    tile_boolean_property_list.clear();
    // With sizes -1 and empty tables, WORLDCOLL_get_view fails and the one-shot queries return 0.
    block_size = block_size_minus_one = block_size_bitshift = block_size_inverse = -1;
}

int WORLDCOLL_block_pixel_solid(int shape, int x, int y)
{
    int s = block_size;
    if (s < 1 || block_solid_profiles.empty() || shape < 0 || shape >= BLOCK_SHAPE_COUNT || x < 0 || y < 0 ||
        x >= s || y >= s) {
        return 0;
    }
    return block_solid_profiles[pixel_index(shape, y, x, s)];
}

// ---------------------------------------------------------------- per-map arrays

void WORLDCOLL_generate_collision_map(int map, bool skip_data, bool)
{
    if (!TILEMAPS_valid_map(map)) return;
    tilemap_record &m = cm[(size_t)map];
    if (m.tileset < 0 || m.tileset >= (int)ts.size()) return;
    const tileset_record &set = ts[(size_t)m.tileset];
    size_t cells = (size_t)m.cell_count();
    // Arrays are rebuilt from scratch; a cell whose tile the tileset lacks keeps shape 0, which
    // has no solid pixels, and zero masks.
    m.cell_shapes.assign(cells, 0);
    m.cell_interaction_masks.assign(cells, 0);
    m.cell_collision_bitmasks.assign(cells, 0);
    for (size_t c = 0; c < cells; c++) {
        int tile = m.tiles[c];
        if (tile < 0 || tile >= set.tile_count()) continue; // a tile the tileset does not have is empty
        const tile_record &t = set.tiles[(size_t)tile];
        // A shape number outside the table falls back to the empty shape 0.
        m.cell_shapes[c] = (uint8_t)(t.shape >= 0 && t.shape < BLOCK_SHAPE_COUNT ? t.shape : 0);
        m.cell_interaction_masks[c] = (uint8_t)(t.solid_sides & 0xff);
        m.cell_collision_bitmasks[c] = t.collision_bitmask;
    }
    m.skip_counts.clear();
    m.skip_counts_present = 0;
    if (skip_data) {
        m.skip_counts.assign(cells, 0);
        size_t width = (size_t)m.width;
        // cells / width walks the rows of every layer, since layers are stored one after another,
        // row by row.
        for (size_t row = 0; row < cells / width; row++) {
            int16_t run = 0;
            // Scanning right to left, a tile-0 cell gets the count of tile-0 cells directly right
            // of it: tiles 0, 0, 0, 5 give 2, 1, 0 and 0 for the last cell.
            for (size_t x = width; x-- > 0;) {
                size_t c = row * width + x;
                if (m.tiles[c] == 0) m.skip_counts[c] = run++;
                else run = 0;
            }
        }
        m.skip_counts_present = 1;
    }
    // Refreshes the cached sizes and tileset when this is the current collision map.
    if (map == collision_map) WORLDCOLL_set_collision_map(map);
}

void WORLDCOLL_generate_collision_maps(bool skip_data, bool trim)
{
    for (int map = 0; map < (int)cm.size(); map++) WORLDCOLL_generate_collision_map(map, skip_data, trim);
}

void WORLDCOLL_copy_collision_layer(int map, int from_layer, int to_layer, int mode)
{
    if (!has_collision_arrays(map)) return;
    tilemap_record &m = cm[(size_t)map];
    if (from_layer < 0 || from_layer >= m.layers || to_layer < 0 || to_layer >= m.layers) return;
    // Each layer is one contiguous block of width x height cells, so both layers are addressed by
    // a single offset.
    size_t layer_size = (size_t)m.width * (size_t)m.height;
    size_t from = (size_t)from_layer * layer_size, to = (size_t)to_layer * layer_size;
    for (size_t c = 0; c < layer_size; c++) {
        // Mode 1 copies only non-empty source cells, mode 2 writes only into empty target cells,
        // any other mode copies every cell; tiles and skip counts are left alone.
        if (mode == 1 && m.cell_shapes[from + c] == 0) continue;
        if (mode == 2 && m.cell_shapes[to + c] != 0) continue;
        m.cell_shapes[to + c] = m.cell_shapes[from + c];
        m.cell_interaction_masks[to + c] = m.cell_interaction_masks[from + c];
        m.cell_collision_bitmasks[to + c] = m.cell_collision_bitmasks[from + c];
    }
}

void WORLDCOLL_set_collision_map(int map)
{
    // An out-of-range index detaches the current map: every cached size becomes zero and
    // WORLDCOLL_get_view fails.
    if (map < 0 || map >= (int)cm.size()) {
        collision_map = -1;
        collision_tileset = -1;
        collision_tilesize = 0;
        collision_data_layers = collision_data_width = collision_data_height = collision_data_layer_size = 0;
        collision_data_width_in_pixels = collision_data_height_in_pixels = 0;
        return;
    }
    const tilemap_record &m = cm[(size_t)map];
    collision_map = map;
    collision_tileset = m.tileset;
    collision_tilesize = TILESETS_get_tilesize(m.tileset);
    collision_data_layers = m.layers;
    collision_data_width = m.width;
    collision_data_height = m.height;
    // The product is formed in 64 bits and saturated to fit an int.
    collision_data_layer_size = clamp_to_int((int64_t)m.width * m.height);
    collision_data_width_in_pixels = TILEMAPS_get_width(map, true);
    collision_data_height_in_pixels = TILEMAPS_get_height(map, true);
}

void WORLDCOLL_set_map_collision_block(int layer, int x1, int y1, int x2, int y2, int tile)
{
    tilemap_record *m = current_map();
    // Edits only the current map's collision arrays, not its tiles, so a later
    // WORLDCOLL_generate_collision_map rebuilds these cells from the tiles.
    if (!m || !has_collision_arrays(collision_map) || layer < 0 || layer >= m->layers) return;
    if (m->tileset < 0 || m->tileset >= (int)ts.size() || tile < 0 || tile >= ts[(size_t)m->tileset].tile_count()) {
        return;
    }
    // The rectangle is inclusive in cells and clipped to the map; one lying wholly outside ends
    // with x2 < x1 or y2 < y1 and writes nothing.
    if (x1 < 0) x1 = 0;
    if (y1 < 0) y1 = 0;
    if (x2 > m->width - 1) x2 = m->width - 1;
    if (y2 > m->height - 1) y2 = m->height - 1;
    if (x2 < x1 || y2 < y1) return;
    const tile_record &t = ts[(size_t)m->tileset].tiles[(size_t)tile];
    for (int y = y1; y <= y2; y++) {
        for (int x = x1; x <= x2; x++) {
            // Width 10, height 8: cell (2, 1) on layer 1 is 2 + 10*(1 + 8) = 92.
            size_t c = (size_t)x + (size_t)m->width * ((size_t)y + (size_t)layer * (size_t)m->height);
            m->cell_shapes[c] = (uint8_t)(t.shape >= 0 && t.shape < BLOCK_SHAPE_COUNT ? t.shape : 0);
            m->cell_interaction_masks[c] = (uint8_t)(t.solid_sides & 0xff);
            m->cell_collision_bitmasks[c] = t.collision_bitmask;
        }
    }
}

void WORLDCOLL_set_map_collision_block_real_co_ords(int layer, int x1, int y1, int x2, int y2, int tile)
{
    // Pixels become cells by the block shift: with shift 4, pixels 20 to 47 cover cells 1 to 2.
    if (block_size_bitshift < 0) return;
    WORLDCOLL_set_map_collision_block(layer, x1 >> block_size_bitshift, y1 >> block_size_bitshift,
                                      x2 >> block_size_bitshift, y2 >> block_size_bitshift, tile);
}

// ---------------------------------------------------------------- queries

bool WORLDCOLL_get_view(collision_view &view)
{
    // Resetting first leaves view.shapes null on failure, which every view query checks through
    // WORLDCOLL_view_cell.
    view = collision_view{};
    tilemap_record *m = current_map();
    if (!m || block_size_bitshift < 0 || block_solid_profiles.empty() || !has_collision_arrays(collision_map)) {
        return false;
    }
    // These pointers stay usable only until the map's arrays or the shape tables are reassigned,
    // as by WORLDCOLL_generate_collision_map or WORLDCOLL_setup_block_collision.
    view.shapes = m->cell_shapes.data();
    view.masks = m->cell_interaction_masks.data();
    view.bitmasks = m->cell_collision_bitmasks.data();
    view.tiles = m->tiles.data();
    view.width = m->width;
    view.height = m->height;
    view.layers = m->layers;
    view.layer_size = (int64_t)m->width * m->height;
    view.shift = block_size_bitshift;
    view.size = block_size;
    view.width_px = (int64_t)m->width << view.shift;
    view.height_px = (int64_t)m->height << view.shift;
    view.solid = block_solid_profiles.data();
    view.depth = block_depth_profiles.data();
    view.exposure = block_exposure_profiles.data();
    return true;
}

int64_t WORLDCOLL_view_cell(const collision_view &view, int layer, int64_t x, int64_t y)
{
    // Returns -1 for a bad layer or any pixel off the map; there is no wrapping.
    if (!view.shapes || layer < 0 || layer >= view.layers || x < 0 || y < 0 || x >= view.width_px ||
        y >= view.height_px) {
        return -1;
    }
    // Shift 4, width 10, height 8: pixel (35, 20) on layer 1 lies in cell (2, 1), giving 2 + 10*(1
    // + 8) = 92.
    return (x >> view.shift) + (int64_t)view.width * ((y >> view.shift) + (int64_t)layer * view.height);
}

int WORLDCOLL_view_depth(const collision_view &view, int dir, int ignore, int layer, int64_t x, int64_t y, int mask,
                         int edge_flags)
{
    // dir doubles as the plane index into the depth table.
    if (dir < 0 || dir > 3) return 0;
    int64_t cell = WORLDCOLL_view_cell(view, layer, x, y);
    if (cell < 0) {
        // Solid map edges push a point back onto the map's first or last column or row.
        if (!view.shapes || layer < 0 || layer >= view.layers) return 0;
        // x = -5 pushed right gives 5, landing on x = 0; with width_px 160, x = 163 pushed left
        // gives -4, landing on 159; each edge needs its flag set.
        if (dir == PLANE_PUSH_RIGHT && (edge_flags & EDGE_SOLID_LEFT_RIGHT) && x < 0) return clamp_to_int(-x);
        if (dir == PLANE_PUSH_LEFT && (edge_flags & EDGE_SOLID_LEFT_RIGHT) && x >= view.width_px) {
            return clamp_to_int(view.width_px - 1 - x);
        }
        if (dir == PLANE_PUSH_DOWN && (edge_flags & EDGE_SOLID_TOP_BOTTOM) && y < 0) return clamp_to_int(-y);
        if (dir == PLANE_PUSH_UP && (edge_flags & EDGE_SOLID_TOP_BOTTOM) && y >= view.height_px) {
            return clamp_to_int(view.height_px - 1 - y);
        }
        return 0;
    }
    // A cell whose interaction mask shares a bit with ignore, or whose bitmask shares none with
    // mask, never pushes.
    if (view.masks[cell] & ignore) return 0;
    if (!(view.bitmasks[cell] & mask) || view.shapes[cell] >= BLOCK_SHAPE_COUNT) return 0;
    int s = view.size;
    // s is a power of two, so & (s - 1) gives the pixel within the block.
    return view.depth[depth_index(view.shapes[cell], dir, (int)(y & (s - 1)), (int)(x & (s - 1)), s)];
}

int WORLDCOLL_view_solid(const collision_view &view, int layer, int64_t x, int64_t y, int mask)
{
    int64_t cell = WORLDCOLL_view_cell(view, layer, x, y);
    // Off-map points are free here; edge flags apply only to depth queries.
    if (cell < 0 || !(view.bitmasks[cell] & mask) || view.shapes[cell] >= BLOCK_SHAPE_COUNT) return 0;
    int s = view.size;
    return view.solid[pixel_index(view.shapes[cell], (int)(y & (s - 1)), (int)(x & (s - 1)), s)];
}

int WORLDCOLL_view_exposure(const collision_view &view, int layer, int64_t x, int64_t y)
{
    int64_t cell = WORLDCOLL_view_cell(view, layer, x, y);
    // Masks are not checked; -1 comes back both for off-map points and for free pixels.
    if (cell < 0 || view.shapes[cell] >= BLOCK_SHAPE_COUNT) return -1;
    int s = view.size;
    return view.exposure[pixel_index(view.shapes[cell], (int)(y & (s - 1)), (int)(x & (s - 1)), s)];
}

int WORLDCOLL_collision_test(int layer, int x, int y, int mask)
{
    // Each one-shot query rebuilds the view; for many queries, take one view with
    // WORLDCOLL_get_view and call the view functions.
    collision_view view;
    return WORLDCOLL_get_view(view) ? WORLDCOLL_view_solid(view, layer, x, y, mask) : 0;
}

int WORLDCOLL_collision_depth(int dir, int ignore, int layer, int x, int y, int mask, int edge_flags)
{
    collision_view view;
    return WORLDCOLL_get_view(view) ? WORLDCOLL_view_depth(view, dir, ignore, layer, x, y, mask, edge_flags) : 0;
}

void WORLDCOLL_get_collision_map_size_in_pixels(int *width, int *height)
{
    if (width) *width = collision_data_width_in_pixels;
    if (height) *height = collision_data_height_in_pixels;
}

// ---------------------------------------------------------------- zones of the current map

void WORLDCOLL_get_horizontal_zone_extents(int zone, int *left, int *right)
{
    room_zone *z = nullptr;
    bool found = valid_zone(zone, z);
    if (left) *left = found ? z->pixel_x : 0;
    // The right edge is pixel_x + pixel_width, saturated to an int; a bad zone reports 0 for both
    // ends.
    if (right) *right = found ? clamp_to_int((int64_t)z->pixel_x + z->pixel_width) : 0;
}

void WORLDCOLL_get_vertical_zone_extents(int zone, int *top, int *bottom)
{
    room_zone *z = nullptr;
    bool found = valid_zone(zone, z);
    if (top) *top = found ? z->pixel_y : 0;
    if (bottom) *bottom = found ? clamp_to_int((int64_t)z->pixel_y + z->pixel_height) : 0;
}

void WORLDCOLL_get_top_left_zone_co_ords(int zone, int *x, int *y)
{
    room_zone *z = nullptr;
    bool found = valid_zone(zone, z);
    if (x) *x = found ? z->pixel_x : 0;
    if (y) *y = found ? z->pixel_y : 0;
}

int WORLDCOLL_get_flag(int zone)
{
    room_zone *z = nullptr;
    // A bad zone index reads as flag 0.
    return valid_zone(zone, z) ? z->flag : 0;
}

void WORLDCOLL_set_flag(int zone, int value)
{
    room_zone *z = nullptr;
    // Writes to a bad zone index are dropped.
    if (valid_zone(zone, z)) z->flag = value;
}
