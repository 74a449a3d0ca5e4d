/*
 * Draws a tilemap for the editor: its layers, the brush under the cursor, the grid, the room
 * guides and the map border, plus the dialogue boxes and position handles. Screen positions come
 * from the view's top-left cell and the zoom. At ordinary zoom each visible non-empty cell becomes
 * a textured quad, gathered in a shared list and sent to the renderer in batches by flush_quads.
 * Tiles the tileset lacks are collected as red marks and outlined after the layers. When a cell
 * comes to a whole number of pixels no larger than COMPOSE_MAX_CELL, the view is instead painted
 * into an RGBA buffer from cached shrunk tiles and uploaded as one texture. The quad list, red
 * marks, composed buffer and shrunk-tile cache are file-scope state reused from frame to frame,
 * and each drawing function that adds quads flushes them before it returns.
 */
#include "editor/tilemap_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "editor/editor.h"
#include "editor/vertex_colours.h"
#include "presentation/graphics.h"
#include "presentation/output.h"
#include "presentation/platform_renderer.h"
#include "world/tilemaps.h"
#include "world/tilesets.h"

namespace {
// Vertices of quads waiting to be drawn, four per quad in the order top-left, bottom-left,
// bottom-right, top-right, the order both quad builders push them in; flush_quads empties it.
std::vector<platform_renderer_vertex> quads;

struct red_mark {
    float x, y;
};
// Top-left screen corners of cells whose tile number lies outside the tileset. They are outlined
// only after every layer's quads have been drawn, so no later tile covers the outline.
std::vector<red_mark> red_marks;

int tile_count_of(const tilemap_record &m) { return TILESETS_get_tile_count(m.tileset); }

// The tileset's image as a bitmap index, or -1 when the map's tileset number is out of range or
// its bitmap is not valid. Callers then draw grey blocks, or nothing at all.
int tile_bitmap_of(const tilemap_record &m)
{
    if (m.tileset < 0 || m.tileset >= (int)ts.size()) return -1;
    int bitmap = ts[(size_t)m.tileset].sprite_index;
    return OUTPUT_valid_bitmap(bitmap) ? bitmap : -1;
}

// Appends one quad in which all three colour channels carry the same shade byte and alpha is fixed
// at 255.
void add_quad(float x0, float y0, float x1, float y1, const sprite_struct &f, uint8_t shade)
{
    quads.push_back({x0, y0, shade, shade, shade, 255, f.u0, f.v0});
    quads.push_back({x0, y1, shade, shade, shade, 255, f.u0, f.v1});
    quads.push_back({x1, y1, shade, shade, shade, 255, f.u1, f.v1});
    quads.push_back({x1, y0, shade, shade, shade, 255, f.u1, f.v0});
}

// A colour from a file may be anything, not-a-number included: it is kept
// to 0..1 (not-a-number as 0) before it becomes a byte.
uint8_t colour_byte(float value)
{
    // The test is written as !(value > 0) so that not-a-number fails it and gives 0, as negatives
    // do. For example, 0.5 gives lround(127.5) = 128, and 3.0 is capped to 1 and gives 255.
    if (!(value > 0.0f)) return 0;
    return (uint8_t)std::lround(std::min(value, 1.0f) * 255.0f);
}

// A tile tinted by its cell's corner colours, blended across the quad.
void add_tinted_quad(float x0, float y0, float x1, float y1, const sprite_struct &f, const float corners[4][3])
{
    // Each vertex takes the colour of the matching VERTEX_ corner, so the four corner colours are
    // blended across the tile.
    auto vertex = [&](float x, float y, int corner, float u, float v) {
        const float *c = corners[corner];
        quads.push_back({x, y, colour_byte(c[0]), colour_byte(c[1]), colour_byte(c[2]), 255, u, v});
    };
    vertex(x0, y0, VERTEX_TOP_LEFT, f.u0, f.v0);
    vertex(x0, y1, VERTEX_BOTTOM_LEFT, f.u0, f.v1);
    vertex(x1, y1, VERTEX_BOTTOM_RIGHT, f.u1, f.v1);
    vertex(x1, y0, VERTEX_TOP_RIGHT, f.u1, f.v0);
}

// ---------------------------------------------------------------- the zoomed-out view
// When cells are a few pixels across, a view holds tens of thousands of
// them: instead of a quad per cell the view is composed in memory from
// shrunk copies of the tiles and drawn as one picture, so a frame costs the
// same whatever the map's size.
constexpr int COMPOSE_MAX_CELL = 8; // cell sizes on screen up to this are composed
// Sized to the whole edit screen whatever the view's size; pixels past the view's right and bottom
// edges stay clear because drawing is clipped to the view.
std::vector<uint8_t> composed;      // EDIT_SCREEN_WIDTH x EDIT_SCREEN_HEIGHT RGBA
// The texture the composed picture is uploaded into; it is 0 until the first composed frame.
uint32_t composed_texture = 0;
int composed_bitmap = -1; // the bitmap record that holds it, to tell when the table was emptied

// Cache of one tileset image shrunk to one cell size. It is rebuilt only when the texture, the
// cell size or the frame count changes.
struct shrunk_tiles {
    uint32_t texture = 0;
    int cell = 0, count = 0;
    std::vector<uint8_t> rgba; // count tiles of cell x cell pixels
};
shrunk_tiles shrunk;

// Each tile of the bitmap box-filtered to cell x cell pixels; a pixel is
// opaque when most of its source is.
const shrunk_tiles *shrink_tiles(int bitmap, int cell)
{
    uint32_t texture = sdl_bmps[(size_t)bitmap].texture;
    int frames = OUTPUT_bitmap_frames(bitmap);
    // The cache is reused when texture, cell and frame count all match, so only the first frame at
    // a given zoom, or after the tileset changes, pays for the box filter.
    if (shrunk.texture == texture && shrunk.cell == cell && shrunk.count == frames) return &shrunk;
    int w = 0, h = 0;
    const uint8_t *pixels = PLATFORM_RENDERER_texture_pixels(texture, &w, &h);
    // Returns null when the texture's pixels can't be read; draw_composed then still counts the
    // cells but paints nothing for them.
    if (!pixels) return nullptr;
    shrunk.texture = texture;
    shrunk.cell = cell;
    shrunk.count = frames;
    // Filled with zeros so that pixels which stay clear keep alpha 0.
    shrunk.rgba.assign((size_t)frames * cell * cell * 4, 0);
    for (int t = 0; t < frames; t++) {
        const sprite_struct &f = sdl_bmps[(size_t)bitmap].sprites[(size_t)t];
        for (int j = 0; j < cell; j++) {
            for (int i = 0; i < cell; i++) {
                // Source span for output column i. For example, a 16-pixel-wide frame shrunk to
                // cell 3 gives the spans 0..5, 5..10 and 10..16. The max keeps each span at least
                // one pixel wide when the frame is narrower than the cell.
                int x0 = f.x + i * f.width / cell, x1 = std::max(f.x + (i + 1) * f.width / cell, x0 + 1);
                int y0 = f.y + j * f.height / cell, y1 = std::max(f.y + (j + 1) * f.height / cell, y0 + 1);
                uint32_t sum[4] = {0, 0, 0, 0}, n = 0;
                // Clipped to the texture's bounds, so a frame rectangle that reaches past the
                // image is averaged over its in-image pixels only.
                for (int y = std::max(y0, 0); y < std::min(y1, h); y++) {
                    for (int x = std::max(x0, 0); x < std::min(x1, w); x++) {
                        const uint8_t *p = pixels + ((size_t)y * w + x) * 4;
                        // Colours are weighted by alpha so that transparent pixels don't drag the
                        // average; dividing by sum[3] below gives the alpha-weighted mean.
                        for (int c = 0; c < 3; c++) sum[c] += p[c] * p[3];
                        sum[3] += p[3];
                        n++;
                    }
                }
                uint8_t *out = &shrunk.rgba[(((size_t)t * cell + j) * cell + i) * 4];
                // The pixel becomes opaque when the average alpha reaches 128; for example, a span
                // of 4 pixels needs an alpha sum of at least 512.
                if (n == 0 || sum[3] < n * 128) continue; // mostly clear: stays clear
                for (int c = 0; c < 3; c++) out[c] = (uint8_t)(sum[c] / sum[3]);
                out[3] = 255;
            }
        }
    }
    return &shrunk;
}

// Paints a red outline, one cell across, into the composed buffer at screen (sx, sy). Pixels
// outside the edit screen are skipped.
void put_red_mark(int sx, int sy, int cell)
{
    for (int k = 0; k < cell; k++) {
        for (int edge = 0; edge < 4; edge++) {
            int x = edge == 0 ? sx + k : edge == 1 ? sx + k : edge == 2 ? sx : sx + cell - 1;
            int y = edge == 0 ? sy : edge == 1 ? sy + cell - 1 : sy + k;
            if (x < 0 || y < 0 || x >= EDIT_SCREEN_WIDTH || y >= EDIT_SCREEN_HEIGHT) continue;
            uint8_t *p = &composed[((size_t)y * EDIT_SCREEN_WIDTH + x) * 4];
            p[0] = 255, p[1] = 0, p[2] = 0, p[3] = 255;
        }
    }
}

// Composes and draws the layers; false when it cannot (no renderer).
bool draw_composed(int map, int first_layer, int end_layer, int x1, int y1, int x2, int y2, int view_x, int view_y,
                   int view_width, int view_height, int cell, int colour_mode, int64_t &drawn)
{
    // Expects a valid map, which TILEMAPS_draw has already checked.
    const tilemap_record &m = cm[(size_t)map];
    // Without an SDL renderer this returns false before touching the buffer, and TILEMAPS_draw
    // then falls back to drawing quads.
    if (!PLATFORM_RENDERER_SDL_Renderer()) return false;
    int bitmap = tile_bitmap_of(m);
    const shrunk_tiles *tiles = bitmap >= 0 ? shrink_tiles(bitmap, cell) : nullptr;
    int count = tile_count_of(m);
    // Cleared on every frame because the picture is rebuilt in full: later layers are painted over
    // earlier ones, and pixels never painted stay transparent.
    composed.assign((size_t)EDIT_SCREEN_WIDTH * EDIT_SCREEN_HEIGHT * 4, 0);
    const int right = std::min(view_width, EDIT_SCREEN_WIDTH), bottom = std::min(view_height, EDIT_SCREEN_HEIGHT);
    for (int layer = first_layer; layer < end_layer; layer++) {
        // Layers are stored one after another, each holding width x height cells row by row, so
        // row y of layer l starts at (l * height + y) * width.
        const int16_t *cells = m.tiles.data() + (size_t)layer * m.width * m.height;
        for (int y = y1; y < y2; y++) {
            int sy = (y - view_y) * cell;
            const int16_t *row = cells + (size_t)y * m.width;
            for (int x = x1; x < x2; x++) {
                int tile = row[x];
                if (tile == 0) continue;
                int sx = (x - view_x) * cell;
                // Tile numbers outside the tileset get a red outline instead of a picture, and
                // they still count as drawn.
                if (tile < 0 || tile >= count) {
                    put_red_mark(sx, sy, cell);
                    drawn++;
                    continue;
                }
                drawn++;
                // A cell with a valid number but no shrunk picture (no image, or an image with
                // fewer frames) is counted but leaves the buffer clear.
                if (!tiles || tile >= tiles->count) continue;
                const uint8_t *src = &tiles->rgba[(size_t)tile * cell * cell * 4];
                // Cells this small are tinted by their average colour.
                float corners[4][3];
                uint8_t tint[3] = {255, 255, 255};
                bool tinted = TILEMAPS_vertex_cell_colours(map, layer, x, y, colour_mode, corners);
                if (tinted) {
                    for (int c = 0; c < 3; c++)
                        tint[c] = colour_byte((corners[0][c] + corners[1][c] + corners[2][c] + corners[3][c]) / 4.0f);
                }
                for (int j = 0; j < cell; j++) {
                    int py = sy + j;
                    if (py < 0 || py >= bottom) continue;
                    uint8_t *dst = &composed[((size_t)py * EDIT_SCREEN_WIDTH) * 4];
                    for (int i = 0; i < cell; i++) {
                        int px = sx + i;
                        const uint8_t *p = src + ((size_t)j * cell + i) * 4;
                        // Fully clear shrunk pixels are skipped so lower layers show through.
                        // Every other pixel has alpha 255 and replaces whatever is below it.
                        if (p[3] == 0 || px < 0 || px >= right) continue;
                        memcpy(dst + (size_t)px * 4, p, 4);
                        if (tinted) {
                            // Each channel is multiplied by the tint; for example, a value of 200
                            // under a tint of 128 becomes 200 * 128 / 255 = 100.
                            for (int c = 0; c < 3; c++) dst[(size_t)px * 4 + c] = (uint8_t)(p[c] * tint[c] / 255);
                        }
                    }
                }
            }
        }
    }
    // A new texture is made when there is none yet, or when the bitmap record kept for it no
    // longer holds it. Otherwise the existing texture is refilled in place.
    bool fresh = composed_texture == 0 || composed_bitmap < 0 || composed_bitmap >= total_sdl_bitmaps_loaded ||
                 sdl_bmps[(size_t)composed_bitmap].texture != composed_texture;
    if (fresh) {
        composed_texture = PLATFORM_RENDERER_create_texture_from_rgba(composed.data(), EDIT_SCREEN_WIDTH, EDIT_SCREEN_HEIGHT);
        // When the texture can't be made, returning false sends TILEMAPS_draw on to the quad path.
        if (composed_texture == 0) return false;
        composed_bitmap = GRAPHICS_add_bitmap(composed_texture, EDIT_SCREEN_WIDTH, EDIT_SCREEN_HEIGHT);
    } else {
        PLATFORM_RENDERER_update_texture_rgba(composed_texture, composed.data());
    }
    PLATFORM_RENDERER_draw_textured_quad(composed_texture, 255, 255, 255, 0.0f, (float)EDIT_SCREEN_HEIGHT,
                                         EDIT_SCREEN_HEIGHT, 0.0f, (float)EDIT_SCREEN_WIDTH, 0.0f,
                                         -(float)EDIT_SCREEN_HEIGHT, 0.0f, 1.0f, 1.0f, 0.0f);
    return true;
}

// Sends the pending quads as one batch in the bitmap's texture and empties the list. With no
// bitmap the quads are dropped.
void flush_quads(int bitmap)
{
    if (!quads.empty() && bitmap >= 0) {
        PLATFORM_RENDERER_draw_textured_quad_batch(sdl_bmps[(size_t)bitmap].texture, quads.data(),
                                                   (int)quads.size() / 4, 0);
    }
    quads.clear();
}
} // namespace

