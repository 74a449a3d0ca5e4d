/*
 * Converts tilemap records to and from the binary "tilemaps.dat" and saves every map, text files
 * first and the dat file after. Each map goes out as a fixed-layout record, with zero bytes where
 * pointers and generated data sit, then its cell arrays, the vertex colours of its mode, then
 * zones, gates, remote connections, waypoints and their connection arrays, and spawn points and
 * their parameters. Reading follows the same order and checks each size and count against the
 * limits and the file before sizing a vector. Any failure destroys all maps and returns false, and
 * TILEMAPS_save_all writes no dat file while a map is marked load_failed.
 */
#include "world/tilemaps_dat.h"

#include <cstring>
#include <string>
#include <strings.h>

#include "storage/file_stuff.h"
#include "storage/log.h"
#include "storage/message_sink.h"
#include "storage/project_files.h"

namespace {
// The field order here must match read_parameter. Each name is a fixed WORLD_NAME_SIZE text field.
void write_parameter(dat_writer &out, const parameter_record &p)
{
    out.text(p.variable_name, WORLD_NAME_SIZE);
    out.i32(p.variable);
    out.text(p.list, WORLD_NAME_SIZE);
    out.text(p.word, WORLD_NAME_SIZE);
    out.i32(p.value);
}

void read_parameter(dat_reader &in, parameter_record &p)
{
    in.text(p.variable_name, WORLD_NAME_SIZE);
    p.variable = in.i32();
    in.text(p.list, WORLD_NAME_SIZE);
    in.text(p.word, WORLD_NAME_SIZE);
    p.value = in.i32();
}

// The flag and the spawn point count are written, but read_zone discards both. The 28 zero bytes
// keep the record at the size the game expects.
void write_zone(dat_writer &out, const room_zone &zone)
{
    out.text(zone.name, WORLD_NAME_SIZE);
    out.i32(zone.reserved);
    out.i32(zone.x);
    out.i32(zone.y);
    out.i32(zone.width);
    out.i32(zone.height);
    out.i32(zone.uid);
    out.text(zone.type_name, WORLD_NAME_SIZE);
    out.i32(zone.type);
    out.i32(zone.flag);
    out.i32(zone.pixel_x);
    out.i32(zone.pixel_y);
    out.i32(zone.pixel_width);
    out.i32(zone.pixel_height);
    out.i32((int32_t)zone.spawn_point_list.size());
    out.zeros(4 + 8 + 4 + 4 + 8); // padding, the list pointer slot, the run-time slots
}

// Mirrors write_zone field for field. The flag and the spawn point list are reset rather than
// taken from the file.
void read_zone(dat_reader &in, room_zone &zone)
{
    in.text(zone.name, WORLD_NAME_SIZE);
    zone.reserved = in.i32();
    zone.x = in.i32();
    zone.y = in.i32();
    zone.width = in.i32();
    zone.height = in.i32();
    zone.uid = in.i32();
    in.text(zone.type_name, WORLD_NAME_SIZE);
    zone.type = in.i32();
    in.i32(); // the flag starts at 0 in every game
    zone.pixel_x = in.i32();
    zone.pixel_y = in.i32();
    zone.pixel_width = in.i32();
    zone.pixel_height = in.i32();
    in.i32(); // the spawn point list is rebuilt after loading
    // Skips the same 28 bytes write_zone zero-fills, so the next zone starts in step.
    in.skip(4 + 8 + 4 + 4 + 8);
    zone.flag = 0;
    zone.spawn_point_list.clear();
}

// Four corners, three flag bytes and one zero byte to reach 4-byte alignment, then six int32s: 44
// bytes in all.
void write_gate(dat_writer &out, const ai_gate &gate)
{
    out.i32(gate.start_x);
    out.i32(gate.start_y);
    out.i32(gate.end_x);
    out.i32(gate.end_y);
    out.u8(gate.leaked);
    out.u8(gate.double_neighbour);
    out.u8(gate.uneven);
    out.zeros(1);
    // The initializer list fixes the order in the file; read_gate's pointer list must name the
    // fields in the same order.
    for (int32_t v : {gate.zone_a_start, gate.zone_a_end, gate.zone_b_start, gate.zone_b_end, gate.group_a,
                      gate.group_b}) {
        out.i32(v);
    }
}

void read_gate(dat_reader &in, ai_gate &gate)
{
    gate.start_x = in.i32();
    gate.start_y = in.i32();
    gate.end_x = in.i32();
    gate.end_y = in.i32();
    gate.leaked = in.u8();
    gate.double_neighbour = in.u8();
    gate.uneven = in.u8();
    in.skip(1);
    // Pointers to the fields let one loop fill them in write_gate's order.
    for (int32_t *v : {&gate.zone_a_start, &gate.zone_a_end, &gate.zone_b_start, &gate.zone_b_end, &gate.group_a,
                       &gate.group_b}) {
        *v = in.i32();
    }
}

// Seven int32s (28 bytes), including the two reserved fields, which are copied through unchanged.
void write_remote(dat_writer &out, const ai_remote_connection &remote)
{
    for (int32_t v : {remote.start_x, remote.start_y, remote.end_x, remote.end_y, remote.reserved, remote.reserved_2,
                      remote.direction}) {
        out.i32(v);
    }
}

void read_remote(dat_reader &in, ai_remote_connection &remote)
{
    for (int32_t *v : {&remote.start_x, &remote.start_y, &remote.end_x, &remote.end_y, &remote.reserved,
                       &remote.reserved_2, &remote.direction}) {
        *v = in.i32();
    }
}

// Only the connection count goes in the record. The three connection arrays follow after all
// waypoint records, and the 24 zero bytes fill their pointer slots.
void write_waypoint(dat_writer &out, const waypoint &node)
{
    out.i32(node.x);
    out.i32(node.y);
    out.i32(node.uid);
    out.text(node.type_name, WORLD_NAME_SIZE);
    out.i32(node.type);
    out.text(node.location_name, WORLD_NAME_SIZE);
    out.i32(node.location);
    out.i32((int32_t)node.connection_uid.size());
    out.zeros(3 * 8); // the three connection array pointer slots
    out.i32(node.select_state);
    out.i32(node.grab_x);
    out.i32(node.grab_y);
    out.i32(node.family);
    out.zeros(8);
}

// Reads the record; the connection count comes back for the arrays after it.
int32_t read_waypoint(dat_reader &in, waypoint &node)
{
    node.x = in.i32();
    node.y = in.i32();
    node.uid = in.i32();
    in.text(node.type_name, WORLD_NAME_SIZE);
    node.type = in.i32();
    in.text(node.location_name, WORLD_NAME_SIZE);
    node.location = in.i32();
    // The count is not checked here. read_map_contents checks it against TILEMAPS_MAX_CONNECTIONS
    // once every waypoint record has been read.
    int32_t connections = in.i32();
    in.skip(3 * 8);
    node.select_state = in.i32();
    node.grab_x = in.i32();
    node.grab_y = in.i32();
    node.family = in.i32();
    in.skip(8);
    return connections;
}

// spawn_pass and spawned_entity are written, but read_spawn_point discards them. The parameters
// follow after all spawn point records.
void write_spawn_point(dat_writer &out, const spawn_point &point)
{
    out.text(point.name, WORLD_NAME_SIZE);
    out.i32(point.x);
    out.i32(point.y);
    out.i32(point.uid);
    out.i32(point.reserved);
    out.i32(point.flag);
    out.text(point.type_name, WORLD_NAME_SIZE);
    out.i32(point.type);
    out.i32(point.select_state);
    out.i32(point.grab_x);
    out.i32(point.grab_y);
    out.i32(point.script);
    out.text(point.script_name, WORLD_NAME_SIZE);
    out.i32(point.next_sibling_uid);
    out.i32(point.parent_uid);
    out.i32(point.parent);
    out.i32(point.first_child);
    out.i32(point.previous_sibling);
    out.i32(point.next_sibling);
    out.i32((int32_t)point.parameters.size());
    out.zeros(12);
    out.i32(point.spawn_pass);
    out.i32(point.spawned_entity);
    out.zeros(8); // the parameter pointer slot
}

// Returns the parameter count for read_map_contents. The run-time fields come back as flag 0,
// spawn_pass -1 and spawned_entity -1, whatever the file holds.
int32_t read_spawn_point(dat_reader &in, spawn_point &point)
{
    in.text(point.name, WORLD_NAME_SIZE);
    point.x = in.i32();
    point.y = in.i32();
    point.uid = in.i32();
    point.reserved = in.i32();
    in.i32(); // the flag starts at 0 in every game
    in.text(point.type_name, WORLD_NAME_SIZE);
    point.type = in.i32();
    point.select_state = in.i32();
    point.grab_x = in.i32();
    point.grab_y = in.i32();
    point.script = in.i32();
    in.text(point.script_name, WORLD_NAME_SIZE);
    point.next_sibling_uid = in.i32();
    point.parent_uid = in.i32();
    point.parent = in.i32();
    point.first_child = in.i32();
    point.previous_sibling = in.i32();
    point.next_sibling = in.i32();
    int32_t parameters = in.i32();
    in.skip(12);
    // These two int32s are the spawn_pass and spawned_entity values write_spawn_point wrote.
    in.i32();
    in.i32();
    in.skip(8);
    point.flag = 0;
    point.spawn_pass = -1;
    point.spawned_entity = -1;
    return parameters;
}

// The record is 280 bytes plus three name fields. The counts tell the reader how many records of
// each kind follow. The AI zone count is written, but no AI zones are appended, and the reader
// ignores that count.
void write_map_record(dat_writer &out, const tilemap_record &map)
{
    out.i32(map.uid);
    out.i32(map.next_spawn_point_uid);
    out.i32(map.next_zone_uid);
    out.i32(map.next_waypoint_uid);
    out.text(map.name, WORLD_NAME_SIZE);
    out.text(map.saved_name, WORLD_NAME_SIZE);
    out.text(map.tileset_name, WORLD_NAME_SIZE);
    out.i32(map.tileset);
    out.i32(map.layers);
    out.i32(map.width);
    out.i32(map.height);
    out.i32((int32_t)map.waypoints.size());
    out.i32((int32_t)map.spawn_points.size());
    out.i32((int32_t)map.zones.size());
    out.i32((int32_t)map.ai_zones.size());
    out.i32((int32_t)map.gates.size());
    out.i32((int32_t)map.remotes.size());
    out.zeros(8);       // reserved
    out.zeros(8 + 8);   // tiles and backup pointer slots
    out.zeros(1 + 7);   // backup in use, padding
    out.zeros(8);       // reserved pointer slot
    out.zeros(16 * 8);  // the cell array, vertex colour, level object and collision pointer slots
    out.i32(map.localised_cells_per_row);
    out.i32(map.localised_cell_count);
    out.zeros(8);       // localised cells pointer slot
    out.zeros(4 + 4);   // lookup table count, padding
    out.zeros(8);       // lookup table pointer slot
    out.u8(map.touched);
    out.u8(map.skip_counts_present);
    out.zeros(6 + 8);   // padding, skip counts pointer slot
    out.i32(map.vertex_mode);
    out.zeros(4);
}

// The object counts from a map record that read_map_contents needs; the AI zone count is not kept.
struct map_counts {
    int32_t waypoints, spawn_points, zones, gates, remotes;
};

// Each skip must equal the zero block write_map_record emits at the same place, or every later
// field is read from the wrong offset.
map_counts read_map_record(dat_reader &in, tilemap_record &map)
{
    map_counts counts{};
    map.uid = in.i32();
    map.next_spawn_point_uid = in.i32();
    map.next_zone_uid = in.i32();
    map.next_waypoint_uid = in.i32();
    in.text(map.name, WORLD_NAME_SIZE);
    in.text(map.saved_name, WORLD_NAME_SIZE);
    in.text(map.tileset_name, WORLD_NAME_SIZE);
    map.tileset = in.i32();
    map.layers = in.i32();
    map.width = in.i32();
    map.height = in.i32();
    counts.waypoints = in.i32();
    counts.spawn_points = in.i32();
    counts.zones = in.i32();
    in.i32(); // AI zones are computed by the editor
    counts.gates = in.i32();
    counts.remotes = in.i32();
    // 168 bytes: reserved, tiles and backup slots, backup flag and padding, reserved slot, and the
    // sixteen pointer slots.
    in.skip(8 + 16 + 8 + 8 + 16 * 8);
    in.i32(); // localised lists are rebuilt after loading
    in.i32();
    // Localised-cells slot, lookup count and padding, lookup slot, as written above.
    in.skip(8 + 8 + 8);
    map.touched = in.u8();
    in.u8(); // skip counts are generated with the collision maps
    in.skip(6 + 8);
    map.vertex_mode = in.i32();
    in.skip(4);
    return counts;
}

// Rejects a negative count or one above the limit before the file-size check, so no vector is
// sized from a bad count. For example, a zone count of -1 or 70000 fails.
bool count_fits(const dat_reader &in, int32_t count, int32_t most, int64_t record_size)
{
    return count >= 0 && count <= most && in.holds(count, record_size);
}

// Reads one map after its record; the failure text, or nullptr.
const char *read_map_contents(dat_reader &in, tilemap_record &map, const map_counts &counts)
{
    // Each cell takes 6 bytes: a 2-byte tile and four one-byte arrays, hence 2 + 4. Two layers of
    // 8192 x 8192 make 2^27 cells, above the 2^26 limit, so such a map is refused.
    int64_t cells = map.cell_count();
    if (cells > TILEMAPS_MAX_CELLS || !in.holds(cells, 2 + 4)) return "its cells do not fit in the file";
    map.tiles.resize((size_t)cells);
    for (int16_t &tile : map.tiles) tile = in.i16();
    map.group_marks.resize((size_t)cells);
    for (uint8_t &v : map.group_marks) v = in.u8();
    map.helper_tag_type.resize((size_t)cells);
    for (uint8_t &v : map.helper_tag_type) v = in.u8();
    map.helper_tag_x.resize((size_t)cells);
    // Helper offsets are signed but stored as raw bytes; casting back turns 255 into -1.
    for (int8_t &v : map.helper_tag_x) v = (int8_t)in.u8();
    map.helper_tag_y.resize((size_t)cells);
    for (int8_t &v : map.helper_tag_y) v = (int8_t)in.u8();

    std::vector<float> *colours = nullptr;
    int64_t colour_count = 0;
    // Only the array of the map's mode is filled; the other two stay empty. Mode 1 with 4 layers
    // reads 12 floats. Mode 3 on a 100 x 50 x 2 map reads 10000 x 12 = 120000 floats.
    switch (map.vertex_mode) {
    case VERTEX_MODE_NONE: break;
    case VERTEX_MODE_SINGLE: colours = &map.layer_vertex_colours, colour_count = (int64_t)map.layers * 3; break;
    case VERTEX_MODE_SIMPLE: colours = &map.simple_vertex_colours, colour_count = cells * 3; break;
    case VERTEX_MODE_COMPLEX: colours = &map.complex_vertex_colours, colour_count = cells * 12; break;
    // With any other mode, the number of floats that follow is unknown, so the whole load stops.
    default: return "its vertex colour mode is not 0..3";
    }
    if (colours) {
        if (!in.holds(colour_count, 4)) return "its vertex colours do not fit in the file";
        colours->resize((size_t)colour_count);
        for (float &v : *colours) v = in.f32();
    }

    // Zones, gates, remotes, waypoints and spawn points must come in the order
    // TILEMAPS_append_data writes them.
    if (!count_fits(in, counts.zones, TILEMAPS_MAX_OBJECTS, ROOM_ZONE_BYTES)) return "its zone count is wrong";
    map.zones.resize((size_t)counts.zones);
    for (room_zone &zone : map.zones) read_zone(in, zone);
    if (!count_fits(in, counts.gates, TILEMAPS_MAX_OBJECTS, AI_GATE_BYTES)) return "its gate count is wrong";
    map.gates.resize((size_t)counts.gates);
    for (ai_gate &gate : map.gates) read_gate(in, gate);
    if (!count_fits(in, counts.remotes, TILEMAPS_MAX_OBJECTS, AI_REMOTE_BYTES)) {
        return "its remote connection count is wrong";
    }
    map.remotes.resize((size_t)counts.remotes);
    for (ai_remote_connection &remote : map.remotes) read_remote(in, remote);

    if (!count_fits(in, counts.waypoints, TILEMAPS_MAX_OBJECTS, WAYPOINT_BYTES)) return "its waypoint count is wrong";
    map.waypoints.resize((size_t)counts.waypoints);
    // The counts are held aside because the connection arrays come only after the last waypoint
    // record.
    std::vector<int32_t> connections((size_t)counts.waypoints);
    for (size_t w = 0; w < map.waypoints.size(); w++) connections[w] = read_waypoint(in, map.waypoints[w]);
    for (size_t w = 0; w < map.waypoints.size(); w++) {
        int32_t n = connections[w];
        // A count of zero or less reads no arrays, so that waypoint's connection vectors stay
        // empty.
        if (n <= 0) continue;
        if (!count_fits(in, n, TILEMAPS_MAX_CONNECTIONS, 3 * 4)) return "a waypoint's connection count is wrong";
        waypoint &node = map.waypoints[w];
        // Index, uid and value arrays of n int32s each, which is why each connection entry counts
        // as 3 x 4 bytes.
        for (std::vector<int32_t> *array : {&node.connection_index, &node.connection_uid, &node.connection_value}) {
            array->resize((size_t)n);
            for (int32_t &v : *array) v = in.i32();
        }
    }

    if (!count_fits(in, counts.spawn_points, TILEMAPS_MAX_OBJECTS, SPAWN_POINT_BYTES)) {
        return "its spawn point count is wrong";
    }
    map.spawn_points.resize((size_t)counts.spawn_points);
    std::vector<int32_t> parameters((size_t)counts.spawn_points);
    for (size_t s = 0; s < map.spawn_points.size(); s++) parameters[s] = read_spawn_point(in, map.spawn_points[s]);
    for (size_t s = 0; s < map.spawn_points.size(); s++) {
        int32_t n = parameters[s];
        if (n <= 0) continue;
        if (!count_fits(in, n, TILESETS_MAX_PARAMETERS, PARAMETER_RECORD_BYTES)) {
            return "a spawn point's parameter count is wrong";
        }
        map.spawn_points[s].parameters.resize((size_t)n);
        for (parameter_record &p : map.spawn_points[s].parameters) read_parameter(in, p);
    }
    // The fixed-size reads above are not checked one by one; in.ok is tested once here for them
    // all.
    return in.ok ? nullptr : "the file ends inside it";
}

// Leaves no maps behind and returns false, so each failure path can return its result directly.
bool fail_game_data()
{
    TILEMAPS_destroy_all_maps();
    return false;
}
} // namespace

