#include "geometry/object_collision.h"

int object_collision_entity_count = 0;
int object_collision_pair_tests = 0;

void OBJCOLL_remove_entity(int) {}
