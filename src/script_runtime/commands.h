#pragma once
// The commands beyond control flow, grouped by file; the interpreter's one
// switch calls them. Each reads its arguments from the call, may store
// results, may change where execution continues (c.next) or end the call
// (c.stop).
#include "script_runtime/script_call.h"

// Values and flags (commands_values.cpp).
void SCRIPTING_command_let(script_call &c);
void SCRIPTING_command_set_flag(script_call &c);
void SCRIPTING_command_get_flag(script_call &c);
void SCRIPTING_command_set_flag_to_self(script_call &c);
void SCRIPTING_command_cycle(script_call &c);
void SCRIPTING_command_clamp(script_call &c);
void SCRIPTING_command_decay(script_call &c);
void SCRIPTING_command_pick(script_call &c);
void SCRIPTING_command_pick_seeded(script_call &c);
void SCRIPTING_command_or_all(script_call &c);
void SCRIPTING_command_hsl_to_tint(script_call &c);
void SCRIPTING_command_tint_to_hsv(script_call &c);

// The value of LET's operation number for one to three operands; false when
// the form has no such operation (the previous result then stands).
bool SCRIPTING_let_function(int self, int op, int32_t x, int32_t &result);
bool SCRIPTING_let_binary(int op, int32_t a, int32_t b, int32_t &result);
bool SCRIPTING_let_two_operands(int op, int32_t p, int32_t q, int32_t &result);
bool SCRIPTING_let_three_operands(int op, int32_t p, int32_t q, int32_t r, int32_t &result);
// The bounds suffix of LET: one pair (pairs 1) or two (pairs 2).
int32_t SCRIPTING_apply_bounds(int32_t v, int pairs, int32_t j, int32_t b1, int32_t i, int32_t b2);

// Entities (commands_entities.cpp).
void SCRIPTING_command_spawn(script_call &c);
void SCRIPTING_command_spawn_with_parameters(script_call &c);
void SCRIPTING_command_kill(script_call &c);
void SCRIPTING_command_alter_where(script_call &c, int mode);
void SCRIPTING_command_alter_where_variable(script_call &c);
void SCRIPTING_command_sleep_self(script_call &c);
void SCRIPTING_command_count_where(script_call &c);
void SCRIPTING_command_reset_and_spawn(script_call &c);
void SCRIPTING_command_set_template_from_prefab(script_call &c);

// Selection by criteria over the processing list. Both return the entity
// the processing loop continues with: -2 when the caller's successor
// survived, else the first survivor after it, or -1.
int SCRIPTING_alter_entities_by_criteria(int criterion, int a, int caller, int mode);
int SCRIPTING_alter_entities_by_criteria_new(int caller, int mode, int variable, int code, int value);
int SCRIPTING_count_matching_entities(int variable, int code, int value, int restrict_to_marked);
extern unsigned char entity_search_inclusion[MAX_ENTITIES];

// Drawing state, animation and starfields (commands_drawing.cpp).
void SCRIPTING_command_frame_to_collision_box(script_call &c, bool scaled);
void SCRIPTING_command_animate(script_call &c);
void SCRIPTING_command_set_quad_corner(script_call &c);
void SCRIPTING_command_move_quad_corner(script_call &c);
void SCRIPTING_command_set_quad_corner_colour(script_call &c);
void SCRIPTING_command_sprite_size(script_call &c, bool height);
void SCRIPTING_command_create_starfield(script_call &c);
void SCRIPTING_command_reset_starfield(script_call &c);
void SCRIPTING_command_destroy_starfield(script_call &c);
void SCRIPTING_command_destroy_all_starfields(script_call &c);
void SCRIPTING_command_update_starfield(script_call &c);
void SCRIPTING_command_starfield_colours(script_call &c);
void SCRIPTING_command_star_colours(script_call &c);
// Sets the entity's frame for an animation at a time; tells whether the
// numbers gave an animation (otherwise the first frame is shown).
enum : int { ANIMATION_SHOWN = 0, ANIMATION_NO_FRAMES_OR_TIME = 1, ANIMATION_ONE_FRAME_PING_PONG = 2 };
int SCRIPTING_select_animation_frame(int e, int mode, int32_t first, int32_t frames, int32_t ticks, int32_t time,
                                     int32_t pause);
// The four edge lengths of the entity's free quad.
void SCRIPTING_calc_arb_line_lengths(int e);

