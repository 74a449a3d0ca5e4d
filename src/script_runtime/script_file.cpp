/*
 * Loads the compiled script file into the shared model (scr, scr_lookup and the counts), installs
 * lines built in memory, writes the same file format, and lets a fixed set of persistent scripts
 * resume from named labels. A load reads a five-word header, accepts it in either byte order,
 * checks it against the file size, and checks every script start and argument count before
 * publish_scripts builds the lines over one shared argument table. Every drop or publish bumps
 * script_generation, so views built from the model can tell that they are stale. The label map is
 * read after publishing because it needs scr_lookup.
 */
#include "script_runtime/script_file.h"

#include <bit>
#include <cstring>
#include <string>

#include "compiler/global_param_list.h"
#include "script_runtime/entities.h"
#include "storage/message_sink.h"
#include "storage/project_files.h"
#include "storage/file_stuff.h"
#include "storage/string_stuff.h"

// Points into loaded_lines; null while no scripts are loaded.
script_line *scr = nullptr;
// Holds script_count + 1 entries, the last being the line count, so script s covers lines
// scr_lookup[s] up to, but not including, scr_lookup[s + 1].
int32_t *scr_lookup = nullptr;
int script_count = 0;
int script_line_count = 0;
// Incremented by every drop and every publish, never reset.
unsigned script_generation = 0;
std::vector<scripting_state_label_entry> scripting_state_label_entries;

namespace {
// The loaded model: lines, their arguments in one table, the script index.
std::vector<script_line> loaded_lines;
// The arguments of every line, in line order; each line's arguments pointer points into this
// table, so it must not be resized while those lines are in use.
std::vector<script_argument> loaded_arguments;
std::vector<int32_t> loaded_lookup;

// Only these scripts can resume from labels, and only they feed the compatibility build id.
const char *const persistent_scripts[3] = {"MAIN_GAME_CONTROLLER", "GENERIC_LEVEL_ENEMY", "MOLECULE"};

// The five words read as: data words after the header, scripts, lines, lines again, and arguments.
struct header {
    int64_t total, scripts, lines, lines_again, arguments;
};

// The line count must be positive and given twice alike, and the total must match the layout: 2
// scripts, 5 lines and 10 arguments need 2 + 5 + 5 + 30 = 42 words.
bool plausible(const header &h)
{
    return h.total - 1 >= 0 && h.total - 1 <= SCRIPTING_MAX_DATA_WORDS - 1 && h.scripts >= 0 && h.lines > 0 &&
           h.lines == h.lines_again && h.arguments >= 0 && h.total == h.scripts + h.lines + h.lines + 3 * h.arguments;
}

header header_from(const uint32_t words[5], bool swap)
{
    // Each word is read as signed 32 bits and widened to 64, so the sums in plausible cannot
    // overflow.
    auto word = [&](int i) { return (int64_t)(int32_t)(swap ? FILE_swap_bytes(words[i]) : words[i]); };
    return {word(0), word(1), word(2), word(3), word(4)};
}

// Frees the storage as well as emptying it, and marks the model as changed.
void drop_loaded_scripts()
{
    loaded_lines.clear();
    loaded_lines.shrink_to_fit();
    loaded_arguments.clear();
    loaded_arguments.shrink_to_fit();
    loaded_lookup.clear();
    loaded_lookup.shrink_to_fit();
    scr = nullptr;
    scr_lookup = nullptr;
    script_count = 0;
    script_line_count = 0;
    script_generation++;
}

// Builds the lines over the loaded argument table (whose size the counts add
// up to) and makes the model current.
void publish_scripts(const int32_t *counts, const int32_t *indentations, int64_t lines, const int32_t *first_lines,
                     int64_t scripts)
{
    loaded_lines.resize((size_t)lines);
    size_t next_argument = 0;
    for (int64_t l = 0; l < lines; l++) {
        script_line &line = loaded_lines[(size_t)l];
        line.argument_count = counts[l];
        line.indentation = indentations[l];
        line.arguments = line.argument_count > 0 ? &loaded_arguments[next_argument] : nullptr;
        next_argument += (size_t)line.argument_count;
        line.command_index = 0;
        // The command index is the last argument of kind COMMAND, or 0 when there is none.
        for (int32_t a = 0; a < line.argument_count; a++) {
            if (line.arguments[a].kind == ARG_KIND_COMMAND) line.command_index = a;
        }
    }
    loaded_lookup.assign(first_lines, first_lines + scripts);
    // The closing entry lets the last script's end be read like any other script's end.
    loaded_lookup.push_back((int32_t)lines);
    scr = loaded_lines.data();
    scr_lookup = loaded_lookup.data();
    script_line_count = (int)lines;
    script_count = (int)scripts;
    script_generation++;
}

int script_index_of(const char *name)
{
    int index = GPL_find_word_value("SCRIPTS", name);
    return index;
}

// Reads "SCRIPT name", "LABEL name offset" and "END_SCRIPT" lines. Each label is stored as an
// absolute line, the script's first line plus the offset. Labels outside a known script are
// skipped, and a missing file leaves the list empty.
void read_label_map(int scripts_in_file)
{
    scripting_state_label_entries.clear();
    FILE *file = FILE_open_project_read_case_fallback("script_state_map.txt");
    if (!file) return;
    char line[512];
    int current_script = -1;
    while (fgets(line, sizeof line, file)) {
        STRING_strip_all_disposable(line);
        if (strncmp(line, "SCRIPT ", 7) == 0) {
            char name[128];
            STRING_copy(name, line + 7, sizeof name);
            STRING_strip_all_disposable(name);
            current_script = script_index_of(name);
        } else if (strncmp(line, "LABEL ", 6) == 0) {
            char name[128] = "";
            int offset = 0;
            if (sscanf(line + 6, "%127s %d", name, &offset) != 2) continue;
            if (current_script < 0 || current_script >= scripts_in_file || !scr_lookup || !name[0]) continue;
            scripting_state_label_entry entry;
            entry.script = current_script;
            // The sum is taken in 64 bits; the offset is not range-checked here, only when a label
            // is resolved.
            entry.line = (int32_t)((int64_t)scr_lookup[current_script] + offset);
            STRING_copy(entry.name, name, sizeof entry.name);
            scripting_state_label_entries.push_back(entry);
        } else if (strcmp(line, "END_SCRIPT") == 0) {
            current_script = -1;
        }
    }
    fclose(file);
}

// For each byte, XOR it into the hash and then multiply by the prime.
void hash_bytes(uint32_t &hash, const void *data, size_t count)
{
    const unsigned char *bytes = static_cast<const unsigned char *>(data);
    for (size_t i = 0; i < count; i++) {
        hash ^= bytes[i];
        hash *= 16777619u;
    }
}

void hash_int(uint32_t &hash, uint32_t value)
{
    // Hashes the value's bytes lowest first, so the result does not depend on the machine's byte
    // order.
    unsigned char bytes[4] = {(unsigned char)value, (unsigned char)(value >> 8), (unsigned char)(value >> 16),
                              (unsigned char)(value >> 24)};
    hash_bytes(hash, bytes, 4);
}
} // namespace

