// Drawing the paths over the map: the evaluated curves, the nodes of the
// path being edited with their handles, and the mark where a node would go.
#include <cstdio>

#include "editor/editor.h"
#include "editor/editor_icons.h"
#include "editor/path_edit.h"
#include "geometry/paths.h"
#include "presentation/output.h"

namespace {
// Screen pixels from a node's centre to its handles.
constexpr int NODE_RADIUS = 16, ARROW_START = 16, ARROW_END = 48, CONTROL_RADIUS = 8;

// The path's box is its bounds (left, top, right, bottom) added to its origin in 64 bits. The
// view's box runs from its origin over its screen size divided by the zoom, and a zoom of zero or
// less counts as 1. Example: origin x 100, width 640 and zoom 2 cover map x 100 to 420, so a path
// spanning 400 to 500 is drawn.
bool path_meets_view(const PATHS_view &view, const path_record &r)
{
    float zoom = view.zoom > 0.0f ? view.zoom : 1.0f;
    int64_t left = (int64_t)r.origin_x + r.bounds[0], top = (int64_t)r.origin_y + r.bounds[1];
    int64_t right = (int64_t)r.origin_x + r.bounds[2], bottom = (int64_t)r.origin_y + r.bounds[3];
    int64_t view_right = view.origin_x + (int64_t)((float)view.width / zoom);
    int64_t view_bottom = view.origin_y + (int64_t)((float)view.height / zoom);
    return right >= view.origin_x && left <= view_right && bottom >= view.origin_y && top <= view_bottom;
}

// A white arrow along an axis with an 8-pixel head at (x2, y2).
void draw_axis_arrow(int x1, int y1, int x2, int y2)
{
    OUTPUT_line(x1, y1, x2, y2, 255, 255, 255);
    // This is the unit step along the shaft. Each head line goes 8 pixels back along it and 8 to
    // one side, so a rightward arrow ending at (x2, y2) gets head lines to (x2 - 8, y2 - 8) and
    // (x2 - 8, y2 + 8).
    int ux = x2 > x1 ? 1 : x2 < x1 ? -1 : 0, uy = y2 > y1 ? 1 : y2 < y1 ? -1 : 0;
    OUTPUT_line(x2, y2, x2 - 8 * ux - 8 * uy, y2 - 8 * uy - 8 * ux, 255, 255, 255);
    OUTPUT_line(x2, y2, x2 - 8 * ux + 8 * uy, y2 - 8 * uy + 8 * ux, 255, 255, 255);
}
} // namespace

void PATHS_draw_path(const PATHS_view &view, int path, int r, int g, int b, bool marks)
{
    if (!PATHS_valid_path(path)) return;
    const path_record &p = pt[(size_t)path];
    // Lookup entries are offsets from the path's origin, and each is joined to the next by a line.
    // With marks a 2-by-2 square sits on each entry, so a one-entry lookup shows only its mark.
    for (size_t k = 0; k < p.lookup.size(); k++) {
        int x = PATHS_view_screen_x(view, (int64_t)p.origin_x + p.lookup[k].x);
        int y = PATHS_view_screen_y(view, (int64_t)p.origin_y + p.lookup[k].y);
        if (k + 1 < p.lookup.size()) {
            int x2 = PATHS_view_screen_x(view, (int64_t)p.origin_x + p.lookup[k + 1].x);
            int y2 = PATHS_view_screen_y(view, (int64_t)p.origin_y + p.lookup[k + 1].y);
            OUTPUT_line(x, y, x2, y2, r, g, b);
        }
        if (marks) OUTPUT_filled_rectangle(x - 1, y - 1, x, y, r, g, b);
    }
}

