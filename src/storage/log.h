#pragma once
// The debug log (logfile.txt, debug runs only). Every subsystem may write to
// it: it includes nothing of the engine.

extern bool output_debug_information;
// The number of game ticks run so far; log and trace lines carry it, and
// per-tick marks compare against it.
extern int frames_so_far;
// The last thing the program said it was doing; the crash note repeats it.
extern char wheres_wally[128];

// Appends text and a line feed to logfile.txt when debugging is on. The file
// is opened and closed for every line so the log survives a crash.
void MAIN_add_to_log(const char *text);
// printf-style convenience over MAIN_add_to_log.
void MAIN_add_to_log_format(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Creates logfile.txt afresh with its header (debug runs only).
void MAIN_start_log();