// Passed to WORLD_write_dat_file and called once per map index. An index outside cm writes
// nothing.
void TILEMAPS_append_data(int index, dat_writer &out)
{
    if (index < 0 || index >= (int)cm.size()) return;
    const tilemap_record &map = cm[(size_t)index];
    write_map_record(out, map);
    for (int16_t tile : map.tiles) out.i16(tile);
    for (uint8_t v : map.group_marks) out.u8(v);
    for (uint8_t v : map.helper_tag_type) out.u8(v);
    for (int8_t v : map.helper_tag_x) out.u8((uint8_t)v);
    for (int8_t v : map.helper_tag_y) out.u8((uint8_t)v);
    // Mode 0, or any value outside 1..3, writes no colours, matching what read_map_contents
    // expects for mode 0.
    const std::vector<float> *colours = map.vertex_mode == VERTEX_MODE_SINGLE   ? &map.layer_vertex_colours
                                        : map.vertex_mode == VERTEX_MODE_SIMPLE  ? &map.simple_vertex_colours
                                        : map.vertex_mode == VERTEX_MODE_COMPLEX ? &map.complex_vertex_colours
                                                                                 : nullptr;
    if (colours) {
        for (float v : *colours) out.f32(v);
    }
    for (const room_zone &zone : map.zones) write_zone(out, zone);
    for (const ai_gate &gate : map.gates) write_gate(out, gate);
    for (const ai_remote_connection &remote : map.remotes) write_remote(out, remote);
    for (const waypoint &node : map.waypoints) write_waypoint(out, node);
    // Written after all waypoint records. n comes from connection_uid. Shorter index and value
    // arrays are padded with -1 and 0, so each array gives the reader n entries. For example, 3
    // uids with 2 indices write the indices a, b, -1.
    for (const waypoint &node : map.waypoints) {
        size_t n = node.connection_uid.size();
        for (size_t c = 0; c < n; c++) out.i32(c < node.connection_index.size() ? node.connection_index[c] : -1);
        for (size_t c = 0; c < n; c++) out.i32(node.connection_uid[c]);
        for (size_t c = 0; c < n; c++) out.i32(c < node.connection_value.size() ? node.connection_value[c] : 0);
    }
    for (const spawn_point &point : map.spawn_points) write_spawn_point(out, point);
    // Parameters follow all spawn point records, in spawn point order, as read_map_contents reads
    // them back.
    for (const spawn_point &point : map.spawn_points) {
        for (const parameter_record &p : point.parameters) write_parameter(out, p);
    }
}

