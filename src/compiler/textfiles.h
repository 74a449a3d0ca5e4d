#pragma once
// Tagged text files: every displayed or file-name text of a project, one
// line per text, addressed by line number. They load from the source files
// of the project's "TEXTFILES" folder or from the compiled "cptf.txt".
#include <string>
#include <vector>

constexpr int TEXTFILE_TAG_SIZE = 64;           // tags keep at most 63 characters
constexpr size_t TEXTFILE_MAX_LINE = 65535;     // longest source (and compiled) line
extern const char TEXTFILE_COMPILED_NAME[];     // "cptf.txt"

struct text_line {
    std::string tag; // upper case; not kept by "cptf.txt"
    int length = 0;
    std::string text;
};

extern std::vector<text_line> tx;
extern int textfile_line_count;

// From the sources in the order the word lists give: as many lines as the
// "TEXT" list has words, read from the files of the "TEXTFILES" list.
void TEXTFILE_load_text();
// From the sources without the word lists: every ".TXT" file of the
// "TEXTFILES" folder, in byte order of the upper-cased names.
void TEXTFILE_load_text_from_source_files();
// Writes "cptf.txt" (through a temporary file); false when it cannot be written.
bool TEXTFILE_save_compiled_text();
void TEXTFILE_load_compiled_text();
void TEXTFILE_destroy();

// The text of line n; "INVALID INDEX!" for a line that does not exist.
const char *TEXTFILE_get_line_by_index(int n);
// Its length (0 for a line that does not exist).
int TEXTFILE_get_line_length_by_index(int n);
// The length minus 1 (-1 for a line that does not exist).
int TEXTFILE_get_text_length(int n);
// The text of line n, or nullptr when there is no such line.
const char *TEXTFILE_get_text_line(int n);
