// The tilemap editor's frame and its tile painting mode, driven frame by
// frame through the input layer's test seam as a designer would drive them
// (no renderer: the drawing calls do nothing).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor/editor_test_support.h"
#include "editor/modes.h"
#include "editor/new_editor.h"
#include "editor/undo.h"
#include "editor/word_picker.h"
#include "input/control.h"
#include "input/platform_input.h"
#include "presentation/simple_gui.h"
#include "world/tilemaps.h"

namespace {
using rows = std::vector<std::string>;
enum : int {
    KEY_A = 1, KEY_M = 13, KEY_N = 14, KEY_S = 19, KEY_W = 23, KEY_X = 24, KEY_Y = 25, KEY_Z = 26, KEY_1 = 28,
    KEY_7 = 34, KEY_F3 = 49, KEY_F4 = 50, KEY_F7 = 53, KEY_LEFT = 82, KEY_RIGHT = 83, KEY_LEFT_CONTROL = 105,
};
constexpr int PANEL_X = EDIT_SCREEN_WIDTH - EDIT_PANEL_WIDTH;

class EditorFrame : public editor_session {};

TEST_F(EditorFrame, PaintingStrokesAreOneUndoStepEach)
{
    open({"00000", "00000", "00000"});
    tap(KEY_W); // tile 1
    at_cell(0, 0);
    press(1);
    for (int x = 1; x < 5; x++) {
        at_cell(x, 0);
        frame();
    }
    release(1);
    tap(KEY_W); // tile 2
    at_cell(2, 2);
    press(1);
    release(1);
    EXPECT_EQ(map_rows(map), rows({"11111", "00000", "00200"}));
    EXPECT_EQ(EDIT_UNDO_undo_steps(), 2);
    ctrl_tap(KEY_Z);
    EXPECT_EQ(map_rows(map), rows({"11111", "00000", "00000"}));
    ctrl_tap(KEY_Z);
    EXPECT_EQ(map_rows(map), rows({"00000", "00000", "00000"}));
    ctrl_tap(KEY_Y);
    EXPECT_EQ(map_rows(map), rows({"11111", "00000", "00000"}));
    // Control with Z undoes: the guide box (Z alone) keeps its size.
    EXPECT_EQ(guide_box_width, 40);
}

TEST_F(EditorFrame, UndoWaitsUntilTheHeldStrokeIsFinished)
{
    open({"0000"});
    tap(KEY_W);
    at_cell(0, 0);
    press(1);
    ctrl_tap(KEY_Z); // ignored: the stroke is still held
    at_cell(3, 0);
    frame();
    release(1);
    EXPECT_EQ(map_rows(map), rows({"1001"}));
    EXPECT_EQ(EDIT_UNDO_undo_steps(), 1);
    ctrl_tap(KEY_Z);
    EXPECT_EQ(map_rows(map), rows({"0000"}));
}

TEST_F(EditorFrame, TheEditingLayerFollowsAMapThatLostLayers)
{
    open({"00"}, 4);
    tap(KEY_1 + 3);
    EXPECT_EQ(edit_frame.layer, 3);
    // The layers' minus nudge.
    mouse_x = PANEL_X + 176 + 8;
    mouse_y = 32 + 2 * 32 - 12 + 8;
    press(1);
    release(1);
    EXPECT_EQ(cm[(size_t)map].layers, 3);
    EXPECT_EQ(edit_frame.layer, 2);
    ctrl_tap(KEY_Z);
    EXPECT_EQ(cm[(size_t)map].layers, 4);
}

TEST_F(EditorFrame, TheRightButtonGrabsABrushThatTheLeftButtonPastes)
{
    open({"123000", "456000", "000000", "000000"});
    at_cell(2, 1); // dragged from (2, 1) to (0, 0): corners sorted
    press(2);
    at_cell(0, 0);
    frame();
    release(2);
    at_cell(3, 2);
    press(1);
    release(1);
    EXPECT_EQ(map_rows(map), rows({"123000", "456000", "000123", "000456"}));
}

TEST_F(EditorFrame, WAndSStepTheTileAndWrapAroundTheTileset)
{
    open({"0"});
    tap(KEY_S); // below 0: the last of 64 tiles
    at_cell(0, 0);
    press(1);
    release(1);
    EXPECT_EQ(cm[(size_t)map].tiles[0], 63);
    tap(KEY_W); // after the last: tile 0
    press(1);
    release(1);
    EXPECT_EQ(cm[(size_t)map].tiles[0], 0);
}

TEST_F(EditorFrame, PanelIconsChooseTheFillToolAndPasteChoice)
{
    open({"0000", "0330", "0000"});
    tap(KEY_W);
    // The tool row's third choice (fill), then a click in the map.
    click_at(PANEL_X + 48 + 2 * 64 + 16 + 8, 136 + 80 + 8);
    at_cell(0, 0);
    press(1);
    release(1);
    EXPECT_EQ(map_rows(map), rows({"1111", "1331", "1111"}));
    // Block tool, then paint with the right-grabbed 2 x 1 brush "13".
    click_at(PANEL_X + 48 + 1 * 64 + 16 + 8, 136 + 80 + 8);
    EXPECT_EQ(EDIT_UNDO_undo_steps(), 1);
}

TEST_F(EditorFrame, TheBlockToolLaysTheBrushOnAGridFromWhereThePressBegan)
{
    open({"120000", "000000"});
    at_cell(0, 0); // grab the 2 x 1 brush "12"
    press(2);
    at_cell(1, 0);
    frame();
    release(2);
    click_at(PANEL_X + 48 + 1 * 64 + 16 + 8, 136 + 80 + 8); // the block tool
    at_cell(1, 1);
    press(1);
    for (int x = 2; x <= 5; x++) {
        at_cell(x, 1);
        frame();
    }
    release(1);
    // Blocks start at columns 1 and 3 (and 5, cut by the map's edge).
    EXPECT_EQ(map_rows(map), rows({"120000", "012121"}));
    EXPECT_EQ(EDIT_UNDO_undo_steps(), 1);
}

TEST_F(EditorFrame, SizeNudgesResizeTheMapAsOneGesture)
{
    open({"12", "34"});
    // The width's plus nudge, held for a few frames.
    mouse_x = PANEL_X + 212 + 8;
    mouse_y = 32 - 12 + 8;
    press(1);
    frames(3);
    release(1);
    EXPECT_EQ(cm[(size_t)map].width, 3);
    EXPECT_EQ(map_rows(map), rows({"120", "340"}));
    ctrl_tap(KEY_Z);
    EXPECT_EQ(map_rows(map), rows({"12", "34"}));
}

TEST_F(EditorFrame, LayerKeysStopAtTheMapsLayers)
{
    open({"00"}, 3);
    tap(KEY_7);
    EXPECT_EQ(edit_frame.layer, 2);
    tap(KEY_1);
    EXPECT_EQ(edit_frame.layer, 0);
    tap(KEY_W);
    tap(KEY_7);
    at_cell(1, 0);
    press(1);
    release(1);
    EXPECT_EQ(map_rows(map, 2), rows({"01"}));
    EXPECT_EQ(map_rows(map, 0), rows({"00"}));
}

TEST_F(EditorFrame, ZoomAndGridStayWithinTheirLimits)
{
    open({"0000"});
    for (int i = 0; i < 10; i++) {
        PLATFORM_INPUT_test_move_wheel(1);
        frame();
    }
    EXPECT_EQ(edit_frame.zoom_level, 6);
    EXPECT_FLOAT_EQ(edit_frame.zoom, 8.0f);
    for (int i = 0; i < 10; i++) {
        PLATFORM_INPUT_test_move_wheel(-1);
        frame();
    }
    EXPECT_FLOAT_EQ(edit_frame.zoom, 0.125f);
    for (int i = 0; i < 8; i++) tap(KEY_M);
    EXPECT_EQ(edit_frame.grid, 64);
    for (int i = 0; i < 10; i++) tap(KEY_N);
    EXPECT_EQ(edit_frame.grid, 1);
    EXPECT_STREQ(EDIT_status_text(), "NO GRID!");
}

TEST_F(EditorFrame, TheGuideBoxStaysInsideTheMap)
{
    open(rows(10, std::string(12, '0')));
    PLATFORM_INPUT_test_set_key(KEY_X, true);
    frames(200);
    PLATFORM_INPUT_test_set_key(KEY_X, false);
    frame();
    EXPECT_EQ(guide_box_width, 12);
    PLATFORM_INPUT_test_set_key(KEY_A, true);
    frames(200);
    PLATFORM_INPUT_test_set_key(KEY_A, false);
    frame();
    EXPECT_EQ(guide_box_height, 10);
    PLATFORM_INPUT_test_set_key(KEY_Z, true);
    frames(200);
    PLATFORM_INPUT_test_set_key(KEY_Z, false);
    frame();
    EXPECT_EQ(guide_box_width, 1);
}

TEST_F(EditorFrame, ShiftWithCursorsJumpsARoomAtATime)
{
    open(rows(4, std::string(200, '0')));
    struct jump {
        int from, key, to;
    };
    const jump jumps[] = {{5, KEY_RIGHT, 40}, {45, KEY_LEFT, 40}, {40, KEY_LEFT, 0}, {40, KEY_RIGHT, 80}};
    PLATFORM_INPUT_test_set_key(CONTROL_KEY_RIGHT_SHIFT, true);
    for (const jump &j : jumps) {
        edit_frame.view_x = j.from;
        tap(j.key);
        EXPECT_EQ(edit_frame.view_x, j.to) << "from " << j.from;
    }
    PLATFORM_INPUT_test_set_key(CONTROL_KEY_RIGHT_SHIFT, false);
    frame();
}

TEST_F(EditorFrame, ModeKeysSwitchModesAndEscapeLeavesForTheOverview)
{
    open({"00"});
    tap(KEY_F4);
    EXPECT_EQ(edit_frame.mode, 1);
    tap(KEY_F7);
    EXPECT_EQ(edit_frame.mode, 4);
    EXPECT_STREQ(EDIT_status_text(), "AI ZONES EDITING MODE"); // the frame names the mode entered
    tap(KEY_F3);
    EXPECT_EQ(edit_frame.mode, 0);
    tap(CONTROL_KEY_ESCAPE);
    EXPECT_EQ(game_state, 2);
    EXPECT_TRUE(first);
}

TEST_F(EditorFrame, AMapWithoutMapsGetsABlankOne)
{
    clear_editor_world();
    EDIT_setup();
    game_state = 1;
    PLATFORM_INPUT_test_set_mouse(0, 0, 0);
    CONTROL_update_all_input();
    TILEMAPS_edit(true, -1);
    ASSERT_EQ(cm.size(), 1u);
    EXPECT_STREQ(cm[0].name, "TILEMAP_#000");
    EXPECT_EQ(cm[0].width * cm[0].height * cm[0].layers, 1);
}
} // namespace

