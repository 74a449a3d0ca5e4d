/*
 * Keeps a fixed pool of entities, each a row of int32 variables in one global table, threaded onto
 * three doubly linked lists through each row's list_next and list_previous columns: the processing
 * list of entities in play, the limbo list of entities recently removed, and the free (dead) list.
 * A slot is taken from the tail of the free list, reset from the template row, and then appended
 * to or inserted into the processing list. Removal calls the leaving-play and free-data hooks,
 * unlinks the slot and puts it in limbo, where repeated limbo processing counts it back up to zero
 * before returning it to the free list. Kill, sleep and wake can spread over a family through
 * sibling, parent and child links, using shared visit marks instead of recursion. Flags are a
 * value array and a type array sized from the global parameter list.
 */
#include "script_runtime/entities.h"

#include <cstring>
#include <vector>

#include "compiler/global_param_list.h"
#include "geometry/math_stuff.h"
#include "input/control.h"
#include "storage/message_sink.h"
#include "storage/large_memory.h"
#include "storage/log.h"

// Row e holds every list link, status and script variable of entity e; the ev:: names index its
// columns.
int32_t entity[MAX_ENTITIES][ENTITY_VARIABLES];
// Copied whole into a row on each reset; the id column is overwritten afterwards.
int32_t reset_entity[ENTITY_VARIABLES];

// -1 marks an empty list. All three lists share the same two link columns, so a slot can belong to
// only one list at a time.
int first_processed_entity_in_list = -1, last_processed_entity_in_list = -1;
int first_dead_entity_in_list = -1, last_dead_entity_in_list = -1;
int first_limbo_entity_in_list = -1, last_limbo_entity_in_list = -1;
// When a family kill reaches the entity named here, this is moved on to that entity's list_next
// before the entity is unlinked.
int global_next_entity = -1;
int just_created_entity = -1;
bool not_in_collision_phase = true;
SCRIPTING_entity_hook scripting_leaving_play_hook = nullptr;
SCRIPTING_entity_hook scripting_free_data_hook = nullptr;

int free_entities = 0, used_entities = 0, limboed_entities = 0, lost_entities = 0;
int flag_count = 0;
int *flag_array = nullptr;
int *flag_type = nullptr;

