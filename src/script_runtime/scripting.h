#pragma once
// The script runtime seen from the shell: game set-up, spawning, per-tick
// processing, windows and the debug counters.
#include <vector>

extern int free_entities, used_entities, limboed_entities, lost_entities;
// Per-tick counters of the processing loop.
extern int total_process_counter, alive_process_counter, script_lines_executed, drawn_process_counter;
extern int flag_count;
extern int *flag_array;
extern int *flag_type;

void SCRIPTING_setup_everything();
// Load sequence steps owned by the runtime: empty every slot's data store;
// load the prefab files (or prefabs.dat).
void SCRIPTING_setup_data_stores();
void SCRIPTING_load_prefabs();
int SCRIPTING_spawn_entity_by_name(const char *name, int x, int y, int p1, int p2, int p3);
void SCRIPTING_spawn_shutdown_entity();
void SCRIPTING_update_window_positions();
// True when the game is to end.
bool SCRIPTING_process_entities();
// Reads KESTRAN_SCRIPT_LOOP_DIAG; the first guard trip of a run does this once.
void SCRIPTING_read_loop_diag_setting();
int SCRIPTING_draw_all_windows();
void SCRIPTING_confirm_entity_counts();
void SCRIPTING_count_entities_per_script(std::vector<int> &counts);
int SCRIPTING_get_continue_build_id();
// Sets the flag named in the "FLAG" list, when there is one.
void SCRIPTING_set_flag_by_name(const char *name, int value);
// Writes "entity_dump.txt": every live entity's variables and every flag.
void SCRIPTING_state_dump();
// The few scripts whose entities the debug log traces (false unless debugging).
bool SCRIPTING_is_focus_script(int script);
// Debug trace of a focus script's entity going into limbo.
void SCRIPTING_log_focus_kill(int e);
