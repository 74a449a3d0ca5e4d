/*
 * Resolves, stores and tests script arguments for the interpreter, either through a script_call
 * frame or by entity, line and argument numbers. An argument is a constant, a variable of the
 * running entity, or an identity reference: one of the running entity's variables holds another
 * entity's id, and a second number picks the variable read there. raw_value finds the plain value,
 * then apply_flags or resolve_truth applies negation and inversion, and store_into writes along
 * the same routes. Every bad index is logged, only when debug output is on, and reads as 0. The
 * frame also carries the condition stack, which push_condition fills, and a stop flag.
 */
#include "script_runtime/script_call.h"

#include <cstdio>

#include "compiler/global_param_list.h"
#include "input/control.h"
#include "storage/log.h"
#include "storage/message_sink.h"

namespace {
// Returned by SCRIPTING_raw_arg for any position outside the line, so callers always get a record
// to read.
const script_argument zero_argument = {0, 0, 0};

// The entity's script index is range-checked before it is looked up; a null or empty name also
// gives "UNSET".
const char *script_name_of(int e)
{
    int script = entity[e][ev::script];
    if (script < 0 || script >= script_count) return "UNSET";
    const char *name = GPL_get_entry_name("SCRIPTS", script);
    return (name && *name) ? name : "UNSET";
}

// Logs only when debug output is on; otherwise the failure passes silently and the caller reads 0.
void log_resolution_error(const char *format, int a, int b, int c, int d)
{
    if (!output_debug_information) return;
    MAIN_add_to_log_format(format, a, b, c, d);
}

// Negation goes through unsigned arithmetic so the most negative value wraps to itself instead of
// overflowing; negation comes before inversion, so 5 with both flags gives -5, then ~(-5) = 4.
int32_t apply_flags(int32_t raw, int32_t flags)
{
    if (flags & ARG_FLAG_NEGATE) raw = (int32_t)(0u - (uint32_t)raw);
    if (flags & ARG_FLAG_INVERT) raw = ~raw;
    return raw;
}

// Stops and saves the active channels before the message is shown.
void report_empty_value()
{
    CONTROL_stop_and_save_active_channels("empty_value_error");
    OUTPUT_message("Empty value! What the hell does that mean?!");
}

// Raw value of an argument before negation and inversion; false when the
// reference it names is invalid (the value then reads as 0).
bool raw_value(int self, int line, const script_argument &a, int32_t &raw)
{
    // Identity form: kind is the running entity's variable holding the target id, and value is the
    // variable read there. With kind 3 and value 7, where entity[self][3] is 12, the result is
    // entity[12][7]. Both numbers and the target id are checked first.
    if (a.flags & ARG_FLAG_IDENTITY) {
        if ((uint32_t)a.kind >= (uint32_t)ENTITY_VARIABLES) {
            log_resolution_error(
                "SCRIPTING_get_int_value: invalid identity variable %d for entity %d on line %d. Returning 0.", a.kind,
                self, line, 0);
            return false;
        }
        if ((uint32_t)a.value >= (uint32_t)ENTITY_VARIABLES) {
            log_resolution_error("SCRIPTING_get_int_value: invalid target variable %d via identity read for entity %d "
                                 "on line %d. Returning 0.",
                                 a.value, self, line, 0);
            return false;
        }
        int32_t referenced = entity[self][a.kind];
        if (!SCRIPTING_valid_entity(referenced)) {
            log_resolution_error("SCRIPTING_get_int_value: invalid referenced entity %d from entity %d variable %d on "
                                 "line %d. Returning 0.",
                                 referenced, self, a.kind, line);
            return false;
        }
        raw = entity[referenced][a.value];
        return true;
    }
    if (a.kind == ARG_KIND_VARIABLE) {
        if ((uint32_t)a.value >= (uint32_t)ENTITY_VARIABLES) {
            log_resolution_error("SCRIPTING_get_int_value: invalid variable %d for entity %d on line %d. Returning 0.",
                                 a.value, self, line, 0);
            return false;
        }
        raw = entity[self][a.value];
        return true;
    }
    // Any other kind is taken as the constant itself, the empty kind included.
    raw = a.value;
    return true;
}

// The integer value of an argument: negate, then complement; an invalid
// reference reads 0, an empty value is reported and still read.
int32_t resolve_int(int self, int line, const script_argument &a)
{
    int32_t raw = 0;
    // An invalid reference returns 0 at once, so it skips both the empty-value report and the
    // flags.
    if (!raw_value(self, line, a, raw)) return 0;
    if (a.kind == ARG_KIND_EMPTY && !(a.flags & ARG_FLAG_IDENTITY)) report_empty_value();
    return apply_flags(raw, a.flags);
}

// The truth value: negate, then the inversion is a logical not.
bool resolve_truth(int self, int line, const script_argument &a)
{
    int32_t raw = 0;
    // Unlike resolve_int, an invalid reference goes on as 0, so with the invert flag it reads
    // true.
    if (!raw_value(self, line, a, raw)) raw = 0;
    if (a.kind == ARG_KIND_EMPTY && !(a.flags & ARG_FLAG_IDENTITY)) report_empty_value();
    // Negation never changes whether the value is zero; it only matters for the integer path.
    if (a.flags & ARG_FLAG_NEGATE) raw = (int32_t)(0u - (uint32_t)raw);
    return (a.flags & ARG_FLAG_INVERT) ? raw == 0 : raw != 0;
}

// Checks the entity, line and argument position of a public lookup.
const script_argument *checked_argument(int self, int line, int argument)
{
    // Checked in order: entity, line, the line's argument table, then the position. The first
    // failure logs and gives null.
    if (!SCRIPTING_valid_entity(self)) {
        log_resolution_error("SCRIPTING_get_int_value: invalid entity_id %d on line %d. Returning 0.", self, line, 0,
                             0);
        return nullptr;
    }
    if (line < 0 || line >= script_line_count) {
        log_resolution_error("SCRIPTING_get_int_value: invalid line_number %d (entity %d). Returning 0.", line, self,
                             0, 0);
        return nullptr;
    }
    if (!scr[line].arguments) {
        log_resolution_error("SCRIPTING_get_int_value: NULL script_line_pointer for line %d (entity %d). Returning 0.",
                             line, self, 0, 0);
        return nullptr;
    }
    if (argument < 0 || argument >= scr[line].argument_count) {
        log_resolution_error("SCRIPTING_get_int_value: invalid argument %d for line %d (entity %d). Returning 0.",
                             argument, line, self, 0);
        return nullptr;
    }
    return &scr[line].arguments[argument];
}

void store_into(int self, int line, const script_argument &a, int32_t value)
{
    // Stores follow the same identity route as reads. A non-identity argument is written as a
    // variable number of the running entity, whatever its kind.
    if (a.flags & ARG_FLAG_IDENTITY) {
        if ((uint32_t)a.kind >= (uint32_t)ENTITY_VARIABLES || (uint32_t)a.value >= (uint32_t)ENTITY_VARIABLES) {
            log_resolution_error("SCRIPTING_put_value: invalid identity reference %d.%d for entity %d on line %d.",
                                 a.kind, a.value, self, line);
            return;
        }
        int32_t referenced = entity[self][a.kind];
        if (!SCRIPTING_valid_entity(referenced)) {
            log_resolution_error("SCRIPTING_put_value: invalid referenced entity %d from entity %d variable %d on line "
                                 "%d.",
                                 referenced, self, a.kind, line);
            return;
        }
        entity[referenced][a.value] = value;
        return;
    }
    if ((uint32_t)a.value >= (uint32_t)ENTITY_VARIABLES) {
        log_resolution_error("SCRIPTING_put_value: invalid variable %d for entity %d on line %d.", a.value, self, line,
                             0);
        return;
    }
    entity[self][a.value] = value;
}

// A target outside the loaded lines becomes -1.
int line_target(int32_t line) { return (line >= 0 && line < script_line_count) ? line : -1; }
} // namespace

