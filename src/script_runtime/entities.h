#pragma once
// The entity pool: 4096 records of 272 script-addressable variables, the
// free, processing and limbo lists, family links, alterations and flags.
#include <cstdint>

constexpr int MAX_ENTITIES = 4096;
constexpr int ENTITY_VARIABLES = 272;
constexpr int LIMBO_TICKS = 10;

// Variables with an engine meaning.
namespace ev {
enum : int {
    origin_spawn_point = 0,
    origin_map = 1,
    group = 2,
    parent = 3,
    first_child = 4,
    last_child = 5,
    previous_sibling = 6,
    next_sibling = 7,
    id = 8,
    window_queue_previous = 11,
    window_queue_next = 12,
    list_previous = 15,
    list_next = 16,
    alive = 23,
    alive_before_sleep = 24,
    x = 25,
    y = 26,
    draw_order = 29,
    window_clip_mode = 30,
    precision_shift = 31,
    script = 34,
    type_flags = 35,
    fine_x = 39,
    fine_y = 40,
    velocity_x = 41,
    velocity_y = 42,
    acceleration_x = 43,
    acceleration_y = 44,
    draw_mode = 55,
    rotation_speed = 56,
    sprite = 63,
    frame = 64,
    resume_line = 77,
    last_collider = 80,
    collision_layer = 82,
    moves_against_tiles = 83,
    draw_flags = 98,
    tint_red = 101,
    tint_green = 102,
    tint_blue = 103,
    alpha = 104,
    scale_x = 105,
    scale_y = 106,
    rotation = 110,
    wait_counter = 111,
    wait_resume_line = 112,
    remembered_case_line = 113,
    variable_114 = 114,
    wake_line = 115,
    collision_line = 116,
    tile_collision_line = 118,
    window = 131,
    collision_bucket = 132,
    extra_velocity_x = 137,
    extra_velocity_y = 138,
    extra_acceleration_x = 139,
    extra_acceleration_y = 140,
    alteration_rank = 141,
    starfield_id = 146,
    top_level_parameter_1 = 147,
    top_level_parameter_2 = 148,
    top_level_parameter_3 = 149,
    bounds_left = 197,
    bounds_right = 198,
    bounds_top = 199,
    bounds_bottom = 200,
    spawn_parameters = 203,
    list_marker = 242,
    pivot_x = 245,
    pivot_y = 246,
    draw_buddy = 266,
};
} // namespace ev

// Alteration modes.
constexpr int ALTER_KILL = 0, ALTER_SLEEP = 1, ALTER_WAKE = 2, ALTER_FREEZE = 3, ALTER_UNFREEZE = 4;
// alive values.
constexpr int ALIVE_FREE = 0, ALIVE_NEW = 1, ALIVE_RUNNING = 2, ALIVE_ASLEEP = 3, ALIVE_FROZEN = 4;

extern int32_t entity[MAX_ENTITIES][ENTITY_VARIABLES];
extern int32_t reset_entity[ENTITY_VARIABLES];

extern int first_processed_entity_in_list, last_processed_entity_in_list;
extern int first_dead_entity_in_list, last_dead_entity_in_list;
extern int first_limbo_entity_in_list, last_limbo_entity_in_list;
extern int global_next_entity;
extern int just_created_entity;
extern bool not_in_collision_phase;

inline bool SCRIPTING_valid_entity(int e) { return e >= 0 && e < MAX_ENTITIES; }

// Every slot back to the template (with its own id and what it owns freed),
// all slots on the free list in index order, the other lists empty.
void SCRIPTING_reset_pool();
// Resets one record to the template and gives it its own id.
void SCRIPTING_reset_entity_to_template(int e);
// Takes the tail of the free list and resets it to the template with its own
// id; the slot is on no list yet. -1 when no slot is free.
int SCRIPTING_take_free_slot();
// Places a slot that is on no list into the processing list.
void SCRIPTING_append_to_processing_list(int e);
void SCRIPTING_insert_into_processing_list_after(int e, int after);
// Before an entity of the processing list (at the head when it is first).
void SCRIPTING_insert_into_processing_list_before(int e, int before);
void SCRIPTING_prepend_to_processing_list(int e);
// Unlinks an entity from the processing list (with the last-entity warning).
void SCRIPTING_unlink_from_processing_list(int e);

void SCRIPTING_limbo_entity(int e);
void SCRIPTING_process_limbo_list();
void SCRIPTING_recursively_kill_entity_family(int e);
void SCRIPTING_recursively_sleep_or_wake_entity_family(int e, int mode);
void SCRIPTING_carry_out_alteration(int e, int mode);
int SCRIPTING_find_next_entity();
int SCRIPTING_spawn_restored_entity_last();
// Adds the velocity (and the extra velocity) to the fine position and sets
// x and y from it; precision_shift is taken as 0..31 whatever it holds.
void SCRIPTING_move_by_velocity(int e);
// Frees what an entity owns outside its record (event queue, arrays).
void SCRIPTING_free_entity_data(int e);

// Modules that keep per-entity state outside the record (collision buckets,
// event queues, arrays) are told through these, installed when the runtime
// is set up: leaving play runs as an entity goes into limbo, free data
// whenever a slot's outside data is released.
using SCRIPTING_entity_hook = void (*)(int e);
extern SCRIPTING_entity_hook scripting_leaving_play_hook;
extern SCRIPTING_entity_hook scripting_free_data_hook;

// Flags: one value and one type per word of the "FLAG" list, values -1.
extern int flag_count;
extern int *flag_array;
extern int *flag_type;
void SCRIPTING_setup_flags();
// Sets the flag named in the "FLAG" list, when there is one.
void SCRIPTING_set_flag_by_name(const char *name, int value);
// Writes "entity_dump.txt": every live entity's variables and every flag.
void SCRIPTING_state_dump();
