// What the compiler produces: the compiled program of all scripts and
// scriptfile.tsl, the script state map, the processed-script listing and the
// developers' listings of word lists and archetypes.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

#include "compiler/parser.h"
#include "compiler/parser_internal.h"
#include "storage/project_files.h"
#include "storage/file_stuff.h"

compiled_program full_tokenised_script;
std::vector<int32_t> script_index_table;

namespace {
// Scripts whose labels let saved line positions survive a recompilation.
const char *const state_map_scripts[] = {"MAIN_GAME_CONTROLLER", "GENERIC_LEVEL_ENEMY", "MOLECULE"};

bool state_map_started = false;
std::string state_map_text;
// Numbers the listed lines over every script of the compile.
int listing_line_number = 0;

// The listing of every script of the compile, written once at the end (or
// in parts when it grows large) instead of one formatted write per value.
// A growable buffer written through a pointer: no zero fill, no check per character.
struct text_buffer {
    std::unique_ptr<char[]> data;
    size_t size = 0, capacity = 0;
    size_t first_capacity = 0; // the size of the first block, so that a buffer flushed at a size never grows
    // Room for at least more characters; returns where they go.
    char *reserve(size_t more)
    {
        if (size + more > capacity) {
            size_t grown = std::max({capacity * 2, size + more + 4096, first_capacity});
            std::unique_ptr<char[]> bigger(new char[grown]);
            if (size) memcpy(bigger.get(), data.get(), size);
            data = std::move(bigger);
            capacity = grown;
        }
        return data.get() + size;
    }
    void append(std::string_view text) { memcpy(reserve(text.size()), text.data(), text.size()), size += text.size(); }
    void clear() { size = 0; }
    void release()
    {
        data.reset();
        size = capacity = 0;
    }
};
// Written out whenever it holds this much: a small buffer stays in the cache
// and costs few fresh pages, and the file is still written in large pieces.
constexpr size_t LISTING_FLUSH_SIZE = 1u << 20;
text_buffer listing_buffer{nullptr, 0, 0, LISTING_FLUSH_SIZE + (64u << 10)};
std::vector<std::string> listed_scripts; // file names of the scripts in the buffer
bool listing_failed = false;
FILE *listing_file = nullptr; // open from the first part written until the listing is complete
size_t listing_written = 0;

const char digit_pairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                          "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                          "8081828384858687888990919293949596979899";

// How many decimal digits a magnitude has.
inline int digit_count(uint32_t magnitude)
{
    int count = 1;
    while (magnitude >= 100) magnitude /= 100, count += 2;
    return count + (magnitude >= 10);
}

// Writes the digits of a magnitude that end at end, two at a time, backwards.
inline void put_digits_backwards(char *end, uint32_t magnitude)
{
    while (magnitude >= 100) {
        uint32_t pair = magnitude % 100;
        magnitude /= 100;
        end -= 2;
        end[0] = digit_pairs[2 * pair];
        end[1] = digit_pairs[2 * pair + 1];
    }
    if (magnitude >= 10) {
        end[-2] = digit_pairs[2 * magnitude];
        end[-1] = digit_pairs[2 * magnitude + 1];
    } else {
        end[-1] = (char)('0' + magnitude);
    }
}

// Writes a decimal number at p, straight into place; returns the end.
inline char *put_int(char *p, int32_t value)
{
    uint32_t magnitude = value < 0 ? 0u - (uint32_t)value : (uint32_t)value;
    if (value < 0) *p++ = '-';
    // Most numbers of a listing are flags, kinds and small values.
    if (magnitude < 10) {
        *p = (char)('0' + magnitude);
        return p + 1;
    }
    char *end = p + digit_count(magnitude);
    put_digits_backwards(end, magnitude);
    return end;
}

// "%*d": right-aligned in width characters.
inline char *put_int_padded(char *p, int32_t value, int width)
{
    uint32_t magnitude = value < 0 ? 0u - (uint32_t)value : (uint32_t)value;
    int length = digit_count(magnitude) + (value < 0);
    for (int i = length; i < width; i++) *p++ = ' ';
    if (value < 0) *p = '-';
    char *end = p + length;
    put_digits_backwards(end, magnitude);
    return end;
}

char *put_text(char *p, std::string_view text)
{
    // Mostly short words: a plain loop beats a call.
    if (text.size() > 32) {
        memcpy(p, text.data(), text.size());
        return p + text.size();
    }
    for (size_t i = 0; i < text.size(); i++) p[i] = text[i];
    return p + text.size();
}

char *put_with_alias(char *p, std::string_view word, int alias)
{
    if (alias < 0 || alias >= (int)aliases_from.size()) return put_text(p, word);
    *p++ = '[';
    p = put_text(p, word);
    *p++ = ']';
    return put_text(p, aliases_from[(size_t)alias]);
}

// The most an argument's listing text can take: its word and two aliases.
size_t listing_text_bound(std::string_view text) { return text.size() + 2 * (PARSER_MAX_NAME + 2) + 32; }

char *put_listing_text(char *p, const temp_script_data &argument, std::string_view text)
{
    if (argument.list >= 0 && argument.list == label_list_index) {
        const compiler_word_list *labels = PARSER_list(label_list_index);
        if (argument.word_index >= 0 && argument.word_index < (int)labels->words.size()) {
            return put_text(p, labels->words[(size_t)argument.word_index]);
        }
        return put_text(p, text);
    }
    if (argument.list >= 0 && argument.list == offset_list_index) {
        p = put_text(p, "(ELSE GOTO LINE ");
        p = put_int(p, (int32_t)((uint32_t)argument.value + 1u));
        *p++ = ')';
        return p;
    }
    if (argument.list >= 0 && argument.list == number_list_index) {
        if (argument.first_alias >= 0 && argument.first_alias < (int)aliases_from.size()) {
            return put_text(p, aliases_from[(size_t)argument.first_alias]);
        }
        return put_int(p, argument.value);
    }
    if (argument.flags & ARG_FLAG_IDENTITY) {
        size_t dot = text.find('.');
        if (dot != std::string_view::npos) {
            p = put_with_alias(p, text.substr(0, dot), argument.first_alias);
            *p++ = '.';
            return put_with_alias(p, text.substr(dot + 1), argument.second_alias);
        }
    }
    return put_with_alias(p, text, argument.first_alias);
}

std::string enum_text(const std::string &prefix, const std::string &word, bool replace)
{
    std::string text = (prefix == "NONE" ? std::string() : prefix) + word;
    return replace ? PARSER_replace_unsuitable_chars(text) : text;
}

const compiler_word_list *listed_list(int line)
{
    std::string name(parser_script[(size_t)line].words[1].text);
    const compiler_word_list *list = PARSER_list(PARSER_find_word_list_name(name.c_str()));
    if (!list) {
        PARSER_report_warning("NO WORD LIST '%s' TO LIST%s", name.c_str(),
                              PARSER_where(parser_script[(size_t)line].source_line).c_str());
    }
    return list;
}

std::string option_word(int line, size_t k)
{
    const auto &words = parser_script[(size_t)line].words;
    return k < words.size() ? std::string(words[k].text) : std::string();
}

FILE *open_working_file(const char *name, const char *mode)
{
    std::string path = MAIN_get_project_filename(name, true);
    return path.empty() ? nullptr : FILE_open_native(path.c_str(), mode);
}
} // namespace

