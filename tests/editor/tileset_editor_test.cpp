// The tileset editor driven frame by frame through the input layer's test
// seam as a designer drives it: the modes' clicks, grabs and controls, the
// image chooser, scale and mode keys, undo and redo, and the tileset file
// that Ctrl+S writes. A small tileset of 16 tiles (8 to a row, 16 pixels)
// on an image without pixels; the drawing calls do nothing.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/global_param_list.h"
#include "editor/editor.h"
#include "editor/editor_test_support.h"
#include "editor/new_editor.h"
#include "editor/tileset_editor.h"
#include "editor/undo.h"
#include "input/control.h"
#include "input/platform_input.h"
#include "presentation/graphics.h"
#include "presentation/simple_gui.h"
#include "shell/main.h"
#include "storage/string_stuff.h"
#include "support/test_support.h"
#include "world/tilemaps.h"
#include "world/tilesets.h"

namespace {
enum : int { KEY_S = 19, KEY_Y = 25, KEY_Z = 26, KEY_F2 = 48, KEY_LEFT_CONTROL = 105 };
constexpr int LEFT = 1, RIGHT = 2, MIDDLE = 4;
constexpr int Y0 = TILESETS_MODE_CONTROLS_Y;
// The sprite list: BIG48 is bitmap 0 (48 frames), SMALL16 bitmap 1 (16 frames).
constexpr int BIG48_ROW_Y = 44, SMALL16_ROW_Y = 52;

using block = std::vector<std::string>;

// Every field of a tileset, to compare states exactly.
std::string dump(const tileset_record &set)
{
    std::ostringstream out;
    out << set.image_name << ' ' << set.tilesize << ' ' << set.sprite_index << ' ' << set.tiles_per_row << ' '
        << set.tile_count() << '\n';
    for (const tile_record &t : set.tiles) {
        out << (int)t.group_bits << ' ' << (int)t.family_bits << ' ' << t.family_id << ' ' << t.shape << ' '
            << t.solid_sides << ' ' << t.default_energy << ' ' << t.next_of_kin << ' ' << (int)t.has_statistics << ' '
            << (int)t.vulnerable << ' ' << (int)t.top_only << ' ' << t.vulnerability[0] << ' ' << t.vulnerability[1]
            << ' ' << t.vulnerability[2] << ' ' << t.vulnerability[3] << ' ' << t.boolean_properties << ' ' << t.energy
            << ' ' << t.dead_script << ' ' << t.priority << ' ' << t.convey_x << ' ' << t.convey_y << ' ' << t.accel_x
            << ' ' << t.accel_y << ' ' << t.friction << ' ' << t.bounce << ' ' << (int)t.collision_bitmask;
        for (const parameter_record &p : t.parameters) out << " [" << p.variable_name << '=' << p.list << ':' << p.word << ']';
        out << '\n';
    }
    return out.str();
}

// The lines of each tile's block in a tileset text file, without the tile
// number line.
std::map<int, block> tile_blocks(const std::string &text)
{
    std::map<int, block> blocks;
    std::istringstream in(text);
    std::string line;
    int current = -1;
    while (std::getline(in, line)) {
        if (line.rfind("\t#TILE NUMBER = ", 0) == 0) {
            current = std::stoi(line.substr(16));
            blocks[current];
            continue;
        }
        if (line.empty() || line[0] == '#') {
            current = -1;
            continue;
        }
        if (current >= 0) blocks[current].push_back(line);
    }
    return blocks;
}

// The lines of a block that start (after tabs) with one of the keys.
block lines_with(const block &b, const std::vector<std::string> &keys, bool with)
{
    block out;
    for (const std::string &line : b) {
        std::string trimmed = line.substr(line.find_first_not_of('\t'));
        bool match = false;
        for (const std::string &key : keys) match = match || trimmed.rfind(key, 0) == 0;
        if (match == with) out.push_back(trimmed);
    }
    return out;
}

parameter_record parameter(const char *variable, const char *list, const char *word)
{
    parameter_record p;
    WORLD_copy_name(p.variable_name, variable);
    WORLD_copy_name(p.list, list);
    WORLD_copy_name(p.word, word);
    return p;
}

class TilesetEditor : public editor_input {
  protected:
    void SetUp() override
    {
        mouse_x = 300;
        mouse_y = 200;
        STRING_copy(project, "kestran", sizeof project);
        pack_project[0] = '\0';
        load_from_dat_file = false;
        PLATFORM_INPUT_set_test_mode(true);
        CONTROL_setup_everything();
        SIMPGUI_setup();
        write_word_lists(folder.path(), {{"SPRITES", {"BIG48", "SMALL16"}, ".PNG"},
                                         {"SCRIPTS", {"BOOM", "FIZZ"}, ".TXT"},
                                         {"TILESETS", {"TESTSET"}, ".TXT"},
                                         numbered_variable_list()});
        GPL_load_global_parameter_list();
        OUTPUT_destroy_bitmap_and_sprite_containers();
        int big = GRAPHICS_add_bitmap(0, 128, 96);
        INPUT_create_equal_sized_sprite_series(big, "BIG48", 16, 16, 0, 0);
        int small = GRAPHICS_add_bitmap(0, 128, 32);
        INPUT_create_equal_sized_sprite_series(small, "SMALL16", 16, 16, 0, 0);
        TILEMAPS_reset_table();
        TILESETS_destroy_all_tilesets();
        int set = TILESETS_create(false);
        tileset_record &s = ts[(size_t)set];
        WORLD_copy_name(s.name, "TESTSET");
        WORLD_copy_name(s.saved_name, "TESTSET");
        WORLD_copy_name(s.image_name, "SMALL16");
        s.sprite_index = small;
        s.tilesize = 16;
        s.tiles_per_row = 8;
        TILESETS_allocate_tile_space(set, 16);
        EDIT_setup();
    }
    void TearDown() override
    {
        if (game_state == 5 && !first) {
            PLATFORM_INPUT_test_release_all();
            tap(CONTROL_KEY_ESCAPE);
        }
        SIMPGUI_setup();
        EDIT_UNDO_clear();
        TILESETS_destroy_all_tilesets();
        OUTPUT_destroy_bitmap_and_sprite_containers();
        GPL_destroy_lists();
        PLATFORM_INPUT_set_test_mode(false);
    }
    tileset_record &set() { return ts[0]; }
    tile_record &tile(int t) { return ts[0].tiles[(size_t)t]; }
    // A tile every property of which differs from the defaults.
    void make_rich_tile(int t)
    {
        tile_record &r = tile(t);
        r.shape = 5;
        r.solid_sides = 90;
        r.vulnerable = 1;
        r.top_only = 0;
        r.vulnerability[0] = 1, r.vulnerability[1] = 2, r.vulnerability[2] = 4, r.vulnerability[3] = 8;
        r.energy = 9;
        r.convey_x = 3, r.convey_y = -2, r.accel_x = 4, r.accel_y = 1, r.friction = 50, r.bounce = 7;
        r.has_statistics = 1;
        r.boolean_properties = 0x81;
        r.collision_bitmask = 0x24;
        r.priority = 6;
        r.next_of_kin = 3;
        WORLD_copy_name(r.dead_script, "BOOM");
        r.parameters = {parameter("V3", "NUMBER", "5"), parameter("V7", "SCRIPTS", "FIZZ")};
    }
    void open()
    {
        game_state = 5;
        first = true;
        TILESETS_edit_choose_tileset(0);
        frames(3);
    }
    void run_screen() override { first = TILESETS_edit(first, first ? 0 : -1); }
    void with_key(int key, const std::function<void()> &action)
    {
        PLATFORM_INPUT_test_set_key(key, true);
        frame();
        action();
        PLATFORM_INPUT_test_set_key(key, false);
        frame();
    }
    void ctrl_tap(int key)
    {
        with_key(KEY_LEFT_CONTROL, [&] { tap(key); });
    }
    void mode(int m) { tap(KEY_F2 + m); }
    void at(int x, int y)
    {
        mouse_x = x;
        mouse_y = y;
    }
    // The middle of a tile at scale 1 with the view at its origin.
    void at_tile(int t) { at((t % 8) * 16 + 8, (t / 8) * 16 + 8); }
    void click(int bit = LEFT)
    {
        press(bit);
        release(bit);
    }
    void click_at(int x, int y, int bit = LEFT)
    {
        at(x, y);
        click(bit);
    }
    void click_tile(int t, int bit = LEFT)
    {
        at_tile(t);
        click(bit);
    }
    void wheel(int steps)
    {
        PLATFORM_INPUT_test_move_wheel(steps);
        frame();
    }
    // A 48-tile image (tile 8 of shape 7) shown at scale 4: 512 x 384 pixels.
    void open_tall_image_at_scale_4()
    {
        WORLD_copy_name(set().image_name, "BIG48");
        set().sprite_index = 0;
        TILESETS_allocate_tile_space(0, 48);
        tile(8).shape = 7;
        open();
        at(8, 8);
        for (int i = 0; i < 3; i++) wheel(1);
        ASSERT_EQ(TILESETS_edit_scale(), 4);
    }
    std::string saved_text()
    {
        ctrl_tap(KEY_S);
        return folder.read("tilesets/TESTSET.TXT");
    }
    scratch_folder folder;
    bool first = true;
};

// ---------------------------------------------------------------- the Part's edge cases

TEST_F(TilesetEditor, AGrabbedShapeCopiesTheShapeOnly)
{
    make_rich_tile(0);
    open();
    std::string untouched = dump(set());
    click_tile(0, RIGHT);
    click_tile(2);
    EXPECT_EQ(tile(2).shape, 5);
    tile(2).shape = 0; // every other field is as it was
    EXPECT_EQ(dump(set()), untouched);
}

TEST_F(TilesetEditor, BooleanClicksSetOrAndRemoveExactlyTheCurrentBits)
{
    struct {
        int modifier; // 0 none
        int32_t tile_word, expected;
    } const cases[] = {
        {0, 0x2b, 0x09},                          // a plain click writes the current word
        {CONTROL_KEY_LEFT_SHIFT, 0x22, 0x2b},     // shift ORs it in
        {KEY_LEFT_CONTROL, 0x2b, 0x22},           // control takes out exactly bits 0 and 3
        {KEY_LEFT_CONTROL, 0x06, 0x06},           // and leaves a word without them alone
    };
    for (int c = 0; c < 4; c++) tile(c + 1).boolean_properties = cases[c].tile_word;
    open();
    mode(TILESETS_MODE_BOOLEAN);
    click_at(20, Y0 + 4 + 0 * 12 + 5); // CONVEYOR, bit 0
    click_at(20, Y0 + 4 + 3 * 12 + 5); // CLIMBABLE UP DOWN, bit 3
    for (int c = 0; c < 4; c++) {
        at_tile(c + 1);
        if (cases[c].modifier) with_key(cases[c].modifier, [&] { click(); });
        else click();
        EXPECT_EQ(tile(c + 1).boolean_properties, cases[c].expected) << "case " << c;
    }
}

TEST_F(TilesetEditor, ForgettingTheImageAndChoosingA48FrameSpriteMakesA48TileSet)
{
    make_rich_tile(3);
    tile(15).shape = 12;
    open();
    std::string first_tiles = dump(set()).substr(dump(set()).find('\n') + 1);
    click_at(TILESETS_FORGET_X + 8, TILESETS_FORGET_Y + 8);
    EXPECT_STREQ(set().image_name, "UNSET");
    EXPECT_EQ(set().tile_count(), 16); // the tiles wait for the next image
    click_at(40, BIG48_ROW_Y);
    EXPECT_STREQ(set().image_name, "BIG48");
    EXPECT_EQ(set().sprite_index, 0);
    EXPECT_EQ(set().tilesize, 16);
    ASSERT_EQ(set().tile_count(), 48);
    std::string now = dump(set());
    // The first 16 tiles keep every property; the new ones are default tiles.
    EXPECT_EQ(now.substr(now.find('\n') + 1, first_tiles.size()), first_tiles);
    tile_record fresh;
    EXPECT_EQ(tile(47).shape, fresh.shape);
    EXPECT_EQ(tile(47).next_of_kin, fresh.next_of_kin);
    EXPECT_EQ(tile(47).top_only, fresh.top_only);
    // The new tiles lie in the image's grid: tile 40 is column 0 of row 5.
    mode(TILESETS_MODE_SHAPE);
    click_tile(15, RIGHT);
    click_at(8, 5 * 16 + 8);
    EXPECT_EQ(tile(40).shape, 12);
}

TEST_F(TilesetEditor, TheWheelKeepsTheScaleWithinOneToFourAndStepsModesOverTheControls)
{
    tile(1).shape = 9;
    open();
    at(70, 8);
    for (int i = 0; i < 6; i++) wheel(1);
    EXPECT_EQ(TILESETS_edit_scale(), 4);
    // At scale 4 a tile is 64 pixels: (70, 8) is over tile 1.
    mode(TILESETS_MODE_SHAPE);
    click(RIGHT);
    click_tile(5);
    EXPECT_EQ(tile(5).shape, 0); // (88, 8) is still tile 1 at this scale
    at(70, 8);
    for (int i = 0; i < 6; i++) wheel(-1);
    EXPECT_EQ(TILESETS_edit_scale(), 1);
    click_tile(5);
    EXPECT_EQ(tile(5).shape, 9);

    // Over the controls the wheel steps the mode, wrapping round the eleven.
    at(300, 420);
    wheel(-1);
    EXPECT_EQ(TILESETS_edit_current_mode(), TILESETS_MODE_PRIORITY);
    wheel(1);
    wheel(1);
    EXPECT_EQ(TILESETS_edit_current_mode(), TILESETS_MODE_SOLIDITY);
    EXPECT_EQ(TILESETS_edit_scale(), 1);
}

// ---------------------------------------------------------------- mode by mode, in the saved file

TEST_F(TilesetEditor, ARightClickGrabsTheModesValueAndALeftClickWritesOnlyThat)
{
    struct {
        int mode;
        std::vector<std::string> keys; // the text lines the mode writes
    } const cases[] = {
        {TILESETS_MODE_SHAPE, {"#TILE SHAPE"}},
        {TILESETS_MODE_SOLIDITY, {"#SOLID SIDES"}},
        {TILESETS_MODE_STATISTICS, {"#X CONVEY", "#Y CONVEY", "#X ACCELL", "#Y ACCELL", "#FRICTION", "#BOUNCE"}},
        {TILESETS_MODE_VULNERABILITY, {"#VULNERABLE", "#VULNERABILITY", "\\ ", "#ENERGY", "#TOP ONLY"}},
        {TILESETS_MODE_DEAD_SCRIPT, {"#DEAD SCRIPT", "#PARAMETERS", "#PARAMETER "}},
        {TILESETS_MODE_BOOLEAN, {"#BOOLEAN PROPERTIES"}},
        {TILESETS_MODE_BITMASK, {"#COLLISION MASK"}},
        {TILESETS_MODE_PRIORITY, {"#PRIORITY"}},
    };
    make_rich_tile(0);
    open();
    for (const auto &c : cases) {
        SCOPED_TRACE(TILESETS_edit_mode_title(c.mode));
        int target = 2 + c.mode; // a fresh tile per mode
        mode(c.mode);
        click_tile(0, RIGHT);
        click_tile(target);
        std::map<int, block> blocks = tile_blocks(saved_text());
        ASSERT_EQ(blocks.size(), 16u);
        EXPECT_EQ(lines_with(blocks[target], c.keys, true), lines_with(blocks[0], c.keys, true));
        EXPECT_EQ(lines_with(blocks[target], c.keys, false), lines_with(blocks[15], c.keys, false));
        EXPECT_NE(lines_with(blocks[target], c.keys, true), lines_with(blocks[15], c.keys, true));
    }
    // The file keeps what only the editor sets.
    std::string text = saved_text();
    EXPECT_NE(text.find("#BOUNCE = 7\n"), std::string::npos);
    EXPECT_NE(text.find("#ENERGY = 9\n"), std::string::npos);
    EXPECT_EQ(tile(2 + TILESETS_MODE_STATISTICS).bounce, 7);
    EXPECT_EQ(tile(2 + TILESETS_MODE_VULNERABILITY).energy, 9);
    EXPECT_EQ(tile(2 + TILESETS_MODE_VULNERABILITY).top_only, 0);
}

TEST_F(TilesetEditor, TheControlsSetTheValueThatALeftClickWrites)
{
    struct {
        int mode;
        std::vector<std::pair<int, int>> clicks; // on the controls
        std::vector<std::string> expected;       // lines of the clicked tile's block
    } const cases[] = {
        {TILESETS_MODE_SHAPE, {{16 + 3 * 36 + 16, Y0 + 8 + 38 + 16}}, {"#TILE SHAPE = 20"}},
        // The up and right toggles round the centre block.
        {TILESETS_MODE_SOLIDITY, {{316, Y0 + 46 - 38 + 16}, {316 + 38, Y0 + 46 + 16}}, {"#SOLID SIDES = 5"}},
        // Three steps of CONVEY X's plus arrow, one of ACCELL Y's minus arrow.
        {TILESETS_MODE_STATISTICS,
         {{24 + 196 + 16, Y0 + 8 + 38 + 16}, {24 + 196 + 16, Y0 + 8 + 38 + 16}, {24 + 196 + 16, Y0 + 8 + 38 + 16},
          {336 + 160 + 16, Y0 + 8 + 16}},
         {"#X CONVEY = 3", "#Y ACCELL = -1"}},
        // VULNERABLE, then damage type C on the one row that top-only shows.
        {TILESETS_MODE_VULNERABILITY,
         {{470, Y0 + 8}, {70 + 2 * 24 + 5, Y0 + 34 + 5}},
         {"#VULNERABLE = TRUE", "#VULNERABILITY (TOP) = 4", "#VULNERABILITY (LEFT) = 4"}},
        {TILESETS_MODE_BOOLEAN, {{20, Y0 + 4 + 2 * 12 + 5}, {20 + 416, Y0 + 4 + 5}}, {"#BOOLEAN PROPERTIES = 65540"}},
        {TILESETS_MODE_BITMASK, {{16 + 3 * 64 + 10, Y0 + 18}}, {"#COLLISION MASK =  8"}},
        {TILESETS_MODE_PRIORITY, {{16 + 5 * 64 + 10, Y0 + 18}}, {"#PRIORITY = 5"}},
    };
    open();
    for (const auto &c : cases) {
        SCOPED_TRACE(TILESETS_edit_mode_title(c.mode));
        int target = 2 + c.mode;
        mode(c.mode);
        for (auto [x, y] : c.clicks) click_at(x, y);
        click_tile(target);
        block lines = tile_blocks(saved_text())[target];
        for (const std::string &expected : c.expected) {
            EXPECT_NE(std::find(lines.begin(), lines.end(), "\t\t" + expected), lines.end()) << expected;
        }
    }
}

TEST_F(TilesetEditor, ADragFromASourceTileToADestinationSetsItsNextOfKin)
{
    open();
    mode(TILESETS_MODE_NEXT_OF_KIN);
    at_tile(2);
    press(LEFT);
    at_tile(9);
    frame();
    at_tile(5);
    release(LEFT);
    // A drag let go outside the image changes nothing.
    at_tile(4);
    press(LEFT);
    at(300, 400);
    release(LEFT);
    std::map<int, block> blocks = tile_blocks(saved_text());
    EXPECT_EQ(lines_with(blocks[2], {"#NEXT OF KIN"}, true), block({"#NEXT OF KIN = 5"}));
    EXPECT_EQ(lines_with(blocks[4], {"#NEXT OF KIN"}, true), block({"#NEXT OF KIN = -1"}));
    click_tile(2, RIGHT);
    EXPECT_EQ(tile(2).next_of_kin, -1);
}

TEST_F(TilesetEditor, HoldingTheButtonOverTilesMakesAGroupOrFamilyThatARightClickBreaksUp)
{
    for (int mode_number : {TILESETS_MODE_GROUPING, TILESETS_MODE_FAMILY}) {
        SCOPED_TRACE(TILESETS_edit_mode_title(mode_number));
        bool group = mode_number == TILESETS_MODE_GROUPING;
        auto mark = [&](int t) { return group ? tile(t).group_bits : tile(t).family_bits; };
        open();
        mode(mode_number);
        int steps = EDIT_UNDO_undo_steps();
        at_tile(0);
        press(LEFT);
        for (int t : {1, 9, 8}) {
            at_tile(t);
            frame();
        }
        EXPECT_EQ(mark(0), GROUP_BEING_MARKED); // links are made when the button comes up
        release(LEFT);
        EXPECT_EQ(EDIT_UNDO_undo_steps(), steps + 1);
        EXPECT_EQ(std::vector<int>({mark(0), mark(1), mark(8), mark(9)}), std::vector<int>({6, 12, 3, 9}));
        EXPECT_EQ(mark(2), 0);
        if (!group) {
            EXPECT_EQ(tile(9).family_id, 0);
            EXPECT_EQ(tile(2).family_id, -1);
        }
        click_tile(9, RIGHT);
        EXPECT_EQ(std::vector<int>({mark(0), mark(1), mark(8), mark(9)}), std::vector<int>({0, 0, 0, 0}));
        if (!group) {
            EXPECT_EQ(tile(0).family_id, -1);
        }
        tap(CONTROL_KEY_ESCAPE);
    }
}

// ---------------------------------------------------------------- undo and redo

TEST_F(TilesetEditor, EveryGestureIsOneUndoStepThatUndoAndRedoRestoreExactly)
{
    struct gesture {
        const char *name;
        std::function<void()> prepare, act;
    };
    const std::vector<gesture> cases = {
        {"a stroke over three tiles",
         [&] { click_tile(0, RIGHT); },
         [&] {
             at_tile(1);
             press(LEFT);
             for (int t : {2, 3}) {
                 at_tile(t);
                 frame();
             }
             release(LEFT);
         }},
        {"a grouping release",
         [&] { mode(TILESETS_MODE_GROUPING); },
         [&] {
             at_tile(4);
             press(LEFT);
             at_tile(5);
             frame();
             release(LEFT);
         }},
        {"dead script parameters appended",
         [&] {
             mode(TILESETS_MODE_DEAD_SCRIPT);
             click_tile(0, RIGHT);
         },
         [&] { click_tile(0); }},
        {"a next of kin cleared", [&] { mode(TILESETS_MODE_NEXT_OF_KIN); }, [&] { click_tile(0, RIGHT); }},
        {"a control-click in the boolean mode",
         [&] {
             mode(TILESETS_MODE_BOOLEAN);
             click_tile(0, RIGHT);
         },
         [&] { with_key(KEY_LEFT_CONTROL, [&] { click_tile(0); }); }},
        {"forgetting the image", [] {}, [&] { click_at(TILESETS_FORGET_X + 8, TILESETS_FORGET_Y + 8); }},
        {"choosing a new image",
         [&] { click_at(TILESETS_FORGET_X + 8, TILESETS_FORGET_Y + 8); },
         [&] { click_at(40, BIG48_ROW_Y); }},
    };
    for (const gesture &g : cases) {
        SCOPED_TRACE(g.name);
        SetUp();
        make_rich_tile(0);
        open();
        g.prepare();
        std::string before = dump(set());
        int steps = EDIT_UNDO_undo_steps();
        g.act();
        std::string after = dump(set());
        EXPECT_NE(after, before);
        EXPECT_EQ(EDIT_UNDO_undo_steps(), steps + 1);
        ctrl_tap(KEY_Z);
        EXPECT_EQ(dump(set()), before);
        ctrl_tap(KEY_Y);
        EXPECT_EQ(dump(set()), after);
        ctrl_tap(KEY_Z);
        EXPECT_EQ(dump(set()), before);
        tap(CONTROL_KEY_ESCAPE);
        TearDown();
    }
}

TEST_F(TilesetEditor, UndoWaitsUntilTheHeldStrokeIsFinished)
{
    tile(0).shape = 4;
    open();
    click_tile(0, RIGHT);
    at_tile(1);
    press(LEFT);
    ctrl_tap(KEY_Z); // ignored: the stroke is still held
    EXPECT_STREQ(EDIT_status_text(), "LET GO OF THE MOUSE BUTTON FIRST");
    at_tile(2);
    frame();
    release(LEFT);
    EXPECT_EQ(tile(1).shape, 4);
    EXPECT_EQ(tile(2).shape, 4);
    ctrl_tap(KEY_Z);
    EXPECT_EQ(tile(1).shape, 0);
    EXPECT_EQ(tile(2).shape, 0);
}

// ---------------------------------------------------------------- bad input

TEST_F(TilesetEditor, AScriptOrParameterThatNoLongerExistsStaysEditable)
{
    WORLD_copy_name(tile(0).dead_script, "GONE");
    tile(0).parameters = {parameter("NOPE", "SCRIPTS", "VANISHED")};
    open();
    mode(TILESETS_MODE_DEAD_SCRIPT);
    click_tile(0, RIGHT);
    click_tile(2);
    EXPECT_STREQ(tile(2).dead_script, "GONE");
    EXPECT_EQ(tile(2).dead_script_index, -2);
    // The missing script is replaced through the word picker: FIZZ is the
    // second word of the fixed list "SCRIPTS".
    click_at(60, Y0 + 24);
    click_at(300, 48 + 24 + 8 + 3);
    click_tile(3);
    EXPECT_STREQ(tile(3).dead_script, "FIZZ");
    EXPECT_GE(tile(3).dead_script_index, 0);
    std::map<int, block> blocks = tile_blocks(saved_text());
    EXPECT_EQ(lines_with(blocks[2], {"#DEAD SCRIPT", "#PARAMETER"}, true),
              block({"#DEAD SCRIPT = GONE", "#PARAMETERS = 1", "#PARAMETER NOPE=SCRIPTS:VANISHED"}));
    EXPECT_EQ(lines_with(blocks[3], {"#DEAD SCRIPT"}, true), block({"#DEAD SCRIPT = FIZZ"}));
}

TEST_F(TilesetEditor, ParametersAreCreatedPickedAndDeletedBeforeAClickAppendsThem)
{
    open();
    mode(TILESETS_MODE_DEAD_SCRIPT);
    constexpr int LIST_Y = Y0 + 14, ROW = 11, VARIABLE_X = 240, LIST_X = 400;
    auto row_y = [&](int row) { return LIST_Y + row * ROW + 4; };
    click_at(VARIABLE_X, row_y(0)); // CREATE PARAMETER
    click_at(VARIABLE_X, row_y(1)); // and another
    // The variable from the fixed list "VARIABLE": V2 is its third word.
    click_at(VARIABLE_X, row_y(0));
    click_at(300, 48 + 24 + 2 * 8 + 3);
    // The list and word: the picker's second list is "SCRIPTS", its first word BOOM.
    click_at(LIST_X, row_y(0));
    click_at(120, 48 + 24 + 1 * 8 + 3);
    click_at(300, 48 + 24 + 0 * 8 + 3);
    // DELETE PARAMETER, then the second parameter.
    click_at(100, Y0 + 60);
    click_at(VARIABLE_X, row_y(1));
    click_tile(2);
    EXPECT_EQ(lines_with(tile_blocks(saved_text())[2], {"#DEAD SCRIPT", "#PARAMETER"}, true),
              block({"#DEAD SCRIPT = UNSET", "#PARAMETERS = 1", "#PARAMETER V2=SCRIPTS:BOOM"}));
    EXPECT_EQ(tile(2).parameters[0].variable, 2);
    EXPECT_EQ(tile(2).parameters[0].value, 0);
}

TEST_F(TilesetEditor, ParameterListsStopAt256WithAMessage)
{
    open();
    mode(TILESETS_MODE_DEAD_SCRIPT);
    // The "CREATE PARAMETER" row follows the last parameter; the list keeps
    // it in view.
    constexpr int LIST_Y = Y0 + 14, ROW = 11, VISIBLE = 9;
    for (int created = 0; created <= TILESETS_EDIT_MAX_PARAMETERS; created++) {
        click_at(240, LIST_Y + std::min(created, VISIBLE - 1) * ROW + 4);
    }
    EXPECT_NE(std::string(EDIT_status_text()).find("256"), std::string::npos) << EDIT_status_text();
    click_tile(2);
    EXPECT_EQ(tile(2).parameters.size(), 256u);
    // Appending to a tile that holds some already stops at 256 too.
    tile(3).parameters.assign(200, parameter("V1", "NUMBER", "1"));
    click_tile(3);
    EXPECT_EQ(tile(3).parameters.size(), 256u);
    EXPECT_NE(std::string(EDIT_status_text()).find("256"), std::string::npos) << EDIT_status_text();
}

TEST_F(TilesetEditor, ATilesetWhoseImageIsMissingOpensOnTheChooser)
{
    WORLD_copy_name(set().image_name, "GONE");
    set().sprite_index = -2;
    tile(1).shape = 3;
    open();
    at_tile(1);
    click(LEFT); // lands on the chooser's list area, not on a tile
    EXPECT_EQ(tile(1).shape, 3);
    EXPECT_STREQ(set().image_name, "GONE");
    click_at(40, SMALL16_ROW_Y);
    EXPECT_STREQ(set().image_name, "SMALL16");
    EXPECT_EQ(set().sprite_index, 1);
    EXPECT_EQ(set().tile_count(), 16);
    EXPECT_EQ(tile(1).shape, 3);
}

// ---------------------------------------------------------------- keys

TEST_F(TilesetEditor, FunctionKeysChooseModesAndEscapeReturnsToTheOverview)
{
    open();
    for (int m = TILESETS_EDIT_MODES - 1; m >= 0; m--) {
        mode(m);
        EXPECT_EQ(TILESETS_edit_current_mode(), m);
    }
    tap(CONTROL_KEY_ESCAPE);
    EXPECT_EQ(game_state, 2);
    EXPECT_TRUE(first);
}

TEST_F(TilesetEditor, TheMiddleButtonScrollsAScaledImageWithinItsBounds)
{
    // The 48-tile image at scale 4 is 512 x 384 pixels: 84 more than the view is high.
    ASSERT_NO_FATAL_FAILURE(open_tall_image_at_scale_4());
    at(300, 250);
    press(MIDDLE);
    at(300, 50); // 200 pixels up: the view stops at the image's bottom edge
    frame();
    release(MIDDLE);
    click_at(8, 8, RIGHT); // image pixel (8, 92): tile 8
    click_at(8, 250);      // image pixel (8, 334): tile 40
    EXPECT_EQ(tile(40).shape, 7);
    EXPECT_EQ(tile(32).shape, 0);
}

TEST_F(TilesetEditor, TheDragBarBesideATallImageScrollsIt)
{
    ASSERT_NO_FATAL_FAILURE(open_tall_image_at_scale_4());
    click_at(8, 8, RIGHT); // not scrolled yet: tile 0
    click_at(8, 250);      // tile 24
    EXPECT_EQ(tile(24).shape, 0);
    // A click on the vertical bar below its handle pages down, as far as the image goes.
    click_at(TILESETS_VIEW_WIDTH + 6, TILESETS_VIEW_HEIGHT - 10);
    click_at(8, 8, RIGHT); // image pixel (8, 92): tile 8
    click_at(8, 250);      // image pixel (8, 334): tile 40
    EXPECT_EQ(tile(40).shape, 7);
}

TEST(TilesetEditorRun, CtrlSWritesTheEditsLeftAfterAnUndoIntoTheProjectsTilesetFile)
{
    // The real binary on the sample game: from the overview into FOUNDRY,
    // priority 5 on tiles 1 and 2, the second taken back, then Ctrl+S.
    scratch_folder folder;
    copy_sample_game(folder.path());
    const std::string file = folder.path() + "/kestran/tilesets/FOUNDRY.TXT";
    std::map<int, block> original = tile_blocks(read_file(file));
    ASSERT_EQ(original.size(), 10u);
    folder.write("script.txt", "mouse 360 59\nwait 2\nclick 360 59\nwait 3\ntap F12\nwait 1\n"
                               "click " + std::to_string(16 + 5 * 64 + 10) + " " + std::to_string(Y0 + 18) +
                                   "\nwait 2\nclick 24 8\nwait 2\nclick 40 8\nwait 2\n"
                                   "down LCTRL\ntap Z\nwait 1\nup LCTRL\nwait 1\n"
                                   "down LCTRL\ntap S\nwait 1\nup LCTRL\nwait 2\n"
                                   "screenshot saved.png\nwait 100000000\n");
    kestran_in_background editor({"-headless", "-edit", "kestran", "-inputscript", "script.txt"}, folder.path());
    ASSERT_TRUE(editor.wait_for_text("saved.png", "PNG", 60000));
    // What Ctrl+S wrote, read before the editor's own close-down saves again.
    std::map<int, block> saved = tile_blocks(read_file(file));
    editor.send(SIGTERM);
    EXPECT_EQ(editor.wait(20000).exit_code, 0);
    ASSERT_EQ(saved.size(), 10u);
    for (int t = 0; t < 10; t++) {
        block expected = original[t];
        if (t == 1) {
            for (std::string &line : expected) {
                if (line == "\t\t#PRIORITY = 0") line = "\t\t#PRIORITY = 5";
            }
        }
        EXPECT_EQ(saved[t], expected) << "tile " << t;
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "/tilesets")); // written back where it was read from
}

TEST(TilesetEditorScreen, TheInteractionModeShowsTheImageWithItsMasksAndToggles)
{
    // From the overview: the tileset FOUNDRY, the scale up twice over the
    // image, the interaction mode, the mask grabbed from the wall tile.
    expect_editor_screen("editor_tileset.png", {"-edit", "kestran"},
                         "mouse 360 59\nwait 2\nclick 360 59\nwait 3\nmouse 40 8\nwheel 1\nwait 1\nwheel 1\nwait 1\n"
                         "tap F3\nwait 1\nmouse 70 20\ndown RMB\nwait 1\nup RMB\nwait 1\nmouse 170 30\nwait 3\n"
                         "screenshot shot.png\nwait 2\n");
}
} // namespace