namespace {
// Storage behind flag_array and flag_type. The raw pointers are taken again after each assign,
// because assign may reallocate.
std::vector<int> flag_values, flag_types;

// Visit marks for family walks: a slot is visited in this walk when its mark
// equals the walk's number, so no clearing is needed between walks.
uint32_t visit_mark[MAX_ENTITIES];
uint32_t visit_walk = 0;

uint32_t start_walk()
{
    // After 2^32 walks the counter wraps, so all marks are cleared first; otherwise a mark left
    // from long ago could equal the new number. Walk 0 is never used, which matches marks that
    // start at zero.
    if (++visit_walk == 0) {
        memset(visit_mark, 0, sizeof visit_mark);
        visit_walk = 1;
    }
    return visit_walk;
}

// The family walks follow only links that pass this test, so links to rows whose alive is not
// positive are ignored.
bool live(int e) { return SCRIPTING_valid_entity(e) && entity[e][ev::alive] > 0; }

void append_to_free_list(int e)
{
    entity[e][ev::list_next] = -1;
    entity[e][ev::list_previous] = last_dead_entity_in_list;
    if (last_dead_entity_in_list >= 0) entity[last_dead_entity_in_list][ev::list_next] = e;
    else first_dead_entity_in_list = e;
    last_dead_entity_in_list = e;
}

void append_to_limbo_list(int e)
{
    entity[e][ev::list_next] = -1;
    entity[e][ev::list_previous] = last_limbo_entity_in_list;
    if (last_limbo_entity_in_list >= 0) entity[last_limbo_entity_in_list][ev::list_next] = e;
    else first_limbo_entity_in_list = e;
    last_limbo_entity_in_list = e;
}

void unlink_from_limbo_list(int e)
{
    // A neighbour that is not a valid index means e was at that end of the list, so the head or
    // tail moves instead.
    int previous = entity[e][ev::list_previous], next = entity[e][ev::list_next];
    if (SCRIPTING_valid_entity(previous)) entity[previous][ev::list_next] = next;
    else first_limbo_entity_in_list = next;
    if (SCRIPTING_valid_entity(next)) entity[next][ev::list_previous] = previous;
    else last_limbo_entity_in_list = previous;
    entity[e][ev::list_previous] = entity[e][ev::list_next] = -1;
}

// Walks one list marking its members; stops at the pool size so a broken
// list cannot hang the recount.
int mark_list(int head, int marker)
{
    int count = 0;
    uint32_t walk = start_walk();
    for (int e = head; SCRIPTING_valid_entity(e) && count < MAX_ENTITIES; e = entity[e][ev::list_next]) {
        // Meeting an already marked row means the list loops back on itself; stopping here counts
        // each member of the cycle once.
        if (visit_mark[e] == walk) break;
        visit_mark[e] = walk;
        entity[e][ev::list_marker] = marker;
        count++;
    }
    return count;
}

void sleep_entity(int e)
{
    int32_t *self = entity[e];
    // Returning early keeps alive_before_sleep holding the state from before the first sleep, so a
    // second sleep cannot overwrite it with ALIVE_ASLEEP.
    if (self[ev::alive] == ALIVE_ASLEEP) return;
    self[ev::alive_before_sleep] = self[ev::alive];
    self[ev::alive] = ALIVE_ASLEEP;
    // A wake line of -1 leaves the resume line unchanged.
    if (self[ev::wake_line] != -1) self[ev::resume_line] = self[ev::wake_line];
}

void wake_entity(int e)
{
    // Only an asleep entity is restored; frozen or other states are left as they are.
    if (entity[e][ev::alive] == ALIVE_ASLEEP) entity[e][ev::alive] = entity[e][ev::alive_before_sleep];
}
} // namespace

void SCRIPTING_reset_entity_to_template(int e)
{
    memcpy(entity[e], reset_entity, sizeof reset_entity);
    // After a reset the id column always equals the slot index.
    entity[e][ev::id] = e;
}

void SCRIPTING_reset_pool()
{
    for (int e = 0; e < MAX_ENTITIES; e++) {
        SCRIPTING_free_entity_data(e);
        SCRIPTING_reset_entity_to_template(e);
        entity[e][ev::alive] = ALIVE_FREE;
        entity[e][ev::list_previous] = e - 1;
        // Chains slots 0 to MAX_ENTITIES-1 in order. For slot 0, e - 1 yields the -1 end marker.
        entity[e][ev::list_next] = e + 1 < MAX_ENTITIES ? e + 1 : -1;
    }
    first_dead_entity_in_list = 0;
    last_dead_entity_in_list = MAX_ENTITIES - 1;
    first_processed_entity_in_list = last_processed_entity_in_list = -1;
    first_limbo_entity_in_list = last_limbo_entity_in_list = -1;
    global_next_entity = -1;
}

void SCRIPTING_setup_data_stores()
{
    // The first reset of the pool touches all 4.25 MB of the table: the
    // large pages that fit inside it each take one fault instead of 512.
    LARGE_MEMORY_advise_large_pages(entity, sizeof entity);
    // Only the per-entity data is freed here; rows and lists are left as they are.
    for (int e = 0; e < MAX_ENTITIES; e++) SCRIPTING_free_entity_data(e);
}

void SCRIPTING_free_entity_data(int e)
{
    if (!SCRIPTING_valid_entity(e)) return;
    if (scripting_free_data_hook) scripting_free_data_hook(e);
}

void SCRIPTING_setup_flags()
{
    flag_count = GPL_list_size("FLAG");
    // Every flag starts with value -1 and type 0. A flag count of 0 gives empty arrays.
    flag_values.assign((size_t)flag_count, -1);
    flag_types.assign((size_t)flag_count, 0);
    flag_array = flag_values.data();
    flag_type = flag_types.data();
}

