#include "world/tilemaps.h"

void TILEMAPS_load_all() {}
void TILEMAPS_save_all() {}
bool TILEMAPS_edit(bool, int) { return false; }
