#pragma once
// Room zones: named, typed rectangles of cells on a tilemap.
#include <cstddef>
#include <cstdint>
#include <vector>

struct room_zone {
    char name[64];
    int32_t reserved;
    int32_t x, y, width, height; // in cells
    int32_t uid;
    char type_name[64];
    int32_t type;
    int32_t flag;
    int32_t pixel_x, pixel_y, pixel_width, pixel_height;
    std::vector<int32_t> spawn_point_list; // spawn points inside, in spawn point order
};

// The zones of a map, or nullptr (and count 0) for a map that does not exist.
room_zone *ROOMZONES_get_list(int map, int *count);
void ROOMZONES_set_list(int map, const std::vector<room_zone> &zones);
void ROOMZONES_clear_all();
