/*
 * Runs an entity's script for one tick. SCRIPTING_interpret_script picks the first line (the wait
 * resume line, the loop resume line or a given one) and steps through the decoded lines.
 * Specialised forms are carried out inline, and every other line goes through one large switch
 * that hands the script_call to command functions, which read arguments from it and set c.next,
 * c.stop or its stacks. Those stacks are rebuilt empty on each call, so only entity variables such
 * as resume_line and remembered_case_line carry state between ticks. A tick ends on END_FRAME,
 * WAIT, a stop, a line that does not exist or the guard limit; the last two take the entity out of
 * play.
 */
#include "script_runtime/interpreter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "compiler/global_param_list.h"
#include "input/control.h"
#include "presentation/output.h"
#include "script_runtime/commands.h"
#include "script_runtime/events.h"
#include "script_runtime/spawning.h"
#include "script_runtime/windows.h"
#include "geometry/math_stuff.h"
#include "script_runtime/opcodes.h"
#include "script_runtime/script_decode.h"
#include "storage/log.h"
#include "storage/project_files.h"

// The number of lines one call may run before the entity is taken out of play. It can be replaced
// once from the environment, clamped to 1000..5000000.
int scripting_interpret_guard_limit = INTERPRET_GUARD_DEFAULT;
// Updated before each general-path command runs, and at a guard trip, so they name the entity and
// line currently in charge.
int scripting_kill_source_entity = -1;
int scripting_kill_source_line = -1;
// Raised by EXIT_GAME; the interpreter never lowers it.
bool completely_exit_game = false;
// Flipped by each TOGGLE_DEBUG_OVERLAY line.
bool draw_debug_overlay = false;

namespace {
void read_guard_limit_once()
{
    // The static flag makes the environment be read on the first call only, even when the setting
    // is absent, so later changes to it are not seen.
    static bool read = false;
    if (read) return;
    read = true;
    SCRIPTING_read_interpret_guard_setting();
}

// Where "jump to label L" goes: line L + 1, or -1 (an invalid line that the
// loop reports) when L is not a line.
int label_target(int32_t label)
{
    if (label < -1 || label >= script_line_count) return -1;
    return label + 1;
}

// Unlike label_target, the number is the line itself, with no step past it.
int line_target(int32_t line) { return (line >= 0 && line < script_line_count) ? line : -1; }

bool pop_subroutine(script_call &c, int &line)
{
    // An empty return stack gives false and leaves line untouched; the RETURN command then writes
    // a message and ends the tick.
    if (c.return_depth <= 0) return false;
    line = c.returns[--c.return_depth];
    return true;
}

void push_subroutine(script_call &c, int target)
{
    // On overflow nothing is pushed and c.next stays at the following line, so the script carries
    // on after the GOSUB instead of entering the subroutine.
    if (c.return_depth >= SUBROUTINE_STACK_SIZE) {
        OUTPUT_message_format("GOSUB STACK OVERFLOW! (script '%s', entity %d, line %d: more than %d subroutines deep)",
                              SCRIPTING_entity_script_name(c.self), c.self, c.line, SUBROUTINE_STACK_SIZE);
        return;
    }
    c.returns[c.return_depth++] = c.line + 1;
    c.next = target;
}

// scr_lookup gives the script's first line. An unknown script gives -1, which the loop reports as
// a missing line, and the entity leaves play.
int script_start(int32_t script) { return (script >= 0 && script < script_count) ? scr_lookup[script] : -1; }

void command_for(script_call &c)
{
    int count = c.L->argument_count;
    // Argument 1 names the counter. With the identity flag, its kind is a variable of this entity
    // that holds the number of the entity whose variable counts. Without it, the counter is one of
    // this entity's own variables.
    const script_argument &variable = SCRIPTING_raw_arg(c, 1);
    int target = c.self;
    if (variable.flags & ARG_FLAG_IDENTITY) {
        // A kind outside the variable range gives -1, which fails the check below.
        target = (uint32_t)variable.kind < (uint32_t)ENTITY_VARIABLES ? c.vars[variable.kind] : -1;
    }
    if (!SCRIPTING_valid_entity(target) || (uint32_t)variable.value >= (uint32_t)ENTITY_VARIABLES) {
        SCRIPTING_stop_broken_script(c, "FOR names no valid variable");
        return;
    }
    int32_t start = SCRIPTING_arg(c, 3);
    int32_t end = SCRIPTING_arg(c, 5);
    // The counter takes the start value before any test, even when the body is then skipped.
    entity[target][variable.value] = start;
    // "FOR v = a TO b" counts by one towards b; a longer line ends with its step.
    int32_t step = count >= 7 ? SCRIPTING_arg(c, count - 1) : (start <= end ? 1 : -1);
    // When start equals end the body is skipped: the first later line at the FOR's own indentation
    // is taken as its NEXT, and running continues after it. With no such line the script stops.
    if (start == end) {
        int indentation = c.L->indentation;
        for (int l = c.line + 1; l < script_line_count; l++) {
            if (scr[l].indentation == indentation) {
                c.next = l + 1 < script_line_count ? l + 1 : -1;
                return;
            }
        }
        SCRIPTING_stop_broken_script(c, "FOR without a matching NEXT");
        return;
    }
    if (c.loop_depth >= LOOP_STACK_SIZE) {
        SCRIPTING_stop_broken_script(c, "counted loops nested too deeply");
        return;
    }
    // The loop stops before passing the end: its last value is the last one
    // short of the end by a whole step (end - 1 or end + 1 for steps of one).
    int64_t stored_end = (int64_t)end - (step == 0 ? 0 : step);
    // The 64-bit difference is clamped into int32, so an end of INT32_MIN with step 1 stores
    // INT32_MIN rather than wrapping.
    if (stored_end > INT32_MAX) stored_end = INT32_MAX;
    if (stored_end < INT32_MIN) stored_end = INT32_MIN;
    // The level keeps the first body line, where NEXT jumps back, and the entity and variable. The
    // counter is read fresh at each NEXT, so a body that changes it changes how often the loop
    // runs.
    c.loops[c.loop_depth++] = {c.line + 1, target, variable.value, (int32_t)stored_end, step};
}

void command_next(script_call &c)
{
    // A NEXT with no open loop, or whose loop has step 0, does nothing and running goes on after
    // it. A step-0 level stays on the stack.
    if (c.loop_depth <= 0) return;
    counted_loop_level &level = c.loops[c.loop_depth - 1];
    if (level.step == 0) return;
    int32_t value = entity[level.entity][level.variable];
    // The test comes before the step: the level is popped once the counter has reached the stored
    // end in the step's direction.
    if ((level.step > 0 && value >= level.stored_end) || (level.step < 0 && value <= level.stored_end)) {
        c.loop_depth--;
        return;
    }
    // Wrapping addition, so a step past INT32_MAX wraps instead of overflowing.
    entity[level.entity][level.variable] = MATH_wrap_add(value, level.step);
    c.next = level.first_body_line;
}

bool current_condition(const script_call &c)
{
    // False when no condition is open.
    return c.condition_depth > 0 && c.conditions[c.condition_depth - 1];
}

// A script asked for a line that does not exist: the entity leaves play.
void report_missing_line(const script_call &c, int line)
{
    OUTPUT_message_format("Script '%s' of entity %d tried to run line %d, which does not exist (%d lines). "
                          "The entity was removed from play.",
                          SCRIPTING_entity_script_name(c.self), c.self, line, script_line_count);
    // The entity leaves play through the limbo list, and the caller then ends the tick.
    SCRIPTING_limbo_entity(c.self);
}

void log_guard_trip(const script_call &c, int start_line, int counted)
{
    char text[512];
    snprintf(text, sizeof text,
             "SCRIPT_INTERPRET_GUARD frame=%d entity=%d script=%d(%s) line=%d alive=%d wait=%d over=%d guard=%d",
             frames_so_far, c.self, c.vars[ev::script], SCRIPTING_entity_script_name(c.self), c.line, c.vars[ev::alive],
             c.vars[ev::wait_counter], start_line, counted);
    MAIN_add_to_log(text);
    // The same text goes to the log and to stderr.
    fprintf(stderr, "%s\n", text);
}
} // namespace

