/*
 * Keeps the project's tilemaps in the table cm and moves each one to and from a keyed text file in
 * the project's tilemaps folder. Loading runs a map_reader over a world_text_reader one line at a
 * time: size and uid keys, number blocks of per-cell values, and object blocks of zones, spawn
 * points, gates, remote connections and waypoints. The reader stops at the first fault and reports
 * it once. Afterwards finish either sizes every per-cell array to width x height x layers or
 * empties the map, so TILEMAPS_valid_map holds only for a map whose tile data was read.
 * write_map_text writes the same keys back in a form the reader accepts, and the cell accessors
 * check TILEMAPS_valid_map and bounds before indexing.
 */
#include "world/tilemaps.h"

#include <cmath>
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

// The loaded maps. An index into this vector is the map number every TILEMAPS_ function takes;
// nothing here erases a single record, so an index stays fixed until the whole table is cleared.
std::vector<tilemap_record> cm;
// Set to cm.size() by TILEMAPS_create and reset to 0 by the two table clears.
int number_of_tilemaps_loaded = 0;
// Uid handed to the next created map. It is raised past the uid of every loaded map and is also
// read from and written to the editor settings file.
int next_free_map_uid = 0;
// Guide box size in cells; only the editor settings functions below read or write it.
int guide_box_width = 40, guide_box_height = 26;

namespace {
// Indexed by vertex mode number 0..3; the reader matches these keys and the writer prints them.
const char *const vertex_mode_keys[4] = {"#VERTEX_MODE_NONE", "#VERTEX_MODE_SINGLE_MAP_VALUE",
                                         "#VERTEX_MODE_SIMPLE_TILE_VALUES", "#VERTEX_MODE_COMPLEX_TILE_VALUES"};

// Checks only the index, not whether the map's arrays are usable; TILEMAPS_valid_map checks those.
bool valid_index(int map) { return map >= 0 && map < (int)cm.size(); }

int32_t clamp_int(int32_t value, int32_t low, int32_t high) { return value < low ? low : value > high ? high : value; }

// Cells times the tile size; 0 when the tile size is not positive.
int pixels_of(int cells, int tile_size)
{
    // A non-positive count also gives 0. The product is taken in 64 bits and capped: 3000 cells of
    // 32 pixels give 96000, while a product above INT32_MAX returns INT32_MAX.
    if (tile_size <= 0 || cells <= 0) return 0;
    int64_t pixels = (int64_t)cells * tile_size;
    return pixels > INT32_MAX ? INT32_MAX : (int)pixels;
}

// ---------------------------------------------------------------- reading a map's text file

struct map_reader {
    // Source of lines. After next(), push_back is used so the same line is returned again by the
    // following next().
    world_text_reader &r;
    tilemap_record &map;
    // Set by the first fault. The load loop stops on it, and the map's load_failed takes its
    // value.
    bool failed = false;
    bool cells_fixed = false; // a number block has been read: the size can no longer change
    // Set once "#MAP TILE DATA" has been read; finish empties a map that never set it.
    bool tile_block = false;
    // Only the first out-of-range value in a file is reported; later ones are still read as 0, but
    // without a message.
    bool warned_value = false;

    void fail(const char *what) { fail_at(r.line_number, what); }

    void fail_at(int line_number, const char *what)
    {
        // Only the first fault is printed, so one broken block yields one message even if further
        // faults follow.
        if (!failed) {
            OUTPUT_message_format("Tilemap file '%s' line %d: %s; the map is not saved over its file.", r.file_name,
                                  line_number, what);
        }
        failed = true;
    }

    void warn_value(const char *what, long long value)
    {
        if (warned_value) return;
        warned_value = true;
        OUTPUT_message_format("Tilemap file '%s' line %d: %s %lld is out of range; it is read as 0.", r.file_name,
                              r.line_number, what, value);
    }

    bool size_valid() const
    {
        // TILEMAPS_MAX_CELLS bounds the product as well as each side, so block allocations stay
        // limited even when every side is in range.
        return map.layers >= 1 && map.layers <= TILEMAPS_MAX_LAYERS && map.width >= 1 &&
               map.width <= TILEMAPS_MAX_SIDE && map.height >= 1 && map.height <= TILEMAPS_MAX_SIDE &&
               map.cell_count() <= TILEMAPS_MAX_CELLS;
    }

    // A number block needs the map size, and the file must be long enough
    // for its values (at least two bytes each) before anything is allocated.
    bool block_can_start(int64_t values)
    {
        if (!size_valid()) {
            char text[200];
            snprintf(text, sizeof text, "the map size %d x %d x %d is not 1..%d x 1..%d x 1..%d cells (%lld at most)",
                     map.width, map.height, map.layers, TILEMAPS_MAX_SIDE, TILEMAPS_MAX_SIDE, TILEMAPS_MAX_LAYERS,
                     (long long)TILEMAPS_MAX_CELLS);
            fail(text);
            return false;
        }
        // Each value needs at least two bytes, so the block may hold at most bytes_left/2 + 1
        // values: with 100 bytes left, 51 values pass and 52 fail before any memory is reserved.
        if (values > r.bytes_left() / 2 + 1) {
            fail("the file is too short for the block's values");
            return false;
        }
        // From here on read_size_key rejects width, height and layer keys, so later blocks are
        // sized the same as the ones already read.
        cells_fixed = true;
        return true;
    }

    // Lines of numbers after a block's last value that no heading claims; they
    // are the block's surplus. Stops at the next line holding a key.
    int64_t surplus_values()
    {
        // Each following line without '#' is handed back and re-read as number values, and the
        // count of values on that line is added. The first line with '#' is handed back for the
        // main loop and ends the count.
        int64_t surplus = 0;
        while (r.next()) {
            if (strchr(r.line, '#')) {
                r.push_back();
                break;
            }
            const char *value = nullptr;
            r.push_back();
            if (r.next_value(value)) surplus += r.block_lines.back().values;
            r.end_block();
        }
        return surplus;
    }

    // A block holds `found` values where it needs `count`. Written by hand, a
    // block has one row of the map (`row_size` values) on each line: then the
    // first line that is not whole rows is the fault, and it is named.
    void fail_count(const char *heading, int64_t count, int64_t found, int row_size)
    {
        const std::vector<world_text_block_line> &lines = r.block_lines;
        size_t rows = 0;
        // Counts the lines that hold exactly one row. When more than half do, the block is taken
        // as written by hand. Example: with width 4 and lines of 4, 4 and 3 values, rows is 2 and
        // 2*2 > 3, so the line holding 3 values is the one reported.
        for (const world_text_block_line &line : lines) rows += line.values == row_size;
        if (row_size > 0 && rows * 2 > lines.size()) {
            for (const world_text_block_line &line : lines) {
                if (line.values % row_size == 0) continue;
                char text[200];
                snprintf(text, sizeof text, "a row of %s holds %d numbers, not %d", heading, line.values, row_size);
                fail_at(line.line_number, text);
                return;
            }
        }
        // Otherwise the whole count is reported. For a block that is too long, the message points
        // at the block's last line; for one that ends early, it points at the line the reader
        // stands on.
        char text[200];
        snprintf(text, sizeof text, "the number block %s: %s holds %lld numbers, not %lld",
                 found < count ? "ends early" : "is too long", heading, (long long)found, (long long)count);
        if (found < count) {
            fail(text);
        } else {
            fail_at(lines.empty() ? r.line_number : lines.back().line_number, text);
        }
    }

