// The path editor (mode 3 of the tilemap editor), driven frame by frame
// through the input layer's test seam as a designer drives it, and its
// picking and moving operations on small fixture paths.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "editor/editor.h"
#include "editor/editor_test_support.h"
#include "editor/modes.h"
#include "editor/new_editor.h"
#include "editor/path_edit.h"
#include "editor/undo.h"
#include "geometry/paths.h"
#include "input/control.h"
#include "input/platform_input.h"
#include "presentation/simple_gui.h"
#include "world/tilemaps.h"

namespace {
enum : int {
    KEY_D = 4, KEY_E = 5, KEY_I = 9, KEY_S = 19, KEY_U = 21, KEY_V = 22, KEY_W = 23, KEY_Y = 25, KEY_Z = 26,
    KEY_F6 = 52, KEY_ESCAPE = 59, KEY_ENTER = 67, KEY_LEFT_SHIFT = 103, KEY_LEFT_CONTROL = 105,
};
enum : int { LEFT = 1, RIGHT = 2 };
constexpr int PANEL_X = EDIT_SCREEN_WIDTH - EDIT_PANEL_WIDTH;

using points = std::vector<std::pair<int, int>>;

// A path at an origin through the nodes, with its lookup built.
int make_path(const char *name, int origin_x, int origin_y, const points &nodes, int curve = PATH_LINEAR,
              bool looped = false)
{
    int path = PATHS_create(false);
    path_record &r = pt[(size_t)path];
    snprintf(r.name, sizeof r.name, "%s", name);
    snprintf(r.stored_name, sizeof r.stored_name, "%s", name);
    r.origin_x = origin_x;
    r.origin_y = origin_y;
    r.curve_type = curve;
    r.looped = looped;
    for (auto [x, y] : nodes) PATHS_create_path_node(path, x, y);
    PATHS_rebuild_path(path);
    return path;
}

points node_points(int path)
{
    points out;
    for (const path_node &n : pt[(size_t)path].nodes) out.push_back({n.x, n.y});
    return out;
}

std::vector<int> selection(int path)
{
    std::vector<int> out;
    for (const path_node &n : pt[(size_t)path].nodes) out.push_back(n.selected);
    return out;
}

class PathEditor : public editor_input {
  protected:
    void SetUp() override
    {
        PLATFORM_INPUT_set_test_mode(true);
        CONTROL_setup_everything();
        SIMPGUI_setup();
        PATHS_generate_biasing_tables();
    }
    void TearDown() override
    {
        EDIT_close_tilemap_editor();
        SIMPGUI_setup();
        PATHS_destroy_all();
        clear_editor_world();
        PLATFORM_INPUT_set_test_mode(false);
    }
    // Opens the editor on a blank map at zoom 1 with grid 8 and enters the
    // path mode; the fixture's paths are made by the test afterwards.
    void open()
    {
        map = make_editor_map({"0000000000", "0000000000"});
        EDIT_setup();
        PATHS_destroy_all();
        edit_frame = EDIT_frame_state{};
        game_state = 1;
        first = true;
        frames(2);
        edit_frame.grid = 8;
        tap(KEY_F6);
        ASSERT_EQ(edit_frame.mode, 3);
    }
    void run_screen() override
    {
        owned = false;
        first = TILEMAPS_edit(first, first ? map : -1);
    }
    void with_key(int modifier, int key)
    {
        PLATFORM_INPUT_test_set_key(modifier, true);
        tap(key);
        PLATFORM_INPUT_test_set_key(modifier, false);
        frame();
    }
    void move(int x, int y)
    {
        mouse_x = x;
        mouse_y = y;
    }
    void click(int x, int y, int button = LEFT)
    {
        move(x, y);
        buttons |= button;
        frame();
        buttons &= ~button;
        frame();
    }
    // A left-button drag over several frames.
    void drag(int x1, int y1, int x2, int y2, int steps = 8)
    {
        move(x1, y1);
        buttons |= LEFT;
        frame();
        for (int i = 1; i <= steps; i++) {
            move(x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps);
            frame();
        }
        buttons &= ~LEFT;
        frame();
    }
    void click_panel(int x, int y) { click(PANEL_X + x + 8, y + 8); }
    // Picks the path nearest to a point in select-path mode.
    void pick_path(int x, int y) { click(x, y); }
    void type(const char *text)
    {
        for (const char *c = text; *c; c++) {
            int key = *c >= 'A' && *c <= 'Z' ? 1 + (*c - 'A') : *c == '_' ? 0 : 28 + (*c - '0');
            if (key) tap(key);
        }
    }
    int map = 0;
    bool first = true, owned = false;
};

TEST_F(PathEditor, ACreatedPathSnapsItsOriginAndNodesAddUpRelativeToIt)
{
    open();
    click_panel(80, 32); // create path
    click(37, 21);
    ASSERT_EQ(pt.size(), 1u);
    EXPECT_STREQ(pt[0].name, "PATH_0000");
    EXPECT_EQ(pt[0].origin_x, 32);
    EXPECT_EQ(pt[0].origin_y, 16);
    EXPECT_EQ(node_points(0), points({{0, 0}}));
    click(77, 50);
    click(101, 20);
    EXPECT_EQ(node_points(0), points({{0, 0}, {40, 32}, {64, 0}}));
    EXPECT_FALSE(pt[0].lookup.empty()); // the curve on screen is the evaluated one
    // Each click was one step: the last node, then the second, then the path go.
    EXPECT_EQ(EDIT_UNDO_undo_steps(), 3);
    with_key(KEY_LEFT_CONTROL, KEY_Z);
    EXPECT_EQ(node_points(0), points({{0, 0}, {40, 32}}));
    with_key(KEY_LEFT_CONTROL, KEY_Z);
    with_key(KEY_LEFT_CONTROL, KEY_Z);
    EXPECT_TRUE(pt.empty());
    frames(2); // the mode lets go of the vanished path
    with_key(KEY_LEFT_CONTROL, KEY_Y);
    with_key(KEY_LEFT_CONTROL, KEY_Y);
    with_key(KEY_LEFT_CONTROL, KEY_Y);
    ASSERT_EQ(pt.size(), 1u);
    EXPECT_EQ(node_points(0), points({{0, 0}, {40, 32}, {64, 0}}));
    EXPECT_EQ(pt[0].origin_x, 32);
}

TEST_F(PathEditor, DraggingNodeZeroMovesTheOriginAndKeepsNodeZeroAtZero)
{
    open();
    int path = make_path("LINE", 100, 100, {{0, 0}, {64, 0}});
    pick_path(130, 100);
    click(100, 100); // a short band selects node 0
    ASSERT_EQ(selection(path), std::vector<int>({1, 0}));
    drag(100, 100, 120, 112); // the node lands on the grid: (16, 8)
    EXPECT_EQ(pt[(size_t)path].origin_x, 116);
    EXPECT_EQ(pt[(size_t)path].origin_y, 108);
    EXPECT_EQ(node_points(path), points({{0, 0}, {48, -8}}));
    // The whole drag is one step.
    with_key(KEY_LEFT_CONTROL, KEY_Z);
    EXPECT_EQ(pt[(size_t)path].origin_x, 100);
    EXPECT_EQ(node_points(path), points({{0, 0}, {64, 0}}));
}

TEST_F(PathEditor, ArrowsMoveSelectedNodesAlongOneAxisWithoutSnapping)
{
    struct {
        int grab_x, grab_y; // where the drag starts, from node 1
        points expected;
    } const cases[] = {
        {32, 0, {{0, 0}, {77, 0}, {128, 0}}},  // x arrow: only x moves, by 13
        {0, 32, {{0, 0}, {64, 7}, {128, 0}}},  // y arrow: only y moves, by 7
        {0, 0, {{0, 0}, {72, 0}, {128, 0}}},   // body: onto the grid
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.grab_x * 100 + c.grab_y);
        open();
        int path = make_path("LINE", 100, 100, {{0, 0}, {64, 0}, {128, 0}});
        pick_path(160, 100);
        click(164, 100);
        ASSERT_EQ(selection(path), std::vector<int>({0, 1, 0}));
        drag(164 + c.grab_x, 100 + c.grab_y, 164 + c.grab_x + 13, 100 + c.grab_y + 7);
        EXPECT_EQ(node_points(path), c.expected);
        TearDown();
        SetUp();
    }
}