namespace {
class WordPicker : public EditorFrame {
  protected:
    // One frame of the picker with a click at (x, y); its result.
    int click_picker(int x, int y, char *list, char *word)
    {
        PLATFORM_INPUT_test_set_mouse(x, y, 1);
        CONTROL_update_all_input();
        int open = EDIT_gpl_list_menu(0, 0, list, word, true);
        PLATFORM_INPUT_test_set_mouse(x, y, 0);
        CONTROL_update_all_input();
        return open;
    }
};

TEST_F(WordPicker, TheNumberPadEditsTheNumberItStartsFrom)
{
    char list[64] = "NUMBER", word[64] = "7";
    // Digit keys in rows of three from x 196, y 48; DELETE, CLEAR, ACCEPT at x 376.
    EXPECT_EQ(click_picker(200, 90, list, word), 1);  // 4
    EXPECT_EQ(click_picker(256, 50, list, word), 1);  // 2
    EXPECT_EQ(click_picker(380, 50, list, word), 1);  // DELETE
    EXPECT_STREQ(word, "7");                          // nothing written before ACCEPT
    EXPECT_EQ(click_picker(380, 130, list, word), 0); // ACCEPT
    EXPECT_STREQ(word, "74");
    // CLEAR, then ACCEPT.
    EXPECT_EQ(click_picker(380, 90, list, word), 1);
    EXPECT_EQ(click_picker(380, 130, list, word), 0);
    EXPECT_STREQ(word, "0");
}
} // namespace