void PARSER_reset_outputs()
{
    full_tokenised_script.clear();
    script_index_table.clear();
    state_map_started = false;
    state_map_text.clear();
    listing_line_number = 0;
    listing_buffer.release();
    listed_scripts.clear();
    listing_failed = false;
    if (listing_file) fclose(listing_file);
    listing_file = nullptr;
    listing_written = 0;
}

void PARSER_append_temp_script_to_real_script()
{
    compiled_program &program = full_tokenised_script;
    int32_t first = (int32_t)program.size();
    script_index_table.push_back(first);
    size_t lines = temp_tokenised_script.size();
    size_t arguments = 0;
    for (const temp_tokenised_line &line : temp_tokenised_script) arguments += line.arguments.size();
    // Grown by half at least, so that many scripts do not copy the program over and over.
    auto make_room = [](auto &table, size_t more) {
        if (table.size() + more > table.capacity()) table.reserve(std::max(table.size() + more, table.capacity() * 3 / 2));
        table.resize(table.size() + more);
        return table.data() + table.size() - more;
    };
    int32_t *counts = make_room(program.argument_counts, lines);
    int32_t *indentations = make_room(program.indentations, lines);
    uint32_t *firsts = make_room(program.first_arguments, lines);
    uint32_t next = (uint32_t)program.arguments.size();
    script_argument *stored = make_room(program.arguments, arguments);
    // Jumps and labels become lines of the whole compiled program.
    const int offsets = offset_list_index, labels = label_list_index;
    auto store = [&](const temp_script_data &argument, int32_t value) {
        bool is_line = argument.list >= 0 && (argument.list == offsets || argument.list == labels);
        if (is_line) value = (int32_t)((uint32_t)value + (uint32_t)first);
        *stored++ = script_argument{argument.type, value, argument.flags};
    };
    for (const temp_tokenised_line &line : temp_tokenised_script) {
        const argument_run &run = line.arguments;
        *counts++ = (int32_t)run.size();
        *indentations++ = line.depth;
        *firsts++ = next;
        next += (uint32_t)run.size();
        if (!run.shaped) {
            for (const temp_script_data &argument : run) store(argument, argument.value);
            continue;
        }
        // A later line of a shape: the shape's arguments, the line's numbers and its jump.
        const temp_script_data *shape = temp_shape_arguments.data() + run.first;
        const int32_t *number = parser_numbers.data() + run.numbers;
        for (size_t k = 0; k < run.word_count; k++) store(shape[k], shape[k].number_word ? *number++ : shape[k].value);
        if (run.count > run.word_count) store(PARSER_jump_argument(run.jump), run.jump);
    }
}

