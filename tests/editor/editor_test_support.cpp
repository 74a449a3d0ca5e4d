/*
 * Builds small editor worlds for tests and reads them back. clear_editor_world empties the undo
 * history, the map table and the tilesets. make_editor_map then adds one tileset and one map whose
 * tiles come from character rows. map_rows turns one layer of a map back into rows, and
 * map_text_tiles pulls the tile numbers out of a saved map's text.
 */
#include "editor/editor_test_support.h"

#include <sstream>

#include "editor/undo.h"
#include "world/tilemaps.h"
#include "world/tilesets.h"
#include "world/world_text.h"

namespace {
// Characters from 'a' on count from 10, the rest as digits: 'c' gives 12 and '7' gives 7.
int tile_of(char c) { return c >= 'a' ? 10 + (c - 'a') : c - '0'; }
char char_of(int tile) { return tile >= 10 ? (char)('a' + tile - 10) : (char)('0' + tile); }
} // namespace

void clear_editor_world()
{
    EDIT_UNDO_clear();
    TILEMAPS_reset_table();
    TILESETS_destroy_all_tilesets();
}

int make_editor_map(const std::vector<std::string> &rows, int layers, int tiles)
{
    // Clearing first makes the new tileset the only one, so index 0, set on the map below, names
    // it.
    clear_editor_world();
    tileset_record set;
    WORLD_copy_name(set.name, "TESTSET");
    set.tilesize = 16;
    set.tiles.resize((size_t)tiles);
    set.tiles_per_row = 8;
    ts.push_back(std::move(set));
    number_of_tilesets_loaded = 1;
    int map = TILEMAPS_create(true);
    tilemap_record &m = cm[(size_t)map];
    WORLD_copy_name(m.tileset_name, "TESTSET");
    m.tileset = 0;
    m.height = (int)rows.size();
    // The width comes from the first row; with no rows the width is 1 and the height 0, so there
    // are no cells.
    m.width = rows.empty() ? 1 : (int)rows[0].size();
    m.layers = layers;
    size_t cells = (size_t)m.width * m.height * layers;
    m.tiles.assign(cells, 0);
    m.group_marks.assign(cells, 0);
    m.helper_tag_type.assign(cells, 0);
    m.helper_tag_x.assign(cells, 0);
    m.helper_tag_y.assign(cells, 0);
    for (int l = 0; l < layers; l++) {
        for (int y = 0; y < m.height; y++) {
            for (int x = 0; x < m.width; x++) {
                // Cells are stored layer after layer and row by row: at width 20 and height 60,
                // cell (6, 4) of layer 0 is index 86.
                m.tiles[(size_t)(x + m.width * (y + m.height * l))] = (int16_t)tile_of(rows[(size_t)y][(size_t)x]);
            }
        }
    }
    return map;
}

std::vector<std::string> map_rows(int map, int layer)
{
    std::vector<std::string> out;
    const tilemap_record &m = cm[(size_t)map];
    for (int y = 0; y < m.height; y++) {
        std::string row;
        for (int x = 0; x < m.width; x++) row += char_of(m.tiles[(size_t)(x + m.width * (y + m.height * layer))]);
        out.push_back(row);
    }
    return out;
}

std::vector<int> map_text_tiles(const std::string &text)
{
    std::vector<int> tiles;
    std::istringstream in(text);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        // This is a prefix test; reading starts on the line after the heading.
        if (line.rfind("#MAP TILE DATA", 0) == 0) {
            inside = true;
            continue;
        }
        if (!inside) continue;
        // The next line that starts with '#' ends the block.
        if (!line.empty() && line[0] == '#') break;
        std::istringstream values(line);
        std::string value;
        while (std::getline(values, value, ',')) {
            // Empty pieces from trailing commas and a lone "\r" from CRLF line ends are skipped,
            // so "1,2,\r" gives 1 and 2.
            if (!value.empty() && value != "\r") tiles.push_back(std::stoi(value));
        }
    }
    return tiles;
}
