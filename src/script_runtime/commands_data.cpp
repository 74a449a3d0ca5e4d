// Rows of text entities, hiscores, text lines, entity arrays and datatables.
// A row is a chain of entities linked by next_sibling, usually spawned from a
// text; writing into it changes each entity's frame to its character - 32.
#include <set>
#include <string>
#include <utility>

#include "compiler/arrays.h"
#include "compiler/datatables.h"
#include "compiler/textfiles.h"
#include "script_runtime/commands.h"
#include "script_runtime/spawning.h"
#include "storage/hiscores.h"
#include "storage/message_sink.h"
#include "storage/string_stuff.h"

namespace {
// Text reported by the three WRITE_HISCORE commands when the lookup gives a null name or an empty
// string; in that case the row is left as it was.
constexpr const char *missing_hiscore_text = "No returned name due to inaccurate hiscore table information";

// An optional argument: its value when the line reaches it, else the default.
int32_t optional_arg(const script_call &c, int n, int32_t missing)
{
    // Argument slots count from 0, so argument n exists only when the count exceeds n: with a
    // count of 4, argument 3 is read and argument 4 falls back to the default.
    return SCRIPTING_arg_count(c) > n ? SCRIPTING_arg(c, n) : missing;
}

// A negative index is shown once per script and array id: scripts that do it
// usually do it every tick.
std::set<std::pair<int, int>> negative_reads_reported;
// Caps the set's size: once 1024 distinct causes are stored, no new cause is reported at all, even
// a first one.
constexpr size_t MAX_NEGATIVE_READS_REPORTED = 1024;

void report_negative_read(const script_call &c, int unique_id)
{
    // The key is the script and the array id, not the line, so two lines reading the same array
    // below zero share one message.
    std::pair<int, int> cause = {c.vars[ev::script], unique_id};
    if (negative_reads_reported.size() >= MAX_NEGATIVE_READS_REPORTED || negative_reads_reported.count(cause)) return;
    negative_reads_reported.insert(cause);
    OUTPUT_message_format("Attempting to read array element < 0 (script '%s', line %i, array id %i; repeats are not "
                          "shown).",
                          SCRIPTING_entity_script_name(c.self), c.line, unique_id);
}
} // namespace

// Empties the shared set so every script/array pair can report a negative read again.
void SCRIPTING_forget_reported_negative_reads() { negative_reads_reported.clear(); }

// ---------------------------------------------------------------- rows of text

void SCRIPTING_command_write_text(script_call &c)
{
    bool keep_spaces = SCRIPTING_arg_truth(c, 1);
    int first = SCRIPTING_arg(c, 2), line = SCRIPTING_arg(c, 3);
    // Only a six-argument call passes arguments 4 and 5 on; any other count passes 0 and -1, the
    // same pair SPAWN_TEXT uses when it has no range.
    if (SCRIPTING_arg_count(c) == 6) {
        SCRIPTING_overwrite_entities_from_text(keep_spaces, first, line, SCRIPTING_arg(c, 4), SCRIPTING_arg(c, 5));
    } else {
        SCRIPTING_overwrite_entities_from_text(keep_spaces, first, line, 0, -1);
    }
}

void SCRIPTING_command_write_hiscore_name(script_call &c)
{
    // The table comes from argument 3 and the entry from argument 4; a null name means no text is
    // written.
    const char *name = HISCORE_get_hiscore_name(SCRIPTING_arg(c, 3), SCRIPTING_arg(c, 4));
    if (!name) {
        OUTPUT_message(missing_hiscore_text);
        return;
    }
    SCRIPTING_write_text_into_row(SCRIPTING_arg(c, 2), name);
}

void SCRIPTING_command_write_hiscore_score(script_call &c)
{
    // An empty string is the failure signal here, so a score that formats to nothing is reported
    // instead of written.
    std::string score = HISCORE_get_hiscore_score(SCRIPTING_arg(c, 3), SCRIPTING_arg(c, 4), SCRIPTING_arg_truth(c, 5));
    if (score.empty()) {
        OUTPUT_message(missing_hiscore_text);
        return;
    }
    SCRIPTING_write_text_into_row(SCRIPTING_arg(c, 2), score.c_str());
}

void SCRIPTING_command_write_hiscore_entry(script_call &c)
{
    // Arguments 5 and 6 are passed as truth values and argument 7 as a number.
    std::string text = HISCORE_get_hiscore_name_and_score(SCRIPTING_arg(c, 3), SCRIPTING_arg(c, 4),
                                                          SCRIPTING_arg_truth(c, 5), SCRIPTING_arg_truth(c, 6),
                                                          SCRIPTING_arg(c, 7));
    if (text.empty()) {
        OUTPUT_message(missing_hiscore_text);
        return;
    }
    SCRIPTING_write_text_into_row(SCRIPTING_arg(c, 2), text.c_str());
}