    // Calls store(i, text) for each of the count values in order. A shortfall, an over-long line
    // or any surplus fails the file, but values stored before the fault stay in the output.
    template <typename Store>
    bool read_values(const char *heading, int64_t count, int row_size, Store store)
    {
        const char *value = nullptr;
        // The number end_block returns is counted as surplus, together with the extra number lines
        // surplus_values finds after the block.
        r.start_block();
        for (int64_t i = 0; i < count; i++) {
            if (!r.next_value(value)) {
                fail_count(heading, count, i, row_size);
                return false;
            }
            // A line cut at 1023 characters could split a number, so the file fails instead of
            // reading a partial value.
            if (r.line_cut) {
                fail("a line of the number block is longer than 1023 characters");
                return false;
            }
            store(i, value);
        }
        int64_t surplus = r.end_block();
        surplus += surplus_values();
        if (surplus > 0) {
            fail_count(heading, count, count + surplus, row_size);
            return false;
        }
        return true;
    }

    void read_int_block(const char *heading, int64_t count, int row_size, int low, int high, const char *what,
                        std::vector<int32_t> &out)
    {
        // Filled with zeros first, so values never reached because of a fault read as 0.
        out.assign((size_t)count, 0);
        read_values(heading, count, row_size, [&](int64_t i, const char *text) {
            long long value = strtoll(text, nullptr, 10);
            // Example for tile numbers: 40000 is outside INT16_MIN..INT16_MAX, so it is reported
            // through warn_value and stored as 0.
            if (value < low || value > high) {
                warn_value(what, value);
                value = 0;
            }
            out[(size_t)i] = (int32_t)value;
        });
    }

    void read_float_block(const char *heading, int64_t count, int row_size, std::vector<float> &out)
    {
        // Values never reached stay 1.0; a value parsed as infinity or NaN is stored as 0.
        out.assign((size_t)count, 1.0f);
        read_values(heading, count, row_size, [&](int64_t i, const char *text) {
            float value = strtof(text, nullptr);
            out[(size_t)i] = std::isfinite(value) ? value : 0.0f;
        });
    }

    void read_number_block(const char *line)
    {
        // width x height x layers, the length of every per-cell block.
        int64_t cells = map.cell_count();
        std::vector<int32_t> values;
        // Each block first needs a valid size and enough file left. The helper tag and vertex
        // blocks hold several values per cell, so both their value count and their row size are
        // multiplied by 3 or 12.
        if (strstr(line, "#MAP TILE DATA")) {
            if (!block_can_start(cells)) return;
            read_int_block("#MAP TILE DATA", cells, map.width, INT16_MIN, INT16_MAX, "tile number", values);
            map.tiles.assign(values.begin(), values.end());
            tile_block = true;
        } else if (strstr(line, "#MAP GROUP DATA")) {
            if (!block_can_start(cells)) return;
            read_int_block("#MAP GROUP DATA", cells, map.width, 0, 255, "group mark", values);
            map.group_marks.assign(values.begin(), values.end());
        } else if (strstr(line, "#MAP HELPER TAG DATA")) {
            // Helper tags are type, x, y triples per cell. The block accepts -128..255 for all
            // three, then clamps the type to 0..255 and x and y to -128..127: the triple (-5, 200,
            // 10) becomes type 0, x 127, y 10.
            if (!block_can_start(cells * 3)) return;
            read_int_block("#MAP HELPER TAG DATA", cells * 3, map.width * 3, -128, 255, "helper tag value", values);
            map.helper_tag_type.resize((size_t)cells);
            map.helper_tag_x.resize((size_t)cells);
            map.helper_tag_y.resize((size_t)cells);
            for (int64_t c = 0; c < cells; c++) {
                map.helper_tag_type[(size_t)c] = (uint8_t)clamp_int(values[(size_t)(3 * c)], 0, 255);
                map.helper_tag_x[(size_t)c] = (int8_t)clamp_int(values[(size_t)(3 * c + 1)], -128, 127);
                map.helper_tag_y[(size_t)c] = (int8_t)clamp_int(values[(size_t)(3 * c + 2)], -128, 127);
            }
        } else if (strstr(line, "#MAP DEFAULT VERTEX COLOUR")) {
            // One RGB triple per layer, with three values expected on each hand-written line.
            if (!block_can_start((int64_t)map.layers * 3)) return;
            read_float_block("#MAP DEFAULT VERTEX COLOUR", (int64_t)map.layers * 3, 3, map.layer_vertex_colours);
        } else if (strstr(line, "#MAP DETAILED VERTEX DATA")) {
            if (!block_can_start(cells * 12)) return;
            read_float_block("#MAP DETAILED VERTEX DATA", cells * 12, map.width * 12, map.complex_vertex_colours);
        } else if (strstr(line, "#MAP VERTEX DATA")) {
            if (!block_can_start(cells * 3)) return;
            read_float_block("#MAP VERTEX DATA", cells * 3, map.width * 3, map.simple_vertex_colours);
        }
    }

    // An object block's record count, checked against what the file can hold.
    int object_count(const char *value, const char *what)
    {
        int32_t count = WORLD_read_int(value);
        // Besides TILEMAPS_MAX_OBJECTS, the count may not exceed one record per sixteen bytes left
        // plus one, so a large count in a short file fails before assign allocates.
        if (count < 0 || count > TILEMAPS_MAX_OBJECTS || count > r.bytes_left() / 16 + 1) {
            char text[128];
            snprintf(text, sizeof text, "%d is not a count of %s", count, what);
            fail(text);
            return -1;
        }
        return count;
    }

    // The record a "NUMBER = " line selects, or -1 for one outside the block.
    int select(const char *value, size_t count, const char *what)
    {
        // The -1 makes the caller skip every line until the next number line selects a record in
        // range.
        int32_t n = WORLD_read_int(value);
        if (n >= 0 && (size_t)n < count) return n;
        OUTPUT_message_format("Tilemap file '%s' line %d: %s %d is not one of the %d in its block; its lines are "
                              "skipped.",
                              r.file_name, r.line_number, what, n, (int)count);
        return -1;
    }

    // Runs `line_of_record` for every line up to the block's end line; false
    // when the file ends first.
    template <typename Handle> bool read_object_block(const char *end_line, Handle line_of_record)
    {
        // Lines are passed unchanged; the end line is matched anywhere within a line.
        while (r.next()) {
            if (strstr(r.line, end_line)) return true;
            line_of_record(r.line);
        }
        fail("the file ends inside an object block");
        return false;
    }