void PATHS_draw_all_paths(const PATHS_view &view, int highlight, int r, int g, int b)
{
    for (int p = 0; p < (int)pt.size(); p++) {
        // The other paths are skipped when outside the view and are drawn blue whatever colour was
        // passed. The highlighted path is drawn even when it lies outside the view.
        if (p == highlight || !path_meets_view(view, pt[(size_t)p])) continue;
        PATHS_draw_path(view, p, 0, 0, 255, false);
    }
    // The highlighted path last, so that it shows over the others.
    if (PATHS_valid_path(highlight)) PATHS_draw_path(view, highlight, r, g, b, true);
}

void PATHS_draw_node(const PATHS_view &view, int path, int node, bool highlighted, int r, int g, int b)
{
    if (!PATHS_valid_node(path, node)) return;
    const path_record &p = pt[(size_t)path];
    const path_node &n = p.nodes[(size_t)node];
    int x = PATHS_view_screen_x(view, (int64_t)p.origin_x + n.x);
    int y = PATHS_view_screen_y(view, (int64_t)p.origin_y + n.y);
    OUTPUT_circle(x, y, NODE_RADIUS, r, g, b);
    char speed[16];
    snprintf(speed, sizeof speed, "%i", n.speed);
    OUTPUT_centred_text(x, y - 24, speed, r, g, b);
    if (!highlighted) return;
    // The speed curves on arriving (upper) and on leaving (lower), left of the node.
    EDIT_draw_icon(EDIT_ICON_SPEED_IN_CURVE_FIRST + n.speed_in_curve, x - NODE_RADIUS - 32, y - NODE_RADIUS);
    EDIT_draw_icon(EDIT_ICON_SPEED_OUT_CURVE_FIRST + n.speed_out_curve, x - NODE_RADIUS - 32, y + NODE_RADIUS);
    draw_axis_arrow(x + ARROW_START, y, x + ARROW_END, y);
    draw_axis_arrow(x, y + ARROW_START, x, y + ARROW_END);
    if (p.curve_type != PATH_BEZIER) return;
    // Control points are offsets from the node in map pixels, scaled by the zoom: a pre point of
    // (-20, 0) at zoom 2 sits 40 screen pixels to the left. The pre point is drawn at half
    // brightness to tell it from the aft one.
    int px = x + (int)((float)n.pre_x * view.zoom), py = y + (int)((float)n.pre_y * view.zoom);
    int ax = x + (int)((float)n.aft_x * view.zoom), ay = y + (int)((float)n.aft_y * view.zoom);
    OUTPUT_line(x, y, px, py, r / 2, g / 2, b / 2);
    OUTPUT_circle(px, py, CONTROL_RADIUS, r / 2, g / 2, b / 2);
    OUTPUT_line(x, y, ax, ay, r, g, b);
    OUTPUT_circle(ax, ay, CONTROL_RADIUS, r, g, b);
}

void PATHS_draw_all_nodes(const PATHS_view &view, int path, bool blink)
{
    if (!PATHS_valid_path(path)) return;
    const path_record &p = pt[(size_t)path];
    bool single = PATHS_count_selected_nodes(path) == 1;
    for (int i = 0; i < (int)p.nodes.size(); i++) {
        int state = p.nodes[(size_t)i].selected;
        // State 1 means selected, and states 2 and 3 are a band's pending marks, highlighted only
        // on frames where blink is set. Highlighted nodes are white when exactly one node is
        // selected and cyan when more are; the rest are magenta.
        bool highlighted = state == 1 || ((state == 2 || state == 3) && blink);
        if (!highlighted) PATHS_draw_node(view, path, i, false, 255, 0, 255);
        else if (single) PATHS_draw_node(view, path, i, true, 255, 255, 255);
        else PATHS_draw_node(view, path, i, true, 0, 255, 255);
    }
}

void PATHS_draw_midpoint_co_ords(const PATHS_view &view, int path, int section, int radius)
{
    int x, y;
    if (!PATHS_section_midpoint(path, section, x, y)) return;
    OUTPUT_circle(PATHS_view_screen_x(view, x), PATHS_view_screen_y(view, y), radius, 255, 255, 255);
}
