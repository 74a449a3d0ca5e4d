#pragma once
// Spawn points: named, typed positions on a tilemap that start a script, in
// families whose entities are linked the same way. The records live in their
// tilemap (world/tilemaps.h); this module creates, copies and removes them,
// names them and links them after loading and editing.
#include <cstddef>

#include "world/tilemaps.h"

using spawn_point_parameter = parameter_record;

// Parameter names the editor shows a point's picture from.
constexpr const char *SPAWN_POINT_SPRITE_PARAMETER = "SPRITE";
constexpr const char *SPAWN_POINT_BASE_FRAME_PARAMETER = "BASE_FRAME";

// The spawn points of a map, or nullptr (and count 0) for a map that does not exist.
spawn_point *SPAWNPOINTS_get_list(int map, int *count);

// Appends a point at (x, y), each clamped to 0 .. clamp_cells x the map's
// width (height); its name is the first free one made from base_name; type
// and script "UNSET"; no relatives. Returns its index, or -1 for a missing
// map or one that holds no more points.
int SPAWNPOINTS_create_spawn_point(int map, int x, int y, const char *base_name, int clamp_cells);
// A new point with the position, type, script and parameters of point
// `index` and a free name from its name.
int SPAWNPOINTS_copy_spawn_point(int map, int index, int clamp_cells);
// The same, moved 4 pixels up (0), right (1), down (2) or left (3); any other
// direction copies in place.
int SPAWNPOINTS_copy_spawn_point_in_direction(int map, int index, int direction, int clamp_cells);
void SPAWNPOINTS_swap_spawn_points(int map, int a, int b);
// Removes one point; the others keep their order, and relatives and zone
// lists that named it are relinked.
void SPAWNPOINTS_delete_particular_spawn_point(int map, int index);
// Frees a point's parameters.
void SPAWNPOINTS_destroy_spawn_point(int map, int index);
// Appends a (variable = list:word) parameter; its index, or -1.
int SPAWNPOINTS_add_spawn_point_param(int map, int index, const char *variable, const char *list, const char *word);
void SPAWNPOINTS_destroy_spawn_point_params(int map, int index);
// The map's next spawn point uid; the counter advances.
int SPAWNPOINTS_get_free_spawn_point_uid(int map);
// The base without its trailing digits followed by the first free number
// "%3d" with zeros for blanks (GUARD12 gives GUARD000, then GUARD001, ...),
// the base cut so that the name fits in `size` (at most 63 characters).
void SPAWNPOINTS_get_free_spawn_point_name(int map, char *out, size_t size, const char *base);
// True when a point other than `exclude` has that name.
bool SPAWNPOINTS_check_for_duplicate_name(int map, int exclude, const char *name);
// Parameters of this list name another point of the same map by its name.
constexpr const char *SPAWN_POINT_NAME_LIST = "SPAWN_POINTS";
// Points named old_name take new_name, and so do the parameters of the
// map's points that name it (list SPAWN_POINT_NAME_LIST).
void SPAWNPOINTS_register_spawn_point_name_change(int map, const char *old_name, const char *new_name);
// True when the point names a sprite of "SPRITES" and a base frame other
// than -1, so the editor draws it with that picture.
bool SPAWNPOINTS_check_for_visual_params(int map, int index, int *sprite, int *frame);

// The flag of a point of the current collision map (setting it by uid is in
// world/level_flag_blocks.h).
void SPAWNPOINTS_set_spawn_point_flag(int index, int value);
// The number of points of that type in a zone's list (0 when the map, the
// zone or its list is missing).
int SPAWNPOINTS_count_spawn_points_of_type_in_zone(int map, int zone, int type);

// Rebuilds the parent, child and sibling indexes of a map's points from
// their uids; a uid that names no other point is dropped.
void SPAWNPOINTS_relink_all_spawn_point_relatives(int map);
// Drops links that would make a family walk twice: a second point naming
// the same next sibling, and parents or siblings that name each other.
void SPAWNPOINTS_check_for_duplicate_relative_links(int map, int index);
// Resolves a point's script, type and parameters from the word lists
// (-1 for anything not found).
void SPAWNPOINTS_confirm_spawn_point_links(int map, int index);
// All three for every map.
void SPAWNPOINTS_confirm_all_links();

