#include "world/tilemaps.h"

void TILEMAPS_load_all() {}
void TILEMAPS_save_all() {}
bool TILEMAPS_edit(bool, int) { return false; }

// Minimal until tilemaps are loaded: no map has layers.
bool TILEMAPS_get_layer_view(int, int, TILEMAPS_layer_view &view)
{
    view = TILEMAPS_layer_view{};
    return false;
}
