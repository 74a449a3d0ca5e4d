/*
 * Keeps the hiscore tables in the global vector hs, one per unique id, and stores each table as a
 * text file of header lines, an #ENTRIES marker, bracketed entry lines and #END OF FILE. Loading
 * reads the headers, creates or replaces the table through HISCORES_create_hiscore_table, then
 * passes each entry line to HISCORES_insert_score, so entries are re-sorted and cut to the table
 * size whatever order the file holds them in. Each saved entry carries a code from
 * HISCORES_entry_check_code, and a loaded entry whose code does not match keeps its name but gets
 * score 0. The text-line variants need HISCORES_set_text_line_source first; the upload code file
 * is only ever created when absent and appended to.
 */
#include "storage/hiscores.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "storage/file_stuff.h"
#include "storage/message_sink.h"
#include "storage/project_files.h"
#include "storage/string_stuff.h"

// Indexed by what HISCORES_get_index_from_unique_id returns; replacing a table keeps its slot, so
// an index stays valid until HISCORES_destroy_hiscores.
std::vector<hiscore_table> hs;
// Mirrors hs.size(): updated on every push and on destroy, and unchanged when an existing id is
// replaced.
int number_of_hiscore_tables = 0;

namespace {
// While nullptr, file_name_of_line yields nullptr, so loading by text line returns 0 and saving by
// text line writes nothing.
HISCORES_text_line_source text_line_source = nullptr;
constexpr size_t LINE_SIZE = 512; // lines of up to 511 characters
const char upload_file_name[] = "hiscore_upload_codes.txt";

// Linear search by id, with a message for an unknown id. The pointer points into hs, so a later
// create that grows hs, or a destroy, leaves it dangling.
hiscore_table *find_table(int unique_id)
{
    int index = HISCORES_get_index_from_unique_id(unique_id);
    if (index < 0) {
        OUTPUT_message_format("Invalid unique id %i for hiscore table!", unique_id);
        return nullptr;
    }
    return &hs[(size_t)index];
}

// The entry at a position for the display texts, with the message for a
// position the table does not have.
const hiscore_entry *find_entry(int unique_id, int position)
{
    hiscore_table *table = find_table(unique_id);
    if (!table) return nullptr;
    if (position < 0 || position >= table->table_size) {
        OUTPUT_message_format("Entry %i wrong, table %i has %i entries!", position, unique_id, table->table_size);
        return nullptr;
    }
    return &table->entries[(size_t)position];
}

// Names live on one line of a text file between brackets: control characters
// (tabs, line ends) become spaces; brackets are kept, as the reader takes the
// score and the code from the end of the line.
std::string clean_name(const char *name, int name_size)
{
    std::string out;
    // Counts bytes up to name_size and treats a null name as empty; with name_size 3, "Bo\tb"
    // becomes "Bo " with the tab turned into a space.
    for (const char *c = name ? name : ""; *c && (int)out.size() < name_size; c++) {
        unsigned char u = (unsigned char)*c;
        out += (u < 32 || u == 127) ? ' ' : (char)u;
    }
    return out;
}

const char *file_name_of_line(int text_line)
{
    if (!text_line_source) return nullptr;
    const char *name = text_line_source(text_line);
    // An empty text counts as no file name, the same as no text at all.
    return (name && *name) ? name : nullptr;
}

bool read_int(const char *text, int *value)
{
    char *end = nullptr;
    // strtoll sets errno only on overflow and never clears it, so it is reset first for the ERANGE
    // check to mean this call.
    errno = 0;
    long long v = strtoll(text, &end, 10);
    // Accepts a whole base-10 number in the 32-bit range followed only by blanks: "120 " gives
    // 120, while "12x", "" and "3000000000" are rejected.
    if (end == text || errno != 0 || v < INT32_MIN || v > INT32_MAX) return false;
    while (*end == ' ' || *end == '\t') end++;
    if (*end != '\0') return false;
    *value = (int)v;
    return true;
}

// The number a header line gives (0 when none; clamped to the int range).
int leading_int(const char *text)
{
    // Takes whatever number the text starts with and ignores the rest: "12abc" gives 12 and "abc"
    // gives 0; a value past the long long range arrives as its limit and is clamped too.
    long long v = strtoll(text, nullptr, 10);
    return v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : (int)v);
}

