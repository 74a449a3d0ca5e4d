#pragma once
// Spawn points: named, typed positions on a tilemap that start a script, in
// families whose entities are linked the same way.
#include <cstddef>
#include <cstdint>
#include <vector>

struct spawn_point_parameter {
    char variable_name[64];
    int32_t variable;
    char list[64];
    char word[64];
    int32_t value;
};

struct spawn_point {
    char name[64];
    int32_t x, y;
    int32_t uid;
    int32_t reserved;
    int32_t flag;
    char type_name[64];
    int32_t type;
    int32_t select_state;
    int32_t grab_x, grab_y;
    int32_t script;
    char script_name[64];
    int32_t next_sibling_uid, parent_uid;
    int32_t parent, first_child, previous_sibling, next_sibling;
    int32_t parameter_count;
    int32_t spawn_pass;
    int32_t spawned_entity;
    std::vector<spawn_point_parameter> parameters;
};

// The spawn points of a map, or nullptr (and count 0) for a map that does not exist.
spawn_point *SPAWNPOINTS_get_list(int map, int *count);
// Replaces the spawn points of a map (maps are created as needed).
void SPAWNPOINTS_set_list(int map, const std::vector<spawn_point> &points);
void SPAWNPOINTS_clear_all();
