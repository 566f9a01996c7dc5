/*
 * Declares a voice whose playback, fade and envelope state is public, so its owner writes the
 * sample pointer, pitch ratio and length directly. The sample starts null and is borrowed: the
 * owner sets it before triggering or rendering and keeps the kick alive as long as the voice.
 */
#pragma once

#include "LengthEnvelope.h"
#include "engine/KickSample.h"

namespace reference
{
// The kick voice in its straightforward per-sample form.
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
};
} // namespace reference
