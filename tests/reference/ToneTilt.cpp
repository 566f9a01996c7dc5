/*
 * Tilts the spectrum by running a low shelf and a high shelf with opposite gains in series around
 * one corner frequency. Prepare creates the coefficient objects and fills them for the current
 * tone; process refreshes them only when the tone has changed. A tone of about zero leaves the
 * buffer untouched.
 */
#include "ToneTilt.h"

#include "engine/ApproximatelyEqual.h"
#include "engine/ShelfCoefficients.h"

namespace reference
{
namespace
{
constexpr double fallbackRate = 44100.0;
constexpr float tiltDbPerUnit = 6.0f;
constexpr float shelfHz = 700.0f;

juce::dsp::IIR::Coefficients<float>::Ptr flatPlaceholder(double sampleRate)
{
    return juce::dsp::IIR::Coefficients<float>::makeLowShelf(sampleRate, 1000.0f, ShelfCoefficients::shelfQ,
                                                             1.0f);
}
} // namespace

void ToneTilt::prepare(double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : fallbackRate;
    for (size_t c = 0; c < lowShelf.size(); ++c)
    {
        lowShelf[c].reset();
        highShelf[c].reset();
        lowShelf[c].coefficients = flatPlaceholder(sampleRate);
        lowShelf[c].reset();
        highShelf[c].coefficients = flatPlaceholder(sampleRate);
        highShelf[c].reset();
    }
    // Forgetting the last tone forces new coefficients: they depend on the sample rate too, so an
    // unchanged tone is no proof that they still fit.
    lastTone = std::numeric_limits<float>::quiet_NaN();
    updateCoefficients();
    reset();
}

void ToneTilt::updateCoefficients()
{
    if (orv::approximatelyEqual(tone, lastTone))
        return;

    // Tone 1 cuts the lows by 6 dB and lifts the highs by 6 dB; tone -0.5 lifts the lows by 3 dB
    // and cuts the highs by 3 dB.
    const float tiltDb = tiltDbPerUnit * tone;
    const auto lowGain = juce::Decibels::decibelsToGain(-tiltDb);
    const auto highGain = juce::Decibels::decibelsToGain(tiltDb);
    for (size_t c = 0; c < lowShelf.size(); ++c)
    {
        *lowShelf[c].coefficients = juce::dsp::IIR::ArrayCoefficients<float>::makeLowShelf(
            sampleRate, shelfHz, ShelfCoefficients::shelfQ, lowGain);
        *highShelf[c].coefficients = juce::dsp::IIR::ArrayCoefficients<float>::makeHighShelf(
            sampleRate, shelfHz, ShelfCoefficients::shelfQ, highGain);
    }
    lastTone = tone;
}

void ToneTilt::reset()
{
    for (size_t c = 0; c < lowShelf.size(); ++c)
    {
        lowShelf[c].reset();
        highShelf[c].reset();
    }
}

void ToneTilt::process(juce::AudioBuffer<float>& buffer)
{
    if (orv::approximatelyEqual(tone, 0.0f))
    {
        // The filters stand still during bypass, so their memory is cleared once here and old
        // audio cannot leak into the next active block.
        if (!isReset)
        {
            reset();
            isReset = true;
        }
        return;
    }

    isReset = false;
    updateCoefficients();
    // There are two filters of each kind, so further channels pass through unchanged.
    const int channels = std::min(buffer.getNumChannels(), 2);
    for (int c = 0; c < channels; ++c)
    {
        auto& low = lowShelf[static_cast<size_t>(c)];
        auto& high = highShelf[static_cast<size_t>(c)];
        float* data = buffer.getWritePointer(c);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            data[i] = high.processSample(low.processSample(data[i]));
    }
}
} // namespace reference
