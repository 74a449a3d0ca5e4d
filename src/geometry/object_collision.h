#pragma once
// Entity-to-entity collision through the bucket grid.

extern int object_collision_entity_count; // entities entered in buckets this tick
extern int object_collision_pair_tests;   // pair tests performed this tick

// Takes an entity out of the collision and area buckets (it is leaving play).
void OBJCOLL_remove_entity(int e);
