// The path editor's operations on the path table: picking, the rubber band,
// moving nodes and control points, and the undo records of path changes.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "editor/path_edit.h"
#include "geometry/path_files.h"
#include "geometry/math_stuff.h"
#include "geometry/paths.h"
#include "storage/string_stuff.h"
#include "world/tilemaps.h"

namespace {
int64_t squared_distance(int64_t x1, int64_t y1, int64_t x2, int64_t y2)
{
    // The result is only compared, never rooted, so it stays a squared 64-bit value.
    int64_t dx = x1 - x2, dy = y1 - y2;
    return dx * dx + dy * dy;
}

// This is the node's map position, its offset from the path's origin added in 64 bits and then
// clamped into int range.
int node_map_x(const path_record &r, const path_node &n) { return MATH_clamp_to_int((int64_t)r.origin_x + n.x); }
int node_map_y(const path_record &r, const path_node &n) { return MATH_clamp_to_int((int64_t)r.origin_y + n.y); }

bool inside(float x, float y, float left, float top, float right, float bottom)
{
    return x >= left && x <= right && y >= top && y <= bottom;
}

// The cast truncates toward zero, so (1, 1) gives 1.
int vector_length(int x, int y) { return (int)std::sqrt((double)x * x + (double)y * y); }

// The section's two nodes (the closing section of a looped path ends at node 0).
bool section_nodes(const path_record &r, int section, int &a, int &b)
{
    int count = (int)r.nodes.size();
    // A looped path of n nodes has n sections and an open one has n - 1. Example: with 4 nodes
    // looped, section 3 joins node 3 to node 0 through the modulo.
    int sections = r.looped ? count : count - 1;
    if (count < 1 || section < 0 || section >= sections) return false;
    a = section;
    b = (section + 1) % count;
    return true;
}

// The table's bytes, field by field so that padding never differs.
struct byte_writer {
    std::vector<uint8_t> bytes;
    void put(int32_t v)
    {
        // Little-endian, four bytes per value: 258 becomes 02 01 00 00.
        for (int i = 0; i < 4; i++) bytes.push_back((uint8_t)((uint32_t)v >> (8 * i)));
    }
    void text(const char *t)
    {
        // Each name takes exactly PATH_NAME_SIZE bytes, zero-filled, so every record has
        // fixed-size fields.
        char buffer[PATH_NAME_SIZE] = {};
        STRING_copy(buffer, t, sizeof buffer);
        bytes.insert(bytes.end(), buffer, buffer + sizeof buffer);
    }
};

struct byte_reader {
    const std::vector<uint8_t> &bytes;
    size_t at = 0;
    bool ok = true;
    int32_t get()
    {
        // Running short makes ok false for good and yields 0; callers check ok after their reads
        // rather than after each one.
        if (at + 4 > bytes.size()) {
            ok = false;
            return 0;
        }
        uint32_t v = 0;
        for (int i = 0; i < 4; i++) v |= (uint32_t)bytes[at + (size_t)i] << (8 * i);
        at += 4;
        return (int32_t)v;
    }
    void text(char *out)
    {
        if (at + PATH_NAME_SIZE > bytes.size()) {
            ok = false;
            out[0] = '\0';
            return;
        }
        memcpy(out, &bytes[at], PATH_NAME_SIZE);
        // The terminator is forced even when the stored bytes lack one.
        out[PATH_NAME_SIZE - 1] = '\0';
        at += PATH_NAME_SIZE;
    }
};
} // namespace

int PATHS_view_screen_x(const PATHS_view &view, int64_t map_x)
{
    // Floor rather than truncation keeps points left of the origin consistent: an offset of -1 at
    // zoom 0.5 gives -1, not 0.
    return MATH_clamp_to_int((int64_t)std::floor((double)(map_x - view.origin_x) * view.zoom));
}

int PATHS_view_screen_y(const PATHS_view &view, int64_t map_y)
{
    return MATH_clamp_to_int((int64_t)std::floor((double)(map_y - view.origin_y) * view.zoom));
}

// The % operator truncates toward zero, so with grid 16, 37 becomes 32 and -37 becomes -32. A grid
// of 0 or 1 leaves the value alone.
int PATHS_snap(int value, int grid) { return grid > 1 ? value - value % grid : value; }