    void read_parameters(const char *value, std::vector<parameter_record> &parameters)
    {
        int32_t count = WORLD_read_int(value);
        // The count is checked before WORLD_read_parameter_lines is asked to read that many lines.
        if (count < 0 || count > TILESETS_MAX_PARAMETERS) {
            fail("a parameter count is out of range");
            return;
        }
        WORLD_read_parameter_lines(r, count, parameters);
    }

    void read_zones(const char *value)
    {
        int count = object_count(value, "zones");
        if (count < 0) return;
        // Every record starts with default values, and one that no number line selects keeps them.
        map.zones.assign((size_t)count, room_zone{});
        int current = -1;
        read_object_block("#END OF ZONE DATA", [&](const char *line) {
            const char *v;
            if ((v = WORLD_value_after(line, "#ZONE NUMBER = "))) {
                current = select(v, map.zones.size(), "zone");
                if (current >= 0) {
                    // Selecting a zone resets its flag and empties its spawn list; its other
                    // fields change only through the lines that follow.
                    map.zones[(size_t)current].flag = 0;
                    map.zones[(size_t)current].spawn_point_list.clear();
                }
                return;
            }
            if (current < 0) return;
            room_zone &zone = map.zones[(size_t)current];
            // One key per line: the first matching key is used and the rest of the chain is not
            // tried.
            if ((v = WORLD_value_after(line, "#NAME = "))) WORLD_copy_name(zone.name, v);
            else if ((v = WORLD_value_after(line, "#X POS = "))) zone.x = WORLD_read_int(v);
            else if ((v = WORLD_value_after(line, "#Y POS = "))) zone.y = WORLD_read_int(v);
            else if ((v = WORLD_value_after(line, "#WIDTH = "))) zone.width = WORLD_read_int(v);
            else if ((v = WORLD_value_after(line, "#HEIGHT = "))) zone.height = WORLD_read_int(v);
            else if ((v = WORLD_value_after(line, "#ID TYPE = "))) WORLD_copy_name(zone.type_name, v);
            else if ((v = WORLD_value_after(line, "#UID = "))) zone.uid = WORLD_read_int(v);
        });
    }

    void read_spawn_points(const char *value)
    {
        int count = object_count(value, "spawn points");
        if (count < 0) return;
        map.spawn_points.assign((size_t)count, spawn_point{});
        int current = -1;
        read_object_block("#END OF SPAWN POINT DATA", [&](const char *line) {
            const char *v;
            if ((v = WORLD_value_after(line, "#SPAWN POINT NUMBER = "))) {
                current = select(v, map.spawn_points.size(), "spawn point");
                if (current >= 0) {
                    // Selecting a spawn point resets its flag and sets reserved to -1; its
                    // parameters are replaced only by a "#PARAMETERS = " line.
                    map.spawn_points[(size_t)current].flag = 0;
                    map.spawn_points[(size_t)current].reserved = -1;
                }
                return;
            }
            if (current < 0) return;
            spawn_point &point = map.spawn_points[(size_t)current];
            if ((v = WORLD_value_after(line, "#UNIQUE IDENTIFIER NUMBER = "))) point.uid = WORLD_read_int(v);
            else if ((v = WORLD_value_after(line, "#PARENT UID = "))) point.parent_uid = WORLD_read_int(v);
            else if ((v = WORLD_value_after(line, "#NEXT SIBLING UID = "))) point.next_sibling_uid = WORLD_read_int(v);
            else if ((v = WORLD_value_after(line, "#NAME = "))) WORLD_copy_name(point.name, v);
            else if ((v = WORLD_value_after(line, "#SCRIPT = "))) WORLD_copy_name(point.script_name, v);
            else if ((v = WORLD_value_after(line, "#X POS = "))) point.x = WORLD_read_int(v);
            else if ((v = WORLD_value_after(line, "#Y POS = "))) point.y = WORLD_read_int(v);
            else if ((v = WORLD_value_after(line, "#ID TYPE = "))) WORLD_copy_name(point.type_name, v);
            else if ((v = WORLD_value_after(line, "#PARAMETERS = "))) read_parameters(v, point.parameters);
        });
    }

    void read_gates(const char *value)
    {
        int count = object_count(value, "gates");
        if (count < 0) return;
        map.gates.assign((size_t)count, ai_gate{});
        int current = -1;
        read_object_block("#END OF AI ZONE GATE DATA", [&](const char *line) {
            const char *v;
            if ((v = WORLD_value_after(line, "#GATE NUMBER = "))) {
                current = select(v, map.gates.size(), "gate");
                // Gates keep their default values until a line sets a field; selecting one resets
                // nothing.
                return;
            }
            if (current < 0) return;
            ai_gate &gate = map.gates[(size_t)current];
            if ((v = WORLD_value_after(line, "#START X = "))) gate.start_x = WORLD_read_int(v);
            else if ((v = WORLD_value_after(line, "#START Y = "))) gate.start_y = WORLD_read_int(v);
            else if ((v = WORLD_value_after(line, "#END X = "))) gate.end_x = WORLD_read_int(v);
            else if ((v = WORLD_value_after(line, "#END Y = "))) gate.end_y = WORLD_read_int(v);
        });
    }

    void read_remotes(const char *value)
    {
        int count = object_count(value, "remote connections");
        if (count < 0) return;
        map.remotes.assign((size_t)count, ai_remote_connection{});
        int current = -1;
        read_object_block("#END OF AI ZONE REMOTE DATA", [&](const char *line) {
            const char *v;
            if ((v = WORLD_value_after(line, "#REMOTE CONNECTION NUMBER = "))) {
                current = select(v, map.remotes.size(), "remote connection");
                return;
            }
            if (current < 0) return;
            ai_remote_connection &remote = map.remotes[(size_t)current];
            if ((v = WORLD_value_after(line, "#CONNECTIVE DIRECTION = "))) remote.direction = WORLD_read_int(v);
            else if ((v = WORLD_value_after(line, "#START X = "))) remote.start_x = WORLD_read_int(v);
            else if ((v = WORLD_value_after(line, "#START Y = "))) remote.start_y = WORLD_read_int(v);
            else if ((v = WORLD_value_after(line, "#END X = "))) remote.end_x = WORLD_read_int(v);
            else if ((v = WORLD_value_after(line, "#END Y = "))) remote.end_y = WORLD_read_int(v);
        });
    }

