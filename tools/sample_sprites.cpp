// The sprite sheets of "Kestrel Run" itself: the player's ship, shots,
// enemies, pick-ups, explosions and other effects, the Foundry's wall
// turrets, blocks and tiles, the turret ship, the boss and the space
// backdrop of the first level. Frame numbers are listed in the game's
// CONSTANT.TXT; game/README.md describes every sheet.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "sample_art.h"

namespace {
constexpr double PI = 3.14159265358979323846;
const rgba CLEAR{0, 0, 0, 0};
const rgba OUTLINE{16, 14, 24, 255};
const rgba WHITE{255, 255, 255, 255};

rgba towards_white(rgba c, double t) { return mix(c, {255, 255, 255, c.a}, t); }
rgba with_alpha(rgba c, int a) { return {c.r, c.g, c.b, (uint8_t)std::clamp(a, 0, 255)}; }

// Heat of a fireball, 0 (smoke) to 1 (white core), as a colour.
rgba fire_colour(double heat, int alpha)
{
    rgba c;
    if (heat > 0.8) c = {255, 250, 210, 255};
    else if (heat > 0.58) c = {255, 214, 90, 255};
    else if (heat > 0.36) c = {250, 135, 40, 255};
    else if (heat > 0.16) c = {196, 56, 32, 255};
    else c = {84, 72, 76, 255};
    return with_alpha(c, alpha);
}

// A fireball at progress 0..1 of its life, radius at most max_radius.
void draw_fireball(image &img, int cx, int cy, double max_radius, double progress, uint32_t seed)
{
    double radius = max_radius * (0.3 + 0.7 * std::sqrt(progress));
    double hole = progress > 0.55 ? (progress - 0.55) / 0.45 * radius * 0.7 : 0.0;
    int size = (int)std::ceil(max_radius) + 2;
    for (int y = -size; y <= size; y++) {
        for (int x = -size; x <= size; x++) {
            double n = fractal_noise((x + 40) * 0.28, (y + 40) * 0.28, seed);
            double edge = radius * (0.72 + 0.45 * n);
            double d = std::hypot(x + 0.5, y + 0.5);
            if (d > edge || d < hole * (0.8 + 0.4 * n)) continue;
            double heat = (1.0 - d / edge) * (1.25 - progress) + 0.25 * (n - 0.5);
            int alpha = progress < 0.6 ? 255 : (int)(255 * (1.0 - (progress - 0.6) * 1.6));
            img.blend(cx + x, cy + y, fire_colour(heat, alpha));
        }
    }
}

// ---------------------------------------------------------------- the player

// The ship rolled: bank -2 (hard left) .. 2 (hard right). The wing that
// dips away is drawn foreshortened and in shade.
void draw_banked_ship(image &img, int x0, int y0, int bank, int flame)
{
    char frame[16][17];
    for (int y = 0; y < 16; y++) snprintf(frame[y], sizeof frame[y], "%s", y < 12 ? ship_art[y] : flame_art[flame][y - 12]);
    double squeeze = 1.0 - 0.2 * std::abs(bank);
    for (int y = 0; y < 16; y++) {
        for (int x = 0; x < 16; x++) {
            double dx = x + 0.5 - 8.0;
            bool dipped = bank != 0 && dx * bank > 0;
            double sx = 8.0 + (dipped ? dx / squeeze : dx);
            if (sx < 0 || sx >= 16) continue;
            char c = frame[y][(int)sx];
            if (c == '.') continue;
            if (dipped && c == 'b') c = 'n';
            else if (dipped && c == 'c') c = 'b';
            img.put(x0 + x, y0 + y, palette(c));
        }
    }
}

const char *const bomb_icon_art[16] = {
    "................", "................", "...........d....", "..........zd....",
    ".........C......", "........C.......", "......ooo.......", ".....oppqo......",
    "....opppqqo.....", "....oppppqo.....", "....opppppo.....", "....oopppoo.....",
    ".....ooooo......", "................", "................", "................",
};
const char *const power_icon_art[16] = {
    "................", "................", "........zz......", ".......zd.......",
    "......zd........", ".....zd.........", "....zdddddz.....", ".......zd.......",
    "......zd........", ".....zd.........", "....zd..........", "...zd...........",
    "................", "................", "................", "................",
};
} // namespace

// 48x96: frame = bank row x 3 + flame (banks hard left, left, level, right,
// hard right; flames short, middle, long); then the life, bomb and power
// icons of the score line (15, 16, 17).
bool make_player_sheet(const std::string &folder)
{
    image sheet(48, 96);
    for (int bank = -2; bank <= 2; bank++) {
        for (int flame = 0; flame < 3; flame++) draw_banked_ship(sheet, flame * 16, (bank + 2) * 16, bank, flame);
    }
    for (int y = 0; y < 8; y++) { // the life icon: the ship at half size
        for (int x = 0; x < 8; x++) {
            char c = ship_art[y * 2][x * 2];
            if (c != '.') sheet.put(4 + x, 84 + y, palette(c));
        }
    }
    sheet.art(16, 80, bomb_icon_art, 16);
    sheet.art(32, 80, power_icon_art, 16);
    return sheet.save(folder + "/player[set][16][16][8][8].png");
}

// ---------------------------------------------------------------- shots

