/*
 * Tests the per-entity event queues. A bounded queue keeps the highest priorities and hands them
 * out highest first, oldest first among equal priorities; misuse is reported on standard error.
 * SetUp frees queues 0 to 3 so that each test creates its own, and priorities_of reads only the
 * first count entries of a queue's priorities array.
 */
#include <gtest/gtest.h>

#include <vector>

#include "script_runtime/entities.h"
#include "script_runtime/events.h"

namespace {
std::vector<int> priorities_of(int e)
{
    const entity_event_queue *queue = EVENT_queue_of(e);
    // Entries past count are not part of the queue, so they are cut off before comparing.
    return std::vector<int>(queue->priorities.begin(), queue->priorities.begin() + queue->count);
}

struct event_queues : ::testing::Test {
    void SetUp() override
    {
        for (int e = 0; e < 4; e++) EVENT_free_queue(e);
    }
};
} // namespace

TEST_F(event_queues, AFullQueueDropsLowPrioritiesAndPushesOutTheLowest)
{
    // With capacity 2: 5 and 7 fill the queue, 3 is below both and is dropped, 6 pushes out 5, and
    // 10 pushes out 6, leaving 7 and 10 stored in ascending order.
    EVENT_create_queue(1, 2);
    EVENT_add_event_to_queue(9, 1, 5);
    EVENT_add_event_to_queue(9, 1, 7);
    EVENT_add_event_to_queue(9, 1, 3);
    EXPECT_EQ(priorities_of(1), (std::vector<int>{5, 7}));
    EVENT_add_event_to_queue(9, 1, 6);
    EXPECT_EQ(priorities_of(1), (std::vector<int>{6, 7}));
    EVENT_add_event_to_queue(9, 1, 10);
    EXPECT_EQ(priorities_of(1), (std::vector<int>{7, 10}));
}

TEST_F(event_queues, HighestFirstAndOldestFirstAmongEquals)
{
    EVENT_create_queue(2, 8);
    EVENT_add_event_to_queue(100, 2, 4);
    EVENT_add_event_to_queue(101, 2, 4);
    EVENT_add_event_to_queue(102, 2, 9);
    // An empty queue returns -1 and also sets the sender to -1.
    int sender = 0;
    EXPECT_EQ(EVENT_get_event_from_queue(2, &sender), 9);
    EXPECT_EQ(sender, 102);
    EXPECT_EQ(EVENT_get_event_from_queue(2, &sender), 4);
    EXPECT_EQ(sender, 100);
    EXPECT_EQ(EVENT_get_event_from_queue(2, &sender), 4);
    EXPECT_EQ(sender, 101);
    EXPECT_EQ(EVENT_get_event_from_queue(2, &sender), -1);
    EXPECT_EQ(sender, -1);
}

TEST_F(event_queues, MisuseIsReportedAndHarmless)
{
    testing::internal::CaptureStderr();
    // Adding to an entity with no queue, creating with capacity 0, creating a second time and
    // adding to entity -1 must each print a message instead of failing hard. The later create does
    // not replace the earlier one, so the capacity stays 2.
    EVENT_add_event_to_queue(0, 3, 1);
    EVENT_create_queue(3, 0);
    EVENT_create_queue(3, 2);
    EVENT_create_queue(3, 5);
    EVENT_add_event_to_queue(0, -1, 1);
    std::string output = testing::internal::GetCapturedStderr();
    EXPECT_NE(output.find("Bork!"), std::string::npos);
    EXPECT_NE(output.find("Already created queue for this entity!"), std::string::npos);
    EXPECT_EQ(EVENT_queue_of(3)->capacity, 2);
    // Once freed, the queue counts as missing again, so adding to it reports the same message.
    EVENT_free_queue(3);
    testing::internal::CaptureStderr();
    EVENT_add_event_to_queue(0, 3, 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Bork!"), std::string::npos);
}
