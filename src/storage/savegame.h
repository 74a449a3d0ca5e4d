#pragma once
// The save-file format: its sections and lines, the check code, reading the
// entity section back into loaded records, and writing through a temporary
// file that only replaces the previous save once it is complete.
//
// A save file is text. Its last line is "#SAVE FILE CHECKSUM = " and an
// 8-letter code over every byte before that line; a file whose code does not
// match, whose check line is missing or that does not end with it is refused.
// What goes into the sections (which entities, flags and relinks) is the
// script runtime's part (script_runtime/savegame_entities).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr int SAVEGAME_CODE_LENGTH = 8;
// Lines are read with room to spare beyond the writers' longest line.
constexpr size_t SAVEGAME_LINE_SIZE = 1024;
constexpr int SAVEGAME_LABEL_SIZE = 64; // label names of states: 63 characters

// ---------------------------------------------------------------- the check code

// 8 letters from the CRC-32 of the bytes, 4 bits a letter: any change of one
// byte, or of a run of up to 32 bits, always changes the code.
std::string SAVEGAME_check_code(const void *data, size_t size);
// Checks a whole file. True when it ends with a check line whose code matches
// every byte before that line; size receives the file size (-1 when it
// cannot be read).
bool SAVEGAME_file_is_intact(const char *file_name, long *size);

// ---------------------------------------------------------------- writing

// A save being written: sections are appended to the temporary file (by name,
// so other modules can append their blocks), and the finished file replaces
// the previous save in one rename.
struct savegame_writer {
    std::string final_name;
    std::string temporary_name;
    bool ok = false;
};
// Creates an empty temporary file beside the save; false when it cannot.
bool SAVEGAME_begin_file(savegame_writer &writer, const char *file_name);
// Opens the temporary file for appending a section (nullptr marks the writer
// failed); SAVEGAME_end_section closes it and records a write error.
FILE *SAVEGAME_begin_section(savegame_writer &writer);
void SAVEGAME_end_section(savegame_writer &writer, FILE *file);
// True when the temporary file ends with the text (a block another module
// appended by name was written in full).
bool SAVEGAME_file_ends_with(const savegame_writer &writer, const char *text);
// Appends the check line, flushes to the disk and renames the file into
// place. When anything failed the temporary file is removed and the previous
// save stays as it was. The final size goes to size (-1 when unknown).
bool SAVEGAME_finish_file(savegame_writer &writer, long *size);
void SAVEGAME_abandon_file(savegame_writer &writer);

// The sections' lines, in the order a file holds them.
void SAVEGAME_write_header(FILE *file, int id);
void SAVEGAME_write_flag_section_start(FILE *file);
void SAVEGAME_write_flag_line(FILE *file, const char *name, int value);
void SAVEGAME_write_section_end(FILE *file); // "#END_OF_DATA" and a blank line
void SAVEGAME_write_entity_section_start(FILE *file, int count);
void SAVEGAME_write_entity_tag(FILE *file, int tag);
void SAVEGAME_write_variables_start(FILE *file, int count);
void SAVEGAME_write_variable(FILE *file, const char *name, int value);
void SAVEGAME_write_variables_end(FILE *file);
void SAVEGAME_write_references_start(FILE *file, int count);
void SAVEGAME_write_reference(FILE *file, const char *name, int tag);
void SAVEGAME_write_references_end(FILE *file);
void SAVEGAME_write_entity_end(FILE *file);
void SAVEGAME_write_entity_section_end(FILE *file);

// ---------------------------------------------------------------- reading

// The global flags section: calls found(name, value) for every flag line.
// False when the file cannot be read.
using SAVEGAME_flag_found = void (*)(const char *name, int value, void *context);
bool SAVEGAME_read_global_flags(const char *file_name, SAVEGAME_flag_found found, void *context);

struct savegame_loaded_state {
    int slot;
    char label[SAVEGAME_LABEL_SIZE];
    int offset;
};

struct savegame_loaded_array {
    int unique_id = 0;
    int size_x = 0, size_y = 0, size_z = 0;
    bool usable = false; // its sizes were given and fit in what the file could hold
    std::vector<int32_t> values;
};

// One saved entity as read back. Variables and references name slots of the
// current "VARIABLE" list; a name the list no longer has is left out.
struct savegame_loaded_entity {
    int tag = -1;
    std::vector<int> variable_slots;
    std::vector<int32_t> variable_values;
    std::vector<int> reference_slots;
    std::vector<int> reference_tags;
    std::vector<savegame_loaded_state> states;
    std::vector<savegame_loaded_array> arrays;
};

// Resolves a variable name to its slot (0..271), or -1.
using SAVEGAME_slot_of = int (*)(const char *name);
// Reads the entity section into records. Counts and sizes are checked against
// the file's size before anything is allocated. False when the file cannot
// be read.
bool SAVEGAME_read_entity_records(const char *file_name, SAVEGAME_slot_of slot_of,
                                  std::vector<savegame_loaded_entity> &records);
