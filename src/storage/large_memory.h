#pragma once
// Memory for large tables that are filled once and dropped whole (the
// compiler's per-script tables and arenas). Requests of a megabyte or more
// come straight from the system in 2 MB aligned blocks, marked for large
// pages where the system offers them: first touching tens of megabytes then
// costs a few dozen page faults instead of thousands. Smaller requests go to
// the ordinary heap.
#include <cstddef>
#include <memory_resource>

std::pmr::memory_resource *LARGE_MEMORY_resource();
