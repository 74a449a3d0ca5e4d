// The spawn point editor (mode 2 of the tilemap editor), driven frame by
// frame through the input layer's test seam as a designer drives it; what
// it does is checked in the tilemap file that Ctrl+S writes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/global_param_list.h"
#include "editor/editor.h"
#include "editor/editor_test_support.h"
#include "editor/modes.h"
#include "editor/new_editor.h"
#include "editor/spawn_point_editor.h"
#include "editor/undo.h"
#include "input/control.h"
#include "input/platform_input.h"
#include "presentation/simple_gui.h"
#include "support/test_support.h"
#include "world/spawn_points.h"
#include "world/tilemaps.h"
#include "world/world_text.h"

namespace {
enum : int {
    KEY_A = 1, KEY_B = 2, KEY_C = 3, KEY_E = 5, KEY_F = 6, KEY_G = 7, KEY_O = 15, KEY_P = 16, KEY_S = 19, KEY_Y = 25,
    KEY_Z = 26, KEY_0 = 27, KEY_F5 = 51, KEY_MINUS = 61, KEY_SLASH = 74, KEY_PERIOD = 73, KEY_LEFT_CONTROL = 105,
};
constexpr int LEFT = 1, RIGHT = 2;
constexpr int PANEL_X = EDIT_SCREEN_WIDTH - EDIT_PANEL_WIDTH;
// Where the panel's controls are.
constexpr int NAME_BOX_X = PANEL_X + 100, NAME_BOX_Y = 130;
constexpr int PARENT_ROW_X = PANEL_X + 40, PARENT_ROW_Y = 174, SIBLING_ROW_Y = 202;
constexpr int COPY_ROW_Y = 228 + 16;
constexpr int SCRIPT_BOX_X = 80, SCRIPT_BOX_Y = 396, DELETE_PARAMETER_Y = 430;
// The word picker's rows.
constexpr int PICKER_WORDS_X = 80 + 180 + 40, PICKER_LISTS_X = 80 + 40, PICKER_ROWS_Y = 48 + 24 + 4;
// A map of 20 x 15 cells of 16 pixels: 320 x 240 pixels.
constexpr int MAP_PIXELS_WIDE = 320;

int parameter_cell_x(int column) { return 168 + column * 152 + 40; }
int parameter_row_y(int row) { return 366 + row * 13 + 6; }

// A point as the tilemap file or the map holds it, in one line.
std::string point_line(const std::string &name, int x, int y, int uid, int parent, int sibling,
                       const std::string &type, const std::string &script, const std::vector<std::string> &parameters)
{
    std::ostringstream out;
    out << name << " @" << x << "," << y << " uid " << uid << " parent " << parent << " sibling " << sibling << " "
        << type << " " << script;
    for (const std::string &p : parameters) out << " [" << p << "]";
    return out.str();
}

std::vector<std::string> points_in_memory(int map)
{
    std::vector<std::string> lines;
    for (const spawn_point &p : cm[(size_t)map].spawn_points) {
        std::vector<std::string> parameters;
        for (const parameter_record &r : p.parameters) {
            parameters.push_back(std::string(r.variable_name) + "=" + r.list + ":" + r.word);
        }
        lines.push_back(point_line(p.name, p.x, p.y, p.uid, p.parent_uid, p.next_sibling_uid, p.type_name,
                                   p.script_name, parameters));
    }
    return lines;
}

// The spawn point block of a tilemap text file, in the same lines.
std::vector<std::string> points_in_file(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    bool inside = false;
    struct {
        std::string name, type, script;
        int x = 0, y = 0, uid = 0, parent = 0, sibling = 0;
        std::vector<std::string> parameters;
    } p;
    bool have = false;
    auto flush = [&] {
        if (have) {
            lines.push_back(point_line(p.name, p.x, p.y, p.uid, p.parent, p.sibling, p.type, p.script, p.parameters));
        }
        have = false;
        p.parameters.clear();
    };
    auto after = [&](const char *key) {
        size_t at = line.find(key);
        return at == std::string::npos ? std::string() : line.substr(at + strlen(key));
    };
    while (std::getline(in, line)) {
        if (line.find("#SPAWN POINT DATA") != std::string::npos) inside = true;
        if (!inside) continue;
        if (line.find("#END OF SPAWN POINT DATA") != std::string::npos) break;
        if (line.find("#SPAWN POINT NUMBER") != std::string::npos) {
            flush();
            have = true;
        }
        if (line.find("#UNIQUE IDENTIFIER NUMBER = ") != std::string::npos) p.uid = std::stoi(after("= "));
        if (line.find("#PARENT UID = ") != std::string::npos) p.parent = std::stoi(after("= "));
        if (line.find("#NEXT SIBLING UID = ") != std::string::npos) p.sibling = std::stoi(after("= "));
        if (line.find("#NAME = ") != std::string::npos) p.name = after("#NAME = ");
        if (line.find("#SCRIPT = ") != std::string::npos) p.script = after("#SCRIPT = ");
        if (line.find("#X POS = ") != std::string::npos) p.x = std::stoi(after("= "));
        if (line.find("#Y POS = ") != std::string::npos) p.y = std::stoi(after("= "));
        if (line.find("#ID TYPE = ") != std::string::npos) p.type = after("#ID TYPE = ");
        if (line.find("#PARAMETER ") != std::string::npos && line.find("#PARAMETERS") == std::string::npos) {
            p.parameters.push_back(after("#PARAMETER "));
        }
    }
    flush();
    return lines;
}

class SpawnPointEditor : public editor_input {
  public:
    void SetUp() override
    {
        write_word_lists(folder.path(), {{"VARIABLE", {"HEALTH", "SPEED", "SPRITE", "BASE_FRAME"}, ""},
                                         {"SCRIPTS", {"GUARD", "TURRET", "BOSS"}, ".TXT"},
                                         {"SPAWN_POINT_TYPES", {"NORMAL", "BOSS"}, ""},
                                         {"SPRITES", {"FONT", "GUARDS"}, ".PNG"}});
        GPL_load_global_parameter_list();
        PLATFORM_INPUT_set_test_mode(true);
        CONTROL_setup_everything();
        SIMPGUI_setup();
        map = make_editor_map(std::vector<std::string>(15, std::string(20, '0')));
        WORLD_copy_name(cm[(size_t)map].name, "SPAWNTEST");
        EDIT_setup();
        game_state = 1;
        first = true;
        frames(3);
        tap(KEY_F5);
    }
    void TearDown() override
    {
        EDIT_close_tilemap_editor();
        SIMPGUI_setup();
        clear_editor_world();
        GPL_destroy_lists();
        PLATFORM_INPUT_set_test_mode(false);
    }
    void run_screen() override { first = TILEMAPS_edit(first, first ? map : -1); }
    void with_key(int key, const std::function<void()> &act)
    {
        PLATFORM_INPUT_test_set_key(key, true);
        act();
        PLATFORM_INPUT_test_set_key(key, false);
        frame();
    }
    void type(const std::vector<int> &keys)
    {
        for (int key : keys) tap(key);
    }
    void move(int x, int y)
    {
        mouse_x = x;
        mouse_y = y;
        frame();
    }
    void click(int x, int y, int button = LEFT)
    {
        mouse_x = x;
        mouse_y = y;
        buttons |= button;
        frame();
        buttons &= ~button;
        frame();
    }
    // Presses at one place, moves in steps to another and lets go.
    void drag(int x1, int y1, int x2, int y2)
    {
        mouse_x = x1;
        mouse_y = y1;
        buttons |= LEFT;
        frame();
        for (int step = 1; step <= 4; step++) {
            mouse_x = x1 + (x2 - x1) * step / 4;
            mouse_y = y1 + (y2 - y1) * step / 4;
            frame();
        }
        buttons &= ~LEFT;
        frame();
    }
    // Creates points at map pixels (made on the 16-pixel grid) and leaves
    // the editor selecting, with nothing selected.
    void create_points(const std::vector<std::pair<int, int>> &at)
    {
        for (auto [x, y] : at) click(x, y);
        click(300, 200, RIGHT); // to selecting
        click(300, 200, RIGHT); // nothing selected
    }
    std::vector<spawn_point> &points() { return cm[(size_t)map].spawn_points; }
    std::vector<int> selection()
    {
        std::vector<int> selected;
        for (int i = 0; i < (int)points().size(); i++) {
            if (points()[(size_t)i].select_state == 1) selected.push_back(i);
        }
        return selected;
    }
    std::vector<std::string> saved_points()
    {
        ctrl_tap(KEY_S);
        return points_in_file(read_file(folder.path() + "/tilemaps/SPAWNTEST.txt"));
    }
    // Picks row `row` of the open word picker's entries.
    void pick_word(int row) { click(PICKER_WORDS_X, PICKER_ROWS_Y + row * 8); }
    // Picks a list in the open picker's list column ("NUMBER" follows the lists).
    void pick_list(const char *name)
    {
        int row = GPL_how_many_lists();
        for (int i = 0; i < GPL_how_many_lists(); i++) {
            if (strcmp(GPL_what_is_list_name(i), name) == 0) row = i;
        }
        click(PICKER_LISTS_X, PICKER_ROWS_Y + row * 8);
    }

