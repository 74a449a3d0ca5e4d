/*
 * Writes save files in a line-based text format and reads their flag and entity sections back,
 * guarding each file with a trailing check line. A writer calls SAVEGAME_begin_file, then any
 * number of begin_section/end_section pairs, each of which reopens a temporary file for appending
 * and is filled by the SAVEGAME_write_* helpers. It ends with SAVEGAME_finish_file, which appends
 * a CRC-based code line and renames the temporary file over the final name, or with
 * SAVEGAME_abandon_file. SAVEGAME_file_is_intact recomputes that code before a load. The readers
 * look for their section markers and pass values to caller callbacks or into entity records,
 * reporting each kind of problem once per read.
 */
#include "storage/savegame.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "storage/file_stuff.h"
#include "storage/message_sink.h"
#include "storage/string_stuff.h"

namespace {
// Every save ends with this prefix, the code letters and one line feed. The writer and the checker
// both depend on it, so changing it makes existing saves fail the check.
const char check_line_start[] = "#SAVE FILE CHECKSUM = ";
// With a code length of 8, this is 22 + 8 + 1 = 31 bytes, the exact size of the last line the
// checker reads.
constexpr size_t CHECK_LINE_LENGTH = sizeof check_line_start - 1 + SAVEGAME_CODE_LENGTH + 1; // with its line feed

// Filled on the first CRC update; crc_table_ready makes sure it is built once.
uint32_t crc_table[256];
bool crc_table_ready = false;

void build_crc_table()
{
    for (uint32_t n = 0; n < 256; n++) {
        uint32_t c = n;
        // A reflected CRC step: the low bit decides whether the right-shifted value is combined
        // with the polynomial, eight times for each byte value.
        for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        crc_table[n] = c;
    }
    crc_table_ready = true;
}

uint32_t crc_update(uint32_t crc, const unsigned char *data, size_t size)
{
    if (!crc_table_ready) build_crc_table();
    // One table lookup per byte. The caller supplies the running value, so a file can be fed in
    // pieces, starting from 0xFFFFFFFF.
    for (size_t i = 0; i < size; i++) crc = crc_table[(crc ^ data[i]) & 255] ^ (crc >> 8);
    return crc;
}

std::string code_of_crc(uint32_t crc)
{
    // The final inversion pairs with the 0xFFFFFFFF start value that every caller uses.
    crc ^= 0xFFFFFFFFu;
    std::string code((size_t)SAVEGAME_CODE_LENGTH, 'A');
    // Each letter holds one 4-bit nibble, highest first, as 'A' plus the nibble, so letters run
    // from A to P; with 8 letters, 0x1234ABCD becomes BCDEKLMN.
    for (int i = 0; i < SAVEGAME_CODE_LENGTH; i++) code[(size_t)i] = (char)('A' + ((crc >> (28 - 4 * i)) & 15));
    return code;
}

// The CRC of the first `length` bytes of an open file; false on a short read.
bool crc_of_file_start(FILE *file, long length, uint32_t *crc)
{
    // Rewinds first, because callers arrive here right after file_size has left the position at
    // the end.
    if (fseek(file, 0, SEEK_SET) != 0) return false;
    unsigned char buffer[65536];
    *crc = 0xFFFFFFFFu;
    long left = length;
    while (left > 0) {
        size_t want = left < (long)sizeof buffer ? (size_t)left : sizeof buffer;
        size_t got = fread(buffer, 1, want, file);
        // A short read, from an error or a file shorter than length, fails the whole check instead
        // of hashing part of the file.
        if (got != want) return false;
        *crc = crc_update(*crc, buffer, got);
        left -= (long)got;
    }
    return true;
}

long file_size(FILE *file)
{
    // Leaves the position at the end of the file; callers must seek again before reading.
    if (fseek(file, 0, SEEK_END) != 0) return -1;
    return ftell(file);
}

// Clamps to the 32-bit range: 99999999999 becomes 2147483647 and -5000000000 becomes -2147483648.
int clamp_to_int(long long v) { return v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : (int)v); }

