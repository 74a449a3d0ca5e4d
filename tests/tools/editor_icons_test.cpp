// The editor's icon sheets as the build draws them into the generated game
// folder: their format, the block shapes against the tile world's tables, the
// edge and bitmask pictures, and every icon number named in editor_icons.h.
#include <gtest/gtest.h>

#include <SDL.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "editor/editor_icons.h"
#include "world/collision_maps.h"
#include "world/tilesets.h"

namespace {
struct pixel {
    uint8_t r, g, b;
    bool operator==(const pixel &) const = default;
    bool operator<(const pixel &o) const { return (r << 16 | g << 8 | b) < (o.r << 16 | o.g << 8 | o.b); }
};
constexpr pixel mask_colour{255, 0, 255};

struct sheet {
    int width = 0, height = 0, bits_per_pixel = 0;
    std::vector<pixel> pixels;

    // Pixel (x, y) of frame n.
    pixel at(int n, int x, int y) const
    {
        int sx = 32 * (n % 16) + x, sy = 32 * (n / 16) + y;
        return pixels[(size_t)sy * (size_t)width + (size_t)sx];
    }
    bool drawn(int n, int x, int y) const { return !(at(n, x, y) == mask_colour); }
    int drawn_count(int n) const
    {
        int count = 0;
        for (int y = 0; y < 32; y++) {
            for (int x = 0; x < 32; x++) count += drawn(n, x, y);
        }
        return count;
    }
    std::string frame(int n) const
    {
        std::string bytes;
        for (int y = 0; y < 32; y++) {
            for (int x = 0; x < 32; x++) {
                pixel p = at(n, x, y);
                bytes += {(char)p.r, (char)p.g, (char)p.b};
            }
        }
        return bytes;
    }
};

sheet load_sheet(const char *name)
{
    sheet loaded;
    std::string path = std::string(KESTRAN_GENERATED_GAME) + "/editor/" + name;
    SDL_Surface *surface = SDL_LoadBMP(path.c_str());
    if (!surface) {
        ADD_FAILURE() << path << ": " << SDL_GetError();
        return loaded;
    }
    loaded.bits_per_pixel = surface->format->BitsPerPixel;
    SDL_Surface *rgb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(surface);
    if (!rgb) {
        ADD_FAILURE() << path << ": " << SDL_GetError();
        return loaded;
    }
    loaded.width = rgb->w;
    loaded.height = rgb->h;
    for (int y = 0; y < rgb->h; y++) {
        const uint8_t *row = (const uint8_t *)rgb->pixels + (size_t)y * (size_t)rgb->pitch;
        for (int x = 0; x < rgb->w; x++) loaded.pixels.push_back({row[3 * x], row[3 * x + 1], row[3 * x + 2]});
    }
    SDL_FreeSurface(rgb);
    return loaded;
}

// Loaded once: every test reads the same three sheets.
struct editor_icons : ::testing::Test {
    static const sheet &gui()
    {
        static const sheet s = load_sheet("editor_gui.bmp");
        return s;
    }
    static const sheet &sides()
    {
        static const sheet s = load_sheet("editor_object_sides.bmp");
        return s;
    }
    static const sheet &bitmasks()
    {
        static const sheet s = load_sheet("editor_bitmask.bmp");
        return s;
    }
    void SetUp() override
    {
        for (const sheet *s : {&gui(), &sides(), &bitmasks()}) {
            ASSERT_EQ(s->width, 512);
            ASSERT_EQ(s->height, 512);
        }
    }
};
} // namespace

TEST_F(editor_icons, SheetsAre24BitPicturesOfSixteenBySixteenIcons)
{
    for (const sheet *s : {&gui(), &sides(), &bitmasks()}) EXPECT_EQ(s->bits_per_pixel, 24);
}

TEST_F(editor_icons, ThePointerIsDrawnOnTheMaskColourWithItsTipTopLeft)
{
    const sheet &s = gui();
    int drawn = s.drawn_count(EDIT_ICON_POINTER);
    EXPECT_GT(drawn, 40);
    EXPECT_LT(drawn, 32 * 32 - 100); // most of the icon lets the view show through
    EXPECT_TRUE(s.drawn(EDIT_ICON_POINTER, 0, 0));
}

