#include "editor/modes.h"

// The object editors of modes 1 to 8 are not built yet: entering one says
// so in the status line, and the frame's keys, view and help work as in
// every mode.
namespace {
int not_built(int message, int mode)
{
    if (message == EDIT_MESSAGE_ENTER) EDIT_status("%s: NOT BUILT YET", EDIT_mode_name(mode));
    return 0;
}
} // namespace

int SPAWNPOINTS_edit_spawn_points(int message, const EDIT_mode_call &) { return not_built(message, 2); }
int PATHS_edit_paths(int message, const EDIT_mode_call &) { return not_built(message, 3); }
int TILEGROUPS_edit_tile_grouping(int message, const EDIT_mode_call &) { return not_built(message, 6); }
int HELPERTAGS_edit_helper_tagging(int message, const EDIT_mode_call &) { return not_built(message, 7); }
int TILEMAPS_edit_vertex_colours(int message, const EDIT_mode_call &) { return not_built(message, 8); }
