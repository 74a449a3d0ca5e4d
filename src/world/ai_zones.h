#pragma once
// AI zones: the open space of one tilemap layer as groups of rectangles, one
// group per connected region. Gates (lines on cell boundaries) split regions;
// remote connections join two cells that are not neighbours. Gates and remote
// connections are stored with their map; the zones are computed on demand
// for the editor and never stored.
#include <cstdint>

#include "world/tilemaps.h"

// Appends a gate between two cell-boundary points (leak flags clear, groups
// -1); its index, or -1 for a missing map or one that holds no more.
int AIZONES_create_gate(int map, int x1, int y1, int x2, int y2);
// Appends a remote connection with both ends at cell (x, y); its index or -1.
int AIZONES_create_remote_connection(int map, int x, int y);
// Remove one gate or connection; the others keep their order.
void AIZONES_delete_particular_gate(int map, int index);
void AIZONES_delete_particular_remote_connection(int map, int index);
void AIZONES_swap_gates(int map, int a, int b);
void AIZONES_swap_remote_connections(int map, int a, int b);

// Rebuilds the map's AI zones over one layer: solid tiles are walls, every
// other cell is open; regions are found column by column and each is
// covered with rectangles sharing one group number. With a wrap the
// opposite edges of the map are neighbours.
void AIZONES_create_all_ai_zones(int map, int layer, bool wrap_horizontal, bool wrap_vertical);
// Fills the region holding cell (x, y) (left out of any zone so far) and
// covers it with zones of the spare group; the number of zones made.
int AIZONES_propogate_ai_zones(int map, int layer, int x, int y, bool wrap_horizontal, bool wrap_vertical);
int AIZONES_create_ai_zone(int map, int x, int y, int width, int height, int group);
void AIZONES_destroy_all_ai_zones(int map);
// The smallest group number no zone of the map uses; -1 when the map has no tileset.
int AIZONES_get_spare_ai_zone_id(int map);

// True when a gate lies between cell (x1, y1) and its right or lower
// neighbour (x2, y2).
bool AIZONES_check_across_gates(int map, int x1, int y1, int x2, int y2);
// Sets each gate's zones and groups on both sides and its leaked,
// double_neighbour and uneven flags.
void AIZONES_check_for_leaked_gates_and_double_neighbours(int map);
// Bytes the route tables of the map's zones would take: for each run of
// consecutive zones of one group, of length b, b x b + n - b entries of 4
// bytes (n zones in all).
int64_t AIZONES_calculate_probable_memory_usage(int map);

// The gate whose middle (cells x scale) is nearest the point (x, y); -1 when none.
int AIZONES_find_nearest_gate(int map, int scale, int x, int y);
// The remote connection with an end (cells x scale) nearest the point; -1 when none.
int AIZONES_find_nearest_remote(int map, int scale, int x, int y);
// The colour a group is drawn in: hue (group x 30) mod 360, full saturation and value.
void AIZONES_get_group_colour(int group, int *r, int *g, int *b);