// A number at the start of text (after blanks); false when there is none.
bool read_number(const char *text, int *value, const char **end = nullptr)
{
    char *stop = nullptr;
    errno = 0;
    // strtoll skips leading whitespace and accepts a sign. stop marks where parsing ended, so
    // callers can carry on after the number.
    long long v = strtoll(text, &stop, 10);
    if (stop == text) return false;
    *value = clamp_to_int(v);
    if (end) *end = stop;
    return true;
}

// Text between the current position and the next "'"; false when it does not end.
bool quoted(const char *start, std::string *text, const char **after)
{
    // after is set to the closing quote itself, not past it, which is why callers match patterns
    // that begin with a quote from there.
    const char *close = strchr(start, '\'');
    if (!close) return false;
    text->assign(start, (size_t)(close - start));
    *after = close;
    return true;
}

// Messages of one read are shown once per kind.
struct reporter {
    unsigned shown = 0;
    void say(unsigned kind, const char *text)
    {
        // One bit per report_kind. All fourteen kinds are below 32, so each has its own bit in an
        // unsigned.
        if (shown & (1u << kind)) return;
        shown |= 1u << kind;
        OUTPUT_message(text);
    }
};
// Bit positions in reporter::shown; any new kind must stay below 32 to get its own bit.
enum report_kind : unsigned {
    VARIABLE_COUNT,
    REFERENCE_COUNT,
    STATE_COUNT,
    ARRAY_AMOUNT,
    ARRAY_COUNT,
    ENTITY_COUNT,
    NO_VARIABLE_VALUE,
    NO_REFERENCE_VALUE,
    NO_LABEL,
    NO_LABEL_END,
    NO_OFFSET,
    ARRAY_OVERFLOW,
    ARRAY_TOO_LARGE,
    COUNT_TOO_LARGE,
};
} // namespace

// ---------------------------------------------------------------- the check code

std::string SAVEGAME_check_code(const void *data, size_t size)
{
    // The same code as the check line, for data held in memory.
    return code_of_crc(crc_update(0xFFFFFFFFu, static_cast<const unsigned char *>(data), size));
}

bool SAVEGAME_file_is_intact(const char *file_name, long *size_out)
{
    // A size of -1 tells the caller that the size is unknown because the file could not be opened.
    if (size_out) *size_out = -1;
    FILE *file = FILE_open_native(file_name, "rb");
    if (!file) return false;
    long size = file_size(file);
    if (size_out) *size_out = size;
    // The check line is the whole last line: the code letters and one line
    // feed, starting the file or following a line feed.
    long check_start = size - (long)CHECK_LINE_LENGTH;
    bool intact = false;
    char tail[CHECK_LINE_LENGTH + 1];
    // When the check line does not start the file, one extra byte before it is read so the
    // preceding line feed can be checked. For example, a 100-byte file with a 31-byte check line
    // reads 32 bytes from offset 68.
    long read_from = check_start > 0 ? check_start - 1 : 0;
    size_t want = check_start > 0 ? CHECK_LINE_LENGTH + 1 : CHECK_LINE_LENGTH;
    // A file shorter than the check line gives a negative check_start and is never intact.
    if (check_start >= 0 && fseek(file, read_from, SEEK_SET) == 0 && fread(tail, 1, want, file) == want) {
        const char *line = check_start > 0 ? tail + 1 : tail;
        bool shape = (check_start == 0 || tail[0] == '\n') &&
                     memcmp(line, check_line_start, sizeof check_line_start - 1) == 0 &&
                     line[CHECK_LINE_LENGTH - 1] == '\n';
        const char *code = line + sizeof check_line_start - 1;
        // code_of_crc only produces letters A to P, so any other letter fails before the file is
        // hashed.
        for (int i = 0; shape && i < SAVEGAME_CODE_LENGTH; i++) shape = code[i] >= 'A' && code[i] <= 'P';
        uint32_t crc = 0;
        // The CRC covers every byte before the check line, exactly what SAVEGAME_finish_file
        // hashed before appending that line.
        if (shape && crc_of_file_start(file, check_start, &crc)) {
            intact = memcmp(code_of_crc(crc).data(), code, SAVEGAME_CODE_LENGTH) == 0;
        }
    }
    fclose(file);
    return intact;
}

// ---------------------------------------------------------------- writing

