// Drawing helpers of the editor icon tool: a sheet of 16 x 16 icons of
// 32 x 32 pixels on the see-through magenta, a pen that draws inside one
// icon (clipped to it), a few shapes, and a tiny 3 x 5 pixel font for the
// short words an icon needs.
#pragma once
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

struct rgb {
    uint8_t r, g, b;
    bool operator==(const rgb &) const = default;
};

// The engine's mask colour: such pixels are not drawn.
constexpr rgb MASK_COLOUR{255, 0, 255};
constexpr int ICON_SIZE = 32, SHEET_ICONS_ACROSS = 16;
constexpr int SHEET_SIZE = ICON_SIZE * SHEET_ICONS_ACROSS;

namespace colours {
constexpr rgb black{0, 0, 0}, white{255, 255, 255}, grey{128, 128, 136}, dark_grey{64, 64, 72};
constexpr rgb light_grey{190, 190, 200}, red{232, 48, 48}, green{64, 208, 80}, blue{64, 120, 255};
constexpr rgb cyan{64, 224, 240}, yellow{255, 224, 64}, orange{255, 150, 40}, purple{176, 96, 240};
constexpr rgb dark_red{140, 24, 24}, dark_green{24, 110, 40}, dark_blue{24, 48, 128}, brown{150, 96, 50};
// A panel button: a slate plate with a light top-left edge and a dark bottom-right one.
constexpr rgb plate{40, 44, 62}, plate_light{104, 112, 140}, plate_dark{16, 18, 28}, plate_text{232, 232, 240};
} // namespace colours

struct icon_sheet {
    std::vector<rgb> pixels = std::vector<rgb>((size_t)SHEET_SIZE * SHEET_SIZE, MASK_COLOUR);
};

// Draws into icon `number` of a sheet; coordinates are the icon's own, and
// nothing lands outside it.
struct icon_pen {
    icon_sheet &sheet;
    int left, top;
    icon_pen(icon_sheet &s, int number)
        : sheet(s), left(ICON_SIZE * (number % SHEET_ICONS_ACROSS)), top(ICON_SIZE * (number / SHEET_ICONS_ACROSS))
    {
    }

    static bool inside(int x, int y) { return x >= 0 && y >= 0 && x < ICON_SIZE && y < ICON_SIZE; }
    void put(int x, int y, rgb c)
    {
        if (inside(x, y)) sheet.pixels[(size_t)(top + y) * SHEET_SIZE + (size_t)(left + x)] = c;
    }
    rgb get(int x, int y) const
    {
        return inside(x, y) ? sheet.pixels[(size_t)(top + y) * SHEET_SIZE + (size_t)(left + x)] : MASK_COLOUR;
    }
    bool drawn(int x, int y) const { return !(get(x, y) == MASK_COLOUR); }

