/*
 * Keeps the global table of tilesets and their tiles. It loads each tileset either from a tagged
 * text file under "tilesets" or all at once from the binary "tilesets.dat", and writes both forms
 * back. When a text load is incomplete, the set is marked load_failed, so saving skips its file
 * and refuses to write "tilesets.dat". Editing helpers flood group and family links across the
 * tile grid laid out by tiles_per_row, build family ids and fill conversion tables. Link checks
 * resolve script, sprite and parameter names against the global parameter lists.
 * solidity_in_play_form records whether solid sides are inverted, and both writers undo that
 * inversion before writing.
 */
#include "world/tilesets.h"

#include <cstdarg>
#include <cstring>
#include <string>
#include <strings.h>

#include "compiler/global_param_list.h"
#include "storage/file_stuff.h"
#include "storage/log.h"
#include "storage/message_sink.h"
#include "storage/project_files.h"
#include "storage/string_stuff.h"
#include "world/world_text.h"

// Indexed by tileset number; number_of_tilesets_loaded is set to its size by create, text and
// binary loading, and tear-down.
std::vector<tileset_record> ts;
int number_of_tilesets_loaded = 0;
// Both hooks may stay null: no loading picture is shown, and the sprite size keeps its default
// when linking.
WORLD_loading_picture_hook world_loading_picture_hook = nullptr;
WORLD_sprite_size_hook world_sprite_size_hook = nullptr;