bool SAVEGAME_begin_file(savegame_writer &writer, const char *file_name)
{
    // Resets any earlier state, so a reused writer starts over with ok false until the temporary
    // file exists.
    writer = savegame_writer{};
    if (!file_name || !*file_name) return false;
    FILE_create_folders_for(file_name);
    writer.final_name = FILE_native_path(file_name);
    writer.temporary_name = writer.final_name + ".tmp";
    // Opening with wb empties any temporary file left from an earlier attempt. It is closed at
    // once because each section reopens it for appending.
    FILE *file = fopen(writer.temporary_name.c_str(), "wb");
    if (!file) return false;
    // ok is a sticky success flag: any later failure clears it, and nothing sets it back before
    // the next begin.
    writer.ok = fclose(file) == 0;
    return writer.ok;
}

FILE *SAVEGAME_begin_section(savegame_writer &writer)
{
    // After any failure no more sections are opened, so the save can only be abandoned.
    if (!writer.ok) return nullptr;
    FILE *file = fopen(writer.temporary_name.c_str(), "ab");
    if (!file) writer.ok = false;
    return file;
}

void SAVEGAME_end_section(savegame_writer &writer, FILE *file)
{
    if (!file) return;
    // Write errors surface only here, through the stream's error flag and the result of fclose.
    if (ferror(file)) writer.ok = false;
    if (fclose(file) != 0) writer.ok = false;
}

bool SAVEGAME_file_ends_with(const savegame_writer &writer, const char *text)
{
    // Reads the temporary file, so it reflects the sections written so far. It gives false when
    // the file is shorter than text or cannot be read.
    FILE *file = fopen(writer.temporary_name.c_str(), "rb");
    if (!file) return false;
    size_t length = strlen(text);
    long size = file_size(file);
    std::string tail(length, '\0');
    bool ends = size >= (long)length && fseek(file, size - (long)length, SEEK_SET) == 0 &&
                fread(&tail[0], 1, length, file) == length && tail == text;
    fclose(file);
    return ends;
}

bool SAVEGAME_finish_file(savegame_writer &writer, long *size)
{
    if (size) *size = -1;
    if (!writer.ok) {
        SAVEGAME_abandon_file(writer);
        return false;
    }
    // r+b allows reading the whole file for its CRC and then appending the check line with the
    // same handle.
    FILE *file = fopen(writer.temporary_name.c_str(), "r+b");
    uint32_t crc = 0;
    long length = file ? file_size(file) : -1;
    // An update stream needs this seek between reading and writing, and it also places the check
    // line after all the data.
    bool ok = file && length >= 0 && crc_of_file_start(file, length, &crc) && fseek(file, 0, SEEK_END) == 0;
    if (ok) {
        ok = fprintf(file, "%s%s\n", check_line_start, code_of_crc(crc).c_str()) > 0;
        ok = fflush(file) == 0 && ok;
        // On the disk before the rename, so a crash never leaves a half-written save in place.
        ok = fsync(fileno(file)) == 0 && ok;
        // The size includes the check line, so it matches the final file.
        if (ok && size) *size = ftell(file);
    }
    if (file && fclose(file) != 0) ok = false;
    // On any failure the temporary file is removed, and the final name keeps whatever it held
    // before, because the rename did not happen.
    if (!ok || rename(writer.temporary_name.c_str(), writer.final_name.c_str()) != 0) {
        SAVEGAME_abandon_file(writer);
        if (size) *size = -1;
        return false;
    }
    // Clearing ok stops further sections from being appended to a temporary name that no longer
    // exists.
    writer.ok = false;
    return true;
}

void SAVEGAME_abandon_file(savegame_writer &writer)
{
    // The name is empty when begin_file returned before setting it, and then nothing is removed.
    if (!writer.temporary_name.empty()) remove(writer.temporary_name.c_str());
    writer.ok = false;
}

