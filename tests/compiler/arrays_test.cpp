// Per-entity arrays: shapes, reads and writes, text, datatable copies and
// the save-file block.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/arrays.h"
#include "compiler/textfiles.h"
#include "script_runtime/entities.h"
#include "script_runtime/savegame_entities.h"
#include "script_runtime/scripting.h"
#include "storage/savegame.h"
#include "support/test_support.h"

namespace {
constexpr int E = 17; // the entity the tests give arrays to

size_t count_of(const std::string &text, const std::string &part)
{
    size_t count = 0;
    // Each search resumes one character past the last match, so overlapping occurrences are
    // counted too.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count++;
    return count;
}

// Returns the values of the first array with that id, or an empty vector when the entity has no
// such array.
std::vector<int32_t> values_of(int entity, int id)
{
    int number = ARRAY_get_array_number(entity, id);
    if (number < 0) return {};
    return ARRAY_get_entity_arrays(entity)[(size_t)number].values;
}

struct arrays : ::testing::Test {
    void SetUp() override
    {
        // Each test starts with no arrays, datatables or text lines. Forgetting reported problems
        // keeps an earlier test's once-per-cause reports from silencing this test's reports.
        for (int e : {E, E + 1}) ARRAY_destroy_entitys_arrays(e);
        ARRAY_forget_reported_problems();
        ARRAY_destroy_datatables();
        TEXTFILE_destroy();
        testing::internal::CaptureStderr();
    }
    void TearDown() override
    {
        testing::internal::GetCapturedStderr();
        for (int e : {E, E + 1}) ARRAY_destroy_entitys_arrays(e);
        ARRAY_destroy_datatables();
        TEXTFILE_destroy();
    }
    // What was said since the last call.
    std::string said()
    {
        std::string text = testing::internal::GetCapturedStderr();
        // Capture restarts here, so each call to said() sees only what was written since the
        // previous call.
        testing::internal::CaptureStderr();
        return text;
    }
    void set_texts(const std::vector<std::string> &texts)
    {
        for (const std::string &text : texts) tx.push_back({"TAG", (int)text.size(), text});
        textfile_line_count = (int)tx.size();
    }
};
} // namespace

TEST_F(arrays, ResizingKeepsTheElementsThatFitBothShapes)
{
    // This is E's first array, so it gets array number 0.
    ASSERT_EQ(ARRAY_create_array(E, 5, 4, 1, 1), 0);
    for (int x = 0; x < 4; x++) ARRAY_write_value(E, 5, x + 1, x, 0, 0);
    // The 2x2x1 shape keeps (0,0) and (1,0), which hold 1 and 2. The y=1 row is new and zeroed,
    // and the call returns the new element count, 4.
    EXPECT_EQ(ARRAY_resize_array(E, 5, 2, 2, 1), 4);
    EXPECT_EQ(values_of(E, 5), (std::vector<int32_t>{1, 2, 0, 0}));
    EXPECT_EQ(ARRAY_read_value(E, 5, 1, 0, 0), 2);
    EXPECT_EQ(ARRAY_read_value(E, 5, 0, 1, 0), 0);

    // In three dimensions every element keeps its coordinates.
    ASSERT_EQ(ARRAY_create_array(E, 6, 2, 2, 2), 1);
    // Value 10+i goes to x=i%2, y=(i/2)%2, z=i/4. The expected vectors show x varying fastest in
    // storage.
    for (int i = 0; i < 8; i++) ARRAY_write_value(E, 6, 10 + i, i % 2, (i / 2) % 2, i / 4);
    // The 3x1x2 shape keeps x<2 at y=0 in each z plane: 10 and 11, then 14 and 15. Each plane gets
    // a new zero at x=2.
    EXPECT_EQ(ARRAY_resize_array(E, 6, 3, 1, 2), 6);
    EXPECT_EQ(values_of(E, 6), (std::vector<int32_t>{10, 11, 0, 14, 15, 0}));
    // A zero side leaves no elements. Growing back to 1x1x1 therefore gives a fresh 0, because
    // nothing survived.
    EXPECT_EQ(ARRAY_resize_array(E, 6, 0, 5, 5), 0);
    EXPECT_EQ(ARRAY_resize_array(E, 6, 1, 1, 1), 1);
    EXPECT_EQ(values_of(E, 6), (std::vector<int32_t>{0}));
    EXPECT_EQ(said(), "");
}

