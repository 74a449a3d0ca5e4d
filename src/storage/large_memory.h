#pragma once
// Memory for large tables that are filled once and dropped whole (the
// compiler's per-script tables and arenas). Requests of a megabyte or more
// come straight from the system in 2 MB aligned blocks, marked for large
// pages where the system offers them: first touching tens of megabytes then
// costs a few dozen page faults instead of thousands. Blocks given back are
// kept (up to 128 MB) for the next request of their size, so that the next
// compile in the same process reuses pages already touched. Smaller requests
// go to the ordinary heap. For one thread at a time.
#include <cstddef>
#include <memory_resource>

std::pmr::memory_resource *LARGE_MEMORY_resource();

// Marks the whole large pages (2 MB) inside [start, start + bytes) for large
// pages where the system offers them; for a static table not yet touched.
// The rest of the table, and everything around it, keeps ordinary pages.
void LARGE_MEMORY_advise_large_pages(void *start, size_t bytes);
