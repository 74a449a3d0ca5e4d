// Mode 2 of the tilemap editor: the spawn points in the view. Creating,
// selecting (one by one or with rubber bands), dragging bodies and handles
// on the grid, copying, selecting families and deleting; every change is one
// undo step holding the map's points before and after.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "editor/editor.h"
#include "editor/modes.h"
#include "editor/spawn_point_editor.h"
#include "editor/undo.h"
#include "editor/word_picker.h"
#include "input/control.h"
#include "presentation/output.h"
#include "world/roomzones.h"
#include "world/spawn_points.h"
#include "world/tilemaps.h"

// The mode's single shared state, reset on EDIT_MESSAGE_INITIALISE and read through the extern in
// the header by the mode's panel and drawing code as well.
spawn_edit_state spawn_edit;

namespace {
constexpr int MOUSE_LEFT = 0, MOUSE_RIGHT = 1;
constexpr int KEY_C = 3, KEY_F = 6, KEY_LEFT_CONTROL = 105, KEY_RIGHT_CONTROL = 106;

// Either control key counts; keys() returns at once while it is held, and a band started with it
// (and without shift) removes from the selection.
bool ctrl_down() { return CONTROL_key_down(KEY_LEFT_CONTROL) || CONTROL_key_down(KEY_RIGHT_CONTROL); }
// Either shift key counts; a click with it never grabs a point but starts a band that adds to the
// selection, and shift wins over control when both are held.
bool shift_down() { return CONTROL_key_down(CONTROL_KEY_LEFT_SHIFT) || CONTROL_key_down(CONTROL_KEY_RIGHT_SHIFT); }

// Returns nullptr for a map TILEMAPS_valid_map refuses. finish_relative_pick and held_mouse
// dereference the result directly, so they rely on the mode function having checked the map before
// calling them.
std::vector<spawn_point> *points_of(int map)
{
    return TILEMAPS_valid_map(map) ? &cm[(size_t)map].spawn_points : nullptr;
}

// The selection each point had when the rubber band started.
std::vector<int32_t> band_original;
// Frames the current band has been held. view_mouse sets it to 0, so the first call to
// SPAWNPOINTS_partially_set_spawn_point_status takes a fresh copy of band_original.
int band_frames = 0;

// The undo step of a held gesture.
int gesture_map = -1;
// The bytes taken by SPAWN_EDIT_begin_gesture, compared with the map's bytes at
// SPAWN_EDIT_end_gesture; gesture_map stays -1 until the first gesture.
std::vector<uint8_t> gesture_before;

// ---------------------------------------------------------------- snapshots
// The map's points as bytes, without the editor's selection and drag marks
// (a selection alone is no change), and the map's uid counter.
struct byte_writer {
    // put appends sizeof value raw bytes of the object, so an array field goes in at its full
    // length.
    std::vector<uint8_t> &out;
    template <typename T> void put(const T &value)
    {
        const uint8_t *p = (const uint8_t *)&value;
        out.insert(out.end(), p, p + sizeof value);
    }
};
struct byte_reader {
    // at is the read offset and only moves forward. get copies nothing and returns false when
    // fewer than sizeof value bytes remain.
    const std::vector<uint8_t> &in;
    size_t at = 0;
    template <typename T> bool get(T &value)
    {
        // For example, with an 6-byte buffer, at 4 and a 4-byte value, 8 > 6, so the read is
        // refused and restore_points stops instead of reading past the end.
        if (at + sizeof value > in.size()) return false;
        memcpy((void *)&value, in.data() + at, sizeof value);
        at += sizeof value;
        return true;
    }
};

// Map pixels of a cell's side.
int cell_of(int map) { return EDIT_cell_size(map); }

int map_pixel_x(const EDIT_mode_call &call)
{
    // Screen pixels divided by zoom give view pixels, and the view's first cell times the cell
    // side is added. For example, mouse 100 at zoom 2, view_x 3 and cell 16 gives 50 + 48 = 98.
    // Floor rather than truncation turns -1 at zoom 2 into -1, not 0.
    return (int)std::floor((float)call.mouse_x / call.zoom) + call.view_x * cell_of(call.map);
}
int map_pixel_y(const EDIT_mode_call &call)
{
    return (int)std::floor((float)call.mouse_y / call.zoom) + call.view_y * cell_of(call.map);
}
// Points read from a file may lie anywhere: positions are worked out wide.
int64_t snap(int64_t value, int grid)
{
    // A grid of 0 or 1 means no snapping.
    if (grid <= 1) return value;
    // The division rounds down, also below zero: snap(37, 16) is 32 and snap(-5, 16) is -16.
    // Working in double and int64 keeps far-off file coordinates from overflowing.
    return (int64_t)std::floor((double)value / grid) * grid;
}
// Narrows a wide result back into the int32_t range before it is stored.
int clamp_int(int64_t value) { return (int)std::clamp<int64_t>(value, INT32_MIN, INT32_MAX); }

void clamp_to_map(int map, spawn_point &p)
{
    const tilemap_record &m = cm[(size_t)map];
    // The map's right and bottom edges are themselves allowed. For example, with 20 cells of 16, x
    // 400 becomes 320 and x -3 becomes 0.
    int64_t right = (int64_t)cell_of(map) * m.width, bottom = (int64_t)cell_of(map) * m.height;
    p.x = (int32_t)std::clamp<int64_t>(p.x, 0, right);
    p.y = (int32_t)std::clamp<int64_t>(p.y, 0, bottom);
}

// The point whose body is at map pixel (x, y), -1 for none (the last drawn wins).
int point_at(int map, int x, int y, float zoom)
{
    std::vector<spawn_point> *points = points_of(map);
    if (!points) return -1;
    // The hit square is 16 screen pixels across whatever the zoom, so at zoom 2 it reaches 4 map
    // pixels each way. The differences are taken in int64 so far-off points cannot overflow.
    float half = 8.0f / zoom;
    for (int i = (int)points->size() - 1; i >= 0; i--) {
        const spawn_point &p = (*points)[(size_t)i];
        if (std::fabs((float)((int64_t)x - p.x)) <= half && std::fabs((float)((int64_t)y - p.y)) <= half) return i;
    }
    return -1;
}

// Recomputes spawn_edit.selected from the marks of 1 only: the sole index, -2 for several, -1 for
// none or an invalid map. Band marks 2 and 3 are ignored, which is why the mode function skips it
// during a band.
void refresh_selection(int map)
{
    std::vector<spawn_point> *points = points_of(map);
    int found = -1;
    if (points) {
        for (int i = 0; i < (int)points->size(); i++) {
            if ((*points)[(size_t)i].select_state != 1) continue;
            // Goes from -1 to the first index, then to -2 on the second match, and stays -2 after
            // that.
            found = found == -1 ? i : -2;
        }
    }
    spawn_edit.selected = found;
}

void end_band(int map)
{
    // Commits the band's marks, with 2 becoming 0 and 3 becoming 1. Clearing band_original makes
    // the next band take a fresh copy.
    spawn_edit.selected = SPAWNPOINTS_lock_spawn_point_status(map);
    spawn_edit.interaction = SPAWN_EDIT_SELECT;
    band_original.clear();
}

// picked -1 clears the link. The point being edited must be the one selected point; with several
// or none selected the pick is dropped without an undo step.
void finish_relative_pick(int map, int picked)
{
    std::vector<spawn_point> &points = *points_of(map);
    int self = spawn_edit.selected;
    if (self < 0 || self >= (int)points.size()) {
        spawn_edit.interaction = SPAWN_EDIT_SELECT;
        return;
    }
    // The whole link change, with whatever the checks undo, is one undo step.
    SPAWN_EDIT_begin_gesture(map, spawn_edit.relative == 0 ? "SET PARENT" : "SET NEXT SIBLING");
    int32_t uid = picked >= 0 ? points[(size_t)picked].uid : -1;
    if (spawn_edit.relative == 0) points[(size_t)self].parent_uid = uid;
    else points[(size_t)self].next_sibling_uid = uid;
    // A family must not walk in circles: drop what would make it.
    SPAWNPOINTS_relink_all_spawn_point_relatives(map);
    SPAWNPOINTS_check_for_duplicate_relative_links(map, self);
    SPAWNPOINTS_relink_all_spawn_point_relatives(map);
    SPAWNPOINTS_confirm_spawn_point_links(map, self);
    SPAWN_EDIT_end_gesture();
    const spawn_point &p = points[(size_t)self];
    // Read back after the checks: a picked point that left the link at -1 means the checks refused
    // it, which is why that case is reported as a circle.
    int32_t now = spawn_edit.relative == 0 ? p.parent_uid : p.next_sibling_uid;
    const char *what = spawn_edit.relative == 0 ? "PARENT" : "NEXT SIBLING";
    if (picked < 0) EDIT_status("%s CLEARED", what);
    else if (now == -1) EDIT_status("%s REFUSED: IT WOULD LINK THE FAMILY IN A CIRCLE", what);
    else EDIT_status("%s = %s", what, points[(size_t)picked].name);
    spawn_edit.interaction = SPAWN_EDIT_SELECT;
}

// Clicks in the view; called only when neither a drag nor a band is running and the mouse is off
// the panel. px/py are raw map pixels for hit tests, and gx/gy are the snapped ones used for
// placing.
void view_mouse(const EDIT_mode_call &call)
{
    int map = call.map;
    int px = map_pixel_x(call), py = map_pixel_y(call);
    int gx = clamp_int(snap(px, call.grid)), gy = clamp_int(snap(py, call.grid));
    float zoom = call.zoom;
    // The map pixel at the view's top-left; screen position = (map pixel - origin) * zoom, as the
    // drawing below uses.
    int origin_x = call.view_x * cell_of(map), origin_y = call.view_y * cell_of(map);

    if (spawn_edit.interaction == SPAWN_EDIT_CREATE) {
        // Previews where a click would place a new point, at the snapped position.
        OUTPUT_circle((int)((float)(gx - origin_x) * zoom), (int)((float)(gy - origin_y) * zoom), 15, 0, 0, 255);
    }

    if (CONTROL_mouse_hit(MOUSE_LEFT)) {
        switch (spawn_edit.interaction) {
        case SPAWN_EDIT_CREATE: {
            // The hit test uses the unsnapped pixel, so a point counts as clicked exactly under
            // the cursor even when the grid would place elsewhere.
            int over = point_at(map, px, py, zoom);
            if (over >= 0) {
                // A click on a point picks it rather than stacking another on it.
                spawn_edit.selected = SPAWNPOINTS_select_individual_spawn_point(map, over);
                spawn_edit.interaction = SPAWN_EDIT_SELECT;
                EDIT_status("SELECTED %s", cm[(size_t)map].spawn_points[(size_t)over].name);
                break;
            }
            // The gesture opens before creating, so the undo step holds the map's points without
            // the new one.
            SPAWN_EDIT_begin_gesture(map, "CREATE SPAWN POINT");
            int made = SPAWNPOINTS_create_spawn_point(map, gx, gy, "SPAWN_POINT_", cell_of(map));
            if (made >= 0) SPAWNPOINTS_select_individual_spawn_point(map, made);
            SPAWN_EDIT_end_gesture();
            // Runs after the gesture closes, so spawn_edit.selected follows the new point, or none
            // if creation failed.
            refresh_selection(map);
            if (made >= 0) EDIT_status("CREATED %s", cm[(size_t)map].spawn_points[(size_t)made].name);
            break;
        }
        case SPAWN_EDIT_SELECT: {
            int handle = 0, index = -1;
            // With shift or control held, a click always starts a band, even on a selected point's
            // handle.
            bool grabbed = !shift_down() && !ctrl_down() &&
                           SPAWNPOINTS_what_selected_spawn_point_thing_has_been_grabbed(map, px, py, zoom, &handle,
                                                                                        &index);
            if (grabbed) {
                spawn_edit.dragging = true;
                spawn_edit.handle = handle;
                spawn_edit.grabbed = index;
                spawn_edit.drag_x = px;
                spawn_edit.drag_y = py;
                // Every selected point's start position is stored, since each frame of the drag
                // moves the points from there.
                SPAWNPOINTS_get_grabbed_spawn_point_co_ords(map);
                SPAWN_EDIT_begin_gesture(map, "MOVE SPAWN POINTS");
            } else {
                spawn_edit.interaction = SPAWN_EDIT_RUBBER_BAND;
                spawn_edit.band_x = px;
                spawn_edit.band_y = py;
                // 0 replace, 1 add, 2 remove.
                spawn_edit.band_mode = shift_down() ? 1 : ctrl_down() ? 2 : 0;
                band_frames = 0;
            }
            break;
        }
        case SPAWN_EDIT_PICK_RELATIVE: {
            int over = point_at(map, px, py, zoom);
            // A click on empty space keeps the pick open; a right click or Escape ends it.
            if (over >= 0) finish_relative_pick(map, over);
            break;
        }
        default: break;
        }
    }

    if (CONTROL_mouse_hit(MOUSE_RIGHT)) {
        switch (spawn_edit.interaction) {
        case SPAWN_EDIT_CREATE:
            spawn_edit.interaction = SPAWN_EDIT_SELECT;
            EDIT_status("SELECTING SPAWN POINTS");
            break;
        case SPAWN_EDIT_SELECT:
            // Not an undo step: selection marks are left out of the snapshot bytes.
            SPAWNPOINTS_deselect_spawn_points(map);
            refresh_selection(map);
            break;
        // A right click while picking clears the link rather than leaving it unchanged.
        case SPAWN_EDIT_PICK_RELATIVE: finish_relative_pick(map, -1); break;
        default: break;
        }
    }
}

// What a held left button does: the rubber band grows, a drag moves.
void held_mouse(const EDIT_mode_call &call)
{
    int map = call.map;
    int px = map_pixel_x(call), py = map_pixel_y(call);
    float zoom = call.zoom;
    int origin_x = call.view_x * cell_of(map), origin_y = call.view_y * cell_of(map);
    if (spawn_edit.interaction == SPAWN_EDIT_RUBBER_BAND) {
        // band_frames++ passes 0 on the band's first frame, so the selection copy is taken then.
        SPAWNPOINTS_partially_set_spawn_point_status(map, spawn_edit.band_x, spawn_edit.band_y, px, py, zoom,
                                                     spawn_edit.band_mode, band_frames++);
        OUTPUT_rectangle((int)((float)(spawn_edit.band_x - origin_x) * zoom),
                         (int)((float)(spawn_edit.band_y - origin_y) * zoom), (int)((float)(px - origin_x) * zoom),
                         (int)((float)(py - origin_y) * zoom), 255, 255, 255);
        // The release frame still applies the final rectangle before end_band commits it.
        if (!CONTROL_mouse_down(MOUSE_LEFT)) end_band(map);
        return;
    }
    if (!spawn_edit.dragging) return;
    std::vector<spawn_point> &points = *points_of(map);
    if (spawn_edit.grabbed >= 0 && spawn_edit.grabbed < (int)points.size()) {
        // The grabbed point lands on the grid; the others keep their places around it.
        const spawn_point &g = points[(size_t)spawn_edit.grabbed];
        // Only the grabbed point is snapped, and the others move by the same offset. For example,
        // grab_x 40, drag start 45, mouse 70, grid 16: 40 + 25 = 65 snaps to 64, so dx is 24.
        int dx = clamp_int(snap((int64_t)g.grab_x + px - spawn_edit.drag_x, call.grid) - g.grab_x);
        int dy = clamp_int(snap((int64_t)g.grab_y + py - spawn_edit.drag_y, call.grid) - g.grab_y);
        // Positions come from the stored starts each frame, so the offsets never add up from frame
        // to frame.
        SPAWNPOINTS_position_selected_spawn_points(map, dx, dy, spawn_edit.handle);
    }
    // The move from this same frame is applied before the release closes the drag and its undo
    // step.
    if (!CONTROL_mouse_down(MOUSE_LEFT)) {
        spawn_edit.dragging = false;
        ROOMZONES_update_map_shortcuts(map);
        SPAWN_EDIT_end_gesture();
    }
}

void keys(const EDIT_mode_call &call)
{
    if (ctrl_down()) return; // control with a letter is the frame's command
    int map = call.map;
    // The copy lands at the mouse, so it is only made when the mouse is over the view.
    bool in_view = !SPAWN_EDIT_over_panel(call, call.mouse_x, call.mouse_y);
    if (CONTROL_key_hit(KEY_C) && spawn_edit.selected != -1 && in_view) {
        SPAWN_EDIT_copy_to(map, clamp_int(snap(map_pixel_x(call), call.grid)),
                           clamp_int(snap(map_pixel_y(call), call.grid)));
    }
    if (CONTROL_key_hit(KEY_F) && spawn_edit.selected != -1) {
        SPAWNPOINTS_select_all_relatives(map);
        refresh_selection(map);
        EDIT_status("FAMILY SELECTED");
    }
    if ((CONTROL_key_hit(CONTROL_KEY_DELETE) || CONTROL_key_hit(CONTROL_KEY_PAD_DELETE)) &&
        spawn_edit.selected != -1) {
        // Deleting needs at least one selected point; the step itself handles several.
        SPAWN_EDIT_delete_selection(map);
    }
}

// Commits a band, ends a drag where it stands and closes the undo step, so leaving the mode never
// leaves a gesture open.
void leave(int map)
{
    if (spawn_edit.interaction == SPAWN_EDIT_RUBBER_BAND) end_band(map);
    if (spawn_edit.dragging) {
        spawn_edit.dragging = false;
        ROOMZONES_update_map_shortcuts(map);
    }
    SPAWN_EDIT_end_gesture();
    SPAWN_EDIT_close_dialogue();
    if (spawn_edit.interaction == SPAWN_EDIT_PICK_RELATIVE) spawn_edit.interaction = SPAWN_EDIT_SELECT;
}
} // namespace

