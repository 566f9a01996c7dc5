#include "PunchProcessor.h"

#include "ApproximatelyEqual.h"
#include "FastMath.h"
#include "ShelfCoefficients.h"
#include "VectorClones.h"

#include <cstring>

namespace
{
constexpr double fallbackRate = 44100.0;
constexpr float bypassAmount = 1.0e-4f;
constexpr float maxShelfDb = 6.0f;
constexpr float shelfHz = 90.0f;
constexpr float drive = 3.5f;

// x becomes x + (tanh(drive s) / tanh(drive) - x) amount. The tanh runs in two loops, its first
// step into `expm1Parts`.
ZUB_VECTOR_CLONES void saturateAndMix(float* x, const float* shelved, float* expm1Parts, float amount,
                                      int length)
{
    const float norm = std::tanh(drive);
    for (int i = 0; i < length; ++i)
        expm1Parts[i] = FastMath::tanhExpm1(drive * shelved[i]);
    for (int i = 0; i < length; ++i)
    {
        const float y = FastMath::tanhFinish(drive * shelved[i], expm1Parts[i]) / norm;
        x[i] = x[i] + (y - x[i]) * amount;
    }
}
} // namespace

void PunchProcessor::prepare(double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : fallbackRate;
    for (auto& filter : lowShelf)
    {
        filter.setCoefficients(ShelfCoefficients::flatPlaceholder(sampleRate));
        filter.reset();
    }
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
            filter.setCoefficients(juce::dsp::IIR::ArrayCoefficients<float>::makeLowShelf(
                sampleRate, shelfHz, ShelfCoefficients::shelfQ, shelfGain));
        lastGainDb = gainDb;
    }

    float* left = buffer.getWritePointer(0);
    float* right = channels > 1 ? buffer.getWritePointer(1) : nullptr;
    BlockChunks::forEach(samples,
                         [&](int offset, int length) {
                             processChunk(left + offset, right != nullptr ? right + offset : nullptr, length);
                         });
}

void PunchProcessor::processChunk(float* left, float* right, int length)
{
    // The shelves recur sample by sample; both channels run in one loop so that their chains
    // overlap, on local copies whose state stays in registers.
    auto leftShelf = lowShelf[0];
    auto rightShelf = lowShelf[1];
    float* leftShelved = shelved[0].data();
    float* rightShelved = shelved[1].data();
    if (right != nullptr)
        for (int i = 0; i < length; ++i)
        {
            leftShelved[i] = leftShelf.processSample(left[i]);
            rightShelved[i] = rightShelf.processSample(right[i]);
        }
    else
        for (int i = 0; i < length; ++i)
            leftShelved[i] = leftShelf.processSample(left[i]);
    lowShelf[0] = leftShelf;
    lowShelf[1] = rightShelf;

    // The saturation and the mix do not recur and run over the whole chunk. A mono kick leaves
    // both channels equal bit for bit, and then the right one takes the left one's result.
    const auto bytes = sizeof(float) * static_cast<size_t>(length);
    const bool sameChannels = right != nullptr && std::memcmp(left, right, bytes) == 0 &&
                              std::memcmp(leftShelved, rightShelved, bytes) == 0;
    saturateAndMix(left, leftShelved, tanhParts.data(), amount, length);
    if (sameChannels)
        std::memcpy(right, left, bytes);
    else if (right != nullptr)
        saturateAndMix(right, rightShelved, tanhParts.data(), amount, length);
}