// "[name][score][code]" after the leading blanks; the name may itself hold
// brackets, so the code and the score are taken from the end.
bool parse_entry_line(const char *line, std::string *name, int *score, std::string *code)
{
    while (*line == '\t' || *line == ' ') line++;
    std::string text(line);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    // Anything shorter than six characters or not wrapped in brackets is not an entry and is
    // skipped by the loader.
    if (text.size() < 6 || text.front() != '[' || text.back() != ']') return false;
    text = text.substr(1, text.size() - 2); // name][score][code
    // Example: "[Al][Bob][120][ABCDEFGH]" becomes "Al][Bob][120][ABCDEFGH"; the last "][" gives
    // code "ABCDEFGH", the next gives score 120, leaving the name "Al][Bob". A "][" at the very
    // start means there is no score part.
    size_t code_start = text.rfind("][");
    if (code_start == std::string::npos || code_start == 0) return false;
    *code = text.substr(code_start + 2);
    text.resize(code_start); // name][score
    size_t score_start = text.rfind("][");
    if (score_start == std::string::npos) return false;
    // An empty or non-numeric score part, as in "[][][X]", rejects the line.
    if (!read_int(text.substr(score_start + 2).c_str(), score)) return false;
    *name = text.substr(0, score_start);
    return true;
}
} // namespace

void HISCORES_set_text_line_source(HISCORES_text_line_source source) { text_line_source = source; }

// ---------------------------------------------------------------- tables

int HISCORES_get_index_from_unique_id(int unique_id)
{
    // The first match is the only one, because creating an existing id replaces its table instead
    // of adding another.
    for (size_t i = 0; i < hs.size(); i++) {
        if (hs[i].unique_id == unique_id) return (int)i;
    }
    return -1;
}

int HISCORES_create_hiscore_table(int unique_id, int type, int table_size, int name_size, int score_size)
{
    // A score size of 0 is allowed and just means no padding; tables and names need at least one
    // entry and one character.
    if (table_size < 1 || table_size > HISCORE_MAX_TABLE_SIZE || name_size < 1 || name_size > HISCORE_MAX_NAME_SIZE ||
        score_size < 0 || score_size > HISCORE_MAX_SCORE_SIZE) {
        OUTPUT_message_format("Hiscore table %i cannot be made with %i entries, names of %i and scores of %i "
                              "characters (at most %i entries, names of %i, scores of %i).",
                              unique_id, table_size, name_size, score_size, HISCORE_MAX_TABLE_SIZE,
                              HISCORE_MAX_NAME_SIZE, HISCORE_MAX_SCORE_SIZE);
        return -1;
    }
    hiscore_table table;
    table.unique_id = unique_id;
    table.type = type;
    table.table_size = table_size;
    table.name_size = name_size;
    table.score_size = score_size;
    // Filling all entries with empty names and zero scores keeps entries.size() equal to
    // table_size, which the pop-then-insert in HISCORES_insert_score relies on.
    table.entries.assign((size_t)table_size, hiscore_entry{});
    // A second table with the same id could never be reached: replace the first.
    int index = HISCORES_get_index_from_unique_id(unique_id);
    // The replaced table keeps its index, so the count of tables does not change.
    if (index >= 0) {
        hs[(size_t)index] = std::move(table);
        return index;
    }
    hs.push_back(std::move(table));
    number_of_hiscore_tables = (int)hs.size();
    return number_of_hiscore_tables - 1;
}

void HISCORES_destroy_hiscores()
{
    hs.clear();
    // Frees the vector's storage as well as its tables.
    hs.shrink_to_fit();
    number_of_hiscore_tables = 0;
}

int HISCORES_insert_score(int unique_id, const char *name, int score)
{
    hiscore_table *table = find_table(unique_id);
    if (!table) return -1;
    int position = 0;
    while (position < table->table_size && table->entries[(size_t)position].score > score) position++;
    // Returning table_size means the score did not qualify and the table is unchanged.
    if (position >= table->table_size) return position;
    // Dropping the last entry before inserting keeps the size at table_size.
    table->entries.pop_back();
    table->entries.insert(table->entries.begin() + position, hiscore_entry{clean_name(name, table->name_size), score});
    return position;
}

int HISCORE_get_score(int unique_id, int position)
{
    hiscore_table *table = find_table(unique_id);
    if (!table) return 0;
    // With -1 this is the lowest entry, and since ties are placed above, any score at least this
    // high enters the table.
    if (position == -1) position = table->table_size - 1;
    if (position < 0 || position >= table->table_size) {
        OUTPUT_message_format("Entry %i wrong, table %i has %i entries!", position, unique_id, table->table_size);
        return 0;
    }
    return table->entries[(size_t)position].score;
}

const char *HISCORE_get_hiscore_name(int unique_id, int position)
{
    const hiscore_entry *entry = find_entry(unique_id, position);
    // The pointer is into the entry's string and is valid only until the table is next changed or
    // replaced.
    return entry ? entry->name.c_str() : nullptr;
}