// Screen x of a cell's left edge. For example, cell size 16, zoom 2 and cell 12 with the view at
// 10 give (12 - 10) * 16 * 2 = 64.
float EDIT_cell_screen_x(int map, int cell_x, int view_x, float zoom)
{
    return (float)(cell_x - view_x) * (float)EDIT_cell_size(map) * zoom;
}

float EDIT_cell_screen_y(int map, int cell_y, int view_y, float zoom)
{
    return (float)(cell_y - view_y) * (float)EDIT_cell_size(map) * zoom;
}

int64_t TILEMAPS_draw(int first_layer, int end_layer, int map, int view_x, int view_y, int view_width,
                      int view_height, float zoom, int colour_mode)
{
    // A zoom of zero or less would give cells with no size, which the divisions below can't use.
    if (!TILEMAPS_valid_map(map) || zoom <= 0) return 0;
    const tilemap_record &m = cm[(size_t)map];
    first_layer = std::max(first_layer, 0);
    end_layer = std::min(end_layer, m.layers);
    float cell = (float)EDIT_cell_size(map) * zoom;
    // One more than the number of cells that fit, so that a partly shown cell at the right or
    // bottom edge is included. For example, 640 pixels of 24-pixel cells give ceil(26.67) + 1 =
    // 28.
    int across = (int)std::ceil((float)view_width / cell) + 1, down = (int)std::ceil((float)view_height / cell) + 1;
    // The visible range is clipped to the map, so a view scrolled past the map's edges simply
    // draws fewer cells; an empty range returns 0.
    int x1 = std::max(view_x, 0), y1 = std::max(view_y, 0);
    int x2 = std::min(view_x + across, m.width), y2 = std::min(view_y + down, m.height);
    if (x1 >= x2 || y1 >= y2) return 0;
    int64_t drawn = 0;
    int cell_size = (int)cell;
    // Composition is chosen only when the cell's pixel size is a whole number no larger than
    // COMPOSE_MAX_CELL. For example, 16-pixel cells at zoom 0.5 give 8 and are composed, while
    // zoom 0.3 gives 4.8 and uses quads. A failed composition falls through to the quad path.
    if (cell_size <= COMPOSE_MAX_CELL && (float)cell_size == cell &&
        draw_composed(map, first_layer, end_layer, x1, y1, x2, y2, view_x, view_y, view_width, view_height,
                      std::max(cell_size, 1), colour_mode, drawn)) {
        return drawn;
    }
    int bitmap = tile_bitmap_of(m);
    int count = tile_count_of(m);
    // The tileset's tile count and the image's frame count are separate values, so a tile below
    // count can still lie beyond frames.
    int frames = OUTPUT_bitmap_frames(bitmap);
    red_marks.clear();
    for (int layer = first_layer; layer < end_layer; layer++) {
        // Layers below the editing one are drawn darker when several are shown.
        uint8_t shade = 255;
        const int16_t *cells = m.tiles.data() + (size_t)layer * m.width * m.height;
        for (int y = y1; y < y2; y++) {
            const int16_t *row = cells + (size_t)y * m.width;
            float sy0 = (float)(y - view_y) * cell, sy1 = sy0 + cell;
            for (int x = x1; x < x2; x++) {
                int tile = row[x];
                if (tile == 0) continue;
                float sx0 = (float)(x - view_x) * cell;
                if (tile < 0 || tile >= count) {
                    red_marks.push_back({sx0, sy0});
                    continue;
                }
                drawn++;
                float corners[4][3];
                // A tile with no frame in the image is drawn as the grey block below rather than
                // skipped.
                bool has_frame = bitmap >= 0 && tile < frames;
                if (has_frame && TILEMAPS_vertex_cell_colours(map, layer, x, y, colour_mode, corners)) {
                    add_tinted_quad(sx0, sy0, sx0 + cell, sy1, sdl_bmps[(size_t)bitmap].sprites[(size_t)tile], corners);
                } else if (has_frame) {
                    add_quad(sx0, sy0, sx0 + cell, sy1, sdl_bmps[(size_t)bitmap].sprites[(size_t)tile], shade);
                } else {
                    // A tileset without its image: the cell is a plain grey block.
                    OUTPUT_filled_rectangle((int)sx0, (int)sy0, (int)(sx0 + cell) - 1, (int)sy1 - 1, 96, 96, 96);
                }
            }
            // Flushed every 16384 quads so a batch stays bounded on large views. Rows are finished
            // whole, so a batch can go past the limit by up to one row.
            if (quads.size() >= 4 * 16384) flush_quads(bitmap);
        }
        // Flushed after each layer so the next layer's quads are drawn on top of it.
        flush_quads(bitmap);
    }
    // Red outlines are at least one pixel across, even when cells shrink below a pixel.
    int size = std::max((int)cell, 1);
    for (const red_mark &r : red_marks) {
        OUTPUT_rectangle((int)r.x, (int)r.y, (int)r.x + size - 1, (int)r.y + size - 1, 255, 0, 0);
    }
    // The returned count includes the cells outlined in red.
    return drawn + (int64_t)red_marks.size();
}