// Maps are collected in a local vector, so cm is replaced only when every map reads whole. After
// that, next_free_map_uid is raised above the highest uid loaded.
bool TILEMAPS_load_game_data()
{
    TILEMAPS_destroy_all_maps();
    FILE *file = FILE_open_project_case_fallback("tilemaps.dat", "rb");
    if (!file) {
        OUTPUT_message("Could not open tilemaps.dat!");
        return false;
    }
    dat_reader in(file);
    int32_t count = in.i32();
    // A count of 0, a count above 2000, or a failed read means no map is taken from the file.
    if (!in.ok || count < 1 || count > TILEMAPS_MAX_COUNT) {
        fclose(file);
        MAIN_add_to_log("tilemaps.dat: invalid tilemap count -- file is stale or corrupt");
        OUTPUT_message("tilemaps.dat holds no valid tilemap count; the maps are loaded from their text files.");
        return fail_game_data();
    }
    std::vector<tilemap_record> loaded;
    for (int32_t m = 0; m < count; m++) {
        tilemap_record map;
        map_counts counts = read_map_record(in, map);
        const char *failure = nullptr;
        if (!in.ok) {
            failure = "the file ends inside its record";
        } else if (map.layers < 1 || map.layers > TILEMAPS_MAX_LAYERS || map.width < 1 ||
                   map.width > TILEMAPS_MAX_SIDE || map.height < 1 || map.height > TILEMAPS_MAX_SIDE) {
            MAIN_add_to_log_format("tilemaps.dat: map %d has invalid dimensions (layers=%d w=%d h=%d) -- file is "
                                   "stale or corrupt",
                                   m, map.layers, map.width, map.height);
            failure = "its size is not valid";
        } else {
            failure = read_map_contents(in, map, counts);
        }
        if (failure) {
            fclose(file);
            MAIN_add_to_log_format("tilemaps.dat: map %d: %s -- file is stale or corrupt", m, failure);
            OUTPUT_message_format("tilemaps.dat is damaged (map %d: %s); the maps are loaded from their text files.",
                                  m, failure);
            return fail_game_data();
        }
        loaded.push_back(std::move(map));
    }
    fclose(file);
    cm = std::move(loaded);
    number_of_tilemaps_loaded = (int)cm.size();
    // next_free_map_uid is only ever raised: with uids 3 and 7 and a starting value of 5, it ends
    // at 8. A uid of INT32_MAX is skipped so that uid + 1 cannot overflow.
    for (const tilemap_record &map : cm) {
        if (map.uid >= next_free_map_uid && map.uid < INT32_MAX) next_free_map_uid = map.uid + 1;
    }
    return true;
}

