#pragma once
// The Global Parameter List: named word lists with integer values.

void GPL_load_global_parameter_list();
void GPL_destroy_lists();
int GPL_find_word_value(const char *list, const char *word);
const char *GPL_get_entry_name(const char *list, int n);
