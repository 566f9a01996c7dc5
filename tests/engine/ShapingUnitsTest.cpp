/*
 * Runs three audio effects on short synthetic buffers and checks what they do to the samples and
 * to their own state. Each test prepares a fresh unit, sets its public amount or tone, calls
 * process in place, and compares the result with a copy taken beforehand or with a figure worked
 * out by hand. Some tests also preset envelopes or read back the last applied gain or tone; the
 * presets are written after prepare, just before the block they are meant for.
 */
#include "engine/PunchProcessor.h"
#include "engine/ToneTilt.h"
#include "engine/TransientShaper.h"

#include <gtest/gtest.h>

namespace
{
constexpr double rate = 48000.0;

// All channels carry the same wave, starting at phase zero. At 48 kHz a 100 Hz tone has a period
// of 480 samples, so a 512-sample buffer holds a little more than one cycle.
juce::AudioBuffer<float> sine(int channels, int length, float hz, float amplitude)
{
    juce::AudioBuffer<float> buffer(channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            buffer.setSample(c, i,
                             amplitude * std::sin(juce::MathConstants<float>::twoPi * hz * i / (float)rate));
    return buffer;
}

// Compares bytes, which is stricter than comparing floats: 0.0 and -0.0 count as different. The
// shape is taken from a, so b needs at least as many channels and samples.
bool identical(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp(a.getReadPointer(c), b.getReadPointer(c),
                        sizeof(float) * (size_t)a.getNumSamples()) != 0)
            return false;
    return true;
}

// Measures from start to the end of the buffer, which lets a caller skip the settling time of a
// filter.
float rms(const juce::AudioBuffer<float>& buffer, int channel, int start)
{
    return buffer.getRMSLevel(channel, start, buffer.getNumSamples() - start);
}
} // namespace

TEST(TransientShaper, BypassIsBitIdenticalWhileTheEnvelopesFollow)
{
    // The threshold itself belongs to the bypass, so 1.0e-4 leaves the samples alone just as 0
    // does. The envelopes still have to move, or raising the amount in mid-stream would begin from
    // stale levels.
    for (const float amount : {0.0f, 1.0e-4f})
    {
        TransientShaper shaper;
        shaper.prepare(rate);
        shaper.amount = amount;
        auto buffer = sine(2, 512, 100.0f, 0.5f);
        const auto dry = buffer;
        shaper.process(buffer);
        EXPECT_TRUE(identical(buffer, dry)) << amount;
        EXPECT_GT(shaper.fastEnvelope, 0.0f);
        EXPECT_GT(shaper.slowEnvelope, 0.0f);
    }
}

TEST(TransientShaper, CoefficientsAndFallbackRate)
{
    TransientShaper shaper;
    // A rate of zero would put a division by zero into the coefficients, so prepare falls back to
    // 44100.
    shaper.prepare(0.0);
    EXPECT_EQ(shaper.sampleRate, 44100.0);
    // The fast follower has a time constant of 4 ms: 44100 * 0.004 is 176.4 samples, giving a
    // coefficient of about 0.9943. The slow one uses 25 ms.
    EXPECT_FLOAT_EQ(shaper.fastCoefficient, static_cast<float>(std::exp(-1.0 / (44100.0 * 0.004))));
    EXPECT_FLOAT_EQ(shaper.slowCoefficient, TransientShaper::msToCoefficient(25.0f, 44100.0));
}