    scratch_folder folder;
    int map = 0;
    bool first = true;
};

// ---------------------------------------------------------------- creating and the grid

TEST_F(SpawnPointEditor, APointMadeAtTheMouseLandsOnTheGridBelowIt)
{
    ASSERT_EQ(edit_frame.mode, 2);
    ASSERT_EQ(edit_frame.grid, 16);
    click(37, 50);
    EXPECT_EQ(saved_points(),
              (std::vector<std::string>{point_line("SPAWN_POINT_000", 32, 48, 0, -1, -1, "UNSET", "UNSET", {})}));
    // The new point is the selection; a second one gets the next free name and uid.
    click(100, 100);
    EXPECT_EQ(selection(), (std::vector<int>{1}));
    EXPECT_EQ(points_in_memory(map)[1], point_line("SPAWN_POINT_001", 96, 96, 1, -1, -1, "UNSET", "UNSET", {}));
}

TEST_F(SpawnPointEditor, TheRightButtonTurnsCreatingIntoSelectingAndThenDeselects)
{
    click(32, 32);
    EXPECT_EQ(spawn_edit.interaction, SPAWN_EDIT_CREATE);
    click(200, 200, RIGHT);
    EXPECT_EQ(spawn_edit.interaction, SPAWN_EDIT_SELECT);
    EXPECT_EQ(selection(), (std::vector<int>{0}));
    click(200, 200, RIGHT);
    EXPECT_TRUE(selection().empty());
    click(200, 200); // selecting: a click in a free place makes nothing
    EXPECT_EQ(points().size(), 1u);
}

TEST_F(SpawnPointEditor, WithTheDialoguesHiddenThePanelsPlaceIsMap)
{
    click(200, 100, 4); // a middle double click hides the panel
    click(200, 100, 4);
    ASSERT_FALSE(edit_frame.dialogues);
    click(PANEL_X + 100, NAME_BOX_Y); // right of the map: the point stops at its edge
    EXPECT_EQ(points_in_memory(map), (std::vector<std::string>{point_line("SPAWN_POINT_000", MAP_PIXELS_WIDE, 128, 0,
                                                                          -1, -1, "UNSET", "UNSET", {})}));
    EXPECT_EQ(spawn_edit.dialogue, SPAWN_DIALOGUE_NONE);
}

// ---------------------------------------------------------------- rubber bands

TEST_F(SpawnPointEditor, RubberBandsReplaceAddToAndRemoveFromTheSelection)
{
    struct band_case {
        const char *what;
        int modifier; // 0, left shift or left control
        std::vector<int> before;
        std::vector<int> after;
    };
    // Points 0 and 1 lie inside the band from (8, 8) to (88, 40); 2 and 3 outside it.
    const band_case cases[] = {
        {"a plain band keeps only what it covers", 0, {2, 3}, {0, 1}},
        {"shift adds what it covers", CONTROL_KEY_LEFT_SHIFT, {3}, {0, 1, 3}},
        {"control removes what it covers", KEY_LEFT_CONTROL, {0, 1, 2}, {2}},
        {"control over unselected points changes nothing", KEY_LEFT_CONTROL, {3}, {3}},
    };
    create_points({{16, 16}, {80, 32}, {160, 160}, {208, 96}});
    for (const band_case &c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < (int)points().size(); i++) {
            points()[(size_t)i].select_state = std::find(c.before.begin(), c.before.end(), i) != c.before.end();
        }
        auto band = [&] { drag(8, 8, 88, 40); };
        if (c.modifier) with_key(c.modifier, band);
        else band();
        EXPECT_EQ(selection(), c.after);
        EXPECT_EQ(spawn_edit.interaction, SPAWN_EDIT_SELECT);
    }
    // A selection is no change to undo.
    EXPECT_EQ(EDIT_UNDO_undo_steps(), 4);
}