int SCRIPTING_take_free_slot()
{
    // Slots come from the tail, so the most recently freed slot is reused first. Right after a
    // pool reset, the first slot taken is MAX_ENTITIES-1, then MAX_ENTITIES-2.
    int e = last_dead_entity_in_list;
    if (!SCRIPTING_valid_entity(e)) return -1;
    int previous = entity[e][ev::list_previous];
    if (SCRIPTING_valid_entity(previous)) {
        entity[previous][ev::list_next] = -1;
        last_dead_entity_in_list = previous;
    } else {
        first_dead_entity_in_list = last_dead_entity_in_list = -1;
    }
    SCRIPTING_reset_entity_to_template(e);
    // The links copied from the template are cleared, so the caller gets an unlinked row that it
    // must still place on a list.
    entity[e][ev::list_previous] = entity[e][ev::list_next] = -1;
    just_created_entity = e;
    return e;
}

void SCRIPTING_append_to_processing_list(int e)
{
    entity[e][ev::list_next] = -1;
    entity[e][ev::list_previous] = last_processed_entity_in_list;
    if (SCRIPTING_valid_entity(last_processed_entity_in_list)) entity[last_processed_entity_in_list][ev::list_next] = e;
    else first_processed_entity_in_list = e;
    last_processed_entity_in_list = e;
}

void SCRIPTING_prepend_to_processing_list(int e)
{
    entity[e][ev::list_previous] = -1;
    entity[e][ev::list_next] = first_processed_entity_in_list;
    if (SCRIPTING_valid_entity(first_processed_entity_in_list)) entity[first_processed_entity_in_list][ev::list_previous] = e;
    else last_processed_entity_in_list = e;
    first_processed_entity_in_list = e;
}

void SCRIPTING_insert_into_processing_list_after(int e, int after)
{
    // An invalid anchor makes the insertion fall back to appending at the tail.
    if (!SCRIPTING_valid_entity(after)) {
        SCRIPTING_append_to_processing_list(e);
        return;
    }
    int next = entity[after][ev::list_next];
    entity[e][ev::list_previous] = after;
    entity[e][ev::list_next] = next;
    entity[after][ev::list_next] = e;
    if (SCRIPTING_valid_entity(next)) entity[next][ev::list_previous] = e;
    else last_processed_entity_in_list = e;
}

void SCRIPTING_insert_into_processing_list_before(int e, int before)
{
    // before is indexed without a check, so it must be a valid entity.
    int previous = entity[before][ev::list_previous];
    if (SCRIPTING_valid_entity(previous)) SCRIPTING_insert_into_processing_list_after(e, previous);
    else SCRIPTING_prepend_to_processing_list(e);
}

void SCRIPTING_unlink_from_processing_list(int e)
{
    int previous = entity[e][ev::list_previous], next = entity[e][ev::list_next];
    // With both links -1, e is either the only member or not on the list at all; the warning and
    // state dump fire only when it is the head.
    if (previous == -1 && next == -1) {
        if (first_processed_entity_in_list == e) {
            CONTROL_stop_and_save_active_channels("last_entity_deleted_error");
            OUTPUT_message("Deleting last Entity! Nobody is left alive! You fooooool!");
            SCRIPTING_state_dump();
        }
        // The list no longer holds it, whatever happens next.
        if (first_processed_entity_in_list == e) first_processed_entity_in_list = -1;
        if (last_processed_entity_in_list == e) last_processed_entity_in_list = -1;
        return;
    }
    if (SCRIPTING_valid_entity(previous)) entity[previous][ev::list_next] = next;
    else first_processed_entity_in_list = next;
    if (SCRIPTING_valid_entity(next)) entity[next][ev::list_previous] = previous;
    else last_processed_entity_in_list = previous;
    entity[e][ev::list_previous] = entity[e][ev::list_next] = -1;
}

