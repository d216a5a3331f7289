#include "dynatools/admission/ProcessMemory.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <thread>

#include <tbb/global_control.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sched.h>
#endif
#if defined(__unix__)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t Unknown = std::numeric_limits<std::uint64_t>::max();

// cgroup v1 reports "no limit" as the largest page-aligned signed 64-bit count; anything this large
// limits nothing a process could map.
constexpr std::uint64_t NoLimitFrom = std::uint64_t(1) << 62;

std::uint64_t Times(std::uint64_t a, std::uint64_t b) { return a != 0 && b > Unknown / a ? Unknown : a * b; }

std::uint64_t PageSize()
{
#if defined(__unix__)
    const long size = sysconf(_SC_PAGESIZE);
    return size > 0 ? std::uint64_t(size) : 4096;
#else
    return 4096;
#endif
}

std::vector<std::string> Lines(const fs::path& file)
{
    std::vector<std::string> lines;
    std::ifstream stream(file);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream stream(line);
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

// A whole word of decimal digits; anything else is not a count.
std::optional<std::uint64_t> Count(std::string_view word)
{
    std::uint64_t value = 0;
    const char* const end = word.data() + word.size();
    const auto [stop, error] = std::from_chars(word.data(), end, value);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

std::optional<std::uint64_t> FirstCount(const fs::path& file)
{
    const std::vector<std::string> lines = Lines(file);
    const std::vector<std::string> words = lines.empty() ? std::vector<std::string>() : Words(lines.front());
    return words.empty() ? std::nullopt : Count(words.front());
}

// The count after the first line whose leading words are `key` (one or more words).
std::optional<std::uint64_t> CountAfter(const fs::path& file, const std::string& key)
{
    const std::vector<std::string> keyWords = Words(key);
    for (const std::string& line : Lines(file)) {
        const std::vector<std::string> words = Words(line);
        if (words.size() > keyWords.size() && std::equal(keyWords.begin(), keyWords.end(), words.begin()))
            return Count(words[keyWords.size()]);
    }
    return std::nullopt;
}

std::uint64_t AvailablePhysicalMemory(const fs::path& root)
{
    const std::optional<std::uint64_t> kilobytes = CountAfter(root / "proc/meminfo", "MemAvailable:");
    return kilobytes ? Times(*kilobytes, 1024) : Unknown;
}

// glibc maps each pool it makes for a thread as one heap of twice its largest mmap threshold
// (HEAP_MAX_SIZE: 64 MB on 64-bit systems), all of it at once, and makes pools, one per new
// thread, until it has 8 per processor unless told otherwise.
constexpr std::uint64_t PoolHeapBytes = 2 * 4 * 1048576 * std::uint64_t(sizeof(long));
constexpr unsigned DefaultPoolsPerProcessor = sizeof(long) == 4 ? 2 : 8;

// The value of `name` in the environment the process started with (NUL-separated), which is what
// the allocator read.
std::optional<std::string> StartEnvironment(const fs::path& root, const std::string& name)
{
    std::ifstream stream(root / "proc/self/environ", std::ios::binary);
    const std::string prefix = name + "=";
    for (std::string entry; std::getline(stream, entry, '\0');)
        if (entry.compare(0, prefix.size(), prefix) == 0)
            return entry.substr(prefix.size());
    return std::nullopt;
}

// The most pools the allocator makes: glibc.malloc.arena_max among GLIBC_TUNABLES, or
// MALLOC_ARENA_MAX (0 or a malformed figure leave glibc's default).
std::uint64_t PoolLimit(const fs::path& root, unsigned threads)
{
    const std::string tunable = "glibc.malloc.arena_max=";
    std::optional<std::uint64_t> limit;
    if (const std::optional<std::string> tunables = StartEnvironment(root, "GLIBC_TUNABLES")) {
        std::istringstream stream(*tunables);
        for (std::string entry; std::getline(stream, entry, ':');)
            if (entry.compare(0, tunable.size(), tunable) == 0)
                limit = Count(std::string_view(entry).substr(tunable.size()));
    }
    if (!limit || *limit == 0)
        if (const std::optional<std::string> variable = StartEnvironment(root, "MALLOC_ARENA_MAX"))
            limit = Count(*variable);
    return limit && *limit > 0 ? *limit : std::uint64_t(DefaultPoolsPerProcessor) * threads;
}

// Address space the work maps on top of what it touches: its reserve, and for each thread it
// starts a stack and, until the allocator's limit, a pool. Every thread that has allocated has a
// pool of its own while the limit is not reached, so the pools made count the threads running.
std::uint64_t SetAsideByWork(const fs::path& root, const ParallelWork& work)
{
    const std::uint64_t starting =
        work.threads > work.allocatorPools ? work.threads - work.allocatorPools : 0;
    const std::uint64_t poolLimit = PoolLimit(root, work.threads);
    const std::uint64_t newPools =
        std::min(starting, poolLimit > work.allocatorPools ? poolLimit - work.allocatorPools : 0);
    const std::uint64_t threadBytes = Times(starting, work.stackBytes);
    const std::uint64_t poolBytes = work.countPoolHeaps ? Times(newPools, PoolHeapBytes) : 0;
    const std::uint64_t total = work.reservedBytes + threadBytes;
    return total < threadBytes || total + poolBytes < total ? Unknown : total + poolBytes;
}

std::uint64_t AddressSpaceLeft(const fs::path& root, const ParallelWork& work)
{
    // The soft limit is the one allocations fail at; "unlimited" is not a count and so limits nothing.
    const std::optional<std::uint64_t> limit = CountAfter(root / "proc/self/limits", "Max address space");
    if (!limit)
        return Unknown;
    const std::uint64_t mapped = Times(FirstCount(root / "proc/self/statm").value_or(0), PageSize());
    const std::uint64_t setAside = SetAsideByWork(root, work);
    return *limit > mapped && *limit - mapped > setAside ? *limit - mapped - setAside : 0;
}

struct CgroupFiles {
    const char* limit;
    const char* usage;
    const char* inactiveCache; // key in memory.stat, counted over the cgroup's whole subtree
};
constexpr CgroupFiles Version2{"memory.max", "memory.current", "inactive_file"};
constexpr CgroupFiles Version1{"memory.limit_in_bytes", "memory.usage_in_bytes", "total_inactive_file"};

struct MemoryCgroup {
    fs::path mount;
    fs::path path; // relative to the mount
    const CgroupFiles* files = nullptr;
};

// The memory controller's v1 hierarchy when it has one, even where a v2 hierarchy is mounted beside
// it without that controller; otherwise the v2 hierarchy.
std::optional<MemoryCgroup> FindMemoryCgroup(const fs::path& root)
{
    std::optional<MemoryCgroup> version2;
    for (const std::string& line : Lines(root / "proc/self/cgroup")) {
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos)
            continue;
        const fs::path path = fs::path(line.substr(second + 1)).relative_path();
        const std::string controllers = "," + line.substr(first + 1, second - first - 1) + ",";
        if (controllers.find(",memory,") != std::string::npos)
            return MemoryCgroup{root / "sys/fs/cgroup/memory", path, &Version1};
        if (line.compare(0, first, "0") == 0 && controllers == ",,")
            version2 = MemoryCgroup{root / "sys/fs/cgroup", path, &Version2};
    }
    return version2;
}

std::uint64_t RoomInCgroup(const fs::path& folder, const CgroupFiles& files)
{
    const std::optional<std::uint64_t> limit = FirstCount(folder / files.limit);
    if (!limit || *limit >= NoLimitFrom)
        return Unknown;
    // The kernel drops inactive page cache before it kills, so only the rest of the usage is held.
    const std::uint64_t usage = FirstCount(folder / files.usage).value_or(0);
    const std::uint64_t reclaimable = CountAfter(folder / "memory.stat", files.inactiveCache).value_or(0);
    const std::uint64_t held = usage > reclaimable ? usage - reclaimable : 0;
    return *limit > held ? *limit - held : 0;
}

// The tightest room over the process's cgroup and its ancestors, since a parent's limit caps all of
// its children together.
std::uint64_t CgroupRoom(const fs::path& root)
{
    const std::optional<MemoryCgroup> cgroup = FindMemoryCgroup(root);
    if (!cgroup)
        return Unknown;
    // Inside a container the path named is often the host's, absent from the container's own mount,
    // whose root is then the container's cgroup.
    fs::path path = cgroup->path.lexically_normal();
    std::error_code error;
    if ((!path.empty() && *path.begin() == "..") || !fs::is_directory(cgroup->mount / path, error))
        path.clear();
    std::uint64_t room = RoomInCgroup(cgroup->mount / path, *cgroup->files);
    while (!path.empty()) {
        path = path.parent_path();
        room = std::min(room, RoomInCgroup(cgroup->mount / path, *cgroup->files));
    }
    return room;
}

} // namespace