// ---------------------------------------------------------------- selection

bool SPAWNPOINTS_what_selected_spawn_point_thing_has_been_grabbed(int map, int x, int y, float zoom, int *handle,
                                                                 int *index)
{
    std::vector<spawn_point> *points = points_of(map);
    // A zoom of 0 or less finds nothing rather than dividing by it; handle and index may each be
    // null.
    if (!points || zoom <= 0.0f) return false;
    // All in screen pixels. At zoom 2, the body reaches 4 map pixels, and the x handle is a strip
    // 8 to 24 map pixels right of the point and up to 2 pixels above or below it; the y handle is
    // the same strip downward.
    float body = 8.0f / zoom, near = 16.0f / zoom, far = 48.0f / zoom, strip = 4.0f / zoom;
    // Only selected points can be grabbed. The last one wins where they overlap, matching
    // point_at.
    for (int i = (int)points->size() - 1; i >= 0; i--) {
        const spawn_point &p = (*points)[(size_t)i];
        if (p.select_state != 1) continue;
        float dx = (float)((int64_t)x - p.x), dy = (float)((int64_t)y - p.y);
        int found = -1;
        if (std::fabs(dx) <= body && std::fabs(dy) <= body) found = 0;
        else if (dx >= near && dx <= far && std::fabs(dy) <= strip) found = 1;
        else if (dy >= near && dy <= far && std::fabs(dx) <= strip) found = 2;
        if (found < 0) continue;
        if (handle) *handle = found;
        if (index) *index = i;
        return true;
    }
    return false;
}