    void read_connections(const char *value, waypoint &node)
    {
        int32_t count = WORLD_read_int(value);
        if (count < 0 || count > TILEMAPS_MAX_CONNECTIONS) {
            fail("a waypoint connection count is out of range");
            return;
        }
        // Old connections are dropped first, so a waypoint selected twice does not gather both
        // lists.
        node.connection_index.clear();
        node.connection_uid.clear();
        node.connection_value.clear();
        // Reads at most count lines. A line that is not a connection is handed back, which ends
        // the list early without a fault, so the waypoint block still sees that line.
        for (int c = 0; c < count && r.next(); c++) {
            const char *text = strstr(r.line, "#CONNECTION (") ? WORLD_value_after(r.line, " = ") : nullptr;
            if (!text) {
                r.push_back();
                break;
            }
            // The uid is read from the text after " = " and the value from just after its '(': for
            // "#CONNECTION (0) = 17(5)" the text is "17(5)". A missing bracket gives value 0.
            const char *bracket = strchr(text, '(');
            // Connections are kept by uid only; -1 marks an index not yet resolved to a waypoint
            // number.
            node.connection_index.push_back(-1);
            node.connection_uid.push_back(WORLD_read_int(text));
            node.connection_value.push_back(bracket ? WORLD_read_int(bracket + 1) : 0);
        }
    }

    void read_waypoints(const char *value)
    {
        int count = object_count(value, "waypoints");
        if (count < 0) return;
        map.waypoints.assign((size_t)count, waypoint{});
        int current = -1;
        read_object_block("#END OF AI NODE DATA", [&](const char *line) {
            const char *v;
            if ((v = WORLD_value_after(line, "#WAYPOINT NUMBER = "))) {
                current = select(v, map.waypoints.size(), "waypoint");
                return;
            }
            if (current < 0) return;
            waypoint &node = map.waypoints[(size_t)current];
            if ((v = WORLD_value_after(line, "#UNIQUE IDENTIFIER NUMBER = "))) node.uid = WORLD_read_int(v);
            else if ((v = WORLD_value_after(line, "#X POS = "))) node.x = WORLD_read_int(v);
            else if ((v = WORLD_value_after(line, "#Y POS = "))) node.y = WORLD_read_int(v);
            else if ((v = WORLD_value_after(line, "#ID TYPE: "))) WORLD_copy_name(node.type_name, v);
            else if ((v = WORLD_value_after(line, "#LOCATION TYPE: "))) WORLD_copy_name(node.location_name, v);
            else if ((v = WORLD_value_after(line, "#CONNECTIONS = "))) read_connections(v, node);
        });
    }

    void read_size_key(const char *line)
    {
        struct key {
            const char *text;
            // Each key reaches its field of tilemap_record through a member pointer; size marks
            // the three keys that set the map's dimensions.
            int32_t tilemap_record::*field;
            bool size;
        };
        static const key keys[] = {{"#MAP WIDTH = ", &tilemap_record::width, true},
                                   {"#MAP HEIGHT = ", &tilemap_record::height, true},
                                   {"#MAP LAYERS = ", &tilemap_record::layers, true},
                                   {"#MAP UID = ", &tilemap_record::uid, false},
                                   {"#MAP SPAWN POINT NEXT UID = ", &tilemap_record::next_spawn_point_uid, false},
                                   {"#MAP WAYPOINT NEXT UID = ", &tilemap_record::next_waypoint_uid, false},
                                   {"#MAP ZONE NEXT UID = ", &tilemap_record::next_zone_uid, false}};
        // The first key found in the line wins. A "#MAP ... = " line that matches no key is
        // ignored.
        for (const key &k : keys) {
            const char *v = WORLD_value_after(line, k.text);
            if (!v) continue;
            if (k.size && cells_fixed) {
                fail("the map size changes after its cells were read");
                return;
            }
            map.*k.field = WORLD_read_int(v);
            return;
        }
    }

    // Returns true at "#END OF FILE".
    bool read_main_line()
    {
        // Main lines are uppercased before matching, so keys match in any case, and names copied
        // from them, such as the tileset name, are stored uppercased.
        STRING_uppercase(r.line);
        const char *line = r.line;
        if (strstr(line, "#END OF FILE")) return true;
        const char *v;
        if ((v = WORLD_value_after(line, "#DEFAULT TILE SET = "))) {
            WORLD_copy_name(map.tileset_name, v);
        } else if (strstr(line, "#MAP ") && strstr(line, " = ")) {
            read_size_key(line);
        } else if (strstr(line, "#MAP ")) {
            read_number_block(line);
        } else if (strstr(line, "#VERTEX_MODE_")) {
            // Modes are tried from 3 down to 0. A "#VERTEX_MODE_" line naming none of the four
            // keys leaves the mode unchanged.
            for (int mode = 3; mode >= 0; mode--) {
                if (strstr(line, vertex_mode_keys[mode])) {
                    map.vertex_mode = mode;
                    break;
                }
            }
        } else if ((v = WORLD_value_after(line, "#ZONE DATA = "))) {
            read_zones(v);
        } else if ((v = WORLD_value_after(line, "#SPAWN POINT DATA = "))) {
            read_spawn_points(v);
        } else if ((v = WORLD_value_after(line, "#AI ZONE GATE DATA = "))) {
            read_gates(v);
        } else if ((v = WORLD_value_after(line, "#AI ZONE REMOTE DATA = "))) {
            read_remotes(v);
        } else if ((v = WORLD_value_after(line, "#AI NODE DATA = "))) {
            read_waypoints(v);
        }
        // Lines that match no branch, such as the "#RLE MAP = FALSE" line the writer emits, are
        // skipped.
        return false;
    }