// These helpers write the exact markers, quotes and tab indentation that the readers below match.
// A name must not contain a quote, because the readers end a name at the first quote.
void SAVEGAME_write_header(FILE *file, int id) { fprintf(file, "#SAVE_DATA (ID = %i)\n\n", id); }
void SAVEGAME_write_flag_section_start(FILE *file) { fprintf(file, "#START_OF_FLAG_DATA\n"); }
void SAVEGAME_write_flag_line(FILE *file, const char *name, int value)
{
    fprintf(file, "\tGLOBAL_FLAG_NAME = '%s' GLOBAL_FLAG_VALUE = %i\n", name, value);
}
void SAVEGAME_write_section_end(FILE *file) { fprintf(file, "#END_OF_DATA\n\n"); }
void SAVEGAME_write_entity_section_start(FILE *file, int count)
{
    fprintf(file, "#START_OF_ENTITY_DATA_COUNT = %i\n\n", count);
}
void SAVEGAME_write_entity_tag(FILE *file, int tag) { fprintf(file, "\t#ENTITY_TAG = %i\n", tag); }
void SAVEGAME_write_variables_start(FILE *file, int count)
{
    fprintf(file, "\t\t#START_OF_VARIABLES_COUNT = %i\n", count);
}
void SAVEGAME_write_variable(FILE *file, const char *name, int value)
{
    fprintf(file, "\t\t\t#ENTITY_VARIABLE '%s' = %i\n", name, value);
}
void SAVEGAME_write_variables_end(FILE *file) { fprintf(file, "\t\t#END_OF_VARIABLES\n"); }
void SAVEGAME_write_references_start(FILE *file, int count)
{
    fprintf(file, "\t\t#START_OF_REFERENCES_COUNT = %i\n", count);
}
void SAVEGAME_write_reference(FILE *file, const char *name, int tag)
{
    fprintf(file, "\t\t\t#ENTITY_REFERENCE '%s' = %i\n", name, tag);
}
void SAVEGAME_write_references_end(FILE *file) { fprintf(file, "\t\t#END_OF_REFERENCES\n"); }
void SAVEGAME_write_entity_end(FILE *file) { fprintf(file, "\t#END_OF_THIS_ENTITY\n\n"); }
void SAVEGAME_write_entity_section_end(FILE *file) { fprintf(file, "#END_OF_ENTITY_DATA\n\n"); }

// ---------------------------------------------------------------- reading

bool SAVEGAME_read_global_flags(const char *file_name, SAVEGAME_flag_found found, void *context)
{
    FILE *file = FILE_open_native(file_name, "rb");
    if (!file) {
        OUTPUT_message("Flag reading routine cannot read from Save File!");
        return false;
    }
    char line[SAVEGAME_LINE_SIZE];
    bool cut = false, inside = false;
    reporter report;
    // Lines before the flag section marker are skipped. The section ends at the first line
    // containing #END_OF_DATA, and the result is true even when the file has no flag section.
    while (FILE_read_bounded_line(file, line, sizeof line, &cut)) {
        STRING_strip_all_disposable(line);
        if (!inside) {
            inside = strcmp(line, "#START_OF_FLAG_DATA") == 0;
            continue;
        }
        if (strstr(line, "#END_OF_DATA")) break;
        const char *name_start = STRING_end_of_string(line, "GLOBAL_FLAG_NAME = '");
        if (!name_start) continue;
        std::string name;
        const char *after = nullptr;
        const char *value_text = STRING_end_of_string(line, "GLOBAL_FLAG_VALUE = ");
        int value = 0;
        // A line with a name but no closing quote, or no value that parses, is skipped; the
        // message appears once per read.
        if (!quoted(name_start, &name, &after) || !value_text || !read_number(value_text, &value)) {
            report.say(NO_VARIABLE_VALUE, "No value for flag!");
            continue;
        }
        // Names longer than 63 characters are cut to 63 before they reach the callback.
        if (name.size() > 63) name.resize(63);
        // The name points into a local string, so it is valid only during the callback.
        found(name.c_str(), value, context);
    }
    fclose(file);
    return true;
}

namespace {
// The reading state of the entity section.
struct entity_reader {
    // Owned by the caller; line() fills records[current].
    std::vector<savegame_loaded_entity> &records;
    SAVEGAME_slot_of slot_of;
    // The file size in bytes, the upper bound used by plausible and array_size; it is 0 when the
    // size could not be found.
    long file_size;
    reporter report;
    // The index of the entity being read. Every #END_OF_THIS_ENTITY advances it, even past the end
    // of records.
    size_t current = 0;
    int expected_variables = 0, variables_read = 0;
    int expected_references = 0, references_read = 0;
    int expected_states = 0, states_read = 0;
    int expected_arrays = 0;
    bool array_open = false;
    // How many elements the open array may receive, set by its #ARRAY_SIZE line; it is 0 before
    // that line or when the array is unusable.
    long long array_capacity = 0;
    long long declared_elements = 0; // the elements of every usable array so far