void SPAWNPOINTS_partially_set_spawn_point_status(int map, int x1, int y1, int x2, int y2, float zoom, int mode,
                                                  int frames)
{
    std::vector<spawn_point> *points = points_of(map);
    if (!points) return;
    // The copy is taken again if the point count changed mid band, so band_original never indexes
    // past the vector.
    if (frames == 0 || band_original.size() != points->size()) {
        band_original.clear();
        // A point counts as originally selected when it was 1, or 2 from an uncommitted band.
        for (const spawn_point &p : *points) band_original.push_back(p.select_state == 1 || p.select_state == 2);
    }
    // A band no bigger than a click still takes the point under it.
    float reach = zoom > 0.0f ? 8.0f / zoom : 8.0f;
    float left = (float)std::min(x1, x2) - reach, right = (float)std::max(x1, x2) + reach;
    float top = (float)std::min(y1, y2) - reach, bottom = (float)std::max(y1, y2) + reach;
    for (size_t i = 0; i < points->size(); i++) {
        spawn_point &p = (*points)[i];
        bool inside = (float)p.x >= left && (float)p.x <= right && (float)p.y >= top && (float)p.y <= bottom;
        bool was = band_original[i] != 0;
        switch (mode) {
        // Add: points inside become 3 (being selected), and points outside keep their original
        // state.
        case 1: p.select_state = inside ? 3 : (was ? 1 : 0); break;
        // Remove: selected points inside become 2 (being deselected), and unselected points inside
        // stay 0.
        case 2: p.select_state = inside ? (was ? 2 : 0) : (was ? 1 : 0); break;
        // Replace: points inside become 3, and originally selected points outside become 2, so
        // nothing outside survives the commit.
        default: p.select_state = inside ? 3 : (was ? 2 : 0); break;
        }
    }
}

