#pragma once
// One interpreter call's frame and the argument access every command uses:
// resolving, storing, truth values, comparisons. Each index taken from the
// compiled data is checked where it is used.
#include <cstdint>

#include "script_runtime/entities.h"
#include "script_runtime/script_file.h"

constexpr int CONDITION_STACK_SIZE = 32;
constexpr int SUBROUTINE_STACK_SIZE = 10;
constexpr int LOOP_STACK_SIZE = 16;
constexpr int SELECTION_STACK_SIZE = 16;

struct counted_loop_level {
    int32_t first_body_line;
    int32_t entity;
    int32_t variable;
    int32_t stored_end;
    int32_t step;
};

// The state of one interpreter call, handed to every command.
struct script_call {
    int self;
    int32_t *vars;         // entity[self]
    int line;              // the line being run
    const script_line *L;  // scr[line]
    int next;              // where execution continues (line + 1 unless a command changes it)
    bool stop;             // the call ends after this line
    int32_t last_value;    // most recent result computed in this call
    bool last_comparison;  // most recent comparison result in this call
    int condition_depth, return_depth, loop_depth, selection_depth;
    bool conditions[CONDITION_STACK_SIZE];
    int32_t returns[SUBROUTINE_STACK_SIZE];
    counted_loop_level loops[LOOP_STACK_SIZE];
    int32_t selections[SELECTION_STACK_SIZE];
};

int32_t SCRIPTING_get_int_value(int entity_id, int line, int argument);
bool SCRIPTING_get_bool_value(int entity_id, int line, int argument);
void SCRIPTING_put_value(int entity_id, int line, int argument, int32_t value);
// Comparison codes 0..9; other codes give the previous result.
bool SCRIPTING_compare(int32_t a, int code, int32_t b, bool &last_result);

// Argument access for commands (the line of the call).
int32_t SCRIPTING_resolve_slow(const script_call &c, int n);
int32_t SCRIPTING_bad_argument(const script_call &c, int n);

inline int32_t SCRIPTING_arg(const script_call &c, int n)
{
    const script_line &line = *c.L;
    if ((unsigned)n >= (unsigned)line.argument_count) return SCRIPTING_bad_argument(c, n);
    const script_argument &a = line.arguments[n];
    if (a.flags == 0) {
        if (a.kind == ARG_KIND_VARIABLE) {
            if ((uint32_t)a.value < (uint32_t)ENTITY_VARIABLES) return c.vars[a.value];
        } else if (a.kind != ARG_KIND_EMPTY) {
            return a.value;
        }
    }
    return SCRIPTING_resolve_slow(c, n);
}

bool SCRIPTING_arg_truth(const script_call &c, int n);
void SCRIPTING_store(const script_call &c, int n, int32_t value);
inline int SCRIPTING_arg_count(const script_call &c) { return c.L->argument_count; }
// The argument record itself; a zero record for a position outside the line.
const script_argument &SCRIPTING_raw_arg(const script_call &c, int n);
// Pushes a condition level like IF: true continues, false continues at line.
void SCRIPTING_push_condition(script_call &c, bool truth, int false_line);
// Ends the call and removes the entity from play, with a message: used when
// a script asks for something impossible (a bad line, a stack overflow).
void SCRIPTING_stop_broken_script(script_call &c, const char *reason);
// The script name of an entity's script, or "UNSET".
const char *SCRIPTING_entity_script_name(int e);
