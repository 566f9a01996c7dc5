#pragma once

#include <cmath>

// Leaves |x| <= 0.9 alone and bends anything louder towards, never past, 1.0.
inline float softClip(float x)
{
    constexpr float threshold = 0.9f;
    constexpr float knee = 1.0f - threshold;
    const float magnitude = std::abs(x);
    if (magnitude <= threshold)
        return x;
    return std::copysign(threshold + knee * std::tanh((magnitude - threshold) / knee), x);
}
