#pragma once
// What the system commands answer about the running program: the display
// choices read from config.txt (the shell hands them over once it has read
// the file) and the diagnostic watch list.
#include <vector>

struct scripting_display_settings {
    bool windowed = true;
    int colour_depth = 32;
    bool software_mode = false;
};
extern scripting_display_settings script_display_settings;
void SCRIPTING_set_display_settings(bool windowed, int colour_depth, bool software_mode);

// WATCH notes (entity, variable index) pairs for a debugger; nothing in the
// game reads them.
struct scripting_watch {
    int entity;
    int variable;
};
constexpr int SCRIPTING_MAX_WATCHES = 64;
extern std::vector<scripting_watch> script_watch_list;
