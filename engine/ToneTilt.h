#pragma once

#include "Biquad.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <limits>

// Dark-to-bright tilt: opposite 700 Hz shelves, 6 dB each way at the ends of the range.
class ToneTilt
{
public:
    void prepare(double newSampleRate);
    void process(juce::AudioBuffer<float>& buffer);
    void setTone(float newTone);
    void updateCoefficients();
    void reset();

    double sampleRate = 44100.0;
    float tone = 0.0f;
    bool isReset = true;
    float lastTone = std::numeric_limits<float>::quiet_NaN();
    std::array<Biquad, 2> lowShelf;
    std::array<Biquad, 2> highShelf;
};
