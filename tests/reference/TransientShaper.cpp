/*
 * Raises the gain at attacks by comparing a fast and a slow follower of the signal's power. Both
 * followers persist between blocks, and one gain is applied to all channels, so the stereo balance
 * stays put.
 */
#include "TransientShaper.h"

#include <cmath>

namespace reference
{
namespace
{
constexpr double fallbackRate = 44100.0;
constexpr float fastMs = 4.0f;
constexpr float slowMs = 25.0f;
constexpr float bypassAmount = 1.0e-4f;
constexpr float boostCeiling = 2.0f;
constexpr float boostScale = 1.3f;
constexpr float slowOffset = 0.001f;
constexpr float fadeInLevel = 0.01f;

float msToCoefficient(float ms, double rate)
{
    // One-pole decay per sample: 4 ms at 44.1 kHz is 176.4 samples, giving about 0.9943.
    return static_cast<float>(std::exp(-1.0 / (ms / 1000.0 * rate)));
}
} // namespace

void TransientShaper::prepare(double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : fallbackRate;
    fastCoefficient = msToCoefficient(fastMs, sampleRate);
    slowCoefficient = msToCoefficient(slowMs, sampleRate);
    fastEnvelope = 0.0f;
    slowEnvelope = 0.0f;
}

void TransientShaper::process(juce::AudioBuffer<float>& buffer)
{
    const int channels = buffer.getNumChannels();
    const int samples = buffer.getNumSamples();
    if (channels == 0 || samples == 0)
        return;

    const bool active = amount > bypassAmount;
    for (int i = 0; i < samples; ++i)
    {
        float peak = 0.0f;
        for (int c = 0; c < channels; ++c)
            peak = std::max(peak, std::abs(buffer.getSample(c, i)));

        const float power = peak * peak;
        fastEnvelope = (1.0f - fastCoefficient) * power + fastCoefficient * fastEnvelope;
        slowEnvelope = (1.0f - slowCoefficient) * power + slowCoefficient * slowEnvelope;
        // The followers run even in bypass, so switching the effect on does not look like an
        // attack.
        if (!active)
            continue;

        // Infinity would otherwise never decay out of the followers. After the reset this sample
        // gets gain 1.
        if (!std::isfinite(fastEnvelope) || !std::isfinite(slowEnvelope))
        {
            fastEnvelope = 0.0f;
            slowEnvelope = 0.0f;
        }

        const float f = std::sqrt(fastEnvelope);
        const float s = std::sqrt(slowEnvelope);
        // The offset prevents division by zero in silence. At full amount the gain peaks at 1 +
        // 1.3 * 2 = 3.6.
        const float boost = juce::jlimit(0.0f, boostCeiling, f / (s + slowOffset) - 1.0f);
        // Very quiet signals get less boost: a fast level of 0.005 halves it.
        const float level = juce::jlimit(0.0f, 1.0f, f / fadeInLevel);
        const float gain = 1.0f + amount * boostScale * boost * level;
        for (int c = 0; c < channels; ++c)
            buffer.getWritePointer(c)[i] *= gain;
    }
}
} // namespace reference
