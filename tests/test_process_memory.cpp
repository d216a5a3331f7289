/*
 * Checks the memory figure MemoryWithinReach reports, mostly against made-up system roots written
 * into a temporary folder. Each case lays out proc and cgroup files and expects the smallest known
 * figure among three: MemAvailable, an address-space limit less the mapped size, and each cgroup's
 * limit less its usage. A second table adds ParallelWork, whose untouched stacks and allocator
 * pools come off only an address-space limit. Two more tests read this machine: one bounds the
 * result by MemAvailable, the other sets an override and watches it fall as the process touches
 * memory.
 */
#include "HostFixture.h"

#include "dynatools/admission/ProcessMemory.h"

#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

// NothingKnown is the figure expected when no file yields a usable number.
constexpr std::uint64_t MiB = std::uint64_t(1) << 20;
constexpr std::uint64_t GiB = std::uint64_t(1) << 30;
constexpr std::uint64_t NothingKnown = std::numeric_limits<std::uint64_t>::max();

// Each cgroup file holds one number and a newline, as Bytes writes it.
std::string Bytes(std::uint64_t count) { return std::to_string(count) + "\n"; }

// The MemAvailable field, in kB, is taken as text so a malformed value can be put in; 8388608 kB
// is 8 GiB.
std::string MemInfo(const std::string& available)
{
    return "MemTotal:       33554432 kB\nMemFree:         1048576 kB\nMemAvailable:   " + available +
           " kB\nBuffers:           12345 kB\n";
}

// Only the soft limit of the Max address space row varies; the rows around it keep the table's
// real shape.
std::string Limits(const std::string& addressSpace)
{
    return "Limit                     Soft Limit           Hard Limit           Units     \n"
           "Max data size             unlimited            unlimited            bytes     \n"
           "Max stack size            8388608              unlimited            bytes     \n"
           "Max address space         " +
           addressSpace +
           "            unlimited            bytes     \n"
           "Max file locks            unlimited            unlimited            locks     \n";
}

// A made-up system root holding only the given files (paths relative to the root).
class SystemTree {
  public:
    // Parent folders are made first, since a path may name several levels, such as
    // sys/fs/cgroup/user.slice/job.scope/memory.max.
    explicit SystemTree(const Files& files)
    {
        for (const auto& [path, text] : files) {
            const std::filesystem::path file = Root() + "/" + path;
            std::filesystem::create_directories(file.parent_path());
            std::ofstream(file) << text;
        }
    }
    // QTemporaryDir removes the folder and its contents when the tree is destroyed, so each case
    // in the loops below starts from an empty root.
    std::string Root() const { return directory.path().toStdString(); }

  private:
    QTemporaryDir directory;
};

} // namespace

