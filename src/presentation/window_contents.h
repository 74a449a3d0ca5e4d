#pragma once
// Drawing the contents of windows: every queued entity by its draw mode.

// Draws one window's z queue; returns the number of entities drawn.
int OUTPUT_draw_window_contents(int window, bool multi_texture);