TEST_F(SpawnPointEditor, WhileTheBandIsHeldItsPointsAreMarkedNotYetSelected)
{
    create_points({{16, 16}, {160, 160}});
    points()[1].select_state = 1;
    mouse_x = 8;
    mouse_y = 8;
    buttons = LEFT;
    frame();
    move(40, 40);
    EXPECT_EQ(points()[0].select_state, 3); // being selected
    EXPECT_EQ(points()[1].select_state, 2); // being deselected
    move(200, 200);
    EXPECT_EQ(points()[1].select_state, 3);
    buttons = 0;
    frame();
    EXPECT_EQ(selection(), (std::vector<int>{0, 1}));
}

// ---------------------------------------------------------------- dragging

TEST_F(SpawnPointEditor, DraggingMovesTheSelectionOnTheGridAndKeepsItInsideTheMap)
{
    create_points({{32, 32}, {64, 48}});
    drag(20, 20, 80, 60); // band over both
    ASSERT_EQ(selection(), (std::vector<int>{0, 1}));
    // The body of point 0, 37 right and 21 down: point 0 lands on the grid, point 1 keeps its distance.
    drag(33, 33, 70, 54);
    EXPECT_EQ(points()[0].x, 64);
    EXPECT_EQ(points()[0].y, 48);
    EXPECT_EQ(points()[1].x, 96);
    EXPECT_EQ(points()[1].y, 64);
    // Point 1 dragged to the screen's corner takes point 0 past the map's: it stops at the edge.
    drag(96, 64, 0, 0);
    EXPECT_EQ(saved_points(), (std::vector<std::string>{
                                  point_line("SPAWN_POINT_000", 0, 0, 0, -1, -1, "UNSET", "UNSET", {}),
                                  point_line("SPAWN_POINT_001", 0, 0, 1, -1, -1, "UNSET", "UNSET", {}),
                              }));
    EXPECT_EQ(EDIT_UNDO_undo_steps(), 4); // two creations, two drags
}

