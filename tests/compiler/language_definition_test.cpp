// The sample game's language definition (game/SCRIPTLANGUAGE.TXT) and the
// designers' reference (docs/scripting.md): every command has a word, every
// word is documented with an example that compiles to it, and the compiled
// argument positions are the ones the engine reads.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "compiler/compiler_test_support.h"
#include "compiler/parser.h"
#include "script_runtime/opcodes.h"

namespace {
// Both paths point into the source tree, so the tests check the files that ship.
const std::string language_path = std::string(KESTRAN_SOURCE_DIR) + "/game/SCRIPTLANGUAGE.TXT";
const std::string reference_path = std::string(KESTRAN_SOURCE_DIR) + "/docs/scripting.md";

// These kinds are named for use in the expectations below; the other kinds there appear as bare
// numbers.
constexpr int32_t KIND_IGNORE = -10, KIND_NUMBER = -2, KIND_OFFSET = -5, KIND_LABEL = -6;

const compiler_word_list &list_named(const char *name)
{
    // The static empty list makes an unknown name give a reference that stays valid, so tests fail
    // on its contents instead of crashing.
    static const compiler_word_list none;
    const compiler_word_list *list = PARSER_list(PARSER_find_word_list_name(name));
    return list ? *list : none;
}

// The command word an archetype is for.
std::string command_of(const command_syntax_archetype &archetype)
{
    // The first alternate that comes from the command list and names a concrete word (not a
    // negative index) gives the command; an archetype with none gives "".
    for (const syntax_argument &argument : archetype.arguments) {
        for (const syntax_alternate &alternate : argument.alternates) {
            const compiler_word_list *list = PARSER_list(alternate.list);
            if (list && list->list_value == ARG_KIND_COMMAND && alternate.word >= 0) {
                return list->words[(size_t)alternate.word];
            }
        }
    }
    return "";
}

struct documented_command {
    std::string word;
    std::string example;
};

// The rows of the command tables, between "## Commands" and the next
// chapter: "| `WORD` | forms | text | `example` |".
std::vector<documented_command> documented_commands(const std::string &reference)
{
    std::vector<documented_command> rows;
    // Only the text from "## Commands" to the next "## " heading is scanned, or to the end of the
    // file when no heading follows.
    size_t start = reference.find("\n## Commands\n");
    if (start == std::string::npos) return rows;
    size_t end = reference.find("\n## ", start + 1);
    std::istringstream lines(reference.substr(start, end == std::string::npos ? std::string::npos : end - start));
    std::string line;
    while (std::getline(lines, line)) {
        // Only table rows that begin with a back-quoted word are considered.
        if (line.rfind("| `", 0) != 0) continue;
        // The word lies between the first back quote and the next one; the example lies between
        // the last two back quotes on the line.
        size_t word_end = line.find('`', 3);
        size_t example_end = line.rfind('`');
        size_t example_start = line.rfind('`', example_end - 1);
        // A row whose only back quotes surround the word has no example and is skipped.
        if (word_end == std::string::npos || example_start <= word_end) continue;
        rows.push_back({line.substr(3, word_end - 3), line.substr(example_start + 1, example_end - example_start - 1)});
    }
    return rows;
}

// The lines the reference says its examples assume.
std::string example_prelude(const std::string &reference)
{
    size_t heading = reference.find("## Names used in the examples");
    size_t start = reference.find("```\n", heading);
    size_t end = reference.find("```", start + 4);
    if (heading == std::string::npos || start == std::string::npos || end == std::string::npos) return "";
    // Returns the body of the first code block after the heading, without its fences.
    return reference.substr(start + 4, end - start - 4);
}

class LanguageDefinition : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The fixture files and a copy of the shipped language file go into the scratch folder,
        // where the definition is loaded by its bare file name.
        copy_fixture("language_examples", folder.path());
        folder.write("SCRIPTLANGUAGE.TXT", read_file(language_path));
        // The result is kept so that tests can check it, rather than SetUp failing on it.
        loaded = PARSER_load_language_definition("SCRIPTLANGUAGE.TXT");
    }
    scratch_folder folder;
    bool loaded = false;
};
} // namespace

TEST_F(LanguageDefinition, LoadsWithoutAnyMessage)
{
    EXPECT_TRUE(loaded);
    EXPECT_EQ(compiler_messages(), "");
    EXPECT_GT(command_syntax_archetype_list.size(), 300u);
}

