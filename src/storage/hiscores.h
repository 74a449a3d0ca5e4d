#pragma once
// Hiscore tables: ranked (name, score) lists identified by a unique id, each
// kept in a text file whose entries carry a check code, and the upload code
// file "hiscore_upload_codes.txt" that players copy codes from.
#include <string>
#include <vector>

constexpr int HISCORE_MAX_TABLE_SIZE = 10000;
constexpr int HISCORE_MAX_NAME_SIZE = 255;
constexpr int HISCORE_MAX_SCORE_SIZE = 32;
constexpr int HISCORE_MAX_GAP = 255;
// The number that names this game to the scoreboard in upload codes.
constexpr int HISCORE_GAME_NUMBER = 1;

struct hiscore_entry {
    std::string name; // at most the table's name size, no control characters
    int score = 0;
};

struct hiscore_table {
    int unique_id = 0;
    int type = 0; // stored and saved, not interpreted
    int table_size = 0;
    int name_size = 0;
    int score_size = 0;           // minimum printed width of a score
    std::vector<hiscore_entry> entries; // table_size entries, best first
};

// In creation order; ids are unique (creating an id again replaces its table).
extern std::vector<hiscore_table> hs;
extern int number_of_hiscore_tables;

// Table files are named by lines of the project's compiled text; the runtime
// installs the lookup when it is set up (nullptr: no file names are known).
using HISCORES_text_line_source = const char *(*)(int line);
void HISCORES_set_text_line_source(HISCORES_text_line_source source);

// Creates a table of empty names and zero scores, replacing the entries of a
// table that already has the id. Returns its index, or -1 (with a message)
// when a size is out of range.
int HISCORES_create_hiscore_table(int unique_id, int type, int table_size, int name_size, int score_size);
void HISCORES_destroy_hiscores();
// 1 when a table was read from the file named by the text line, else 0.
int HISCORES_load_hiscore_table(int text_line);
void HISCORES_save_hiscore_table(int unique_id, int text_line);
// The same by file name (resolved as a project file for reading, written to
// the working directory); the save returns false when nothing was written.
int HISCORES_load_hiscore_table_from_file(const char *file_name);
bool HISCORES_save_hiscore_table_to_file(int unique_id, const char *file_name);

// Inserts and returns the position (0 = best); table size when the score is
// too low to enter, -1 for an unknown id.
int HISCORES_insert_score(int unique_id, const char *name, int score);
// Position -1 is the last entry.
int HISCORE_get_score(int unique_id, int position);
int HISCORES_get_index_from_unique_id(int unique_id);

// Texts for display. The name is nullptr, and the others "", when the table
// or position does not exist.
const char *HISCORE_get_hiscore_name(int unique_id, int position);
std::string HISCORE_get_hiscore_score(int unique_id, int position, bool zero_padded);
std::string HISCORE_get_hiscore_name_and_score(int unique_id, int position, bool zero_padded, bool name_first, int gap);

// The 8-letter check code of an entry.
std::string HISCORES_entry_check_code(int unique_id, const char *name, int score);

// Upload codes.
void HISCORES_append_new_hiscore(int unique_id, int score);
void HISCORES_check_for_and_replace_upload_code_file();
