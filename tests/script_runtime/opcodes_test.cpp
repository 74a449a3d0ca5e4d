// The opcode table of the script reference (docs/scripting.md) against the
// engine's opcodes and the language definition's command words: every opcode
// from 0 to 325 has one line, naming the words that compile to it, and the
// opcodes it calls no-ops are exactly those the engine gives no behaviour.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

#include "script_runtime/opcodes.h"
#include "support/test_support.h"

namespace {
// The "#NUMBERED COMMAND" list of the language definition: opcode -> words.
std::map<int, std::set<std::string>> command_words()
{
    std::string language = read_file(std::string(KESTRAN_SOURCE_DIR) + "/game/SCRIPTLANGUAGE.TXT");
    std::map<int, std::set<std::string>> words;
    size_t start = language.find("#NUMBERED COMMAND -4\n");
    if (start == std::string::npos) return words;
    std::istringstream lines(language.substr(start));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line) && line.rfind("#END", 0) != 0) {
        std::istringstream fields(line);
        int opcode = -1;
        std::string word;
        if (fields >> opcode >> word) words[opcode].insert(word);
    }
    return words;
}

struct opcode_row {
    std::set<std::string> words; // the backquoted words of the command column
    bool no_op = false;
};

// The rows "| n | command | described in |" of the "## Opcodes" chapter.
std::map<int, opcode_row> documented_opcodes(int &rows)
{
    std::string reference = read_file(std::string(KESTRAN_SOURCE_DIR) + "/docs/scripting.md");
    std::map<int, opcode_row> table;
    rows = 0;
    size_t start = reference.find("\n## Opcodes\n");
    if (start == std::string::npos) return table;
    size_t end = reference.find("\n## ", start + 1);
    std::istringstream lines(reference.substr(start, end - start));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.size() < 3 || line[0] != '|' || line[2] < '0' || line[2] > '9') continue;
        rows++;
        int opcode = std::stoi(line.substr(2));
        size_t command_start = line.find('|', 2);
        size_t command_end = line.find('|', command_start + 1);
        std::string command = line.substr(command_start + 1, command_end - command_start - 1);
        opcode_row &row = table[opcode];
        row.no_op = command.find("does nothing") != std::string::npos;
        // "does what `X`" names the command it behaves like, not its own word.
        if (command.find("does what") != std::string::npos) continue;
        for (size_t tick = command.find('`'); tick != std::string::npos; tick = command.find('`', tick + 1)) {
            size_t close = command.find('`', tick + 1);
            if (close == std::string::npos) break;
            row.words.insert(command.substr(tick + 1, close - tick - 1));
            tick = close;
        }
    }
    return table;
}
} // namespace

TEST(Opcodes, EveryOpcodeHasOneLineInTheScriptReference)
{
    int rows = 0;
    std::map<int, opcode_row> table = documented_opcodes(rows);
    std::map<int, std::set<std::string>> words = command_words();
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(rows, SCRIPTING_OPCODE_COUNT);
    for (int opcode = 0; opcode < SCRIPTING_OPCODE_COUNT; opcode++) {
        SCOPED_TRACE(testing::Message() << "opcode " << opcode << " " << SCRIPTING_opcode_name(opcode));
        ASSERT_TRUE(table.count(opcode));
        const opcode_row &row = table[opcode];
        bool engine_no_op = SCRIPTING_opcode_name(opcode)[0] == '\0';
        EXPECT_EQ(row.no_op, engine_no_op);
        if (words.count(opcode)) EXPECT_EQ(row.words, words[opcode]);
        else EXPECT_TRUE(row.words.empty());
    }
}
