/*
 * Loads the compiler's datatable file into datatable_data and answers bounded queries over it.
 * ARRAY_load_datatables reads the whole file with read_all and hands the bytes to decode. decode
 * picks the byte order from the first integer and walks the rest through a word_reader. The new
 * tables are swapped into the shared vector only when decoding succeeds. number_of_datatables
 * mirrors the vector's size and is what every query checks a table index against, so the two must
 * always change together.
 */
#include "compiler/datatables.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "storage/file_stuff.h"
#include "storage/message_sink.h"
#include "storage/project_files.h"

// Replaced as a whole by ARRAY_load_datatables and emptied by ARRAY_destroy_datatables; indexed by
// table number.
std::vector<datatable> datatable_data;
// Kept equal to datatable_data.size(); ARRAY_valid_datatable bounds every query by it.
int number_of_datatables = 0;

namespace {
const char datatable_file_name[] = "datatable.dat";

// A count of zero is refused, so the smallest file decode accepts holds two integers; the 64-bit
// cast keeps the comparison unsigned against the limit.
bool plausible_count(uint32_t word) { return word >= 1 && word <= (uint64_t)DATATABLE_MAX_FILE_INTEGERS; }

// Reads the whole file; false when it is larger than any file the reader accepts.
bool read_all(FILE *file, std::vector<uint8_t> &bytes)
{
    // The count integer plus at most DATATABLE_MAX_FILE_INTEGERS more; reading stops as soon as
    // the total would pass this, so the buffer never grows beyond it.
    const size_t limit = 4 + 4 * (size_t)DATATABLE_MAX_FILE_INTEGERS;
    uint8_t buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) {
        if (bytes.size() + got > limit) return false;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    return true;
}

// The integers of the file after the first, in the machine's byte order.
class word_reader {
  public:
    word_reader(const std::vector<uint8_t> &bytes, bool swap) : bytes_(bytes), swap_(swap) {}
    // Whole integers still unread; next() does not check bounds, so callers test this first.
    size_t left() const { return (bytes_.size() - at_) / 4; }
    int32_t next()
    {
        uint32_t word;
        memcpy(&word, bytes_.data() + at_, 4);
        at_ += 4;
        return (int32_t)(swap_ ? FILE_swap_bytes(word) : word);
    }

  private:
    const std::vector<uint8_t> &bytes_;
    bool swap_;
    // Starts past the first integer, whose byte order decode has already settled.
    size_t at_ = 4;
};

// Builds the tables from the file's integers; on a fault says what is wrong.
bool decode(const std::vector<uint8_t> &bytes, std::vector<datatable> &tables, std::string &fault)
{
    if (bytes.size() < 8 || bytes.size() % 4 != 0) {
        fault = "its size (" + std::to_string(bytes.size()) + " bytes) is not a whole number of integers";
        return false;
    }
    // The first integer counts the integers that follow. In the other byte
    // order it reads as something else; small counts still look plausible
    // that way, so the file's size decides between the two readings.
    uint32_t first;
    memcpy(&first, bytes.data(), 4);
    uint32_t other = FILE_swap_bytes(first);
    uint64_t available = bytes.size() / 4 - 1;
    bool swap;
    // Example: a 12-byte file holds 2 integers after the first; a first word that reads 2 as it
    // stands keeps the order, while one that reads 2 only after swapping selects the swapped
    // order.
    if (plausible_count(first) && first == available) {
        swap = false;
    } else if (plausible_count(other) && other == available) {
        swap = true;
    } else {
        // For the message, the reading that looks like a count is shown, preferring the unswapped
        // one.
        uint32_t shown = plausible_count(first) || !plausible_count(other) ? first : other;
        fault = "it announces " + std::to_string(shown) + " integers but holds " + std::to_string(available);
        return false;
    }
    word_reader in(bytes, swap);
    int32_t count = in.next();
    // Every table takes at least its three counts.
    if (count < 0 || (uint64_t)count * 3 > in.left()) {
        fault = "its table count " + std::to_string(count) + " does not fit the file";
        return false;
    }
    tables.assign((size_t)count, datatable{});
    for (int32_t t = 0; t < count; t++) {
        datatable &table = tables[(size_t)t];
        std::string which = "table " + std::to_string(t);
        if (in.left() < 3) {
            fault = which + " is cut short";
            return false;
        }
        table.line_size = in.next();
        table.line_count = in.next();
        table.label_count = in.next();
        if (table.line_size < 0 || table.line_count < 0 || table.label_count < 0) {
            fault = which + " has a negative size";
            return false;
        }
        // The 64-bit product of two non-negative 32-bit values cannot overflow; the check below
        // subtracts label_count only after proving it fits, so the unsigned difference never
        // wraps.
        uint64_t value_count = (uint64_t)table.line_size * (uint64_t)table.line_count;
        if ((uint64_t)table.label_count > in.left() || value_count > in.left() - (uint64_t)table.label_count) {
            fault = which + " holds more values than the file";
            return false;
        }
        table.label_rows.resize((size_t)table.label_count);
        for (int32_t &row : table.label_rows) {
            row = in.next();
            // A label may stand after the last row (it then marks no rows).
            if (row < 0 || row > table.line_count) {
                fault = which + " has a label at row " + std::to_string(row) + " outside its " +
                        std::to_string(table.line_count) + " rows";
                return false;
            }
        }
        table.values.resize((size_t)value_count);
        for (int32_t &value : table.values) value = in.next();
    }
    // Trailing integers mean the counts and the file disagree, so the whole file is refused.
    if (in.left() != 0) {
        fault = std::to_string(in.left()) + " integers follow the last table";
        return false;
    }
    return true;
}
} // namespace

