// The decoded form of the scripts must run exactly as the commands' general
// paths do: every script is run both ways over the same world and the
// worlds, flags, line counts and messages compared.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "compiler/global_param_list.h"
#include "compiler/parser.h"
#include "geometry/math_stuff.h"
#include "script_runtime/entities.h"
#include "script_runtime/interpreter.h"
#include "script_runtime/opcodes.h"
#include "script_runtime/script_decode.h"
#include "script_runtime/script_file.h"
#include "script_runtime/scripting.h"
#include "script_runtime/spawning.h"
#include "support/script_assembler.h"
#include "support/test_support.h"

namespace {
// What two runs are compared by: the entity records followed by the two list heads, every flag,
// the lines run per interpret call or per tick, and the captured standard error.
struct world {
    std::vector<int32_t> entities;
    std::vector<int> flags;
    std::vector<int> lines_run;
    std::string messages;
};

// The records of the given entities (all of them when none are given).
world snapshot(std::vector<int> lines_run, std::string messages, const std::vector<int> &only = {})
{
    world w;
    if (only.empty()) {
        // The whole entity table is copied, so any entity the scripts spawned or freed is compared
        // as well.
        w.entities.assign(&entity[0][0], &entity[0][0] + MAX_ENTITIES * ENTITY_VARIABLES);
    } else {
        for (int e : only) w.entities.insert(w.entities.end(), entity[e], entity[e] + ENTITY_VARIABLES);
    }
    // The list heads are appended after the records, so a run that orders its lists differently
    // fails even when every record matches.
    w.entities.push_back(first_processed_entity_in_list);
    w.entities.push_back(first_limbo_entity_in_list);
    w.flags.assign(flag_array, flag_array + flag_count);
    w.lines_run = std::move(lines_run);
    w.messages = std::move(messages);
    return w;
}

void expect_same(const world &general, const world &decoded, const std::string &what)
{
    EXPECT_EQ(general.lines_run, decoded.lines_run) << what;
    EXPECT_EQ(general.flags, decoded.flags) << what;
    EXPECT_EQ(general.messages, decoded.messages) << what;
    ASSERT_EQ(general.entities.size(), decoded.entities.size());
    // Equal tables take the memcmp path. Otherwise only the first differing value is reported.
    // With a partial snapshot, the entity number is the position in the given list, not a slot.
    if (memcmp(general.entities.data(), decoded.entities.data(), general.entities.size() * sizeof(int32_t)) == 0) return;
    for (size_t i = 0; i < general.entities.size(); i++) {
        if (general.entities[i] != decoded.entities[i]) {
            ADD_FAILURE() << what << ": entity " << i / ENTITY_VARIABLES << " variable " << i % ENTITY_VARIABLES
                          << " is " << decoded.entities[i] << " decoded but " << general.entities[i] << " generally";
            return;
        }
    }
}

// ------------------------------------------------------------ random lines

script_argument random_value(std::mt19937 &random, int entities)
{
    // Includes variable numbers near 150, the ends of the int32 range (to reach overflow) and 271
    // and 272 (to reach slots beyond the record). Half of the flag sets are empty.
    static const int32_t values[] = {0, 1, 2, 3, 7, 150, 151, 152, 153, 271, 272, -1, -5, 1000000, 2147483647,
                                     -2147483647 - 1};
    static const int32_t flag_sets[] = {0, 0, 0, 0, ARG_FLAG_NEGATE, ARG_FLAG_INVERT, ARG_FLAG_NEGATE | ARG_FLAG_INVERT,
                                        ARG_FLAG_IDENTITY};
    script_argument a{ASSEMBLER_CONSTANT_KIND, values[random() % 16], flag_sets[random() % 8]};
    // Cases 0 to 2 make a variable 150 to 155. Case 3 keeps the table constant. Case 4 makes an
    // empty argument once in eight, and otherwise uses the table value as a variable number,
    // reaching -1, 271 and 272. The rest make a small constant from -2 to 17.
    switch (random() % 6) {
    case 0:
    case 1:
    case 2: a.kind = ARG_KIND_VARIABLE; a.value = 150 + (int32_t)(random() % 6); break;
    case 3: break;
    case 4: a.kind = random() % 8 == 0 ? ARG_KIND_EMPTY : ARG_KIND_VARIABLE; break;
    default: a.value = (int32_t)(random() % 20) - 2; break;
    }
    if (a.flags & ARG_FLAG_IDENTITY) {
        // With the identity flag, the value is a variable 150 to 155 and the kind is 160 or, once
        // in four, 300.
        a.kind = random() % 4 == 0 ? 300 : 160; // variable 160 holds an entity id
        a.value = 150 + (int32_t)(random() % 6);
    }
    (void)entities;
    return a;
}

script_source_line random_line(std::mt19937 &random, int line_count)
{
    script_source_line line;
    auto value = [&] { return random_value(random, 8); };
    auto target = [&] {
        // The target ranges from -1 to line_count, for example -1 to 10 for ten lines, so jumps
        // before the first line and past the last are exercised.
        int32_t t = (int32_t)(random() % (unsigned)(line_count + 2)) - 1;
        return script_argument{-5, t, 0};
    };
    // Shapes 0 to 5 make LET, 6 to 8 IF or ELSE_IF, 9 END_IF or ELSE, 10 a flag, call, return or
    // loop line, and 11 END_FRAME.
    int shape = (int)(random() % 12);
    if (shape <= 5) {
        // LET: plain value, an operation, or a form the decoder leaves alone.
        line.arguments = {{ARG_KIND_COMMAND, op::LET, 0}, value(), {-10, 1, 0}, value()};
        int extra = (int)(random() % 4);
        if (extra >= 1) {
            // The operation is mostly 1 to 3. Once in eight, it is any code up to 39, reaching
            // operations the decoder leaves to the general path.
            int32_t operation = (int32_t)(random() % 8 == 0 ? random() % 40 : 1 + random() % 3);
            line.arguments.push_back({ARG_KIND_OPERATION, operation, random() % 10 == 0 ? ARG_FLAG_NEGATE : 0});
            line.arguments.push_back(value());
        }
        if (extra == 3) {
            line.arguments.push_back({ARG_KIND_BOUNDS, (int32_t)(random() % 2), 0});
            line.arguments.push_back(value());
        }
    } else if (shape <= 8) {
        // The comparison code is mostly 0 to 5, and once in seven up to 11. The last test expects
        // code 6 not to be specialised, so the higher codes reach the general path.
        int32_t code = (int32_t)(random() % 7 == 0 ? random() % 12 : random() % 6);
        int opcode = random() % 4 == 0 ? op::ELSE_IF : op::IF;
        line.arguments = {{ARG_KIND_COMMAND, opcode, 0}, value(), {-7, code, random() % 12 == 0 ? ARG_FLAG_INVERT : 0},
                          value(), {-10, 0, 0}, target()};
    } else if (shape == 9) {
        line.arguments = {{ARG_KIND_COMMAND, random() % 2 ? op::END_IF : op::ELSE, 0}, target()};
    } else if (shape == 10) {
        int kind = (int)(random() % 6);
        if (kind == 0) line.arguments = {{ARG_KIND_COMMAND, op::SET_FLAG, 0}, {-9, (int32_t)(random() % 3), 0}, value()};
        else if (kind == 1) line.arguments = {{ARG_KIND_COMMAND, op::GOSUB_LABEL, 0}, target()};
        else if (kind == 2) line.arguments = {{ARG_KIND_COMMAND, op::RETURN, 0}};
        else if (kind == 3) line.arguments = {{ARG_KIND_COMMAND, op::LOOP_START, 0}};
        else if (kind == 4) {
            // Short loops, so that a wrong count shows before the guard stops the script.
            auto small = [&] {
                return random() % 4 ? script_argument{ASSEMBLER_CONSTANT_KIND, (int32_t)(random() % 5), 0} : value();
            };
            line.arguments = {{ARG_KIND_COMMAND, op::FOR, 0}, {ARG_KIND_VARIABLE, 150 + (int32_t)(random() % 3), 0},
                              {-10, 1, 0}, small(), {-10, 2, 0}, small()};
            // Sometimes a step from -2 to 2 is added, so that zero and negative steps are
            // exercised too.
            if (random() % 2) line.arguments.push_back({ASSEMBLER_CONSTANT_KIND, (int32_t)(random() % 5) - 2, 0});
            line.indentation = (int32_t)(random() % 2);
        } else {
            line.arguments = {{ARG_KIND_COMMAND, op::NEXT, 0}};
            line.indentation = (int32_t)(random() % 2);
        }
    } else {
        line.arguments = {{ARG_KIND_COMMAND, op::END_FRAME, 0}};
    }
    return line;
}

// Both runs use the same seed, so the entity variables and the run order match. Only the choice of
// forms differs.
world run_random(const assembled_scripts &scripts, bool specialised, int seed)
{
    SCRIPTING_set_specialised_forms(specialised);
    SCRIPTING_install_scripts(scripts.first_lines, scripts.lines);
    SCRIPTING_setup_everything();
    std::mt19937 random((unsigned)seed);
    std::vector<int> ids;
    for (int i = 0; i < 6; i++) {
        int e = take_running_entity();
        entity[e][ev::resume_line] = 0;
        for (int v = 150; v < 160; v++) entity[e][v] = (int32_t)(random() % 2000) - 1000;
        ids.push_back(e);
    }
    // Variable 160 of each entity names the next entity in the ring, except the fourth, which
    // holds 9999 instead.
    for (size_t i = 0; i < ids.size(); i++) entity[ids[i]][160] = i == 3 ? 9999 : ids[(i + 1) % ids.size()];
    std::vector<int> lines_run;
    // Standard error is captured so the messages from both paths are compared as well.
    testing::internal::CaptureStderr();
    for (int tick = 0; tick < 4; tick++) {
        for (int e : ids) {
            // Each interpret call's returned line count is recorded, but only for entities whose
            // alive is still at least 1 at that tick.
            if (entity[e][ev::alive] >= 1) lines_run.push_back(SCRIPTING_interpret_script(e, -1));
        }
    }
    std::string messages = testing::internal::GetCapturedStderr();
    return snapshot(lines_run, messages, ids);
}

// ------------------------------------------------------------ whole projects

// STARTUP and, beside it, one entity for each further script named.
void run_project(bool specialised, int ticks, const std::vector<std::string> &also, world &out)
{
    SCRIPTING_set_specialised_forms(specialised);
    SCRIPTING_setup_everything();
    SCRIPTING_spawn_entity_by_name("STARTUP", 0, 0, 1, 2, 0);
    int startup = first_processed_entity_in_list;
    for (size_t i = 0; i < also.size(); i++) {
        int e = SCRIPTING_spawn_entity(startup, GPL_find_word_value("SCRIPTS", also[i].c_str()), 0, 0, PLACE_TAIL, -1);
        ASSERT_GE(e, 0);
        // Each extra entity gets fixed values from -100 to 299 in variables 150 to 162. For
        // example, i = 0 and v = 150 give 4650 % 400 - 100 = 150.
        for (int v = 150; v < 163; v++) entity[e][v] = (int32_t)(i * 977 + (size_t)v * 31) % 400 - 100;
    }
    std::vector<int> lines_run;
    testing::internal::CaptureStderr();
    for (int tick = 0; tick < ticks; tick++) {
        SCRIPTING_process_entities();
        // script_lines_executed is recorded after each tick, so a difference shows at the tick
        // where the paths part.
        lines_run.push_back(script_lines_executed);
    }
    std::string messages = testing::internal::GetCapturedStderr();
    out = snapshot(lines_run, messages);
}

int specialised_line_count()
{
    // Specialised forms are switched on so that decoding yields them. They stay on afterwards.
    SCRIPTING_set_specialised_forms(true);
    int count = 0;
    for (int l = 0; l < script_line_count; l++) count += SCRIPTING_decode_line(l).form > form::NOTHING;
    return count;
}
} // namespace

