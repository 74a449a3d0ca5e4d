/*
 * Loads named word lists from two project text files and answers lookups on them. read_size_file
 * takes the announced total word count from the size file, which serves only to reserve room.
 * GPL_load_global_parameter_list then walks the list file: name, extension and size lines define a
 * list, and the size line is followed by that many word lines, each stored by store_word_line. The
 * words of all lists sit back to back in word_list and word_list_values, in the order their size
 * lines appear, and each list is known by its start and length. Queries find a list by a linear
 * name search, while editing inserts into this shared table and shifts the starts of the later
 * lists.
 */
#include "compiler/global_param_list.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "storage/message_sink.h"
#include "storage/log.h"
#include "storage/project_files.h"
#include "storage/file_stuff.h"
#include "storage/string_stuff.h"

// Indexed by list slot; a slot counts as loaded only below
// number_of_global_parameter_lists_loaded.
char word_list_names[GPL_MAX_LISTS][GPL_NAME_SIZE];
char word_list_extensions[GPL_MAX_LISTS][GPL_NAME_SIZE];
int word_list_starts[GPL_MAX_LISTS];
int word_list_lengths[GPL_MAX_LISTS];
int number_of_global_parameter_lists_loaded = 0;
// Heap table of fixed-size words, grown by reserve_words and shared by all lists; word_list_values
// runs parallel to it, one value per row.
char (*word_list)[GPL_NAME_SIZE] = nullptr;
int *word_list_values = nullptr;
// Rows in use; word_capacity may be larger.
int total_word_list_size = 0;

