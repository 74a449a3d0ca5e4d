#pragma once
// Scripted input for headless runs: a text file of commands played through
// the input layer's test seam, one step per tick, so that the editor and the
// game can be driven as a person would drive them (tests, the screenshots of
// the guides). Commands, one per line ("#" starts a comment):
//   mouse X Y          move the pointer (screen pixels)
//   down NAME          hold a key or mouse button ("LMB", "RMB", "MMB")
//   up NAME            release it
//   tap NAME           hold it for this tick, release it before the next
//   click X Y          move to X Y and tap the left button
//   wheel N            roll the wheel N steps (positive away from the user)
//   wait N             let N ticks pass (each tick otherwise runs the commands up to the next wait)
//   screenshot FILE    write the frame drawn after this tick to FILE (PNG)
//   quit               as if the window were closed
// Key names are the control layer's ("a", "F3", "Escape", "Cursor Left",
// "Left Shift", "Left Control", ...; case and spaces do not matter) or one
// of the short forms ESC, LSHIFT, RSHIFT, LCTRL, RCTRL, LEFT, RIGHT, UP, DOWN, DEL.
#include <string>

// Reads the file and switches the input layer to its test seam; false (with
// a message naming the file and line) when the file cannot be read or holds
// a line it does not understand.
bool INPUT_SCRIPT_load(const char *file_name);
bool INPUT_SCRIPT_active();
// True once every command has run.
bool INPUT_SCRIPT_finished();
// Runs the commands due in this tick; call once per tick before the input update.
void INPUT_SCRIPT_step();
// The screenshot the last step asked for ("" when none); cleared when read.
std::string INPUT_SCRIPT_take_screenshot_request();
// Parses one line into its command (for tests); false with a reason.
bool INPUT_SCRIPT_check_line(const char *line, std::string *why);
void INPUT_SCRIPT_reset();
