#pragma once
// The compiler's own tables, shared by parser.cpp (language definition and
// directives), parser_reading.cpp (reading text, aliases, words and shapes),
// parser_lines.cpp (archetypes, matching, encoding, blocks),
// parser_output.cpp (compiled program, listings, files) and
// parser_datatables.cpp. Other modules use compiler/parser.h only.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <functional>
#include <memory_resource>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "script_runtime/script_file.h"
#include "storage/large_memory.h"

// Sizes the engine's readers rely on; every one is an explicit check with an error.
constexpr size_t PARSER_MAX_NAME = 63;              // list names, words, aliases, labels
constexpr size_t PARSER_MAX_SCRIPT_LINE = 1023;     // script and language file lines
constexpr size_t PARSER_MAX_LIST_FILE_LINE = 65535; // lines of list files
constexpr size_t PARSER_MAX_PARAMETER_TEXT = 511;   // "#COMMAND_SYNTAX_PARAMETER_LIST" texts
constexpr size_t PARSER_MAX_LIST_FILE_NAME = 63;    // "#LIST_LIST" file names and "#LIST_DIR" patterns
constexpr size_t PARSER_MAX_FILE_SIZE = 64u << 20;  // any one source file
constexpr int PARSER_MAX_ALIASES = 1024;            // "#DEFINE" pairs per script
constexpr int PARSER_MAX_OPEN_BLOCKS = 255;
// After this many errors in one script the rest of it is not checked.
constexpr int PARSER_MAX_ERRORS_PER_SCRIPT = 50;
constexpr int PARSER_MAX_GPL_LISTS = 64;

// Archetype block flags.
constexpr int BLOCK_OPENS = 1;
constexpr int BLOCK_CLOSES = 2;
constexpr int JUMP_TO_NEXT_EQUAL = 4;       // "@": the next line of equal depth
constexpr int JUMP_TO_NEXT_LESSER = 8;      // "?": the next line of lesser depth
constexpr int JUMP_TO_PREVIOUS_EQUAL = 16;  // "~": the previous line of equal depth
constexpr int JUMP_TO_BEFORE_NEXT_LESSER = 32; // "^": as "?", but execution resumes on that line itself

// Hashing that lets a std::string_view look up a std::string key.
struct PARSER_text_hash {
    using is_transparent = void;
    // FNV-1a: words are short, and this is quicker on them than the library's hash.
    size_t operator()(std::string_view text) const
    {
        uint64_t hash = 14695981039346656037ull;
        for (char c : text) hash = (hash ^ (unsigned char)c) * 1099511628211ull;
        return (size_t)hash;
    }
};
using PARSER_word_positions = std::unordered_map<std::string, int, PARSER_text_hash, std::equal_to<>>;

struct compiler_word_list {
    std::string name = "UNSET";
    int list_value = -1;
    std::vector<std::string> words;
    std::vector<int> values;
    bool has_extension = false;
    std::string extension = "UNSET";
    // First position of each word; rebuilt on demand after the words change.
    mutable PARSER_word_positions positions;
    mutable bool positions_valid = false;
};

extern std::vector<compiler_word_list> compiler_word_lists;

inline const compiler_word_list *PARSER_list(int index)
{
    if (index < 0 || index >= (int)compiler_word_lists.size()) return nullptr;
    return &compiler_word_lists[(size_t)index];
}

// List roles: the index of the list that plays the role, -1 when none does.
extern int variable_list_index, label_list_index, number_list_index, ignore_list_index, script_list_index,
    offset_list_index, constant_list_index, compare_list_index, math_compare_list_index, math_list_index;

struct syntax_alternate {
    int list;
    int word; // -1: any word of the list
};

struct syntax_argument {
    std::string base; // as written, before a syntax parameter list replaced it
    std::string description;
    int type_letters = -1;
    std::vector<syntax_alternate> alternates;
};

struct command_syntax_archetype {
    std::vector<syntax_argument> arguments;
    int block_flags = 0;
    int block_character = 0;
    int source_line = 0; // in the language definition file
};

extern std::vector<command_syntax_archetype> command_syntax_archetype_list;
// The archetypes of each argument count, in declaration order; rebuilt
// whenever the archetype list changes size.
void PARSER_index_archetypes();

struct syntax_parameter {
    std::string name;
    std::string text;
};
extern std::vector<syntax_parameter> syntax_parameter_list;

