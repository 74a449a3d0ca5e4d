#pragma once
// The project being run and where its files are found. Every project file
// name goes through MAIN_get_project_filename.
#include <cstdio>
#include <string>

constexpr int MAIN_NAME_SIZE = 256;

extern char project[MAIN_NAME_SIZE];
extern char pack_project[MAIN_NAME_SIZE];
// Where data comes from: the text sources (parse_all_data), whether compiled
// ".dat" forms are written (create_dat_file) or read (load_from_dat_file).
extern bool parse_all_data;
extern bool create_dat_file;
extern bool load_from_dat_file;

const char *MAIN_get_project_name();
const char *MAIN_get_pack_project_name();
// Resolves a project file name: for writing "." joined with path (folders
// created; while writing back to the sources is on, the file it is read
// from instead, see below); for reading the working directory, then the alternate data
// directory, then the project folder. A path that would leave those folders,
// or a result of 256 characters or more, is refused with a message and
// gives "".
std::string MAIN_get_project_filename(const char *path, bool for_writing);
std::string MAIN_get_pack_filename(const char *path);
// Where a project file is written back to: the file it is read from (so a
// save never leaves a working-directory copy that hides the project's own
// file), or in the project folder when it does not exist yet; folders are
// created. "" (with a message) for a path that would leave the folders.
std::string MAIN_get_project_filename_for_update(const char *path);
// The editor turns this on for its session: every project file it writes
// goes back where it was read from, never into a working-directory copy.
void MAIN_set_write_back_to_source(bool on);

// Opening with the archive fallback.
FILE *FILE_open_read_case_fallback(const char *path);
FILE *FILE_open_project_read_case_fallback(const char *path);
FILE *FILE_open_project_case_fallback(const char *path, const char *mode);

// config.txt, written by scripts.
bool FILE_start_config_file();
bool FILE_add_line_to_config_file(const char *text);
bool FILE_end_config_file();
