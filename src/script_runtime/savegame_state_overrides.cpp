/*
 * Writes one entity's state-override block into an open save file, naming saved line-valued
 * variables by script label instead of raw line. Only entities running a persistent-continue
 * script get entries. For MAIN_GAME_CONTROLLER, each selected resume variable is mapped to
 * RESTART_MAIN_LOOP; for other scripts, a variable is listed only when its current line equals a
 * label's line.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "compiler/global_param_list.h"
#include "script_runtime/entities.h"
#include "script_runtime/savegame_entities.h"
#include "script_runtime/script_file.h"

namespace {
// The line-valued entity variables: the resume line and the further saved line positions.
const int line_valued_variables[] = {ev::resume_line, ev::wait_resume_line, ev::wake_line, ev::collision_line,
                                     ev::tile_collision_line};
// Only these two are checked for the main game controller, in place of the full list above.
constexpr int MAIN_LOOP_RESUME_VARIABLES[] = {ev::resume_line, ev::wait_resume_line};

// The first label entry of the script whose line the value names, or null.
const scripting_state_label_entry *label_at(int script, int32_t line)
{
    // A linear scan, so when several entries share script and line, the first one wins.
    for (const scripting_state_label_entry &entry : scripting_state_label_entries) {
        if (entry.script == script && entry.line == line) return &entry;
    }
    return nullptr;
}
} // namespace

void SCRIPTING_output_entity_state_overrides_to_file(int e, FILE *file)
{
    if (!file) return;
    struct state {
        int variable;
        std::string label;
    };
    std::vector<state> states;
    // An out-of-range entity still gets a block, with a count of 0.
    if (e >= 0 && e < MAX_ENTITIES) {
        int script = entity[e][ev::script];
        // Only variables from ALIVE onwards that the save writer selects count.
        int first_saved = SAVEGAME_first_saved_variable();
        auto selected = [&](int v) { return v >= first_saved && SAVEGAME_should_output_entity_variable(e, v); };
        if (SCRIPTING_is_persistent_continue_script(script)) {
            if (strcmp(GPL_get_entry_name("SCRIPTS", script), "MAIN_GAME_CONTROLLER") == 0) {
                for (int v : MAIN_LOOP_RESUME_VARIABLES) {
                    if (selected(v)) states.push_back({v, "RESTART_MAIN_LOOP"});
                }
            } else {
                for (int v : line_valued_variables) {
                    if (!selected(v)) continue;
                    if (const scripting_state_label_entry *label = label_at(script, entity[e][v])) {
                        states.push_back({v, label->name});
                    }
                }
            }
        }
    }
    fprintf(file, "\t\t#START_OF_STATE_COUNT = %i\n", (int)states.size());
    for (const state &s : states) {
        const char *name = SAVEGAME_variable_name(s.variable);
        // A slot with no variable name is written as UNSET; the offset after the label is always
        // 0.
        fprintf(file, "\t\t\t#ENTITY_STATE '%s' = '%s' + %i\n", name ? name : "UNSET", s.label.c_str(), 0);
    }
    fprintf(file, "\t\t#END_OF_STATES\n");
}
