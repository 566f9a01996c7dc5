#pragma once

#include <juce_dsp/juce_dsp.h>

// Shared by the punch and tone units.
namespace ShelfCoefficients
{
inline constexpr float shelfQ = 0.707f;

// What a shelf holds between prepare and its first real coefficients.
inline std::array<float, 6> flatPlaceholder(double sampleRate)
{
    return juce::dsp::IIR::ArrayCoefficients<float>::makeLowShelf(sampleRate, 1000.0f, shelfQ, 1.0f);
}
} // namespace ShelfCoefficients