// Returns 1 only when the file cannot be opened, and then the loaded model is left alone. After
// that point the old scripts are dropped first, so any later failure returns 0 with no scripts
// loaded.
int SCRIPTING_load_script(const char *path)
{
    FILE *file = FILE_open_project_case_fallback(path, "rb");
    if (!file) return 1;
    drop_loaded_scripts();
    std::string file_name = MAIN_get_project_filename(path, false);
    uint32_t words[5];
    if (fread(words, sizeof(uint32_t), 5, file) != 5) {
        fclose(file);
        OUTPUT_message_format("Script file read failed. ('%s' is shorter than its header.)", file_name.c_str());
        return 0;
    }
    bool swap = false;
    header h = header_from(words, false);
    // The native reading is tried first; the byte-swapped reading is used only when the native one
    // is implausible.
    if (!plausible(h)) {
        header swapped = header_from(words, true);
        if (!plausible(swapped)) {
            fclose(file);
            OUTPUT_message_format("Script file '%s' has an implausible header; no scripts were loaded.",
                                  file_name.c_str());
            return 0;
        }
        h = swapped;
        swap = true;
    }
    // A header may not announce more data than the file holds.
    long here = ftell(file);
    fseek(file, 0, SEEK_END);
    long size = ftell(file);
    fseek(file, here, SEEK_SET);
    // Checks that the remaining bytes hold the announced words before anything that large is
    // allocated.
    if (here < 0 || size < here || (size - here) / 4 < h.total) {
        fclose(file);
        OUTPUT_message("Script file read failed.");
        return 0;
    }
    std::vector<uint32_t> data;
    data.resize((size_t)h.total);
    size_t got = fread(data.data(), sizeof(uint32_t), data.size(), file);
    fclose(file);
    if (got != data.size()) {
        OUTPUT_message("Script file read failed.");
        return 0;
    }
    if (swap) {
        for (uint32_t &word : data) word = FILE_swap_bytes(word);
    }
    const int32_t *first_lines = reinterpret_cast<const int32_t *>(data.data());
    const int32_t *counts = first_lines + h.scripts;
    const int32_t *indentations = counts + h.lines;
    // Data layout: script starts, then argument counts, then indentations, then three words per
    // argument.
    const int32_t *argument_words = indentations + h.lines;
    // Every count and index must agree with the data before anything is used.
    for (int64_t s = 0; s < h.scripts; s++) {
        // A start equal to the line count is allowed, for a script that has no lines.
        if (first_lines[s] < 0 || first_lines[s] > h.lines) {
            OUTPUT_message_format("Script file '%s': script %lld starts at line %d, outside its %lld lines; no "
                                  "scripts were loaded.",
                                  file_name.c_str(), (long long)s, first_lines[s], (long long)h.lines);
            return 0;
        }
    }
    int64_t argument_total = 0;
    for (int64_t l = 0; l < h.lines; l++) {
        if (counts[l] < 0) {
            OUTPUT_message_format("Script file '%s': line %lld has a negative argument count; no scripts were loaded.",
                                  file_name.c_str(), (long long)l);
            return 0;
        }
        argument_total += counts[l];
    }
    // Together with the negative-count check, this keeps publish_scripts' walk inside the argument
    // table.
    if (argument_total != h.arguments) {
        OUTPUT_message_format("Script file '%s': the lines hold %lld arguments but the header announces %lld; no "
                              "scripts were loaded.",
                              file_name.c_str(), (long long)argument_total, (long long)h.arguments);
        return 0;
    }

    loaded_arguments.resize((size_t)h.arguments);
    for (int64_t a = 0; a < h.arguments; a++) {
        // Each argument takes three consecutive words: kind, value, flags.
        loaded_arguments[(size_t)a] = {argument_words[3 * a], argument_words[3 * a + 1], argument_words[3 * a + 2]};
    }
    publish_scripts(counts, indentations, h.lines, first_lines, h.scripts);
    // Must come after publish_scripts, since label lines are computed from scr_lookup.
    read_label_map((int)h.scripts);
    return 0;
}

