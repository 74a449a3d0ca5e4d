/*
 * Writes a plain-text dump of the running state. For each entity on the processing list it writes
 * the script's name and the value of every variable named in the "VARIABLE" list, then the value
 * of every word of the "FLAG" list. The file is opened for replacement and committed only after
 * everything is written, and a failed open or commit gives the same message.
 */
#include <string>

#include "compiler/global_param_list.h"
#include "script_runtime/entities.h"
#include "storage/file_stuff.h"
#include "storage/message_sink.h"
#include "storage/project_files.h"

void SCRIPTING_state_dump()
{
    std::string name = MAIN_get_project_filename("entity_dump.txt", false);
    FILE *file = name.empty() ? nullptr : FILE_open_for_replace(name.c_str(), "w");
    if (!file) {
        OUTPUT_message("Cannot output entity dump!");
        return;
    }
    int variables = GPL_list_size("VARIABLE"), first_variable = -1;
    GPL_list_extents("VARIABLE", &first_variable, nullptr);
    int flags = GPL_list_size("FLAG"), first_flag = -1;
    GPL_list_extents("FLAG", &first_flag, nullptr);
    // The walk follows list_next from the head and stops at the first index outside the pool, such
    // as -1. The guard caps it at MAX_ENTITIES steps, so a list that links back on itself still
    // ends.
    int guard = 0;
    for (int e = first_processed_entity_in_list; SCRIPTING_valid_entity(e) && guard < MAX_ENTITIES;
         e = entity[e][ev::list_next], guard++) {
        fprintf(file, "Entity #%i = %s\n", e, GPL_get_entry_name("SCRIPTS", entity[e][ev::script]));
        for (int v = 0; v < variables; v++) {
            int index = GPL_get_value_by_index(first_variable + v);
            // A word whose value is not a variable index is left out of the dump rather than read.
            if (index < 0 || index >= ENTITY_VARIABLES) continue;
            fprintf(file, "\t%s = %i\n", GPL_what_is_word_name(first_variable + v), entity[e][index]);
        }
        fprintf(file, "\n");
    }
    fprintf(file, "Flag List:\n\n");
    for (int f = 0; f < flags; f++) {
        int index = GPL_get_value_by_index(first_flag + f);
        // A flag word whose value lies outside the flag array is written as 0.
        int value = (index >= 0 && index < flag_count) ? flag_array[index] : 0;
        fprintf(file, "\t%s = %i\n", GPL_what_is_word_name(first_flag + f), value);
    }
    if (!FILE_commit_replace(file, name.c_str())) OUTPUT_message("Cannot output entity dump!");
}
