#pragma once
// The loaded scripts decoded once into a form made for running: one record
// per line holding what the interpreter dispatches on (the line's opcode, or
// a specialised form of the common LET and IF shapes) and the operands those
// forms need, resolved to variable slots and constants. Every check that the
// value fixed in the file decides (a variable number inside the record, a
// known operation, a plain destination) is made here, once: a line that
// fails one keeps its opcode and runs through the command's general path,
// which reports exactly as before. The file and the script lines (scr) are
// unchanged; this is a second view of them.
#include <cstdint>

#include "script_runtime/opcodes.h"
#include "script_runtime/script_file.h"

// Dispatch values beyond the opcodes: the specialised forms. A line whose
// opcode does nothing (none, unknown, 326 onwards) decodes to NOTHING.
namespace form {
enum : uint16_t {
    NOTHING = SCRIPTING_OPCODE_COUNT + 4,
    // The two lines after the last: running past the end, and a jump that
    // named no line; both end the call with the message for a missing line.
    PAST_THE_END,
    NO_SUCH_LINE,
    LOOP_START,
    END_IF,
    ELSE,                  // current condition true: continue at jump
    GOSUB,                 // to jump, returning to the next line
    RETURN,
    NEXT,                  // the counted loop's step, as the NEXT command takes it
    LET_CONSTANT,          // v[d] = k
    LET_VARIABLE,          // v[d] = v[a]
    LET_NEGATED_VARIABLE,  // v[d] = -v[a]
    LET_ADD_VARIABLE_CONSTANT, // v[d] = v[a] + k
    LET_ADD_VARIABLES,     // v[d] = v[a] + v[b]
    LET_SUBTRACT_VARIABLE_CONSTANT, // v[d] = v[a] - k
    LET_SUBTRACT_VARIABLES,         // v[d] = v[a] - v[b]
    LET_SUBTRACT_FROM_CONSTANT,     // v[d] = k - v[b]
    LET_OPERATION,         // v[d] = x op y, operands as decoded, op through the general table
    IF_VARIABLE_CONSTANT,  // compare v[a] with k by code, push, jump when false
    IF_VARIABLES,          // compare v[a] with v[b]
    ELSE_IF_VARIABLE_CONSTANT, // as ELSE when the current condition holds, else as IF on that level
    ELSE_IF_VARIABLES,
    END_OF_FORMS
};
} // namespace form

// One decoded line. For the specialised forms: d the destination variable,
// a and b variable numbers or constants as the form says, code the
// comparison code or operation, jump the line to continue at when the
// condition is false (as the file gives it; the interpreter checks lines).
struct decoded_line {
    uint16_t form;
    uint16_t opcode;       // what the line's command is (NOTHING for none): the general path
    uint8_t code;
    uint8_t operand_modes; // LET_OPERATION: bit 0 a is a variable, bit 1 b is a variable
    int32_t d;
    int32_t a;
    int32_t b;
    int32_t jump;          // a line, or one of the two lines after the last
};

// The decoded lines: script_line_count of them and the two after the last;
// rebuilt when the loaded scripts change (the interpreter asks before it runs).
extern const decoded_line *decoded_lines;
extern unsigned decoded_generation; // the script_generation decoded_lines were made from
void SCRIPTING_decode_scripts();
inline void SCRIPTING_decode_scripts_if_changed()
{
    if (!decoded_lines || decoded_generation != script_generation) SCRIPTING_decode_scripts();
}
// Decodes one line as the interpreter would; for tests that compare forms.
decoded_line SCRIPTING_decode_line(int line);
// Turns the specialised forms off (every line runs its opcode's general
// path) or on again; the conformance tests run scripts both ways.
void SCRIPTING_set_specialised_forms(bool on);
