#include "script_runtime/scripting.h"

int scripting_total_process_count = 0, scripting_drawn_process_count = 0, scripting_alive_process_count = 0,
    scripting_script_line_count = 0;

int SCRIPTING_spawn_entity_by_name(const char *, int, int, int, int, int) { return 0; }
void SCRIPTING_spawn_shutdown_entity() {}
void SCRIPTING_update_window_positions() {}
bool SCRIPTING_process_entities() { return false; }
int SCRIPTING_draw_all_windows() { return 0; }
void SCRIPTING_count_entities_per_script(std::vector<int> &counts) { counts.clear(); }
int SCRIPTING_get_continue_build_id() { return 0; }
void SCRIPTING_log_focus_kill(int) {}
