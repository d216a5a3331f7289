#pragma once
// What the operating system can give this process, asked in one place: the memory still within
// reach, and blocks of address space set aside for later that go straight back to the system
// when released.

#include <cstddef>
#include <cstdint>
#include <string>

/// Bytes the process can still allocate, read from the files of the system below `systemRoot` (a
/// folder holding proc/ and sys/): the smallest of
/// - the physical memory the system reports as available (proc/meminfo, MemAvailable);
/// - the address-space soft limit (proc/self/limits) less what is already mapped (proc/self/statm);
/// - the room left in the process's memory cgroup (proc/self/cgroup) and in each of its ancestors:
///   the limit less the usage, where the inactive page cache the kernel would reclaim counts as room
///   (cgroup v2 below sys/fs/cgroup: memory.max, memory.current, memory.stat; cgroup v1 below
///   sys/fs/cgroup/memory: memory.limit_in_bytes, memory.usage_in_bytes, memory.stat). When the
///   cgroup named is not below the mount, as inside a container, the mount's own root is that cgroup.
///   Never below 0.
/// A missing or malformed file leaves its figure unknown (an unknown usage or mapped size counts as
/// none); the largest std::uint64_t when no figure is known. Changes nothing; never throws (0 when
/// even the reading runs out of memory).
std::uint64_t MemoryWithinReach(const std::string& systemRoot);

/// MemoryWithinReach of this system, read from "/", or the figure OverrideMemoryWithinReach set.
std::uint64_t MemoryWithinReach();

/// Parallel work about to start: what it maps on top of the memory it touches.
struct ParallelWork {
    /// The threads it runs on, the calling thread among them.
    unsigned threads = 1;
    /// The allocator's pools (arenas) the process has made already.
    unsigned allocatorPools = 1;
    /// The address space of each thread started for it: its stack and the stack's guard page.
    std::uint64_t stackBytes = 0;
    /// Blocks it maps for itself and may leave untouched.
    std::uint64_t reservedBytes = 0;
    /// Whether each pool its threads will make counts as the whole heap it maps at once. Off
    /// where the work is watched while it runs: a pool that never fills its heap then stops
    /// nothing, and one that does is caught by the watch as it maps.
    bool countPoolHeaps = true;
};

/// MemoryWithinReach below systemRoot where the work is about to start: the address-space figure
/// alone also takes off what the work will map and may never touch (physical memory and a cgroup
/// count only touched pages), which is reservedBytes, a stack for each of its threads beyond the
/// pools made (a thread that has allocated has a pool of its own), and a whole heap for each pool
/// those threads will make, up to the allocator's limit of pools (glibc.malloc.arena_max in
/// GLIBC_TUNABLES, or MALLOC_ARENA_MAX, in the environment the process started with,
/// proc/self/environ; otherwise 8 for each of its threads).
std::uint64_t MemoryWithinReach(const std::string& systemRoot, const ParallelWork& work);

/// MemoryWithinReach of this system where the work is about to start, or the figure
/// OverrideMemoryWithinReach set.
std::uint64_t MemoryWithinReach(const ParallelWork& work);

/// Makes every later reading of this process's memory within reach (the two functions above)
/// give `bytes` less the resident memory the process has added since, as if that much memory were
/// within reach now, until ClearMemoryWithinReachOverride: for benchmarks and tests that try an
/// action against a given amount of memory.
void OverrideMemoryWithinReach(std::uint64_t bytes) noexcept;
void ClearMemoryWithinReachOverride() noexcept;

/// What this process holds now, in bytes: the address space it has mapped and the memory
/// resident in it (proc/self/statm of this system). Allocates nothing, so that it may be read
/// often and while memory runs out; both 0 when the figures cannot be read.
struct ProcessFootprint {
    std::uint64_t mappedBytes = 0;
    std::uint64_t residentBytes = 0;
};
ProcessFootprint ReadProcessFootprint() noexcept;

/// Bytes the allocator has handed out to this process and not had back (glibc: its pools' blocks
/// in use and the blocks it mapped apart); 0 when it does not tell. Walks the allocator's free
/// lists: for a look between steps, not for every call of a loop. Never throws.
std::uint64_t AllocatedBytes() noexcept;

/// Whether this process's address space has a soft limit (as ulimit -v sets): then what it maps,
/// touched or not, is what runs out.
bool AddressSpaceLimited() noexcept;

/// The work of this process on `threads` threads that maps reservedBytes for itself: the allocator
/// pools made so far (counted in malloc_info) and the stack size of the parallel library's
/// threads. Never throws.
ParallelWork ParallelWorkOnThreads(unsigned threads, std::uint64_t reservedBytes);

/// The processors this process may run on (its affinity mask), and so the threads the library's
/// parallel loops run on; at least 1. Never throws.
unsigned ProcessorsWithinReach();

/// Hands what the allocator holds free back to the system, as after work that ran out of memory
/// and was dropped. Never throws.
void ReturnFreedMemory() noexcept;

/// Maps bytes of address space of its own, outside the allocator's heaps, so that unmapping it
/// gives the address space back to every thread alike. Returns null when the system refuses.
void* MapReserveBlock(std::size_t bytes) noexcept;

/// Gives back a block from MapReserveBlock of the same size; a null block is ignored.
void UnmapReserveBlock(void* block, std::size_t bytes) noexcept;
