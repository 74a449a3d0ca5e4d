/*
 * Keeps one bounded event queue per entity slot, in a file-local array indexed by entity number. A
 * queue exists only between create and free: posting needs a created queue on the receiving
 * entity, while taking from an uncreated or empty one yields -1. Priorities are held in ascending
 * order, with senders in a parallel vector, so the highest is always at the end and is taken by
 * shrinking the count.
 */
#include "script_runtime/events.h"

#include <cstddef>

#include "presentation/output.h"
#include "script_runtime/entities.h"

namespace {
entity_event_queue ent_event_queues[MAX_ENTITIES];
}

void EVENT_create_queue(int e, int capacity)
{
    if (!SCRIPTING_valid_entity(e)) return;
    entity_event_queue &queue = ent_event_queues[e];
    if (queue.created) {
        OUTPUT_message("Already created queue for this entity!");
        return;
    }
    // A capacity outside 1..EVENT_MAX_CAPACITY leaves the slot without a queue, so later posts to
    // it are refused.
    if (capacity < 1 || capacity > EVENT_MAX_CAPACITY) {
        OUTPUT_message_format("Event queue capacity %d for entity %d is outside 1..%d; no queue was created.",
                              capacity, e, EVENT_MAX_CAPACITY);
        return;
    }
    queue.priorities.assign((size_t)capacity, 0);
    queue.senders.assign((size_t)capacity, -1);
    queue.capacity = capacity;
    queue.count = 0;
    queue.created = true;
}

void EVENT_free_queue(int e)
{
    if (!SCRIPTING_valid_entity(e) || !ent_event_queues[e].created) return;
    // A default record releases both vectors and clears created, so the slot can be created again.
    ent_event_queues[e] = entity_event_queue();
}

void EVENT_empty_queue(int e)
{
    // Only the count is cleared; the capacity and storage stay.
    if (SCRIPTING_valid_entity(e)) ent_event_queues[e].count = 0;
}

void EVENT_add_event_to_queue(int sender, int owner, int priority)
{
    if (!SCRIPTING_valid_entity(owner) || !ent_event_queues[owner].created) {
        OUTPUT_message("Bork!");
        return;
    }
    entity_event_queue &queue = ent_event_queues[owner];
    int32_t *priorities = queue.priorities.data();
    int32_t *senders = queue.senders.data();
    int n = queue.count;
    if (n < queue.capacity) {
        int place = n;
        // Insertion works from the end, and the new event goes below every equal priority. With
        // [1,3,3], adding 3 gives [1,3new,3,3], and the older 3s are taken first.
        while (place > 0 && priorities[place - 1] >= priority) {
            priorities[place] = priorities[place - 1];
            senders[place] = senders[place - 1];
            place--;
        }
        priorities[place] = priority;
        senders[place] = sender;
        queue.count = n + 1;
        return;
    }
    // In a full queue, found counts the held priorities below the new one. With [2,5,8], adding 6
    // gives found 2, shifts out the lowest (2) and leaves [5,6,8]. Adding 5 instead gives found 1
    // and [5,5,8].
    int found = 0;
    while (found < n && priorities[found] < priority) found++;
    if (found == 0) return; // not above the lowest held: dropped
    for (int i = 0; i < found - 1; i++) {
        priorities[i] = priorities[i + 1];
        senders[i] = senders[i + 1];
    }
    priorities[found - 1] = priority;
    senders[found - 1] = sender;
}

int EVENT_get_event_from_queue(int e, int *sender)
{
    if (!SCRIPTING_valid_entity(e) || !ent_event_queues[e].created || ent_event_queues[e].count == 0) {
        if (sender) *sender = -1;
        return -1;
    }
    entity_event_queue &queue = ent_event_queues[e];
    queue.count--;
    if (sender) *sender = queue.senders[(size_t)queue.count];
    return queue.priorities[(size_t)queue.count];
}

const entity_event_queue *EVENT_queue_of(int e)
{
    return SCRIPTING_valid_entity(e) ? &ent_event_queues[e] : nullptr;
}
