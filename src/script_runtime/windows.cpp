/*
 * Sorts entities into per-window draw queues each tick and hands active windows to an installed
 * drawer. SCRIPTING_reset_window_queues starts a tick by making requested activity current and
 * emptying every queue; SCRIPTING_add_entity_to_window then puts each entity into a y bucket of
 * its window, and SCRIPTING_move_window_y_queue_to_z_queue drains those buckets, in y order, into
 * z buckets chosen by draw order, with draw buddies placed right after their owner. Both kinds of
 * queue are doubly linked lists threaded through each entity's window_queue_previous and
 * window_queue_next fields, so an entity can sit in only one list at a time. Epoch stamps stop
 * double insertion without clearing arrays each tick.
 */
#include "script_runtime/windows.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "geometry/math_stuff.h"
#include "storage/message_sink.h"
#include "storage/log.h"

// Sized by SCRIPTING_create_windows; number_of_windows holds the same count and is what
// SCRIPTING_valid_window checks indices against.
std::vector<window_record> window_details;
int number_of_windows = 0;
// Advanced once per SCRIPTING_reset_window_queues; a stamp equal to it means "already done this
// tick", so the stamp arrays need no clearing between ticks.
int entity_window_queue_epoch = 0;

namespace {
// Stays null until SCRIPTING_set_window_drawer is called, and then SCRIPTING_draw_all_windows
// draws nothing and returns 0.
SCRIPTING_window_drawer window_drawer = nullptr;
// Equals entity_window_queue_epoch once an entity has been offered to a y queue this tick.
int insertion_stamp[MAX_ENTITIES];
// Entities placed in some window's z queue this tick: the queue links are
// in the entity, so placing one twice (a draw buddy of entities in two
// windows) would splice one window's queue into another's.
int z_placement_stamp[MAX_ENTITIES];
// Marks entities handled in the current call of SCRIPTING_move_window_y_queue_to_z_queue, owners
// and buddies alike; pass_epoch advances on every call.
int pass_stamp[MAX_ENTITIES];
int pass_epoch = 0;
// Duplicate-insert reports and all other reports are counted apart, each stopping at REPORT_LIMIT,
// so a queue that breaks every tick cannot flood the log.
int duplicate_reports = 0, other_reports = 0;
constexpr int REPORT_LIMIT = 128;

// Reads the environment once and caches the answer: any non-empty value other than "0" turns
// tracing on, so "1" enables it while "" or "0" leave it off.
bool trace_on()
{
    static int on = -1;
    if (on < 0) {
        const char *value = getenv("KESTRAN_WINDOW_QUEUE_GUARD_TRACE");
        on = (value && *value && strcmp(value, "0") != 0) ? 1 : 0;
    }
    return on == 1;
}

void report(bool duplicate, const char *format, ...) __attribute__((format(printf, 2, 3)));
// Silent unless tracing is on; the formatted text is cut to 255 characters by vsnprintf, then
// written to both the log and stderr.
void report(bool duplicate, const char *format, ...)
{
    if (!trace_on()) return;
    int &count = duplicate ? duplicate_reports : other_reports;
    if (count >= REPORT_LIMIT) return;
    count++;
    char text[256];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    MAIN_add_to_log(text);
    fprintf(stderr, "%s\n", text);
}

// Appends e at the tail of one bucket's list, where -1 in heads/tails means empty. An invalid tail
// means the bucket was empty, so e also becomes its head. Expects e to be unlinked; otherwise its
// old neighbours keep pointing at it.
void append_to_bucket(std::vector<int32_t> &heads, std::vector<int32_t> &tails, int bucket, int e)
{
    entity[e][ev::window_queue_next] = -1;
    int32_t tail = tails[(size_t)bucket];
    entity[e][ev::window_queue_previous] = tail;
    if (SCRIPTING_valid_entity(tail)) entity[tail][ev::window_queue_next] = e;
    else heads[(size_t)bucket] = e;
    tails[(size_t)bucket] = e;
}

void make_current(window_record &w);

// Wraps before int overflow: stamps are zeroed and the count restarts, so no stamp left from an
// old epoch can match the new one.
void advance_pass_epoch()
{
    if (pass_epoch >= 2147483646) {
        memset(pass_stamp, 0, sizeof pass_stamp);
        pass_epoch = 0;
    }
    pass_epoch++;
}
} // namespace

