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
