// The state block of one entity in a save file: where a persistent script's
// line-valued variables stand, written as state labels so that a saved game
// survives a recompilation of the scripts.
#include <cstdio>
#include <cstring>

#include "compiler/global_param_list.h"
#include "script_runtime/entities.h"
#include "script_runtime/savegame_entities.h"
#include "script_runtime/script_file.h"

namespace {
constexpr int line_valued_slots[] = {ev::resume_line, ev::wait_resume_line, ev::wake_line, ev::collision_line,
                                     ev::tile_collision_line};

bool selected(int e, int slot)
{
    return slot >= SAVEGAME_first_saved_variable() && SAVEGAME_variable_name(slot) &&
           SAVEGAME_should_output_entity_variable(e, slot);
}

// The first label of the entity's script at the line, or nullptr.
const char *label_at(int script, int line)
{
    for (const scripting_state_label_entry &entry : scripting_state_label_entries) {
        if (entry.script == script && entry.line == line) return entry.name;
    }
    return nullptr;
}
} // namespace

void SCRIPTING_output_entity_state_overrides_to_file(int e, FILE *file)
{
    if (!SCRIPTING_valid_entity(e)) return;
    int script = entity[e][ev::script];
    bool persistent = SCRIPTING_is_persistent_continue_script(script);
    bool controller = persistent && strcmp(GPL_get_entry_name("SCRIPTS", script), "MAIN_GAME_CONTROLLER") == 0;
    struct state_line {
        int slot;
        const char *label;
    } lines[sizeof line_valued_slots / sizeof line_valued_slots[0]];
    int count = 0;
    if (controller) {
        for (int slot : {ev::resume_line, ev::wait_resume_line}) {
            if (selected(e, slot)) lines[count++] = {slot, "RESTART_MAIN_LOOP"};
        }
    } else if (persistent) {
        for (int slot : line_valued_slots) {
            const char *label = selected(e, slot) ? label_at(script, entity[e][slot]) : nullptr;
            if (label) lines[count++] = {slot, label};
        }
    }
    fprintf(file, "\t\t#START_OF_STATE_COUNT = %i\n", count);
    for (int i = 0; i < count; i++) {
        fprintf(file, "\t\t\t#ENTITY_STATE '%s' = '%s' + %i\n", SAVEGAME_variable_name(lines[i].slot), lines[i].label,
                0);
    }
    fprintf(file, "\t\t#END_OF_STATES\n");
}
