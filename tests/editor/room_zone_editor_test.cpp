// The room zone editor (mode 1, F4) driven as a designer drives it: bands
// that make zones, the handle that selects one, the body and the edges
// that move and resize it, Delete, the autozone dialogue and undo.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "compiler/global_param_list.h"
#include "editor/editor_test_support.h"
#include "editor/room_zone_editor.h"
#include "editor/undo.h"
#include "support/test_support.h"
#include "world/roomzones.h"
#include "world/tilemaps.h"

namespace {
constexpr int KEY_Y = 25, KEY_Z = 26, KEY_F4 = 50, KEY_ESCAPE = 59, KEY_DELETE = 77;
constexpr int PANEL_X = EDIT_SCREEN_WIDTH - EDIT_PANEL_WIDTH;
// The autozone dialogue's boxes (it sits at 16, 96 in the view).
constexpr int YES_X = 96, NO_X = 288, ANSWER_Y = 160, ACCEPT_X = 192, ACCEPT_Y = 248;
constexpr int AUTOZONE_ICON_X = PANEL_X + 24, AUTOZONE_ICON_Y = 304;

using box = std::tuple<int, int, int, int>; // x, y, width, height in cells

std::vector<std::string> blank(int width, int height) { return std::vector<std::string>((size_t)height, std::string((size_t)width, '0')); }

class RoomZoneEditor : public editor_session {
  protected:
    void open_zones(int width, int height)
    {
        open(blank(width, height));
        tap(KEY_F4);
    }
    std::vector<box> zones() const
    {
        std::vector<box> out;
        for (const room_zone &z : cm[(size_t)map].zones) out.emplace_back(z.x, z.y, z.width, z.height);
        return out;
    }
    // Screen pixel of a cell's middle, and of a cell boundary.
    static int mid(int cell) { return cell * 16 + 8; }
    static int edge(int cell) { return cell * 16; }
    void band(int x1, int y1, int x2, int y2) { drag(mid(x1), mid(y1), mid(x2), mid(y2)); }
    void select_zone(int index)
    {
        const room_zone &z = cm[(size_t)map].zones[(size_t)index];
        // With another zone selected the first click only drops it.
        for (int i = 0; i < 2 && ROOMZONES_editor_selected_zone() != index; i++) click_at(edge(z.x) + 4, edge(z.y) + 4);
    }
    void autozone(bool overwrite, bool partials)
    {
        click_at(AUTOZONE_ICON_X, AUTOZONE_ICON_Y);
        click_at(overwrite ? YES_X : NO_X, ANSWER_Y);
        for (int step = 2; step <= 4; step++) click_at(ACCEPT_X, ACCEPT_Y);
        click_at(partials ? YES_X : NO_X, ANSWER_Y);
        click_at(ACCEPT_X, ANSWER_Y); // the first type
    }
};

TEST_F(RoomZoneEditor, ABandMakesAZoneOverTheCellsItCovers)
{
    open_zones(12, 10);
    band(1, 1, 3, 2);
    band(8, 6, 5, 4);  // drawn backwards: the corners are sorted
    band(10, 8, 20, 20); // past the map's corner: kept inside
    EXPECT_EQ(zones(), (std::vector<box>{{1, 1, 3, 2}, {5, 4, 4, 3}, {10, 8, 2, 2}}));
    const room_zone &z = cm[(size_t)map].zones[0];
    EXPECT_STREQ(z.type_name, "UNSET");
    EXPECT_EQ(z.type, -1);
    EXPECT_EQ(EDIT_UNDO_undo_steps(), 3);
    EXPECT_EQ(ROOMZONES_editor_selected_zone(), -1);
}

TEST_F(RoomZoneEditor, TheHandleSelectsAndTheBodyMovesTheZoneInsideTheMap)
{
    open_zones(12, 10);
    band(2, 2, 4, 3);
    click_at(72, 40); // inside but not on the handle: a band of one cell
    ASSERT_EQ(zones().size(), 2u);
    select_zone(0);
    ASSERT_EQ(ROOMZONES_editor_selected_zone(), 0);
    drag(mid(3), mid(2) + 2, mid(5), mid(4) + 2); // the body, two cells right and down
    EXPECT_EQ(zones()[0], box(4, 4, 3, 2));
    drag(mid(5), mid(4) + 2, mid(30), mid(30) + 2); // far past the corner
    EXPECT_EQ(zones()[0], box(9, 8, 3, 2));
    click_at(mid(0), mid(9)); // outside the zone: the selection is dropped
    EXPECT_EQ(ROOMZONES_editor_selected_zone(), -1);
}

TEST_F(RoomZoneEditor, CornersAndSidesResizeWithinTheMapAndToOneCellAtLeast)
{
    struct resize {
        const char *what;
        int from_x, from_y, to_x, to_y; // screen pixels
        box after;
    };
    // The zone covers cells 2..5 across and 2..4 down: its edges are at
    // pixels 32, 96 (x) and 32, 80 (y).
    const resize cases[] = {
        {"bottom-right corner past the map's edge", 96, 80, 400, 400, {2, 2, 8, 6}},
        {"top-left corner past the map's origin", 32, 32, -40, -40, {0, 0, 6, 5}},
        {"left side over the right side", 32, 56, 300, 56, {5, 2, 1, 3}},
        {"bottom side over the top side", 64, 80, 64, 0, {2, 2, 4, 1}},
        {"right side one cell in", 96, 56, 80, 56, {2, 2, 3, 3}},
        {"top side one cell up", 64, 32, 64, 16, {2, 1, 4, 4}},
    };
    for (const resize &c : cases) {
        SCOPED_TRACE(c.what);
        open_zones(10, 8);
        band(2, 2, 5, 4);
        select_zone(0);
        drag(c.from_x, c.from_y, c.to_x, c.to_y);
        EXPECT_EQ(zones(), std::vector<box>{c.after});
        TearDown();
        SetUp();
    }
}

TEST_F(RoomZoneEditor, DeleteRemovesTheSelectedZoneAndKeepsTheOthersInOrder)
{
    open_zones(12, 10);
    band(0, 0, 1, 1);
    band(3, 0, 4, 1);
    band(6, 0, 7, 1);
    tap(KEY_DELETE); // nothing selected: nothing goes
    EXPECT_EQ(zones().size(), 3u);
    select_zone(1);
    tap(KEY_DELETE);
    EXPECT_EQ(zones(), (std::vector<box>{{0, 0, 2, 2}, {6, 0, 2, 2}}));
    EXPECT_EQ(ROOMZONES_editor_selected_zone(), -1);
}

TEST_F(RoomZoneEditor, AutozoneTilesTheMapAndNoKeepsTheOldZones)
{
    open_zones(100, 60); // the room guide is 40 x 26
    band(0, 0, 1, 1);
    autozone(false, true);
    std::vector<box> got = zones();
    ASSERT_EQ(got.size(), 10u);
    EXPECT_EQ(got[0], box(0, 0, 2, 2)); // the old zone stays first
    EXPECT_EQ(got[1], box(0, 0, 40, 26));
    EXPECT_EQ(got[2], box(0, 26, 40, 26));
    EXPECT_EQ(got[3], box(40, 0, 40, 26));
    EXPECT_EQ(got[9], box(80, 52, 20, 8)); // the corner
    EXPECT_EQ(EDIT_UNDO_undo_steps(), 2); // the whole run is one step
    ctrl_tap(KEY_Z);
    EXPECT_EQ(zones(), std::vector<box>{box(0, 0, 2, 2)});

    autozone(true, false);
    EXPECT_EQ(zones().size(), 4u);
    EXPECT_EQ(zones()[0], box(0, 0, 40, 26));
}

TEST_F(RoomZoneEditor, TheAutozoneArrowsChangeTheValuesAndEscapeLeavesNothingChanged)
{
    open_zones(50, 20);
    click_at(AUTOZONE_ICON_X, AUTOZONE_ICON_Y);
    click_at(YES_X, ANSWER_Y);
    // The width's right arrow once (40 to 41); the height's left arrow held
    // until it stops at one cell.
    click_at(16 + 352 - 16, 144 + 16);
    mouse_x = 32;
    mouse_y = 184 + 16;
    press(1);
    frames(120);
    release(1);
    for (int step = 2; step <= 4; step++) click_at(ACCEPT_X, ACCEPT_Y);
    click_at(NO_X, ANSWER_Y);
    click_at(ACCEPT_X, ANSWER_Y);
    std::vector<box> made = zones();
    ASSERT_EQ(made.size(), 20u); // one column of 41 x 1 zones
    EXPECT_EQ(made[0], box(0, 0, 41, 1));
    EXPECT_EQ(made[19], box(0, 19, 41, 1));

    // Left half-way, nothing changes; opened again, the values start afresh.
    click_at(AUTOZONE_ICON_X, AUTOZONE_ICON_Y);
    click_at(YES_X, ANSWER_Y);
    tap(KEY_ESCAPE);
    EXPECT_EQ(zones(), made);
    EXPECT_EQ(EDIT_UNDO_undo_steps(), 1);
    autozone(true, true); // 40 x 26 with partials on 50 x 20: one 40 x 20 and one 10 x 20
    EXPECT_EQ(zones(), (std::vector<box>{{0, 0, 40, 20}, {40, 0, 10, 20}}));
}

TEST_F(RoomZoneEditor, UndoAndRedoRestoreEveryZoneExactly)
{
    open_zones(12, 10);
    band(1, 1, 2, 2);
    band(5, 5, 6, 6);
    select_zone(1);
    drag(mid(5) + 4, mid(5) + 4, mid(8) + 4, mid(5) + 4); // the body, three cells right
    select_zone(0);
    tap(KEY_DELETE);
    const std::vector<std::vector<box>> history = {
        {},
        {{1, 1, 2, 2}},
        {{1, 1, 2, 2}, {5, 5, 2, 2}},
        {{1, 1, 2, 2}, {8, 5, 2, 2}},
        {{8, 5, 2, 2}},
    };
    int uid_of_moved = cm[(size_t)map].zones[0].uid;
    for (int step = 4; step > 0; step--) {
        EXPECT_EQ(zones(), history[(size_t)step]) << "before undo " << step;
        ctrl_tap(KEY_Z);
    }
    EXPECT_EQ(zones(), history[0]);
    for (int step = 1; step <= 4; step++) {
        ctrl_tap(KEY_Y);
        EXPECT_EQ(zones(), history[(size_t)step]) << "after redo " << step;
    }
    EXPECT_EQ(cm[(size_t)map].zones[0].uid, uid_of_moved);
    EXPECT_EQ(cm[(size_t)map].next_zone_uid, 2);
}

TEST_F(RoomZoneEditor, ATypeComesFromTheListAndALostTypeStaysEditable)
{
    scratch_folder folder;
    write_word_lists(folder.path(), {{"ZONE_TYPES", {"ROOM", "WATER"}, ""}});
    GPL_load_global_parameter_list();
    open_zones(12, 10);
    band(0, 0, 3, 3);
    autozone(false, false); // no zone fits the guide's size; nothing made
    click_at(AUTOZONE_ICON_X, AUTOZONE_ICON_Y);
    click_at(NO_X, ANSWER_Y);
    // A 4 x 4 zone size: twelve clicks on each left arrow take 40 x 26 down.
    for (int i = 0; i < 36; i++) click_at(32, 144 + 16);
    for (int i = 0; i < 22; i++) click_at(32, 184 + 16);
    for (int step = 2; step <= 4; step++) click_at(ACCEPT_X, ACCEPT_Y);
    click_at(NO_X, ANSWER_Y);
    click_at(ACCEPT_X, ANSWER_Y + 36); // WATER
    ASSERT_EQ(zones().size(), 7u); // the old zone and six 4 x 4 zones
    EXPECT_EQ(zones()[6], box(8, 4, 4, 4));
    EXPECT_STREQ(cm[(size_t)map].zones[6].type_name, "WATER");
    EXPECT_EQ(cm[(size_t)map].zones[6].type, 1);
    // A type word the list lost is kept as written, unresolved.
    GPL_destroy_lists();
    ROOMZONES_confirm_room_zone_links();
    EXPECT_STREQ(cm[(size_t)map].zones[6].type_name, "WATER");
    EXPECT_EQ(cm[(size_t)map].zones[6].type, -1);
    select_zone(6);
    EXPECT_EQ(ROOMZONES_editor_selected_zone(), 6);
}
} // namespace
