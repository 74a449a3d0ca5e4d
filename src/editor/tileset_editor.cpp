// The tileset editor's frame: the sprite chooser, the image view with its
// scale, scrolling and drag bars, the control area, mode switching, help,
// forgetting the image, undo and saving. Every change to the tiles is one
// undo step per gesture: the tiles are copied when a mouse button goes down
// and compared when the last one comes up, and the tiles that differ (with
// the image fields) are recorded before and after.
#include "editor/tileset_editor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "compiler/global_param_list.h"
#include "editor/editor_icons.h"
#include "editor/new_editor.h"
#include "editor/undo.h"
#include "input/control.h"
#include "presentation/graphics.h"
#include "presentation/output.h"
#include "presentation/simple_gui.h"
#include "world/tilesets.h"

namespace {
// Key codes as CONTROL_key_hit and CONTROL_key_down take them; frame_keys uses KEY_F2 + mode, so
// each mode's function key follows from F2.
enum : int {
    KEY_S = 19, KEY_Y = 25, KEY_Z = 26, KEY_F1 = 47, KEY_F2 = 48, KEY_LEFT_CONTROL = 105, KEY_RIGHT_CONTROL = 106,
};
constexpr int MOUSE_LEFT = 0, MOUSE_RIGHT = 1, MOUSE_MIDDLE = 2;
// Separate groups let SIMPGUI_kill_group remove the image's bars without touching the chooser's
// bar, and the other way round.
constexpr int BAR_GROUP = 20;     // the image's drag bars
constexpr int CHOOSER_GROUP = 21; // the sprite chooser's drag bar
// Rows of the sprite list shown at once, 8 pixels each.
constexpr int CHOOSER_ROWS = 50;
constexpr int BAR_THICKNESS = 10;

// Indexed by mode number; shown in the status line and at the top of the control area.
const char *const mode_titles[TILESETS_EDIT_MODES] = {
    "BLOCK SHAPE SELECTION MODE",         "OBJECT INTERACTION SELECTION MODE", "GENERAL STATISTIC EDITING MODE",
    "ENERGY AND WEAKNESS SELECTION MODE", "NEXT OF KIN CHOOSING MODE",         "DEAD SCRIPT CHOOSING MODE",
    "BLOCK GROUPING MODE",                "BLOCK FAMILY MODE",                 "BOOLEAN TILE PROPERTIES",
    "TILE COLLISION BITMASK",             "TILE PRIORITY"};
// Undo labels (the history keeps the pointer).
const char *const mode_labels[TILESETS_EDIT_MODES] = {
    "TILE SHAPE", "INTERACTION MASK", "TILE STATISTICS", "VULNERABILITY", "NEXT OF KIN", "DEAD SCRIPT",
    "GROUPING",   "FAMILY",           "BOOLEAN PROPERTIES", "COLLISION BITMASK", "PRIORITY"};

// All of the editor's state between frames; there is one instance, reset by open_editor.
struct frame_state {
    int tileset = -1;
    // Used when the editor is opened with a negative tileset index.
    int chosen = -1; // from the overview
    int mode = 0;
    int32_t scale = 1;
    // The drag bars write these through pointers, so they stay int32_t and are clamped again after
    // every change.
    int32_t scroll_x = 0, scroll_y = 0;
    int tile = -1; // under the mouse
    // The wheel's absolute position in the last frame; the difference from it gives this frame's
    // steps.
    int last_wheel = 0;
    bool middle_drag = false;
    // Mouse and scroll at the middle-button press, so scrolling follows the mouse's total movement
    // since then.
    int drag_mouse_x = 0, drag_mouse_y = 0, drag_scroll_x = 0, drag_scroll_y = 0;
    bool stroke = false; // the left button went down over a tile and is held
    // One flag per tile, set the first time a stroke crosses it, so each tile is touched once per
    // stroke.
    std::vector<bool> stroked;
    // The tile right-clicked in this frame, -1 in every other frame.
    int grab_tile = -1;
    bool owned_last = false; // the mode owned the input in the last frame (a picker was open)
    // Tileset, image width, image height and scale the bars were built for; -1 forces a rebuild.
    int bar_key[4] = {-1, -1, -1, -1}; // what the drag bars were made for
    int32_t chooser_scroll = 0;
    bool chooser_bar = false;
    // The gesture being recorded for undo.
    bool gesture = false;
    // The tileset the gesture began on, so a gesture is ended on that tileset even if the current
    // one changes.
    int gesture_tileset = -1;
    const char *gesture_label = "";
    std::vector<tile_record> before_tiles;
    tileset_record before_header; // its tiles stay empty
};
frame_state state;

// Either Control key counts.
bool ctrl_down() { return CONTROL_key_down(KEY_LEFT_CONTROL) || CONTROL_key_down(KEY_RIGHT_CONTROL); }
bool valid_tileset(int tileset) { return tileset >= 0 && tileset < (int)ts.size(); }

// ---------------------------------------------------------------- undo records

// The map argument of an undo record carries the tileset as -2 - tileset, so
// that no map is taken for changed.
int undo_key(int tileset) { return -2 - tileset; }

// Appends an object's raw in-memory bytes; the undo records are read back with the same layout by
// get_tile and apply_tileset_bytes.
void put_bytes(std::vector<uint8_t> &out, const void *data, size_t size)
{
    const uint8_t *p = (const uint8_t *)data;
    out.insert(out.end(), p, p + size);
}
template <class T> void put(std::vector<uint8_t> &out, const T &value) { put_bytes(out, &value, sizeof value); }

// Reads the bytes in order; a read past the end sets ok to false, fills the target with zeros and
// does not advance.
struct byte_reader {
    const std::vector<uint8_t> &bytes;
    size_t at = 0;
    bool ok = true;
    void get_bytes(void *data, size_t size)
    {
        if (at + size > bytes.size()) {
            ok = false;
            memset(data, 0, size);
            return;
        }
        memcpy(data, bytes.data() + at, size);
        at += size;
    }
    template <class T> T get()
    {
        T value{};
        get_bytes(&value, sizeof value);
        return value;
    }
};

// The field order here must match get_tile exactly; parameters go as a count followed by each raw
// record.
void put_tile(std::vector<uint8_t> &out, const tile_record &t)
{
    put(out, t.group_bits);
    put(out, t.family_bits);
    put(out, t.family_id);
    put(out, t.shape);
    put(out, t.solid_sides);
    put(out, t.default_energy);
    put(out, t.next_of_kin);
    put(out, t.has_statistics);
    put(out, t.vulnerable);
    put(out, t.top_only);
    put_bytes(out, t.vulnerability, sizeof t.vulnerability);
    put(out, t.boolean_properties);
    put(out, t.energy);
    put_bytes(out, t.dead_script, sizeof t.dead_script);
    put(out, t.dead_script_index);
    put(out, t.priority);
    put(out, t.convey_x);
    put(out, t.convey_y);
    put(out, t.accel_x);
    put(out, t.accel_y);
    put(out, t.friction);
    put(out, t.bounce);
    put(out, t.collision_bitmask);
    put(out, (uint32_t)t.parameters.size());
    for (const parameter_record &p : t.parameters) put(out, p);
}

// Reads in put_tile's order and returns false on a short read or bad count.
bool get_tile(byte_reader &in, tile_record &t)
{
    t.group_bits = in.get<uint8_t>();
    t.family_bits = in.get<uint8_t>();
    t.family_id = in.get<int32_t>();
    t.shape = in.get<int32_t>();
    t.solid_sides = in.get<int32_t>();
    t.default_energy = in.get<int32_t>();
    t.next_of_kin = in.get<int32_t>();
    t.has_statistics = in.get<uint8_t>();
    t.vulnerable = in.get<uint8_t>();
    t.top_only = in.get<uint8_t>();
    in.get_bytes(t.vulnerability, sizeof t.vulnerability);
    t.boolean_properties = in.get<int32_t>();
    t.energy = in.get<int32_t>();
    in.get_bytes(t.dead_script, sizeof t.dead_script);
    // Whatever was read, the script name ends inside its buffer.
    t.dead_script[sizeof t.dead_script - 1] = '\0';
    t.dead_script_index = in.get<int32_t>();
    t.priority = in.get<int32_t>();
    t.convey_x = in.get<int32_t>();
    t.convey_y = in.get<int32_t>();
    t.accel_x = in.get<int32_t>();
    t.accel_y = in.get<int32_t>();
    t.friction = in.get<int32_t>();
    t.bounce = in.get<int32_t>();
    t.collision_bitmask = in.get<uint8_t>();
    uint32_t count = in.get<uint32_t>();
    // The count is checked before the resize, so a failed read or a count above
    // TILESETS_MAX_PARAMETERS never allocates.
    if (!in.ok || count > (uint32_t)TILESETS_MAX_PARAMETERS) return false;
    t.parameters.resize(count);
    for (parameter_record &p : t.parameters) p = in.get<parameter_record>();
    return in.ok;
}

// The serialised form is how end_gesture compares two tiles, field by field and including their
// parameters.
std::vector<uint8_t> tile_bytes(const tile_record &t)
{
    std::vector<uint8_t> out;
    put_tile(out, t);
    return out;
}

// Compares just the image fields that begin_gesture copies into before_header.
bool same_header(const tileset_record &a, const tileset_record &b)
{
    return strcmp(a.image_name, b.image_name) == 0 && a.tilesize == b.tilesize && a.sprite_index == b.sprite_index &&
           a.tiles_per_row == b.tiles_per_row;
}

// The image fields and tile count, then (index, tile) for every listed tile.
std::vector<uint8_t> state_bytes(const tileset_record &header, int tile_count, const std::vector<tile_record> &tiles,
                                 const std::vector<int> &listed)
{
    // Layout: image name, tile size, sprite index, tiles per row, tile count, number of listed
    // tiles, then an index and a tile for each listed tile.
    std::vector<uint8_t> out;
    put_bytes(out, header.image_name, sizeof header.image_name);
    put(out, header.tilesize);
    put(out, header.sprite_index);
    put(out, header.tiles_per_row);
    put(out, (int32_t)tile_count);
    put(out, (int32_t)listed.size());
    for (int t : listed) {
        put(out, (int32_t)t);
        put_tile(out, tiles[(size_t)t]);
    }
    return out;
}

// Undo and redo callback: the key is turned back into the tileset (key -5 gives tileset 3), the
// image fields are restored, the tiles are resized to the recorded count and only the listed tiles
// are overwritten. An unreadable header or a count outside 0..TILESETS_MAX_TILES changes nothing.
void apply_tileset_bytes(int key, const std::vector<uint8_t> &bytes)
{
    int tileset = -2 - key;
    if (!valid_tileset(tileset)) return;
    tileset_record &set = ts[(size_t)tileset];
    byte_reader in{bytes};
    char image_name[WORLD_NAME_SIZE];
    in.get_bytes(image_name, sizeof image_name);
    image_name[sizeof image_name - 1] = '\0';
    int32_t tilesize = in.get<int32_t>(), sprite_index = in.get<int32_t>(), per_row = in.get<int32_t>();
    int32_t count = in.get<int32_t>(), listed = in.get<int32_t>();
    if (!in.ok || count < 0 || count > TILESETS_MAX_TILES) return;
    WORLD_copy_name(set.image_name, image_name);
    set.tilesize = tilesize;
    set.sprite_index = sprite_index;
    set.tiles_per_row = per_row;
    // Resizing first lets an undo of a gesture that grew the tileset shrink it back before the old
    // tiles are written.
    TILESETS_allocate_tile_space(tileset, count);
    for (int32_t i = 0; i < listed && in.ok; i++) {
        int32_t t = in.get<int32_t>();
        tile_record tile;
        // A bad tile or an index outside the count stops here, leaving the tiles applied before it
        // in place.
        if (!get_tile(in, tile) || t < 0 || t >= count) break;
        set.tiles[(size_t)t] = std::move(tile);
    }
    set.touched = 1;
}

// Snapshots every tile and the image fields of the current tileset; a second call while a gesture
// is open is ignored, so only the first press of a gesture counts.
void begin_gesture(const char *label)
{
    if (state.gesture || !valid_tileset(state.tileset)) return;
    const tileset_record &set = ts[(size_t)state.tileset];
    state.gesture = true;
    state.gesture_tileset = state.tileset;
    state.gesture_label = label;
    state.before_tiles = set.tiles;
    // Reset so its tiles stay empty; only the image fields are copied in below.
    state.before_header = tileset_record{};
    WORLD_copy_name(state.before_header.image_name, set.image_name);
    state.before_header.tilesize = set.tilesize;
    state.before_header.sprite_index = set.sprite_index;
    state.before_header.tiles_per_row = set.tiles_per_row;
}

// Turns the open gesture into one undo step holding only the tiles that differ and the image
// fields.
void end_gesture()
{
    if (!state.gesture) return;
    state.gesture = false;
    int tileset = state.gesture_tileset;
    if (!valid_tileset(tileset)) return;
    const tileset_record &set = ts[(size_t)tileset];
    const std::vector<tile_record> &old_tiles = state.before_tiles;
    int old_count = (int)old_tiles.size(), new_count = set.tile_count();
    std::vector<int> old_listed, new_listed;
    for (int t = 0; t < std::max(old_count, new_count); t++) {
        // An index past either count is always changed; it goes only into the list of the side
        // that has it. If the tileset grew from 10 to 12 tiles, 10 and 11 go only to new_listed,
        // and undoing resizes back to 10.
        bool changed = t >= old_count || t >= new_count || tile_bytes(old_tiles[(size_t)t]) != tile_bytes(set.tiles[(size_t)t]);
        if (!changed) continue;
        if (t < old_count) old_listed.push_back(t);
        if (t < new_count) new_listed.push_back(t);
    }
    // A gesture that changed nothing records no undo step.
    if (old_listed.empty() && new_listed.empty() && same_header(state.before_header, set)) return;
    EDIT_UNDO_begin(state.gesture_label);
    // The first bytes hold the state before the gesture, the second the state after it.
    EDIT_UNDO_record(undo_key(tileset), apply_tileset_bytes,
                     state_bytes(state.before_header, old_count, old_tiles, old_listed),
                     state_bytes(set, new_count, set.tiles, new_listed));
    EDIT_UNDO_end();
    ts[(size_t)tileset].touched = 1;
    state.before_tiles.clear();
}

// ---------------------------------------------------------------- the view

int image_width_px(int tileset)
{
    // Tiles per row times tile size (held at 1 or more) times scale.
    return TILESETS_tiles_per_row(tileset) * std::max(TILESETS_get_tilesize(tileset), 1) * state.scale;
}

int image_height_px(int tileset)
{
    int per_row = TILESETS_tiles_per_row(tileset);
    // Rounds up so a part row still counts; 10 tiles at 4 per row give 3 rows.
    int rows = (TILESETS_get_tile_count(tileset) + per_row - 1) / per_row;
    return rows * std::max(TILESETS_get_tilesize(tileset), 1) * state.scale;
}

// Scrolling runs from 0 to the image's size less the view; 0 when the image fits.
int max_scroll_x() { return std::max(image_width_px(state.tileset) - TILESETS_VIEW_WIDTH, 0); }
int max_scroll_y() { return std::max(image_height_px(state.tileset) - TILESETS_VIEW_HEIGHT, 0); }

void clamp_scroll()
{
    state.scroll_x = std::clamp(state.scroll_x, 0, max_scroll_x());
    state.scroll_y = std::clamp(state.scroll_y, 0, max_scroll_y());
}

// Drag bars where the scaled image is larger than the view, made again when
// the image's size on screen changes.
void update_drag_bars()
{
    int key[4] = {state.tileset, image_width_px(state.tileset), image_height_px(state.tileset), state.scale};
    // Bars are rebuilt only when the tileset, image size or scale has changed since the last
    // build.
    if (std::equal(key, key + 4, state.bar_key)) return;
    std::copy(key, key + 4, state.bar_key);
    SIMPGUI_kill_group(BAR_GROUP);
    // Clamped before the bars are built, so they start within the new range.
    clamp_scroll();
    int width = image_width_px(state.tileset), height = image_height_px(state.tileset);
    if (max_scroll_x() > 0) {
        // The handle's share of the bar is the view's share of the image, at least 16; a view 400
        // wide over an image 1600 wide gets a handle of 100.
        int handle = std::max(16, TILESETS_VIEW_WIDTH * TILESETS_VIEW_WIDTH / std::max(width, 1));
        SIMPGUI_create_h_drag_bar(BAR_GROUP, 0, &state.scroll_x, 0, TILESETS_VIEW_HEIGHT, TILESETS_VIEW_WIDTH,
                                  BAR_THICKNESS, 0, max_scroll_x(), TILESETS_VIEW_WIDTH / 2, handle, MOUSE_LEFT);
    }
    if (max_scroll_y() > 0) {
        int handle = std::max(16, TILESETS_VIEW_HEIGHT * TILESETS_VIEW_HEIGHT / std::max(height, 1));
        // The vertical bar fills the strip from the view's right edge to the screen's edge.
        SIMPGUI_create_v_drag_bar(BAR_GROUP, 1, &state.scroll_y, TILESETS_VIEW_WIDTH, 0, EDIT_SCREEN_WIDTH -
                                  TILESETS_VIEW_WIDTH, TILESETS_VIEW_HEIGHT, 0, max_scroll_y(),
                                  TILESETS_VIEW_HEIGHT / 2, handle, MOUSE_LEFT);
    }
}

// Killing the bars and resetting the key forces update_drag_bars to build them again.
void forget_bars()
{
    SIMPGUI_kill_group(BAR_GROUP);
    std::fill(state.bar_key, state.bar_key + 4, -1);
}

bool over_image(int mx, int my) { return mx >= 0 && my >= 0 && mx < TILESETS_VIEW_WIDTH && my < TILESETS_VIEW_HEIGHT; }
bool over_controls(int my) { return my >= TILESETS_CONTROLS_Y; }

// Steps the scale, held to 1..TILESETS_EDIT_MAX_SCALE, while keeping the image pixel under the
// mouse in place. At scale 1, scroll 0 and mouse x 100, image pixel 100 is under the mouse; at
// scale 2 scroll_x becomes 100, and that pixel is drawn at 200 - 100 = 100.
void set_scale(int scale, int mx, int my)
{
    scale = std::clamp(scale, 1, TILESETS_EDIT_MAX_SCALE);
    if (scale == state.scale) return;
    // The pixel of the image under the mouse stays under it.
    int image_x = (state.scroll_x + mx) / state.scale, image_y = (state.scroll_y + my) / state.scale;
    state.scale = scale;
    state.scroll_x = image_x * scale - mx;
    state.scroll_y = image_y * scale - my;
    update_drag_bars();
    // The kept pixel may ask for a scroll below 0 or past the end of the new range.
    clamp_scroll();
    EDIT_status("SCALE = %d", scale);
}

void enter_mode(int mode)
{
    // Wraps in both directions, so -1 becomes the last mode and TILESETS_EDIT_MODES becomes 0.
    mode = ((mode % TILESETS_EDIT_MODES) + TILESETS_EDIT_MODES) % TILESETS_EDIT_MODES;
    if (mode == state.mode) return;
    // The old mode is told it is left before the new one is entered.
    TILESETS_edit_call_appropriate_editor(state.mode, EDIT_MESSAGE_LEAVE, nullptr, state.tileset, -1, 0, 0);
    state.mode = mode;
    TILESETS_edit_call_appropriate_editor(mode, EDIT_MESSAGE_ENTER, nullptr, state.tileset, -1, 0, 0);
    EDIT_status("%s", mode_titles[mode]);
}

void send_all_modes(int message)
{
    for (int mode = 0; mode < TILESETS_EDIT_MODES; mode++) {
        TILESETS_edit_call_appropriate_editor(mode, message, nullptr, state.tileset, -1, 0, 0);
    }
}

// Turning the wheel over the image changes the scale and over the control area changes the mode,
// one step per frame however far it turned; the middle button drags the image.
void view_mouse(int mx, int my)
{
    int wheel = CONTROL_mouse_z();
    int steps = wheel - state.last_wheel;
    state.last_wheel = wheel;
    if (steps != 0 && over_image(mx, my)) set_scale(state.scale + (steps > 0 ? 1 : -1), mx, my);
    else if (steps != 0 && over_controls(my)) enter_mode(state.mode + (steps > 0 ? 1 : -1));

    if (CONTROL_mouse_hit(MOUSE_MIDDLE) && over_image(mx, my)) {
        state.middle_drag = true;
        state.drag_mouse_x = mx;
        state.drag_mouse_y = my;
        state.drag_scroll_x = state.scroll_x;
        state.drag_scroll_y = state.scroll_y;
    }
    if (state.middle_drag) {
        if (!CONTROL_mouse_down(MOUSE_MIDDLE)) {
            state.middle_drag = false;
        } else {
            // The scroll at the press less the mouse's movement since, so the image follows the
            // mouse.
            state.scroll_x = state.drag_scroll_x - (mx - state.drag_mouse_x);
            state.scroll_y = state.drag_scroll_y - (my - state.drag_mouse_y);
            clamp_scroll();
        }
    }
}

// Clears the image so image_missing sends the next frame to the sprite chooser; the tile
// properties stay. It runs within the gesture opened by this frame's click, which is renamed so
// the undo step reads FORGET IMAGE.
void forget_sprite()
{
    tileset_record &set = ts[(size_t)state.tileset];
    WORLD_copy_name(set.image_name, "UNSET");
    set.sprite_index = -1;
    state.gesture_label = "FORGET IMAGE";
    forget_bars();
    EDIT_status("IMAGE FORGOTTEN: CHOOSE ANOTHER");
}

// True when no sprite is set, the index is not a valid bitmap, or the bitmap has no frames.
bool image_missing(int tileset)
{
    const tileset_record &set = ts[(size_t)tileset];
    return set.sprite_index < 0 || !OUTPUT_valid_bitmap(set.sprite_index) ||
           OUTPUT_bitmap_frames(set.sprite_index) <= 0;
}

// The word list "SPRITES" as a clickable list; a click gives the tileset
// that image: its tile size is the first frame's width, its tile count the
// number of frames (the first tiles keep their properties).
void sprite_chooser(int mx, int my)
{
    tileset_record &set = ts[(size_t)state.tileset];
    int words = GPL_list_size("SPRITES");
    // A bar only when the list has more words than rows; it scrolls from 0 to words -
    // CHOOSER_ROWS.
    if (words > CHOOSER_ROWS && !state.chooser_bar) {
        SIMPGUI_create_v_drag_bar(CHOOSER_GROUP, 0, &state.chooser_scroll, 612, 40, 12, CHOOSER_ROWS * 8, 0,
                                  words - CHOOSER_ROWS, CHOOSER_ROWS, 24, MOUSE_LEFT);
        state.chooser_bar = true;
    }
    char text[160];
    snprintf(text, sizeof text, "TILESET %s NEEDS AN IMAGE: CLICK ONE", set.name);
    OUTPUT_centred_text(320, 8, text, 255, 255, 255);
    // A name other than UNSET means an image was chosen but is not loaded.
    if (strcmp(set.image_name, "UNSET") != 0) {
        snprintf(text, sizeof text, "(ITS IMAGE '%s' IS NOT LOADED)", set.image_name);
        OUTPUT_centred_text(320, 20, text, 255, 0, 0);
    }
    if (words == 0) OUTPUT_centred_text(320, 60, "THE PROJECT HAS NO SPRITES", 255, 0, 0);
    int word = GPL_draw_list("SPRITES", 16, 40, 592, CHOOSER_ROWS * 8, state.chooser_scroll, mx, my, false, 8, 255,
                             255, 0);
    SIMPGUI_draw_all_buttons(CHOOSER_GROUP, false);
    // Only a left click on a word counts, and not while a button has priority.
    if (!CONTROL_mouse_hit(MOUSE_LEFT) || word < 0 || priority_button >= 0) return;
    const char *name = GPL_get_entry_name("SPRITES", word);
    int bitmap = GPL_find_word_value("SPRITES", name);
    int frames = OUTPUT_valid_bitmap(bitmap) ? OUTPUT_bitmap_frames(bitmap) : 0;
    int size = frames > 0 ? OUTPUT_get_sprite_width(bitmap, 0) : 0;
    // Rejects a sprite without frames, with a first frame 0 wide, or with tiles larger than
    // TILESETS_MAX_TILE_SIZE.
    if (frames <= 0 || size <= 0 || size > TILESETS_MAX_TILE_SIZE) {
        EDIT_status("THE SPRITE %s IS NOT LOADED OR HAS NO FRAMES", name);
        return;
    }
    WORLD_copy_name(set.image_name, name);
    set.sprite_index = bitmap;
    set.tilesize = size;
    // Tiles per row from the bitmap's width over the tile size, at least 1; 256 pixels of 16-pixel
    // tiles give 16.
    set.tiles_per_row = std::max(OUTPUT_bitmap_width(bitmap) / size, 1);
    // The tile count becomes the number of frames.
    TILESETS_allocate_tile_space(state.tileset, frames);
    SIMPGUI_kill_group(CHOOSER_GROUP);
    state.chooser_bar = false;
    state.scroll_x = state.scroll_y = 0;
    forget_bars();
    CONTROL_lock_mouse_button(MOUSE_LEFT);
    EDIT_status("IMAGE = %s: %d TILES OF %d PIXELS", name, set.tile_count(), size);
}

void draw_control_area()
{
    // Tiles cut by the view's edges stop at the bar beside it and the control area below.
    OUTPUT_filled_rectangle(TILESETS_VIEW_WIDTH, 0, EDIT_SCREEN_WIDTH - 1, TILESETS_CONTROLS_Y - 2, 0, 0, 0);
    // Both black fills run to the screen's edges, so a tile cut by the view's edge stops at the
    // bar beside it and at the control area below.
    OUTPUT_filled_rectangle(0, TILESETS_CONTROLS_Y - 2, EDIT_SCREEN_WIDTH - 1, EDIT_SCREEN_HEIGHT - 1, 0, 0, 0);
    OUTPUT_hline(0, TILESETS_CONTROLS_Y - 1, EDIT_SCREEN_WIDTH - 1, 255, 255, 255);
    OUTPUT_centred_text(320, TILESETS_CONTROLS_Y + 4, mode_titles[state.mode], 255, 255, 255);
    char text[160];
    // Mode n is reached with F(n + 2), matching frame_keys' KEY_F2 + mode.
    snprintf(text, sizeof text, "F%d", state.mode + 2);
    OUTPUT_text(8, TILESETS_CONTROLS_Y + 4, text, 0, 255, 255, 10000);
    const tileset_record &set = ts[(size_t)state.tileset];
    // Shows the tile under the mouse; otherwise the key hints.
    if (state.tile >= 0) {
        snprintf(text, sizeof text, "%s  SCALE %d  TILE %d OF %d", set.name, state.scale, state.tile, set.tile_count());
    } else {
        snprintf(text, sizeof text, "%s  SCALE %d  %d TILES  F1 HELP  CTRL+Z UNDO  CTRL+S SAVE", set.name,
                 state.scale, set.tile_count());
    }
    OUTPUT_text(8, 456, text, 128, 128, 255, 10000);
    EDIT_draw_icon(EDIT_ICON_FORGET_SPRITE, TILESETS_FORGET_X, TILESETS_FORGET_Y);
}

// A negative tileset opens the one chosen from the overview; every view and drag setting is reset,
// and an invalid tileset stops before any mode is told. Every mode is initialised, then shape mode
// is entered.
void open_editor(int tileset)
{
    state.tileset = tileset >= 0 ? tileset : state.chosen;
    state.scale = 1;
    state.scroll_x = state.scroll_y = 0;
    state.stroke = false;
    state.middle_drag = false;
    state.gesture = false;
    state.chooser_scroll = 0;
    state.chooser_bar = false;
    state.last_wheel = CONTROL_mouse_z();
    forget_bars();
    SIMPGUI_kill_group(CHOOSER_GROUP);
    if (!valid_tileset(state.tileset)) return;
    ts[(size_t)state.tileset].touched = 1;
    send_all_modes(EDIT_MESSAGE_INITIALISE);
    state.mode = TILESETS_MODE_SHAPE;
    TILESETS_edit_call_appropriate_editor(state.mode, EDIT_MESSAGE_ENTER, nullptr, state.tileset, -1, 0, 0);
    EDIT_status("EDITING TILESET %s: F1 FOR HELP", ts[(size_t)state.tileset].name);
}

// The open gesture is ended first, so a change still in progress gets its undo step before the
// modes are told to close.
void close_editor()
{
    end_gesture();
    send_all_modes(EDIT_MESSAGE_CLOSE);
    forget_bars();
    SIMPGUI_kill_group(CHOOSER_GROUP);
    state.chooser_bar = false;
    game_state = 2;
}

// Escape closes the editor and ends the key handling for the frame.
void frame_keys()
{
    if (CONTROL_key_hit(CONTROL_KEY_ESCAPE)) {
        close_editor();
        return;
    }
    for (int mode = 0; mode < TILESETS_EDIT_MODES; mode++) {
        if (CONTROL_key_hit(KEY_F2 + mode)) enter_mode(mode);
    }
    // The command keys are told whether a gesture is open.
    if (ctrl_down()) EDIT_command_keys(state.gesture);
}
} // namespace