    // Every cell array sized to the map, or the map emptied when its size is
    // not usable.
    void finish()
    {
        // A map with no valid size or no tile block is left 0 x 0 x 0 with all cell arrays empty,
        // so TILEMAPS_valid_map is false for it. The message is added only when no earlier fault
        // was reported.
        if (!tile_block || !size_valid()) {
            if (!failed) fail(size_valid() ? "the map has no tile data" : "the map has no usable size");
            map.layers = map.width = map.height = 0;
            map.tiles.clear();
            map.group_marks.clear();
            map.helper_tag_type.clear();
            map.helper_tag_x.clear();
            map.helper_tag_y.clear();
            map.layer_vertex_colours.clear();
            map.simple_vertex_colours.clear();
            map.complex_vertex_colours.clear();
            map.vertex_mode = VERTEX_MODE_NONE;
            return;
        }
        // Blocks absent from the file become zero-filled arrays of full size. Only the vertex
        // array of the current mode is kept, and missing entries are filled with 1.0; the arrays
        // of the other two modes are emptied.
        size_t cells = (size_t)map.cell_count();
        map.tiles.resize(cells, 0);
        map.group_marks.resize(cells, 0);
        map.helper_tag_type.resize(cells, 0);
        map.helper_tag_x.resize(cells, 0);
        map.helper_tag_y.resize(cells, 0);
        map.layer_vertex_colours.resize(map.vertex_mode == VERTEX_MODE_SINGLE ? (size_t)map.layers * 3 : 0, 1.0f);
        map.simple_vertex_colours.resize(map.vertex_mode == VERTEX_MODE_SIMPLE ? cells * 3 : 0, 1.0f);
        map.complex_vertex_colours.resize(map.vertex_mode == VERTEX_MODE_COMPLEX ? cells * 12 : 0, 1.0f);
    }
};

void clear_map_contents(tilemap_record &map)
{
    // Every field except uid, name and saved_name returns to its default, so nothing from the
    // previous contents survives a reload.
    tilemap_record fresh;
    fresh.uid = map.uid;
    memcpy(fresh.name, map.name, sizeof fresh.name);
    memcpy(fresh.saved_name, map.saved_name, sizeof fresh.saved_name);
    map = std::move(fresh);
}

// ---------------------------------------------------------------- writing a map's text file

void put_ints(FILE *file, const std::vector<int32_t> &values)
{
    // The last argument marks the final value of the block.
    for (size_t i = 0; i < values.size(); i++) EDIT_put_int_to_file(file, values[i], i + 1 == values.size());
}

void put_floats(FILE *file, const float *values, size_t count)
{
    for (size_t i = 0; i < count; i++) EDIT_put_float_to_file(file, values[i], i + 1 == count);
}

void write_map_text(FILE *file, const tilemap_record &map)
{
    // cells = width x height x layers, used to bound the helper tag triples below.
    size_t cells = (size_t)map.cell_count();
    fprintf(file, "#DEFAULT TILE SET = %s\n\n", map.tileset_name);
    fprintf(file, "#MAP WIDTH = %d\n", map.width);
    fprintf(file, "#MAP HEIGHT = %d\n", map.height);
    fprintf(file, "#MAP LAYERS = %d\n", map.layers);
    fprintf(file, "#MAP UID = %d\n", map.uid);
    fprintf(file, "#MAP SPAWN POINT NEXT UID = %d\n", map.next_spawn_point_uid);
    fprintf(file, "#MAP WAYPOINT NEXT UID = %d\n", map.next_waypoint_uid);
    fprintf(file, "#MAP ZONE NEXT UID = %d\n", map.next_zone_uid);
    fprintf(file, "#RLE MAP = FALSE\n\n");
    // A vertex mode outside 0..3 is written as the NONE key, and then no vertex block follows.
    int mode = map.vertex_mode >= 0 && map.vertex_mode <= 3 ? map.vertex_mode : 0;
    fprintf(file, "%s\n\n", vertex_mode_keys[mode]);

    std::vector<int32_t> values;
    fprintf(file, "#MAP TILE DATA\n");
    values.assign(map.tiles.begin(), map.tiles.end());
    put_ints(file, values);
    fprintf(file, "#MAP GROUP DATA\n");
    values.assign(map.group_marks.begin(), map.group_marks.end());
    put_ints(file, values);
    fprintf(file, "#MAP HELPER TAG DATA\n");
    values.clear();
    // One triple per cell, stopping at the shorter of the cell count and the helper tag array.
    for (size_t c = 0; c < cells && c < map.helper_tag_type.size(); c++) {
        values.push_back(map.helper_tag_type[c]);
        values.push_back(map.helper_tag_x[c]);
        values.push_back(map.helper_tag_y[c]);
    }
    put_ints(file, values);
    if (mode == VERTEX_MODE_SINGLE) {
        fprintf(file, "#MAP DEFAULT VERTEX COLOUR\n");
        // One triple is written per layer present; a trailing partial triple is left out.
        for (size_t layer = 0; layer + 1 <= map.layer_vertex_colours.size() / 3; layer++) {
            put_floats(file, &map.layer_vertex_colours[layer * 3], 3);
        }
        fprintf(file, "\n");
    } else if (mode == VERTEX_MODE_SIMPLE) {
        fprintf(file, "#MAP VERTEX DATA\n");
        put_floats(file, map.simple_vertex_colours.data(), map.simple_vertex_colours.size());
    } else if (mode == VERTEX_MODE_COMPLEX) {
        fprintf(file, "#MAP DETAILED VERTEX DATA\n");
        put_floats(file, map.complex_vertex_colours.data(), map.complex_vertex_colours.size());
    }

    // Records are numbered by their position, so reading the file back rebuilds them in the same
    // order.
    fprintf(file, "#ZONE DATA = %d\n\n", (int)map.zones.size());
    for (size_t z = 0; z < map.zones.size(); z++) {
        const room_zone &zone = map.zones[z];
        fprintf(file, "\t#ZONE NUMBER = %d\n", (int)z);
        fprintf(file, "\t\t#NAME = %s\n", zone.name);
        fprintf(file, "\t\t#X POS = %d\n", zone.x);
        fprintf(file, "\t\t#Y POS = %d\n", zone.y);
        fprintf(file, "\t\t#WIDTH = %d\n", zone.width);
        fprintf(file, "\t\t#HEIGHT = %d\n", zone.height);
        fprintf(file, "\t\t#ID TYPE = %s\n", zone.type_name);
        fprintf(file, "\t\t#UID = %i\n\n", zone.uid);
    }
    fprintf(file, "#END OF ZONE DATA\n\n");

    // Unlike the other blocks, no blank line follows this count.
    fprintf(file, "#SPAWN POINT DATA = %d\n", (int)map.spawn_points.size());
    for (size_t s = 0; s < map.spawn_points.size(); s++) {
        const spawn_point &point = map.spawn_points[s];
        fprintf(file, "\t#SPAWN POINT NUMBER = %d\n", (int)s);
        fprintf(file, "\t#UNIQUE IDENTIFIER NUMBER = %d\n", point.uid);
        fprintf(file, "\t#PARENT UID = %d\n", point.parent_uid);
        fprintf(file, "\t#NEXT SIBLING UID = %d\n", point.next_sibling_uid);
        fprintf(file, "\t\t#NAME = %s\n", point.name);
        fprintf(file, "\t\t#SCRIPT = %s\n", point.script_name);
        fprintf(file, "\t\t#X POS = %d\n", point.x);
        fprintf(file, "\t\t#Y POS = %d\n", point.y);
        fprintf(file, "\t\t#ID TYPE = %s\n", point.type_name);
        fprintf(file, "\t\t#PARAMETERS = %d\n", (int)point.parameters.size());
        for (const parameter_record &p : point.parameters) {
            fprintf(file, "\t\t\t#PARAMETER %s=%s:%s\n", p.variable_name, p.list, p.word);
        }
        fprintf(file, "\n");
    }
    fprintf(file, "#END OF SPAWN POINT DATA\n\n");

    fprintf(file, "#AI ZONE GATE DATA = %d\n\n", (int)map.gates.size());
    for (size_t g = 0; g < map.gates.size(); g++) {
        const ai_gate &gate = map.gates[g];
        fprintf(file, "\t#GATE NUMBER = %d\n", (int)g);
        fprintf(file, "\t#START X = %d\n", gate.start_x);
        fprintf(file, "\t#START Y = %d\n", gate.start_y);
        fprintf(file, "\t#END X = %d\n", gate.end_x);
        fprintf(file, "\t#END Y = %d\n\n", gate.end_y);
    }
    fprintf(file, "#END OF AI ZONE GATE DATA\n\n");

    fprintf(file, "#AI ZONE REMOTE DATA = %d\n\n", (int)map.remotes.size());
    for (size_t c = 0; c < map.remotes.size(); c++) {
        const ai_remote_connection &remote = map.remotes[c];
        fprintf(file, "\t#REMOTE CONNECTION NUMBER = %d\n", (int)c);
        fprintf(file, "\t#CONNECTIVE DIRECTION = %d\n", remote.direction);
        fprintf(file, "\t#START X = %d\n", remote.start_x);
        fprintf(file, "\t#START Y = %d\n", remote.start_y);
        fprintf(file, "\t#END X = %d\n", remote.end_x);
        fprintf(file, "\t#END Y = %d\n\n", remote.end_y);
    }
    fprintf(file, "#END OF AI ZONE REMOTE DATA\n\n");

    fprintf(file, "#AI NODE DATA = %d\n\n", (int)map.waypoints.size());
    for (size_t w = 0; w < map.waypoints.size(); w++) {
        const waypoint &node = map.waypoints[w];
        fprintf(file, "\t#WAYPOINT NUMBER = %d\n", (int)w);
        fprintf(file, "\t\t#UNIQUE IDENTIFIER NUMBER = %d\n", node.uid);
        fprintf(file, "\t\t#X POS = %d\n", node.x);
        fprintf(file, "\t\t#Y POS = %d\n", node.y);
        fprintf(file, "\t\t#ID TYPE: %s\n", node.type_name);
        fprintf(file, "\t\t#LOCATION TYPE: %s\n", node.location_name);
        fprintf(file, "\t\t#CONNECTIONS = %d\n", (int)node.connection_uid.size());
        for (size_t c = 0; c < node.connection_uid.size(); c++) {
            // A connection without a value is written with value 0.
            int32_t value = c < node.connection_value.size() ? node.connection_value[c] : 0;
            fprintf(file, "\t\t\t#CONNECTION (%i) = %i(%i)\n", (int)c, node.connection_uid[c], value);
        }
        fprintf(file, "\n");
    }
    fprintf(file, "#END OF AI NODE DATA\n\n");
    // The reader needs this line; a file without it fails to load.
    fprintf(file, "#END OF FILE\n");
}
} // namespace