void TILEMAPS_draw_stored_tiles(const EDIT_brush &brush, int map, int cell_x, int cell_y, int view_x, int view_y,
                                float zoom)
{
    if (!TILEMAPS_valid_map(map)) return;
    const tilemap_record &m = cm[(size_t)map];
    int bitmap = tile_bitmap_of(m);
    int count = tile_count_of(m);
    int frames = OUTPUT_bitmap_frames(bitmap);
    float cell = (float)EDIT_cell_size(map) * zoom;
    float left = EDIT_cell_screen_x(map, cell_x, view_x, zoom), top = EDIT_cell_screen_y(map, cell_y, view_y, zoom);
    // Only the brush cells on the screen are drawn, however large the brush.
    int first_x = std::max(0, (int)std::floor(-left / cell)), first_y = std::max(0, (int)std::floor(-top / cell));
    // For example, with the brush's left edge at -40 and 16-pixel cells, first_x = floor(2.5) = 2,
    // which skips the two columns lying wholly off screen. end_x stops before the first column
    // that starts past the screen's right edge.
    int end_x = std::min(brush.width, (int)std::ceil(((float)EDIT_SCREEN_WIDTH - left) / cell));
    int end_y = std::min(brush.height, (int)std::ceil(((float)EDIT_SCREEN_HEIGHT - top) / cell));
    for (int l = 0; l < brush.depth && bitmap >= 0; l++) {
        for (int by = first_y; by < end_y; by++) {
            for (int bx = first_x; bx < end_x; bx++) {
                int tile = brush.tile(bx, by, l);
                // Brush values of 0 or less are empty. Numbers past the tileset or past its image
                // are skipped without any mark, unlike the map view's red outlines.
                if (tile <= 0 || tile >= count || tile >= frames) continue;
                float x0 = left + (float)bx * cell, y0 = top + (float)by * cell;
                add_quad(x0, y0, x0 + cell, y0 + cell, sdl_bmps[(size_t)bitmap].sprites[(size_t)tile], 255);
            }
            if (quads.size() >= 4 * 16384) flush_quads(bitmap);
        }
        flush_quads(bitmap);
    }
    // The white frame spans the whole brush, including any part that is off screen.
    OUTPUT_rectangle((int)left, (int)top, (int)(left + cell * (float)brush.width) - 1,
                     (int)(top + cell * (float)brush.height) - 1, 255, 255, 255);
}