void SCRIPTING_limbo_entity(int e)
{
    // Rows whose alive is not positive are skipped, so killing the same entity twice does nothing
    // the second time.
    if (!SCRIPTING_valid_entity(e) || entity[e][ev::alive] < 1) return;
    if (scripting_leaving_play_hook) scripting_leaving_play_hook(e);
    SCRIPTING_unlink_from_processing_list(e);
    SCRIPTING_free_entity_data(e);
    // A negative alive counts the ticks left in limbo: each limbo pass adds one, and the slot is
    // freed on the pass that brings it to zero, which is LIMBO_TICKS passes later.
    entity[e][ev::alive] = -LIMBO_TICKS;
    append_to_limbo_list(e);
}

void SCRIPTING_process_limbo_list()
{
    int guard = 0;
    for (int e = first_limbo_entity_in_list; SCRIPTING_valid_entity(e) && guard < MAX_ENTITIES; guard++) {
        // next is read first because unlinking clears e's links.
        int next = entity[e][ev::list_next];
        if (++entity[e][ev::alive] >= 0) {
            entity[e][ev::alive] = ALIVE_FREE;
            unlink_from_limbo_list(e);
            append_to_free_list(e);
        }
        e = next;
    }
}

void SCRIPTING_recursively_kill_entity_family(int start)
{
    if (!SCRIPTING_valid_entity(start)) return;
    // An explicit stack keeps the order of a depth-first walk (each member is
    // put in limbo after its relatives) without recursion; the visit marks
    // stop self-links and cycles.
    struct frame {
        int e;
        int stage;
    };
    // Marks let each entity be pushed at most once, so MAX_ENTITIES + 1 frames are enough. Being
    // static, the stack is shared by every call, and the walk cannot re-enter itself.
    static frame stack[MAX_ENTITIES + 1];
    int depth = 0;
    uint32_t walk = start_walk();
    visit_mark[start] = walk;
    stack[depth++] = {start, 0};
    while (depth > 0) {
        frame &top = stack[depth - 1];
        int32_t *self = entity[top.e];
        int relative = -1;
        // Stage 0 moves global_next_entity. Stages 1 to 4 each push at most one relative and cut
        // that relative's link back to this member. The final stage pops the frame and puts the
        // member in limbo.
        switch (top.stage++) {
        case 0:
            if (top.e == global_next_entity) global_next_entity = self[ev::list_next];
            continue;
        case 1:
            if (live(self[ev::next_sibling])) {
                relative = self[ev::next_sibling];
                entity[relative][ev::previous_sibling] = -1;
            }
            break;
        case 2:
            if (live(self[ev::previous_sibling])) {
                relative = self[ev::previous_sibling];
                entity[relative][ev::next_sibling] = -1;
            }
            break;
        case 3:
            if (live(self[ev::parent])) {
                relative = self[ev::parent];
                entity[relative][ev::first_child] = -1;
            }
            break;
        case 4:
            if (live(self[ev::first_child])) {
                entity[self[ev::first_child]][ev::parent] = -1;
                // Only the first child's parent link is cut, but the last child is pushed. The
                // other children are reached later through the sibling stages of the pushed
                // children.
                if (SCRIPTING_valid_entity(self[ev::last_child])) relative = self[ev::last_child];
            }
            break;
        default: {
            int e = top.e;
            depth--;
            if (entity[e][ev::alive] > 0) SCRIPTING_limbo_entity(e);
            continue;
        }
        }
        if (relative >= 0 && visit_mark[relative] != walk) {
            visit_mark[relative] = walk;
            stack[depth++] = {relative, 0};
        }
    }
}