TEST_F(LanguageDefinition, NamesAll272VariablesInIndexOrder)
{
    const compiler_word_list &variables = list_named("VARIABLE");
    EXPECT_EQ(variables.list_value, ARG_KIND_VARIABLE);
    // The variable list must hold exactly 272 names, with each value equal to its position and no
    // name repeated.
    ASSERT_EQ(variables.words.size(), 272u);
    std::set<std::string> names;
    for (size_t i = 0; i < variables.words.size(); i++) {
        EXPECT_EQ(variables.values[i], (int)i);
        EXPECT_TRUE(names.insert(variables.words[i]).second) << variables.words[i];
    }
    // These are the positions the engine reads by number; renaming or reordering variables must
    // keep them.
    std::map<std::string, int> engine = {{"PARENT", 3}, {"ID", 8},           {"ALIVE", 23},       {"X", 25},
                                         {"Y", 26},     {"SCRIPT", 34},      {"FINE_X", 39},      {"SPRITE", 63},
                                         {"FRAME", 64}, {"RESUME_LINE", 77}, {"ROTATION", 110},   {"WINDOW", 131},
                                         {"BOUNDS_LEFT", 197}, {"SPAWN_PARAMETER_1", 203}, {"DRAW_BUDDY", 266}};
    for (const auto &[name, index] : engine) EXPECT_EQ(variables.words[(size_t)index], name);
}

TEST_F(LanguageDefinition, EveryOpcodeWithAnEffectHasACommandWord)
{
    const compiler_word_list &commands = list_named("COMMAND");
    ASSERT_EQ(commands.list_value, ARG_KIND_COMMAND);
    // This collects the opcodes that have at least one command word.
    std::set<int> worded(commands.values.begin(), commands.values.end());
    for (int opcode = 0; opcode < SCRIPTING_OPCODE_COUNT; opcode++) {
        std::string name = SCRIPTING_opcode_name(opcode);
        // Four opcodes repeat another one's behaviour and need no word of their own.
        if (name.empty() || (name.size() > 4 && name.compare(name.size() - 4, 4, "_ALT") == 0)) continue;
        EXPECT_TRUE(worded.count(opcode)) << opcode << " " << name;
    }
    // The entity event queue commands.
    for (int opcode = 277; opcode <= 281; opcode++) EXPECT_TRUE(worded.count(opcode)) << opcode;
    for (size_t i = 0; i < commands.words.size(); i++) {
        int opcode = commands.values[i];
        // A command value is accepted if it is a named opcode or one of 277 to 281.
        bool known = (opcode >= 0 && opcode < SCRIPTING_OPCODE_COUNT && SCRIPTING_opcode_name(opcode)[0]) ||
                     (opcode >= 277 && opcode <= 281);
        EXPECT_TRUE(known) << commands.words[i] << " " << opcode;
    }
    // PARSER_is_word_in_list gives the word's position in the list, which then selects its value.
    EXPECT_EQ(commands.values[(size_t)PARSER_is_word_in_list(PARSER_find_word_list_name("COMMAND"), "STATE_DUMP", false)],
              op::STATE_DUMP);
    EXPECT_EQ(commands.values[(size_t)PARSER_is_word_in_list(PARSER_find_word_list_name("COMMAND"), "EXIT_GAME", false)],
              op::EXIT_GAME);
}

TEST_F(LanguageDefinition, ValueNamesAreNeverAmbiguous)
{
    const char *value_lists[] = {"VARIABLE", "CONSTANT", "KEYS"};
    std::map<std::string, std::string> owner;
    for (const char *name : value_lists) {
        for (const std::string &word : list_named(name).words) {
            auto inserted = owner.emplace(word, name);
            // A name found in two value lists fails, naming both lists.
            EXPECT_TRUE(inserted.second) << word << " is in " << inserted.first->second << " and " << name;
        }
    }
    // list_named returns the same object both times, so begin and end belong to one vector.
    std::set<std::string> commands(list_named("COMMAND").words.begin(), list_named("COMMAND").words.end());
    for (const char *name : {"FUNCTION", "FUNCTION_2", "FUNCTION_3", "MATH_OPERATION"}) {
        // Function and operator words must never also be command words.
        for (const std::string &word : list_named(name).words) EXPECT_FALSE(commands.count(word)) << word;
    }
}