    void fill_rect(int x0, int y0, int width, int height, rgb c)
    {
        for (int y = y0; y < y0 + height; y++) {
            for (int x = x0; x < x0 + width; x++) put(x, y, c);
        }
    }
    void frame_rect(int x0, int y0, int width, int height, rgb c)
    {
        for (int x = x0; x < x0 + width; x++) {
            put(x, y0, c);
            put(x, y0 + height - 1, c);
        }
        for (int y = y0; y < y0 + height; y++) {
            put(x0, y, c);
            put(x0 + width - 1, y, c);
        }
    }
    void line(int x0, int y0, int x1, int y1, rgb c)
    {
        int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0), sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        for (int err = dx + dy;;) {
            put(x0, y0, c);
            if (x0 == x1 && y0 == y1) break;
            int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }
    // A line two pixels wide (the second pixel below or right of the first).
    void thick_line(int x0, int y0, int x1, int y1, rgb c)
    {
        line(x0, y0, x1, y1, c);
        if (std::abs(x1 - x0) > std::abs(y1 - y0))
            line(x0, y0 + 1, x1, y1 + 1, c);
        else
            line(x0 + 1, y0, x1 + 1, y1, c);
    }
    // Pixels whose centres lie within the circle (or the ring between two radii).
    void fill_circle(double cx, double cy, double r, rgb c) { ring(cx, cy, -1, r, c); }
    void ring(double cx, double cy, double inner, double outer, rgb c)
    {
        for (int y = 0; y < ICON_SIZE; y++) {
            for (int x = 0; x < ICON_SIZE; x++) {
                double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                if (d > inner && d <= outer) put(x, y, c);
            }
        }
    }
    // A filled triangle (pixel centres inside or on its edges).
    void fill_triangle(double ax, double ay, double bx, double by, double cx, double cy, rgb c)
    {
        auto side = [](double px, double py, double qx, double qy, double x, double y) {
            return (qx - px) * (y - py) - (qy - py) * (x - px);
        };
        for (int y = 0; y < ICON_SIZE; y++) {
            for (int x = 0; x < ICON_SIZE; x++) {
                double px = x + 0.5, py = y + 0.5;
                double d1 = side(ax, ay, bx, by, px, py), d2 = side(bx, by, cx, cy, px, py),
                       d3 = side(cx, cy, ax, ay, px, py);
                bool negative = d1 < 0 || d2 < 0 || d3<0, positive = d1> 0 || d2 > 0 || d3 > 0;
                if (!(negative && positive)) put(x, y, c);
            }
        }
    }
    // A straight arrow from (x0, y0) to its tip (x1, y1); the shaft is two
    // pixels wide when `thick`.
    void arrow(int x0, int y0, int x1, int y1, rgb c, double head = 4, bool thick = true)
    {
        double dx = x1 - x0, dy = y1 - y0, length = std::hypot(dx, dy);
        if (length < 1) return;
        double ux = dx / length, uy = dy / length;
        double tip_x = x1 + 0.5 + ux * 0.5, tip_y = y1 + 0.5 + uy * 0.5;
        double base_x = tip_x - ux * head * 1.4, base_y = tip_y - uy * head * 1.4;
        int shaft_x = (int)std::lround(base_x - 0.5), shaft_y = (int)std::lround(base_y - 0.5);
        if (thick)
            thick_line(x0, y0, shaft_x, shaft_y, c);
        else
            line(x0, y0, shaft_x, shaft_y, c);
        fill_triangle(tip_x, tip_y, base_x - uy * head, base_y + ux * head, base_x + uy * head, base_y - ux * head, c);
    }
    // A one-pixel edge round everything drawn so far (also diagonally), so an
    // icon drawn over tiles reads on any background.
    void outline(rgb c)
    {
        std::vector<std::pair<int, int>> edge;
        for (int y = 0; y < ICON_SIZE; y++) {
            for (int x = 0; x < ICON_SIZE; x++) {
                if (drawn(x, y)) continue;
                bool next_to = false;
                for (int dy = -1; dy <= 1; dy++) {
                    for (int dx = -1; dx <= 1; dx++) next_to = next_to || drawn(x + dx, y + dy);
                }
                if (next_to) edge.push_back({x, y});
            }
        }
        for (auto [x, y] : edge) put(x, y, c);
    }
    // The background of a panel button: a bevelled plate with cut corners.
    void plate(rgb fill = colours::plate)
    {
        fill_rect(1, 1, ICON_SIZE - 2, ICON_SIZE - 2, fill);
        for (int i = 1; i < ICON_SIZE - 1; i++) {
            put(i, 0, colours::plate_light);
            put(0, i, colours::plate_light);
            put(i, ICON_SIZE - 1, colours::plate_dark);
            put(ICON_SIZE - 1, i, colours::plate_dark);
        }
    }

    // ------------------------------------------------ text
    static const char *const *glyph(char ch);
    static int text_width(const std::string &text, int scale = 1)
    {
        int width = 0;
        for (char ch : text) width += (ch == ' ' ? 2 : 4) * scale;
        return text.empty() ? 0 : width - scale;
    }
    void text(int x, int y, const std::string &words, rgb c, int scale = 1)
    {
        for (char ch : words) {
            if (ch == ' ') {
                x += 2 * scale;
                continue;
            }
            const char *const *rows = glyph(ch);
            for (int row = 0; row < 5; row++) {
                for (int column = 0; column < 3; column++) {
                    if (rows[row][column] == 'X') fill_rect(x + column * scale, y + row * scale, scale, scale, c);
                }
            }
            x += 4 * scale;
        }
    }
    // Centred across the icon (an odd leftover pixel goes to the right).
    void centred_text(int y, const std::string &words, rgb c, int scale = 1)
    {
        text((ICON_SIZE - text_width(words, scale)) / 2, y, words, c, scale);
    }
};

