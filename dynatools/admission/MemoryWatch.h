#pragma once
// The memory a level-set action adds, watched while the library works. The estimate an action is
// admitted by models the library's work shape by shape, and a shape outside the model can outgrow
// it; where nothing throws (a desktop short of memory, a container's memory limit) the system
// would then kill the host and the user's unsaved scene with it. So the library's conversions are
// given this watch as their interrupter: once the action has added more than it may, the library
// stops, and the action ends as a refusal does.

#include "dynatools/admission/ProcessMemory.h"

#include <openvdb/util/NullInterrupter.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <limits>

/// Thrown where level-set work ends because its watch has stopped it; nothing of the work may
/// reach the scene.
class MemoryWatchStop : public std::exception {
  public:
    const char* what() const noexcept override;
};

/// A watch on what this process adds: resident memory and, under an address-space limit, also
/// the address space it maps (the larger of the two counts). Passed to the library as its
/// interrupter, it answers from every thread the library works on; the process's figures are read
/// at most every millisecond however many threads ask, and at once when the library asks between
/// its stages. It stops the work a little before the allowance, for what the library adds before
/// it looks again, and before a stage that takes a large buffer at once when that buffer would not
/// fit. Once stopped it stays stopped. While it lives it is the active watch (see
/// ActiveMemoryWatch) on the thread that made it.
class MemoryWatch final : public openvdb::util::NullInterrupter {
  public:
    /// Watches against allowedBytes added to what the process held at `before`.
    explicit MemoryWatch(std::uint64_t allowedBytes,
                         const ProcessFootprint& before = ReadProcessFootprint()) noexcept;
    ~MemoryWatch() override;
    MemoryWatch(const MemoryWatch&) = delete;
    MemoryWatch& operator=(const MemoryWatch&) = delete;

    /// Whether the work must stop. percent < 0: a call for every polygon, from any thread;
    /// otherwise between the library's stages, on the calling thread.
    bool wasInterrupted(int percent = -1) override;

    /// Reads the figures now, between two steps of the work; throws MemoryWatchStop when the work
    /// has added more than it may, now or at an earlier reading.
    void ThrowIfStopped();

    /// Marks the start of a level-set conversion on the thread that made the watch, so that the
    /// buffer the conversion takes at once for its last stages can be foreseen. Looks at the
    /// allocator's lists (see AllocatedBytes): once per conversion, not per call of a loop.
    void ConversionStarts() noexcept;

    /// Whether a reading has found the work over its allowance.
    bool Stopped() const noexcept { return m_stopped.load(std::memory_order_relaxed); }

  private:
    // Whether the work, with comingBytes more, would be over its allowance; stops it if so.
    bool Read(std::uint64_t comingBytes = 0) noexcept;

    const std::uint64_t m_allowed;
    const bool m_addressSpace;
    const ProcessFootprint m_before;
    std::atomic<bool> m_stopped{false};
    std::atomic<std::chrono::steady_clock::rep> m_lastRead;
    MemoryWatch* const m_previous;
    // What the allocator had handed out as the current conversion started (see AllocatedBytes);
    // none foreseen before a conversion has started.
    std::uint64_t m_allocatedAtConversion = std::numeric_limits<std::uint64_t>::max();
};

/// The watch made last on this thread that still lives, or null.
MemoryWatch* ActiveMemoryWatch() noexcept;

/// How many times a watch of this process has stopped level-set work: lets a benchmark tell a
/// stop from a refusal up front, which show the same message.
std::uint64_t MemoryWatchStops() noexcept;
