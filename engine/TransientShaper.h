#pragma once

#include "BlockChunks.h"

#include <juce_audio_basics/juce_audio_basics.h>

// Attack emphasis: boosts the signal while a 4 ms power follower stands above a 25 ms one.
class TransientShaper
{
public:
    static float msToCoefficient(float ms, double sampleRate);

    void prepare(double newSampleRate);
    void reset();
    void process(juce::AudioBuffer<float>& buffer);

    float amount = 0.0f;
    double sampleRate = 44100.0;
    float fastCoefficient = 0.0f;
    float slowCoefficient = 0.0f;
    float fastEnvelope = 0.0f;
    float slowEnvelope = 0.0f;

private:
    void processChunk(juce::AudioBuffer<float>& buffer, int offset, int length);

    // Per sample of one chunk: the squared peak, then the fast and the slow envelope.
    BlockChunks::Scratch<float> power;
    BlockChunks::Scratch<float> fast;
    BlockChunks::Scratch<float> slow;
};