namespace {
void bolt(image &img, int x0, int y0, int left, int width, int top, int bottom, rgba tip, rgba tail)
{
    for (int y = top; y <= bottom; y++) {
        rgba c = mix(tip, tail, (double)(y - top) / std::max(1, bottom - top));
        for (int x = left; x < left + width; x++) img.put(x0 + x, y0 + y, c);
    }
}

void orb(image &img, int cx, int cy, double radius, rgba rim, rgba core)
{
    for (int y = -8; y < 8; y++) {
        for (int x = -8; x < 8; x++) {
            double d = std::hypot(x + 0.5, y + 0.5);
            if (d > radius) continue;
            double t = d / radius;
            img.put(cx + x, cy + y, t < 0.45 ? WHITE : mix(core, rim, (t - 0.45) / 0.55));
        }
    }
}

void star_burst(image &img, int cx, int cy, int arm, rgba c)
{
    for (int i = -arm; i <= arm; i++) {
        rgba fade = with_alpha(c, 255 - std::abs(i) * 180 / (arm + 1));
        img.blend(cx + i, cy, fade);
        img.blend(cx, cy + i, fade);
        if (std::abs(i) <= arm / 2) {
            img.blend(cx + i, cy + i, fade);
            img.blend(cx + i, cy - i, fade);
        }
    }
}
} // namespace

// 64x64, 16x16 frames, two of each animated shot: the main gun at power
// 1, 2 and 3 (0, 2, 4), the aimed enemy shot (6), the boss's orb (8), its
// missile pointing up (10), a tiling piece of its laser (12), the muzzle
// flash (14) and a hit spark (15).
bool make_shot_sheet(const std::string &folder)
{
    image sheet(64, 64);
    const rgba yellow{255, 240, 120, 255}, orange{255, 150, 50, 255}, cyan{150, 240, 255, 255}, blue{60, 120, 255, 255};
    for (int f = 0; f < 2; f++) {
        int x0 = f * 16;
        bolt(sheet, x0, 0, 7, 2, 2 - f, 13, WHITE, f ? orange : yellow);
        bolt(sheet, 32 + x0, 0, 4, 2, 3 - f, 12, WHITE, f ? orange : yellow);
        bolt(sheet, 32 + x0, 0, 10, 2, 3 - f, 12, WHITE, f ? orange : yellow);
    }
    for (int f = 0; f < 2; f++) { // power 3: a broad bolt between two side bolts
        int x0 = f * 16;
        bolt(sheet, x0, 16, 6, 4, 1, 14, WHITE, f ? blue : cyan);
        bolt(sheet, x0, 16, 7, 2, 1, 10, WHITE, WHITE);
        bolt(sheet, x0, 16, 1, 2, 4 - f, 12, cyan, blue);
        bolt(sheet, x0, 16, 13, 2, 4 - f, 12, cyan, blue);
    }
    orb(sheet, 40, 24, 3.2, {230, 80, 20, 255}, {255, 190, 80, 255});
    orb(sheet, 56, 24, 3.9, {200, 60, 20, 255}, {255, 220, 120, 255});
    orb(sheet, 8, 40, 5.0, {150, 30, 150, 255}, {255, 120, 230, 255});
    orb(sheet, 24, 40, 5.8, {120, 20, 130, 255}, {255, 150, 240, 255});
    for (int f = 0; f < 2; f++) { // the missile, nose up, with a flickering exhaust
        int x0 = 32 + f * 16, y0 = 32;
        sheet.fill_rect(x0 + 6, y0 + 3, 4, 9, palette('t'));
        sheet.fill_rect(x0 + 6, y0 + 3, 1, 9, palette('s'));
        sheet.fill_rect(x0 + 7, y0 + 1, 2, 2, palette('p'));
        sheet.fill_rect(x0 + 4, y0 + 9, 2, 3, palette('o'));
        sheet.fill_rect(x0 + 10, y0 + 9, 2, 3, palette('o'));
        sheet.fill_rect(x0 + 7, y0 + 12, 2, 2 + f * 2, palette('d'));
        sheet.put(x0 + 7, y0 + 13, palette('z'));
        sheet.outline(x0, y0, 16, 16, OUTLINE);
    }
    for (int f = 0; f < 2; f++) { // the laser: tiles up and down
        int x0 = f * 16, y0 = 48;
        for (int y = 0; y < 16; y++) {
            double ripple = 0.5 + 0.5 * std::sin((y + f * 4) * PI / 4);
            for (int x = 4; x < 12; x++) {
                double d = std::fabs(x + 0.5 - 8.0);
                rgba c = d < 1.2 ? WHITE : d < 2.6 ? rgba{255, 170, 250, 255} : rgba{200, 60, 220, 255};
                sheet.put(x0 + x, y0 + y, with_alpha(c, d < 2.6 ? 255 : (int)(120 + 100 * ripple)));
            }
        }
    }
    star_burst(sheet, 40, 56, 6, {255, 250, 200, 255});
    sheet.fill_circle(40, 56, 2.2, WHITE);
    star_burst(sheet, 56, 56, 4, {255, 220, 120, 255});
    for (int k = 0; k < 4; k++) sheet.put(56 + (k % 2 ? 5 : -5), 56 + (k < 2 ? 4 : -4), {255, 200, 90, 255});
    return sheet.save(folder + "/shots[set][16][16][8][8].png");
}

// ---------------------------------------------------------------- enemies