namespace {
// The solid sides are in their play form (inverted) until the tilesets are
// loaded again.
bool solidity_in_play_form = false;

// Order matches the vulnerability array index and the side keys used by both the text reader and
// the text writer.
const char *const side_names[4] = {"TOP", "RIGHT", "BOTTOM", "LEFT"};

// These bounds checks let public functions ignore bad indexes or return fallbacks instead of
// touching ts out of range.
bool valid_tileset(int tileset) { return tileset >= 0 && tileset < (int)ts.size(); }

bool valid_tile(int tileset, int tile)
{
    return valid_tileset(tileset) && tile >= 0 && tile < ts[(size_t)tileset].tile_count();
}

// Range is inclusive. For example, solid sides 300 checked against 0..255 logs the file and line,
// then yields the fallback 0.
int32_t checked_value(const world_text_reader &reader, const char *what, int32_t value, int32_t low, int32_t high,
                      int32_t fallback)
{
    if (value >= low && value <= high) return value;
    OUTPUT_message_format("Tileset file '%s' line %d: %s %d is outside %d..%d; %d is used.", reader.file_name,
                          reader.line_number, what, value, low, high, fallback);
    return fallback;
}

// Tries the keys in a fixed order and acts on the first that matches. A line that matches no key,
// such as a vulnerability picture line, changes nothing.
void read_tile_line(world_text_reader &reader, tile_record &tile)
{
    const char *line = reader.line;
    const char *v;
    if ((v = WORLD_value_after(line, "#TILE SHAPE = "))) {
        tile.shape = checked_value(reader, "block shape", WORLD_read_int(v), 0, BLOCK_SHAPE_COUNT - 1, 0);
    } else if ((v = WORLD_value_after(line, "#SOLID SIDES = "))) {
        tile.solid_sides = checked_value(reader, "solid sides", WORLD_read_int(v), 0, 255, 0);
    } else if ((v = WORLD_value_after(line, "#VULNERABLE = "))) {
        // Any value containing "TRUE" counts as true; everything else is false.
        tile.vulnerable = strstr(v, "TRUE") != nullptr;
    } else if ((v = WORLD_value_after(line, "#DEFAULT ENERGY = "))) {
        tile.default_energy = WORLD_read_int(v);
    } else if ((v = WORLD_value_after(line, "#NEXT OF KIN = "))) {
        tile.next_of_kin = WORLD_read_int(v);
    } else if ((v = WORLD_value_after(line, "#COLLISION MASK = "))) {
        tile.collision_bitmask = (uint8_t)checked_value(reader, "collision mask", WORLD_read_int(v), 0, 255, 0);
    } else if ((v = WORLD_value_after(line, "#BOOLEAN PROPERTIES = "))) {
        tile.boolean_properties = WORLD_read_int(v);
    } else if ((v = WORLD_value_after(line, "#DEAD SCRIPT = "))) {
        WORLD_copy_name(tile.dead_script, v);
    } else if ((v = WORLD_value_after(line, "#ENERGY = "))) {
        tile.energy = WORLD_read_int(v);
    } else if ((v = WORLD_value_after(line, "#TOP ONLY = "))) {
        tile.top_only = strstr(v, "TRUE") != nullptr;
    } else if ((v = WORLD_value_after(line, "#BOUNCE = "))) {
        tile.bounce = WORLD_read_int(v);
        // has_statistics is only ever set here, never cleared, so a later zero bounce leaves it
        // set.
        if (tile.bounce != 0) tile.has_statistics = 1;
    } else if ((v = WORLD_value_after(line, "#GROUP MARKS = "))) {
        tile.group_bits = (uint8_t)checked_value(reader, "group marks", WORLD_read_int(v), 0, 15, 0);
    } else if ((v = WORLD_value_after(line, "#FAMILY MARKS = "))) {
        tile.family_bits = (uint8_t)checked_value(reader, "family marks", WORLD_read_int(v), 0, 15, 0);
    } else if ((v = WORLD_value_after(line, "#PARAMETERS = "))) {
        // An out-of-range count becomes 0. The reader itself is passed on so the parameter lines
        // that follow are consumed there.
        int count = checked_value(reader, "parameter count", WORLD_read_int(v), 0, TILESETS_MAX_PARAMETERS, 0);
        WORLD_read_parameter_lines(reader, count, tile.parameters);
    } else {
        // Builds "#VULNERABILITY (BOTTOM) = " and its siblings on the fly; the longest is 26
        // characters, well within the 48-byte buffer.
        for (int side = 0; side < 4; side++) {
            char key[48];
            snprintf(key, sizeof key, "#VULNERABILITY (%s) = ", side_names[side]);
            if ((v = WORLD_value_after(line, key))) {
                tile.vulnerability[side] = WORLD_read_int(v);
                return;
            }
        }
        struct statistic {
            const char *key;
            int32_t tile_record::*field;
        };
        // Member pointers let one loop fill six int32 fields. Any nonzero value marks the tile as
        // having statistics, and the key spellings must match write_tileset_text.
        static const statistic statistics[] = {
            {"#X CONVEY = ", &tile_record::convey_x}, {"#Y CONVEY = ", &tile_record::convey_y},
            {"#X ACCELL = ", &tile_record::accel_x},  {"#Y ACCELL = ", &tile_record::accel_y},
            {"#FRICTION = ", &tile_record::friction}, {"#PRIORITY = ", &tile_record::priority}};
        for (const statistic &s : statistics) {
            if ((v = WORLD_value_after(line, s.key))) {
                tile.*s.field = WORLD_read_int(v);
                if (tile.*s.field != 0) tile.has_statistics = 1;
                return;
            }
        }
    }
}

// The tile block after "#TILE DATA = n"; false when the file ends inside it.
bool read_tile_block(world_text_reader &reader, tileset_record &set)
{
    // -1 means no valid "#TILE NUMBER" has been seen yet, so the lines that follow are dropped.
    int current = -1;
    bool warned = false;
    while (reader.next()) {
        if (strstr(reader.line, "#END OF TILE DATA")) return true;
        const char *v = WORLD_value_after(reader.line, "#TILE NUMBER = ");
        if (v) {
            current = WORLD_read_int(v);
            if (current < 0 || current >= set.tile_count()) {
                // Only the first bad tile number in a block is reported; later ones are skipped
                // silently.
                if (!warned) {
                    OUTPUT_message_format("Tileset file '%s' line %d: tile %d is not one of the %d tiles; its lines "
                                          "are skipped.",
                                          reader.file_name, reader.line_number, current, set.tile_count());
                }
                warned = true;
                current = -1;
            }
            continue;
        }
        if (current >= 0) read_tile_line(reader, set.tiles[(size_t)current]);
    }
    // The reader ran out before the end marker, so the caller treats the file as incomplete.
    return false;
}

int grid_tile(const tileset_record &set, int column, int row)
{
    // An unset tiles_per_row treats the whole set as one row. The 64-bit product keeps a huge row
    // from overflowing. For example, with per_row 8, column 3 and row 2 give tile 19, valid only
    // if the set has at least 20 tiles. A column past the row end is rejected rather than wrapped.
    int per_row = set.tiles_per_row > 0 ? set.tiles_per_row : set.tile_count();
    if (column < 0 || row < 0 || column >= per_row) return -1;
    int64_t tile = (int64_t)column + (int64_t)row * per_row;
    return tile < set.tile_count() ? (int)tile : -1;
}

// Returns a reference, so callers read and overwrite the same group or family byte.
uint8_t &mark_byte(tile_record &tile, bool group) { return group ? tile.group_bits : tile.family_bits; }

// The neighbour of a tile in direction d (0 up, 1 right, 2 down, 3 left), or -1.
int neighbour_tile(const tileset_record &set, int tile, int d)
{
    // Zero tiles with no row width set leaves nothing to divide by. d must be 0..3. With per_row
    // 8, tile 19 is column 3, row 2: up gives 11, left gives 18, and left from column 0 yields -1
    // through grid_tile.
    int per_row = set.tiles_per_row > 0 ? set.tiles_per_row : set.tile_count();
    if (per_row <= 0) return -1;
    int column = tile % per_row, row = tile / per_row;
    static const int dx[4] = {0, 1, 0, -1}, dy[4] = {-1, 0, 1, 0};
    return grid_tile(set, column + dx[d], row + dy[d]);
}

// Writes the format that TILESETS_load and read_tile_line read back; lines they do not know are
// ignored on reload.
void write_tileset_text(FILE *file, const tileset_record &set)
{
    fprintf(file, "#TILESET IMAGE = %s\n\n", set.image_name);
    fprintf(file, "#TILESIZE = %d\n\n", set.tilesize);
    fprintf(file, "#TILE DATA = %d\n\n", set.tile_count());
    for (int t = 0; t < set.tile_count(); t++) {
        const tile_record &tile = set.tiles[(size_t)t];
        // Solid sides are always written in edit form, even after TILESETS_invert_tile_solidity.
        int solid_sides = solidity_in_play_form ? 255 - tile.solid_sides : tile.solid_sides;
        fprintf(file, "\t#TILE NUMBER = %d\n", t);
        fprintf(file, "\t\t#TILE SHAPE = %d\n", tile.shape);
        fprintf(file, "\t\t#SOLID SIDES = %d\n", solid_sides);
        fprintf(file, "\t\t#VULNERABLE = %s\n", tile.vulnerable ? "TRUE" : "FALSE");
        fprintf(file, "\t\t#DEFAULT ENERGY = %d\n", tile.default_energy);
        fprintf(file, "\t\t#NEXT OF KIN = %d\n", tile.next_of_kin);
        for (int side = 0; side < 4; side++) {
            fprintf(file, "\t\t#VULNERABILITY (%s) = %d\n", side_names[side], tile.vulnerability[side]);
            if (tile.vulnerability[side] > 0) {
                char picture[17];
                // Shows the low 16 bits as letters A to P. For example, 5 (bits 0 and 2) becomes
                // "A C" followed by 13 spaces.
                for (int n = 0; n < 16; n++) picture[n] = (tile.vulnerability[side] >> n) & 1 ? (char)('A' + n) : ' ';
                picture[16] = '\0';
                fprintf(file, "\\ %s\n", picture);
            }
        }
        fprintf(file, "\t\t#COLLISION MASK =  %i\n", tile.collision_bitmask);
        fprintf(file, "\t\t#BOOLEAN PROPERTIES = %i\n", tile.boolean_properties);
        fprintf(file, "\t\t#X CONVEY = %i\n", tile.convey_x);
        fprintf(file, "\t\t#Y CONVEY = %i\n", tile.convey_y);
        fprintf(file, "\t\t#X ACCELL = %i\n", tile.accel_x);
        fprintf(file, "\t\t#Y ACCELL = %i\n", tile.accel_y);
        fprintf(file, "\t\t#FRICTION = %i\n", tile.friction);
        fprintf(file, "\t\t#PRIORITY = %i\n", tile.priority);
        // What the tileset editor sets beyond the classic lines: written only
        // when it differs from a new tile, so untouched tiles read as before.
        if (tile.energy != 0) fprintf(file, "\t\t#ENERGY = %i\n", tile.energy);
        if (!tile.top_only) fprintf(file, "\t\t#TOP ONLY = FALSE\n");
        if (tile.bounce != 0) fprintf(file, "\t\t#BOUNCE = %i\n", tile.bounce);
        if (tile.group_bits != 0) fprintf(file, "\t\t#GROUP MARKS = %i\n", tile.group_bits);
        if (tile.family_bits != 0) fprintf(file, "\t\t#FAMILY MARKS = %i\n", tile.family_bits);
        fprintf(file, "\t\t#DEAD SCRIPT = %s\n", tile.dead_script);
        // The count line precedes the "#PARAMETER variable=list:word" lines it announces.
        fprintf(file, "\t\t#PARAMETERS = %i\n", (int)tile.parameters.size());
        for (const parameter_record &p : tile.parameters) {
            fprintf(file, "\t\t\t#PARAMETER %s=%s:%s\n", p.variable_name, p.list, p.word);
        }
        fprintf(file, "\n");
    }
    fprintf(file, "#END OF TILE DATA\n\n#END OF FILE\n");
}

// Writes one fixed-size binary record. Its field order and padding must match read_tile exactly,
// and their total must agree with TILE_RECORD_BYTES, which the loader uses to check that the file
// holds every tile.
void write_tile(dat_writer &out, const tile_record &tile)
{
    out.u8(tile.group_bits);
    out.zeros(3);
    out.u8(tile.family_bits);
    out.zeros(3);
    out.i32(tile.family_id);
    out.i32(tile.shape);
    // Stored in edit form, the same as the text file.
    out.i32(solidity_in_play_form ? 255 - tile.solid_sides : tile.solid_sides);
    out.i32(tile.default_energy);
    out.i32(tile.next_of_kin);
    out.u8(tile.has_statistics);
    out.u8(tile.vulnerable);
    out.u8(tile.top_only);
    out.zeros(1);
    for (int32_t v : tile.vulnerability) out.i32(v);
    out.i32(tile.boolean_properties);
    out.i32(tile.energy);
    out.zeros(8);
    out.text(tile.dead_script, WORLD_NAME_SIZE);
    out.i32(tile.dead_script_index);
    out.i32(tile.priority);
    out.i32(tile.convey_x);
    out.i32(tile.convey_y);
    out.i32(tile.accel_x);
    out.i32(tile.accel_y);
    out.i32(tile.friction);
    out.i32(tile.bounce);
    // Only the parameter count is stored, not the parameters themselves.
    out.i32((int32_t)tile.parameters.size());
    out.u8(tile.collision_bitmask);
    out.zeros(3 + 8 + 8 + 8); // padding, reserved, the parameter pointer slot, reserved
}

// Mirrors write_tile step for step. Tiles loaded this way have no parameters, since those live
// only in the text files.
void read_tile(dat_reader &in, tile_record &tile)
{
    tile.group_bits = in.u8();
    in.skip(3);
    tile.family_bits = in.u8();
    in.skip(3);
    tile.family_id = in.i32();
    tile.shape = in.i32();
    // Read as stored (edit form). The loader first calls TILESETS_destroy_all_tilesets, which
    // clears the play-form flag, so the flag matches the data.
    tile.solid_sides = in.i32();
    tile.default_energy = in.i32();
    tile.next_of_kin = in.i32();
    tile.has_statistics = in.u8();
    tile.vulnerable = in.u8();
    tile.top_only = in.u8();
    in.skip(1);
    for (int32_t &v : tile.vulnerability) v = in.i32();
    tile.boolean_properties = in.i32();
    tile.energy = in.i32();
    in.skip(8);
    in.text(tile.dead_script, WORLD_NAME_SIZE);
    tile.dead_script_index = in.i32();
    tile.priority = in.i32();
    tile.convey_x = in.i32();
    tile.convey_y = in.i32();
    tile.accel_x = in.i32();
    tile.accel_y = in.i32();
    tile.friction = in.i32();
    tile.bounce = in.i32();
    in.i32(); // parameters are not stored
    tile.collision_bitmask = in.u8();
    in.skip(3 + 8 + 8 + 8);
    tile.parameters.clear();
}

// Logs the message, leaves the table empty and returns false, so callers can simply return its
// result.
bool fail_game_data(const char *message)
{
    OUTPUT_message(message);
    ts.clear();
    number_of_tilesets_loaded = 0;
    return false;
}
} // namespace

