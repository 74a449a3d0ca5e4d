// The pictures of the editor's icon sheet, other than the block shapes
// (make_editor_icons.cpp draws those from the tile world's shape tables).
// Two kinds of icon: buttons of the panels sit on a bevelled plate; marks,
// pointers and overlays drawn over the map or the tileset have no plate and a
// black edge, so they read over any tile.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>

#include "editor/editor_icons.h"
#include "icon_canvas.h"

namespace {
using namespace colours;
using std::numbers::pi;

constexpr rgb node_colour{255, 96, 200}, path_colour{96, 160, 255}, brush_colour{64, 224, 240};
constexpr rgb tile_colour{176, 112, 64}, empty_cell{12, 12, 20};

// ---------------------------------------------------------------- small pictures

// The standard pointer, 12 x 19, its tip at (x, y).
void pointer_arrow(icon_pen &p, int x, int y)
{
    static const char *const art[] = {
        "B...........",
        "BB..........",
        "BWB.........",
        "BWWB........",
        "BWWWB.......",
        "BWWWWB......",
        "BWWWWWB.....",
        "BWWWWWWB....",
        "BWWWWWWWB...",
        "BWWWWWWWWB..",
        "BWWWWWWWWWB.",
        "BWWWWWWBBBBB",
        "BWWWBWWB....",
        "BWWBBWWB....",
        "BWB..BWWB...",
        "BB...BWWB...",
        "......BWWB..",
        "......BWWB..",
        ".......BB...",
    };
    for (int row = 0; row < 19; row++) {
        for (int column = 0; art[row][column]; column++) {
            char c = art[row][column];
            if (c != '.') p.put(x + column, y + row, c == 'W' ? white : black);
        }
    }
}

// A small pointer (7 x 11) for buttons, its tip at (x, y).
void small_pointer(icon_pen &p, int x, int y)
{
    static const char *const art[] = {
        "B......",
        "BB.....",
        "BWB....",
        "BWWB...",
        "BWWWB..",
        "BWWWWB.",
        "BWWWWWB",
        "BWWBBBB",
        "BWB....",
        "BB.....",
        "B......",
    };
    for (int row = 0; row < 11; row++) {
        for (int column = 0; art[row][column]; column++) {
            char c = art[row][column];
            if (c != '.') p.put(x + column, y + row, c == 'W' ? white : black);
        }
    }
}

void node(icon_pen &p, double cx, double cy, rgb c = node_colour, double r = 2.6)
{
    p.fill_circle(cx, cy, r + 1, black);
    p.fill_circle(cx, cy, r, c);
}

void plus_sign(icon_pen &p, int cx, int cy, rgb c)
{
    p.fill_rect(cx - 4, cy - 2, 9, 5, black);
    p.fill_rect(cx - 2, cy - 4, 5, 9, black);
    p.fill_rect(cx - 3, cy - 1, 7, 3, c);
    p.fill_rect(cx - 1, cy - 3, 3, 7, c);
}

void cross_mark(icon_pen &p, int cx, int cy, int r, rgb c)
{
    for (int i = -r; i <= r; i++) {
        p.fill_rect(cx + i - 1, cy + i - 1, 3, 3, black);
        p.fill_rect(cx + i - 1, cy - i - 1, 3, 3, black);
    }
    for (int i = -r; i <= r; i++) {
        p.put(cx + i, cy + i, c);
        p.put(cx + i + 1, cy + i, c);
        p.put(cx + i, cy - i, c);
        p.put(cx + i + 1, cy - i, c);
    }
}

// A dotted rectangle: a rubber band.
void dotted_rect(icon_pen &p, int x0, int y0, int width, int height, rgb c)
{
    for (int x = x0; x < x0 + width; x++) {
        if ((x - x0) % 3 != 2) {
            p.put(x, y0, c);
            p.put(x, y0 + height - 1, c);
        }
    }
    for (int y = y0; y < y0 + height; y++) {
        if ((y - y0) % 3 != 2) {
            p.put(x0, y, c);
            p.put(x0 + width - 1, y, c);
        }
    }
}

// A curve sampled as a polyline through f(t) for t in 0..1.
template <typename F> void curve(icon_pen &p, F f, rgb c, bool thick = true, int steps = 24)
{
    auto [x0, y0] = f(0.0);
    for (int i = 1; i <= steps; i++) {
        auto [x1, y1] = f((double)i / steps);
        if (thick)
            p.thick_line((int)std::lround(x0), (int)std::lround(y0), (int)std::lround(x1), (int)std::lround(y1), c);
        else
            p.line((int)std::lround(x0), (int)std::lround(y0), (int)std::lround(x1), (int)std::lround(y1), c);
        x0 = x1;
        y0 = y1;
    }
}

struct point {
    double x, y;
};

// Catmull-Rom through four points (the ends doubled), as the path type draws it.
point catmull(const point *k, int count, double t)
{
    double span = t * (count - 1);
    int i = std::min((int)span, count - 2);
    double u = span - i;
    point a = k[i > 0 ? i - 1 : 0], b = k[i], c = k[i + 1], d = k[i + 2 < count ? i + 2 : count - 1];
    auto blend = [&](double pa, double pb, double pc, double pd) {
        return 0.5 * (2 * pb + (-pa + pc) * u + (2 * pa - 5 * pb + 4 * pc - pd) * u * u +
                      (-pa + 3 * pb - 3 * pc + pd) * u * u * u);
    };
    return {blend(a.x, b.x, c.x, d.x), blend(a.y, b.y, c.y, d.y)};
}

// Three sheets seen from the side, layer 0 at the bottom; `lit` has one bit
// per layer; the editing layer (1) gets an arrow.
void layer_stack(icon_pen &p, int lit)
{
    for (int layer = 0; layer < 3; layer++) {
        int y = 15 - layer * 6;
        bool on = lit & (1 << layer);
        rgb fill = on ? (layer == 1 ? yellow : cyan) : plate, edge = on ? white : grey;
        for (int row = 0; row < 5; row++) {
            int x0 = 5 + (4 - row), x1 = 19 + (4 - row);
            for (int x = x0; x <= x1; x++) p.put(x, y + row, row == 0 || row == 4 || x == x0 || x == x1 ? edge : fill);
        }
    }
    p.arrow(29, 11, 25, 11, white, 2.5, false);
}

// Three by two map cells, for the paste choices: 'b' brush tile, 'm' map tile, '.' empty.
void cell_grid(icon_pen &p, const char *cells)
{
    for (int i = 0; i < 6; i++) {
        int x = 5 + (i % 3) * 8, y = 2 + (i / 3) * 7;
        rgb c = cells[i] == 'b' ? brush_colour : cells[i] == 'm' ? tile_colour : empty_cell;
        p.fill_rect(x, y, 7, 6, c);
        p.frame_rect(x, y, 7, 6, cells[i] == '.' ? grey : black);
    }
}

// Pixel art: 'K' black, 'W' light, 'G' shade, 'P' the paint colour.
void art(icon_pen &p, int x, int y, const char *const *rows, int count, rgb paint)
{
    for (int row = 0; row < count; row++) {
        for (int column = 0; rows[row][column]; column++) {
            switch (rows[row][column]) {
            case 'K': p.put(x + column, y + row, black); break;
            case 'W': p.put(x + column, y + row, light_grey); break;
            case 'G': p.put(x + column, y + row, grey); break;
            case 'P': p.put(x + column, y + row, paint); break;
            default: break;
            }
        }
    }
}

// A paint pail brimming over, 16 x 13, its top-left at (x, y).
void bucket(icon_pen &p, int x, int y, rgb paint)
{
    static const char *const pail[] = {
        ".....KKKKK......",
        "....K.....K.....",
        "...K.......K....",
        "..KKKKKKKKKKK...",
        "..KPPPPPPPPPKP..",
        "..KWWWWWWWWGKPP.",
        "..KWWWWWWWWGK.P.",
        "...KWWWWWWGK..P.",
        "...KWWWWWWGK..P.",
        "...KWWWWWWGK..P.",
        "....KWWWWGK...P.",
        "....KWWWWGK..PPP",
        "....KKKKKKK..PPP",
    };
    art(p, x, y, pail, 13, paint);
}

void paint_brush(icon_pen &p, int x, int y, rgb paint)
{
    // The handle from the top right down to the tip at (x, y).
    for (int i = 0; i < 11; i++) {
        p.fill_rect(x + 5 + i, y - 5 - i, 2, 2, i < 3 ? light_grey : brown);
    }
    p.fill_rect(x, y - 3, 4, 4, paint);
    p.fill_rect(x + 2, y - 5, 3, 3, paint);
}

void floppy(icon_pen &p)
{
    p.fill_rect(7, 3, 18, 18, blue);
    p.frame_rect(7, 3, 18, 18, black);
    p.fill_rect(11, 4, 10, 6, light_grey);
    p.fill_rect(17, 5, 2, 4, dark_grey);
    p.fill_rect(10, 13, 12, 8, white);
    p.line(11, 15, 20, 15, grey);
    p.line(11, 17, 20, 17, grey);
}

// An arrow over the top of an arc, turning back down: anticlockwise (undo)
// when `back`, else clockwise (redo).
void turn_arrow(icon_pen &p, bool back)
{
    auto fx = [&](double x) { return back ? x : 31 - x; };
    curve(
        p,
        [&](double t) {
            double a = pi * t;
            return std::pair{fx(16 + 8 * std::cos(a)), 14 - 9 * std::sin(a)};
        },
        yellow);
    p.fill_triangle(fx(3.5), 13.5, fx(13.5), 13.5, fx(8.5), 20.5, yellow);
}

// A small square object (spawn point or waypoint); hollow for a copy.
void object_box(icon_pen &p, int x, int y, bool copy)
{
    if (copy) {
        p.frame_rect(x, y, 8, 8, cyan);
        p.frame_rect(x + 1, y + 1, 6, 6, dark_blue);
    } else {
        p.fill_rect(x, y, 8, 8, cyan);
        p.frame_rect(x, y, 8, 8, white);
    }
}

// ---------------------------------------------------------------- the icons

void draw_pointer(icon_sheet &sheet)
{
    icon_pen p(sheet, EDIT_ICON_POINTER);
    pointer_arrow(p, 0, 0);
}

// A zone pointer: the pointer with a picture of the zone beside it, the
// grabbed part in yellow. row and column: 0 top/left, 1 middle, 2 bottom/right.
void draw_zone_pointer(icon_sheet &sheet, int number, int row, int column)
{
    icon_pen p(sheet, number);
    const int x0 = 13, y0 = 13, size = 17; // the zone: 13..29
    p.frame_rect(x0, y0, size, size, white);
    if (row == 1 && column == 1) {
        p.fill_rect(x0 + 1, y0 + 1, size - 2, size - 2, dark_green);
        int cx = x0 + size / 2, cy = y0 + size / 2;
        p.arrow(cx, cy, cx, y0 + 2, yellow, 2.5, false);
        p.arrow(cx, cy, cx, y0 + size - 3, yellow, 2.5, false);
        p.arrow(cx, cy, x0 + 2, cy, yellow, 2.5, false);
        p.arrow(cx, cy, x0 + size - 3, cy, yellow, 2.5, false);
    } else {
        int gx = x0 + column * (size - 1) / 2, gy = y0 + row * (size - 1) / 2; // the grabbed point
        if (row == 1 || column == 1) {
            // A side: the whole side thick, and a double arrow across it.
            if (row == 1)
                p.fill_rect(gx - 1, y0, 3, size, yellow);
            else
                p.fill_rect(x0, gy - 1, size, 3, yellow);
            int dx = row == 1 ? 5 : 0, dy = row == 1 ? 0 : 5;
            p.arrow(gx, gy, gx + dx, gy + dy, yellow, 2, false);
            p.arrow(gx, gy, gx - dx, gy - dy, yellow, 2, false);
        } else {
            int ix = column == 0 ? 1 : -1, iy = row == 0 ? 1 : -1; // towards the inside
            p.fill_rect(std::min(gx, gx + ix * 6), gy - (iy > 0 ? 0 : 1), 7, 2, yellow);
            p.fill_rect(gx - (ix > 0 ? 0 : 1), std::min(gy, gy + iy * 6), 2, 7, yellow);
            p.arrow(gx + ix * 4, gy + iy * 4, gx + ix * 9, gy + iy * 9, yellow, 2, false);
            p.arrow(gx + ix * 4, gy + iy * 4, gx - ix * 1, gy - iy * 1, yellow, 2, false);
        }
    }
    p.outline(black);
    pointer_arrow(p, 0, 0);
}

void draw_marks(icon_sheet &sheet)
{
    {
        // Over the current one of a row of choices: a yellow frame round the icon.
        icon_pen p(sheet, EDIT_ICON_MARK_CURRENT);
        p.frame_rect(0, 0, 32, 32, black);
        p.frame_rect(1, 1, 30, 30, yellow);
        p.frame_rect(2, 2, 28, 28, yellow);
        p.frame_rect(3, 3, 26, 26, black);
        for (int i = 0; i < 6; i++) { // heavier corners
            for (int c = 0; c < 4; c++) {
                int x = c & 1 ? 31 - i : i, y = c & 2 ? 31 : 0;
                p.put(x, y, yellow);
                p.put(y, x, yellow);
            }
        }
    }
    // The frames of a chosen icon of a pair: a bracket against the chosen icon
    // and an arrow pointing at it.
    for (bool left : {true, false}) {
        icon_pen p(sheet, left ? EDIT_ICON_FRAME_LEFT : EDIT_ICON_FRAME_RIGHT);
        auto fx = [&](int x) { return left ? x : 31 - x; };
        for (int y = 1; y < 31; y++) p.fill_rect(std::min(fx(28), fx(29)), y, 2, 1, yellow);
        for (int x = 24; x < 30; x++) {
            p.fill_rect(fx(x), 1, 1, 2, yellow);
            p.fill_rect(fx(x), 29, 1, 2, yellow);
        }
        p.arrow(fx(6), 15, fx(22), 15, yellow, 5);
        p.outline(black);
    }
    {
        // A tile that turns into another when destroyed: a cracked tile, an arrow, a new tile.
        icon_pen p(sheet, EDIT_ICON_MARK_NEXT_OF_KIN);
        p.fill_rect(2, 2, 9, 9, tile_colour);
        p.line(4, 2, 7, 6, black);
        p.line(7, 6, 5, 10, black);
        p.arrow(12, 6, 19, 6, white, 2.5);
        p.fill_rect(21, 2, 9, 9, green);
        p.frame_rect(21, 2, 9, 9, white);
        p.outline(black);
    }
    {
        // The tile holds a value of this mode: a green tick in a corner badge.
        icon_pen p(sheet, EDIT_ICON_MARK_HAS_VALUE);
        p.fill_circle(7.5, 7.5, 6.5, dark_green);
        p.ring(7.5, 7.5, 5.5, 6.5, white);
        p.thick_line(4, 7, 6, 10, white);
        p.thick_line(6, 10, 10, 4, white);
        p.outline(black);
    }
}

void draw_link_icons(icon_sheet &sheet)
{
    for (int mask = 0; mask < 16; mask++) {
        icon_pen p(sheet, EDIT_ICON_LINK_FIRST + mask);
        if (mask & 1) p.fill_rect(14, 0, 4, 16, orange);
        if (mask & 2) p.fill_rect(16, 14, 16, 4, orange);
        if (mask & 4) p.fill_rect(14, 16, 4, 16, orange);
        if (mask & 8) p.fill_rect(0, 14, 16, 4, orange);
        p.fill_circle(16, 16, 5, yellow);
        p.ring(16, 16, 2, 3.2, orange);
        p.outline(black);
    }
    // A tile being added to a group: a dashed frame round it and a plus.
    icon_pen p(sheet, EDIT_ICON_LINK_BEING_ADDED);
    for (int i = 0; i < 32; i++) {
        if (i % 6 < 4) {
            p.fill_rect(i, 1, 1, 2, yellow);
            p.fill_rect(i, 29, 1, 2, yellow);
            p.fill_rect(1, i, 2, 1, yellow);
            p.fill_rect(29, i, 2, 1, yellow);
        }
    }
    plus_sign(p, 16, 16, yellow);
    p.outline(black);
}

void draw_priority_icons(icon_sheet &sheet)
{
    const rgb colour[8] = {{150, 150, 160}, {70, 120, 255}, {60, 210, 230}, {70, 210, 90},
                           {240, 230, 70},  {255, 160, 50}, {240, 70, 60},  {230, 110, 220}};
    for (int priority = 0; priority < 8; priority++) {
        icon_pen p(sheet, EDIT_ICON_PRIORITY_FIRST + priority);
        p.fill_rect(8, 7, 16, 18, colour[priority]);
        p.frame_rect(8, 7, 16, 18, white);
        p.text(13, 11, std::to_string(priority), black, 2);
        p.outline(black);
    }
}

void draw_helper_tags(icon_sheet &sheet)
{
    // A luggage label pointing left, in the tag type's colour, with its number.
    auto label = [](icon_pen &p, rgb fill) {
        p.fill_rect(10, 8, 19, 16, fill);
        p.fill_triangle(2.5, 16, 10.5, 7.6, 10.5, 24.4, fill);
        p.fill_circle(8, 16, 1.6, black);
    };
    for (int type = 1; type < 16; type++) {
        icon_pen p(sheet, EDIT_ICON_HELPER_TAG_NONE + type);
        double hue = (type - 1) / 15.0 * 6;
        auto channel = [&](double offset) {
            double h = std::fmod(hue + offset, 6.0);
            double v = h < 1 ? h : h < 3 ? 1 : h < 4 ? 4 - h : 0;
            return (uint8_t)(90 + 165 * v);
        };
        label(p, {channel(2), channel(0), channel(4)});
        std::string number = std::to_string(type);
        p.text(19 - p.text_width(number, 2) / 2, 11, number, black, 2);
        p.outline(black);
    }
    icon_pen p(sheet, EDIT_ICON_HELPER_TAG_NONE);
    label(p, dark_grey);
    p.thick_line(6, 26, 26, 6, red);
    p.outline(black);
}

void draw_speed_curves(icon_sheet &sheet)
{
    // Speed near a node against the way along the section: 0 changes fast at
    // the node, 1 evenly, 2 eases in or out at the node.
    for (bool arriving : {true, false}) {
        for (int shape = 0; shape < 3; shape++) {
            icon_pen p(sheet, (arriving ? EDIT_ICON_SPEED_IN_CURVE_FIRST : EDIT_ICON_SPEED_OUT_CURVE_FIRST) + shape);
            rgb c = arriving ? yellow : cyan;
            p.line(3, 3, 3, 20, light_grey); // axes
            p.line(3, 20, 28, 20, light_grey);
            curve(
                p,
                [&](double t) {
                    // u is the distance from the node, 0 at the node.
                    double u = arriving ? 1 - t : t;
                    double f = shape == 0 ? 1 - std::pow(1 - u, 3) : shape == 1 ? u : std::pow(u, 3);
                    double x = arriving ? 4 + 22 * t : 6 + 22 * t;
                    return std::pair{x, 18 - 14 * (arriving ? 1 - f : f)};
                },
                c);
            node(p, arriving ? 26 : 6, arriving ? 4 : 18, white, 2.2); // the node ends or starts the section
            p.centred_text(24, arriving ? "IN" : "OUT", c);
            p.outline(black);
        }
    }
}

// The path editor's panel: labels without plates, buttons with.
void draw_path_editor(icon_sheet &sheet)
{
    const point knots[4] = {{4, 17}, {11, 6}, {19, 15}, {27, 5}};
    auto label = [&](int number, const char *first, const char *second) {
        icon_pen p(sheet, number);
        if (second) {
            p.centred_text(9, first, cyan);
            p.centred_text(17, second, cyan);
        } else {
            p.centred_text(13, first, cyan);
        }
        p.line(3, 27, 28, 27, dark_blue);
    };
    label(EDIT_ICON_PATH_LABEL_MODE, "TOOL", nullptr);
    label(EDIT_ICON_PATH_LABEL_CURVE, "CURVE", nullptr);
    label(EDIT_ICON_PATH_LABEL_LOOPED, "CLOSED", "PATH");
    label(EDIT_ICON_PATH_LABEL_LOOP_TYPE, "LOOP", "TYPE");
    label(EDIT_ICON_PATH_LABEL_NODE, "NODE", nullptr);
    {
        // The node's speed: a gauge, changed with W and S.
        icon_pen p(sheet, EDIT_ICON_PATH_NODE_SPEED);
        p.ring(16, 16, 8, 10, light_grey);
        p.fill_rect(4, 17, 24, 12, MASK_COLOUR);
        p.thick_line(15, 15, 22, 9, red);
        p.fill_circle(16, 16, 2, white);
        p.centred_text(20, "SPEED", cyan);
        p.centred_text(26, "W/S", light_grey);
    }

    auto button = [&](int number, const char *caption) {
        icon_pen p(sheet, number);
        p.plate();
        p.centred_text(25, caption, plate_text);
        return p;
    };
    {
        icon_pen p = button(EDIT_ICON_CURVE_LINEAR, "LINEAR");
        for (int k = 0; k < 3; k++)
            p.thick_line((int)knots[k].x, (int)knots[k].y, (int)knots[k + 1].x, (int)knots[k + 1].y, path_colour);
        for (const point &k : knots) node(p, k.x + 0.5, k.y + 0.5);
    }
    {
        icon_pen p = button(EDIT_ICON_CURVE_CATMULL, "CATMULL");
        curve(
            p,
            [&](double t) {
                point q = catmull(knots, 4, t);
                return std::pair{q.x, q.y};
            },
            path_colour);
        for (const point &k : knots) node(p, k.x + 0.5, k.y + 0.5);
    }
    {
        // Two nodes and their control points pulling the curve.
        icon_pen p = button(EDIT_ICON_CURVE_BEZIER, "BEZIER");
        point a{5, 17}, b{5, 4}, c{26, 4}, d{26, 17};
        p.line((int)a.x, (int)a.y, (int)b.x, (int)b.y, grey);
        p.line((int)d.x, (int)d.y, (int)c.x, (int)c.y, grey);
        curve(
            p,
            [&](double t) {
                double s = 1 - t;
                return std::pair{s * s * s * a.x + 3 * s * s * t * b.x + 3 * s * t * t * c.x + t * t * t * d.x,
                                 s * s * s * a.y + 3 * s * s * t * b.y + 3 * s * t * t * c.y + t * t * t * d.y};
            },
            path_colour);
        p.fill_rect(3, 2, 5, 5, yellow);
        p.fill_rect(24, 2, 5, 5, yellow);
        node(p, a.x + 0.5, a.y + 0.5);
        node(p, d.x + 0.5, d.y + 0.5);
    }
    {
        // Straight runs measured square: across, then diagonally.
        icon_pen p = button(EDIT_ICON_CURVE_SIMPLE, "SIMPLE");
        p.thick_line(4, 17, 13, 17, path_colour);
        p.thick_line(13, 17, 22, 8, path_colour);
        p.thick_line(22, 8, 27, 8, path_colour);
        p.fill_rect(3, 15, 5, 5, node_colour);
        p.fill_rect(11, 15, 5, 5, node_colour);
        p.fill_rect(20, 6, 5, 5, node_colour);
        p.fill_rect(25, 6, 5, 5, node_colour);
    }
    auto hump = [&](icon_pen &p, double x0, double width, double y0, rgb c) {
        curve(
            p,
            [&](double t) {
                return std::pair{x0 + width * t, y0 - 7 * std::sin(pi * t)};
            },
            c);
    };
    {
        icon_pen p = button(EDIT_ICON_LOOP_NO_LOOP, "ONCE");
        hump(p, 4, 20, 16, path_colour);
        p.fill_rect(25, 8, 3, 13, red); // the path stops at its end
        node(p, 4.5, 16.5);
    }
    {
        icon_pen p = button(EDIT_ICON_LOOP_TO_START, "RESTART");
        hump(p, 4, 22, 13, path_colour);
        for (int x = 6; x < 25; x += 3) p.put(x, 19, yellow); // the jump back, dotted
        p.arrow(25, 19, 4, 19, yellow, 2.5, false);
        node(p, 4.5, 13.5);
    }
    {
        // Each lap starts where the last one ended.
        icon_pen p = button(EDIT_ICON_LOOP_ON_END, "ON END");
        curve(
            p,
            [&](double t) {
                return std::pair{3 + 12 * t, 19 - 4 * t - 6 * std::sin(pi * t)};
            },
            path_colour);
        curve(
            p,
            [&](double t) {
                return std::pair{15 + 12 * t, 15 - 4 * t - 6 * std::sin(pi * t)};
            },
            cyan);
        node(p, 3.5, 19.5);
        node(p, 15.5, 15.5, white);
        p.arrow(24, 13, 28, 11, cyan, 2.5, false);
    }
    {
        icon_pen p(sheet, EDIT_ICON_LOOP_PING_PONG);
        p.plate();
        p.centred_text(19, "PING", plate_text);
        p.centred_text(25, "PONG", plate_text);
        hump(p, 5, 21, 12, path_colour);
        p.arrow(14, 14, 26, 14, yellow, 2.5, false);
        p.arrow(17, 14, 5, 14, yellow, 2.5, false);
    }
    {
        icon_pen p = button(EDIT_ICON_PATH_LOOPED, "CLOSED");
        p.ring(15, 12, 7, 9, path_colour);
        node(p, 15.5, 3.8);
        node(p, 22.5, 16.5);
        node(p, 8.5, 16.5);
        p.fill_triangle(4, 8, 10, 8, 7, 13, path_colour);
    }
    {
        icon_pen p = button(EDIT_ICON_PATH_NOT_LOOPED, "OPEN");
        curve(
            p,
            [&](double t) {
                double a = pi * (0.75 + 1.5 * t);
                return std::pair{15 + 8 * std::cos(a), 12 - 8 * std::sin(a)};
            },
            path_colour);
        node(p, 9.5, 6.5);
        node(p, 21.5, 6.5);
        cross_mark(p, 15, 5, 2, red);
    }
    {
        icon_pen p = button(EDIT_ICON_PATH_ADD_NODES, "ADD");
        p.thick_line(4, 18, 12, 8, path_colour);
        p.thick_line(12, 8, 19, 16, path_colour);
        for (int x = 19; x < 25; x += 2) p.put(x, 16 - (x - 19), grey);
        node(p, 4.5, 18.5);
        node(p, 12.5, 8.5);
        node(p, 19.5, 16.5);
        plus_sign(p, 25, 9, green);
    }
    {
        icon_pen p = button(EDIT_ICON_PATH_SELECT_NODES, "SELECT");
        p.thick_line(3, 19, 11, 7, path_colour);
        p.thick_line(11, 7, 20, 14, path_colour);
        p.thick_line(20, 14, 28, 5, path_colour);
        dotted_rect(p, 7, 3, 17, 15, white);
        node(p, 11.5, 7.5, white);
        node(p, 20.5, 14.5, white);
        node(p, 3.5, 19.5);
        small_pointer(p, 21, 12);
    }
    {
        icon_pen p = button(EDIT_ICON_PATH_CREATE, "NEW");
        curve(
            p,
            [&](double t) {
                return std::pair{4 + 16 * t, 17 - 9 * std::sin(pi * t * 0.9)};
            },
            path_colour);
        node(p, 4.5, 17.5);
        plus_sign(p, 24, 8, green);
    }
    {
        icon_pen p = button(EDIT_ICON_PATH_SELECT, "SELECT");
        curve(
            p,
            [&](double t) {
                point q = catmull(knots, 4, t);
                return std::pair{q.x, q.y};
            },
            red);
        small_pointer(p, 14, 10);
    }
}

void draw_tilemap_panel(icon_sheet &sheet)
{
    auto button = [&](int number, const char *first, const char *second = nullptr) {
        icon_pen p(sheet, number);
        p.plate();
        if (second) p.centred_text(19, first, plate_text);
        p.centred_text(25, second ? second : first, plate_text);
        return p;
    };
    {
        icon_pen p = button(EDIT_ICON_LAYER_DISPLAY_ALL, "ALL");
        layer_stack(p, 7);
    }
    {
        icon_pen p = button(EDIT_ICON_LAYER_DISPLAY_UP_TO, "UP TO");
        layer_stack(p, 3);
    }
    {
        icon_pen p = button(EDIT_ICON_LAYER_DISPLAY_ONE, "ONE");
        layer_stack(p, 2);
    }
    // The paste choices show the cells after pasting a brush with holes
    // ("b.b" / ".bb") over a map with gaps ("m.m" / "m.."); the caption says the rule.
    {
        icon_pen p = button(EDIT_ICON_PASTE_OVERWRITE, "OVER", "WRITE");
        cell_grid(p, "b.b.bb");
    }
    {
        icon_pen p = button(EDIT_ICON_PASTE_NONZERO, "SKIP", "ZEROS");
        cell_grid(p, "bmbmbb");
    }
    {
        icon_pen p = button(EDIT_ICON_PASTE_INTO_EMPTY, "INTO", "EMPTY");
        cell_grid(p, "mbmbbb");
    }
    {
        // A pencil drawing a wavy stroke.
        icon_pen p = button(EDIT_ICON_TOOL_FREEHAND, "DRAW");
        curve(
            p,
            [&](double t) {
                return std::pair{4 + 13 * t, 17 - 4 * std::sin(2 * pi * t)};
            },
            brush_colour);
        for (int i = 0; i < 9; i++) p.fill_rect(18 + i, 15 - i, 3, 3, i < 2 ? light_grey : yellow);
        p.put(17, 17, black);
        p.fill_rect(26, 5, 3, 3, red);
    }
    {
        // The brush laid down in a grid of brush-sized blocks.
        icon_pen p = button(EDIT_ICON_TOOL_BLOCK, "BLOCK");
        for (int by = 0; by < 2; by++) {
            for (int bx = 0; bx < 3; bx++) {
                int x = 4 + bx * 8, y = 3 + by * 8;
                p.fill_rect(x, y, 8, 8, (bx + by) % 2 ? brush_colour : tile_colour);
                p.frame_rect(x, y, 8, 8, black);
            }
        }
        p.frame_rect(4, 3, 8, 8, white);
    }
    {
        icon_pen p = button(EDIT_ICON_TOOL_FILL, "FILL");
        bucket(p, 6, 5, brush_colour);
        p.fill_rect(4, 18, 24, 3, brush_colour);
    }
    {
        // The whole tile image dropped into the map's corner.
        icon_pen p = button(EDIT_ICON_PLONK, "PLONK");
        const rgb tints[3] = {tile_colour, brush_colour, green};
        for (int i = 0; i < 9; i++) p.fill_rect(3 + (i % 3) * 4, 3 + (i / 3) * 4, 4, 4, tints[(i + i / 3) % 3]);
        p.frame_rect(2, 2, 14, 14, white);
        p.arrow(17, 8, 26, 17, yellow, 3);
        p.frame_rect(19, 17, 10, 5, grey);
    }
    {
        // The size nudges: a bar for one cell less, a cross for one more.
        icon_pen p = button(EDIT_ICON_NUDGE_MINUS, "LESS");
        p.fill_rect(8, 8, 16, 4, yellow);
    }
    {
        icon_pen p = button(EDIT_ICON_NUDGE_PLUS, "MORE");
        p.fill_rect(8, 8, 16, 4, yellow);
        p.fill_rect(14, 2, 4, 16, yellow);
    }
}

void draw_object_tools(icon_sheet &sheet)
{
    auto button = [&](int number, const char *caption) {
        icon_pen p(sheet, number);
        p.plate();
        p.centred_text(25, caption, plate_text);
        return p;
    };
    {
        // The create state's blue circle on the grid, and a plus.
        icon_pen p = button(EDIT_ICON_OBJECT_CREATE, "NEW");
        p.ring(12, 12, 6, 8, blue);
        p.line(12, 6, 12, 17, white);
        p.line(6, 12, 17, 12, white);
        plus_sign(p, 24, 7, green);
    }
    {
        icon_pen p = button(EDIT_ICON_OBJECT_SELECT, "SELECT");
        dotted_rect(p, 3, 3, 20, 16, white);
        object_box(p, 6, 6, false);
        small_pointer(p, 18, 10);
    }
    {
        icon_pen p = button(EDIT_ICON_OBJECT_CONNECT, "LINK");
        p.thick_line(7, 15, 24, 6, yellow);
        node(p, 6.5, 15.5, cyan, 3.5);
        node(p, 24.5, 6.5, cyan, 3.5);
    }
    {
        icon_pen p = button(EDIT_ICON_OBJECT_DELETE, "DELETE");
        object_box(p, 12, 6, false);
        cross_mark(p, 16, 10, 6, red);
    }
    const struct {
        int number, dx, dy;
    } copies[] = {{EDIT_ICON_OBJECT_COPY, 0, 0},
                  {EDIT_ICON_OBJECT_COPY_UP, 0, -1},
                  {EDIT_ICON_OBJECT_COPY_RIGHT, 1, 0},
                  {EDIT_ICON_OBJECT_COPY_DOWN, 0, 1},
                  {EDIT_ICON_OBJECT_COPY_LEFT, -1, 0}};
    for (const auto &copy : copies) {
        icon_pen p = button(copy.number, "COPY");
        if (copy.dx == 0 && copy.dy == 0) {
            object_box(p, 9, 4, false);
            object_box(p, 14, 9, true);
            continue;
        }
        // The original and, in the copy's direction, the copy, an arrow between.
        int ox = copy.dx ? 12 - copy.dx * 8 : 12, oy = copy.dy ? 8 - copy.dy * 6 : 8;
        object_box(p, ox, oy, false);
        object_box(p, ox + copy.dx * 16, oy + copy.dy * 12, true);
        if (copy.dx)
            p.arrow(16 - 3 * copy.dx, 12, 16 + 2 * copy.dx, 12, yellow, 2, false);
        else
            p.arrow(16, copy.dy < 0 ? 13 : 10, 16, copy.dy < 0 ? 10 : 13, yellow, 2, false);
    }
    {
        icon_pen p = button(EDIT_ICON_AUTOZONE, "AUTO");
        for (int i = 0; i < 6; i++) {
            int x = 3 + (i % 3) * 9, y = 3 + (i / 3) * 8;
            p.frame_rect(x, y, 8, 7, i < 4 ? green : dark_green);
            if (i < 4) p.fill_rect(x + 1, y + 1, 6, 5, dark_green);
        }
        p.put(26, 5, yellow); // a sparkle
        p.line(24, 5, 28, 5, yellow);
        p.line(26, 3, 26, 7, yellow);
    }
}

void draw_colour_tools(icon_sheet &sheet)
{
    auto button = [&](int number, const char *caption) {
        icon_pen p(sheet, number);
        p.plate();
        p.centred_text(25, caption, plate_text);
        return p;
    };
    {
        icon_pen p = button(EDIT_ICON_COLOUR_BRUSH, "PAINT");
        p.fill_circle(9, 16, 5, red);
        p.fill_circle(13, 15, 4, orange);
        paint_brush(p, 11, 15, orange);
    }
    {
        // An eye dropper taking up a colour.
        icon_pen p = button(EDIT_ICON_COLOUR_PICK, "PICK");
        for (int i = 0; i < 10; i++) p.fill_rect(8 + i, 15 - i, 3, 3, i < 7 ? light_grey : dark_grey);
        p.fill_rect(18, 3, 6, 6, dark_grey);
        p.fill_rect(7, 17, 2, 2, green);
        p.fill_rect(3, 19, 5, 3, green);
    }
    {
        icon_pen p = button(EDIT_ICON_COLOUR_FILL_LAYER, "FILL");
        for (int row = 0; row < 5; row++)
            p.line(3 + (4 - row), 17 + row, 26 + (4 - row), 17 + row, row % 4 ? purple : white);
        bucket(p, 7, 3, purple);
    }
    {
        // Back to white: an eraser over a white square.
        icon_pen p = button(EDIT_ICON_COLOUR_CLEAR, "CLEAR");
        p.fill_rect(4, 9, 12, 11, white);
        for (int i = 0; i < 8; i++) p.fill_rect(13 + i, 15 - i, 7, 4, i < 3 ? light_grey : red);
    }
    {
        icon_pen p = button(EDIT_ICON_UNDO, "UNDO");
        turn_arrow(p, true);
    }
    {
        icon_pen p = button(EDIT_ICON_REDO, "REDO");
        turn_arrow(p, false);
    }
    {
        icon_pen p = button(EDIT_ICON_SAVE, "SAVE");
        floppy(p);
    }
}

void draw_other_tools(icon_sheet &sheet)
{
    auto button = [&](int number, const char *caption) {
        icon_pen p(sheet, number);
        p.plate();
        p.centred_text(25, caption, plate_text);
        return p;
    };
    {
        // A wall with a gap, and the gate drawn across it.
        icon_pen p = button(EDIT_ICON_AI_GATE, "GATE");
        p.fill_rect(3, 3, 7, 17, red);
        p.fill_rect(22, 3, 7, 17, red);
        p.fill_rect(10, 10, 12, 3, yellow);
        p.fill_rect(9, 9, 2, 5, white);
        p.fill_rect(21, 9, 2, 5, white);
    }
    {
        // Two cells joined by a jump.
        icon_pen p = button(EDIT_ICON_AI_REMOTE, "REMOTE");
        p.frame_rect(3, 12, 7, 7, cyan);
        p.frame_rect(22, 12, 7, 7, cyan);
        curve(
            p,
            [&](double t) {
                return std::pair{6 + 19 * t, 11 - 8 * std::sin(pi * t)};
            },
            yellow, false);
        p.arrow(24, 6, 25, 10, yellow, 2.5, false);
    }
    for (bool across : {true, false}) {
        icon_pen p = button(across ? EDIT_ICON_WRAP_HORIZONTAL : EDIT_ICON_WRAP_VERTICAL, across ? "WRAP X" : "WRAP Y");
        p.frame_rect(8, 4, 16, 16, light_grey);
        if (across) {
            p.arrow(17, 12, 28, 12, yellow, 2.5);
            p.arrow(2, 12, 12, 12, yellow, 2.5);
        } else {
            p.arrow(16, 11, 16, 21, yellow, 2.5);
            p.arrow(16, 1, 16, 8, yellow, 2.5);
        }
    }
    {
        // Forget the tile image: a picture struck out.
        icon_pen p = button(EDIT_ICON_FORGET_SPRITE, "FORGET");
        p.fill_rect(5, 4, 20, 15, dark_blue);
        p.fill_triangle(6, 18, 13, 9, 19, 18, green);
        p.fill_circle(20, 8, 2.5, yellow);
        p.frame_rect(5, 4, 20, 15, white);
        cross_mark(p, 15, 11, 6, red);
    }
    for (bool all : {true, false}) {
        // Tags and their offset arrows: all of them, or only the one being edited.
        icon_pen p = button(all ? EDIT_ICON_TAG_OFFSETS_ALL : EDIT_ICON_TAG_OFFSETS_ONE, all ? "ALL" : "ONE");
        const int tags[3][4] = {{4, 4, 14, 6}, {4, 15, 12, 19}, {18, 12, 27, 4}};
        for (int t = 0; t < 3; t++) {
            bool shown = all || t == 1;
            p.fill_rect(tags[t][0] - 2, tags[t][1] - 2, 5, 5, shown ? orange : grey);
            if (shown) p.arrow(tags[t][0] + 3, tags[t][1], tags[t][2], tags[t][3], yellow, 2, false);
        }
    }
}
} // namespace

void draw_gui_icons(icon_sheet &sheet)
{
    draw_pointer(sheet);
    const int zone_pointers[3][3] = {
        {EDIT_ICON_ZONE_TOP_LEFT, EDIT_ICON_ZONE_TOP, EDIT_ICON_ZONE_TOP_RIGHT},
        {EDIT_ICON_ZONE_LEFT, EDIT_ICON_ZONE_MOVE, EDIT_ICON_ZONE_RIGHT},
        {EDIT_ICON_ZONE_BOTTOM_LEFT, EDIT_ICON_ZONE_BOTTOM, EDIT_ICON_ZONE_BOTTOM_RIGHT},
    };
    for (int row = 0; row < 3; row++) {
        for (int column = 0; column < 3; column++) draw_zone_pointer(sheet, zone_pointers[row][column], row, column);
    }
    draw_marks(sheet);
    draw_link_icons(sheet);
    draw_priority_icons(sheet);
    draw_helper_tags(sheet);
    draw_speed_curves(sheet);
    draw_path_editor(sheet);
    draw_tilemap_panel(sheet);
    draw_object_tools(sheet);
    draw_colour_tools(sheet);
    draw_other_tools(sheet);
}