// Builds the model from in-memory source lines rather than a file; the label map is cleared and
// not read.
void SCRIPTING_install_scripts(const std::vector<int32_t> &script_first_lines,
                               const std::vector<script_source_line> &lines)
{
    drop_loaded_scripts();
    scripting_state_label_entries.clear();
    std::vector<int32_t> counts, indentations;
    for (const script_source_line &line : lines) {
        counts.push_back((int32_t)line.arguments.size());
        indentations.push_back(line.indentation);
        loaded_arguments.insert(loaded_arguments.end(), line.arguments.begin(), line.arguments.end());
    }
    publish_scripts(counts.data(), indentations.data(), (int64_t)lines.size(), script_first_lines.data(),
                    (int64_t)script_first_lines.size());
}

void SCRIPTING_destroy_all_scripts()
{
    drop_loaded_scripts();
    scripting_state_label_entries.clear();
}

bool SCRIPTING_write_script_file(const char *file_name, const std::vector<int32_t> &script_first_lines,
                                 const std::vector<script_source_line> &lines)
{
    std::vector<int32_t> counts, indentations;
    std::vector<script_argument> arguments;
    counts.reserve(lines.size());
    indentations.reserve(lines.size());
    for (const script_source_line &line : lines) {
        counts.push_back((int32_t)line.arguments.size());
        indentations.push_back(line.indentation);
        arguments.insert(arguments.end(), line.arguments.begin(), line.arguments.end());
    }
    // Flattens the lines into the separate arrays that the file layout needs.
    return SCRIPTING_write_script_file(file_name, script_first_lines, counts, indentations, arguments);
}

