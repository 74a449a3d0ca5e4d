#pragma once
// Mode 1 of the tilemap editor: drawing, selecting, moving, resizing,
// naming, typing and deleting a map's room zones, and the autozone
// dialogue that tiles the map with zones in one go.
#include <cstdint>
#include <vector>

// The first zone whose handle (a square of 32 / zoom map pixels at its
// top-left corner) holds the map pixel (x, y); -1 when none.
int ROOMZONES_check_zone_handle(int map, int x, int y, float zoom);
// The part of a zone under the map pixel (x, y): 1 to 9 read as a 3 x 3
// grid (1 top-left corner, 2 top side, 3 top-right corner, 4 left side,
// 5 the body, 6 right side, 7 bottom-left, 8 bottom side, 9 bottom-right),
// -1 outside the zone. `margin` is the reach of the sides in map pixels.
int ROOMZONES_zone_part_at(int map, int zone, int x, int y, int margin);
// Runs one frame of the autozone dialogue with its boxes at (x, y); `step`
// is its step (1 the first question). Returns 1 while it is open and 0 when
// it has finished, whether zones were made or it was left.
int ROOMZONES_autozone_dialogue(int map, int *step, int mouse_x, int mouse_y, int x, int y);
// Starts the dialogue's values afresh: zones of the room guide's size, no
// gaps, no offset.
void ROOMZONES_autozone_reset();

// The zone selected in the editor, -1 for none.
int ROOMZONES_editor_selected_zone();

// A map's zones (and its zone uid counter) as bytes, and back: the undo
// history's record of a zone edit.
std::vector<uint8_t> ROOMZONES_snapshot(int map);
void ROOMZONES_restore_snapshot(int map, const std::vector<uint8_t> &bytes);
