/*
 * Sends each channel through a low shelf and then a high shelf whose gains are opposite in dB, so
 * one control darkens or brightens the sound. The coefficients are recomputed only when the tone
 * differs from the one last used, and the filter state carries over from block to block. At tone
 * zero the buffer passes unchanged.
 */
#include "ToneTilt.h"

#include "ApproximatelyEqual.h"
#include "ShelfCoefficients.h"

namespace
{
constexpr double fallbackRate = 44100.0;
constexpr float tiltDbPerUnit = 6.0f;
constexpr float shelfHz = 700.0f;
} // namespace

void ToneTilt::prepare(double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : fallbackRate;
    for (size_t c = 0; c < lowShelf.size(); ++c)
    {
        lowShelf[c].reset();
        highShelf[c].reset();
        lowShelf[c].setCoefficients(ShelfCoefficients::flatPlaceholder(sampleRate));
        lowShelf[c].reset();
        highShelf[c].setCoefficients(ShelfCoefficients::flatPlaceholder(sampleRate));
        highShelf[c].reset();
    }
    // NaN equals no number, so the update below recomputes the shelves for the new rate even if
    // the tone has not moved.
    lastTone = std::numeric_limits<float>::quiet_NaN();
    updateCoefficients();
    reset();
}

void ToneTilt::setTone(float newTone)
{
    tone = juce::jlimit(-1.0f, 1.0f, newTone);
}

void ToneTilt::updateCoefficients()
{
    if (orv::approximatelyEqual(tone, lastTone))
        return;

    // Tone 0.5 gives 3 dB: the lows are scaled by about 0.708 and the highs by about 1.413.
    const float tiltDb = tiltDbPerUnit * tone;
    const auto lowGain = juce::Decibels::decibelsToGain(-tiltDb);
    const auto highGain = juce::Decibels::decibelsToGain(tiltDb);
    for (size_t c = 0; c < lowShelf.size(); ++c)
    {
        lowShelf[c].setCoefficients(juce::dsp::IIR::ArrayCoefficients<float>::makeLowShelf(
            sampleRate, shelfHz, ShelfCoefficients::shelfQ, lowGain));
        highShelf[c].setCoefficients(juce::dsp::IIR::ArrayCoefficients<float>::makeHighShelf(
            sampleRate, shelfHz, ShelfCoefficients::shelfQ, highGain));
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
        if (!isReset)
        {
            // Cleared once on entering the bypass, so a later tone change does not start from the
            // state of old audio.
            reset();
            isReset = true;
        }
        return;
    }

    isReset = false;
    updateCoefficients();
    const int samples = buffer.getNumSamples();
    if (buffer.getNumChannels() < 1)
        return;

    // Each shelf recurs sample by sample. Both channels' four shelves run in one loop on local
    // copies, so their chains overlap and their state stays in registers.
    auto leftLow = lowShelf[0], leftHigh = highShelf[0];
    float* left = buffer.getWritePointer(0);
    if (buffer.getNumChannels() > 1)
    {
        auto rightLow = lowShelf[1], rightHigh = highShelf[1];
        float* right = buffer.getWritePointer(1);
        for (int i = 0; i < samples; ++i)
        {
            left[i] = leftHigh.processSample(leftLow.processSample(left[i]));
            right[i] = rightHigh.processSample(rightLow.processSample(right[i]));
        }
        // Without this write-back the next block would resume from stale filter state and jump at
        // the boundary.
        lowShelf[1] = rightLow;
        highShelf[1] = rightHigh;
    }
    else
    {
        for (int i = 0; i < samples; ++i)
            left[i] = leftHigh.processSample(leftLow.processSample(left[i]));
    }
    lowShelf[0] = leftLow;
    highShelf[0] = leftHigh;
}
