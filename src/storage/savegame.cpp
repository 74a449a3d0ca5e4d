#include "storage/savegame.h"

bool SAVEGAME_should_output_entity_variable(int, int) { return true; }
