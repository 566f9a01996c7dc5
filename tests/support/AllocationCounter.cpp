/*
 * Replaces the global new and delete operators with malloc and free, and counts the calls to new
 * on threads that have a live counter. The tally is per thread and never reset; each counter
 * remembers where it started and reports the difference.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local size_t allocations = 0;
thread_local int activeCounters = 0;

void* allocate(size_t size)
{
    if (activeCounters > 0)
        ++allocations;
    // malloc(0) may return null, which would be mistaken for failure, so at least one byte is
    // requested.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(size_t size)
{
    return allocate(size);
}

void* operator new[](size_t size)
{
    return allocate(size);
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    if (activeCounters > 0)
        ++allocations;
    return std::malloc(size == 0 ? 1 : size);
}

void* operator new[](size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, size_t) noexcept
{
    std::free(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

// Counters nest: an outer one also includes what was allocated during an inner one.
AllocationCounter::AllocationCounter() : startCount(allocations)
{
    ++activeCounters;
}

AllocationCounter::~AllocationCounter()
{
    --activeCounters;
}

size_t AllocationCounter::count() const
{
    return allocations - startCount;
}