void SCRIPTING_read_interpret_guard_setting()
{
    const char *text = getenv("KESTRAN_SCRIPT_INTERPRET_GUARD");
    // An unset or empty variable keeps the current limit.
    if (!text || !*text) return;
    long value = strtol(text, nullptr, 10);
    // Text that is not a number reads as 0 and so becomes the minimum of 1000.
    if (value < 1000) value = 1000;
    if (value > 5000000) value = 5000000;
    scripting_interpret_guard_limit = (int)value;
}

int SCRIPTING_interpret_script(int self, int start_line)
{
    // Returns how many lines ran: 0 for an invalid entity or for a tick spent waiting.
    if (!SCRIPTING_valid_entity(self)) return 0;
    int32_t *vars = entity[self];
    // Waiting applies only to a resumed tick (start_line -1), where a counter of 2 or more is
    // counted down and nothing runs. For example, WAIT 3 sets 3, the next two ticks bring it to 2
    // and then 1, and the third resumes at wait_resume_line.
    if (start_line == -1 && vars[ev::wait_counter] >= 2) {
        vars[ev::wait_counter]--;
        return 0;
    }
    read_guard_limit_once();
    script_call c;
    c.self = self;
    c.vars = vars;
    c.stop = false;
    c.last_value = 0;
    c.last_comparison = false;
    // All four stacks start empty on every call, so nothing on them survives to the next tick.
    c.condition_depth = c.return_depth = c.loop_depth = c.selection_depth = 0;
    int line;
    if (start_line == -1) {
        // A counter of exactly 1 ends the wait: it is cleared and running resumes after the WAIT
        // line. Otherwise the tick starts at the line LOOP_START last recorded.
        if (vars[ev::wait_counter] == 1) {
            vars[ev::wait_counter] = 0;
            line = vars[ev::wait_resume_line];
        } else {
            line = vars[ev::resume_line];
        }
    } else {
        // A given start line runs even while a wait is pending, and the wait counter is left as it
        // is.
        line = start_line;
    }
    // Decoding comes before decoded_lines is read, so changed scripts are seen from this call on.
    // code and line_count are kept locally and refreshed only when the scripts change.
    SCRIPTING_decode_scripts_if_changed();
    const decoded_line *code = decoded_lines;
    int line_count = script_line_count;
    const int guard_limit = scripting_interpret_guard_limit;
    // The unsigned cast makes a negative line fail the same test as one past the end.
    if ((unsigned)line >= (unsigned)line_count) {
        report_missing_line(c, line);
        return 0;
    }
    // The guard counts down the lines it still allows; the lines run so far
    // are guard_limit - remaining.
    int remaining = guard_limit;
    int counted = 0;
    for (;;) {
        // The guard trips on the line after the last one allowed. That line is logged, not run,
        // and the entity is removed with the count set one over the limit.
        if (--remaining < 0) {
            if (line >= line_count) {
                // The line after the last: it was never to run (as before, a missing line is no line run).
                report_missing_line(c, code[line].a);
                return guard_limit;
            }
            counted = guard_limit + 1;
            c.line = line;
            scripting_kill_source_entity = self;
            scripting_kill_source_line = line;
            log_guard_trip(c, start_line, counted);
            SCRIPTING_limbo_entity(self);
            return counted;
        }
        // D is the decoded copy of the line; scr[line], the line as the file holds it, is read
        // only on the general path.
        const decoded_line &D = code[line];
        // One dispatch per line: a specialised form (the common LET, IF and
        // flow shapes, their checks made when the scripts were loaded) runs
        // here; any other line runs its command below.
        if (D.form >= form::NOTHING) {
            switch (D.form) {
            case form::NOTHING: line++; continue;
            case form::PAST_THE_END:
            // The missing line number comes from D.a. The count returned leaves out this line,
            // which never ran.
            case form::NO_SUCH_LINE: report_missing_line(c, D.a); return guard_limit - remaining - 1;
            // The line is recorded before stepping past it, so the next tick restarts at
            // LOOP_START itself.
            case form::LOOP_START: vars[ev::resume_line] = line++; continue;
            case form::END_IF:
                if (c.condition_depth > 0) c.condition_depth--;
                line++;
                continue;
            case form::ELSE:
                // When the open branch was taken, ELSE jumps past its own body to D.jump. When it
                // was not, the ELSE body runs next. The condition stays open until END_IF.
                line = (c.condition_depth > 0 && c.conditions[c.condition_depth - 1]) ? D.jump : line + 1;
                continue;
            case form::GOSUB:
                // A full return stack, like an empty one for RETURN below, goes to the general
                // path, which writes the message.
                if (c.return_depth >= SUBROUTINE_STACK_SIZE) goto general;
                c.returns[c.return_depth++] = line + 1;
                line = D.jump;
                continue;
            case form::RETURN:
                if (c.return_depth <= 0) goto general;
                line = c.returns[--c.return_depth];
                continue;
            case form::NEXT: {
                // The same test and step as command_next. With no level, or a level of step 0, the
                // NEXT is just stepped over.
                if (c.loop_depth > 0 && c.loops[c.loop_depth - 1].step != 0) {
                    counted_loop_level &level = c.loops[c.loop_depth - 1];
                    int32_t &counter = entity[level.entity][level.variable];
                    if ((level.step > 0 && counter >= level.stored_end) || (level.step < 0 && counter <= level.stored_end)) {
                        c.loop_depth--;
                    } else {
                        counter = MATH_wrap_add(counter, level.step);
                        line = level.first_body_line;
                        continue;
                    }
                }
                line++;
                continue;
            }
            // Each LET form stores into D.d and copies the result to last_value; sums and
            // differences wrap rather than overflow.
            case form::LET_CONSTANT: c.last_value = vars[D.d] = D.a; line++; continue;
            case form::LET_VARIABLE: c.last_value = vars[D.d] = vars[D.a]; line++; continue;
            case form::LET_NEGATED_VARIABLE: c.last_value = vars[D.d] = MATH_wrap_sub(0, vars[D.a]); line++; continue;
            case form::LET_ADD_VARIABLE_CONSTANT: c.last_value = vars[D.d] = MATH_wrap_add(vars[D.a], D.b); line++; continue;
            case form::LET_ADD_VARIABLES: c.last_value = vars[D.d] = MATH_wrap_add(vars[D.a], vars[D.b]); line++; continue;
            case form::LET_SUBTRACT_VARIABLE_CONSTANT:
                c.last_value = vars[D.d] = MATH_wrap_sub(vars[D.a], D.b);
                line++;
                continue;
            case form::LET_SUBTRACT_VARIABLES: c.last_value = vars[D.d] = MATH_wrap_sub(vars[D.a], vars[D.b]); line++; continue;
            case form::LET_SUBTRACT_FROM_CONSTANT:
                c.last_value = vars[D.d] = MATH_wrap_sub(D.a, vars[D.b]);
                line++;
                continue;
            case form::LET_OPERATION: {
                int32_t value = c.last_value;
                // Bit 0 of operand_modes makes D.a a variable index rather than a constant, and
                // bit 1 does the same for D.b. The value passed in starts as last_value, and
                // whatever SCRIPTING_let_binary leaves in it is stored.
                SCRIPTING_let_binary(D.code, (D.operand_modes & 1) ? vars[D.a] : D.a,
                                     (D.operand_modes & 2) ? vars[D.b] : D.b, value);
                c.last_value = vars[D.d] = value;
                line++;
                continue;
            }
            case form::IF_VARIABLE_CONSTANT:
            case form::IF_VARIABLES: {
                // With the condition stack full, the line goes to the general path instead.
                if (c.condition_depth >= CONDITION_STACK_SIZE) goto general;
                int32_t a = vars[D.a], b = D.form == form::IF_VARIABLES ? vars[D.b] : D.b;
                // D.code holds one bit per outcome: bit 0 for a below b, bit 1 for equal, bit 2
                // for above. For example, a code with bits 0 and 1 set is true for a=3, b=5 (shift
                // 0) and for a=b (shift 1), and false for a=6, b=5 (shift 2).
                bool truth = (D.code >> ((a > b) - (a < b) + 1)) & 1;
                c.last_comparison = truth;
                c.conditions[c.condition_depth++] = truth;
                // A true test runs the next line; a false one goes to D.jump.
                line = truth ? line + 1 : D.jump;
                continue;
            }
            case form::ELSE_IF_VARIABLE_CONSTANT:
            case form::ELSE_IF_VARIABLES: {
                // An earlier branch of the chain already ran, so running skips to D.jump, past the
                // rest of the chain.
                if (c.condition_depth > 0 && c.conditions[c.condition_depth - 1]) {
                    line = D.jump;
                    continue;
                }
                int32_t a = vars[D.a], b = D.form == form::ELSE_IF_VARIABLES ? vars[D.b] : D.b;
                bool truth = (D.code >> ((a > b) - (a < b) + 1)) & 1;
                c.last_comparison = truth;
                // An ELSE IF with no open condition opens one at depth 1 and writes its result
                // there. Otherwise it replaces the top entry rather than pushing.
                if (c.condition_depth == 0) c.condition_depth = 1;
                c.conditions[c.condition_depth - 1] = truth;
                line = truth ? line + 1 : D.jump;
                continue;
            }
            default: break;
            }
        }
    general:
        // The general path: the command reads its arguments from the line as
        // the file holds it, each checked where it is read.
        counted = guard_limit - remaining;
        c.line = line;
        c.L = &scr[line];
        c.next = line + 1;
        scripting_kill_source_entity = self;
        scripting_kill_source_line = line;
        const script_line &L = *c.L;
        switch (D.opcode) {
        // As in the specialised form, this line becomes where the next tick begins.
        case op::LOOP_START: vars[ev::resume_line] = line; break;
        // END_FRAME returns without moving resume_line, so the next tick starts at the last
        // LOOP_START, not after this line.
        case op::END_FRAME: return counted;
        // The return goes to the line after the GOSUB, and running enters at the line after the
        // label.
        case op::GOSUB_LABEL: push_subroutine(c, label_target(SCRIPTING_arg(c, 1))); break;
        case op::GOTO_LABEL:
            c.next = label_target(SCRIPTING_arg(c, 1));
            // A GOTO leaves every open IF, GOSUB and FOR behind, so those stacks are emptied; open
            // selections are kept.
            c.condition_depth = c.return_depth = c.loop_depth = 0;
            break;
        case op::RETURN:
            // RETURN with nothing to return to writes a message and ends the tick; the next tick
            // starts from resume_line as usual.
            if (!pop_subroutine(c, c.next)) {
                OUTPUT_message_format("RETURN without GOSUB in script '%s' at line %i.", SCRIPTING_entity_script_name(self), line);
                return counted;
            }
            break;
        case op::IF: {
            bool truth = SCRIPTING_compare(SCRIPTING_arg(c, 1), SCRIPTING_arg(c, 2), SCRIPTING_arg(c, 3),
                                           c.last_comparison);
            // The result goes on the condition stack with argument 5. IF_FLAG does the same, and
            // the button tests below pass argument 4 in that place.
            SCRIPTING_push_condition(c, truth, SCRIPTING_arg(c, 5));
            break;
        }
        case op::IF_FLAG: {
            int32_t flag = SCRIPTING_arg(c, 1);
            // A flag number outside the flag array reads as 0 rather than being refused.
            int32_t value = (flag >= 0 && flag < flag_count) ? flag_array[flag] : 0;
            bool truth = SCRIPTING_compare(value, SCRIPTING_arg(c, 2), SCRIPTING_arg(c, 3), c.last_comparison);
            SCRIPTING_push_condition(c, truth, SCRIPTING_arg(c, 5));
            break;
        }
        // Running lands on the other script's first line. An unknown script gives -1, and the
        // entity is removed at the end of this step.
        case op::GOTO_SCRIPT: c.next = script_start(SCRIPTING_arg(c, 1)); break;
        // The return is pushed as for any GOSUB. On overflow the script continues after this line
        // instead of entering the other script.
        case op::GOSUB_SCRIPT: push_subroutine(c, script_start(SCRIPTING_arg(c, 1))); break;
        case op::FOR: command_for(c); break;
        case op::NEXT: command_next(c); break;
        case op::WAIT: {
            int32_t ticks = SCRIPTING_arg(c, 1);
            // A count below 1 does not wait, and the script carries on at the next line in the
            // same tick.
            if (ticks < 1) break;
            vars[ev::wait_counter] = ticks;
            // The tick ends here, and the test at the top of this function counts the wait down on
            // later ticks.
            vars[ev::wait_resume_line] = line + 1;
            return counted;
        }
        case op::ELSE:
            // ELSE and ELSE_IF take plain line numbers through line_target, while label jumps step
            // past the label through label_target.
            if (current_condition(c)) c.next = line_target(SCRIPTING_arg(c, 1));
            break;
        case op::ELSE_IF: {
            if (current_condition(c)) {
                c.next = line_target(SCRIPTING_arg(c, 5));
                break;
            }
            bool truth =
                SCRIPTING_compare(SCRIPTING_arg(c, 1), SCRIPTING_arg(c, 2), SCRIPTING_arg(c, 3), c.last_comparison);
            // With no open condition the result is pushed as a fresh one, as IF does. Otherwise it
            // replaces the top entry, and a false result jumps.
            if (c.condition_depth == 0) {
                SCRIPTING_push_condition(c, truth, SCRIPTING_arg(c, 5));
                break;
            }
            c.conditions[c.condition_depth - 1] = truth;
            if (!truth) c.next = line_target(SCRIPTING_arg(c, 5));
            break;
        }
        case op::END_IF:
            if (c.condition_depth > 0) c.condition_depth--;
            break;
        case op::SELECT:
        case op::SELECT_REMEMBERED: {
            if (c.selection_depth >= SELECTION_STACK_SIZE) {
                SCRIPTING_stop_broken_script(c, "selections nested too deeply");
                break;
            }
            c.selections[c.selection_depth++] = SCRIPTING_arg(c, 1);
            if (D.opcode == op::SELECT_REMEMBERED && vars[ev::remembered_case_line] != -1) {
                c.next = label_target(vars[ev::remembered_case_line]);
            }
            break;
        }
        case op::CASE: {
            int32_t selected = c.selection_depth > 0 ? c.selections[c.selection_depth - 1] : 0;
            // No open selection counts as a mismatch, and a mismatch jumps to the line after the
            // label in argument 2.
            if (c.selection_depth <= 0 || selected != SCRIPTING_arg(c, 1)) c.next = label_target(SCRIPTING_arg(c, 2));
            break;
        }
        case op::CASE_REMEMBERED: {
            int32_t selected = c.selection_depth > 0 ? c.selections[c.selection_depth - 1] : 0;
            // Only a match writes the remembered line; a mismatch leaves the stored one as it was.
            if (c.selection_depth > 0 && selected == SCRIPTING_arg(c, 1)) vars[ev::remembered_case_line] = line;
            else c.next = label_target(SCRIPTING_arg(c, 2));
            break;
        }
        case op::JUMP: c.next = label_target(SCRIPTING_arg(c, 1)); break;
        case op::END_SELECT:
            // END_SELECT, like END_IF, does nothing on an empty stack.
            if (c.selection_depth > 0) c.selection_depth--;
            break;
        case op::WHILE:
            // A WHILE with two arguments has no test and is always entered. Otherwise a false test
            // jumps past the label in argument 4.
            if (L.argument_count != 2 &&
                !SCRIPTING_compare(SCRIPTING_arg(c, 1), SCRIPTING_arg(c, 2), SCRIPTING_arg(c, 3), c.last_comparison)) {
                c.next = label_target(SCRIPTING_arg(c, 4));
            }
            break;
        case op::END_WHILE:
            // The two-argument END_WHILE always jumps to the plain line in argument 1. The longer
            // form jumps to the line after the label in argument 4 only while its test holds.
            if (L.argument_count == 2) {
                c.next = line_target(SCRIPTING_arg(c, 1));
            } else if (SCRIPTING_compare(SCRIPTING_arg(c, 1), SCRIPTING_arg(c, 2), SCRIPTING_arg(c, 3),
                                         c.last_comparison)) {
                c.next = label_target(SCRIPTING_arg(c, 4));
            }
            break;
        case op::STOP:
            // STOP does not end the script: after saving the active control channels and writing
            // the message, running goes on at the next line.
            CONTROL_stop_and_save_active_channels("STOP encountered!");
            OUTPUT_message_format("STOP in script '%s' at line %i.", SCRIPTING_entity_script_name(self), line);
            break;
        // Values and flags.
        case op::LET: SCRIPTING_command_let(c); break;
        case op::SET_FLAG: SCRIPTING_command_set_flag(c); break;
        case op::GET_FLAG: SCRIPTING_command_get_flag(c); break;
        case op::SET_FLAG_TO_SELF: SCRIPTING_command_set_flag_to_self(c); break;
        case op::CYCLE: SCRIPTING_command_cycle(c); break;
        // Argument 1 receives 1 through the same store path the other results use.
        case op::SET_TRUE: SCRIPTING_store(c, 1, 1); break;
        case op::CLAMP: SCRIPTING_command_clamp(c); break;
        case op::DECAY: SCRIPTING_command_decay(c); break;
        // The cast to unsigned turns a negative seed into a large one.
        case op::SEED_RANDOM: MATH_srand((unsigned int)SCRIPTING_arg(c, 1)); break;
        case op::PICK: SCRIPTING_command_pick(c); break;
        case op::OR_ALL: SCRIPTING_command_or_all(c); break;
        case op::SEED_STREAM: MATH_seed_special_rand(SCRIPTING_arg(c, 1), SCRIPTING_arg(c, 2)); break;
        case op::PICK_SEEDED: SCRIPTING_command_pick_seeded(c); break;
        case op::HSL_TO_TINT: SCRIPTING_command_hsl_to_tint(c); break;
        case op::TINT_TO_HSV: SCRIPTING_command_tint_to_hsv(c); break;
        // Entities.
        case op::SPAWN: SCRIPTING_command_spawn(c); break;
        case op::SPAWN_WITH_PARAMETERS: SCRIPTING_command_spawn_with_parameters(c); break;
        case op::KILL: SCRIPTING_command_kill(c); break;
        case op::KILL_WHERE: SCRIPTING_command_alter_where(c, ALTER_KILL); break;
        case op::SLEEP_WHERE: SCRIPTING_command_alter_where(c, ALTER_SLEEP); break;
        case op::WAKE_WHERE: SCRIPTING_command_alter_where(c, ALTER_WAKE); break;
        case op::ALTER_WHERE_VARIABLE: SCRIPTING_command_alter_where_variable(c); break;
        case op::SLEEP_SELF: SCRIPTING_command_sleep_self(c); break;
        case op::COUNT_WHERE: SCRIPTING_command_count_where(c); break;
        case op::RESET_AND_SPAWN: SCRIPTING_command_reset_and_spawn(c); break;
        case op::CLEAR_FAMILY_LINKS:
            // Variables 2 to 7 are group, parent, both child links and both sibling links, and all
            // become -1. Only this entity's record changes, not the records that point at it.
            for (int v = ev::group; v <= ev::next_sibling; v++) vars[v] = -1;
            break;
        case op::SET_TEMPLATE_FROM_PREFAB: SCRIPTING_command_set_template_from_prefab(c); break;
        case op::APPLY_PREFAB: SCRIPTING_use_prefab(SCRIPTING_arg(c, 1), self); break;
        // Handler lines are stored one past the label, as label_target would give, but with
        // wrapping addition and no range test. ON_COLLISION and ON_TILE_COLLISION take the label
        // from argument 2.
        case op::ON_WAKE: vars[ev::wake_line] = MATH_wrap_add(SCRIPTING_arg(c, 1), 1); break;
        case op::ON_COLLISION: vars[ev::collision_line] = MATH_wrap_add(SCRIPTING_arg(c, 2), 1); break;
        case op::ON_TILE_COLLISION:
            vars[ev::tile_collision_line] = MATH_wrap_add(SCRIPTING_arg(c, 2), 1);
            break;
        case op::SET_VARIABLE_114: vars[ev::variable_114] = SCRIPTING_arg(c, 1); break;
        // Entity event queues.
        case op::CREATE_EVENT_QUEUE: EVENT_create_queue(self, SCRIPTING_arg(c, 1)); break;
        case op::FREE_EVENT_QUEUE: EVENT_free_queue(self); break;
        case op::EMPTY_EVENT_QUEUE: EVENT_empty_queue(self); break;
        case op::ADD_EVENT: EVENT_add_event_to_queue(self, SCRIPTING_arg(c, 1), SCRIPTING_arg(c, 2)); break;
        case op::GET_EVENT: {
            int sender = -1;
            // An empty or missing queue gives priority -1 and sender -1. The priority is stored in
            // argument 1 either way, and the sender in argument 2 only on the five-argument form.
            int32_t priority = EVENT_get_event_from_queue(self, &sender);
            SCRIPTING_store(c, 1, priority);
            if (L.argument_count == 5) SCRIPTING_store(c, 2, sender);
            break;
        }
        // Player buttons.
        case op::IF_BUTTON_HIT:
            SCRIPTING_push_condition(c, CONTROL_player_button_hit(SCRIPTING_arg(c, 1), SCRIPTING_arg(c, 2)),
                                     SCRIPTING_arg(c, 4));
            break;
        case op::IF_BUTTON_DOWN:
            SCRIPTING_push_condition(c, CONTROL_player_button_down(SCRIPTING_arg(c, 1), SCRIPTING_arg(c, 2)),
                                     SCRIPTING_arg(c, 4));
            break;
        // Sound.
        case op::PLAY_SOUND: SCRIPTING_command_play_sound(c); break;
        // Looped play and looped adjustment share their functions with the plain forms and are
        // told apart by the flag passed.
        case op::PLAY_SOUND_CHANNEL: SCRIPTING_command_play_sound_channel(c, false); break;
        case op::PLAY_SOUND_LOOPED: SCRIPTING_command_play_sound_channel(c, true); break;
        case op::ADJUST_SOUND: SCRIPTING_command_adjust_sound(c, false); break;
        case op::ADJUST_SOUND_ALT: SCRIPTING_command_adjust_sound(c, false); break;
        case op::ADJUST_SOUND_LOOPED: SCRIPTING_command_adjust_sound(c, true); break;
        case op::STOP_SOUND: SCRIPTING_command_stop_sound(c); break;
        case op::KEEP_CHANNEL: SCRIPTING_command_keep_channel(c); break;
        case op::FADE_CHANNEL: SCRIPTING_command_fade_channel(c); break;
        case op::RELEASE_CHANNEL: SCRIPTING_command_release_channel(c); break;
        case op::STOP_KEPT_CHANNELS: SCRIPTING_command_stop_kept_channels(c); break;
        case op::FADE_KEPT_CHANNELS: SCRIPTING_command_fade_kept_channels(c); break;
        case op::PLAY_STREAM: SCRIPTING_command_play_stream(c); break;
        case op::PLAY_STREAM_CHANNEL: SCRIPTING_command_play_stream_channel(c); break;
        case op::STOP_STREAM: SCRIPTING_command_stop_stream(c); break;
        case op::STOP_STREAM_ALT: SCRIPTING_command_stop_stream(c); break;
        case op::GET_MUSIC_VOLUME: SCRIPTING_command_get_volume(c, true); break;
        case op::SET_MUSIC_VOLUME: SCRIPTING_command_set_volume(c, true); break;
        case op::GET_SOUND_VOLUME: SCRIPTING_command_get_volume(c, false); break;
        case op::SET_SOUND_VOLUME: SCRIPTING_command_set_volume(c, false); break;
        // Input and recording.
        case op::IF_BUTTON_REPEAT: SCRIPTING_command_if_button_repeat(c, false); break;
        case op::IF_BUTTON_REPEAT_ALT: SCRIPTING_command_if_button_repeat(c, true); break;
        case op::IF_BUTTON_UNDEFINED: SCRIPTING_command_if_button_undefined(c); break;
        case op::IF_KEY_HIT: SCRIPTING_command_if_key_hit(c); break;
        case op::IF_KEY_DOWN: SCRIPTING_command_if_key_down(c); break;
        case op::GET_INPUT: SCRIPTING_command_get_input(c); break;
        case op::DEFINE_KEY: SCRIPTING_command_define_key(c); break;
        case op::GET_KEYPRESS: SCRIPTING_command_get_keypress(c); break;
        case op::FIRST_KEY_HIT: SCRIPTING_command_first_key_hit(c); break;
        case op::KEY_CHARACTER: SCRIPTING_command_key_character(c); break;
        // The five control read-backs share one function, which is told which field to read.
        case op::READ_CONTROL_DEVICE: SCRIPTING_command_read_control(c, control_read_back::device); break;
        case op::READ_CONTROL_BUTTON: SCRIPTING_command_read_control(c, control_read_back::button); break;
        case op::READ_CONTROL_PORT: SCRIPTING_command_read_control(c, control_read_back::port); break;
        case op::READ_CONTROL_STICK: SCRIPTING_command_read_control(c, control_read_back::stick); break;
        case op::READ_CONTROL_AXIS: SCRIPTING_command_read_control(c, control_read_back::axis); break;
        case op::SET_DUPLICATE_CHECK: SCRIPTING_command_set_duplicate_check(c); break;
        case op::ANY_PAD_HIT: SCRIPTING_command_any_pad_hit(c); break;
        case op::STICK_SENSITIVITY: SCRIPTING_command_stick_sensitivity(c); break;
        case op::START_RECORDING: SCRIPTING_command_start_recording(c); break;
        case op::STOP_RECORDING: SCRIPTING_command_stop_recording(c); break;
        case op::START_PLAYBACK: SCRIPTING_command_start_playback(c); break;
        case op::STOP_PLAYBACK: SCRIPTING_command_stop_playback(c); break;
        case op::SAVE_RECORDING: SCRIPTING_command_save_recording(c); break;
        case op::LOAD_RECORDING: SCRIPTING_command_load_recording(c); break;
        case op::RECORDING_STATUS: SCRIPTING_command_recording_status(c); break;
        case op::WRITE_RECORDED_VALUE: SCRIPTING_command_write_recorded_value(c); break;
        case op::READ_RECORDED_VALUE: SCRIPTING_command_read_recorded_value(c); break;
        // Rows of text entities.
        case op::WRITE_TEXT: SCRIPTING_command_write_text(c); break;
        case op::WRITE_HISCORE_NAME: SCRIPTING_command_write_hiscore_name(c); break;
        case op::WRITE_HISCORE_SCORE: SCRIPTING_command_write_hiscore_score(c); break;
        case op::WRITE_HISCORE_ENTRY: SCRIPTING_command_write_hiscore_entry(c); break;
        case op::WRITE_ARRAY_TEXT: SCRIPTING_command_write_array_text(c); break;
        case op::WRITE_NUMBER: SCRIPTING_command_write_number(c); break;
        case op::SPAWN_TEXT: SCRIPTING_command_spawn_text(c); break;
        case op::SPAWN_HISCORE_NAME: SCRIPTING_command_spawn_hiscore_name(c); break;
        case op::SPAWN_HISCORE_SCORE: SCRIPTING_command_spawn_hiscore_score(c); break;
        case op::SPAWN_HISCORE_ENTRY: SCRIPTING_command_spawn_hiscore_entry(c); break;
        case op::SPAWN_ARRAY_TEXT: SCRIPTING_command_spawn_array_text(c); break;
        // Hiscores.
        case op::LOAD_HISCORES: SCRIPTING_command_load_hiscores(c); break;
        case op::CREATE_HISCORES: SCRIPTING_command_create_hiscores(c); break;
        case op::SAVE_HISCORES: SCRIPTING_command_save_hiscores(c); break;
        case op::INSERT_SCORE_FROM_ARRAY: SCRIPTING_command_insert_score_from_array(c); break;
        case op::INSERT_SCORE_FROM_TEXT: SCRIPTING_command_insert_score_from_text(c); break;
        case op::GET_SCORE: SCRIPTING_command_get_score(c); break;
        case op::APPEND_HISCORE: SCRIPTING_command_append_hiscore(c); break;
        // Text lines, arrays and datatables.
        case op::TEXT_LENGTH: SCRIPTING_command_text_length(c); break;
        case op::TEXT_CHARACTER: SCRIPTING_command_text_character(c); break;
        case op::ADD_TEXT_TO_ARRAY: SCRIPTING_command_add_text_to_array(c); break;
        case op::ADD_NUMBER_TEXT_TO_ARRAY: SCRIPTING_command_add_number_text_to_array(c); break;
        case op::CREATE_ARRAY: SCRIPTING_command_create_array(c); break;
        case op::RESIZE_ARRAY: SCRIPTING_command_resize_array(c); break;
        case op::RESET_ARRAY: SCRIPTING_command_reset_array(c); break;
        case op::READ_ARRAY: SCRIPTING_command_read_array(c); break;
        case op::WRITE_ARRAY: SCRIPTING_command_write_array(c); break;
        case op::ARRAY_FROM_DATATABLE: SCRIPTING_command_array_from_datatable(c); break;
        case op::READ_DATATABLE: SCRIPTING_command_read_datatable(c); break;
        case op::DATATABLE_LINES: SCRIPTING_command_datatable_lines(c); break;
        case op::DATATABLE_LINE_LENGTH: SCRIPTING_command_datatable_line_length(c); break;
        case op::DATATABLE_LINE_OF_LABEL: SCRIPTING_command_datatable_line_of_label(c); break;
        case op::DATATABLE_LINES_OF_LABEL: SCRIPTING_command_datatable_lines_of_label(c); break;
        // Save games.
        case op::CLEAR_SAVE_SELECTION: SCRIPTING_command_clear_save_selection(c); break;
        case op::SAVE_GLOBAL_FLAG: SCRIPTING_command_save_global_flag(c); break;
        case op::SAVE_SPAWN_POINT_FLAGS: SCRIPTING_command_save_spawn_point_flags(c); break;
        case op::SAVE_ZONE_FLAGS: SCRIPTING_command_save_zone_flags(c); break;
        case op::SAVE_AI_NODE_TABLES: SCRIPTING_command_save_ai_tables(c); break;
        case op::SAVE_AI_ZONE_TABLES: SCRIPTING_command_save_ai_tables(c); break;
        case op::SAVE_ENTITY: SCRIPTING_command_save_entity(c); break;
        case op::WRITE_SAVE_FILE: SCRIPTING_command_write_save_file(c); break;
        case op::LOAD_SAVE_FILE: SCRIPTING_command_load_save_file(c); break;
        case op::DELETE_NAMED_SAVE: SCRIPTING_command_delete_named_save(c); break;
        case op::NAMED_SAVE_EXISTS: SCRIPTING_command_named_save_exists(c); break;
        case op::RESTORE_ENTITY_FROM_TAG: SCRIPTING_command_restore_entity_from_tag(c); break;
        case op::SAVE_MATCHING_ENTITIES: SCRIPTING_command_save_matching_entities(c); break;
        case op::SPAWN_MATCHING_ENTITIES: SCRIPTING_command_spawn_matching_entities(c); break;
        // The configuration file.
        case op::START_CONFIG_FILE: SCRIPTING_command_start_config_file(c); break;
        case op::END_CONFIG_FILE: SCRIPTING_command_end_config_file(c); break;
        case op::WRITE_CONTROL_LINE: SCRIPTING_command_write_control_line(c); break;
        case op::WRITE_TEXT_LINE: SCRIPTING_command_write_text_line(c); break;
        case op::WRITE_VOLUME_LINES: SCRIPTING_command_write_volume_lines(c); break;
        case op::WRITE_DEMO_INDEX_LINE: SCRIPTING_command_write_demo_index_line(c); break;
        // The running program.
        case op::IS_WINDOWED: SCRIPTING_command_is_windowed(c); break;
        case op::COLOUR_DEPTH: SCRIPTING_command_colour_depth(c); break;
        case op::WINDOW_SIZE_MULTIPLE: SCRIPTING_command_window_size_multiple(c); break;
        case op::BEST_COMBINER_AVAILABLE: SCRIPTING_command_best_combiner_available(c); break;
        case op::MULTI_TEXTURE_ACTIVE: SCRIPTING_command_multi_texture_active(c); break;
        case op::IF_MULTI_TEXTURE: SCRIPTING_command_if_multi_texture(c); break;
        case op::DISABLE_MULTI_TEXTURE: SCRIPTING_command_disable_multi_texture(c); break;
        case op::ENABLE_MULTI_TEXTURE: SCRIPTING_command_enable_multi_texture(c); break;
        case op::IF_SOFTWARE_RENDERING: SCRIPTING_command_if_software_rendering(c, true); break;
        case op::IF_HARDWARE_RENDERING: SCRIPTING_command_if_software_rendering(c, false); break;
        case op::IF_DEVELOPER_BUILD: SCRIPTING_command_if_developer_build(c); break;
        case op::WATCH: SCRIPTING_command_watch(c); break;
        case op::CLEAR_WATCH_LIST: SCRIPTING_command_clear_watch_list(c); break;
        // Windows.
        case op::CREATE_WINDOWS: SCRIPTING_command_create_windows(c); break;
        case op::SET_UP_WINDOW: SCRIPTING_command_set_up_window(c); break;
        case op::ACTIVATE_WINDOW: SCRIPTING_activate_window(SCRIPTING_arg(c, 1)); break;
        case op::DEACTIVATE_WINDOW: SCRIPTING_deactivate_window(SCRIPTING_arg(c, 1)); break;
        case op::POSITION_WINDOW: SCRIPTING_command_position_window(c); break;
        case op::MAP_POSITION_WINDOW: SCRIPTING_command_map_position_window(c); break;
        case op::SET_WINDOW_COLOUR: SCRIPTING_command_set_window_colour(c); break;
        case op::GET_WINDOW_MAP_POSITION: SCRIPTING_command_get_window_map_position(c); break;
        case op::GET_WINDOW_POSITION: SCRIPTING_command_get_window_position(c); break;
        case op::SET_WINDOW_ZOOM: SCRIPTING_command_set_window_zoom(c); break;
        case op::ENABLE_WINDOW_COLOUR: SCRIPTING_command_window_colour_switch(c, true); break;
        case op::DISABLE_WINDOW_COLOUR: SCRIPTING_command_window_colour_switch(c, false); break;
        case op::BLANK_WINDOW: SCRIPTING_command_blank_window(c); break;
        // The tile world.
        case op::GENERATE_COLLISION_MAPS: SCRIPTING_command_generate_collision_maps(c); break;
        case op::SET_BLOCK_COLLISION: SCRIPTING_command_set_block_collision(c); break;
        case op::SET_COLLISION_MAP: SCRIPTING_command_set_collision_map(c); break;
        // Drawing state, animation and starfields.
        case op::FRAME_TO_COLLISION_BOX: SCRIPTING_command_frame_to_collision_box(c, false); break;
        case op::FRAME_TO_COLLISION_BOX_SCALED: SCRIPTING_command_frame_to_collision_box(c, true); break;
        case op::ANIMATE: SCRIPTING_command_animate(c); break;
        case op::SET_QUAD_CORNER: SCRIPTING_command_set_quad_corner(c); break;
        case op::MOVE_QUAD_CORNER: SCRIPTING_command_move_quad_corner(c); break;
        // These two act on this entity directly and read no arguments.
        case op::QUAD_FROM_BASE: OUTPUT_set_arbitrary_quad_from_base(self); break;
        case op::MEASURE_QUAD: SCRIPTING_calc_arb_line_lengths(self); break;
        case op::SET_QUAD_CORNER_COLOUR: SCRIPTING_command_set_quad_corner_colour(c); break;
        case op::SPRITE_WIDTH: SCRIPTING_command_sprite_size(c, false); break;
        case op::SPRITE_HEIGHT: SCRIPTING_command_sprite_size(c, true); break;
        case op::CREATE_STARFIELD: SCRIPTING_command_create_starfield(c); break;
        case op::RESET_STARFIELD: SCRIPTING_command_reset_starfield(c); break;
        case op::DESTROY_STARFIELD: SCRIPTING_command_destroy_starfield(c); break;
        case op::DESTROY_ALL_STARFIELDS: SCRIPTING_command_destroy_all_starfields(c); break;
        case op::UPDATE_STARFIELD: SCRIPTING_command_update_starfield(c); break;
        case op::STARFIELD_COLOURS: SCRIPTING_command_starfield_colours(c); break;
        case op::STAR_COLOURS: SCRIPTING_command_star_colours(c); break;
        // The tile world, zones and collision grids.
        case op::SET_WORLD_SIZE: SCRIPTING_command_set_world_size(c); break;
        case op::SET_WORLD_SIZE_FROM_MAP: SCRIPTING_command_set_world_size_from_map(c); break;
        case op::FREE_COLLISION_BUFFERS: SCRIPTING_command_free_collision_buffers(c); break;
        case op::COLLISION_WINDOW_FROM_ZONE: SCRIPTING_command_collision_window_from_zone(c); break;
        case op::SET_COLLISION_WINDOW: SCRIPTING_command_set_collision_window(c); break;
        case op::LEAVE_COLLISION_BUCKET: SCRIPTING_command_leave_collision_bucket(c); break;
        case op::COPY_COLLISION_LAYER: SCRIPTING_command_copy_collision_layer(c); break;
        case op::SNAP_TEST: SCRIPTING_command_snap_test(c); break;
        case op::SNAP_TEST_DISTANCE: SCRIPTING_command_snap_test_distance(c); break;
        case op::SOLID_TILE_IN_DIRECTION: SCRIPTING_command_solid_tile_in_direction(c); break;
        case op::TILE_AT_OFFSET: SCRIPTING_command_tile_at_offset(c); break;
        case op::APPLY_TILE_ATTRIBUTES: SCRIPTING_command_apply_tile_attributes(c); break;
        case op::TILE_FLAGS: SCRIPTING_command_tile_flags(c); break;
        case op::IF_INSIDE_COLLISION: SCRIPTING_command_if_inside_collision(c); break;
        case op::STAMP_COLLISION_BOX: SCRIPTING_command_stamp_collision_box(c); break;
        case op::STAMP_COLLISION_BLOCKS: SCRIPTING_command_stamp_collision_blocks(c); break;
        case op::COPY_BOX_TO_TILE_BOX: SCRIPTING_command_copy_box_to_tile_box(c); break;
        case op::SET_WORLD_FLAG: SCRIPTING_command_set_world_flag(c); break;
        case op::GET_WORLD_FLAG:
        // Both world-flag getters run the same command, as do the two path-angle opcodes below.
        case op::GET_WORLD_FLAG_ALT: SCRIPTING_command_get_world_flag(c); break;
        case op::SET_SPAWN_POINT_FLAG: SCRIPTING_command_set_spawn_point_flag(c); break;
        case op::ZONE_AT_POINT: SCRIPTING_command_zone_at_point(c); break;
        case op::SPAWN_ZONE: SCRIPTING_command_spawn_zone(c); break;
        // The three zone extents share a command and are told apart by the extent constant.
        case op::ZONE_X_EXTENT: SCRIPTING_command_zone_extent(c, ZONE_EXTENT_X); break;
        case op::ZONE_Y_EXTENT: SCRIPTING_command_zone_extent(c, ZONE_EXTENT_Y); break;
        case op::ZONE_TOP_LEFT: SCRIPTING_command_zone_extent(c, ZONE_EXTENT_TOP_LEFT); break;
        case op::COUNT_SPAWN_POINTS_OF_TYPE: SCRIPTING_command_count_spawn_points_of_type(c); break;
        case op::MAP_WIDTH: SCRIPTING_command_map_size(c, true); break;
        case op::MAP_HEIGHT: SCRIPTING_command_map_size(c, false); break;
        case op::MAP_SPRITE: SCRIPTING_command_map_sprite(c); break;
        // Backup and restore share one command; the flag chooses restore.
        case op::BACKUP_MAP: SCRIPTING_command_backup_map(c, false); break;
        case op::RESTORE_MAP: SCRIPTING_command_backup_map(c, true); break;
        case op::RESET_CONVERSION_TABLE: SCRIPTING_command_reset_conversion_table(c); break;
        case op::ADD_CONVERSION: SCRIPTING_command_add_conversion(c); break;
        case op::APPLY_CONVERSION: SCRIPTING_command_apply_conversion(c); break;
        // Movement, placement and paths.
        case op::SYNC_FINE_POSITION: SCRIPTING_command_sync_fine_position(c, true, true); break;
        case op::SYNC_FINE_X: SCRIPTING_command_sync_fine_position(c, true, false); break;
        case op::SYNC_FINE_Y: SCRIPTING_command_sync_fine_position(c, false, true); break;
        case op::SYNC_POSITION: SCRIPTING_command_sync_position(c); break;
        case op::KEEP_INSIDE_BOUNDS: SCRIPTING_command_keep_inside_bounds(c); break;
        case op::PLACE_AT_ANGLE: SCRIPTING_command_place_at_angle(c); break;
        case op::ROUGH_DIRECTION: SCRIPTING_command_rough_direction(c); break;
        case op::DISTANCE: SCRIPTING_command_distance(c); break;
        case op::SET_PIVOT: SCRIPTING_command_set_pivot(c); break;
        case op::GET_SPRITE_PIVOT: SCRIPTING_command_get_sprite_pivot(c); break;
        case op::PATH_POSITION: SCRIPTING_command_path_position(c); break;
        case op::PATH_HIT_FLAG: SCRIPTING_command_path_hit_flag(c); break;
        case op::PATH_ANGLE:
        case op::PATH_ANGLE_ALT: SCRIPTING_command_path_angle(c); break;
        case op::PATH_SECTION_START: SCRIPTING_command_path_section_start(c); break;
        case op::MAKE_SPECIAL_PATH: SCRIPTING_command_make_special_path(c); break;
        case op::SPECIAL_PATH_POSITION: SCRIPTING_command_special_path_position(c); break;
        case op::SPECIAL_PATH_HIT_FLAG: SCRIPTING_command_special_path_hit_flag(c); break;
        case op::SPECIAL_PATH_SECTION_START: SCRIPTING_command_special_path_section_start(c); break;
        // System.
        case op::EXIT_GAME: completely_exit_game = true; break;
        case op::TOGGLE_DEBUG_OVERLAY: draw_debug_overlay = !draw_debug_overlay; break;
        // The dump is written mid-tick, so this entity's own variables show any changes made
        // earlier in the tick.
        case op::STATE_DUMP: SCRIPTING_state_dump(); break;
        // frames_so_far is also the frame number a guard trip logs.
        case op::RESET_FRAME_COUNTER: frames_so_far = 0; break;
        // Every other opcode, and 326 onwards (decoded as NOTHING), only continues.
        default: break;
        }
        // A command that set c.stop ends the tick here, before any jump it chose is taken.
        if (c.stop) return counted;
        line = c.next;
        // Commands can load new scripts, so the decoded generation is compared after every general
        // line and the copy is rebuilt when they differ. The line number in c.next is kept and
        // read in the new scripts.
        if (decoded_generation != script_generation) {
            // A command replaced the scripts: run on in the new ones.
            SCRIPTING_decode_scripts_if_changed();
            code = decoded_lines;
            line_count = script_line_count;
        }
        // A jump to -1 or past the end removes the entity from play and ends the tick.
        if ((unsigned)line >= (unsigned)line_count) {
            report_missing_line(c, line);
            return counted;
        }
    }
}
