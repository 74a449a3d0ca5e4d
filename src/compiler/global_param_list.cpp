#include "compiler/global_param_list.h"

// Minimal until the word lists land: nothing is loaded, every lookup misses.
char word_list_names[GPL_MAX_LISTS][GPL_NAME_SIZE];
char word_list_extensions[GPL_MAX_LISTS][GPL_NAME_SIZE];
int word_list_starts[GPL_MAX_LISTS];
int word_list_lengths[GPL_MAX_LISTS];
int number_of_global_parameter_lists_loaded = 0;
char (*word_list)[GPL_NAME_SIZE] = nullptr;
int *word_list_values = nullptr;
int total_word_list_size = 0;

void GPL_load_global_parameter_list() {}
void GPL_destroy_lists() {}
int GPL_what_is_list_number(const char *) { return -1; }
const char *GPL_what_is_list_extension(const char *) { return nullptr; }
void GPL_list_extents(const char *, int *first, int *end)
{
    if (first) *first = -1;
    if (end) *end = -1;
}
int GPL_list_size(const char *) { return 0; }
const char *GPL_get_entry_name(const char *, int) { return ""; }
int GPL_find_word_value(const char *, const char *) { return -1; }
int GPL_find_word_index(const char *, const char *) { return -1; }
int GPL_does_parameter_exist(const char *, const char *) { return -3; }
const char *GPL_what_is_list_name(int) { return ""; }
int GPL_how_many_lists() { return 0; }
const char *GPL_what_is_word_name(int) { return ""; }
int GPL_get_value_by_index(int) { return -1; }
void GPL_add_to_global_parameter_list(const char *, const char *, int) {}
void GPL_rename_entry(const char *, const char *, const char *) {}
int GPL_draw_list(const char *, int, int, int, int, int, int, int, bool, int, int, int, int) { return -1; }
