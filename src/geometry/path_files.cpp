/*
 * Reads and writes path files and keeps the files on disk in step with the names of the paths in
 * pt. PATHS_load_all rebuilds the table from the "PATHS" word list, one fresh record per word,
 * then builds every path's bounds and lookup. PATHS_save_all writes every path, and only after
 * that removes files left behind by renames and deletions. A record's name is what it is saved
 * under next; its stored_name is the name of its file on disk, or "UNSET" when that file, if any,
 * carries the current name.
 */
#include "geometry/path_files.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "compiler/global_param_list.h"
#include "geometry/paths.h"
#include "storage/file_stuff.h"
#include "storage/log.h"
#include "storage/message_sink.h"
#include "storage/project_files.h"
#include "storage/string_stuff.h"

namespace {
// The files of paths deleted since the last save (or load).
std::vector<std::string> deleted_path_files;
} // namespace

namespace {
constexpr const char *PATHS_FOLDER = "paths";
constexpr size_t PATH_LINE_SIZE = 1024; // 1023 characters a line

// The table index equals the stored curve_type or loop_type: loading stores the matched index and
// saving writes names[type], so the order here is part of the file format.
const char *const curve_names[] = {"LINEAR", "CATMULL", "BEZIER", "SIMPLE"};
const char *const loop_names[] = {"NO_LOOP", "LOOP_TO_START", "LOOP_ON_END", "PING_PONG"};

std::string relative_path_file(const char *file_name) { return std::string(PATHS_FOLDER) + "\\" + file_name; }

// The file a path is saved under: its name in lower case with ".txt".
std::string path_file_for_name(const char *name)
{
    char lower[PATH_NAME_SIZE];
    STRING_copy(lower, name, sizeof lower);
    STRING_lowercase(lower);
    return relative_path_file((std::string(lower) + ".txt").c_str());
}

// The decimal number after a keyword, saturating at the int range.
int number_after(const char *text)
{
    // strtoll gives 0 when no digits follow, so "#SPEED = fast" sets 0; values beyond the int
    // range are clamped, e.g. 99999999999 becomes 2147483647.
    long long value = strtoll(text, nullptr, 10);
    return value > INT32_MAX ? INT32_MAX : (value < INT32_MIN ? INT32_MIN : (int)value);
}

// Sets field from the line when it holds the keyword.
void read_field(const char *line, const char *keyword, int &field)
{
    const char *after = STRING_end_of_string(line, keyword);
    // Without the keyword the field keeps its value, so a field absent from the file keeps its
    // default.
    if (after) field = number_after(after);
}

int name_index(const char *text, const char *const *names)
{
    for (int i = 0; i < 4; i++) {
        if (strcmp(text, names[i]) == 0) return i;
    }
    return -1;
}

struct path_reader {
    FILE *file;
    const char *shown_name;
    int line_number = 0;
    char line[PATH_LINE_SIZE] = "";

