#pragma once
// The message sink: every subsystem tells the person in front of the program
// about a problem through OUTPUT_message. Where the text goes is decided once
// at start-up: a modal box when the shell installs one and a display exists,
// otherwise the error stream. Nothing here blocks without a display.

// Modal box titled "Kestran"; in headless runs, or when no display is
// available, the text goes to the error stream instead and nothing blocks.
void OUTPUT_message(const char *text);
void OUTPUT_message_format(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The message, a log line, then exit code 1.
[[noreturn]] void OUTPUT_fatal_exit(const char *text);
// Inside the tick loop a message repeated word for word is shown a few times,
// then suppressed with one note, so a broken script cannot flood the player.
void OUTPUT_set_message_rate_limit(bool on);

// Shows a box for a message; returns false when no box could be shown (the
// text then goes to the error stream). Null removes the box.
using MESSAGE_SINK_box = bool (*)(const char *text);
void MESSAGE_SINK_set_box(MESSAGE_SINK_box box);