TEST_F(arrays, ReadsAndWritesOutsideAreRefusedAndReportedOncePerCause)
{
    ARRAY_create_array(E, 1, 2, 2, 1);
    ARRAY_write_value(E, 1, 42, 1, 1, 0);
    EXPECT_EQ(ARRAY_read_value(E, 1, 1, 1, 0), 42);
    EXPECT_EQ(said(), "");
    // z=1 is outside a z-size of 1. A hundred reads with the same cause produce one report.
    for (int tick = 0; tick < 100; tick++) EXPECT_EQ(ARRAY_read_value(E, 1, 0, 0, 1), -1);
    std::string text = said();
    EXPECT_EQ(count_of(text, "Reading (0x0x1) outside of array which is (2x2x1)!"), 1u) << text;
    // -1, 2, INT_MIN and INT_MAX are all refused on both x and y. Only the first refused write is
    // new, so it is reported with y=-1.
    for (int x : {-1, 2, INT_MIN, INT_MAX}) {
        EXPECT_EQ(ARRAY_read_value(E, 1, x, 0, 0), -1);
        ARRAY_write_value(E, 1, 7, 0, x, 0);
    }
    text = said();
    EXPECT_EQ(count_of(text, "outside of array"), 1u) << text; // the write; the reads were reported already
    EXPECT_EQ(count_of(text, "Writing (0x-1x0) outside of array which is (2x2x1)!"), 1u) << text;
    // No refused write landed; index 3 is (1,1,0).
    EXPECT_EQ(values_of(E, 1), (std::vector<int32_t>{0, 0, 0, 42}));

    // Another array id is another cause.
    ARRAY_create_array(E, 2, 1, 1, 1);
    EXPECT_EQ(ARRAY_read_value(E, 2, 5, 0, 0), -1);
    EXPECT_EQ(count_of(said(), "outside of array which is (1x1x1)!"), 1u);
}

TEST_F(arrays, MissingArraysAreReportedAndNothingHappens)
{
    // The same calls are tried on an entity with no arrays and on the out-of-range entities -1 and
    // MAX_ENTITIES.
    for (int entity : {E, -1, MAX_ENTITIES}) {
        EXPECT_EQ(ARRAY_read_value(entity, 3, 0, 0, 0), -1);
        ARRAY_write_value(entity, 3, 1, 0, 0, 0);
        EXPECT_EQ(ARRAY_resize_array(entity, 3, 1, 1, 1), -1);
        EXPECT_EQ(ARRAY_get_array_as_text(entity, 3, -1), "");
        EXPECT_EQ(ARRAY_get_array_number(entity, 3), -1);
    }
    EXPECT_EQ(ARRAY_create_array(-1, 3, 1, 1, 1), -1);
    EXPECT_NE(said().find("This entity has no arrays!"), std::string::npos);
    ARRAY_create_array(E, 4, 1, 1, 1);
    EXPECT_EQ(ARRAY_read_value(E, 3, 0, 0, 0), -1);
    ARRAY_reset_array(E, 3, 9);
    // The read and the reset of the missing id together yield one "Array id not found!" line, and
    // array 4 keeps its 0.
    EXPECT_EQ(count_of(said(), "Array id not found!"), 1u);
    EXPECT_EQ(values_of(E, 4), std::vector<int32_t>{0});
}

