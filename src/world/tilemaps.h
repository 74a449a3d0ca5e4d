#pragma once
// Tilemaps and their level objects.

void TILEMAPS_load_all();
void TILEMAPS_save_all();
// The tilemap editor screen; returns the new first-call flag.
bool TILEMAPS_edit(bool first_call, int tilemap);
