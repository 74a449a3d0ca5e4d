#pragma once
// Tilesets: the gameplay meaning of every tile of a tile image (shape, solid
// sides, energy, damage, next of kin, dead script, movement statistics,
// collision bitmask, boolean properties, group and family marks). One text
// file per tileset in the project folder "tilesets"; all of them together in
// the game form "tilesets.dat".
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "world/dat_io.h"
#include "world/level_records.h"
#include "world/world_text.h"

constexpr int TILESET_RECORD_BYTES = 232;
constexpr int TILE_RECORD_BYTES = 192;
constexpr int TILESETS_MAX_COUNT = 2048;      // tilesets in "tilesets.dat"
constexpr int TILESETS_MAX_TILES = 65536;     // tiles in one tileset
constexpr int TILESETS_MAX_PARAMETERS = 1024; // dead-script parameters of one tile
constexpr int BLOCK_SHAPE_COUNT = 34;         // block shapes 0..33
constexpr int TILESETS_MAX_TILE_SIZE = 256;   // pixels; "tilesets.dat" holds 8 to 128
constexpr int GROUP_BEING_MARKED = 99;        // the letter 'c': a tile being added to a group

struct tile_record {
    uint8_t group_bits = 0;  // neighbours in the same group: 1 up, 2 right, 4 down, 8 left; 99 being marked
    uint8_t family_bits = 0; // the same for families
    int32_t family_id = -1;
    int32_t shape = 0;       // block shape 0..33
    int32_t solid_sides = 0; // 8 direction bits; stored form: a set bit stops movement that way
    int32_t default_energy = 1;
    int32_t next_of_kin = -1;
    uint8_t has_statistics = 0;
    uint8_t vulnerable = 0;
    uint8_t top_only = 1;
    int32_t vulnerability[4] = {}; // damage-type masks for top, right, bottom, left
    int32_t boolean_properties = 0;
    int32_t energy = 0;
    char dead_script[WORLD_NAME_SIZE] = "UNSET";
    int32_t dead_script_index = -1;
    int32_t priority = 0;
    int32_t convey_x = 0, convey_y = 0;
    int32_t accel_x = 0, accel_y = 0;
    int32_t friction = 0;
    int32_t bounce = 0;
    uint8_t collision_bitmask = 0;
    std::vector<parameter_record> parameters;
};

struct tileset_record {
    char name[WORLD_NAME_SIZE] = {};
    char saved_name[WORLD_NAME_SIZE] = {};
    char image_name[WORLD_NAME_SIZE] = {};
    int32_t tilesize = -1;
    uint8_t deleted = 0;
    std::vector<tile_record> tiles;         // tile_count tiles
    std::vector<int16_t> conversion_table;  // one entry per tile
    int32_t sprite_index = -1;              // -1 unresolved, -2 not found
    uint8_t touched = 0;
    int32_t tiles_per_row = 0; // tiles across the image; 0 while unknown (one row)
    bool load_failed = false; // its file could not be read whole; never saved over the file
    int32_t tile_count() const { return (int32_t)tiles.size(); }
};

extern std::vector<tileset_record> ts;
extern int number_of_tilesets_loaded;

// Loading pictures of the world loaders; the shell installs its own.
using WORLD_loading_picture_hook = void (*)(const char *message, int percent);
extern WORLD_loading_picture_hook world_loading_picture_hook;
// Shows "LOADING TILEMAP : <word>" at 20 per cent: tilesets and tilemaps load
// under the same words.
void WORLD_show_loading_picture(const char *word);
// The size of a sprite (0 where unknown); the shell installs it once sprites
// are loaded. Linking takes a tileset's tile size from the first frame's
// width and its tiles per row from the image width.
struct WORLD_sprite_size {
    int frame_width = 0;
    int image_width = 0;
};
using WORLD_sprite_size_hook = WORLD_sprite_size (*)(int sprite);
extern WORLD_sprite_size_hook world_sprite_size_hook;


int TILESETS_create(bool blank_image);
void TILESETS_allocate_tile_space(int tileset, int count);
void TILESETS_reset_tile(int tileset, int tile);
// Reads "tilesets\<file_name>" into record `index`.
void TILESETS_load(const char *file_name, int index);
void TILESETS_load_all();
bool TILESETS_save(int index);
// Text files of every tileset and "tilesets.dat"; false when anything could
// not be written (nothing good on disk is replaced by a failed load).
bool TILESETS_save_all();
bool TILESETS_load_game_data();
// Writes one tileset record and its tiles to an open "tilesets.dat".
void TILESETS_append_data(int index, dat_writer &out);

const char *TILESETS_get_name(int tileset);
int TILESETS_get_tilesize(int tileset);
int TILESETS_get_sprite_index(int tileset);
int TILESETS_get_tile_count(int tileset);
bool TILESETS_is_tile_solid(int tileset, int tile);

// Turns every tile's solid sides into the play form (a set bit lets movement
// through). Once per run: a second game start leaves them as they are.
void TILESETS_invert_tile_solidity();
bool TILESETS_solidity_in_play_form();

// Groups and families, by tileset, column and row of the tile image.
int TILESETS_read_group_tile(int tileset, int column, int row);
void TILESETS_write_group_tile(int tileset, int column, int row, int value);
int TILESETS_read_family_tile(int tileset, int column, int row);
void TILESETS_write_family_tile(int tileset, int column, int row, int value);
int TILESETS_read_family_id(int tileset, int column, int row);
void TILESETS_write_family_id(int tileset, int column, int row, int value);
void TILESETS_alter_group(int tileset, int column, int row, bool reset, bool group);
void TILESETS_create_bitflag_data(int tileset, bool group);
void TILESETS_create_group(int tileset);
void TILESETS_create_family(int tileset);
void TILESETS_absorb_group(int tileset, int column, int row);
void TILESETS_reset_group(int tileset, int column, int row);
void TILESETS_absorb_family(int tileset, int column, int row);
void TILESETS_reset_family(int tileset, int column, int row);
void TILESETS_create_family_ids(int tileset);
// Tiles across one row of the tile image (1 when the image size is unknown).
int TILESETS_tiles_per_row(int tileset);

// Conversion tables of a tileset (the map-numbered forms are in tilemaps.h).
void TILESETS_reset_tileset_conversion_table(int tileset);
void TILESETS_add_to_tileset_conversion_table(int tileset, int first_tile, int last_tile, int new_first_tile);

// A parameter's value from its word list and word (a "NUMBER" word is its
// own value): 0 found, 1 no such list, 2 no such word in the list; the value
// is -1 when not found.
int WORLD_resolve_parameter_value(const char *list, const char *word, int32_t &value);

bool TILESETS_confirm_all_links();
bool TILESETS_confirm_tileset_links(int tileset, bool report);
bool TILESETS_confirm_tile_links(int tileset, int tile, bool report);

void TILESETS_destroy_all_tilesets();