void ARRAY_destroy_datatables()
{
    // Swapping with an empty vector releases the storage, not just the elements.
    std::vector<datatable>().swap(datatable_data);
    number_of_datatables = 0;
}

void ARRAY_load_datatables()
{
    // The old tables go first, so any return below leaves none loaded.
    ARRAY_destroy_datatables();
    FILE *file = FILE_open_project_case_fallback(datatable_file_name, "rb");
    if (!file) return; // a project without datatables
    std::vector<uint8_t> bytes;
    bool read = read_all(file, bytes);
    fclose(file);
    std::vector<datatable> tables;
    // Preset for read_all's failure; decode overwrites it when it is the one that fails.
    std::string fault = "it is larger than any datatable file";
    if (!read || !decode(bytes, tables, fault)) {
        OUTPUT_message_format("'%s' is damaged (%s); no datatables are loaded.", datatable_file_name, fault.c_str());
        return;
    }
    // Tables are decoded into a local vector and swapped in only when complete, so a damaged file
    // never leaves partial tables behind.
    datatable_data.swap(tables);
    number_of_datatables = (int)datatable_data.size();
}

bool ARRAY_valid_datatable(int table) { return table >= 0 && table < number_of_datatables; }

int ARRAY_get_datatable_line_count(int table)
{
    return ARRAY_valid_datatable(table) ? datatable_data[(size_t)table].line_count : -1;
}

int ARRAY_get_datatable_line_length(int table)
{
    return ARRAY_valid_datatable(table) ? datatable_data[(size_t)table].line_size : -1;
}

int ARRAY_get_datatable_line_from_label(int table, int label)
{
    if (!ARRAY_valid_datatable(table)) return -1;
    const datatable &t = datatable_data[(size_t)table];
    if (label < 0 || label >= t.label_count) return -1;
    return t.label_rows[(size_t)label];
}

int ARRAY_get_datatable_line_count_from_label_to_next(int table, int label)
{
    if (!ARRAY_valid_datatable(table)) return -1;
    const datatable &t = datatable_data[(size_t)table];
    // The last label has no next label, so it answers -1; with no labels, every label does.
    // Example: label rows 3 and 7 give 4 for label 0.
    if (label < 0 || label >= t.label_count - 1) return -1;
    return t.label_rows[(size_t)label + 1] - t.label_rows[(size_t)label];
}

int ARRAY_read_datatable_value(int table, int row, int column)
{
    if (!ARRAY_valid_datatable(table)) return -1;
    const datatable &t = datatable_data[(size_t)table];
    if (row < 0 || row >= t.line_count || column < 0 || column >= t.line_size) return -1;
    // Row-major: with line_size 10, row 2 column 3 is values[23].
    return t.values[(size_t)row * (size_t)t.line_size + (size_t)column];
}