// A count below 1 gives no windows; one above WINDOW_MAX_COUNT is clamped with a message. Every
// window is replaced by a default record, with empty queues, which SCRIPTING_activate_window reads
// as not set up.
void SCRIPTING_create_windows(int count)
{
    if (count < 1) count = 0;
    if (count > WINDOW_MAX_COUNT) {
        OUTPUT_message_format("Asked for %d windows; %d is the most a game can have.", count, WINDOW_MAX_COUNT);
        count = WINDOW_MAX_COUNT;
    }
    window_details.assign((size_t)count, window_record());
    number_of_windows = count;
}

void SCRIPTING_set_up_window(int index, int screen_x, int screen_y, int width, int height, int border,
                             int z_bucket_count, int bucket_shift)
{
    if (!SCRIPTING_valid_window(index)) {
        OUTPUT_message("Trying to activate a non-existant window number!");
        return;
    }
    window_record &w = window_details[(size_t)index];
    // Both flags are cleared, so a window that was shown must be activated again after set-up.
    w.active = w.requested_active = false;
    w.screen_x = w.target_screen_x = (float)screen_x;
    w.screen_y = w.target_screen_y = (float)screen_y;
    w.width = w.target_width = width;
    w.height = w.target_height = height;
    w.map_x = w.map_y = w.target_map_x = w.target_map_y = 0;
    w.border = border;
    w.zoom_x = w.zoom_y = w.current_zoom_x = w.current_zoom_y = 1.0f;
    w.anchor_x = w.anchor_y = w.current_anchor_x = w.current_anchor_y = 0;
    w.blank_frames = 0;
    w.colour_red = w.colour_green = w.colour_blue = 256;
    w.colour_enabled = false;
    // Kept within 0..30 so the shifts below stay defined for 32-bit values.
    if (bucket_shift < 0) bucket_shift = 0;
    if (bucket_shift > 30) bucket_shift = 30;
    w.bucket_shift = bucket_shift;
    // One bucket per 2^shift rows of height plus both borders, plus one; e.g. height 240, border
    // 16, shift 4 gives 272 >> 4 = 17, then 18 buckets. A span of zero or less still gives one
    // bucket, and the count is capped at WINDOW_MAX_Y_BUCKETS.
    int64_t span = (int64_t)height + 2 * (int64_t)border;
    int64_t buckets = (span > 0 ? span >> bucket_shift : 0) + 1;
    if (buckets > WINDOW_MAX_Y_BUCKETS) buckets = WINDOW_MAX_Y_BUCKETS;
    w.y_bucket_count = (int32_t)buckets;
    if (z_bucket_count < 0) z_bucket_count = 0;
    if (z_bucket_count > WINDOW_MAX_Z_BUCKETS) z_bucket_count = WINDOW_MAX_Z_BUCKETS;
    w.z_bucket_count = z_bucket_count;
    w.y_heads.assign((size_t)w.y_bucket_count, -1);
    w.y_tails.assign((size_t)w.y_bucket_count, -1);
    w.z_heads.assign((size_t)w.z_bucket_count, -1);
    w.z_tails.assign((size_t)w.z_bucket_count, -1);
    // Only this window's values are current at once; the requests of the
    // others wait for the next position update.
    make_current(w);
}

void SCRIPTING_update_window_positions()
{
    for (window_record &w : window_details) make_current(w);
}

