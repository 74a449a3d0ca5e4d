#include <gtest/gtest.h>

#include <vector>

#include "script_runtime/commands.h"
#include "script_runtime/entities.h"
#include "script_runtime/scripting.h"
#include "support/test_support.h"

namespace {
struct selection : ::testing::Test {
    // Losing the last entity writes a state dump: keep it out of the build tree.
    scratch_folder folder;
    std::vector<int> live;
    void SetUp() override
    {
        SCRIPTING_setup_everything();
        live.clear();
        for (int i = 0; i < 6; i++) {
            int e = take_running_entity();
            entity[e][ev::group] = i % 2;
            entity[e][ev::type_flags] = i; // 0..5
            entity[e][160] = i * 10;
            live.push_back(e);
        }
    }
    std::vector<int> alive_indices()
    {
        std::vector<int> out;
        for (int i = 0; i < 6; i++) {
            if (entity[live[(size_t)i]][ev::alive] >= 1) out.push_back(i);
        }
        return out;
    }
};
} // namespace

TEST_F(selection, CriteriaPickWhatTheyName)
{
    struct {
        int criterion, a;
        std::vector<int> survivors;
    } cases[] = {
        {1, 1, {0, 2, 4}},          // group
        {3, 3, {0, 1, 2, 4, 5}},    // all bits of 3
        {4, 4, {0, 1, 2, 3, 5}},    // exactly 4
        {5, 1, {0, 2, 4}},          // any bit of 1
        {6, 6, {2, 3, 4, 5}},       // no bit of 6
        {7, 0, {0}},                // all but the caller
        {13, 0, {}},                // script 0: everyone
        {99, 0, {0, 1, 2, 3, 4, 5}}, // an unknown criterion matches nothing
    };
    for (const auto &c : cases) {
        SetUp();
        SCRIPTING_alter_entities_by_criteria(c.criterion, c.a, live[0], ALTER_KILL);
        EXPECT_EQ(alive_indices(), c.survivors) << c.criterion;
        SCRIPTING_confirm_entity_counts();
        EXPECT_EQ(lost_entities, 0);
    }
}

TEST_F(selection, TheResultTellsTheLoopWhereToGoOn)
{
    // The caller's successor survives: -2.
    EXPECT_EQ(SCRIPTING_alter_entities_by_criteria(4, 5, live[0], ALTER_KILL), -2);
    // The successor dies: the first survivor after it.
    EXPECT_EQ(SCRIPTING_alter_entities_by_criteria(1, 1, live[0], ALTER_KILL), live[2]);
    // Everything after the caller dies: -1.
    EXPECT_EQ(SCRIPTING_alter_entities_by_criteria(7, 0, live[0], ALTER_KILL), -1);
}

TEST_F(selection, VariableComparisonsAndCountingMarks)
{
    EXPECT_EQ(SCRIPTING_count_matching_entities(160, 3, 30, 0), 3); // 30, 40, 50
    EXPECT_EQ(SCRIPTING_count_matching_entities(160, 0, 50, 1), 2); // of those, below 50
    SCRIPTING_alter_entities_by_criteria(14, 0, live[0], ALTER_SLEEP);
    EXPECT_EQ(entity[live[3]][ev::alive], ALIVE_ASLEEP);
    EXPECT_EQ(entity[live[4]][ev::alive], ALIVE_ASLEEP);
    EXPECT_EQ(entity[live[5]][ev::alive], ALIVE_RUNNING);
    SCRIPTING_alter_entities_by_criteria_new(live[0], ALTER_WAKE, ev::alive, 2, ALIVE_ASLEEP);
    EXPECT_EQ(entity[live[3]][ev::alive], ALIVE_RUNNING);
    // Bad variables and codes alter nothing.
    EXPECT_EQ(SCRIPTING_count_matching_entities(400, 2, 0, 0), 0);
    SCRIPTING_alter_entities_by_criteria_new(live[0], ALTER_KILL, 160, 12, 0);
    SCRIPTING_alter_entities_by_criteria_new(live[0], ALTER_KILL, -3, 2, 0);
    EXPECT_EQ(alive_indices().size(), 6u);
}
