#pragma once
// The interpreter: runs one entity's compiled script from a line until it
// yields, waits, dies or hits the line guard. One switch dispatch per line;
// arguments are read in place; the control stacks live in the call's frame.
#include <cstdint>

#include "script_runtime/script_call.h"

constexpr int INTERPRET_GUARD_DEFAULT = 250000;
extern int scripting_interpret_guard_limit;
extern int scripting_kill_source_entity;
extern int scripting_kill_source_line;
// Set by the exit command; ends the game after the tick.
extern bool completely_exit_game;

// The debug overlay is shown (a script command toggles it).
extern bool draw_debug_overlay;

int SCRIPTING_interpret_script(int entity_id, int start_line);
// Reads KESTRAN_SCRIPT_INTERPRET_GUARD (clamped to 1000..5000000); the first
// interpreter call of a run does this once.
void SCRIPTING_read_interpret_guard_setting();
