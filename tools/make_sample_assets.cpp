// Draws the sample game's images from the pixel art below and in
// sample_sprites.cpp: the system font (96 glyphs of 6x8 pixels, characters
// 32 to 127), the title's sprite sheet and background, the game's sprite
// sheets, the Foundry tileset and the window icon. Run at build time:
//     make_sample_assets PROJECT_FOLDER
// writes PROJECT_FOLDER/sprites/*.png (with the descriptor of the one sheet
// cut into frames of different sizes) and PROJECT_FOLDER/icon.png.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "sample_art.h"
#include "presentation/builtin_font.h"

// 16x16 sprites: '.' clear, letters index the palette. The ship and its
// flame are shared with the player's sheet (sample_sprites.cpp).
const char *const ship_art[16] = {
    ".......aa.......", "......abba......", "......abba......", ".....abccba.....",
    ".....abccba.....", "....abbccbba....", "...aabbbbbbaa...", "..abbbbddbbbba..",
    ".abbbbbddbbbbba.", "abbbaabbbbaabbba", "abba..abba..abba", "aba...abba...aba",
    "aa....aeea....aa", "......eee.e.....", "......e..e......", "................",
};
// The ship's engine flame, short to long (rows 12 to 15 of the ship's frame;
// the rows above are the ship's own).
const char *const flame_art[3][4] = {
    {"aa....adda....aa", ".......ee.......", "................", "................"},
    {"aa....adda....aa", "......deed......", ".......ee.......", "................"},
    {"aa....adda....aa", "......deed......", "......eeee......", ".......ee......."},
};