TEST_F(PathEditor, ShiftClickInsertsANodeHalfwayAlongTheNearestSection)
{
    struct {
        bool looped;
        int mouse_x, mouse_y; // relative to the origin
        points expected;
    } const cases[] = {
        // The closing section of a looped square runs from the last node to node 0.
        {true, 2, 30, {{0, 0}, {64, 0}, {64, 64}, {0, 64}, {0, 32}}},
        {true, 60, 30, {{0, 0}, {64, 0}, {64, 32}, {64, 64}, {0, 64}}},
        {false, 30, 2, {{0, 0}, {32, 0}, {64, 0}, {64, 64}, {0, 64}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mouse_x);
        open();
        int path = make_path("SQUARE", 100, 100, {{0, 0}, {64, 0}, {64, 64}, {0, 64}}, PATH_LINEAR, c.looped);
        pick_path(164, 132);
        click_panel(80, 32); // add nodes
        PLATFORM_INPUT_test_set_key(KEY_LEFT_SHIFT, true);
        click(100 + c.mouse_x, 100 + c.mouse_y);
        PLATFORM_INPUT_test_set_key(KEY_LEFT_SHIFT, false);
        frame();
        EXPECT_EQ(node_points(path), c.expected);
        TearDown();
        SetUp();
    }
}

TEST_F(PathEditor, RubberBandsSelectAddAndRemoveAndAClickPicksOneNode)
{
    open();
    int path = make_path("ROW", 100, 100, {{0, 0}, {4, 0}, {64, 0}, {128, 0}});
    pick_path(160, 100);
    click(102, 100); // two overlapping nodes under a click: only the first
    EXPECT_EQ(selection(path), std::vector<int>({1, 0, 0, 0}));
    drag(170, 110, 90, 90); // a held band (started off node 0's handles): everything inside it
    EXPECT_EQ(selection(path), std::vector<int>({1, 1, 1, 0}));
    PLATFORM_INPUT_test_set_key(KEY_LEFT_CONTROL, true);
    drag(160, 90, 170, 110); // removes node 2
    PLATFORM_INPUT_test_set_key(KEY_LEFT_CONTROL, false);
    EXPECT_EQ(selection(path), std::vector<int>({1, 1, 0, 0}));
    PLATFORM_INPUT_test_set_key(KEY_LEFT_SHIFT, true);
    drag(220, 90, 240, 110); // adds node 3
    PLATFORM_INPUT_test_set_key(KEY_LEFT_SHIFT, false);
    EXPECT_EQ(selection(path), std::vector<int>({1, 1, 0, 1}));
    drag(300, 300, 310, 310); // a new band over nothing: nothing
    EXPECT_EQ(selection(path), std::vector<int>({0, 0, 0, 0}));
}

TEST_F(PathEditor, KeysChangeEverySelectedNodeWithinTheirLimits)
{
    struct {
        int modifier, key;
        int speed, segments, in_curve, out_curve; // of each selected node afterwards
        int steps;
    } const cases[] = {
        {0, KEY_W, 6, 1, 2, 1, 1},
        {0, KEY_S, 4, 1, 2, 1, 1},
        {KEY_LEFT_SHIFT, KEY_S, 0, 1, 2, 1, 1}, // 5 - 10 stops at 0
        {KEY_LEFT_SHIFT, KEY_W, 15, 1, 2, 1, 1},
        {0, KEY_E, 5, 2, 2, 1, 1},
        {0, KEY_D, 5, 1, 2, 1, 0}, // never below 1: nothing to undo
        {0, KEY_U, 5, 1, 0, 1, 1}, // 2 cycles to 0
        {0, KEY_I, 5, 1, 2, 2, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        open();
        int path = make_path("ROW", 100, 100, {{0, 0}, {64, 0}, {128, 0}});
        for (path_node &n : pt[(size_t)path].nodes) {
            n.speed = 5;
            n.segments = 1;
            n.speed_in_curve = 2;
        }
        pick_path(160, 100);
        drag(150, 90, 240, 110); // nodes 1 and 2
        if (c.modifier) with_key(c.modifier, c.key);
        else tap(c.key);
        const path_record &r = pt[(size_t)path];
        EXPECT_EQ(r.nodes[0].speed, 5); // not selected
        for (int i = 1; i < 3; i++) {
            EXPECT_EQ(r.nodes[(size_t)i].speed, c.speed);
            EXPECT_EQ(r.nodes[(size_t)i].segments, c.segments);
            EXPECT_EQ(r.nodes[(size_t)i].speed_in_curve, c.in_curve);
            EXPECT_EQ(r.nodes[(size_t)i].speed_out_curve, c.out_curve);
        }
        EXPECT_EQ(EDIT_UNDO_undo_steps(), c.steps);
        TearDown();
        SetUp();
    }
}

TEST_F(PathEditor, DeleteRemovesSelectedNodesButNeverTheLastOne)
{
    open();
    int path = make_path("ROW", 100, 100, {{0, 0}, {64, 0}, {128, 0}});
    pick_path(160, 100);
    click(100, 100); // node 0
    tap(CONTROL_KEY_DELETE);
    // Node 1 becomes node 0 and the origin moves onto it.
    EXPECT_EQ(pt[(size_t)path].origin_x, 164);
    EXPECT_EQ(node_points(path), points({{0, 0}, {64, 0}}));
    drag(90, 90, 250, 110); // both nodes left
    tap(CONTROL_KEY_DELETE);
    EXPECT_EQ(node_points(path), points({{0, 0}, {64, 0}}));
    EXPECT_EQ(EDIT_UNDO_undo_steps(), 1);
    with_key(KEY_LEFT_CONTROL, KEY_Z);
    EXPECT_EQ(pt[(size_t)path].origin_x, 100);
    EXPECT_EQ(node_points(path), points({{0, 0}, {64, 0}, {128, 0}}));
}

TEST_F(PathEditor, ADragEndsOnReleaseOverThePanelOrWhenTheModeIsLeft)
{
    open();
    int path = make_path("LINE", 100, 100, {{0, 0}, {64, 0}});
    pick_path(130, 100);
    click(164, 100); // node 1
    drag(164, 100, PANEL_X + 40, 100); // released over the panel
    EXPECT_EQ(node_points(path), points({{0, 0}, {320, 0}})); // 324 from the origin, onto the grid
    EXPECT_FALSE(EDIT_UNDO_in_step());
    EXPECT_EQ(EDIT_UNDO_undo_steps(), 1);
    // Leaving the mode with the button held ends the drag as one step too.
    click(100, 100); // node 0
    move(100, 100);
    buttons |= LEFT;
    frame();
    move(140, 140);
    frame();
    tap(KEY_F6 - 3); // F3: tile mode
    EXPECT_EQ(edit_frame.mode, 0);
    EXPECT_FALSE(EDIT_UNDO_in_step());
    EXPECT_EQ(EDIT_UNDO_undo_steps(), 2);
    buttons &= ~LEFT;
    frame();
    EXPECT_EQ(pt[(size_t)path].origin_x, 140);
    EXPECT_EQ(pt[(size_t)path].origin_y, 140);
    EXPECT_EQ(node_points(path), points({{0, 0}, {280, -40}}));
}

TEST_F(PathEditor, PanelIconsSetTheCurveLoopAndLoopedAndRebuildTheLookup)
{
    open();
    int path = make_path("TRIANGLE", 100, 100, {{0, 0}, {64, 0}, {64, 64}}, PATH_CATMULL);
    pick_path(132, 100);
    size_t catmull_entries = pt[(size_t)path].lookup.size();
    click_panel(80, 160); // LINEAR
    EXPECT_EQ(pt[(size_t)path].curve_type, PATH_LINEAR);
    EXPECT_LT(pt[(size_t)path].lookup.size(), catmull_entries);
    click_panel(176, 192); // PING_PONG
    EXPECT_EQ(pt[(size_t)path].loop_type, PATH_PING_PONG);
    click_panel(80, 224); // looped: the lookup closes on node 0
    ASSERT_TRUE(pt[(size_t)path].looped);
    const path_lookup_entry &last = pt[(size_t)path].lookup.back();
    EXPECT_EQ(last.x, 0);
    EXPECT_EQ(last.y, 0);
    EXPECT_EQ(pt[(size_t)path].length, 64 + 64 + 90);
    click_panel(176, 224);
    EXPECT_FALSE(pt[(size_t)path].looped);
    EXPECT_EQ(pt[(size_t)path].length, 128);
    // Four changes, four steps; undoing them all gives the path back.
    EXPECT_EQ(EDIT_UNDO_undo_steps(), 4);
    for (int i = 0; i < 4; i++) with_key(KEY_LEFT_CONTROL, KEY_Z);
    EXPECT_EQ(pt[(size_t)path].curve_type, PATH_CATMULL);
    EXPECT_EQ(pt[(size_t)path].loop_type, PATH_LOOP_TO_START);
    EXPECT_EQ(pt[(size_t)path].lookup.size(), catmull_entries);
}

TEST_F(PathEditor, RenamingRefusesAnotherPathsNameAndCarriesTheNewOneIntoSpawnPoints)
{
    open();
    int dive = make_path("DIVE", 100, 100, {{0, 0}, {64, 0}});
    int loop = make_path("LOOP", 100, 300, {{0, 0}, {64, 0}});
    spawn_point point;
    parameter_record parameter;
    snprintf(parameter.list, sizeof parameter.list, "PATHS");
    snprintf(parameter.word, sizeof parameter.word, "DIVE");
    point.parameters.push_back(parameter);
    cm[(size_t)map].spawn_points.push_back(point);

    pick_path(130, 100);
    click_panel(16, 96); // the name box opens the prompt on the old name; Delete empties it
    PLATFORM_INPUT_test_set_key(CONTROL_KEY_DELETE, true);
    frame();
    PLATFORM_INPUT_test_set_key(CONTROL_KEY_DELETE, false);
    frame();
    type("LOOP");
    tap(KEY_ENTER);
    EXPECT_STREQ(pt[(size_t)dive].name, "DIVE");
    EXPECT_STREQ(pt[(size_t)loop].name, "LOOP");
    EXPECT_EQ(game_state, 1);
    // The prompt is still open: the letters went into it, not to the nodes.
    type("Y");
    tap(KEY_ENTER);
    EXPECT_STREQ(pt[(size_t)dive].name, "LOOPY");
    EXPECT_STREQ(cm[(size_t)map].spawn_points[0].parameters[0].word, "LOOPY");
    // Undo puts back both the name and the spawn point's word.
    with_key(KEY_LEFT_CONTROL, KEY_Z);
    EXPECT_STREQ(pt[(size_t)dive].name, "DIVE");
    EXPECT_STREQ(cm[(size_t)map].spawn_points[0].parameters[0].word, "DIVE");
}

TEST_F(PathEditor, EscapeClosesTheNamePromptWithoutRenamingOrLeavingTheEditor)
{
    open();
    int path = make_path("DIVE", 100, 100, {{0, 0}, {64, 0}});
    pick_path(130, 100);
    click_panel(16, 96);
    type("X");
    tap(KEY_ESCAPE);
    EXPECT_STREQ(pt[(size_t)path].name, "DIVE");
    EXPECT_EQ(game_state, 1);
    EXPECT_EQ(edit_frame.mode, 3);
    tap(KEY_ESCAPE); // now the frame's: back to the overview
    EXPECT_EQ(game_state, 2);
}

TEST_F(PathEditor, ControlPointsMirrorWithControlOrShift)
{
    struct {
        int modifier;
        int pre_x, pre_y, aft_x, aft_y;
    } const cases[] = {
        {0, -8, -32, 16, 16},                         // alone
        {KEY_LEFT_CONTROL, -8, -32, 8, 32},           // exactly opposite
        {KEY_LEFT_SHIFT, -8, -32, 5, 21},             // opposite, keeping the length 22
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.modifier);
        open();
        int path = make_path("CURVE", 100, 100, {{0, 0}, {64, 0}}, PATH_BEZIER);
        pick_path(132, 100);
        click(164, 100); // node 1 (pre at -16, -16; aft at 16, 16)
        ASSERT_EQ(selection(path), std::vector<int>({0, 1}));
        move(164 - 16, 100 - 16);
        buttons |= LEFT;
        frame();
        // Held from the press on, Shift or Control would start a band instead.
        if (c.modifier) PLATFORM_INPUT_test_set_key(c.modifier, true);
        move(164 - 8, 100 - 32);
        frame();
        buttons &= ~LEFT;
        frame();
        if (c.modifier) PLATFORM_INPUT_test_set_key(c.modifier, false);
        const path_node &n = pt[(size_t)path].nodes[1];
        EXPECT_EQ(std::vector<int>({n.pre_x, n.pre_y, n.aft_x, n.aft_y}),
                  std::vector<int>({c.pre_x, c.pre_y, c.aft_x, c.aft_y}));
        TearDown();
        SetUp();
    }
}

// ---------------------------------------------------------------- picking

class PathPicking : public ::testing::Test {
  protected:
    void SetUp() override { PATHS_generate_biasing_tables(); }
    void TearDown() override { PATHS_destroy_all(); }
};

TEST_F(PathPicking, TheNearestPathAndSectionKeepTheEarlierOnATie)
{
    make_path("A", 0, 0, {{0, 0}, {100, 0}});
    make_path("B", 0, 20, {{0, 0}, {100, 0}});
    make_path("ONE", 500, 500, {{0, 0}}); // no lookup: never picked
    EXPECT_EQ(PATHS_find_nearest_path(50, 10), 0);
    EXPECT_EQ(PATHS_find_nearest_path(50, 11), 1);
    EXPECT_EQ(PATHS_find_nearest_path(500, 500), 1);
    int square = make_path("SQUARE", 10, 10, {{0, 0}, {40, 0}, {40, 40}}, PATH_LINEAR, true);
    EXPECT_EQ(PATHS_find_nearest_path_line(square, 30, 10), 0);
    EXPECT_EQ(PATHS_find_nearest_path_line(square, 50, 30), 1);
    EXPECT_EQ(PATHS_find_nearest_path_line(square, 30, 30), 2); // the closing section, last to node 0
    EXPECT_EQ(PATHS_find_nearest_path_line(2, 500, 500), -1);
}

TEST_F(PathPicking, HandlesOfSelectedNodesAreFoundInTheirOrder)
{
    int plain = make_path("PLAIN", 100, 100, {{0, 0}, {200, 0}});
    int bezier = make_path("BEZIER", 100, 100, {{0, 0}, {200, 0}}, PATH_BEZIER);
    for (int path : {plain, bezier}) pt[(size_t)path].nodes[0].selected = 1;
    // The aft point sits on the y arrow: it wins on a BEZIER path only.
    pt[(size_t)bezier].nodes[0].aft_x = 0;
    pt[(size_t)bezier].nodes[0].aft_y = 30;
    struct {
        int path, x, y;
        float zoom;
        int handle;
    } const cases[] = {
        {plain, 100, 100, 1.0f, PATHS_HANDLE_BODY},   {plain, 140, 104, 1.0f, PATHS_HANDLE_X_ARROW},
        {plain, 96, 140, 1.0f, PATHS_HANDLE_Y_ARROW}, {plain, 150, 100, 1.0f, PATHS_HANDLE_NONE},
        {plain, 150, 100, 0.5f, PATHS_HANDLE_X_ARROW}, // handles keep their size on screen
        {plain, 300, 100, 1.0f, PATHS_HANDLE_NONE},   // node 1 is not selected
        {bezier, 100, 130, 1.0f, PATHS_HANDLE_AFT},   {bezier, 84, 84, 1.0f, PATHS_HANDLE_PRE},
        {bezier, 100, 145, 1.0f, PATHS_HANDLE_Y_ARROW},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.x * 1000 + c.y);
        int node = 99;
        EXPECT_EQ(PATHS_what_selected_path_node_thing_has_been_grabbed(c.path, c.x, c.y, c.zoom, &node), c.handle);
        EXPECT_EQ(node, c.handle == PATHS_HANDLE_NONE ? -1 : 0);
    }
}

