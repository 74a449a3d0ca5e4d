#include "world/roomzones.h"

#include "compiler/global_param_list.h"
#include "geometry/math_stuff.h"
#include "storage/log.h"

namespace {
// More squares than this would cost more memory than the lists save time.
constexpr int64_t MAX_LOCALISED_CELLS = 1 << 22;

bool valid_map(int map) { return map >= 0 && map < (int)cm.size(); }

int clamp_to_int(int64_t value) { return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : (int)value; }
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

void ROOMZONES_confirm_room_zone_links()
{
    for (tilemap_record &map : cm) {
        for (room_zone &zone : map.zones) zone.type = GPL_find_word_value("ZONE_TYPES", zone.type_name);
    }
}

void ROOMZONES_destroy_localised_zone_list(int map)
{
    if (!valid_map(map)) return;
    tilemap_record &m = cm[(size_t)map];
    m.localised_cells.clear();
    m.localised_cells_per_row = m.localised_cell_count = 0;
}

void ROOMZONES_generate_localised_zone_lists()
{
    const int64_t d = localised_zone_divider;
    for (int map = 0; map < (int)cm.size(); map++) {
        ROOMZONES_destroy_localised_zone_list(map);
        tilemap_record &m = cm[(size_t)map];
        int64_t tile = TILESETS_get_tilesize(m.tileset);
        if (tile <= 0) tile = 1;
        int64_t per_row = tile * (m.width > 0 ? m.width : 0) / d + 1;
        int64_t rows = tile * (m.height > 0 ? m.height : 0) / d + 1;
        if (per_row * rows > MAX_LOCALISED_CELLS) {
            MAIN_add_to_log_format("Map '%s' is too large for localised zone lists; its zones are searched in full.",
                                   m.name);
            continue;
        }
        m.localised_cells_per_row = (int32_t)per_row;
        m.localised_cell_count = (int32_t)(per_row * rows);
        m.localised_cells.resize((size_t)m.localised_cell_count);
        for (int64_t cell = 0; cell < m.localised_cell_count; cell++) {
            int64_t left = (cell % per_row) * d, top = (cell / per_row) * d;
            std::vector<int32_t> &list = m.localised_cells[(size_t)cell];
            for (size_t z = 0; z < m.zones.size(); z++) {
                const room_zone &zone = m.zones[z];
                if (MATH_rectangle_to_rectangle_intersect(
                        zone.pixel_x, zone.pixel_y, clamp_to_int((int64_t)zone.pixel_x + zone.pixel_width),
                        clamp_to_int((int64_t)zone.pixel_y + zone.pixel_height), clamp_to_int(left),
                        clamp_to_int(top), clamp_to_int(left + d), clamp_to_int(top + d))) {
                    list.push_back((int32_t)z);
                }
            }
        }
    }
}

const int32_t *ROOMZONES_get_localised_list_size_and_pointer(int map, int x, int y, int *count)
{
    if (count) *count = 0;
    if (!valid_map(map)) return nullptr;
    const tilemap_record &m = cm[(size_t)map];
    if (m.localised_cell_count <= 0 || m.localised_cells.size() != (size_t)m.localised_cell_count) return nullptr;
    int64_t column = x / localised_zone_divider, row = y / localised_zone_divider;
    if (column < 0) column = 0;
    if (row < 0) row = 0;
    int64_t cell = column + row * m.localised_cells_per_row;
    if (cell > m.localised_cell_count - 1) cell = m.localised_cell_count - 1;
    const std::vector<int32_t> &list = m.localised_cells[(size_t)cell];
    if (count) *count = (int)list.size();
    return list.empty() ? nullptr : list.data();
}