    // Whether a count read from the file could be right: each item needs at
    // least `bytes` bytes of the file.
    bool plausible(int count, long bytes)
    {
        // For example, in a 1000-byte file, 40 entities at 32 bytes each need 1280 bytes and are
        // refused, while 31 need 992 and pass.
        if (count >= 0 && (long long)count * bytes <= file_size) return true;
        report.say(COUNT_TOO_LARGE, "A count in the save file is larger than the file could hold; the count is "
                                    "ignored.");
        return false;
    }

    void variable(savegame_loaded_entity &r, const char *text)
    {
        // Counted before parsing, so a malformed line still counts toward the #END_OF_VARIABLES
        // comparison.
        variables_read++;
        std::string name;
        const char *after = nullptr;
        const char *value_text = nullptr;
        int value = 0;
        if (!quoted(text, &name, &after) || !(value_text = STRING_end_of_string(after, "' = ")) ||
            !read_number(value_text, &value)) {
            report.say(NO_VARIABLE_VALUE, "No value for variable!");
            return;
        }
        int slot = slot_of(name.c_str());
        if (slot < 0) return; // a variable the current scripts no longer have
        r.variable_slots.push_back(slot);
        r.variable_values.push_back(value);
    }

    void reference(savegame_loaded_entity &r, const char *text)
    {
        references_read++;
        std::string name;
        const char *after = nullptr;
        const char *value_text = nullptr;
        int tag = 0;
        if (!quoted(text, &name, &after) || !(value_text = STRING_end_of_string(after, "' = ")) ||
            !read_number(value_text, &tag)) {
            report.say(NO_REFERENCE_VALUE, "No value for entity reference!");
            return;
        }
        int slot = slot_of(name.c_str());
        if (slot < 0) return;
        r.reference_slots.push_back(slot);
        r.reference_tags.push_back(tag);
    }

    void state(savegame_loaded_entity &r, const char *text)
    {
        states_read++;
        std::string name, label;
        const char *after = nullptr;
        if (!quoted(text, &name, &after)) {
            report.say(NO_LABEL, "No label for entity state!");
            return;
        }
        // A state line holds two quoted strings; the label's opening quote is searched for after
        // the name's closing quote.
        const char *label_start = strchr(after + 1, '\'');
        if (!label_start) {
            report.say(NO_LABEL, "No label for entity state!");
            return;
        }
        if (!quoted(label_start + 1, &label, &after)) {
            report.say(NO_LABEL_END, "No label end for entity state!");
            return;
        }
        // The offset follows the label as a quote, then " + ", then a number.
        const char *offset_text = STRING_end_of_string(after, "' + ");
        int offset = 0;
        if (!offset_text || !read_number(offset_text, &offset)) {
            report.say(NO_OFFSET, "No offset for entity state!");
            return;
        }
        int slot = slot_of(name.c_str());
        if (slot < 0) return;
        savegame_loaded_state s;
        s.slot = slot;
        // STRING_copy bounds the label by the size of the fixed field.
        STRING_copy(s.label, label.c_str(), sizeof s.label);
        s.offset = offset;
        r.states.push_back(s);
    }

    savegame_loaded_array &open_array(savegame_loaded_entity &r)
    {
        // Reuses the open array, so the size, uid and data lines between #ARRAY_START and
        // #END_OF_THIS_ARRAY all fill one record. A size or data line with no open array starts a
        // new record.
        if (!array_open) {
            r.arrays.emplace_back();
            array_open = true;
            array_capacity = 0;
        }
        return r.arrays.back();
    }

