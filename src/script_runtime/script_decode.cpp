#include "script_runtime/script_decode.h"

#include <vector>

#include "script_runtime/entities.h"
#include "script_runtime/script_file.h"

const decoded_line *decoded_lines = nullptr;
unsigned decoded_generation = 0;

namespace {
std::vector<decoded_line> decoded;
bool specialised_forms = true;

struct operand {
    enum kind_t { NONE, CONSTANT, VARIABLE, NEGATED_VARIABLE } kind = NONE;
    int32_t value = 0;
};

// What reading argument n gives, when the file alone decides it: a constant
// (flags applied), a variable of the running entity, or that variable
// negated. NONE for anything the general path must resolve and report
// (another entity's variable, an empty value, a variable outside the record,
// an argument the line lacks).
operand value_of(const script_line &line, int n)
{
    if (n >= line.argument_count) return {};
    const script_argument &a = line.arguments[n];
    if ((a.flags & ARG_FLAG_IDENTITY) || a.kind == ARG_KIND_EMPTY) return {};
    if (a.kind == ARG_KIND_VARIABLE) {
        if ((uint32_t)a.value >= (uint32_t)ENTITY_VARIABLES) return {};
        if (a.flags == 0) return {operand::VARIABLE, a.value};
        if (a.flags == ARG_FLAG_NEGATE) return {operand::NEGATED_VARIABLE, a.value};
        return {};
    }
    int32_t value = a.value;
    if (a.flags & ARG_FLAG_NEGATE) value = (int32_t)(0u - (uint32_t)value);
    if (a.flags & ARG_FLAG_INVERT) value = ~value;
    return {operand::CONSTANT, value};
}

// The running entity's variable that storing into argument n writes, or -1
// when the general path must decide (another entity's variable, a variable
// outside the record).
int32_t destination_of(const script_line &line, int n)
{
    if (n >= line.argument_count) return -1;
    const script_argument &a = line.arguments[n];
    if (a.flags & ARG_FLAG_IDENTITY) return -1;
    return (uint32_t)a.value < (uint32_t)ENTITY_VARIABLES ? a.value : -1;
}

// Comparison codes 0..5 as the outcomes they accept: bit 0 less, bit 1
// equal, bit 2 greater. Codes 6..9 take the general path.
int outcome_mask(int32_t code)
{
    static const int masks[6] = {1, 3, 2, 6, 4, 5};
    return code >= 0 && code <= 5 ? masks[code] : 0;
}

// A decoded jump: the line itself, or the line after the last two that
// reports a jump to no line.
int32_t jump_to(int32_t line) { return line >= 0 && line < script_line_count ? line : script_line_count + 1; }

// Where "jump to label L" goes: line L + 1 (the end of the scripts for the
// last line), or nowhere.
int32_t jump_after_label(int32_t label)
{
    return label < -1 || label >= script_line_count ? script_line_count + 1 : label + 1;
}

bool decode_let(const script_line &line, decoded_line &out)
{
    int count = line.argument_count;
    out.d = destination_of(line, 1);
    if (out.d < 0) return false;
    if (count == 4) {
        operand x = value_of(line, 3);
        out.a = x.value;
        switch (x.kind) {
        case operand::CONSTANT: out.form = form::LET_CONSTANT; return true;
        case operand::VARIABLE: out.form = form::LET_VARIABLE; return true;
        case operand::NEGATED_VARIABLE: out.form = form::LET_NEGATED_VARIABLE; return true;
        default: return false;
        }
    }
    // "LET d = x op y": six arguments, the fifth an operation word.
    if (count != 6 || line.arguments[4].kind != ARG_KIND_OPERATION) return false;
    operand op = value_of(line, 4), x = value_of(line, 3), y = value_of(line, 5);
    if (op.kind != operand::CONSTANT) return false;
    bool x_plain = x.kind == operand::VARIABLE || x.kind == operand::CONSTANT;
    bool y_plain = y.kind == operand::VARIABLE || y.kind == operand::CONSTANT;
    if (!x_plain || !y_plain || op.value < 0 || op.value > 255) return false;
    out.a = x.value;
    out.b = y.value;
    out.code = (uint8_t)op.value;
    bool xv = x.kind == operand::VARIABLE, yv = y.kind == operand::VARIABLE;
    if (op.value == 1 && xv && yv) out.form = form::LET_ADD_VARIABLES;
    else if (op.value == 1 && xv) out.form = form::LET_ADD_VARIABLE_CONSTANT;
    else if (op.value == 1 && yv) {
        out.form = form::LET_ADD_VARIABLE_CONSTANT; // addition turns round
        out.a = y.value;
        out.b = x.value;
    } else if (op.value == 2 && xv && yv) out.form = form::LET_SUBTRACT_VARIABLES;
    else if (op.value == 2 && xv) out.form = form::LET_SUBTRACT_VARIABLE_CONSTANT;
    else if (op.value == 2 && yv) out.form = form::LET_SUBTRACT_FROM_CONSTANT;
    else {
        out.form = form::LET_OPERATION;
        out.operand_modes = (uint8_t)((xv ? 1 : 0) | (yv ? 2 : 0));
    }
    return true;
}

// "IF x code y THEN", its false target fifth: the common shapes with a
// variable on the left.
bool decode_if(const script_line &line, decoded_line &out)
{
    if (line.argument_count < 6) return false;
    operand x = value_of(line, 1), code = value_of(line, 2), y = value_of(line, 3), target = value_of(line, 5);
    if (x.kind != operand::VARIABLE || code.kind != operand::CONSTANT || target.kind != operand::CONSTANT) return false;
    int mask = outcome_mask(code.value);
    if (mask == 0) return false;
    out.code = (uint8_t)mask;
    out.a = x.value;
    out.b = y.value;
    out.jump = jump_to(target.value);
    bool else_if = line.arguments[line.command_index].value == op::ELSE_IF;
    if (y.kind == operand::CONSTANT) out.form = else_if ? form::ELSE_IF_VARIABLE_CONSTANT : form::IF_VARIABLE_CONSTANT;
    else if (y.kind == operand::VARIABLE) out.form = else_if ? form::ELSE_IF_VARIABLES : form::IF_VARIABLES;
    else return false;
    return true;
}

// A jump whose target (argument 1) the file fixes.
bool decode_jump(const script_line &line, uint16_t jump_form, bool after_label, decoded_line &out)
{
    operand target = value_of(line, 1);
    if (target.kind != operand::CONSTANT) return false;
    out.form = jump_form;
    out.jump = after_label ? jump_after_label(target.value) : jump_to(target.value);
    return true;
}

decoded_line decode(const script_line &line)
{
    decoded_line out{};
    out.form = out.opcode = form::NOTHING;
    int opcode = line.argument_count > 0 ? line.arguments[line.command_index].value : -1;
    if (opcode < 0 || opcode >= SCRIPTING_OPCODE_COUNT) return out;
    out.form = out.opcode = (uint16_t)opcode;
    if (!specialised_forms) return out;
    decoded_line special = out;
    bool done = false;
    switch (opcode) {
    case op::LET: done = decode_let(line, special); break;
    case op::IF:
    case op::ELSE_IF: done = decode_if(line, special); break;
    case op::ELSE: done = decode_jump(line, form::ELSE, false, special); break;
    case op::GOSUB_LABEL: done = decode_jump(line, form::GOSUB, true, special); break;
    case op::LOOP_START: special.form = form::LOOP_START; done = true; break;
    case op::END_IF: special.form = form::END_IF; done = true; break;
    case op::RETURN: special.form = form::RETURN; done = true; break;
    case op::NEXT: special.form = form::NEXT; done = true; break;
    default: break;
    }
    return done ? special : out;
}
} // namespace

void SCRIPTING_decode_scripts()
{
    decoded.resize((size_t)script_line_count + 2);
    for (int l = 0; l < script_line_count; l++) decoded[(size_t)l] = decode(scr[l]);
    // The line after the last reports itself; the one after that reports -1,
    // as a jump to no line always has.
    decoded_line past{};
    past.form = past.opcode = form::PAST_THE_END;
    past.a = script_line_count;
    decoded[(size_t)script_line_count] = past;
    past.form = past.opcode = form::NO_SUCH_LINE;
    past.a = -1;
    decoded[(size_t)script_line_count + 1] = past;
    decoded_lines = decoded.data();
    decoded_generation = script_generation;
}

decoded_line SCRIPTING_decode_line(int line)
{
    if (line < 0 || line >= script_line_count) return decoded_line{form::NOTHING, form::NOTHING, 0, 0, 0, 0, 0, 0};
    return decode(scr[line]);
}

void SCRIPTING_set_specialised_forms(bool on)
{
    specialised_forms = on;
    decoded_lines = nullptr;
}