namespace {
// The diver, nose down, as the left half of its picture.
const char *const diver_half[16] = {
    "........", ".oo.....", ".opo....", ".oppo..o", "..oppooo", "..opppqq", "...oppqw", "...oppqw",
    "....opqq", "....oppq", ".....opp", ".....opp", "......op", "......oo", "........", "........",
};

void draw_weaver(image &img, int x0, int y0, int frame)
{
    double turn = frame * PI / 6; // three blades: a quarter of the period a frame
    for (int blade = 0; blade < 3; blade++) {
        double a = turn + blade * 2 * PI / 3;
        for (double r = 4; r <= 7.5; r += 0.25) {
            double spread = (7.5 - r) * 0.09 + 0.05;
            for (double s = -spread; s <= spread; s += 0.02) {
                int x = (int)std::floor(8 + std::cos(a + s + (r - 4) * 0.12) * r);
                int y = (int)std::floor(8 + std::sin(a + s + (r - 4) * 0.12) * r);
                img.put(x0 + x, y0 + y, palette(r > 6.5 ? 'w' : 'v'));
            }
        }
    }
    img.fill_circle(x0 + 8, y0 + 8, 4.6, palette('u'));
    img.ring(x0 + 8, y0 + 8, 3.6, 4.6, palette('v'));
    img.fill_circle(x0 + 8, y0 + 8, 2.0, palette('D'));
    img.put(x0 + 7, y0 + 7, WHITE);
    img.outline(x0, y0, 16, 16, OUTLINE);
}

void draw_swooper(image &img, int x0, int y0, int frame)
{
    const int flap[4] = {4, 1, -2, 1};
    for (int side = -1; side <= 1; side += 2) {
        for (int d = 1; d <= 6; d++) {
            int x = 8 + (side < 0 ? -d - 1 : d);
            int top = 7 - flap[frame] * d / 6, bottom = top + 3 - d / 3;
            for (int y = top; y <= bottom; y++) img.put(x0 + x, y0 + y, palette(y == top ? 'y' : 'x'));
        }
    }
    img.fill_ellipse(x0 + 8, y0 + 8, 2.6, 5.5, palette('x'));
    img.fill_ellipse(x0 + 7.5, y0 + 7, 1.2, 3.5, palette('y'));
    img.put(x0 + 7, y0 + 11, palette('j'));
    img.put(x0 + 8, y0 + 11, palette('j'));
    img.outline(x0, y0, 16, 16, OUTLINE);
}

void draw_orbiter(image &img, int x0, int y0, int frame)
{
    for (int k = 0; k < 6; k++) {
        double a = frame * PI / 12 + k * PI / 3;
        img.fill_circle(x0 + 8 + std::cos(a) * 6.0, y0 + 8 + std::sin(a) * 6.0, 1.0, palette(k % 2 ? 'D' : 'y'));
    }
    img.fill_circle(x0 + 8, y0 + 8, 5.0, palette('s'));
    img.ring(x0 + 8, y0 + 8, 4.0, 5.0, palette('r'));
    img.fill_circle(x0 + 8, y0 + 8.8, 2.7, palette('p'));
    img.fill_circle(x0 + 8, y0 + 9.2, 1.3, palette('A'));
    img.put(x0 + 7, y0 + 7, palette('q'));
    img.outline(x0, y0, 16, 16, OUTLINE);
}

void draw_drone(image &img, int x0, int y0, int frame)
{
    const int rotor[4] = {6, 3, 1, 3};
    img.fill_rect(x0 + 8 - rotor[frame], y0 + 2, rotor[frame] * 2, 1, palette('t'));
    img.fill_rect(x0 + 7, y0 + 3, 2, 2, palette('r'));
    img.fill_rect(x0 + 4, y0 + 5, 8, 7, palette('r'));
    img.fill_rect(x0 + 4, y0 + 5, 8, 2, palette('s'));
    img.fill_rect(x0 + 3, y0 + 8, 1, 3, palette('C'));
    img.fill_rect(x0 + 12, y0 + 8, 1, 3, palette('C'));
    img.fill_rect(x0 + 6, y0 + 12, 1, 2, palette('s'));
    img.fill_rect(x0 + 9, y0 + 12, 1, 2, palette('s'));
    img.put(x0 + 7, y0 + 9, palette(frame < 2 ? 'j' : 'o'));
    img.put(x0 + 8, y0 + 9, palette(frame < 2 ? 'j' : 'o'));
    img.outline(x0, y0, 16, 16, OUTLINE);
}
} // namespace

// 64x80, four frames a row: the diver (0), the weaver (4), the swooper (8),
// the orbiter of the special-path wave (12) and the Foundry's drone (16).
// They face down the screen, towards the player.
bool make_enemy_sheet(const std::string &folder)
{
    image sheet(64, 80);
    const char glow[4] = {'e', 'd', 'z', 'd'};
    for (int f = 0; f < 4; f++) {
        sheet.mirrored_art(f * 16, 1, diver_half, 15);
        for (int x : {1, 2, 13, 14}) sheet.put(f * 16 + x, 1, palette(glow[f]));
        if (f == 2) {
            for (int x : {1, 2, 13, 14}) sheet.put(f * 16 + x, 0, palette('e'));
        }
        sheet.outline(f * 16, 0, 16, 16, OUTLINE);
        draw_weaver(sheet, f * 16, 16, f);
        draw_swooper(sheet, f * 16, 32, f);
        draw_orbiter(sheet, f * 16, 48, f);
        draw_drone(sheet, f * 16, 64, f);
    }
    return sheet.save(folder + "/enemies[set][16][16][8][8].png");
}

// ---------------------------------------------------------------- pick-ups