    bool next()
    {
        bool cut = false;
        if (!FILE_read_bounded_line(file, line, sizeof line, &cut)) return false;
        line_number++;
        return true;
    }
};

// Consumes exactly one line whatever it holds, so the header is positional. A line without the
// keyword, or with an unknown name, leaves the field as it was (CATMULL and LOOP_TO_START for a
// fresh path), and the next header is still read from the following line.
void read_header_name(path_reader &in, const char *keyword, const char *const *names, int &field)
{
    if (!in.next()) return;
    STRING_strip_all_disposable(in.line);
    const char *after = STRING_end_of_string(in.line, keyword);
    int index = after ? name_index(after, names) : -1;
    if (index >= 0) field = index;
}

// Reads node lines until "#END OF NODE DATA" or end of file. "#NODE NUMBER = n" selects node n,
// which must be below the declared count; after an out-of-range number, lines are skipped until a
// valid one, and only the first such number is reported. Every line is checked against every
// keyword, so field order within a node does not matter.
void read_nodes(path_reader &in, path_record &r, int path)
{
    int current = r.nodes.empty() ? -1 : 0; // lines before the first node number fill node 0
    bool reported = false;
    while (in.next()) {
        const char *line = in.line;
        if (strstr(line, "#END OF NODE DATA")) break;
        if (const char *after = STRING_end_of_string(line, "#NODE NUMBER = ")) {
            int number = number_after(after);
            if (number >= 0 && (size_t)number < r.nodes.size()) {
                current = number;
                path_node &node = r.nodes[(size_t)current];
                // Selecting a node resets its curves and handles. Files of non-Bezier paths have
                // no handle lines, so their nodes get the -16/16 defaults, and a repeated node
                // number starts from these values again.
                node.speed_in_curve = node.speed_out_curve = 1;
                node.pre_x = node.pre_y = -16;
                node.aft_x = node.aft_y = 16;
            } else {
                current = -1;
                if (!reported) {
                    OUTPUT_message_format("Path file '%s' line %d: node number %d is outside the %d nodes the file "
                                          "declares; its lines are ignored.",
                                          in.shown_name, in.line_number, number, (int)r.nodes.size());
                }
                reported = true;
            }
        }
        if (current < 0) continue;
        path_node &node = r.nodes[(size_t)current];
        read_field(line, "#X POS = ", node.x);
        read_field(line, "#Y POS = ", node.y);
        read_field(line, "#PRE X POS = ", node.pre_x);
        read_field(line, "#PRE Y POS = ", node.pre_y);
        read_field(line, "#AFT X POS = ", node.aft_x);
        read_field(line, "#AFT Y POS = ", node.aft_y);
        read_field(line, "#SPEED = ", node.speed);
        read_field(line, "#SPEED IN CURVE = ", node.speed_in_curve);
        read_field(line, "#SPEED OUT CURVE = ", node.speed_out_curve);
        read_field(line, "#SEGMENTS = ", node.segments);
        if (const char *after = STRING_end_of_string(line, "#FLAG = ")) PATHS_set_node_flag(path, current, after);
    }
}

// Gives a path that could not be loaded a straight line from (0, 0) to (32, 0), so every path has
// the two nodes a lookup needs; the name PATHS_load set is kept.
void use_fallback_nodes(path_record &r)
{
    r.nodes.clear();
    r.nodes.push_back(PATHS_default_node(0, 0));
    r.nodes.push_back(PATHS_default_node(32, 0));
    r.curve_type = PATH_LINEAR;
    r.loop_type = PATH_LOOP_TO_START;
    r.looped = false;
}

bool same_file_name(const char *a, const char *b) { return strcasecmp(a, b) == 0; }
} // namespace

// The name is set, and nodes and lookup are cleared, before the file is opened, so a failed open
// leaves a named path without nodes; "dive.txt" names the path DIVE. Returns true whenever the
// file opened, even without usable headers or nodes; the lookup is not rebuilt here.
bool PATHS_load(int path, const char *file_name)
{
    if (!PATHS_valid_path(path) || !file_name) return false;
    path_record &r = pt[(size_t)path];
    char name[PATH_NAME_SIZE];
    STRING_copy(name, file_name, sizeof name);
    name[strcspn(name, ".")] = '\0';
    STRING_uppercase(name);
    STRING_copy(r.name, name, sizeof r.name);
    STRING_copy(r.stored_name, name, sizeof r.stored_name);
    r.nodes.clear();
    r.lookup.clear();

    std::string relative = relative_path_file(file_name);
    std::string resolved = MAIN_get_project_filename(relative.c_str(), false);
    FILE *file = resolved.empty() ? nullptr : FILE_open_project_read_case_fallback(relative.c_str());
    if (!file) {
        MAIN_add_to_log_format("PATH load failed for '%.200s' (resolved '%.240s').", file_name, resolved.c_str());
        return false;
    }
    path_reader in{file, resolved.c_str(), 0, ""};
    read_header_name(in, "#PATH TYPE = ", curve_names, r.curve_type);
    read_header_name(in, "#LOOPING TYPE = ", loop_names, r.loop_type);
    // Only exactly "TRUE" after the keyword sets looped; any other line read here clears it.
    if (in.next()) {
        const char *after = STRING_end_of_string(in.line, "#LOOPED = ");
        r.looped = after && strcmp(after, "TRUE") == 0;
    }
    if (in.next()) read_field(in.line, "#INITIAL X POSITION = ", r.origin_x);
    if (in.next()) read_field(in.line, "#INITIAL Y POSITION = ", r.origin_y);
    if (in.next()) {
        if (const char *after = STRING_end_of_string(in.line, "#NODE DATA = ")) {
            int count = number_after(after);
            // A count outside 0..MAX_PATH_NODES, or no "#NODE DATA" line, leaves the path with no
            // nodes; only the former is reported.
            if (count < 0 || count > MAX_PATH_NODES) {
                OUTPUT_message_format("Path file '%s' line %d: %d nodes cannot be read (0 to %d); the path is "
                                      "read without nodes.",
                                      resolved.c_str(), in.line_number, count, MAX_PATH_NODES);
            } else {
                // All nodes are created as defaults first, so read_nodes can fill them in any
                // order and a node the file never mentions stays at (0, 0).
                for (int n = 0; n < count; n++) r.nodes.push_back(PATHS_default_node(0, 0));
                read_nodes(in, r, path);
                for (path_node &node : r.nodes) {
                    node.grab_x = node.x;
                    node.grab_y = node.y;
                }
            }
        }
    }
    fclose(file);
    return true;
}