// Lines are spaced grid * zoom screen pixels apart; a grid of 1 or less, or a spacing of 7 pixels
// or less, draws nothing.
void TILEMAPS_draw_grid(int map, int view_x, int view_y, int view_width, int view_height, float zoom, int grid)
{
    float spacing = (float)grid * zoom;
    if (grid <= 1 || spacing <= 7.0f) return;
    bool fourth = spacing * 4.0f >= 13.0f;
    // Lines lie on multiples of the grid from the map origin.
    float origin_x = -(float)view_x * (float)EDIT_cell_size(map) * zoom;
    float origin_y = -(float)view_y * (float)EDIT_cell_size(map) * zoom;
    // Index of the last grid line at or left of the screen's left edge. For example, origin_x -100
    // with spacing 32 gives floor(3.125) = 3, a line at -4.
    long first_x = (long)std::floor(-origin_x / spacing), first_y = (long)std::floor(-origin_y / spacing);
    for (long k = first_x;; k++) {
        float x = origin_x + (float)k * spacing;
        if (x >= (float)view_width) break;
        // k counts from the map origin, so the brighter lines stay fixed to the map while it
        // scrolls. For a negative k, k % 4 is zero only on multiples of 4.
        bool major = fourth && k % 4 == 0;
        OUTPUT_vline((int)x, 0, view_height - 1, 0, 0, major ? 128 : 64);
    }
    for (long k = first_y;; k++) {
        float y = origin_y + (float)k * spacing;
        if (y >= (float)view_height) break;
        bool major = fourth && k % 4 == 0;
        OUTPUT_hline(0, (int)y, view_width - 1, 0, 0, major ? 128 : 64);
    }
}

