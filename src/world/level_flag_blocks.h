#pragma once
// The spawn-point and room-zone flag blocks of a save file, and setting those
// flags by unique id (a map's uid, then the point's or zone's uid).

// Append the block of every nonzero flag to the named file (messages when it
// cannot be appended to).
void SPAWNPOINTS_output_altered_flags_to_file(const char *name);
void TILEMAPS_output_altered_zone_flags_to_file(const char *name);
// Read the block back from the named file and set each flag named in it.
void SPAWNPOINTS_input_flags_from_file(const char *name);
void TILEMAPS_input_zone_flags_from_file(const char *name);

void SPAWNPOINTS_set_spawn_point_flag_by_uid(int map_uid, int uid, int value);
void ROOMZONES_set_zone_flag_by_uid(int map_uid, int uid, int value);