// ---------------------------------------------------------------- records

int TILESETS_create(bool blank_image)
{
    // Scans the sets in order, advancing counter whenever a set's name equals the current numbered
    // candidate. If the candidates for 0 and then 1 appear in that order, the new set gets the
    // name numbered 2.
    int counter = 0;
    char name[WORLD_NAME_SIZE];
    for (const tileset_record &set : ts) {
        WORLD_numbered_name(name, "TILESET_#", counter);
        if (strcmp(set.name, name) == 0) counter++;
    }
    WORLD_numbered_name(name, "TILESET_#", counter);
    tileset_record set;
    WORLD_copy_name(set.name, name);
    WORLD_copy_name(set.saved_name, name);
    // "UNSET" is the image name the link checks treat as "no sprite assigned yet".
    if (blank_image) WORLD_copy_name(set.image_name, "UNSET");
    // Marks a new set as changed; TILESETS_load clears this flag after reading a file.
    set.touched = 1;
    ts.push_back(std::move(set));
    number_of_tilesets_loaded = (int)ts.size();
    // Returns the index of the new set, which is always the last one in the table.
    return number_of_tilesets_loaded - 1;
}

void TILESETS_allocate_tile_space(int tileset, int count)
{
    // Clamps count to 0..TILESETS_MAX_TILES. Tiles already present are kept; when the set grows,
    // only the new conversion entries map to themselves. For example, growing from 4 to 6 sets
    // entries 4 and 5 to 4 and 5.
    if (!valid_tileset(tileset)) return;
    if (count < 0) count = 0;
    if (count > TILESETS_MAX_TILES) count = TILESETS_MAX_TILES;
    tileset_record &set = ts[(size_t)tileset];
    set.tiles.resize((size_t)count);
    size_t old = set.conversion_table.size();
    set.conversion_table.resize((size_t)count);
    for (size_t t = old; t < (size_t)count; t++) set.conversion_table[t] = (int16_t)t;
}