void SCRIPTING_command_write_array_text(script_call &c)
{
    // Argument 4 goes into the first parameter and argument 3 into the second, the reverse of
    // their script order. The third parameter is -1, while INSERT_SCORE_FROM_ARRAY passes a script
    // value there.
    std::string text = ARRAY_get_array_as_text(SCRIPTING_arg(c, 4), SCRIPTING_arg(c, 3), -1);
    SCRIPTING_write_text_into_row(SCRIPTING_arg(c, 2), text.c_str());
}

void SCRIPTING_command_write_number(script_call &c)
{
    // The row gets whatever characters STRING_get_number_as_string returns for the number in
    // argument 3, argument 4 and the truth of argument 5.
    const char *digits =
        STRING_get_number_as_string(SCRIPTING_arg(c, 3), SCRIPTING_arg(c, 4), SCRIPTING_arg_truth(c, 5));
    SCRIPTING_write_text_into_row(SCRIPTING_arg(c, 2), digits);
}

// ---------------------------------------------------------------- spawning rows

void SCRIPTING_command_spawn_text(script_call &c)
{
    // The argument count decides the optional tail: 12 gives a font only (argument 11); 13 gives a
    // start and length (11 and 12) with the font left at -1; 14 or more gives start, length and
    // font (13). Fewer than 12 keeps start 0, length -1 and font -1.
    int count = SCRIPTING_arg_count(c);
    int start = 0, length = -1, font = -1;
    if (count == 12) font = SCRIPTING_arg(c, 11);
    if (count >= 13) {
        start = SCRIPTING_arg(c, 11);
        length = SCRIPTING_arg(c, 12);
    }
    if (count >= 14) font = SCRIPTING_arg(c, 13);
    SCRIPTING_spawn_entities_from_text(SCRIPTING_arg_truth(c, 1), SCRIPTING_arg(c, 2), c.self, SCRIPTING_arg(c, 3),
                                       SCRIPTING_arg(c, 4), SCRIPTING_arg(c, 5), SCRIPTING_arg(c, 6),
                                       SCRIPTING_arg(c, 7), SCRIPTING_arg(c, 8), SCRIPTING_arg(c, 9),
                                       SCRIPTING_arg(c, 10), start, length, font);
}

void SCRIPTING_command_spawn_hiscore_name(script_call &c)
{
    // Only a call with exactly 13 arguments supplies a font; any other count passes -1.
    int font = SCRIPTING_arg_count(c) == 13 ? SCRIPTING_arg(c, 12) : -1;
    // Arguments 6 and 7 are passed ahead of 4 and 5, so the parameter order differs from the
    // script's argument order.
    SCRIPTING_spawn_entities_from_hiscore_name(SCRIPTING_arg_truth(c, 1), SCRIPTING_arg(c, 2), c.self,
                                               SCRIPTING_arg(c, 3), SCRIPTING_arg(c, 6), SCRIPTING_arg(c, 7),
                                               SCRIPTING_arg(c, 4), SCRIPTING_arg(c, 5), SCRIPTING_arg(c, 8),
                                               SCRIPTING_arg(c, 9), SCRIPTING_arg(c, 10), SCRIPTING_arg(c, 11), font);
}

void SCRIPTING_command_spawn_hiscore_score(script_call &c)
{
    // A font is read only when there are exactly 14 arguments.
    int font = SCRIPTING_arg_count(c) == 14 ? SCRIPTING_arg(c, 13) : -1;
    SCRIPTING_spawn_entities_from_hiscore_score(SCRIPTING_arg_truth(c, 1), SCRIPTING_arg(c, 2), c.self,
                                                SCRIPTING_arg(c, 3), SCRIPTING_arg(c, 6), SCRIPTING_arg(c, 7),
                                                SCRIPTING_arg_truth(c, 8), SCRIPTING_arg(c, 4), SCRIPTING_arg(c, 5),
                                                SCRIPTING_arg(c, 9), SCRIPTING_arg(c, 10), SCRIPTING_arg(c, 11),
                                                SCRIPTING_arg(c, 12), font);
}

