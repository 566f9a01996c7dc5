/*
 * Adds the kick to the output at a variable rate and crossfades when it is hit again. trigger
 * starts an idle voice at once, but on a busy one it only notes the velocity; renderSample then
 * runs the fade out, the restart and the fade in. render uses renderSteady for whole chunks while
 * no fade runs and renderSample for the rest. Both advance the same position and envelopeGain with
 * the same formulas, so a change to one belongs in the other too. prepare comes first, as it sets
 * the rate the others rely on.
 */
#include "KickVoice.h"

#include <algorithm>
#include <cmath>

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
    // At 44100 Hz the fade spans 132.3 samples, a step of about 0.0076. The lower bound of one
    // sample keeps the step from exceeding 1.
    fadeStep = static_cast<float>(1.0 / std::max(r * crossfadeSeconds, 1.0));

    // One-pole smoothing that covers about 63% of a jump in 2 ms; at 44100 Hz the coefficient is
    // about 0.0113.
    const double c = 1.0 - std::exp(-1.0 / std::max(r * smoothingSeconds, 1.0));
    smoothingCoefficient =
        c < smallestCoefficient ? smallestCoefficient : static_cast<float>(std::min(c, 1.0));
    fadeState = none;
    fadeLevel = 1.0f;
}

void KickVoice::setLength(float knob)
{
    // The envelope reads both the knob and the factor, so the two are set together.
    envelope.knob = std::clamp(knob, 0.0f, 1.0f);
    envelope.factor = lengthKnobToFactor(envelope.knob);
}

// Leaves the fade fields alone, because renderSample calls this in the middle of a crossfade.
void KickVoice::start(float velocity)
{
    playing = true;
    position = 0.0;
    velocityGain = std::clamp(velocity, 0.0f, 1.0f);
    if (sample != nullptr)
    {
        // Kick samples per output sample: a 44100 Hz kick on a 48000 Hz host advances 0.91875 each
        // time. The envelope gain begins at its target, so the new hit does not glide from the
        // gain of the last one.
        rateRatio = sample->sampleRate / hostRate;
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
        // Further hits during the fade out only replace the velocity, so the last one wins. A hit
        // during the fade in turns back from the level reached so far.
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

    const int length = sample->buffer.getNumSamples();
    const int outChannels = out.getNumChannels();
    float* left = outChannels > 0 ? out.getWritePointer(0, startSample) : nullptr;
    float* right = outChannels > 1 ? out.getWritePointer(1, startSample) : nullptr;

    // A kick without channels reads silence the per-sample way.
    const bool steadyReading = sample->buffer.getNumChannels() > 0;
    int i = 0;
    while (i < numSamples)
    {
        // The position is inside the kick here, so renderSteady renders at least one sample and
        // the loop moves on. Once the kick runs out, renderSample ends the hit.
        if (fadeState == none && steadyReading && position >= 0.0 && position < length)
            i += renderSteady(left, right, i, numSamples - i);
        else if (renderSample(left, right, i))
            ++i;
        else
            break;
    }
}

bool KickVoice::renderSample(float* left, float* right, int i)
{
    const auto& kick = sample->buffer;
    const int length = kick.getNumSamples();
    if (fadeState == fadingOut)
    {
        // The restart happens within the sample that reaches zero, so the new hit's first sample
        // is silent. While a fade runs the end of the kick does not stop the voice: it goes on in
        // silence until the pending hit starts.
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
        // Also ends a hit whose position went non-finite, before any cast to int.
        playing = false;
        return false;
    }

    if (position >= 0.0 && position < length)
    {
        const float l = sampleAt(0, position);
        const float r = kick.getNumChannels() < 2 ? l : sampleAt(1, position);
        const float g = envelope.gainAt(position, length, sample->sampleRate);
        envelopeGain += (g - envelopeGain) * smoothingCoefficient;

        const float a = velocityGain * fadeLevel * envelopeGain;
        if (left != nullptr)
            left[i] += a * l;
        if (right != nullptr)
            right[i] += a * r;
    }

    position += pitchRatio * rateRatio;
    return true;
}

int KickVoice::renderSteady(float* left, float* right, int i, int count)
{
    const auto& kick = sample->buffer;
    const int length = kick.getNumSamples();
    const int steps = std::min(count, BlockChunks::samples);

    // The read position recurs; walking it first tells how far the kick reaches in this chunk.
    const double advance = pitchRatio * rateRatio;
    double* reads = positions.data();
    double p = position;
    int n = 0;
    for (; n < steps && p >= 0.0 && p < length; ++n)
    {
        reads[n] = p;
        p += advance;
    }
    // The position is left at the first read not rendered, whether the chunk filled up or the kick
    // ended.
    position = p;

    // The envelope's targets do not recur.
    float* targets = targetGains.data();
    envelope.gainsAt(reads, targets, n, length, sample->sampleRate);

    // The smoothing recurs; reading the kick does not, and shares its loop so as to run while the
    // smoothing waits. A mono kick is read once.
    const int lastIndex = length - 1;
    const bool stereo = kick.getNumChannels() > 1;
    const float* x0 = kick.getReadPointer(0);
    const float* x1 = stereo ? kick.getReadPointer(1) : x0;
    // Constant for the chunk, since no fade runs here.
    const float level = velocityGain * fadeLevel;
    const float coefficient = smoothingCoefficient;
    float smoothed = envelopeGain;
    float* outLeft = left != nullptr ? left + i : nullptr;
    float* outRight = right != nullptr ? right + i : nullptr;
    for (int k = 0; k < n; ++k)
    {
        smoothed += (targets[k] - smoothed) * coefficient;
        const float a = level * smoothed;

        const double at = reads[k];
        const int j0 = static_cast<int>(at);
        const int j1 = std::min(j0 + 1, lastIndex);
        const auto frac = static_cast<float>(at - j0);
        const float l = x0[j0] + (x0[j1] - x0[j0]) * frac;
        const float r = stereo ? x1[j0] + (x1[j1] - x1[j0]) * frac : l;
        if (outLeft != nullptr)
            outLeft[k] += a * l;
        if (outRight != nullptr)
            outRight[k] += a * r;
    }
    envelopeGain = smoothed;
    return n;
}

// Clearing the fade also drops a hit that was waiting for it, and the next trigger starts at once
// at full level.
void KickVoice::reset()
{
    fadeState = none;
    fadeLevel = 1.0f;
    playing = false;
}

void KickVoice::stop()
{
    playing = false;
}

float KickVoice::sampleAt(int channel, double readPosition) const
{
    if (sample == nullptr)
        return 0.0f;

    const auto& kick = sample->buffer;
    const int length = kick.getNumSamples();
    // Compared in floating point first, so NaN and huge positions never reach the cast.
    if (!(readPosition >= 0.0 && readPosition < static_cast<double>(length)) || kick.getNumChannels() < 1)
        return 0.0f;

    const int i = static_cast<int>(readPosition);
    // A channel past the last one reads the last, so a mono kick answers for both sides.
    const int c = std::min(channel, kick.getNumChannels() - 1);
    const int j = std::min(i + 1, length - 1);
    const float* x = kick.getReadPointer(c);
    const auto frac = static_cast<float>(readPosition - i);
    return x[i] + (x[j] - x[i]) * frac;
}
