#pragma once
// What the operating system can give this process, asked in one place: the memory still within
// reach, and blocks of address space set aside for later that go straight back to the system
// when released.

#include <cstddef>
#include <cstdint>

/// Bytes the process can still allocate: the smaller of the physical memory the system reports
/// as available and what the address-space limit leaves beside what is already mapped. The
/// largest std::uint64_t when neither is known. Reads system files; never throws.
std::uint64_t MemoryWithinReach();

/// Maps bytes of address space of its own, outside the allocator's heaps, so that unmapping it
/// gives the address space back to every thread alike. Returns null when the system refuses.
void* MapReserveBlock(std::size_t bytes) noexcept;

/// Gives back a block from MapReserveBlock of the same size; a null block is ignored.
void UnmapReserveBlock(void* block, std::size_t bytes) noexcept;
