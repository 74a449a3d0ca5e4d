/*
 * Provides the line reader used by the tileset and tilemap text loaders, plus small parsing and
 * naming helpers. world_text_reader reads bounded lines with one line of push-back. next_value
 * walks the values of a number block in place, cutting the line buffer with '\0' after each value.
 * It stops at any line containing '#' and pushes that line back, so the caller's next next()
 * returns the key line. The link report is a file-level list of strings: WORLD_report_format and
 * WORLD_add_line_to_report append to it, and callers read or clear it.
 */
#include "world/world_text.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "storage/file_stuff.h"
#include "storage/project_files.h"
#include "storage/string_stuff.h"
#include "world/level_records.h"

world_text_reader::world_text_reader(FILE *f, const char *name) : file(f), file_name(name ? name : "")
{
    // size holds the file's end offset, not its length from the start position. The start position
    // is restored afterwards. If seeking fails, size stays 0 and bytes_left returns 0.
    long start = ftell(file);
    if (start >= 0 && fseek(file, 0, SEEK_END) == 0) {
        long end = ftell(file);
        if (end >= start) size = end;
        fseek(file, start, SEEK_SET);
    }
}

bool world_text_reader::next()
{
    value_position = nullptr;
    // A pushed-back line is handed out again without rereading, and line_number is not advanced,
    // so messages keep its number.
    if (pushed) {
        pushed = false;
        return true;
    }
    line_cut = false;
    if (!FILE_read_bounded_line(file, line, sizeof line, &line_cut)) {
        line[0] = '\0';
        return false;
    }
    line_number++;
    return true;
}

void world_text_reader::push_back() { pushed = true; }

int64_t world_text_reader::bytes_left() const
{
    // The result is the bytes after the read position, plus the pushed line and one byte for its
    // stripped line end. For example, size 1000, position 600 and a pushed "ABC" give 404.
    long at = ftell(file);
    if (at < 0 || at > size) return 0;
    return size - at + (pushed ? (int64_t)strlen(line) + 1 : 0);
}

namespace {
const char value_separators[] = ",\t\r\n ";

// Counts runs of non-separator characters: "1,,2" gives 2, and a blank or separator-only line
// gives 0.
int count_values(const char *text)
{
    int count = 0;
    for (;;) {
        text += strspn(text, value_separators);
        if (!*text) return count;
        count++;
        text += strcspn(text, value_separators);
    }
}
} // namespace

bool world_text_reader::next_value(const char *&value)
{
    const char *separators = value_separators;
    for (;;) {
        if (value_position) {
            // value_position points into line. Each value's following separator is overwritten
            // with '\0' and stepped over, so a returned value stays valid only until the next line
            // is read.
            value_position += strspn(value_position, separators);
            if (*value_position) {
                char *start = value_position;
                size_t length = strcspn(start, separators);
                value_position = start + length;
                if (*value_position) *value_position++ = '\0';
                value = start;
                return true;
            }
            value_position = nullptr;
        }
        if (!next()) return false;
        // A '#' anywhere in the line ends the block, even after numbers on the same line.
        if (strchr(line, '#')) {
            push_back();
            return false;
        }
        value_position = line;
        int values = count_values(line);
        // Blank lines hold no values, so they are not recorded and the loop moves on to the next
        // line.
        if (values > 0) block_lines.push_back({line_number, values});
    }
}

int world_text_reader::end_block()
{
    // Counts the values still unread on the current line. For example, after reading "1" and "2"
    // from "1,2,3,4", it returns 2.
    int left = value_position ? count_values(value_position) : 0;
    value_position = nullptr;
    return left;
}

const char *WORLD_value_after(const char *line, const char *key)
{
    const char *at = strstr(line, key);
    return at ? at + strlen(key) : nullptr;
}

int32_t WORLD_read_int(const char *text)
{
    // strtoll reads leading decimal digits and gives 0 for text with no number. Out-of-range
    // results are then clamped to the int32 limits.
    long long value = strtoll(text, nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return (int32_t)value;
}

void WORLD_copy_name(char *out, const char *in) { STRING_copy(out, in ? in : "", WORLD_NAME_SIZE); }

void WORLD_numbered_name(char *out, const char *prefix, int counter)
{
    char digits[16];
    // "%3d" pads with spaces, which then become zeros: 7 becomes "  7" and then "007", while 1234
    // keeps all four digits.
    snprintf(digits, sizeof digits, "%3d", counter);
    STRING_replace_char(digits, ' ', '0');
    snprintf(out, WORLD_NAME_SIZE, "%s%s", prefix, digits);
}

void WORLD_name_from_file_name(char *out, const char *file_name)
{
    char name[WORLD_NAME_SIZE];
    STRING_copy(name, file_name, sizeof name);
    // The name is cut at the first dot, so "forest.map.txt" becomes "FOREST".
    char *dot = strchr(name, '.');
    if (dot) *dot = '\0';
    STRING_uppercase(name);
    WORLD_copy_name(out, name);
}

void WORLD_read_parameter_lines(world_text_reader &reader, int count, std::vector<parameter_record> &parameters)
{
    parameters.clear();
    // Stops early at the end of the file. A line without "#PARAMETER " is pushed back for the
    // caller.
    for (int p = 0; p < count && reader.next(); p++) {
        const char *text = WORLD_value_after(reader.line, "#PARAMETER ");
        if (!text) {
            reader.push_back();
            break;
        }
        char copy[WORLD_TEXT_LINE_SIZE];
        STRING_copy(copy, text, sizeof copy);
        // The line is split at the first '=' and then at the first ':' after it, with missing
        // parts left empty. For example, "speed=SPEEDS:FAST" gives variable "speed", list "SPEEDS"
        // and word "FAST".
        char *list = strchr(copy, '=');
        if (list) *list++ = '\0';
        char *word = list ? strchr(list, ':') : nullptr;
        if (word) *word++ = '\0';
        parameter_record parameter;
        WORLD_copy_name(parameter.variable_name, copy);
        WORLD_copy_name(parameter.list, list ? list : "");
        WORLD_copy_name(parameter.word, word ? word : "");
        parameters.push_back(parameter);
    }
}

void WORLD_remove_renamed_file(const char *folder, const char *old_name, const char *extension)
{
    if (strcmp(old_name, "UNSET") == 0 || !FILE_is_plain_file_name(old_name)) return;
    char file_name[WORLD_NAME_SIZE + 8], path[256];
    // At most 59 characters of the old name are kept before the extension, so the result fits in
    // file_name.
    snprintf(file_name, sizeof file_name, "%.*s%s", 59, old_name, extension);
    FILE_append_filename(path, folder, file_name, sizeof path);
    std::string old_path = MAIN_get_project_filename(path, true);
    // Nothing is removed when the project lookup returns an empty path.
    if (!old_path.empty()) FILE_remove(old_path.c_str());
}

// ---------------------------------------------------------------- the link report

namespace {
// The report keeps growing until WORLD_clear_report is called.
std::vector<std::string> report_lines;
}

void WORLD_add_line_to_report(const char *line) { report_lines.emplace_back(line ? line : ""); }

void WORLD_report_format(const char *format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    // Lines longer than 511 characters are cut short by vsnprintf.
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    WORLD_add_line_to_report(line);
}

const std::vector<std::string> &WORLD_report_lines() { return report_lines; }
void WORLD_clear_report() { report_lines.clear(); }
