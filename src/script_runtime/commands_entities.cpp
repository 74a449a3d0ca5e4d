/*
 * Entity commands that walk the processing list, which is linked through list_next from
 * first_processed_entity_in_list. Kill, sleep and wake alterations by criterion or by variable
 * comparison work on a snapshot of that list, because altering can unlink entities during the
 * walk. After the walk they compute where the outer loop should continue, and write it to
 * global_next_entity. COUNT_WHERE marks each matching entity in entity_search_inclusion; later
 * counts restricted to marked entities, and criterion 14, read those marks, so the marks carry
 * over between commands. Spawning, killing and prefab commands sit alongside.
 */
#include <cstring>
#include <vector>

#include "presentation/output.h"
#include "script_runtime/commands.h"
#include "script_runtime/spawning.h"

// One mark per entity slot, set to 1 or 0 by each entity a count visits, and read back by
// criterion 14 and by restricted counts.
unsigned char entity_search_inclusion[MAX_ENTITIES];

namespace {
// The processing list as it stands, so that alterations can unlink members
// while the walk goes on.
int snapshot_processing_list(int *order)
{
    int count = 0;
    // The count limit stops the walk even if the links form a loop, so order never overflows.
    for (int e = first_processed_entity_in_list; SCRIPTING_valid_entity(e) && count < MAX_ENTITIES;
         e = entity[e][ev::list_next]) {
        order[count++] = e;
    }
    return count;
}

// What the processing loop continues with after an alteration.
int continuation(const int *order, int count, int successor)
{
    // -2 means "leave global_next_entity as it is". That is the result when the successor is
    // invalid or still alive. Otherwise the first living entity after it in the snapshot is
    // chosen. For example, with order [A,B,C,D], where B and C died and D lives, the result is D.
    // With no such entity, or a successor missing from the snapshot, the result is -1.
    if (!SCRIPTING_valid_entity(successor) || entity[successor][ev::alive] >= 1) return -2;
    int position = 0;
    while (position < count && order[position] != successor) position++;
    for (int i = position + 1; i < count; i++) {
        if (entity[order[i]][ev::alive] >= 1) return order[i];
    }
    return -1;
}

bool matches_criterion(int e, int criterion, int a, int caller)
{
    const int32_t *v = entity[e];
    switch (criterion) {
    // Flag tests with a = 6: flags 7 pass criteria 3 and 5 and fail 4 and 6; flags 2 pass 5 and
    // fail 3, 4 and 6. Criterion 8 and any unlisted number never match here.
    case 1: return v[ev::group] == a;
    case 2: return v[ev::alteration_rank] <= a;
    case 3: return (v[ev::type_flags] & a) == a;
    case 4: return v[ev::type_flags] == a;
    case 5: return (v[ev::type_flags] & a) != 0;
    case 6: return (v[ev::type_flags] & a) == 0;
    case 7: return e != caller;
    case 11: return v[ev::window] == a;
    case 12: return v[ev::alive] == ALIVE_ASLEEP;
    case 13: return v[ev::script] == a;
    case 14: return entity_search_inclusion[e] != 0;
    default: return false;
    }
}

bool stop_if_self_gone(script_call &c)
{
    // Any alive value below 1 counts as gone; the script is then told to stop.
    if (c.vars[ev::alive] < 1) {
        c.stop = true;
        return true;
    }
    return false;
}

void apply_result(int result)
{
    if (result != -2) global_next_entity = result;
}
} // namespace

