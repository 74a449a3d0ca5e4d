// Every opcode the interpreter knows (0 to 325, and a few beyond) run, in a
// small world of text lines, hiscores, datatables, arrays and one tile map,
// with reasonable and hostile arguments: extreme numbers, negative and huge
// indices, references to entities and variables that do not exist, empty
// values and lines that are too short or too long. Nothing may trap (the
// suite runs under AddressSanitizer and UndefinedBehaviorSanitizer), hang or
// lose an entity slot.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "compiler/arrays.h"
#include "compiler/datatables.h"
#include "compiler/textfiles.h"
#include "input/control.h"
#include "script_runtime/entities.h"
#include "script_runtime/events.h"
#include "script_runtime/interpreter.h"
#include "script_runtime/opcodes.h"
#include "script_runtime/savegame_entities.h"
#include "script_runtime/scripting.h"
#include "script_runtime/windows.h"
#include "storage/hiscores.h"
#include "storage/message_sink.h"
#include "storage/project_files.h"
#include "support/test_support.h"
#include "world/world_test_support.h"

namespace {
constexpr int32_t CONSTANT_KIND = 7;

// Variables of the running entity that the hostile lines name.
constexpr int HUGE_VALUE_VARIABLE = 150;  // INT_MAX
constexpr int MINUS_ONE_VARIABLE = 151;   // -1
constexpr int BAD_ENTITY_VARIABLE = 152;  // 4096, no entity
constexpr int LOW_VALUE_VARIABLE = 153;   // INT_MIN
constexpr int OTHER_ENTITY_VARIABLE = 154; // a live entity

const int32_t values[] = {0,       1,       2,           -1,          7,      255,     271,    272,
                          4095,    4096,    65536,       1000000,     INT_MAX, INT_MIN, INT_MIN + 1, INT_MAX - 1};
constexpr int value_count = (int)(sizeof values / sizeof values[0]);
const int32_t hostile[] = {INT_MAX, INT_MIN, -1, MAX_ENTITIES};
constexpr int LONGEST_LINE = 17; // arguments after the command word

script_argument constant(int32_t v) { return {CONSTANT_KIND, v, 0}; }

std::vector<script_argument> uniform(int count, int32_t v)
{
    return std::vector<script_argument>((size_t)count, constant(v));
}

// The argument lists the walk tries after each command word.
std::vector<std::vector<script_argument>> argument_patterns()
{
    std::vector<std::vector<script_argument>> patterns;
    // Reasonable small values at every length, which reach the branches
    // that depend on the number of arguments.
    for (int count = 0; count <= LONGEST_LINE; count++) {
        patterns.push_back(uniform(count, 0));
        patterns.push_back(uniform(count, 1));
    }
    // One hostile argument among reasonable ones, at every position.
    for (int position = 0; position < LONGEST_LINE; position++) {
        for (int32_t h : hostile) {
            std::vector<script_argument> line = uniform(LONGEST_LINE, position % 2);
            line[(size_t)position] = constant(h);
            patterns.push_back(line);
        }
    }
    // Every length with a mixture of extreme values, and with references
    // that read variables out of range, entities that do not exist, empty
    // values and flags on the extreme integers.
    const int32_t variable_choices[] = {HUGE_VALUE_VARIABLE, MINUS_ONE_VARIABLE, BAD_ENTITY_VARIABLE, 300, -5,
                                        ENTITY_VARIABLES - 1, LOW_VALUE_VARIABLE, OTHER_ENTITY_VARIABLE};
    const int32_t reference_kinds[] = {BAD_ENTITY_VARIABLE, MINUS_ONE_VARIABLE, 300, -12, OTHER_ENTITY_VARIABLE};
    for (int count = 0; count <= LONGEST_LINE; count++) {
        std::vector<script_argument> mixed, odd;
        for (int k = 0; k < count; k++) {
            mixed.push_back(constant(values[(k * 5 + count) % value_count]));
            switch (count % 4) {
            case 0: odd.push_back({ARG_KIND_VARIABLE, variable_choices[(size_t)(k + count) % 8], 0}); break;
            case 1:
                odd.push_back({reference_kinds[(size_t)(k + count) % 5], (k % 2) ? 300 : ev::x, ARG_FLAG_IDENTITY});
                break;
            case 2: odd.push_back({ARG_KIND_EMPTY, 0, 0}); break;
            default:
                odd.push_back({CONSTANT_KIND, (k % 2) ? INT_MIN : INT_MAX, ARG_FLAG_NEGATE | ARG_FLAG_INVERT});
                break;
            }
        }
        patterns.push_back(mixed);
        patterns.push_back(odd);
    }
    // Each extreme value everywhere.
    for (int32_t v : values) patterns.push_back(uniform(LONGEST_LINE, v));
    return patterns;
}

// One script: each test line is followed by END_FRAME, so a line that does
// not jump ends the call at once.
std::vector<script_source_line> walk_lines(int opcode)
{
    std::vector<script_source_line> lines;
    for (const std::vector<script_argument> &arguments : argument_patterns()) {
        script_source_line line;
        line.arguments.push_back({ARG_KIND_COMMAND, opcode, 0});
        line.arguments.insert(line.arguments.end(), arguments.begin(), arguments.end());
        lines.push_back(line);
        script_source_line end;
        end.arguments.push_back({ARG_KIND_COMMAND, op::END_FRAME, 0});
        lines.push_back(end);
    }
    return lines;
}

struct opcode_walk : ::testing::Test {
    scratch_folder folder;
    int self = -1;
    int other = -1;

