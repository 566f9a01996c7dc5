#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <limits>

namespace reference
{
// The punch unit in its straightforward per-sample form.
class PunchProcessor
{
public:
    void prepare(double newSampleRate);
    void process(juce::AudioBuffer<float>& buffer);
    void reset();

    float amount = 0.0f;
    double sampleRate = 44100.0;
    bool isReset = true;
    float lastGainDb = std::numeric_limits<float>::quiet_NaN();
    std::array<juce::dsp::IIR::Filter<float>, 2> lowShelf;
};
} // namespace reference