int SPAWNPOINTS_lock_spawn_point_status(int map)
{
    std::vector<spawn_point> *points = points_of(map);
    if (!points) return -1;
    int found = -1;
    for (int i = 0; i < (int)points->size(); i++) {
        spawn_point &p = (*points)[(size_t)i];
        if (p.select_state == 2) p.select_state = 0;
        if (p.select_state == 3) p.select_state = 1;
        if (p.select_state == 1) found = found == -1 ? i : -2;
    }
    return found;
}

int SPAWNPOINTS_select_individual_spawn_point(int map, int index)
{
    std::vector<spawn_point> *points = points_of(map);
    // An invalid map or index leaves the existing selection untouched.
    if (!points || index < 0 || index >= (int)points->size()) return -1;
    SPAWNPOINTS_deselect_spawn_points(map);
    (*points)[(size_t)index].select_state = 1;
    return index;
}

void SPAWNPOINTS_deselect_spawn_points(int map)
{
    std::vector<spawn_point> *points = points_of(map);
    if (!points) return;
    for (spawn_point &p : *points) p.select_state = 0;
}

void SPAWNPOINTS_select_all_relatives(int map)
{
    std::vector<spawn_point> *points = points_of(map);
    if (!points) return;
    // The links are rebuilt first, so the index links used below match the uids.
    SPAWNPOINTS_relink_all_spawn_point_relatives(map);
    int count = (int)points->size();
    // Passes repeat until one marks nothing new. Each repeated pass marks at least one more point,
    // so there are at most count + 1 passes.
    for (bool changed = true; changed;) {
        changed = false;
        for (int i = 0; i < count; i++) {
            const spawn_point &p = (*points)[(size_t)i];
            if (p.select_state != 1) continue;
            for (int r : {p.parent, p.first_child, p.previous_sibling, p.next_sibling}) {
                if (r < 0 || r >= count || (*points)[(size_t)r].select_state == 1) continue;
                (*points)[(size_t)r].select_state = 1;
                changed = true;
            }
        }
    }
}

