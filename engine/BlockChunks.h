#pragma once

#include <algorithm>
#include <array>

// The audio path's scratch arrays have a fixed size, so no block length a host passes can make
// it allocate: longer blocks are worked in consecutive chunks.
namespace BlockChunks
{
inline constexpr int samples = 256;

template <typename Type> using Scratch = std::array<Type, samples>;

// Calls work(offset, length) for consecutive chunks that cover numSamples.
template <typename Work> void forEach(int numSamples, Work&& work)
{
    for (int offset = 0; offset < numSamples; offset += samples)
        work(offset, std::min(samples, numSamples - offset));
}
} // namespace BlockChunks
