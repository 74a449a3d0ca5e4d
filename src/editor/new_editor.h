#pragma once
// The editor framework.

bool EDIT_editor_overview(bool first_call);
void EDIT_load_icons();
void EDIT_setup();
void EDIT_close_down();
