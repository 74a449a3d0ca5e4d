#pragma once
// File helpers shared by every loader: native path resolution (separators and
// case), safe names, opening with the archive fallback, directory listing, the
// comma-separated value readers and writers, and the config file writer.
#include <cstdint>
#include <cstdio>
#include <string>

// The engine writes names with "\" as Windows does. On disk they are opened
// with "/" and looked up case-insensitively component by component, so
// "SCRIPTS\STARTUP.TXT" finds scripts/startup.txt. A name that does not
// exist keeps the case it was given (with the existing folders' case).
std::string FILE_native_path(const char *name);
FILE *FILE_open_native(const char *name, const char *mode);
bool FILE_exists(const char *name);
bool FILE_is_directory(const char *name);
bool FILE_remove(const char *name);
// A file name taken from data or scripts must stay inside the folder it is
// joined to: no absolute path, drive letter or ".." component.
bool FILE_is_safe_relative_path(const char *name);
// A name of a file in the folder it is joined to, and nowhere else: not
// empty, not "." or "..", and without "/", "\" or ":".
bool FILE_is_plain_file_name(const char *name);
// Creates every folder on the way to a file name (the last component is the file).
bool FILE_create_folders_for(const char *file_name);

// A 32-bit word with its four bytes in the other order: binary files written
// on a machine of the other byte order read back through it.
constexpr uint32_t FILE_swap_bytes(uint32_t word)
{
    return (word >> 24) | ((word >> 8) & 0xFF00u) | ((word << 8) & 0xFF0000u) | (word << 24);
}

// Writing that never loses the previous file: write name + ".tmp", then
// FILE_commit_replace renames it into place (or removes it when ok is false).
FILE *FILE_open_for_replace(const char *name, const char *mode = "wb");
bool FILE_commit_replace(FILE *file, const char *name, bool ok = true);
// Cuts an open file to size bytes (after writing what the stream holds).
bool FILE_truncate(FILE *file, long size);


// Names. All cut to size - 1 characters and always terminated.
void FILE_append_filename(char *out, const char *folder, const char *name, size_t size);
void FILE_fix_filename_slashes(char *text);
void FILE_put_backslash(char *text, size_t size);
void PATH_UTIL_build_relative_path(char *out, size_t size, const char *folder, const char *name);
void lowercase_last_path_components(const char *in, char *out, size_t size, int count);

// One directory search at a time, real folders only, names sorted without
// regard to case so that listings are the same on every machine.
const char *FILE_open_dir(const char *folder, const char *extension, bool upper);
const char *FILE_read_dir_entry(bool upper);

// Reads one text line into out (capacity bytes): cut at its first carriage
// return or line feed, at most capacity - 1 characters kept; the rest of an
// over-long line is dropped (not read as a line of its own) and *cut tells.
// False at the end of the file.
bool FILE_read_bounded_line(FILE *file, char *out, size_t capacity, bool *cut);

// Comma-separated values.
void EDIT_put_int_to_file(FILE *file, int value, bool end_record);
void EDIT_put_float_to_file(FILE *file, float value, bool end_record);
void FILE_reset_to_file(FILE *file);
int FILE_get_int_from_file(FILE *file);
float FILE_get_float_from_file(FILE *file);
// Forgets the reader's current line (a fresh file starts a fresh line).
void FILE_reset_reader();

