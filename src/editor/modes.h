#pragma once
// The nine editing modes of the tilemap editor. Each takes a message of the
// mode protocol and the frame's view; it returns non-zero while it owns the
// input (a dialogue is open), and the frame then skips its own keys.
#include "editor/editor.h"

int TILEMAPS_edit_tilemap(int message, const EDIT_mode_call &call);        // 0
int ROOMZONES_edit_room_zones(int message, const EDIT_mode_call &call);    // 1
int SPAWNPOINTS_edit_spawn_points(int message, const EDIT_mode_call &call); // 2
int PATHS_edit_paths(int message, const EDIT_mode_call &call);             // 3
int AIZONES_edit_ai_zones(int message, const EDIT_mode_call &call);        // 4
int AINODES_edit_ai_nodes(int message, const EDIT_mode_call &call);        // 5
int TILEGROUPS_edit_tile_grouping(int message, const EDIT_mode_call &call); // 6
int HELPERTAGS_edit_helper_tagging(int message, const EDIT_mode_call &call); // 7
int TILEMAPS_edit_vertex_colours(int message, const EDIT_mode_call &call); // 8

int TILEMAPS_edit_call_appropriate_editor(int mode, int message, const EDIT_mode_call &call);

// Mode 0's layer-display choice: 0 all layers, 1 the layers up to the
// editing one, 2 the editing one only. The frame draws the map by it.
int TILEMAPS_layer_display_choice();
// The width and height of the map's part of the screen that a mode leaves:
// modes 0 to 5 keep a 256-pixel panel on the right, grouping and helper tags
// a 96-pixel strip along the bottom, vertex colours a 128-pixel strip.
int TILEMAPS_mode_view_width(int mode, bool dialogues_shown);
int TILEMAPS_mode_view_height(int mode, bool dialogues_shown);
// Names of the modes, for the status line.
const char *EDIT_mode_name(int mode);
