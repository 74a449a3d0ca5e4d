/*
 * Builds a table of tagged text lines and answers lookups into it by index. The table is filled
 * either from the project's text source files or from the compiled file cptf.txt, and it can be
 * saved back to that file. Every loader first calls TEXTFILE_destroy, fills tx through
 * read_source_file or the compiled reader, and ends with finish_loading. finish_loading fixes
 * textfile_line_count, the bound every getter checks an index against. The compiled file starts
 * with a line holding the text count; then each text takes two lines, its length and then the text
 * itself.
 */
#include "compiler/textfiles.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "compiler/global_param_list.h"
#include "storage/file_stuff.h"
#include "storage/log.h"
#include "storage/message_sink.h"
#include "storage/project_files.h"

const char TEXTFILE_COMPILED_NAME[] = "cptf.txt";

std::vector<text_line> tx;
int textfile_line_count = 0;

namespace {
const char text_folder[] = "TEXTFILES";
const char invalid_index_text[] = "INVALID INDEX!";
const char empty_line_text[] = "EMPTY LINE!";

// Reads one line of any length: up to its line feed, without the line feed.
// At most max characters are kept and *too_long tells when more were dropped.
// False at the end of the file.
bool read_line(FILE *file, std::string &line, size_t max, bool *too_long)
{
    line.clear();
    *too_long = false;
    int c = fgetc(file);
    if (c == EOF) return false;
    for (; c != EOF && c != '\n'; c = fgetc(file)) {
        // Characters past max are read and thrown away, so the next call always starts at the
        // following line.
        if (line.size() < max) line += (char)c;
        else *too_long = true;
    }
    return true;
}

bool blank(char c) { return c == ' ' || c == '\t'; }

// A source line as a table entry; false for a line that is skipped.
bool entry_from_source_line(std::string line, text_line &entry)
{
    // The line ends at its first carriage return (or a stray zero byte).
    size_t end = line.find_first_of(std::string("\r\0", 2));
    if (end != std::string::npos) line.resize(end);
    // A line is a comment when its first or second character is a slash, so a line such as "a/b"
    // is skipped as well.
    if (line.empty() || line[0] == '/' || (line.size() > 1 && line[1] == '/')) return false;
    size_t tag_start = 0;
    while (tag_start < line.size() && blank(line[tag_start])) tag_start++;
    if (tag_start == line.size()) return false;
    size_t tag_end = tag_start;
    while (tag_end < line.size() && !blank(line[tag_end])) tag_end++;
    // The tag is cut to TEXTFILE_TAG_SIZE - 1 characters and then upper-cased in ASCII. For
    // example, "  hello  world" gives the tag "HELLO" and the text "world".
    entry.tag = line.substr(tag_start, std::min(tag_end - tag_start, (size_t)TEXTFILE_TAG_SIZE - 1));
    for (char &c : entry.tag) {
        if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
    }
    size_t text_start = tag_end;
    while (text_start < line.size() && blank(line[text_start])) text_start++;
    // A line that holds only a tag still takes a slot, so that the line numbering is kept; its
    // text becomes the marker string.
    entry.text = text_start < line.size() ? line.substr(text_start) : std::string(empty_line_text);
    entry.length = (int)entry.text.size();
    return true;
}

// Appends the lines of one source file to the table from entry `next` on
// (entries that exist already are overwritten).
void read_source_file(const std::string &name, size_t &next)
{
    FILE *file = FILE_open_project_read_case_fallback(name.c_str());
    if (!file) {
        OUTPUT_message_format("ERROR! TEXTFILE '%s' NOT FOUND FOR LOADING FOR DESCRIPTIVE TEXT FILES!", name.c_str());
        return;
    }
    std::string line;
    bool too_long;
    int line_number = 0;
    while (read_line(file, line, TEXTFILE_MAX_LINE, &too_long)) {
        line_number++;
        if (too_long) {
            // The compiler leaves such a line out of the "TEXT" list too, so the numbering stays the same.
            OUTPUT_message_format("Line %i of text file '%s' is longer than %zu characters and is left out.",
                                  line_number, name.c_str(), TEXTFILE_MAX_LINE);
            continue;
        }
        text_line entry;
        if (!entry_from_source_line(line, entry)) continue;
        // This overwrites the slots that TEXTFILE_load_text sized in advance, and appends once
        // past them.
        if (next < tx.size()) tx[next] = std::move(entry);
        else tx.push_back(std::move(entry));
        next++;
    }
    fclose(file);
}

void finish_loading()
{
    // The count is the table size and not the number of lines read, so slots sized in advance but
    // never filled still count as valid lines.
    textfile_line_count = (int)tx.size();
}

bool valid_line(int n) { return n >= 0 && n < textfile_line_count; }

// A decimal number filling the whole line (blanks around it allowed).
bool parse_count(const std::string &line, long long &value)
{
    const char *start = line.c_str();
    char *end = nullptr;
    // strtoll skips leading whitespace itself; only trailing blanks and a carriage return need
    // handling here. For example, " 12\r" gives 12, while "-3" or "12x" is rejected.
    value = strtoll(start, &end, 10);
    if (end == start) return false;
    while (*end == ' ' || *end == '\t' || *end == '\r') end++;
    return *end == '\0' && value >= 0 && value <= 0x7fffffff;
}
} // namespace

void TEXTFILE_destroy()
{
    // Swapping with an empty vector also frees the capacity that clear() would keep.
    std::vector<text_line>().swap(tx);
    textfile_line_count = 0;
}