namespace {
// A capsule seen turning: width 1 face on, near 0 edge on; its letter (or,
// for the medal, a star) is drawn squeezed the same way.
void draw_capsule(image &img, int x0, int y0, double width, rgba body, rgba rim, char letter)
{
    double rx = 6.2 * std::max(width, 0.16);
    img.fill_ellipse(x0 + 8, y0 + 8, rx, 6.5, rim);
    img.fill_ellipse(x0 + 8, y0 + 8, std::max(rx - 1.2, 0.5), 5.3, body);
    img.fill_ellipse(x0 + 8 - rx * 0.35, y0 + 5.5, std::max(rx * 0.3, 0.4), 1.4, towards_white(body, 0.6));
    if (width < 0.55) return;
    if (letter == '*') {
        for (int k = 0; k < 5; k++) {
            double a = -PI / 2 + k * 2 * PI / 5;
            for (double r = 0; r <= 3.6; r += 0.3) {
                img.put((int)std::floor(x0 + 8 + std::cos(a) * r * width), (int)std::floor(y0 + 8.5 + std::sin(a) * r),
                        WHITE);
            }
        }
        return;
    }
    const uint8_t *rows = sample_font_glyph(letter);
    for (int y = 0; y < 7; y++) {
        for (int x = 0; x < 5; x++) {
            if (!(rows[y] & (0x10 >> x))) continue;
            int px = (int)std::floor(8 + (x - 2.0) * width);
            img.put(x0 + px, y0 + 5 + y, WHITE);
        }
    }
}
} // namespace

// 64x64: four turning frames each of the gun power-up "P" (0), the smart
// bomb "B" (4), the extra life "1" (8) and the score medal (12).
bool make_pickup_sheet(const std::string &folder)
{
    image sheet(64, 64);
    const rgba bodies[4] = {{60, 120, 230, 255}, {210, 50, 60, 255}, {60, 190, 100, 255}, {240, 190, 50, 255}};
    const char letters[4] = {'P', 'B', '1', '*'};
    for (int kind = 0; kind < 4; kind++) {
        for (int f = 0; f < 4; f++) {
            double width = std::fabs(std::cos(f * PI / 4));
            draw_capsule(sheet, f * 16, kind * 16, width, bodies[kind], scaled(bodies[kind], 0.5), letters[kind]);
            sheet.outline(f * 16, kind * 16, 16, 16, OUTLINE);
        }
    }
    return sheet.save(folder + "/pickups[set][16][16][8][8].png");
}

// ---------------------------------------------------------------- effects

// 256x128, 32x32 frames: the big explosion (0, eight frames), the small
// one (8, six frames), two smoke puffs (14), the respawn shield (16, four
// frames), the pick-up sparkle (20, four frames) and the smart bomb's
// shock wave (24, eight frames, growing; scale it up to fill the screen).
bool make_effect_sheet(const std::string &folder)
{
    image sheet(256, 128);
    for (int f = 0; f < 8; f++) draw_fireball(sheet, f * 32 + 16, 16, 14.5, f / 7.0, 11 + (uint32_t)f);
    for (int f = 0; f < 6; f++) draw_fireball(sheet, f * 32 + 16, 48, 8.5, f / 5.0, 31 + (uint32_t)f);
    for (int p = 0; p < 2; p++) {
        double r = 5.5 + p * 3;
        for (int y = -12; y < 12; y++) {
            for (int x = -12; x < 12; x++) {
                double n = fractal_noise((x + 20) * 0.3, (y + 20) * 0.3, 71 + (uint32_t)p);
                double d = std::hypot(x + 0.5, y + 0.5);
                if (d < r * (0.75 + 0.4 * n)) sheet.blend(208 + p * 32 + x, 48 + y, {120, 112, 118, (uint8_t)(190 - p * 70)});
            }
        }
    }
    for (int f = 0; f < 4; f++) { // shield bubble with highlights running round
        int cx = f * 32 + 16, cy = 80;
        sheet.ring(cx, cy, 0, 12.5, {90, 220, 255, 36});
        sheet.ring(cx, cy, 12.5, 14.5, {90, 220, 255, 170});
        for (int k = 0; k < 4; k++) {
            double a = f * PI / 8 + k * PI / 2;
            for (double s = -0.28; s <= 0.28; s += 0.02) {
                sheet.put((int)std::floor(cx + std::cos(a + s) * 13.5), (int)std::floor(cy + std::sin(a + s) * 13.5), WHITE);
            }
        }
    }
    const int sparkle_size[4] = {3, 6, 8, 5}, sparkle_alpha[4] = {255, 255, 210, 130};
    for (int f = 0; f < 4; f++) {
        int cx = 128 + f * 32 + 16, cy = 80;
        star_burst(sheet, cx, cy, sparkle_size[f], with_alpha({255, 250, 190, 255}, sparkle_alpha[f]));
        for (int k = 0; k < 6; k++) {
            double a = k * PI / 3 + f * 0.3, r = 3 + f * 3;
            sheet.blend((int)std::floor(cx + std::cos(a) * r), (int)std::floor(cy + std::sin(a) * r),
                        with_alpha({255, 220, 120, 255}, sparkle_alpha[f]));
        }
    }
    for (int f = 0; f < 8; f++) { // the shock wave
        int cx = f * 32 + 16, cy = 112;
        double r = 3.0 + f * 1.75, thick = 3.0 - f * 0.2;
        int alpha = 255 - f * 24;
        if (f < 3) sheet.ring(cx, cy, 0, r - thick, {255, 255, 255, (uint8_t)(160 - f * 50)});
        sheet.ring(cx, cy, r - thick, r, with_alpha(mix(WHITE, {90, 220, 255, 255}, f / 7.0), alpha));
    }
    return sheet.save(folder + "/effects[set][32][32][16][16].png");
}

