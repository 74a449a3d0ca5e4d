#include "world/tilesets.h"

void TILESETS_load_all() {}
void TILESETS_save_all() {}
bool TILESETS_edit(bool, int) { return false; }
void TILESETS_invert_tile_solidity() {}
