/*
 * Plays one kick sample at a time and adds it to the output with velocity, length envelope and
 * pitch applied. prepare() sets the host rate and the per-sample steps that start() and render()
 * use, so it has to come first. trigger() starts an idle voice directly; a busy one is faded out
 * by render(), which then restarts it with the pending velocity and fades it in.
 */
#include "KickVoice.h"

#include <algorithm>
#include <cmath>

namespace reference
{
namespace
{
constexpr double fallbackRate = 44100.0;
constexpr double crossfadeSeconds = 0.003;
constexpr double smoothingSeconds = 0.002;
constexpr float smallestCoefficient = 0.0001f;
} // namespace

void KickVoice::prepare(double newHostRate)
{
    const double r = newHostRate > 0.0 ? newHostRate : fallbackRate;
    hostRate = r;
    playing = false;
    position = 0.0;
    rateRatio = 1.0;
    velocityGain = 1.0f;
    // At 44100 Hz the fade lasts 132.3 samples, a step of about 0.0076; the lower bound of 1.0
    // keeps the step from exceeding a full fade.
    fadeStep = static_cast<float>(1.0 / std::max(r * crossfadeSeconds, 1.0));

    // At 44100 Hz this is 1 - exp(-1 / 88.2), about 0.011: envelopeGain closes that share of the
    // gap to its target on each sample.
    const double c = 1.0 - std::exp(-1.0 / std::max(r * smoothingSeconds, 1.0));
    smoothingCoefficient =
        c < smallestCoefficient ? smallestCoefficient : static_cast<float>(std::min(c, 1.0));
    fadeState = none;
    fadeLevel = 1.0f;
}

void KickVoice::setLength(float knob)
{
    envelope.knob = std::clamp(knob, 0.0f, 1.0f);
    envelope.factor = lengthKnobToFactor(envelope.knob);
}

void KickVoice::start(float velocity)
{
    playing = true;
    position = 0.0;
    velocityGain = std::clamp(velocity, 0.0f, 1.0f);
    if (sample != nullptr)
    {
        rateRatio = sample->sampleRate / hostRate;
        // Begins at the envelope's own starting gain, so smoothing does not carry over from the
        // previous hit.
        envelopeGain = envelope.gainAt(0.0, sample->buffer.getNumSamples(), sample->sampleRate);
    }
    else
    {
        rateRatio = 1.0;
        envelopeGain = 1.0f;
    }
}

void KickVoice::trigger(float velocity)
{
    if (fadeState != none || playing)
    {
        // A further hit during the fade-out replaces this value, so the latest velocity wins, and
        // the fade goes on from its current level.
        pendingVelocity = velocity;
        fadeState = fadingOut;
        return;
    }
    start(velocity);
    fadeLevel = 1.0f;
    fadeState = none;
}

void KickVoice::render(juce::AudioBuffer<float>& out, int startSample, int numSamples)
{
    if (sample == nullptr || sample->buffer.getNumSamples() < 1 || (fadeState == none && !playing))
        return;

    const auto& kick = sample->buffer;
    const int length = kick.getNumSamples();
    const bool mono = kick.getNumChannels() < 2;
    const int outChannels = out.getNumChannels();
    float* left = outChannels > 0 ? out.getWritePointer(0, startSample) : nullptr;
    float* right = outChannels > 1 ? out.getWritePointer(1, startSample) : nullptr;

    for (int i = 0; i < numSamples; ++i)
    {
        if (fadeState == fadingOut)
        {
            fadeLevel -= fadeStep;
            if (fadeLevel <= 0.0f)
            {
                fadeLevel = 0.0f;
                start(pendingVelocity);
                fadeState = fadingIn;
            }
        }
        else if (fadeState == fadingIn)
        {
            fadeLevel += fadeStep;
            if (fadeLevel >= 1.0f)
            {
                fadeLevel = 1.0f;
                fadeState = none;
            }
        }
        else if (!(position < length))
        {
            // Reached only without a fade. While one is running, the loop goes on silently past
            // the end of the sample, so that a pending hit still starts.
            playing = false;
            break;
        }

        if (position >= 0.0 && position < length)
        {
            const float l = sampleAt(0, position);
            const float r = mono ? l : sampleAt(1, position);
            const float g = envelope.gainAt(position, length, sample->sampleRate);
            envelopeGain += (g - envelopeGain) * smoothingCoefficient;

            const float a = velocityGain * fadeLevel * envelopeGain;
            if (left != nullptr)
                left[i] += a * l;
            if (right != nullptr)
                right[i] += a * r;
        }

        // A 48000 Hz sample at a 96000 Hz host moves 0.5 samples per output frame, times
        // pitchRatio.
        position += pitchRatio * rateRatio;
    }
}

void KickVoice::reset()
{
    fadeState = none;
    fadeLevel = 1.0f;
    playing = false;
}

float KickVoice::sampleAt(int channel, double readPosition) const
{
    if (sample == nullptr)
        return 0.0f;

    const auto& kick = sample->buffer;
    const int length = kick.getNumSamples();
    if (!(readPosition >= 0.0 && readPosition < static_cast<double>(length)) || kick.getNumChannels() < 1)
        return 0.0f;

    const int i = static_cast<int>(readPosition);
    const int c = std::min(channel, kick.getNumChannels() - 1);
    const int j = std::min(i + 1, length - 1);
    const float* x = kick.getReadPointer(c);
    const auto frac = static_cast<float>(readPosition - i);
    // Reading at 2.25 between 0.4 and 0.8 gives 0.4 + 0.4 x 0.25 = 0.5; at the last sample j
    // equals i, so the value is held.
    return x[i] + (x[j] - x[i]) * frac;
}
} // namespace reference