// ---------------------------------------------------------------- the Foundry

namespace {
// A riveted crate of rusty plate; damage 0 whole, 1 cracked, 2 shattered.
void draw_block(image &img, int x0, int y0, int damage)
{
    for (int y = 0; y < 16; y++) {
        for (int x = 0; x < 16; x++) {
            bool edge = x == 0 || y == 0 || x == 15 || y == 15;
            bool bevel = x == 1 || y == 1;
            bool brace = std::abs(x - y) <= 0 || std::abs(x + y - 15) <= 0;
            rgba c = palette('C');
            if (brace) c = palette('B');
            if (bevel) c = towards_white(palette('C'), 0.3);
            if (edge) c = palette('B');
            if ((x == 3 || x == 12) && (y == 3 || y == 12)) c = palette('t');
            img.put(x0 + x, y0 + y, damage == 2 ? scaled(c, 0.75) : c);
        }
    }
    if (damage >= 1) {
        const int crack[][2] = {{9, 2}, {9, 3}, {10, 4}, {10, 5}, {9, 6}, {8, 7}, {8, 8}, {7, 9}, {7, 10}, {5, 11}, {6, 11}};
        for (auto &p : crack) img.put(x0 + p[0], y0 + p[1], palette('A'));
    }
    if (damage >= 2) {
        const int crack[][2] = {{2, 6}, {3, 6}, {4, 7}, {5, 7}, {6, 8}, {11, 9}, {12, 10}, {13, 10}, {12, 11}, {11, 13}};
        for (auto &p : crack) img.put(x0 + p[0], y0 + p[1], palette('A'));
        const int gone[][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {0, 2}, {15, 15}, {14, 15}, {15, 14},
                               {13, 15}, {14, 14}, {15, 13}, {15, 0}, {14, 0}, {15, 1}};
        for (auto &p : gone) img.put(x0 + p[0], y0 + p[1], CLEAR);
    }
}

// A wall turret's base on the left wall, facing right.
const char *const turret_base_art[16] = {
    "................", "rr..............", "rsr.............", "rstr............",
    "rstsrr..........", "rststsrr........", "rsttsstsr.......", "rstsspjpsr......",
    "rstsspjpsr......", "rsttsstsr.......", "rststsrr........", "rstsrr..........",
    "rstr............", "rsr.............", "rr..............", "................",
};

void draw_barrel(image &img, int x0, int y0, bool firing)
{
    img.fill_rect(x0 + 7, y0 + 3, 2, 6, palette('t'));
    img.fill_rect(x0 + 6, y0 + 2, 4, 2, palette('s'));
    img.fill_circle(x0 + 8, y0 + 9, 2.5, palette('s'));
    img.put(x0 + 8, y0 + 8, palette('t'));
    if (firing) {
        img.fill_rect(x0 + 6, y0 + 0, 4, 2, palette('z'));
        img.put(x0 + 5, y0 + 1, palette('d'));
        img.put(x0 + 10, y0 + 1, palette('d'));
    }
    img.outline(x0, y0, 16, 16, OUTLINE);
}
} // namespace

// 64x32, 16x16 frames: a wall turret's base on the left wall (0) and on
// the right wall (1), its barrel pointing up from the frame's centre (2;
// turn it with ROTATION) and firing (3), a destructible block whole,
// cracked and shattered (4 to 6) and a piece of its debris (7).
bool make_foundry_sheet(const std::string &folder)
{
    image sheet(64, 32);
    sheet.art(0, 0, turret_base_art, 16);
    sheet.copy(0, 0, 16, 16, 16, 0, [](rgba c, int, int) { return c; });
    for (int y = 0; y < 16; y++) { // the right wall's base is the mirror image
        for (int x = 0; x < 8; x++) {
            rgba left = sheet.get(16 + x, y), right = sheet.get(31 - x, y);
            sheet.put(16 + x, y, right);
            sheet.put(31 - x, y, left);
        }
    }
    draw_barrel(sheet, 32, 0, false);
    draw_barrel(sheet, 48, 0, true);
    for (int damage = 0; damage < 3; damage++) draw_block(sheet, damage * 16, 16, damage);
    sheet.fill_rect(48 + 6, 16 + 6, 4, 3, palette('C'));
    sheet.fill_rect(48 + 7, 16 + 9, 3, 1, palette('B'));
    sheet.put(48 + 6, 16 + 6, towards_white(palette('C'), 0.3));
    sheet.outline(48, 16, 16, 16, OUTLINE);
    return sheet.save(folder + "/foundry[set][16][16][8][8].png");
}

