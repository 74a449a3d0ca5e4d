#pragma once
// AI waypoints: typed points of a tilemap joined by two-way connections. The
// records live in their tilemap (world/tilemaps.h); this module creates,
// connects, links and groups them into families.
#include "world/tilemaps.h"

// Appends a waypoint at (x, y) with a new uid, "UNSET" names and no
// connections; its index, or -1 for a missing map or one that holds no more.
int AINODES_create_waypoint(int map, int x, int y);
// A new waypoint with the position, type and location of waypoint `index`,
// moved 4 pixels up (0), right (1), down (2) or left (3), in place for any
// other direction; it has no connections.
int AINODES_copy_waypoint(int map, int index, int direction);
// Swaps two whole records; connection indexes hold until the next relink.
void AINODES_swap_waypoints(int map, int a, int b);
// Frees a waypoint's connections.
void AINODES_destroy_waypoint(int map, int index);
// Removes one waypoint (the others keep their order); connections to it go
// at the next relink.
void AINODES_delete_particular_waypoint(int map, int index);

// Connects a and b both ways unless they are already connected.
void AINODES_add_waypoint_connection(int map, int a, int b);
// Removes every connection of a to b's uid.
void AINODES_remove_waypoint_connection(int map, int a, int b);
// Removes connection i of waypoint a.
void AINODES_remove_dead_waypoint_connection(int map, int a, int i);
// Keeps the first of connections with equal uids.
void AINODES_remove_duplicate_waypoint_connections(int map, int a);

// Each connection of waypoint a points at the (last) other waypoint with its
// uid; a connection to a uid that no waypoint has is removed, one whose uid
// is -1 stays.
void AINODES_relink_waypoint_connections(int map, int a);
void AINODES_relink_all_waypoint_connections(int map);
// Resolves every waypoint's type ("AI_NODE_TYPES") and location
// ("LOCATION_TYPES"); -1 when not found.
void AINODES_confirm_waypoint_links();

// For every map: relinks, numbers the connected parts of the waypoint graph
// as families 0, 1, ... in order of their first waypoint, moves each
// family's waypoints together (families in order, waypoints keeping their
// order within a family) and relinks again.
void AINODES_create_all_waypoint_lookup_tables();
// Gives family `family` to waypoint w and every waypoint reachable from it
// that has no family yet.
void AINODES_spread_family(int map, int w, int family);

// The connection line nearest (x, y): its waypoint and connection number and
// the distance; false (and -1s) when the map has no connection.
bool AINODES_find_nearest_waypoint_connection(int map, int x, int y, int *waypoint_index, int *connection,
                                              float *distance);
