#pragma once
// The editor's undo history: one history for the whole session, across maps
// and modes. Every change the editor makes is recorded between
// EDIT_UNDO_begin and EDIT_UNDO_end as one step (a held-button stroke, a
// fill, a resize, a paste): the cells or records changed, before and after,
// never whole-map copies. The oldest steps are dropped when the history
// grows past its memory budget.
#include <cstddef>
#include <cstdint>
#include <vector>

// The per-cell arrays of a map that steps record.
enum EDIT_cell_array : uint8_t {
    EDIT_CELLS_TILES = 0,
    EDIT_CELLS_GROUP_MARKS,
    EDIT_CELLS_HELPER_TYPE,
    EDIT_CELLS_HELPER_X,
    EDIT_CELLS_HELPER_Y,
    // Vertex colours, one float (kept as its bits) per element: three per
    // cell, twelve per cell, three per layer.
    EDIT_CELLS_SIMPLE_COLOURS,
    EDIT_CELLS_COMPLEX_COLOURS,
    EDIT_CELLS_LAYER_COLOURS,
    EDIT_CELL_ARRAYS
};

constexpr size_t EDIT_UNDO_DEFAULT_BUDGET = (size_t)256 << 20;

// Starts a step; nested begins join the outer step. Every change up to the
// matching end belongs to it; a step that changed nothing is dropped.
void EDIT_UNDO_begin(const char *label);
void EDIT_UNDO_end();
bool EDIT_UNDO_in_step();

// Writes one cell of a map's array and records it (nothing when the value is
// already there). Outside a step the change is a step of its own.
void EDIT_UNDO_set_cell(int map, EDIT_cell_array array, int64_t index, int32_t value);
// A vertex colour component (an element of one of the colour arrays).
void EDIT_UNDO_set_colour(int map, EDIT_cell_array array, int64_t index, float value);
// A tile by position; cells outside the map are ignored.
void EDIT_UNDO_set_tile(int map, int layer, int x, int y, int tile);

// A change of anything else (level objects, a map's tileset, its size): the
// record's bytes before and after, and how to put either back. `apply` gets
// the map and the bytes to restore.
using EDIT_UNDO_apply = void (*)(int map, const std::vector<uint8_t> &bytes);
void EDIT_UNDO_record(int map, EDIT_UNDO_apply apply, std::vector<uint8_t> before, std::vector<uint8_t> after);

// Undoes or redoes the last step; false when there is none. The label of
// the step goes to *label when given.
bool EDIT_UNDO_undo(const char **label = nullptr);
bool EDIT_UNDO_redo(const char **label = nullptr);

int EDIT_UNDO_undo_steps();
int EDIT_UNDO_redo_steps();
size_t EDIT_UNDO_memory_used();
void EDIT_UNDO_set_budget(size_t bytes);
// True once after a step that was too large for the budget (or for memory)
// was made: the change stays, but it and every step before it cannot be
// undone any more.
bool EDIT_UNDO_take_history_lost();
void EDIT_UNDO_clear();

// Called for every cell rectangle a change, an undo or a redo touches (the
// view's cache redraws it; saves know the map changed). Layer -1: all layers.
using EDIT_UNDO_changed_hook = void (*)(int map, int layer, int x1, int y1, int x2, int y2);
void EDIT_UNDO_set_changed_hook(EDIT_UNDO_changed_hook hook);