TEST_F(LanguageDefinition, EveryCommandIsDocumentedWithAnExampleThatCompilesToIt)
{
    std::string reference = read_file(reference_path);
    ASSERT_FALSE(reference.empty());
    std::vector<documented_command> rows = documented_commands(reference);
    std::string prelude = example_prelude(reference);
    ASSERT_NE(prelude.find("#DEFINE"), std::string::npos);
    std::set<std::string> documented;
    for (const documented_command &row : rows) documented.insert(row.word);
    for (const std::string &word : list_named("COMMAND").words) {
        // LET is documented in a chapter of its own rather than as a table row.
        if (word == "LET") EXPECT_NE(reference.find("## LET"), std::string::npos);
        else EXPECT_TRUE(documented.count(word)) << word << " is not in docs/scripting.md";
    }
    ASSERT_GT(rows.size(), 250u);
    for (const documented_command &row : rows) {
        // The counts are recorded before each example, so only the example itself is checked for
        // new errors or messages.
        int errors = PARSER_error_count();
        size_t messages = PARSER_messages().size();
        error_current_script = "EXAMPLE";
        // The per-example state is reset, with the text read as a script rather than a language
        // file and earlier labels and aliases cleared, so one example cannot affect the next.
        reading_language_file = false;
        PARSER_clear_word_list(label_list_index);
        aliases_from.clear();
        aliases_to.clear();
        // The prelude supplies the names the examples use; the example is the last line read.
        PARSER_read_script_text(prelude + row.example + "\n", true, true);
        // The last parsed line is the example, so its archetype must be the documented command's.
        int archetype = PARSER_find_matching_archetype_for_line((int)parser_script.size() - 1);
        ASSERT_GE(archetype, 0) << row.example << "\n" << compiler_messages();
        EXPECT_EQ(command_of(command_syntax_archetype_list[(size_t)archetype]), row.word) << row.example;
        EXPECT_EQ(PARSER_error_count(), errors);
        EXPECT_EQ(PARSER_messages().size(), messages) << compiler_messages();
    }
}

