#pragma once
// The script compiler: the language definition file, its word lists and
// directives, and the compilation of every script of the SCRIPTS list into
// scriptfile.tsl, the script state map, the Global Parameter List files and
// the listings.
#include <string>

// Compiles everything the language definition file asks for. False when the
// file cannot be read or any error was reported; the previous compiled files
// (scriptfile.tsl, script_state_map.txt, the Global Parameter List files and
// datatable.dat) are then left as they were. Every message also goes to
// "DIAGNOSIS.TXT" in the working directory.
bool PARSER_parse(const char *language_file);

// Reads the language definition file and runs its directives up to
// "#INTERPRET_DIR" without compiling scripts or writing the compiled files.
// False when it could not be read or an error was reported.
bool PARSER_load_language_definition(const char *language_file);

// Word lists, for the other compiler modules. A list's index stays valid
// until the next compile.
int PARSER_create_new_word_list();
void PARSER_add_to_word_list(int list, const char *word, int value);
void PARSER_clear_word_list(int list);
int PARSER_find_word_list_name(const char *name);
// Index of the first word equal to word; with partial, of the first word that
// agrees with it over the shorter length. -1 when none.
int PARSER_is_word_in_list(int list, const char *word, bool partial);
// Gives the list at index the role its name stands for (VARIABLE, LABEL, ...).
void PARSER_check_for_special_list(const char *name, int index);

// Rewrites operator characters into names ("!=" becomes "UNEQUAL").
std::string PARSER_replace_unsuitable_chars(const std::string &text);