namespace {
// Writes "(Bflags : Ttype : Vvalue)".
char *put_values(char *p, const temp_script_data &argument)
{
    p = put_text(p, "(B");
    p = put_int(p, argument.flags);
    p = put_text(p, " : T");
    p = put_int(p, argument.type);
    p = put_text(p, " : V");
    p = put_int(p, argument.value);
    *p++ = ')';
    return p;
}

// Copies a short run of text that has at least 16 readable bytes after it,
// to where at least 16 writable bytes follow it, 16 bytes at a time.
inline char *put_run(char *p, const char *text, size_t length)
{
    for (size_t done = 0; done < length; done += 16) memcpy(p + done, text + done, 16);
    return p + length;
}

// A number right-aligned in a field ("%5d") that goes up by one from line
// to line: its text is kept and counted up in place.
struct line_counter {
    char field[32];
    int shown = 0;  // the field's width
    int digits = 0; // how many of its last characters are digits
    void start(int32_t value, int width)
    {
        memset(field, ' ', sizeof field);
        char *end = put_int_padded(field, value, width);
        shown = (int)(end - field);
        digits = value < 0 ? shown : digit_count((uint32_t)value);
        if (value < 0) shown = -1; // no counting up from a negative number
    }
    bool counts() const { return shown > 0 && shown < 16; }
    void next()
    {
        if (!counts()) return;
        int k = shown - 1;
        while (k >= shown - digits && field[k] == '9') field[k--] = '0';
        if (k >= shown - digits) {
            field[k]++;
        } else if (k >= 0) {
            field[k] = '1'; // into the padding
            digits++;
        } else {
            memmove(field + 1, field, (size_t)shown); // the field grows
            field[0] = '1';
            shown++;
            digits++;
        }
    }
    char *put(char *p) const
    {
        memcpy(p, field, 16);
        return p + shown;
    }
};

// How the lines of one shape are listed. Lines of a shape differ only in
// their numbers, so everything else of a line's listing is made once, as
// runs of text between the numbers, which every line writes itself.
struct listing_piece {
    uint32_t offset, length; // of the run, in shape_texts
    int32_t hole;            // the argument whose value follows the run, -1 for none
    int32_t plus;            // added to that value (a line number is shown from 1)
};
struct shape_listing {
    bool made = false;
    bool usable = true;
    uint32_t words = 0; // of its lines
    uint32_t first_piece = 0, word_pieces = 0, value_pieces = 0; // in pieces: the words, then the values
    size_t bound = 0; // the most the pieces and their values take
};
std::vector<shape_listing> shape_listings;
std::vector<listing_piece> pieces;
std::string shape_texts;

// What an argument's listing is up to its value, and after it.
constexpr std::string_view GOTO_TEXT = "(ELSE GOTO LINE ";

void make_shape_listing(shape_listing &listing, const temp_tokenised_line &line, std::span<const int32_t> ids)
{
    listing.made = true;
    listing.first_piece = (uint32_t)pieces.size();
    size_t count = ids.size();
    std::string run;
    static std::vector<char> scratch;
    auto add_piece = [&](int hole, int plus) {
        pieces.push_back({(uint32_t)shape_texts.size(), (uint32_t)run.size(), hole, plus});
        shape_texts += run;
        listing.bound += run.size() + 16 + (hole < 0 ? 0 : 16);
        run.clear();
    };
    for (size_t k = 0; k < count; k++) {
        const temp_script_data argument = line.arguments[k];
        if (ids[k] == PARSER_NUMBER_WORD) {
            // A number as written: listed as its value, or as the line it names.
            bool offset = argument.list >= 0 && argument.list == offset_list_index;
            bool number = argument.list >= 0 && argument.list == number_list_index && argument.first_alias < 0;
            if (argument.list == label_list_index || (!offset && !number)) listing.usable = false;
            if (offset) run += GOTO_TEXT;
            add_piece((int)k, offset ? 1 : 0);
            run += offset ? ") " : " ";
            continue;
        }
        std::string_view text = PARSER_argument_text(line, argument);
        scratch.resize(std::max(scratch.size(), listing_text_bound(text) + 64));
        run.append(scratch.data(), (size_t)(put_listing_text(scratch.data(), argument, text) - scratch.data()));
        run += ' ';
    }
    add_piece(-1, 0);
    listing.word_pieces = (uint32_t)(pieces.size() - listing.first_piece);
    scratch.resize(std::max(scratch.size(), (size_t)64));
    for (size_t k = 0; k < count; k++) {
        const temp_script_data argument = line.arguments[k];
        if (ids[k] == PARSER_NUMBER_WORD) {
            // As put_values() writes it, the value left to the line.
            char *end = put_text(scratch.data(), "(B");
            end = put_int(end, argument.flags);
            end = put_text(end, " : T");
            end = put_int(end, argument.type);
            end = put_text(end, " : V");
            run.append(scratch.data(), (size_t)(end - scratch.data()));
            add_piece((int)k, 0);
            run += ')';
            continue;
        }
        run.append(scratch.data(), (size_t)(put_values(scratch.data(), argument) - scratch.data()));
    }
    add_piece(-1, 0);
    listing.value_pieces = (uint32_t)(pieces.size() - listing.first_piece) - listing.word_pieces;
    // put_run() reads 16 bytes at a time.
    shape_texts.append(16, '\0');
}

// The listing of the shape of a line, when the line can be listed by it.
const shape_listing *listing_for(const temp_tokenised_line &line)
{
    if (line.archetype < 0 || line.shape < 0 || (size_t)line.shape >= shape_listings.size()) return nullptr;
    shape_listing &listing = shape_listings[(size_t)line.shape];
    if (!listing.made) {
        std::span<const int32_t> ids = PARSER_shape_ids(line.shape);
        listing.words = (uint32_t)ids.size();
        if (line.text_line < 0 || line.text_line >= (int)parser_script.size() ||
            parser_script[(size_t)line.text_line].words.size() != ids.size() ||
            (line.arguments.size() != ids.size() && line.arguments.size() != ids.size() + 1)) {
            listing.made = true;
            listing.usable = false;
            return nullptr;
        }
        make_shape_listing(listing, line, ids);
    }
    bool fits = line.arguments.size() == listing.words || line.arguments.size() == listing.words + 1;
    return listing.usable && fits ? &listing : nullptr;
}

// The holes of a shape's pieces are its number words, in order: a later
// line of the shape has their values one after the other.
char *put_pieces(char *p, const listing_piece *piece, uint32_t count, const temp_tokenised_line &line)
{
    const argument_run &run = line.arguments;
    const int32_t *number = run.shaped ? parser_numbers.data() + run.numbers : nullptr;
    for (const listing_piece *end = piece + count; piece < end; piece++) {
        p = put_run(p, shape_texts.data() + piece->offset, piece->length);
        if (piece->hole < 0) continue;
        int32_t value = number ? *number++ : run.value((size_t)piece->hole);
        p = put_int(p, (int32_t)((uint32_t)value + (uint32_t)piece->plus));
    }
    return p;
}
} // namespace