TEST_F(SpawnPointEditor, APointReadFarOutsideTheMapComesToItsEdgeWhenMovedWithTheSelection)
{
    create_points({{32, 32}, {64, 64}});
    points()[1].x = 2147483647; // as a hand-edited file may leave it
    points()[1].y = -2147483647 - 1;
    points()[0].select_state = points()[1].select_state = 1;
    drag(32, 32, 48, 48);
    EXPECT_EQ(points_in_memory(map), (std::vector<std::string>{
                                          point_line("SPAWN_POINT_000", 48, 48, 0, -1, -1, "UNSET", "UNSET", {}),
                                          point_line("SPAWN_POINT_001", MAP_PIXELS_WIDE, 0, 1, -1, -1, "UNSET",
                                                     "UNSET", {}),
                                      }));
}

TEST_F(SpawnPointEditor, TheHandlesMoveAlongOneAxisOnly)
{
    create_points({{96, 96}});
    click(96, 96);
    ASSERT_EQ(selection(), (std::vector<int>{0}));
    // The x handle, 16 to 48 pixels right of the point: dragged far right and down.
    drag(96 + 30, 96, 96 + 30 + 1000, 96 + 50);
    EXPECT_EQ(points()[0].x, MAP_PIXELS_WIDE); // the map's right edge
    EXPECT_EQ(points()[0].y, 96);
    // The y handle below it: dragged up past the top and sideways.
    drag(MAP_PIXELS_WIDE, 96 + 30, MAP_PIXELS_WIDE - 100, -500);
    EXPECT_EQ(saved_points(), (std::vector<std::string>{point_line("SPAWN_POINT_000", MAP_PIXELS_WIDE, 0, 0, -1, -1,
                                                                   "UNSET", "UNSET", {})}));
}

TEST_F(SpawnPointEditor, ShiftOnASelectedPointStartsABandInsteadOfADrag)
{
    create_points({{96, 96}, {160, 96}});
    click(96, 96);
    with_key(CONTROL_KEY_LEFT_SHIFT, [&] { drag(96, 96, 170, 100); });
    EXPECT_EQ(points()[0].x, 96);
    EXPECT_EQ(selection(), (std::vector<int>{0, 1}));
}

// ---------------------------------------------------------------- copy, family, delete

TEST_F(SpawnPointEditor, CopiesBecomeTheOnlySelection)
{
    create_points({{32, 32}, {64, 32}});
    drag(20, 20, 70, 40);
    move(133, 101);
    tap(KEY_C); // the group lands with its first point on the grid under the mouse
    EXPECT_EQ(selection(), (std::vector<int>{2, 3}));
    EXPECT_EQ(points()[2].x, 128);
    EXPECT_EQ(points()[2].y, 96);
    EXPECT_EQ(points()[3].x, 160);
    EXPECT_EQ(std::string(points()[2].name), "SPAWN_POINT_002");
    // The copy buttons: in place, then 4 pixels right of the one selected point.
    click(300, 200, RIGHT);
    click(32, 32);
    points()[0].parameters.push_back({});
    WORLD_copy_name(points()[0].script_name, "GUARD");
    click(PANEL_X + 16 + 2 * 40 + 16, COPY_ROW_Y); // copy right
    EXPECT_EQ(selection(), (std::vector<int>{4}));
    EXPECT_EQ(points()[4].x, 36);
    EXPECT_EQ(points()[4].y, 32);
    EXPECT_EQ(std::string(points()[4].script_name), "GUARD");
    EXPECT_EQ(points()[4].parameters.size(), 1u);
    EXPECT_EQ(EDIT_UNDO_undo_steps(), 4); // two creations, two copies
}