// A growable table of plain records written in place: room for a line's
// worth is made at once and filled without a check per record, and records
// about to be written are not initialised first. Its memory comes from the
// large-page memory (which it makes sure outlives it).
template <typename T> class flat_table {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "a flat table holds plain records");
    std::pmr::memory_resource *memory = LARGE_MEMORY_resource();
    T *items = nullptr;
    size_t used = 0, room = 0;

  public:
    flat_table() = default;
    flat_table(const flat_table &) = delete;
    flat_table &operator=(const flat_table &) = delete;
    ~flat_table()
    {
        if (items) memory->deallocate(items, room * sizeof(T), alignof(T));
    }
    T *data() const { return items; }
    size_t size() const { return used; }
    bool empty() const { return used == 0; }
    T &operator[](size_t i) const { return items[i]; }
    void clear() { used = 0; }
    void reserve(size_t count)
    {
        if (count <= room) return;
        T *bigger = (T *)memory->allocate(count * sizeof(T), alignof(T));
        if (used) memcpy((void *)bigger, (const void *)items, used * sizeof(T));
        if (items) memory->deallocate(items, room * sizeof(T), alignof(T));
        items = bigger;
        room = count;
    }
    // Room for count more records, not yet written; returns the first.
    T *extend(size_t count)
    {
        if (used + count > room) reserve(std::max(used + count, room * 2));
        T *first = items + used;
        used += count;
        return first;
    }
    // Forgets the records from count on.
    void shrink_to(size_t count) { used = std::min(used, count); }
};

// A word of a text line after the aliases: its text (in the script's text
// store), the aliases that replaced the parts before and after its first
// "." (-1 for none), and what reading it found.
struct script_word {
    std::string_view text;
    // The word as written, with the aliases then in force: words of one id
    // are the same word; every number word has the id PARSER_NUMBER_WORD.
    int32_t id = -1;
    int32_t value = 0; // a number's value (0 when it is not a whole number)
    int16_t first_alias = -1;
    int16_t second_alias = -1;
    uint8_t flags = 0; // WORD_ bits
};
constexpr int32_t PARSER_NUMBER_WORD = -2;
// What a word is after its aliases.
constexpr uint8_t WORD_NUMBER = 1;         // a number word
constexpr uint8_t WORD_BAD_NUMBER = 2;     // a number word that is no whole number of 32 bits
constexpr uint8_t WORD_TOO_LONG = 4;       // longer than PARSER_MAX_NAME
constexpr uint8_t WORD_MISSING_SECOND = 8; // "WORD1." with nothing after its only "."
constexpr uint8_t WORD_DOT = 16;           // holds a "."
constexpr uint8_t WORD_SIGN = 32;          // holds a "-" or a "!"

// A word of a text line as it is kept: a script_word without its text and
// aliases (those of its id's written word, or for a number its own bytes).
struct kept_word {
    int32_t id;
    int32_t value;
    uint16_t start; // in its line
    uint16_t length;
    uint8_t flags;
};

// The words of every line of the text being compiled, one after the other.
extern flat_table<kept_word> parser_words;

// The word a kept word of the given line is.
script_word PARSER_word(const kept_word &word, const char *line);

// Walks a run (of words or arguments) by index, for range-for loops.
template <typename Run> struct run_iterator {
    const Run *run;
    size_t k;
    auto operator*() const { return (*run)[k]; }
    run_iterator &operator++()
    {
        k++;
        return *this;
    }
    bool operator!=(const run_iterator &other) const { return k != other.k; }
};

// The words of a text line, each made whole when read.
struct word_run {
    uint32_t first = 0;
    uint32_t count = 0;
    const char *line = nullptr; // its text
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    script_word operator[](size_t k) const { return PARSER_word(parser_words[first + k], line); }
    using iterator = run_iterator<word_run>;
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, count}; }
};
// The values of the number words of every line, one after the other (a
// later line of a shape reads only these).
extern flat_table<int32_t> parser_numbers;

struct script_text_line {
    word_run words;
    int source_line = 0; // 1-based line in the file
    // The line's shape: its word ids in order. Lines of one shape match
    // the same archetype with the same alternates.
    int shape = -1;
    uint32_t first_number = 0; // its first in parser_numbers
    uint8_t flags = 0;         // the WORD_ bits of its words together
};

// The text of the file being compiled.
extern std::pmr::vector<script_text_line> parser_script;

// What reading the text being compiled found, for matching its lines. The
// symbols number the distinct texts of its words after aliases (0 stands
// for every number); the shapes number the distinct sequences of word ids.
// Both start again with every text read (PARSER_text_generation() counts
// the texts read).
int PARSER_word_symbol(const script_word &word);
size_t PARSER_symbol_count();
size_t PARSER_shape_count();
std::span<const int32_t> PARSER_shape_ids(int shape);
uint32_t PARSER_text_generation();

