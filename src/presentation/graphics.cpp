#include "presentation/graphics.h"

void GRAPHICS_load_graphics() {}
