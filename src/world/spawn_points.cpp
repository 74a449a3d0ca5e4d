#include "world/spawn_points.h"

// Until tilemaps own their level objects, spawn points live in this table.
namespace {
std::vector<std::vector<spawn_point>> spawn_points_by_map;
}

spawn_point *SPAWNPOINTS_get_list(int map, int *count)
{
    if (map < 0 || map >= (int)spawn_points_by_map.size()) {
        if (count) *count = 0;
        return nullptr;
    }
    std::vector<spawn_point> &points = spawn_points_by_map[(size_t)map];
    if (count) *count = (int)points.size();
    return points.empty() ? nullptr : points.data();
}

void SPAWNPOINTS_set_list(int map, const std::vector<spawn_point> &points)
{
    if (map < 0) return;
    if (map >= (int)spawn_points_by_map.size()) spawn_points_by_map.resize((size_t)map + 1);
    spawn_points_by_map[(size_t)map] = points;
}

void SPAWNPOINTS_clear_all() { spawn_points_by_map.clear(); }
