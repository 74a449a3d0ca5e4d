/*
 * Checks the compiled script file from end to end. The fixture writes word lists that name the
 * scripts, loads the global parameter lists, assembles two scripts from text and writes them to
 * scriptfile.tsl. Each test then reloads, byte-swaps, rewrites or damages that file and loads it
 * again. Loading fills the shared tables scr, script_line_count, script_count and scr_lookup,
 * which loaded_lines flattens so that two whole loads compare with one equality. The same loaded
 * scripts are used to check label resolution from script_state_map.txt, the continue compatibility
 * id and the entity state block, and TearDown clears the globals for the next test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "compiler/global_param_list.h"
#include "script_runtime/entities.h"
#include "script_runtime/script_file.h"
#include "support/script_assembler.h"
#include "support/test_support.h"

namespace {
const char sample_scripts[] = "SCRIPT STARTUP\n"
                              "LET $150 0 1\n"
                              "LOOP_START\n"
                              "label again:\n"
                              "END_FRAME\n"
                              "SCRIPT MAIN_GAME_CONTROLLER\n"
                              "LET $3.40 0 n:$41\n"
                              "label RESTART_MAIN_LOOP:\n"
                              "  IF $150 2 1 0 @end\n"
                              "end> END_IF\n"
                              "END_FRAME\n";

// Each line becomes argument_count, indentation and command_index, followed by the kind, value and
// flags of every argument. Two tables therefore compare equal only if every line field and every
// argument field matches.
std::vector<std::vector<int32_t>> loaded_lines()
{
    std::vector<std::vector<int32_t>> lines;
    for (int l = 0; l < script_line_count; l++) {
        std::vector<int32_t> words = {scr[l].argument_count, scr[l].indentation, scr[l].command_index};
        for (int a = 0; a < scr[l].argument_count; a++) {
            words.push_back(scr[l].arguments[a].kind);
            words.push_back(scr[l].arguments[a].value);
            words.push_back(scr[l].arguments[a].flags);
        }
        lines.push_back(words);
    }
    return lines;
}

// Reinterprets the file as 32-bit words in the host byte order; any trailing bytes past a multiple
// of four are dropped.
std::vector<uint32_t> read_words(const std::string &name)
{
    std::string bytes = read_file(name);
    std::vector<uint32_t> words(bytes.size() / 4);
    memcpy(words.data(), bytes.data(), words.size() * 4);
    return words;
}

// A byte_count below words.size() * 4 truncates the file, which the fuzz test uses to cut it in
// the middle of a word; passing exactly words.size() * 4 writes every word.
void write_words(const std::string &name, const std::vector<uint32_t> &words, size_t byte_count)
{
    std::string bytes(reinterpret_cast<const char *>(words.data()), words.size() * 4);
    bytes.resize(byte_count);
    write_file(name, bytes);
}

struct compiled_scripts : ::testing::Test {
    scratch_folder folder;
    assembled_scripts scripts;
    void SetUp() override
    {
        // The word lists must be on disk before GPL_load_global_parameter_list reads them; STARTUP
        // and MAIN_GAME_CONTROLLER become scripts 0 and 1 in that order.
        write_word_lists(folder.path(), {{"SCRIPTS", {"STARTUP", "MAIN_GAME_CONTROLLER"}, ""}});
        GPL_load_global_parameter_list();
        scripts = assemble_scripts(sample_scripts);
        // An ASSERT inside SetUp stops the test body from running when the file could not be
        // written.
        ASSERT_TRUE(SCRIPTING_write_script_file("scriptfile.tsl", scripts.first_lines, scripts.lines));
    }
    void TearDown() override
    {
        SCRIPTING_destroy_all_scripts();
        GPL_destroy_lists();
    }
};
} // namespace

TEST_F(compiled_scripts, WrittenScriptsReloadToTheSameLines)
{
    // Installing the same assembled lines directly gives the reference table that the file load
    // must reproduce.
    SCRIPTING_install_scripts(scripts.first_lines, scripts.lines);
    auto installed = loaded_lines();
    // A successful load returns 0, but a refused header also returns 0 (see the damaged-header
    // test), so the counts are checked separately.
    ASSERT_EQ(SCRIPTING_load_script("scriptfile.tsl"), 0);
    EXPECT_EQ(script_count, 2);
    EXPECT_EQ(script_line_count, 9);
    // scr_lookup[s] is the first line of script s, and scr_lookup[script_count] holds the total
    // line count: here 0, 4 and 9.
    EXPECT_EQ(scr_lookup[0], 0);
    EXPECT_EQ(scr_lookup[1], 4);
    EXPECT_EQ(scr_lookup[2], 9);
    EXPECT_EQ(loaded_lines(), installed);
    // Header: T = S + 2L + 3A.
    std::vector<uint32_t> words = read_words(folder.path() + "/scriptfile.tsl");
    // Word 0 must equal word 1 plus twice word 2 plus three times word 4, with word 3 left out of
    // the sum. The file must be exactly five header words followed by word 0 further words.
    EXPECT_EQ(words[0], words[1] + 2 * words[2] + 3 * words[4]);
    EXPECT_EQ(words.size(), 5 + words[0]);
}

TEST_F(compiled_scripts, AFileOfTheOtherByteOrderLoadsTheSameLines)
{
    ASSERT_EQ(SCRIPTING_load_script("scriptfile.tsl"), 0);
    auto native = loaded_lines();
    std::vector<uint32_t> words = read_words("scriptfile.tsl");
    // __builtin_bswap32 reverses the bytes of each word, header included, so the rewritten file
    // holds the same content in the opposite byte order and the loader has to detect and undo
    // this.
    for (uint32_t &word : words) word = __builtin_bswap32(word);
    write_words("scriptfile.tsl", words, words.size() * 4);
    ASSERT_EQ(SCRIPTING_load_script("scriptfile.tsl"), 0);
    EXPECT_EQ(loaded_lines(), native);
}

TEST_F(compiled_scripts, ALineWithoutCommandWordHasCommandIndexZero)
{
    std::vector<script_source_line> lines(2);
    // command_index is the position of the last ARG_KIND_COMMAND argument. Arguments 1 and 2 are
    // both command words here, so this line gets 2.
    lines[0].arguments = {{ARG_KIND_VARIABLE, 3, 0}, {ARG_KIND_COMMAND, 6, 0}, {ARG_KIND_COMMAND, 1, 0}};
    lines[1].arguments = {{5, 5, 0}};
    ASSERT_TRUE(SCRIPTING_write_script_file("scriptfile.tsl", {0}, lines));
    ASSERT_EQ(SCRIPTING_load_script("scriptfile.tsl"), 0);
    EXPECT_EQ(scr[0].command_index, 2); // the last command word wins
    // A line with no command word falls back to index 0.
    EXPECT_EQ(scr[1].command_index, 0);
}

TEST_F(compiled_scripts, MissingFileIsReportedByTheResult)
{
    // A missing file gives 1, unlike the refused headers below, which give 0 and print a message.
    EXPECT_EQ(SCRIPTING_load_script("nothing_here.tsl"), 1);
}

TEST_F(compiled_scripts, ImplausibleHeadersAreRejectedWithAMessage)
{
    std::vector<uint32_t> words = read_words("scriptfile.tsl");
    // Each case overwrites one header word of a good file, for example word 0 with 50000000, far
    // past the file's real length, or word 2 with 0. Every variant must be refused with a message
    // on stderr and leave both counts at zero.
    struct {
        int word;
        uint32_t value;
    } cases[] = {{3, 99}, {0, 50000000}, {1, 0xFFFFFFFF}, {4, 7}, {2, 0}};
    for (const auto &c : cases) {
        std::vector<uint32_t> broken = words;
        broken[(size_t)c.word] = c.value;
        write_words("scriptfile.tsl", broken, broken.size() * 4);
        // CaptureStderr is a gtest internal; the text is only checked for being non-empty.
        testing::internal::CaptureStderr();
        EXPECT_EQ(SCRIPTING_load_script("scriptfile.tsl"), 0);
        EXPECT_FALSE(testing::internal::GetCapturedStderr().empty()) << c.word;
        EXPECT_EQ(script_line_count, 0) << c.word;
        EXPECT_EQ(script_count, 0) << c.word;
    }
}

TEST_F(compiled_scripts, TruncatedAndCorruptedFilesLoadNothingAndCrashNothing)
{
    std::vector<uint32_t> words = read_words("scriptfile.tsl");
    size_t bytes = words.size() * 4;
    // The fixed seed 2024 keeps the 400 rounds reproducible. The round number modulo 4 picks one
    // of four mutations: truncation, one word set to a random value, a small signed value in the
    // body past the five header words, or three single-bit flips.
    std::mt19937 random(2024);
    for (int round = 0; round < 400; round++) {
        std::vector<uint32_t> mutated = words;
        size_t length = bytes;
        switch (round % 4) {
        case 0: length = random() % bytes; break;
        case 1: mutated[random() % mutated.size()] = random(); break;
        // The unsigned subtraction wraps, giving values from -32 to 31 in two's complement. For
        // example, 5 - 32 stores 0xFFFFFFE5, which is -27.
        case 2: mutated[5 + random() % (mutated.size() - 5)] = (uint32_t)(int32_t)(random() % 64) - 32; break;
        default:
            for (int k = 0; k < 3; k++) mutated[random() % mutated.size()] ^= 1u << (random() % 32);
            break;
        }
        write_words("scriptfile.tsl", mutated, length);
        testing::internal::CaptureStderr();
        // The result is ignored; the test only requires that whatever tables remain afterwards are
        // consistent and readable.
        SCRIPTING_load_script("scriptfile.tsl");
        testing::internal::GetCapturedStderr();
        // Whatever loaded is self-consistent.
        for (int s = 0; s < script_count; s++) {
            // Each script start must lie within the loaded lines; script_line_count itself is
            // allowed.
            ASSERT_GE(scr_lookup[s], 0);
            ASSERT_LE(scr_lookup[s], script_line_count);
        }
        for (int l = 0; l < script_line_count; l++) {
            ASSERT_GE(scr[l].argument_count, 0);
            if (scr[l].argument_count > 0) {
                // command_index must point at an argument that exists.
                ASSERT_LT(scr[l].command_index, scr[l].argument_count);
                // The volatile read of the last argument cannot be optimised away, so an arguments
                // array shorter than argument_count shows up as a crash or under a memory checker.
                volatile int32_t touch = scr[l].arguments[scr[l].argument_count - 1].flags;
                (void)touch;
            }
        }
    }
}

TEST_F(compiled_scripts, LabelMapResolvesSavedPositionsInsideTheirScript)
{
    write_file("script_state_map.txt", "#SCRIPT_STATE_MAP\n\n"
                                       "LABEL BEFORE_ANY_SCRIPT 1\n"
                                       "SCRIPT NOT_A_SCRIPT\n"
                                       "LABEL IGNORED 0\n"
                                       "END_SCRIPT\n\n"
                                       "SCRIPT MAIN_GAME_CONTROLLER\n"
                                       "LABEL RESTART_MAIN_LOOP 1\n"
                                       "END_SCRIPT\n\n"
                                       "#END_OF_SCRIPT_STATE_MAP\n");
    ASSERT_EQ(SCRIPTING_load_script("scriptfile.tsl"), 0);
    ASSERT_EQ(scripting_state_label_entries.size(), 1u);
    EXPECT_EQ(scripting_state_label_entries[0].line, 5);
    // Resolving returns the label line plus the offset while the result stays inside the script. 5
    // + 3 = 8 is the last line of MAIN_GAME_CONTROLLER, while 5 + 4 = 9 equals scr_lookup[2] and
    // is refused.
    EXPECT_EQ(SCRIPTING_resolve_continue_state_line(1, "RESTART_MAIN_LOOP", 0), 5);
    EXPECT_EQ(SCRIPTING_resolve_continue_state_line(1, "RESTART_MAIN_LOOP", 3), 8);
    EXPECT_EQ(SCRIPTING_resolve_continue_state_line(1, "RESTART_MAIN_LOOP", 4), -1); // past the script's end
    EXPECT_EQ(SCRIPTING_resolve_continue_state_line(1, "RESTART_MAIN_LOOP", -2), -1);
    EXPECT_EQ(SCRIPTING_resolve_continue_state_line(0, "RESTART_MAIN_LOOP", 0), -1); // not persistent
    EXPECT_EQ(SCRIPTING_resolve_continue_state_line(1, "IGNORED", 0), -1);
}

TEST_F(compiled_scripts, FingerprintChangesOnlyWithPersistentScripts)
{
    ASSERT_EQ(SCRIPTING_load_script("scriptfile.tsl"), 0);
    // The id is taken after a file load and compared after later direct installs, so installing
    // scripts must recompute it.
    int original = SCRIPTING_get_continue_compatibility_build_id();
    EXPECT_GE(original, 0);
    // Editing STARTUP must leave the id alone, while editing MAIN_GAME_CONTROLLER, even a single
    // flag bit, must change it.
    assembled_scripts changed = scripts;
    changed.lines[1].arguments.push_back({ASSEMBLER_CONSTANT_KIND, 1, 0}); // in STARTUP
    SCRIPTING_install_scripts(changed.first_lines, changed.lines);
    EXPECT_EQ(SCRIPTING_get_continue_compatibility_build_id(), original);
    changed = scripts;
    changed.lines[4].arguments[1].flags ^= ARG_FLAG_NEGATE; // in MAIN_GAME_CONTROLLER
    SCRIPTING_install_scripts(changed.first_lines, changed.lines);
    EXPECT_NE(SCRIPTING_get_continue_compatibility_build_id(), original);
}

TEST_F(compiled_scripts, WritingNeverLeavesAPartialFile)
{
    std::string before = read_file("scriptfile.tsl");
    testing::internal::CaptureStderr();
    // Writing one script start with no lines fails, and the previous file must still be byte for
    // byte what it was.
    EXPECT_FALSE(SCRIPTING_write_script_file("scriptfile.tsl", {0}, {}));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(read_file("scriptfile.tsl"), before);
}

namespace {
// Variables named V0..V271 except the ones the state block names.
word_list_spec state_variables(int alive_index)
{
    // alive_index places ALIVE; the state block test moves it from 23 to 100 to change which
    // variables count. Index 115 keeps its numbered name.
    word_list_spec list = numbered_variable_list();
    list.words[(size_t)alive_index] = "ALIVE";
    list.words[77] = "RESUME_LINE";
    list.words[112] = "WAIT_RESUME_LINE";
    list.words[116] = "COLLISION_LINE";
    return list;
}

std::string state_block(int e)
{
    // The block goes to an anonymous temporary file, and ftell after writing gives its length.
    // Resizing to the bytes actually read guards against a short read.
    FILE *file = tmpfile();
    SCRIPTING_output_entity_state_overrides_to_file(e, file);
    std::string text((size_t)ftell(file), '\0');
    rewind(file);
    size_t got = fread(text.data(), 1, text.size(), file);
    fclose(file);
    text.resize(got);
    return text;
}
} // namespace

TEST(ScriptStateBlock, PersistentScriptsSaveTheirLinePositionsAsLabels)
{
    scratch_folder folder;
    assembled_scripts scripts = assemble_scripts("SCRIPT STARTUP\n"
                                                 "END_FRAME\n"
                                                 "SCRIPT MAIN_GAME_CONTROLLER\n"
                                                 "LOOP_START\n"
                                                 "END_FRAME\n"
                                                 "SCRIPT GENERIC_LEVEL_ENEMY\n"
                                                 "LOOP_START\n"  // 3: PATROL
                                                 "END_FRAME\n"   // 4
                                                 "END_FRAME\n"   // 5: HIT
                                                 "END_FRAME\n"); // 6
    ASSERT_TRUE(SCRIPTING_write_script_file("scriptfile.tsl", scripts.first_lines, scripts.lines));
    write_file("script_state_map.txt", "#SCRIPT_STATE_MAP\n\nSCRIPT GENERIC_LEVEL_ENEMY\nLABEL PATROL 0\n"
                                       "LABEL HIT 2\nEND_SCRIPT\n\n#END_OF_SCRIPT_STATE_MAP\n");
    write_word_lists(folder.path(),
                     {{"SCRIPTS", {"STARTUP", "MAIN_GAME_CONTROLLER", "GENERIC_LEVEL_ENEMY"}, ""}, state_variables(23)});
    GPL_load_global_parameter_list();
    ASSERT_EQ(SCRIPTING_load_script("scriptfile.tsl"), 0);
    ASSERT_EQ(scripting_state_label_entries.size(), 2u);

    int enemy = 10, controller = 11, plain = 12;
    // The enemy runs script 2. Its line variables at 3 and 5 match PATROL and HIT exactly, while
    // the value 4 and variable 115 match no label and stay out of the block.
    entity[enemy][ev::script] = 2;
    entity[enemy][77] = 3;   // PATROL
    entity[enemy][112] = 4;  // no label there
    entity[enemy][116] = 5;  // HIT
    entity[enemy][115] = 99; // no label there
    // The controller's block names RESTART_MAIN_LOOP + 0 for both resume lines, although neither
    // variable is set here and no such label exists in these scripts.
    entity[controller][ev::script] = 1;
    entity[plain][ev::script] = 0;
    entity[plain][77] = 3;
    EXPECT_EQ(state_block(enemy), "\t\t#START_OF_STATE_COUNT = 2\n"
                                  "\t\t\t#ENTITY_STATE 'RESUME_LINE' = 'PATROL' + 0\n"
                                  "\t\t\t#ENTITY_STATE 'COLLISION_LINE' = 'HIT' + 0\n"
                                  "\t\t#END_OF_STATES\n");
    EXPECT_EQ(state_block(controller), "\t\t#START_OF_STATE_COUNT = 2\n"
                                       "\t\t\t#ENTITY_STATE 'RESUME_LINE' = 'RESTART_MAIN_LOOP' + 0\n"
                                       "\t\t\t#ENTITY_STATE 'WAIT_RESUME_LINE' = 'RESTART_MAIN_LOOP' + 0\n"
                                       "\t\t#END_OF_STATES\n");
    // Script 0 has no labels, so setting variable 77 gives no state, and entity -1 yields the same
    // empty block.
    EXPECT_EQ(state_block(plain), "\t\t#START_OF_STATE_COUNT = 0\n\t\t#END_OF_STATES\n");
    EXPECT_EQ(state_block(-1), "\t\t#START_OF_STATE_COUNT = 0\n\t\t#END_OF_STATES\n");

    // Only variables from ALIVE onwards count: with ALIVE at 100 the resume line is left out.
    GPL_destroy_lists();
    write_word_lists(folder.path(),
                     {{"SCRIPTS", {"STARTUP", "MAIN_GAME_CONTROLLER", "GENERIC_LEVEL_ENEMY"}, ""}, state_variables(100)});
    GPL_load_global_parameter_list();
    EXPECT_EQ(state_block(enemy), "\t\t#START_OF_STATE_COUNT = 1\n"
                                  "\t\t\t#ENTITY_STATE 'COLLISION_LINE' = 'HIT' + 0\n"
                                  "\t\t#END_OF_STATES\n");
    EXPECT_EQ(state_block(controller), "\t\t#START_OF_STATE_COUNT = 1\n"
                                       "\t\t\t#ENTITY_STATE 'WAIT_RESUME_LINE' = 'RESTART_MAIN_LOOP' + 0\n"
                                       "\t\t#END_OF_STATES\n");
    // entity is shared with other tests, so every variable set here is cleared before the scripts
    // and lists are destroyed.
    for (int e : {enemy, controller, plain}) {
        for (int v : {(int)ev::script, 77, 112, 115, 116}) entity[e][v] = 0;
    }
    SCRIPTING_destroy_all_scripts();
    GPL_destroy_lists();
}
