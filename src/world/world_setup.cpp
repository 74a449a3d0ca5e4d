/*
 * Brings the tile world in at start-up and gets it ready for play.
 * WORLD_load_tilesets_and_tilemaps chooses text files or ".dat" forms, with fallbacks between
 * them, and then checks map sizes. TILEMAPS_confirm_links resolves each map's tileset, spawn-point
 * scripts and parameters and waypoint links, writing lines to the link report as it goes. The two
 * zone functions then derive pixel rectangles and spawn-point lists. All of these work on the
 * shared tables cm and ts. The spawn-point lists read the pixel rectangles, so
 * TILEMAPS_create_real_zone_sizes has to run before TILEMAPS_create_zone_spawn_point_lists.
 */
#include "world/world_setup.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "compiler/global_param_list.h"
#include "geometry/math_stuff.h"
#include "storage/log.h"
#include "storage/message_sink.h"
#include "world/ai_nodes.h"
#include "world/spawn_points.h"
#include "world/tilemaps_dat.h"
#include "world/tilesets.h"
#include "world/world_text.h"

namespace {
// Saturates a 64-bit value into the int range so that cells times tile size cannot wrap. For
// example, 100 cells of 16 pixels give 1600, while a product above INT32_MAX becomes INT32_MAX.
int clamp_to_int(int64_t value) { return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : (int)value; }

// The loaded tileset of that name, or -1.
int tileset_by_name(const char *name)
{
    // The name has to be listed in TILESETS. Its word value is tried first as an index into ts,
    // and the loop below searches by name (ignoring case) when that index is out of range or
    // belongs to another tileset.
    if (GPL_does_parameter_exist("TILESETS", name) != 1) return -1;
    int listed = GPL_find_word_value("TILESETS", name);
    if (listed >= 0 && listed < (int)ts.size() && strcasecmp(ts[(size_t)listed].name, name) == 0) return listed;
    for (size_t t = 0; t < ts.size(); t++) {
        if (strcasecmp(ts[t].name, name) == 0) return (int)t;
    }
    return -1;
}

// Resets the point's run state (no spawn pass, no spawned entity) and resolves its script and each
// parameter's word value. It returns false when any of them failed, and each failure is written to
// the link report.
bool confirm_spawn_point(const tilemap_record &map, spawn_point &point)
{
    bool passed = true;
    point.spawn_pass = -1;
    point.spawned_entity = -1;
    point.script = GPL_find_word_value("SCRIPTS", point.script_name);
    // An "UNSET" script name is not a failure and keeps the lookup's result; any other name that
    // is not found is marked -2.
    if (point.script < 0 && strcmp(point.script_name, "UNSET") != 0) {
        point.script = -2;
        WORLD_report_format("   TILEMAP '%s' SPAWN POINT '%s' CANNOT FIND SCRIPT '%s'.\n", map.name, point.name,
                      point.script_name);
        passed = false;
    }
    for (size_t p = 0; p < point.parameters.size(); p++) {
        parameter_record &parameter = point.parameters[p];
        // From the branches below, 1 means the word list is missing and 2 means the word is
        // missing from it. Any nonzero result zeroes the value and fails the point, but only 1 and
        // 2 get a report line.
        int found = WORLD_resolve_parameter_value(parameter.list, parameter.word, parameter.value);
        if (found == 1) {
            WORLD_report_format("   TILEMAP '%s' SPAWN POINT '%s' PARAMETER %i = '%s' CANNOT FIND WORD LIST '%s'.\n",
                          map.name, point.name, (int)p, parameter.variable_name, parameter.list);
        } else if (found == 2) {
            WORLD_report_format("   TILEMAP '%s' SPAWN POINT '%s' PARAMETER %i = '%s' CANNOT FIND '%s' IN WORD LIST "
                          "'%s'.\n",
                          map.name, point.name, (int)p, parameter.variable_name, parameter.word, parameter.list);
        }
        if (found != 0) {
            parameter.value = 0;
            passed = false;
        }
    }
    return passed;
}

// Tilemaps come from tilemaps.dat when it loads; otherwise they come from the text files.
bool load_tilemaps_from_data_file()
{
    MAIN_add_to_log("Loading tilemaps from data files...");
    if (TILEMAPS_load_game_data()) {
        MAIN_add_to_log("\tOK!");
        return true;
    }
    MAIN_add_to_log("\tFAILED! Falling back to verbose tilemap data.");
    TILEMAPS_load_all();
    return false;
}
} // namespace

