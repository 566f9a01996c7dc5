/*
 * Boosts the low end with a shelf, saturates the result and blends it with the input by the punch
 * amount. Prepare must run first, because it creates the coefficient objects that process later
 * overwrites. Filter state carries over between blocks until the unit is bypassed.
 */
#include "PunchProcessor.h"

#include "engine/ApproximatelyEqual.h"
#include "engine/ShelfCoefficients.h"

namespace reference
{
namespace
{
constexpr double fallbackRate = 44100.0;
constexpr float bypassAmount = 1.0e-4f;
constexpr float maxShelfDb = 6.0f;
constexpr float shelfHz = 90.0f;
constexpr float drive = 3.5f;

// A shelf with gain 1 gives each filter coefficients of its own, which process can fill in place
// instead of replacing the object.
juce::dsp::IIR::Coefficients<float>::Ptr flatPlaceholder(double sampleRate)
{
    return juce::dsp::IIR::Coefficients<float>::makeLowShelf(sampleRate, 1000.0f, ShelfCoefficients::shelfQ,
                                                             1.0f);
}
} // namespace

void PunchProcessor::prepare(double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : fallbackRate;
    for (auto& filter : lowShelf)
    {
        filter.coefficients = flatPlaceholder(sampleRate);
        filter.reset();
    }
    // NaN marks that no shelf has been computed, so a kept gain cannot leave the flat placeholder
    // or an old rate's shelf in use.
    lastGainDb = std::numeric_limits<float>::quiet_NaN();
    reset();
}

void PunchProcessor::reset()
{
    for (auto& filter : lowShelf)
        filter.reset();
}

void PunchProcessor::process(juce::AudioBuffer<float>& buffer)
{
    if (amount <= bypassAmount)
    {
        // State is cleared once on entering bypass, so re-enabling does not start from stale
        // filter memory.
        if (!isReset)
        {
            reset();
            isReset = true;
        }
        return;
    }

    isReset = false;
    const int channels = std::min(buffer.getNumChannels(), 2);
    const int samples = buffer.getNumSamples();
    if (channels < 1 || samples == 0)
        return;

    const float gainDb = maxShelfDb * amount;
    if (!orv::approximatelyEqual(gainDb, lastGainDb))
    {
        const auto shelfGain = juce::Decibels::decibelsToGain(gainDb);
        for (auto& filter : lowShelf)
            *filter.coefficients = juce::dsp::IIR::ArrayCoefficients<float>::makeLowShelf(
                sampleRate, shelfHz, ShelfCoefficients::shelfQ, shelfGain);
        lastGainDb = gainDb;
    }

    // Dividing by tanh(3.5) maps a filtered value of 1 back to 1, while a small 0.1 rises to about
    // 0.34.
    const float norm = std::tanh(drive);
    for (int c = 0; c < channels; ++c)
    {
        auto& filter = lowShelf[static_cast<size_t>(c)];
        float* data = buffer.getWritePointer(c);
        for (int i = 0; i < samples; ++i)
        {
            const float x = data[i];
            const float y = std::tanh(drive * filter.processSample(x)) / norm;
            data[i] = x + (y - x) * amount;
        }
    }
}
} // namespace reference
