#pragma once
// Tilemaps: layers x height x width tile numbers of one tileset, the per-cell
// group marks, helper tags and vertex colours, and the level objects placed
// on the map (room zones, spawn points, AI gates and remote connections,
// waypoints). One text file per map in the project folder "tilemaps"; all of
// them together in the game form "tilemaps.dat".
#include <cstdint>
#include <vector>

#include "world/level_records.h"
#include "world/tilesets.h"

constexpr int TILEMAP_RECORD_BYTES = 472;
constexpr int TILEMAPS_MAX_COUNT = 2000; // maps in "tilemaps.dat"
constexpr int TILEMAPS_MAX_LAYERS = 64;
constexpr int TILEMAPS_MAX_SIDE = 8192;         // cells across or down
constexpr int64_t TILEMAPS_MAX_CELLS = 1 << 26; // layers x width x height
constexpr int TILEMAPS_MAX_OBJECTS = 65536;     // zones, spawn points, ... of one map
constexpr int TILEMAPS_MAX_CONNECTIONS = 4096;  // connections of one waypoint

enum : int32_t { VERTEX_MODE_NONE = 0, VERTEX_MODE_SINGLE = 1, VERTEX_MODE_SIMPLE = 2, VERTEX_MODE_COMPLEX = 3 };

struct tilemap_record {
    int32_t uid = 0;
    int32_t next_spawn_point_uid = 0, next_zone_uid = 0, next_waypoint_uid = 0;
    char name[WORLD_NAME_SIZE] = {};
    char saved_name[WORLD_NAME_SIZE] = {};
    char tileset_name[WORLD_NAME_SIZE] = {};
    int32_t tileset = -1;
    int32_t layers = 0, width = 0, height = 0;
    // Cell arrays, layer-major: cell (x, y, layer) is x + width * (y + layer * height).
    std::vector<int16_t> tiles;
    std::vector<uint8_t> group_marks;
    std::vector<uint8_t> helper_tag_type;
    std::vector<int8_t> helper_tag_x, helper_tag_y; // offsets in cells
    std::vector<float> complex_vertex_colours;      // 12 per cell (mode 3)
    std::vector<float> simple_vertex_colours;       // 3 per cell (mode 2)
    std::vector<float> layer_vertex_colours;        // 3 per layer (mode 1)
    int32_t vertex_mode = VERTEX_MODE_NONE;
    std::vector<waypoint> waypoints;
    std::vector<spawn_point> spawn_points;
    std::vector<room_zone> zones;
    std::vector<ai_zone> ai_zones; // computed by the editor, never stored
    std::vector<ai_gate> gates;
    std::vector<ai_remote_connection> remotes;
    // Collision arrays, one byte per cell (generated; never stored).
    std::vector<uint8_t> cell_shapes, cell_interaction_masks, cell_collision_bitmasks;
    // Empty runs: for an empty cell the number of empty cells after it in its row.
    std::vector<int16_t> skip_counts;
    uint8_t skip_counts_present = 0;
    // Localised zone lists: zones touching each square of the map.
    int32_t localised_cells_per_row = 0, localised_cell_count = 0;
    std::vector<std::vector<int32_t>> localised_cells;
    uint8_t touched = 0;
    bool load_failed = false; // its file could not be read whole; never saved over the file
    int64_t cell_count() const { return (int64_t)layers * width * height; }
};

extern std::vector<tilemap_record> cm;
extern int number_of_tilemaps_loaded;
extern int next_free_map_uid;
// The editor's room guide box, in cells ("editor_settings.txt").
extern int guide_box_width, guide_box_height;

int TILEMAPS_create(bool blank);
// Reads "tilemaps\<file_name>" into record `index`.
void TILEMAPS_load(const char *file_name, int index);
void TILEMAPS_load_all();
bool TILEMAPS_save(int index);
// Writes a map's text form to a file name as it is (through a temporary file).
bool TILEMAPS_save_text_to(int index, const char *file_name);
void TILEMAPS_destroy_map(int index);
void TILEMAPS_destroy_all_maps();
// Empties the table; the records are released with it.
void TILEMAPS_reset_table();

// Sizes and cells of a map whose arrays are complete; false for any other.
bool TILEMAPS_valid_map(int map);
int TILEMAPS_get_tile(int map, int layer, int x, int y);
void TILEMAPS_put_tile(int map, int layer, int x, int y, int tile);
int TILEMAPS_get_width(int map, bool in_pixels);
int TILEMAPS_get_height(int map, bool in_pixels);
const char *TILEMAPS_get_name(int map);
int TILEMAPS_get_tilemap_sprite(int map);
int TILEMAPS_get_map_from_uid(int uid);
void TILEMAPS_use_conversion_table(int map, int first_layer, int last_layer);
// The conversion table of a map's tileset.
void TILESETS_reset_conversion_table(int map);
void TILESETS_add_to_conversion_table(int map, int first_tile, int last_tile, int new_first_tile);
void TILEMAPS_register_parameter_name_change(const char *list, const char *old_word, const char *new_word);
void TILEMAPS_backup_tilemap(int map);
void TILEMAPS_restore_tilemap(int map);

void TILEMAPS_load_editor_settings();
bool TILEMAPS_save_editor_settings();

struct TILEMAPS_layer_view {
    int width = 0, height = 0;             // cells
    const int16_t *tiles = nullptr;        // the layer's height x width tile numbers, row by row
    const int16_t *skip_counts = nullptr;  // empty-run table of the layer's cells, or null
    int tile_size = 0;                     // pixels, from the map's tileset
    int tile_bitmap = -1;                  // the tileset's bitmap
};
// False when the map, the layer or its tileset is missing.
bool TILEMAPS_get_layer_view(int map, int layer, TILEMAPS_layer_view &view);

