#pragma once
// Room zones: named, typed rectangles of cells on a tilemap. The records
// live in their tilemap (world/tilemaps.h); this module resolves their types
// and keeps the localised lists that find the zones near a point.
#include <cstdint>
#include <vector>

#include "world/tilemaps.h"

// Square size of the localised zone lists, in pixels.
constexpr int localised_zone_divider = 512;

// The zones of a map, or nullptr (and count 0) for a map that does not exist.
room_zone *ROOMZONES_get_list(int map, int *count);
// Resolves every zone's type from its type name in "ZONE_TYPES" (-1 when not found).
void ROOMZONES_confirm_room_zone_links();
// For every map: the zones touching each square of localised_zone_divider pixels.
void ROOMZONES_generate_localised_zone_lists();
void ROOMZONES_destroy_localised_zone_list(int map);
// The zone list of the square holding (x, y), or nullptr (and count 0).
const int32_t *ROOMZONES_get_localised_list_size_and_pointer(int map, int x, int y, int *count);
