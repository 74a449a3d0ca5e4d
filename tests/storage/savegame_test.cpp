/*
 * Tests the save file format: a body written in nested sections is sealed by a final checksum
 * line, the integrity check refuses any changed, cut or lengthened file, and readers return global
 * flags and entity records. The writer is driven as begin_file, begin_section, the nested start
 * and end pairs, end_section, then finish_file, which reports the final size. Forged bodies are
 * sealed with a correct checksum so they pass the integrity check, which means the parser itself
 * must distrust the counts and sizes inside them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "storage/savegame.h"
#include "support/test_support.h"

namespace {
// A file as the writer would seal it.
std::string sealed(const std::string &body)
{
    // The check code covers the whole body, so a forged body sealed here passes
    // SAVEGAME_file_is_intact and reaches the entity reader.
    return body + "#SAVE FILE CHECKSUM = " + SAVEGAME_check_code(body.data(), body.size()) + "\n";
}

// Stands in for the game's name lookup: X gives slot 25, Y slot 26, PARENT slot 3, and any other
// name -1.
int slot_of(const char *name)
{
    if (strcmp(name, "X") == 0) return 25;
    if (strcmp(name, "Y") == 0) return 26;
    if (strcmp(name, "PARENT") == 0) return 3;
    return -1;
}

// Writes one flag and one entity with two variables and one reference, then returns the file text
// so callers can alter it byte by byte.
std::string write_sample_save(const char *name)
{
    savegame_writer writer;
    EXPECT_TRUE(SAVEGAME_begin_file(writer, name));
    FILE *file = SAVEGAME_begin_section(writer);
    SAVEGAME_write_header(file, 123456);
    SAVEGAME_write_flag_section_start(file);
    SAVEGAME_write_flag_line(file, "LIVES", 3);
    SAVEGAME_write_section_end(file);
    SAVEGAME_write_entity_section_start(file, 1);
    SAVEGAME_write_entity_tag(file, 4);
    SAVEGAME_write_variables_start(file, 2);
    SAVEGAME_write_variable(file, "X", -17);
    SAVEGAME_write_variable(file, "Y", 99);
    SAVEGAME_write_variables_end(file);
    SAVEGAME_write_references_start(file, 1);
    SAVEGAME_write_reference(file, "PARENT", 9);
    SAVEGAME_write_references_end(file);
    SAVEGAME_write_entity_end(file);
    SAVEGAME_write_entity_section_end(file);
    SAVEGAME_end_section(writer, file);
    long size = 0;
    EXPECT_TRUE(SAVEGAME_finish_file(writer, &size));
    std::string text = read_file(name);
    // The size reported by finish_file must equal the bytes actually on disk, checksum line
    // included.
    EXPECT_EQ(size, (long)text.size());
    return text;
}

struct loaded_flag {
    std::string name;
    int value;
};
} // namespace

TEST(SavegameFormat, TheCheckCodeIsEightLettersAndSeesEveryByte)
{
    std::string text(300, 'a');
    // Filling with i * 7 cast to char spreads the bytes over many values, so the test is not
    // limited to one letter.
    for (size_t i = 0; i < text.size(); i++) text[i] = (char)(i * 7);
    std::string code = SAVEGAME_check_code(text.data(), text.size());
    ASSERT_EQ(code.size(), 8u);
    for (char c : code) EXPECT_TRUE(c >= 'A' && c <= 'P') << code;
    EXPECT_EQ(SAVEGAME_check_code(text.data(), text.size()), code);
    for (size_t i = 0; i < text.size(); i++) {
        // Flipping the lowest bit, the top bit or the whole byte at each of the 300 positions must
        // change the code, giving 900 checks.
        for (int flip : {1, 0x80, 0xFF}) {
            std::string changed = text;
            changed[i] = (char)(changed[i] ^ flip);
            ASSERT_NE(SAVEGAME_check_code(changed.data(), changed.size()), code) << i;
        }
    }
}

TEST(SavegameFormat, AFileWithAnyByteChangedOrCutIsRefused)
{
    scratch_folder folder;
    std::string good = write_sample_save("game.sav");
    // Finishing leaves no temporary file behind.
    EXPECT_FALSE(folder.exists("game.sav.tmp"));
    long size = 0;
    ASSERT_TRUE(SAVEGAME_file_is_intact("game.sav", &size));
    EXPECT_EQ(size, (long)good.size());
    for (size_t i = 0; i < good.size(); i++) {
        // A flip of 0x20 toggles letter case, so even a changed case in a key or value must be
        // caught.
        for (int flip : {1, 0x20}) {
            std::string changed = good;
            changed[i] = (char)(changed[i] ^ flip);
            folder.write("changed.sav", changed);
            ASSERT_FALSE(SAVEGAME_file_is_intact("changed.sav", nullptr)) << "byte " << i;
        }
    }
    // Every shorter prefix, down to an empty file, fails, including one that cuts off only the
    // final newline.
    for (size_t length = 0; length < good.size(); length++) {
        folder.write("cut.sav", good.substr(0, length));
        ASSERT_FALSE(SAVEGAME_file_is_intact("cut.sav", nullptr)) << "length " << length;
    }
    folder.write("longer.sav", good + "\n");
    EXPECT_FALSE(SAVEGAME_file_is_intact("longer.sav", nullptr));
    EXPECT_FALSE(SAVEGAME_file_is_intact("missing.sav", &size));
    // A missing file fails and reports size -1 through the out parameter.
    EXPECT_EQ(size, -1);
    // Only the check line alone is a valid (empty) file.
    folder.write("only.sav", sealed(""));
    EXPECT_TRUE(SAVEGAME_file_is_intact("only.sav", nullptr));
}

TEST(SavegameFormat, FlagsAndEntitiesReadBack)
{
    scratch_folder folder;
    write_sample_save("game.sav");
    std::vector<loaded_flag> flags;
    // The callback gets each flag's name and value, plus the context pointer passed after it.
    ASSERT_TRUE(SAVEGAME_read_global_flags(
        "game.sav",
        [](const char *name, int value, void *context) {
            static_cast<std::vector<loaded_flag> *>(context)->push_back({name, value});
        },
        &flags));
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_EQ(flags[0].name, "LIVES");
    EXPECT_EQ(flags[0].value, 3);

    std::vector<savegame_loaded_entity> records;
    // Names in the file are turned into slots through slot_of: X and Y become 25 and 26, and
    // PARENT becomes 3 with the saved tag 9.
    ASSERT_TRUE(SAVEGAME_read_entity_records("game.sav", slot_of, records));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].tag, 4);
    EXPECT_EQ(records[0].variable_slots, (std::vector<int>{25, 26}));
    EXPECT_EQ(records[0].variable_values, (std::vector<int32_t>{-17, 99}));
    EXPECT_EQ(records[0].reference_slots, (std::vector<int>{3}));
    EXPECT_EQ(records[0].reference_tags, (std::vector<int>{9}));
}

TEST(SavegameFormat, CountsAndSizesBeyondTheFileAreNotBelieved)
{
    scratch_folder folder;
    // Each case sets a declared count of 1 and a tag before its own lines.
    const std::string entity_start = "#START_OF_ENTITY_DATA_COUNT = 1\n\t#ENTITY_TAG = 1\n";
    struct {
        const char *what;
        std::string body;
        size_t arrays;
        std::vector<int32_t> values;
    } cases[] = {
        {"a huge entity count", "#START_OF_ENTITY_DATA_COUNT = 2000000000\n#END_OF_ENTITY_DATA\n", 0, {}},
        {"a negative entity count", "#START_OF_ENTITY_DATA_COUNT = -5\n#END_OF_ENTITY_DATA\n", 0, {}},
        {"a huge variable count",
         entity_start + "\t\t#START_OF_VARIABLES_COUNT = 2000000000\n\t\t\t#ENTITY_VARIABLE 'X' = 1\n"
                        "\t\t#END_OF_VARIABLES\n\t#END_OF_THIS_ENTITY\n#END_OF_ENTITY_DATA\n",
         0,
         {}},
        {"a huge array",
         entity_start + "\t#ARRAY_COUNT = 1\n\t\t#ARRAY_START\n\t\t\t#ARRAY_SIZE = 65536 * 65536 * 65536\n"
                        "\t\t\t#ARRAY_DATA = 1,2,3\n\t\t#END_OF_THIS_ARRAY\n\t#ARRAY_DATA_END\n\t#END_OF_THIS_ENTITY\n"
                        "#END_OF_ENTITY_DATA\n",
         1,
         {}},
        {"a negative array size",
         entity_start +
             "\t#ARRAY_COUNT = 1\n\t\t#ARRAY_START\n\t\t\t#ARRAY_SIZE = -2 * -2 * 1\n"
             "\t\t\t#ARRAY_DATA = 1,2,3,4\n\t\t#END_OF_THIS_ARRAY\n\t#ARRAY_DATA_END\n\t#END_OF_THIS_ENTITY\n"
             "#END_OF_ENTITY_DATA\n",
         1,
         {}},
        {"more data than the array holds",
         entity_start +
             "\t#ARRAY_COUNT = 1\n\t\t#ARRAY_START\n\t\t\t#ARRAY_SIZE = 2 * 1 * 1\n"
             "\t\t\t#ARRAY_DATA = 1,2,3,4\n\t\t#END_OF_THIS_ARRAY\n\t#ARRAY_DATA_END\n\t#END_OF_THIS_ENTITY\n"
             "#END_OF_ENTITY_DATA\n",
         1,
         {1, 2}},
        {"more entities than declared",
         entity_start + "\t#END_OF_THIS_ENTITY\n\t#ENTITY_TAG = 2\n\t\t#START_OF_VARIABLES_COUNT = 1\n"
                        "\t\t\t#ENTITY_VARIABLE 'X' = 1\n\t#END_OF_THIS_ENTITY\n#END_OF_ENTITY_DATA\n",
         0,
         {}},
        {"lines without their parts",
         entity_start + "\t\t\t#ENTITY_VARIABLE 'X\n\t\t\t#ENTITY_VARIABLE 'X' = \n\t\t\t#ENTITY_REFERENCE '\n"
                        "\t\t\t#ENTITY_STATE 'X' = 'LABEL\n\t\t\t#ENTITY_STATE 'X\n\t\t\t#ENTITY_STATE 'X' = 'L' + \n"
                        "\t\t\t#ARRAY_SIZE = 1 *\n\t\t\t#ARRAY_DATA = ,,x\n\t#END_OF_THIS_ENTITY\n",
         1,
         {}},
    };
    // Each forged body must still read successfully, yielding at most one entity with at most one
    // variable and the expected arrays.
    for (const auto &c : cases) {
        folder.write("forged.sav", sealed(c.body));
        ASSERT_TRUE(SAVEGAME_file_is_intact("forged.sav", nullptr)) << c.what;
        std::vector<savegame_loaded_entity> records;
        ASSERT_TRUE(SAVEGAME_read_entity_records("forged.sav", slot_of, records)) << c.what;
        EXPECT_LE(records.size(), 1u) << c.what;
        if (records.empty()) continue;
        EXPECT_LE(records[0].variable_slots.size(), 1u) << c.what;
        // For "more data than the array holds", a size of 2 * 1 * 1 keeps only the first two
        // values. For the huge, negative and partial sizes, the array is listed but holds no
        // values.
        ASSERT_EQ(records[0].arrays.size(), c.arrays) << c.what;
        if (c.arrays) {
            EXPECT_EQ(records[0].arrays[0].values, c.values) << c.what;
        }
    }
}

TEST(SavegameFormat, ArraysThatFitTheFileOnlyOneByOneAreNotAllBelieved)
{
    // Each array alone could fit the file; together they could not, so the
    // later ones are left out rather than made in memory.
    scratch_folder folder;
    // Eight arrays of 150 elements each are declared with no data lines, which keeps the file
    // small.
    std::string body = "#START_OF_ENTITY_DATA_COUNT = 1\n\t#ENTITY_TAG = 1\n\t#ARRAY_COUNT = 8\n";
    for (int i = 0; i < 8; i++) body += "\t\t#ARRAY_START\n\t\t\t#ARRAY_SIZE = 150 * 1 * 1\n\t\t#END_OF_THIS_ARRAY\n";
    body += "\t#ARRAY_DATA_END\n\t#END_OF_THIS_ENTITY\n#END_OF_ENTITY_DATA\n";
    folder.write("forged.sav", sealed(body));
    long size = (long)read_file(folder.path() + "/forged.sav").size();
    // The file holds fewer than 2400 bytes but more than 300: enough for one array's 150 elements
    // at two bytes each, but not for all 1200.
    ASSERT_LT(size, 8 * 150 * 2);
    ASSERT_GT(size, 150 * 2);
    std::vector<savegame_loaded_entity> records;
    ASSERT_TRUE(SAVEGAME_read_entity_records("forged.sav", slot_of, records));
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0].arrays.size(), 8u);
    long long believed = 0;
    for (const savegame_loaded_array &a : records[0].arrays) {
        if (a.usable) believed += (long long)a.size_x * a.size_y * a.size_z;
    }
    EXPECT_GT(believed, 0);
    // Counting only arrays marked usable, the believed elements must stay within one per two bytes
    // of file, and the last array must be one of those left out.
    EXPECT_LE(believed * 2, size);
    EXPECT_FALSE(records[0].arrays.back().usable);
}

TEST(SavegameFormat, LongArrayLinesAndStatesReadBack)
{
    scratch_folder folder;
    // Starting at INT_MIN and counting up 45 times gives eleven-character values that make the
    // line pass the 511-character mark.
    std::string data = "\t\t\t#ARRAY_DATA = ";
    std::vector<int32_t> values;
    for (int i = 0; i < 45; i++) {
        values.push_back(-2147483647 - 1 + i);
        data += std::to_string(values.back()) + (i < 44 ? "," : "");
    }
    ASSERT_GT(data.size(), 511u); // longer than the lines the writers keep under
    // The state line carries a 100-character label followed by an offset of 3 after the "+".
    std::string body = "#START_OF_ENTITY_DATA_COUNT = 1\n\t#ENTITY_TAG = 1\n\t\t#START_OF_STATE_COUNT = 1\n"
                       "\t\t\t#ENTITY_STATE 'X' = '" +
                       std::string(100, 'L') +
                       "' + 3\n\t\t#END_OF_STATES\n"
                       "\t#ARRAY_COUNT = 1\n\t\t#ARRAY_START\n\t\t\t#ARRAY_SIZE = 45 * 1 * 1\n\t\t\t#ARRAY_UID = -4\n" +
                       data +
                       "\n\t\t#END_OF_THIS_ARRAY\n\t#ARRAY_DATA_END\n\t#END_OF_THIS_ENTITY\n#END_OF_ENTITY_DATA\n";
    folder.write("long.sav", sealed(body));
    std::vector<savegame_loaded_entity> records;
    ASSERT_TRUE(SAVEGAME_read_entity_records("long.sav", slot_of, records));
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0].arrays.size(), 1u);
    // The ARRAY_UID line is kept as the array's unique id, even when it is negative.
    EXPECT_EQ(records[0].arrays[0].unique_id, -4);
    EXPECT_EQ(records[0].arrays[0].values, values);
    ASSERT_EQ(records[0].states.size(), 1u);
    // The state's name X goes through slot_of and becomes slot 25.
    EXPECT_EQ(records[0].states[0].slot, 25);
    // The label is kept to its first 63 characters.
    EXPECT_EQ(std::string(records[0].states[0].label), std::string(63, 'L'));
    EXPECT_EQ(records[0].states[0].offset, 3);
}
