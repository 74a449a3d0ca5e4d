#include "editor/new_editor.h"


bool EDIT_editor_overview(bool) { return false; }
void EDIT_load_icons() {}
void EDIT_setup() {}
void EDIT_close_down() {}
