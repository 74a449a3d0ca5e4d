#pragma once
// Mode 4 of the tilemap editor: the AI zones of one layer of the current
// map. Gates are drawn along rows and columns of cell corners, remote
// connections join two cells in three steps, and the zones with their leak
// flags are rebuilt after every change (on request when the layer is too
// large to rebuild within a frame or two).
#include <cstdint>
#include <vector>

// Layers with more cells than this are rebuilt only when the designer asks
// (the panel's "REBUILD ZONES" box): a rebuild of this many cells takes well
// under a second.
constexpr int64_t AIZONES_AUTO_REBUILD_CELLS = (int64_t)2048 * 2048;

// The editor's private mode: 0 gates, 1 remote connections.
int AIZONES_editor_mode();
// True while the zones shown are not those of the map's gates and remotes.
bool AIZONES_editor_zones_stale();
// The stage of the remote connection being made: 0 none, 1 the button is
// held on its start cell, 2 waiting for the end cell.
int AIZONES_editor_remote_stage();

// A map's gates and remote connections as bytes, and back: the undo
// history's record of an AI zone edit. Restoring asks for a rebuild.
std::vector<uint8_t> AIZONES_snapshot(int map);
void AIZONES_restore_snapshot(int map, const std::vector<uint8_t> &bytes);

// The view: solid cells of the layer filled red over black, then the zones
// in their group colours, the gates (flagged ones highlighted) and the
// remote connections with their direction.
void AIZONES_draw_collision_view(int map, int layer, int view_x, int view_y, int view_width, int view_height,
                                 float zoom);
void AIZONES_draw_ai_zones_and_gates(int map, int view_x, int view_y, int view_width, int view_height, float zoom);
