#pragma once
// Tagged text files, from their sources or the compiled "cptf.txt".

void TEXTFILE_load_text_from_source_files();
void TEXTFILE_save_compiled_text();
void TEXTFILE_load_text();
void TEXTFILE_load_compiled_text();
void TEXTFILE_destroy();
