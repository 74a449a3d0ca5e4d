// Datatables: hand-written tables of integers compiled into "datatable.dat".
#include <cstring>

#include "compiler/datatables.h"
#include "compiler/parser.h"
#include "compiler/parser_internal.h"
#include "storage/project_files.h"
#include "storage/file_stuff.h"

namespace {
// A table may hold at most this many values, so that the file stays loadable.
constexpr int64_t MAX_DATATABLE_VALUES = 16 * 1024 * 1024;

// One compiled datatable file: line_size values per "#DATA" row, with row-major values of
// line_size * line_count entries.
struct compiled_datatable {
    std::string name;
    // Stays -1 until a valid "#SIZE" line is read. Until then no label or value storage exists.
    int32_t line_size = -1;
    int32_t line_count = 0;
    // For each label line in file order, the index of the "#DATA" row that follows it.
    std::vector<int32_t> label_rows;
    std::vector<int32_t> values;
};

// Tables gathered by PARSER_parse_datatables and written by PARSER_save_datatables;
// PARSER_reset_datatables and a successful save empty it.
std::vector<compiled_datatable> compiled_datatables;
bool datatables_requested = false;

using token_line = std::vector<std::string>;

// A label line: a dot and a name (a bare dot names nothing and is skipped,
// as the label list skips it).
bool is_label(const std::string &token) { return token.size() > 1 && token[0] == '.'; }

// The counted lines of a datatable file, split at commas and blanks.
bool read_datatable_file(const std::string &file_name, std::vector<token_line> &lines, std::vector<int> &numbers)
{
    // Tokens arrive upper-cased and split at commas as well as blanks, with blank and comment
    // lines skipped. So "#DATA 1,2" gives the tokens "#DATA", "1", "2". A missing file counts as
    // an error.
    return PARSER_for_each_token_line(file_name, true, "DATATABLE", PARSER_MAX_SCRIPT_LINE, true,
                                      [&](token_line &tokens, int line_number) {
                                          lines.push_back(tokens);
                                          numbers.push_back(line_number);
                                      });
}

// Rebuilds a line for messages, with its tokens joined by single spaces.
std::string joined(const token_line &tokens)
{
    std::string text;
    for (const std::string &token : tokens) text += (text.empty() ? "" : " ") + token;
    return text;
}

void append_word(std::vector<uint8_t> &bytes, int32_t value)
{
    uint32_t word = (uint32_t)value;
    // Least significant byte first, so 0x01020304 is written as 04 03 02 01.
    for (int i = 0; i < 4; i++) bytes.push_back((uint8_t)(word >> (8 * i)));
}
} // namespace

void PARSER_reset_datatables()
{
    compiled_datatables.clear();
    datatables_requested = false;
}

// The value of one entry: a number, LIST:WORD, or LIST:WORD|WORD (the OR of
// the values), negated by a leading "-". A missing entry is the blank value.
int32_t PARSER_evaluate_data_argument(const std::string &line_text, const std::string *entry, int32_t blank,
                                      const std::string &where)
{
    // A row shorter than line_size reaches this with a null entry and takes the blank value.
    if (!entry || entry->empty()) return blank;
    std::string text = *entry;
    // A lone "-" is not stripped, so it is checked as written.
    bool negate = text[0] == '-' && text.size() > 1;
    if (negate) text.erase(0, 1);
    size_t colon = text.find(':');
    int32_t value = 0;
    if (colon == std::string::npos) {
        if (!PARSER_is_number_word(text) || !PARSER_number_value(text, value)) {
            PARSER_report_error("Unrecognised data entry '%s' in line '%s'%s", entry->c_str(), line_text.c_str(),
                                where.c_str());
            return blank;
        }
    } else {
        std::string list_name = text.substr(0, colon);
        int list = PARSER_find_word_list_name(list_name.c_str());
        if (list < 0) {
            PARSER_report_error("Unrecognised data list name '%s' in line '%s'%s", list_name.c_str(),
                                line_text.c_str(), where.c_str());
            return blank;
        }
        // The trailing "|" lets the loop find a bar after the last word. "A|B" becomes "A|B|",
        // which yields A and then B.
        std::string words = text.substr(colon + 1) + "|";
        size_t from = 0;
        bool recognised = false;
        for (size_t bar = words.find('|'); bar != std::string::npos; from = bar + 1, bar = words.find('|', from)) {
            std::string word = words.substr(from, bar - from);
            int index = PARSER_find_word(list, word);
            if (index < 0) {
                PARSER_report_error("Unrecognised data list entry '%s' in line '%s'%s", word.c_str(),
                                    line_text.c_str(), where.c_str());
                continue;
            }
            // The values are ORed together. With A = 1 and B = 4, "LIST:A|B" gives 5.
            value |= PARSER_list(list)->values[(size_t)index];
            recognised = true;
        }
        // Among several words the others still count; with none left the entry is unrecognised.
        if (!recognised) return blank;
    }
    // The negation is done in unsigned arithmetic so that it wraps instead of overflowing. For
    // "-5", 0u - 5 is 0xFFFFFFFB, which is read back as -5.
    return negate ? (int32_t)(0u - (uint32_t)value) : value;
}