bool SCRIPTING_write_script_file(const char *file_name, std::span<const int32_t> script_first_lines,
                                 std::span<const int32_t> argument_counts, std::span<const int32_t> indentations,
                                 std::span<const script_argument> arguments)
{
    static_assert(sizeof(script_argument) == 3 * sizeof(int32_t), "arguments are written as they lie in memory");
    int64_t lines = (int64_t)argument_counts.size();
    int64_t counted = 0;
    for (int32_t count : argument_counts) counted += count;
    // The total leaves out the five header words, just as plausible expects when loading.
    int64_t total = (int64_t)script_first_lines.size() + 2 * lines + 3 * (int64_t)arguments.size();
    if (lines == 0 || total > SCRIPTING_MAX_DATA_WORDS || (int64_t)indentations.size() != lines ||
        counted != (int64_t)arguments.size()) {
        OUTPUT_message_format("Could not output 'scriptfile.tsl'. What gives? (%lld lines, %lld data words)",
                              (long long)lines, (long long)total);
        return false;
    }
    // The header, the script index, the argument counts and the indentations;
    // the arguments follow as they lie in memory.
    std::vector<int32_t> words;
    words.reserve((size_t)(5 + (int64_t)script_first_lines.size() + 2 * lines));
    words.push_back((int32_t)total);
    words.push_back((int32_t)script_first_lines.size());
    words.push_back((int32_t)lines);
    words.push_back((int32_t)lines);
    words.push_back((int32_t)arguments.size());
    words.insert(words.end(), script_first_lines.begin(), script_first_lines.end());
    words.insert(words.end(), argument_counts.begin(), argument_counts.end());
    words.insert(words.end(), indentations.begin(), indentations.end());
    FILE *file = FILE_open_for_replace(file_name, "wb");
    if (!file) {
        OUTPUT_message("Could not output 'scriptfile.tsl'. What gives?");
        return false;
    }
    bool ok;
    // The file is little-endian whatever the machine.
    if constexpr (std::endian::native == std::endian::big) {
        for (int32_t &word : words) word = (int32_t)FILE_swap_bytes((uint32_t)word);
        std::vector<script_argument> swapped(arguments.begin(), arguments.end());
        for (script_argument &argument : swapped) {
            argument = {(int32_t)FILE_swap_bytes((uint32_t)argument.kind),
                        (int32_t)FILE_swap_bytes((uint32_t)argument.value),
                        (int32_t)FILE_swap_bytes((uint32_t)argument.flags)};
        }
        ok = fwrite(words.data(), sizeof(int32_t), words.size(), file) == words.size() &&
             fwrite(swapped.data(), sizeof(script_argument), swapped.size(), file) == swapped.size();
    } else {
        ok = fwrite(words.data(), sizeof(int32_t), words.size(), file) == words.size() &&
             fwrite(arguments.data(), sizeof(script_argument), arguments.size(), file) == arguments.size();
    }
    // The write result is passed on, and a commit failure is reported just like an open failure.
    if (!FILE_commit_replace(file, file_name, ok)) {
        OUTPUT_message("Could not output 'scriptfile.tsl'. What gives?");
        return false;
    }
    return true;
}

bool SCRIPTING_is_persistent_continue_script(int script)
{
    // Matches by the name of the SCRIPTS list entry, so only the three listed names qualify.
    if (script < 0 || script >= GPL_list_size("SCRIPTS")) return false;
    const char *name = GPL_get_entry_name("SCRIPTS", script);
    for (const char *persistent : persistent_scripts) {
        if (strcmp(name, persistent) == 0) return true;
    }
    return false;
}

int SCRIPTING_resolve_continue_state_line(int script, const char *label, int offset)
{
    if (!label || !SCRIPTING_is_persistent_continue_script(script) || scripting_state_label_entries.empty()) return -1;
    if (script < 0 || script >= script_count) return -1;
    for (const scripting_state_label_entry &entry : scripting_state_label_entries) {
        if (entry.script != script || strcmp(entry.name, label) != 0) continue;
        int64_t line = (int64_t)entry.line + offset;
        if (line < scr_lookup[script] || line >= scr_lookup[script + 1]) return -1;
        return (int)line;
    }
    return -1;
}

int SCRIPTING_get_continue_compatibility_build_id()
{
    // The hash covers each persistent script's name, its index, its line count, and every line's
    // count, indentation and argument words. Two different marker words record a name with no
    // index and an index beyond the loaded scripts.
    uint32_t hash = 2166136261u;
    for (const char *name : persistent_scripts) {
        hash_bytes(hash, name, strlen(name));
        int script = script_index_of(name);
        if (script < 0 || script_count == 0) {
            hash_int(hash, 0xFFFFFFFFu);
            continue;
        }
        hash_int(hash, (uint32_t)script);
        if (script >= script_count) {
            hash_int(hash, 0xFFFFFFFEu);
            continue;
        }
        int first = scr_lookup[script], end = scr_lookup[script + 1];
        hash_int(hash, (uint32_t)(end - first));
        // The extra bound keeps reads inside scr even if the script index runs past the loaded
        // lines.
        for (int l = first; l < end && l < script_line_count; l++) {
            const script_line &line = scr[l];
            hash_int(hash, (uint32_t)line.argument_count);
            hash_int(hash, (uint32_t)line.indentation);
            for (int a = 0; a < line.argument_count; a++) {
                hash_int(hash, (uint32_t)line.arguments[a].kind);
                hash_int(hash, (uint32_t)line.arguments[a].value);
                hash_int(hash, (uint32_t)line.arguments[a].flags);
            }
        }
    }
    // The top bit is cleared so the id is always a non-negative int.
    return (int)(hash & 0x7FFFFFFFu);
}