// ---------------------------------------------------------------- records

int TILEMAPS_create(bool blank)
{
    // Counter rises each time a map's name equals the numbered name for the current counter. For
    // maps with the names for 0 and 1, in that order, the new map gets the name for 2.
    int counter = 0;
    char name[WORLD_NAME_SIZE];
    for (const tilemap_record &map : cm) {
        WORLD_numbered_name(name, "TILEMAP_#", counter);
        if (strcmp(map.name, name) == 0) counter++;
    }
    WORLD_numbered_name(name, "TILEMAP_#", counter);
    tilemap_record map;
    // The uid is taken from next_free_map_uid, which is then raised by one.
    map.uid = next_free_map_uid++;
    WORLD_copy_name(map.name, name);
    WORLD_copy_name(map.saved_name, name);
    // 1 marks a record not yet loaded; TILEMAPS_load sets it to 0.
    map.touched = 1;
    // A blank map is 1 x 1 x 1 with one cell in each array, so TILEMAPS_valid_map holds for it at
    // once. A non-blank record has no cells until it is loaded.
    if (blank) {
        WORLD_copy_name(map.tileset_name, "UNSET");
        WORLD_copy_name(map.saved_name, "UNSET");
        map.layers = map.width = map.height = 1;
        map.tiles.assign(1, 0);
        map.group_marks.assign(1, 0);
        map.helper_tag_type.assign(1, 0);
        map.helper_tag_x.assign(1, 0);
        map.helper_tag_y.assign(1, 0);
    }
    cm.push_back(std::move(map));
    number_of_tilemaps_loaded = (int)cm.size();
    // The new record's index, which is its map number.
    return number_of_tilemaps_loaded - 1;
}

void TILEMAPS_load(const char *file_name, int index)
{
    if (!valid_index(index)) return;
    tilemap_record &map = cm[(size_t)index];
    // A name that is not a plain file name is refused before any file is opened; the record keeps
    // its contents and is marked load_failed.
    if (!FILE_is_plain_file_name(file_name)) {
        OUTPUT_message_format("Tilemap name '%s' is not a plain file name; the map is left empty.",
                              file_name ? file_name : "");
        map.load_failed = true;
        return;
    }
    char path[256];
    FILE_append_filename(path, "tilemaps", file_name, sizeof path);
    FILE *file = FILE_open_project_read_case_fallback(path);
    // A file that cannot be opened also leaves the contents untouched and sets load_failed.
    if (!file) {
        map.load_failed = true;
        return;
    }
    // Contents are cleared only after the file is open. The name then comes from the file name,
    // while uid survives unless the file has a "#MAP UID" key.
    clear_map_contents(map);
    WORLD_copy_name(map.tileset_name, "UNSET");
    WORLD_name_from_file_name(map.name, file_name);
    WORLD_copy_name(map.saved_name, map.name);

    world_text_reader reader(file, path);
    map_reader m{reader, map};
    bool complete = false;
    // Reading ends at the first fault or at "#END OF FILE", so lines after the end line are never
    // read.
    while (!m.failed && reader.next()) {
        if (m.read_main_line()) {
            complete = true;
            break;
        }
    }
    fclose(file);
    // Running out of lines without the end line is itself a fault.
    if (!complete && !m.failed) m.fail("the file ends before its \"#END OF FILE\" line");
    m.finish();
    // load_failed records any fault, while finish still leaves whatever could be used.
    map.load_failed = m.failed;
    map.touched = 0;
    // Keeps new uids clear of the loaded one. The INT32_MAX guard keeps uid + 1 from overflowing.
    if (map.uid >= next_free_map_uid && map.uid < INT32_MAX) next_free_map_uid = map.uid + 1;
}