// The speed curve tables must exist before any lookup is built. The table is emptied first, so
// each word's path index is its position in the list counted from first; the g >= 0 test loads
// nothing when the extents stay at -1.
void PATHS_load_all()
{
    PATHS_generate_biasing_tables();
    PATHS_destroy_all();
    deleted_path_files.clear();
    int first = -1, end = -1;
    GPL_list_extents("PATHS", &first, &end);
    const char *extension = GPL_what_is_list_extension("PATHS");
    if (!extension || strcmp(extension, "UNSET") == 0) extension = "";
    for (int g = first; g >= 0 && g < end; g++) {
        int path = PATHS_create(false);
        std::string file_name = std::string(GPL_what_is_word_name(g)) + extension;
        PATHS_load(path, file_name.c_str());
        path_record &r = pt[(size_t)path];
        if (r.nodes.size() < 2) {
            MAIN_add_to_log_format("PATH '%s' invalid after load (nodes=%i). Creating fallback 2-node path.", r.name,
                                   (int)r.nodes.size());
            use_fallback_nodes(r);
        }
    }
    for (int path = 0; path < number_of_paths_loaded; path++) {
        PATHS_calculate_path_bounding_box(path);
        PATHS_create_lookup_from_path(path);
    }
}

bool PATHS_save(int path)
{
    if (!PATHS_valid_path(path)) return false;
    const path_record &r = pt[(size_t)path];
    // A name that would put the file into another folder, where the word
    // list would never find it, is refused.
    if (!FILE_is_plain_file_name(r.name)) {
        OUTPUT_message_format("The path '%s' cannot be saved: a path name must not be empty or name a folder.",
                              r.name);
        return false;
    }
    std::string name = MAIN_get_project_filename(path_file_for_name(r.name).c_str(), false);
    if (name.empty()) return false;
    return PATHS_save_to(path, name.c_str());
}

bool PATHS_save_to(int path, const char *file_name)
{
    if (!PATHS_valid_path(path) || !file_name || !*file_name) return false;
    const path_record &r = pt[(size_t)path];
    std::string name = file_name;
    FILE *file = FILE_open_for_replace(name.c_str(), "w");
    if (!file) {
        OUTPUT_message_format("The path file '%s' could not be written; the previous file is kept.", name.c_str());
        return false;
    }
    bool bezier = r.curve_type == PATH_BEZIER;
    // Out-of-range types are written as CATMULL and LOOP_TO_START, so the file always names a type
    // that loading recognises; the record itself is unchanged.
    int curve = r.curve_type >= 0 && r.curve_type < 4 ? r.curve_type : PATH_CATMULL;
    int loop = r.loop_type >= 0 && r.loop_type < 4 ? r.loop_type : PATH_LOOP_TO_START;
    fprintf(file, "#PATH TYPE = %s\n", curve_names[curve]);
    fprintf(file, "#LOOPING TYPE = %s\n", loop_names[loop]);
    fprintf(file, "#LOOPED = %s\n", r.looped ? "TRUE" : "FALSE");
    fprintf(file, "#INITIAL X POSITION = %i\n", r.origin_x);
    fprintf(file, "#INITIAL Y POSITION = %i\n", r.origin_y);
    // Nodes are numbered in table order, so loading maps each block back to the same node.
    fprintf(file, "#NODE DATA = %i\n\n", (int)r.nodes.size());
    for (size_t n = 0; n < r.nodes.size(); n++) {
        const path_node &node = r.nodes[n];
        fprintf(file, "\t#NODE NUMBER = %d\n", (int)n);
        fprintf(file, "\t#X POS = %d\n", node.x);
        fprintf(file, "\t#Y POS = %d\n", node.y);
        if (bezier) {
            fprintf(file, "\t\t#PRE X POS = %d\n", node.pre_x);
            fprintf(file, "\t\t#PRE Y POS = %d\n", node.pre_y);
            fprintf(file, "\t\t#AFT X POS = %d\n", node.aft_x);
            fprintf(file, "\t\t#AFT Y POS = %d\n", node.aft_y);
        }
        fprintf(file, "\t#FLAG = %s\n", node.flag);
        fprintf(file, "\t#SPEED = %i\n", node.speed);
        fprintf(file, "\t#SPEED IN CURVE = %i\n", node.speed_in_curve);
        fprintf(file, "\t#SPEED OUT CURVE = %i\n", node.speed_out_curve);
        fprintf(file, "\t#SEGMENTS = %i\n\n", node.segments);
    }
    fprintf(file, "#END OF NODE DATA\n");
    if (!FILE_commit_replace(file, name.c_str())) {
        OUTPUT_message_format("The path file '%s' could not be written; the previous file is kept.", name.c_str());
        return false;
    }
    return true;
}

