/*
 * Keeps each pool entity's three-dimensional integer arrays in a vector per entity slot, and
 * serves the script calls that create, resize, read, write, fill, fill with text and save them.
 * Calls that name an array by its id go through find_array, which finds the first list position
 * holding that id and reports a missing entity or id. Sizes pass through shape, which caps the
 * element count without overflowing and zero-fills the values. Reads and writes check bounds with
 * inside before indexing with element_at. Problems are shown once per kind, script and id, keyed
 * in a set that ARRAY_forget_reported_problems clears.
 */
#include "compiler/arrays.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <tuple>

#include "compiler/global_param_list.h"
#include "compiler/textfiles.h"
#include "script_runtime/entities.h"
#include "storage/log.h"
#include "storage/message_sink.h"

namespace {
// Indexed by entity slot, so every access first checks the slot with SCRIPTING_valid_entity.
std::vector<entity_array> ent_arrays[MAX_ENTITIES];
// Returned by reference for entities outside the pool, so callers always get a valid, empty list.
const std::vector<entity_array> no_arrays;

// ------------------------------------------------------------ reporting

// A script that misuses an array usually does so every tick: each problem is
// shown once per kind, script and array id, and only counted after that.
enum class problem { no_arrays, id_not_found, read_outside, write_outside, text_overflow, text_position, too_large };
// Once this many distinct problems are remembered, new ones are no longer shown at all; this keeps
// the set from growing without bound.
constexpr size_t MAX_REMEMBERED_PROBLEMS = 1024;
// The key holds the script rather than the entity, so many entities running one script share a
// single report.
std::set<std::tuple<int, int, int>> reported_problems;

// An entity outside the pool gives script -1, so its reports are keyed under -1.
int script_of(int e) { return SCRIPTING_valid_entity(e) ? entity[e][ev::script] : -1; }

void report(problem kind, int entity, int unique_id, const char *text)
{
    int script = script_of(entity);
    // A problem already shown, or any new one after the cap is reached, returns without output or
    // insertion.
    if (reported_problems.count({(int)kind, script, unique_id}) != 0 ||
        reported_problems.size() >= MAX_REMEMBERED_PROBLEMS) {
        return;
    }
    reported_problems.insert({(int)kind, script, unique_id});
    // An empty script name is printed as "?".
    const char *name = GPL_get_entry_name("SCRIPTS", script);
    OUTPUT_message_format("%s (Script '%s', entity %i, array id %i; repeats are not shown.)", text,
                          *name ? name : "?", entity, unique_id);
}

// The array with the id, with the messages for a missing one.
entity_array *find_array(int entity, int unique_id)
{
    // An entity outside the pool and an entity with an empty list both give the no_arrays report.
    if (!SCRIPTING_valid_entity(entity) || ent_arrays[entity].empty()) {
        report(problem::no_arrays, entity, unique_id, "This entity has no arrays!");
        return nullptr;
    }
    // When two arrays share the id, the first one in the list is used.
    int number = ARRAY_get_array_number(entity, unique_id);
    if (number < 0) {
        report(problem::id_not_found, entity, unique_id, "Array id not found!");
        return nullptr;
    }
    // The pointer stays valid only until the entity's list changes, since a push_back may move its
    // elements.
    return &ent_arrays[entity][(size_t)number];
}

// ------------------------------------------------------------ sizes

// Elements of an array of the given sizes (negative sizes hold none), or -1
// beyond ARRAY_MAX_ELEMENTS. Each factor is checked before the next
// multiplication, so nothing overflows.
int64_t element_count_of(int x, int y, int z)
{
    // Example: 100 x 200 x 1000 gives 100, then 20,000, then 20,000,000, which exceeds 16,777,216
    // and returns -1. count is at most 2^24 before each multiplication, so the product fits in
    // int64_t.
    int64_t count = 1;
    for (int size : {x, y, z}) {
        // Any zero or negative size gives zero elements; the -1 x -1 x 1 array made for a missing
        // datatable takes this path.
        if (size <= 0) return 0;
        count *= size;
        if (count > ARRAY_MAX_ELEMENTS) return -1;
    }
    return count;
}

// Sizes and zero-filled values; false (nothing changed) when too large.
bool shape(entity_array &a, int x, int y, int z)
{
    int64_t count = element_count_of(x, y, z);
    if (count < 0) return false;
    a.size_x = x;
    a.size_y = y;
    a.size_z = z;
    // x * y cannot overflow here, because it is no larger than count, which is capped at 2^24.
    a.plane_size = count == 0 ? 0 : x * y;
    a.element_count = (int)count;
    // assign replaces all old contents with zeros, so reshaping an existing array would lose its
    // values.
    a.values.assign((size_t)count, 0);
    return true;
}

void report_too_large(int entity, int unique_id, int x, int y, int z)
{
    // snprintf cuts the message to fit the 160-byte buffer.
    char text[160];
    snprintf(text, sizeof text, "An array of %ix%ix%i is larger than %lld elements and is not made!", x, y, z,
             (long long)ARRAY_MAX_ELEMENTS);
    report(problem::too_large, entity, unique_id, text);
}

bool inside(const entity_array &a, int x, int y, int z)
{
    // Any zero or negative size makes every coordinate fall outside, so empty arrays refuse all
    // reads and writes.
    return x >= 0 && y >= 0 && z >= 0 && x < a.size_x && y < a.size_y && z < a.size_z;
}

size_t element_at(const entity_array &a, int x, int y, int z)
{
    // Example: for 4 x 3 x 2 the plane size is 12, so (1, 2, 1) is at 12 + 8 + 1 = 21.
    return (size_t)z * (size_t)a.plane_size + (size_t)y * (size_t)a.size_x + (size_t)x;
}

void report_outside(problem kind, int entity, const entity_array &a, int x, int y, int z)
{
    char text[160];
    snprintf(text, sizeof text, "%s (%ix%ix%i) outside of array which is (%ix%ix%i)!",
             kind == problem::read_outside ? "Reading" : "Writing", x, y, z, a.size_x, a.size_y, a.size_z);
    report(kind, entity, a.unique_id, text);
}

// ------------------------------------------------------------ save-file block

const char array_data_prefix[] = "\t\t\t#ARRAY_DATA = ";
// A data line is written as soon as its length reaches this, so lines stay near the 511-character
// maximum below.
constexpr size_t ARRAY_DATA_LINE_LIMIT = 503;
constexpr size_t SAVE_FILE_LINE_MAX = 511;
} // namespace

