#pragma once
// Drawing the contents of windows: every queued entity by its draw mode
// (sprites with their draw flags, tilemap layers, boxes, starfields), the
// tunnel batching, the queue cycle guard and the collision view.
#include "world/tilemaps.h"

// Draw flags of an entity.
enum : int {
    DRAW_MASKED = 0x1,
    DRAW_ADDITIVE = 0x2,
    DRAW_MULTIPLY = 0x4,
    DRAW_SUBTRACTIVE = 0x8,
    DRAW_SCALED = 0x10,
    DRAW_ROTATED = 0x20,
    DRAW_TINTED = 0x40,
    DRAW_ALPHA = 0x80,
    DRAW_FILTERED = 0x100,
    DRAW_FLIP_V = 0x200,
    DRAW_FLIP_U = 0x400,
    DRAW_QUARTER_TURN = 0x800,
    DRAW_SCALED_2 = 0x2000,
    DRAW_ROTATED_2 = 0x4000,
    DRAW_PIVOT_OVERRIDE = 0x8000,
    DRAW_SECONDARY_A = 0x10000,
    DRAW_SECONDARY_B = 0x20000,
    DRAW_CROPPED = 0x40000,
    DRAW_INTERPOLATED = 0x80000,
    DRAW_FREE_QUAD = 0x100000,
    DRAW_PERSPECTIVE = 0x200000,
    DRAW_CORNER_COLOURS = 0x400000,
};

// Draw modes.
enum : int {
    DRAW_MODE_NOTHING = 0,
    DRAW_MODE_TILEMAP_LAYER = 1,
    DRAW_MODE_TILEMAP_ROW = 2,
    DRAW_MODE_STARFIELD_POINTS = 3,
    DRAW_MODE_BOX = 4,
    DRAW_MODE_STARFIELD_LINES = 5,
    DRAW_MODE_STARFIELD_COLOURED_POINTS = 6,
    DRAW_MODE_STARFIELD_COLOURED_LINES = 7,
    DRAW_MODE_SPRITE = 20,
};

// Draws one window and returns the number of entities visited.
int OUTPUT_draw_window_contents(int window, bool multi_texture);
// Advances along a queue with the cycle guard; false when the walk ends.
bool OUTPUT_window_queue_step(int window, int queue, int &entity, int &steps);
void OUTPUT_flush_hot_tunnel_queue();
bool OUTPUT_is_menu_intro_artifact_script(int script);
void OUTPUT_draw_window_collision_contents(int window, bool show_boxes);
void OUTPUT_list_all_window_contents();

// Where tilemap layers come from (the tile world; tests install their own).
using OUTPUT_layer_view_source = bool (*)(int map, int layer, TILEMAPS_layer_view &view);
void OUTPUT_set_layer_view_source(OUTPUT_layer_view_source source);