namespace {
// Copies the requested values into the ones in use and derives the view rectangle, widened by
// border on every side, e.g. map_x 100, width 320, border 16 gives left 84 and right 436. The zoom
// offset anchors the shrunk view: width 320, zoom 0.5, anchor 0.5 gives (320 - 160) * 0.5 = 80.
void make_current(window_record &w)
{
    {
        w.screen_x = w.target_screen_x;
        w.screen_y = w.target_screen_y;
        w.width = w.target_width;
        w.height = w.target_height;
        w.map_x = w.target_map_x;
        w.map_y = w.target_map_y;
        w.current_zoom_x = w.zoom_x;
        w.current_zoom_y = w.zoom_y;
        w.current_anchor_x = w.anchor_x;
        w.current_anchor_y = w.anchor_y;
        // Summed in 64 bits before narrowing, so large map positions and borders do not overflow
        // mid-sum.
        w.view_left = (int32_t)((int64_t)w.map_x - w.border);
        w.view_top = (int32_t)((int64_t)w.map_y - w.border);
        w.view_right = (int32_t)((int64_t)w.map_x + w.width + w.border);
        w.view_bottom = (int32_t)((int64_t)w.map_y + w.height + w.border);
        w.zoomed_width = w.current_zoom_x * (float)w.width;
        w.zoomed_height = w.current_zoom_y * (float)w.height;
        w.zoom_offset_x = ((float)w.width - w.current_zoom_x * (float)w.width) * w.current_anchor_x;
        w.zoom_offset_y = ((float)w.height - w.current_zoom_y * (float)w.height) * w.current_anchor_y;
    }
}
} // namespace

// Must run before any SCRIPTING_add_entity_to_window of a tick. Wrapping the epoch zeroes both
// stamp arrays for the same reason as advance_pass_epoch; the links of every entity slot are
// reset, used or not.
void SCRIPTING_reset_window_queues()
{
    if (entity_window_queue_epoch >= 2147483646) {
        memset(insertion_stamp, 0, sizeof insertion_stamp);
        memset(z_placement_stamp, 0, sizeof z_placement_stamp);
        entity_window_queue_epoch = 0;
    }
    entity_window_queue_epoch++;
    for (window_record &w : window_details) {
        w.active = w.requested_active;
        std::fill(w.y_heads.begin(), w.y_heads.end(), -1);
        std::fill(w.y_tails.begin(), w.y_tails.end(), -1);
        std::fill(w.z_heads.begin(), w.z_heads.end(), -1);
        std::fill(w.z_tails.begin(), w.z_tails.end(), -1);
    }
    for (int e = 0; e < MAX_ENTITIES; e++) {
        entity[e][ev::window_queue_previous] = -1;
        entity[e][ev::window_queue_next] = -1;
    }
}

// The stamp is set before the window checks, so a second call in one tick is reported as a
// duplicate even when the first was turned away. Clip mode 0 needs the point inside the view
// rectangle, mode 1 only y strictly between top and bottom, and any other mode takes every entity
// into bucket 0. Bucket example: view_top 84, y 200, shift 4 gives 116 >> 4 = 7.
void SCRIPTING_add_entity_to_window(int e)
{
    if (!SCRIPTING_valid_entity(e)) return;
    if (insertion_stamp[e] == entity_window_queue_epoch) {
        report(true, "WINDOW_QUEUE_GUARD stage=duplicate_insert ent=%d frame=%d", e, frames_so_far);
        return;
    }
    insertion_stamp[e] = entity_window_queue_epoch;
    int window = entity[e][ev::window];
    if (!SCRIPTING_valid_window(window)) return;
    window_record &w = window_details[(size_t)window];
    if (!w.active || w.y_bucket_count <= 0) return;
    int32_t x = entity[e][ev::x], y = entity[e][ev::y];
    int64_t bucket = 0;
    switch (entity[e][ev::window_clip_mode]) {
    case 0:
        if (!MATH_rectangle_to_point_intersect(w.view_left, w.view_top, w.view_right, w.view_bottom, x, y)) return;
        bucket = ((int64_t)y - w.view_top) >> w.bucket_shift;
        break;
    case 1:
        if (!(w.view_top < y && y < w.view_bottom)) return;
        bucket = ((int64_t)y - w.view_top) >> w.bucket_shift;
        break;
    default: break;
    }
    // A view that grew after set-up shares the last bucket.
    if (bucket >= w.y_bucket_count) bucket = w.y_bucket_count - 1;
    // Clamping both ways keeps the index inside the bucket vectors whatever the clip mode let
    // through.
    if (bucket < 0) bucket = 0;
    append_to_bucket(w.y_heads, w.y_tails, (int)bucket, e);
}