void PARSER_output_processed_script_back_as_text(int script_number)
{
    const compiler_word_list *scripts = PARSER_list(script_list_index);
    const std::string &name = scripts && script_number >= 0 && script_number < (int)scripts->words.size()
                                  ? scripts->words[(size_t)script_number]
                                  : error_current_script;
    text_buffer &out = listing_buffer;
    if (listing_failed) {
        // The file could not be written: say so for this script too, and list nothing more.
        PARSER_report_warning("CANNOT OUTPUT SCRIPT '%s' TO PROCESSED SCRIPT FILE", error_current_script.c_str());
        listing_line_number += (int)temp_tokenised_script.size();
        return;
    }
    listed_scripts.push_back(error_current_script);
    out.append(name);
    out.append("\n\n");
    shape_listings.assign(PARSER_shape_count(), shape_listing());
    pieces.clear();
    shape_texts.clear();
    static const std::string tabs((size_t)PARSER_MAX_OPEN_BLOCKS + 16, '\t');
    // The jump the jump pass adds to a line, when it has the usual flags and kind.
    const compiler_word_list *offsets = PARSER_list(offset_list_index);
    int32_t jump_type = offsets ? offsets->list_value : 0;
    char jump_values[48];
    size_t jump_values_length = (size_t)(put_int(put_text(jump_values, "(B0 : T"), jump_type) - jump_values);
    jump_values_length = (size_t)(put_text(jump_values + jump_values_length, " : V") - jump_values);
    line_counter listed, number;
    listed.start(listing_line_number, 5);
    number.start(0, 3);
    for (size_t i = 0; i < temp_tokenised_script.size(); i++) {
        const temp_tokenised_line &line = temp_tokenised_script[i];
        // Deeper nesting than a script may have is an error already reported:
        // such a line shows its depth as a number rather than in tabs.
        int depth = std::max(line.depth, 0);
        bool too_deep = depth > PARSER_MAX_OPEN_BLOCKS;
        size_t bound = 64 + 32 + (too_deep ? 0 : (size_t)depth);
        const shape_listing *listing = listing_for(line);
        if (listing) {
            bound += listing->bound + 2 * (64 + 48);
        } else {
            for (const temp_script_data &argument : line.arguments) {
                bound += listing_text_bound(PARSER_argument_text(line, argument)) + 48;
            }
        }
        char *start = out.reserve(bound), *p = start;
        *p++ = '(';
        if (listed.counts()) p = listed.put(p);
        else p = put_int_padded(p, listing_line_number, 5);
        *p++ = ')';
        *p++ = ' ';
        if (number.counts()) p = number.put(p);
        else p = put_int_padded(p, (int32_t)i, 3);
        *p++ = ':';
        *p++ = '\t';
        listing_line_number++;
        listed.next();
        number.next();
        if (too_deep) {
            p = put_text(p, "(DEPTH ");
            p = put_int(p, depth);
            p = put_text(p, ") ");
        } else {
            p = put_run(p, tabs.data(), (size_t)depth);
        }
        if (listing) {
            const listing_piece *first = pieces.data() + listing->first_piece;
            temp_script_data jump_argument;
            const temp_script_data *jump = nullptr;
            if (line.arguments.size() > listing->words) {
                jump_argument = line.arguments[listing->words];
                jump = &jump_argument;
            }
            p = put_pieces(p, first, listing->word_pieces, line);
            if (jump) {
                p = put_listing_text(p, *jump, "");
                *p++ = ' ';
            }
            memcpy(p, " // ", 4);
            p += 4;
            p = put_pieces(p, first + listing->word_pieces, listing->value_pieces, line);
            if (jump && jump->flags == 0 && jump->type == jump_type) {
                p = put_run(p, jump_values, jump_values_length);
                p = put_int(p, jump->value);
                *p++ = ')';
            } else if (jump) {
                p = put_values(p, *jump);
            }
        } else {
            for (const temp_script_data &argument : line.arguments) {
                p = put_listing_text(p, argument, PARSER_argument_text(line, argument));
                *p++ = ' ';
            }
            p = put_text(p, " // ");
            for (const temp_script_data &argument : line.arguments) p = put_values(p, argument);
        }
        *p++ = '\n';
        out.size += (size_t)(p - start);
        if (out.size >= LISTING_FLUSH_SIZE) {
            PARSER_flush_listing();
            if (listing_failed) {
                listing_line_number += (int)(temp_tokenised_script.size() - i - 1);
                return;
            }
            listed_scripts.push_back(error_current_script);
        }
    }
    out.append("\n\n\n");
    if (out.size >= LISTING_FLUSH_SIZE) PARSER_flush_listing();
}