// ---------------------------------------------------------------- shared with the modes

const char *TILESETS_edit_mode_title(int mode)
{
    return mode >= 0 && mode < TILESETS_EDIT_MODES ? mode_titles[mode] : "";
}

int TILESETS_edit_scale() { return state.scale; }
int TILESETS_edit_current_mode() { return state.mode; }
int TILESETS_edit_current_tileset() { return state.tileset; }
void TILESETS_edit_choose_tileset(int tileset) { state.chosen = tileset; }

// True once per tile per stroke; false outside a stroke or for a tile outside the flags sized when
// the stroke began.
bool TILESETS_edit_stroke_touches(int tile)
{
    if (!state.stroke || tile < 0 || tile >= (int)state.stroked.size() || state.stroked[(size_t)tile]) return false;
    state.stroked[(size_t)tile] = true;
    return true;
}

// True only for the tile right-clicked in this frame.
bool TILESETS_edit_grab(int tile) { return tile >= 0 && tile == state.grab_tile; }

// Points into the tileset's tile vector, so anything that reallocates that vector makes it stale.
tile_record *TILESETS_edit_tile(int tileset, int tile)
{
    if (!valid_tileset(tileset) || tile < 0 || tile >= ts[(size_t)tileset].tile_count()) return nullptr;
    return &ts[(size_t)tileset].tiles[(size_t)tile];
}

