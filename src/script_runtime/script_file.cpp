#include "script_runtime/script_file.h"

// Minimal until the compiled-script reader lands.
script_line *scr = nullptr;
int32_t *scr_lookup = nullptr;
int script_count = 0;
int script_line_count = 0;
std::vector<scripting_state_label_entry> scripting_state_label_entries;

int SCRIPTING_load_script(const char *) { return 1; }
void SCRIPTING_destroy_all_scripts() {}
bool SCRIPTING_write_script_file(const char *, const std::vector<int32_t> &, const std::vector<script_source_line> &)
{
    return false;
}
int SCRIPTING_resolve_continue_state_line(int, const char *, int) { return -1; }
bool SCRIPTING_is_persistent_continue_script(int) { return false; }
int SCRIPTING_get_continue_compatibility_build_id() { return 0; }
void SCRIPTING_output_entity_state_overrides_to_file(int, FILE *) {}
