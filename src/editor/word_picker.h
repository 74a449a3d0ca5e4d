#pragma once
// The word-list picker: a dialogue that chooses a word of a word list (or a
// number from a number pad). Run it once per frame while it is open.

constexpr int EDIT_PICKER_WIDTH = 480, EDIT_PICKER_HEIGHT = 384;

// Returns 1 while the picker is open and 0 in the frame a choice is made:
// the list's name is then in `list` and the word (or the number as text, or
// "UNSET") in `word`; both are the caller's 64-character buffers. With
// list_fixed the list column shows only the caller's list.
int EDIT_gpl_list_menu(int x, int y, char *list, char *word, bool list_fixed);
// Closes a picker without a choice (the caller's dialogue was left).
void EDIT_gpl_list_menu_reset();