void SPAWNPOINTS_get_grabbed_spawn_point_co_ords(int map)
{
    std::vector<spawn_point> *points = points_of(map);
    if (!points) return;
    for (spawn_point &p : *points) {
        if (p.select_state != 1) continue;
        p.grab_x = p.x;
        p.grab_y = p.y;
    }
}

void SPAWNPOINTS_position_selected_spawn_points(int map, int dx, int dy, int handle)
{
    std::vector<spawn_point> *points = points_of(map);
    if (!points) return;
    // A handle locks movement to one axis by zeroing the other offset.
    if (handle == 1) dy = 0;
    if (handle == 2) dx = 0;
    for (spawn_point &p : *points) {
        if (p.select_state != 1) continue;
        // The sum is taken in int64 and clamped before narrowing, then clamp_to_map keeps the
        // point on the map.
        p.x = (int32_t)std::clamp<int64_t>((int64_t)p.grab_x + dx, INT32_MIN, INT32_MAX);
        p.y = (int32_t)std::clamp<int64_t>((int64_t)p.grab_y + dy, INT32_MIN, INT32_MAX);
        clamp_to_map(map, p);
    }
}

int SPAWNPOINTS_copy_group(int map, int x, int y, int clamp_cells)
{
    std::vector<spawn_point> *points = points_of(map);
    if (!points) return -1;
    std::vector<int> originals;
    for (int i = 0; i < (int)points->size(); i++) {
        // The indices are gathered before any copy is made.
        if ((*points)[(size_t)i].select_state == 1) originals.push_back(i);
    }
    if (originals.empty()) return -1;
    // Offsets are measured from the lowest-indexed selected point. For example, originals at
    // (100,50) and (132,50) copied to (200,80) land at (200,80) and (232,80).
    int first_x = (*points)[(size_t)originals[0]].x, first_y = (*points)[(size_t)originals[0]].y;
    std::vector<int> copies;
    for (int original : originals) {
        int copy = SPAWNPOINTS_copy_spawn_point(map, original, clamp_cells);
        // The first failed copy stops the loop, and the copies made so far still become the
        // selection.
        if (copy < 0) break;
        spawn_point &c = (*points)[(size_t)copy];
        const spawn_point &o = (*points)[(size_t)original];
        c.x = (int32_t)std::clamp<int64_t>((int64_t)x + o.x - first_x, INT32_MIN, INT32_MAX);
        c.y = (int32_t)std::clamp<int64_t>((int64_t)y + o.y - first_y, INT32_MIN, INT32_MAX);
        clamp_to_map(map, c);
        copies.push_back(copy);
    }
    SPAWNPOINTS_deselect_spawn_points(map);
    for (int copy : copies) (*points)[(size_t)copy].select_state = 1;
    ROOMZONES_update_map_shortcuts(map);
    if (copies.empty()) return -1;
    return copies.size() == 1 ? copies[0] : -2;
}

