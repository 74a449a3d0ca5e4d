#pragma once
// The debug log (logfile.txt, debug runs only) and the crash note (crash.log).

// Appends text and a line feed to logfile.txt when debugging is on. The file
// is opened and closed for every line so the log survives a crash.
void MAIN_add_to_log(const char *text);
// printf-style convenience over MAIN_add_to_log.
void MAIN_add_to_log_format(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Creates logfile.txt afresh with its header (debug runs only).
void MAIN_start_log();
// Installs MAIN_crash_signal_handler for SIGSEGV and SIGABRT.
void MAIN_install_crash_handler();
void MAIN_crash_signal_handler(int signal_number);

extern char wheres_wally[128];
