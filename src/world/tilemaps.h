#pragma once
// Tilemaps and their level objects.

void TILEMAPS_load_all();
void TILEMAPS_save_all();
// The tilemap editor screen; returns the new first-call flag.
bool TILEMAPS_edit(bool first_call, int tilemap);

#include <cstdint>

// What drawing needs of one layer of a tilemap.
struct TILEMAPS_layer_view {
    int width = 0, height = 0;             // cells
    const int16_t *tiles = nullptr;        // the layer's height x width tile numbers, row by row
    const int16_t *skip_counts = nullptr;  // empty-run table of the layer's cells, or null
    int tile_size = 0;                     // pixels, from the map's tileset
    int tile_bitmap = -1;                  // the tileset's bitmap
};
// False when the map, the layer or its tileset is missing.
bool TILEMAPS_get_layer_view(int map, int layer, TILEMAPS_layer_view &view);
