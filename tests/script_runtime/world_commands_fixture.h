#pragma once
// The "world_commands" fixture project, compiled with the sample game's
// language definition and loaded the way a game loads it: scripts, word
// lists, datatables, paths, the tile world with its zones and spawn points,
// and one sprite to take pivots from. Each fixture script is a few command
// lines that read their arguments from VAR_150 onwards and store results
// from VAR_160 onwards; a test sets the arguments, runs the script once and
// reads the results.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class world_commands_test : public ::testing::Test {
  protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    // A fresh pool, no zone or spawn point flags, fresh collision arrays:
    // ROOMS is the collision map with blocks of 16 pixels, its tile masks in
    // their play form.
    void SetUp() override;
    void TearDown() override;

    // Spawns the only entity of the processing list running the script at
    // (x, y), with precision shift 8 and its fine position in step.
    int start(const char *script, int x = 0, int y = 0);
    // A second live entity at (x, y).
    int other_entity(int x, int y);
    // Runs the entity's script once, from its resume line.
    void run(int e);
    // Installs the compiled scripts again with every line of one opcode
    // running another (numbers that no word of the language names); the
    // compiled file is loaded again when the test ends.
    void replace_opcode(int from, int to);

    static int rooms, small; // map indexes
    static int sprite;       // a bitmap of two frames: 16 x 16 pivot (0, 0), 16 x 12 pivot (3, 5)
    std::vector<std::string> messages;
    bool scripts_replaced = false;
};