void TILEMAPS_draw_guides(int map, int view_x, int view_y, int view_width, int view_height, float zoom)
{
    if (!TILEMAPS_valid_map(map)) return;
    const tilemap_record &m = cm[(size_t)map];
    float cell = (float)EDIT_cell_size(map) * zoom;
    // Guide sizes below 1 are treated as 1 so the loops always advance.
    int gw = std::max(guide_box_width, 1), gh = std::max(guide_box_height, 1);
    float right = (float)(m.width - view_x) * cell, bottom = (float)(m.height - view_y) * cell;
    float left = (float)(-view_x) * cell, top = (float)(-view_y) * cell;
    // Guide lines run only across the part of the map on screen, clipped to the view.
    int line_bottom = (int)std::min(bottom, (float)view_height - 1), line_right = (int)std::min(right, (float)view_width - 1);
    int line_top = (int)std::max(top, 0.0f), line_left = (int)std::max(left, 0.0f);
    // No lines are drawn when guides would be 2 pixels apart or less.
    if (gw * cell > 2.0f) {
        // Starts one guide width from the origin; the origin itself and the map's far edges are
        // shown by the red border.
        for (int cx = gw; cx < m.width; cx += gw) {
            float x = (float)(cx - view_x) * cell;
            if (x < 0) continue;
            if (x >= (float)view_width) break;
            OUTPUT_vline((int)x, line_top, line_bottom, 64, 64, 64);
        }
    }
    if (gh * cell > 2.0f) {
        for (int cy = gh; cy < m.height; cy += gh) {
            float y = (float)(cy - view_y) * cell;
            if (y < 0) continue;
            if (y >= (float)view_height) break;
            OUTPUT_hline(line_left, (int)y, line_right, 64, 64, 64);
        }
    }
    // The red map border, which may lie partly off screen.
    OUTPUT_rectangle((int)left, (int)top, (int)right, (int)bottom, 255, 0, 0);
}

