#pragma once
// Spawning: by a running entity, the top-level spawn, reset-and-spawn, rows
// of entities spelling a text, spawn points and zones; and prefabs.
#include <cstddef>
#include <cstdint>
#include <vector>

// Placements in the processing list.
constexpr int PLACE_HEAD = 0, PLACE_BEFORE_SPAWNER = 1, PLACE_AFTER_SPAWNER = 2, PLACE_TAIL = 3,
              PLACE_BEFORE_REFERENCE = 4, PLACE_AFTER_REFERENCE = 5;
// Row alignment bits.
constexpr int ALIGN_CENTRE = 1, ALIGN_MIDDLE = 2, ALIGN_RIGHT = 4;

// The top-level spawn by script name (the STARTUP entity, the shutdown
// entity); -1 when the script is unknown or the pool is full.
int SCRIPTING_spawn_entity_by_name(const char *name, int x, int y, int p1, int p2, int p3);
// The entity running "SHUTDOWN", at the head of the processing list; its id,
// or -1 when the project has no such script or no slot is free.
int SCRIPTING_spawn_shutdown_entity();
int SCRIPTING_spawn_entity(int spawner, int script, int dx, int dy, int placement, int reference);
int SCRIPTING_reset_entities_and_spawn(int caller, int script);

// Text rows; each returns the number of entities spawned.
int SCRIPTING_spawn_entities_from_word(bool keep_spaces, int tag, const char *text, int spawner, int script,
                                       int placement, int x, int y, int dx, int dy, int start, int count, int font);
int SCRIPTING_spawn_entities_from_text(bool keep_spaces, int tag, int spawner, int script, int line, int placement,
                                       int align, int x, int y, int dx, int dy, int start, int count, int font);
int SCRIPTING_spawn_entities_from_hiscore_name(bool keep_spaces, int tag, int spawner, int script, int table,
                                               int position, int placement, int align, int x, int y, int dx, int dy,
                                               int font);
int SCRIPTING_spawn_entities_from_hiscore_score(bool keep_spaces, int tag, int spawner, int script, int table,
                                                int position, bool zero_padded, int placement, int align, int x, int y,
                                                int dx, int dy, int font);
int SCRIPTING_spawn_entities_from_hiscore(bool keep_spaces, int tag, int spawner, int script, int table, int position,
                                          bool zero_padded, bool name_first, int gap, int placement, int align, int x,
                                          int y, int dx, int dy, int start, int font);
// The spawner's array `array` as text (up to its first 0 element).
int SCRIPTING_spawn_entities_from_text_in_array(bool keep_spaces, int tag, int spawner, int script, int array,
                                                int placement, int align, int x, int y, int dx, int dy, int font);
int SCRIPTING_spawn_entities_from_number(int tag, int spawner, int script, int number, int width, bool zero_pad,
                                         int placement, int align, int x, int y, int dx, int dy);
void SCRIPTING_overwrite_entities_from_text(bool keep_spaces, int first, int line, int start, int count);
// Writes a text into the row of entities that starts at first: each
// character c, spaces included, sets an entity's frame to c - 32, following
// next_sibling to the end of the text or of the row.
void SCRIPTING_write_text_into_row(int first, const char *text);
// Spawns a row for an already chosen text with alignment.
int SCRIPTING_spawn_aligned_row(bool keep_spaces, int tag, const char *text, int spawner, int script, int placement,
                                int align, int x, int y, int dx, int dy, int font);

// Spawn points and zones of a map.
int SCRIPTING_spawn_entity_from_spawn_point(int map, int point, int script, int x, int y, int placement, int spawner);
int SCRIPTING_recursively_spawn_from_spawn_points(int map, int point, int spawner, int placement);
int SCRIPTING_spawn_all_points_in_zone(int map, int zone, int spawner, int placement, int type);
int SCRIPTING_get_zone_number_of_type_at_point(int map, int x, int y, int type);

// Prefabs: (variable, value) pairs per word of the "PREFABS" list.
struct prefab_record {
    std::vector<int32_t> variables;
    std::vector<int32_t> values;
};
extern std::vector<prefab_record> prefab_space;
extern int number_of_prefabs_loaded;
constexpr int PREFAB_MAX_PAIRS = 272;

// Loads every prefab of the "PREFABS" list (or prefabs.dat).
void SCRIPTING_load_prefabs();
void SCRIPTING_load_prefab(const char *path, int index);
void SCRIPTING_use_prefab(int prefab, int e);
void SCRIPTING_set_template_from_prefab(int prefab);
void SCRIPTING_free_prefabs();
bool SCRIPTING_save_compiled_prefabs();
bool SCRIPTING_load_compiled_prefabs();
