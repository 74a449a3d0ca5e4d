/*
 * Writes logfile.txt in the working directory only while output_debug_information is set, opening
 * and closing it per call under log_mutex so that lines from different threads never mix.
 * Formatted lines are cut to 2047 characters, and MAIN_start_log truncates the file.
 */
#include "storage/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

bool output_debug_information = false;
int frames_so_far = 0;
char wheres_wally[128] = "";

namespace {
const char log_file_name[] = "logfile.txt";
// The sound loader thread logs too; one line is written at a time.
std::mutex log_mutex;
} // namespace

void MAIN_add_to_log(const char *text)
{
    if (!output_debug_information) return;
    std::lock_guard<std::mutex> hold(log_mutex);
    FILE *file = fopen(log_file_name, "a");
    if (!file) return;
    fputs(text, file);
    fputc('\n', file);
    fclose(file);
}

void MAIN_add_to_log_format(const char *format, ...)
{
    if (!output_debug_information) return;
    char line[2048];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    MAIN_add_to_log(line);
}

void MAIN_start_log()
{
    if (!output_debug_information) return;
    std::lock_guard<std::mutex> hold(log_mutex);
    FILE *file = fopen(log_file_name, "w");
    if (!file) return;
    fputs("LOG FILE\n\nSTARTING UP\n\n", file);
    fclose(file);
}