std::uint64_t MemoryWithinReach(const std::string& systemRoot, const ParallelWork& work)
{
    try {
        const fs::path root(systemRoot);
        return std::min({AvailablePhysicalMemory(root), AddressSpaceLeft(root, work), CgroupRoom(root)});
    } catch (...) {
        // Only allocation can fail here, and then nothing more is within reach.
        return 0;
    }
}

std::uint64_t MemoryWithinReach(const std::string& systemRoot)
{
    return MemoryWithinReach(systemRoot, ParallelWork{});
}

namespace {

std::atomic<bool> g_overridden{false};
std::atomic<std::uint64_t> g_override{0};
std::atomic<std::uint64_t> g_residentAtOverride{0};

} // namespace

std::uint64_t MemoryWithinReach(const ParallelWork& work)
{
    if (!g_overridden.load())
        return MemoryWithinReach("/", work);
    // As a real reading would, it falls by what the process has taken since.
    const std::uint64_t taken = std::max(ReadProcessFootprint().residentBytes, g_residentAtOverride.load()) -
                                g_residentAtOverride.load();
    return g_override.load() > taken ? g_override.load() - taken : 0;
}

std::uint64_t MemoryWithinReach() { return MemoryWithinReach(ParallelWork{}); }

void OverrideMemoryWithinReach(std::uint64_t bytes) noexcept
{
    g_override.store(bytes);
    g_residentAtOverride.store(ReadProcessFootprint().residentBytes);
    g_overridden.store(true);
}