// Saves the text file of each touched map, then writes the dat file of every map. The result is
// false if any text save fails, if a map is load_failed, or if the dat write fails.
bool TILEMAPS_save_all()
{
    bool ok = true;
    const tilemap_record *failed = nullptr;
    for (int i = 0; i < (int)cm.size(); i++) {
        tilemap_record &map = cm[(size_t)i];
        if (map.load_failed) {
            // Only the first such map is named in the final message, but every one gets its own
            // notice.
            if (!failed) failed = &map;
            OUTPUT_message_format("Tilemap '%s' did not load whole from its text file; that file is left as it is.",
                                  map.name);
            continue;
        }
        if (!map.touched) continue;
        char old_name[WORLD_NAME_SIZE];
        // saved_name is the name the text file was last written under. It is updated only after a
        // successful save, so a failed save keeps the old name for the next try.
        memcpy(old_name, map.saved_name, sizeof old_name);
        if (!TILEMAPS_save(i)) {
            ok = false;
            continue;
        }
        // A renamed map loses the file of its old name, once the new one is written.
        if (strcasecmp(old_name, map.name) != 0) WORLD_remove_renamed_file("tilemaps", old_name, ".txt");
        memcpy(map.saved_name, map.name, sizeof map.saved_name);
    }
    if (failed) {
        OUTPUT_message_format("tilemaps.dat is not written: tilemap '%s' did not load whole.", failed->name);
        return false;
    }
    // The dat file is still written after a failed text save; ok only turns the result false.
    return WORLD_write_dat_file("tilemaps.dat", (int)cm.size(), TILEMAPS_append_data) && ok;
}