void PARSER_flush_listing()
{
    if (listing_buffer.size == 0) return;
    if (!listing_file && !listing_failed) {
        // Written over in place when it is there already: the pages of the
        // previous listing are reused instead of freed and taken anew. It is
        // cut to its length when the compile's listing is complete.
        std::string path = MAIN_get_project_filename("processed_scripts_test.txt", true);
        if (!path.empty()) listing_file = FILE_open_native(path.c_str(), "r+b");
        if (!listing_file && !path.empty()) listing_file = FILE_open_native(path.c_str(), "wb");
        if (listing_file) setvbuf(listing_file, nullptr, _IONBF, 0);
        listing_written = 0;
    }
    bool written = listing_file && fwrite(listing_buffer.data.get(), 1, listing_buffer.size, listing_file) == listing_buffer.size;
    if (written) listing_written += listing_buffer.size;
    if (!written) {
        for (const std::string &script : listed_scripts) {
            PARSER_report_warning("CANNOT OUTPUT SCRIPT '%s' TO PROCESSED SCRIPT FILE", script.c_str());
        }
        listing_failed = true;
    }
    listing_buffer.clear();
    listed_scripts.clear();
}

void PARSER_finish_listing()
{
    PARSER_flush_listing();
    if (listing_file) {
        FILE_truncate(listing_file, (long)listing_written);
        fclose(listing_file);
        listing_file = nullptr;
        return;
    }
    // Nothing was listed: no listing of an earlier compile is left behind.
    std::string name = MAIN_get_project_filename("processed_scripts_test.txt", false);
    if (!name.empty() && FILE_exists(name.c_str())) FILE_remove(name.c_str());
}

