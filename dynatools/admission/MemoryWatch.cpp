#include "dynatools/admission/MemoryWatch.h"

#include "dynatools/admission/ProcessMemory.h"

#include <algorithm>

namespace {

using Clock = std::chrono::steady_clock;

// Reading the figures costs a few microseconds; between readings this often even eight threads
// allocating as fast as the library does add well under a megabyte.
constexpr Clock::duration ReadEvery = std::chrono::milliseconds(1);
// A polygon takes a fraction of a microsecond to voxelize: each thread looks at the clock only
// every so many of them.
constexpr unsigned PolygonsPerClockLook = 64;

// Told to stop, the library still merges what its threads have voxelized so far before it looks
// again: a few megabytes more, kept free for it.
constexpr std::uint64_t StopMarginBytes = std::uint64_t(6) << 20;

// The progress figure at which a level-set conversion is about to renormalize its distances: it
// then takes a buffer of one distance for every voxel of the level set's blocks, at once. The
// conversion holds its distances and, alike in size, its polygon indices by then, so that buffer
// is at most half of what the conversion has allocated and still holds (its resident growth also
// counts what its threads freed, which the allocator keeps for later blocks of the same size).
constexpr int RenormalizingPercent = 94;

thread_local MemoryWatch* t_active = nullptr;
std::atomic<std::uint64_t> g_stops{0};

} // namespace

const char* MemoryWatchStop::what() const noexcept { return "level-set work stopped: memory ran short"; }

MemoryWatch::MemoryWatch(std::uint64_t allowedBytes, const ProcessFootprint& before) noexcept
    : m_allowed(allowedBytes), m_addressSpace(AddressSpaceLimited()), m_before(before),
      m_lastRead(Clock::now().time_since_epoch().count()), m_previous(t_active)
{
    t_active = this;
}

MemoryWatch::~MemoryWatch() { t_active = m_previous; }

bool MemoryWatch::wasInterrupted(int percent)
{
    if (m_stopped.load(std::memory_order_relaxed))
        return true;
    if (percent == RenormalizingPercent) {
        const std::uint64_t allocated = AllocatedBytes();
        return Read(allocated > m_allocatedAtConversion ? (allocated - m_allocatedAtConversion) / 2 : 0);
    }
    if (percent >= 0)
        return Read();
    thread_local unsigned calls = 0;
    if (++calls % PolygonsPerClockLook != 0)
        return false;
    const Clock::rep now = Clock::now().time_since_epoch().count();
    Clock::rep last = m_lastRead.load(std::memory_order_relaxed);
    // One thread reads for all; the others go on.
    if (now - last < ReadEvery.count() ||
        !m_lastRead.compare_exchange_strong(last, now, std::memory_order_relaxed))
        return false;
    return Read();
}

void MemoryWatch::ThrowIfStopped()
{
    if (Read())
        throw MemoryWatchStop();
}

void MemoryWatch::ConversionStarts() noexcept { m_allocatedAtConversion = AllocatedBytes(); }

bool MemoryWatch::Read(std::uint64_t comingBytes) noexcept
{
    if (m_stopped.load(std::memory_order_relaxed))
        return true;
    const ProcessFootprint now = ReadProcessFootprint();
    const std::uint64_t resident =
        now.residentBytes > m_before.residentBytes ? now.residentBytes - m_before.residentBytes : 0;
    const std::uint64_t mapped =
        now.mappedBytes > m_before.mappedBytes ? now.mappedBytes - m_before.mappedBytes : 0;
    const std::uint64_t added = m_addressSpace ? std::max(resident, mapped) : resident;
    if (added + comingBytes + StopMarginBytes <= m_allowed)
        return false;
    if (!m_stopped.exchange(true))
        g_stops.fetch_add(1);
    return true;
}

MemoryWatch* ActiveMemoryWatch() noexcept { return t_active; }

std::uint64_t MemoryWatchStops() noexcept { return g_stops.load(); }
