// The tilemap editor on the largest map a project may hold: a frame of the
// editor (clear, the map, grid, guides, panel, present) on an 8192 x 8192
// map at zoom 0.125 and at zoom 1, headless with the SDL software renderer;
// a fill of a whole 8192 x 8192 layer and its undo; the undo history's
// memory after that fill; and saving and loading that map as text and as
// "tilemaps.dat". "--rows" prints the results as rows of kestran_bench's
// table.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "editor/editor.h"
#include "editor/new_editor.h"
#include "editor/tilemap_ops.h"
#include "editor/undo.h"
#include "input/control.h"
#include "input/platform_input.h"
#include "presentation/graphics.h"
#include "presentation/output.h"
#include "presentation/platform_renderer.h"
#include "presentation/simple_gui.h"
#include "storage/project_files.h"
#include "world/dat_io.h"
#include "world/tilemaps.h"
#include "world/tilemaps_dat.h"
#include "world/tilesets.h"
#include "world/world_text.h"

namespace {
// Map width and height in tiles; one layer holds 8192 * 8192 = 67,108,864 cells.
constexpr int SIDE = 8192;
using clock_type = std::chrono::steady_clock;

// Wall time on the steady clock, unlike kestran_bench's per-thread CPU time.
double ms_since(clock_type::time_point start)
{
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

// 64 tiles of 16 x 16 pixels, each its own colour with a border.
int make_tileset()
{
    const int w = 128, h = 128;
    std::vector<uint8_t> rgba((size_t)w * h * 4);
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            // The 128 x 128 image is 8 x 8 tiles of 16 pixels, 64 in all; pixel (40, 20) lies in
            // tile 1 * 8 + 2 = 10.
            int tile = (y / 16) * 8 + x / 16;
            bool border = x % 16 == 0 || y % 16 == 0;
            uint8_t *p = &rgba[((size_t)y * w + x) * 4];
            // Tile 10 gets red 90, green 225 and blue 370 % 256 = 114; border pixels are grey 40.
            p[0] = (uint8_t)(border ? 40 : 60 + tile * 3);
            p[1] = (uint8_t)(border ? 40 : 255 - tile * 3);
            p[2] = (uint8_t)(border ? 40 : (tile * 37) % 256);
            p[3] = 255;
        }
    }
    int bitmap = GRAPHICS_add_bitmap(PLATFORM_RENDERER_create_texture_from_rgba(rgba.data(), w, h), w, h);
    INPUT_create_equal_sized_sprite_series(bitmap, "TILES", 16, 16, 0, 0);
    tileset_record set;
    WORLD_copy_name(set.name, "BENCH");
    set.tilesize = 16;
    set.tiles.resize(64);
    set.tiles_per_row = 8;
    set.sprite_index = bitmap;
    // make_map refers to this tileset by the name BENCH and by index 0.
    ts.push_back(std::move(set));
    number_of_tilesets_loaded = (int)ts.size();
    return bitmap;
}

int make_map(const char *name, bool random_tiles)
{
    int map = TILEMAPS_create(true);
    tilemap_record &m = cm[(size_t)map];
    WORLD_copy_name(m.name, name);
    WORLD_copy_name(m.tileset_name, "BENCH");
    m.tileset = 0;
    m.width = m.height = SIDE;
    m.layers = 1;
    // Every per-cell array gets the full cell count, so each one holds 67,108,864 entries.
    size_t cells = (size_t)SIDE * SIDE;
    m.tiles.assign(cells, 0);
    m.group_marks.assign(cells, 0);
    m.helper_tag_type.assign(cells, 0);
    m.helper_tag_x.assign(cells, 0);
    m.helper_tag_y.assign(cells, 0);
    if (random_tiles) {
        uint32_t seed = 7;
        for (int16_t &tile : m.tiles) {
            // A linear congruential step from the fixed seed 7, so every run draws the same map;
            // (seed >> 16) % 63 + 1 gives tiles 1 to 63, never 0.
            seed = seed * 1664525u + 1013904223u;
            tile = (int16_t)(1 + (seed >> 16) % 63);
        }
    }
    return map;
}