const char *SCRIPTING_entity_script_name(int e)
{
    if (!SCRIPTING_valid_entity(e)) return "UNSET";
    return script_name_of(e);
}

int32_t SCRIPTING_bad_argument(const script_call &c, int n)
{
    log_resolution_error("SCRIPTING_get_int_value: invalid argument %d for line %d (entity %d). Returning 0.", n, c.line,
                         c.self, 0);
    return 0;
}

// Does not check n; SCRIPTING_arg checks the position before it calls here.
int32_t SCRIPTING_resolve_slow(const script_call &c, int n) { return resolve_int(c.self, c.line, c.L->arguments[n]); }

bool SCRIPTING_arg_truth(const script_call &c, int n)
{
    // The unsigned cast also rejects negative n; the logged failure yields 0 and so false.
    if ((unsigned)n >= (unsigned)c.L->argument_count) return SCRIPTING_bad_argument(c, n) != 0;
    return resolve_truth(c.self, c.line, c.L->arguments[n]);
}

void SCRIPTING_store(const script_call &c, int n, int32_t value)
{
    if ((unsigned)n >= (unsigned)c.L->argument_count) {
        SCRIPTING_bad_argument(c, n);
        return;
    }
    store_into(c.self, c.line, c.L->arguments[n], value);
}

