// Drawing the tileset editor: the tile image with the overlay of the mode
// being edited, the help pages and the small drawing helpers the modes share.
#include <algorithm>
#include <cstring>

#include "editor/editor_icons.h"
#include "editor/tileset_editor.h"
#include "input/control.h"
#include "presentation/graphics.h"
#include "presentation/output.h"
#include "presentation/simple_gui.h"
#include "world/tilesets.h"

namespace {
// Button index given to the CONTROL mouse calls for the left button.
constexpr int MOUSE_LEFT = 0;

// The bitmap cut into the series of that name (the editor's icon sheets are
// found by their series names), remembered while it stays that series.
int series_bitmap(const char *series, int &cached)
{
    // The remembered index is reused only while it is still a valid bitmap with at least one frame
    // whose first sprite carries the series name; the frame check comes first so sprites[0] is
    // never read from an empty bitmap.
    if (OUTPUT_valid_bitmap(cached) && OUTPUT_bitmap_frames(cached) > 0 &&
        strcmp(sdl_bmps[(size_t)cached].sprites[0].name, series) == 0) {
        return cached;
    }
    cached = -1;
    // The search runs from the last loaded bitmap down, so when several bitmaps share the series
    // name the highest index wins; if none matches, the cache stays -1 and -1 is returned.
    for (int b = total_sdl_bitmaps_loaded - 1; b >= 0; b--) {
        if (OUTPUT_bitmap_frames(b) > 0 && strcmp(sdl_bmps[(size_t)b].sprites[0].name, series) == 0) {
            cached = b;
            break;
        }
    }
    return cached;
}

// A tile counts as having a dead script when its script name is anything but "UNSET" or when it
// holds at least one parameter, so parameters alone are enough to show the mark.
bool has_dead_script(const tile_record &t) { return strcmp(t.dead_script, "UNSET") != 0 || !t.parameters.empty(); }

// A dead script or parameter naming a word that is gone.
bool dead_script_broken(const tile_record &t)
{
    // TILESETS_word_missing never reports "UNSET" or a word of the NUMBER list, so an unset script
    // or a number parameter is never broken; each parameter is checked twice, its variable name in
    // VARIABLE and its word in its own list.
    if (TILESETS_word_missing("SCRIPTS", t.dead_script)) return true;
    for (const parameter_record &p : t.parameters) {
        if (TILESETS_word_missing("VARIABLE", p.variable_name) || TILESETS_word_missing(p.list, p.word)) return true;
    }
    return false;
}

// Scales the icon frame so its width fills size pixels, drawn untinted.
void draw_icon_fitted(int icon, int x, int y, int size) { TILESETS_draw_fitted(EDIT_icon_bitmap(), icon, x, y, size, 255, 255, 255); }

// Draws over one tile the mark of the mode being edited; modes with no case here draw nothing.
void draw_overlay(int mode, const tile_record &t, int x, int y, int size)
{
    switch (mode) {
    // Shape icons lie one after another from EDIT_ICON_BLOCK_SHAPE_FIRST, so the shape number
    // picks the frame directly.
    case TILESETS_MODE_SHAPE: draw_icon_fitted(EDIT_ICON_BLOCK_SHAPE_FIRST + t.shape, x, y, size); break;
    case TILESETS_MODE_SOLIDITY:
        draw_icon_fitted(EDIT_ICON_BLOCK_SHAPE_FIRST + t.shape, x, y, size);
        // The solid sides value is itself the frame number in the edge bitmap, drawn on top of the
        // shape icon.
        TILESETS_draw_fitted(TILESETS_edit_edge_bitmap(), t.solid_sides, x, y, size, 255, 255, 255);
        break;
    case TILESETS_MODE_STATISTICS:
        if (t.has_statistics) draw_icon_fitted(EDIT_ICON_MARK_HAS_VALUE, x, y, size);
        break;
    case TILESETS_MODE_VULNERABILITY:
        if (t.vulnerable) draw_icon_fitted(EDIT_ICON_MARK_HAS_VALUE, x, y, size);
        break;
    case TILESETS_MODE_NEXT_OF_KIN:
        if (t.next_of_kin >= 0) draw_icon_fitted(EDIT_ICON_MARK_NEXT_OF_KIN, x, y, size);
        break;
    case TILESETS_MODE_DEAD_SCRIPT:
        if (has_dead_script(t)) {
            bool broken = dead_script_broken(t);
            // A broken script draws the mark with green and blue at 0, so it shows red, and adds a
            // red outline; an intact one draws untinted.
            TILESETS_draw_fitted(EDIT_icon_bitmap(), EDIT_ICON_MARK_HAS_VALUE, x, y, size, 255, broken ? 0 : 255,
                                 broken ? 0 : 255);
            if (broken) OUTPUT_rectangle(x, y, x + size - 1, y + size - 1, 255, 0, 0);
        }
        break;
    case TILESETS_MODE_GROUPING:
    case TILESETS_MODE_FAMILY: {
        int mark = mode == TILESETS_MODE_GROUPING ? t.group_bits : t.family_bits;
        // Marks 0 to 15 each have their own link icon counted from EDIT_ICON_LINK_FIRST; anything
        // larger shows the link-being-added icon. For example 3 draws EDIT_ICON_LINK_FIRST + 3 and
        // 16 draws EDIT_ICON_LINK_BEING_ADDED.
        draw_icon_fitted(mark > 15 ? EDIT_ICON_LINK_BEING_ADDED : EDIT_ICON_LINK_FIRST + mark, x, y, size);
        break;
    }
    case TILESETS_MODE_BOOLEAN:
        if (t.boolean_properties != 0) draw_icon_fitted(EDIT_ICON_MARK_HAS_VALUE, x, y, size);
        break;
    case TILESETS_MODE_BITMASK:
        // The collision bitmask is used as the frame number in the bitmask bitmap.
        TILESETS_draw_fitted(TILESETS_edit_bitmask_bitmap(), t.collision_bitmask, x, y, size, 255, 255, 255);
        break;
    case TILESETS_MODE_PRIORITY:
        // Only priorities 0 to 7 have an icon; any other value leaves the tile unmarked.
        if (t.priority >= 0 && t.priority <= 7) draw_icon_fitted(EDIT_ICON_PRIORITY_FIRST + t.priority, x, y, size);
        break;
    default: break;
    }
}

// ---------------------------------------------------------------- help pages

const char *const help_header[5] = {"              HELP PAGE!              ", "--------------------------------------",
                                    "F2-F9 CHANGES EDITING MODE AND HELP.  ", "ROLLING THE MOUSEWHEEL DOES THE SAME. ",
                                    "--------------------------------------"};
// Each mode's help is one array of text lines, printed one per 8-pixel row in this order.
const char *const help_shape[] = {
    "THIS ALLOWS YOU TO CHOOSE THE BASIC   ", "COLLISION PROFILE OF THE BLOCK.       ",
    "LEFT-CLICK TO SET A BLOCK TO THE      ", "CURRENTLY SELECTED PROFILE.           ",
    "RIGHT-CLICK TO GRAB THE PROFILE FROM A", "BLOCK.                                ",
    "CLICK THE BLOCK PROFILES AT THE BOTTOM", "TO SELECT ONE.                        "};
const char *const help_solidity[] = {
    "THIS ALLOWS YOU TO CHOOSE WHICH SIDES ", "OF A BLOCK ARE TREATED AS SOLID, IE.  ",
    "IF ONLY THE TOP OF A BLOCK IS SOLID   ", "YOU CAN PASS UPWARDS THROUGH IT BUT   ",
    "NOT DOWNWARDS.                        ", "LEFT-CLICK TO SET A BLOCK TO THE      ",
    "CURRENTLY SELECTED PROFILE.           ", "RIGHT-CLICK TO GRAB THE PROFILE FROM A",
    "BLOCK.                                ", "CLICK THE BLOCK PROFILES AT THE BOTTOM",
    "TO SELECT ONE.                        "};
const char *const help_statistics[] = {
    "THIS ALLOWS YOU TO SET ALL SORTS OF   ", "STATISTICS ABOUT THE BLOCK. READ THE  ",
    "DOCUMENTATION FOR MORE INFORMATION    ", "ABOUT BLOCK STATISTICS.               ",
    "CLICK ARROWS TO ALTER THE VALUES OF   ", "ANY STATS.                            ",
    "LEFT-CLICK TO SET A BLOCK'S STATS TO  ", "THE CURRENTLY SELECTED ONES.          ",
    "RIGHT-CLICK TO GRAB THE STATS FROM A  ", "BLOCK.                                "};
const char *const help_vulnerability[] = {
    "THIS ALLOWS YOU TO CHOOSE HOW MUCH    ", "ENERGY A BLOCK HAS AND ALSO WHAT TYPES",
    "OF DAMAGE IT IS SUSCEPTABLE TO.       ", "CLICK THE RAMP AND TOGGLE THE ICONS TO",
    "ALTER THE VALUES.",                      "LEFT-CLICK TO SET A BLOCK'S STATS TO  ",
    "THE CURRENTLY SELECTED ONES.          ", "RIGHT-CLICK TO GRAB THE STATS FROM A  ",
    "BLOCK.                                "};
const char *const help_next_of_kin[] = {
    "THIS ALLOWS YOU TO CHOOSE WHICH BLOCK ", "A BLOCK TURNS INTO WHEN IT'S DESTROYED",
    "VIA A COLLISION.                      ", "LEFT-CLICK ON A SOURCE TILE THEN DRAG ",
    "TO A DESTINATION TILE TO SET NEXT OF  ", "KIN.                                  ",
    "RIGHT-CLICK ON SOURCE TILE TO DELETE  ", "A NEXT OF KIN.                        "};
const char *const help_dead_script[] = {
    "THIS ALLOWS YOU TO CHOOSE WHICH SCRIPT", "IS FIRED WHEN A BLOCK GOES KERPLOOEY. ",
    "IT ALSO ALLOWS YOU TO SET THE         ", "PARAMETERS WHICH ARE PASSED ALONG TO  ",
    "CREATED ENTITY.                       ", "CHOOSE A SCRIPT BY CLICKING THE TOP-  ",
    "LEFT BOX.                             ", "CREATE A NEW PARAMETER BY CLICKING THE",
    "BOTTOM ROW OF THE PARAMETER LIST.     ", "DELETE A PARAMETER BY CLICKING THE    ",
    "DELETE BUTTON THEN ON A PARAMETER.    ", "ALTER A PARAMETER BY CLICKING THE     ",
    "VARIOUS BOXES AT THE RIGHT.           ", "LEFT-CLICK TO SET BLOCK.              ",
    "RIGHT-CLICK TO GRAB BLOCK.            "};
const char *const help_grouping[] = {
    "THIS ALLOWS YOU TO SET A RECTANGLE OF ", "BLOCKS THAT ACT AS ONE WHEN HIT. THIS ",
    "MEANS THEY ALL LOSE THE SAME ENERGY   ", "(EVEN IF THEY HAVE DIFFERING VULNS)   ",
    "AND ALL FIRE THEIR SCRIPTS.           ", "BRICK-BREAKING GAMES WITH BRICKS THAT ",
    "SPAN SEVERAL TILES NEED THIS.         ", "LEFT-CLICK AND DRAG TO CREATE A BLOCK ",
    "GROUP.                                ", "RIGHT-CLICK TO DESTROY A BLOCK-FAMILY."};
const char *const help_boolean[] = {
    "THIS ALLOWS YOU TO SET THE BOOLEAN    ", "PROPERTIES OF EACH TILE, MOST OF WHICH",
    "ARE ONLY APPLICABLE TO THE PLATFORM   ", "HANDLING SUBROUTINES.                 ",
    "LEFT-CLICK TO TOGGLE BINARY PROPERTIES", "LEFT-CLICK TO SET TILE WITH CURRENT   ",
    "PROPERTIES, OVERWRITING IT'S OWN.     ", "SHIFT-LEFT-CLICK TO BINARY OR THE     ",
    "CURRENT PROPERTIES WITH THOSE OF THE  ", "TILE.                                 ",
    "CTRL-LEFT-CLICK TO BINARY NAND THE    ", "CURRENT PROPERTIES WITH THOSE OF THE  ",
    "TILE (IE, REMOVE THE PROPERTY)        ", "RIGHT-CLICK TO GRAB TILE PROPERTIES.  "};
const char *const help_bitmask[] = {
    "THIS ALLOWS YOU TO SET THE COLLISION  ", "BITMASK OF EACH TILE, WHICH DETERMINES",
    "WHICH ENTITIES WILL SEE THE COLLISION ", "BASED ON THEIR OWN COLLISION BITMASKS.",
    "LEFT-CLICK TO TOGGLE BITFLAG.         ", "LEFT-CLICK TO SET TILE WITH CURRENT   ",
    "BITMASK, OVERWRITING IT'S OWN.        ", "SHIFT-LEFT-CLICK TO BINARY OR THE     ",
    "CURRENT BITMASK WITH THE TILE'S      .", "CTRL-LEFT-CLICK TO BINARY NAND THE    ",
    "CURRENT BITMASK WITH THOSE OF THE TILE", "(IE, REMOVE THE PROPERTY)             ",
    "RIGHT-CLICK TO GRAB TILE BITMASK.     "};
// Beyond the mode's own lines: the frame's keys.
const char *const help_frame[] = {
    "WHEEL OVER IMAGE = SCALE 1-4. MMB DRAG", "OR THE BARS SCROLL. F2-F12 = MODES.   ",
    "CTRL+Z UNDO, CTRL+Y REDO, CTRL+S SAVE.", "ESC = OVERVIEW. CORNER ICON = FORGET  ",
    "THE IMAGE AND CHOOSE ANOTHER.         "};

// One mode's help: its lines and how many there are.
struct help_page {
    const char *const *lines;
    int count;
};
// The count is taken from the array's own length at compile time, so it cannot drift from the
// text.
template <size_t N> constexpr help_page page(const char *const (&lines)[N]) { return {lines, (int)N}; }
// Indexed by mode number, in the same order as the modes; the two {nullptr, 0} entries give those
// modes no lines of their own, so their help shows only the header and the frame's keys.
const help_page help_pages[TILESETS_EDIT_MODES] = {
    page(help_shape), page(help_solidity), page(help_statistics), page(help_vulnerability), page(help_next_of_kin),
    page(help_dead_script), page(help_grouping), {nullptr, 0}, page(help_boolean), page(help_bitmask), {nullptr, 0}};
} // namespace