TEST(TransientShaper, GainFollowsTheFormulaAndPeaksAt3Point6)
{
    TransientShaper shaper;
    shaper.prepare(rate);
    shaper.amount = 1.0f;

    // A fast follower far above the slow one: boost and level both at their caps.
    shaper.fastEnvelope = 1.0f;
    shaper.slowEnvelope = 0.0f;
    juce::AudioBuffer<float> burst(1, 1);
    burst.setSample(0, 0, 0.5f);
    shaper.process(burst);
    // With boost capped at 2 and level capped at 1, the gain is 1 + 1.0 * 1.3 * 2 * 1 = 3.6.
    EXPECT_FLOAT_EQ(burst.getSample(0, 0), 0.5f * 3.6f);

    // One sample by hand from a known state.
    TransientShaper single;
    single.prepare(rate);
    single.amount = 0.5f;
    single.fastEnvelope = 0.01f;
    single.slowEnvelope = 0.0025f;
    juce::AudioBuffer<float> one(2, 1);
    one.setSample(0, 0, 0.2f);
    one.setSample(1, 0, -0.3f);
    const float fc = single.fastCoefficient, sc = single.slowCoefficient;
    // The followers take the square of the louder channel: 0.3 squared is 0.09, against 0.04 for
    // the other. One gain then serves both channels, which keeps their balance. Here fast becomes
    // about 0.0104 and slow 0.00257, so boost is about 0.97 and gain about 1.63.
    const float fast = (1 - fc) * 0.09f + fc * 0.01f, slow = (1 - sc) * 0.09f + sc * 0.0025f;
    const float boost = juce::jlimit(0.0f, 2.0f, std::sqrt(fast) / (std::sqrt(slow) + 0.001f) - 1.0f);
    const float gain = 1.0f + 0.5f * 1.3f * boost * juce::jlimit(0.0f, 1.0f, std::sqrt(fast) / 0.01f);
    single.process(one);
    EXPECT_FLOAT_EQ(one.getSample(0, 0), 0.2f * gain);
    EXPECT_FLOAT_EQ(one.getSample(1, 0), -0.3f * gain);
}

TEST(TransientShaper, SilenceAndSteadyLevelsAreNotBoosted)
{
    TransientShaper shaper;
    shaper.prepare(rate);
    shaper.amount = 1.0f;
    juce::AudioBuffer<float> silence(2, 256);
    silence.clear();
    shaper.process(silence);
    // The 0.001 in the divisor keeps silence from becoming 0 / 0; the boost works out at -1 and is
    // clamped to 0.
    EXPECT_EQ(silence.getMagnitude(0, 256), 0.0f);

    juce::AudioBuffer<float> steady(1, 48000);
    juce::FloatVectorOperations::fill(steady.getWritePointer(0), 0.4f, 48000);
    shaper.process(steady);
    // One second is 40 slow time constants, so both envelopes have settled at 0.16. The ratio 0.4
    // / 0.401 lies just below 1, and the clamped boost leaves a gain of 1.
    EXPECT_FLOAT_EQ(steady.getSample(0, 47999), 0.4f);
}

TEST(TransientShaper, InfiniteInputResetsTheEnvelopes)
{
    TransientShaper shaper;
    shaper.prepare(rate);
    shaper.amount = 1.0f;
    juce::AudioBuffer<float> buffer(1, 3);
    buffer.setSample(0, 0, std::numeric_limits<float>::infinity());
    buffer.setSample(0, 1, 0.0f);
    buffer.setSample(0, 2, 0.0f);
    // An infinite envelope stays infinite however often it is multiplied by its coefficient, so
    // without the reset one bad sample would spoil all later ones.
    shaper.process(buffer);
    EXPECT_EQ(shaper.fastEnvelope, 0.0f);
    EXPECT_EQ(shaper.slowEnvelope, 0.0f);
    EXPECT_TRUE(std::isinf(buffer.getSample(0, 0))); // gain 1 for that sample

    juce::AudioBuffer<float> empty(2, 0);
    shaper.fastEnvelope = 0.25f;
    shaper.process(empty);
    EXPECT_EQ(shaper.fastEnvelope, 0.25f);
}