using PathUndoRecord = PathPicking;

TEST_F(PathUndoRecord, TheTableComesBackExactlyFromItsRecord)
{
    int path = make_path("CURVE", 10, 20, {{0, 0}, {50, 5}, {90, -40}}, PATH_BEZIER, true);
    PATHS_set_node_flag(path, 1, "7");
    std::vector<uint8_t> before = PATHS_EDIT_snapshot();
    path_record saved = pt[(size_t)path];
    pt[(size_t)path].nodes[1].x = 1234;
    pt[(size_t)path].nodes[2].speed = 3;
    PATHS_create(true);
    PATHS_EDIT_restore(-1, before);
    ASSERT_EQ(pt.size(), 1u);
    EXPECT_EQ(number_of_paths_loaded, 1);
    const path_record &r = pt[(size_t)path];
    ASSERT_EQ(r.nodes.size(), saved.nodes.size());
    for (size_t i = 0; i < r.nodes.size(); i++) {
        EXPECT_EQ(r.nodes[i].x, saved.nodes[i].x);
        EXPECT_EQ(r.nodes[i].speed, saved.nodes[i].speed);
        EXPECT_STREQ(r.nodes[i].flag, saved.nodes[i].flag);
        EXPECT_EQ(r.nodes[i].flag_value, saved.nodes[i].flag_value);
    }
    EXPECT_EQ(r.lookup.size(), saved.lookup.size());
    EXPECT_EQ(r.length, saved.length);
    // A snapshot cut short changes nothing.
    before.resize(before.size() / 2);
    PATHS_EDIT_restore(-1, before);
    EXPECT_EQ(pt.size(), 1u);
}
TEST_F(PathUndoRecord, ARecordOfOnePathLeavesTheOthersAndCanStandForACreation)
{
    make_path("KEEP", 0, 0, {{0, 0}, {10, 0}});
    make_path("EDIT", 0, 0, {{0, 0}, {20, 0}});
    std::vector<uint8_t> before = PATHS_EDIT_snapshot(1);
    pt[0].nodes[1].x = 11;
    pt[1].nodes[1].x = 21;
    PATHS_EDIT_restore(-1, before);
    EXPECT_EQ(pt[0].nodes[1].x, 11); // not in the record
    EXPECT_EQ(pt[1].nodes[1].x, 20);
    EXPECT_EQ(pt[1].length, 20);

    // Path 2 recorded while there are two paths: "no path 2".
    std::vector<uint8_t> none = PATHS_EDIT_snapshot(2);
    int created = PATHS_create(true);
    PATHS_create_path_node(created, 0, 0);
    std::vector<uint8_t> made = PATHS_EDIT_snapshot(2);
    PATHS_EDIT_restore(-1, none);
    EXPECT_EQ(pt.size(), 2u);
    EXPECT_EQ(number_of_paths_loaded, 2);
    PATHS_EDIT_restore(-1, made);
    ASSERT_EQ(pt.size(), 3u);
    EXPECT_STREQ(pt[2].name, "PATH_0000");
    EXPECT_EQ(node_points(2), points({{0, 0}}));
}
} // namespace

