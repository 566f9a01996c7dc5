#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace reference
{
// The transient shaper in its straightforward per-sample form.
class TransientShaper
{
public:
    void prepare(double newSampleRate);
    void process(juce::AudioBuffer<float>& buffer);

    float amount = 0.0f;
    double sampleRate = 44100.0;
    float fastCoefficient = 0.0f;
    float slowCoefficient = 0.0f;
    float fastEnvelope = 0.0f;
    float slowEnvelope = 0.0f;
};
} // namespace reference