TEST_F(editor_icons, BlockShapeIconsAreTheWorldsCollisionShapes)
{
    const sheet &s = gui();
    WORLDCOLL_setup_block_collision(32);
    std::set<pixel> solid_colours, frame_colours;
    for (int shape = 0; shape < BLOCK_SHAPE_COUNT; shape++) {
        int icon = EDIT_ICON_BLOCK_SHAPE_FIRST + shape;
        for (int y = 0; y < 32; y++) {
            for (int x = 0; x < 32; x++) {
                bool border = x == 0 || y == 0 || x == 31 || y == 31;
                if (WORLDCOLL_block_pixel_solid(shape, x, y)) {
                    ASSERT_TRUE(s.drawn(icon, x, y)) << "shape " << shape << " solid at " << x << "," << y;
                    solid_colours.insert(s.at(icon, x, y));
                } else if (!border) {
                    ASSERT_FALSE(s.drawn(icon, x, y)) << "shape " << shape << " empty at " << x << "," << y;
                } else if (s.drawn(icon, x, y)) {
                    frame_colours.insert(s.at(icon, x, y));
                }
            }
        }
    }
    WORLDCOLL_destroy_block_collision_shapes();
    // A frame drawn on the block's empty edge must not look like a solid pixel.
    for (const pixel &p : frame_colours)
        EXPECT_EQ(solid_colours.count(p), 0u) << (int)p.r << "," << (int)p.g << "," << (int)p.b;
}

