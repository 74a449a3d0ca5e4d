#pragma once
// The Global Parameter List: named word lists whose words carry integer
// values; the engine's way of turning names into numbers and back.
#include <string>
#include <vector>

constexpr int GPL_MAX_LISTS = 64;
constexpr int GPL_NAME_SIZE = 64; // names and words hold at most 63 characters

extern char word_list_names[GPL_MAX_LISTS][GPL_NAME_SIZE];
extern char word_list_extensions[GPL_MAX_LISTS][GPL_NAME_SIZE];
extern int word_list_starts[GPL_MAX_LISTS];
extern int word_list_lengths[GPL_MAX_LISTS];
extern int number_of_global_parameter_lists_loaded;
extern char (*word_list)[GPL_NAME_SIZE];
extern int *word_list_values;
extern int total_word_list_size;

// Loads "gpl_list_size.txt" and "global_parameter_list.txt" (project files).
void GPL_load_global_parameter_list();
void GPL_destroy_lists();

// Lookups by list name (exact, case-sensitive; -1 when not found).
int GPL_what_is_list_number(const char *name);
const char *GPL_what_is_list_extension(const char *name); // nullptr when no such list
void GPL_list_extents(const char *name, int *first, int *end);
int GPL_list_size(const char *name);                     // 0 when no such list
const char *GPL_get_entry_name(const char *name, int n); // "" when out of range
int GPL_find_word_value(const char *name, const char *word);
int GPL_find_word_index(const char *name, const char *word);
int GPL_does_parameter_exist(const char *name, const char *word);

// Lookups by index; out-of-range indices answer "" or -1.
const char *GPL_what_is_list_name(int list);
int GPL_how_many_lists();
const char *GPL_what_is_word_name(int global_index);
int GPL_get_value_by_index(int global_index);

// Editing (the editor).
void GPL_add_to_global_parameter_list(const char *name, const char *word, int value);
void GPL_rename_entry(const char *name, const char *old_word, const char *new_word);
// One visible line of a word list laid out in a box (GPL_draw_list draws them).
struct GPL_list_line {
    int number; // the word's position in its list
    int y;
    bool hover; // the mouse is over this line
    std::string text;
};
// Lays out the words of a list from `first` in lines of line_height, cut to
// the box's width (8 pixels a character), optionally numbered "007 : WORD".
// Returns the word under the mouse, or -1.
int GPL_lay_out_list(const char *name, int x, int y, int width, int height, int first, int mouse_x, int mouse_y,
                     bool numbered, int line_height, std::vector<GPL_list_line> &lines);