TEST_F(arrays, SizesAreCappedWithoutOverflow)
{
    struct shape {
        int x, y, z;
    };
    // Each shape exceeds the 16777216-element cap without overflowing the check. For example,
    // 4096*4096*2 and (1<<24)*2 both come to 33554432.
    for (shape s : {shape{INT_MAX, INT_MAX, INT_MAX}, shape{65536, 65536, 65536}, shape{1 << 24, 2, 1},
                    shape{4096, 4096, 2}}) {
        EXPECT_EQ(ARRAY_create_array(E, 1, s.x, s.y, s.z), -1) << s.x << " " << s.y << " " << s.z;
    }
    EXPECT_NE(said().find("is larger than 16777216 elements"), std::string::npos);
    EXPECT_TRUE(ARRAY_get_entity_arrays(E).empty());

    // Sizes of 0 or below hold nothing; every read of them is outside.
    EXPECT_EQ(ARRAY_create_array(E, 2, -5, INT_MAX, INT_MAX), 0);
    EXPECT_EQ(ARRAY_get_entity_arrays(E)[0].element_count, 0);
    EXPECT_EQ(ARRAY_read_value(E, 2, 0, 0, 0), -1);

    ARRAY_create_array(E, 3, 2, 2, 1);
    ARRAY_write_value(E, 3, 8, 1, 0, 0);
    // A refused resize leaves both the shape and the values as they were.
    EXPECT_EQ(ARRAY_resize_array(E, 3, INT_MAX, 2, 2), -1);
    EXPECT_EQ(values_of(E, 3), (std::vector<int32_t>{0, 8, 0, 0})); // left as it was
}

TEST_F(arrays, TextGoesInOneCharacterPerElement)
{
    set_texts({"AB", "A much longer line than the array holds"});
    ARRAY_create_array(E, 1, 4, 1, 1);
    ARRAY_reset_array(E, 1, 99);
    // With the trailing space the text writes 'A', 'B', ' ' and a 0, which needs 4 slots. It
    // returns 3, the position after the space. Without the space it returns 2, and slot 3 keeps
    // its 99.
    EXPECT_EQ(ARRAY_add_text_to_array(E, 1, 0, 0, true), 3);
    EXPECT_EQ(values_of(E, 1), (std::vector<int32_t>{65, 66, 32, 0}));
    ARRAY_reset_array(E, 1, 99);
    EXPECT_EQ(ARRAY_add_text_to_array(E, 1, 0, 0, false), 2);
    EXPECT_EQ(values_of(E, 1), (std::vector<int32_t>{65, 66, 0, 99}));
    EXPECT_EQ(ARRAY_get_array_as_text(E, 1, -1), "AB");
    EXPECT_EQ(ARRAY_get_array_as_text(E, 1, 2), "AB");
    // A limit of -1 stops at the first zero, and 2 stops after two characters. A limit past the
    // array end reads all four elements, zero included, so the stored 99 comes back as 'c'.
    EXPECT_EQ(ARRAY_get_array_as_text(E, 1, 100), std::string("AB\0c", 4));
    EXPECT_EQ(said(), "");

    // Texts that would not fit, with their terminating 0 (and space), are refused.
    EXPECT_EQ(ARRAY_add_text_to_array(E, 1, 0, 1, true), -1);
    EXPECT_EQ(ARRAY_add_text_to_array(E, 1, 0, 2, false), -1);
    EXPECT_EQ(ARRAY_add_text_to_array(E, 1, 1, 0, false), -1);
    EXPECT_EQ(ARRAY_add_text_to_array(E, 1, 0, -1, false), -1);
    EXPECT_EQ(ARRAY_add_text_to_array(E, 1, 0, INT_MAX, false), -1);
    EXPECT_NE(said().find("Text to be added to array will overflow - increase array size and retry!"),
              std::string::npos);
    EXPECT_EQ(values_of(E, 1), (std::vector<int32_t>{65, 66, 0, 99}));
    // "AB" written from slot 1 follows the 'A' left in slot 0, with its 0 in slot 3, and the call
    // returns 3.
    EXPECT_EQ(ARRAY_add_text_to_array(E, 1, 0, 1, false), 3);
    EXPECT_EQ(ARRAY_get_array_as_text(E, 1, -1), "AAB");

    // Numbers, and a row of texts built one after another.
    ARRAY_create_array(E, 2, 16, 1, 1);
    // "-305" plus a space fills slots 0 to 4, and the call returns 5. "AB" then follows from slot
    // 5, which ends at 7.
    int at = ARRAY_add_text_number_to_array(E, 2, -305, 0, true);
    EXPECT_EQ(at, 5);
    at = ARRAY_add_text_to_array(E, 2, 0, at, false);
    EXPECT_EQ(ARRAY_get_array_as_text(E, 2, -1), "-305 AB");
    EXPECT_EQ(at, 7);
    // A line that does not exist reads as its stand-in text.
    ARRAY_add_text_to_array(E, 2, -1, 0, false);
    EXPECT_EQ(ARRAY_get_array_as_text(E, 2, -1), "INVALID INDEX!");
}