// ------------------------------------------------------------ arrays

int ARRAY_create_array(int entity, int unique_id, int x, int y, int z)
{
    // Reported under the no_arrays kind, so this shares its once-only key with the message in
    // find_array.
    if (!SCRIPTING_valid_entity(entity)) {
        report(problem::no_arrays, entity, unique_id, "Arrays can only be made for entities of the pool!");
        return -1;
    }
    // The array is built locally and moved in only on success, so a rejected size leaves the list
    // untouched.
    entity_array a;
    a.unique_id = unique_id;
    if (!shape(a, x, y, z)) {
        report_too_large(entity, unique_id, x, y, z);
        return -1;
    }
    ent_arrays[entity].push_back(std::move(a));
    // The returned number is a list position, not the id; ARRAY_fill_array_values takes this
    // position.
    return (int)ent_arrays[entity].size() - 1;
}

int ARRAY_resize_array(int entity, int unique_id, int x, int y, int z)
{
    // resized is built apart from old, so a failed shape leaves the existing array as it was.
    entity_array *old = find_array(entity, unique_id);
    if (!old) return -1;
    entity_array resized;
    resized.unique_id = unique_id;
    if (!shape(resized, x, y, z)) {
        report_too_large(entity, unique_id, x, y, z);
        return -1;
    }
    // Negative sizes are clamped to zero, so nothing is copied from or into an empty array.
    // Example: 4 x 3 x 1 resized to 2 x 5 x 1 keeps 2 x 3 x 1, six elements, and the rest are
    // zero.
    int keep_x = std::min(std::max(old->size_x, 0), std::max(x, 0));
    int keep_y = std::min(std::max(old->size_y, 0), std::max(y, 0));
    int keep_z = std::min(std::max(old->size_z, 0), std::max(z, 0));
    for (int k = 0; k < keep_z; k++) {
        for (int j = 0; j < keep_y; j++) {
            for (int i = 0; i < keep_x; i++) resized.values[element_at(resized, i, j, k)] = old->values[element_at(*old, i, j, k)];
        }
    }
    *old = std::move(resized);
    // The new count is 0 when any new size is zero or negative.
    return old->element_count;
}