// The Foundry tileset's picture: 160x16, ten 16x16 tiles in the order of
// tilesets/FOUNDRY.TXT: empty (drawn as nothing), wall, grating (top half),
// a slope solid at its lower right and one solid at its lower left, a
// one-way platform (top half), a conveyor running right, a hazard, pipes
// (scenery without collision) and a destructible block.
bool make_foundry_tiles(const std::string &folder)
{
    image tiles(160, 16);
    const rgba plate{70, 76, 92, 255}, light{128, 134, 150, 255}, dark{38, 40, 52, 255};
    auto steel = [&](int x, int y) {
        if (x == 0 || y == 0) return light;
        if (x == 15 || y == 15) return dark;
        if ((x == 3 || x == 12) && (y == 3 || y == 12)) return light;
        return (x + 2 * y) % 7 == 0 ? scaled(plate, 0.9) : plate;
    };
    for (int y = 0; y < 16; y++) {
        for (int x = 0; x < 16; x++) {
            tiles.put(16 + x, y, steel(x, y));
            if (y < 8) { // grating: a frame with slots
                bool frame = y == 0 || y == 7 || x == 0 || x == 15;
                bool bar = x % 3 == 0;
                tiles.put(32 + x, y, frame ? light : bar ? plate : rgba{20, 20, 26, 255});
            }
            if (y >= 15 - x) tiles.put(48 + x, y, y == 15 - x ? light : steel(x, y)); // solid lower right
            if (y >= x) tiles.put(64 + x, y, y == x ? light : steel(x, y));           // solid lower left
            if (y < 8) { // the platform: a girder with a lattice
                bool rail = y <= 1 || y >= 6;
                bool lattice = (x + y) % 6 == 0 || (x - y + 12) % 6 == 0;
                if (rail || lattice) tiles.put(80 + x, y, y == 0 ? light : rail ? plate : scaled(light, 0.8));
            }
            // The conveyor: rollers above and below a belt of chevrons.
            rgba belt = (y <= 1 || y >= 14) ? ((x % 4 == 0) ? light : dark) : rgba{30, 30, 34, 255};
            int chevron = (x + std::abs(y - 7)) % 8; // pointing right, the way it carries
            if (y > 3 && y < 12 && chevron < 2) belt = {230, 190, 40, 255};
            tiles.put(96 + x, y, belt);
            // The hazard: glowing slag in a striped frame.
            bool border = x <= 1 || y <= 1 || x >= 14 || y >= 14;
            double n = fractal_noise(x * 0.35, y * 0.35, 91);
            rgba slag = mix({180, 40, 20, 255}, {255, 210, 70, 255}, n);
            tiles.put(112 + x, y, border ? ((x + y) % 4 < 2 ? rgba{230, 190, 40, 255} : palette('A')) : slag);
        }
    }
    for (int x = 0; x < 16; x++) { // pipes: a run with a flange, the rest clear
        for (int y = 5; y <= 10; y++) {
            double shade = 1.0 - std::fabs(y - 7.5) / 4.0;
            tiles.put(128 + x, y, mix({40, 60, 60, 255}, {120, 170, 160, 255}, shade));
        }
        if (x >= 6 && x <= 9) {
            tiles.put(128 + x, 4, {90, 120, 120, 255});
            tiles.put(128 + x, 11, {40, 60, 60, 255});
        }
    }
    draw_block(tiles, 144, 0, 0);
    return tiles.save(folder + "/foundry_tiles[set][16][16][0][0].png");
}

// ---------------------------------------------------------------- the turret ship

namespace {
void draw_turret_ship(image &img, int x0, int y0, bool lights_swapped)
{
    img.fill_rect(x0 + 14, y0 + 2, 5, 5, palette('r'));
    img.fill_rect(x0 + 30, y0 + 2, 5, 5, palette('r'));
    img.fill_rect(x0 + 15, y0 + 1, 3, 2, palette(lights_swapped ? 'd' : 'e'));
    img.fill_rect(x0 + 31, y0 + 1, 3, 2, palette(lights_swapped ? 'd' : 'e'));
    for (int side = 0; side < 2; side++) { // wing pods with red stripes
        int px = side ? 37 : 3;
        img.fill_rect(x0 + px, y0 + 7, 8, 16, palette('s'));
        img.fill_rect(x0 + px, y0 + 7, 8, 2, palette('t'));
        img.fill_rect(x0 + px + 2, y0 + 11, 4, 8, palette('o'));
        img.fill_rect(x0 + px + 3, y0 + 23, 2, 3, palette('t'));
    }
    img.fill_ellipse(x0 + 24, y0 + 14, 19, 9, palette('r'));
    img.fill_ellipse(x0 + 24, y0 + 13, 18, 7.5, palette('s'));
    img.fill_ellipse(x0 + 24, y0 + 10.5, 14, 3.5, palette('t'));
    for (int y = 20; y < 31; y++) { // the prow, pointing down the screen
        int half = (30 - y) * 8 / 10;
        for (int x = -half; x < half; x++) img.put(x0 + 24 + x, y0 + y, palette(x < 0 ? 's' : 'r'));
    }
    for (int k = 0; k < 7; k++) {
        char c = (k % 2 == 0) != lights_swapped ? 'D' : 'j';
        img.fill_rect(x0 + 11 + k * 4, y0 + 15, 2, 2, palette(c));
    }
    img.outline(x0, y0, 48, 32, OUTLINE);
}
} // namespace

// 240x32, 48x32 frames pivoted at their centre: the turret ship of the
// first level with its lights running (0, 1), lit by a hit (2), damaged
// (3), and its gun turret pointing up (4; turn it with ROTATION).
bool make_turret_ship_sheet(const std::string &folder)
{
    image sheet(240, 32);
    draw_turret_ship(sheet, 0, 0, false);
    draw_turret_ship(sheet, 48, 0, true);
    sheet.copy(0, 0, 48, 32, 96, 0, [](rgba c, int, int) { return towards_white(c, 0.7); });
    sheet.copy(0, 0, 48, 32, 144, 0, [](rgba c, int x, int y) {
        double n = fractal_noise(x * 0.3, y * 0.3, 57);
        if (n > 0.68) return rgba{255, (uint8_t)(120 + 100 * (n - 0.68) * 3), 40, 255};
        return scaled(c, n < 0.42 ? 0.35 : 0.62);
    });
    sheet.fill_circle(192 + 24, 16, 5.5, palette('s'));
    sheet.fill_circle(192 + 23, 15, 3.5, palette('t'));
    sheet.fill_rect(192 + 23, 4, 3, 9, palette('t'));
    sheet.fill_rect(192 + 23, 4, 1, 9, palette('s'));
    sheet.fill_rect(192 + 22, 3, 5, 2, palette('r'));
    sheet.outline(192, 0, 48, 32, OUTLINE);
    return sheet.save(folder + "/turretship[set][48][32][24][16].png");
}