inline const char *const *icon_pen::glyph(char ch)
{
    struct entry {
        char ch;
        const char *rows[5];
    };
    static const entry font[] = {
        {'A', {".X.", "X.X", "XXX", "X.X", "X.X"}}, {'B', {"XX.", "X.X", "XX.", "X.X", "XX."}},
        {'C', {".XX", "X..", "X..", "X..", ".XX"}}, {'D', {"XX.", "X.X", "X.X", "X.X", "XX."}},
        {'E', {"XXX", "X..", "XX.", "X..", "XXX"}}, {'F', {"XXX", "X..", "XX.", "X..", "X.."}},
        {'G', {".XX", "X..", "X.X", "X.X", ".XX"}}, {'H', {"X.X", "X.X", "XXX", "X.X", "X.X"}},
        {'I', {"XXX", ".X.", ".X.", ".X.", "XXX"}}, {'J', {"..X", "..X", "..X", "X.X", ".X."}},
        {'K', {"X.X", "X.X", "XX.", "X.X", "X.X"}}, {'L', {"X..", "X..", "X..", "X..", "XXX"}},
        {'M', {"X.X", "XXX", "XXX", "X.X", "X.X"}}, {'N', {"XX.", "X.X", "X.X", "X.X", "X.X"}},
        {'O', {".X.", "X.X", "X.X", "X.X", ".X."}}, {'P', {"XX.", "X.X", "XX.", "X..", "X.."}},
        {'Q', {".X.", "X.X", "X.X", "XX.", ".XX"}}, {'R', {"XX.", "X.X", "XX.", "X.X", "X.X"}},
        {'S', {".XX", "X..", ".X.", "..X", "XX."}}, {'T', {"XXX", ".X.", ".X.", ".X.", ".X."}},
        {'U', {"X.X", "X.X", "X.X", "X.X", "XXX"}}, {'V', {"X.X", "X.X", "X.X", "X.X", ".X."}},
        {'W', {"X.X", "X.X", "XXX", "XXX", "X.X"}}, {'X', {"X.X", "X.X", ".X.", "X.X", "X.X"}},
        {'Y', {"X.X", "X.X", ".X.", ".X.", ".X."}}, {'Z', {"XXX", "..X", ".X.", "X..", "XXX"}},
        {'0', {"XXX", "X.X", "X.X", "X.X", "XXX"}}, {'1', {".X.", "XX.", ".X.", ".X.", "XXX"}},
        {'2', {"XX.", "..X", ".X.", "X..", "XXX"}}, {'3', {"XX.", "..X", ".X.", "..X", "XX."}},
        {'4', {"X.X", "X.X", "XXX", "..X", "..X"}}, {'5', {"XXX", "X..", "XX.", "..X", "XX."}},
        {'6', {".XX", "X..", "XXX", "X.X", "XXX"}}, {'7', {"XXX", "..X", ".X.", ".X.", ".X."}},
        {'8', {"XXX", "X.X", "XXX", "X.X", "XXX"}}, {'9', {"XXX", "X.X", "XXX", "..X", "XX."}},
        {'-', {"...", "...", "XXX", "...", "..."}}, {'/', {"..X", "..X", ".X.", "X..", "X.."}},
        {'+', {"...", ".X.", "XXX", ".X.", "..."}}, {'.', {"...", "...", "...", "...", ".X."}},
        {'=', {"...", "XXX", "...", "XXX", "..."}}, {'!', {".X.", ".X.", ".X.", "...", ".X."}},
        {'?', {"XX.", "..X", ".X.", "...", ".X."}}, {':', {"...", ".X.", "...", ".X.", "..."}},
        {'<', {"..X", ".X.", "X..", ".X.", "..X"}}, {'>', {"X..", ".X.", "..X", ".X.", "X.."}},
    };
    for (char wanted : {ch, '?'}) { // '?' for anything the font lacks
        for (const entry &e : font) {
            if (e.ch == wanted) return e.rows;
        }
    }
    return font[0].rows;
}

// Every icon of the GUI sheet but the block shapes (editor_gui_icons.cpp).
void draw_gui_icons(icon_sheet &sheet);
