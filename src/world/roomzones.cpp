/*
 * Keeps each tilemap's room zones and the lookup data built from them: a zone's cell rectangle in
 * pixels, the spawn points inside it, and a grid of squares, each localised_zone_divider pixels
 * wide, whose lists name the zones overlapping them. Point queries take the square under the point
 * and test only its zones, or every zone when a map has no grid. The pixel rectangle must be set
 * before the spawn point list and the grid are built, since both read it;
 * ROOMZONES_update_map_shortcuts redoes all three in that order.
 */
#include "world/roomzones.h"

#include <utility>

#include "compiler/global_param_list.h"
#include "geometry/math_stuff.h"
#include "storage/log.h"
#include "storage/message_sink.h"
#include "world/world_text.h"

namespace {
// More squares than this would cost more memory than the lists save time.
constexpr int64_t MAX_LOCALISED_CELLS = 1 << 22;

bool valid_map(int map) { return map >= 0 && map < (int)cm.size(); }

int clamp_to_int(int64_t value) { return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : (int)value; }

int64_t map_tile_size(const tilemap_record &m)
{
    int64_t size = TILESETS_get_tilesize(m.tileset);
    // A negative tile size from the tileset lookup gives empty pixel rectangles.
    return size < 0 ? 0 : size;
}

void set_pixel_rectangle(room_zone &zone, int64_t tile)
{
    // Cells times pixels is done in 64 bits and held to int's range, so a huge zone does not wrap
    // to negative.
    zone.pixel_x = clamp_to_int(zone.x * tile);
    zone.pixel_y = clamp_to_int(zone.y * tile);
    zone.pixel_width = clamp_to_int(zone.width * tile);
    zone.pixel_height = clamp_to_int(zone.height * tile);
}

void list_spawn_points_inside(const tilemap_record &m, room_zone &zone)
{
    // Indexes into m.spawn_points, in their order, rebuilt from scratch on each call.
    zone.spawn_point_list.clear();
    for (size_t p = 0; p < m.spawn_points.size(); p++) {
        const spawn_point &point = m.spawn_points[p];
        if (MATH_rectangle_to_point_intersect_by_size(zone.pixel_x, zone.pixel_y, zone.pixel_width, zone.pixel_height,
                                                       point.x, point.y)) {
            zone.spawn_point_list.push_back((int32_t)p);
        }
    }
}

void generate_localised_list(int map)
{
    ROOMZONES_destroy_localised_zone_list(map);
    const int64_t d = localised_zone_divider;
    tilemap_record &m = cm[(size_t)map];
    int64_t tile = TILESETS_get_tilesize(m.tileset);
    if (tile <= 0) tile = 1;
    // The +1 covers the part square at the right or bottom edge: tile 16, width 100 and a divider
    // of 256 give 1600 / 256 + 1 = 7 squares per row.
    int64_t per_row = tile * (m.width > 0 ? m.width : 0) / d + 1;
    int64_t rows = tile * (m.height > 0 ? m.height : 0) / d + 1;
    // Over the cap the map keeps no grid, and its count stays 0 from the destroy call above, so
    // queries fall back to the full search.
    if (per_row * rows > MAX_LOCALISED_CELLS) {
        MAIN_add_to_log_format("Map '%s' is too large for localised zone lists; its zones are searched in full.",
                               m.name);
        return;
    }
    m.localised_cells_per_row = (int32_t)per_row;
    m.localised_cell_count = (int32_t)(per_row * rows);
    m.localised_cells.resize((size_t)m.localised_cell_count);
    for (int64_t cell = 0; cell < m.localised_cell_count; cell++) {
        // Squares are numbered row by row: square 9 with 7 per row has left 2 * d and top d.
        int64_t left = (cell % per_row) * d, top = (cell / per_row) * d;
        std::vector<int32_t> &list = m.localised_cells[(size_t)cell];
        // Zones are tested in index order, so each list is sorted by zone index.
        for (size_t z = 0; z < m.zones.size(); z++) {
            const room_zone &zone = m.zones[z];
            if (MATH_rectangle_to_rectangle_intersect(
                    zone.pixel_x, zone.pixel_y, clamp_to_int((int64_t)zone.pixel_x + zone.pixel_width),
                    clamp_to_int((int64_t)zone.pixel_y + zone.pixel_height), clamp_to_int(left), clamp_to_int(top),
                    clamp_to_int(left + d), clamp_to_int(top + d))) {
                list.push_back((int32_t)z);
            }
        }
    }
}

// A zone of no type ("UNSET") answers no query, not even one for type -1.
bool zone_holds(const room_zone &zone, int type, int x, int y)
{
    return zone.type != -1 && zone.type == type &&
           MATH_rectangle_to_point_intersect_by_size(zone.pixel_x, zone.pixel_y, zone.pixel_width, zone.pixel_height, x,
                                                     y);
}
} // namespace

room_zone *ROOMZONES_get_list(int map, int *count)
{
    if (!valid_map(map)) {
        if (count) *count = 0;
        return nullptr;
    }
    std::vector<room_zone> &zones = cm[(size_t)map].zones;
    if (count) *count = (int)zones.size();
    return zones.empty() ? nullptr : zones.data();
}

