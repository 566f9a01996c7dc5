#pragma once

#include <juce_dsp/juce_dsp.h>

// Shared by the punch and tone units. Coefficient objects are made only here, in prepare;
// later updates assign into the existing objects so the audio thread never allocates.
namespace ShelfCoefficients
{
inline constexpr float shelfQ = 0.707f;

inline juce::dsp::IIR::Coefficients<float>::Ptr makeFlatPlaceholder(double sampleRate)
{
    return juce::dsp::IIR::Coefficients<float>::makeLowShelf(sampleRate, 1000.0f, shelfQ, 1.0f);
}
} // namespace ShelfCoefficients