TEST(PunchProcessor, BypassAtOrBelowTheThresholdAndClearsOnce)
{
    PunchProcessor punch;
    punch.prepare(rate);
    punch.amount = 1.0e-4f;
    auto buffer = sine(2, 512, 60.0f, 0.5f);
    const auto dry = buffer;
    punch.process(buffer);
    EXPECT_TRUE(identical(buffer, dry));
    // NaN marks that no gain has been applied yet, and the bypass path leaves it in place.
    EXPECT_TRUE(std::isnan(punch.lastGainDb));

    punch.amount = 2.0e-4f;
    punch.process(buffer);
    EXPECT_FALSE(identical(buffer, dry));
    EXPECT_FALSE(punch.isReset);
    // The gain in decibels is the amount times 6, so 2.0e-4 gives 1.2e-3 dB.
    EXPECT_NEAR(punch.lastGainDb, 1.2e-3f, 1.0e-7f);

    punch.amount = 0.0f;
    punch.process(buffer);
    EXPECT_TRUE(punch.isReset);
}

TEST(PunchProcessor, FullAmountIsTheSaturatedBoostAndLeavesExtraChannels)
{
    PunchProcessor punch;
    punch.prepare(rate);
    punch.amount = 1.0f;
    auto buffer = sine(3, 4800, 60.0f, 0.2f);
    const auto dry = buffer;
    punch.process(buffer);
    EXPECT_FLOAT_EQ(punch.lastGainDb, 6.0f);
    // Boosted low end through tanh(3.5 x) / tanh(3.5): louder than the dry 60 Hz tone.
    EXPECT_GT(rms(buffer, 0, 2400), rms(dry, 0, 2400) * 1.5f);
    // The curve reaches 1 at an input of 1. A peak of 0.2 raised by the full 6 dB is about 0.4 and
    // comes out near 0.89.
    EXPECT_LE(buffer.getMagnitude(0, 0, 4800), 1.0f);
    EXPECT_EQ(std::memcmp(buffer.getReadPointer(2), dry.getReadPointer(2), sizeof(float) * 4800), 0);
}

TEST(PunchProcessor, NoSamplesLeavesTheGainUnchanged)
{
    PunchProcessor punch;
    punch.prepare(-5.0);
    EXPECT_EQ(punch.sampleRate, 44100.0);
    punch.amount = 0.5f;
    juce::AudioBuffer<float> empty(2, 0);
    punch.process(empty);
    EXPECT_TRUE(std::isnan(punch.lastGainDb));
}

TEST(ToneTilt, ZeroIsBypassedAnySmallToneRuns)
{
    ToneTilt tilt;
    tilt.prepare(rate);
    auto buffer = sine(2, 512, 5000.0f, 0.5f);
    const auto dry = buffer;
    // Here the bypass needs exactly zero; there is no small threshold as in the other two units.
    tilt.tone = 0.0f;
    tilt.process(buffer);
    EXPECT_TRUE(identical(buffer, dry));

    tilt.tone = 1.0e-6f;
    tilt.process(buffer);
    EXPECT_FALSE(tilt.isReset);
    EXPECT_FLOAT_EQ(tilt.lastTone, 1.0e-6f);
}

TEST(ToneTilt, TiltsLowsAndHighsBySixDecibels)
{
    struct Case
    {
        float tone, hz, expectedDb;
    };
    const Case cases[] = {
        {1.0f, 40.0f, -6.0f}, {1.0f, 15000.0f, 6.0f}, {-1.0f, 40.0f, 6.0f}, {-1.0f, 15000.0f, -6.0f}};
    for (const auto& c : cases)
    {
        ToneTilt tilt;
        tilt.prepare(rate);
        tilt.setTone(c.tone * 3.0f); // clamped to the range
        EXPECT_EQ(tilt.tone, c.tone);
        auto buffer = sine(1, 48000, c.hz, 0.1f);
        const auto dry = buffer;
        tilt.process(buffer);
        // The first half second is left out while the filter settles. The remaining 24000 samples
        // hold 20 whole periods at 40 Hz and 7500 at 15 kHz, so no partial cycle skews the ratio.
        const float db = juce::Decibels::gainToDecibels(rms(buffer, 0, 24000) / rms(dry, 0, 24000));
        EXPECT_NEAR(db, c.expectedDb, 0.3f) << c.tone << " at " << c.hz;
    }
}