// The "#DEFINE" names of the script being read, with an index of the latest
// definition of each name kept beside the list.
struct alias_name_list : std::vector<std::string> {
    void clear()
    {
        std::vector<std::string>::clear();
        latest.clear();
        for (uint64_t &bits : first_characters) bits = 0;
    }
    void push_back(const std::string &name)
    {
        latest[name] = (int)size();
        if (!name.empty()) first_characters[(unsigned char)name[0] >> 6] |= 1ull << ((unsigned char)name[0] & 63);
        std::vector<std::string>::push_back(name);
    }
    // The position of the latest definition of name, or -1.
    int find_latest(std::string_view name) const
    {
        // Most words start with a character no name starts with.
        if (name.empty() || !(first_characters[(unsigned char)name[0] >> 6] >> ((unsigned char)name[0] & 63) & 1)) {
            return -1;
        }
        auto found = latest.find(name);
        return found == latest.end() ? -1 : found->second;
    }

  private:
    PARSER_word_positions latest;
    uint64_t first_characters[4] = {0, 0, 0, 0};
};
extern alias_name_list aliases_from;
extern std::vector<std::string> aliases_to;

// One argument as the compiler keeps it until the listing is written. The
// small numbers are 16 bits wide (a line of at most 1023 characters holds
// at most 512 words, a script at most 1024 aliases).
struct temp_script_data {
    int32_t type = 0;
    int32_t value = 0;
    int32_t flags = 0;
    int list = -1;
    int word_index = -1;
    int16_t first_alias = -1;
    int16_t second_alias = -1;
    int16_t text_word = -1; // the word it was written as (after aliases) in its text line; -1 for added jumps
    bool number_word = false; // written as a number word: its value is the word's
};
static_assert(PARSER_MAX_ALIASES <= 32767 && PARSER_MAX_SCRIPT_LINE / 2 + 1 <= 32767,
              "the 16-bit fields of temp_script_data hold every alias and word number");

// The arguments of the tokenised lines that are written out, one after the other.
extern flat_table<temp_script_data> temp_arguments;
// The arguments of the first line of every shape of the script processed last.
extern flat_table<temp_script_data> temp_shape_arguments;

// The arguments of a tokenised line. Most lines of a long script are later
// lines of a shape: theirs are the shape's first line's, with the line's
// own numbers (from its words) and jump, made when they are read, so that
// they are never written out. The others' are written out in temp_arguments.
struct argument_run {
    uint32_t first = 0;      // in temp_arguments; in temp_shape_arguments when shaped
    uint32_t count = 0;      // every argument, the jump too
    uint32_t numbers = 0;    // shaped: the line's first number value in parser_numbers
    uint32_t word_count = 0; // shaped: the arguments from the shape (the jump follows them)
    int32_t jump = 0;        // shaped: the line the jump goes to
    bool shaped = false;

    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    temp_script_data operator[](size_t k) const;
    temp_script_data back() const { return (*this)[count - 1]; }
    // An argument written out, for writing it.
    temp_script_data &written(size_t k) const { return temp_arguments[first + k]; }
    // Its value alone.
    int32_t value(size_t k) const;
    using iterator = run_iterator<argument_run>;
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, count}; }
};

// The jump the jump pass adds to a line, to the given line.
inline temp_script_data PARSER_jump_argument(int32_t target)
{
    temp_script_data jump;
    jump.list = offset_list_index;
    const compiler_word_list *offsets = PARSER_list(offset_list_index);
    jump.type = offsets ? offsets->list_value : 0;
    jump.value = target;
    jump.word_index = target;
    return jump;
}

inline int32_t argument_run::value(size_t k) const
{
    if (!shaped) return temp_arguments[first + k].value;
    if (k >= word_count) return jump;
    const temp_script_data *shape = temp_shape_arguments.data() + first;
    if (!shape[k].number_word) return shape[k].value;
    // The line's numbers in order: count the number words before this one.
    size_t number = numbers;
    for (size_t before = 0; before < k; before++) number += shape[before].number_word;
    return parser_numbers[number];
}

inline temp_script_data argument_run::operator[](size_t k) const
{
    if (!shaped) return temp_arguments[first + k];
    if (k >= word_count) return PARSER_jump_argument(jump);
    temp_script_data argument = temp_shape_arguments[first + k];
    if (argument.number_word) argument.value = argument.word_index = value(k);
    return argument;
}

struct temp_tokenised_line {
    argument_run arguments;
    int depth = 0;
    int block_character = 0;
    int block_flags = 0;
    int archetype = -1;
    int source_line = 0;
    int text_line = -1; // its line of parser_script
    int shape = -1;     // of its text line
};

