#include "world/world_collision.h"

#include "script_runtime/entities.h"

// Until collision maps exist, an entity that moves against tiles moves freely.
void WORLDCOLL_push_entity(int e)
{
    if (SCRIPTING_valid_entity(e)) SCRIPTING_move_by_velocity(e);
}