TEST_F(SpawnPointEditor, FSelectsTheWholeFamilyAndDeleteRemovesIt)
{
    create_points({{32, 32}, {64, 32}, {96, 32}, {200, 200}});
    points()[1].parent_uid = points()[0].uid;
    points()[1].next_sibling_uid = points()[2].uid;
    SPAWNPOINTS_relink_all_spawn_point_relatives(map);
    click(96, 32); // the youngest: its family is reached through its previous sibling and their parent
    tap(KEY_F);
    EXPECT_EQ(selection(), (std::vector<int>{0, 1, 2}));
    tap(CONTROL_KEY_DELETE);
    EXPECT_EQ(saved_points(),
              (std::vector<std::string>{point_line("SPAWN_POINT_003", 192, 192, 3, -1, -1, "UNSET", "UNSET", {})}));
    EXPECT_EQ(EDIT_UNDO_undo_steps(), 5);
}

// ---------------------------------------------------------------- relatives

TEST_F(SpawnPointEditor, RelativesArePickedOnTheMapAndCirclesAreRefused)
{
    create_points({{32, 32}, {96, 32}});
    click(32, 32);
    click(PARENT_ROW_X, PARENT_ROW_Y);
    EXPECT_EQ(spawn_edit.interaction, SPAWN_EDIT_PICK_RELATIVE);
    click(32, 32); // itself
    EXPECT_EQ(spawn_edit.interaction, SPAWN_EDIT_SELECT);
    EXPECT_EQ(points()[0].parent_uid, -1);

    click(PARENT_ROW_X, PARENT_ROW_Y);
    click(96, 32);
    click(PARENT_ROW_X, SIBLING_ROW_Y);
    click(96, 32);
    EXPECT_EQ(saved_points(), (std::vector<std::string>{
                                  point_line("SPAWN_POINT_000", 32, 32, 0, 1, 1, "UNSET", "UNSET", {}),
                                  point_line("SPAWN_POINT_001", 96, 32, 1, -1, -1, "UNSET", "UNSET", {}),
                              }));
    // Point 1 takes point 0 as its parent: point 0's parent link back to it goes.
    click(96, 32);
    click(PARENT_ROW_X, PARENT_ROW_Y);
    click(32, 32);
    EXPECT_EQ(points()[1].parent_uid, 0);
    EXPECT_EQ(points()[0].parent_uid, -1);
    // Escape gives up picking without leaving the editor; the right button clears a relative.
    click(PARENT_ROW_X, PARENT_ROW_Y);
    tap(CONTROL_KEY_ESCAPE);
    EXPECT_EQ(spawn_edit.interaction, SPAWN_EDIT_SELECT);
    EXPECT_EQ(game_state, 1);
    EXPECT_EQ(points()[1].parent_uid, 0);
    click(PARENT_ROW_X, PARENT_ROW_Y);
    click(200, 200, RIGHT);
    EXPECT_EQ(points()[1].parent_uid, -1);
    EXPECT_EQ(spawn_edit.interaction, SPAWN_EDIT_SELECT);
}

// ---------------------------------------------------------------- names