// ---------------------------------------------------------------- the boss

namespace {
struct frame_rect {
    int x, y, w, h, pivot_x, pivot_y;
};
// The boss sheet's frames, cut by its descriptor file: the core whole, lit
// by a hit and damaged (0-2, 96x48); the left pod whole, hit and wrecked
// (3-5) and the right pod (6-8), 32x32; the cannon open, charging and
// closed (9-11, 24x24). Every pivot is the frame's centre.
const frame_rect boss_frames[12] = {
    {0, 0, 96, 48, 48, 24},   {96, 0, 96, 48, 48, 24},  {192, 0, 96, 48, 48, 24}, {0, 48, 32, 32, 16, 16},
    {32, 48, 32, 32, 16, 16}, {64, 48, 32, 32, 16, 16}, {96, 48, 32, 32, 16, 16}, {128, 48, 32, 32, 16, 16},
    {160, 48, 32, 32, 16, 16}, {0, 80, 24, 24, 12, 12}, {24, 80, 24, 24, 12, 12}, {48, 80, 24, 24, 12, 12},
};

void draw_boss_core(image &img, int x0, int y0)
{
    img.fill_rect(x0 + 0, y0 + 14, 10, 17, palette('r'));
    img.fill_rect(x0 + 86, y0 + 14, 10, 17, palette('r'));
    img.fill_rect(x0 + 0, y0 + 14, 10, 2, palette('s'));
    img.fill_rect(x0 + 86, y0 + 14, 10, 2, palette('s'));
    img.fill_ellipse(x0 + 48, y0 + 22, 43, 18, palette('u'));
    img.fill_ellipse(x0 + 48, y0 + 18, 40, 12, palette('v'));
    img.fill_ellipse(x0 + 48, y0 + 21, 40, 10, palette('u'));
    for (int side = -1; side <= 1; side += 2) { // mandibles either side of the cannon
        for (int y = 30; y < 47; y++) {
            int x = 48 + side * (14 + (y - 30) / 3);
            img.fill_rect(x0 + x - 2, y0 + y, 4, 1, palette(y < 40 ? 'o' : 'p'));
        }
    }
    img.fill_ellipse(x0 + 48, y0 + 17, 16, 10, palette('s'));
    img.fill_ellipse(x0 + 46, y0 + 14, 11, 5, palette('t'));
    for (int x = 12; x < 84; x += 9) img.fill_rect(x0 + x, y0 + 26, 3, 2, palette('j'));
    for (int x = 20; x < 78; x += 2) img.put(x0 + x, y0 + 31, palette('A'));
    img.fill_ellipse(x0 + 48, y0 + 38, 8, 6, palette('A'));
    img.outline(x0, y0, 96, 48, OUTLINE);
}

void draw_boss_pod(image &img, int x0, int y0, bool right)
{
    double outward = right ? 3.0 : -3.0; // each pod is lit on its outer side
    img.fill_circle(x0 + 16, y0 + 14, 12, palette('x'));
    img.fill_circle(x0 + 16 + outward, y0 + 11, 7, palette('y'));
    img.fill_circle(x0 + 16 + outward * 1.5, y0 + 9, 2.5, towards_white(palette('y'), 0.5));
    img.ring(x0 + 16, y0 + 14, 10.5, 12.2, palette('r'));
    for (int k = 0; k < 3; k++) {
        int bx = x0 + 9 + k * 6;
        img.fill_rect(bx, y0 + 22, 3, 9, palette('t'));
        img.fill_rect(bx, y0 + 22, 1, 9, palette('s'));
        img.fill_rect(bx, y0 + 29, 3, 2, palette('r'));
    }
    img.fill_circle(x0 + 16, y0 + 15, 2.2, palette('D'));
    img.outline(x0, y0, 32, 32, OUTLINE);
}

void draw_boss_cannon(image &img, int x0, int y0, int state)
{
    img.fill_circle(x0 + 12, y0 + 12, 10.5, palette('r'));
    img.ring(x0 + 12, y0 + 12, 9, 10.5, palette('s'));
    if (state == 2) { // closed: shutters across the eye
        for (int y = 4; y < 21; y += 3) img.fill_rect(x0 + 4, y0 + y, 16, 2, palette('s'));
        img.fill_circle(x0 + 12, y0 + 12, 2, palette('r'));
    } else if (state == 1) { // charging: a cyan glow
        img.fill_circle(x0 + 12, y0 + 12, 7, palette('D'));
        img.fill_circle(x0 + 12, y0 + 12, 4, towards_white(palette('D'), 0.6));
        img.fill_circle(x0 + 12, y0 + 12, 2, WHITE);
    } else {
        img.fill_circle(x0 + 12, y0 + 12.5, 6.5, palette('p'));
        img.fill_circle(x0 + 12, y0 + 13, 3.2, palette('A'));
        img.fill_circle(x0 + 10, y0 + 10, 1.4, palette('q'));
    }
    img.outline(x0, y0, 24, 24, OUTLINE);
}

rgba hit_flash(rgba c, int, int) { return towards_white(c, 0.65); }

// Scorched and burning: dark patches, embers and, for wrecks, holes.
rgba scorched(rgba c, int x, int y, uint32_t seed, bool holes)
{
    double n = fractal_noise(x * 0.22, y * 0.22, seed);
    if (holes && n < 0.3) return CLEAR;
    if (n > 0.74) return rgba{255, (uint8_t)(110 + 380 * (n - 0.74)), 40, 255};
    return scaled(c, n < 0.45 ? 0.32 : 0.55);
}
} // namespace

