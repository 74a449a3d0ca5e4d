#include "script_runtime/scripting.h"

int free_entities = 0, used_entities = 0, limboed_entities = 0, lost_entities = 0;
int scripting_total_process_count = 0, scripting_drawn_process_count = 0, scripting_alive_process_count = 0,
    scripting_script_line_count = 0;
int flag_count = 0;
int *flag_array = nullptr;
int *flag_type = nullptr;

void SCRIPTING_setup_everything() {}
void SCRIPTING_setup_data_stores() {}
void SCRIPTING_load_prefabs() {}
int SCRIPTING_spawn_entity_by_name(const char *, int, int, int, int, int) { return 0; }
void SCRIPTING_spawn_shutdown_entity() {}
void SCRIPTING_update_window_positions() {}
bool SCRIPTING_process_entities() { return false; }
int SCRIPTING_draw_all_windows() { return 0; }
void SCRIPTING_confirm_entity_counts() {}
void SCRIPTING_count_entities_per_script(std::vector<int> &counts) { counts.clear(); }
int SCRIPTING_get_continue_build_id() { return 0; }
void SCRIPTING_set_flag_by_name(const char *, int) {}