void PARSER_parse_datatables(int line)
{
    std::string list_name(parser_script[(size_t)line].words[1].text);
    std::string where = PARSER_where(parser_script[(size_t)line].source_line);
    int list = PARSER_find_word_list_name(list_name.c_str());
    // Only a list that carries a file extension can name datatable files.
    if (list < 0 || !PARSER_list(list)->has_extension) {
        PARSER_report_error("#INTERPRET_DATATABLES NEEDS A LIST BUILT WITH #LIST_DIR; '%s' IS NONE%s",
                            list_name.c_str(), where.c_str());
        return;
    }
    datatables_requested = true;
    // A later directive replaces the tables of an earlier one instead of adding to them.
    compiled_datatables.clear();
    const compiler_word_list source = *PARSER_list(list);
    for (const std::string &word : source.words) {
        compiled_datatable table;
        // For example, list "DT", word "MAP" and extension ".TXT" give "DT\MAP.TXT".
        table.name = source.name + "\\" + word + source.extension;
        std::vector<token_line> lines;
        std::vector<int> numbers;
        // A file that cannot be used still gets an empty entry, so the tables keep the order of
        // the list's words.
        if (!PARSER_is_safe_file_word(word) || !read_datatable_file(table.name, lines, numbers)) {
            compiled_datatables.push_back(table);
            continue;
        }
        // First count the rows and labels, then fill them.
        size_t label_count = 0;
        for (const token_line &tokens : lines) {
            // Rows and labels are counted before any line is evaluated. This lets "#SIZE" allocate
            // the whole table at once and check the full value count: "#SIZE 4" with 10 "#DATA"
            // lines needs 40 values.
            if (tokens[0] == "#DATA") table.line_count++;
            else if (is_label(tokens[0])) label_count++;
        }
        // Entries that are missing or wrong get -1 until a "#BLANK" line changes it. A malformed
        // "#BLANK" keeps the previous blank value.
        int32_t blank = -1;
        int32_t row = 0;
        size_t label = 0;
        for (size_t l = 0; l < lines.size(); l++) {
            const token_line &tokens = lines[l];
            std::string text = joined(tokens);
            std::string at = " IN DATATABLE '" + table.name + "' AT LINE " + std::to_string(numbers[l]);
            const std::string *second = tokens.size() > 1 ? &tokens[1] : nullptr;
            if (tokens[0] == "#BLANK") {
                blank = PARSER_evaluate_data_argument(text, second, blank, at);
            } else if (tokens[0] == "#SIZE") {
                int32_t size = PARSER_evaluate_data_argument(text, second, -1, at);
                // A second "#SIZE" is reported and the first one stays in force.
                if (table.line_size >= 0) {
                    PARSER_report_error("#SIZE IS GIVEN TWICE%s", at.c_str());
                } else if (size < 1 || (int64_t)size * table.line_count > MAX_DATATABLE_VALUES) {
                    PARSER_report_error("#SIZE %d DOES NOT GIVE A TABLE OF AT MOST %lld VALUES%s", size,
                                        (long long)MAX_DATATABLE_VALUES, at.c_str());
                } else {
                    table.line_size = size;
                    table.label_rows.assign(label_count, 0);
                    table.values.assign((size_t)size * (size_t)table.line_count, 0);
                }
            } else if (tokens[0] == "#DATA" || is_label(tokens[0])) {
                // A row or label seen before "#SIZE" is reported. It does not advance row or
                // label.
                if (table.line_size < 0) {
                    PARSER_report_error("Attempting to read datatable data before line size has been set!%s",
                                        at.c_str());
                } else if (is_label(tokens[0])) {
                    // The label records the row that the next "#DATA" line will fill. A label
                    // after two data rows gets row 2.
                    table.label_rows[label++] = row;
                } else {
                    for (int32_t c = 0; c < table.line_size; c++) {
                        // Tokens beyond line_size are ignored, and missing ones take the blank
                        // value.
                        const std::string *entry = (size_t)c + 1 < tokens.size() ? &tokens[(size_t)c + 1] : nullptr;
                        table.values[(size_t)row * (size_t)table.line_size + (size_t)c] =
                            PARSER_evaluate_data_argument(text, entry, blank, at);
                    }
                    row++;
                }
            }
        }
        // Such a table is still kept, and it is saved with zero size and zero rows.
        if (table.line_size < 0) PARSER_report_error("DATATABLE '%s' HAS NO #SIZE LINE", table.name.c_str());
        compiled_datatables.push_back(table);
    }
    // The engine's reader takes a count above its limit for the other byte order.
    int64_t integers = 1;
    // The total starts at 1 for the table count, then adds 3 header words per table plus its
    // labels and values. This equals the length word that PARSER_save_datatables writes first.
    for (const compiled_datatable &table : compiled_datatables) {
        integers += 3 + (int64_t)table.label_rows.size() + (int64_t)table.values.size();
    }
    // The tables are still kept. The reported error is what makes the compile fail.
    if (integers > DATATABLE_MAX_FILE_INTEGERS) {
        PARSER_report_error("THE DATATABLES HOLD %lld INTEGERS; 'datatable.dat' HOLDS AT MOST %lld%s",
                            (long long)integers, (long long)DATATABLE_MAX_FILE_INTEGERS, where.c_str());
    }
}

