/*
 * Boosts the attack of a signal by the gap between a fast and a slow follower of its squared peak.
 * `process` cuts the block into chunks; for each one, `squaredPeaks` fills `power`, a scalar loop
 * advances both envelopes, and `applyGains` turns them into one gain per sample, shared by all
 * channels so that the stereo image holds. The envelope state runs on across chunks and blocks, so
 * `prepare` has to set the coefficients before the first block.
 */
#include "TransientShaper.h"

#include "VectorClones.h"

#include <cmath>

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

// The parts that do not recur, over a whole chunk.
ZUB_VECTOR_CLONES void squaredPeaks(const float* const* channels, int numChannels, int offset, int length,
                                    float* peakPower)
{
    // Cleared first because the loop over the channels keeps a running maximum in this array.
    for (int i = 0; i < length; ++i)
        peakPower[i] = 0.0f;
    for (int c = 0; c < numChannels; ++c)
    {
        const float* x = channels[c] + offset;
        for (int i = 0; i < length; ++i)
            peakPower[i] = std::max(peakPower[i], std::abs(x[i]));
    }
    for (int i = 0; i < length; ++i)
        peakPower[i] = peakPower[i] * peakPower[i];
}

// The gains land in `fastLevels`.
ZUB_VECTOR_CLONES void applyGains(float* const* channels, int numChannels, int offset, float* fastLevels,
                                  const float* slowLevels, float amount, int length)
{
    const float scaledAmount = amount * boostScale;
    for (int i = 0; i < length; ++i)
    {
        const float f = std::sqrt(fastLevels[i]);
        const float s = std::sqrt(slowLevels[i]);
        // With f = 0.5 and s = 0.25 the boost is 0.5 / 0.251 - 1 = 0.99. The offset keeps silence
        // from dividing by zero, and the lower limit means a decaying signal is never turned down.
        // At full amount the ceiling allows a gain of 1 + 1.3 * 2 = 3.6.
        const float boost = juce::jlimit(0.0f, boostCeiling, f / (s + slowOffset) - 1.0f);
        // Fades the boost in for very quiet input: a fast level of 0.005 gets half of it, and 0.01
        // or more gets all.
        const float level = juce::jlimit(0.0f, 1.0f, f / fadeInLevel);
        fastLevels[i] = 1.0f + scaledAmount * boost * level;
    }
    for (int c = 0; c < numChannels; ++c)
    {
        float* x = channels[c] + offset;
        for (int i = 0; i < length; ++i)
            x[i] *= fastLevels[i];
    }
}
} // namespace

float TransientShaper::msToCoefficient(float ms, double rate)
{
    // The share of the old level kept per sample: 4 ms at 44100 Hz is 176.4 samples, so exp(-1 /
    // 176.4) = 0.9943.
    return static_cast<float>(std::exp(-1.0 / (ms / 1000.0 * rate)));
}

void TransientShaper::prepare(double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : fallbackRate;
    fastCoefficient = msToCoefficient(fastMs, sampleRate);
    slowCoefficient = msToCoefficient(slowMs, sampleRate);
    reset();
}

void TransientShaper::reset()
{
    fastEnvelope = 0.0f;
    slowEnvelope = 0.0f;
}

void TransientShaper::process(juce::AudioBuffer<float>& buffer)
{
    const int channels = buffer.getNumChannels();
    const int samples = buffer.getNumSamples();
    if (channels == 0 || samples == 0)
        return;

    BlockChunks::forEach(samples, [&](int offset, int length) { processChunk(buffer, offset, length); });
}

void TransientShaper::processChunk(juce::AudioBuffer<float>& buffer, int offset, int length)
{
    float* peakPower = power.data();
    squaredPeaks(buffer.getArrayOfReadPointers(), buffer.getNumChannels(), offset, length, peakPower);

    // The envelopes are the only part that recurs.
    const float fastKeep = fastCoefficient, slowKeep = slowCoefficient;
    float fastLevel = fastEnvelope, slowLevel = slowEnvelope;
    // Written as a negation so that a NaN amount takes this branch too. The envelopes still follow
    // the input, so raising the amount in the middle of a sound does not start from stale levels.
    if (!(amount > bypassAmount))
    {
        for (int i = 0; i < length; ++i)
        {
            fastLevel = (1.0f - fastKeep) * peakPower[i] + fastKeep * fastLevel;
            slowLevel = (1.0f - slowKeep) * peakPower[i] + slowKeep * slowLevel;
        }
        fastEnvelope = fastLevel;
        slowEnvelope = slowLevel;
        return;
    }

    float* fastLevels = fast.data();
    float* slowLevels = slow.data();
    for (int i = 0; i < length; ++i)
    {
        fastLevel = (1.0f - fastKeep) * peakPower[i] + fastKeep * fastLevel;
        slowLevel = (1.0f - slowKeep) * peakPower[i] + slowKeep * slowLevel;
        // An infinite level would never leave the recursion, so both followers start again from
        // silence.
        if (!std::isfinite(fastLevel) || !std::isfinite(slowLevel))
        {
            fastLevel = 0.0f;
            slowLevel = 0.0f;
        }
        fastLevels[i] = fastLevel;
        slowLevels[i] = slowLevel;
    }
    fastEnvelope = fastLevel;
    slowEnvelope = slowLevel;

    applyGains(buffer.getArrayOfWritePointers(), buffer.getNumChannels(), offset, fastLevels, slowLevels,
               amount, length);
}
