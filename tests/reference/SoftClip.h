#pragma once

#include <cmath>

namespace reference
{
// The chain's soft clip as the engine computed it sample by sample.
inline float softClip(float x)
{
    constexpr float threshold = 0.9f;
    constexpr float knee = 1.0f - threshold;
    const float magnitude = std::abs(x);
    if (magnitude <= threshold)
        return x;
    return std::copysign(threshold + knee * std::tanh((magnitude - threshold) / knee), x);
}
} // namespace reference
