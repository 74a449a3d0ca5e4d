#pragma once
// Maps for the editor tests, written and read as rows of characters: '0' to
// '9' are tiles 0 to 9, 'a' to 'z' tiles 10 to 35.
#include <string>
#include <vector>

// Empties the map and tileset tables and the undo history, then adds a
// tileset of `tiles` tiles (16 pixels, 8 to an image row) and one map of
// `layers` layers drawn by the rows (every layer the same). Returns the map.
int make_editor_map(const std::vector<std::string> &rows, int layers = 1, int tiles = 64);
std::vector<std::string> map_rows(int map, int layer = 0);
void clear_editor_world();

// Every tile of a map text file's "#MAP TILE DATA" block, layer by layer.
std::vector<int> map_text_tiles(const std::string &text);
