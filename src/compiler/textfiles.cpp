#include "compiler/textfiles.h"

void TEXTFILE_load_text_from_source_files() {}
void TEXTFILE_save_compiled_text() {}
void TEXTFILE_load_text() {}
void TEXTFILE_load_compiled_text() {}
void TEXTFILE_destroy() {}
const char *TEXTFILE_get_text_line(int) { return nullptr; }