void TEXTFILE_load_text()
{
    TEXTFILE_destroy();
    // The table is sized to the word list TEXT, so that a line's index matches its word.
    tx.resize((size_t)GPL_list_size("TEXT"));
    const char *extension = GPL_what_is_list_extension(text_folder);
    if (!extension) extension = "";
    size_t next = 0;
    int files = GPL_list_size(text_folder);
    for (int n = 0; n < files; n++) {
        std::string name = std::string(text_folder) + "\\" + GPL_get_entry_name(text_folder, n) + extension;
        read_source_file(name, next);
    }
    // When fewer lines were read than TEXT has words, the remaining slots stay
    // default-constructed. When more were read, the table has grown past the list.
    if (next != tx.size()) {
        MAIN_add_to_log_format("The text files hold %zu lines; the word list TEXT has %zu words.", next, tx.size());
    }
    finish_loading();
}

void TEXTFILE_load_text_from_source_files()
{
    TEXTFILE_destroy();
    std::string folder = std::string(MAIN_get_project_name()) + "\\" + text_folder;
    std::vector<std::string> names;
    for (const char *entry = FILE_open_dir(folder.c_str(), ".TXT", true); entry; entry = FILE_read_dir_entry(true)) {
        std::string name = entry;
        // The name is cut at its first dot and ".TXT" is added back later, so "A.B.TXT" is read as
        // "A.TXT".
        name = name.substr(0, name.find('.'));
        if (!name.empty()) names.push_back(name);
    }
    // Sorting gives a fixed file order, and so fixed line indexes, whatever order the directory
    // lists its entries in.
    std::sort(names.begin(), names.end());
    size_t next = 0;
    for (const std::string &name : names) read_source_file(std::string(text_folder) + "\\" + name + ".TXT", next);
    finish_loading();
}

bool TEXTFILE_save_compiled_text()
{
    std::string name = MAIN_get_project_filename(TEXTFILE_COMPILED_NAME, false);
    FILE *file = name.empty() ? nullptr : FILE_open_for_replace(name.c_str(), "wb");
    if (!file) {
        OUTPUT_message_format("Cannot create '%s'!", TEXTFILE_COMPILED_NAME);
        return false;
    }
    // The stored length of each text is its string size, not its length field.
    bool ok = fprintf(file, "%i\n", textfile_line_count) > 0;
    for (int n = 0; ok && n < textfile_line_count; n++) {
        const text_line &line = tx[(size_t)n];
        ok = fprintf(file, "%i\n", (int)line.text.size()) > 0 &&
             fwrite(line.text.data(), 1, line.text.size(), file) == line.text.size() && fputc('\n', file) != EOF;
    }
    // The ok flag is handed over so that the commit depends on whether every write succeeded.
    if (!FILE_commit_replace(file, name.c_str(), ok)) {
        OUTPUT_message_format("Cannot write '%s'!", TEXTFILE_COMPILED_NAME);
        return false;
    }
    return true;
}

void TEXTFILE_load_compiled_text()
{
    TEXTFILE_destroy();
    FILE *file = FILE_open_project_case_fallback(TEXTFILE_COMPILED_NAME, "rb");
    if (!file) {
        OUTPUT_message_format("Cannot read '%s'!", TEXTFILE_COMPILED_NAME);
        return;
    }
    std::string line;
    bool too_long;
    long long count = 0;
    // A count line is capped at 64 characters; a longer one is treated as damage rather than
    // parsed.
    if (!read_line(file, line, 64, &too_long) || too_long || !parse_count(line, count)) {
        OUTPUT_message_format("'%s' is damaged: its first line is no line count; no texts are loaded.",
                              TEXTFILE_COMPILED_NAME);
        fclose(file);
        return;
    }
    for (long long n = 0; n < count; n++) {
        long long length = 0;
        if (!read_line(file, line, 64, &too_long) || too_long || !parse_count(line, length)) {
            OUTPUT_message_format("'%s' is damaged after %lld of its %lld texts; the rest is not loaded.",
                                  TEXTFILE_COMPILED_NAME, n, count);
            break;
        }
        text_line entry;
        // The text is read whole, however long, so that the next length is read as a length.
        if (!read_line(file, entry.text, TEXTFILE_MAX_LINE, &too_long)) {
            OUTPUT_message_format("'%s' ends after %lld of its %lld texts.", TEXTFILE_COMPILED_NAME, n, count);
            break;
        }
        while (!entry.text.empty() && (entry.text.back() == '\r' || entry.text.back() == '\n')) entry.text.pop_back();
        size_t zero = entry.text.find('\0');
        if (zero != std::string::npos) entry.text.resize(zero);
        // The stored length can only shorten the text, never lengthen it. For example, a length of
        // 3 with the text "hello" keeps "hel".
        if ((size_t)length < entry.text.size()) entry.text.resize((size_t)length);
        entry.length = (int)entry.text.size();
        tx.push_back(std::move(entry));
    }
    fclose(file);
    finish_loading();
}

const char *TEXTFILE_get_line_by_index(int n)
{
    // An out-of-range index gives a marker string instead of a null pointer, so the caller can
    // print the result directly.
    return valid_line(n) ? tx[(size_t)n].text.c_str() : invalid_index_text;
}

int TEXTFILE_get_line_length_by_index(int n) { return valid_line(n) ? tx[(size_t)n].length : 0; }

// This is one less than the stored length, so an invalid index gives -1.
int TEXTFILE_get_text_length(int n) { return TEXTFILE_get_line_length_by_index(n) - 1; }

// Unlike TEXTFILE_get_line_by_index, an out-of-range index gives a null pointer here.
const char *TEXTFILE_get_text_line(int n) { return valid_line(n) ? tx[(size_t)n].text.c_str() : nullptr; }
