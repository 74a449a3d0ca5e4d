#include "compiler/global_param_list.h"

void GPL_load_global_parameter_list() {}
void GPL_destroy_lists() {}
int GPL_find_word_value(const char *, const char *) { return -1; }
const char *GPL_get_entry_name(const char *, int) { return ""; }
