#pragma once
// kestran -new NAME: a minimal working project beside the others in the
// working directory, to be compiled with -rebuildscripts NAME and run with
// -project NAME.

// A new project's name: 1 to 64 letters, digits, '_' and '-', so that it is
// a plain folder name on every system.
bool NEW_PROJECT_is_valid_name(const char *name);
// Writes NAME.prj and the folder NAME/; the exit code (0 made, 1 refused or
// failed, with a message).
int NEW_PROJECT_create(const char *name);
