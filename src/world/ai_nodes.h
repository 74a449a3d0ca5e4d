#pragma once
// AI waypoints: typed points of a tilemap joined by two-way connections. The
// records live in their tilemap (world/tilemaps.h); this module links them.
#include "world/tilemaps.h"

// Each connection of waypoint a points at the (last) other waypoint with its
// uid; a connection to a uid that no waypoint has is removed, one whose uid
// is -1 stays.
void AINODES_relink_waypoint_connections(int map, int a);
void AINODES_relink_all_waypoint_connections(int map);
// Resolves every waypoint's type ("AI_NODE_TYPES") and location
// ("LOCATION_TYPES"); -1 when not found.
void AINODES_confirm_waypoint_links();