// Y buckets are emptied in ascending order and appended in that order, so inside each z bucket
// entities keep their top-to-bottom order by y bucket. An entity whose draw order lies outside
// 0..z_bucket_count-1 is not queued, yet its buddies are still marked handled, so they are skipped
// for the rest of this pass.
void SCRIPTING_move_window_y_queue_to_z_queue(int window)
{
    if (!SCRIPTING_valid_window(window)) return;
    window_record &w = window_details[(size_t)window];
    advance_pass_epoch();
    // Each bucket is read into a list first: placing a draw buddy rewrites
    // its queue links, and a buddy that is also queued here must not cut the
    // rest of the bucket off.
    static int bucket_members[WINDOW_QUEUE_GUARD];
    static int walk_stamp[MAX_ENTITIES];
    static int walk_number = 0;
    for (int y_list = 0; y_list < w.y_bucket_count; y_list++) {
        int e = w.y_heads[(size_t)y_list];
        w.y_heads[(size_t)y_list] = w.y_tails[(size_t)y_list] = -1;
        if (e == -1) continue;
        // walk_number tells apart each bucket's walk for cycle detection and wraps like the other
        // epochs, restarting at 1 so that zeroed stamps never match.
        if (++walk_number == 0x7FFFFFFF) {
            memset(walk_stamp, 0, sizeof walk_stamp);
            walk_number = 1;
        }
        int members = 0;
        while (e != -1) {
            // bucket_members holds WINDOW_QUEUE_GUARD entries, so the walk stops there and the
            // rest of the bucket is dropped.
            if (members >= WINDOW_QUEUE_GUARD) {
                report(false, "WINDOW_QUEUE_GUARD stage=y_to_z window=%d y_list=%d current=%d frame=%d", window, y_list,
                       e, frames_so_far);
                break;
            }
            if (!SCRIPTING_valid_entity(e)) {
                report(false, "WINDOW_QUEUE_INVALID stage=y_to_z window=%d y_list=%d current=%d frame=%d", window,
                       y_list, e, frames_so_far);
                break;
            }
            if (walk_stamp[e] == walk_number) {
                report(false, "WINDOW_QUEUE_GUARD stage=y_cycle window=%d y_list=%d current=%d frame=%d", window,
                       y_list, e, frames_so_far);
                break;
            }
            walk_stamp[e] = walk_number;
            bucket_members[members++] = e;
            int next = entity[e][ev::window_queue_next];
            // A self-link is taken as the end of the list rather than followed.
            if (next == e) {
                report(false, "WINDOW_QUEUE_SELF_LOOP stage=next_window window=%d y_list=%d ent=%d frame=%d", window,
                       y_list, e, frames_so_far);
                next = -1;
            }
            e = next;
        }
        for (int m = 0; m < members; m++) {
            e = bucket_members[m];
            if (pass_stamp[e] == pass_epoch) continue; // already placed as a draw buddy
            pass_stamp[e] = pass_epoch;
            int order = entity[e][ev::draw_order];
            bool drawn = order >= 0 && order < w.z_bucket_count;
            // Being in another window's z queue already, relinking it here would splice the two
            // queues together.
            if (drawn && z_placement_stamp[e] == entity_window_queue_epoch) continue; // a buddy in another window
            if (drawn) {
                append_to_bucket(w.z_heads, w.z_tails, order, e);
                z_placement_stamp[e] = entity_window_queue_epoch;
            }
            // Draw buddies follow their owner in the same bucket.
            int owner = e;
            // Each buddy goes into the owner's z bucket under the owner's draw order, not its own.
            // An invalid, self-referring or already placed buddy ends the chain and its link is
            // cleared for good, changing the entity's draw_buddy field.
            for (int chain = 0;; chain++) {
                int buddy = entity[owner][ev::draw_buddy];
                if (buddy == -1) break;
                if (chain >= WINDOW_QUEUE_GUARD) {
                    report(false, "WINDOW_QUEUE_GUARD stage=draw_buddy window=%d y_list=%d ent=%d buddy=%d frame=%d",
                           window, y_list, owner, buddy, frames_so_far);
                    break;
                }
                if (!SCRIPTING_valid_entity(buddy) || buddy == owner) {
                    report(false, "WINDOW_QUEUE_INVALID stage=draw_buddy window=%d y_list=%d ent=%d buddy=%d frame=%d",
                           window, y_list, owner, buddy, frames_so_far);
                    entity[owner][ev::draw_buddy] = -1;
                    break;
                }
                if (pass_stamp[buddy] == pass_epoch || z_placement_stamp[buddy] == entity_window_queue_epoch) {
                    report(false,
                           "WINDOW_QUEUE_GUARD stage=draw_buddy_cycle window=%d y_list=%d ent=%d buddy=%d frame=%d",
                           window, y_list, owner, buddy, frames_so_far);
                    entity[owner][ev::draw_buddy] = -1;
                    break;
                }
                pass_stamp[buddy] = pass_epoch;
                if (drawn) {
                    append_to_bucket(w.z_heads, w.z_tails, order, buddy);
                    z_placement_stamp[buddy] = entity_window_queue_epoch;
                }
                owner = buddy;
            }
        }
    }
}

