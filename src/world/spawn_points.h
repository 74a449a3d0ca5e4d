#pragma once
// Spawn points: named, typed positions on a tilemap that start a script, in
// families whose entities are linked the same way. The records live in their
// tilemap (world/tilemaps.h); this module links them after loading.
#include "world/tilemaps.h"

using spawn_point_parameter = parameter_record;

// The spawn points of a map, or nullptr (and count 0) for a map that does not exist.
spawn_point *SPAWNPOINTS_get_list(int map, int *count);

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

// Sets the flag word of a spawn point of the current collision map (nothing
// for a point that map does not have).
void SPAWNPOINTS_set_spawn_point_flag(int index, int value);