TEST_F(SpawnPointEditor, RenamingRefusesDuplicatesAndPathCharactersAndCarriesReferences)
{
    create_points({{32, 32}, {96, 32}});
    // Point 1 names point 0 in a parameter; the same word in another list is no reference.
    SPAWNPOINTS_add_spawn_point_param(map, 1, "HEALTH", SPAWN_POINT_NAME_LIST, "SPAWN_POINT_000");
    SPAWNPOINTS_add_spawn_point_param(map, 1, "SPEED", "SCRIPTS", "SPAWN_POINT_000");
    click(32, 32);
    click(NAME_BOX_X, NAME_BOX_Y);
    ASSERT_EQ(spawn_edit.dialogue, SPAWN_DIALOGUE_NAME);

    struct refusal {
        std::vector<int> keys;
        const char *message;
    };
    const refusal refusals[] = {
        {{}, "A SPAWN POINT NEEDS A NAME!"},
        {{KEY_SLASH, KEY_E, KEY_G, KEY_G}, "ONLY LETTERS, DIGITS, _ AND - IN A NAME!"},
        {{KEY_PERIOD, KEY_PERIOD}, "ONLY LETTERS, DIGITS, _ AND - IN A NAME!"},
    };
    for (const refusal &r : refusals) {
        SCOPED_TRACE(r.message);
        tap(CONTROL_KEY_DELETE); // empties the entry
        type(r.keys);
        tap(CONTROL_KEY_ENTER);
        EXPECT_EQ(spawn_edit.dialogue, SPAWN_DIALOGUE_NAME);
        EXPECT_TRUE(spawn_edit.name_refused);
        EXPECT_STREQ(spawn_edit.refusal, r.message);
        EXPECT_STREQ(points()[0].name, "SPAWN_POINT_000");
    }
    // The other point's name, typed as a designer types it.
    tap(CONTROL_KEY_DELETE);
    type({KEY_S, KEY_P, KEY_A});
    EXPECT_STREQ(spawn_edit.name, "SPA");
    tap(CONTROL_KEY_DELETE);
    strcpy(spawn_edit.name, "SPAWN_POINT_00");
    tap(KEY_0 + 1);
    tap(CONTROL_KEY_ENTER);
    EXPECT_STREQ(spawn_edit.refusal, "DUPLICATE SPAWN POINT NAME! CHOOSE ANOTHER!");
    EXPECT_EQ(spawn_edit.dialogue, SPAWN_DIALOGUE_NAME);
    // Escape keeps the old name (and does not leave the editor).
    tap(CONTROL_KEY_ESCAPE);
    EXPECT_EQ(spawn_edit.dialogue, SPAWN_DIALOGUE_NONE);
    EXPECT_EQ(game_state, 1);
    EXPECT_STREQ(points()[0].name, "SPAWN_POINT_000");

    click(NAME_BOX_X, NAME_BOX_Y);
    type({KEY_B, KEY_O, KEY_S, KEY_S, KEY_MINUS, KEY_A});
    tap(CONTROL_KEY_ENTER);
    EXPECT_EQ(spawn_edit.dialogue, SPAWN_DIALOGUE_NONE);
    EXPECT_EQ(saved_points(), (std::vector<std::string>{
                                  point_line("BOSS-A", 32, 32, 0, -1, -1, "UNSET", "UNSET", {}),
                                  point_line("SPAWN_POINT_001", 96, 32, 1, -1, -1, "UNSET", "UNSET",
                                             {"HEALTH=SPAWN_POINTS:BOSS-A", "SPEED=SCRIPTS:SPAWN_POINT_000"}),
                              }));
    EXPECT_EQ(EDIT_UNDO_undo_steps(), 3); // two creations, one rename
}

// ---------------------------------------------------------------- script and parameters

TEST_F(SpawnPointEditor, ScriptTypeAndParametersAreChosenThroughTheWordPicker)
{
    create_points({{32, 32}});
    click(32, 32);
    click(SCRIPT_BOX_X, SCRIPT_BOX_Y);
    ASSERT_EQ(spawn_edit.dialogue, SPAWN_DIALOGUE_SCRIPT);
    pick_word(1); // TURRET
    click(PANEL_X + 100, 86); // the type box
    pick_word(1);             // BOSS
    // Two new parameters.
    click(parameter_cell_x(0), parameter_row_y(0));
    click(parameter_cell_x(1), parameter_row_y(1));
    ASSERT_EQ(points()[0].parameters.size(), 2u);
    // Parameter 0: variable SPEED, then list NUMBER from the number pad with 7.
    click(parameter_cell_x(0), parameter_row_y(0));
    pick_word(1);
    click(parameter_cell_x(1), parameter_row_y(0));
    ASSERT_EQ(spawn_edit.dialogue, SPAWN_DIALOGUE_PARAMETER_LIST);
    pick_list("NUMBER");
    click(80 + 180 + 16 + 24, 48 + 24 + 24 + 2 * 40 + 16);       // the pad's 7
    click(80 + 180 + 16 + 180 + 40, 48 + 24 + 24 + 2 * 40 + 16); // ACCEPT
    // Parameter 1: variable SPRITE, list SPRITES with its word, then the word changed on its own.
    click(parameter_cell_x(0), parameter_row_y(1));
    pick_word(2);
    click(parameter_cell_x(1), parameter_row_y(1));
    pick_list("SPRITES");
    pick_word(0);
    click(parameter_cell_x(2), parameter_row_y(1));
    ASSERT_EQ(spawn_edit.dialogue, SPAWN_DIALOGUE_PARAMETER_WORD);
    pick_word(1);
    EXPECT_EQ(saved_points(), (std::vector<std::string>{point_line("SPAWN_POINT_000", 32, 32, 0, -1, -1, "BOSS",
                                                                   "TURRET",
                                                                   {"SPEED=NUMBER:7", "SPRITE=SPRITES:GUARDS"})}));
    EXPECT_EQ(points()[0].script, 1);
    EXPECT_EQ(points()[0].type, 1);
    EXPECT_EQ(points()[0].parameters[1].variable, 2);
    EXPECT_EQ(points()[0].parameters[1].value, 1);

    // Deleting: the toggle, then the parameter.
    click(SCRIPT_BOX_X, DELETE_PARAMETER_Y);
    EXPECT_TRUE(spawn_edit.deleting_parameters);
    click(parameter_cell_x(2), parameter_row_y(0));
    EXPECT_FALSE(spawn_edit.deleting_parameters);
    EXPECT_EQ(saved_points(), (std::vector<std::string>{point_line("SPAWN_POINT_000", 32, 32, 0, -1, -1, "BOSS",
                                                                   "TURRET", {"SPRITE=SPRITES:GUARDS"})}));
    // One step for each choice, creation and deletion (and the point's creation).
    EXPECT_EQ(EDIT_UNDO_undo_steps(), 1 + 2 + 2 + 2 + 3 + 1);
}

