#pragma once
// The records a tilemap carries for the objects placed on it: room zones,
// spawn points, AI gates and remote connections, AI zones and waypoints, and
// the (variable = list:word) parameters that spawn points and tiles hand to
// the entities they start. Their ".dat" layouts are written field by field
// by the tilemap and tileset modules; the sizes below are those layouts.
#include <cstdint>
#include <vector>

constexpr int WORLD_NAME_SIZE = 64; // names hold at most 63 characters

// 200 bytes on disk: variable name, variable index, list, word, word value.
struct parameter_record {
    char variable_name[WORLD_NAME_SIZE] = {};
    int32_t variable = -1;
    char list[WORLD_NAME_SIZE] = {};
    char word[WORLD_NAME_SIZE] = {};
    int32_t value = -1;
};
constexpr int PARAMETER_RECORD_BYTES = 200;

// 208 bytes on disk. The pixel rectangle and the spawn point list are
// rebuilt after every load.
struct room_zone {
    char name[WORLD_NAME_SIZE] = "UNSET";
    int32_t reserved = -1;
    int32_t x = 0, y = 0, width = 0, height = 0; // in cells
    int32_t uid = 0;
    char type_name[WORLD_NAME_SIZE] = "UNSET";
    int32_t type = -1;
    int32_t flag = 0;
    int32_t pixel_x = 0, pixel_y = 0, pixel_width = 0, pixel_height = 0;
    std::vector<int32_t> spawn_point_list; // spawn points inside, in spawn point order
};
constexpr int ROOM_ZONE_BYTES = 208;

// 288 bytes on disk. Only the uids are stored links; the four index fields
// are rebuilt after every load and edit.
struct spawn_point {
    char name[WORLD_NAME_SIZE] = {};
    int32_t x = 0, y = 0;
    int32_t uid = 0;
    int32_t reserved = 0;
    int32_t flag = 0;
    char type_name[WORLD_NAME_SIZE] = "UNSET";
    int32_t type = -1;
    int32_t select_state = 0;
    int32_t grab_x = 0, grab_y = 0;
    int32_t script = -1;
    char script_name[WORLD_NAME_SIZE] = "UNSET";
    int32_t next_sibling_uid = -1, parent_uid = -1;
    int32_t parent = -1, first_child = -1, previous_sibling = -1, next_sibling = -1;
    int32_t spawn_pass = -1;     // the tick in which this point was last spawned
    int32_t spawned_entity = -1; // the entity that pass created
    std::vector<parameter_record> parameters;
};
constexpr int SPAWN_POINT_BYTES = 288;

// 44 bytes on disk: a line on cell boundaries that splits an AI region.
struct ai_gate {
    int32_t start_x = 0, start_y = 0, end_x = 0, end_y = 0;
    uint8_t leaked = 0, double_neighbour = 0, uneven = 0;
    int32_t zone_a_start = -1, zone_a_end = -1, zone_b_start = -1, zone_b_end = -1;
    int32_t group_a = -1, group_b = -1;
};
constexpr int AI_GATE_BYTES = 44;

// 28 bytes on disk: two cells joined although they are not neighbours.
struct ai_remote_connection {
    int32_t start_x = 0, start_y = 0, end_x = 0, end_y = 0;
    int32_t reserved = -1;
    int32_t reserved_2 = 0;
    int32_t direction = -1;
};
constexpr int AI_REMOTE_BYTES = 28;

// Computed by the editor, never stored.
struct ai_zone {
    int32_t x = 0, y = 0, width = 0, height = 0, group = -1;
};

// 200 bytes on disk, followed in "tilemaps.dat" by its three connection
// arrays (index, uid, value) when it has connections.
struct waypoint {
    int32_t x = 0, y = 0;
    int32_t uid = 0;
    char type_name[WORLD_NAME_SIZE] = "UNSET";
    int32_t type = -1;
    char location_name[WORLD_NAME_SIZE] = "UNSET";
    int32_t location = -1;
    std::vector<int32_t> connection_index; // rebuilt from the uids
    std::vector<int32_t> connection_uid;   // the stored links
    std::vector<int32_t> connection_value;
    int32_t select_state = 0;
    int32_t grab_x = 0, grab_y = 0;
    int32_t family = -1;
};
constexpr int WAYPOINT_BYTES = 200;
