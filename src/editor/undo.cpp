/*
 * Applies edits to tilemap cell arrays and to whole per-map records at once, and keeps what is
 * needed to reverse them in undoable steps. Callers may bracket a batch with EDIT_UNDO_begin and
 * EDIT_UNDO_end, which nest and close the step only at the outermost end; otherwise each setter
 * opens and closes its own step. Changes to consecutive cells are merged into runs, either uniform
 * or with literal per-cell values. Records keep before and after byte blobs that are replayed
 * through a callback. Finished steps go onto an undo deque kept under a memory budget, and undo
 * and redo move steps between the two deques, reporting changed areas to an optional hook.
 */
#include "editor/undo.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <new>
#include <string>

#include "world/tilemaps.h"

namespace {
// A run of consecutive cells of one array: either all held old_value and
// now hold new_value, or (literal) each cell's old and new values are kept
// in the step's value list from `first_value` on, two per cell.
struct cell_run {
    int32_t map;
    uint8_t array;
    bool literal;
    // First element index in the flat array, and the number of consecutive elements from there.
    int64_t start;
    int64_t count;
    int32_t old_value, new_value;
    // Used only when literal is set; for a uniform run old_value and new_value apply to every
    // cell.
    size_t first_value;
};

struct record_change {
    int32_t map;
    // Called with the map and either blob to put that state back; a null callback is skipped on
    // replay.
    EDIT_UNDO_apply apply;
    std::vector<uint8_t> before, after;
};

struct step {
    // The pointer is stored, not the text, so a label must outlive the step.
    const char *label = "";
    std::vector<cell_run> runs;
    std::vector<int32_t> values; // old and new values of literal runs
    std::vector<record_change> records;
    // Changes in the order they were made: a run's index, or a record's
    // index with the top bit set.
    std::vector<uint32_t> order;
    // Estimated cost from step_bytes, added to used when the step is pushed.
    size_t bytes = 0;
};

// Marks an order entry as a record index; without it the entry is a run index.
constexpr uint32_t RECORD_BIT = 0x80000000u;

std::deque<step> undo_steps, redo_steps;
step current;
// Nesting level of begin/end; a step is recorded only while it is above 0.
int depth = 0;
// The step being recorded outgrew the budget (or memory): it cannot be
// undone, and the steps before it could not be undone after it either.
bool current_too_large = false;
bool history_lost = false;
size_t budget = EDIT_UNDO_DEFAULT_BUDGET;
// Sum of bytes of every step in both deques.
size_t used = 0;
EDIT_UNDO_changed_hook changed_hook = nullptr;

// Capacities are counted rather than sizes, so memory reserved by the vectors counts against the
// budget too.
size_t step_bytes(const step &s)
{
    size_t bytes = sizeof(step) + s.runs.capacity() * sizeof(cell_run) + s.order.capacity() * sizeof(uint32_t) +
                   s.values.capacity() * sizeof(int32_t);
    for (const record_change &r : s.records) bytes += sizeof(record_change) + r.before.capacity() + r.after.capacity();
    return bytes;
}

// A map number is valid only as an index within cm.
bool valid_map(int map) { return map >= 0 && map < (int)cm.size(); }

// The array's element count for a map, and reading and writing one element.
int64_t array_size(const tilemap_record &m, int array)
{
    switch (array) {
    case EDIT_CELLS_TILES: return (int64_t)m.tiles.size();
    case EDIT_CELLS_GROUP_MARKS: return (int64_t)m.group_marks.size();
    case EDIT_CELLS_HELPER_TYPE: return (int64_t)m.helper_tag_type.size();
    case EDIT_CELLS_HELPER_X: return (int64_t)m.helper_tag_x.size();
    case EDIT_CELLS_HELPER_Y: return (int64_t)m.helper_tag_y.size();
    case EDIT_CELLS_SIMPLE_COLOURS: return (int64_t)m.simple_vertex_colours.size();
    case EDIT_CELLS_COMPLEX_COLOURS: return (int64_t)m.complex_vertex_colours.size();
    case EDIT_CELLS_LAYER_COLOURS: return (int64_t)m.layer_vertex_colours.size();
    default: return 0;
    }
}

bool colour_array(int array)
{
    return array == EDIT_CELLS_SIMPLE_COLOURS || array == EDIT_CELLS_COMPLEX_COLOURS ||
           array == EDIT_CELLS_LAYER_COLOURS;
}

// Any array other than the first two colour arrays gets the layer colours, so callers check
// colour_array first.
template <typename Map> auto &colours_of(Map &m, int array)
{
    if (array == EDIT_CELLS_SIMPLE_COLOURS) return m.simple_vertex_colours;
    if (array == EDIT_CELLS_COMPLEX_COLOURS) return m.complex_vertex_colours;
    return m.layer_vertex_colours;
}

// Colours are kept as their raw bits so they fit the int32 value fields and compare exactly.
int32_t float_bits(float value)
{
    int32_t bits;
    memcpy(&bits, &value, sizeof bits);
    return bits;
}

float bits_float(int32_t bits)
{
    float value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

// The caller must have checked the index against array_size.
int32_t read_cell(const tilemap_record &m, int array, int64_t i)
{
    switch (array) {
    case EDIT_CELLS_TILES: return m.tiles[(size_t)i];
    case EDIT_CELLS_GROUP_MARKS: return m.group_marks[(size_t)i];
    case EDIT_CELLS_HELPER_TYPE: return m.helper_tag_type[(size_t)i];
    case EDIT_CELLS_HELPER_X: return m.helper_tag_x[(size_t)i];
    case EDIT_CELLS_HELPER_Y: return m.helper_tag_y[(size_t)i];
    case EDIT_CELLS_SIMPLE_COLOURS:
    case EDIT_CELLS_COMPLEX_COLOURS:
    case EDIT_CELLS_LAYER_COLOURS: return float_bits(colours_of(m, array)[(size_t)i]);
    default: return 0;
    }
}

void write_cells(tilemap_record &m, int array, int64_t start, int64_t count, int32_t value)
{
    int64_t size = array_size(m, array);
    // Writing start > size - count rather than start + count > size keeps the sum from
    // overflowing; a count of 0 or less writes nothing.
    if (start < 0 || count <= 0 || start > size - count) return;
    size_t a = (size_t)start, z = (size_t)(start + count);
    switch (array) {
    case EDIT_CELLS_TILES: std::fill(m.tiles.begin() + a, m.tiles.begin() + z, (int16_t)value); break;
    case EDIT_CELLS_GROUP_MARKS: std::fill(m.group_marks.begin() + a, m.group_marks.begin() + z, (uint8_t)value); break;
    case EDIT_CELLS_HELPER_TYPE:
        std::fill(m.helper_tag_type.begin() + a, m.helper_tag_type.begin() + z, (uint8_t)value);
        break;
    case EDIT_CELLS_HELPER_X: std::fill(m.helper_tag_x.begin() + a, m.helper_tag_x.begin() + z, (int8_t)value); break;
    case EDIT_CELLS_HELPER_Y: std::fill(m.helper_tag_y.begin() + a, m.helper_tag_y.begin() + z, (int8_t)value); break;
    case EDIT_CELLS_SIMPLE_COLOURS:
    case EDIT_CELLS_COMPLEX_COLOURS:
    case EDIT_CELLS_LAYER_COLOURS: {
        std::vector<float> &colours = colours_of(m, array);
        std::fill(colours.begin() + a, colours.begin() + z, bits_float(value));
        break;
    }
    default: break;
    }
}

// Tells the hook which cells a run covers.
void report_run(const cell_run &r)
{
    if (!changed_hook || !valid_map(r.map)) return;
    const tilemap_record &m = cm[(size_t)r.map];
    if (m.width <= 0 || m.height <= 0) return;
    if (colour_array(r.array)) {
        // Colour elements are not cells: the whole map is reported.
        changed_hook(r.map, -1, 0, 0, m.width - 1, m.height - 1);
        return;
    }
    int64_t layer_cells = (int64_t)m.width * m.height;
    int64_t first = r.start, last = r.start + r.count - 1;
    int layer = (int)(first / layer_cells);
    if (last / layer_cells != layer) {
        changed_hook(r.map, -1, 0, 0, m.width - 1, m.height - 1);
        return;
    }
    int y1 = (int)((first % layer_cells) / m.width), y2 = (int)((last % layer_cells) / m.width);
    if (y1 == y2) {
        changed_hook(r.map, layer, (int)(first % m.width), y1, (int)(last % m.width), y2);
    } else {
        changed_hook(r.map, layer, 0, y1, m.width - 1, y2);
    }
}

void report_whole_map(int map)
{
    if (!changed_hook || !valid_map(map)) return;
    const tilemap_record &m = cm[(size_t)map];
    changed_hook(map, -1, 0, 0, m.width - 1, m.height - 1);
}

// Only undo steps are dropped, oldest first; redo steps keep their share of used.
void drop_oldest_over_budget()
{
    // The step just made is always kept, even when it alone is over budget.
    while (used > budget && undo_steps.size() > 1) {
        used -= undo_steps.front().bytes;
        undo_steps.pop_front();
    }
}

void clear_redo()
{
    // A new step makes redo impossible, so the redo steps and their memory are discarded.
    for (const step &s : redo_steps) used -= s.bytes;
    redo_steps.clear();
}

// The last run is reported here because runs are reported only when a later change replaces them
// or the step ends. An over-budget step wipes all history and sets history_lost. A step with no
// changes is simply dropped.
void finish_step()
{
    if (!current.runs.empty()) report_run(current.runs.back());
    if (current_too_large) {
        current_too_large = false;
        current = step{};
        undo_steps.clear();
        redo_steps.clear();
        used = 0;
        history_lost = true;
        return;
    }
    if (current.order.empty()) {
        current = step{};
        return;
    }
    // Trimming before step_bytes makes the recorded cost match what is kept.
    current.runs.shrink_to_fit();
    current.order.shrink_to_fit();
    current.bytes = step_bytes(current);
    clear_redo();
    used += current.bytes;
    undo_steps.push_back(std::move(current));
    current = step{};
    drop_oldest_over_budget();
}

// A literal run keeps old and new per cell. With first_value 4, cell k = 2 has its old value at 8
// and its new value at 9.
void apply_run(const step &s, const cell_run &r, bool forward)
{
    if (!valid_map(r.map)) return;
    if (r.literal) {
        for (int64_t k = 0; k < r.count; k++) {
            write_cells(cm[(size_t)r.map], r.array, r.start + k, 1, s.values[r.first_value + (size_t)k * 2 + (forward ? 1 : 0)]);
        }
    } else {
        write_cells(cm[(size_t)r.map], r.array, r.start, r.count, forward ? r.new_value : r.old_value);
    }
    cm[(size_t)r.map].touched = 1;
    report_run(r);
}

// Undo replays the changes in reverse order so that later changes are unwound first, as cells and
// records may be changed more than once in one step.
void apply_step(const step &s, bool forward)
{
    size_t n = s.order.size();
    for (size_t k = 0; k < n; k++) {
        uint32_t entry = s.order[forward ? k : n - 1 - k];
        if (entry & RECORD_BIT) {
            const record_change &r = s.records[entry & ~RECORD_BIT];
            if (r.apply) r.apply(r.map, forward ? r.after : r.before);
            report_whole_map(r.map);
        } else {
            apply_run(s, s.runs[entry], forward);
        }
    }
}

// A step still open is forced shut first. It is pushed like any finished step, and since pushing a
// non-empty step clears redo, an undo then reverses that step and a redo finds nothing.
bool move_step(std::deque<step> &from, std::deque<step> &to, bool forward, const char **label)
{
    if (depth > 0) {
        depth = 1;
        EDIT_UNDO_end();
    }
    if (from.empty()) return false;
    step s = std::move(from.back());
    from.pop_back();
    apply_step(s, forward);
    if (label) *label = s.label;
    to.push_back(std::move(s));
    return true;
}
} // namespace

void EDIT_UNDO_begin(const char *label)
{
    // Only the outermost begin starts a step and sets its label; nested calls just deepen.
    if (depth++ == 0) {
        current = step{};
        current.label = label ? label : "";
    }
}

void EDIT_UNDO_end()
{
    // An end without a matching begin is ignored.
    if (depth <= 0) return;
    if (--depth == 0) finish_step();
}

bool EDIT_UNDO_in_step() { return depth > 0; }

namespace {
// Adds a cell's change to the step: it extends the last run when it follows
// it (a uniform run while the values agree, a literal run otherwise).
void record_cell(int map, EDIT_cell_array array, int64_t index, int32_t old_value, int32_t new_value)
{
    try {
        // Only a run that is the step's latest change can be extended; after a record a new run
        // starts so the order is kept.
        if (!current.runs.empty() && (current.order.back() & RECORD_BIT) == 0) {
            cell_run &last = current.runs.back();
            if (last.map == map && last.array == array && last.start + last.count == index) {
                if (!last.literal && last.old_value == old_value && last.new_value == new_value) {
                    last.count++;
                    return;
                }
                if (!last.literal && last.count == 1) {
                    // A single cell becomes the start of a literal run.
                    last.literal = true;
                    last.first_value = current.values.size();
                    current.values.push_back(last.old_value);
                    current.values.push_back(last.new_value);
                }
                if (last.literal) {
                    current.values.push_back(old_value);
                    current.values.push_back(new_value);
                    last.count++;
                    // The size check runs only every 4096 cells to keep each append cheap.
                    if ((last.count & 4095) == 0 && step_bytes(current) > budget) current_too_large = true;
                    return;
                }
            }
            // The old run is finished, so its area is reported before a new run starts.
            report_run(last);
        }
        current.order.push_back((uint32_t)current.runs.size());
        current.runs.push_back({map, (uint8_t)array, false, index, 1, old_value, new_value, 0});
        if ((current.runs.size() & 4095) == 0 && step_bytes(current) > budget) current_too_large = true;
    } catch (const std::bad_alloc &) {
        // Running out of memory is treated like going over budget: the step and the history are
        // dropped when it ends.
        current_too_large = true;
    }
}
} // namespace

// Reading the flag clears it, so each loss is reported once.
bool EDIT_UNDO_take_history_lost()
{
    bool lost = history_lost;
    history_lost = false;
    return lost;
}

void EDIT_UNDO_set_cell(int map, EDIT_cell_array array, int64_t index, int32_t value)
{
    if (!valid_map(map)) return;
    tilemap_record &m = cm[(size_t)map];
    // The new value is written before anything is recorded.
    if (index < 0 || index >= array_size(m, array)) return;
    int32_t old_value = read_cell(m, array, index);
    write_cells(m, array, index, 1, value);
    int32_t new_value = read_cell(m, array, index); // as stored (narrowed to the array's type)
    // A write that leaves the stored value unchanged records nothing and does not mark the map
    // touched.
    if (new_value == old_value) return;
    m.touched = 1;
    bool own_step = depth == 0;
    if (own_step) EDIT_UNDO_begin("CHANGE");
    // Once the step is too large, cells are still changed but no longer recorded.
    if (!current_too_large) record_cell(map, array, index, old_value, new_value);
    if (own_step) EDIT_UNDO_end();
}

void EDIT_UNDO_set_colour(int map, EDIT_cell_array array, int64_t index, float value)
{
    if (!colour_array(array)) return;
    EDIT_UNDO_set_cell(map, array, index, float_bits(value));
}

void EDIT_UNDO_set_tile(int map, int layer, int x, int y, int tile)
{
    if (!valid_map(map)) return;
    const tilemap_record &m = cm[(size_t)map];
    if (layer < 0 || layer >= m.layers || x < 0 || x >= m.width || y < 0 || y >= m.height) return;
    // Layers are stacked after one another: with width 10 and height 5, layer 1, x 3, y 2 is index
    // 3 + 10 × (2 + 5) = 73.
    EDIT_UNDO_set_cell(map, EDIT_CELLS_TILES, x + (int64_t)m.width * (y + (int64_t)layer * m.height), tile);
}

// Both blobs are moved into the step. The pending run is reported first, and the whole map is
// reported because a record's extent is unknown here.
void EDIT_UNDO_record(int map, EDIT_UNDO_apply apply, std::vector<uint8_t> before, std::vector<uint8_t> after)
{
    bool own_step = depth == 0;
    if (own_step) EDIT_UNDO_begin("CHANGE");
    if (!current.runs.empty() && (current.order.back() & RECORD_BIT) == 0) report_run(current.runs.back());
    if (!current_too_large) {
        try {
            current.order.push_back((uint32_t)current.records.size() | RECORD_BIT);
            current.records.push_back({map, apply, std::move(before), std::move(after)});
            // Records are checked against the budget each time, since one blob may be large.
            if (step_bytes(current) > budget) current_too_large = true;
        } catch (const std::bad_alloc &) {
            current_too_large = true;
        }
    }
    if (valid_map(map)) cm[(size_t)map].touched = 1;
    report_whole_map(map);
    if (own_step) EDIT_UNDO_end();
}

// Undo replays a step backwards onto the redo deque, and redo replays it forwards back onto the
// undo deque; each returns false when there is nothing to move.
bool EDIT_UNDO_undo(const char **label) { return move_step(undo_steps, redo_steps, false, label); }
bool EDIT_UNDO_redo(const char **label) { return move_step(redo_steps, undo_steps, true, label); }

int EDIT_UNDO_undo_steps() { return (int)undo_steps.size(); }
int EDIT_UNDO_redo_steps() { return (int)redo_steps.size(); }
size_t EDIT_UNDO_memory_used() { return used; }

// Lowering the budget drops old undo steps at once, though the newest is kept.
void EDIT_UNDO_set_budget(size_t bytes)
{
    budget = bytes;
    drop_oldest_over_budget();
}

// Drops everything, including an open step and its nesting, without reporting anything to the
// hook.
void EDIT_UNDO_clear()
{
    undo_steps.clear();
    redo_steps.clear();
    current = step{};
    depth = 0;
    used = 0;
    current_too_large = false;
    history_lost = false;
}

void EDIT_UNDO_set_changed_hook(EDIT_UNDO_changed_hook hook) { changed_hook = hook; }
