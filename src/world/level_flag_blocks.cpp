/*
 * Saves and restores the flags of spawn points and room zones as text blocks inside a save file.
 * The output functions append a block of nonzero flags, each line naming the map by uid and the
 * object by uid. The input functions find their block with read_block, pull the three numbers out
 * of each line with number_after and hand them to the set-by-uid functions, which turn the map uid
 * into an index and set every matching object. Zero flags are not written, so reading a block sets
 * only nonzero ones and leaves the others as they are.
 */
#include "world/level_flag_blocks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "storage/file_stuff.h"
#include "storage/message_sink.h"
#include "storage/string_stuff.h"
#include "world/roomzones.h"
#include "world/spawn_points.h"

namespace {
constexpr size_t LINE_SIZE = 1024;

bool number_after(const char *line, const char *keyword, int *value)
{
    const char *text = STRING_end_of_string(line, keyword);
    if (!text) return false;
    char *end = nullptr;
    long long v = strtoll(text, &end, 10);
    // No digits after the keyword count as a missing number.
    if (end == text) return false;
    *value = v < -2147483647LL - 1 ? -2147483647 - 1 : (v > 2147483647LL ? 2147483647 : (int)v);
    return true;
}

// Reads the lines of one block: from the line that is `start` once blanks are
// removed to "#END_OF_DATA".
template <typename Line> void read_block(const char *name, const char *start, Line line_found)
{
    FILE *file = FILE_open_native(name, "rb");
    if (!file) {
        OUTPUT_message("Flag reading routine cannot read from Save File!");
        return;
    }
    char line[LINE_SIZE];
    bool cut = false, inside = false;
    while (FILE_read_bounded_line(file, line, sizeof line, &cut)) {
        char packed[LINE_SIZE];
        size_t n = 0;
        for (const char *c = line; *c; c++) {
            // Blanks are dropped only for the start-marker test, so indented or padded marker
            // lines still match.
            if (*c != ' ' && *c != '\t' && *c != '\r') packed[n++] = *c;
        }
        packed[n] = '\0';
        // Lines before the start marker are skipped; a file without it passes no line at all.
        if (!inside) {
            inside = strcmp(packed, start) == 0;
            continue;
        }
        // The end test looks at the raw line, so any line containing the marker ends the block.
        if (strstr(line, "#END_OF_DATA")) break;
        line_found(line);
    }
    fclose(file);
}
} // namespace

void SPAWNPOINTS_output_altered_flags_to_file(const char *name)
{
    FILE *file = FILE_open_native(name, "a");
    if (!file) {
        OUTPUT_message("Cannot append Spawn Point Flags to save file!");
        return;
    }
    fprintf(file, "#START_OF_SPAWN_POINT_FLAG_DATA\n");
    for (int map = 0; map < (int)cm.size(); map++) {
        int count = 0;
        spawn_point *points = SPAWNPOINTS_get_list(map, &count);
        for (int i = 0; i < count; i++) {
            if (points[i].flag == 0) continue;
            fprintf(file, "\t#SPAWN_POINT_MAP_UID = %i SPAWN_POINT_UID = %i SPAWN_POINT_FLAG_VALUE = %i\n",
                    cm[(size_t)map].uid, points[i].uid, points[i].flag);
        }
    }
    fprintf(file, "#END_OF_DATA\n\n");
    fclose(file);
}

void TILEMAPS_output_altered_zone_flags_to_file(const char *name)
{
    FILE *file = FILE_open_native(name, "a");
    if (!file) {
        OUTPUT_message("Cannot append Zone Flags to save file!");
        return;
    }
    fprintf(file, "#START_OF_ZONE_FLAG_DATA\n");
    for (int map = 0; map < (int)cm.size(); map++) {
        int count = 0;
        room_zone *zones = ROOMZONES_get_list(map, &count);
        for (int i = 0; i < count; i++) {
            if (zones[i].flag == 0) continue;
            fprintf(file, "\t#ZONE_FLAG_MAP_UID = %i ZONE_FLAG_UID = %i ZONE_FLAG_VALUE = %i\n", cm[(size_t)map].uid,
                    zones[i].uid, zones[i].flag);
        }
    }
    fprintf(file, "#END_OF_DATA\n\n");
    fclose(file);
}

void SPAWNPOINTS_input_flags_from_file(const char *name)
{
    read_block(name, "#START_OF_SPAWN_POINT_FLAG_DATA", [](const char *line) {
        int map = 0, uid = 0, value = 0;
        // A line without the map uid is passed over quietly; only a missing object uid or value is
        // reported.
        if (!number_after(line, "#SPAWN_POINT_MAP_UID = ", &map)) return;
        if (!number_after(line, "SPAWN_POINT_UID = ", &uid)) {
            OUTPUT_message("No uid for flag!");
            return;
        }
        if (!number_after(line, "SPAWN_POINT_FLAG_VALUE = ", &value)) {
            OUTPUT_message("No value for flag!");
            return;
        }
        SPAWNPOINTS_set_spawn_point_flag_by_uid(map, uid, value);
    });
}

void TILEMAPS_input_zone_flags_from_file(const char *name)
{
    read_block(name, "#START_OF_ZONE_FLAG_DATA", [](const char *line) {
        int map = 0, uid = 0, value = 0;
        if (!number_after(line, "#ZONE_FLAG_MAP_UID = ", &map)) return;
        if (!number_after(line, "ZONE_FLAG_UID = ", &uid)) {
            OUTPUT_message("No index for flag!");
            return;
        }
        if (!number_after(line, "ZONE_FLAG_VALUE = ", &value)) {
            OUTPUT_message("No value for flag!");
            return;
        }
        ROOMZONES_set_zone_flag_by_uid(map, uid, value);
    });
}

void SPAWNPOINTS_set_spawn_point_flag_by_uid(int map_uid, int uid, int value)
{
    int count = 0;
    spawn_point *points = SPAWNPOINTS_get_list(TILEMAPS_get_map_from_uid(map_uid), &count);
    for (int i = 0; i < count; i++) {
        // Every point with that uid is set, not only the first.
        if (points[i].uid == uid) points[i].flag = value;
    }
}

void ROOMZONES_set_zone_flag_by_uid(int map_uid, int uid, int value)
{
    int count = 0;
    room_zone *zones = ROOMZONES_get_list(TILEMAPS_get_map_from_uid(map_uid), &count);
    for (int i = 0; i < count; i++) {
        // Every zone with that uid is set, not only the first.
        if (zones[i].uid == uid) zones[i].flag = value;
    }
}
