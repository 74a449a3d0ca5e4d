#pragma once
// Save-game files and the entity dump.
#include <cstdio>

// Which variables of an entity a save file carries.
bool SAVEGAME_should_output_entity_variable(int entity, int variable);
