/*
 * Writes a short crash note to crash.log when SIGSEGV or SIGABRT arrives, then hands the signal
 * back to its default action so the process still ends as that signal would. Only open, write and
 * close are used, and numbers are formatted by hand rather than with printf, so the handler stays
 * async-signal-safe. The note is written on the first entry only.
 */
#include "shell/log.h"

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>


namespace {
// Set before the file is opened, so a second signal cannot truncate and rewrite the note.
volatile sig_atomic_t crash_handler_entered = 0;

// Formats a non-negative or negative int without touching the C library, so
// the crash handler stays async-signal-safe.
int format_int(char *out, int value)
{
    char digits[16];
    int n = 0;
    // The magnitude is taken in unsigned arithmetic so INT_MIN works: -2147483648 becomes
    // 2147483648u, where signed negation would overflow.
    unsigned int magnitude = value < 0 ? 0u - (unsigned int)value : (unsigned int)value;
    do {
        digits[n++] = (char)('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    int o = 0;
    if (value < 0) out[o++] = '-';
    while (n > 0) out[o++] = digits[--n];
    return o;
}

void write_all(int fd, const char *data, size_t length)
{
    while (length > 0) {
        // write may store fewer bytes than asked, so the loop resumes where it stopped; on an
        // error or a zero count it gives up.
        ssize_t written = write(fd, data, length);
        if (written <= 0) return;
        data += written;
        length -= (size_t)written;
    }
}
} // namespace

void MAIN_crash_signal_handler(int signal_number)
{
    if (!crash_handler_entered) {
        crash_handler_entered = 1;
        int fd = open("crash.log", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            char line[64];
            memcpy(line, "Signal: ", 8);
            int n = 8 + format_int(line + 8, signal_number);
            line[n++] = '\n';
            write_all(fd, line, (size_t)n);
            write_all(fd, "Where: ", 7);
            write_all(fd, wheres_wally, strnlen(wheres_wally, sizeof wheres_wally));
            write_all(fd, "\n", 1);
            close(fd);
        }
    }
    // Restoring the default action and raising again gives the process the signal's usual end
    // (exit status, core dump).
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

void MAIN_install_crash_handler()
{
    signal(SIGSEGV, MAIN_crash_signal_handler);
    signal(SIGABRT, MAIN_crash_signal_handler);
}