namespace {
// The word table never holds more than this; the size file may not ask for more.
constexpr int GPL_MAX_WORDS = 1 << 20;
constexpr int GPL_LINE_LENGTH = 127;
// A broken file gives at most this many messages; the rest are summed up in one.
constexpr int GPL_MAX_PROBLEMS_SHOWN = 8;

const char size_file_name[] = "gpl_list_size.txt";
const char list_file_name[] = "global_parameter_list.txt";
const char name_keyword[] = "#PARAMETER LIST NAME = ";
const char extension_keyword[] = "#PARAMETER LIST EXTENSION = ";
const char size_keyword[] = "#PARAMETER LIST SIZE = ";
const char block_keyword[] = "#PARAMETER LIST ";
const char end_keyword[] = "#END_OF_PARAMETER_LIST";

// Rows allocated in word_list and word_list_values; set back to zero whenever the table is freed.
int word_capacity = 0;
// Reset at the start of each load; report_problem keeps counting past the cap so the load can say
// how many problems were hidden.
int problems_reported = 0;

void report_problem(const char *format, ...) __attribute__((format(printf, 1, 2)));
void report_problem(const char *format, ...)
{
    problems_reported++;
    if (problems_reported > GPL_MAX_PROBLEMS_SHOWN) return;
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    MAIN_add_to_log(text);
    OUTPUT_message(text);
}

// Makes room for count words; the table grows by doubling so that loading
// stays linear. False (and nothing changed) when memory runs out.
bool reserve_words(int count)
{
    if (count <= word_capacity) return true;
    // Example: a capacity of 100 asked for 101 grows to 200, and a first request grows to at least
    // 64; the cap at GPL_MAX_WORDS can leave less than was asked, which is refused.
    long long wanted = word_capacity < 64 ? 64 : (long long)word_capacity * 2;
    if (wanted < count) wanted = count;
    if (wanted > GPL_MAX_WORDS) wanted = GPL_MAX_WORDS;
    if (wanted < count) return false;
    // Both tables are resized to the same capacity so every word index is valid in both.
    void *words = realloc(word_list, (size_t)wanted * GPL_NAME_SIZE);
    if (!words) return false;
    word_list = static_cast<char(*)[GPL_NAME_SIZE]>(words);
    void *values = realloc(word_list_values, (size_t)wanted * sizeof(int));
    if (!values) return false;
    word_list_values = static_cast<int *>(values);
    word_capacity = (int)wanted;
    return true;
}

// One line of a list file: cut at its first carriage return or line feed,
// at most 127 characters kept (the rest of an over-long line is dropped, not
// read as a line of its own).
struct line_reader {
    FILE *file;
    const char *file_name;
    int line_number;
    char text[GPL_LINE_LENGTH + 1];
};

bool read_line(line_reader &reader)
{
    bool cut = false;
    if (!FILE_read_bounded_line(reader.file, reader.text, sizeof reader.text, &cut)) return false;
    reader.line_number++;
    // Keywords and words are matched only after uppercasing, so loaded names and words are all
    // upper case and exact lookups must use upper-case names.
    STRING_uppercase(reader.text);
    if (cut) {
        report_problem("'%s' line %d is longer than %d characters; the rest of it is ignored.", reader.file_name,
                       reader.line_number, GPL_LINE_LENGTH);
    }
    return true;
}

// A whole decimal number in int range, with blanks around it allowed.
bool parse_whole_number(const char *text, long long low, long long high, int *out)
{
    while (*text == ' ' || *text == '\t') text++;
    if (!*text) return false;
    errno = 0;
    char *end = nullptr;
    long long value = strtoll(text, &end, 10);
    // ERANGE catches values beyond long long, and the range check below holds the result to [low,
    // high]; e.g. "  12 " passes and "12x" fails.
    if (end == text || errno == ERANGE) return false;
    while (*end == ' ' || *end == '\t') end++;
    if (*end) return false;
    if (value < low || value > high) return false;
    *out = (int)value;
    return true;
}

// The value of a "NUMBER" word, as the C library's atoi reads it but without
// overflow.
int decimal_value(const char *word)
{
    if (!word) return 0;
    // Unlike parse_whole_number, trailing text is ignored and text without digits reads 0: "12abc"
    // gives 12.
    long long value = strtoll(word, nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return (int)value;
}

void copy_name(char *out, const char *text, const char *what, const line_reader &reader)
{
    // A false result from STRING_copy is taken as truncation; the cut name is still kept.
    if (!STRING_copy(out, text, GPL_NAME_SIZE)) {
        report_problem("'%s' line %d: the %s '%.80s...' is longer than %d characters and is cut.", reader.file_name,
                       reader.line_number, what, text, GPL_NAME_SIZE - 1);
    }
}

// Returns the first slot with this exact name, so a name loaded twice resolves to its earlier
// list.
int find_list(const char *name)
{
    if (!name) return -1;
    for (int i = 0; i < number_of_global_parameter_lists_loaded; i++) {
        if (strcmp(word_list_names[i], name) == 0) return i;
    }
    return -1;
}

// The global index of the first word of the list equal to word, or -1.
int find_word_in_list(int list, const char *word)
{
    if (list < 0 || !word) return -1;
    int end = word_list_starts[list] + word_list_lengths[list];
    for (int g = word_list_starts[list]; g < end; g++) {
        if (strcmp(word_list[g], word) == 0) return g;
    }
    return -1;
}

enum class word_outcome { stored, skipped, table_full };

// Splits one word line at blanks and "=" into the word and its value.
word_outcome store_word_line(line_reader &reader, const char *list_name, int *running_total, int announced,
                             bool *told_about_growth)
{
    char *save = nullptr;
    // strtok_r writes terminators into reader.text; anything after the value is ignored.
    const char *word = strtok_r(reader.text, " =\t", &save);
    if (!word) {
        report_problem("'%s' line %d: a word of list '%s' is missing; the line is skipped.", reader.file_name,
                       reader.line_number, list_name);
        return word_outcome::skipped;
    }
    const char *value_text = strtok_r(nullptr, " =\t", &save);
    int value = 0;
    if (!value_text) {
        report_problem("'%s' line %d: the word '%.80s' of list '%s' has no value; it reads 0.", reader.file_name,
                       reader.line_number, word, list_name);
    } else if (!parse_whole_number(value_text, INT_MIN, INT_MAX, &value)) {
        report_problem("'%s' line %d: the value '%.40s' of the word '%.80s' is not a whole number; it reads 0.",
                       reader.file_name, reader.line_number, value_text, word);
        value = 0;
    }
    // Checked after the value is parsed, so a full table stops loading at this line without
    // storing it.
    if (*running_total >= GPL_MAX_WORDS || !reserve_words(*running_total + 1)) {
        report_problem("'%s' line %d: the word table is full (%d words at most); loading stops here.",
                       reader.file_name, reader.line_number, GPL_MAX_WORDS);
        return word_outcome::table_full;
    }
    // Warns only once per load, the first time the running total reaches the announced count;
    // announced is -1 when the size file gave none, which turns the warning off.
    if (announced >= 0 && *running_total >= announced && !*told_about_growth) {
        *told_about_growth = true;
        report_problem("'%s' line %d: there are more words than the %d announced by '%s'; the table grows to hold "
                       "them.",
                       reader.file_name, reader.line_number, announced, size_file_name);
    }
    copy_name(word_list[*running_total], word, "word", reader);
    word_list_values[*running_total] = value;
    (*running_total)++;
    return word_outcome::stored;
}

// Reads the announced word count; -1 when there is none to go by.
int read_size_file()
{
    FILE *file = FILE_open_project_read_case_fallback(size_file_name);
    if (!file) {
        OUTPUT_message("Global Parameter List Size Not Found!");
        return -1;
    }
    std::string shown = MAIN_get_project_filename(size_file_name, false);
    // shown must outlive reader, which keeps only its character pointer.
    line_reader reader{file, shown.c_str(), 0, ""};
    int size = -1;
    if (!read_line(reader) || !parse_whole_number(reader.text, 0, GPL_MAX_WORDS, &size)) {
        report_problem("'%s' line 1: '%.40s' is not a word count from 0 to %d; the table grows as words are read.",
                       shown.c_str(), reader.line_number > 0 ? reader.text : "", GPL_MAX_WORDS);
        size = -1;
    }
    fclose(file);
    // A size of zero reserves nothing; the table then starts at 64 rows with the first word.
    if (size > 0 && !reserve_words(size)) {
        report_problem("'%s': there is no memory for %d words; the table grows as words are read.", shown.c_str(),
                       size);
    }
    return size;
}
} // namespace

// The size file only sizes the table up front: a list file that holds more
// words than announced (or no size file at all) still loads, the table
// growing as needed. A list file that breaks its format is reported line by
// line; what can be kept is kept: over-long names are cut, a word without a
// value reads 0, a list cut short keeps the words it has. More than 64
// lists, or more words than the table may ever hold, stop loading there.
void GPL_load_global_parameter_list()
{
    // Each load starts from an empty table, so lists never accumulate across loads.
    GPL_destroy_lists();
    problems_reported = 0;
    int announced = read_size_file();

    FILE *file = FILE_open_project_read_case_fallback(list_file_name);
    if (!file) {
        OUTPUT_message("Global Parameter List Not Found!");
        return;
    }
    std::string shown = MAIN_get_project_filename(list_file_name, false);
    line_reader reader{file, shown.c_str(), 0, ""};
    int running_total = 0;
    bool told_about_growth = false;
    bool held_back = false; // a line read while expecting a word turned out to start a block
    bool stop = false;
    // A held-back line is processed again without reading, so the keywords of a block that starts
    // early are still seen.
    while (!stop && (held_back || read_line(reader))) {
        held_back = false;
        // Decided before the line is handled, so a line that both ends the file and defines a list
        // is still processed first.
        bool ends = strstr(reader.text, end_keyword) != nullptr;
        // A block's name, extension and size all fill the next unused slot; the slot is counted as
        // loaded only at its size line.
        int slot = number_of_global_parameter_lists_loaded;
        bool defines = strstr(reader.text, name_keyword) || strstr(reader.text, extension_keyword) ||
                       strstr(reader.text, size_keyword);
        if (defines && slot >= GPL_MAX_LISTS) {
            report_problem("'%s' line %d: there are more than %d lists; this one and any later ones are not loaded.",
                           shown.c_str(), reader.line_number, GPL_MAX_LISTS);
            break;
        }
        if (const char *name = STRING_end_of_string(reader.text, name_keyword)) {
            copy_name(word_list_names[slot], name, "list name", reader);
            // A new name clears any extension left from before, so an extension on an earlier line
            // than its name is lost.
            word_list_extensions[slot][0] = '\0';
        }
        if (const char *extension = STRING_end_of_string(reader.text, extension_keyword)) {
            copy_name(word_list_extensions[slot], extension, "list extension", reader);
        }
        if (const char *size_text = STRING_end_of_string(reader.text, size_keyword)) {
            int size = 0;
            if (!parse_whole_number(size_text, 0, INT_MAX, &size)) {
                report_problem("'%s' line %d: the size '%.40s' of list '%s' is not a word count; the list is empty.",
                               shown.c_str(), reader.line_number, size_text, word_list_names[slot]);
                size = 0;
            }
            // This list's words start where the previous list's words end.
            word_list_starts[slot] = running_total;
            int stored = 0;
            for (int k = 0; k < size; k++) {
                if (!read_line(reader)) {
                    report_problem("'%s' ends at line %d, after %d of the %d words of list '%s'.", shown.c_str(),
                                   reader.line_number, k, size, word_list_names[slot]);
                    break;
                }
                // Any line containing a keyword ends the list early, even if it was meant as a
                // word; it is then handled as a block line.
                if (strstr(reader.text, block_keyword) || strstr(reader.text, end_keyword)) {
                    report_problem("'%s' line %d: list '%s' announces %d words but a new block starts after %d.",
                                   shown.c_str(), reader.line_number, word_list_names[slot], size, k);
                    held_back = true;
                    break;
                }
                word_outcome outcome =
                    store_word_line(reader, word_list_names[slot], &running_total, announced, &told_about_growth);
                if (outcome == word_outcome::stored) stored++;
                if (outcome == word_outcome::table_full) {
                    stop = true;
                    break;
                }
            }
            // Counts only stored words, so skipped lines shorten the list rather than leaving
            // empty entries.
            word_list_lengths[slot] = stored;
            // A list cut short, or empty, still takes its slot.
            number_of_global_parameter_lists_loaded++;
        }
        if (ends) break;
    }
    total_word_list_size = running_total;
    fclose(file);
    // Only the first GPL_MAX_PROBLEMS_SHOWN problems were shown; the rest are summed up here.
    if (problems_reported > GPL_MAX_PROBLEMS_SHOWN) {
        OUTPUT_message_format("'%s': %d further problems were not shown.", shown.c_str(),
                              problems_reported - GPL_MAX_PROBLEMS_SHOWN);
    }
}

void GPL_destroy_lists()
{
    free(word_list);
    free(word_list_values);
    word_list = nullptr;
    word_list_values = nullptr;
    word_capacity = 0;
    // Clearing the counts along with the pointers makes every by-index query answer empty.
    total_word_list_size = 0;
    number_of_global_parameter_lists_loaded = 0;
    memset(word_list_names, 0, sizeof word_list_names);
    memset(word_list_extensions, 0, sizeof word_list_extensions);
    memset(word_list_starts, 0, sizeof word_list_starts);
    memset(word_list_lengths, 0, sizeof word_list_lengths);
}

int GPL_what_is_list_number(const char *name) { return find_list(name); }

const char *GPL_what_is_list_extension(const char *name)
{
    int list = find_list(name);
    return list < 0 ? nullptr : word_list_extensions[list];
}

void GPL_list_extents(const char *name, int *first, int *end)
{
    int list = find_list(name);
    if (first) *first = list < 0 ? -1 : word_list_starts[list];
    if (end) *end = list < 0 ? -1 : word_list_starts[list] + word_list_lengths[list];
}

int GPL_list_size(const char *name)
{
    int list = find_list(name);
    return list < 0 ? 0 : word_list_lengths[list];
}

const char *GPL_get_entry_name(const char *name, int n)
{
    int list = find_list(name);
    if (list < 0 || n < 0 || n >= word_list_lengths[list]) return "";
    return word_list[word_list_starts[list] + n];
}

int GPL_find_word_value(const char *name, const char *word)
{
    // The list name NUMBER is not a stored list: the word is read as a decimal, so its value and
    // its index are both that number.
    if (name && strcmp(name, "NUMBER") == 0) return decimal_value(word);
    // UNSET answers -1 even if a list holds that word.
    if (!word || strcmp(word, "UNSET") == 0) return -1;
    int g = find_word_in_list(find_list(name), word);
    return g < 0 ? -1 : word_list_values[g];
}

int GPL_find_word_index(const char *name, const char *word)
{
    if (name && strcmp(name, "NUMBER") == 0) return decimal_value(word);
    if (!word || strcmp(word, "UNSET") == 0) return -1;
    return find_word_in_list(find_list(name), word);
}

int GPL_does_parameter_exist(const char *name, const char *word)
{
    // Answers 1 when found, -2 for a known list without the word and -3 for an unknown list;
    // NUMBER always exists.
    if (name && strcmp(name, "NUMBER") == 0) return 1;
    int list = find_list(name);
    if (list < 0) return -3;
    return find_word_in_list(list, word) >= 0 ? 1 : -2;
}

const char *GPL_what_is_list_name(int list)
{
    if (list < 0 || list >= number_of_global_parameter_lists_loaded) return "";
    return word_list_names[list];
}

int GPL_how_many_lists() { return number_of_global_parameter_lists_loaded; }

const char *GPL_what_is_word_name(int global_index)
{
    if (global_index < 0 || global_index >= total_word_list_size) return "";
    return word_list[global_index];
}

int GPL_get_value_by_index(int global_index)
{
    if (global_index < 0 || global_index >= total_word_list_size) return -1;
    return word_list_values[global_index];
}

void GPL_add_to_global_parameter_list(const char *name, const char *word, int value)
{
    int list = find_list(name);
    if (list < 0 || !word) {
        MAIN_add_to_log_format("No word list '%s' to add '%s' to.", name ? name : "", word ? word : "");
        return;
    }
    // Room for one more row is ensured before the table is shifted.
    if (total_word_list_size >= GPL_MAX_WORDS || !reserve_words(total_word_list_size + 1)) {
        OUTPUT_message_format("The word list '%s' cannot take '%s': the word table is full.", name, word);
        return;
    }
    char entry[GPL_NAME_SIZE];
    // The word is cut to the fixed size before comparing, so its place matches what is stored.
    STRING_copy(entry, word, sizeof entry);
    // Behind the last word the new one sorts after: the alphabetical place in
    // a sorted list.
    int start = word_list_starts[list], end = start + word_list_lengths[list];
    // Example: adding C to A, B, D gives at = start + 2, after B; in an unsorted list the word
    // goes after the last word it sorts after.
    int at = start;
    for (int g = start; g < end; g++) {
        if (strcmp(entry, word_list[g]) > 0) at = g + 1;
    }
    // Everything from at to the end of the whole table moves up one row, including later lists'
    // words, whose starts are then bumped.
    int moving = total_word_list_size - at;
    memmove(word_list[at + 1], word_list[at], (size_t)moving * GPL_NAME_SIZE);
    memmove(&word_list_values[at + 1], &word_list_values[at], (size_t)moving * sizeof(int));
    memcpy(word_list[at], entry, sizeof entry);
    word_list_values[at] = value;
    total_word_list_size++;
    word_list_lengths[list]++;
    for (int later = list + 1; later < number_of_global_parameter_lists_loaded; later++) word_list_starts[later]++;
}

void GPL_rename_entry(const char *name, const char *old_word, const char *new_word)
{
    int g = find_word_in_list(find_list(name), old_word);
    if (g < 0 || !new_word) {
        MAIN_add_to_log_format("No word '%s' in list '%s' to rename.", old_word ? old_word : "", name ? name : "");
        return;
    }
    // Only the text changes: the word keeps its place and value, so a sorted list may no longer be
    // sorted.
    STRING_copy(word_list[g], new_word, GPL_NAME_SIZE);
}

int GPL_lay_out_list(const char *name, int x, int y, int width, int height, int first, int mouse_x, int mouse_y,
                     bool numbered, int line_height, std::vector<GPL_list_line> &shown)
{
    shown.clear();
    int list = find_list(name);
    if (list < 0 || line_height <= 0 || height <= 0) return -1;
    // Whole lines only: height 50 with line_height 12 shows 4 lines.
    int lines = height / line_height;
    // At 8 pixels a character, width 100 keeps 12 characters.
    int visible_characters = width > 0 ? width / 8 : 0;
    int length = word_list_lengths[list];
    int under_mouse = -1;
    // A negative first makes k skip the lines before the list, so those lines stay blank and the
    // words begin lower in the box; first = -2 puts word 0 at y + 2 * line_height.
    for (long long k = first < 0 ? -(long long)first : 0; k < lines; k++) {
        long long number = (long long)first + k;
        if (number >= length) break;
        char text[GPL_NAME_SIZE + 32];
        const char *word = word_list[word_list_starts[list] + number];
        if (numbered) {
            char digits[16];
            // "%3i" pads to three characters and the blanks become zeros, so 7 shows as 007.
            snprintf(digits, sizeof digits, "%3i", (int)number);
            STRING_replace_char(digits, ' ', '0');
            snprintf(text, sizeof text, "%s : %s", digits, word);
        } else {
            STRING_copy(text, word, sizeof text);
        }
        if ((size_t)visible_characters < strlen(text)) text[visible_characters] = '\0';
        long long top = (long long)y + k * line_height;
        // The hover band spans the 7 pixels below top whatever line_height is, and excludes the
        // top and left edges.
        bool hover = top < mouse_y && top + 7 >= mouse_y && x < mouse_x && (long long)mouse_x < (long long)x + width;
        if (hover) under_mouse = (int)number;
        // A line whose top no longer fits an int ends the layout.
        if (top > INT_MAX) break;
        shown.push_back({(int)number, (int)top, hover, text});
    }
    return under_mouse;
}