void ARRAY_reset_array(int entity, int unique_id, int value)
{
    entity_array *a = find_array(entity, unique_id);
    // Every element takes the value; a missing array is only reported.
    if (a) std::fill(a->values.begin(), a->values.end(), value);
}

int ARRAY_read_value(int entity, int unique_id, int x, int y, int z)
{
    entity_array *a = find_array(entity, unique_id);
    if (!a) return -1;
    if (!inside(*a, x, y, z)) {
        report_outside(problem::read_outside, entity, *a, x, y, z);
        return -1;
    }
    // A stored -1 cannot be told apart from the failure result.
    return a->values[element_at(*a, x, y, z)];
}

void ARRAY_write_value(int entity, int unique_id, int value, int x, int y, int z)
{
    entity_array *a = find_array(entity, unique_id);
    if (!a) return;
    if (!inside(*a, x, y, z)) {
        report_outside(problem::write_outside, entity, *a, x, y, z);
        return;
    }
    a->values[element_at(*a, x, y, z)] = value;
}

// A linear search; an entity outside the pool gives -1 without a report.
int ARRAY_get_array_number(int entity, int unique_id)
{
    if (!SCRIPTING_valid_entity(entity)) return -1;
    const std::vector<entity_array> &list = ent_arrays[entity];
    for (size_t i = 0; i < list.size(); i++) {
        if (list[i].unique_id == unique_id) return (int)i;
    }
    return -1;
}

// Clearing the set also frees room under the cap for new problems.
void ARRAY_forget_reported_problems() { reported_problems.clear(); }

// ------------------------------------------------------------ text

int ARRAY_add_string_to_array(int entity, int unique_id, const char *text, int position, bool add_space)
{
    entity_array *a = find_array(entity, unique_id);
    if (!a) return -1;
    // Null text is treated as empty, so only the terminating 0 (and an optional space) is written.
    if (!text) text = "";
    if (position < 0) {
        report(problem::text_position, entity, unique_id, "Text cannot be added to an array before its first element!");
        return -1;
    }
    int64_t length = (int64_t)strlen(text);
    // The sum is done in int64_t, so a large position cannot overflow. Example: 10 elements,
    // position 3, "abc" with a space needs 3 + 3 + 2 = 8, which fits; the text goes to 3 to 5, the
    // space to 6 and the 0 to 7, and 7 is returned.
    if ((int64_t)position + length + (add_space ? 2 : 1) > a->element_count) {
        report(problem::text_overflow, entity, unique_id,
               "Text to be added to array will overflow - increase array size and retry!");
        return -1;
    }
    size_t at = (size_t)position;
    // Through signed char, bytes above 127 are stored as negative codes.
    for (const char *c = text; *c; c++) a->values[at++] = (signed char)*c;
    if (add_space) a->values[at++] = ' ';
    a->values[at] = 0;
    return (int)at;
}

int ARRAY_add_text_to_array(int entity, int unique_id, int text_line, int position, bool add_space)
{
    return ARRAY_add_string_to_array(entity, unique_id, TEXTFILE_get_line_by_index(text_line), position, add_space);
}

int ARRAY_add_text_number_to_array(int entity, int unique_id, int number, int position, bool add_space)
{
    // Decimal digits with a leading '-' for negative numbers.
    return ARRAY_add_string_to_array(entity, unique_id, std::to_string(number).c_str(), position, add_space);
}

std::string ARRAY_get_array_as_text(int entity, int unique_id, int length)
{
    entity_array *a = find_array(entity, unique_id);
    if (!a) return "";
    size_t count = a->values.size();
    // Any negative length other than -1 gives an empty result.
    if (length >= 0) count = std::min(count, (size_t)length);
    else if (length != -1) count = 0;
    std::string text;
    text.reserve(count);
    for (size_t i = 0; i < count; i++) {
        // Only in -1 mode does a 0 end the text; with an explicit length, zeros are copied in as
        // '\0' characters.
        if (length == -1 && a->values[i] == 0) break;
        text += (char)a->values[i];
    }
    return text;
}