namespace {
// Runs an alteration over a snapshot of the processing list (alterations may
// unlink entities) and tells where the processing loop continues.
template <typename Alter> int alter_with_snapshot(int caller, Alter alter)
{
    // A single static buffer of MAX_ENTITIES ints, refilled on each call.
    static int order[MAX_ENTITIES];
    // The caller's successor is read before any alteration, because the alteration may unlink the
    // caller.
    int successor = SCRIPTING_valid_entity(caller) ? entity[caller][ev::list_next] : -1;
    int count = snapshot_processing_list(order);
    alter(order, count);
    return continuation(order, count, successor);
}

template <typename Matches> void alter_each(const int *order, int count, int mode, Matches matches)
{
    for (int i = 0; i < count; i++) {
        int e = order[i];
        // An entity that died earlier in the same walk, or before it, is skipped.
        if (entity[e][ev::alive] >= 1 && matches(e)) SCRIPTING_carry_out_alteration(e, mode);
    }
}
} // namespace

int SCRIPTING_alter_entities_by_criteria(int criterion, int a, int caller, int mode)
{
    return alter_with_snapshot(caller, [&](const int *order, int count) {
        // Criterion 8 ignores a and the list, and acts on the caller's family: ALTER_KILL kills
        // it, and every other mode becomes either sleep or wake.
        if (criterion != 8) {
            alter_each(order, count, mode, [&](int e) { return matches_criterion(e, criterion, a, caller); });
        } else if (mode == ALTER_KILL) {
            SCRIPTING_recursively_kill_entity_family(caller);
        } else {
            SCRIPTING_recursively_sleep_or_wake_entity_family(caller, mode == ALTER_SLEEP ? ALTER_SLEEP : ALTER_WAKE);
        }
    });
}

int SCRIPTING_alter_entities_by_criteria_new(int caller, int mode, int variable, int code, int value)
{
    return alter_with_snapshot(caller, [&](const int *order, int count) {
        // An invalid variable or code alters nothing, but the continuation is still computed from
        // the snapshot.
        if (variable < 0 || variable >= ENTITY_VARIABLES || code < 0 || code > 9) return;
        // One last flag is passed to every comparison in the walk, so each call can see what the
        // previous one left there.
        bool last = false;
        alter_each(order, count, mode,
                   [&](int e) { return SCRIPTING_compare(entity[e][variable], code, value, last); });
    });
}

int SCRIPTING_count_matching_entities(int variable, int code, int value, int restrict_to_marked)
{
    // An invalid variable returns 0 before any mark is touched; an invalid code still walks the
    // list and clears every mark it visits.
    if (variable < 0 || variable >= ENTITY_VARIABLES) return 0;
    int matched = 0;
    bool last = false;
    int guard = 0;
    for (int e = first_processed_entity_in_list; SCRIPTING_valid_entity(e) && guard < MAX_ENTITIES;
         e = entity[e][ev::list_next], guard++) {
        // A restricted count skips unmarked entities and leaves them unmarked. Marked ones that
        // fail are cleared, so repeated restricted counts can only narrow the marked set.
        if (restrict_to_marked != 0 && !entity_search_inclusion[e]) continue;
        bool match = code >= 0 && code <= 9 && SCRIPTING_compare(entity[e][variable], code, value, last);
        entity_search_inclusion[e] = match ? 1 : 0;
        if (match) matched++;
    }
    return matched;
}

void SCRIPTING_command_spawn(script_call &c)
{
    // With two or fewer arguments, the new entity is placed after its spawner at 0, 0.
    if (SCRIPTING_arg_count(c) <= 2) {
        SCRIPTING_spawn_entity(c.self, SCRIPTING_arg(c, 1), 0, 0, PLACE_AFTER_SPAWNER, -1);
        return;
    }
    SCRIPTING_spawn_entity(c.self, SCRIPTING_arg(c, 1), SCRIPTING_arg(c, 2), SCRIPTING_arg(c, 3),
                           SCRIPTING_arg(c, 4), -1);
}

