/*
 * Provides file helpers for a case-sensitive POSIX file system. Names written with backslashes and
 * in any letter case are turned into slashes and matched, one component at a time, against real
 * directory entries before stat, fopen, remove or mkdir sees them. Saving writes a ".tmp" file
 * beside the target, syncs it and renames it over the old file. FILE_open_dir reads a directory
 * listing into a sorted list that is handed out one name at a time. A comma-separated writer and
 * tokeniser each keep a single pending line in file-scope buffers, so each serves one file at a
 * time.
 */
#include "storage/file_stuff.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "storage/message_sink.h"
#include "storage/string_stuff.h"

namespace {
bool path_exists(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// Finds a directory entry that matches component without regard to case;
// the smallest such name wins so the answer does not depend on disk order.
bool find_entry_ignoring_case(const std::string &folder, const std::string &component, std::string &found)
{
    // An empty folder means the current directory, because FILE_native_path builds relative paths
    // from "".
    DIR *dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return false;
    bool any = false;
    while (struct dirent *entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, component.c_str()) != 0) continue;
        if (!any || strcmp(entry->d_name, found.c_str()) < 0) found = entry->d_name;
        any = true;
    }
    closedir(dir);
    return any;
}

// Empty components from doubled, leading or trailing slashes are dropped: "/a//b/" gives {"a",
// "b"}.
std::vector<std::string> split_components(const std::string &path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// "*" and "?" without regard to case; one backtracking point keeps any
// pattern linear in the name's length.
bool wildcard_match(const char *pattern, const char *text)
{
    // star remembers the last "*" and resume the text position it began at; on a mismatch the star
    // takes one more character and matching restarts. Example: "*.png" against "a.png": "." fails
    // on "a", so the star takes "a" and ".png" then matches.
    const char *star = nullptr, *resume = nullptr;
    while (*text) {
        if (*pattern == '*') {
            star = pattern++;
            resume = text;
        } else if (*pattern == '?' || (*pattern && tolower((unsigned char)*pattern) == tolower((unsigned char)*text))) {
            pattern++;
            text++;
        } else if (star) {
            pattern = star + 1;
            text = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') pattern++;
    // The name is used up, so the match holds only if nothing but trailing stars remained in the
    // pattern.
    return *pattern == '\0';
}
} // namespace

// When the path does not exist as written, each missing component is replaced by a directory entry
// that is equal ignoring case. Once a component matches nothing, the rest is kept as written, so a
// file about to be created keeps its name under resolved folders. Example: "Data\Maps\level1.MAP"
// with "data/maps/Level1.map" on disk gives "data/maps/Level1.map".
std::string FILE_native_path(const char *name)
{
    std::string path(name);
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.empty() || path_exists(path)) return path;
    bool absolute = path[0] == '/';
    std::vector<std::string> parts = split_components(path);
    std::string resolved = absolute ? "/" : "";
    bool still_on_disk = true;
    for (size_t i = 0; i < parts.size(); i++) {
        std::string component = parts[i];
        // "." and ".." are passed through unchanged and never looked up.
        if (still_on_disk && component != "." && component != "..") {
            std::string candidate = resolved + component;
            if (!path_exists(candidate)) {
                std::string found;
                if (find_entry_ignoring_case(resolved, component, found)) component = found;
                else still_on_disk = false;
            }
        }
        resolved += component;
        if (i + 1 < parts.size()) resolved += "/";
    }
    // Puts back a trailing slash from the input, which split_components dropped.
    if (!path.empty() && path.back() == '/' && (resolved.empty() || resolved.back() != '/')) resolved += "/";
    return resolved;
}

FILE *FILE_open_native(const char *name, const char *mode)
{
    if (!name || !*name) return nullptr;
    std::string path = FILE_native_path(name);
    struct stat info;
    // Read modes return null for a missing path or a directory, without calling fopen.
    if (mode[0] == 'r' && (stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode))) return nullptr;
    return fopen(path.c_str(), mode);
}

bool FILE_exists(const char *name)
{
    if (!name || !*name) return false;
    return path_exists(FILE_native_path(name));
}

