#pragma once
// Room zones: named, typed rectangles of cells on a tilemap. The records
// live in their tilemap (world/tilemaps.h); this module creates and removes
// them, resolves their types and keeps the shortcut lists that find the
// zones near a point and the spawn points inside a zone.
#include <cstdint>
#include <vector>

#include "world/tilemaps.h"

// Square size of the localised zone lists, in pixels.
constexpr int localised_zone_divider = 512;

// The zones of a map, or nullptr (and count 0) for a map that does not exist.
room_zone *ROOMZONES_get_list(int map, int *count);

// Appends a zone over that cell rectangle: type -1 gives "UNSET", any other
// type takes its word of "ZONE_TYPES" (a type with no word is "UNSET" and -1).
// Returns its index, or -1 for a missing map or one that holds no more zones.
int ROOMZONES_create_zone(int map, int x, int y, int width, int height, int type);
// The editor's autozone: zones of zone_width x zone_height cells every
// zone_width + gap_width cells across and zone_height + gap_height down from
// (start_x, start_y), column by column; with `partials` the strips left at the
// right and bottom edges get narrower zones too. `replace` removes the map's
// zones first. Returns the number of zones made, or -1 when refused (a zone
// smaller than a cell, a step of no cells, or more zones than a map holds).
int ROOMZONES_create_multiple_zones(int map, bool replace, bool partials, int start_x, int start_y, int zone_width,
                                   int zone_height, int gap_width, int gap_height, int type);
void ROOMZONES_swap_zones(int map, int a, int b);
// Removes one zone; the others keep their order.
void ROOMZONES_delete_particular_zone(int map, int index);
void ROOMZONES_destroy_zones(int map);
// The map's next zone uid; the counter advances.
int ROOMZONES_get_free_roomzone_uid(int map);

// Resolves every zone's type from its type name in "ZONE_TYPES" (-1 when not found).
void ROOMZONES_confirm_room_zone_links();
// For every map: the zones touching each square of localised_zone_divider pixels.
void ROOMZONES_generate_localised_zone_lists();
void ROOMZONES_destroy_localised_zone_list(int map);
// The zone list of the square holding (x, y), or nullptr (and count 0).
const int32_t *ROOMZONES_get_localised_list_size_and_pointer(int map, int x, int y, int *count);
// The first zone of that type holding the pixel (x, y), searched through the
// localised list of its square; -1 when none or the map does not exist.
int ROOMZONES_get_zone_of_type_at_point(int map, int x, int y, int type);
// Rebuilds one map's zone pixel rectangles, their spawn point lists and its
// localised lists after its zones or spawn points were edited.
void ROOMZONES_update_map_shortcuts(int map);
