#pragma once
// Bitmaps and sprites: the "SPRITES" list loaded into bitmaps and frames.

// Loads every entry of the "SPRITES" list. Minimal until sprites exist:
// nothing is loaded.
void GRAPHICS_load_graphics();