TEST_F(LanguageDefinition, ArgumentsLandWhereTheEngineReadsThem)
{
    ASSERT_TRUE(loaded);
    struct expected_argument {
        size_t position;
        int32_t kind;
        int32_t value;
    };
    // Each case gives a script (a second line closes a block), the argument count of its first
    // compiled line, and selected positions with their expected kind and value.
    struct {
        std::string script;
        size_t count;
        std::vector<expected_argument> arguments;
    } cases[] = {
        // FOR: argument 1 the counter, 3 the start, 5 the end, 7 the step.
        {"FOR VAR_150 = 1 TO 5\nNEXT", 6, {{0, -4, 10}, {1, -12, 150}, {3, KIND_NUMBER, 1}, {5, KIND_NUMBER, 5}}},
        {"FOR X = 10 TO 0 STEP -5\nNEXT X", 8, {{0, -4, 10}, {1, -12, 25}, {3, KIND_NUMBER, 10}, {5, KIND_NUMBER, 0},
                                                 {7, KIND_NUMBER, -5}}},
        {"CYCLE FRAME FROM 0 TO 7 STEP 1", 8, {{0, -4, 15}, {1, -12, 64}, {3, KIND_NUMBER, 0}, {5, KIND_NUMBER, 7},
                                               {7, KIND_NUMBER, 1}}},
        // LET: an operator at 4, a three-value function at 3, bounds 4 and 2 places before the end.
        {"LET X = Y + 1", 6, {{0, -4, 6}, {3, -12, 26}, {4, -96, 1}, {5, KIND_NUMBER, 1}}},
        {"LET X = LERP 0 100 5000", 7, {{3, -96, 26}, {4, KIND_NUMBER, 0}, {6, KIND_NUMBER, 5000}}},
        {"LET X = X TOWARDS 100 2500", 7, {{3, -12, 25}, {4, KIND_IGNORE, 0}, {5, KIND_NUMBER, 100}}},
        {"LET X = ABS Y", 5, {{3, -96, 14}, {4, -12, 26}}},
        {"LET X = RANDOM 5 10", 6, {{3, -96, 17}, {4, KIND_NUMBER, 5}}},
        {"LET ROTATION = ROTATION + 500 WRAP 0 TO 35999", 10, {{6, -100, 0}, {7, KIND_NUMBER, 0}, {8, -100, 1}}},
        {"LET X = Y AT_MOST 5", 6, {{4, -100, 1}, {5, KIND_NUMBER, 5}}},
        {"LET X = Y ABOVE 5 BECOMES 0", 8, {{4, -100, 1}, {6, -100, 2}}},
        {"LET X = Y AT_MOST 9 AT_LEAST 1", 8, {{4, -100, 1}, {6, -100, 0}}},
        {"LET SPRITE = 3", 4, {{1, -12, 63}}},
        // Queries: the command word comes just before the first value the engine reads.
        {"LET X = DISTANCE ID PARENT", 6, {{0, KIND_IGNORE, 0}, {3, -4, 91}, {4, -12, 8}, {5, -12, 3}}},
        {"LET X Y = ZONE_X_EXTENT 3", 6, {{4, -4, 98}, {5, KIND_NUMBER, 3}}},
        {"LET X Y VAR_150 = PATH_POSITION 0 0 500 VAR_150", 10, {{5, -4, 16}, {6, KIND_NUMBER, 0}, {9, -12, 150}}},
        {"LET X Y = NEXT_EVENT", 5, {{4, -4, 280}}},
        {"LET X = FLAG SCORE", 5, {{3, -4, 14}, {4, -9, 0}}},
        {"LET X = COUNT_WHERE SCRIPT == ENEMY AMONG_ALL", 8, {{3, -4, 303}, {4, -12, 34}, {5, -7, 2}, {6, -8, 1}, {7, -3, 0}}},
        // Conditional commands: the jump after THEN.
        {"IF X < 3 THEN\nEND_IF", 6, {{0, -4, 5}, {2, -7, 0}, {5, KIND_OFFSET, 1}}},
        {"IF_KEY_HIT KEY_SPACE THEN\nEND_IF", 4, {{1, -16, 75}, {3, KIND_OFFSET, 1}}},
        {"IF_BUTTON_REPEAT 1 FIRE 20 5 THEN\nEND_IF", 7, {{2, -36, 4}, {6, KIND_OFFSET, 1}}},
        {"IF_INSIDE_COLLISION THEN\nEND_IF", 3, {{2, KIND_OFFSET, 1}}},
        {"IF_FLAG GAME_OVER == TRUE THEN\nEND_IF", 6, {{1, -9, 1}, {5, KIND_OFFSET, 1}}},
        {"WHILE X < 3\nEND_WHILE", 5, {{0, -4, 137}, {4, KIND_OFFSET, 1}}},
        {"DO\nLOOP_WHILE X < 3", 2, {{0, -4, 137}, {1, KIND_OFFSET, 1}}},
        {"SELECT X\nCASE 1\nEND_CASE\nEND_SELECT", 2, {{0, -4, 33}, {1, -12, 25}}},
        {"ON_COLLISION GOTO HIT\n.HIT\nEND_FRAME", 3, {{0, -4, 55}, {2, KIND_LABEL, 0}}},
        {"SPAWN_WITH_PARAMETERS BULLET 0 -8 AFTER_SELF 7 9", 7, {{1, -8, 0}, {4, -13, 2}, {5, KIND_NUMBER, 7}, {6, KIND_NUMBER, 9}}},
        {"ANIMATE ANIMATE_LOOP 0 4 5 VAR_150 PAUSE 20", 8, {{5, -12, 150}, {7, KIND_NUMBER, 20}}},
        {"PLAY_SOUND EXPLOSION 255 PAN 64", 5, {{1, -21, 1}, {2, KIND_NUMBER, 255}, {4, KIND_NUMBER, 64}}},
        // Commands whose optional arguments the engine tells apart by the length of the line.
        {"LET VAR_154 = PLAY_SOUND_CHANNEL ENGINE 200 PAN 32", 8, {{3, -4, 156}, {4, -21, 0}, {7, KIND_NUMBER, 32}}},
        {"LET VAR_154 = PLAY_SOUND_LOOPED ENGINE 200 AUTO_PAN", 7, {{3, -4, 158}, {5, KIND_NUMBER, 200}}},
        {"SPAWN_TEXT 0 9 LETTER TITLE AT_TAIL 0 160 100 8 0", 11, {{3, -8, 3}, {4, -28, 0}, {10, KIND_NUMBER, 0}}},
        {"SPAWN_TEXT 0 9 LETTER TITLE AT_TAIL 0 160 100 8 0 2 3 7", 14,
         {{11, KIND_NUMBER, 2}, {12, KIND_NUMBER, 3}, {13, KIND_NUMBER, 7}}},
        {"SPAWN_HISCORE_NAME 1 0 LETTER AT_TAIL 0 5 1 40 60 8 0 3", 13,
         {{6, KIND_NUMBER, 5}, {7, KIND_NUMBER, 1}, {12, KIND_NUMBER, 3}}},
        {"SPAWN_HISCORE_SCORE 1 0 LETTER AT_TAIL 0 5 1 1 40 60 8 0 3", 14, {{8, KIND_NUMBER, 1}, {13, KIND_NUMBER, 3}}},
        {"SPAWN_HISCORE_ENTRY 1 0 LETTER AT_TAIL 0 5 1 1 1 2 40 60 8 0", 15,
         {{10, KIND_NUMBER, 2}, {14, KIND_NUMBER, 0}}},
        {"SPAWN_ARRAY_TEXT 1 0 LETTER 4 AT_TAIL 0 40 80 8 0 3", 12, {{4, KIND_NUMBER, 4}, {11, KIND_NUMBER, 3}}},
        {"WRITE_TEXT 1 FIRST_CHILD TITLE 2 3", 6, {{2, -12, 4}, {3, -28, 0}, {5, KIND_NUMBER, 3}}},
        {"LET VAR_185 = READ_ARRAY ID 1 2 3 4", 9, {{3, -4, 110}, {4, -12, 8}, {8, KIND_NUMBER, 4}}},
        {"WRITE_ARRAY 5 ID 1 2 3 4", 7, {{1, KIND_NUMBER, 5}, {2, -12, 8}, {6, KIND_NUMBER, 4}}},
        {"LET VAR_181 = INSERT_SCORE_FROM_ARRAY 0 VAR_166 1 8", 8, {{3, -4, 196}, {7, KIND_NUMBER, 8}}},
        {"LET VAR_174 = NAMED_SAVE_EXISTS SLOT_1_NAME", 5, {{3, -4, 231}, {4, -28, 6}}},
        {"SAVE_MATCHING_ENTITIES GROUP == 2 1000", 5, {{1, -12, 2}, {2, -7, 2}, {4, KIND_NUMBER, 1000}}},
        {"IF_MULTI_TEXTURE THEN\nEND_IF", 3, {{0, -4, 240}, {2, KIND_OFFSET, 1}}},
        {"STATE_DUMP", 1, {{0, -4, 256}}},
        {"EXIT_GAME", 1, {{0, -4, 220}}},
    };
    for (const auto &c : cases) {
        // Only the first compiled line is checked; any other lines exist so that the block is
        // complete.
        const auto &lines = process_script_text(c.script + "\n");
        ASSERT_FALSE(lines.empty()) << c.script;
        const temp_tokenised_line &line = lines[0];
        // The argument count is checked first, so that the indexed reads below stay in range.
        ASSERT_EQ(line.arguments.size(), c.count) << c.script << "\n" << compiler_messages();
        for (const expected_argument &expected : c.arguments) {
            EXPECT_EQ(line.arguments[expected.position].type, expected.kind) << c.script << " @" << expected.position;
            EXPECT_EQ(line.arguments[expected.position].value, expected.value) << c.script << " @" << expected.position;
        }
    }
    // END_CASE resumes on END_SELECT itself, so that the selection ends.
    const auto &select = process_script_text("SELECT X\nCASE 1\nEND_CASE\nCASE 2\nEND_CASE\nEND_SELECT\n");
    // The lines are SELECT, CASE, END_CASE, CASE, END_CASE, END_SELECT; both END_CASE lines, at 2
    // and 4, must carry the same last value, 4.
    EXPECT_EQ(select[2].arguments.back().value, 4);
    EXPECT_EQ(select[4].arguments.back().value, 4);
    // None of the scripts in this test may leave a parser error.
    EXPECT_EQ(PARSER_error_count(), 0) << compiler_messages();
}
