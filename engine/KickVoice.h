#pragma once

#include "BlockChunks.h"
#include "KickSample.h"
#include "LengthEnvelope.h"

// One voice that plays the loaded kick at a variable rate with linear interpolation. A new hit
// on a sounding voice fades the old one out over 3 ms and the new one in over 3 ms.
class KickVoice
{
public:
    enum FadeState
    {
        none = 0,
        fadingOut = 1,
        fadingIn = 2
    };

    void prepare(double newHostRate);
    void setLength(float knob);
    void start(float velocity);
    void trigger(float velocity);
    void render(juce::AudioBuffer<float>& out, int startSample, int numSamples);
    void reset();
    void stop();
    float sampleAt(int channel, double readPosition) const;

    const KickSample* sample = nullptr;
    double hostRate = 44100.0;
    double position = 0.0;
    bool playing = false;
    double rateRatio = 1.0;
    double pitchRatio = 1.0;
    float velocityGain = 1.0f;
    int fadeState = none;
    float fadeLevel = 1.0f;
    float fadeStep = 1.0f;
    float pendingVelocity = 1.0f;
    LengthEnvelope envelope;
    float envelopeGain = 1.0f;
    float smoothingCoefficient = 1.0f;

private:
    // Renders output sample i of the block the per-sample way; false once the hit has ended.
    bool renderSample(float* left, float* right, int i);
    // Renders up to `count` samples from i while no fade runs and the read position stays inside
    // the kick; returns how many it rendered.
    int renderSteady(float* left, float* right, int i, int count);

    // Per sample of one chunk: the read position and the envelope gain aimed at.
    BlockChunks::Scratch<double> positions;
    BlockChunks::Scratch<float> targetGains;
};
