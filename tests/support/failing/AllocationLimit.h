#pragma once
// For test programs named test_*_failures only: they replace the global operator new so that,
// while an AllocationLimit lives, every allocation above a size fails with std::bad_alloc, as it
// does when memory runs out at a fine density on a large object. Small allocations still succeed,
// so the library can unwind.

#include <cstddef>

class AllocationLimit {
public:
    explicit AllocationLimit(std::size_t largestAllowedBytes);
    ~AllocationLimit();
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;
};