void SCRIPTING_command_spawn_hiscore_entry(script_call &c)
{
    // This spawn takes no font and always passes 0 and -1 as its last two values.
    SCRIPTING_spawn_entities_from_hiscore(SCRIPTING_arg_truth(c, 1), SCRIPTING_arg(c, 2), c.self, SCRIPTING_arg(c, 3),
                                          SCRIPTING_arg(c, 6), SCRIPTING_arg(c, 7), SCRIPTING_arg_truth(c, 8),
                                          SCRIPTING_arg_truth(c, 9), SCRIPTING_arg(c, 10), SCRIPTING_arg(c, 4),
                                          SCRIPTING_arg(c, 5), SCRIPTING_arg(c, 11), SCRIPTING_arg(c, 12),
                                          SCRIPTING_arg(c, 13), SCRIPTING_arg(c, 14), 0, -1);
}

void SCRIPTING_command_spawn_array_text(script_call &c)
{
    int font = SCRIPTING_arg_count(c) == 12 ? SCRIPTING_arg(c, 11) : -1;
    SCRIPTING_spawn_entities_from_text_in_array(SCRIPTING_arg_truth(c, 1), SCRIPTING_arg(c, 2), c.self,
                                                SCRIPTING_arg(c, 3), SCRIPTING_arg(c, 4), SCRIPTING_arg(c, 5),
                                                SCRIPTING_arg(c, 6), SCRIPTING_arg(c, 7), SCRIPTING_arg(c, 8),
                                                SCRIPTING_arg(c, 9), SCRIPTING_arg(c, 10), font);
}

// ---------------------------------------------------------------- hiscores

void SCRIPTING_command_load_hiscores(script_call &c)
{
    int line = SCRIPTING_arg(c, 4);
    // The && short-circuits, so no load is tried when the file name cannot be made from the text
    // line. The variable in argument 1 gets 1 only when both steps succeed, and 0 otherwise.
    bool loaded = SCRIPTING_file_name_from_text(line, "hiscore table") && HISCORES_load_hiscore_table(line) != 0;
    SCRIPTING_store(c, 1, loaded ? 1 : 0);
}

void SCRIPTING_command_create_hiscores(script_call &c)
{
    // Argument 5 is passed second, ahead of arguments 2 to 4.
    HISCORES_create_hiscore_table(SCRIPTING_arg(c, 1), SCRIPTING_arg(c, 5), SCRIPTING_arg(c, 2), SCRIPTING_arg(c, 3),
                                  SCRIPTING_arg(c, 4));
}

void SCRIPTING_command_save_hiscores(script_call &c)
{
    int table = SCRIPTING_arg(c, 1), line = SCRIPTING_arg(c, 2);
    // When no file name can be made from the line, nothing is saved and nothing is stored for the
    // script.
    if (SCRIPTING_file_name_from_text(line, "hiscore table")) HISCORES_save_hiscore_table(table, line);
}

void SCRIPTING_command_insert_score_from_array(script_call &c)
{
    // The name is taken from an array of the calling entity (c.self), using arguments 6 and 7, and
    // is then passed to the insert as a C string.
    std::string name = ARRAY_get_array_as_text(c.self, SCRIPTING_arg(c, 6), SCRIPTING_arg(c, 7));
    SCRIPTING_store(c, 1, HISCORES_insert_score(SCRIPTING_arg(c, 4), name.c_str(), SCRIPTING_arg(c, 5)));
}

void SCRIPTING_command_insert_score_from_text(script_call &c)
{
    // The name pointer comes directly from the text line whose index is argument 6.
    const char *name = TEXTFILE_get_line_by_index(SCRIPTING_arg(c, 6));
    SCRIPTING_store(c, 1, HISCORES_insert_score(SCRIPTING_arg(c, 4), name, SCRIPTING_arg(c, 5)));
}

void SCRIPTING_command_get_score(script_call &c)
{
    SCRIPTING_store(c, 1, HISCORE_get_score(SCRIPTING_arg(c, 4), SCRIPTING_arg(c, 5)));
}

void SCRIPTING_command_append_hiscore(script_call &c)
{
    HISCORES_append_new_hiscore(SCRIPTING_arg(c, 1), SCRIPTING_arg(c, 2));
}

// ---------------------------------------------------------------- text lines

void SCRIPTING_command_text_length(script_call &c)
{
    SCRIPTING_store(c, 1, TEXTFILE_get_text_length(SCRIPTING_arg(c, 4)));
}

// Past the end of the line (or before its start) the variable keeps its value.
void SCRIPTING_command_text_character(script_call &c)
{
    int line = SCRIPTING_arg(c, 4), index = SCRIPTING_arg(c, 5);
    const char *text = TEXTFILE_get_text_line(line);
    if (!text || index < 0 || index >= TEXTFILE_get_line_length_by_index(line)) return;
    // The cast goes through signed char, so bytes above 127 are stored as negative numbers; for
    // example, byte 200 becomes -56.
    SCRIPTING_store(c, 1, (int32_t)(signed char)text[index]);
}

// ---------------------------------------------------------------- arrays

