#pragma once
// Maps for the editor tests, written and read as rows of characters: '0' to
// '9' are tiles 0 to 9, 'a' to 'z' tiles 10 to 35.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor/new_editor.h"
#include "input/control.h"
#include "input/platform_input.h"
#include "presentation/simple_gui.h"
#include "world/tilemaps.h"

// Empties the map and tileset tables and the undo history, then adds a
// tileset of `tiles` tiles (16 pixels, 8 to an image row) and one map of
// `layers` layers drawn by the rows (every layer the same). Returns the map.
int make_editor_map(const std::vector<std::string> &rows, int layers = 1, int tiles = 64);
std::vector<std::string> map_rows(int map, int layer = 0);
void clear_editor_world();

// Every tile of a map text file's "#MAP TILE DATA" block, layer by layer.
std::vector<int> map_text_tiles(const std::string &text);

constexpr int EDITOR_KEY_LEFT_SHIFT = 103, EDITOR_KEY_LEFT_CONTROL = 105;

// An editor screen driven frame by frame through the input layer's test
// seam, as a designer drives it (no renderer: drawing does nothing). Mouse
// positions are screen pixels. run_screen() runs one frame of the screen.
class editor_input : public ::testing::Test {
  public:
    virtual void run_screen() = 0;
    void frame()
    {
        PLATFORM_INPUT_test_set_mouse(mouse_x, mouse_y, buttons);
        CONTROL_update_all_input();
        run_screen();
    }
    void frames(int n)
    {
        for (int i = 0; i < n; i++) frame();
    }
    void tap(int key)
    {
        PLATFORM_INPUT_test_set_key(key, true);
        frame();
        PLATFORM_INPUT_test_set_key(key, false);
        frame();
    }
    void ctrl_tap(int key)
    {
        PLATFORM_INPUT_test_set_key(EDITOR_KEY_LEFT_CONTROL, true);
        tap(key);
        PLATFORM_INPUT_test_set_key(EDITOR_KEY_LEFT_CONTROL, false);
        frame();
    }
    void press(int button_bit)
    {
        buttons |= button_bit;
        frame();
    }
    void release(int button_bit)
    {
        buttons &= ~button_bit;
        frame();
    }
    // Holds a key down (or lets it go) from the next frame on.
    void hold(int key, bool down) { PLATFORM_INPUT_test_set_key(key, down); }
    // Presses the left button at one point, moves to another in steps and
    // lets go there.
    void drag(int x1, int y1, int x2, int y2, int steps = 4)
    {
        mouse_x = x1;
        mouse_y = y1;
        press(1);
        for (int i = 1; i <= steps; i++) {
            mouse_x = x1 + (x2 - x1) * i / steps;
            mouse_y = y1 + (y2 - y1) * i / steps;
            frame();
        }
        release(1);
    }
    void click_at(int x, int y)
    {
        mouse_x = x;
        mouse_y = y;
        press(1);
        release(1);
    }
    int mouse_x = 0, mouse_y = 0, buttons = 0;
};

// The tilemap editor on a small test map: at zoom 1 with the view at 0, 0 a
// cell is 16 pixels.
class editor_session : public editor_input {
  protected:
    void SetUp() override
    {
        PLATFORM_INPUT_set_test_mode(true);
        CONTROL_setup_everything();
        SIMPGUI_setup();
        guide_box_width = 40;
        guide_box_height = 26;
    }
    void TearDown() override
    {
        EDIT_close_tilemap_editor();
        SIMPGUI_setup();
        clear_editor_world();
        PLATFORM_INPUT_set_test_mode(false);
    }
    // Opens the editor on a map; every tool and choice starts at its default.
    void open(const std::vector<std::string> &map_rows, int layers = 1)
    {
        map = make_editor_map(map_rows, layers);
        EDIT_setup();
        game_state = 1;
        first = true;
        frames(30);
    }
    void run_screen() override { first = TILEMAPS_edit(first, first ? map : -1); }
    // The screen position of a cell's middle at zoom 1 with the view at 0, 0.
    void at_cell(int x, int y)
    {
        mouse_x = x * 16 + 8;
        mouse_y = y * 16 + 8;
    }
    int map = 0;
    bool first = true;
};