int SPAWNPOINTS_delete_multiple_selected_spawn_points(int map)
{
    std::vector<spawn_point> *points = points_of(map);
    // An invalid map deletes nothing and returns 0.
    if (!points) return 0;
    int deleted = 0;
    for (int i = (int)points->size() - 1; i >= 0; i--) {
        if ((*points)[(size_t)i].select_state != 1) continue;
        SPAWNPOINTS_delete_particular_spawn_point(map, i);
        deleted++;
    }
    return deleted;
}

// ---------------------------------------------------------------- gestures

void SPAWN_EDIT_delete_selection(int map)
{
    // Everything deleted is one undo step; the status only appears when something was deleted.
    SPAWN_EDIT_begin_gesture(map, "DELETE SPAWN POINTS");
    int deleted = SPAWNPOINTS_delete_multiple_selected_spawn_points(map);
    SPAWN_EDIT_end_gesture();
    refresh_selection(map);
    if (deleted > 0) EDIT_status("%d SPAWN POINT%s DELETED", deleted, deleted == 1 ? "" : "S");
}

void SPAWN_EDIT_copy_to(int map, int x, int y)
{
    // The copy is one undo step, and refresh_selection afterwards follows the copies that became
    // the selection.
    SPAWN_EDIT_begin_gesture(map, "COPY SPAWN POINTS");
    int copy = SPAWNPOINTS_copy_group(map, x, y, cell_of(map));
    SPAWN_EDIT_end_gesture();
    refresh_selection(map);
    if (copy >= 0) EDIT_status("COPIED AS %s", cm[(size_t)map].spawn_points[(size_t)copy].name);
    else if (copy == -2) EDIT_status("SPAWN POINTS COPIED");
}