// Same layout as TILESETS_draw, so modes can draw over the tile it drew.
bool TILESETS_tile_screen_rect(int tileset, int tile, int &x, int &y, int &size)
{
    if (!valid_tileset(tileset) || tile < 0 || tile >= TILESETS_get_tile_count(tileset)) return false;
    int per_row = TILESETS_tiles_per_row(tileset);
    size = std::max(TILESETS_get_tilesize(tileset), 1) * state.scale;
    x = (tile % per_row) * size - state.scroll_x;
    y = (tile / per_row) * size - state.scroll_y;
    return true;
}

// "UNSET" and any word of the NUMBER list are never missing; otherwise the word must exist in that
// list.
bool TILESETS_word_missing(const char *list, const char *word)
{
    if (strcmp(word, "UNSET") == 0) return false;
    if (strcmp(list, "NUMBER") == 0) return false;
    return GPL_does_parameter_exist(list, word) != 1;
}

// ---------------------------------------------------------------- the frame

bool TILESETS_edit(bool first_call, int tileset)
{
    // Runs one frame of the editor; returns false once game_state is 5.
    if (first_call) open_editor(tileset);
    // An invalid tileset sends the program back with game_state 2 after a single frame.
    if (!valid_tileset(state.tileset)) {
        EDIT_status("NO SUCH TILESET");
        game_state = 2;
        return true;
    }
    EDIT_status_tick();
    SIMPGUI_check_all_buttons();
    OUTPUT_clear_screen();
    int mx = CONTROL_mouse_x(), my = CONTROL_mouse_y();
    // Sampled before the mode runs; a gesture ends in the first frame that starts with both
    // buttons up.
    bool any_down = CONTROL_mouse_down(MOUSE_LEFT) || CONTROL_mouse_down(MOUSE_RIGHT);
    // The gesture opens on the first press of either button; its label names the chooser or the
    // current mode.
    if (!state.gesture && (CONTROL_mouse_hit(MOUSE_LEFT) || CONTROL_mouse_hit(MOUSE_RIGHT))) {
        begin_gesture(image_missing(state.tileset) ? "CHOOSE IMAGE" : mode_labels[state.mode]);
    }
    int owned = 0;
    int pointer = EDIT_ICON_POINTER;
    if (image_missing(state.tileset)) {
        state.tile = -1;
        state.stroke = false;
        forget_bars();
        sprite_chooser(mx, my);
    } else {
        update_drag_bars();
        clamp_scroll();
        state.tile = TILESETS_draw(state.tileset, state.scroll_x, state.scroll_y, state.scale, mx, my, state.mode, -1,
                                   -1);
        // A tile only partly in the view can match a mouse beside it, so only a mouse over the
        // view may have a tile.
        if (!over_image(mx, my)) state.tile = -1;
        // A stroke starts only with a fresh left press over a tile, not on a button and not when
        // the mode held the input last frame.
        if (CONTROL_mouse_hit(MOUSE_LEFT) && state.tile >= 0 && priority_button < 0 && !state.owned_last) {
            state.stroke = true;
            state.stroked.assign((size_t)ts[(size_t)state.tileset].tile_count(), false);
        }
        if (!CONTROL_mouse_down(MOUSE_LEFT)) state.stroke = false;
        state.grab_tile = CONTROL_mouse_hit(MOUSE_RIGHT) && !state.owned_last ? state.tile : -1;
        draw_control_area();
        SIMPGUI_draw_all_buttons(BAR_GROUP, false);
        // The mode draws and handles input; nonzero means it holds the input this frame, and it
        // may change the pointer icon.
        owned = TILESETS_edit_call_appropriate_editor(state.mode, EDIT_MESSAGE_RUN, &pointer, state.tileset,
                                                      state.tile, mx, my);
        if (!owned) {
            view_mouse(mx, my);
            if (CONTROL_mouse_hit(MOUSE_LEFT) && EDIT_over_icon(mx, my, TILESETS_FORGET_X, TILESETS_FORGET_Y)) {
                forget_sprite();
            }
        } else {
            // Wheel turns made while the mode holds the input are dropped, so they do not change
            // the scale afterwards.
            state.last_wheel = CONTROL_mouse_z();
        }
    }
    state.owned_last = owned != 0;
    if (EDIT_UNDO_take_history_lost()) EDIT_status("THAT CHANGE WAS TOO LARGE TO UNDO: THE UNDO HISTORY IS EMPTY");
    if (EDIT_status_frames_left() > 0) OUTPUT_text(8, 468, EDIT_status_text(), 255, 255, 255, 10000);
    if (!owned && CONTROL_key_down(KEY_F1)) TILESETS_draw_help(state.mode, 160, 80);
    EDIT_draw_icon(pointer, mx, my);
    // Ends after the mode has run, so this frame's changes belong to the gesture.
    if (state.gesture && !any_down) end_gesture();
    // Keys come after the gesture may have ended, so undo and redo see whether one is still open.
    if (!owned) frame_keys();
    EDIT_autosave_upkeep();
    EDIT_screenshot_upkeep();
    return game_state != 5;
}
