/*
 * Sends messages to the installed box callback, falling back to stderr when no box is set or the
 * box returns false. With the rate limit on, each distinct text, told apart by its hash, is shown
 * at most RATE_LIMIT_REPEATS times, and the first copy dropped is noted once on stderr and in the
 * log.
 */
#include "storage/message_sink.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "storage/log.h"

namespace {
MESSAGE_SINK_box message_box = nullptr;
bool rate_limit_on = false;
constexpr int RATE_LIMIT_SLOTS = 32;
constexpr int RATE_LIMIT_REPEATS = 3;
struct repeated_message {
    size_t hash;
    int count;
};
repeated_message repeated[RATE_LIMIT_SLOTS];
int repeated_used = 0;

// Returns false when the message has been shown often enough already.
bool message_may_show(const char *text)
{
    if (!rate_limit_on) return true;
    size_t hash = std::hash<std::string>{}(text);
    for (int i = 0; i < repeated_used; i++) {
        // Texts with the same hash share one count.
        if (repeated[i].hash != hash) continue;
        repeated[i].count++;
        if (repeated[i].count == RATE_LIMIT_REPEATS + 1) {
            fprintf(stderr, "Kestran: the message \"%.200s\" repeats; further copies are suppressed.\n", text);
            MAIN_add_to_log_format("Suppressing repeats of message: %s", text);
        }
        return repeated[i].count <= RATE_LIMIT_REPEATS;
    }
    // Once all 32 slots are used, a new text takes slot hash % 32, so whatever text held it starts
    // counting again from scratch.
    int slot = repeated_used < RATE_LIMIT_SLOTS ? repeated_used++ : (int)(hash % RATE_LIMIT_SLOTS);
    repeated[slot].hash = hash;
    repeated[slot].count = 1;
    return true;
}
} // namespace

void MESSAGE_SINK_set_box(MESSAGE_SINK_box box) { message_box = box; }

void OUTPUT_set_message_rate_limit(bool on) { rate_limit_on = on; }

void OUTPUT_message(const char *text)
{
    if (!text) text = "";
    if (!message_may_show(text)) return;
    if (!message_box || !message_box(text)) {
        fprintf(stderr, "Kestran: %s\n", text);
        fflush(stderr);
    }
}

void OUTPUT_message_format(const char *format, ...)
{
    char text[2048];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    OUTPUT_message(text);
}

void OUTPUT_fatal_exit(const char *text)
{
    // Turning the limit off first means the last message is always shown, and it is logged before
    // exiting with status 1.
    rate_limit_on = false;
    OUTPUT_message(text);
    MAIN_add_to_log(text);
    exit(1);
}