TEST(ScriptDecode, RandomLinesRunAlikeDecodedAndThroughTheGeneralPaths)
{
    scratch_folder folder; // a lost last entity writes a state dump
    MATH_setup_trig_tables(MATH_DEFAULT_ARCANGLE_SCALAR, MATH_DEFAULT_ANGLE_SCALAR);
    int saved_guard = scripting_interpret_guard_limit;
    // A low guard makes random endless loops stop quickly. The old limit is restored after the
    // rounds.
    scripting_interpret_guard_limit = 1000;
    std::mt19937 random(777);
    int specialised = 0;
    for (int round = 0; round < 100; round++) {
        assembled_scripts scripts;
        scripts.first_lines = {0};
        int count = 4 + (int)(random() % 24);
        scripts.lines.push_back({{{ARG_KIND_COMMAND, op::LOOP_START, 0}}, 0});
        // The fill stops before count - 1 lines, but a FOR block can push past that, so the script
        // may be longer than the count the jump targets were drawn for.
        while ((int)scripts.lines.size() < count - 1) {
            if (random() % 5 == 0) {
                // A counted loop of a few passes around a few lines.
                int32_t from = (int32_t)(random() % 4), to = (int32_t)(random() % 4);
                scripts.lines.push_back({{{ARG_KIND_COMMAND, op::FOR, 0},
                                          {ARG_KIND_VARIABLE, 150 + (int32_t)(random() % 3), 0},
                                          {-10, 1, 0},
                                          {ASSEMBLER_CONSTANT_KIND, from, 0},
                                          {-10, 2, 0},
                                          {ASSEMBLER_CONSTANT_KIND, to, 0}},
                                         0});
                for (int body = (int)(random() % 3); body > 0; body--) {
                    script_source_line inner = random_line(random, count);
                    inner.indentation = 1;
                    scripts.lines.push_back(inner);
                }
                scripts.lines.push_back({{{ARG_KIND_COMMAND, op::NEXT, 0}}, 0});
            } else {
                scripts.lines.push_back(random_line(random, count));
            }
        }
        scripts.lines.push_back({{{ARG_KIND_COMMAND, op::END_FRAME, 0}}, 0});
        // The same round number seeds both runs, so the two worlds start identical.
        world general = run_random(scripts, false, round);
        world decoded = run_random(scripts, true, round);
        expect_same(general, decoded, "round " + std::to_string(round));
        specialised += specialised_line_count();
    }
    EXPECT_GT(specialised, 150); // the rounds do exercise the specialised forms
    scripting_interpret_guard_limit = saved_guard;
    SCRIPTING_set_specialised_forms(true);
    SCRIPTING_destroy_all_scripts();
}

