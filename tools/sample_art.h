// Drawing helpers shared by the sample game's image tool: an RGBA image
// with pixel-art stamping, a few shapes, colour transforms and a
// deterministic noise, so that every run draws the same pictures.
#pragma once
#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

struct rgba {
    uint8_t r, g, b, a;
};

// Pixel-art palette: a letter of an art table picks a colour; '.' is clear.
inline rgba palette(char c)
{
    switch (c) {
    case 'a': return {40, 70, 140, 255};   // ship: dark blue
    case 'b': return {120, 170, 230, 255}; // ship: light blue
    case 'c': return {230, 240, 255, 255}; // ship: canopy white
    case 'd': return {255, 200, 60, 255};  // flame yellow
    case 'e': return {255, 120, 30, 255};  // flame orange
    case 'f': return {90, 200, 120, 255};  // saucer green
    case 'g': return {160, 240, 190, 255};
    case 'h': return {240, 255, 250, 255};
    case 'i': return {150, 150, 170, 255}; // saucer grey
    case 'j': return {250, 90, 90, 255};   // lights red
    case 'k': return {80, 60, 50, 255};    // rock browns
    case 'l': return {140, 110, 90, 255};
    case 'm': return {180, 150, 120, 255};
    case 'n': return {70, 110, 180, 255};  // ship: shaded wing
    case 'o': return {120, 30, 40, 255};   // enemy: dark red
    case 'p': return {210, 50, 60, 255};   // enemy: red
    case 'q': return {255, 140, 120, 255}; // enemy: light red
    case 'r': return {60, 60, 70, 255};    // metal: dark
    case 's': return {110, 115, 130, 255}; // metal: mid
    case 't': return {175, 180, 195, 255}; // metal: light
    case 'u': return {90, 40, 130, 255};   // violet dark
    case 'v': return {160, 90, 220, 255};  // violet
    case 'w': return {255, 255, 255, 255}; // white
    case 'x': return {30, 120, 90, 255};   // teal dark
    case 'y': return {80, 210, 170, 255};  // teal
    case 'z': return {255, 230, 120, 255}; // pale yellow
    case 'A': return {20, 20, 28, 255};    // near black
    case 'B': return {100, 60, 20, 255};   // rust dark
    case 'C': return {190, 110, 40, 255};  // rust
    case 'D': return {90, 220, 255, 255};  // cyan glow
    default: return {0, 0, 0, 0};
    }
}

inline uint8_t clamp_byte(double v) { return (uint8_t)std::clamp(v, 0.0, 255.0); }
inline rgba mix(rgba x, rgba y, double t)
{
    return {clamp_byte(x.r + (y.r - x.r) * t), clamp_byte(x.g + (y.g - x.g) * t), clamp_byte(x.b + (y.b - x.b) * t),
            clamp_byte(x.a + (y.a - x.a) * t)};
}
inline rgba scaled(rgba c, double f) { return {clamp_byte(c.r * f), clamp_byte(c.g * f), clamp_byte(c.b * f), c.a}; }

