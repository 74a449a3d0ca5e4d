/*
 * Checks how a window's draw queues order entities. Each test makes entities with entity_at and
 * offers them with SCRIPTING_add_entity_to_window. drawn() then moves the window's y queue into
 * its z queue and records the order SCRIPTING_for_each_queued_entity visits. The expected order
 * groups entities by draw order first, then by y bucket, then by the order they were offered, and
 * a draw buddy follows its owner. Other tests cover clip modes, a view that grows, repeated
 * offers, buddies shared between windows, cycles, and rebuilding or misconfiguring the window
 * table.
 */
#include <gtest/gtest.h>

#include <vector>

#include "script_runtime/entities.h"
#include "script_runtime/scripting.h"
#include "script_runtime/windows.h"

namespace {
struct draw_queues : ::testing::Test {
    void SetUp() override
    {
        SCRIPTING_setup_everything();
        SCRIPTING_create_windows(1);
        // 100 x 100 at map (0, 0), border 0, three draw orders, 16-pixel y buckets.
        SCRIPTING_set_up_window(0, 0, 0, 100, 100, 0, 3, 4);
        SCRIPTING_activate_window(0);
        SCRIPTING_reset_window_queues();
    }
    // Takes a free slot and fills it in for window 0 but does not queue it, so the caller still
    // has to offer it. A draw_buddy of -1 is the no-buddy value, which the cycle test expects the
    // code to write back.
    int entity_at(int x, int y, int order, int clip = 0)
    {
        int e = SCRIPTING_take_free_slot();
        entity[e][ev::x] = x;
        entity[e][ev::y] = y;
        entity[e][ev::draw_order] = order;
        entity[e][ev::window] = 0;
        entity[e][ev::window_clip_mode] = clip;
        entity[e][ev::draw_buddy] = -1;
        return e;
    }
    std::vector<int> drawn()
    {
        // Every test that reads a window's order does this move before the walk.
        SCRIPTING_move_window_y_queue_to_z_queue(0);
        std::vector<int> order;
        SCRIPTING_for_each_queued_entity(0, [&](int e) { order.push_back(e); });
        return order;
    }
};
} // namespace

TEST_F(draw_queues, OrderIsDrawOrderThenYBucketThenInsertionWithBuddiesAfterOwners)
{
    // With 16-pixel buckets, y 5 is bucket 0, y 50 is bucket 3, and y 80 and 90 are bucket 5.
    // Order 0 gives back_high then back_low. Order 1 gives middle_a, its buddy, then middle_b
    // (same bucket, offered later). Order 2 gives front_low.
    int front_low = entity_at(10, 90, 2);
    int back_low = entity_at(10, 80, 0);
    int back_high = entity_at(10, 5, 0);
    int middle_a = entity_at(10, 50, 1);
    int middle_b = entity_at(20, 50, 1);
    // The buddy is never offered itself. Its y of 5 and draw order 0 would put it first, yet it is
    // expected right after middle_a.
    int buddy = entity_at(10, 5, 0);
    entity[middle_a][ev::draw_buddy] = buddy;
    for (int e : {front_low, back_low, back_high, middle_a, middle_b}) SCRIPTING_add_entity_to_window(e);
    EXPECT_EQ(drawn(), (std::vector<int>{back_high, back_low, middle_a, buddy, middle_b, front_low}));
}

TEST_F(draw_queues, AnEntityOfferedTwiceIsDrawnOnce)
{
    int e = entity_at(10, 10, 0);
    SCRIPTING_add_entity_to_window(e);
    // Offering the same entity a second time must still leave a single entry.
    SCRIPTING_add_entity_to_window(e);
    EXPECT_EQ(drawn(), std::vector<int>{e});
}

TEST_F(draw_queues, ClipModesAndDrawOrdersDecideWhatIsQueued)
{
    // Clip mode 0 keeps x 100 on the 100-wide window and drops x 101, so the right edge counts as
    // inside. Mode 2 is queued far outside the view, and mode 1 at x -50 is queued as well. Draw
    // order 3 lies past the three orders set up, so that entity is dropped.
    int outside = entity_at(101, 10, 0, 0);
    int inside_edge = entity_at(100, 10, 0, 0);
    int always = entity_at(5000, -5000, 0, 2);
    int band = entity_at(-50, 10, 0, 1);
    int past_orders = entity_at(10, 10, 3);
    for (int e : {outside, inside_edge, always, band, past_orders}) SCRIPTING_add_entity_to_window(e);
    // All three share the top bucket and keep the order they were offered in.
    EXPECT_EQ(drawn(), (std::vector<int>{inside_edge, always, band}));
}

TEST_F(draw_queues, AViewThatGrowsAfterSetUpNeverIndexesPastItsBuckets)
{
    // Grows the view to 5000 rows starting at map y -2000 without calling set_up_window again. y
    // 2900 is 4900 rows below the top, bucket 306 at 16 pixels, far past the buckets made for a
    // 100-row view. Both entities must still be queued, the upper one first.
    window_details[0].target_height = 5000;
    window_details[0].target_map_y = -2000;
    SCRIPTING_update_window_positions();
    int low = entity_at(10, 2900, 0);
    int high = entity_at(10, -1990, 0);
    SCRIPTING_add_entity_to_window(low);
    SCRIPTING_add_entity_to_window(high);
    EXPECT_EQ(drawn(), (std::vector<int>{high, low}));
}