// ---------------------------------------------------------------- undo

std::vector<uint8_t> SPAWN_EDIT_points_bytes(int map)
{
    // Layout: uid counter, point count, then each point's fields in a fixed order with its
    // parameter count and records. restore_points reads the same order, so a field added here must
    // be added there at the same place. select_state and grab positions are left out, so a change
    // of selection alone gives equal bytes.
    std::vector<uint8_t> bytes;
    std::vector<spawn_point> *points = points_of(map);
    // An invalid map gives an empty vector, which restore_points rejects on its first read.
    if (!points) return bytes;
    byte_writer out{bytes};
    out.put(cm[(size_t)map].next_spawn_point_uid);
    out.put((uint32_t)points->size());
    for (const spawn_point &p : *points) {
        out.put(p.name);
        out.put(p.x);
        out.put(p.y);
        out.put(p.uid);
        out.put(p.reserved);
        out.put(p.flag);
        out.put(p.type_name);
        out.put(p.type);
        out.put(p.script);
        out.put(p.script_name);
        out.put(p.next_sibling_uid);
        out.put(p.parent_uid);
        out.put(p.spawn_pass);
        out.put(p.spawned_entity);
        out.put((uint32_t)p.parameters.size());
        for (const parameter_record &r : p.parameters) out.put(r);
    }
    return bytes;
}

void SPAWN_EDIT_restore_points(int map, const std::vector<uint8_t> &bytes)
{
    std::vector<spawn_point> *points = points_of(map);
    if (!points) return;
    // What is selected now stays selected when it comes back.
    std::vector<int32_t> selected_uids;
    for (const spawn_point &p : *points) {
        if (p.select_state == 1) selected_uids.push_back(p.uid);
    }
    byte_reader in{bytes};
    int32_t next_uid = 0;
    uint32_t count = 0;
    // Any short read returns before the map is touched, because the points are built aside and
    // swapped in only after all of them were read.
    if (!in.get(next_uid) || !in.get(count)) return;
    std::vector<spawn_point> restored;
    for (uint32_t i = 0; i < count; i++) {
        spawn_point p;
        uint32_t parameters = 0;
        bool ok = in.get(p.name) && in.get(p.x) && in.get(p.y) && in.get(p.uid) && in.get(p.reserved) &&
                  in.get(p.flag) && in.get(p.type_name) && in.get(p.type) && in.get(p.script) &&
                  in.get(p.script_name) && in.get(p.next_sibling_uid) && in.get(p.parent_uid) &&
                  in.get(p.spawn_pass) && in.get(p.spawned_entity) && in.get(parameters);
        if (!ok) return;
        for (uint32_t r = 0; r < parameters; r++) {
            parameter_record record;
            if (!in.get(record)) return;
            p.parameters.push_back(record);
        }
        // The bool becomes 1 for a uid selected before the restore, otherwise 0.
        p.select_state = std::find(selected_uids.begin(), selected_uids.end(), p.uid) != selected_uids.end();
        restored.push_back(std::move(p));
    }
    cm[(size_t)map].next_spawn_point_uid = next_uid;
    points->swap(restored);
    // Rebuilds the links, the zone shortcuts and the changed mark for the swapped-in points. The
    // selection is refreshed only for the map on screen.
    SPAWNPOINTS_relink_all_spawn_point_relatives(map);
    ROOMZONES_update_map_shortcuts(map);
    EDIT_mark_map_changed(map);
    if (map == edit_frame.map) refresh_selection(map);
}