void PARSER_record_script_state_labels(const std::string &script_name)
{
    bool persistent = false;
    for (const char *name : state_map_scripts) persistent |= script_name == name;
    if (!persistent) return;
    if (!state_map_started) {
        state_map_text = "#SCRIPT_STATE_MAP\n\n";
        state_map_started = true;
    }
    state_map_text += "SCRIPT " + script_name + "\n";
    if (const compiler_word_list *labels = PARSER_list(label_list_index)) {
        for (size_t i = 0; i < labels->words.size(); i++) {
            state_map_text += "LABEL " + labels->words[i] + " " + std::to_string(labels->values[i]) + "\n";
        }
    }
    state_map_text += "END_SCRIPT\n\n";
}

bool PARSER_commit_script_state_map()
{
    // The map belongs to the scriptfile.tsl just written; an older one must not outlive it.
    std::string old_name = MAIN_get_project_filename("script_state_map.txt", false);
    if (!old_name.empty() && FILE_exists(old_name.c_str())) FILE_remove(old_name.c_str());
    if (!state_map_started) return true;
    std::string name = MAIN_get_project_filename("script_state_map.txt", true);
    std::string text = state_map_text + "#END_OF_SCRIPT_STATE_MAP\n";
    FILE *file = name.empty() ? nullptr : FILE_open_for_replace(name.c_str(), "wb");
    if (!file) {
        PARSER_report_error("CANNOT OUTPUT SCRIPT STATE MAP FILE");
        return false;
    }
    bool ok = fwrite(text.data(), 1, text.size(), file) == text.size();
    if (!FILE_commit_replace(file, name.c_str(), ok)) {
        PARSER_report_error("CANNOT FINALISE SCRIPT STATE MAP FILE");
        return false;
    }
    return true;
}