void TILESETS_reset_tile(int tileset, int tile)
{
    // Restores the default tile record; an invalid index does nothing.
    if (valid_tile(tileset, tile)) ts[(size_t)tileset].tiles[(size_t)tile] = tile_record{};
}

// ---------------------------------------------------------------- text files

void TILESETS_load(const char *file_name, int index)
{
    // The index must already exist, normally from TILESETS_create. A freshly loaded set counts as
    // untouched.
    if (!valid_tileset(index)) return;
    tileset_record &set = ts[(size_t)index];
    set.touched = 0;
    // A set with load_failed keeps its slot but is skipped by TILESETS_save_all, so its file is
    // never overwritten.
    if (!FILE_is_plain_file_name(file_name)) {
        OUTPUT_message_format("Tileset name '%s' is not a plain file name; the tileset is left empty.",
                              file_name ? file_name : "");
        set.load_failed = true;
        return;
    }
    char path[256];
    FILE_append_filename(path, "tilesets", file_name, sizeof path);
    FILE *file = FILE_open_project_read_case_fallback(path);
    if (!file) {
        MAIN_add_to_log_format("Cannot open tileset file '%s'.", path);
        set.load_failed = true;
        return;
    }
    world_text_reader reader(file, path);
    bool complete = false;
    // complete becomes true only when "#END OF FILE" is reached; lines before it are interpreted,
    // and the marker stops the loop.
    while (reader.next()) {
        const char *line = reader.line;
        if (strstr(line, "#END OF FILE")) {
            complete = true;
            break;
        }
        const char *v;
        if ((v = WORLD_value_after(line, "#TILESET IMAGE = "))) {
            WORLD_copy_name(set.image_name, v);
        } else if ((v = WORLD_value_after(line, "#TILESIZE = "))) {
            int32_t size = WORLD_read_int(v);
            // -1 means "size not given" and is kept as is. Any other value outside
            // 1..TILESETS_MAX_TILE_SIZE also becomes -1, to be worked out later from the image
            // name or the sprite.
            set.tilesize = size == -1 ? -1 : checked_value(reader, "tile size", size, 1, TILESETS_MAX_TILE_SIZE, -1);
        } else if ((v = WORLD_value_after(line, "#TILE DATA = "))) {
            int32_t count = WORLD_read_int(v);
            if (count < 0 || count > TILESETS_MAX_TILES) {
                OUTPUT_message_format("Tileset file '%s' line %d: %d tiles is not a tile count (0..%d); the tileset "
                                      "is not loaded.",
                                      path, reader.line_number, count, TILESETS_MAX_TILES);
                set.load_failed = true;
                break;
            }
            // Clearing first makes every tile start as a default record and gives the whole
            // conversion table identity entries.
            set.tiles.clear();
            set.conversion_table.clear();
            TILESETS_allocate_tile_space(index, count);
            // A file that ends inside the tile block leaves complete false, so the set is marked
            // failed below.
            if (!read_tile_block(reader, set)) break;
        }
    }
    fclose(file);
    // A file marked failed for a bad tile count is already reported, so it gets no second message.
    if (!complete && !set.load_failed) {
        OUTPUT_message_format("Tileset file '%s' ends before its \"#END OF FILE\" line; it is not saved over.", path);
        set.load_failed = true;
    }
    const char *marker = strstr(set.image_name, "[SET][");
    // With no tile size given, an image name containing "[SET][16]" supplies 16, but only within
    // 1..TILESETS_MAX_TILE_SIZE.
    if (set.tilesize == -1 && marker) {
        int size = WORLD_read_int(marker + 6);
        if (size > 0 && size <= TILESETS_MAX_TILE_SIZE) set.tilesize = size;
    }
    // saved_name equals name after loading, so TILESETS_save_all sees no rename until the name is
    // edited.
    WORLD_name_from_file_name(set.name, file_name);
    WORLD_copy_name(set.saved_name, set.name);
}

void WORLD_show_loading_picture(const char *word)
{
    // Does nothing when no hook is installed.
    if (!world_loading_picture_hook) return;
    char message[128];
    snprintf(message, sizeof message, "LOADING TILEMAP : %s", word);
    world_loading_picture_hook(message, 20);
}

void TILESETS_load_all()
{
    // Clearing first also returns solidity to edit form. Each TILESETS list entry then gets its
    // own record, even when its file fails to load, so tileset indexes follow the list order.
    TILESETS_destroy_all_tilesets();
    const char *extension = GPL_what_is_list_extension("TILESETS");
    int count = GPL_list_size("TILESETS");
    for (int i = 0; i < count; i++) {
        const char *word = GPL_get_entry_name("TILESETS", i);
        WORLD_show_loading_picture(word);
        std::string file_name = std::string(word) + (extension ? extension : "");
        int index = TILESETS_create(false);
        TILESETS_load(file_name.c_str(), index);
    }
}