int PATHS_find_nearest_path(int x, int y)
{
    int best = -1;
    int64_t best_distance = 0;
    for (size_t p = 0; p < pt.size(); p++) {
        const path_record &r = pt[p];
        for (const path_lookup_entry &e : r.lookup) {
            int64_t d = squared_distance(x, y, (int64_t)r.origin_x + e.x, (int64_t)r.origin_y + e.y);
            // Every lookup entry of every path is compared, and the strict less-than keeps the
            // earlier one on a tie. Paths with an empty lookup take no part.
            if (best < 0 || d < best_distance) {
                best = (int)p;
                best_distance = d;
            }
        }
    }
    return best;
}

bool PATHS_section_midpoint(int path, int section, int &x, int &y)
{
    if (!PATHS_valid_path(path)) return false;
    const path_record &r = pt[(size_t)path];
    int a, b;
    if (!section_nodes(r, section, a, b)) return false;
    // The two node offsets are averaged in 64 bits before the origin is added; the division
    // truncates toward zero.
    x = MATH_clamp_to_int((int64_t)r.origin_x + ((int64_t)r.nodes[(size_t)a].x + r.nodes[(size_t)b].x) / 2);
    y = MATH_clamp_to_int((int64_t)r.origin_y + ((int64_t)r.nodes[(size_t)a].y + r.nodes[(size_t)b].y) / 2);
    return true;
}

int PATHS_find_nearest_path_line(int path, int x, int y)
{
    int best = -1;
    int64_t best_distance = 0;
    for (int s = 0; s < PATHS_get_section_count(path); s++) {
        int mx, my;
        if (!PATHS_section_midpoint(path, s, mx, my)) continue;
        int64_t d = squared_distance(x, y, mx, my);
        // The strict less-than keeps the lower section on a tie.
        if (best < 0 || d < best_distance) {
            best = s;
            best_distance = d;
        }
    }
    return best;
}

int PATHS_what_selected_path_node_thing_has_been_grabbed(int path, int x, int y, float zoom, int *node)
{
    if (node) *node = -1;
    if (!PATHS_valid_path(path) || zoom <= 0.0f) return PATHS_HANDLE_NONE;
    const path_record &r = pt[(size_t)path];
    // The drawing's screen sizes (16 from the node centre to the arrow start, 8 for a handle's
    // half-width, 48 to the arrow end) are turned into map pixels. At zoom 2 the X arrow's box
    // runs from px + 8 to px + 24, within py ± 4.
    float s = 16.0f / zoom, h = 8.0f / zoom, l = 48.0f / zoom;
    float fx = (float)x, fy = (float)y;
    for (size_t i = 0; i < r.nodes.size(); i++) {
        const path_node &n = r.nodes[i];
        if (n.selected != 1) continue;
        float px = (float)node_map_x(r, n), py = (float)node_map_y(r, n);
        int type = PATHS_HANDLE_NONE;
        // Control points are tested before the arrows and the body, and where pre and aft overlap,
        // aft wins. The first selected node with any handle under the point is returned.
        if (r.curve_type == PATH_BEZIER) {
            float ax = px + (float)n.aft_x, ay = py + (float)n.aft_y;
            bool on_aft = inside(fx, fy, ax - h, ay - h, ax + h, ay + h);
            float bx = px + (float)n.pre_x, by = py + (float)n.pre_y;
            if (inside(fx, fy, bx - h, by - h, bx + h, by + h)) type = on_aft ? PATHS_HANDLE_AFT : PATHS_HANDLE_PRE;
            else if (on_aft) type = PATHS_HANDLE_AFT;
        }
        if (type == PATHS_HANDLE_NONE) {
            if (inside(fx, fy, px - h, py + s, px + h, py + l)) type = PATHS_HANDLE_Y_ARROW;
            else if (inside(fx, fy, px + s, py - h, px + l, py + h)) type = PATHS_HANDLE_X_ARROW;
            else if (inside(fx, fy, px - s, py - s, px + s, py + s)) type = PATHS_HANDLE_BODY;
        }
        if (type != PATHS_HANDLE_NONE) {
            if (node) *node = (int)i;
            return type;
        }
    }
    return PATHS_HANDLE_NONE;
}

