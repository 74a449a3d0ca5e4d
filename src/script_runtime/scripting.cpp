#include "script_runtime/scripting.h"

#include "script_runtime/script_file.h"

int SCRIPTING_get_continue_build_id() { return SCRIPTING_get_continue_compatibility_build_id(); }
