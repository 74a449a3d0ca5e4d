// Commands of the tile world: choosing the collision map, its block size and
// generating the maps' collision arrays.
#include "script_runtime/commands.h"
#include "world/collision_maps.h"

void SCRIPTING_command_generate_collision_maps(script_call &) { WORLDCOLL_generate_collision_maps(true, false); }

void SCRIPTING_command_set_block_collision(script_call &c) { WORLDCOLL_setup_block_collision(SCRIPTING_arg(c, 1)); }

void SCRIPTING_command_set_collision_map(script_call &c) { WORLDCOLL_set_collision_map(SCRIPTING_arg(c, 1)); }
