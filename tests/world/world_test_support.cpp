/*
 * Builds tile worlds for tests: it writes the tile_world fixture with its word lists, loads those
 * lists, and builds tilesets and tilemaps in memory from rows of characters. make_synthetic_world
 * first calls destroy_synthetic_world, then fills a six-tile tileset and a one-layer map, inverts
 * solidity and sets up collision. make_layer_map does none of that clearing or conversion and
 * returns the new map's index. destroy_synthetic_world clears the current collision map before
 * freeing shapes, maps and tilesets.
 */
#include "world/world_test_support.h"

#include <cstring>

#include "compiler/global_param_list.h"
#include "support/test_support.h"
#include "world/collision_maps.h"
#include "world/tilemaps.h"
#include "world/tilesets.h"

void write_tile_world_project(const std::string &folder)
{
    copy_fixture("tile_world", folder);
    // Each entry gives a list name, its words and a file suffix; numbered_variable_list supplies
    // one more entry.
    write_word_lists(folder, {{"TILESETS", {"ROCK", "METAL"}, ".TXT"},
                              {"TILEMAPS", {"LEVEL_ONE", "LEVEL_TWO"}, ".TXT"},
                              {"SCRIPTS", {"STARTUP", "GUARD", "EXPLODE"}, ".TXT"},
                              numbered_variable_list(),
                              {"ZONE_TYPES", {"ROOM", "ARENA"}, ""},
                              {"SPAWN_POINT_TYPES", {"NORMAL", "BOSS"}, ""},
                              {"AI_NODE_TYPES", {"PATROL"}, ""},
                              {"LOCATION_TYPES", {"INSIDE", "OUTSIDE"}, ""},
                              {"SPRITES", {"ROCK_TILES"}, ".PNG"}});
}

void load_tile_world_lists(const std::string &folder)
{
    write_tile_world_project(folder);
    GPL_load_global_parameter_list();
}

void make_synthetic_world(const std::vector<std::string> &rows, int size)
{
    // Clearing first keeps repeated calls in one test from piling up tilesets and maps.
    destroy_synthetic_world();
    int set = TILESETS_create(false);
    tileset_record &tiles = ts[(size_t)set];
    strcpy(tiles.name, "SYNTHETIC");
    tiles.tilesize = size;
    TILESETS_allocate_tile_space(set, 6);
    struct kind {
        int shape, sides, bitmask, booleans;
    };
    // The tile index matches the character codes below: 0 '.', 1 '#', 2 'v', 3 '/', 4 'h', 5 'o'.
    // Each tile gets its own boolean bit: 1, 2, 4, 8 or 16.
    const kind kinds[6] = {{0, 0, 0, 0},    {1, 255, 1, 1},  {1, 16, 1, 2},
                           {4, 255, 1, 4}, {24, 255, 1, 8}, {1, 255, 2, 16}};
    for (int t = 0; t < 6; t++) {
        tile_record &tile = tiles.tiles[(size_t)t];
        tile.shape = kinds[t].shape;
        tile.solid_sides = kinds[t].sides;
        tile.collision_bitmask = (uint8_t)kinds[t].bitmask;
        tile.boolean_properties = kinds[t].booleans;
    }
    int map = TILEMAPS_create(true);
    tilemap_record &m = cm[(size_t)map];
    m.tileset = set;
    // Width comes from the first row, so rows must be non-empty and each at least that long.
    m.width = (int)rows[0].size();
    m.height = (int)rows.size();
    m.layers = 1;
    // For example, 3 rows of 5 characters give 15 entries in each parallel per-cell vector.
    size_t cells = (size_t)m.width * (size_t)m.height;
    m.tiles.assign(cells, 0);
    m.group_marks.assign(cells, 0);
    m.helper_tag_type.assign(cells, 0);
    m.helper_tag_x.assign(cells, 0);
    m.helper_tag_y.assign(cells, 0);
    for (int y = 0; y < m.height; y++) {
        for (int x = 0; x < m.width; x++) {
            int16_t tile = 0;
            switch (rows[(size_t)y][(size_t)x]) {
            case '#': tile = 1; break;
            case 'v': tile = 2; break;
            case '/': tile = 3; break;
            case 'h': tile = 4; break;
            case 'o': tile = 5; break;
            default: break;
            }
            // Row-major: in a 5-wide map, cell x=2, y=1 is index 7.
            m.tiles[(size_t)(y * m.width + x)] = tile;
        }
    }
    // Solidity is converted only after every tile's fields are filled, and the map becomes current
    // before block collision is set up for `size`-pixel tiles.
    TILESETS_invert_tile_solidity();
    WORLDCOLL_generate_collision_maps(true, false);
    WORLDCOLL_set_collision_map(map);
    WORLDCOLL_setup_block_collision(size);
}

void destroy_synthetic_world()
{
    // The collision map is unset before the maps are destroyed, so it never points at a freed map.
    WORLDCOLL_set_collision_map(-1);
    WORLDCOLL_destroy_block_collision_shapes();
    TILEMAPS_destroy_all_maps();
    TILESETS_destroy_all_tilesets();
}

int make_layer_map(const std::vector<std::string> &rows, int size)
{
    int set = TILESETS_create(false);
    tileset_record &tiles = ts[(size_t)set];
    strcpy(tiles.name, "LAYER");
    tiles.tilesize = size;
    TILESETS_allocate_tile_space(set, 2);
    // Only tile 1 is given a shape; tile 0 is left as allocated.
    tiles.tiles[1].shape = 1;
    tiles.tiles[1].solid_sides = 255;
    int map = TILEMAPS_create(true);
    tilemap_record &m = cm[(size_t)map];
    m.tileset = set;
    m.width = (int)rows[0].size();
    m.height = (int)rows.size();
    m.layers = 1;
    size_t cells = (size_t)m.width * (size_t)m.height;
    m.tiles.assign(cells, 0);
    m.group_marks.assign(cells, 0);
    m.helper_tag_type.assign(cells, 0);
    m.helper_tag_x.assign(cells, 0);
    m.helper_tag_y.assign(cells, 0);
    for (int y = 0; y < m.height; y++) {
        // The comparison yields 1 for '#' and 0 otherwise, so each cell holds tile 1 or tile 0.
        for (int x = 0; x < m.width; x++) m.tiles[(size_t)(y * m.width + x)] = rows[(size_t)y][(size_t)x] == '#';
    }
    return map;
}
