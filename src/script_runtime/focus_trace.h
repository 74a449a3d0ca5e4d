#pragma once
// The focus trace: debug runs follow the entities of a few named scripts
// (spawns, kills and per-tick counts) in the log.

extern const char *const SCRIPTING_focus_script_names[6];
// True for those scripts, and only when debugging is on.
bool SCRIPTING_is_focus_script(int script);