bool TILESETS_save(int index)
{
    if (!valid_tileset(index)) return false;
    tileset_record &set = ts[(size_t)index];
    char file_name[WORLD_NAME_SIZE + 8], path[256];
    // The name is cut to 59 characters before ".TXT" so it fits the buffer.
    snprintf(file_name, sizeof file_name, "%.*s.TXT", 59, set.name);
    FILE_append_filename(path, "tilesets", file_name, sizeof path);
    // A set name that is not a plain file name leaves name empty, which falls through to the
    // failure report below.
    std::string name = FILE_is_plain_file_name(set.name) ? MAIN_get_project_filename(path, true) : std::string();
    FILE *file = name.empty() ? nullptr : FILE_open_for_replace(name.c_str(), "w");
    if (file) write_tileset_text(file, set);
    // The commit is told whether the stream saw an error. Any failure is reported, and the
    // function returns false.
    if (!file || !FILE_commit_replace(file, name.c_str(), !ferror(file))) {
        OUTPUT_message_format("Could not save Tileset! '%s' to '%s'; the previous file is kept.", set.name,
                              name.empty() ? path : FILE_native_path(name.c_str()).c_str());
        return false;
    }
    return true;
}

bool TILESETS_save_all()
{
    // A failed save clears ok but does not stop the loop, so every other set still gets saved.
    bool ok = true;
    const tileset_record *failed = nullptr;
    for (int i = 0; i < (int)ts.size(); i++) {
        tileset_record &set = ts[(size_t)i];
        // Only the first failed set is remembered, for the final message; every failed set is
        // reported one by one.
        if (set.load_failed) {
            if (!failed) failed = &set;
            OUTPUT_message_format("Tileset '%s' did not load whole from its text file; that file is left as it is.",
                                  set.name);
            continue;
        }
        char old_name[WORLD_NAME_SIZE];
        WORLD_copy_name(old_name, set.saved_name);
        if (!TILESETS_save(i)) {
            ok = false;
            continue;
        }
        // A renamed tileset loses the file of its old name, once the new one is written.
        if (set.touched && strcasecmp(old_name, set.name) != 0) WORLD_remove_renamed_file("tilesets", old_name, ".TXT");
        // Updated only after a successful save, so the next rename is compared against the name
        // actually on disk.
        WORLD_copy_name(set.saved_name, set.name);
    }
    // "tilesets.dat" is withheld when any set failed to load, because it would lack that set's
    // data.
    if (failed) {
        OUTPUT_message_format("tilesets.dat is not written: tileset '%s' did not load whole.", failed->name);
        return false;
    }
    // Returns false if any text save failed, even when "tilesets.dat" itself was written.
    return WORLD_write_dat_file("tilesets.dat", (int)ts.size(), TILESETS_append_data) && ok;
}

// ---------------------------------------------------------------- tilesets.dat

void TILESETS_append_data(int index, dat_writer &out)
{
    // The header layout must match the reads in TILESETS_load_game_data. The pointer slots are
    // written as zeros, and tile_count() records follow the header.
    if (!valid_tileset(index)) return;
    const tileset_record &set = ts[(size_t)index];
    out.text(set.name, WORLD_NAME_SIZE);
    out.text(set.saved_name, WORLD_NAME_SIZE);
    out.text(set.image_name, WORLD_NAME_SIZE);
    out.i32(set.tilesize);
    out.i32(set.tile_count());
    out.u8(set.deleted);
    out.zeros(7 + 8 + 8); // padding, the tile and conversion table pointer slots
    out.i32(set.sprite_index);
    out.u8(set.touched);
    out.zeros(3);
    for (const tile_record &tile : set.tiles) write_tile(out, tile);
}

bool TILESETS_load_game_data()
{
    // Clearing first means every failure path below leaves an empty table and edit-form solidity.
    TILESETS_destroy_all_tilesets();
    FILE *file = FILE_open_project_case_fallback("tilesets.dat", "rb");
    if (!file) return fail_game_data("Could not open tilesets.dat!");
    dat_reader in(file);
    int32_t count = in.i32();
    if (!in.ok) {
        fclose(file);
        return fail_game_data("tilesets.dat header read failed.");
    }
    // At least one tileset is required, and at most TILESETS_MAX_COUNT.
    if (count < 1 || count > TILESETS_MAX_COUNT) {
        fclose(file);
        return fail_game_data("tilesets.dat contains an invalid tileset count.");
    }
    // Sets are collected apart from ts, which is replaced only when every set has been read and
    // checked.
    std::vector<tileset_record> loaded;
    const char *failure = nullptr;
    for (int32_t i = 0; i < count && !failure; i++) {
        tileset_record set;
        in.text(set.name, WORLD_NAME_SIZE);
        in.text(set.saved_name, WORLD_NAME_SIZE);
        in.text(set.image_name, WORLD_NAME_SIZE);
        set.tilesize = in.i32();
        int32_t tile_count = in.i32();
        set.deleted = in.u8();
        in.skip(7 + 8 + 8);
        set.sprite_index = in.i32();
        set.touched = in.u8();
        in.skip(3);
        if (!in.ok) {
            failure = "tilesets.dat truncated while reading tileset header.";
            break;
        }
        // The binary file needs at least one tile per set, although a text file may declare 0.
        if (tile_count < 1 || tile_count > TILESETS_MAX_TILES) {
            MAIN_add_to_log_format("Invalid tile count %d in tileset %d\n", tile_count, i);
            failure = "tilesets.dat contains an invalid tile_count.";
            break;
        }
        // Only the five tile sizes 8, 16, 32, 64 and 128 are accepted.
        if (set.tilesize != 8 && set.tilesize != 16 && set.tilesize != 32 && set.tilesize != 64 &&
            set.tilesize != 128) {
            failure = "tilesets.dat contains an invalid tilesize.";
            break;
        }
        // Checks that the remaining bytes can hold tile_count records before resizing, so a false
        // count cannot force a large allocation.
        if (!in.holds(tile_count, TILE_RECORD_BYTES)) {
            failure = "tilesets.dat truncated while reading tiles.";
            break;
        }
        set.tiles.resize((size_t)tile_count);
        set.conversion_table.resize((size_t)tile_count);
        for (int32_t t = 0; t < tile_count; t++) {
            read_tile(in, set.tiles[(size_t)t]);
            set.conversion_table[(size_t)t] = (int16_t)t;
            // An out-of-range shape stops this set at once; the partly read set is pushed but
            // thrown away with the rest.
            if (set.tiles[(size_t)t].shape < 0 || set.tiles[(size_t)t].shape >= BLOCK_SHAPE_COUNT) {
                failure = "tilesets.dat contains an invalid block shape.";
                break;
            }
        }
        // Catches a short read inside the tile records that no field check noticed.
        if (!failure && !in.ok) failure = "tilesets.dat truncated while reading tiles.";
        loaded.push_back(std::move(set));
    }
    fclose(file);
    if (failure) return fail_game_data(failure);
    ts = std::move(loaded);
    number_of_tilesets_loaded = (int)ts.size();
    return true;
}

