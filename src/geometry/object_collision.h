#pragma once
// Entity-to-entity collision through a grid of buckets over the world.

extern int collision_entity_count; // entities visited by the last handler run
extern int collision_actual_count; // candidate pairs examined

void OBCOLL_close_down_collision_buckets();
void OBCOLL_update_collision_window();
void OBCOLL_update_buffer();
void OBCOLL_open_up_collision_buckets();
void OBCOLL_add_to_collision_bucket(int e);
void OBCOLL_remove_from_collision_bucket(int e);
void OBCOLL_add_to_general_area_bucket(int e);
void OBCOLL_remove_from_general_area_bucket(int e);
void OBCOLL_collision_handler();
void OBCOLL_free_collision_buffers();
