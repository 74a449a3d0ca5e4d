#pragma once
// Path files: one text file per path in the project's "paths" folder, listed
// by the "PATHS" word list. Loading, saving and renaming.

// Builds the speed curves, empties the path table and loads every path of
// the "PATHS" list in list order; a path left with fewer than two nodes gets
// a straight two-node stand-in. Then every path's bounds and lookup.
void PATHS_load_all();
// Reads one path file (a name such as "DIVE.TXT" in the paths folder) into
// path `path`, whose name becomes the file name upper-cased and cut at its
// first "."; false when the file cannot be opened.
bool PATHS_load(int path, const char *file_name);
// Writes the path under its name (lower case, ".txt") into the paths folder,
// replacing the file only once the new one is complete; false when nothing
// was written.
bool PATHS_save(int path);
// The same into any file (the editor's autosave).
bool PATHS_save_to(int path, const char *file_name);
// Saves every path, then removes the files of renamed paths that no path
// is saved under any more; a file is only removed once its path's new file
// exists. True when everything was written.
bool PATHS_save_all();
// Removes a path from the table (the paths after it move up one); its file
// goes at the next PATHS_save_all unless a path is saved under its name
// again by then. PATHS_insert puts a removed path back at an index.
void PATHS_delete(int path);
struct path_record;
void PATHS_insert(int index, path_record path);
// Renames every path called old_name (and the "PATHS" word) to new_name,
// remembering the name of its file on disk; returns the number renamed.
int PATHS_change_name(const char *old_name, const char *new_name);
