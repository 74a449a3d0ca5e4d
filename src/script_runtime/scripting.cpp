/*
 * Connects the script runtime to the collision and entity subsystems and prepares a new game.
 * Installing the hooks points the hook variables at local functions: one drops a departing entity
 * from its collision buckets after logging a focus kill, and one frees its event queue and arrays.
 * Set-up installs those hooks, zeroes the template entity, resets the pool and the flags, and
 * turns the tile masks into their play form.
 */
#include "script_runtime/scripting.h"

#include <cstring>

#include "geometry/object_collision.h"
#include "script_runtime/events.h"
#include "script_runtime/interpreter.h"
#include "script_runtime/script_file.h"
#include "compiler/arrays.h"
#include "world/tilesets.h"


int SCRIPTING_get_continue_build_id() { return SCRIPTING_get_continue_compatibility_build_id(); }

namespace {
// Is not cleared by set-up, so later game set-ups in the same run never invert the tile masks a
// second time.
bool tile_solidity_in_play_form = false;

void entity_leaving_play(int e)
{
    SCRIPTING_log_focus_kill(e);
    OBCOLL_remove_from_collision_bucket(e);
    OBCOLL_remove_from_general_area_bucket(e);
}

void free_entity_data(int e)
{
    EVENT_free_queue(e);
    ARRAY_destroy_entitys_arrays(e);
}
} // namespace

void SCRIPTING_install_entity_hooks()
{
    scripting_leaving_play_hook = entity_leaving_play;
    scripting_free_data_hook = free_entity_data;
    obcoll_run_collision_line_hook = SCRIPTING_interpret_script;
}

void SCRIPTING_setup_everything()
{
    SCRIPTING_install_entity_hooks();
    memset(reset_entity, 0, sizeof reset_entity);
    SCRIPTING_reset_pool();
    just_created_entity = -1;
    not_in_collision_phase = true;
    completely_exit_game = false;
    SCRIPTING_setup_flags();
    // The stored tile masks turn into their play form once per run.
    if (!tile_solidity_in_play_form) {
        TILESETS_invert_tile_solidity();
        tile_solidity_in_play_form = true;
    }
}