TEST(MemoryWithinReach, SmallestKnownFigureOfAMadeUpSystem)
{
    // statm counts pages, so the expected figures convert its first field with this machine's page
    // size.
    const std::uint64_t page = std::uint64_t(sysconf(_SC_PAGESIZE));
    const std::string meminfo = "proc/meminfo", limits = "proc/self/limits", statm = "proc/self/statm",
                      cgroup = "proc/self/cgroup";
    const std::string eightGiB = MemInfo("8388608");
    // cgroup v2: the process in job.scope below user.slice.
    const std::string v2Member = "0::/user.slice/job.scope\n";
    const std::string v2 = "sys/fs/cgroup/", slice = v2 + "user.slice/", job = slice + "job.scope/";
    // cgroup v1 as a hybrid system shows it: a memory hierarchy plus a v2 mount without that controller.
    const std::string v1Member = "9:name=systemd:/\n4:memory:/batch/worker\n1:cpu:/\n0::/user.slice\n";
    // The memory line names /batch/worker, so its files sit under the memory mount at
    // batch/worker; the mount's root, with no limit and 20 GiB used, must not lower the figure.
    const std::string v1 = "sys/fs/cgroup/memory/", worker = v1 + "batch/worker/";
    // The figure a v1 hierarchy shows when no limit is set; the cases below expect it to count as
    // no limit.
    const std::string v1NoLimit = "9223372036854771712\n";

    struct Case {
        const char* name;
        Files files;
        std::uint64_t expected;
    };
    // A 4 GiB address-space limit with a statm size of 1000 pages leaves 4 GiB less 1000 pages,
    // which is below 8 GiB. In the ancestor case job.scope leaves 1536 MiB but user.slice leaves 1
    // GiB less 900 MiB, 124 MiB, and the smaller wins. inactive_file of 256 MiB turns 2 GiB less
    // 1536 MiB into 768 MiB. In v1, 3 GiB less 1 GiB plus total_inactive_file of 512 MiB gives
    // 2560 MiB.
    const std::vector<Case> cases = {
        {"nothing known", {}, NothingKnown},
        {"MemAvailable only", {{meminfo, eightGiB}}, 8 * GiB},
        {"address-space limit less the mapped pages",
         {{meminfo, eightGiB},
          {limits, Limits(std::to_string(4 * GiB))},
          {statm, "1000 300 200 10 0 500 0\n"}},
         4 * GiB - 1000 * page},
        {"address space unlimited",
         {{meminfo, eightGiB}, {limits, Limits("unlimited")}, {statm, "1000 300 200 10 0 500 0\n"}},
         8 * GiB},
        {"v2 limit below MemAvailable: the container's cgroup wins",
         {{meminfo, eightGiB},
          {limits, Limits("unlimited")},
          {cgroup, v2Member},
          {job + "memory.max", Bytes(2 * GiB)},
          {job + "memory.current", Bytes(512 * MiB)},
          {job + "memory.stat", "anon 536870912\ninactive_file 0\n"}},
         1536 * MiB},
        {"v2 max limits nothing",
         {{meminfo, eightGiB},
          {cgroup, v2Member},
          {job + "memory.max", "max\n"},
          {job + "memory.current", Bytes(GiB)}},
         8 * GiB},
        {"v2 ancestor tighter than the named cgroup",
         {{meminfo, eightGiB},
          {cgroup, v2Member},
          {job + "memory.max", Bytes(2 * GiB)},
          {job + "memory.current", Bytes(512 * MiB)},
          {slice + "memory.max", Bytes(GiB)},
          {slice + "memory.current", Bytes(900 * MiB)}},
         124 * MiB},
        {"v2 inactive file cache counts as room",
         {{meminfo, eightGiB},
          {cgroup, v2Member},
          {job + "memory.max", Bytes(2 * GiB)},
          {job + "memory.current", Bytes(1536 * MiB)},
          {job + "memory.stat",
           "anon 1073741824\nfile 536870912\nactive_file 268435456\ninactive_file 268435456\n"}},
         768 * MiB},
        {"v2 usage above the limit leaves nothing",
         {{meminfo, eightGiB},
          {cgroup, v2Member},
          {job + "memory.max", Bytes(GiB)},
          {job + "memory.current", Bytes(1280 * MiB)}},
         0},
        {"v1 limit with its subtree's inactive cache, the v2 line beside it ignored",
         {{meminfo, eightGiB},
          {cgroup, v1Member},
          {worker + "memory.limit_in_bytes", Bytes(3 * GiB)},
          {worker + "memory.usage_in_bytes", Bytes(GiB)},
          {worker + "memory.stat", "cache 4096\ninactive_file 4096\ntotal_inactive_file 536870912\n"},
          {v1 + "memory.limit_in_bytes", v1NoLimit},
          {v1 + "memory.usage_in_bytes", Bytes(20 * GiB)}},
         2560 * MiB},
        {"v1 unlimited is no limit, nor is anything else known",
         {{cgroup, v1Member},
          {worker + "memory.limit_in_bytes", v1NoLimit},
          {worker + "memory.usage_in_bytes", Bytes(GiB)}},
         NothingKnown},
        // The folder sharing the host path's first name is not this process's ancestor; the v2 line
        // listed first and the memory controller mounted with another must not hide the v1 hierarchy.
        {"v1 named path missing in the mount: the mount's root is the container's cgroup",
         {{meminfo, eightGiB},
          {cgroup, "0::/\n5:blkio,memory:/docker/0123abcd\n"},
          {v1 + "memory.limit_in_bytes", Bytes(2 * GiB)},
          {v1 + "memory.usage_in_bytes", Bytes(512 * MiB)},
          {v1 + "docker/memory.limit_in_bytes", Bytes(GiB)},
          {v1 + "docker/memory.usage_in_bytes", Bytes(1000 * MiB)}},
         1536 * MiB},
        {"malformed figures are not known",
         {{meminfo, MemInfo("8388608x")},
          {limits, Limits("4G")},
          {cgroup, "garbage\n0::/user.slice/job.scope\n"},
          {job + "memory.max", "2G\n"},
          {job + "memory.current", Bytes(GiB)}},
         NothingKnown},
        {"malformed usage and mapped size count as none",
         {{limits, Limits(std::to_string(4 * GiB))},
          {statm, "-12 300\n"},
          {cgroup, v2Member},
          {job + "memory.max", Bytes(3 * GiB)},
          {job + "memory.current", "lots\n"}},
         3 * GiB},
        {"a cgroup and an address-space limit: the smaller",
         {{meminfo, eightGiB},
          {limits, Limits(std::to_string(GiB))},
          {statm, "1000 300 200 10 0 500 0\n"},
          {cgroup, v2Member},
          {job + "memory.max", Bytes(2 * GiB)},
          {job + "memory.current", Bytes(512 * MiB)}},
         GiB - 1000 * page},
    };
    // SCOPED_TRACE tags any failing expectation with the case's name, and the tree lives only for
    // its own iteration.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SystemTree tree(c.files);
        // In the malformed-usage case the 3 GiB v2 limit counts in full, since its usage is
        // unreadable, and it is below the 4 GiB address-space limit whose statm size is also
        // unreadable.
        EXPECT_EQ(MemoryWithinReach(tree.Root()), c.expected);
    }
}

