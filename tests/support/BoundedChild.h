#pragma once

#include <cstddef>
#include <functional>
#include <ostream>

// Runs work in a forked child of its own, killed once it outlives the time limit or its resident
// memory passes the limit, so that work that never ends fails its test instead of stalling the
// run or taking the machine's memory.
namespace BoundedChild
{
struct Limits
{
    int milliseconds = 30000;
    size_t residentBytes = size_t{1} << 30;
};

enum class Outcome
{
    succeeded,
    failed,
    outOfTime,
    outOfMemory,
};

// Work returns whether it succeeded; it must start no thread.
Outcome run(const std::function<bool()>& work, const Limits& limits = {});

std::ostream& operator<<(std::ostream& out, Outcome outcome);
} // namespace BoundedChild