// ---------------------------------------------------------------- accessors

const char *TILESETS_get_name(int tileset) { return valid_tileset(tileset) ? ts[(size_t)tileset].name : "UNSET"; }

// The fallbacks for a bad index are tilesize 0, sprite index -1 and tile count 0.
int TILESETS_get_tilesize(int tileset) { return valid_tileset(tileset) ? ts[(size_t)tileset].tilesize : 0; }

int TILESETS_get_sprite_index(int tileset) { return valid_tileset(tileset) ? ts[(size_t)tileset].sprite_index : -1; }

int TILESETS_get_tile_count(int tileset) { return valid_tileset(tileset) ? ts[(size_t)tileset].tile_count() : 0; }

bool TILESETS_is_tile_solid(int tileset, int tile)
{
    // Tests the value as currently held. After TILESETS_invert_tile_solidity, a tile with no solid
    // sides holds 255 and so reads as solid.
    return valid_tile(tileset, tile) && ts[(size_t)tileset].tiles[(size_t)tile].solid_sides > 0;
}

void TILESETS_invert_tile_solidity()
{
    // Inverts only once; the flag is cleared only by TILESETS_destroy_all_tilesets. Each byte
    // becomes 255 minus itself, so 5 becomes 250.
    if (solidity_in_play_form) return;
    for (tileset_record &set : ts) {
        for (tile_record &tile : set.tiles) tile.solid_sides = 255 - tile.solid_sides;
    }
    solidity_in_play_form = true;
}

bool TILESETS_solidity_in_play_form() { return solidity_in_play_form; }

// ---------------------------------------------------------------- groups and families

int TILESETS_tiles_per_row(int tileset)
{
    // Never returns 0, so callers can divide by it safely; an empty set or a bad index gives 1.
    if (!valid_tileset(tileset)) return 1;
    const tileset_record &set = ts[(size_t)tileset];
    int per_row = set.tiles_per_row > 0 ? set.tiles_per_row : set.tile_count();
    return per_row > 0 ? per_row : 1;
}

int TILESETS_read_group_tile(int tileset, int column, int row)
{
    // Returns -1 for a bad tileset or a cell off the grid; otherwise returns the tile's group
    // byte.
    int tile = valid_tileset(tileset) ? grid_tile(ts[(size_t)tileset], column, row) : -1;
    return tile < 0 ? -1 : ts[(size_t)tileset].tiles[(size_t)tile].group_bits;
}

void TILESETS_write_group_tile(int tileset, int column, int row, int value)
{
    // Off-grid cells are ignored. The value is cut to its low 8 bits.
    int tile = valid_tileset(tileset) ? grid_tile(ts[(size_t)tileset], column, row) : -1;
    if (tile >= 0) ts[(size_t)tileset].tiles[(size_t)tile].group_bits = (uint8_t)value;
}

int TILESETS_read_family_tile(int tileset, int column, int row)
{
    int tile = valid_tileset(tileset) ? grid_tile(ts[(size_t)tileset], column, row) : -1;
    return tile < 0 ? -1 : ts[(size_t)tileset].tiles[(size_t)tile].family_bits;
}

void TILESETS_write_family_tile(int tileset, int column, int row, int value)
{
    int tile = valid_tileset(tileset) ? grid_tile(ts[(size_t)tileset], column, row) : -1;
    if (tile >= 0) ts[(size_t)tileset].tiles[(size_t)tile].family_bits = (uint8_t)value;
}

int TILESETS_read_family_id(int tileset, int column, int row)
{
    // family_id is a full int, so unlike the mark bytes it is stored without truncation.
    int tile = valid_tileset(tileset) ? grid_tile(ts[(size_t)tileset], column, row) : -1;
    return tile < 0 ? -1 : ts[(size_t)tileset].tiles[(size_t)tile].family_id;
}

void TILESETS_write_family_id(int tileset, int column, int row, int value)
{
    int tile = valid_tileset(tileset) ? grid_tile(ts[(size_t)tileset], column, row) : -1;
    if (tile >= 0) ts[(size_t)tileset].tiles[(size_t)tile].family_id = value;
}

void TILESETS_alter_group(int tileset, int column, int row, bool reset, bool group)
{
    // Flood fill from the start tile. Each mark byte's low four bits name the linked directions (0
    // up, 1 right, 2 down, 3 left). Every reached tile's old byte is saved, then replaced with
    // value. For example, a start byte of 6 spreads right and down.
    if (!valid_tileset(tileset)) return;
    tileset_record &set = ts[(size_t)tileset];
    int start = grid_tile(set, column, row);
    if (start < 0) return;
    // Reset clears the linked tiles; absorb marks them as GROUP_BEING_MARKED.
    uint8_t value = reset ? 0 : (uint8_t)GROUP_BEING_MARKED;
    struct entry {
        int tile;
        uint8_t old;
    };
    std::vector<entry> work;
    uint8_t &first = mark_byte(set.tiles[(size_t)start], group);
    work.push_back({start, first});
    first = value;
    // Every byte is overwritten with 0 or 99 when it is reached, so each tile
    // spreads at most once.
    for (size_t i = 0; i < work.size(); i++) {
        entry e = work[i];
        // A tile whose old byte was 0 or already marked has no links left to follow.
        if (e.old == 0 || e.old == GROUP_BEING_MARKED) continue;
        for (int d = 0; d < 4; d++) {
            if (!(e.old & (1 << d))) continue;
            int next = neighbour_tile(set, e.tile, d);
            if (next < 0) continue;
            uint8_t &byte = mark_byte(set.tiles[(size_t)next], group);
            // A tile may be queued more than once, but its saved byte is then already value, so it
            // does not spread again.
            work.push_back({next, byte});
            byte = value;
        }
    }
}

