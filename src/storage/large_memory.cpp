/*
 * Provides one polymorphic memory resource that on Linux serves requests of LARGE_REQUEST bytes or
 * more from anonymous mappings rounded up to, and aligned on, LARGE_PAGE, keeping returned blocks
 * for reuse by a later request of the same rounded size. Everything else, and every request
 * elsewhere, goes to aligned operator new. The path is chosen from bytes and alignment on both
 * allocate and deallocate, so a block must be given back with the same values it was asked for
 * with.
 */
#include "storage/large_memory.h"

#include <cstdint>
#include <new>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {
constexpr size_t LARGE_REQUEST = 1u << 20;
constexpr size_t LARGE_PAGE = 2u << 20;

// Rounds up to whole large pages: 1 MB and 2 MB both give 2 MB, and 3 MB gives 4 MB.
size_t rounded(size_t bytes) { return (bytes + LARGE_PAGE - 1) / LARGE_PAGE * LARGE_PAGE; }

// Blocks given back are kept (up to this much) for the next request of
// their size: the next compile in the same process reuses the pages it has
// already touched instead of having fresh ones cleared.
constexpr size_t KEPT_BYTES = 128u << 20;

class large_memory_resource final : public std::pmr::memory_resource {
    struct kept_block {
        void *block;
        size_t size;
    };
    std::vector<kept_block> kept;
    size_t kept_bytes = 0;

    void *do_allocate(size_t bytes, size_t alignment) override
    {
#if defined(__linux__)
        if (bytes >= LARGE_REQUEST && alignment <= LARGE_PAGE) {
            size_t size = rounded(bytes);
            // Searches newest first and reuses only a block of exactly the rounded size.
            for (size_t i = kept.size(); i-- > 0;) {
                if (kept[i].size != size) continue;
                void *block = kept[i].block;
                kept_bytes -= size;
                kept.erase(kept.begin() + (std::ptrdiff_t)i);
                return block;
            }
            // Over-allocate by one large page and trim, so that the block starts on a large page.
            void *mapped = mmap(nullptr, size + LARGE_PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (mapped == MAP_FAILED) throw std::bad_alloc();
            char *start = (char *)mapped;
            char *aligned = (char *)(((uintptr_t)start + LARGE_PAGE - 1) / LARGE_PAGE * LARGE_PAGE);
            if (aligned > start) munmap(start, (size_t)(aligned - start));
            // The mapping is one large page longer than needed, so trimming the part before the
            // aligned start and the part after aligned plus size leaves exactly size bytes mapped.
            char *end = start + size + LARGE_PAGE;
            if (end > aligned + size) munmap(aligned + size, (size_t)(end - (aligned + size)));
#if defined(MADV_HUGEPAGE)
            madvise(aligned, size, MADV_HUGEPAGE);
#endif
            return aligned;
        }
#endif
        return ::operator new(bytes, std::align_val_t(alignment));
    }

    void do_deallocate(void *block, size_t bytes, size_t alignment) override
    {
#if defined(__linux__)
        if (bytes >= LARGE_REQUEST && alignment <= LARGE_PAGE) {
            size_t size = rounded(bytes);
            // A block that would push the cache past KEPT_BYTES is unmapped instead.
            if (kept_bytes + size <= KEPT_BYTES) {
                kept.push_back({block, size});
                kept_bytes += size;
            } else {
                munmap(block, size);
            }
            return;
        }
#endif
        ::operator delete(block, bytes, std::align_val_t(alignment));
    }

    // Only this same object can free what it allocated.
    bool do_is_equal(const std::pmr::memory_resource &other) const noexcept override { return this == &other; }
};
} // namespace

std::pmr::memory_resource *LARGE_MEMORY_resource()
{
    static large_memory_resource resource;
    return &resource;
}

void LARGE_MEMORY_advise_large_pages(void *start, size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    uintptr_t first = ((uintptr_t)start + LARGE_PAGE - 1) / LARGE_PAGE * LARGE_PAGE;
    // Rounding the start up and the end down keeps only whole large pages inside the range; a
    // range that holds none is left alone.
    uintptr_t last = ((uintptr_t)start + bytes) / LARGE_PAGE * LARGE_PAGE;
    if (last > first) madvise((void *)first, (size_t)(last - first), MADV_HUGEPAGE);
#else
    (void)start;
    (void)bytes;
#endif
}
