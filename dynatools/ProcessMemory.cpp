/*
 * Asks the system how much memory the process can still get, on Linux from /proc and getrlimit,
 * and maps or frees blocks outside the allocator's heaps. MemoryWithinReach takes the smaller of
 * available physical memory and address space left; a figure that cannot be read counts as
 * Unknown. Elsewhere both figures are Unknown, and blocks come from malloc and free.
 */
#include "dynatools/ProcessMemory.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

#if defined(__unix__)
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

constexpr std::uint64_t Unknown = std::numeric_limits<std::uint64_t>::max();

#if defined(__linux__)
std::uint64_t AvailablePhysicalMemory()
{
    std::FILE* const file = std::fopen("/proc/meminfo", "r");
    if (!file)
        return Unknown;
    std::uint64_t result = Unknown;
    char line[256];
    while (std::fgets(line, sizeof line, file)) {
        unsigned long long kilobytes = 0;
        // Only the MemAvailable line matches; with no such line the result stays Unknown.
        if (std::sscanf(line, "MemAvailable: %llu kB", &kilobytes) == 1) {
            result = std::uint64_t(kilobytes) * 1024;
            break;
        }
    }
    std::fclose(file);
    return result;
}

std::uint64_t MappedBytes()
{
    std::FILE* const file = std::fopen("/proc/self/statm", "r");
    if (!file)
        return 0;
    unsigned long long pages = 0;
    // The first field of statm is the total program size in pages, so 1000 pages of 4096 bytes
    // give 4096000 bytes.
    const bool read = std::fscanf(file, "%llu", &pages) == 1;
    std::fclose(file);
    return read ? std::uint64_t(pages) * std::uint64_t(sysconf(_SC_PAGESIZE)) : 0;
}
#endif

std::uint64_t AddressSpaceLeft()
{
#if defined(__linux__)
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return Unknown;
    const std::uint64_t mapped = MappedBytes();
    // A limit already reached or passed gives 0 rather than wrapping around.
    return limit.rlim_cur > mapped ? std::uint64_t(limit.rlim_cur) - mapped : 0;
#else
    return Unknown;
#endif
}

} // namespace

std::uint64_t MemoryWithinReach()
{
#if defined(__linux__)
    const std::uint64_t physical = AvailablePhysicalMemory();
#else
    const std::uint64_t physical = Unknown;
#endif
    const std::uint64_t addressSpace = AddressSpaceLeft();
    // Unknown is the largest value, so any known figure wins, and both unknown give Unknown.
    return physical < addressSpace ? physical : addressSpace;
}

void* MapReserveBlock(std::size_t bytes) noexcept
{
#if defined(__unix__)
    void* const block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure as MAP_FAILED, not null, so it is turned into the null that callers
    // test.
    return block == MAP_FAILED ? nullptr : block;
#else
    return std::malloc(bytes);
#endif
}

void UnmapReserveBlock(void* block, std::size_t bytes) noexcept
{
    if (!block)
        return;
#if defined(__unix__)
    munmap(block, bytes);
#else
    (void)bytes;
    std::free(block);
#endif
}