TEST_F(SpawnPointEditor, WordsThatNoLongerExistStayEditable)
{
    create_points({{32, 32}});
    WORLD_copy_name(points()[0].script_name, "GONE");
    SPAWNPOINTS_add_spawn_point_param(map, 0, "LOST", "NO_SUCH_LIST", "WHATEVER");
    SPAWNPOINTS_confirm_spawn_point_links(map, 0);
    EXPECT_FALSE(SPAWN_EDIT_word_exists("SCRIPTS", points()[0].script_name));
    click(32, 32);
    click(SCRIPT_BOX_X, SCRIPT_BOX_Y);
    pick_word(0);
    click(parameter_cell_x(2), parameter_row_y(0)); // a word of a list that does not exist: only UNSET
    pick_word(0);
    EXPECT_EQ(points_in_memory(map), (std::vector<std::string>{point_line("SPAWN_POINT_000", 32, 32, 0, -1, -1,
                                                                          "UNSET", "GUARD",
                                                                          {"LOST=NO_SUCH_LIST:UNSET"})}));
    EXPECT_EQ(points()[0].script, 0);
}

TEST_F(SpawnPointEditor, AParameterListStopsAt256WithAMessage)
{
    create_points({{32, 32}});
    for (int i = 0; i < SPAWN_EDIT_MAX_PARAMETERS; i++) {
        SPAWNPOINTS_add_spawn_point_param(map, 0, "HEALTH", "NUMBER", "1");
    }
    click(32, 32);
    frame();
    spawn_edit.parameter_scroll = SPAWN_EDIT_MAX_PARAMETERS + 1 - 8; // the create row at the bottom
    frame();
    int steps = EDIT_UNDO_undo_steps();
    click(parameter_cell_x(0), parameter_row_y(7));
    EXPECT_EQ(points()[0].parameters.size(), (size_t)SPAWN_EDIT_MAX_PARAMETERS);
    EXPECT_STREQ(EDIT_status_text(), "A SPAWN POINT HOLDS 256 PARAMETERS AT MOST");
    EXPECT_EQ(EDIT_UNDO_undo_steps(), steps);
}

// ---------------------------------------------------------------- undo