void SCRIPTING_command_add_text_to_array(script_call &c)
{
    // Argument 8 is turned into a flag: any nonzero value counts as true.
    SCRIPTING_store(c, 1, ARRAY_add_text_to_array(SCRIPTING_arg(c, 4), SCRIPTING_arg(c, 5), SCRIPTING_arg(c, 6),
                                                  SCRIPTING_arg(c, 7), SCRIPTING_arg(c, 8) != 0));
}

void SCRIPTING_command_add_number_text_to_array(script_call &c)
{
    SCRIPTING_store(c, 1, ARRAY_add_text_number_to_array(SCRIPTING_arg(c, 4), SCRIPTING_arg(c, 5), SCRIPTING_arg(c, 6),
                                                         SCRIPTING_arg(c, 7), SCRIPTING_arg(c, 8) != 0));
}

void SCRIPTING_command_create_array(script_call &c)
{
    // The calling entity owns the new array. Sizes not given default to 1, so a three-argument
    // call creates a 1-by-1 extent in the two missing dimensions.
    ARRAY_create_array(c.self, SCRIPTING_arg(c, 1), SCRIPTING_arg(c, 2), optional_arg(c, 3, 1), optional_arg(c, 4, 1));
}

void SCRIPTING_command_resize_array(script_call &c)
{
    ARRAY_resize_array(SCRIPTING_arg(c, 1), SCRIPTING_arg(c, 2), SCRIPTING_arg(c, 3), optional_arg(c, 4, 1),
                       optional_arg(c, 5, 1));
}

void SCRIPTING_command_reset_array(script_call &c)
{
    // When no third argument is given, the value passed is 0.
    ARRAY_reset_array(SCRIPTING_arg(c, 1), SCRIPTING_arg(c, 2), optional_arg(c, 3, 0));
}

void SCRIPTING_command_read_array(script_call &c)
{
    int unique_id = SCRIPTING_arg(c, 5);
    // Only x is required; y and z default to 0, so a one-index read addresses row 0 of layer 0.
    int x = SCRIPTING_arg(c, 6), y = optional_arg(c, 7, 0), z = optional_arg(c, 8, 0);
    // The report does not stop the read. The negative index still goes to ARRAY_read_value, and
    // whatever that returns is stored.
    if (x < 0 || y < 0 || z < 0) report_negative_read(c, unique_id);
    SCRIPTING_store(c, 1, ARRAY_read_value(SCRIPTING_arg(c, 4), unique_id, x, y, z));
}

void SCRIPTING_command_write_array(script_call &c)
{
    // The parameters are fed arguments 2, 3, 1 and 4 in that order; the two optional indices
    // default to 0, as in READ_ARRAY.
    ARRAY_write_value(SCRIPTING_arg(c, 2), SCRIPTING_arg(c, 3), SCRIPTING_arg(c, 1), SCRIPTING_arg(c, 4),
                      optional_arg(c, 5, 0), optional_arg(c, 6, 0));
}

void SCRIPTING_command_array_from_datatable(script_call &c)
{
    // The new array belongs to the calling entity, the same owner CREATE_ARRAY uses.
    ARRAY_create_array_from_datatable(c.self, SCRIPTING_arg(c, 1), SCRIPTING_arg(c, 2));
}

// ---------------------------------------------------------------- datatables

void SCRIPTING_command_read_datatable(script_call &c)
{
    // Each datatable query below stores its result in the variable of argument 1 and takes the
    // table from argument 4.
    SCRIPTING_store(c, 1, ARRAY_read_datatable_value(SCRIPTING_arg(c, 4), SCRIPTING_arg(c, 5), SCRIPTING_arg(c, 6)));
}

void SCRIPTING_command_datatable_lines(script_call &c)
{
    SCRIPTING_store(c, 1, ARRAY_get_datatable_line_count(SCRIPTING_arg(c, 4)));
}

void SCRIPTING_command_datatable_line_length(script_call &c)
{
    SCRIPTING_store(c, 1, ARRAY_get_datatable_line_length(SCRIPTING_arg(c, 4)));
}

void SCRIPTING_command_datatable_line_of_label(script_call &c)
{
    SCRIPTING_store(c, 1, ARRAY_get_datatable_line_from_label(SCRIPTING_arg(c, 4), SCRIPTING_arg(c, 5)));
}

void SCRIPTING_command_datatable_lines_of_label(script_call &c)
{
    // Argument 5 is passed as the label; the count returned runs from that label's line up to the
    // next label.
    SCRIPTING_store(c, 1,
                    ARRAY_get_datatable_line_count_from_label_to_next(SCRIPTING_arg(c, 4), SCRIPTING_arg(c, 5)));
}
