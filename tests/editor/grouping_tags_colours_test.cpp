// The tile grouping (F9), helper tag (F10) and vertex colour (F11) modes
// driven as a designer drives them: strokes that group cells, drags that
// link them, tags placed and dragged, the colour brush set with its sliders
// and painted into the map, and undo over each of them. One run of the real
// binary saves all three into the map's text file; three pictures show the
// modes for the guide.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "editor/editor_test_support.h"
#include "editor/helper_tag_editor.h"
#include "editor/tile_grouping_editor.h"
#include "editor/undo.h"
#include "editor/vertex_colour_editor.h"
#include "support/test_support.h"
#include "world/tilemaps.h"

namespace {
constexpr int EDITOR_KEY_2 = 29, KEY_V = 22, KEY_Y = 25, KEY_Z = 26, KEY_F9 = 55, KEY_F10 = 56, KEY_F11 = 57;
constexpr int LEFT = 1, RIGHT = 2;
// The grouping strip's fast/precise box.
constexpr int MODE_BOX_X = 150, MODE_BOX_Y = EDIT_SCREEN_HEIGHT - EDIT_GROUPING_STRIP_HEIGHT + 50;
// The helper tag strip: type t's icon, and the offsets toggle.
int type_icon_x(int type) { return 8 + type * 34 + 16; }
constexpr int TYPE_ICON_Y = EDIT_SCREEN_HEIGHT - EDIT_GROUPING_STRIP_HEIGHT + 40;
// The colour strip's sliders: 320 pixels from x 236, one row every 24.
constexpr int SLIDER_X = 236, SLIDER_WIDTH = 320;
int slider_y(int slider) { return EDIT_SCREEN_HEIGHT - EDIT_COLOUR_STRIP_HEIGHT + 8 + slider * 24 + 7; }
enum { RED, GREEN, BLUE, OPACITY, SIZE };
// The tools: fill layer and clear are on the second row.
constexpr int FILL_LAYER_X = 586, CLEAR_X = 620, TOOL_ROW_2_Y = EDIT_SCREEN_HEIGHT - EDIT_COLOUR_STRIP_HEIGHT + 104;
constexpr int PICK_X = 620, TOOL_ROW_1_Y = EDIT_SCREEN_HEIGHT - EDIT_COLOUR_STRIP_HEIGHT + 66;

std::vector<std::string> blank(int width, int height)
{
    return std::vector<std::string>((size_t)height, std::string((size_t)width, '1'));
}

using cell = std::pair<int, int>;

class GroupingTagsColours : public editor_session {
  public:
    // The undo table's gestures drive the session from outside the test body.
    using editor_session::click_at;
    using editor_session::frame;
    using editor_session::mouse_x;
    using editor_session::mouse_y;
    using editor_session::press;
    using editor_session::release;
    tilemap_record &m() { return cm[(size_t)map]; }
    int64_t index(int x, int y, int layer = 0) { return x + (int64_t)m().width * (y + (int64_t)layer * m().height); }
    int mark(int x, int y, int layer = 0) { return m().group_marks[(size_t)index(x, y, layer)]; }
    // A stroke with a button through the middles of the cells, one frame each.
    void stroke(int button, const std::vector<cell> &cells)
    {
        at_cell(cells[0].first, cells[0].second);
        press(button);
        for (const cell &c : cells) {
            at_cell(c.first, c.second);
            frame();
        }
        release(button);
    }
    void tag_drag(int from_x, int from_y, int to_x, int to_y)
    {
        drag(from_x * 16 + 8, from_y * 16 + 8, to_x * 16 + 8, to_y * 16 + 8);
    }
    void tag_at(int x, int y, int &type, int &dx, int &dy)
    {
        size_t i = (size_t)index(x, y);
        type = m().helper_tag_type[i];
        dx = m().helper_tag_x[i];
        dy = m().helper_tag_y[i];
    }
    void set_slider(int slider, float value)
    {
        float max = slider == SIZE ? 160.0f : 1.0f;
        click_at(SLIDER_X + (int)std::lround(value / max * SLIDER_WIDTH), slider_y(slider));
    }
    void brush(float red, float green, float blue, float opacity, float size)
    {
        set_slider(RED, red);
        set_slider(GREEN, green);
        set_slider(BLUE, blue);
        set_slider(OPACITY, opacity);
        set_slider(SIZE, size);
    }
    // Presses the left button at a screen pixel, holds it `frames` frames and lets go.
    void dab(int x, int y, int frames_held = 1)
    {
        mouse_x = x;
        mouse_y = y;
        press(LEFT);
        frames(frames_held);
        release(LEFT);
    }
    std::vector<float> cell_colour(int x, int y)
    {
        const float *c = &m().simple_vertex_colours[(size_t)index(x, y) * 3];
        return {c[0], c[1], c[2]};
    }
};

// ---------------------------------------------------------------- tile grouping

TEST_F(GroupingTagsColours, FastEditingLinksAStrokesCellsWhenTheButtonIsLetGo)
{
    open(blank(8, 5));
    tap(KEY_F9);
    ASSERT_TRUE(TILEGROUPS_editor_fast());
    // Held: the cells are marked as being added; let go: linked as a 2 x 2 block.
    at_cell(1, 1);
    press(LEFT);
    for (cell c : std::vector<cell>{{2, 1}, {2, 2}, {1, 2}}) {
        at_cell(c.first, c.second);
        frame();
    }
    EXPECT_EQ(mark(1, 1), 99);
    EXPECT_EQ(mark(2, 2), 99);
    EXPECT_TRUE(EDIT_UNDO_in_step());
    release(LEFT);
    EXPECT_EQ((std::vector<int>{mark(1, 1), mark(2, 1), mark(1, 2), mark(2, 2)}), (std::vector<int>{6, 12, 3, 9}));
    // A cell alone is no group.
    stroke(LEFT, {{6, 3}});
    EXPECT_EQ(mark(6, 3), 0);
    // Touching one cell of the block takes in the whole block: five cells now.
    stroke(LEFT, {{3, 1}, {2, 1}});
    EXPECT_EQ((std::vector<int>{mark(1, 1), mark(2, 1), mark(3, 1), mark(1, 2), mark(2, 2)}),
              (std::vector<int>{6, 14, 8, 3, 9}));
    // The right button breaks the whole group up from any of its cells.
    stroke(RIGHT, {{3, 1}});
    for (int y = 0; y < 5; y++)
        for (int x = 0; x < 8; x++) EXPECT_EQ(mark(x, y), 0) << x << "," << y;
}

TEST_F(GroupingTagsColours, AQuickMoveTakesInEveryCellOnTheWay)
{
    open(blank(8, 5));
    tap(KEY_F9);
    stroke(LEFT, {{1, 1}, {4, 1}, {4, 3}}); // two jumps of several cells
    EXPECT_EQ((std::vector<int>{mark(1, 1), mark(2, 1), mark(3, 1), mark(4, 1), mark(4, 2), mark(4, 3)}),
              (std::vector<int>{2, 10, 10, 12, 5, 1}));
    EXPECT_EQ(mark(1, 2), 0);
}

TEST_F(GroupingTagsColours, AStrokeOffTheMapOrOverTheStripMarksNothing)
{
    open(blank(4, 3));
    tap(KEY_F9);
    std::vector<uint8_t> before = m().group_marks;
    stroke(LEFT, {{6, 1}, {10, 2}});                 // in the view, past the map
    at_cell(1, 1);
    mouse_y = EDIT_SCREEN_HEIGHT - 10;                // over the strip
    press(LEFT);
    release(LEFT);
    EXPECT_EQ(m().group_marks, before);
    EXPECT_EQ(EDIT_UNDO_undo_steps(), 0);
    // A stroke from the map out over the edge groups the cells it crossed.
    stroke(LEFT, {{2, 1}, {3, 1}, {4, 1}, {5, 1}});
    EXPECT_EQ(mark(2, 1), 2);
    EXPECT_EQ(mark(3, 1), 8);
}

TEST_F(GroupingTagsColours, PreciseEditingJoinsAndPartsNeighboursOneSideAtATime)
{
    open(blank(6, 5));
    tap(KEY_F9);
    click_at(MODE_BOX_X, MODE_BOX_Y);
    ASSERT_FALSE(TILEGROUPS_editor_fast());
    stroke(LEFT, {{1, 1}, {2, 1}, {3, 1}});
    EXPECT_EQ((std::vector<int>{mark(1, 1), mark(2, 1), mark(3, 1)}), (std::vector<int>{2, 10, 8}));
    // A jump of the mouse to a diagonal cell is walked across, then down.
    stroke(LEFT, {{1, 3}, {2, 4}});
    EXPECT_EQ((std::vector<int>{mark(1, 3), mark(2, 3), mark(2, 4)}), (std::vector<int>{2, 12, 1}));
    // The right button cuts one link and leaves the rest.
    stroke(RIGHT, {{2, 1}, {3, 1}});
    EXPECT_EQ((std::vector<int>{mark(1, 1), mark(2, 1), mark(3, 1)}), (std::vector<int>{2, 8, 0}));
    // A cell holding a mark that is no mask starts afresh when joined.
    m().group_marks[(size_t)index(4, 2)] = 57;
    stroke(LEFT, {{4, 2}, {5, 2}});
    EXPECT_EQ(mark(4, 2), 2);
    EXPECT_EQ(mark(5, 2), 8);
    // Back to fast editing with the same box.
    click_at(MODE_BOX_X, MODE_BOX_Y);
    EXPECT_TRUE(TILEGROUPS_editor_fast());
}

// ---------------------------------------------------------------- helper tags

TEST_F(GroupingTagsColours, AClickPlacesTheChosenTagAndTheDragSetsItsOffset)
{
    open(blank(10, 6));
    tap(KEY_F10);
    click_at(type_icon_x(3), TYPE_ICON_Y);
    ASSERT_EQ(HELPERTAGS_editor_type(), 3);
    tag_drag(5, 2, 2, 3); // three cells left and one down
    int type, dx, dy;
    tag_at(5, 2, type, dx, dy);
    EXPECT_EQ((std::vector<int>{type, dx, dy}), (std::vector<int>{3, -3, 1}));
    tag_at(2, 3, type, dx, dy);
    EXPECT_EQ(type, 0); // the drag's end is no tag
    // A plain click: the type with no offset, over an old tag.
    click_at(type_icon_x(7), TYPE_ICON_Y);
    click_at(5 * 16 + 8, 2 * 16 + 8);
    tag_at(5, 2, type, dx, dy);
    EXPECT_EQ((std::vector<int>{type, dx, dy}), (std::vector<int>{7, 0, 0}));
    // An offset may point off the map.
    tag_drag(1, 1, 14, 1);
    tag_at(1, 1, type, dx, dy);
    EXPECT_EQ((std::vector<int>{type, dx, dy}), (std::vector<int>{7, 13, 0}));
    EXPECT_EQ(EDIT_UNDO_undo_steps(), 3);
}

TEST_F(GroupingTagsColours, TagsOffTheMapAreIgnoredAndUnknownTypesAreOverwritten)
{
    open(blank(6, 4));
    tap(KEY_F10);
    std::vector<uint8_t> types = m().helper_tag_type;
    tag_drag(8, 1, 2, 1); // starts in the view but off the map
    EXPECT_EQ(m().helper_tag_type, types);
    EXPECT_EQ(EDIT_UNDO_undo_steps(), 0);
    // A type the editor has no icon for, as a file may hold it.
    m().helper_tag_type[(size_t)index(2, 2)] = 200;
    m().helper_tag_x[(size_t)index(2, 2)] = 5;
    click_at(type_icon_x(4), TYPE_ICON_Y);
    click_at(2 * 16 + 8, 2 * 16 + 8);
    int type, dx, dy;
    tag_at(2, 2, type, dx, dy);
    EXPECT_EQ((std::vector<int>{type, dx, dy}), (std::vector<int>{4, 0, 0}));
    // The right button and the "none" type both take a tag away.
    mouse_x = 2 * 16 + 8;
    press(RIGHT);
    release(RIGHT);
    tag_at(2, 2, type, dx, dy);
    EXPECT_EQ(type, 0);
    click_at(type_icon_x(2), TYPE_ICON_Y);
    click_at(3 * 16 + 8, 1 * 16 + 8);
    click_at(type_icon_x(0), TYPE_ICON_Y);
    tag_drag(3, 1, 5, 3);
    tag_at(3, 1, type, dx, dy);
    EXPECT_EQ((std::vector<int>{type, dx, dy}), (std::vector<int>{0, 0, 0}));
}

TEST_F(GroupingTagsColours, TheOffsetToggleSwitchesBetweenEveryTagAndTheEditedOne)
{
    open(blank(6, 4));
    tap(KEY_F10);
    ASSERT_TRUE(HELPERTAGS_editor_all_offsets());
    click_at(EDIT_SCREEN_WIDTH - 40 + 16, TYPE_ICON_Y);
    EXPECT_FALSE(HELPERTAGS_editor_all_offsets());
    tag_drag(1, 1, 3, 2);
    int x, y;
    HELPERTAGS_editor_edited(&x, &y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(1, 1));
}

// ---------------------------------------------------------------- vertex colours

TEST_F(GroupingTagsColours, ThePaintedColourIsStoredPerCellWithASoftEdge)
{
    open(blank(10, 8), 2);
    tap(KEY_F11);
    brush(1.0f, 0.0f, 0.0f, 1.0f, 64.0f);
    const EDIT_colour_brush &b = TILEMAPS_vertex_editor_brush();
    ASSERT_FLOAT_EQ(b.size, 64.0f);
    ASSERT_EQ(m().vertex_mode, VERTEX_MODE_NONE);
    dab(4 * 16 + 8, 3 * 16 + 8); // the middle of cell (4, 3)
    ASSERT_EQ(m().vertex_mode, VERTEX_MODE_SIMPLE);
    ASSERT_EQ(m().simple_vertex_colours.size(), (size_t)m().cell_count() * 3);
    EXPECT_EQ(cell_colour(4, 3), (std::vector<float>{1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(cell_colour(5, 3), (std::vector<float>{1.0f, 0.0f, 0.0f})); // inside half the radius
    std::vector<float> edge = cell_colour(5, 4);                         // 22.6 pixels out of 32
    EXPECT_FLOAT_EQ(edge[0], 1.0f);
    EXPECT_GT(edge[1], 0.3f);
    EXPECT_LT(edge[1], 0.5f);
    EXPECT_EQ(cell_colour(6, 3), (std::vector<float>{1.0f, 1.0f, 1.0f})); // at the rim: untouched
    EXPECT_EQ(cell_colour(0, 0), (std::vector<float>{1.0f, 1.0f, 1.0f}));
    // The other layer keeps its white.
    const float *other = &m().simple_vertex_colours[(size_t)index(4, 3, 1) * 3];
    EXPECT_EQ((std::vector<float>{other[0], other[1], other[2]}), (std::vector<float>{1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(EDIT_UNDO_undo_steps(), 1);
}

TEST_F(GroupingTagsColours, OpacityMixesOnceAStrokeAndEachStrokeBuildsOnTheLast)
{
    open(blank(6, 6));
    tap(KEY_F11);
    brush(0.0f, 0.0f, 1.0f, 0.5f, 0.0f);
    dab(2 * 16 + 8, 2 * 16 + 8, 10); // held still for ten frames
    EXPECT_EQ(cell_colour(2, 2), (std::vector<float>{0.5f, 0.5f, 1.0f}));
    dab(2 * 16 + 8, 2 * 16 + 8);
    EXPECT_EQ(cell_colour(2, 2), (std::vector<float>{0.25f, 0.25f, 1.0f}));
    EXPECT_EQ(cell_colour(3, 2), (std::vector<float>{1.0f, 1.0f, 1.0f})); // size 0 still paints one cell
    EXPECT_EQ(EDIT_UNDO_undo_steps(), 2);
}

TEST_F(GroupingTagsColours, CornerAndLayerColourMapsArePaintedInTheirOwnMode)
{
    open(blank(4, 4), 2);
    m().vertex_mode = VERTEX_MODE_COMPLEX;
    m().complex_vertex_colours.assign((size_t)m().cell_count() * 12, 1.0f);
    tap(KEY_F11);
    brush(0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    dab(32, 32); // the corner shared by cells (1, 1), (2, 1), (1, 2) and (2, 2)
    ASSERT_EQ(m().vertex_mode, VERTEX_MODE_COMPLEX);
    auto corner_red = [&](int x, int y, int corner) {
        return m().complex_vertex_colours[(size_t)index(x, y) * 12 + (size_t)corner * 3];
    };
    EXPECT_EQ(corner_red(1, 1, VERTEX_BOTTOM_RIGHT), 0.0f);
    EXPECT_EQ(corner_red(2, 1, VERTEX_BOTTOM_LEFT), 0.0f);
    EXPECT_EQ(corner_red(1, 2, VERTEX_TOP_RIGHT), 0.0f);
    EXPECT_EQ(corner_red(2, 2, VERTEX_TOP_LEFT), 0.0f);
    EXPECT_EQ(corner_red(1, 1, VERTEX_TOP_LEFT), 1.0f);
    EXPECT_EQ(corner_red(2, 2, VERTEX_BOTTOM_RIGHT), 1.0f);
    // What the view is tinted with: the corners, or their average per cell.
    float corners[4][3];
    ASSERT_TRUE(TILEMAPS_vertex_cell_colours(map, 0, 2, 2, 3, corners));
    EXPECT_EQ(corners[VERTEX_TOP_LEFT][0], 0.0f);
    EXPECT_EQ(corners[VERTEX_TOP_RIGHT][0], 1.0f);
    ASSERT_TRUE(TILEMAPS_vertex_cell_colours(map, 0, 2, 2, 2, corners));
    EXPECT_FLOAT_EQ(corners[VERTEX_TOP_RIGHT][0], 0.75f);
    EXPECT_FALSE(TILEMAPS_vertex_cell_colours(map, 0, 2, 2, 0, corners));

    // One colour a layer: any dab on the map sets the editing layer's colour.
    m().vertex_mode = VERTEX_MODE_SINGLE;
    m().complex_vertex_colours.clear();
    m().layer_vertex_colours.assign(6, 1.0f);
    tap(KEY_F11 - 1); // to helper tags and back: nothing changes
    tap(KEY_F11);
    brush(0.0f, 0.0f, 0.0f, 0.25f, 0.0f);
    dab(40, 40);
    EXPECT_EQ(m().layer_vertex_colours, (std::vector<float>{0.75f, 0.75f, 0.75f, 1.0f, 1.0f, 1.0f}));
    ASSERT_TRUE(TILEMAPS_vertex_cell_colours(map, 0, 3, 3, 1, corners));
    EXPECT_EQ(corners[VERTEX_BOTTOM_LEFT][1], 0.75f);
}

TEST_F(GroupingTagsColours, OnALargeMapAStrokeTouchesAndRecordsOnlyTheCellsUnderTheBrush)
{
    open(blank(1024, 1024));
    tap(KEY_F11);
    brush(0.0f, 0.0f, 0.0f, 1.0f, 64.0f);
    size_t memory_before = EDIT_UNDO_memory_used();
    dab(200, 200);
    ASSERT_EQ(m().simple_vertex_colours.size(), (size_t)1024 * 1024 * 3);
    int changed = 0;
    for (float v : m().simple_vertex_colours) changed += v != 1.0f;
    // A brush 64 pixels across, centred in a 16-pixel cell, reaches the
    // centres of that cell and its eight neighbours: three values each.
    EXPECT_EQ(changed, 9 * 3);
    EXPECT_LT(EDIT_UNDO_memory_used() - memory_before, (size_t)16384);
}

TEST_F(GroupingTagsColours, ABrushOffTheMapPaintsNothingAndGivesNoColours)
{
    open(blank(4, 3));
    tap(KEY_F11);
    brush(1.0f, 0.0f, 0.0f, 1.0f, 16.0f);
    dab(200, 200); // in the view, far past the map
    EXPECT_EQ(m().vertex_mode, VERTEX_MODE_NONE);
    EXPECT_TRUE(m().simple_vertex_colours.empty());
    EXPECT_EQ(EDIT_UNDO_undo_steps(), 0);
}

TEST_F(GroupingTagsColours, SlidersFollowTheDragAndTheWheelStepsTheChosenOneWithinRange)
{
    open(blank(4, 3));
    tap(KEY_F11);
    int zoom_level = edit_frame.zoom_level;
    // Pressed on the opacity slider and dragged past its left end.
    mouse_x = SLIDER_X + 200;
    mouse_y = slider_y(OPACITY);
    press(LEFT);
    mouse_x = SLIDER_X - 50;
    frame();
    EXPECT_FLOAT_EQ(TILEMAPS_vertex_editor_brush().opacity, 0.0f);
    mouse_x = SLIDER_X + SLIDER_WIDTH / 4;
    mouse_y = 100; // off the strip: the slider is still held
    frame();
    release(LEFT);
    EXPECT_FLOAT_EQ(TILEMAPS_vertex_editor_brush().opacity, 0.25f);
    EXPECT_EQ(m().vertex_mode, VERTEX_MODE_NONE); // no paint on the way
    // The wheel over the strip: a twentieth a step for colours, 8 for the size.
    struct {
        int slider;
        float start;
        int steps;
        float expected;
    } const cases[] = {{OPACITY, 0.25f, 2, 0.35f}, {OPACITY, 0.25f, -10, 0.0f}, {RED, 1.0f, -3, 0.85f},
                       {SIZE, 150.0f, 2, 160.0f}, {SIZE, 150.0f, -3, 126.0f}};
    for (const auto &c : cases) {
        set_slider(c.slider, c.start); // the click chooses the slider
        mouse_x = 100;                 // still over the strip
        PLATFORM_INPUT_test_move_wheel(c.steps);
        frame();
        const EDIT_colour_brush &b = TILEMAPS_vertex_editor_brush();
        float value = c.slider == OPACITY ? b.opacity : c.slider == RED ? b.red : b.size;
        EXPECT_NEAR(value, c.expected, 1e-4f) << "slider " << c.slider << " steps " << c.steps;
    }
    EXPECT_EQ(edit_frame.zoom_level, zoom_level); // the wheel over the strip is no zoom
}

TEST_F(GroupingTagsColours, PickFillAndClearTools)
{
    open(blank(5, 4), 2);
    tap(KEY_F11);
    brush(0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    click_at(FILL_LAYER_X, TOOL_ROW_2_Y);
    ASSERT_EQ(m().vertex_mode, VERTEX_MODE_SIMPLE);
    EXPECT_EQ(cell_colour(4, 3), (std::vector<float>{0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(m().simple_vertex_colours[(size_t)index(4, 3, 1) * 3], 1.0f); // layer 1 untouched
    brush(1.0f, 0.0f, 1.0f, 1.0f, 0.0f);
    dab(8, 8);
    click_at(PICK_X, TOOL_ROW_1_Y);
    ASSERT_EQ(TILEMAPS_vertex_editor_tool(), 1);
    click_at(3 * 16 + 8, 8); // a green cell
    const EDIT_colour_brush &b = TILEMAPS_vertex_editor_brush();
    EXPECT_EQ((std::vector<float>{b.red, b.green, b.blue}), (std::vector<float>{0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(cell_colour(3, 0), (std::vector<float>{0.0f, 1.0f, 0.0f})); // picking paints nothing
    click_at(CLEAR_X, TOOL_ROW_2_Y);
    EXPECT_EQ(m().vertex_mode, VERTEX_MODE_NONE);
    EXPECT_TRUE(m().simple_vertex_colours.empty());
    ctrl_tap(KEY_Z);
    EXPECT_EQ(m().vertex_mode, VERTEX_MODE_SIMPLE);
    EXPECT_EQ(cell_colour(0, 0), (std::vector<float>{1.0f, 0.0f, 1.0f}));
}

TEST_F(GroupingTagsColours, FillLayerMixesEveryColourOfTheEditingLayerInEachMode)
{
    struct {
        int mode;
        size_t per_layer; // colour values a layer has in that mode
    } const cases[] = {{VERTEX_MODE_SINGLE, 3}, {VERTEX_MODE_SIMPLE, 3 * 15}, {VERTEX_MODE_COMPLEX, 12 * 15}};
    for (const auto &c : cases) {
        open(blank(5, 3), 3);
        m().vertex_mode = c.mode;
        (c.mode == VERTEX_MODE_SINGLE    ? m().layer_vertex_colours
         : c.mode == VERTEX_MODE_SIMPLE ? m().simple_vertex_colours
                                        : m().complex_vertex_colours)
            .assign(c.per_layer * 3, 1.0f);
        tap(KEY_F11);
        tap(EDITOR_KEY_2); // layer 1
        brush(0.5f, 0.0f, 1.0f, 0.5f, 0.0f);
        click_at(FILL_LAYER_X, TOOL_ROW_2_Y);
        const std::vector<float> &colours = c.mode == VERTEX_MODE_SINGLE ? m().layer_vertex_colours
                                            : c.mode == VERTEX_MODE_SIMPLE ? m().simple_vertex_colours
                                                                           : m().complex_vertex_colours;
        ASSERT_EQ(m().vertex_mode, c.mode);
        const float mixed[3] = {0.75f, 0.5f, 1.0f};
        for (size_t i = 0; i < colours.size(); i++) {
            bool filled = i >= c.per_layer && i < 2 * c.per_layer;
            ASSERT_EQ(colours[i], filled ? mixed[i % 3] : 1.0f) << "mode " << c.mode << " value " << i;
        }
        EXPECT_EQ(EDIT_UNDO_undo_steps(), 1);
        TearDown();
        SetUp();
    }
}

// ---------------------------------------------------------------- undo

// Everything the three modes change, compared whole.
struct side_arrays {
    std::vector<uint8_t> marks, types;
    std::vector<int8_t> xs, ys;
    std::vector<float> layer_colours, simple, complex;
    int vertex_mode;
    bool operator==(const side_arrays &) const = default;
};

TEST_F(GroupingTagsColours, EachGestureIsOneUndoStepThatUndoAndRedoReplayExactly)
{
    struct gesture {
        const char *name;
        int mode_key;
        std::function<void(GroupingTagsColours &)> act;
    };
    const std::vector<gesture> gestures = {
        {"fast group", KEY_F9, [](GroupingTagsColours &t) { t.stroke(LEFT, {{1, 1}, {2, 1}, {3, 1}, {3, 2}}); }},
        {"regroup", KEY_F9, [](GroupingTagsColours &t) { t.stroke(LEFT, {{3, 3}, {3, 2}}); }},
        {"break group", KEY_F9, [](GroupingTagsColours &t) { t.stroke(RIGHT, {{1, 1}}); }},
        {"precise link", KEY_F9,
         [](GroupingTagsColours &t) {
             t.click_at(MODE_BOX_X, MODE_BOX_Y);
             t.stroke(LEFT, {{4, 4}, {5, 4}, {5, 5}});
         }},
        {"tag drag", KEY_F10, [](GroupingTagsColours &t) { t.tag_drag(2, 2, 6, 0); }},
        {"tag remove", KEY_F10,
         [](GroupingTagsColours &t) {
             t.mouse_x = 2 * 16 + 8;
             t.mouse_y = 2 * 16 + 8;
             t.press(RIGHT);
             t.release(RIGHT);
         }},
        {"first paint", KEY_F11,
         [](GroupingTagsColours &t) {
             t.brush(0.2f, 0.4f, 0.6f, 1.0f, 48.0f);
             t.mouse_x = 40;
             t.mouse_y = 40;
             t.press(LEFT);
             for (int x = 40; x <= 100; x += 20) {
                 t.mouse_x = x;
                 t.frame();
             }
             t.release(LEFT);
         }},
        {"fill layer", KEY_F11, [](GroupingTagsColours &t) { t.click_at(FILL_LAYER_X, TOOL_ROW_2_Y); }},
        {"clear", KEY_F11, [](GroupingTagsColours &t) { t.click_at(CLEAR_X, TOOL_ROW_2_Y); }},
    };
    open(blank(8, 7), 2);
    auto now = [&] {
        tilemap_record &r = m();
        return side_arrays{r.group_marks, r.helper_tag_type, r.helper_tag_x, r.helper_tag_y, r.layer_vertex_colours,
                           r.simple_vertex_colours, r.complex_vertex_colours, r.vertex_mode};
    };
    std::vector<side_arrays> states{now()};
    for (const gesture &g : gestures) {
        tap(g.mode_key);
        int steps = EDIT_UNDO_undo_steps();
        g.act(*this);
        EXPECT_EQ(EDIT_UNDO_undo_steps(), steps + 1) << g.name;
        EXPECT_FALSE(now() == states.back()) << g.name << " changed nothing";
        states.push_back(now());
    }
    for (size_t k = gestures.size(); k-- > 0;) {
        ctrl_tap(KEY_Z);
        EXPECT_TRUE(now() == states[k]) << "undoing " << gestures[k].name;
    }
    for (size_t k = 0; k < gestures.size(); k++) {
        ctrl_tap(KEY_Y);
        EXPECT_TRUE(now() == states[k + 1]) << "redoing " << gestures[k].name;
    }
}

TEST_F(GroupingTagsColours, UndoWaitsForAHeldStroke)
{
    open(blank(6, 4));
    tap(KEY_F11);
    brush(1.0f, 0.0f, 0.0f, 1.0f, 0.0f);
    at_cell(1, 1);
    press(LEFT);
    ctrl_tap(KEY_Z); // still held: refused
    EXPECT_EQ(cell_colour(1, 1), (std::vector<float>{1.0f, 0.0f, 0.0f}));
    release(LEFT);
    ctrl_tap(KEY_Z);
    EXPECT_EQ(m().vertex_mode, VERTEX_MODE_NONE);
}

// ---------------------------------------------------------------- the real editor

// The numbers of a block of a map text file, from its heading to the next "#".
std::vector<double> text_block(const std::string &text, const std::string &heading)
{
    std::vector<double> out;
    size_t start = text.find(heading + "\n");
    if (start == std::string::npos) return out;
    start += heading.size() + 1;
    size_t end = text.find("#", start);
    std::string block = text.substr(start, end - start);
    for (char &c : block)
        if (c == ',' || c == '\n') c = ' ';
    std::istringstream in(block);
    double v;
    while (in >> v) out.push_back(v);
    return out;
}

std::string at(int x, int y) { return std::to_string(x * 16 + 8) + " " + std::to_string(y * 16 + 8); }
// A scripted click lets go a tick later: the next press waits one tick more,
// or the two would run together as one held button.

TEST(GroupingTagsColoursRun, GroupsTagsAndColoursMadeInTheEditorAreSavedWithTheMap)
{
    scratch_folder folder;
    copy_sample_game(folder.path());
    constexpr int width = 20, height = 60, layers = 2;
    auto slider = [](int s, int x) {
        return "click " + std::to_string(x) + " " + std::to_string(slider_y(s)) + "\nwait 2\n";
    };
    std::string script = "wait 2\ntap F9\nwait 1\n"
                         "mouse " + at(1, 1) + "\ndown LMB\nwait 1\nmouse " + at(2, 1) + "\nwait 1\nup LMB\nwait 1\n"
                         "tap F10\nwait 1\nclick " + std::to_string(type_icon_x(5)) + " " +
                         std::to_string(TYPE_ICON_Y) +
                         "\nwait 2\nmouse " + at(6, 4) + "\ndown LMB\nwait 1\nmouse " + at(4, 5) +
                         "\nwait 1\nup LMB\nwait 1\n"
                         "tap F11\nwait 1\n" + slider(RED, SLIDER_X + SLIDER_WIDTH) + slider(GREEN, SLIDER_X) +
                         slider(BLUE, SLIDER_X + SLIDER_WIDTH / 2) + slider(SIZE, SLIDER_X) +
                         "mouse " + at(8, 3) + "\ndown LMB\nwait 2\nup LMB\nwait 1\n"
                         "down LCTRL\ntap S\nwait 1\nup LCTRL\nwait 1\ntap ESC\nwait 2\ntap ESC\nwait 2\n";
    write_file(folder.path() + "/script.txt", script);
    run_result run =
        run_kestran({"-headless", "-edit", "kestran", "FOUNDRY", "-inputscript", "script.txt"}, folder.path());
    ASSERT_EQ(run.exit_code, 0) << run.output;
    std::string text = read_file(folder.path() + "/kestran/tilemaps/FOUNDRY.TXT");
    auto cell_of = [&](int x, int y) { return (size_t)(x + width * y); };
    std::vector<double> groups = text_block(text, "#MAP GROUP DATA");
    ASSERT_EQ(groups.size(), (size_t)(width * height * layers));
    EXPECT_EQ(groups[cell_of(1, 1)], 2);
    EXPECT_EQ(groups[cell_of(2, 1)], 8);
    std::vector<double> tags = text_block(text, "#MAP HELPER TAG DATA");
    ASSERT_EQ(tags.size(), (size_t)(width * height * layers * 3));
    EXPECT_EQ((std::vector<double>{tags[cell_of(6, 4) * 3], tags[cell_of(6, 4) * 3 + 1], tags[cell_of(6, 4) * 3 + 2]}),
              (std::vector<double>{5, -2, 1}));
    EXPECT_NE(text.find("#VERTEX_MODE_SIMPLE_TILE_VALUES\n"), std::string::npos);
    std::vector<double> colours = text_block(text, "#MAP VERTEX DATA");
    ASSERT_EQ(colours.size(), (size_t)(width * height * layers * 3));
    EXPECT_EQ((std::vector<double>{colours[cell_of(8, 3) * 3], colours[cell_of(8, 3) * 3 + 1],
                                   colours[cell_of(8, 3) * 3 + 2]}),
              (std::vector<double>{1.0, 0.0, 0.5}));
    EXPECT_EQ(colours[cell_of(0, 0) * 3 + 1], 1.0);
}

// ---------------------------------------------------------------- the guide's pictures

TEST(GroupingTagsColoursScreens, TheTileGroupingEditorShowsTheMarksAndItsStrip)
{
    // A finished 4 x 3 block, an L of the wall linked, and a stroke still
    // held (its cells marked as being added).
    expect_editor_screen("editor_tile_groups.png", {"-edit", "kestran", "FOUNDRY"},
                         "wait 2\ntap F9\nwait 1\n"
                         "mouse " + at(3, 3) + "\ndown LMB\nwait 1\nmouse " + at(6, 3) + "\nwait 1\nmouse " + at(6, 5) +
                             "\nwait 1\nmouse " + at(3, 5) + "\nwait 1\nmouse " + at(3, 4) + "\nwait 1\nmouse " +
                             at(5, 4) + "\nwait 1\nup LMB\nwait 1\n"
                             "mouse " + at(0, 17) + "\ndown LMB\nwait 1\nmouse " + at(0, 20) + "\nwait 1\nmouse " +
                             at(3, 20) + "\nwait 1\nup LMB\nwait 1\n"
                             "mouse " + at(9, 8) + "\ndown LMB\nwait 1\nmouse " + at(12, 8) + "\nwait 1\nmouse " +
                             at(12, 10) + "\nwait 3\nscreenshot shot.png\nwait 1\nup LMB\nwait 2\n");
}

TEST(GroupingTagsColoursScreens, TheHelperTagEditorShowsTagsWithTheirArrows)
{
    std::string script = "wait 2\ntap F10\nwait 1\n";
    struct {
        int type, x, y, to_x, to_y;
    } const tags[] = {{1, 3, 3, 7, 3}, {4, 10, 6, 6, 9}, {9, 15, 2, 15, 8}, {12, 4, 12, 4, 12}};
    for (const auto &t : tags) {
        script += "click " + std::to_string(type_icon_x(t.type)) + " " + std::to_string(TYPE_ICON_Y) + "\nwait 2\n";
        script += "mouse " + at(t.x, t.y) + "\ndown LMB\nwait 1\n";
        script += "mouse " + at(t.to_x, t.to_y) + "\nwait 1\nup LMB\nwait 1\n";
    }
    script += "mouse 500 300\nwait 3\nscreenshot shot.png\nwait 2\n";
    expect_editor_screen("editor_helper_tags.png", {"-edit", "kestran", "FOUNDRY"}, script);
}

TEST(GroupingTagsColoursScreens, TheVertexColourEditorShowsItsStripAndTheTintedMap)
{
    auto slider = [](int s, int x) {
        return "click " + std::to_string(x) + " " + std::to_string(slider_y(s)) + "\nwait 2\n";
    };
    // Corner based display (three taps of V), then a warm stroke down the
    // left wall and a cool one over the bottom-left block and the right wall.
    std::string script = "wait 2\ntap F11\nwait 2\ntap V\nwait 2\ntap V\nwait 2\ntap V\nwait 2\n" +
                         slider(GREEN, SLIDER_X + SLIDER_WIDTH / 4) + slider(BLUE, SLIDER_X + SLIDER_WIDTH / 5) +
                         slider(SIZE, SLIDER_X + SLIDER_WIDTH / 2) + "mouse " + at(1, 2) + "\ndown LMB\nwait 1\n";
    for (int y = 4; y <= 16; y += 2) script += "mouse " + at(1, y) + "\nwait 1\n";
    script += "up LMB\nwait 1\n" + slider(RED, SLIDER_X + SLIDER_WIDTH / 6) +
              slider(GREEN, SLIDER_X + SLIDER_WIDTH * 3 / 4) + slider(BLUE, SLIDER_X + SLIDER_WIDTH) +
              slider(OPACITY, SLIDER_X + SLIDER_WIDTH * 7 / 10) + "mouse " + at(2, 21) + "\ndown LMB\nwait 1\n";
    for (int x = 2; x <= 18; x += 2) script += "mouse " + at(x, 21 - x / 2) + "\nwait 1\n";
    script += "up LMB\nwait 1\nmouse " + at(12, 9) + "\nwait 3\nscreenshot shot.png\nwait 2\n";
    expect_editor_screen("editor_vertex_colours.png", {"-edit", "kestran", "FOUNDRY"}, script);
}
} // namespace
