#pragma once
// Moving entities against the tile world.

// Moves an entity by its velocity through the current collision map.
void WORLDCOLL_push_entity(int e);