// ---------------------------------------------------------------- editing

int ROOMZONES_get_free_roomzone_uid(int map)
{
    if (!valid_map(map)) return -1;
    // Each call hands out the next uid of that map; deleting zones never lowers the counter, so
    // uids are not reused here.
    return cm[(size_t)map].next_zone_uid++;
}

int ROOMZONES_create_zone(int map, int x, int y, int width, int height, int type)
{
    if (!valid_map(map)) return -1;
    tilemap_record &m = cm[(size_t)map];
    // The cap is checked before any state changes, so a refused zone consumes no uid.
    if (m.zones.size() >= (size_t)TILEMAPS_MAX_OBJECTS) {
        OUTPUT_message_format("Tilemap '%s' already holds %d zones; no more can be made.", m.name,
                              TILEMAPS_MAX_OBJECTS);
        return -1;
    }
    room_zone zone;
    zone.x = x;
    zone.y = y;
    zone.width = width;
    zone.height = height;
    zone.uid = ROOMZONES_get_free_roomzone_uid(map);
    // An unknown or negative type leaves the zone as "UNSET" with type -1, which no query will
    // match.
    const char *word = type >= 0 ? GPL_get_entry_name("ZONE_TYPES", type) : "";
    if (*word) {
        WORLD_copy_name(zone.type_name, word);
        zone.type = type;
    }
    set_pixel_rectangle(zone, map_tile_size(m));
    list_spawn_points_inside(m, zone);
    m.zones.push_back(std::move(zone));
    int index = (int)m.zones.size() - 1;
    // The new zone joins the end of the lists of the squares it touches.
    if (m.localised_cell_count > 0) generate_localised_list(map);
    return index;
}

int ROOMZONES_create_multiple_zones(int map, bool replace, bool partials, int start_x, int start_y, int zone_width,
                                   int zone_height, int gap_width, int gap_height, int type)
{
    if (!valid_map(map)) return -1;
    tilemap_record &m = cm[(size_t)map];
    // Steps are summed in 64 bits so large widths plus gaps cannot overflow; a negative gap
    // smaller than the zone still gives a forward step.
    int64_t step_x = (int64_t)zone_width + gap_width, step_y = (int64_t)zone_height + gap_height;
    if (zone_width < 1 || zone_height < 1 || step_x <= 0 || step_y <= 0) {
        OUTPUT_message_format("Autozone needs zones of at least one cell and a step of at least one cell "
                              "(zone %d x %d, gap %d x %d).",
                              zone_width, zone_height, gap_width, gap_height);
        return -1;
    }
    int64_t span_x = (int64_t)m.width - start_x, span_y = (int64_t)m.height - start_y;
    int64_t rest_x = span_x % step_x, rest_y = span_y % step_y;
    // Example: width 10, start 0, zone 3, gap 1: step 4, span 10, rest 2, so 2 columns at x 0 and
    // 4, and with partials a column 2 cells wide at x 8.
    int64_t columns = span_x - rest_x > 0 ? (span_x - rest_x + step_x - 1) / step_x : 0;
    int64_t rows = span_y - rest_y > 0 ? (span_y - rest_y + step_y - 1) / step_y : 0;
    int64_t total = columns * rows;
    if (partials) {
        if (rest_x > 0) total += rows;
        if (rest_y > 0) total += columns;
        if (rest_x > 0 && rest_y > 0) total++;
    }
    // The total is checked against the cap before anything is deleted, so a refused request leaves
    // the map untouched.
    int64_t kept = replace ? 0 : (int64_t)m.zones.size();
    if (kept + total > TILEMAPS_MAX_OBJECTS) {
        OUTPUT_message_format("Autozone would give tilemap '%s' %lld zones; a map holds at most %d.", m.name,
                              (long long)(kept + total), TILEMAPS_MAX_OBJECTS);
        return -1;
    }
    if (replace) ROOMZONES_destroy_zones(map);
    // Localised lists are rebuilt once at the end, not after every zone.
    bool localised = m.localised_cell_count > 0;
    ROOMZONES_destroy_localised_zone_list(map);
    int made = 0;
    auto make = [&](int64_t x, int64_t y, int64_t width, int64_t height) {
        // A zone refused by ROOMZONES_create_zone is not counted in the result.
        if (ROOMZONES_create_zone(map, (int)x, (int)y, (int)width, (int)height, type) >= 0) made++;
    };
    int64_t end_x = m.width - rest_x, end_y = m.height - rest_y;
    for (int64_t x = start_x; x < end_x; x += step_x) {
        for (int64_t y = start_y; y < end_y; y += step_y) make(x, y, zone_width, zone_height);
    }
    if (partials) {
        if (rest_x > 0) {
            for (int64_t y = start_y; y < end_y; y += step_y) make(end_x, y, rest_x, zone_height);
        }
        if (rest_y > 0) {
            for (int64_t x = start_x; x < end_x; x += step_x) make(x, end_y, zone_width, rest_y);
        }
        if (rest_x > 0 && rest_y > 0) make(end_x, end_y, rest_x, rest_y);
    }
    if (localised) generate_localised_list(map);
    return made;
}