void TILEMAPS_load_all()
{
    // The old table is cleared first, so map numbers restart at 0.
    TILEMAPS_destroy_all_maps();
    const char *extension = GPL_what_is_list_extension("TILEMAPS");
    int count = GPL_list_size("TILEMAPS");
    for (int i = 0; i < count; i++) {
        const char *word = GPL_get_entry_name("TILEMAPS", i);
        WORLD_show_loading_picture(word);
        std::string file_name = std::string(word) + (extension ? extension : "");
        char path[256];
        FILE_append_filename(path, "tilemaps", file_name.c_str(), sizeof path);
        // The file is opened only to check that it exists, before a record is created, so a
        // missing source adds no empty record.
        FILE *file = FILE_is_plain_file_name(file_name.c_str()) ? FILE_open_project_read_case_fallback(path) : nullptr;
        if (!file) {
            MAIN_add_to_log_format("Skipping missing tilemap source '%.*s'.", 200, path);
            continue;
        }
        fclose(file);
        TILEMAPS_load(file_name.c_str(), TILEMAPS_create(false));
    }
    // The directory scan runs only when the list gave no map at all.
    if (!cm.empty()) return;
    MAIN_add_to_log("No tilemaps loaded from GPL list. Falling back to tilemaps/ directory scan.");
    char folder[256];
    FILE_append_filename(folder, MAIN_get_project_name(), "tilemaps", sizeof folder);
    std::vector<std::string> names;
    // All names are gathered before any map is loaded, so the directory listing is finished before
    // TILEMAPS_load opens files.
    for (const char *name = FILE_open_dir(folder, ".txt", false); name; name = FILE_read_dir_entry(false)) {
        names.emplace_back(name);
    }
    for (const std::string &name : names) {
        WORLD_show_loading_picture(name.c_str());
        TILEMAPS_load(name.c_str(), TILEMAPS_create(false));
    }
}

bool TILEMAPS_save_text_to(int index, const char *file_name)
{
    // A bad index or an empty file name returns false without a message.
    if (!valid_index(index) || !file_name || !*file_name) return false;
    FILE *file = FILE_open_for_replace(file_name, "w");
    if (!file) {
        OUTPUT_message_format("Could not save map '%s' to '%s'; the previous file is kept.", cm[(size_t)index].name,
                              FILE_native_path(file_name).c_str());
        return false;
    }
    write_map_text(file, cm[(size_t)index]);
    // The commit is told whether any write failed. On failure the message says the previous file
    // is kept.
    if (!FILE_commit_replace(file, file_name, !ferror(file))) {
        OUTPUT_message_format("Could not save map '%s' to '%s'; the previous file is kept.", cm[(size_t)index].name,
                              FILE_native_path(file_name).c_str());
        return false;
    }
    return true;
}

bool TILEMAPS_save(int index)
{
    if (!valid_index(index)) return false;
    const tilemap_record &map = cm[(size_t)index];
    char file_name[WORLD_NAME_SIZE + 8], path[256];
    // At most 59 characters of the name are used, followed by ".txt".
    snprintf(file_name, sizeof file_name, "%.*s%s", 59, map.name, ".txt");
    FILE_append_filename(path, "tilemaps", file_name, sizeof path);
    // A name that is not a plain file name, or an empty project file name, stops the save before
    // any file is opened.
    std::string name = FILE_is_plain_file_name(map.name) ? MAIN_get_project_filename(path, true) : std::string();
    if (name.empty()) {
        OUTPUT_message_format("Could not save map '%s': its name is not a plain file name.", map.name);
        return false;
    }
    return TILEMAPS_save_text_to(index, name.c_str());
}

void TILEMAPS_destroy_map(int index)
{
    // The record stays in the table with its name, uid and size, so other map numbers do not
    // shift. Its empty cell arrays make TILEMAPS_valid_map false, so the cell accessors return 0
    // or do nothing for it.
    if (!valid_index(index)) return;
    tilemap_record &map = cm[(size_t)index];
    map.spawn_points.clear();
    map.waypoints.clear();
    map.zones.clear();
    map.localised_cells.clear();
    map.localised_cells_per_row = map.localised_cell_count = 0;
    map.ai_zones.clear();
    map.gates.clear();
    map.remotes.clear();
    map.tiles.clear();
    map.group_marks.clear();
    map.helper_tag_type.clear();
    map.helper_tag_x.clear();
    map.helper_tag_y.clear();
    map.cell_shapes.clear();
    map.cell_interaction_masks.clear();
    map.cell_collision_bitmasks.clear();
    map.skip_counts.clear();
    map.skip_counts_present = 0;
    map.complex_vertex_colours.clear();
    map.simple_vertex_colours.clear();
    map.layer_vertex_colours.clear();
}

void TILEMAPS_destroy_all_maps()
{
    cm.clear();
    // shrink_to_fit also releases the vector's memory; TILEMAPS_reset_table clears the table but
    // keeps that memory.
    cm.shrink_to_fit();
    number_of_tilemaps_loaded = 0;
}

void TILEMAPS_reset_table()
{
    cm.clear();
    number_of_tilemaps_loaded = 0;
}

// ---------------------------------------------------------------- cells and sizes

bool TILEMAPS_valid_map(int map)
{
    if (!valid_index(map)) return false;
    const tilemap_record &m = cm[(size_t)map];
    // A map is usable only when each of the five per-cell arrays holds exactly cell_count values;
    // get_tile and put_tile rely on this before indexing.
    if (m.layers < 1 || m.width < 1 || m.height < 1) return false;
    size_t cells = (size_t)m.cell_count();
    return m.tiles.size() == cells && m.group_marks.size() == cells && m.helper_tag_type.size() == cells &&
           m.helper_tag_x.size() == cells && m.helper_tag_y.size() == cells;
}

int TILEMAPS_get_tile(int map, int layer, int x, int y)
{
    if (!TILEMAPS_valid_map(map)) return 0;
    const tilemap_record &m = cm[(size_t)map];
    if (layer < 0 || layer >= m.layers || x < 0 || x >= m.width || y < 0 || y >= m.height) return 0;
    // Cells are stored layer by layer, then row by row. With width 4 and height 3, layer 1, x 2
    // and y 1 give index 2 + 4 * (1 + 1 * 3) = 18.
    return m.tiles[(size_t)x + (size_t)m.width * ((size_t)y + (size_t)layer * (size_t)m.height)];
}

void TILEMAPS_put_tile(int map, int layer, int x, int y, int tile)
{
    if (!TILEMAPS_valid_map(map)) return;
    tilemap_record &m = cm[(size_t)map];
    if (layer < 0 || layer >= m.layers || x < 0 || x >= m.width || y < 0 || y >= m.height) return;
    // The tile is stored as a 16-bit value.
    m.tiles[(size_t)x + (size_t)m.width * ((size_t)y + (size_t)layer * (size_t)m.height)] = (int16_t)tile;
}

int TILEMAPS_get_width(int map, bool in_pixels)
{
    if (!valid_index(map)) return 0;
    const tilemap_record &m = cm[(size_t)map];
    // A pixel size comes from the tileset's tile size through pixels_of, so an unusable tileset
    // gives 0.
    return in_pixels ? pixels_of(m.width, TILESETS_get_tilesize(m.tileset)) : m.width;
}

int TILEMAPS_get_height(int map, bool in_pixels)
{
    if (!valid_index(map)) return 0;
    const tilemap_record &m = cm[(size_t)map];
    return in_pixels ? pixels_of(m.height, TILESETS_get_tilesize(m.tileset)) : m.height;
}

// "UNSET" stands for an index outside the table.
const char *TILEMAPS_get_name(int map) { return valid_index(map) ? cm[(size_t)map].name : "UNSET"; }

