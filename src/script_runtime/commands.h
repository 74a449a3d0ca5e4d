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

// Sound, input and input recording (commands_sound_input.cpp).
void SCRIPTING_command_play_sound(script_call &c);
void SCRIPTING_command_play_sound_channel(script_call &c, bool looped);
void SCRIPTING_command_adjust_sound(script_call &c, bool looped);
void SCRIPTING_command_stop_sound(script_call &c);
void SCRIPTING_command_keep_channel(script_call &c);
void SCRIPTING_command_fade_channel(script_call &c);
void SCRIPTING_command_release_channel(script_call &c);
void SCRIPTING_command_stop_kept_channels(script_call &c);
void SCRIPTING_command_fade_kept_channels(script_call &c);
void SCRIPTING_command_play_stream(script_call &c);
void SCRIPTING_command_play_stream_channel(script_call &c);
void SCRIPTING_command_stop_stream(script_call &c);
void SCRIPTING_command_get_volume(script_call &c, bool music);
void SCRIPTING_command_set_volume(script_call &c, bool music);
// The pan of a sound played by an entity: where it stands across its
// window, 0 (left edge) to 255 (right edge); 127 without a usable window.
int SCRIPTING_pan_for_entity(int e);
void SCRIPTING_command_if_button_repeat(script_call &c, bool skip_first);
void SCRIPTING_command_if_button_undefined(script_call &c);
void SCRIPTING_command_if_key_hit(script_call &c);
void SCRIPTING_command_if_key_down(script_call &c);
void SCRIPTING_command_get_input(script_call &c);
void SCRIPTING_command_define_key(script_call &c);
void SCRIPTING_command_get_keypress(script_call &c);
void SCRIPTING_command_first_key_hit(script_call &c);
void SCRIPTING_command_key_character(script_call &c);
// What READ_CONTROL_... reads back of a player's button binding.
enum class control_read_back { device, button, port, stick, axis };
void SCRIPTING_command_read_control(script_call &c, control_read_back what);
void SCRIPTING_command_set_duplicate_check(script_call &c);
void SCRIPTING_command_any_pad_hit(script_call &c);
void SCRIPTING_command_stick_sensitivity(script_call &c);
void SCRIPTING_command_start_recording(script_call &c);
void SCRIPTING_command_stop_recording(script_call &c);
void SCRIPTING_command_start_playback(script_call &c);
void SCRIPTING_command_stop_playback(script_call &c);
void SCRIPTING_command_save_recording(script_call &c);
void SCRIPTING_command_load_recording(script_call &c);
void SCRIPTING_command_recording_status(script_call &c);
void SCRIPTING_command_write_recorded_value(script_call &c);
void SCRIPTING_command_read_recorded_value(script_call &c);

// Text rows, hiscores, text, arrays and datatables (commands_data.cpp).
void SCRIPTING_command_write_text(script_call &c);
void SCRIPTING_command_write_hiscore_name(script_call &c);
void SCRIPTING_command_write_hiscore_score(script_call &c);
void SCRIPTING_command_write_hiscore_entry(script_call &c);
void SCRIPTING_command_write_array_text(script_call &c);
void SCRIPTING_command_write_number(script_call &c);
void SCRIPTING_command_spawn_text(script_call &c);
void SCRIPTING_command_spawn_hiscore_name(script_call &c);
void SCRIPTING_command_spawn_hiscore_score(script_call &c);
void SCRIPTING_command_spawn_hiscore_entry(script_call &c);
void SCRIPTING_command_spawn_array_text(script_call &c);
void SCRIPTING_command_load_hiscores(script_call &c);
void SCRIPTING_command_create_hiscores(script_call &c);
void SCRIPTING_command_save_hiscores(script_call &c);
void SCRIPTING_command_insert_score_from_array(script_call &c);
void SCRIPTING_command_insert_score_from_text(script_call &c);
void SCRIPTING_command_get_score(script_call &c);
void SCRIPTING_command_append_hiscore(script_call &c);
void SCRIPTING_command_text_length(script_call &c);
void SCRIPTING_command_text_character(script_call &c);
void SCRIPTING_command_add_text_to_array(script_call &c);
void SCRIPTING_command_add_number_text_to_array(script_call &c);
void SCRIPTING_command_create_array(script_call &c);
void SCRIPTING_command_resize_array(script_call &c);
void SCRIPTING_command_reset_array(script_call &c);
void SCRIPTING_command_read_array(script_call &c);
// READ_ARRAY shows a negative index once per script and array id; this
// lets each be shown once more.
void SCRIPTING_forget_reported_negative_reads();
void SCRIPTING_command_write_array(script_call &c);
void SCRIPTING_command_array_from_datatable(script_call &c);
void SCRIPTING_command_read_datatable(script_call &c);
void SCRIPTING_command_datatable_lines(script_call &c);
void SCRIPTING_command_datatable_line_length(script_call &c);
void SCRIPTING_command_datatable_line_of_label(script_call &c);
void SCRIPTING_command_datatable_lines_of_label(script_call &c);

// Save games, the configuration file and system queries (commands_system.cpp).
// A text line used as a file name of the save folder: the text, or nullptr
// (with a message naming what it was for) when the line does not exist, is
// empty or names a folder or a path.
const char *SCRIPTING_file_name_from_text(int line, const char *what);
void SCRIPTING_command_clear_save_selection(script_call &c);
void SCRIPTING_command_save_global_flag(script_call &c);
void SCRIPTING_command_save_spawn_point_flags(script_call &c);
void SCRIPTING_command_save_zone_flags(script_call &c);
void SCRIPTING_command_save_ai_tables(script_call &c);
void SCRIPTING_command_save_entity(script_call &c);
void SCRIPTING_command_write_save_file(script_call &c);
void SCRIPTING_command_load_save_file(script_call &c);
void SCRIPTING_command_delete_named_save(script_call &c);
void SCRIPTING_command_named_save_exists(script_call &c);
void SCRIPTING_command_restore_entity_from_tag(script_call &c);
void SCRIPTING_command_save_matching_entities(script_call &c);
void SCRIPTING_command_spawn_matching_entities(script_call &c);
void SCRIPTING_command_start_config_file(script_call &c);
void SCRIPTING_command_end_config_file(script_call &c);
void SCRIPTING_command_write_control_line(script_call &c);
void SCRIPTING_command_write_text_line(script_call &c);
void SCRIPTING_command_write_volume_lines(script_call &c);
void SCRIPTING_command_write_demo_index_line(script_call &c);
void SCRIPTING_command_is_windowed(script_call &c);
void SCRIPTING_command_colour_depth(script_call &c);
void SCRIPTING_command_window_size_multiple(script_call &c);
void SCRIPTING_command_best_combiner_available(script_call &c);
void SCRIPTING_command_multi_texture_active(script_call &c);
void SCRIPTING_command_if_multi_texture(script_call &c);
void SCRIPTING_command_disable_multi_texture(script_call &c);
void SCRIPTING_command_enable_multi_texture(script_call &c);
void SCRIPTING_command_if_software_rendering(script_call &c, bool software);
void SCRIPTING_command_if_developer_build(script_call &c);
void SCRIPTING_command_watch(script_call &c);
void SCRIPTING_command_clear_watch_list(script_call &c);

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