void ClearMemoryWithinReachOverride() noexcept { g_overridden.store(false); }

ProcessFootprint ReadProcessFootprint() noexcept
{
    ProcessFootprint footprint;
#if defined(__linux__)
    const int file = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return footprint;
    char text[128];
    const ssize_t length = read(file, text, sizeof text - 1);
    close(file);
    if (length <= 0)
        return footprint;
    // The first two counts, in pages: what is mapped and what of it is resident.
    std::uint64_t pages[2] = {0, 0};
    const char* at = text;
    const char* const end = text + length;
    for (std::uint64_t& count : pages) {
        while (at < end && *at == ' ')
            ++at;
        const auto [stop, error] = std::from_chars(at, end, count);
        if (error != std::errc())
            return ProcessFootprint{};
        at = stop;
    }
    footprint.mappedBytes = Times(pages[0], PageSize());
    footprint.residentBytes = Times(pages[1], PageSize());
#endif
    return footprint;
}

std::uint64_t AllocatedBytes() noexcept
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 33)
    const struct mallinfo2 info = mallinfo2();
    return std::uint64_t(info.uordblks) + std::uint64_t(info.hblkhd);
#else
    return 0;
#endif
}

bool AddressSpaceLimited() noexcept
{
#if defined(__unix__)
    rlimit limit{};
    return getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
#else
    return false;
#endif
}

ParallelWork ParallelWorkOnThreads(unsigned threads, std::uint64_t reservedBytes)
{
    ParallelWork work;
    work.threads = std::max(1u, threads);
    work.reservedBytes = reservedBytes;
    // glibc adds a guard page below each thread's stack.
    work.stackBytes =
        std::uint64_t(tbb::global_control::active_value(tbb::global_control::thread_stack_size)) + PageSize();
#if defined(__GLIBC__)
    // malloc_info lists every pool as one <heap nr="..."> element.
    char* text = nullptr;
    std::size_t size = 0;
    if (FILE* const stream = open_memstream(&text, &size)) {
        const bool listed = malloc_info(0, stream) == 0;
        std::fclose(stream);
        if (listed) {
            unsigned pools = 0;
            for (std::string_view rest(text, size); rest.find("<heap nr=") != std::string_view::npos; ++pools)
                rest.remove_prefix(rest.find("<heap nr=") + 1);
            work.allocatorPools = std::max(1u, pools);
        }
        std::free(text);
    }
#endif
    return work;
}

unsigned ProcessorsWithinReach()
{
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return unsigned(CPU_COUNT(&set));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

void ReturnFreedMemory() noexcept
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void* MapReserveBlock(std::size_t bytes) noexcept
{
#if defined(__unix__)
    void* const block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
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