void PATHS_partially_set_nodes_status(int path, int x1, int y1, int x2, int y2, int kind, float zoom, bool first_only)
{
    if (!PATHS_valid_path(path) || zoom <= 0.0f) return;
    path_record &r = pt[(size_t)path];
    for (path_node &n : r.nodes) {
        // Last frame's pending marks are undone first: 2 goes back to 1 and 3 back to 0. A new
        // band clears the whole selection instead.
        if (kind == PATHS_BAND_NEW) n.selected = 0;
        else if (n.selected == 2) n.selected = 1;
        else if (n.selected == 3) n.selected = 0;
    }
    float left = (float)std::min(x1, x2), right = (float)std::max(x1, x2);
    float top = (float)std::min(y1, y2), bottom = (float)std::max(y1, y2);
    float half = 16.0f / zoom;
    for (path_node &n : r.nodes) {
        float px = (float)node_map_x(r, n), py = (float)node_map_y(r, n);
        // A node is hit when the square around its circle (16 screen pixels each way, in map
        // pixels) overlaps the band.
        if (px + half < left || px - half > right || py + half < top || py - half > bottom) continue;
        // A remove band marks selected nodes 2, and the other kinds mark unselected nodes 3. With
        // first_only the loop stops at the first node met, even if its state did not change.
        if (kind == PATHS_BAND_REMOVE) {
            if (n.selected == 1) n.selected = 2;
        } else if (n.selected == 0) {
            n.selected = 3;
        }
        if (first_only) break;
    }
}

int PATHS_single_selected_node(int path)
{
    if (!PATHS_valid_path(path)) return -1;
    int found = -1;
    const path_record &r = pt[(size_t)path];
    for (size_t i = 0; i < r.nodes.size(); i++) {
        if (r.nodes[i].selected != 1) continue;
        // A second selected node ends the search at once with -2.
        if (found >= 0) return -2;
        found = (int)i;
    }
    return found;
}

int PATHS_finish_nodes_status(int path)
{
    if (!PATHS_valid_path(path)) return -1;
    // The commit: pending removals become unselected and pending additions become selected.
    for (path_node &n : pt[(size_t)path].nodes) {
        if (n.selected == 2) n.selected = 0;
        else if (n.selected == 3) n.selected = 1;
    }
    return PATHS_single_selected_node(path);
}

int PATHS_count_selected_nodes(int path)
{
    if (!PATHS_valid_path(path)) return 0;
    const std::vector<path_node> &nodes = pt[(size_t)path].nodes;
    return (int)std::count_if(nodes.begin(), nodes.end(), [](const path_node &n) { return n.selected == 1; });
}

void PATHS_unselect_all_nodes(int path)
{
    if (!PATHS_valid_path(path)) return;
    for (path_node &n : pt[(size_t)path].nodes) n.selected = 0;
}

int PATHS_delete_selected_nodes(int path)
{
    int selected = PATHS_count_selected_nodes(path);
    if (selected == 0) return 0;
    std::vector<path_node> &nodes = pt[(size_t)path].nodes;
    // An invalid path counts 0 selected and returns here. When every node is selected nothing is
    // removed, so a path never ends empty.
    if (selected == (int)nodes.size()) return 0;
    nodes.erase(std::remove_if(nodes.begin(), nodes.end(), [](const path_node &n) { return n.selected == 1; }),
                nodes.end());
    PATHS_rebase_path(path);
    return selected;
}

void PATHS_get_grabbed_co_ords(int path)
{
    if (!PATHS_valid_path(path)) return;
    for (path_node &n : pt[(size_t)path].nodes) {
        if (n.selected != 1) continue;
        // Drag moves are computed from these grab positions plus the whole drag each frame, not
        // step by step, so this must run when the drag starts.
        n.grab_x = n.x;
        n.grab_y = n.y;
    }
}

void PATHS_position_selected_nodes(int path, int grabbed_node, int handle, int dx, int dy, int grid)
{
    if (!PATHS_valid_node(path, grabbed_node)) return;
    path_record &r = pt[(size_t)path];
    // The arrows drop the other axis, and only a body drag snaps.
    if (handle == PATHS_HANDLE_X_ARROW) dy = 0;
    if (handle == PATHS_HANDLE_Y_ARROW) dx = 0;
    int64_t mx = dx, my = dy;
    if (handle == PATHS_HANDLE_BODY && grid > 1) {
        // The grabbed node lands on the grid; the others keep their distances to it.
        const path_node &g = r.nodes[(size_t)grabbed_node];
        // Example: grid 16, grab_x 10, dx 25 gives 35 % 16 = 3, so every selected node moves 22
        // and the grabbed one lands on 32. With grab_x -10 and dx 0 it moves 10 to land on 0,
        // toward zero like PATHS_snap.
        mx -= ((int64_t)g.grab_x + dx) % grid;
        my -= ((int64_t)g.grab_y + dy) % grid;
    }
    for (path_node &n : r.nodes) {
        if (n.selected != 1) continue;
        n.x = MATH_clamp_to_int(n.grab_x + mx);
        n.y = MATH_clamp_to_int(n.grab_y + my);
    }
}