// Smooth value noise in 0..1 from integer lattice hashes; the same on every run.
inline double lattice(int x, int y, uint32_t seed)
{
    uint32_t h = (uint32_t)x * 374761393u + (uint32_t)y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return (double)((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}
inline double value_noise(double x, double y, uint32_t seed)
{
    int ix = (int)std::floor(x), iy = (int)std::floor(y);
    double fx = x - ix, fy = y - iy;
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    double top = lattice(ix, iy, seed) + (lattice(ix + 1, iy, seed) - lattice(ix, iy, seed)) * fx;
    double bottom = lattice(ix, iy + 1, seed) + (lattice(ix + 1, iy + 1, seed) - lattice(ix, iy + 1, seed)) * fx;
    return top + (bottom - top) * fy;
}
inline double fractal_noise(double x, double y, uint32_t seed)
{
    return 0.55 * value_noise(x, y, seed) + 0.3 * value_noise(x * 2, y * 2, seed + 1) +
           0.15 * value_noise(x * 4, y * 4, seed + 2);
}

struct image {
    SDL_Surface *surface;
    int w, h;
    explicit image(int width, int height) : w(width), h(height)
    {
        surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(surface, nullptr, 0);
    }
    ~image() { SDL_FreeSurface(surface); }
    image(const image &) = delete;
    image &operator=(const image &) = delete;

    void put(int x, int y, rgba c)
    {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        uint8_t *p = (uint8_t *)surface->pixels + y * surface->pitch + x * 4;
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = c.a;
    }
    rgba get(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= w || y >= h) return {0, 0, 0, 0};
        const uint8_t *p = (const uint8_t *)surface->pixels + y * surface->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    // Paints c over what is there, by c's alpha.
    void blend(int x, int y, rgba c)
    {
        if (c.a == 0) return;
        rgba under = get(x, y);
        if (under.a == 0 || c.a == 255) {
            put(x, y, c);
            return;
        }
        double a = c.a / 255.0, out = a + under.a / 255.0 * (1 - a);
        auto channel = [&](uint8_t top, uint8_t bottom) {
            return clamp_byte((top * a + bottom * (under.a / 255.0) * (1 - a)) / out);
        };
        put(x, y, {channel(c.r, under.r), channel(c.g, under.g), channel(c.b, under.b), clamp_byte(out * 255)});
    }
    void art(int x0, int y0, const char *const *rows, int height)
    {
        for (int y = 0; y < height; y++) {
            for (int x = 0; rows[y][x]; x++) {
                if (rows[y][x] != '.') put(x0 + x, y0 + y, palette(rows[y][x]));
            }
        }
    }
    // Art given as its left half; the right half is its mirror image.
    void mirrored_art(int x0, int y0, const char *const *rows, int height)
    {
        for (int y = 0; y < height; y++) {
            int half = (int)strlen(rows[y]);
            for (int x = 0; x < half; x++) {
                if (rows[y][x] == '.') continue;
                put(x0 + x, y0 + y, palette(rows[y][x]));
                put(x0 + 2 * half - 1 - x, y0 + y, palette(rows[y][x]));
            }
        }
    }
    void fill_rect(int x0, int y0, int width, int height, rgba c)
    {
        for (int y = y0; y < y0 + height; y++) {
            for (int x = x0; x < x0 + width; x++) put(x, y, c);
        }
    }
    void fill_ellipse(double cx, double cy, double rx, double ry, rgba c)
    {
        for (int y = (int)std::floor(cy - ry); y <= (int)std::ceil(cy + ry); y++) {
            for (int x = (int)std::floor(cx - rx); x <= (int)std::ceil(cx + rx); x++) {
                double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
                if (dx * dx + dy * dy <= 1.0) put(x, y, c);
            }
        }
    }
    void fill_circle(double cx, double cy, double r, rgba c) { fill_ellipse(cx, cy, r, r, c); }
    void ring(double cx, double cy, double inner, double outer, rgba c)
    {
        for (int y = (int)std::floor(cy - outer); y <= (int)std::ceil(cy + outer); y++) {
            for (int x = (int)std::floor(cx - outer); x <= (int)std::ceil(cx + outer); x++) {
                double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                if (d >= inner && d <= outer) blend(x, y, c);
            }
        }
    }
    void line(int x0, int y0, int x1, int y1, rgba c)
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
    // A one-pixel dark outline round every opaque shape of a frame.
    void outline(int x0, int y0, int width, int height, rgba c)
    {
        std::vector<std::pair<int, int>> edges; // found first, so the outline does not feed itself
        for (int y = y0; y < y0 + height; y++) {
            for (int x = x0; x < x0 + width; x++) {
                if (get(x, y).a != 0) continue;
                bool edge = false;
                for (int k = 0; k < 4 && !edge; k++) {
                    int nx = x + (k == 0) - (k == 1), ny = y + (k == 2) - (k == 3);
                    edge = nx >= x0 && ny >= y0 && nx < x0 + width && ny < y0 + height && get(nx, ny).a == 255;
                }
                if (edge) edges.push_back({x, y});
            }
        }
        for (auto [x, y] : edges) put(x, y, c);
    }
    // Copies a frame-sized block, passing every opaque pixel through f.
    template <typename F> void copy(int sx, int sy, int width, int height, int dx, int dy, F f)
    {
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                rgba c = get(sx + x, sy + y);
                if (c.a != 0) put(dx + x, dy + y, f(c, x, y));
            }
        }
    }
    bool save(const std::string &path) const { return IMG_SavePNG(surface, path.c_str()) == 0; }
};

// The title ship (16 rows) and its engine flame, short to long (rows 12
// to 15 of the ship's frame).
extern const char *const ship_art[16];
extern const char *const flame_art[3][4];

// The 5x7 glyph of a character of the system font (rows, bit 4 leftmost).
const uint8_t *sample_font_glyph(char c);

// The sheets of the game's own sprites (sample_sprites.cpp); each writes
// its file into the sprites folder and returns false when it cannot.
bool make_player_sheet(const std::string &folder);
bool make_shot_sheet(const std::string &folder);
bool make_enemy_sheet(const std::string &folder);
bool make_pickup_sheet(const std::string &folder);
bool make_effect_sheet(const std::string &folder);
bool make_foundry_sheet(const std::string &folder);
bool make_foundry_tiles(const std::string &folder);
bool make_turret_ship_sheet(const std::string &folder);
bool make_boss_sheet(const std::string &folder);
bool make_space_backdrop(const std::string &folder);