// The word an argument was written as, or "" for a jump the compiler added.
inline std::string_view PARSER_argument_text(const temp_tokenised_line &line, const temp_script_data &argument)
{
    if (line.text_line < 0 || line.text_line >= (int)parser_script.size() || argument.text_word < 0) return "";
    const auto &words = parser_script[(size_t)line.text_line].words;
    return argument.text_word < (int)words.size() ? words[(size_t)argument.text_word].text : std::string_view();
}

extern std::pmr::vector<temp_tokenised_line> temp_tokenised_script;

// The compiled program of all scripts, in the tables scriptfile.tsl holds:
// per line its argument count and indentation, the arguments one after the other.
struct compiled_program {
    std::pmr::vector<int32_t> argument_counts{LARGE_MEMORY_resource()};
    std::pmr::vector<int32_t> indentations{LARGE_MEMORY_resource()};
    std::pmr::vector<uint32_t> first_arguments{LARGE_MEMORY_resource()}; // per line, where its arguments start
    std::pmr::vector<script_argument> arguments{LARGE_MEMORY_resource()};

    struct line_view {
        std::span<const script_argument> arguments;
        int32_t indentation;
    };
    size_t size() const { return argument_counts.size(); }
    line_view operator[](size_t line) const
    {
        return {std::span<const script_argument>(arguments.data() + first_arguments[line], (size_t)argument_counts[line]),
                indentations[line]};
    }
    void clear()
    {
        argument_counts.clear();
        indentations.clear();
        first_arguments.clear();
        arguments.clear();
    }
};
extern compiled_program full_tokenised_script;
extern std::vector<int32_t> script_index_table;

// The file being read, named in every message.
extern std::string error_current_script;
extern bool reading_language_file;

// Messages. Errors make the compile fail; warnings do not. Every message is
// also kept for "DIAGNOSIS.TXT" and the log.
void PARSER_report_error(const char *format, ...) __attribute__((format(printf, 1, 2)));
void PARSER_report_warning(const char *format, ...) __attribute__((format(printf, 1, 2)));
// " IN SCRIPT 'file' AT LINE n" (or the language file), for the end of a message.
std::string PARSER_where(int source_line);
int PARSER_error_count();
const std::vector<std::string> &PARSER_messages();

// Forgets every table (lists, archetypes, scripts, outputs, messages).
void PARSER_reset_everything();

// Reads a whole file; false (with an error) when it is larger than PARSER_MAX_FILE_SIZE.
bool PARSER_read_whole_file(FILE *file, const char *name, std::string &text);
// Reads a project text file and calls take(tokens, line number) for every
// line that is neither blank nor a comment: upper-cased tokens split at
// blanks (and at commas when asked). Over-long lines are reported as errors
// and skipped; a missing file is an error or only a warning.
bool PARSER_for_each_token_line(const std::string &file_name, bool missing_is_error, const char *kind,
                                size_t max_line, bool split_commas,
                                const std::function<void(std::vector<std::string> &, int)> &take);

// Word lists.
int PARSER_find_word(int list, std::string_view word);
bool PARSER_is_safe_file_word(const std::string &word);

// Reading (parser_lines.cpp).
bool PARSER_read_script_text(const std::string &text, bool directives_on, bool punctuation_on);
bool PARSER_read_script(const char *path, bool directives_on, bool punctuation_on);
int PARSER_create_command_syntax_list(int line);
void PARSER_add_syntax_parameter_list(int line);
bool PARSER_is_number_word(std::string_view word);
// Decimal value of a number word ("!" complements); false when malformed.
bool PARSER_number_value(std::string_view word, int32_t &value);
int PARSER_find_matching_archetype_for_line(int line);
void PARSER_process_script();

// Output (parser_output.cpp).
void PARSER_reset_outputs();
void PARSER_append_temp_script_to_real_script();
void PARSER_output_processed_script_back_as_text(int script_number);
// Writes the listing gathered so far to "processed_scripts_test.txt".
void PARSER_flush_listing();
// Writes the rest of the listing and cuts the file to its length; removes
// the file when the compile listed nothing.
void PARSER_finish_listing();
void PARSER_record_script_state_labels(const std::string &script_name);
bool PARSER_save_full_script();
bool PARSER_commit_script_state_map();
void PARSER_output_enums(int line, int group_size);
void PARSER_output_cases(int line);
void PARSER_output_command_syntax_list(int line);
std::string PARSER_archetype_text(const command_syntax_archetype &archetype);

// Datatables (parser_datatables.cpp).
void PARSER_reset_datatables();
void PARSER_parse_datatables(int line);
// One entry of a "#DATA" or "#BLANK" line; entry null or empty gives blank.
int32_t PARSER_evaluate_data_argument(const std::string &line_text, const std::string *entry, int32_t blank,
                                      const std::string &where);
bool PARSER_save_datatables();
