/*
 * Declares a two-channel tilt: after prepare, the owner sets tone and calls process. Filter memory
 * runs on between blocks, so one object serves one continuous stream.
 */
#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <limits>

namespace reference
{
// The tone tilt in its straightforward per-sample form.
class ToneTilt
{
public:
    void prepare(double newSampleRate);
    void process(juce::AudioBuffer<float>& buffer);
    void updateCoefficients();
    void reset();

    double sampleRate = 44100.0;
    float tone = 0.0f;
    bool isReset = true;
    float lastTone = std::numeric_limits<float>::quiet_NaN();
    std::array<juce::dsp::IIR::Filter<float>, 2> lowShelf;
    std::array<juce::dsp::IIR::Filter<float>, 2> highShelf;
};
} // namespace reference
