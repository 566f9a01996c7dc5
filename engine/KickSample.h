#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace juce
{
class AudioFormatManager;
}

// The decoded kick: every channel of the file at its own rate, and its file name.
struct KickSample
{
    // Decodes the whole file into this object; false, with the object unchanged, when it cannot.
    bool loadFromFile(const juce::File& file, juce::AudioFormatManager& formats);

    juce::AudioBuffer<float> buffer;
    double sampleRate = 44100.0;
    juce::String name;
};