void SCRIPTING_recursively_sleep_or_wake_entity_family(int start, int mode)
{
    if (!SCRIPTING_valid_entity(start)) return;
    // Order does not matter for sleep or wake, so a plain stack is used. Each entity is pushed
    // once, and the start entity is changed only if its alive is positive.
    static int pending[MAX_ENTITIES];
    int count = 0;
    uint32_t walk = start_walk();
    visit_mark[start] = walk;
    pending[count++] = start;
    while (count > 0) {
        int e = pending[--count];
        if (entity[e][ev::alive] > 0) {
            if (mode == ALTER_SLEEP) sleep_entity(e);
            else wake_entity(e);
        }
        const int links[4] = {entity[e][ev::next_sibling], entity[e][ev::previous_sibling], entity[e][ev::parent],
                              entity[e][ev::first_child]};
        for (int relative : links) {
            if (!live(relative) || visit_mark[relative] == walk) continue;
            visit_mark[relative] = walk;
            pending[count++] = relative;
        }
    }
}

void SCRIPTING_carry_out_alteration(int e, int mode)
{
    if (!SCRIPTING_valid_entity(e)) return;
    int32_t *self = entity[e];
    switch (mode) {
    case ALTER_KILL: SCRIPTING_limbo_entity(e); break;
    case ALTER_SLEEP: sleep_entity(e); break;
    case ALTER_WAKE: wake_entity(e); break;
    case ALTER_FREEZE:
        if (self[ev::alive] != ALIVE_FROZEN) {
            // The state before freezing is kept in the same column that sleep uses, so freezing a
            // sleeping entity records the asleep state.
            self[ev::alive_before_sleep] = self[ev::alive];
            self[ev::alive] = ALIVE_FROZEN;
        }
        break;
    case ALTER_UNFREEZE:
        if (self[ev::alive] == ALIVE_FROZEN) self[ev::alive] = self[ev::alive_before_sleep];
        break;
    default: break;
    }
}

void SCRIPTING_confirm_entity_counts()
{
    // The markers are 1 for free, 2 for processing and 3 for limbo. Any row left at 0 is counted
    // as lost, for example a slot that was taken but never placed on a list.
    for (int e = 0; e < MAX_ENTITIES; e++) entity[e][ev::list_marker] = 0;
    used_entities = mark_list(first_processed_entity_in_list, 2);
    limboed_entities = mark_list(first_limbo_entity_in_list, 3);
    free_entities = mark_list(first_dead_entity_in_list, 1);
    lost_entities = 0;
    for (int e = 0; e < MAX_ENTITIES; e++) {
        if (entity[e][ev::list_marker] == 0) lost_entities++;
    }
}

int SCRIPTING_find_next_entity() { return SCRIPTING_take_free_slot(); }

int SCRIPTING_spawn_restored_entity_last()
{
    int e = SCRIPTING_take_free_slot();
    if (e < 0) return -1;
    SCRIPTING_append_to_processing_list(e);
    // A restored entity goes to the end of the processing list and is marked running at once.
    entity[e][ev::alive] = ALIVE_RUNNING;
    return e;
}

void SCRIPTING_move_by_velocity(int e)
{
    int32_t *v = entity[e];
    // Positions are fixed point with precision_shift fraction bits. For example, fine_x 1000 plus
    // velocity 24 gives 1024, and with shift 4 that makes x 64. The shift is clamped to 0 through
    // 31.
    v[ev::fine_x] = MATH_wrap_add(v[ev::fine_x], MATH_wrap_add(v[ev::velocity_x], v[ev::extra_velocity_x]));
    v[ev::fine_y] = MATH_wrap_add(v[ev::fine_y], MATH_wrap_add(v[ev::velocity_y], v[ev::extra_velocity_y]));
    int shift = v[ev::precision_shift] < 0 ? 0 : (v[ev::precision_shift] > 31 ? 31 : v[ev::precision_shift]);
    v[ev::x] = v[ev::fine_x] >> shift;
    v[ev::y] = v[ev::fine_y] >> shift;
}

void SCRIPTING_set_flag_by_name(const char *name, int value)
{
    // Unknown names and indices outside the flag arrays are ignored. Setting a flag also resets
    // its type to 0.
    int flag = GPL_find_word_value("FLAG", name);
    if (flag < 0 || flag >= flag_count) return;
    flag_array[flag] = value;
    flag_type[flag] = 0;
}