    void array_size(savegame_loaded_entity &r, const char *text)
    {
        savegame_loaded_array &a = open_array(r);
        const char *p = text;
        int sizes[3] = {0, 0, 0};
        bool read = true;
        for (int i = 0; i < 3 && read; i++) {
            while (*p == ' ' || *p == '*') p++;
            read = read_number(p, &sizes[i], &p);
        }
        a.size_x = sizes[0];
        a.size_y = sizes[1];
        a.size_z = sizes[2];
        // Every element takes at least two bytes of the file ("0,"), so the
        // arrays of the whole file together can hold at most half its size:
        // multiplied factor by factor, no product of sizes can overflow. A
        // size of 0 or below holds no elements (a copy of a missing datatable
        // is -1 x -1 x 1), and such an array comes back as it was.
        long long count = read ? 1 : 0, room = file_size / 2 - declared_elements;
        for (int i = 0; i < 3 && count > 0; i++) {
            // For example, in a 1000-byte file with nothing declared yet, room is 500. Sizes 10,
            // 10 and 6 pass the first two factors (count 100), but 100 > 500 / 6 = 83, so the
            // array is refused.
            if (sizes[i] > 0 && count > room / sizes[i]) read = false;
            count = read && sizes[i] > 0 ? count * sizes[i] : 0;
        }
        a.usable = read && count <= room;
        // Usable arrays use up room, so later arrays in the same file have less left.
        if (a.usable) declared_elements += count;
        if (!a.usable) {
            report.say(ARRAY_TOO_LARGE, "An array in the save file has sizes that the file could not hold; it is "
                                        "left out.");
            a.values.clear();
        }
        array_capacity = a.usable ? count : 0;
    }

    void array_data(savegame_loaded_entity &r, const char *text)
    {
        savegame_loaded_array &a = open_array(r);
        // Data for an unusable array is dropped without a further message; its size line has
        // already been reported.
        if (!a.usable) return;
        const char *p = text;
        for (;;) {
            while (*p == ' ' || *p == ',' || *p == '\t') p++;
            if (!*p) break;
            int value = 0;
            // Parsing stops at the first token that is not a number and keeps the values read
            // before it.
            if (!read_number(p, &value, &p)) break;
            // Data may span several lines, each one appending. Values beyond the capacity are
            // reported once, and the rest of that line is dropped.
            if ((long long)a.values.size() >= array_capacity) {
                report.say(ARRAY_OVERFLOW, "Trying to read more data into array than there is space!");
                break;
            }
            a.values.push_back(value);
        }
    }

    void end_entity()
    {
        // The counters are per entity. Clearing array_open makes the next entity's array lines
        // start new records.
        current++;
        array_open = false;
        expected_variables = variables_read = 0;
        expected_references = references_read = 0;
        expected_states = states_read = 0;
        expected_arrays = 0;
    }

