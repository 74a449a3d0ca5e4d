#pragma once
// Bringing the tile world in at start-up: tilesets and tilemaps from their
// text files or ".dat" forms with the fallbacks between them, the size check,
// the tilemap link report and the zone shortcut lists.

// Loads tilesets and tilemaps: from the text files when `verbose`, else from
// "tilesets.dat" and "tilemaps.dat", each falling back to the text files when
// its ".dat" fails; then checks every map's size, reloading the text files
// once when a map is unusable.
void WORLD_load_tilesets_and_tilemaps(bool verbose);
// True when there are maps and every one has a usable size and cells.
bool TILEMAPS_have_valid_dimensions();
// Resolves each map's tileset (with a fallback), its spawn points' scripts
// and parameters and its waypoint connections, writing the link report.
// False when a map names a tileset that cannot be found.
bool TILEMAPS_confirm_links();
// Each zone's pixel rectangle from its cells and the map's tile size.
void TILEMAPS_create_real_zone_sizes();
// Each zone's list of the spawn points inside its pixel rectangle.
void TILEMAPS_create_zone_spawn_point_lists();
