#pragma once

#include "FastMath.h"

#include <juce_audio_basics/juce_audio_basics.h>

inline constexpr float softClipThreshold = 0.9f;

// Leaves |x| <= 0.9 alone and bends anything louder towards, never past, 1.0. Without branches,
// so that a loop over a block vectorises.
inline float softClip(float x)
{
    constexpr float knee = 1.0f - softClipThreshold;
    const float magnitude = std::abs(x);
    const float bent = softClipThreshold + knee * FastMath::tanh((magnitude - softClipThreshold) / knee);
    return FastMath::select(magnitude <= softClipThreshold, x, std::copysign(bent, x));
}

// softClip on every sample of every channel.
void softClip(juce::AudioBuffer<float>& buffer);