TEST(ScriptDecode, ProjectsRunAlikeDecodedAndThroughTheGeneralPaths)
{
    MATH_setup_trig_tables(MATH_DEFAULT_ARCANGLE_SCALAR, MATH_DEFAULT_ANGLE_SCALAR);
    const std::string source = KESTRAN_SOURCE_DIR;
    struct {
        const char *name;
        std::string folder;       // a project folder holding "kestran"
        std::string scripts_from; // the scripts instead of the project's own, or ""
        std::vector<std::string> also;
        int ticks;
    } projects[] = {
        {"sample game", source + "/game", "", {}, 120},
        {"runtime_startup", std::string(KESTRAN_FIXTURES) + "/runtime_startup", "", {}, 60},
        {"language_examples", std::string(KESTRAN_FIXTURES) + "/language_examples", "", {}, 60},
        {"benchmark scripts", source + "/game", source + "/bench/project/scripts", {"UPDATE", "UPDATE_RICH"}, 200},
    };
    for (const auto &project : projects) {
        scratch_folder folder;
        // The sample game is copied by its helper and the other fixtures recursively. Every
        // project gets the language file from the sample game.
        if (project.folder == source + "/game") copy_sample_game(folder.path());
        else std::filesystem::copy(project.folder, folder.path(), std::filesystem::copy_options::recursive);
        folder.write("SCRIPTLANGUAGE.TXT", read_file(source + "/game/SCRIPTLANGUAGE.TXT"));
        if (!project.scripts_from.empty()) {
            // Only the benchmark's scripts (the game's tables name its own).
            std::filesystem::remove_all(folder.path() + "/kestran/datatables");
            std::filesystem::remove_all(folder.path() + "/kestran/scripts");
            std::filesystem::copy(project.scripts_from, folder.path() + "/kestran/scripts",
                                  std::filesystem::copy_options::recursive);
            folder.write("kestran/FLAG.TXT", read_file(source + "/bench/project/FLAG.TXT"));
        }
        testing::internal::CaptureStderr();
        // The parser's messages are captured and dropped, so they do not mix with the runs'
        // captured messages.
        bool compiled = PARSER_parse("SCRIPTLANGUAGE.TXT");
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(compiled) << project.name;
        GPL_load_global_parameter_list();
        ASSERT_EQ(SCRIPTING_load_script("scriptfile.tsl"), 0) << project.name;
        SCRIPTING_load_prefabs();
        // The count is taken once, after loading, while the project's scripts are installed.
        int forms = specialised_line_count();
        world general, decoded;
        run_project(false, project.ticks, project.also, general);
        run_project(true, project.ticks, project.also, decoded);
        expect_same(general, decoded, project.name);
        // The last tick must have run some lines, so a project that does nothing cannot pass by
        // matching itself.
        EXPECT_GT(decoded.lines_run.back(), 0) << project.name;
        // language_examples is exempt from the minimum of specialised forms.
        if (std::string(project.name) != "language_examples") {
            EXPECT_GT(forms, 5) << project.name;
        }
        SCRIPTING_free_prefabs();
        SCRIPTING_destroy_all_scripts();
        GPL_destroy_lists();
    }
    SCRIPTING_set_specialised_forms(true);
}

