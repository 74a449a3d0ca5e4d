#include "world/world_collision.h"

#include "script_runtime/entities.h"

// Until collision maps exist, an entity that moves against tiles moves freely.
void WORLDCOLL_push_entity(int e)
{
    if (!SCRIPTING_valid_entity(e)) return;
    int32_t *v = entity[e];
    int shift = v[ev::precision_shift] < 0 ? 0 : (v[ev::precision_shift] > 31 ? 31 : v[ev::precision_shift]);
    v[ev::fine_x] = (int32_t)((uint32_t)v[ev::fine_x] + (uint32_t)v[ev::velocity_x] + (uint32_t)v[ev::extra_velocity_x]);
    v[ev::fine_y] = (int32_t)((uint32_t)v[ev::fine_y] + (uint32_t)v[ev::velocity_y] + (uint32_t)v[ev::extra_velocity_y]);
    v[ev::x] = v[ev::fine_x] >> shift;
    v[ev::y] = v[ev::fine_y] >> shift;
}