// The median time of the editor's frames at a zoom level, after a warm-up.
double editor_frame_ms(int map, int zoom_level)
{
    game_state = 1;
    bool first = true;
    PLATFORM_INPUT_test_set_mouse(200, 200, 0);
    CONTROL_update_all_input();
    // The first call opens the editor on the given map; later calls pass -1 together with the flag
    // that the previous call returned.
    first = TILEMAPS_edit(true, map);
    edit_frame.zoom_level = zoom_level;
    // zoom_level indexes edit_zoom_levels; main passes 0 and 3, which its rows label zoom 0.125
    // and zoom 1.
    edit_frame.zoom = edit_zoom_levels[zoom_level];
    edit_frame.view_x = SIDE / 2;
    edit_frame.view_y = SIDE / 2;
    std::vector<double> times;
    for (int i = 0; i < 40; i++) {
        auto start = clock_type::now();
        CONTROL_update_all_input();
        first = TILEMAPS_edit(first, -1);
        OUTPUT_updatescreen();
        // 40 frames, of which the first 10 are a warm-up; the median of the other 30 is times[15]
        // after sorting.
        if (i >= 10) times.push_back(ms_since(start));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}
} // namespace

int main(int argc, char **argv)
{
    bool rows = argc > 1 && strcmp(argv[1], "--rows") == 0;
    // Set before any renderer set-up, so it is in place when the renderer starts.
    setenv("KESTRAN_SDL2_NOVSYNC", "1", 1);
    PLATFORM_RENDERER_set_headless(true);
    OUTPUT_setup_allegro(true, 32, EDIT_SCREEN_WIDTH, EDIT_SCREEN_HEIGHT, 1);
    // Without a working renderer the bench exits with status 1, and kestran_bench then reports it
    // as FAILED.
    if (!PLATFORM_RENDERER_is_sdl2_stub_ready()) {
        fprintf(stderr, "editor_bench: no display: %s\n", PLATFORM_RENDERER_status_text());
        return 1;
    }
    PLATFORM_INPUT_set_test_mode(true);
    CONTROL_setup_everything();
    SIMPGUI_setup();
    EDIT_setup();
    make_tileset();

    int drawn = make_map("BIG", true);
    double frame_eighth = editor_frame_ms(drawn, 0);
    double frame_one = editor_frame_ms(drawn, 3);

    int empty = make_map("EMPTY", false);
    EDIT_brush brush;
    brush.tiles[0] = 5;
    auto start = clock_type::now();
    // The fill sits between begin and end, so one undo step records it and the history size is
    // taken straight after.
    EDIT_UNDO_begin("FILL");
    int64_t filled = TILEMAPS_fill_area(empty, 0, 100, 100, brush, PASTE_OVERWRITE);
    EDIT_UNDO_end();
    double fill_ms = ms_since(start);
    size_t history = EDIT_UNDO_memory_used();
    start = clock_type::now();
    EDIT_UNDO_undo();
    double undo_ms = ms_since(start);

    // Saving and loading the random map, in a scratch project.
    std::string folder = (std::filesystem::temp_directory_path() / "kestran_editor_bench").string();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder + "/bench/tilemaps");
    // Project paths are relative, so the scratch folder becomes the current folder and the project
    // is named bench.
    if (chdir(folder.c_str()) != 0) return 1;
    strcpy(project, "bench");
    MAIN_set_write_back_to_source(true); // as in an editor session
    start = clock_type::now();
    bool text_saved = TILEMAPS_save(drawn);
    double save_text_ms = ms_since(start);
    int loaded = TILEMAPS_create(false);
    start = clock_type::now();
    TILEMAPS_load("BIG.txt", loaded);
    double load_text_ms = ms_since(start);
    bool text_ok = text_saved && cm[(size_t)loaded].tiles == cm[(size_t)drawn].tiles;
    // Drops EMPTY and every map after it, and the count follows, so the .dat file holds only the
    // maps created before EMPTY.
    cm.erase(cm.begin() + empty, cm.end());
    number_of_tilemaps_loaded = (int)cm.size();
    start = clock_type::now();
    bool dat_saved = WORLD_write_dat_file("tilemaps.dat", number_of_tilemaps_loaded, TILEMAPS_append_data);
    double save_dat_ms = ms_since(start);
    // Copied before the load, which replaces the map table; after loading, the first map is
    // compared with this copy.
    std::vector<int16_t> expected = cm[(size_t)drawn].tiles;
    start = clock_type::now();
    bool dat_loaded = TILEMAPS_load_game_data();
    double load_dat_ms = ms_since(start);
    bool dat_ok = dat_saved && dat_loaded && !cm.empty() && cm[0].tiles == expected;
    // The file sizes are read before the scratch folder is removed.
    long text_bytes = (long)std::filesystem::file_size(folder + "/bench/tilemaps/BIG.txt");
    long dat_bytes = (long)std::filesystem::file_size(folder + "/bench/tilemaps.dat");
    std::filesystem::remove_all(folder);

    printf("editor_bench: frame at zoom 0.125 %.2f ms, at zoom 1 %.2f ms\n", frame_eighth, frame_one);
    printf("editor_bench: fill of %lld cells %.1f ms, undo %.1f ms, history %zu bytes\n", (long long)filled, fill_ms,
           undo_ms, history);
    printf("editor_bench: text %ld bytes saved in %.0f ms, loaded in %.0f ms (%s)\n", text_bytes, save_text_ms,
           load_text_ms, text_ok ? "same tiles" : "DIFFERENT");
    printf("editor_bench: .dat %ld bytes saved in %.0f ms, loaded in %.0f ms (%s)\n", dat_bytes, save_dat_ms,
           load_dat_ms, dat_ok ? "same tiles" : "DIFFERENT");
    if (rows) {
        auto met = [](bool ok) { return ok ? "yes" : "no"; };
        // Each ROW line has the tag and seven tab-separated cells, the shape kestran_bench's
        // take_rows accepts.
        printf("ROW\tEditor frame, 8192 x 8192 map, zoom 0.125 (headless)\t%.2f ms\t\t\t\t< 16 ms\t%s\n", frame_eighth,
               met(frame_eighth < 16));
        printf("ROW\tEditor frame, 8192 x 8192 map, zoom 1 (headless)\t%.2f ms\t\t\t\t< 16 ms\t%s\n", frame_one,
               met(frame_one < 16));
        printf("ROW\tFill of a whole 8192 x 8192 layer\t%.0f ms\t\t\t\t< 1000 ms\t%s\n", fill_ms, met(fill_ms < 1000));
        printf("ROW\tUndo of that fill\t%.0f ms\t\t\t\t< 1000 ms\t%s\n", undo_ms, met(undo_ms < 1000));
        printf("ROW\tUndo history after that fill\t%zu bytes\t\t\t\t(recorded)\t\n", history);
        printf("ROW\tSave / load 8192 x 8192 map as text\t%.0f / %.0f ms (%ld MB)\t\t\t\t(recorded)\t%s\n", save_text_ms,
               load_text_ms, text_bytes >> 20, text_ok ? "" : "DIFFERENT");
        printf("ROW\tSave / load 8192 x 8192 map as .dat\t%.0f / %.0f ms (%ld MB)\t\t\t\t(recorded)\t%s\n", save_dat_ms,
               load_dat_ms, dat_bytes >> 20, dat_ok ? "" : "DIFFERENT");
    }
    OUTPUT_shutdown();
    return 0;
}