    void SetUp() override
    {
        std::vector<text_line> lines = {{"SLOT", 6, "slot_1"},
                                        {"GREETING", 11, "Hello world"},
                                        {"EMPTY", 0, ""},
                                        {"FOLDER", 10, "saves/slot"},
                                        {"LONG", 600, std::string(600, 'x')}};
        tx = lines;
        textfile_line_count = (int)tx.size();
        HISCORES_destroy_hiscores();
        HISCORES_create_hiscore_table(0, 0, 5, 8, 6);
        HISCORES_create_hiscore_table(7, 0, 3, 4, 2);
        ARRAY_destroy_datatables();
        datatable t;
        t.line_size = 3;
        t.line_count = 2;
        t.label_count = 1;
        t.label_rows = {1};
        t.values = {1, 2, 3, 4, 5, 6};
        datatable_data.push_back(t);
        // A table of ten columns, the shape special paths are built from.
        datatable path;
        path.line_size = 10;
        path.line_count = 2;
        path.values = {0, 1, 100, 0, 0, 0, 0, 0, 0, 0, 1, 3, 150, 50, 1, 1, 0, 9000, 0, 18000};
        datatable_data.push_back(path);
        number_of_datatables = 2;
        // A small tile world, current collision map included.
        make_synthetic_world({"..........", "...#..../.", "..hh...v..", "##########"});
        CONTROL_setup_everything();
        reset_game();
        scripting_interpret_guard_limit = 1000;
        OUTPUT_set_message_rate_limit(true);
    }

    void TearDown() override
    {
        FILE_end_config_file();
        SCRIPTING_reset_save_data();
        HISCORES_destroy_hiscores();
        ARRAY_destroy_datatables();
        destroy_synthetic_world();
        TEXTFILE_destroy();
        OUTPUT_set_message_rate_limit(false);
        scripting_interpret_guard_limit = INTERPRET_GUARD_DEFAULT;
        completely_exit_game = false;
        draw_debug_overlay = false;
        SCRIPTING_setup_everything();
    }

    void reset_game()
    {
        SCRIPTING_setup_everything();
        SCRIPTING_create_windows(2);
        SCRIPTING_set_up_window(0, 0, 0, 320, 240, 8, 4, 4);
        self = SCRIPTING_take_free_slot();
        SCRIPTING_append_to_processing_list(self);
        other = SCRIPTING_take_free_slot();
        SCRIPTING_append_to_processing_list(other);
        entity[other][ev::alive] = ALIVE_RUNNING;
        for (int id : {0, 1, 2, 7}) ARRAY_create_array(self, id, 4, 3, 2);
        EVENT_create_queue(self, 4);
        EVENT_create_queue(other, 4);
    }

    // A fresh entity for one that a line removed; the whole game again when
    // the pool has run out.
    int revive()
    {
        int e = SCRIPTING_take_free_slot();
        if (e < 0) return -1;
        SCRIPTING_append_to_processing_list(e);
        entity[e][ev::alive] = ALIVE_RUNNING;
        for (int id : {0, 1, 2, 7}) ARRAY_create_array(e, id, 4, 3, 2);
        EVENT_create_queue(e, 4);
        return e;
    }

    // Before every line: self runs, with hostile values in the variables the
    // lines name.
    void prepare_self()
    {
        if (!SCRIPTING_valid_entity(self) || entity[self][ev::alive] < 1) self = revive();
        if (!SCRIPTING_valid_entity(other) || entity[other][ev::alive] < 1) other = revive();
        if (self < 0 || other < 0 || self == other) reset_game();
        int32_t *v = entity[self];
        v[ev::alive] = ALIVE_RUNNING;
        v[ev::wait_counter] = 0;
        v[ev::window] = 0;
        v[HUGE_VALUE_VARIABLE] = INT_MAX;
        v[MINUS_ONE_VARIABLE] = -1;
        v[BAD_ENTITY_VARIABLE] = MAX_ENTITIES;
        v[LOW_VALUE_VARIABLE] = INT_MIN;
        v[OTHER_ENTITY_VARIABLE] = other;
    }

    void walk(int first, int last)
    {
        // Messages go to the error stream; KESTRAN_WALK_MESSAGES=1 shows them.
        bool quiet = !getenv("KESTRAN_WALK_MESSAGES");
        if (quiet) testing::internal::CaptureStderr();
        for (int opcode = first; opcode <= last; opcode++) {
            std::vector<script_source_line> lines = walk_lines(opcode);
            SCRIPTING_install_scripts({0}, lines);
            for (int line = 0; line < (int)lines.size(); line += 2) {
                prepare_self();
                SCRIPTING_interpret_script(self, line);
                // Some lines also run as a tick's call, which counts down a
                // wait the line before may have set up.
                if (line % 8 == 0) {
                    prepare_self();
                    entity[self][ev::resume_line] = line;
                    SCRIPTING_interpret_script(self, -1);
                }
            }
            // The pool keeps every slot on one of its lists.
            SCRIPTING_confirm_entity_counts();
            EXPECT_EQ(lost_entities, 0) << "opcode " << opcode << " (" << SCRIPTING_opcode_name(opcode) << ")";
            EXPECT_EQ(free_entities + used_entities + limboed_entities, MAX_ENTITIES) << "opcode " << opcode;
            reset_game();
        }
        if (quiet) testing::internal::GetCapturedStderr();
    }
};
} // namespace

// The range is walked in parts so that the parts run side by side.
TEST_F(opcode_walk, OpcodesFrom0To109NeitherTrapNorLoseEntities) { walk(0, 109); }
TEST_F(opcode_walk, OpcodesFrom110To219NeitherTrapNorLoseEntities) { walk(110, 219); }
TEST_F(opcode_walk, OpcodesFrom220To328NeitherTrapNorLoseEntities) { walk(220, SCRIPTING_OPCODE_COUNT + 2); }