// Windows (commands_windows.cpp).
void SCRIPTING_command_create_windows(script_call &c);
void SCRIPTING_command_set_up_window(script_call &c);
void SCRIPTING_command_position_window(script_call &c);
void SCRIPTING_command_map_position_window(script_call &c);
void SCRIPTING_command_set_window_colour(script_call &c);
void SCRIPTING_command_window_colour_switch(script_call &c, bool on);
void SCRIPTING_command_get_window_map_position(script_call &c);
void SCRIPTING_command_get_window_position(script_call &c);
void SCRIPTING_command_set_window_zoom(script_call &c);
void SCRIPTING_command_blank_window(script_call &c);

// The tile world (commands_world.cpp).
void SCRIPTING_command_generate_collision_maps(script_call &c);
void SCRIPTING_command_set_block_collision(script_call &c);
void SCRIPTING_command_set_collision_map(script_call &c);

// Movement, placement and paths (commands_movement.cpp).
void SCRIPTING_command_sync_fine_position(script_call &c, bool sync_x, bool sync_y);
void SCRIPTING_command_sync_position(script_call &c);
void SCRIPTING_command_keep_inside_bounds(script_call &c);
void SCRIPTING_command_place_at_angle(script_call &c);
void SCRIPTING_command_rough_direction(script_call &c);
void SCRIPTING_command_distance(script_call &c);
void SCRIPTING_command_set_pivot(script_call &c);
void SCRIPTING_command_get_sprite_pivot(script_call &c);
void SCRIPTING_command_path_position(script_call &c);
void SCRIPTING_command_path_hit_flag(script_call &c);
void SCRIPTING_command_path_angle(script_call &c);
void SCRIPTING_command_path_section_start(script_call &c);
void SCRIPTING_command_make_special_path(script_call &c);
void SCRIPTING_command_special_path_position(script_call &c);
void SCRIPTING_command_special_path_hit_flag(script_call &c);
void SCRIPTING_command_special_path_section_start(script_call &c);

// The collision grid, tile queries, stamping, zones, spawn points and maps
// (commands_world.cpp).
void SCRIPTING_command_set_world_size(script_call &c);
void SCRIPTING_command_set_world_size_from_map(script_call &c);
void SCRIPTING_command_free_collision_buffers(script_call &c);
void SCRIPTING_command_collision_window_from_zone(script_call &c);
void SCRIPTING_command_set_collision_window(script_call &c);
void SCRIPTING_command_leave_collision_bucket(script_call &c);
void SCRIPTING_command_copy_collision_layer(script_call &c);
void SCRIPTING_command_snap_test(script_call &c);
void SCRIPTING_command_snap_test_distance(script_call &c);
void SCRIPTING_command_solid_tile_in_direction(script_call &c);
void SCRIPTING_command_tile_at_offset(script_call &c);
void SCRIPTING_command_apply_tile_attributes(script_call &c);
void SCRIPTING_command_tile_flags(script_call &c);
void SCRIPTING_command_if_inside_collision(script_call &c);
void SCRIPTING_command_stamp_collision_box(script_call &c);
void SCRIPTING_command_stamp_collision_blocks(script_call &c);
void SCRIPTING_command_copy_box_to_tile_box(script_call &c);
void SCRIPTING_command_set_world_flag(script_call &c);
void SCRIPTING_command_get_world_flag(script_call &c);
void SCRIPTING_command_set_spawn_point_flag(script_call &c);
void SCRIPTING_command_zone_at_point(script_call &c);
void SCRIPTING_command_spawn_zone(script_call &c);
void SCRIPTING_command_zone_extent(script_call &c, int which);
void SCRIPTING_command_count_spawn_points_of_type(script_call &c);
void SCRIPTING_command_map_size(script_call &c, bool width);
void SCRIPTING_command_map_sprite(script_call &c);
void SCRIPTING_command_backup_map(script_call &c, bool restore);
void SCRIPTING_command_reset_conversion_table(script_call &c);
void SCRIPTING_command_add_conversion(script_call &c);
void SCRIPTING_command_apply_conversion(script_call &c);
// ZONE_X_EXTENT, ZONE_Y_EXTENT and ZONE_TOP_LEFT.
constexpr int ZONE_EXTENT_X = 0, ZONE_EXTENT_Y = 1, ZONE_EXTENT_TOP_LEFT = 2;