TEST_F(SpawnPointEditor, EveryGestureIsOneUndoStepThatRestoresThePointsExactly)
{
    struct undo_case {
        const char *what;
        std::function<void(SpawnPointEditor &)> gesture;
        const char *after_holds = ""; // a text some point's line holds after the gesture
    };
    const undo_case cases[] = {
        {"create", [](SpawnPointEditor &t) { t.click(150, 150); }},
        {"drag", [](SpawnPointEditor &t) {
             t.click(300, 200, RIGHT);
             t.click(32, 32);
             t.drag(32, 32, 120, 140);
         }},
        {"copy", [](SpawnPointEditor &t) {
             t.click(300, 200, RIGHT);
             t.click(96, 32);
             t.move(200, 64);
             t.tap(KEY_C);
         }},
        {"delete two", [](SpawnPointEditor &t) {
             t.click(300, 200, RIGHT);
             t.drag(20, 20, 100, 40);
             t.tap(CONTROL_KEY_DELETE);
         }},
        {"set a parent", [](SpawnPointEditor &t) {
             t.click(300, 200, RIGHT);
             t.click(96, 32);
             t.click(PARENT_ROW_X, PARENT_ROW_Y);
             t.click(160, 32);
         },
         "uid 1 parent 2"},
        {"rename with references", [](SpawnPointEditor &t) {
             t.click(300, 200, RIGHT);
             t.click(32, 32);
             t.click(NAME_BOX_X, NAME_BOX_Y);
             t.type({KEY_B, KEY_O, KEY_S, KEY_S});
             t.tap(CONTROL_KEY_ENTER);
         },
         "[HEALTH=SPAWN_POINTS:BOSS]"},
        {"create a parameter", [](SpawnPointEditor &t) {
             t.click(300, 200, RIGHT);
             t.click(32, 32);
             t.click(parameter_cell_x(0), parameter_row_y(1));
         }},
        {"delete a parameter", [](SpawnPointEditor &t) {
             t.click(300, 200, RIGHT);
             t.click(96, 32);
             t.click(SCRIPT_BOX_X, DELETE_PARAMETER_Y);
             t.click(parameter_cell_x(0), parameter_row_y(0));
         }},
    };
    for (const undo_case &c : cases) {
        SCOPED_TRACE(c.what);
        // Three points: 1 is the child of 0 and names 0 and 2 in parameters.
        EDIT_UNDO_clear();
        spawn_edit.interaction = SPAWN_EDIT_CREATE;
        points().clear();
        cm[(size_t)map].next_spawn_point_uid = 0;
        for (int x : {32, 96, 160}) SPAWNPOINTS_create_spawn_point(map, x, 32, "SPAWN_POINT_", 16);
        points()[1].parent_uid = 0;
        SPAWNPOINTS_add_spawn_point_param(map, 1, "HEALTH", SPAWN_POINT_NAME_LIST, "SPAWN_POINT_000");
        SPAWNPOINTS_add_spawn_point_param(map, 1, "SPEED", SPAWN_POINT_NAME_LIST, "SPAWN_POINT_002");
        SPAWNPOINTS_add_spawn_point_param(map, 0, "SPEED", "NUMBER", "3");
        SPAWNPOINTS_confirm_all_links();
        std::vector<std::string> before = points_in_memory(map);
        int next_uid = cm[(size_t)map].next_spawn_point_uid;

        c.gesture(*this);
        std::vector<std::string> after = points_in_memory(map);
        ASSERT_NE(after, before);
        std::string all;
        for (const std::string &line : after) all += line + "\n";
        EXPECT_NE(all.find(c.after_holds), std::string::npos) << all;
        EXPECT_EQ(EDIT_UNDO_undo_steps(), 1);
        ctrl_tap(KEY_Z);
        EXPECT_EQ(points_in_memory(map), before);
        EXPECT_EQ(cm[(size_t)map].next_spawn_point_uid, next_uid);
        EXPECT_EQ(points()[1].parent, points()[1].parent_uid == 0 ? 0 : -1); // relatives relinked
        ctrl_tap(KEY_Y);
        EXPECT_EQ(points_in_memory(map), after);
        ctrl_tap(KEY_Z);
        EXPECT_EQ(saved_points(), before);
    }
}

TEST_F(SpawnPointEditor, UndoWaitsForTheDragToEnd)
{
    create_points({{32, 32}});
    click(32, 32);
    mouse_x = 32;
    mouse_y = 32;
    buttons = LEFT;
    frame();
    move(64, 64);
    ctrl_tap(KEY_Z); // refused while the button is held
    EXPECT_EQ(points()[0].x, 64);
    buttons = 0;
    frame();
    ctrl_tap(KEY_Z);
    EXPECT_EQ(points()[0].x, 32);
    ctrl_tap(KEY_Z);
    EXPECT_TRUE(points().empty());
}

// ---------------------------------------------------------------- the screen

TEST(SpawnPointEditorScreen, ModeTwoShowsTheSelectedPointsPanelAndStrip)
{
    // FOUNDRY's DRONE003 (160, 264) selected at zoom 1 with the view at the map's corner, and
    // given a new parameter.
    expect_editor_screen("editor_spawn_points.png", {"-edit", "kestran", "FOUNDRY"},
                         "wait 2\ntap F5\nwait 2\nclick 160 264\nwait 2\nclick 208 372\nwait 2\n"
                         "mouse 250 200\nwait 3\nscreenshot shot.png\nwait 2\n");
}
} // namespace