TEST(ScriptDecode, LinesTheFileFixesDecodeToSpecialisedFormsAndOthersKeepTheirOpcode)
{
    install_scripts("LET $150 0 42\n"                 // 0
                    "LET $150 0 $151 op:1 5\n"        // 1
                    "LET $150 0 9 op:2 $151\n"        // 2
                    "LET $150 0 $151 op:16 $152\n"    // 3
                    "LET $150 0 $272\n"               // 4: outside the record: the general path reports it
                    "LET $3.150 0 1\n"                // 5: another entity's variable
                    "LET $150 0 n:$151\n"             // 6
                    "IF $150 4 10 0 @end\n"           // 7
                    "IF $150 6 10 0 @end\n"           // 8: code 6 is not specialised
                    "end> END_IF\n"                   // 9
                    "#400\n");                        // 10: no such command
    struct {
        int line;
        int form;
    } cases[] = {{0, form::LET_CONSTANT},         {1, form::LET_ADD_VARIABLE_CONSTANT},
                 {2, form::LET_SUBTRACT_FROM_CONSTANT}, {3, form::LET_OPERATION},
                 {4, op::LET},                    {5, op::LET},
                 {6, form::LET_NEGATED_VARIABLE}, {7, form::IF_VARIABLE_CONSTANT},
                 {8, op::IF},                     {9, form::END_IF},
                 {10, form::NOTHING}};
    for (const auto &c : cases) EXPECT_EQ(SCRIPTING_decode_line(c.line).form, c.form) << "line " << c.line;
    EXPECT_EQ(SCRIPTING_decode_line(7).jump, 9);
    // Lines that are not specialised keep their own opcode as their form and in the opcode field.
    EXPECT_EQ(SCRIPTING_decode_line(8).opcode, op::IF);
    EXPECT_EQ(SCRIPTING_decode_line(9).opcode, op::END_IF);
    // A line number outside the script decodes to NOTHING.
    EXPECT_EQ(SCRIPTING_decode_line(-1).form, form::NOTHING);
    SCRIPTING_destroy_all_scripts();
}
