#pragma once
// Tagged text files, from their sources or the compiled "cptf.txt".

void TEXTFILE_load_text_from_source_files();
void TEXTFILE_save_compiled_text();
void TEXTFILE_load_text();
void TEXTFILE_load_compiled_text();
void TEXTFILE_destroy();
// A line of the compiled texts, or nullptr when there is no such line.
const char *TEXTFILE_get_text_line(int line);
