#pragma once
// Compiled scripts: the in-memory model, the "scriptfile.tsl" reader and
// writer, the continue-state label map and the compatibility fingerprint.
#include <cstdint>
#include <cstdio>
#include <vector>

// Argument kinds with a fixed meaning; every other kind is a constant.
constexpr int32_t ARG_KIND_EMPTY = -1;
constexpr int32_t ARG_KIND_COMMAND = -4;
constexpr int32_t ARG_KIND_VARIABLE = -12;
constexpr int32_t ARG_KIND_OPERATION = -96;
constexpr int32_t ARG_KIND_BOUNDS = -100;
// Argument flags.
constexpr int32_t ARG_FLAG_IDENTITY = 1; // "WORD1.WORD2": variable value of the entity whose id is in variable kind
constexpr int32_t ARG_FLAG_NEGATE = 2;
constexpr int32_t ARG_FLAG_INVERT = 4;

struct script_argument {
    int32_t kind;
    int32_t value;
    int32_t flags;
};

struct script_line {
    const script_argument *arguments; // into the shared argument table
    int32_t argument_count;
    int32_t command_index; // position of the argument of kind -4 (the last one), else 0
    int32_t indentation;
};

// A script line as the compiler builds it.
struct script_source_line {
    std::vector<script_argument> arguments;
    int32_t indentation = 0;
};

extern script_line *scr;
// Changes whenever the loaded scripts change, so that forms derived from
// them (the interpreter's decoded lines) know to be rebuilt.
extern unsigned script_generation;
extern int32_t *scr_lookup; // script_count + 1 entries; the last is script_line_count
extern int script_count;
extern int script_line_count;

struct scripting_state_label_entry {
    int32_t script;
    int32_t line;
    char name[64];
};
extern std::vector<scripting_state_label_entry> scripting_state_label_entries;

// The header sanity limit: at most this many data words.
constexpr int64_t SCRIPTING_MAX_DATA_WORDS = 49999999;

// Returns 1 when the file cannot be opened, 0 otherwise (a rejected file
// loads no scripts and shows why).
int SCRIPTING_load_script(const char *path);
void SCRIPTING_destroy_all_scripts();
// Writes scriptfile.tsl (through a temporary file). script_first_lines has one
// entry per script. False (with a message) when it cannot be written.
bool SCRIPTING_write_script_file(const char *file_name, const std::vector<int32_t> &script_first_lines,
                                 const std::vector<script_source_line> &lines);

// Installs compiled lines held in memory as the loaded scripts (the same model
// the reader builds; used by tests and tools).
void SCRIPTING_install_scripts(const std::vector<int32_t> &script_first_lines,
                               const std::vector<script_source_line> &lines);

int SCRIPTING_resolve_continue_state_line(int script, const char *label, int offset);
bool SCRIPTING_is_persistent_continue_script(int script);
int SCRIPTING_get_continue_compatibility_build_id();
// The entity state block of a save file: the line-valued variables of a
// persistent script written as labels (savegame_state_overrides.cpp).
void SCRIPTING_output_entity_state_overrides_to_file(int entity, FILE *file);