bool FILE_is_directory(const char *name)
{
    struct stat info;
    return name && *name && stat(FILE_native_path(name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FILE_remove(const char *name)
{
    if (!name || !*name) return false;
    return remove(FILE_native_path(name).c_str()) == 0;
}

// Rejects a leading slash or backslash, a letter followed by a colon, and any component that is
// exactly ".."; "a/..b" and "..." pass.
bool FILE_is_safe_relative_path(const char *name)
{
    if (!name) return false;
    if (name[0] == '/' || name[0] == '\\') return false;
    if (((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')) && name[1] == ':') return false;
    const char *start = name;
    for (const char *p = name;; p++) {
        if (*p == '/' || *p == '\\' || *p == '\0') {
            if (p - start == 2 && start[0] == '.' && start[1] == '.') return false;
            if (*p == '\0') break;
            start = p + 1;
        }
    }
    return true;
}

bool FILE_is_plain_file_name(const char *name)
{
    if (!name || !*name || strcmp(name, ".") == 0 || strcmp(name, "..") == 0) return false;
    return strpbrk(name, "/\\:") == nullptr;
}

// Creates a folder for each prefix ending before a slash, never for the last component; each
// prefix is case-resolved, so existing folders in another case are reused. Searching from index 1
// skips a leading "/", and EEXIST counts as success.
bool FILE_create_folders_for(const char *file_name)
{
    std::string path(file_name);
    std::replace(path.begin(), path.end(), '\\', '/');
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        std::string prefix = FILE_native_path(path.substr(0, slash).c_str());
        if (prefix.empty() || prefix == "." || path_exists(prefix)) continue;
        if (mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return true;
}

namespace {
// Fault injection for the tests of saving: a file whose name holds the text
// of KESTRAN_FAULT_FAIL_WRITE cannot be written (as on a full disk), and
// writing one whose name holds KESTRAN_FAULT_KILL_BEFORE_RENAME kills the
// process between writing the new file and replacing the old one.
bool fault_matches(const char *variable, const std::string &name)
{
    const char *text = getenv(variable);
    return text && *text && name.find(text) != std::string::npos;
}
} // namespace

// The stream writes "<name>.tmp"; only FILE_commit_replace moves it over name, so the target stays
// untouched until then.
FILE *FILE_open_for_replace(const char *name, const char *mode)
{
    if (!name || !*name) return nullptr;
    if (fault_matches("KESTRAN_FAULT_FAIL_WRITE", name)) return nullptr;
    FILE_create_folders_for(name);
    // This must match the temporary name that FILE_commit_replace derives from the same name.
    std::string temporary = FILE_native_path(name) + ".tmp";
    return fopen(temporary.c_str(), mode);
}

bool FILE_truncate(FILE *file, long size)
{
    // The stream is flushed first, so the truncate sees every byte written through it.
    if (!file || size < 0 || fflush(file) != 0) return false;
    return ftruncate(fileno(file), (off_t)size) == 0;
}

// Given a stream, this closes it in every case. If ok is false or any flush, sync or close fails,
// the .tmp file is removed and the old file is kept; true comes only from a successful rename.
bool FILE_commit_replace(FILE *file, const char *name, bool ok)
{
    std::string final_name = FILE_native_path(name);
    std::string temporary = final_name + ".tmp";
    if (!file) return false;
    // The new file is on the disk before it replaces the old one.
    bool written = !ferror(file) && fflush(file) == 0 && fsync(fileno(file)) == 0;
    if (fclose(file) != 0) written = false;
    if (written && ok && fault_matches("KESTRAN_FAULT_KILL_BEFORE_RENAME", final_name)) raise(SIGKILL);
    if (!ok || !written) {
        remove(temporary.c_str());
        return false;
    }
    if (rename(temporary.c_str(), final_name.c_str()) != 0) {
        remove(temporary.c_str());
        return false;
    }
    return true;
}

// Leading separators of name are dropped, and a backslash is added unless the folder is empty or
// already ends in one. Example: ("packs", "\data.zip") gives "packs\data.zip".
void FILE_append_filename(char *out, const char *folder, const char *name, size_t size)
{
    if (size == 0) return;
    while (*name == '\\' || *name == '/') name++;
    std::string joined(folder);
    if (!joined.empty() && joined.back() != '\\' && joined.back() != '/') joined += '\\';
    joined += name;
    STRING_copy(out, joined.c_str(), size);
}

void FILE_fix_filename_slashes(char *text) { STRING_replace_char(text, '/', '\\'); }

// Adds a backslash unless the text already ends in either separator or the buffer has no room for
// it plus the terminator.
void FILE_put_backslash(char *text, size_t size)
{
    size_t length = strlen(text);
    if (length > 0 && (text[length - 1] == '\\' || text[length - 1] == '/')) return;
    if (length + 1 >= size) return;
    text[length] = '\\';
    text[length + 1] = '\0';
}

void PATH_UTIL_build_relative_path(char *out, size_t size, const char *folder, const char *name)
{
    if (size == 0) return;
    if (!folder || !*folder) STRING_copy(out, name, size);
    else snprintf(out, size, "%s/%s", folder, name);
}

// Scans back to the count-th separator from the end and lowercases everything after it; with fewer
// separators, i ends at -1 and the whole text is lowercased. Example: count 1 on "A/B/C.TXT" gives
// "A/B/c.txt".
void lowercase_last_path_components(const char *in, char *out, size_t size, int count)
{
    if (size == 0) return;
    STRING_copy(out, in, size);
    int length = (int)strlen(out);
    int seen = 0;
    int i = length - 1;
    for (; i >= 0; i--) {
        if (out[i] == '/' || out[i] == '\\') {
            if (++seen >= count) break;
        }
    }
    STRING_lowercase(out + i + 1);
}

namespace {
// Filled by FILE_open_dir and read by FILE_read_dir_entry; each open replaces the list and starts
// again at its first name.
std::vector<std::string> dir_entries;
size_t dir_next = 0;
// Every name returned points into this buffer, so the next read overwrites it.
char dir_name_buffer[512];

const char *next_dir_entry(bool upper)
{
    if (dir_next >= dir_entries.size()) return nullptr;
    STRING_copy(dir_name_buffer, dir_entries[dir_next++].c_str(), sizeof dir_name_buffer);
    if (upper) STRING_uppercase(dir_name_buffer);
    return dir_name_buffer;
}
} // namespace

const char *FILE_open_dir(const char *folder, const char *extension, bool upper)
{
    dir_entries.clear();
    dir_next = 0;
    std::string pattern = std::string("*") + extension;
    // A pattern longer than 255 characters lists nothing.
    if (pattern.size() > 255) return nullptr;
    // An empty extension, "*" or ".*" lists every regular file; others match "*" plus the
    // extension ignoring case, so ".png" also takes "X.PNG".
    bool match_all = strcmp(extension, ".*") == 0 || strcmp(extension, "*") == 0 || !*extension;
    std::string path = (folder && *folder) ? FILE_native_path(folder) : std::string(".");
    DIR *dir = opendir(path.c_str());
    if (!dir) return nullptr;
    while (struct dirent *entry = readdir(dir)) {
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
        std::string full = path + "/" + entry->d_name;
        struct stat info;
        // Each entry is checked with stat, so folders and other non-regular entries are left out.
        if (stat(full.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (!match_all && !wildcard_match(pattern.c_str(), entry->d_name)) continue;
        dir_entries.push_back(entry->d_name);
    }
    closedir(dir);
    // Sorts ignoring case and breaks ties by byte order, so the order never depends on the disk
    // and "A" always comes before "a".
    std::sort(dir_entries.begin(), dir_entries.end(), [](const std::string &a, const std::string &b) {
        int order = strcasecmp(a.c_str(), b.c_str());
        return order != 0 ? order < 0 : a < b;
    });
    return next_dir_entry(upper);
}

const char *FILE_read_dir_entry(bool upper) { return next_dir_entry(upper); }

// Reads up to the newline. A carriage return ends the stored text, and characters past capacity -
// 1 are dropped with cut set, but all are consumed, so the next call starts on the next line.
// Returns false at end of file before any character.
bool FILE_read_bounded_line(FILE *file, char *out, size_t capacity, bool *cut)
{
    int c = fgetc(file);
    if (c == EOF || capacity == 0) return false;
    size_t length = 0;
    bool was_cut = false, line_ended = false;
    for (; c != EOF && c != '\n'; c = fgetc(file)) {
        if (c == '\r') line_ended = true;
        if (line_ended) continue;
        if (length + 1 < capacity) out[length++] = (char)c;
        else was_cut = true;
    }
    out[length] = '\0';
    if (cut) *cut = was_cut;
    return true;
}

namespace {
constexpr size_t CSV_LINE = 1024;
// Holds the record being written; values join with commas until the record ends or the line would
// pass 1022 characters.
char writer_line[CSV_LINE] = "";
char reader_line[CSV_LINE] = "";
// Points just past the last token returned from reader_line; reader_has_line says tokens may
// remain there.
char *reader_position = nullptr;
bool reader_has_line = false;
const char csv_separators[] = ",\r\t\n";

void put_value(FILE *file, const char *text, bool end_record)
{
    size_t pending = strlen(writer_line);
    size_t length = strlen(text);
    if (pending == 0) {
        STRING_copy(writer_line, text, CSV_LINE);
    } else if (pending + 1 + length >= 1022) {
        fprintf(file, "%s\n", writer_line);
        STRING_copy(writer_line, text, CSV_LINE);
    } else {
        writer_line[pending] = ',';
        memcpy(writer_line + pending + 1, text, length + 1);
    }
    if (end_record) {
        fprintf(file, "%s\n", writer_line);
        writer_line[0] = '\0';
    }
}

// Returns the next token, or "" when a fresh line holds none (or at the end
// of the file).
const char *next_token(FILE *file)
{
    if (reader_has_line) {
        // A run of commas, tabs, CRs and LFs counts as one separator, so empty fields are skipped
        // rather than returned.
        size_t skip = strspn(reader_position, csv_separators);
        reader_position += skip;
        if (*reader_position) {
            char *start = reader_position;
            size_t length = strcspn(start, csv_separators);
            reader_position = start + length;
            // The separator after a token becomes a terminator and is stepped over; at the end of
            // the line the pointer stays on the terminator.
            if (*reader_position) *reader_position++ = '\0';
            return start;
        }
    }
    reader_has_line = false;
    if (!fgets(reader_line, sizeof reader_line, file)) return "";
    reader_has_line = true;
    reader_position = reader_line;
    reader_position += strspn(reader_position, csv_separators);
    // A line made only of separators yields a single "", read as zero, instead of moving on to the
    // next line's first token.
    if (!*reader_position) {
        reader_has_line = false;
        return "";
    }
    char *start = reader_position;
    size_t length = strcspn(start, csv_separators);
    reader_position = start + length;
    if (*reader_position) *reader_position++ = '\0';
    return start;
}
} // namespace

void EDIT_put_int_to_file(FILE *file, int value, bool end_record)
{
    char text[32];
    snprintf(text, sizeof text, "%d", value);
    put_value(file, text, end_record);
}

void EDIT_put_float_to_file(FILE *file, float value, bool end_record)
{
    char text[64];
    snprintf(text, sizeof text, "%6.6f", (double)value);
    put_value(file, text, end_record);
}

// Writes out the pending record, even an empty one as a blank line, and clears it.
void FILE_reset_to_file(FILE *file)
{
    fprintf(file, "%s\n", writer_line);
    writer_line[0] = '\0';
}

// strtol and strtof read "" or non-numeric text as 0.
int FILE_get_int_from_file(FILE *file) { return (int)strtol(next_token(file), nullptr, 10); }

float FILE_get_float_from_file(FILE *file) { return strtof(next_token(file), nullptr); }

// Drops the rest of the current input line, so the next read starts with a fresh fgets; the line
// buffer is shared by every file read.
void FILE_reset_reader()
{
    reader_has_line = false;
    reader_position = nullptr;
}