void TILESETS_create_bitflag_data(int tileset, bool group)
{
    // Turns a marked region back into link bits. Each marked tile gets a bit for each marked
    // neighbour, so a tile with marked right and down neighbours gets 2|4 = 6.
    if (!valid_tileset(tileset)) return;
    tileset_record &set = ts[(size_t)tileset];
    // Results are gathered first so no byte changes while neighbours are still being tested; -1
    // leaves unmarked tiles alone.
    std::vector<int> values((size_t)set.tile_count(), -1);
    for (int t = 0; t < set.tile_count(); t++) {
        if (mark_byte(set.tiles[(size_t)t], group) != GROUP_BEING_MARKED) continue;
        int bits = 0;
        for (int d = 0; d < 4; d++) {
            int next = neighbour_tile(set, t, d);
            if (next >= 0 && mark_byte(set.tiles[(size_t)next], group) == GROUP_BEING_MARKED) bits |= 1 << d;
        }
        values[(size_t)t] = bits;
    }
    for (int t = 0; t < set.tile_count(); t++) {
        if (values[(size_t)t] >= 0) mark_byte(set.tiles[(size_t)t], group) = (uint8_t)values[(size_t)t];
    }
}

// The wrappers choose group_bits (true) or family_bits (false), and absorb (mark) or reset
// (clear).
void TILESETS_create_group(int tileset) { TILESETS_create_bitflag_data(tileset, true); }
void TILESETS_create_family(int tileset) { TILESETS_create_bitflag_data(tileset, false); }
void TILESETS_absorb_group(int tileset, int column, int row)
{
    TILESETS_alter_group(tileset, column, row, false, true);
}
void TILESETS_reset_group(int tileset, int column, int row) { TILESETS_alter_group(tileset, column, row, true, true); }
void TILESETS_absorb_family(int tileset, int column, int row)
{
    TILESETS_alter_group(tileset, column, row, false, false);
}
void TILESETS_reset_family(int tileset, int column, int row)
{
    TILESETS_alter_group(tileset, column, row, true, false);
}

void TILESETS_create_family_ids(int tileset)
{
    if (!valid_tileset(tileset)) return;
    tileset_record &set = ts[(size_t)tileset];
    // Every tile restarts at -1. The grid is scanned column by column, and each unassigned tile
    // seeds a flood through its own family_bits. Links are followed only from the tile that has
    // the bit set.
    for (tile_record &tile : set.tiles) tile.family_id = -1;
    int per_row = TILESETS_tiles_per_row(tileset);
    // Rounds up, so 10 tiles at 4 per row give 3 rows; grid_tile rejects the missing cells 10 and
    // 11.
    int rows = (set.tile_count() + per_row - 1) / per_row;
    int next_id = 0;
    std::vector<int> work;
    for (int column = 0; column < per_row; column++) {
        for (int row = 0; row < rows; row++) {
            int start = grid_tile(set, column, row);
            if (start < 0 || set.tiles[(size_t)start].family_id != -1) continue;
            work.assign(1, start);
            set.tiles[(size_t)start].family_id = next_id;
            for (size_t i = 0; i < work.size(); i++) {
                int t = work[i];
                for (int d = 0; d < 4; d++) {
                    if (!(set.tiles[(size_t)t].family_bits & (1 << d))) continue;
                    int next = neighbour_tile(set, t, d);
                    if (next < 0 || set.tiles[(size_t)next].family_id != -1) continue;
                    set.tiles[(size_t)next].family_id = next_id;
                    work.push_back(next);
                }
            }
            // A tile reaching no other tile is not a family: it goes back to -1, and its id is
            // reused by the next seed.
            if (work.size() == 1) set.tiles[(size_t)start].family_id = -1;
            else next_id++;
        }
    }
}

// ---------------------------------------------------------------- conversion tables

void TILESETS_reset_tileset_conversion_table(int tileset)
{
    // Sized to the tile list, with every entry mapping to itself.
    if (!valid_tileset(tileset)) return;
    tileset_record &set = ts[(size_t)tileset];
    set.conversion_table.resize(set.tiles.size());
    for (size_t t = 0; t < set.conversion_table.size(); t++) set.conversion_table[t] = (int16_t)t;
}

void TILESETS_add_to_tileset_conversion_table(int tileset, int first_tile, int last_tile, int new_first_tile)
{
    // Both corner tiles must exist. Nothing is done when the last corner lies left of or above the
    // first.
    if (!valid_tile(tileset, first_tile) || !valid_tile(tileset, last_tile)) return;
    tileset_record &set = ts[(size_t)tileset];
    set.conversion_table.resize(set.tiles.size());
    int per_row = TILESETS_tiles_per_row(tileset);
    int first_column = first_tile % per_row, first_row = first_tile / per_row;
    int last_column = last_tile % per_row, last_row = last_tile / per_row;
    if (last_column < first_column || last_row < first_row) return;
    for (int row = first_row; row <= last_row; row++) {
        for (int column = first_column; column <= last_column; column++) {
            int t = grid_tile(set, column, row);
            if (t < 0) continue;
            // Each tile maps to new_first_tile plus its index offset from first_tile. With 8 per
            // row, corners 9 and 18, and new_first_tile 100, tiles 9, 10, 17 and 18 map to 100,
            // 101, 108 and 109. The uint16_t cast wraps values to 16 bits.
            set.conversion_table[(size_t)t] = (int16_t)(uint16_t)(new_first_tile + (t - first_tile));
        }
    }
}

// ---------------------------------------------------------------- links

int WORLD_resolve_parameter_value(const char *list, const char *word, int32_t &value)
{
    // Returns 0 when found, 1 when the list does not exist and 2 when the word is missing. A
    // numeric word in the "NUMBER" list is read directly; an unknown list leaves value at -1.
    value = -1;
    if (strcmp(list, "NUMBER") == 0 && STRING_is_it_a_number(word)) {
        value = WORLD_read_int(word);
        return 0;
    }
    if (GPL_what_is_list_number(list) < 0) return 1;
    value = GPL_find_word_value(list, word);
    return GPL_does_parameter_exist(list, word) == 1 ? 0 : 2;
}

