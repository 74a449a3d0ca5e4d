// The tilemap editing operations and the undo history, on small maps drawn
// as rows of characters.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/editor_test_support.h"
#include "editor/tilemap_ops.h"
#include "editor/undo.h"
#include "world/tilemaps.h"

namespace {
using rows = std::vector<std::string>;

EDIT_brush single(int tile)
{
    EDIT_brush brush;
    brush.tiles[0] = (int16_t)tile;
    return brush;
}

class TilemapOps : public ::testing::Test {
  protected:
    void TearDown() override { clear_editor_world(); }
};

TEST_F(TilemapOps, GrabbingARectangleMakesABrushStartingAtItsTopLeftCell)
{
    int map = make_editor_map({"012345", "123456", "234567", "345678", "456789", "56789a"});
    // A right-drag from (5, 5) to (2, 3): corners sorted, 4 x 3 cells.
    EDIT_brush brush = TILEMAPS_copy_map_section(map, 0, 2, 3, 4, 3, 1);
    EXPECT_EQ(brush.width, 4);
    EXPECT_EQ(brush.height, 3);
    EXPECT_EQ(brush.tile(0, 0, 0), 5);  // the tile at (2, 3)
    EXPECT_EQ(brush.tile(3, 2, 0), 10); // the tile at (5, 5)
    // A start outside the map is one cell from the corner.
    EDIT_brush outside = TILEMAPS_copy_map_section(map, 0, 9, 9, 3, 3, 1);
    EXPECT_EQ(outside.width * outside.height, 1);
    EXPECT_EQ(outside.tile(0, 0, 0), 0);
    // Sizes and depth are cut to the map.
    EDIT_brush cut = TILEMAPS_copy_map_section(map, 0, 4, 4, 10, 10, 5);
    EXPECT_EQ(cut.width, 2);
    EXPECT_EQ(cut.height, 2);
    EXPECT_EQ(cut.depth, 1);
}

TEST_F(TilemapOps, PasteChoicesDecideWhichCellsAreWritten)
{
    struct paste_case {
        int choice;
        rows expected;
    };
    // The brush "30" over the row "0550" at x = 1.
    const paste_case cases[] = {
        {PASTE_OVERWRITE, {"0300", "0000"}},
        {PASTE_SOLID_ONLY, {"0350", "0000"}},
        {PASTE_INTO_EMPTY, {"0550", "0000"}},
    };
    for (const paste_case &c : cases) {
        int map = make_editor_map({"0550", "0000"});
        EDIT_brush brush;
        brush.width = 2;
        brush.tiles = {3, 0}; // column by column: (0, 0) = 3, (1, 0) = 0
        TILEMAPS_paste_map_section(map, 0, 1, 0, brush, c.choice);
        EXPECT_EQ(map_rows(map), c.expected) << "paste choice " << c.choice;
    }
    // A brush of zeros pasted with choice 1 changes nothing and records nothing.
    int map = make_editor_map({"1234"});
    EDIT_brush zeros;
    zeros.width = 4;
    zeros.tiles.assign(4, 0);
    TILEMAPS_paste_map_section(map, 0, 0, 0, zeros, PASTE_SOLID_ONLY);
    EXPECT_EQ(map_rows(map), rows({"1234"}));
    EXPECT_EQ(EDIT_UNDO_undo_steps(), 0);
}

TEST_F(TilemapOps, FillChangesExactlyTheConnectedCellsOfTheStartTile)
{
    int map = make_editor_map({"77707", "70707", "77007", "00077"});
    int64_t reached = TILEMAPS_fill_area(map, 0, 0, 0, single(9), PASTE_OVERWRITE);
    // The 7s at the right touch the others only diagonally.
    EXPECT_EQ(map_rows(map), rows({"99907", "90907", "99007", "00077"}));
    EXPECT_EQ(reached, 7);
    // One step, undone whole.
    ASSERT_TRUE(EDIT_UNDO_undo());
    EXPECT_EQ(map_rows(map), rows({"77707", "70707", "77007", "00077"}));
}

TEST_F(TilemapOps, FillWithALargerBrushTilesItFromTheStartCell)
{
    int map = make_editor_map({"0000", "0000", "0011"});
    EDIT_brush checker;
    checker.width = 2;
    checker.height = 2;
    checker.tiles = {1, 2, 2, 1}; // (0,0)=1 (0,1)=2 (1,0)=2 (1,1)=1
    TILEMAPS_fill_area(map, 0, 0, 0, checker, PASTE_OVERWRITE);
    EXPECT_EQ(map_rows(map), rows({"1212", "2121", "1211"}));
    // Filling into a region of tile 0 with choice 2 writes every reached cell.
    map = make_editor_map({"0330", "0330"});
    TILEMAPS_fill_area(map, 0, 3, 1, single(5), PASTE_INTO_EMPTY);
    EXPECT_EQ(map_rows(map), rows({"0335", "0335"}));
}

TEST_F(TilemapOps, FillOfAWholeLargeLayerRecordsFewRuns)
{
    int map = make_editor_map(rows(512, std::string(512, '0')));
    EXPECT_EQ(TILEMAPS_fill_area(map, 0, 100, 100, single(4), PASTE_OVERWRITE), 512 * 512);
    EXPECT_EQ(map_rows(map)[511], std::string(512, '4'));
    // A quarter of a million cells in one run: the history holds bytes, not cells.
    EXPECT_LT(EDIT_UNDO_memory_used(), 4096u);
    ASSERT_TRUE(EDIT_UNDO_undo());
    EXPECT_EQ(map_rows(map)[0], std::string(512, '0'));
}

TEST_F(TilemapOps, AFillThatAlternatesTilesIsKeptCompactlyAndUndoneExactly)
{
    int map = make_editor_map(rows(256, std::string(256, '0')));
    EDIT_brush stripes;
    stripes.width = 2;
    stripes.tiles = {1, 2};
    TILEMAPS_fill_area(map, 0, 0, 0, stripes, PASTE_OVERWRITE);
    EXPECT_EQ(map_rows(map)[7].substr(0, 6), "121212");
    // Old and new values of every cell, and little else.
    EXPECT_LT(EDIT_UNDO_memory_used(), 256u * 256u * 8u * 3u / 2u);
    ASSERT_TRUE(EDIT_UNDO_undo());
    EXPECT_EQ(map_rows(map), rows(256, std::string(256, '0')));
    ASSERT_TRUE(EDIT_UNDO_redo());
    EXPECT_EQ(map_rows(map)[255].substr(250), "121212");
}

TEST_F(TilemapOps, AStepTooLargeForTheBudgetStaysDoneAndEmptiesTheHistory)
{
    int map = make_editor_map(rows(256, std::string(256, '0')));
    EDIT_UNDO_set_tile(map, 0, 0, 0, 5); // an earlier step
    EDIT_UNDO_set_budget(64 * 1024);
    EDIT_brush stripes;
    stripes.width = 2;
    stripes.tiles = {1, 2};
    TILEMAPS_fill_area(map, 0, 0, 1, stripes, PASTE_OVERWRITE);
    EXPECT_TRUE(EDIT_UNDO_take_history_lost());
    EXPECT_FALSE(EDIT_UNDO_take_history_lost()); // said once
    EXPECT_EQ(EDIT_UNDO_undo_steps(), 0);
    EXPECT_EQ(map_rows(map)[1].substr(0, 4), "1212");
    EXPECT_EQ(map_rows(map)[0][0], '5');
    EDIT_UNDO_set_budget(EDIT_UNDO_DEFAULT_BUDGET);
}

TEST_F(TilemapOps, ResizingKeepsCellsAndUndoBringsBackWhatAShrinkCut)
{
    int map = make_editor_map({"123", "456"}, 2);
    ASSERT_TRUE(TILEMAPS_resize_map(map, 1, 0, 0));
    EXPECT_EQ(map_rows(map, 0), rows({"1230", "4560"}));
    EXPECT_EQ(map_rows(map, 1), rows({"1230", "4560"}));
    ASSERT_TRUE(TILEMAPS_resize_map(map, -2, -1, -1));
    EXPECT_EQ(map_rows(map, 0), rows({"12"}));
    EXPECT_EQ(cm[(size_t)map].layers, 1);
    ASSERT_TRUE(EDIT_UNDO_undo());
    EXPECT_EQ(cm[(size_t)map].layers, 2);
    EXPECT_EQ(map_rows(map, 0), rows({"1230", "4560"}));
    EXPECT_EQ(map_rows(map, 1), rows({"1230", "4560"}));
    ASSERT_TRUE(EDIT_UNDO_redo());
    EXPECT_EQ(map_rows(map, 0), rows({"12"}));
    // Sizes stay inside the limits: a map is never smaller than one cell.
    ASSERT_TRUE(TILEMAPS_resize_map(map, -50, -50, -50));
    EXPECT_EQ(map_rows(map, 0), rows({"1"}));
}

TEST_F(TilemapOps, PlonkLaysTheTilesetOutRowByRowWhereItFits)
{
    int map = make_editor_map({"zzzzzzzzzz", "zzzzzzzzzz"}, 1, 12);
    TILEMAPS_plonk(map, 0);
    EXPECT_EQ(map_rows(map), rows({"01234567zz", "89abzzzzzz"}));
}

// Sequences of gestures and the map each leaves, then undone to the start
// and redone to the end again.
TEST_F(TilemapOps, UndoAndRedoReplayMixedGesturesExactly)
{
    struct sequence {
        const char *name;
        std::function<void(int map)> gestures;
        rows expected;
    };
    const rows start = {"0000", "0110", "0000"};
    const sequence sequences[] = {
        {"a stroke is one step",
         [](int map) {
             EDIT_UNDO_begin("PAINT");
             for (int x = 0; x < 4; x++) EDIT_UNDO_set_tile(map, 0, x, 0, 2);
             EDIT_UNDO_set_tile(map, 0, 0, 0, 3); // painted twice in the stroke
             EDIT_UNDO_end();
         },
         {"3222", "0110", "0000"}},
        {"fill, paste and resize",
         [](int map) {
             TILEMAPS_fill_area(map, 0, 0, 0, single(5), PASTE_OVERWRITE);
             TILEMAPS_paste_map_section(map, 0, 1, 1, single(7), PASTE_OVERWRITE);
             TILEMAPS_resize_map(map, -1, 0, 0);
         },
         {"555", "571", "555"}},
        {"tileset change and plonk",
         [](int map) {
             TILEMAPS_set_tileset(map, "NO_SUCH_SET");
             TILEMAPS_set_tileset(map, "TESTSET");
             TILEMAPS_plonk(map, 0);
         },
         {"0123", "89ab", "ghij"}},
    };
    for (const sequence &s : sequences) {
        int map = make_editor_map(start);
        s.gestures(map);
        EXPECT_EQ(map_rows(map), s.expected) << s.name;
        int steps = EDIT_UNDO_undo_steps();
        while (EDIT_UNDO_undo()) {
        }
        EXPECT_EQ(map_rows(map), start) << s.name;
        EXPECT_EQ(EDIT_UNDO_redo_steps(), steps);
        while (EDIT_UNDO_redo()) {
        }
        EXPECT_EQ(map_rows(map), s.expected) << s.name;
        EXPECT_STREQ(cm[(size_t)map].tileset_name, "TESTSET") << s.name;
    }
}

TEST_F(TilemapOps, ANewChangeAfterAnUndoForgetsTheRedo)
{
    int map = make_editor_map({"00"});
    EDIT_UNDO_set_tile(map, 0, 0, 0, 1);
    EDIT_UNDO_set_tile(map, 0, 1, 0, 2);
    ASSERT_TRUE(EDIT_UNDO_undo());
    EDIT_UNDO_set_tile(map, 0, 1, 0, 3);
    EXPECT_FALSE(EDIT_UNDO_redo());
    EXPECT_EQ(map_rows(map), rows({"13"}));
    ASSERT_TRUE(EDIT_UNDO_undo());
    ASSERT_TRUE(EDIT_UNDO_undo());
    EXPECT_EQ(map_rows(map), rows({"00"}));
}

TEST_F(TilemapOps, TheOldestStepsGoWhenTheHistoryOutgrowsItsBudget)
{
    int map = make_editor_map({std::string(64, '0')});
    EDIT_UNDO_set_budget(4096);
    for (int x = 0; x < 64; x++) EDIT_UNDO_set_tile(map, 0, x, 0, 1 + x % 9);
    EXPECT_LE(EDIT_UNDO_memory_used(), 4096u);
    int kept = EDIT_UNDO_undo_steps();
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, 64);
    while (EDIT_UNDO_undo()) {
    }
    // The steps that were dropped stay done; the kept ones are undone.
    std::string row = map_rows(map)[0];
    EXPECT_EQ(row.substr(64 - (size_t)kept), std::string((size_t)kept, '0'));
    EXPECT_NE(row[0], '0');
    EDIT_UNDO_set_budget(EDIT_UNDO_DEFAULT_BUDGET);
}
} // namespace
