#pragma once

#include <cstddef>

// Counts operator new calls made on the current thread while a scope is alive.
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();

    size_t count() const;

private:
    size_t startCount;
};