bool TILESETS_confirm_tile_links(int tileset, int tile, bool report)
{
    // Lookups are always stored; report only decides whether problems are printed.
    if (!valid_tile(tileset, tile)) return false;
    tileset_record &set = ts[(size_t)tileset];
    tile_record &t = set.tiles[(size_t)tile];
    bool passed = true;
    t.dead_script_index = GPL_find_word_value("SCRIPTS", t.dead_script);
    // A missing script that was actually named is marked with -2. A tile whose script is "UNSET"
    // keeps whatever index the lookup returned.
    if (t.dead_script_index < 0 && strcmp(t.dead_script, "UNSET") != 0) {
        if (report) WORLD_report_format("   TILE %i CANNOT FIND SCRIPT '%s'.\n", tile, t.dead_script);
        t.dead_script_index = -2;
        passed = false;
    }
    bool variable_list = GPL_what_is_list_number("VARIABLE") >= 0;
    for (size_t p = 0; p < t.parameters.size(); p++) {
        parameter_record &parameter = t.parameters[p];
        // Without a "VARIABLE" list, every parameter fails and its variable index is -1.
        parameter.variable = variable_list ? GPL_find_word_value("VARIABLE", parameter.variable_name) : -1;
        if (!variable_list) {
            if (report) {
                WORLD_report_format("   TILESET '%s' TILE #%d PARAMETER %d = '%s' CANNOT FIND VARIABLE LIST.\n", set.name,
                              tile, (int)p, parameter.variable_name);
            }
            passed = false;
        } else if (GPL_does_parameter_exist("VARIABLE", parameter.variable_name) != 1) {
            parameter.variable = -1;
            if (report) {
                WORLD_report_format("   TILESET '%s' TILE #%d PARAMETER VARIABLE %d = '%s' CANNOT FIND THAT IN VARIABLE "
                              "LIST.\n",
                              set.name, tile, (int)p, parameter.variable_name);
            }
            passed = false;
        }
        // The word's value is resolved even when the variable failed, so each problem gets its own
        // report line.
        int found = WORLD_resolve_parameter_value(parameter.list, parameter.word, parameter.value);
        if (found == 1) {
            if (report) {
                WORLD_report_format("   TILESET '%s' TILE #%d PARAMETER %d = '%s' CANNOT FIND WORD LIST '%s'.\n", set.name,
                              tile, (int)p, parameter.variable_name, parameter.list);
            }
            passed = false;
        } else if (found == 2) {
            if (report) {
                WORLD_report_format("   TILESET '%s' TILE #%d PARAMETER %d = '%s' CANNOT FIND '%s' IN WORD LIST '%s'.\n",
                              set.name, tile, (int)p, parameter.variable_name, parameter.word, parameter.list);
            }
            passed = false;
        }
    }
    return passed;
}

bool TILESETS_confirm_tileset_links(int tileset, bool report)
{
    if (!valid_tileset(tileset)) return false;
    tileset_record &set = ts[(size_t)tileset];
    if (report) WORLD_report_format("TILESET '%s' REPORT:\n", set.name);
    // A deleted set fails when reporting, but passes in a silent check.
    if (set.deleted) {
        if (report) WORLD_report_format("    MISSING PRESUMED DELETED!\n");
        return !report;
    }
    bool passed = true;
    set.sprite_index = GPL_find_word_value("SPRITES", set.image_name);
    if (set.sprite_index >= 0 && GPL_does_parameter_exist("SPRITES", set.image_name) == 1) {
        WORLD_sprite_size size;
        if (world_sprite_size_hook) size = world_sprite_size_hook(set.sprite_index);
        // The sprite's frame width becomes the tile size. The image width then gives the row
        // length: 256 wide at 32 gives 8 per row.
        if (size.frame_width > 0 && size.frame_width <= TILESETS_MAX_TILE_SIZE) set.tilesize = size.frame_width;
        if (size.image_width > 0 && set.tilesize > 0) set.tiles_per_row = size.image_width / set.tilesize;
        // Family ids follow from the family links on the image's grid (a
        // text file keeps only the links).
        bool families = false;
        for (const tile_record &tile : set.tiles) families = families || tile.family_bits != 0;
        if (families) TILESETS_create_family_ids(tileset);
    } else if (strcmp(set.image_name, "UNSET") != 0) {
        if (report) WORLD_report_format("    CANNOT FIND SPRITE '%s'.\n", set.image_name);
        // -2 marks an image that is named but not found; -1 means none has been assigned.
        set.sprite_index = -2;
        passed = false;
    } else {
        set.sprite_index = -1;
        if (report) WORLD_report_format("    STILL NEEDS SPRITE ASSIGNED!\n");
    }
    // Every tile is checked even after a failure, so the report lists all problems at once.
    for (int t = 0; t < set.tile_count(); t++) {
        if (!TILESETS_confirm_tile_links(tileset, t, report)) passed = false;
    }
    if (passed && report) WORLD_report_format("    EVERYTHING IS PEACHY!\n");
    return passed;
}

bool TILESETS_confirm_all_links()
{
    bool all = true;
    for (int i = 0; i < (int)ts.size(); i++) {
        // Every set is checked with reporting on; a single failure makes the overall result false.
        if (!TILESETS_confirm_tileset_links(i, true)) all = false;
    }
    if (ts.empty()) WORLD_report_format("NO TILESETS TO PROCESS...\n");
    else if (all) WORLD_report_format("ALL TILESETS PEACHY!\n");
    return all;
}

// ---------------------------------------------------------------- tear-down

void TILESETS_destroy_all_tilesets()
{
    // shrink_to_fit releases the storage as well as the records. The flag goes back to edit form
    // because no tiles remain.
    ts.clear();
    ts.shrink_to_fit();
    number_of_tilesets_loaded = 0;
    solidity_in_play_form = false;
}

