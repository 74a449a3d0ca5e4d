#pragma once
// Starfields: clouds of moving points for space backdrops and tunnels.

// Drawing in the current window transform (the window drawing places it at
// the entity). Minimal until starfields exist: they draw nothing.
void OUTPUT_draw_starfield(int id);
void OUTPUT_draw_starfield_colour(int id);
void OUTPUT_draw_starfield_lines(int id);
void OUTPUT_draw_starfield_colour_lines(int id);
