#pragma once
// The crash note (crash.log). The debug log itself is storage/log.h.
#include "storage/log.h"

// Installs MAIN_crash_signal_handler for SIGSEGV and SIGABRT.
void MAIN_install_crash_handler();
void MAIN_crash_signal_handler(int signal_number);
