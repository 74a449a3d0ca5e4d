/*
 * Exercises the fixed entity pool of the script runtime: slot allocation from the top down, the
 * limbo delay before a slot is reused, family walks that sleep, wake or kill linked entities, and
 * the alteration modes. Each test starts from SCRIPTING_setup_everything inside a fresh scratch
 * folder. spawn_live repeats the three steps a live entity needs: take a free slot, append it to
 * the processing list, and mark it running. Most tests end with expect_all_slots_accounted, which
 * checks that the free, used and limboed counts still add up to the pool size and that no slot was
 * lost.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "script_runtime/entities.h"
#include "script_runtime/scripting.h"
#include "support/test_support.h"

namespace {
// Returns -1 when the pool is full, and then nothing is appended or marked; the random test relies
// on this to skip failed spawns.
int spawn_live()
{
    int e = SCRIPTING_take_free_slot();
    if (e >= 0) {
        SCRIPTING_append_to_processing_list(e);
        entity[e][ev::alive] = ALIVE_RUNNING;
    }
    return e;
}

void expect_all_slots_accounted()
{
    // The runtime's own count check runs first, so the totals compared below are the ones it
    // leaves behind.
    SCRIPTING_confirm_entity_counts();
    EXPECT_EQ(free_entities + used_entities + limboed_entities, MAX_ENTITIES);
    EXPECT_EQ(lost_entities, 0);
}

// Appends child at the end of parent's child list. If parent already has a first and a last child,
// the old last child and the new one become siblings; otherwise child becomes the first child.
// Either way it becomes the last child. Empty links must already read -1, so callers reset them
// before building a family.
void link_parent_child(int parent, int child)
{
    entity[child][ev::parent] = parent;
    int last = entity[parent][ev::last_child];
    if (last >= 0 && entity[parent][ev::first_child] >= 0) {
        entity[last][ev::next_sibling] = child;
        entity[child][ev::previous_sibling] = last;
    } else {
        entity[parent][ev::first_child] = child;
    }
    entity[parent][ev::last_child] = child;
}

struct entity_pool : ::testing::Test {
    // Losing the last entity writes a state dump: keep it out of the build tree.
    scratch_folder folder;
    void SetUp() override { SCRIPTING_setup_everything(); }
};
} // namespace

TEST_F(entity_pool, FirstSpawnTakesTheLastSlotAndTheNextOneBelowIt)
{
    // Slots are handed out from the top down, so the first two spawns get 4095 and 4094, and each
    // taken slot records its own index in ev::id.
    EXPECT_EQ(spawn_live(), 4095);
    EXPECT_EQ(spawn_live(), 4094);
    EXPECT_EQ(entity[4095][ev::id], 4095);
    expect_all_slots_accounted();
    EXPECT_EQ(used_entities, 2);
}

TEST_F(entity_pool, NoFreeSlotIsMinusOneNotSlotZero)
{
    // ASSERT stops at the first failed spawn, so the pool is known to be full before the three
    // lookups are checked; each lookup must report -1 rather than 0, because 0 is a valid slot.
    for (int i = 0; i < MAX_ENTITIES; i++) ASSERT_GE(spawn_live(), 0);
    EXPECT_EQ(SCRIPTING_take_free_slot(), -1);
    EXPECT_EQ(SCRIPTING_find_next_entity(), -1);
    EXPECT_EQ(SCRIPTING_spawn_restored_entity_last(), -1);
    expect_all_slots_accounted();
}

TEST_F(entity_pool, ALimboedSlotIsNotReusedForTenTicks)
{
    int a = spawn_live();
    spawn_live();
    // Limboing sets alive to -LIMBO_TICKS. Each process_limbo_list call moves it one step toward
    // zero, and the slot turns free only on the LIMBO_TICKS-th call.
    SCRIPTING_limbo_entity(a);
    EXPECT_EQ(entity[a][ev::alive], -LIMBO_TICKS);
    for (int tick = 0; tick < LIMBO_TICKS - 1; tick++) {
        SCRIPTING_process_limbo_list();
        ASSERT_LT(entity[a][ev::alive], 0);
    }
    // After LIMBO_TICKS - 1 calls the slot is still negative, so take_free_slot must hand out some
    // other slot.
    EXPECT_NE(SCRIPTING_take_free_slot(), a);
    SCRIPTING_process_limbo_list();
    EXPECT_EQ(entity[a][ev::alive], ALIVE_FREE);
    // The most recently freed slot is reused first.
    EXPECT_EQ(SCRIPTING_take_free_slot(), a);
}

TEST_F(entity_pool, RandomSpawnsAndKillsNeverLoseASlot)
{
    // A fixed seed keeps the run repeatable. Half the steps spawn, four in ten limbo a random live
    // entity, and the rest advance limbo; a kill step with nothing live also advances limbo.
    std::mt19937 random(12345);
    std::vector<int> live;
    for (int step = 0; step < 20000; step++) {
        int action = (int)(random() % 10);
        if (action < 5) {
            int e = spawn_live();
            if (e >= 0) live.push_back(e);
        } else if (action < 9 && !live.empty()) {
            size_t pick = random() % live.size();
            SCRIPTING_limbo_entity(live[pick]);
            live.erase(live.begin() + (long)pick);
        } else {
            SCRIPTING_process_limbo_list();
        }
        // Checks at steps 0, 997, 1994 and so on, and once more after the loop.
        if (step % 997 == 0) expect_all_slots_accounted();
    }
    expect_all_slots_accounted();
    // Limboed slots are not counted as used, so used_entities must equal the number of entities
    // the test still holds.
    EXPECT_EQ(used_entities, (int)live.size());
}

TEST_F(entity_pool, KillingOneMemberKillsTheWholeFamily)
{
    int stranger = spawn_live();
    int parent = spawn_live(), first = spawn_live(), second = spawn_live(), grandchild = spawn_live();
    // Every link is reset to -1, so the family is only what link_parent_child builds: parent has
    // the children first and second, second has grandchild, and stranger stays unlinked.
    for (int e : {parent, first, second, grandchild, stranger}) {
        for (int link : {ev::parent, ev::first_child, ev::last_child, ev::previous_sibling, ev::next_sibling}) {
            entity[e][link] = -1;
        }
    }
    link_parent_child(parent, first);
    link_parent_child(parent, second);
    link_parent_child(second, grandchild);
    // Killing a child reaches its parent, its sibling and that sibling's child, so the whole tree
    // goes to limbo while the unlinked stranger keeps running.
    SCRIPTING_recursively_kill_entity_family(first);
    for (int e : {parent, first, second, grandchild}) EXPECT_LT(entity[e][ev::alive], 0) << e;
    EXPECT_EQ(entity[stranger][ev::alive], ALIVE_RUNNING);
    expect_all_slots_accounted();
}

TEST_F(entity_pool, FamilyWalksEndOnSelfLinksAndCycles)
{
    int a = spawn_live(), b = spawn_live(), c = spawn_live();
    // A zero template means links name slot 0; make a cycle through siblings
    // and a self-linked parent.
    entity[a][ev::next_sibling] = b;
    entity[b][ev::next_sibling] = c;
    entity[c][ev::next_sibling] = a;
    entity[a][ev::previous_sibling] = c;
    entity[b][ev::parent] = b;
    entity[c][ev::first_child] = c;
    entity[c][ev::last_child] = a;
    // Each walk must stop when it returns to an entity it has already seen. All three entities are
    // reached whichever member starts the walk and whichever link leads back.
    SCRIPTING_recursively_sleep_or_wake_entity_family(a, ALTER_SLEEP);
    for (int e : {a, b, c}) EXPECT_EQ(entity[e][ev::alive], ALIVE_ASLEEP);
    SCRIPTING_recursively_sleep_or_wake_entity_family(b, ALTER_WAKE);
    for (int e : {a, b, c}) EXPECT_EQ(entity[e][ev::alive], ALIVE_RUNNING);
    SCRIPTING_recursively_kill_entity_family(b);
    for (int e : {a, b, c}) EXPECT_LT(entity[e][ev::alive], 0);
    expect_all_slots_accounted();
}

TEST_F(entity_pool, AlterationModes)
{
    int e = spawn_live();
    entity[e][ev::wake_line] = 17;
    // Sleeping copies wake_line into resume_line and keeps the previous state in
    // alive_before_sleep.
    SCRIPTING_carry_out_alteration(e, ALTER_SLEEP);
    EXPECT_EQ(entity[e][ev::alive], ALIVE_ASLEEP);
    EXPECT_EQ(entity[e][ev::resume_line], 17);
    // Sleeping again keeps the saved state.
    SCRIPTING_carry_out_alteration(e, ALTER_SLEEP);
    EXPECT_EQ(entity[e][ev::alive_before_sleep], ALIVE_RUNNING);
    SCRIPTING_carry_out_alteration(e, ALTER_WAKE);
    EXPECT_EQ(entity[e][ev::alive], ALIVE_RUNNING);
    // Freezing twice still needs only one unfreeze to return the entity to running.
    SCRIPTING_carry_out_alteration(e, ALTER_FREEZE);
    SCRIPTING_carry_out_alteration(e, ALTER_FREEZE);
    EXPECT_EQ(entity[e][ev::alive], ALIVE_FROZEN);
    SCRIPTING_carry_out_alteration(e, ALTER_UNFREEZE);
    EXPECT_EQ(entity[e][ev::alive], ALIVE_RUNNING);
    SCRIPTING_carry_out_alteration(e, ALTER_KILL);
    EXPECT_LT(entity[e][ev::alive], 0);
}

TEST_F(entity_pool, LosingTheLastEntityEmptiesTheProcessingList)
{
    int only = spawn_live();
    // With only one entity on the list, limboing it prints a warning and empties the list, so both
    // ends read -1.
    testing::internal::CaptureStderr();
    SCRIPTING_limbo_entity(only);
    std::string output = testing::internal::GetCapturedStderr();
    EXPECT_NE(output.find("Deleting last Entity!"), std::string::npos);
    EXPECT_EQ(first_processed_entity_in_list, -1);
    EXPECT_EQ(last_processed_entity_in_list, -1);
    expect_all_slots_accounted();
}