int TILEMAPS_get_tilemap_sprite(int map)
{
    return valid_index(map) ? TILESETS_get_sprite_index(cm[(size_t)map].tileset) : -1;
}

int TILEMAPS_get_map_from_uid(int uid)
{
    // Linear search that returns the first map with this uid, or -1 when none has it.
    for (size_t m = 0; m < cm.size(); m++) {
        if (cm[m].uid == uid) return (int)m;
    }
    return -1;
}

void TILEMAPS_use_conversion_table(int map, int first_layer, int last_layer)
{
    if (!TILEMAPS_valid_map(map)) return;
    tilemap_record &m = cm[(size_t)map];
    int tileset = m.tileset;
    // The table belongs to the map's tileset; a map without a valid tileset is left unchanged.
    if (tileset < 0 || tileset >= (int)ts.size()) return;
    const std::vector<int16_t> &table = ts[(size_t)tileset].conversion_table;
    // A first layer of -1 means every layer. Otherwise both bounds must be valid layers, and a
    // first layer above the last converts nothing.
    if (first_layer == -1) {
        first_layer = 0;
        last_layer = m.layers - 1;
    } else if (first_layer < 0 || first_layer >= m.layers || last_layer < 0 || last_layer >= m.layers) {
        return;
    }
    size_t layer_size = (size_t)m.width * (size_t)m.height;
    for (int layer = first_layer; layer <= last_layer; layer++) {
        int16_t *tiles = m.tiles.data() + (size_t)layer * layer_size;
        for (size_t c = 0; c < layer_size; c++) {
            // A single pass: each tile is looked up once, so a replaced number is not converted
            // again. Negative tiles and tiles beyond the table stay as they are.
            if (tiles[c] >= 0 && (size_t)tiles[c] < table.size()) tiles[c] = table[(size_t)tiles[c]];
        }
    }
}

void TILESETS_reset_conversion_table(int map)
{
    // The table belongs to the map's tileset, so the change applies to that tileset's table.
    if (valid_index(map)) TILESETS_reset_tileset_conversion_table(cm[(size_t)map].tileset);
}

void TILESETS_add_to_conversion_table(int map, int first_tile, int last_tile, int new_first_tile)
{
    if (valid_index(map)) {
        TILESETS_add_to_tileset_conversion_table(cm[(size_t)map].tileset, first_tile, last_tile, new_first_tile);
    }
}

void TILEMAPS_register_parameter_name_change(const char *list, const char *old_word, const char *new_word)
{
    // The rename covers every spawn point parameter of every loaded map whose list and word both
    // match.
    for (tilemap_record &map : cm) {
        for (spawn_point &point : map.spawn_points) {
            for (parameter_record &parameter : point.parameters) {
                if (strcmp(parameter.list, list) == 0 && strcmp(parameter.word, old_word) == 0) {
                    WORLD_copy_name(parameter.word, new_word);
                }
            }
        }
    }
}

// Both only print a message; the map is not changed.
void TILEMAPS_backup_tilemap(int) { OUTPUT_message("Function not implemented yet!"); }
void TILEMAPS_restore_tilemap(int) { OUTPUT_message("Function not implemented yet!"); }

bool TILEMAPS_get_layer_view(int map, int layer, TILEMAPS_layer_view &view)
{
    // The view is cleared first, so every false return leaves it empty.
    view = TILEMAPS_layer_view{};
    if (!TILEMAPS_valid_map(map)) return false;
    const tilemap_record &m = cm[(size_t)map];
    if (layer < 0 || layer >= m.layers || m.tileset < 0 || m.tileset >= (int)ts.size()) return false;
    int tile_size = ts[(size_t)m.tileset].tilesize;
    if (tile_size <= 0) return false;
    size_t layer_size = (size_t)m.width * (size_t)m.height;
    view.width = m.width;
    view.height = m.height;
    view.tiles = m.tiles.data() + (size_t)layer * layer_size;
    // Skip counts are shown only when flagged present and sized like the tiles; otherwise the view
    // has none.
    if (m.skip_counts_present && m.skip_counts.size() == m.tiles.size()) {
        view.skip_counts = m.skip_counts.data() + (size_t)layer * layer_size;
    }
    view.tile_size = tile_size;
    // Tile numbers are not checked against the tileset here: the drawer checks
    // them against the bitmap's frames (an unlinked tileset has no bitmap, -1).
    view.tile_bitmap = ts[(size_t)m.tileset].sprite_index >= 0 ? ts[(size_t)m.tileset].sprite_index : -1;
    return true;
}

// ---------------------------------------------------------------- editor settings

void TILEMAPS_load_editor_settings()
{
    // Without the file, the guide box and next map uid keep their current values.
    FILE *file = FILE_open_project_read_case_fallback("editor_settings.txt");
    if (!file) return;
    world_text_reader reader(file, "editor_settings.txt");
    while (reader.next()) {
        STRING_uppercase(reader.line);
        const char *v;
        if (strstr(reader.line, "#END_OF_FILE")) break;
        if ((v = WORLD_value_after(reader.line, "#DEFAULT_ROOM_WIDTH = "))) {
            // Both sides are clamped to 1..TILEMAPS_MAX_SIDE.
            guide_box_width = clamp_int(WORLD_read_int(v), 1, TILEMAPS_MAX_SIDE);
        } else if ((v = WORLD_value_after(reader.line, "#DEFAULT_ROOM_HEIGHT = "))) {
            guide_box_height = clamp_int(WORLD_read_int(v), 1, TILEMAPS_MAX_SIDE);
        } else if ((v = WORLD_value_after(reader.line, "#NEXT_MAP_UID = "))) {
            // The upper limit of INT32_MAX - 1 keeps the increment in TILEMAPS_create within
            // range.
            next_free_map_uid = clamp_int(WORLD_read_int(v), 0, INT32_MAX - 1);
        }
    }
    fclose(file);
}

bool TILEMAPS_save_editor_settings()
{
    // An empty project file name is treated like a file that cannot be opened.
    std::string name = MAIN_get_project_filename("editor_settings.txt", true);
    FILE *file = name.empty() ? nullptr : FILE_open_for_replace(name.c_str(), "w");
    if (!file) {
        OUTPUT_message("Cannot save editor settings!");
        return false;
    }
    fprintf(file, "#DEFAULT_ROOM_WIDTH = %i\n", guide_box_width);
    fprintf(file, "#DEFAULT_ROOM_HEIGHT = %i\n", guide_box_height);
    fprintf(file, "#NEXT_MAP_UID = %i\n", next_free_map_uid);
    fprintf(file, "#END_OF_FILE\n");
    // As with maps, the file is replaced only when the writes succeeded; otherwise false is
    // returned after the message.
    if (!FILE_commit_replace(file, name.c_str(), !ferror(file))) {
        OUTPUT_message("Cannot save editor settings!");
        return false;
    }
    return true;
}