// Parallel work maps address space it may never touch: each thread's stack and the heap of each
// allocator pool its threads make. Only an address-space limit counts it.
TEST(MemoryWithinReach, AddressSpaceLessWhatParallelWorkMapsUntouched)
{
    using namespace std::string_literals;
    const std::uint64_t page = std::uint64_t(sysconf(_SC_PAGESIZE));
    // Where long is 8 bytes a pool is 64 MiB; a stack is 4 MiB plus one page, and the reserve
    // comes off once for the work as a whole.
    const std::uint64_t pool = 2 * 4 * MiB * sizeof(long), stack = 4 * MiB + page, reserve = 64 * MiB;
    const std::string meminfo = "proc/meminfo", limits = "proc/self/limits", statm = "proc/self/statm",
                      environ = "proc/self/environ";
    const Files fourGiBLimit = {{meminfo, MemInfo("8388608")},
                                {limits, Limits(std::to_string(4 * GiB))},
                                {statm, "1000 300 200 10 0 500 0\n"}};
    // The room a 4 GiB address-space limit leaves after the 1000 mapped pages in statm; each case
    // takes what the work maps from it.
    const std::uint64_t left = 4 * GiB - 1000 * page;
    // Works on a copy, so the shared fourGiBLimit stays the same for the other cases.
    const auto with = [](Files files, const Files& more) {
        files.insert(files.end(), more.begin(), more.end());
        return files;
    };
    // A made-up environment as the process started with it, entries ended by NUL.
    const auto environment = [&](const std::string& entries) { return Files{{environ, entries}}; };

    struct Case {
        const char* name;
        Files files;
        ParallelWork work;
        std::uint64_t expected;
    };
    // Eight threads with one already running map seven more stacks and seven pools. An arena cap
    // limits the new pools: MALLOC_ARENA_MAX=2 with one pool made leaves one more, and arena_max=3
    // with two made leaves one. A malformed or zero cap gives each new thread its pool. The s
    // suffix builds std::string from the whole literal, so the NULs between entries survive where
    // a plain literal would end at the first. 64 threads with a 3 GiB reserve exceed the room and
    // give 0.
    const std::vector<Case> cases = {
        {"eight threads starting, a pool each",
         fourGiBLimit,
         {8, 1, stack, reserve},
         left - reserve - 7 * stack - 7 * pool},
        {"MALLOC_ARENA_MAX=2: one pool more, every stack",
         with(fourGiBLimit, environment("PATH=/bin\0MALLOC_ARENA_MAX=2\0HOME=/\0"s)),
         {8, 1, stack, reserve},
         left - reserve - 7 * stack - pool},
        {"the tunable counts as the variable does, pools made before it",
         with(fourGiBLimit, environment("GLIBC_TUNABLES=glibc.malloc.check=0:glibc.malloc.arena_max=3\0"s)),
         {8, 2, stack, reserve},
         left - reserve - 6 * stack - pool},
        {"a malformed or zero limit leaves the default",
         with(fourGiBLimit, environment("MALLOC_ARENA_MAX=two\0GLIBC_TUNABLES=glibc.malloc.arena_max=0\0"s)),
         {4, 1, stack, reserve},
         left - reserve - 3 * stack - 3 * pool},
        {"threads running with their pools: only the reserve",
         fourGiBLimit,
         {8, 8, stack, reserve},
         left - reserve},
        {"more than the room left: nothing", fourGiBLimit, {64, 1, stack, 3 * GiB}, 0},
        {"one thread: the reserve alone", fourGiBLimit, {1, 1, stack, reserve}, left - reserve},
        {"no address-space limit: untouched pages take no memory",
         {{meminfo, MemInfo("8388608")}, {limits, Limits("unlimited")}},
         {8, 1, stack, reserve},
         8 * GiB},
        {"physical memory smaller than the address space left",
         {{meminfo, MemInfo("1048576")}, {limits, Limits(std::to_string(4 * GiB))}},
         {8, 1, stack, reserve},
         GiB},
        {"work watched while it runs: the pools' heaps left to the watch",
         fourGiBLimit,
         {8, 1, stack, reserve, false},
         left - reserve - 7 * stack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SystemTree tree(c.files);
        // With the fifth field false the stacks and the reserve still come off but the pools do
        // not.
        EXPECT_EQ(MemoryWithinReach(tree.Root(), c.work), c.expected);
    }
}

TEST(MemoryWithinReach, ThisSystemGivesAtMostItsAvailableMemory)
{
    // Reads a key and a number at a time, skipping the rest of each line, until the MemAvailable
    // line, then turns its kB into bytes.
    const auto memAvailable = [] {
        std::ifstream meminfo("/proc/meminfo");
        std::string key;
        std::uint64_t kilobytes = 0;
        while (meminfo >> key >> kilobytes && key != "MemAvailable:")
            meminfo.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        return kilobytes * 1024;
    };
    // MemAvailable moves while other processes run, and may rise and fall again between the
    // readings on either side: a reading above both is taken again, a few times, before it counts.
    std::uint64_t before = 0, withinReach = 0, after = 0;
    // After the fifth try the last readings are checked even if the result is still above them.
    for (int attempt = 0; attempt < 5; ++attempt) {
        before = memAvailable();
        withinReach = MemoryWithinReach();
        after = memAvailable();
        if (withinReach <= std::max(before, after))
            break;
    }
    EXPECT_GT(withinReach, 0u);
    // This bound also rules out NothingKnown on a machine that has /proc/meminfo.
    EXPECT_LE(withinReach, std::max(before, after));
}

// A made-up reading stands in for this system's, and falls as a real one would by what the
// process takes after it was made; the process's own figures are read without allocating.
TEST(MemoryWithinReach, MadeUpReadingFallsByWhatTheProcessTakes)
{
    // Resident bytes must be nonzero, and mapped bytes at least as large, since every resident
    // page is also mapped.
    const ProcessFootprint start = ReadProcessFootprint();
    EXPECT_GT(start.residentBytes, 0u);
    EXPECT_GE(start.mappedBytes, start.residentBytes);

    // From here on the figure starts from 512 MiB instead of this system's files; what the process
    // already took may pull it a little lower, hence the 500 MiB floor.
    OverrideMemoryWithinReach(512 * MiB);
    EXPECT_LE(MemoryWithinReach(), 512 * MiB);
    EXPECT_GT(MemoryWithinReach(), 500 * MiB);
    // Filling with 1 writes every page, so all of them become resident; the check allows 60 of the
    // 64 MiB.
    std::vector<char> taken(64 * MiB, 1);
    EXPECT_LE(MemoryWithinReach(), 512 * MiB - 60 * MiB) << "64 MB touched since";
    const std::uint64_t plain = MemoryWithinReach();
    // Under the override no ParallelWork deduction applies, so the two readings may differ only by
    // what the process took between them.
    const std::uint64_t forWork = MemoryWithinReach(ParallelWork{8, 1, 4 * MiB, 64 * MiB});
    EXPECT_LE(std::max(plain, forWork) - std::min(plain, forWork), MiB)
        << "the made-up reading is all there is";
    // Reading the vector after the checks keeps its memory in use through them.
    EXPECT_EQ(taken[taken.size() / 2], 1);
    // Readings return to the system's files; the resident size must still show the 64 MiB touched.
    ClearMemoryWithinReachOverride();
    EXPECT_GT(ReadProcessFootprint().residentBytes, start.residentBytes + 60 * MiB);
}