void PATHS_set_control_point(int path, int node, int handle, int k, int l, bool mirror_length, bool mirror_exactly,
                             int *other_length)
{
    if (!PATHS_valid_node(path, node) || (handle != PATHS_HANDLE_PRE && handle != PATHS_HANDLE_AFT)) return;
    path_node &n = pt[(size_t)path].nodes[(size_t)node];
    // These references pick the grabbed point's and the other point's offset fields by handle.
    int &gx = handle == PATHS_HANDLE_PRE ? n.pre_x : n.aft_x, &gy = handle == PATHS_HANDLE_PRE ? n.pre_y : n.aft_y;
    int &ox = handle == PATHS_HANDLE_PRE ? n.aft_x : n.pre_x, &oy = handle == PATHS_HANDLE_PRE ? n.aft_y : n.pre_y;
    gx = k;
    gy = l;
    double length = std::sqrt((double)k * k + (double)l * l);
    // mirror_length is checked first, so it wins when both flags are set. Example: (k, l) = (3, 4)
    // has length 5, and with *other_length 10 the other point becomes (-6, -8).
    if (mirror_length) {
        // A point on its node has no direction to mirror.
        if (length > 0.0 && other_length) {
            ox = MATH_clamp_to_int((int64_t)((double)*other_length * -(double)k / length));
            oy = MATH_clamp_to_int((int64_t)((double)*other_length * -(double)l / length));
        }
    } else if (mirror_exactly) {
        ox = MATH_clamp_to_int(-(int64_t)k);
        oy = MATH_clamp_to_int(-(int64_t)l);
        // The mirrored length is remembered, so a later mirror_length drag keeps it.
        if (other_length) *other_length = vector_length(k, l);
    }
}

void PATHS_rebuild_path(int path)
{
    if (!PATHS_valid_path(path)) return;
    path_record &r = pt[(size_t)path];
    // Bounds are always recomputed. A lookup is built only from two nodes up; otherwise the
    // lookup, length and end are cleared.
    PATHS_calculate_path_bounding_box(path);
    if (r.nodes.size() >= 2) {
        PATHS_create_lookup_from_path(path);
    } else {
        r.lookup.clear();
        r.length = 0;
        r.end_x = r.end_y = 0;
    }
}

std::vector<uint8_t> PATHS_EDIT_snapshot(int path)
{
    byte_writer out;
    // Layout: the table size, the scope (a path or -1), then for each covered path two names, six
    // ints, and per node its flag text and twelve ints. Selection and grab positions are not
    // stored. A path index at or past the table size writes only the two-int header.
    out.put((int32_t)pt.size());
    out.put(path);
    for (int p = 0; p < (int)pt.size(); p++) {
        if (path >= 0 && p != path) continue;
        const path_record &r = pt[(size_t)p];
        out.text(r.name);
        out.text(r.stored_name);
        for (int v : {r.origin_x, r.origin_y, r.curve_type, r.loop_type, (int)r.looped, (int)r.nodes.size()}) out.put(v);
        for (const path_node &n : r.nodes) {
            out.text(n.flag);
            for (int v : {n.x, n.y, (int)n.flag_active, n.flag_value, n.pre_x, n.pre_y, n.aft_x, n.aft_y, n.segments,
                          n.speed, n.speed_in_curve, n.speed_out_curve}) {
                out.put(v);
            }
        }
    }
    return out.bytes;
}