const script_argument &SCRIPTING_raw_arg(const script_call &c, int n)
{
    // The unsigned cast also catches negative positions.
    if ((unsigned)n >= (unsigned)c.L->argument_count) return zero_argument;
    return c.L->arguments[n];
}

void SCRIPTING_push_condition(script_call &c, bool truth, int false_line)
{
    // A full stack ends the script and pushes nothing, so the array is never written past its end.
    if (c.condition_depth >= CONDITION_STACK_SIZE) {
        SCRIPTING_stop_broken_script(c, "conditions nested too deeply");
        return;
    }
    c.conditions[c.condition_depth++] = truth;
    // A false condition moves execution to false_line, or to -1 when that line is outside the
    // loaded lines.
    if (!truth) c.next = line_target(false_line);
}

void SCRIPTING_stop_broken_script(script_call &c, const char *reason)
{
    // The name is read before the entity is sent to limbo.
    OUTPUT_message_format("Script '%s' stopped at line %d (entity %d): %s. The entity was removed from play.",
                          script_name_of(c.self), c.line, c.self, reason);
    c.stop = true;
    SCRIPTING_limbo_entity(c.self);
}

// Codes 0..5 are ordinary comparisons and 6..9 are bit tests; for example, code 6 with 5 and 2
// gives false, since 5 & 2 is 0. Any other code leaves last_result as it was and returns it.
bool SCRIPTING_compare(int32_t a, int code, int32_t b, bool &last_result)
{
    switch (code) {
    case 0: last_result = a < b; break;
    case 1: last_result = a <= b; break;
    case 2: last_result = a == b; break;
    case 3: last_result = a >= b; break;
    case 4: last_result = a > b; break;
    case 5: last_result = a != b; break;
    case 6: last_result = (a & b) != 0; break;
    case 7: last_result = (a | b) != 0; break;
    case 8: last_result = (a & b) == 0; break;
    case 9: last_result = a == 0 && b == 0; break;
    default: break;
    }
    return last_result;
}

int32_t SCRIPTING_get_int_value(int self, int line, int argument)
{
    const script_argument *a = checked_argument(self, line, argument);
    // Any failed check gives 0 without touching the argument.
    return a ? resolve_int(self, line, *a) : 0;
}

bool SCRIPTING_get_bool_value(int self, int line, int argument)
{
    const script_argument *a = checked_argument(self, line, argument);
    return a ? resolve_truth(self, line, *a) : false;
}

void SCRIPTING_put_value(int self, int line, int argument, int32_t value)
{
    const script_argument *a = checked_argument(self, line, argument);
    if (a) store_into(self, line, *a, value);
}