TEST_F(editor_icons, EdgePicturesLightTheFaceThatEachSetBitStops)
{
    const sheet &s = sides();
    EXPECT_NE(s.frame(0), s.frame(255));
    // Each direction stops movement against the face or corner it runs into.
    struct region {
        int bit, x0, x1, y0, y1; // x0 <= x < x1, y0 <= y < y1
    };
    const region regions[] = {
        {1, 0, 32, 20, 32},   // up: the bottom face
        {2, 0, 12, 20, 32},   // up-right: the bottom-left corner
        {4, 0, 12, 0, 32},    // right: the left face
        {8, 0, 12, 0, 12},    // down-right: the top-left corner
        {16, 0, 32, 0, 12},   // down: the top face
        {32, 20, 32, 0, 12},  // down-left: the top-right corner
        {64, 20, 32, 0, 32},  // left: the right face
        {128, 20, 32, 20, 32} // up-left: the bottom-right corner
    };
    for (const region &r : regions) {
        int marked = 0;
        for (int y = 0; y < 32; y++) {
            for (int x = 0; x < 32; x++) {
                if (s.at(r.bit, x, y) == s.at(0, x, y)) continue;
                marked++;
                EXPECT_TRUE(x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1)
                    << "bit " << r.bit << " marks " << x << "," << y;
            }
        }
        EXPECT_GT(marked, 10) << "bit " << r.bit;
    }
    // A mask's picture is its bits' pictures together, 255 all eight of them.
    for (int mask = 0; mask < 256; mask++) {
        for (int y = 0; y < 32; y++) {
            for (int x = 0; x < 32; x++) {
                bool any_bit = false;
                for (int bit = 1; bit < 256; bit <<= 1) {
                    any_bit = any_bit || ((mask & bit) && !(s.at(bit, x, y) == s.at(0, x, y)));
                }
                ASSERT_EQ(!(s.at(mask, x, y) == s.at(0, x, y)), any_bit) << "mask " << mask << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(editor_icons, BitmaskPicturesShowEachBitInItsOwnBox)
{
    const sheet &s = bitmasks();
    std::set<std::string> pictures;
    for (int value = 0; value < 256; value++) pictures.insert(s.frame(value));
    EXPECT_EQ(pictures.size(), 256u);

    // Below the value (the top 12 rows) the bits stand in two rows of four
    // boxes, bit 0 top left; a lit box looks the same whatever the other bits.
    const int boxes_top = 12;
    for (int bit = 0; bit < 8; bit++) {
        int changed = 0;
        for (int y = boxes_top; y < 32; y++) {
            for (int x = 0; x < 32; x++) {
                if (s.at(1 << bit, x, y) == s.at(0, x, y)) continue;
                changed++;
                EXPECT_EQ(x / 8, bit % 4) << "bit " << bit << " at " << x << "," << y;
                EXPECT_EQ(y >= 22, bit >= 4) << "bit " << bit << " at " << x << "," << y;
            }
        }
        EXPECT_GT(changed, 10) << "bit " << bit;
    }
    for (int value = 0; value < 256; value++) {
        for (int y = boxes_top; y < 32; y++) {
            for (int x = 0; x < 32; x++) {
                pixel expected = s.at(0, x, y);
                for (int bit = 0; bit < 8; bit++) {
                    if ((value & (1 << bit)) && !(s.at(1 << bit, x, y) == s.at(0, x, y)))
                        expected = s.at(1 << bit, x, y);
                }
                ASSERT_EQ(s.at(value, x, y), expected) << "value " << value << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(editor_icons, EveryNamedIconIsDrawnAndNoOtherIs)
{
    std::ifstream header(std::string(KESTRAN_SOURCE_DIR) + "/src/editor/editor_icons.h");
    ASSERT_TRUE(header.good());
    std::stringstream text;
    text << header.rdbuf();
    std::string source = text.str();
    std::map<std::string, int> named;
    const std::regex constant(R"(constexpr int (EDIT_ICON_[A-Z0-9_]+) = (\d+);)");
    for (std::sregex_iterator it(source.begin(), source.end(), constant), end; it != end; ++it) {
        named[(*it)[1].str()] = std::stoi((*it)[2].str());
    }
    ASSERT_EQ(named["EDIT_ICON_POINTER"], EDIT_ICON_POINTER); // the header was read as it is compiled
    ASSERT_GT(named.size(), 60u);

    // Each name claims one icon, a FIRST..LAST pair the icons between; no icon twice.
    std::map<int, std::string> owner;
    auto claim = [&](int icon, const std::string &name) {
        ASSERT_TRUE(icon >= 0 && icon < 256) << name;
        auto [it, fresh] = owner.emplace(icon, name);
        EXPECT_TRUE(fresh) << name << " and " << it->second << " both name icon " << icon;
    };
    for (const auto &[name, number] : named) {
        const std::string first_suffix = "_FIRST", last_suffix = "_LAST";
        if (name.ends_with(last_suffix)) continue;
        if (name.ends_with(first_suffix)) {
            std::string series = name.substr(0, name.size() - first_suffix.size());
            ASSERT_TRUE(named.count(series + last_suffix)) << name << " has no LAST";
            int last = named[series + last_suffix];
            ASSERT_LE(number, last) << series;
            for (int icon = number; icon <= last; icon++) claim(icon, series + " " + std::to_string(icon - number));
        } else {
            claim(number, name);
        }
    }
    EXPECT_EQ(EDIT_ICON_BLOCK_SHAPE_LAST - EDIT_ICON_BLOCK_SHAPE_FIRST + 1, BLOCK_SHAPE_COUNT);
    EXPECT_EQ(EDIT_ICON_HELPER_TAG_FIRST, EDIT_ICON_HELPER_TAG_NONE + 1);
    EXPECT_EQ(EDIT_ICON_HELPER_TAG_LAST, EDIT_ICON_HELPER_TAG_NONE + 15);

    const sheet &s = gui();
    for (int icon = 0; icon < 256; icon++) {
        auto it = owner.find(icon);
        if (it == owner.end()) {
            EXPECT_EQ(s.drawn_count(icon), 0) << "icon " << icon << " is drawn but has no name";
        } else {
            EXPECT_GE(s.drawn_count(icon), 16) << it->second << " (icon " << icon << ") is blank";
        }
    }
}
