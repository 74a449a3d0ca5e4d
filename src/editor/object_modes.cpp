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

int AIZONES_edit_ai_zones(int message, const EDIT_mode_call &) { return not_built(message, 4); }
int AINODES_edit_ai_nodes(int message, const EDIT_mode_call &) { return not_built(message, 5); }
