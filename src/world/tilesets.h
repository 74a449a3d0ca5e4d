#pragma once
// Tilesets.

void TILESETS_load_all();
void TILESETS_save_all();
// The tileset editor screen; returns the new first-call flag.
bool TILESETS_edit(bool first_call, int tileset);
// Turns every tile's solid sides between the stored form and the play form.
void TILESETS_invert_tile_solidity();