TEST_F(draw_queues, ABuddyQueuedInTheSameBucketDoesNotCutTheBucketShort)
{
    // Four entities share one bucket, and the buddy is also offered on its own between other and
    // last. It must appear once, right after its owner, and the walk must still reach last after
    // it.
    int owner = entity_at(10, 10, 0), other = entity_at(10, 10, 0), buddy = entity_at(10, 10, 0),
        last = entity_at(10, 10, 0);
    entity[owner][ev::draw_buddy] = buddy;
    for (int e : {owner, other, buddy, last}) SCRIPTING_add_entity_to_window(e);
    EXPECT_EQ(drawn(), (std::vector<int>{owner, buddy, other, last}));
}

TEST_F(draw_queues, ABuddySharedByTwoWindowsIsPlacedOnceAndSplicesNoQueues)
{
    // Rebuilds the table with two windows of one draw order each. a and b go to window 0 and c to
    // window 1. All three name the same buddy, which is never offered itself.
    SCRIPTING_create_windows(2);
    SCRIPTING_set_up_window(0, 0, 0, 100, 100, 0, 1, 4);
    SCRIPTING_set_up_window(1, 0, 0, 100, 100, 0, 1, 4);
    SCRIPTING_activate_window(0);
    SCRIPTING_activate_window(1);
    SCRIPTING_reset_window_queues();
    int shared = entity_at(50, 50, 0); // queued nowhere itself
    int a = entity_at(10, 10, 0), b = entity_at(20, 10, 0), c = entity_at(10, 10, 0);
    entity[c][ev::window] = 1;
    for (int e : {a, b, c}) {
        entity[e][ev::draw_buddy] = shared;
        SCRIPTING_add_entity_to_window(e);
    }
    SCRIPTING_move_window_y_queue_to_z_queue(0);
    SCRIPTING_move_window_y_queue_to_z_queue(1);
    std::vector<int> first, second;
    SCRIPTING_for_each_queued_entity(0, [&](int e) { first.push_back(e); });
    SCRIPTING_for_each_queued_entity(1, [&](int e) { second.push_back(e); });
    // The shared buddy is placed once, after a, the first owner walked, and b adds nothing. Window
    // 1's walk yields only c, with nothing from window 0 spliced in.
    EXPECT_EQ(first, (std::vector<int>{a, shared, b}));
    EXPECT_EQ(second, std::vector<int>{c});
}

TEST_F(draw_queues, BrokenQueuesAndBuddyCyclesEndWithoutLooping)
{
    int a = entity_at(10, 10, 0), b = entity_at(10, 10, 0);
    SCRIPTING_add_entity_to_window(a);
    SCRIPTING_add_entity_to_window(b);
    // Before drawing, the y queue's second link is pointed back at a, and the two entities are
    // made each other's buddy.
    entity[b][ev::window_queue_next] = a; // a cycle in the y queue
    entity[a][ev::draw_buddy] = b;
    entity[b][ev::draw_buddy] = a; // and a buddy cycle
    std::vector<int> order = drawn();
    EXPECT_EQ(order, (std::vector<int>{a, b}));
    // Each entity is visited once, and b's buddy link is cleared, which breaks the a-b buddy
    // cycle.
    EXPECT_EQ(entity[b][ev::draw_buddy], -1);
}

TEST_F(draw_queues, CreatingWindowsAgainReplacesTheOldQueues)
{
    // Recreating after the fixture's set-up gives three windows whose y bucket heads start empty.
    SCRIPTING_create_windows(3);
    EXPECT_EQ(number_of_windows, 3);
    EXPECT_TRUE(window_details[0].y_heads.empty());
    testing::internal::CaptureStderr();
    // Window 0 is not set up after the rebuild, and window 7 is past the three made; each case is
    // reported on stderr. Set-up with index -1 must not crash, but its output is not checked.
    SCRIPTING_activate_window(0);
    SCRIPTING_activate_window(7);
    SCRIPTING_set_up_window(-1, 0, 0, 10, 10, 0, 1, 1);
    std::string output = testing::internal::GetCapturedStderr();
    EXPECT_NE(output.find("Trying to activate a window before setting it up!"), std::string::npos);
    EXPECT_NE(output.find("Trying to activate a non-existant window number!"), std::string::npos);
    // A huge border, two billion draw orders and a negative bucket shift must still leave both
    // bucket counts within their maximums.
    SCRIPTING_set_up_window(1, 0, 0, 10, 10, 1000000000, 2000000000, -5);
    EXPECT_LE(window_details[1].y_bucket_count, WINDOW_MAX_Y_BUCKETS);
    EXPECT_LE(window_details[1].z_bucket_count, WINDOW_MAX_Z_BUCKETS);
    // Zero windows is accepted and leaves the count at 0.
    SCRIPTING_create_windows(0);
    EXPECT_EQ(number_of_windows, 0);
}