void WORLD_load_tilesets_and_tilemaps(bool verbose)
{
    // In verbose mode both tables come straight from the text files, with no data-file attempt.
    if (verbose) {
        MAIN_add_to_log("Loading tilesets from verbose files...");
        TILESETS_load_all();
        MAIN_add_to_log("\tOK!");
        MAIN_add_to_log("Loading tilemaps from verbose files...");
        TILEMAPS_load_all();
        MAIN_add_to_log("\tOK!");
    } else if (GPL_list_size("TILESETS") == 0 && GPL_list_size("TILEMAPS") == 0) {
        // A project without a tile world has no data files to look for.
        MAIN_add_to_log("No tilesets or tilemaps are named; the project has no tile world.");
        // Returning here skips the size check, which would otherwise report failure for an empty
        // map table.
        TILESETS_destroy_all_tilesets(); // nothing of an earlier load stays
        TILEMAPS_destroy_all_maps();
        return;
    } else {
        MAIN_add_to_log("Loading tilesets from data files...");
        if (TILESETS_load_game_data()) {
            // When the tilesets load from their data file, the tilemaps try theirs too, with its
            // own fallback to text.
            MAIN_add_to_log("\tOK!");
            load_tilemaps_from_data_file();
        } else {
            MAIN_add_to_log("\tFAILED! Falling back to verbose map data.");
            // When tilesets.dat fails, tilemaps.dat is not tried, and both tables come from the
            // text files.
            TILESETS_load_all();
            TILEMAPS_load_all();
        }
    }
    if (TILEMAPS_have_valid_dimensions()) return;
    // A project that names no tilemaps has none to get wrong.
    if (cm.empty() && GPL_list_size("TILEMAPS") == 0) return;
    MAIN_add_to_log("Tilemaps had invalid dimensions after initial load. Reloading verbose tilemap files "
                    "(non-destructive reset)...");
    // The table is reset and the text files are read once more. If the result still fails, the
    // only effect is a message, and the maps stay as loaded.
    TILEMAPS_reset_table();
    TILEMAPS_load_all();
    if (!TILEMAPS_have_valid_dimensions()) {
        OUTPUT_message("Tilemap load failed: invalid map dimensions after verbose reload.");
    }
}

// Returns false for an empty table. It stops at the first unusable map and logs only that map's
// fields.
bool TILEMAPS_have_valid_dimensions()
{
    if (cm.empty()) {
        MAIN_add_to_log("Tilemap validation failed: no tilemaps are loaded.");
        return false;
    }
    for (int m = 0; m < (int)cm.size(); m++) {
        if (TILEMAPS_valid_map(m)) continue;
        const tilemap_record &map = cm[(size_t)m];
        MAIN_add_to_log_format("Tilemap validation failed: map=%d width=%d height=%d layers=%d tileset=%d name=%s", m,
                               map.width, map.height, map.layers, map.tileset, map.name);
        return false;
    }
    return true;
}

// A map's tileset is looked up by name. If it is not found but tilesets exist, the map gets the
// tileset with its own index, or tileset 0 when there are fewer tilesets than maps: with 3
// tilesets, map 5 gets tileset 0. The map's name field is then overwritten to match. The result
// becomes false only for a named tileset when none are loaded. Spawn-point failures are reported
// but do not change the result.
bool TILEMAPS_confirm_links()
{
    bool all = true;
    for (int m = 0; m < (int)cm.size(); m++) {
        tilemap_record &map = cm[(size_t)m];
        map.tileset = tileset_by_name(map.tileset_name);
        if (map.tileset >= 0) {
            WORLD_report_format("'%s' HAS A TILESET ASSIGNED.\n", map.name);
        } else if (!ts.empty()) {
            map.tileset = m < (int)ts.size() ? m : 0;
            WORLD_copy_name(map.tileset_name, ts[(size_t)map.tileset].name);
            WORLD_report_format("'%s' FALLBACK TILESET APPLIED: '%s'.\n", map.name, map.tileset_name);
        } else if (strcmp(map.tileset_name, "UNSET") == 0) {
            WORLD_report_format("'%s' STILL NEEDS TILESET ASSIGNED.\n", map.name);
        } else {
            WORLD_report_format("'%s' CANNOT FIND TILESET '%s'.\n", map.name, map.tileset_name);
            all = false;
        }
        bool points_passed = true;
        for (spawn_point &point : map.spawn_points) {
            if (!confirm_spawn_point(map, point)) points_passed = false;
        }
        if (!map.spawn_points.empty() && points_passed) {
            WORLD_report_format("ALL SPAWN POINTS IN TILEMAP '%s' ARE OKAY.\n", map.name);
        }
        // Waypoint connections are relinked for every map, whatever happened to its tileset.
        AINODES_relink_all_waypoint_connections(m);
    }
    if (cm.empty()) WORLD_report_format("NO TILEMAPS TO PROCESS...\n");
    else if (all) WORLD_report_format("ALL TILEMAPS PEACHY!\n");
    return all;
}

void TILEMAPS_create_real_zone_sizes()
{
    for (tilemap_record &map : cm) {
        // The size is held in 64 bits so the products below cannot overflow before clamping. A
        // negative tile size counts as 0, which collapses the zones to nothing rather than
        // flipping their sign. For example, zone x 10 with 16-pixel tiles gives pixel_x 160.
        int64_t size = TILESETS_get_tilesize(map.tileset);
        if (size < 0) size = 0;
        for (room_zone &zone : map.zones) {
            zone.pixel_x = clamp_to_int(zone.x * size);
            zone.pixel_y = clamp_to_int(zone.y * size);
            zone.pixel_width = clamp_to_int(zone.width * size);
            zone.pixel_height = clamp_to_int(zone.height * size);
        }
    }
}

void TILEMAPS_create_zone_spawn_point_lists()
{
    for (tilemap_record &map : cm) {
        for (room_zone &zone : map.zones) {
            // The list is cleared first, so repeated calls do not duplicate entries. It holds
            // indexes into map.spawn_points, and a point that lies in overlapping zones appears in
            // each of them.
            zone.spawn_point_list.clear();
            for (size_t p = 0; p < map.spawn_points.size(); p++) {
                const spawn_point &point = map.spawn_points[p];
                if (MATH_rectangle_to_point_intersect_by_size(zone.pixel_x, zone.pixel_y, zone.pixel_width,
                                                              zone.pixel_height, point.x, point.y)) {
                    zone.spawn_point_list.push_back((int32_t)p);
                }
            }
        }
    }
}
