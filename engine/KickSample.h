#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The decoded kick: every channel of the file at its own rate, and its file name.
struct KickSample
{
    juce::AudioBuffer<float> buffer;
    double sampleRate = 44100.0;
    juce::String name;
};
