/*
 * Bends the peaks of a block channel by channel, and rewrites a channel only when its minimum or
 * maximum lies beyond 0.9.
 */
#include "SoftClip.h"

#include "VectorClones.h"

namespace
{
ZUB_VECTOR_CLONES void softClipSamples(float* data, int n)
{
    for (int i = 0; i < n; ++i)
        data[i] = softClip(data[i]);
}
} // namespace

void softClip(juce::AudioBuffer<float>& buffer)
{
    const int n = buffer.getNumSamples();
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        // Most blocks stay below the threshold and have nothing to bend.
        const auto range = juce::FloatVectorOperations::findMinAndMax(buffer.getReadPointer(c), n);
        // Exactly 0.9 counts as untouched, as in the per-sample function.
        if (range.getStart() >= -softClipThreshold && range.getEnd() <= softClipThreshold)
            continue;

        softClipSamples(buffer.getWritePointer(c), n);
    }
}