void ROOMZONES_swap_zones(int map, int a, int b)
{
    if (!valid_map(map)) return;
    std::vector<room_zone> &zones = cm[(size_t)map].zones;
    if (a < 0 || b < 0 || a >= (int)zones.size() || b >= (int)zones.size()) return;
    std::swap(zones[(size_t)a], zones[(size_t)b]);
}

void ROOMZONES_delete_particular_zone(int map, int index)
{
    if (!valid_map(map)) return;
    tilemap_record &m = cm[(size_t)map];
    if (index < 0 || index >= (int)m.zones.size()) return;
    // Bubbling the zone to the end and popping it keeps the other zones in their order.
    for (int z = index; z + 1 < (int)m.zones.size(); z++) ROOMZONES_swap_zones(map, z, z + 1);
    m.zones.pop_back();
    // The squares' lists hold zone indexes: those past the removed one moved down.
    for (std::vector<int32_t> &list : m.localised_cells) {
        size_t kept = 0;
        for (int32_t z : list) {
            if (z == index) continue;
            // Example: removing zone 2 turns a list 1 2 4 into 1 3.
            list[kept++] = z > index ? z - 1 : z;
        }
        list.resize(kept);
    }
}

void ROOMZONES_destroy_zones(int map)
{
    if (!valid_map(map)) return;
    tilemap_record &m = cm[(size_t)map];
    m.zones.clear();
    // The squares are emptied but kept, so the map still counts as having a grid and queries find
    // no zone.
    for (std::vector<int32_t> &list : m.localised_cells) list.clear();
}

// ---------------------------------------------------------------- links and shortcut lists

void ROOMZONES_confirm_room_zone_links()
{
    for (tilemap_record &map : cm) {
        // Types are resolved from the stored names, so type numbers follow the current ZONE_TYPES
        // list.
        for (room_zone &zone : map.zones) zone.type = GPL_find_word_value("ZONE_TYPES", zone.type_name);
    }
}

void ROOMZONES_destroy_localised_zone_list(int map)
{
    if (!valid_map(map)) return;
    tilemap_record &m = cm[(size_t)map];
    m.localised_cells.clear();
    // A count of 0 is what switches lookups to the full search.
    m.localised_cells_per_row = m.localised_cell_count = 0;
}

void ROOMZONES_generate_localised_zone_lists()
{
    for (int map = 0; map < (int)cm.size(); map++) generate_localised_list(map);
}

void ROOMZONES_update_map_shortcuts(int map)
{
    if (!valid_map(map)) return;
    tilemap_record &m = cm[(size_t)map];
    int64_t tile = map_tile_size(m);
    for (room_zone &zone : m.zones) {
        set_pixel_rectangle(zone, tile);
        list_spawn_points_inside(m, zone);
    }
    // The grid is built last because it reads the pixel rectangles just set.
    generate_localised_list(map);
}

const int32_t *ROOMZONES_get_localised_list_size_and_pointer(int map, int x, int y, int *count)
{
    if (count) *count = 0;
    if (!valid_map(map)) return nullptr;
    const tilemap_record &m = cm[(size_t)map];
    // A grid whose size disagrees with its count is treated as none.
    if (m.localised_cell_count <= 0 || m.localised_cells.size() != (size_t)m.localised_cell_count) return nullptr;
    int64_t column = x / localised_zone_divider, row = y / localised_zone_divider;
    if (column < 0) column = 0;
    if (row < 0) row = 0;
    int64_t cell = column + row * m.localised_cells_per_row;
    // Negative coordinates use row or column 0, and a square past the end uses the last one; with
    // a divider of 256 and 7 per row, (600, 300) is column 2, row 1, square 9.
    if (cell > m.localised_cell_count - 1) cell = m.localised_cell_count - 1;
    const std::vector<int32_t> &list = m.localised_cells[(size_t)cell];
    if (count) *count = (int)list.size();
    return list.empty() ? nullptr : list.data();
}

int ROOMZONES_get_zone_of_type_at_point(int map, int x, int y, int type)
{
    if (!valid_map(map)) return -1;
    const std::vector<room_zone> &zones = cm[(size_t)map].zones;
    if (cm[(size_t)map].localised_cell_count <= 0) {
        // A map without localised lists (too large for them) is searched in full.
        for (size_t z = 0; z < zones.size(); z++) {
            // The first zone in index order that holds the point wins.
            if (zone_holds(zones[z], type, x, y)) return (int)z;
        }
        return -1;
    }
    int count = 0;
    const int32_t *list = ROOMZONES_get_localised_list_size_and_pointer(map, x, y, &count);
    for (int i = 0; i < count; i++) {
        int32_t z = list[i];
        // The bounds check keeps an index in a list from reaching past the zone vector.
        if (z >= 0 && (size_t)z < zones.size() && zone_holds(zones[(size_t)z], type, x, y)) return z;
    }
    return -1;
}
