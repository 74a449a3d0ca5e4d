/*
 * Loads a shared world once per suite and resets the per-test state before each test.
 * SetUpTestSuite copies the fixture project into a scratch folder and compiles the language. It
 * then loads the scripts, datatables, trig tables, paths, tilesets and tilemaps, runs the link and
 * derived-list steps, looks up the ROOMS and SMALL map indexes and builds the sprite bitmap.
 * TearDownTestSuite frees these again. SetUp routes message-box text into the running test's
 * messages through captured_messages. TearDown unhooks it and reloads the compiled scripts when
 * replace_opcode has swapped them.
 */
#include "script_runtime/world_commands_fixture.h"

#include <memory>

#include "compiler/datatables.h"
#include "compiler/global_param_list.h"
#include "compiler/parser.h"
#include "geometry/math_stuff.h"
#include "geometry/object_collision.h"
#include "geometry/path_files.h"
#include "geometry/paths.h"
#include "presentation/graphics.h"
#include "script_runtime/entities.h"
#include "script_runtime/interpreter.h"
#include "script_runtime/script_file.h"
#include "script_runtime/scripting.h"
#include "storage/message_sink.h"
#include "support/test_support.h"
#include "world/collision_maps.h"
#include "world/roomzones.h"
#include "world/spawn_points.h"
#include "world/tilemaps.h"
#include "world/tilesets.h"
#include "world/world_setup.h"

// Each stays -1 until SetUpTestSuite finds the maps and makes the bitmap.
int world_commands_test::rooms = -1;
int world_commands_test::small = -1;
int world_commands_test::sprite = -1;

namespace {
std::unique_ptr<scratch_folder> project;
// Points at the running test's messages only between SetUp and TearDown. While it is null,
// capture_message drops the text.
std::vector<std::string> *captured_messages = nullptr;

bool capture_message(const char *text)
{
    if (captured_messages) captured_messages->push_back(text);
    // Returns true whether or not a test is listening.
    return true;
}

// A linear, case-sensitive search of cm by exact name. It returns -1 when no map matches, which
// the ASSERT_GE checks below turn into a failure.
int map_named(const char *name)
{
    for (int m = 0; m < (int)cm.size(); m++) {
        if (std::string(cm[(size_t)m].name) == name) return m;
    }
    return -1;
}
} // namespace

void world_commands_test::SetUpTestSuite()
{
    project = std::make_unique<scratch_folder>();
    copy_fixture("world_commands", project->path());
    project->write("SCRIPTLANGUAGE.TXT", read_file(std::string(KESTRAN_SOURCE_DIR) + "/game/SCRIPTLANGUAGE.TXT"));
    // A failed ASSERT in this static set-up returns at once, leaving every later load undone.
    ASSERT_TRUE(PARSER_parse("SCRIPTLANGUAGE.TXT"));
    GPL_load_global_parameter_list();
    ASSERT_EQ(SCRIPTING_load_script("scriptfile.tsl"), 0);
    ARRAY_load_datatables();
    MATH_setup_trig_tables(MATH_DEFAULT_ARCANGLE_SCALAR, MATH_DEFAULT_ANGLE_SCALAR);
    PATHS_load_all();
    TILESETS_load_all();
    TILEMAPS_load_all();
    // The confirm and generate steps all come after the three load calls, and the localised zone
    // lists are built last.
    ROOMZONES_confirm_room_zone_links();
    SPAWNPOINTS_confirm_all_links();
    TILESETS_confirm_all_links();
    TILEMAPS_confirm_links();
    TILEMAPS_create_real_zone_sizes();
    TILEMAPS_create_zone_spawn_point_lists();
    ROOMZONES_generate_localised_zone_lists();
    rooms = map_named("ROOMS");
    small = map_named("SMALL");
    ASSERT_GE(rooms, 0);
    ASSERT_GE(small, 0);
    // Frame 1 starts 16 pixels into the 64 x 64 bitmap, beside frame 0.
    sprite = GRAPHICS_add_bitmap(0, 64, 64);
    INPUT_create_sprite_space(sprite, 2);
    INPUT_create_sprite(sprite, 0, "SQUARE", 0, 0, 16, 16, 0, 0);
    INPUT_create_sprite(sprite, 1, "WIDE", 16, 0, 16, 12, 3, 5);
}