// ------------------------------------------------------------ datatables

int ARRAY_create_array_from_datatable(int entity, int unique_id, int table)
{
    // Reading such an array reports its sizes, which tell what went wrong.
    if (!ARRAY_valid_datatable(table)) return ARRAY_create_array(entity, unique_id, -1, -1, 1);
    const datatable &t = datatable_data[(size_t)table];
    // The table's line count becomes x and its line size becomes y.
    int number = ARRAY_create_array(entity, unique_id, t.line_count, t.line_size, 1);
    if (number < 0) return -1;
    // Fetched after the create call because its push_back may have moved the list's elements.
    entity_array &a = ent_arrays[entity][(size_t)number];
    for (int row = 0; row < t.line_count; row++) {
        for (int column = 0; column < t.line_size; column++) {
            // element_at puts (row, column) at column * line count + row, so the array holds the
            // row-major table with rows running fastest.
            a.values[element_at(a, row, column, 0)] = t.values[(size_t)row * (size_t)t.line_size + (size_t)column];
        }
    }
    return number;
}

// ------------------------------------------------------------ per entity

void ARRAY_destroy_entitys_arrays(int entity)
{
    if (!SCRIPTING_valid_entity(entity)) return;
    // Swapping with an empty vector releases the list's storage, which clear would keep.
    std::vector<entity_array>().swap(ent_arrays[entity]);
}

const std::vector<entity_array> &ARRAY_get_entity_arrays(int entity)
{
    return SCRIPTING_valid_entity(entity) ? ent_arrays[entity] : no_arrays;
}

void ARRAY_fill_array_values(int entity, int array_number, const int32_t *values, int count)
{
    // array_number is a list position, not an id; a bad position does nothing and is not reported.
    if (!SCRIPTING_valid_entity(entity) || array_number < 0 || array_number >= (int)ent_arrays[entity].size()) return;
    if (!values || count <= 0) return;
    entity_array &a = ent_arrays[entity][(size_t)array_number];
    // A count shorter than the array leaves the remaining elements unchanged.
    size_t n = std::min((size_t)count, a.values.size());
    std::copy(values, values + n, a.values.begin());
}

// ------------------------------------------------------------ save-file block

void ARRAY_output_entity_arrays_to_file(int entity, FILE *file)
{
    if (!file || !SCRIPTING_valid_entity(entity) || ent_arrays[entity].empty()) return;
    fprintf(file, "\t#ARRAY_COUNT = %i\n\n", (int)ent_arrays[entity].size());
    std::string line;
    for (const entity_array &a : ent_arrays[entity]) {
        fprintf(file, "\t\t#ARRAY_START\n");
        fprintf(file, "\t\t\t#ARRAY_SIZE = %i * %i * %i\n", a.size_x, a.size_y, a.size_z);
        fprintf(file, "\t\t\t#ARRAY_UID = %i\n", a.unique_id);
        line = array_data_prefix;
        bool just_written = false;
        auto write_line = [&]() {
            line.pop_back(); // its final comma
            fprintf(file, "%s\n", line.c_str());
            line = array_data_prefix;
            just_written = true;
        };
        for (int32_t value : a.values) {
            std::string number = std::to_string(value);
            // Save files are read in lines of at most 511 characters.
            if (line.size() > sizeof array_data_prefix - 1 && line.size() + number.size() + 1 > SAVE_FILE_LINE_MAX) {
                write_line();
            }
            line += number;
            line += ',';
            just_written = false;
            // After each value the line is at most 502 characters long unless it is written here.
            if (line.size() >= ARRAY_DATA_LINE_LIMIT) write_line();
        }
        // just_written tells whether the last value already ended a line. An array with no
        // elements still prints one data line holding only the prefix.
        if (!just_written) {
            if (line.back() == ',') line.pop_back();
            fprintf(file, "%s\n", line.c_str());
        }
        fprintf(file, "\t\t#END_OF_THIS_ARRAY\n");
    }
    fprintf(file, "\t#ARRAY_DATA_END\n");
}