std::string HISCORE_get_hiscore_score(int unique_id, int position, bool zero_padded)
{
    const hiscore_entry *entry = find_entry(unique_id, position);
    if (!entry) return "";
    // find_entry succeeded, so the index looked up again here is non-negative.
    const hiscore_table &table = hs[(size_t)HISCORES_get_index_from_unique_id(unique_id)];
    std::string digits = std::to_string(entry->score);
    // Pads on the left to score_size and never cuts: score 42 with size 5 gives "00042" or "
    // 42", and a score with more digits is returned in full.
    if ((int)digits.size() < table.score_size) {
        digits.insert(0, (size_t)table.score_size - digits.size(), zero_padded ? '0' : ' ');
    }
    return digits;
}

std::string HISCORE_get_hiscore_name_and_score(int unique_id, int position, bool zero_padded, bool name_first, int gap)
{
    const hiscore_entry *entry = find_entry(unique_id, position);
    if (!entry) return "";
    std::string name = entry->name;
    std::string score = HISCORE_get_hiscore_score(unique_id, position, zero_padded);
    // The gap is clamped to between 0 and HISCORE_MAX_GAP spaces; names are not padded, so only
    // the score width is fixed.
    std::string spaces((size_t)(gap < 0 ? 0 : (gap > HISCORE_MAX_GAP ? HISCORE_MAX_GAP : gap)), ' ');
    return name_first ? name + spaces + score : score + spaces + name;
}

// ---------------------------------------------------------------- check codes

std::string HISCORES_entry_check_code(int unique_id, const char *name, int score)
{
    char text[LINE_SIZE + 64];
    // The code depends only on the id, name and score, which is what lets the loader recompute and
    // compare what the saver wrote.
    snprintf(text, sizeof text, "%i%s%i", unique_id, name ? name : "", score);
    // FNV-1a over the text, then a final mix, spelt as 8 letters of 4 bits each.
    uint32_t hash = 2166136261u ^ 0x4B455354u;
    for (const unsigned char *c = (const unsigned char *)text; *c; c++) hash = (hash ^ *c) * 16777619u;
    hash ^= hash >> 15;
    hash *= 0x2C1B3C6Du;
    hash ^= hash >> 12;
    std::string code(8, 'A');
    // Each of the 8 letters is one 4-bit group of the hash, highest first, so every letter is
    // between 'A' and 'P'.
    for (int i = 0; i < 8; i++) code[(size_t)i] = (char)('A' + ((hash >> (28 - 4 * i)) & 15));
    return code;
}

// ---------------------------------------------------------------- files

int HISCORES_load_hiscore_table(int text_line)
{
    const char *name = file_name_of_line(text_line);
    return name ? HISCORES_load_hiscore_table_from_file(name) : 0;
}

void HISCORES_save_hiscore_table(int unique_id, int text_line)
{
    const char *name = file_name_of_line(text_line);
    if (name) HISCORES_save_hiscore_table_to_file(unique_id, name);
}

int HISCORES_load_hiscore_table_from_file(const char *file_name)
{
    // File names from data must pass the relative-path check before anything is opened.
    if (!file_name || !FILE_is_safe_relative_path(file_name)) return 0;
    FILE *file = FILE_open_project_read_case_fallback(file_name);
    if (!file) return 0;
    struct header_value {
        const char *keyword;
        int value;
        bool found;
    } header[5] = {{"#HI-SCORE TABLE SIZE = ", 0, false},
                   {"#HI-SCORE NAME SIZE = ", 0, false},
                   {"#HI-SCORE SCORE SIZE = ", 0, false},
                   {"#HI-SCORE TABLE TYPE = ", 0, false},
                   {"#HI-SCORE UNIQUE ID = ", 0, false}};
    char line[LINE_SIZE];
    bool cut = false;
    int unique_id = 0;
    bool entries = false;
    while (FILE_read_bounded_line(file, line, sizeof line, &cut)) {
        if (!entries) {
            // Every keyword is tried on every line before #ENTRIES, so the headers may come in any
            // order, and a later line with the same keyword overrides an earlier one.
            for (header_value &h : header) {
                const char *number = STRING_end_of_string(line, h.keyword);
                if (number) {
                    h.found = true;
                    h.value = leading_int(number);
                }
            }
            // The keyword scan runs on this line too before #ENTRIES is tested, so a header on the
            // #ENTRIES line still counts.
            if (!strstr(line, "#ENTRIES")) continue;
            for (const header_value &h : header) {
                // A file lacking any of the five headers creates no table and returns 0.
                if (!h.found) {
                    fclose(file);
                    return 0;
                }
            }
            unique_id = header[4].value;
            // This replaces any table already in memory with the same id, so its current scores
            // are lost even if the file then holds no entries.
            if (HISCORES_create_hiscore_table(unique_id, header[3].value, header[0].value, header[1].value,
                                              header[2].value) < 0) {
                fclose(file);
                return 0;
            }
            entries = true;
            continue;
        }
        // Reaching the end of the file without this marker is accepted the same way.
        if (strstr(line, "#END OF FILE")) break;
        if (cut) continue; // a line too long to be an entry this table wrote
        std::string name, code;
        int score = 0;
        if (!parse_entry_line(line, &name, &score, &code)) continue;
        bool genuine = code == HISCORES_entry_check_code(unique_id, name.c_str(), score);
        // A forged or damaged line still takes a place in the table, but with score 0.
        HISCORES_insert_score(unique_id, name.c_str(), genuine ? score : 0);
    }
    fclose(file);
    // 1 once the table was created, even if no entry line was valid.
    return entries ? 1 : 0;
}

