#pragma once
// The script runtime seen from the shell: game set-up, spawning, per-tick
// processing, windows and the debug counters.
#include <vector>

#include "script_runtime/entities.h"
#include "script_runtime/focus_trace.h"
#include "script_runtime/spawning.h"
#include "script_runtime/windows.h"

extern int free_entities, used_entities, limboed_entities, lost_entities;
// Per-tick counters of the processing loop.
extern int total_process_counter, alive_process_counter, script_lines_executed, drawn_process_counter;

// Installs the entity hooks, empties the pool and the flags for a new game.
void SCRIPTING_setup_everything();
void SCRIPTING_install_entity_hooks();
// Load sequence steps owned by the runtime: empty every slot's data store;
// load the prefab files (or prefabs.dat).
void SCRIPTING_setup_data_stores();
void SCRIPTING_update_window_positions();
// True when the game is to end.
bool SCRIPTING_process_entities();
// Reads KESTRAN_SCRIPT_LOOP_DIAG; the first guard trip of a run does this once.
void SCRIPTING_read_loop_diag_setting();
int SCRIPTING_draw_all_windows();
void SCRIPTING_confirm_entity_counts();
void SCRIPTING_count_entities_per_script(std::vector<int> &counts);
int SCRIPTING_get_continue_build_id();
// Debug trace of a focus script's entity going into limbo.
void SCRIPTING_log_focus_kill(int e);