bool PARSER_save_datatables()
{
    // When no "#INTERPRET_DATATABLES" directive ran, nothing is written and any existing
    // "datatable.dat" is left as it is.
    if (!datatables_requested) return true;
    std::vector<int32_t> words;
    words.push_back((int32_t)compiled_datatables.size());
    for (const compiled_datatable &table : compiled_datatables) {
        // A table without a valid "#SIZE" is written as an empty one.
        words.push_back(table.line_size < 0 ? 0 : table.line_size);
        words.push_back(table.line_size < 0 ? 0 : table.line_count);
        words.push_back((int32_t)table.label_rows.size());
        words.insert(words.end(), table.label_rows.begin(), table.label_rows.end());
        words.insert(words.end(), table.values.begin(), table.values.end());
    }
    std::vector<uint8_t> bytes;
    // The file is a little-endian word count followed by that many little-endian 32-bit words.
    append_word(bytes, (int32_t)words.size());
    for (int32_t word : words) append_word(bytes, word);
    std::string name = MAIN_get_project_filename("datatable.dat", false);
    FILE *file = name.empty() ? nullptr : FILE_open_for_replace(name.c_str(), "wb");
    bool ok = file && fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The write counts as failed when FILE_commit_replace returns false. The error is reported
    // then and the tables are kept.
    if (!FILE_commit_replace(file, name.c_str(), ok)) {
        PARSER_report_error("COULD NOT WRITE 'datatable.dat'");
        return false;
    }
    // The tables are emptied only after a successful write.
    compiled_datatables.clear();
    return true;
}