// 288x104, cut by boss[arb].txt (written beside it) into frames of three
// sizes; see boss_frames above.
bool make_boss_sheet(const std::string &folder)
{
    image sheet(288, 104);
    draw_boss_core(sheet, 0, 0);
    sheet.copy(0, 0, 96, 48, 96, 0, hit_flash);
    sheet.copy(0, 0, 96, 48, 192, 0, [](rgba c, int x, int y) { return scorched(c, x, y, 17, false); });
    for (int side = 0; side < 2; side++) {
        int x0 = side * 96;
        draw_boss_pod(sheet, x0, 48, side == 1);
        sheet.copy(x0, 48, 32, 32, x0 + 32, 48, hit_flash);
        sheet.copy(x0, 48, 32, 32, x0 + 64, 48,
                   [side](rgba c, int x, int y) { return scorched(c, x, y, 23 + (uint32_t)side, true); });
    }
    for (int state = 0; state < 3; state++) draw_boss_cannon(sheet, state * 24, 80, state);
    if (!sheet.save(folder + "/boss[arb].png")) return false;

    std::string descriptor = folder + "/boss[arb].txt";
    FILE *file = fopen(descriptor.c_str(), "w");
    if (!file) return false;
    bool ok = fprintf(file, "%d\n", (int)(sizeof boss_frames / sizeof boss_frames[0])) > 0;
    for (const frame_rect &f : boss_frames) {
        ok = ok && fprintf(file, "%d, %d, %d, %d, %d, %d\n", f.x, f.y, f.w, f.h, f.pivot_x, f.pivot_y) > 0;
    }
    return fclose(file) == 0 && ok;
}

// ---------------------------------------------------------------- the space backdrop

// 320x240: deep space with a faint nebula and a ringed planet low on the
// right; the first level draws its starfields over it.
bool make_space_backdrop(const std::string &folder)
{
    image back(320, 240);
    for (int y = 0; y < 240; y++) {
        for (int x = 0; x < 320; x++) {
            rgba sky{(uint8_t)(6 + y / 40), (uint8_t)(6 + y / 48), (uint8_t)(18 + y / 20), 255};
            double n = fractal_noise(x / 55.0, y / 55.0, 5);
            double cloud = std::max(0.0, n - 0.45) * 1.8;
            double tint = value_noise(x / 90.0, y / 90.0, 9);
            rgba nebula = mix({70, 30, 90, 255}, {20, 80, 90, 255}, tint);
            back.put(x, y, mix(sky, nebula, std::min(cloud, 0.5)));
        }
    }
    uint32_t seed = 12345;
    for (int i = 0; i < 140; i++) { // a few fixed faint stars
        seed = seed * 1664525u + 1013904223u;
        int x = (int)((seed >> 8) % 320);
        seed = seed * 1664525u + 1013904223u;
        int y = (int)((seed >> 8) % 240);
        uint8_t v = (uint8_t)(50 + (seed >> 4) % 90);
        back.put(x, y, {v, v, (uint8_t)std::min(255, v + 30), 255});
    }
    const double px = 262, py = 196, radius = 64;
    for (int y = 0; y < 240; y++) { // the planet, lit from the upper left
        for (int x = 0; x < 320; x++) {
            double dx = (x + 0.5 - px) / radius, dy = (y + 0.5 - py) / radius, d2 = dx * dx + dy * dy;
            if (d2 > 1.0) {
                double rim = std::sqrt(d2);
                if (rim < 1.06) back.blend(x, y, {120, 180, 255, (uint8_t)(140 * (1.06 - rim) / 0.06)});
                continue;
            }
            double dz = std::sqrt(1.0 - d2);
            double lambert = std::max(0.0, -0.55 * dx - 0.5 * dy + 0.67 * dz);
            double band = 0.5 + 0.5 * std::sin(dy * 14 + fractal_noise(x / 18.0, y / 40.0, 3) * 3);
            rgba surface = mix({150, 90, 50, 255}, {210, 160, 110, 255}, band);
            back.put(x, y, scaled(surface, 0.12 + 0.95 * lambert));
        }
    }
    for (int y = 0; y < 240; y++) { // its ring, in front of the planet below its middle
        for (int x = 0; x < 320; x++) {
            double dx = (x + 0.5 - px) / 118.0, dy = (y + 0.5 - py + (x - px) * 0.18) / 22.0;
            double r = std::sqrt(dx * dx + dy * dy);
            bool behind = dy < 0 && std::hypot(x + 0.5 - px, y + 0.5 - py) < radius;
            if (r > 0.78 && r < 1.0 && !behind) back.blend(x, y, {200, 190, 170, (uint8_t)(90 + 60 * std::sin(r * 40))});
        }
    }
    return back.save(folder + "/space[set][320][240][0][0].png");
}
