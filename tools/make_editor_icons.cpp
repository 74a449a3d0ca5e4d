// Draws the editor's three icon sheets at build time:
//     make_editor_icons OUTPUT_FOLDER
// writes OUTPUT_FOLDER/editor/editor_gui.bmp (the icons named in
// src/editor/editor_icons.h), editor_object_sides.bmp (frame m: the solid
// sides of interaction mask m) and editor_bitmask.bmp (frame v: the eight bits
// of collision bitmask v). Each is 512 x 512 pixels, 24 bits, 16 x 16 frames of
// 32 x 32, magenta where nothing is drawn.
//
// The block-shape icons are the tile world's own shape tables at 32 pixels a
// block, so what the designer picks is what entities collide with.
#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "editor/editor_icons.h"
#include "icon_canvas.h"
#include "world/collision_maps.h"
#include "world/tilesets.h"

static_assert(sizeof(rgb) == 3, "the sheet is written as packed 24-bit pixels");
static_assert(EDIT_ICON_SIZE == ICON_SIZE && EDIT_ICON_SHEET_COLUMNS == SHEET_ICONS_ACROSS);
static_assert(EDIT_ICON_BLOCK_SHAPE_LAST - EDIT_ICON_BLOCK_SHAPE_FIRST + 1 == BLOCK_SHAPE_COUNT);

namespace {
constexpr rgb shape_body{40, 132, 196}, shape_surface{176, 228, 255}, shape_frame{112, 112, 128};
constexpr rgb side_colour{255, 208, 48};

// Solid pixels in blue, those next to an empty pixel of the block lighter; the
// block's outline dotted where the shape leaves it empty.
void draw_block_shapes(icon_sheet &sheet)
{
    WORLDCOLL_setup_block_collision(ICON_SIZE);
    for (int shape = 0; shape < BLOCK_SHAPE_COUNT; shape++) {
        icon_pen p(sheet, EDIT_ICON_BLOCK_SHAPE_FIRST + shape);
        auto solid = [&](int x, int y) { return WORLDCOLL_block_pixel_solid(shape, x, y) != 0; };
        auto inside = [](int x, int y) { return icon_pen::inside(x, y); };
        for (int y = 0; y < ICON_SIZE; y++) {
            for (int x = 0; x < ICON_SIZE; x++) {
                if (solid(x, y)) {
                    bool surface = false;
                    for (auto [dx, dy] : {std::pair{0, -1}, {1, 0}, {0, 1}, {-1, 0}}) {
                        surface = surface || (inside(x + dx, y + dy) && !solid(x + dx, y + dy));
                    }
                    p.put(x, y, surface ? shape_surface : shape_body);
                } else if ((x == 0 || y == 0 || x == ICON_SIZE - 1 || y == ICON_SIZE - 1) && (x + y) % 2 == 0) {
                    p.put(x, y, shape_frame);
                }
            }
        }
    }
    WORLDCOLL_destroy_block_collision_shapes();
}

// A set bit stops movement in its direction, so it lights the face that such a
// movement runs into: "down" (16) is the top face, "up-right" (2) the
// bottom-left corner.
void draw_object_sides(icon_sheet &sheet)
{
    const int last = ICON_SIZE - 1;
    for (int mask = 0; mask < 256; mask++) {
        icon_pen p(sheet, mask);
        auto face = [&](int bit, int x, int y, int width, int height) {
            if (mask & bit) p.fill_rect(x, y, width, height, side_colour);
        };
        auto corner = [&](int bit, bool right, bool bottom) {
            if (!(mask & bit)) return;
            for (int y = 0; y < 8; y++) {
                for (int x = 0; x + y < 8; x++) p.put(right ? last - x : x, bottom ? last - y : y, side_colour);
            }
        };
        face(1, 9, last - 2, 14, 3);  // up: the bottom face
        corner(2, false, true);       // up-right
        face(4, 0, 9, 3, 14);         // right: the left face
        corner(8, false, false);      // down-right
        face(16, 9, 0, 14, 3);        // down: the top face
        corner(32, true, false);      // down-left
        face(64, last - 2, 9, 3, 14); // left: the right face
        corner(128, true, true);      // up-left
        p.outline(colours::black);
    }
}

// The value on a dark strip, and the bits 0-7 as two rows of four boxes, lit
// ones in the bit's own colour.
void draw_bitmasks(icon_sheet &sheet)
{
    const rgb bit_colour[8] = {{240, 64, 64},  {255, 150, 40}, {250, 230, 60},  {80, 220, 90},
                               {70, 220, 240}, {80, 130, 255}, {180, 110, 250}, {250, 250, 250}};
    for (int value = 0; value < 256; value++) {
        icon_pen p(sheet, value);
        std::string number = std::to_string(value);
        int width = icon_pen::text_width(number) + 4;
        p.fill_rect((ICON_SIZE - width) / 2, 1, width, 9, colours::black);
        p.centred_text(3, number, colours::white);
        for (int bit = 0; bit < 8; bit++) {
            int x = 1 + (bit % 4) * 8, y = 13 + (bit / 4) * 10;
            bool lit = value & (1 << bit);
            p.fill_rect(x, y, 7, 9, lit ? bit_colour[bit] : rgb{36, 36, 44});
            p.frame_rect(x, y, 7, 9, colours::black);
            p.text(x + 2, y + 2, std::to_string(bit), lit ? colours::black : colours::grey);
        }
    }
}

// Written to a temporary file first, so a failed run leaves no half sheet.
bool save_sheet(const icon_sheet &sheet, const std::filesystem::path &path)
{
    SDL_Surface *surface = SDL_CreateRGBSurfaceWithFormatFrom((void *)sheet.pixels.data(), SHEET_SIZE, SHEET_SIZE, 24,
                                                              SHEET_SIZE * 3, SDL_PIXELFORMAT_RGB24);
    if (!surface) return false;
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    bool saved = SDL_SaveBMP(surface, temporary.string().c_str()) == 0;
    SDL_FreeSurface(surface);
    std::error_code error;
    if (saved) std::filesystem::rename(temporary, path, error);
    if (!saved || error) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: make_editor_icons OUTPUT_FOLDER\n");
        return 1;
    }
    std::filesystem::path folder = std::filesystem::path(argv[1]) / "editor";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        fprintf(stderr, "make_editor_icons: cannot create '%s': %s\n", folder.string().c_str(),
                error.message().c_str());
        return 1;
    }
    icon_sheet gui, sides, bitmasks;
    draw_block_shapes(gui);
    draw_gui_icons(gui);
    draw_object_sides(sides);
    draw_bitmasks(bitmasks);
    const std::pair<const icon_sheet *, const char *> sheets[] = {
        {&gui, "editor_gui.bmp"}, {&bitmasks, "editor_bitmask.bmp"}, {&sides, "editor_object_sides.bmp"}};
    for (auto [sheet, name] : sheets) {
        if (!save_sheet(*sheet, folder / name)) {
            fprintf(stderr, "make_editor_icons: cannot write '%s': %s\n", (folder / name).string().c_str(),
                    SDL_GetError());
            return 1;
        }
    }
    return 0;
}
