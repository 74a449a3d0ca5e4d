// The waypoint editor (mode 5, F8) driven as a designer drives it: waypoints
// made on the grid, rubber bands that choose them (shift adds, control
// removes), drags by the body and by the x and y handles, connections made
// both ways and taken away, deletes, types and locations from the word
// lists, copies, and undo over all of it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "compiler/global_param_list.h"
#include "editor/editor_test_support.h"
#include "editor/undo.h"
#include "editor/waypoint_editor.h"
#include "support/test_support.h"
#include "world/ai_nodes.h"
#include "world/tilemaps.h"

namespace {
constexpr int KEY_Y = 25, KEY_Z = 26, KEY_F8 = 54, KEY_DELETE = 77;
constexpr int LEFT = 1;
constexpr int PANEL_X = EDIT_SCREEN_WIDTH - EDIT_PANEL_WIDTH;
// The panel's state icons (create, select, connect, delete) and copy icons
// (in place, up, right, down, left), 40 pixels apart.
constexpr int ICON_Y = 32 + 8, COPY_Y = 260 + 8;
int state_icon(int i) { return PANEL_X + 16 + 8 + i * 40; }
int copy_icon(int i) { return PANEL_X + 16 + 8 + i * 40; }
constexpr int TYPE_BOX_Y = 116 + 8, LOCATION_BOX_Y = 152 + 8, BOX_X = PANEL_X + 40;
// A word of the picker (it opens at 80, 48): row n of the entries column.
int picker_row_y(int n) { return 48 + 24 + n * 8 + 4; }
constexpr int PICKER_WORD_X = 300;

using point = std::pair<int, int>;

std::vector<std::string> blank(int width, int height)
{
    return std::vector<std::string>((size_t)height, std::string((size_t)width, '0'));
}

class WaypointEditor : public editor_session {
  protected:
    // A 10 x 8 map of 16-pixel cells (160 x 128 pixels), the grid 16.
    void open_waypoints(int width = 10, int height = 8)
    {
        open(blank(width, height));
        tap(KEY_F8);
    }
    std::vector<waypoint> &nodes() { return cm[(size_t)map].waypoints; }
    std::vector<point> positions()
    {
        std::vector<point> out;
        for (const waypoint &w : nodes()) out.emplace_back(w.x, w.y);
        return out;
    }
    std::vector<int> selected()
    {
        std::vector<int> out;
        for (int i = 0; i < (int)nodes().size(); i++) {
            if (nodes()[(size_t)i].select_state == 1) out.push_back(i);
        }
        return out;
    }
    // The uids waypoint i is connected to, in order.
    std::vector<int> links(int i) { return nodes()[(size_t)i].connection_uid; }
    void make(int x, int y) { click_at(x, y); } // in create state
    void choose_state(int i) { click_at(state_icon(i), ICON_Y); }
    void band(int x1, int y1, int x2, int y2, int key = -1)
    {
        if (key >= 0) hold(key, true);
        drag(x1, y1, x2, y2);
        if (key >= 0) hold(key, false);
        frame();
    }
};

TEST_F(WaypointEditor, WaypointsAreMadeOnTheGridAndKeptOnTheMap)
{
    open_waypoints();
    const point clicks[] = {{37, 50}, {16, 16}, {300, 20}, {20, -30}, {-5, 500}};
    for (const point &p : clicks) make(p.first, p.second);
    EXPECT_EQ(positions(), (std::vector<point>{{32, 48}, {16, 16}, {144, 16}, {16, 0}, {0, 112}}));
    EXPECT_EQ(selected(), std::vector<int>{4}); // the newest is the selection
    std::vector<int> uids;
    for (const waypoint &w : nodes()) uids.push_back(w.uid);
    EXPECT_EQ(uids, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_STREQ(nodes()[0].type_name, "UNSET");
    EXPECT_EQ(EDIT_UNDO_undo_steps(), 5);
}

TEST_F(WaypointEditor, ConnectingTwiceLeavesOneConnectionEachWayAndSelfConnectionIsRefused)
{
    open_waypoints();
    make(32, 32);
    make(96, 32); // selected
    choose_state(2);
    click_at(33, 31);  // connects 1 with 0; 0 becomes the selection
    click_at(95, 33);  // 0 with 1 again: nothing new
    EXPECT_EQ(links(0), std::vector<int>{1});
    EXPECT_EQ(links(1), std::vector<int>{0});
    EXPECT_EQ(nodes()[0].connection_index, std::vector<int>{1});
    EXPECT_EQ(nodes()[1].connection_index, std::vector<int>{0});
    EXPECT_EQ(EDIT_UNDO_undo_steps(), 3); // two waypoints and one connection

    ASSERT_EQ(AINODES_editor_selected(), 1);
    click_at(96, 32); // the selected waypoint itself
    EXPECT_NE(std::string(EDIT_status_text()).find("CANNOT BE CONNECTED TO ITSELF"), std::string::npos)
        << EDIT_status_text();
    EXPECT_EQ(links(1), std::vector<int>{0});
    EXPECT_EQ(EDIT_UNDO_undo_steps(), 3);
    click_at(140, 100); // no waypoint there: nothing
    EXPECT_EQ(links(0), std::vector<int>{1});
}

TEST_F(WaypointEditor, DeletingAWaypointRemovesEveryConnectionToIt)
{
    open_waypoints();
    make(16, 16);
    make(80, 16);
    make(80, 80);
    make(16, 80);
    choose_state(2);
    // A route 3-0-1-2-0 (clicks go on from the last one reached).
    for (point p : {point{16, 16}, point{80, 16}, point{80, 80}, point{16, 16}}) click_at(p.first, p.second);
    ASSERT_EQ(links(0), (std::vector<int>{3, 1, 2}));
    choose_state(3);
    click_at(80, 17); // waypoint 1 (uid 1)
    ASSERT_EQ(nodes().size(), 3u);
    EXPECT_EQ(positions(), (std::vector<point>{{16, 16}, {80, 80}, {16, 80}}));
    EXPECT_EQ(links(0), (std::vector<int>{3, 2}));
    EXPECT_EQ(links(1), std::vector<int>{0});
    EXPECT_EQ(links(2), std::vector<int>{0});
    EXPECT_EQ(nodes()[0].connection_index, (std::vector<int>{2, 1}));

    // With shift, a click near a line takes that connection away both ways;
    // far from every line it does nothing.
    hold(EDITOR_KEY_LEFT_SHIFT, true);
    click_at(60, 60);  // on the line 0-2, (16, 16) to (80, 80)
    click_at(140, 40); // near no line
    hold(EDITOR_KEY_LEFT_SHIFT, false);
    frame();
    EXPECT_EQ(nodes().size(), 3u);
    EXPECT_EQ(links(0), std::vector<int>{3});
    EXPECT_TRUE(links(1).empty());
    EXPECT_EQ(links(2), std::vector<int>{0});
}

TEST_F(WaypointEditor, RubberBandsSelectAndShiftAddsAndControlRemoves)
{
    open_waypoints(20, 8);
    for (int i = 0; i < 5; i++) make(16 + i * 48, 48); // x 16, 64, 112, 160, 208
    choose_state(1);
    struct step {
        const char *what;
        int x1, x2, key;
        std::vector<int> after;
    };
    const step steps[] = {
        {"a band over the first two", 0, 70, -1, {0, 1}},
        {"a new band replaces the selection", 100, 170, -1, {2, 3}},
        {"shift adds", 200, 230, EDITOR_KEY_LEFT_SHIFT, {2, 3, 4}},
        {"control removes", 150, 170, EDITOR_KEY_LEFT_CONTROL, {2, 4}},
        {"a click on nothing selects nothing", 300, 300, -1, {}},
    };
    for (const step &s : steps) {
        SCOPED_TRACE(s.what);
        band(s.x1, 20, s.x2, 80, s.key);
        EXPECT_EQ(selected(), s.after);
        EXPECT_EQ(AINODES_editor_state(), AINODES_STATE_SELECT);
    }
    click_at(112, 48); // a click on one waypoint selects it alone
    EXPECT_EQ(selected(), std::vector<int>{2});
    EXPECT_EQ(AINODES_editor_selected(), 2);
    EXPECT_EQ(EDIT_UNDO_undo_steps(), 5); // selecting changes nothing to undo
}

TEST_F(WaypointEditor, DragsMoveTheSelectionOnTheGridAndKeepItOnTheMap)
{
    struct drag_case {
        const char *what;
        point from, to;
        std::vector<point> after;
    };
    // Waypoints at (32, 32) and (64, 48), both selected; the map is 160 x 128.
    const drag_case cases[] = {
        {"the body, snapped to the grid", {32, 32}, {70, 75}, {{64, 64}, {96, 80}}},
        {"the x handle moves along x only", {32 + 32, 32}, {32 + 32 + 40, 90}, {{64, 32}, {96, 48}}},
        {"the y handle moves along y only", {32, 32 + 32}, {100, 32 + 32 + 35}, {{32, 64}, {64, 80}}},
        {"past the map's corner the selection stops at its edge", {32, 32}, {600, 600}, {{127, 111}, {159, 127}}},
        {"past the origin", {64, 48}, {-100, -100}, {{0, 0}, {32, 16}}},
    };
    for (const drag_case &c : cases) {
        SCOPED_TRACE(c.what);
        open_waypoints();
        make(32, 32);
        make(64, 48);
        choose_state(1);
        band(0, 0, 100, 100);
        ASSERT_EQ(selected(), (std::vector<int>{0, 1}));
        drag(c.from.first, c.from.second, c.to.first, c.to.second);
        EXPECT_EQ(positions(), c.after);
        EXPECT_EQ(EDIT_UNDO_undo_steps(), 3); // the whole drag is one step
        TearDown();
        SetUp();
    }
}

TEST_F(WaypointEditor, TypeAndLocationComeFromTheirListsAndALostWordStaysEditable)
{
    scratch_folder folder;
    write_word_lists(folder.path(), {{"AI_NODE_TYPES", {"COVER", "GUARD", "PATROL"}, ""},
                                     {"LOCATION_TYPES", {"HALL", "ROOF"}, ""}});
    GPL_load_global_parameter_list();
    open_waypoints();
    make(48, 48);
    click_at(BOX_X, TYPE_BOX_Y);
    click_at(PICKER_WORD_X, picker_row_y(2)); // PATROL
    click_at(BOX_X, LOCATION_BOX_Y);
    click_at(PICKER_WORD_X, picker_row_y(1)); // ROOF
    const waypoint &w = nodes()[0];
    EXPECT_STREQ(w.type_name, "PATROL");
    EXPECT_EQ(w.type, 2);
    EXPECT_STREQ(w.location_name, "ROOF");
    EXPECT_EQ(w.location, 1);
    EXPECT_EQ(EDIT_UNDO_undo_steps(), 3);

    // The list lost its words: the names stay as written, unresolved, and
    // the picker still opens on them; its UNSET row clears the type.
    GPL_destroy_lists();
    AINODES_confirm_waypoint_links();
    EXPECT_STREQ(nodes()[0].type_name, "PATROL");
    EXPECT_EQ(nodes()[0].type, -1);
    write_word_lists(folder.path(), {{"AI_NODE_TYPES", {"COVER"}, ""}});
    GPL_load_global_parameter_list();
    click_at(BOX_X, TYPE_BOX_Y);
    click_at(PICKER_WORD_X, picker_row_y(1)); // the row after the last word
    EXPECT_STREQ(nodes()[0].type_name, "UNSET");
    EXPECT_EQ(nodes()[0].type, -1);
    EXPECT_STREQ(nodes()[0].location_name, "ROOF");
    ctrl_tap(KEY_Z);
    EXPECT_STREQ(nodes()[0].type_name, "PATROL");
}

TEST_F(WaypointEditor, CopiesGoFourPixelsEachWayWithTheirConnectionsAndBecomeTheSelection)
{
    struct copy_case {
        int icon;
        point offset;
    };
    const copy_case cases[] = {{0, {0, 0}}, {1, {0, -4}}, {2, {4, 0}}, {3, {0, 4}}, {4, {-4, 0}}};
    for (const copy_case &c : cases) {
        SCOPED_TRACE(c.icon);
        open_waypoints();
        make(32, 32);
        make(96, 64);
        make(144, 112);
        choose_state(2);
        click_at(96, 64); // connects 2 with 1
        choose_state(1);
        band(20, 20, 100, 70); // waypoints 0 and 1
        click_at(copy_icon(c.icon), COPY_Y);
        ASSERT_EQ(nodes().size(), 5u);
        EXPECT_EQ(positions()[3], point(32 + c.offset.first, 32 + c.offset.second));
        EXPECT_EQ(positions()[4], point(96 + c.offset.first, 64 + c.offset.second));
        EXPECT_EQ(selected(), (std::vector<int>{3, 4}));
        // 1 was connected to 2 (not copied): the copy of 1 has no connection.
        EXPECT_TRUE(links(3).empty());
        EXPECT_TRUE(links(4).empty());
        TearDown();
        SetUp();
    }
    // Copies of two connected waypoints are connected to each other.
    open_waypoints();
    make(32, 32);
    make(96, 64);
    choose_state(2);
    click_at(32, 32);
    choose_state(1);
    band(20, 20, 100, 70);
    click_at(copy_icon(2), COPY_Y);
    ASSERT_EQ(nodes().size(), 4u);
    EXPECT_EQ(links(2), std::vector<int>{nodes()[3].uid});
    EXPECT_EQ(links(3), std::vector<int>{nodes()[2].uid});
    EXPECT_EQ(links(0), std::vector<int>{1});
    // At the map's edge a copy stays on the map.
    band(0, 0, 159, 127);
    drag(36, 32, 600, 32); // the whole selection to the right edge: 100 + 59
    ASSERT_EQ(positions()[3], point(159, 64));
    click_at(copy_icon(2), COPY_Y);
    ASSERT_EQ(nodes().size(), 8u);
    EXPECT_EQ(positions()[7], point(159, 64));
    EXPECT_EQ(positions()[6], point(36 + 59 + 4, 32));
}

TEST_F(WaypointEditor, TheDeleteKeyRemovesTheSelectionAndItsConnections)
{
    open_waypoints();
    make(16, 16);
    make(48, 16);
    make(80, 16);
    choose_state(2);
    click_at(16, 16); // 2-0
    click_at(48, 16); // 0-1
    choose_state(1);
    band(0, 0, 20, 20);
    band(70, 0, 90, 20, EDITOR_KEY_LEFT_SHIFT);
    ASSERT_EQ(selected(), (std::vector<int>{0, 2}));
    tap(KEY_DELETE);
    ASSERT_EQ(nodes().size(), 1u);
    EXPECT_EQ(nodes()[0].uid, 1);
    EXPECT_TRUE(links(0).empty());
    ctrl_tap(KEY_Z); // one step brings both back with their connections
    ASSERT_EQ(nodes().size(), 3u);
    EXPECT_EQ(links(0), (std::vector<int>{2, 1}));
    EXPECT_EQ(nodes()[0].connection_index, (std::vector<int>{2, 1}));
}

TEST_F(WaypointEditor, UndoAndRedoWalkEveryKindOfStep)
{
    open_waypoints();
    make(16, 16);            // 1: a waypoint
    make(64, 16);            // 2: another
    choose_state(2);
    click_at(16, 16);        // 3: connected
    choose_state(1);
    drag(16, 16, 16, 64);    // 4: 0 dragged down (it is the selection)
    click_at(copy_icon(2), COPY_Y); // 5: copied right
    choose_state(3);
    click_at(64, 16);        // 6: waypoint 1 deleted
    struct snapshot {
        std::vector<point> at;
        std::vector<std::vector<int>> links;
    };
    const std::vector<snapshot> history = {
        {{}, {}},
        {{{16, 16}}, {{}}},
        {{{16, 16}, {64, 16}}, {{}, {}}},
        {{{16, 16}, {64, 16}}, {{1}, {0}}},
        {{{16, 64}, {64, 16}}, {{1}, {0}}},
        {{{16, 64}, {64, 16}, {20, 64}}, {{1}, {0}, {}}},
        {{{16, 64}, {20, 64}}, {{}, {}}},
    };
    auto check = [&](size_t s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(positions(), history[s].at);
        std::vector<std::vector<int>> got;
        for (int i = 0; i < (int)nodes().size(); i++) got.push_back(links(i));
        EXPECT_EQ(got, history[s].links);
    };
    for (size_t s = history.size() - 1; s > 0; s--) {
        check(s);
        ctrl_tap(KEY_Z);
    }
    check(0);
    for (size_t s = 1; s < history.size(); s++) {
        ctrl_tap(KEY_Y);
        check(s);
    }
    EXPECT_EQ(cm[(size_t)map].next_waypoint_uid, 3);
}
} // namespace