bool HISCORES_save_hiscore_table_to_file(int unique_id, const char *file_name)
{
    hiscore_table *table = find_table(unique_id);
    if (!table || !file_name) return false;
    std::string name = MAIN_get_project_filename(file_name, true);
    // An empty project file name means nowhere to write, and nothing is written.
    if (name.empty()) return false;
    FILE *file = FILE_open_for_replace(name.c_str(), "w");
    if (!file) return false;
    fprintf(file, "#HI-SCORE TABLE SIZE = %i\n", table->table_size);
    fprintf(file, "#HI-SCORE NAME SIZE = %i\n", table->name_size);
    fprintf(file, "#HI-SCORE SCORE SIZE = %i\n", table->score_size);
    fprintf(file, "#HI-SCORE TABLE TYPE = %i\n", table->type);
    fprintf(file, "#HI-SCORE UNIQUE ID = %i\n\n", table->unique_id);
    fprintf(file, "#ENTRIES\n");
    for (const hiscore_entry &entry : table->entries) {
        // Names cannot contain line breaks because clean_name turned control characters into
        // spaces, so each entry stays on one line as the loader expects.
        fprintf(file, "\t[%s][%i][%s]\n", entry.name.c_str(), entry.score,
                HISCORES_entry_check_code(table->unique_id, entry.name.c_str(), entry.score).c_str());
    }
    fprintf(file, "#END OF FILE\n");
    // The previous file is replaced only here; the result says whether the new file was put in
    // place.
    return FILE_commit_replace(file, name.c_str());
}

// ---------------------------------------------------------------- upload codes

void HISCORES_check_for_and_replace_upload_code_file()
{
    FILE *existing = FILE_open_project_read_case_fallback(upload_file_name);
    // An existing upload file is never rewritten, so the codes already in it are kept.
    if (existing) {
        fclose(existing);
        return;
    }
    std::string name = MAIN_get_project_filename(upload_file_name, true);
    if (name.empty()) return;
    FILE *file = FILE_open_for_replace(name.c_str(), "w");
    if (!file) return;
    fputs("Hiscore Upload Code List\n"
          "------------------------\n"
          "\n"
          "This contains a chronological list of all the hiscores you've ever achieved,\n"
          "so the newest ones will always be at the bottom.\n"
          "\n"
          "To use a code, simply copy everything between the []'s from the appropriate\n"
          "line and paste it into the box on the Kestran scoreboard web page.\n"
          "\n",
          file);
    FILE_commit_replace(file, name.c_str());
}

void HISCORES_append_new_hiscore(int, int score)
{
    // Makes sure the file and its header exist before the first code is appended.
    HISCORES_check_for_and_replace_upload_code_file();
    std::string name = MAIN_get_project_filename(upload_file_name, true);
    if (name.empty()) return;
    // Appended in place rather than through a temporary file, so earlier lines stay untouched.
    FILE *file = FILE_open_native(name.c_str(), "a");
    if (!file) return;
    time_t now = time(nullptr);
    struct tm local;
    char when[64] = "";
    // If local time cannot be worked out, the date is left empty and the line is still written.
    if (localtime_r(&now, &local)) strftime(when, sizeof when, "%a %b %e %H:%M:%S %Y", &local);
    STRING_strip_all_disposable(when);
    char code[UUENCODE_MAX_OUTPUT];
    const int values[1] = {score}, widths[1] = {4};
    // Only the score and HISCORE_GAME_NUMBER go into the code; the table id is not used.
    uuencode_generic(code, HISCORE_GAME_NUMBER, 1, values, widths);
    fprintf(file, "Hi-score %i scored on %s = [%s]\n", score, when, code);
    fclose(file);
}
