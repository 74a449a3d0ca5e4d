#pragma once
// Line reading shared by the tileset and tilemap text loaders: 1024-byte
// lines stripped of their line ends, numbered for messages, one line of
// look-ahead, values of comma-separated number blocks, and keys found
// anywhere in a line.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr int WORLD_TEXT_LINE_SIZE = 1024;

struct parameter_record;

// A line of a number block: where it is and how many values it holds.
struct world_text_block_line {
    int line_number;
    int values;
};

struct world_text_reader {
    FILE *file = nullptr;
    const char *file_name = "";
    int line_number = 0;
    char line[WORLD_TEXT_LINE_SIZE] = {};
    bool line_cut = false; // the line was longer than the buffer; its end was dropped
    // Opens the reader on an open file (which it does not close).
    world_text_reader(FILE *f, const char *name);
    // The next line into `line`; false at the end of the file.
    bool next();
    // The line just read is read again by the next call of next().
    void push_back();
    // Bytes of the file not read yet (an upper bound for what can follow).
    int64_t bytes_left() const;
    // The next value of a number block, across lines split at commas, tabs
    // and line ends; blank lines are skipped. False (and the line kept for
    // the caller) when a line holding a key or the end of the file comes
    // first.
    bool next_value(const char *&value);
    // Forgets what is left of the current block line; the count of values it still held.
    int end_block();
    // Starts a new record of block lines.
    void start_block() { block_lines.clear(); }
    // The lines next_value has entered since start_block(), with their value counts.
    std::vector<world_text_block_line> block_lines;

  private:
    bool pushed = false;
    char *value_position = nullptr;
    int64_t size = 0;
};

// The text after the key when the line holds it, else nullptr.
const char *WORLD_value_after(const char *line, const char *key);
// A decimal number as atoi reads it, kept inside the int32 range.
int32_t WORLD_read_int(const char *text);
// Copies a name into a 64-character field (cut to 63 characters).
void WORLD_copy_name(char *out, const char *in);
// "TILESET_#007": a free-name pattern with its three-digit counter.
void WORLD_numbered_name(char *out, const char *prefix, int counter);
// The file name upper-cased and cut at its first '.'.
void WORLD_name_from_file_name(char *out, const char *file_name);
// Reads up to `count` "#PARAMETER variable=list:word" lines (of tiles and
// spawn points) into parameters, which are cleared first; a line that is not
// one ends the list early and is read again by the caller.
void WORLD_read_parameter_lines(world_text_reader &reader, int count, std::vector<parameter_record> &parameters);
// Removes "<folder>/<old_name><extension>" from the project folder after a
// rename (nothing for "UNSET", an empty name or one that is not plain).
void WORLD_remove_renamed_file(const char *folder, const char *old_name, const char *extension);

// The link report: lines collected by the link checks.
void WORLD_add_line_to_report(const char *line);
void WORLD_report_format(const char *format, ...) __attribute__((format(printf, 1, 2)));
const std::vector<std::string> &WORLD_report_lines();
void WORLD_clear_report();