    void line(const char *text)
    {
        if (strcmp(text, "#END_OF_THIS_ENTITY") == 0) {
            end_entity();
            return;
        }
        if (current >= records.size()) return; // more entities than the section declared
        savegame_loaded_entity &r = records[current];
        const char *rest = nullptr;
        int n = 0;
        if ((rest = STRING_end_of_string(text, "#ENTITY_TAG = "))) {
            if (read_number(rest, &n)) r.tag = n;
        } else if ((rest = STRING_end_of_string(text, "#START_OF_VARIABLES_COUNT = "))) {
            expected_variables = read_number(rest, &n) ? n : 0;
            variables_read = 0;
            // The reservation is capped at 1024, so a large but plausible count allocates little
            // up front. An implausible count still stays the expected number for the end check.
            if (plausible(expected_variables, 8)) r.variable_slots.reserve((size_t)std::min(expected_variables, 1024));
        } else if ((rest = STRING_end_of_string(text, "#ENTITY_VARIABLE '"))) {
            variable(r, rest);
        } else if (strcmp(text, "#END_OF_VARIABLES") == 0) {
            if (variables_read != expected_variables) {
                report.say(VARIABLE_COUNT, "Read in variable count does not match expected!");
            }
        } else if ((rest = STRING_end_of_string(text, "#START_OF_REFERENCES_COUNT = "))) {
            expected_references = read_number(rest, &n) ? n : 0;
            references_read = 0;
        } else if ((rest = STRING_end_of_string(text, "#ENTITY_REFERENCE '"))) {
            reference(r, rest);
        } else if (strcmp(text, "#END_OF_REFERENCES") == 0) {
            if (references_read != expected_references) {
                report.say(REFERENCE_COUNT, "Read in entity reference count does not match expected!");
            }
        } else if ((rest = STRING_end_of_string(text, "#START_OF_STATE_COUNT = "))) {
            expected_states = read_number(rest, &n) ? n : 0;
            states_read = 0;
        } else if ((rest = STRING_end_of_string(text, "#ENTITY_STATE '"))) {
            state(r, rest);
        } else if (strcmp(text, "#END_OF_STATES") == 0) {
            if (states_read != expected_states) {
                report.say(STATE_COUNT, "Read in entity state count does not match expected!");
            }
        } else if ((rest = STRING_end_of_string(text, "#ARRAY_COUNT = "))) {
            expected_arrays = read_number(rest, &n) ? n : 0;
            array_open = false;
        } else if (strcmp(text, "#ARRAY_START") == 0) {
            array_open = false;
            open_array(r);
        } else if ((rest = STRING_end_of_string(text, "#ARRAY_SIZE = "))) {
            array_size(r, rest);
        } else if ((rest = STRING_end_of_string(text, "#ARRAY_UID = "))) {
            if (read_number(rest, &n)) open_array(r).unique_id = n;
        } else if ((rest = STRING_end_of_string(text, "#ARRAY_DATA = "))) {
            array_data(r, rest);
        } else if (strcmp(text, "#END_OF_THIS_ARRAY") == 0) {
            // Only an open, usable array is checked for a complete fill; for example, a 4 x 3
            // array that received 10 values is reported.
            if (array_open && r.arrays.back().usable && (long long)r.arrays.back().values.size() != array_capacity) {
                report.say(ARRAY_AMOUNT, "Read in array data amount does not match expected!");
            }
            array_open = false;
        } else if (strcmp(text, "#ARRAY_DATA_END") == 0) {
            // Compares against every array record of the entity, including those kept but left
            // unusable.
            if ((int)r.arrays.size() != expected_arrays) {
                report.say(ARRAY_COUNT, "Read in array count does not match expected!");
            }
            array_open = false;
        }
    }
};
} // namespace

bool SAVEGAME_read_entity_records(const char *file_name, SAVEGAME_slot_of slot_of,
                                  std::vector<savegame_loaded_entity> &records)
{
    // Cleared first, so a failed read leaves the caller no stale records.
    records.clear();
    FILE *file = FILE_open_native(file_name, "rb");
    if (!file) {
        OUTPUT_message("Can't open save file for reading of entities!");
        return false;
    }
    long size = file_size(file);
    // file_size left the position at the end, so reading must start again from the beginning.
    fseek(file, 0, SEEK_SET);
    // A negative size becomes 0, so any nonzero entity count is then refused as implausible.
    entity_reader reader{records, slot_of, size < 0 ? 0 : size, {}};
    char line[SAVEGAME_LINE_SIZE];
    bool cut = false, started = false, ended = false;
    int expected = 0;
    while (FILE_read_bounded_line(file, line, sizeof line, &cut)) {
        STRING_strip_all_disposable(line);
        if (!started) {
            const char *count = STRING_end_of_string(line, "#START_OF_ENTITY_DATA_COUNT = ");
            if (!count) continue;
            started = true;
            // The declared count decides how many records exist. If the file could not hold that
            // many entities at 32 bytes each, the read stops with no records.
            if (!read_number(count, &expected) || !reader.plausible(expected, 32)) {
                expected = 0;
                break;
            }
            // Entities beyond this count are still parsed, but line() ignores them.
            records.assign((size_t)expected, savegame_loaded_entity{});
            continue;
        }
        if (strcmp(line, "#END_OF_ENTITY_DATA") == 0) {
            ended = true;
            break;
        }
        reader.line(line);
    }
    fclose(file);
    // Reported when the end marker is missing or when the number of entity end markers differs
    // from the declared count. A file with no entity section gives no message.
    if (started && (!ended || (long long)reader.current != (long long)expected)) {
        reader.report.say(ENTITY_COUNT, "Read in entity count does not match expected!");
    }
    // True whenever the file opened, even with no records; problems appear only as messages.
    return true;
}
