#include "presentation/particles.h"

void OUTPUT_draw_starfield(int) {}
void OUTPUT_draw_starfield_colour(int) {}
void OUTPUT_draw_starfield_lines(int) {}
void OUTPUT_draw_starfield_colour_lines(int) {}
