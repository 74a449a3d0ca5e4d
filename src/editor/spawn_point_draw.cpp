// How the spawn point editor shows the points: a picture for points with
// visual parameters, a ring, the name, lines to the parent and the next
// sibling, and for the selected points their two handles.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "editor/editor.h"
#include "editor/spawn_point_editor.h"
#include "editor/tilemap_draw.h"
#include "presentation/output.h"
#include "world/spawn_points.h"
#include "world/tilemaps.h"

namespace {
struct colour {
    int r, g, b;
};
colour ring_colour(int select_state)
{
    switch (select_state) {
    case 1: return {255, 255, 0};   // selected
    case 2: return {128, 128, 128}; // being deselected by a rubber band
    case 3: return {0, 255, 0};     // being selected by a rubber band
    default: return {0, 255, 255};
    }
}
} // namespace

void SPAWNPOINTS_draw_spawn_points(int map, int view_x, int view_y, int view_width, int view_height, float zoom,
                                   bool highlight)
{
    if (!TILEMAPS_valid_map(map)) return;
    const std::vector<spawn_point> &points = cm[(size_t)map].spawn_points;
    int cell = EDIT_cell_size(map);
    float origin_x = (float)view_x * (float)cell, origin_y = (float)view_y * (float)cell;
    // Points far outside the map (read from a file) stay far off screen without overflowing.
    auto on_screen = [](float at) { return (int)std::clamp(at, -1.0e6f, 1.0e6f); };
    auto screen_x = [&](int x) { return on_screen(((float)x - origin_x) * zoom); };
    auto screen_y = [&](int y) { return on_screen(((float)y - origin_y) * zoom); };
    auto visible = [&](int sx, int sy, int margin) {
        return sx >= -margin && sy >= -margin && sx <= view_width + margin && sy <= view_height + margin;
    };
    // Family lines first, under the points.
    if (highlight) {
        for (const spawn_point &p : points) {
            int sx = screen_x(p.x), sy = screen_y(p.y);
            if (p.parent >= 0 && p.parent < (int)points.size()) {
                const spawn_point &q = points[(size_t)p.parent];
                OUTPUT_draw_arrow(sx, sy, screen_x(q.x), screen_y(q.y), 255, 0, 255, false);
            }
            if (p.next_sibling >= 0 && p.next_sibling < (int)points.size()) {
                const spawn_point &q = points[(size_t)p.next_sibling];
                OUTPUT_draw_arrow(sx, sy, screen_x(q.x), screen_y(q.y), 255, 128, 0, false);
            }
        }
    }
    for (int i = 0; i < (int)points.size(); i++) {
        const spawn_point &p = points[(size_t)i];
        int sx = screen_x(p.x), sy = screen_y(p.y);
        if (!visible(sx, sy, 64)) continue;
        int sprite = -1, frame = -1;
        if (SPAWNPOINTS_check_for_visual_params(map, i, &sprite, &frame)) {
            OUTPUT_draw_sprite_scale(sprite, frame, sx, sy, zoom, 255, 255, 255);
        }
        colour c = highlight ? ring_colour(p.select_state) : colour{0, 255, 255};
        OUTPUT_circle(sx, sy, 8, c.r, c.g, c.b);
        OUTPUT_line(sx - 3, sy, sx + 3, sy, c.r, c.g, c.b);
        OUTPUT_line(sx, sy - 3, sx, sy + 3, c.r, c.g, c.b);
        if (!highlight) continue;
        // A script the project no longer has: the name in red until another is chosen.
        bool lost_script = p.script < 0 && strcmp(p.script_name, "UNSET") != 0;
        if (lost_script) OUTPUT_centred_text(sx, sy - 20, p.name, 255, 0, 0);
        else OUTPUT_centred_text(sx, sy - 20, p.name, c.r, c.g, c.b);
        if (p.select_state != 1) continue;
        EDIT_draw_position_handles(sx, sy, p.x, p.y);
    }
}
