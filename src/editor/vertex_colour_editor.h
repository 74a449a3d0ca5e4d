#pragma once
// Mode 8 of the tilemap editor: the vertex colour brush. Five sliders set
// its colour, opacity and size; it paints the map's vertex colours in the
// map's colour mode (one colour per layer, per cell, or per cell corner),
// soft-edged by the distance from its centre. A map without colours gets
// one colour per cell when it is first painted. The map view is tinted with
// the colours as the frame's colour display (the V key) says.
#include <cstdint>
#include <vector>

#include "editor/vertex_colours.h"

// The brush: colour components and opacity 0..1, size 0..160 map pixels
// (its diameter; the soft edge fades from half the radius out).
struct EDIT_colour_brush {
    float red = 1.0f, green = 1.0f, blue = 1.0f, opacity = 1.0f;
    float size = 32.0f;
};
constexpr float EDIT_COLOUR_BRUSH_MAX_SIZE = 160.0f;


const EDIT_colour_brush &TILEMAPS_vertex_editor_brush();
// The chosen tool: 0 paint with the brush, 1 pick the colour of a cell.
int TILEMAPS_vertex_editor_tool();

// Painting, for the mode and its tests: a stroke is one undo step; each
// dab raises every colour it reaches towards the brush colour by the
// brush's opacity times its edge falloff, never by more than the strongest
// dab of the stroke did (holding the brush still does not build up).
void TILEMAPS_vertex_stroke_begin(int map, int layer);
void TILEMAPS_vertex_stroke_dab(const EDIT_colour_brush &brush, int pixel_x, int pixel_y);
void TILEMAPS_vertex_stroke_end();

// A map's colour mode and arrays as bytes, and back: the undo history's
// record of a change of mode.
std::vector<uint8_t> TILEMAPS_vertex_snapshot(int map);
void TILEMAPS_vertex_restore(int map, const std::vector<uint8_t> &bytes);
