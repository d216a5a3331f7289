/*
 * Replaces the global operator new with one that reads a process-wide atomic limit, which an
 * AllocationLimit sets on construction and clears to zero, meaning no limit, on destruction.
 */
#include "AllocationLimit.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::size_t> g_largestAllowed{0}; // 0: no limit
} // namespace

AllocationLimit::AllocationLimit(std::size_t largestAllowedBytes) { g_largestAllowed = largestAllowedBytes; }
AllocationLimit::~AllocationLimit() { g_largestAllowed = 0; }

void* operator new(std::size_t bytes)
{
    const std::size_t limit = g_largestAllowed.load();
    if (limit != 0 && bytes > limit) throw std::bad_alloc();
    // A zero-byte request still gets a distinct non-null block, as operator new must return one.
    if (void* p = std::malloc(bytes ? bytes : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