TEST_F(arrays, TextOutStopsAtTheFirstZeroOrTheArrayEnd)
{
    ARRAY_create_array(E, 1, 3, 1, 1);
    // With no zero in the array the text runs to the array end. Limits of 0 or -7 give empty text.
    for (int x = 0; x < 3; x++) ARRAY_write_value(E, 1, 'x' + x, x, 0, 0);
    EXPECT_EQ(ARRAY_get_array_as_text(E, 1, -1), "xyz");
    EXPECT_EQ(ARRAY_get_array_as_text(E, 1, 0), "");
    EXPECT_EQ(ARRAY_get_array_as_text(E, 1, -7), "");
    // Codes beyond a byte keep their low byte; high bytes come back as they went in.
    ARRAY_create_array(E, 2, 8, 1, 1);
    ARRAY_add_string_to_array(E, 2, "\xe9t\xe9", 0, false);
    // The stored element is the character's signed value, -23 for the 0xe9 byte, and the low byte
    // turns it back on output.
    EXPECT_EQ(ARRAY_read_value(E, 2, 0, 0, 0), (int)(signed char)'\xe9');
    EXPECT_EQ(ARRAY_get_array_as_text(E, 2, -1), "\xe9t\xe9");
}

TEST_F(arrays, DatatableCopiesPutRowsAlongX)
{
    datatable t;
    // A table of 2 lines of 3 values becomes a 2x3x1 array. Lines go along x and positions within
    // a line go along y.
    t.line_size = 3;
    t.line_count = 2;
    t.values = {1, 2, 3, 4, 5, 6};
    datatable_data.push_back(t);
    number_of_datatables = 1;
    EXPECT_EQ(ARRAY_create_array_from_datatable(E, 9, 0), 0);
    const entity_array &a = ARRAY_get_entity_arrays(E)[0];
    EXPECT_EQ(a.size_x, 2);
    EXPECT_EQ(a.size_y, 3);
    EXPECT_EQ(a.size_z, 1);
    for (int row = 0; row < 2; row++) {
        for (int column = 0; column < 3; column++) {
            EXPECT_EQ(ARRAY_read_value(E, 9, row, column, 0), ARRAY_read_datatable_value(0, row, column));
        }
    }
    for (int table : {-1, 1}) {
        ARRAY_destroy_entitys_arrays(E);
        // Neither table exists, since only table 0 was pushed. An array is still created, sized -1
        // x -1 x 1 with no elements.
        EXPECT_EQ(ARRAY_create_array_from_datatable(E, 9, table), 0);
        const entity_array &empty = ARRAY_get_entity_arrays(E)[0];
        EXPECT_EQ(empty.size_x, -1);
        EXPECT_EQ(empty.size_y, -1);
        EXPECT_EQ(empty.size_z, 1);
        EXPECT_EQ(ARRAY_read_value(E, 9, 0, 0, 0), -1);
    }
    EXPECT_NE(said().find("Reading (0x0x0) outside of array which is (-1x-1x1)!"), std::string::npos);
}