bool PARSER_save_full_script()
{
    std::string name = MAIN_get_project_filename("scriptfile.tsl", false);
    if (name.empty() || !SCRIPTING_write_script_file(name.c_str(), script_index_table, full_tokenised_script.argument_counts,
                                                     full_tokenised_script.indentations, full_tokenised_script.arguments)) {
        PARSER_report_error("THE COMPILED SCRIPTS COULD NOT BE WRITTEN TO 'scriptfile.tsl'");
        return false;
    }
    return true;
}


void PARSER_output_enums(int line, int group_size)
{
    const compiler_word_list *list = listed_list(line);
    if (!list) return;
    FILE *file = open_working_file("scripting_enums.h", "ab");
    if (!file) {
        PARSER_report_warning("CANNOT OUTPUT ENUMS! AS BLOODY USUAL...");
        return;
    }
    std::string prefix = option_word(line, 2);
    bool replace = option_word(line, 3) == "REPLACE_YES";
    size_t count = list->words.size();
    if (count > 0) fputs("enum { ", file);
    for (size_t i = 0; i < count; i++) {
        fputs(enum_text(prefix, list->words[i], replace).c_str(), file);
        if (i % (size_t)group_size == 0) fprintf(file, " = %i", (int)i);
        fputc(' ', file);
        if (i % (size_t)group_size == (size_t)group_size - 1 || i == count - 1) {
            fputs("};\n", file);
            if (i != count - 1) fputs("enum { ", file);
        } else {
            fputs(", ", file);
        }
    }
    fputc('\n', file);
    fclose(file);
}

void PARSER_output_cases(int line)
{
    const compiler_word_list *list = listed_list(line);
    if (!list) return;
    FILE *file = open_working_file("scripting_cases.h", "ab");
    if (!file) {
        PARSER_report_warning("CANNOT OUTPUT CASES!");
        return;
    }
    std::string prefix = option_word(line, 2);
    bool replace = option_word(line, 3) == "REPLACE_YES";
    fputs("switch ()\n{\n\n", file);
    for (const std::string &word : list->words) {
        fprintf(file, "case %s:\n\tbreak;\n\n", enum_text(prefix, word, replace).c_str());
    }
    fputs("default:\n\tbreak;\n\n}\n\n", file);
    fclose(file);
}

