// The AI zone editor (mode 4, F7) driven as a designer drives it: gates
// dragged along cell corners, remote connections in their three steps,
// right clicks that delete, the wrap toggles and the layer, the zones and
// leak flags rebuilt after every change and every undo, and a layer too
// large to rebuild within a frame.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "editor/ai_zone_editor.h"
#include "editor/editor_test_support.h"
#include "editor/undo.h"
#include "support/test_support.h"
#include "world/ai_zones.h"
#include "world/tilemaps.h"
#include "world/tilesets.h"

namespace {
constexpr int KEY_W = 23, KEY_Y = 25, KEY_Z = 26, KEY_1 = 28, KEY_F3 = 49, KEY_F7 = 53;
constexpr int LEFT = 1, RIGHT = 2;
constexpr int PANEL_X = EDIT_SCREEN_WIDTH - EDIT_PANEL_WIDTH;
constexpr int REMOTE_ICON_X = PANEL_X + 56 + 8, MODE_ICON_Y = 32 + 8;
constexpr int WRAP_H_BOX_Y = 96 + 8, WRAP_V_BOX_Y = 128 + 8, BOX_X = PANEL_X + 40;
constexpr int LAYER_PLUS_X = PANEL_X + 208 + 8, LAYER_ICON_Y = 168 + 8, REBUILD_BOX_Y = 300 + 8;

using gate_ends = std::tuple<int, int, int, int>;
using remote_record = std::tuple<int, int, int, int, int>; // start x, y, end x, y, direction

// Screen pixel of a cell corner and of a cell's middle (16-pixel cells, zoom 1).
int corner(int c) { return c * 16; }
int middle(int c) { return c * 16 + 8; }

class AiZoneEditor : public editor_session {
  protected:
    // Opens the map with tile 1 solid (walls) and every other tile open,
    // and enters the AI zone editor.
    void open_walls(const std::vector<std::string> &rows, int layers = 1)
    {
        open(rows, layers);
        ts[0].tiles[1].solid_sides = 15;
        tap(KEY_F7);
    }
    int groups() const
    {
        std::set<int> seen;
        for (const ai_zone &zone : cm[(size_t)map].ai_zones) seen.insert(zone.group);
        return (int)seen.size();
    }
    int group_at(int x, int y) const
    {
        for (const ai_zone &zone : cm[(size_t)map].ai_zones) {
            if (x >= zone.x && y >= zone.y && x < zone.x + zone.width && y < zone.y + zone.height) return zone.group;
        }
        return -1;
    }
    std::vector<gate_ends> gates() const
    {
        std::vector<gate_ends> out;
        for (const ai_gate &g : cm[(size_t)map].gates) out.emplace_back(g.start_x, g.start_y, g.end_x, g.end_y);
        return out;
    }
    std::vector<remote_record> remotes() const
    {
        std::vector<remote_record> out;
        for (const ai_remote_connection &r : cm[(size_t)map].remotes)
            out.emplace_back(r.start_x, r.start_y, r.end_x, r.end_y, r.direction);
        return out;
    }
    void gate(int x1, int y1, int x2, int y2) { drag(corner(x1), corner(y1), corner(x2), corner(y2)); }
    void right_click_at(int x, int y)
    {
        mouse_x = x;
        mouse_y = y;
        press(RIGHT);
        release(RIGHT);
    }
    void remote_mode() { click_at(REMOTE_ICON_X, MODE_ICON_Y); }
};

const std::vector<std::string> CORRIDOR = {
    "1111111111",
    "1000000001",
    "1111111111",
};

// Two closed rooms side by side.
const std::vector<std::string> TWO_ROOMS = {
    "11111111",
    "10011001",
    "10011001",
    "11111111",
};

TEST_F(AiZoneEditor, AGateAcrossACorridorSplitsItsGroupInTwoAndUndoJoinsItAgain)
{
    open_walls(CORRIDOR);
    EXPECT_EQ(groups(), 1);
    EXPECT_EQ(group_at(1, 1), group_at(8, 1));
    gate(5, 1, 5, 2); // a vertical gate on the boundary between columns 4 and 5
    EXPECT_EQ(gates(), std::vector<gate_ends>{gate_ends(5, 1, 5, 2)});
    EXPECT_EQ(groups(), 2);
    EXPECT_NE(group_at(4, 1), group_at(5, 1));
    const ai_gate &g = cm[(size_t)map].gates[0];
    EXPECT_EQ(g.group_a, group_at(4, 1));
    EXPECT_EQ(g.group_b, group_at(5, 1));
    EXPECT_EQ(g.leaked, 0);
    EXPECT_EQ(EDIT_UNDO_undo_steps(), 1);

    ctrl_tap(KEY_Z); // the zones follow the undone gate without another edit
    EXPECT_TRUE(gates().empty());
    EXPECT_EQ(groups(), 1);
    ctrl_tap(KEY_Y);
    EXPECT_EQ(gates().size(), 1u);
    EXPECT_EQ(groups(), 2);
}

TEST_F(AiZoneEditor, GatesAreSortedKeptOnTheMapAndFlaggedWhenTheyLeak)
{
    struct gate_case {
        const char *what;
        int from_x, from_y, to_x, to_y; // screen pixels
        gate_ends made;
        int groups;
        bool leaked;
    };
    // A 6 x 4 open room: a gate all the way across splits it; a short one
    // leaves one group and is flagged leaked.
    const gate_case cases[] = {
        {"right to left past both edges", 200, corner(2), -50, corner(2) + 3, {0, 2, 6, 2}, 2, false},
        {"bottom to top past both edges", corner(3) - 4, 300, corner(3) + 2, -30, {3, 0, 3, 4}, 2, false},
        {"a short gate inside the room", corner(1), corner(1), corner(3), corner(1), {1, 1, 3, 1}, 1, true},
        {"corners snap to the nearest", corner(2) + 7, corner(4) - 7, corner(2) - 6, corner(0) + 7, {2, 0, 2, 4}, 2, false},
    };
    for (const gate_case &c : cases) {
        SCOPED_TRACE(c.what);
        open_walls({"000000", "000000", "000000", "000000"});
        drag(c.from_x, c.from_y, c.to_x, c.to_y);
        ASSERT_EQ(gates(), std::vector<gate_ends>{c.made});
        EXPECT_EQ(groups(), c.groups);
        EXPECT_EQ(cm[(size_t)map].gates[0].leaked, c.leaked ? 1 : 0);
        TearDown();
        SetUp();
    }
}

TEST_F(AiZoneEditor, ADiagonalOrEmptyGateIsRefusedWithAMessage)
{
    open_walls(CORRIDOR);
    gate(2, 1, 4, 2);
    EXPECT_TRUE(gates().empty());
    EXPECT_NE(std::string(EDIT_status_text()).find("ONE ROW OR ONE COLUMN"), std::string::npos) << EDIT_status_text();
    gate(3, 1, 3, 1); // a click: no gate, nothing to undo
    EXPECT_TRUE(gates().empty());
    EXPECT_EQ(EDIT_UNDO_undo_steps(), 0);
    EXPECT_EQ(groups(), 1);
}

TEST_F(AiZoneEditor, TheRightButtonDeletesTheNearestGate)
{
    open_walls(CORRIDOR);
    gate(3, 1, 3, 2);
    gate(7, 1, 7, 2);
    ASSERT_EQ(groups(), 3);
    right_click_at(corner(7) + 10, corner(1)); // nearer the second gate's middle
    EXPECT_EQ(gates(), std::vector<gate_ends>{gate_ends(3, 1, 3, 2)});
    EXPECT_EQ(groups(), 2);
    EXPECT_EQ(EDIT_UNDO_undo_steps(), 3);
    ctrl_tap(KEY_Z);
    EXPECT_EQ(gates().size(), 2u);
    EXPECT_EQ(groups(), 3);
}

TEST_F(AiZoneEditor, ARemoteConnectionIsMadeInThreeStepsAndJoinsTwoRooms)
{
    open_walls(TWO_ROOMS);
    ASSERT_EQ(groups(), 2);
    remote_mode();
    ASSERT_EQ(AIZONES_editor_mode(), 1);
    // Press on cell (2, 1), let go below it: the direction is down (2).
    mouse_x = middle(2);
    mouse_y = middle(1);
    press(LEFT);
    EXPECT_EQ(AIZONES_editor_remote_stage(), 1);
    mouse_y = middle(1) + 40;
    frame();
    release(LEFT);
    EXPECT_EQ(AIZONES_editor_remote_stage(), 2);
    EXPECT_EQ(groups(), 2); // nothing joined before the end is chosen
    click_at(middle(5), middle(2));
    EXPECT_EQ(AIZONES_editor_remote_stage(), 0);
    EXPECT_EQ(remotes(), std::vector<remote_record>{remote_record(2, 1, 5, 2, 2)});
    EXPECT_EQ(groups(), 1);
    EXPECT_EQ(EDIT_UNDO_undo_steps(), 1); // the three steps are one undo step
    ctrl_tap(KEY_Z);
    EXPECT_TRUE(remotes().empty());
    EXPECT_EQ(groups(), 2);
}

TEST_F(AiZoneEditor, ARightClickDropsAHalfMadeConnectionOrDeletesTheNearestOne)
{
    open_walls(TWO_ROOMS);
    remote_mode();
    click_at(middle(1), middle(1));  // start, let go where it was pressed: left (3)
    click_at(middle(6), middle(2)); // end, far outside the map: kept on its edge
    click_at(middle(2), middle(2));
    click_at(middle(20), middle(-9));
    ASSERT_EQ(remotes(), (std::vector<remote_record>{{1, 1, 6, 2, 3}, {2, 2, 7, 0, 3}}));
    click_at(middle(1), middle(2)); // a third, dropped half-way
    EXPECT_EQ(remotes().size(), 3u);
    right_click_at(middle(1), middle(2));
    EXPECT_EQ(remotes().size(), 2u);
    EXPECT_EQ(AIZONES_editor_remote_stage(), 0);
    EXPECT_EQ(EDIT_UNDO_undo_steps(), 2);
    right_click_at(middle(7), middle(0)); // nearest the second's end
    EXPECT_EQ(remotes(), std::vector<remote_record>{remote_record(1, 1, 6, 2, 3)});
    EXPECT_EQ(groups(), 1);
}

TEST_F(AiZoneEditor, TheWrapTogglesAndTheLayerChooseWhatTheZonesCover)
{
    // A corridor broken by a wall in the middle: with horizontal wrap its
    // two ends meet across the map's edge. Layer 1 has no middle wall.
    open({"1111111", "0011100", "1111111"}, 2);
    ts[0].tiles[1].solid_sides = 15;
    for (int x = 2; x <= 4; x++) cm[(size_t)map].tiles[(size_t)(x + 7 * (1 + 3 * 1))] = 0;
    tap(KEY_F7);
    EXPECT_EQ(groups(), 2);
    click_at(BOX_X, WRAP_H_BOX_Y);
    EXPECT_EQ(groups(), 1);
    EXPECT_EQ(group_at(0, 1), group_at(6, 1));
    click_at(BOX_X, WRAP_H_BOX_Y);
    EXPECT_EQ(groups(), 2);
    click_at(BOX_X, WRAP_V_BOX_Y); // the top and bottom rows are walls: nothing joins
    EXPECT_EQ(groups(), 2);

    click_at(LAYER_PLUS_X, LAYER_ICON_Y);
    EXPECT_EQ(edit_frame.layer, 1);
    EXPECT_EQ(groups(), 1);
    EXPECT_EQ(group_at(3, 1), group_at(0, 1));
    click_at(LAYER_PLUS_X, LAYER_ICON_Y); // there is no layer 2
    EXPECT_EQ(edit_frame.layer, 1);
    tap(KEY_1); // layer 0 again
    EXPECT_EQ(groups(), 2);
    EXPECT_EQ(group_at(3, 1), -1);
}

TEST_F(AiZoneEditor, UndoingAWallPaintedInTheTileModeRebuildsTheZones)
{
    open_walls(CORRIDOR);
    tap(KEY_F3);
    tap(KEY_W); // the brush becomes tile 1, a wall
    click_at(middle(4), middle(1));
    ASSERT_EQ(map_rows(map)[1], "1000100001");
    tap(KEY_F7);
    EXPECT_EQ(groups(), 2);
    ctrl_tap(KEY_Z); // in the AI zone editor: the wall goes, the corridor is one again
    EXPECT_EQ(map_rows(map)[1], "1000000001");
    EXPECT_EQ(groups(), 1);
    ctrl_tap(KEY_Y);
    EXPECT_EQ(groups(), 2);
}

TEST_F(AiZoneEditor, ALargeLayerIsRebuiltOnlyWhenAskedWithAMessageFirst)
{
    // One cell more each way than a rebuild within a frame allows.
    int side = 2049;
    ASSERT_GT((int64_t)side * side, AIZONES_AUTO_REBUILD_CELLS);
    std::vector<std::string> rows((size_t)side, std::string((size_t)side, '0'));
    rows[0][0] = '1';
    open_walls(rows);
    EXPECT_TRUE(AIZONES_editor_zones_stale());
    EXPECT_TRUE(cm[(size_t)map].ai_zones.empty());
    EXPECT_NE(std::string(EDIT_status_text()).find("REBUILD ZONES"), std::string::npos) << EDIT_status_text();

    gate(1, 0, 1, 1); // an edit does not rebuild either
    EXPECT_EQ(gates().size(), 1u);
    EXPECT_TRUE(cm[(size_t)map].ai_zones.empty());

    mouse_x = BOX_X;
    mouse_y = REBUILD_BOX_Y;
    press(LEFT);
    // The frame of the click only says what is coming; the next one rebuilds.
    EXPECT_STREQ(EDIT_status_text(), "REBUILDING AI ZONES...");
    EXPECT_TRUE(cm[(size_t)map].ai_zones.empty());
    release(LEFT);
    EXPECT_FALSE(AIZONES_editor_zones_stale());
    EXPECT_EQ(groups(), 1);
    EXPECT_NE(std::string(EDIT_status_text()).find("AI ZONES REBUILT"), std::string::npos) << EDIT_status_text();
}

TEST_F(AiZoneEditor, RouteTablesTooLargeToUseAreReportedInTheStatusLine)
{
    // Pillars on every odd cell: one region cut into thousands of small zones.
    std::vector<std::string> rows(200, std::string(200, '0'));
    for (int y = 1; y < 200; y += 2) {
        for (int x = 1; x < 200; x += 2) rows[(size_t)y][(size_t)x] = '1';
    }
    open_walls(rows);
    EXPECT_EQ(groups(), 1);
    ASSERT_GT(AIZONES_calculate_probable_memory_usage(map), (int64_t)256 << 20);
    EXPECT_NE(std::string(EDIT_status_text()).find("ROUTE TABLES WOULD NEED"), std::string::npos) << EDIT_status_text();
}

TEST_F(AiZoneEditor, UndoAndRedoWalkEveryStepOfTheModeWithTheZones)
{
    open_walls(TWO_ROOMS);
    gate(2, 1, 2, 3);                   // splits the left room
    remote_mode();
    click_at(middle(1), middle(1));
    click_at(middle(6), middle(1));     // joins the rooms
    right_click_at(middle(6), middle(1)); // and goes again
    struct step {
        size_t gates, remotes;
        int groups;
    };
    const std::vector<step> history = {{0, 0, 2}, {1, 0, 3}, {1, 1, 2}, {1, 0, 3}};
    for (int s = 3; s >= 0; s--) {
        SCOPED_TRACE(s);
        EXPECT_EQ(gates().size(), history[(size_t)s].gates);
        EXPECT_EQ(remotes().size(), history[(size_t)s].remotes);
        EXPECT_EQ(groups(), history[(size_t)s].groups);
        if (s > 0) ctrl_tap(KEY_Z);
    }
    for (int s = 1; s <= 3; s++) {
        SCOPED_TRACE(s);
        ctrl_tap(KEY_Y);
        EXPECT_EQ(gates().size(), history[(size_t)s].gates);
        EXPECT_EQ(remotes().size(), history[(size_t)s].remotes);
        EXPECT_EQ(groups(), history[(size_t)s].groups);
    }
}

// The real binary, headless on a copy of the sample game: a gate drawn in
// mode 4 and two connected waypoints made in mode 5 are in the map's text
// file after Ctrl+S. (A click is followed by two ticks so that the next
// press is a new one.)
TEST(AiEditorsRun, AGateAndTwoConnectedWaypointsAreSavedWithTheMap)
{
    scratch_folder folder;
    copy_sample_game(folder.path());
    const std::string map_file = folder.path() + "/kestran/tilemaps/FOUNDRY.TXT";
    ASSERT_NE(read_file(map_file).find("#AI ZONE GATE DATA = 0\n"), std::string::npos);
    write_file(folder.path() + "/script.txt",
               "wait 2\ntap F7\nwait 2\n"
               "mouse 32 144\ndown LMB\nwait 1\nmouse 160 146\nwait 1\nmouse 290 142\nwait 1\nup LMB\nwait 2\n"
               "tap F8\nwait 2\n"
               "click 64 64\nwait 2\nclick 165 99\nwait 2\n" // two waypoints, on the grid
               "click 496 48\nwait 2\nclick 66 62\nwait 2\n"  // connect state: the second with the first
               "down LCTRL\ntap S\nwait 1\nup LCTRL\nwait 1\n"
               "tap ESC\nwait 2\ntap ESC\nwait 2\n");
    run_result run = run_kestran({"-headless", "-edit", "kestran", "FOUNDRY", "-inputscript", "script.txt"},
                                 folder.path());
    ASSERT_EQ(run.exit_code, 0) << run.output;
    std::string text = read_file(map_file);
    auto block = [&](const char *from, const char *to) {
        size_t start = text.find(from), end = text.find(to, start);
        return start == std::string::npos || end == std::string::npos ? std::string() : text.substr(start, end - start);
    };
    EXPECT_EQ(block("#AI ZONE GATE DATA", "#END OF AI ZONE GATE DATA"),
              "#AI ZONE GATE DATA = 1\n\n\t#GATE NUMBER = 0\n\t#START X = 2\n\t#START Y = 9\n\t#END X = 18\n"
              "\t#END Y = 9\n\n");
    EXPECT_EQ(block("#AI NODE DATA", "#END OF AI NODE DATA"),
              "#AI NODE DATA = 2\n\n"
              "\t#WAYPOINT NUMBER = 0\n\t\t#UNIQUE IDENTIFIER NUMBER = 0\n\t\t#X POS = 64\n\t\t#Y POS = 64\n"
              "\t\t#ID TYPE: UNSET\n\t\t#LOCATION TYPE: UNSET\n\t\t#CONNECTIONS = 1\n\t\t\t#CONNECTION (0) = 1(0)\n\n"
              "\t#WAYPOINT NUMBER = 1\n\t\t#UNIQUE IDENTIFIER NUMBER = 1\n\t\t#X POS = 160\n\t\t#Y POS = 96\n"
              "\t\t#ID TYPE: UNSET\n\t\t#LOCATION TYPE: UNSET\n\t\t#CONNECTIONS = 1\n\t\t\t#CONNECTION (0) = 0(0)\n\n");
}

// The guide's pictures of the two modes.
TEST(AiEditorsScreens, TheAiZoneEditorShowsZonesGatesAndARemoteConnection)
{
    expect_editor_screen("editor_ai_zones.png", {"-edit", "kestran", "FOUNDRY"},
                         "wait 2\ntap F7\nwait 2\n"
                         // a gate across the shaft, and a short one that leaks
                         "mouse 32 144\ndown LMB\nwait 1\nmouse 160 146\nwait 1\nmouse 288 144\nwait 1\nup LMB\nwait 2\n"
                         "mouse 96 320\ndown LMB\nwait 1\nmouse 96 368\nwait 1\nup LMB\nwait 2\n"
                         // a remote connection leaving right
                         "click 448 40\nwait 2\n"
                         "mouse 104 312\ndown LMB\nwait 1\nmouse 120 312\nwait 1\nup LMB\nwait 2\n"
                         "click 248 408\nwait 2\n"
                         "mouse 200 250\nwait 3\nscreenshot shot.png\nwait 2\n");
}

TEST(AiEditorsScreens, TheWaypointEditorShowsARouteAndTheSelectedWaypoint)
{
    expect_editor_screen("editor_waypoints.png", {"-edit", "kestran", "FOUNDRY"},
                         "wait 2\ntap F8\nwait 2\n"
                         "click 64 64\nwait 2\nclick 160 96\nwait 2\nclick 240 208\nwait 2\nclick 96 256\nwait 2\n"
                         "click 496 48\nwait 2\n" // connect state
                         "click 64 64\nwait 2\nclick 160 96\nwait 2\nclick 240 208\nwait 2\nclick 96 256\nwait 2\n"
                         "click 456 48\nwait 2\n" // select state
                         "mouse 200 320\nwait 3\nscreenshot shot.png\nwait 2\n");
}
} // namespace