void world_commands_test::TearDownTestSuite()
{
    OUTPUT_destroy_bitmap_and_sprite_containers();
    OBCOLL_free_collision_buffers();
    // The collision map is unset before the block collision shapes and the tilemaps are destroyed.
    WORLDCOLL_set_collision_map(-1);
    WORLDCOLL_destroy_block_collision_shapes();
    TILEMAPS_destroy_all_maps();
    TILESETS_destroy_all_tilesets();
    WORLD_clear_report();
    PATHS_destroy_all();
    ARRAY_destroy_datatables();
    SCRIPTING_destroy_all_scripts();
    GPL_destroy_lists();
    project.reset();
}

void world_commands_test::SetUp()
{
    // The hook goes in before SCRIPTING_setup_everything, so anything reported during the pool
    // reset is captured too.
    captured_messages = &messages;
    MESSAGE_SINK_set_box(capture_message);
    SCRIPTING_setup_everything();
    // The world stays loaded across tests, so zone flags, spawn point flags and spawn records left
    // by earlier tests are cleared here.
    for (tilemap_record &map : cm) {
        for (room_zone &zone : map.zones) zone.flag = 0;
        for (spawn_point &point : map.spawn_points) {
            point.flag = 0;
            point.spawn_pass = point.spawned_entity = -1;
        }
    }
    WORLDCOLL_generate_collision_maps(true, false);
    WORLDCOLL_set_collision_map(rooms);
    WORLDCOLL_setup_block_collision(16);
}

void world_commands_test::TearDown()
{
    // Only a test that called replace_opcode reloads the compiled file. Otherwise the rewritten
    // scripts would stay installed for the tests that follow.
    if (scripts_replaced) {
        EXPECT_EQ(SCRIPTING_load_script("scriptfile.tsl"), 0);
    }
    MESSAGE_SINK_set_box(nullptr);
    captured_messages = nullptr;
}

int world_commands_test::start(const char *script, int x, int y)
{
    // Cleared first, so a spawn that makes no entity leaves it negative and the check below
    // catches it.
    first_processed_entity_in_list = -1;
    SCRIPTING_spawn_entity_by_name(script, x, y, 0, 0, 0);
    int e = first_processed_entity_in_list;
    EXPECT_GE(e, 0) << script << " is not a compiled script";
    // Returns slot 0 rather than -1, so a failed start still indexes a real slot.
    if (e < 0) return 0;
    entity[e][ev::precision_shift] = 8;
    // The fine position is the pixel position shifted by the precision shift of 8: x 10 becomes
    // 2560.
    entity[e][ev::fine_x] = x * 256;
    entity[e][ev::fine_y] = y * 256;
    return e;
}

int world_commands_test::other_entity(int x, int y)
{
    // Unlike start, this runs no spawn and no script. The slot is appended to the processing list
    // and marked running by hand.
    int e = SCRIPTING_take_free_slot();
    SCRIPTING_append_to_processing_list(e);
    entity[e][ev::alive] = ALIVE_RUNNING;
    entity[e][ev::x] = x;
    entity[e][ev::y] = y;
    entity[e][ev::precision_shift] = 8;
    entity[e][ev::fine_x] = x * 256;
    entity[e][ev::fine_y] = y * 256;
    return e;
}

void world_commands_test::run(int e) { SCRIPTING_interpret_script(e, -1); }

void world_commands_test::replace_opcode(int from, int to)
{
    // Keeps each script's first-line index from scr_lookup, then rebuilds every compiled line as a
    // source line with its arguments and indentation.
    std::vector<int32_t> first_lines(scr_lookup, scr_lookup + script_count);
    std::vector<script_source_line> lines((size_t)script_line_count);
    for (int l = 0; l < script_line_count; l++) {
        const script_line &line = scr[l];
        script_source_line &copy = lines[(size_t)l];
        copy.arguments.assign(line.arguments, line.arguments + line.argument_count);
        copy.indentation = line.indentation;
        // Lines without arguments are copied empty. On other lines only the argument at
        // command_index changes, and only when it is a command holding the opcode from.
        if (line.argument_count <= 0) continue;
        script_argument &command = copy.arguments[(size_t)line.command_index];
        if (command.kind == ARG_KIND_COMMAND && command.value == from) command.value = to;
    }
    SCRIPTING_install_scripts(first_lines, lines);
    scripts_replaced = true;
}
