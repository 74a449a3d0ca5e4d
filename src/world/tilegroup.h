#pragma once
// Tilemap groups: one byte per map cell joining neighbouring cells of one
// layer into a block. 0 is no group, 1-15 a mask of the neighbours in the
// same group (1 up, 2 right, 4 down, 8 left), 99 a cell being added to a group.
#include "world/tilemaps.h"

// The mark of a cell, or -1 outside the map.
int TILEGROUPS_read_group_tile(int map, int layer, int x, int y);
// Positions outside the map are ignored.
void TILEGROUPS_write_group_tile(int map, int layer, int x, int y, int value);
// Writes 99 (absorb) or 0 (reset) into the cell and into every cell joined to
// it through the old marks' direction bits.
void TILEGROUPS_alter_group(int map, int layer, int x, int y, bool reset);
void TILEGROUPS_absorb_group(int map, int layer, int x, int y);
void TILEGROUPS_reset_group(int map, int layer, int x, int y);
// Turns a layer's 99 marks into neighbour masks (a marked cell with no marked
// neighbour becomes 0).
void TILEGROUPS_create_group(int map, int layer);