namespace {
// A deleted path's file is kept when any path's current name or name on disk matches it,
// case-insensitively.
bool file_claimed(const std::string &file)
{
    for (const path_record &r : pt) {
        if (same_file_name(file.c_str(), r.name) || same_file_name(file.c_str(), r.stored_name)) return true;
    }
    return false;
}
} // namespace

void PATHS_delete(int path)
{
    if (!PATHS_valid_path(path)) return;
    const path_record &r = pt[(size_t)path];
    // Records the file the path occupies on disk: its stored name, or its name when stored_name is
    // "UNSET". A path renamed from DIVE to SWOOP and not yet saved records DIVE.
    deleted_path_files.push_back(strcmp(r.stored_name, "UNSET") != 0 ? r.stored_name : r.name);
    pt.erase(pt.begin() + path);
    number_of_paths_loaded = (int)pt.size();
}

void PATHS_insert(int index, path_record path)
{
    if (index < 0 || (size_t)index > pt.size()) index = (int)pt.size();
    pt.insert(pt.begin() + index, std::move(path));
    number_of_paths_loaded = (int)pt.size();
}

// Saves every path, then for each saved path removes the file under its old stored name, then
// removes deleted paths' files. A path that failed to save keeps its stored name, so its old file
// stays and is tried again at the next save.
bool PATHS_save_all()
{
    bool all_saved = true;
    std::vector<bool> saved(pt.size(), false);
    for (int path = 0; path < number_of_paths_loaded; path++) {
        saved[(size_t)path] = PATHS_save(path);
        all_saved = all_saved && saved[(size_t)path];
    }
    // Files left under old names go only once their path is safely written
    // under its new name, and never when some path is saved under that name.
    for (int path = 0; path < number_of_paths_loaded; path++) {
        path_record &r = pt[(size_t)path];
        if (!saved[(size_t)path]) continue;
        const char *old_name = r.stored_name;
        // Example: after DIVE is renamed SWOOP and swoop.txt is written, dive.txt is removed
        // unless some path is now named DIVE.
        bool stale = strcmp(old_name, "UNSET") != 0 && !same_file_name(old_name, r.name) &&
                     FILE_is_plain_file_name(old_name);
        for (const path_record &other : pt) stale = stale && !same_file_name(old_name, other.name);
        if (stale) {
            std::string old_file = MAIN_get_project_filename(path_file_for_name(old_name).c_str(), false);
            if (!old_file.empty() && FILE_exists(old_file.c_str())) FILE_remove(old_file.c_str());
        }
        STRING_copy(r.stored_name, r.name, sizeof r.stored_name);
    }
    // Deleted paths' files go once everything else is written.
    for (const std::string &file : deleted_path_files) {
        // Deleted files are kept while any save failed; the list is cleared only after a fully
        // successful save, so they are tried again next time.
        if (!all_saved || file_claimed(file) || !FILE_is_plain_file_name(file.c_str())) continue;
        std::string old_file = MAIN_get_project_filename(path_file_for_name(file.c_str()).c_str(), false);
        if (!old_file.empty() && FILE_exists(old_file.c_str())) FILE_remove(old_file.c_str());
    }
    if (all_saved) deleted_path_files.clear();
    return all_saved;
}

// Matching is exact and case-sensitive. stored_name tracks the file still on disk: renaming DIVE
// to SWOOP when stored_name is UNSET sets it to DIVE, and renaming back to DIVE resets it to
// UNSET, since the file already has that name. The word list is renamed once if any path matched.
int PATHS_change_name(const char *old_name, const char *new_name)
{
    if (!old_name || !new_name) return 0;
    std::string old_copy = old_name; // old_name may be a path's own name, about to change
    int renamed = 0;
    for (path_record &r : pt) {
        if (strcmp(r.name, old_copy.c_str()) != 0) continue;
        if (strcmp(r.stored_name, "UNSET") == 0) STRING_copy(r.stored_name, old_copy.c_str(), sizeof r.stored_name);
        STRING_copy(r.name, new_name, sizeof r.name);
        if (strcmp(r.name, r.stored_name) == 0) STRING_copy(r.stored_name, "UNSET", sizeof r.stored_name);
        renamed++;
    }
    if (renamed > 0) GPL_rename_entry("PATHS", old_copy.c_str(), new_name);
    return renamed;
}