TEST_F(arrays, ReleasingAnEntitysDataFreesItsArrays)
{
    // Installing the hooks is what makes SCRIPTING_free_entity_data release that entity's arrays,
    // while E+1 keeps its own.
    SCRIPTING_install_entity_hooks();
    ARRAY_create_array(E, 1, 10, 1, 1);
    ARRAY_create_array(E + 1, 1, 10, 1, 1);
    SCRIPTING_free_entity_data(E);
    EXPECT_TRUE(ARRAY_get_entity_arrays(E).empty());
    EXPECT_EQ(ARRAY_get_entity_arrays(E + 1).size(), 1u);
    // Two arrays may share an id; the first one answers.
    ARRAY_create_array(E + 1, 1, 1, 1, 1);
    // x=9 fits only the 10-element array, and it lands there because that array answers for id 1.
    ARRAY_write_value(E + 1, 1, 5, 9, 0, 0);
    EXPECT_EQ(ARRAY_get_array_number(E + 1, 1), 0);
    EXPECT_EQ(ARRAY_get_entity_arrays(E + 1)[0].values[9], 5);
}

// ---------------------------------------------------------------- save-file block

namespace {
std::string block_of(int entity)
{
    // Writes the entity's block to block.txt under a scratch folder and returns the file's text.
    scratch_folder folder;
    FILE *file = fopen("block.txt", "w");
    ARRAY_output_entity_arrays_to_file(entity, file);
    fclose(file);
    return folder.read("block.txt");
}

// A variable lookup that finds no name, for the save-file reader.
int no_variable(const char *) { return -1; }

// Reads a block back the way a load does: inside the entity section of a
// save file, through the save-file reader. The record of its one entity (tag 1).
savegame_loaded_entity read_block(const std::string &block)
{
    scratch_folder folder;
    // The block is wrapped in the smallest entity section the reader accepts, holding one entity
    // with tag 1.
    folder.write("block.sav", "#START_OF_ENTITY_DATA_COUNT = 1\n\t#ENTITY_TAG = 1\n" + block +
                                  "\t#END_OF_THIS_ENTITY\n#END_OF_ENTITY_DATA\n");
    std::vector<savegame_loaded_entity> records;
    EXPECT_TRUE(SAVEGAME_read_entity_records("block.sav", no_variable, records));
    if (records.size() != 1) {
        ADD_FAILURE() << "the save file holds " << records.size() << " entities";
        return {};
    }
    return records[0];
}

// Restores a record onto an entity as a load restores an entity by its tag.
void restore(int entity, const savegame_loaded_entity &record)
{
    // After restoring by tag, the save state is cleared so the next restore starts empty.
    save_data.loaded_entities.assign(1, record);
    EXPECT_EQ(SAVEGAME_restore_entity_from_loaded_tag(entity, record.tag), 1);
    SCRIPTING_reset_save_data();
    savegame_restored_entity_mappings.clear();
    SAVEGAME_clear_restored_live_entity_flags();
}
} // namespace

