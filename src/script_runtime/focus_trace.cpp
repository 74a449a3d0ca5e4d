/*
 * Decides whether a script is one of the six whose entities the debug trace follows. Debugging
 * must be on and the script number in range, and its "SCRIPTS" name must match one of the names
 * exactly; strcmp makes case count.
 */
#include "script_runtime/focus_trace.h"

#include <cstring>

#include "compiler/global_param_list.h"
#include "script_runtime/script_file.h"
#include "storage/log.h"

const char *const SCRIPTING_focus_script_names[6] = {"KESTRAN",          "MAIN_GAME_CONTROLLER",
                                                     "GAME_WINDOW_HANDLER", "GET_READY_SCREEN",
                                                     "CHOOSE_KESTRAN_START_POSITION", "START_GAME"};

bool SCRIPTING_is_focus_script(int script)
{
    if (!output_debug_information || script < 0 || script >= script_count) return false;
    const char *name = GPL_get_entry_name("SCRIPTS", script);
    if (!name) return false;
    for (const char *focus : SCRIPTING_focus_script_names) {
        if (strcmp(name, focus) == 0) return true;
    }
    return false;
}