void SPAWN_EDIT_begin_gesture(int map, const char *label)
{
    // Beginning while a gesture is open first closes that one, so each gesture stays its own undo
    // step.
    if (spawn_edit.gesture) SPAWN_EDIT_end_gesture();
    spawn_edit.gesture = true;
    gesture_map = map;
    gesture_before = SPAWN_EDIT_points_bytes(map);
    EDIT_UNDO_begin(label);
}

void SPAWN_EDIT_end_gesture()
{
    // Does nothing when no gesture is open, so extra calls, such as from leave(), are harmless.
    if (!spawn_edit.gesture) return;
    spawn_edit.gesture = false;
    std::vector<uint8_t> after = SPAWN_EDIT_points_bytes(gesture_map);
    // An unchanged map records nothing, though EDIT_UNDO_end still pairs with the earlier
    // EDIT_UNDO_begin.
    if (after != gesture_before) {
        EDIT_UNDO_record(gesture_map, SPAWN_EDIT_restore_points, std::move(gesture_before), std::move(after));
    }
    gesture_before.clear();
    EDIT_UNDO_end();
}

// ---------------------------------------------------------------- the mode

int SPAWNPOINTS_edit_spawn_points(int message, const EDIT_mode_call &call)
{
    // Initialise, enter, leave and close are handled first. Every other message runs one frame of
    // the mode: draw, panel, dialogue, then mouse and keys. The result is 1 while a dialogue owns
    // the input or Escape was taken, otherwise 0.
    switch (message) {
    case EDIT_MESSAGE_INITIALISE:
        // Resets all of the mode's state to the defaults in the header, which start in create
        // mode.
        spawn_edit = spawn_edit_state{};
        band_original.clear();
        return 0;
    case EDIT_MESSAGE_ENTER:
        refresh_selection(call.map);
        return 0;
    case EDIT_MESSAGE_LEAVE:
    case EDIT_MESSAGE_CLOSE: leave(call.map); return 0;
    default: break;
    }
    int map = call.map;
    if (!TILEMAPS_valid_map(map)) return 0;
    // An undo, a redo or another mode may have changed the points.
    if (spawn_edit.interaction != SPAWN_EDIT_RUBBER_BAND) refresh_selection(map);

    SPAWNPOINTS_draw_spawn_points(map, call.view_x, call.view_y, call.view_width, call.view_height, call.zoom, true);
    if (call.dialogues_shown) SPAWN_EDIT_draw_panel(call);
    else SPAWN_EDIT_hide_panel();
    // An open dialogue (a picker, the name entry) owns the input.
    if (spawn_edit.dialogue != SPAWN_DIALOGUE_NONE && SPAWN_EDIT_run_dialogue(call)) return 1;

    // Escape gives up picking a relative (and only that: the frame sees no Escape this time).
    if (spawn_edit.interaction == SPAWN_EDIT_PICK_RELATIVE && CONTROL_key_hit(CONTROL_KEY_ESCAPE)) {
        spawn_edit.interaction = SPAWN_EDIT_SELECT;
        EDIT_status("RELATIVE UNCHANGED");
        return 1;
    }
    // While a drag or band runs, clicks are not routed to the panel or the view and keys are
    // ignored, so the gesture cannot be interrupted halfway.
    bool busy = spawn_edit.dragging || spawn_edit.interaction == SPAWN_EDIT_RUBBER_BAND;
    bool on_panel = call.dialogues_shown && SPAWN_EDIT_over_panel(call, call.mouse_x, call.mouse_y);
    if (!busy && on_panel) {
        if (CONTROL_mouse_hit(MOUSE_LEFT)) SPAWN_EDIT_panel_click(call, call.mouse_x, call.mouse_y);
    } else if (!busy) {
        view_mouse(call);
    }
    // Runs every frame, even over the panel, so a drag carried over the panel keeps moving and a
    // band begun this frame gets its first update now.
    held_mouse(call);
    if (!busy && spawn_edit.dialogue == SPAWN_DIALOGUE_NONE) keys(call);
    return spawn_edit.dialogue != SPAWN_DIALOGUE_NONE ? 1 : 0;
}
