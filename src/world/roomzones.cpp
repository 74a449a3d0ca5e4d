#include "world/roomzones.h"

// Until tilemaps own their level objects, zones live in this table.
namespace {
std::vector<std::vector<room_zone>> zones_by_map;
}

room_zone *ROOMZONES_get_list(int map, int *count)
{
    if (map < 0 || map >= (int)zones_by_map.size()) {
        if (count) *count = 0;
        return nullptr;
    }
    std::vector<room_zone> &zones = zones_by_map[(size_t)map];
    if (count) *count = (int)zones.size();
    return zones.empty() ? nullptr : zones.data();
}

void ROOMZONES_set_list(int map, const std::vector<room_zone> &zones)
{
    if (map < 0) return;
    if (map >= (int)zones_by_map.size()) zones_by_map.resize((size_t)map + 1);
    zones_by_map[(size_t)map] = zones;
}

void ROOMZONES_clear_all() { zones_by_map.clear(); }
