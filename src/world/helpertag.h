#pragma once
// Helper tags: per map cell a small type number (0 none) and an offset in
// cells, as signed bytes, pointing to another cell; markers for the designer.
#include "world/tilemaps.h"

// Sets the type unless `type` is -1 (or 255) and always both offsets, which
// are kept to -128..127; cells outside the map are ignored.
void HELPERTAGS_put_helper_tag(int map, int x, int y, int layer, int x_offset, int y_offset, int type);
// The tag of a cell; false (and zeros) outside the map.
bool HELPERTAGS_get_helper_tag(int map, int x, int y, int layer, int *type, int *x_offset, int *y_offset);
