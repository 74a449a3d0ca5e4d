#include "geometry/object_collision.h"

// No grid exists until a world size is requested; every step is a no-op.
int collision_entity_count = 0;
int collision_actual_count = 0;

void OBCOLL_close_down_collision_buckets() {}
void OBCOLL_update_collision_window() {}
void OBCOLL_update_buffer() {}
void OBCOLL_open_up_collision_buckets() {}
void OBCOLL_add_to_collision_bucket(int) {}
void OBCOLL_remove_from_collision_bucket(int) {}
void OBCOLL_add_to_general_area_bucket(int) {}
void OBCOLL_remove_from_general_area_bucket(int) {}
void OBCOLL_collision_handler()
{
    collision_entity_count = 0;
    collision_actual_count = 0;
}
void OBCOLL_free_collision_buffers() {}