void PARSER_output_command_syntax_list(int line)
{
    std::string name = option_word(line, 1);
    // The name resolution refuses names that leave the working directory.
    FILE *file = open_working_file(name.c_str(), "wb");
    if (!file) {
        PARSER_report_warning("CANNOT OUTPUT THE COMMAND SYNTAX LIST TO '%s'", name.c_str());
        return;
    }
    for (const command_syntax_archetype &archetype : command_syntax_archetype_list) {
        for (const syntax_argument &argument : archetype.arguments) {
            for (size_t n = 0; n < argument.alternates.size(); n++) {
                const syntax_alternate &alternate = argument.alternates[n];
                const compiler_word_list *list = PARSER_list(alternate.list);
                if (n > 0) fputc('|', file);
                fputs(list ? list->name.c_str() : "?", file);
                if (list && alternate.word >= 0 && alternate.word < (int)list->words.size()) {
                    fprintf(file, ":%s", list->words[(size_t)alternate.word].c_str());
                }
            }
            fputc(' ', file);
        }
        fputc('\n', file);
    }
    fclose(file);
}

std::string PARSER_archetype_text(const command_syntax_archetype &archetype)
{
    std::string text;
    for (const syntax_argument &argument : archetype.arguments) {
        if (!text.empty()) text += ' ';
        const syntax_alternate *only = argument.alternates.size() == 1 ? &argument.alternates[0] : nullptr;
        const compiler_word_list *list = only ? PARSER_list(only->list) : nullptr;
        if (list && only->word >= 0 && only->word < (int)list->words.size()) {
            text += list->words[(size_t)only->word];
        } else {
            text += argument.base;
        }
    }
    return text;
}

std::string PARSER_replace_unsuitable_chars(const std::string &text)
{
    static const char *const replacements[][2] = {
        {"!>", "NOT_GREATER_THAN"},
        {"!<", "NOT_LESS_THAN"},
        {"?", "QUESTION_MARK"},
        {"++", "INCREASE"},
        {">%", "ADAPT_BY_PERCENTAGE"},
        {"--", "DECREASE"},
        {"!||", "NOT_LOGICAL_OR"},
        {"!&&", "NOT_LOGICAL_AND"},
        {"!^^", "NOT_LOGICAL_XOR"},
        {"!|", "NOT_BITWISE_OR"},
        {"!&", "NOT_BITWISE_AND"},
        {"!^", "NOT_BITWISE_XOR"},
        {"||", "LOGICAL_OR"},
        {"&&", "LOGICAL_AND"},
        {"<<", "LEFT_SHIFT"},
        {">>", "RIGHT_SHIFT"},
        {"<=", "LESS_THAN_OR_EQUAL"},
        {">=", "GREATER_THAN_OR_EQUAL"},
        {"==", "EQUAL"},
        {"!=", "UNEQUAL"},
        {"<>", "UNEQUAL"},
        {"!", "NOT"},
        {"=", "EQUAL"},
        {">", "GREATER_THAN"},
        {"<", "LESS_THAN"},
        {"+", "PLUS"},
        {"-", "MINUS"},
        {"/", "DIVIDE"},
        {"*", "MULTIPLY"},
        {"|", "BITWISE_OR"},
        {"&", "BITWISE_AND"},
        {"^", "BITWISE_XOR"},
        {"%", "PERCENTAGE"},
    };
    std::string result = text;
    for (const auto &replacement : replacements) {
        const std::string find = replacement[0];
        const std::string with = replacement[1];
        // No replacement contains a character of the sequences, so one pass each suffices.
        for (size_t at = result.find(find); at != std::string::npos; at = result.find(find, at + with.size())) {
            result.replace(at, find.size(), with);
        }
    }
    return result;
}