TEST_F(arrays, TheSaveBlockCarriesArraysBackUnchanged)
{
    // 10 by 5 by 4 gives 200 elements, enough to need several data lines.
    ARRAY_create_array(E, 7, 10, 5, 4); // 200 elements
    for (int i = 0; i < 200; i++) ARRAY_write_value(E, 7, i * 1000003 - 99999999, i % 10, (i / 10) % 5, i / 50);
    // A 0 x 3 x 1 array keeps its id of -2 and writes an empty data line.
    ARRAY_create_array(E, -2, 0, 3, 1);
    ARRAY_create_array(E, 3, 2, 1, 1);
    ARRAY_write_value(E, 3, INT_MIN, 0, 0, 0);
    ARRAY_write_value(E, 3, INT_MAX, 1, 0, 0);
    std::string text = block_of(E);
    // rfind from position 0 succeeds only at the start, so this checks that the block begins with
    // exactly this text.
    EXPECT_EQ(text.rfind("\t#ARRAY_COUNT = 3\n\n\t\t#ARRAY_START\n\t\t\t#ARRAY_SIZE = 10 * 5 * 4\n"
                         "\t\t\t#ARRAY_UID = 7\n\t\t\t#ARRAY_DATA = -99999999,-98999996,",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("\t\t\t#ARRAY_SIZE = 0 * 3 * 1\n\t\t\t#ARRAY_UID = -2\n\t\t\t#ARRAY_DATA = \n"
                        "\t\t#END_OF_THIS_ARRAY\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("#ARRAY_DATA = -2147483648,2147483647\n\t\t#END_OF_THIS_ARRAY\n\t#ARRAY_DATA_END\n"),
              std::string::npos);
    std::istringstream lines(text);
    std::string line;
    size_t data_lines = 0;
    while (std::getline(lines, line)) {
        if (line.find("#ARRAY_DATA = ") == std::string::npos) continue;
        data_lines++;
        EXPECT_LE(line.size(), 511u);
        EXPECT_NE(line.back(), ',');
    }
    // The two small arrays take one data line each, and the 200 values need at least four more
    // lines.
    EXPECT_GE(data_lines, 2u + 4u); // the 200 values need several lines

    restore(E + 1, read_block(text));
    EXPECT_EQ(said(), "");
    const std::vector<entity_array> &original = ARRAY_get_entity_arrays(E), &restored = ARRAY_get_entity_arrays(E + 1);
    ASSERT_EQ(restored.size(), 3u);
    for (size_t i = 0; i < 3; i++) {
        EXPECT_EQ(restored[i].unique_id, original[i].unique_id);
        EXPECT_EQ(restored[i].size_x, original[i].size_x);
        EXPECT_EQ(restored[i].size_y, original[i].size_y);
        EXPECT_EQ(restored[i].size_z, original[i].size_z);
        EXPECT_EQ(restored[i].values, original[i].values);
    }
    // Writing the restored entity gives the same text, so the round trip loses nothing.
    EXPECT_EQ(block_of(E + 1), text);
    EXPECT_EQ(block_of(E + 2), ""); // no arrays, no block
}

TEST_F(arrays, DamagedSaveBlocksAreReportedAndStayInBounds)
{
    struct damaged {
        const char *what, *block, *message;
        size_t arrays;               // restored
        std::vector<int32_t> values; // of the first array restored
    };
    const damaged cases[] = {
        {"too many values", "#ARRAY_COUNT = 1\n#ARRAY_START\n#ARRAY_SIZE = 2 * 1 * 1\n#ARRAY_UID = 1\n"
                            "#ARRAY_DATA = 1,2,3\n#ARRAY_DATA = 4\n#END_OF_THIS_ARRAY\n#ARRAY_DATA_END\n",
         "Trying to read more data into array than there is space!", 1, {1, 2}},
        {"too few values", "#ARRAY_COUNT = 1\n#ARRAY_START\n#ARRAY_SIZE = 3 * 1 * 1\n#ARRAY_UID = 1\n"
                           "#ARRAY_DATA = 5\n#END_OF_THIS_ARRAY\n#ARRAY_DATA_END\n",
         "Read in array data amount does not match expected!", 1, {5, 0, 0}},
        {"fewer arrays than counted", "#ARRAY_COUNT = 2\n#ARRAY_START\n#ARRAY_SIZE = 1 * 1 * 1\n#ARRAY_UID = 1\n"
                                      "#ARRAY_DATA = 8\n#END_OF_THIS_ARRAY\n#ARRAY_DATA_END\n",
         "Read in array count does not match expected!", 1, {8}},
        // Sizes the file could not hold leave the array out.
        {"a size beyond the cap", "#ARRAY_COUNT = 1\n#ARRAY_START\n#ARRAY_SIZE = 100000 * 100000 * 100000\n"
                                  "#ARRAY_UID = 1\n#ARRAY_DATA = 8\n#END_OF_THIS_ARRAY\n#ARRAY_DATA_END\n",
         "has sizes that the file could not hold", 0, {}},
        {"a count beyond the cap", "#ARRAY_COUNT = 99999999999\n#ARRAY_DATA_END\n",
         "Read in array count does not match expected!", 0, {}},
    };
    for (const damaged &c : cases) {
        savegame_loaded_entity record = read_block(c.block);
        for (const savegame_loaded_array &a : record.arrays) {
            // room is the element count of the sizes with negatives counted as 0. It checks that
            // the reader never holds more values than the array can take.
            int64_t room = a.usable ? (int64_t)std::max(a.size_x, 0) * std::max(a.size_y, 0) * std::max(a.size_z, 0) : 0;
            EXPECT_LE((int64_t)a.values.size(), room) << c.what;
        }
        restore(E + 1, record);
        std::string text = said();
        EXPECT_NE(text.find(c.message), std::string::npos) << c.what << ": " << text;
        const std::vector<entity_array> &restored = ARRAY_get_entity_arrays(E + 1);
        // In the first case the values past the size are dropped, and in the second the missing
        // values stay 0. The two cap cases restore no arrays at all.
        ASSERT_EQ(restored.size(), c.arrays) << c.what;
        if (!c.values.empty()) {
            EXPECT_EQ(restored[0].values, c.values) << c.what;
        }
        // Each restored array's element_count matches its stored values.
        for (const entity_array &a : restored) EXPECT_EQ(a.values.size(), (size_t)a.element_count) << c.what;
    }
}

TEST_F(arrays, SaveBlockLinesFitTheSaveFileReader)
{
    // 241 short values and a 10 leave the line at 502 characters: the long
    // value after them would carry it past 511, so it starts the next line.
    ARRAY_create_array(E, 1, 243, 1, 1);
    for (int x = 0; x < 241; x++) ARRAY_write_value(E, 1, 1, x, 0, 0);
    ARRAY_write_value(E, 1, 10, 241, 0, 0);
    ARRAY_write_value(E, 1, INT_MIN, 242, 0, 0);
    std::string text = block_of(E);
    size_t data = text.find("\t\t\t#ARRAY_DATA = ");
    size_t end = text.find('\n', data);
    // The 17-character "\t\t\t#ARRAY_DATA = " prefix plus 241 "1," pairs and "10" make 501
    // characters. ",-2147483648" would add 12 to reach 513, past 511.
    EXPECT_EQ(end - data, 501u);
    EXPECT_EQ(text.substr(end + 1, 29), "\t\t\t#ARRAY_DATA = -2147483648\n");
    restore(E + 1, read_block(text));
    EXPECT_EQ(said(), "");
    EXPECT_EQ(values_of(E + 1, 1), values_of(E, 1));
}

TEST_F(arrays, ArraysOfNegativeSizesComeBackFromASave)
{
    // A copy of a datatable that does not exist is -1 x -1 x 1: it holds no
    // elements, yet scripts find it by its id and its sizes tell what went wrong.
    ASSERT_EQ(ARRAY_create_array_from_datatable(E, 4, 99), 0);
    ASSERT_EQ(ARRAY_create_array(E, 5, 3, -2, 1), 1);
    std::string text = block_of(E);
    EXPECT_NE(text.find("\t\t\t#ARRAY_SIZE = -1 * -1 * 1\n"), std::string::npos) << text;
    restore(E + 1, read_block(text));
    EXPECT_EQ(said(), "");
    const std::vector<entity_array> &restored = ARRAY_get_entity_arrays(E + 1);
    ASSERT_EQ(restored.size(), 2u);
    EXPECT_EQ(restored[0].unique_id, 4);
    EXPECT_EQ(restored[0].size_x, -1);
    EXPECT_EQ(restored[1].size_y, -2);
    EXPECT_TRUE(restored[1].values.empty());
    // The restored negative sizes are written out again as they were read.
    EXPECT_EQ(block_of(E + 1), text);
}