namespace {

const char *const saucer_art[16] = {
    "................", "................", "......ffff......", ".....fggggf.....",
    "....fgghhggf....", "....fghhhhgf....", "..iiiiiiiiiiii..", ".iijjiijjiijjii.",
    "iijjiijjiijjiiji", ".iiiiiiiiiiiiii.", "..iiiiiiiiiiii..", "....ii....ii....",
    "...ii......ii...", "................", "................", "................",
};
const char *const rock_art[16] = {
    "................", ".....kkkkk......", "...kkllllkkk....", "..klllmmllllk...",
    ".kllmmmmlllllk..", ".kllmmllllmmlk..", "kllllllllmmmllk.", "klmmllllllmllllk",
    "klmmmllkkllllllk", "kllmlllkkllmmllk", ".klllllllllmmlk.", ".kklllmmllllllk.",
    "..kklllmmllllk..", "...kkklllllkk...", ".....kkkkkk.....", "................",
};

bool make_font(const std::string &folder)
{
    image font(BUILTIN_FONT_SHEET_WIDTH, BUILTIN_FONT_SHEET_HEIGHT);
    std::vector<uint8_t> pixels((size_t)BUILTIN_FONT_SHEET_WIDTH * BUILTIN_FONT_SHEET_HEIGHT * 4);
    BUILTIN_FONT_draw_sheet(pixels.data());
    for (int y = 0; y < BUILTIN_FONT_SHEET_HEIGHT; y++) {
        for (int x = 0; x < BUILTIN_FONT_SHEET_WIDTH; x++) {
            const uint8_t *p = &pixels[((size_t)y * BUILTIN_FONT_SHEET_WIDTH + x) * 4];
            if (p[3]) font.put(x, y, {p[0], p[1], p[2], p[3]});
        }
    }
    return font.save(folder + "/font[set][6][8][0][0].png");
}

// Frames: ship, saucer, rock, star, shot, three explosion frames; then the
// animations: the ship with its flame short, middle and long (8 to 10), and
// the saucer with its ring of lights running round (12 to 15).
bool make_sheet(const std::string &folder)
{
    image sheet(64, 64);
    sheet.art(0, 0, ship_art, 16);
    sheet.art(16, 0, saucer_art, 16);
    sheet.art(32, 0, rock_art, 16);
    for (int i = 0; i < 8; i++) { // a four-pointed star
        uint8_t v = (uint8_t)(255 - i * 28);
        sheet.put(56 + i, 8, {v, v, 255, 255});
        sheet.put(56 - i, 8, {v, v, 255, 255});
        sheet.put(56, 8 + i, {v, v, 255, 255});
        sheet.put(56, 8 - i, {v, v, 255, 255});
    }
    for (int y = 3; y < 13; y++) { // a shot
        for (int x = 6; x < 10; x++) sheet.put(x, 16 + y, {255, (uint8_t)(150 + y * 8), 80, 255});
    }
    for (int frame = 0; frame < 3; frame++) { // explosion rings
        int cx = 16 * (frame + 1) + 8, cy = 24;
        double radius = 3 + frame * 2.5;
        for (int y = -8; y < 8; y++) {
            for (int x = -8; x < 8; x++) {
                double d = std::sqrt((double)(x * x + y * y));
                if (d <= radius) {
                    uint8_t fade = (uint8_t)(255 - frame * 60);
                    rgba c = d > radius - 2 ? rgba{255, (uint8_t)(140 - frame * 40), 40, fade}
                                            : rgba{255, 240, (uint8_t)(160 - frame * 50), fade};
                    sheet.put(cx + x, cy + y, c);
                }
            }
        }
    }
    for (int frame = 0; frame < 3; frame++) {
        sheet.art(frame * 16, 32, ship_art, 12);
        sheet.art(frame * 16, 44, flame_art[frame], 4);
    }
    for (int frame = 0; frame < 4; frame++) {
        char rows[16][17];
        for (int y = 0; y < 16; y++) {
            snprintf(rows[y], sizeof rows[y], "%s", saucer_art[y]);
            if (y != 7 && y != 8) continue;
            // Every other pair of lights is lit; the pattern moves one light a frame.
            for (int x = 0; x < 16; x++) {
                if (rows[y][x] == 'i' || rows[y][x] == 'j') rows[y][x] = ((x + frame) % 4) < 2 ? 'j' : 'i';
            }
        }
        const char *art[16];
        for (int y = 0; y < 16; y++) art[y] = rows[y];
        sheet.art(frame * 16, 48, art, 16);
    }
    return sheet.save(folder + "/ships[set][16][16][8][8].png");
}

// The title background: a night-blue gradient with two bands of hills; the
// stars are the title's starfields.
bool make_background(const std::string &folder)
{
    image back(320, 240);
    for (int y = 0; y < 240; y++) {
        for (int x = 0; x < 320; x++) {
            uint8_t r = (uint8_t)(10 + y / 8), g = (uint8_t)(12 + y / 5), b = (uint8_t)(40 + y / 3);
            double hill = 190 + 12 * std::sin(x * 0.035) + 6 * std::sin(x * 0.11 + 1.0);
            double near = 212 + 8 * std::sin(x * 0.05 + 2.0);
            if (y > near) back.put(x, y, {20, 40, 30, 255});
            else if (y > hill) back.put(x, y, {30, 60, 70, 255});
            else back.put(x, y, {r, g, b, 255});
        }
    }
    return back.save(folder + "/background[set][320][240][0][0].png");
}

// Tiles 16x16: 0 empty, then bricks, panels and blocks in a few colours.
bool make_tiles(const std::string &folder)
{
    image tiles(128, 32);
    for (int tile = 1; tile < 16; tile++) {
        int tx = (tile % 8) * 16, ty = (tile / 8) * 16;
        uint8_t base_r = (uint8_t)(60 + (tile * 37) % 160), base_g = (uint8_t)(60 + (tile * 73) % 160),
                base_b = (uint8_t)(80 + (tile * 51) % 150);
        for (int y = 0; y < 16; y++) {
            for (int x = 0; x < 16; x++) {
                bool edge = x == 0 || y == 0 || x == 15 || y == 15;
                bool mortar = tile % 3 == 1 && (y % 8 == 7 || (x + (y / 8) * 8) % 16 == 0);
                bool rivet = tile % 3 == 2 && (x == 3 || x == 12) && (y == 3 || y == 12);
                uint8_t shade = (uint8_t)((x + y) % 4 == 0 ? 20 : 0);
                rgba c{(uint8_t)(base_r - shade), (uint8_t)(base_g - shade), (uint8_t)(base_b - shade), 255};
                if (edge) c = {(uint8_t)(base_r / 2), (uint8_t)(base_g / 2), (uint8_t)(base_b / 2), 255};
                if (mortar || rivet) c = {200, 200, 190, 255};
                tiles.put(tx + x, ty + y, c);
            }
        }
    }
    return tiles.save(folder + "/tiles[set][16][16][0][0].png");
}

bool make_icon(const std::string &folder)
{
    image icon(32, 32);
    for (int y = 0; y < 32; y++) {
        for (int x = 0; x < 32; x++) {
            char c = ship_art[y / 2][x / 2];
            if (c != '.') icon.put(x, y, palette(c));
        }
    }
    return icon.save(folder + "/icon.png");
}
} // namespace

const uint8_t *sample_font_glyph(char c)
{
    int glyph = (unsigned char)c - 32;
    return BUILTIN_FONT_ROWS[glyph >= 0 && glyph < 96 ? glyph : 0];
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: make_sample_assets PROJECT_FOLDER\n");
        return 1;
    }
    std::string folder = argv[1];
    std::string sprites = folder + "/sprites";
    std::error_code error;
    std::filesystem::create_directories(sprites, error);
    if (error) {
        fprintf(stderr, "make_sample_assets: cannot create '%s': %s\n", sprites.c_str(), error.message().c_str());
        return 1;
    }
    bool (*const sheets[])(const std::string &) = {
        make_font,          make_sheet,          make_background,    make_tiles,         make_player_sheet,
        make_shot_sheet,    make_enemy_sheet,    make_pickup_sheet,  make_effect_sheet,  make_foundry_sheet,
        make_foundry_tiles, make_turret_ship_sheet, make_boss_sheet, make_space_backdrop,
    };
    bool ok = make_icon(folder);
    for (auto sheet : sheets) ok = ok && sheet(sprites);
    if (!ok) {
        fprintf(stderr, "make_sample_assets: writing an image failed: %s\n", SDL_GetError());
        return 1;
    }
    return 0;
}
