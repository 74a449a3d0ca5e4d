#pragma once
// Save games seen from the script runtime: what a save holds (selected
// entities with their tags, global flags, spawn-point and zone flags),
// writing and loading save files, restoring loaded entities by tag or by
// spawning them with their references relinked, and the spinner that keeps
// the screen alive meanwhile. The file format is storage/savegame.
#include <cstdint>
#include <vector>

#include "storage/savegame.h"

// The save request: reset after every save (the selection) and before every
// load (everything, the loaded records too).
struct save_request {
    bool spawn_point_flags = false;
    bool zone_flags = false;
    bool ai_tables = false; // selected by scripts; nothing is written for it
    std::vector<int> flags;
    struct selected_entity {
        int entity;
        int tag;
    };
    std::vector<selected_entity> entities;
    std::vector<savegame_loaded_entity> loaded_entities;
};
extern save_request save_data;

struct savegame_mapping {
    int tag;
    int entity;
};
// (saved tag, live entity) pairs of the entities restored from the last load.
extern std::vector<savegame_mapping> savegame_restored_entity_mappings;

// Collecting what the next save holds.
void SCRIPTING_set_up_save_data();
void SCRIPTING_reset_save_data();
void SCRIPTING_save_spawn_point_flags();
void SCRIPTING_save_zone_flags();
void SCRIPTING_save_ai_node_tables();
void SCRIPTING_save_ai_zone_tables();
void SCRIPTING_save_flag(int flag);
void SCRIPTING_save_entity(int entity, int tag);
// Selects every live entity whose variable `slot` compares true with value
// (comparison codes 0..9), tagged tag_base + its id; returns how many.
int SAVEGAME_save_matching_live_entities(int slot, int comparison, int value, int tag_base);
// Which variables of an entity a save file carries.
bool SAVEGAME_should_output_entity_variable(int entity, int slot);

// Save slots: slot n is the file named by line n of the compiled text and
// ".SAV", in lower case, in the working directory.
std::string SAVEGAME_slot_file_name(int slot);
bool SCRIPTING_output_save_data_to_file(int slot);
bool SCRIPTING_load_save_file(int slot);
bool SCRIPTING_does_save_file_exist(int slot);
void SCRIPTING_delete_save_file(int slot);
// The same by file name (relative to the working directory; a name that
// leaves it is refused). True when the save was written or loaded.
bool SCRIPTING_output_save_data_to_named_file(const char *name);
bool SCRIPTING_load_named_save_file(const char *name);

// Restoring loaded entities.
int SAVEGAME_restore_entity_from_loaded_tag(int entity, int tag);
int SAVEGAME_spawn_matching_loaded_entities(int slot, int comparison, int value);
// The position of the loaded record with the tag, or -1.
int SAVEGAME_find_loaded_entity_by_tag(int tag);
// The tag a live entity was restored from in this load, or -1.
int SAVEGAME_find_saved_tag_for_live_entity(int entity);
void SAVEGAME_clear_restored_live_entity_flags();
bool SAVEGAME_entity_was_restored(int entity);

// Animates the save/load spinner entity (at most every 32 ms unless forced).
void SCRIPTING_pump_save_load_ui(bool force);

// The name of a variable slot in the "VARIABLE" list, or nullptr.
const char *SAVEGAME_variable_name(int slot);
// The first variable slot a save file carries (the slot of "ALIVE").
int SAVEGAME_first_saved_variable();
