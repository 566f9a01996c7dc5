#pragma once

#include "Biquad.h"
#include "BlockChunks.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <limits>

// Low-end weight: a 90 Hz low shelf driven into a tanh saturator, mixed back by the amount.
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
    std::array<Biquad, 2> lowShelf;

private:
    // Right is null for a mono buffer.
    void processChunk(float* left, float* right, int length);

    // The shelves' output of one chunk, per channel, and the first step of its tanh.
    std::array<BlockChunks::Scratch<float>, 2> shelved;
    BlockChunks::Scratch<float> tanhParts;
};