void SCRIPTING_command_spawn_with_parameters(script_call &c)
{
    // Arguments 1 to 4 are as SPAWN's; every argument after the placement is
    // one value for the new entity, from its first spawn parameter on.
    constexpr int first_value = 5;
    int count = SCRIPTING_arg_count(c);
    // If the spawn fails, no values are written.
    int child = SCRIPTING_spawn_entity(c.self, SCRIPTING_arg(c, 1), SCRIPTING_arg(c, 2), SCRIPTING_arg(c, 3),
                                       SCRIPTING_arg(c, 4), -1);
    if (child < 0) return;
    // Every argument from slot 5 onward is one value. For example, a count of 8 copies arguments 5
    // to 7 into the first three spawn parameters.
    int values = count - first_value;
    int room = ENTITY_VARIABLES - ev::spawn_parameters;
    if (values > room) {
        OUTPUT_message_format("SPAWN_WITH_PARAMETERS gives %d values; only %d fit. The rest are dropped.", values,
                              room);
        values = room;
    }
    for (int i = 0; i < values; i++) entity[child][ev::spawn_parameters + i] = SCRIPTING_arg(c, first_value + i);
}

void SCRIPTING_command_kill(script_call &c)
{
    int32_t target = SCRIPTING_arg(c, 1);
    // Killing itself puts the caller in limbo and stops its script at once.
    if (target == c.self) {
        SCRIPTING_limbo_entity(c.self);
        c.stop = true;
        return;
    }
    if (!SCRIPTING_valid_entity(target)) return;
    // The processing loop must not land on the entity being removed.
    if (target == c.vars[ev::list_next] || target == global_next_entity) {
        // The loop moves past the target, to the target's list_next, before the target is put in
        // limbo.
        global_next_entity = entity[target][ev::list_next];
    }
    SCRIPTING_limbo_entity(target);
}

void SCRIPTING_command_alter_where(script_call &c, int mode)
{
    // The criterion value is read only from a three-argument call; otherwise it is -1.
    int32_t a = SCRIPTING_arg_count(c) == 3 ? SCRIPTING_arg(c, 2) : -1;
    apply_result(SCRIPTING_alter_entities_by_criteria(SCRIPTING_arg(c, 1), a, c.self, mode));
    // After a sleep the script stops only if the caller itself is now asleep; after any other mode
    // it stops if the caller is no longer alive.
    if (mode == ALTER_SLEEP) {
        if (c.vars[ev::alive] == ALIVE_ASLEEP) c.stop = true;
        return;
    }
    stop_if_self_gone(c);
}

void SCRIPTING_command_alter_where_variable(script_call &c)
{
    // The variable's raw slot value is used as an index into the entity variables, not as an
    // evaluated argument.
    int variable = SCRIPTING_raw_arg(c, 2).value;
    apply_result(SCRIPTING_alter_entities_by_criteria_new(c.self, SCRIPTING_arg(c, 1), variable, SCRIPTING_arg(c, 3),
                                                          SCRIPTING_arg(c, 4)));
    stop_if_self_gone(c);
}

void SCRIPTING_command_sleep_self(script_call &c)
{
    SCRIPTING_carry_out_alteration(c.self, ALTER_SLEEP);
    // The caller is always put to sleep. Its script stops only when argument 1 names the caller
    // itself.
    if (SCRIPTING_arg(c, 1) == c.self) c.stop = true;
}

void SCRIPTING_command_count_where(script_call &c)
{
    // As in ALTER_WHERE_VARIABLE, argument 4's raw value picks the variable. Argument 7 decides
    // whether the count is restricted to entities already marked.
    int variable = SCRIPTING_raw_arg(c, 4).value;
    SCRIPTING_store(c, 1,
                    SCRIPTING_count_matching_entities(variable, SCRIPTING_arg(c, 5), SCRIPTING_arg(c, 6),
                                                      SCRIPTING_arg(c, 7)));
}

void SCRIPTING_command_reset_and_spawn(script_call &c)
{
    SCRIPTING_reset_entities_and_spawn(c.self, SCRIPTING_arg(c, 1));
    // The calling script always stops after the reset.
    c.stop = true;
}

void SCRIPTING_command_set_template_from_prefab(script_call &c) { SCRIPTING_set_template_from_prefab(SCRIPTING_arg(c, 1)); }