void EDIT_draw_position_handles(int sx, int sy, int x, int y)
{
    char text[32];
    OUTPUT_draw_arrow(sx + 16, sy, sx + 48, sy, 255, 64, 64, false);
    OUTPUT_draw_arrow(sx, sy + 16, sx, sy + 48, 64, 255, 64, false);
    // Any int fits in the 32-byte buffer along with its prefix.
    snprintf(text, sizeof text, "X=%i", x);
    OUTPUT_text(sx + 52, sy - 4, text, 255, 128, 128, 10000);
    snprintf(text, sizeof text, "Y=%i", y);
    OUTPUT_text(sx - 12, sy + 52, text, 128, 255, 128, 10000);
}

void TILEMAPS_dialogue_box(int x, int y, int width, int height, const char *text, int r, int g, int b)
{
    OUTPUT_filled_rectangle(x, y, x + width - 1, y + height - 1, 0, 0, 128);
    OUTPUT_filled_rectangle(x + 4, y + 4, x + width - 5, y + height - 5, 0, 0, 0);
    OUTPUT_rectangle(x, y, x + width - 1, y + height - 1, 0, 0, 255);
    OUTPUT_rectangle(x + 4, y + 4, x + width - 5, y + height - 5, 0, 0, 255);
    // Room for characters at 6 pixels each after 18 pixels of margin; for example, a width of 200
    // gives (200 - 18) / 6 = 30. Widths too small for any text give 0.
    int room = std::max((width - 18) / 6, 0);
    OUTPUT_truncated_text(room, x + 9, y + 12, text ? text : "", r, g, b);
}

void TILEMAPS_draw_cells_changed(int, int, int, int, int, int) {}