TEST_F(PathEditor, ShiftDeleteRemovesTheSelectedPathAndUndoPutsItBackInItsPlace)
{
    open();
    make_path("DIVE", 16, 16, {{0, 0}, {40, 0}});
    make_path("SWOOP", 16, 120, {{0, 0}, {40, 0}});
    make_path("WEAVE", 16, 220, {{0, 0}, {40, 0}});
    pick_path(30, 120); // SWOOP is nearest
    with_key(KEY_LEFT_SHIFT, CONTROL_KEY_DELETE);
    ASSERT_EQ(pt.size(), 2u);
    EXPECT_STREQ(pt[0].name, "DIVE");
    EXPECT_STREQ(pt[1].name, "WEAVE");
    with_key(KEY_LEFT_SHIFT, CONTROL_KEY_DELETE); // nothing is selected now
    EXPECT_EQ(pt.size(), 2u);
    EXPECT_EQ(EDIT_UNDO_undo_steps(), 1);
    with_key(KEY_LEFT_CONTROL, KEY_Z);
    ASSERT_EQ(pt.size(), 3u);
    EXPECT_STREQ(pt[1].name, "SWOOP");
    EXPECT_EQ(node_points(1), points({{0, 0}, {40, 0}}));
    EXPECT_FALSE(pt[1].lookup.empty());
    with_key(KEY_LEFT_CONTROL, KEY_Y);
    ASSERT_EQ(pt.size(), 2u);
    EXPECT_STREQ(pt[1].name, "WEAVE");
}
