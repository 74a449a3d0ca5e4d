#pragma once
// Entity event queues: bounded priority queues that other entities post into.
#include <cstddef>
#include <cstdint>
#include <vector>

struct entity_event_queue {
    bool created = false;
    int32_t count = 0;
    int32_t capacity = 0;
    std::vector<int32_t> priorities; // ascending
    std::vector<int32_t> senders;
};

constexpr int EVENT_MAX_CAPACITY = 65536;

void EVENT_create_queue(int entity, int capacity);
void EVENT_free_queue(int entity);
void EVENT_empty_queue(int entity);
void EVENT_add_event_to_queue(int sender, int owner, int priority);
// Highest priority first (oldest first among equals); -1 and sender -1 when empty.
int EVENT_get_event_from_queue(int entity, int *sender);
const entity_event_queue *EVENT_queue_of(int entity);