// Each of the two lookups keeps its own static cache, so asking for one series never throws away
// the other's index.
int TILESETS_edit_edge_bitmap()
{
    static int cached = -1;
    return series_bitmap("EDGE_BITMASK", cached);
}

int TILESETS_edit_bitmask_bitmap()
{
    static int cached = -1;
    return series_bitmap("BITMASK", cached);
}

// The scale is size over the frame's width; a 16-pixel frame drawn at size 32 gets 2.0. A frame
// whose width reads 0 or less is skipped, which also keeps the division away from zero.
void TILESETS_draw_fitted(int bitmap, int frame, int x, int y, int size, int r, int g, int b)
{
    int width = OUTPUT_get_sprite_width(bitmap, frame);
    if (width <= 0) return;
    OUTPUT_draw_sprite_scale_no_pivot(bitmap, frame, x, y, (float)size / (float)width, r, g, b);
}

// Frames every active, lit button of the group in yellow, two pixels outside its edges.
void TILESETS_frame_lit_buttons(int group)
{
    for (const button &b : bs) {
        if (b.group != group || b.status != SIMPGUI_ACTIVE || !b.lit) continue;
        OUTPUT_rectangle(b.x - 2, b.y - 2, b.x + b.width + 1, b.y + b.height + 1, 255, 255, 0);
    }
}