namespace {
bool read_path(byte_reader &in, path_record &r, size_t limit)
{
    in.text(r.name);
    in.text(r.stored_name);
    r.origin_x = in.get();
    r.origin_y = in.get();
    r.curve_type = in.get();
    r.loop_type = in.get();
    r.looped = in.get() != 0;
    int nodes = in.get();
    // The node count may not exceed the record's byte size, so a count the record cannot hold is
    // rejected before any node is read.
    if (!in.ok || nodes < 0 || (size_t)nodes > limit) return false;
    for (int i = 0; i < nodes && in.ok; i++) {
        // Fields not in the record keep the default node's values, and the grab position starts at
        // the restored position.
        path_node n = PATHS_default_node(0, 0);
        in.text(n.flag);
        n.x = in.get();
        n.y = in.get();
        n.flag_active = in.get() != 0;
        n.flag_value = in.get();
        n.pre_x = in.get();
        n.pre_y = in.get();
        n.aft_x = in.get();
        n.aft_y = in.get();
        n.segments = in.get();
        n.speed = in.get();
        n.speed_in_curve = in.get();
        n.speed_out_curve = in.get();
        n.grab_x = n.x;
        n.grab_y = n.y;
        r.nodes.push_back(n);
    }
    return in.ok;
}

// Puts a restored path in place of the one at its index: the editor's
// selection stays, and a changed name goes on into spawn point parameters.
void put_back(size_t index, path_record &restored, bool existed)
{
    if (existed) {
        const path_record &old = pt[index];
        // The selection carries over by index for nodes both versions have, and pending marks 2
        // and 3 become 0. A changed name is registered under "PATHS".
        for (size_t i = 0; i < restored.nodes.size() && i < old.nodes.size(); i++) {
            restored.nodes[i].selected = old.nodes[i].selected == 1 ? 1 : 0;
        }
        if (strcmp(old.name, restored.name) != 0) {
            TILEMAPS_register_parameter_name_change("PATHS", old.name, restored.name);
        }
    }
    pt[index] = std::move(restored);
    PATHS_rebuild_path((int)index);
}
} // namespace

void PATHS_EDIT_restore(int, const std::vector<uint8_t> &bytes)
{
    byte_reader in{bytes};
    int count = in.get(), scope = in.get();
    if (!in.ok || count < 0 || (size_t)count > bytes.size() || scope < -1) return;
    // Read everything before changing anything: a damaged record changes nothing.
    std::vector<path_record> read;
    int first = scope < 0 ? 0 : scope;
    // With scope -1 all count paths are read. A scope below count reads only that path. A scope at
    // or past count reads none. Example: a record of path 5 taken with 5 paths gives first 5 and
    // last 4, and the resize below drops the table from 6 to 5.
    int last = scope < 0 ? count - 1 : (scope < count ? scope : scope - 1);
    for (int p = first; p <= last; p++) {
        path_record r{};
        if (!read_path(in, r, bytes.size())) return;
        read.push_back(std::move(r));
    }
    size_t existing = pt.size();
    // Slots added by the resize are default records that put_back fills in with no old path to
    // take the selection or name from.
    pt.resize((size_t)count);
    for (size_t k = 0; k < read.size(); k++) {
        size_t index = (size_t)first + k;
        put_back(index, read[k], index < existing);
    }
    // The loaded-path count is kept equal to the table's size.
    number_of_paths_loaded = (int)pt.size();
}

// A deleted path's record, taken while the path is still in the table: its
// index, the table's size without it, whether it is there, and the path.
std::vector<uint8_t> PATHS_EDIT_presence(int path, bool present)
{
    byte_writer out;
    std::vector<uint8_t> shape = PATHS_EDIT_snapshot(path);
    out.put(path);
    // This is the size once the path is gone, so the record must be taken before the deletion.
    out.put((int32_t)pt.size() - 1);
    out.put(present ? 1 : 0);
    out.bytes.insert(out.bytes.end(), shape.begin(), shape.end());
    return out.bytes;
}

void PATHS_EDIT_restore_presence(int, const std::vector<uint8_t> &bytes)
{
    byte_reader in{bytes};
    int index = in.get(), without = in.get(), present = in.get();
    int count = in.get(), scope = in.get();
    // The embedded snapshot must be of this very path.
    if (!in.ok || index < 0 || without < 0 || count < 0 || scope != index) return;
    path_record r{};
    if (!read_path(in, r, bytes.size())) return;
    // With present set, the path goes back only when the table has exactly the size without it.
    // Otherwise it is deleted only when the table holds it at that index under the same name. Any
    // other state leaves the table unchanged.
    if (present && (int)pt.size() == without && index <= without) {
        PATHS_insert(index, std::move(r));
        PATHS_rebuild_path(index);
    } else if (!present && (int)pt.size() == without + 1 && index < (int)pt.size() &&
               strcmp(pt[(size_t)index].name, r.name) == 0) {
        PATHS_delete(index);
    }
}