void SCRIPTING_set_window_drawer(SCRIPTING_window_drawer drawer) { window_drawer = drawer; }

// Calls the drawer for active windows in index order and sums the counts it returns.
int SCRIPTING_draw_all_windows()
{
    if (!window_drawer) return 0;
    int drawn = 0;
    for (int w = 0; w < number_of_windows; w++) {
        if (window_details[(size_t)w].active) drawn += window_drawer(w);
    }
    return drawn;
}

// Only the z queues are emptied; entity links and y queues are left as they are.
void OUTPUT_blank_window_contents(int window)
{
    if (!SCRIPTING_valid_window(window)) return;
    window_record &w = window_details[(size_t)window];
    std::fill(w.z_heads.begin(), w.z_heads.end(), -1);
    std::fill(w.z_tails.begin(), w.z_tails.end(), -1);
}

// Only the request is set; it takes effect at the next SCRIPTING_reset_window_queues. Set-up
// always leaves at least one y bucket, so empty y_heads means the window was never set up.
void SCRIPTING_activate_window(int window)
{
    if (!SCRIPTING_valid_window(window)) {
        OUTPUT_message("Trying to activate a non-existant window number!");
        return;
    }
    if (window_details[(size_t)window].y_heads.empty()) {
        OUTPUT_message("Trying to activate a window before setting it up!");
        return;
    }
    window_details[(size_t)window].requested_active = true;
}

// Unlike activation, this needs no prior set-up and likewise waits for the next queue reset.
void SCRIPTING_deactivate_window(int window)
{
    if (!SCRIPTING_valid_window(window)) {
        OUTPUT_message("Trying to deactivate a non-existant window number!");
        return;
    }
    window_details[(size_t)window].requested_active = false;
}