// Paint-dragging over a row of toggle boxes: the press on a box sets paint to the opposite of that
// box's state, and while the left button stays down every box the mouse passes over takes that
// same value. Pressing on an off box gives paint 1 and true; dragging over an on box then returns
// true as well. Boxes not under the mouse return on unchanged.
bool TILESETS_toggle_box(int &paint, int x, int y, int width, int height, bool on)
{
    if (!CONTROL_mouse_down(MOUSE_LEFT)) {
        // Releasing ends the drag; -1 means no value is being painted.
        paint = -1;
        return on;
    }
    int mx = CONTROL_mouse_x(), my = CONTROL_mouse_y();
    bool inside = mx >= x && mx < x + width && my >= y && my < y + height;
    if (!inside) return on;
    if (CONTROL_mouse_hit(MOUSE_LEFT)) {
        paint = on ? 0 : 1;
        return paint == 1;
    }
    // Held after a press that began outside every box, paint is still -1 and boxes keep their
    // state.
    return paint >= 0 ? paint == 1 : on;
}

// Returns the tile under the mouse, or -1 when there is none or the tileset index is out of range.
int TILESETS_draw(int tileset, int scroll_x, int scroll_y, int scale, int mouse_x, int mouse_y, int mode,
                  int highlight_tile, int highlight_icon)
{
    if (tileset < 0 || tileset >= (int)ts.size()) return -1;
    const tileset_record &set = ts[(size_t)tileset];
    int bitmap = set.sprite_index;
    int per_row = TILESETS_tiles_per_row(tileset);
    // On-screen pixels per tile; the tile size is held at 1 or more so a zero size cannot collapse
    // the layout.
    int size = std::max(set.tilesize, 1) * scale;
    int under = -1;
    for (int t = 0; t < set.tile_count(); t++) {
        // Tile t sits at column t % per_row and row t / per_row; with 8 per row and size 32, tile
        // 10 lands at (64, 32) before scrolling.
        int x = (t % per_row) * size - scroll_x, y = (t / per_row) * size - scroll_y;
        // Tiles wholly outside the view are not drawn, and so can never be the tile under the
        // mouse.
        if (x >= TILESETS_VIEW_WIDTH || y >= TILESETS_VIEW_HEIGHT || x + size <= 0 || y + size <= 0) continue;
        if (OUTPUT_sprite(bitmap, t)) {
            OUTPUT_draw_sprite_scale_no_pivot(bitmap, t, x, y, (float)scale, 255, 255, 255);
        } else {
            // Checked per tile, so a frame missing from the image still leaves a visible cell in
            // its slot.
            OUTPUT_rectangle(x, y, x + size - 1, y + size - 1, 255, 0, 0); // the image lacks this frame
        }
        draw_overlay(mode, set.tiles[(size_t)t], x, y, size);
        if (mouse_x >= x && mouse_x < x + size && mouse_y >= y && mouse_y < y + size) under = t;
    }
    // Recomputes a tile's position from its number, since the highlighted tile may not be one of
    // the tiles just drawn.
    auto frame_tile = [&](int t, int r, int g, int b) {
        int x = (t % per_row) * size - scroll_x, y = (t / per_row) * size - scroll_y;
        OUTPUT_rectangle(x, y, x + size - 1, y + size - 1, r, g, b);
        return std::pair{x, y};
    };
    // The highlight is framed yellow after every tile, so neighbouring overlays cannot cover it;
    // the tile under the mouse is framed white last and sits on top.
    if (highlight_tile >= 0 && highlight_tile < set.tile_count()) {
        auto [x, y] = frame_tile(highlight_tile, 255, 255, 0);
        if (highlight_icon >= 0) draw_icon_fitted(highlight_icon, x, y, size);
    }
    if (under >= 0) frame_tile(under, 255, 255, 255);
    return under;
}

// A 320 by 320 box: the five header rows (rows 0, 1 and 4 white, rows 2 and 3 yellow), then the
// mode's lines in cyan, one blank row, then the frame's keys in light blue, 8 pixels per row. A
// mode out of range gets no lines of its own.
void TILESETS_draw_help(int mode, int x, int y)
{
    OUTPUT_filled_rectangle(x, y, x + 320, y + 320, 0, 0, 0);
    OUTPUT_rectangle(x, y, x + 320, y + 320, 255, 255, 255);
    int line_y = y + 8;
    for (int i = 0; i < 5; i++, line_y += 8) {
        bool white = i == 0 || i == 1 || i == 4;
        OUTPUT_text(x + 4, line_y, help_header[i], 255, 255, white ? 255 : 0, 10000);
    }
    if (mode >= 0 && mode < TILESETS_EDIT_MODES) {
        const help_page &p = help_pages[mode];
        for (int i = 0; i < p.count; i++, line_y += 8) OUTPUT_text(x + 4, line_y, p.lines[i], 0, 255, 255, 10000);
    }
    line_y += 8;
    for (const char *line : help_frame) {
        OUTPUT_text(x + 4, line_y, line, 128, 128, 255, 10000);
        line_y += 8;
    }
}
