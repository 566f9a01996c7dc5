/*
 * Checks the two parts that shape a hit: the length envelope, with its mapping between knob and
 * factor, and KickVoice, which plays a sample into a buffer. The voice borrows its sample through
 * a plain pointer, so each test keeps the KickSample alive as long as the voice uses it. Tests
 * that render call prepare, set the sample and then trigger, in that order. Constant samples make
 * the expected output a simple product of level and velocity.
 */
#include "engine/KickVoice.h"
#include "support/TestKicks.h"

#include <gtest/gtest.h>

namespace
{
float render(KickVoice& voice, juce::AudioBuffer<float>& out)
{
    // The voice adds to what is already in the buffer, so without clearing, the peak would include
    // the previous render.
    out.clear();
    voice.render(out, 0, out.getNumSamples());
    return out.getMagnitude(0, out.getNumSamples());
}
} // namespace

TEST(LengthEnvelope, KnobMappingTable)
{
    struct Case
    {
        float knob;
        double factor;
    };
    // Between 0 and 0.92 the factor grows by equal ratios, so the midpoint 0.46 gives the
    // geometric mean of 0.136 and 6, about 0.903. Above that the rows match 0.48 / (1 - knob):
    // 0.48 / 0.04 = 12 and 0.48 / 0.01 = 48. Knobs outside 0 to 1 read as the nearest end.
    const Case cases[] = {
        {-1.0f, 0.136},  {0.0f, 0.136},   {0.46f, std::sqrt(0.136 * 6.0)},
        {0.92f, 6.0},    {0.96f, 12.0},   {0.99f, 48.0},
        {1.0f, 60000.0}, {2.0f, 60000.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(lengthKnobToFactor(c.knob), c.factor, c.factor * 1.0e-5) << c.knob;

    EXPECT_EQ(lengthFactorToKnob(0.0), 0.0f);
    EXPECT_EQ(lengthFactorToKnob(-3.0), 0.0f);
    EXPECT_EQ(lengthFactorToKnob(0.01), 0.0f);
    EXPECT_FLOAT_EQ(lengthFactorToKnob(1.0e9), 0.9994f);
    // The inverse stops at 0.9994, so the round trip is only expected to hold up to there.
    for (float k = 0.0f; k <= 0.9994f; k += 0.0137f)
        EXPECT_NEAR(lengthFactorToKnob(lengthKnobToFactor(k)), k, 2.0e-6f) << k;
}

TEST(LengthEnvelope, HoldsThenFadesToZero)
{
    constexpr double sr = 48000.0;
    LengthEnvelope envelope;
    EXPECT_EQ(envelope.gainAt(100000.0, 48000, sr), 1.0f); // knob 1 leaves the kick whole

    envelope.knob = 0.0f;
    envelope.factor = lengthKnobToFactor(0.0f);
    // A one-second kick: the hold is 18 ms, the fade 0.136 of the rest.
    const double hold = 864.0;
    // This comes to 47136 * 0.136, about 6410 samples or 134 ms.
    const double fade = (48000.0 - hold) * 0.136;
    EXPECT_EQ(envelope.gainAt(hold, 48000, sr), 1.0f);
    // The exponential runs from 1 down to 0.00398. Subtracting that remainder and scaling by 1.004
    // makes the fade start at exactly 1 and end at 0; halfway it gives about 0.059.
    EXPECT_NEAR(envelope.gainAt(hold + fade * 0.5, 48000, sr),
                (std::exp2(-7.97262742772967 * 0.5) - 0.003981071705534972) * 1.0039969839853866, 1.0e-6);
    EXPECT_EQ(envelope.gainAt(hold + fade, 48000, sr), 0.0f);
    EXPECT_EQ(envelope.gainAt(hold + fade * 2.0, 48000, sr), 0.0f);

    // A short kick holds its first quarter and fades for at least 5 ms.
    EXPECT_EQ(envelope.gainAt(100.0, 400, sr), 1.0f);
    // The 300 samples after the hold would give a fade of only 40.8, so the minimum applies: 5 ms
    // is 240 samples, and the kick ends at 340.
    EXPECT_GT(envelope.gainAt(100.0 + 239.0, 400, sr), 0.0f);
    EXPECT_EQ(envelope.gainAt(100.0 + 240.0, 400, sr), 0.0f);
    EXPECT_EQ(envelope.gainAt(5.0, 0, sr), 1.0f);
}

TEST(KickVoice, PrepareSetsFadeAndSmoothingAndFallsBack)
{
    KickVoice voice;
    voice.prepare(48000.0);
    // 144 samples are 3 ms at 48 kHz, and the 96 in the smoothing coefficient is a time constant
    // of 2 ms.
    EXPECT_FLOAT_EQ(voice.fadeStep, 1.0f / 144.0f);
    EXPECT_FLOAT_EQ(voice.smoothingCoefficient, static_cast<float>(1.0 - std::exp(-1.0 / 96.0)));

    voice.prepare(-1.0);
    EXPECT_EQ(voice.hostRate, 44100.0);
    voice.prepare(100.0); // a 3 ms fade shorter than one sample
    // At 100 Hz the fade would last 0.3 samples and the step would be 3.3, so it is held at 1, a
    // fade done in one sample.
    EXPECT_EQ(voice.fadeStep, 1.0f);
}

TEST(KickVoice, VelocityIsClampedAndPlaysToTheEnd)
{
    const auto kick = TestKicks::makeSample(std::vector<float>(300, 0.5f), 48000.0);
    juce::AudioBuffer<float> out(2, 512);
    for (const auto& [velocity, expected] :
         {std::pair{2.0f, 0.5f}, std::pair{-1.0f, 0.0f}, std::pair{0.5f, 0.25f}})
    {
        KickVoice voice;
        voice.prepare(48000.0);
        voice.sample = &kick;
        voice.trigger(velocity);
        EXPECT_FLOAT_EQ(render(voice, out), expected);
        // The sample and the host share one rate, so 300 samples of kick fill 300 of output and
        // the other 212 stay silent.
        EXPECT_EQ(out.getMagnitude(0, 300, 212), 0.0f);
        EXPECT_FALSE(voice.playing);
    }
}

TEST(KickVoice, TriggerDuringFadeOutOnlyReplacesThePendingVelocity)
{
    const auto kick = TestKicks::makeSample(std::vector<float>(4800, 0.5f), 48000.0);
    KickVoice voice;
    voice.prepare(48000.0);
    voice.sample = &kick;
    voice.trigger(1.0f);
    juce::AudioBuffer<float> out(2, 10);
    render(voice, out);
    // A trigger on a sounding voice starts a fade-out and keeps the new velocity for later. Ten
    // samples are far fewer than the 144 of the fade, so the next trigger arrives in the middle of
    // it.
    voice.trigger(0.2f);
    render(voice, out);
    const float levelDuringFade = voice.fadeLevel;
    voice.trigger(0.6f);
    EXPECT_EQ(voice.fadeState, KickVoice::fadingOut);
    EXPECT_EQ(voice.fadeLevel, levelDuringFade);
    EXPECT_EQ(voice.pendingVelocity, 0.6f);

    // 400 samples are enough to finish the fade and start the pending hit, whose level is 0.6 *
    // 0.5 = 0.3.
    juce::AudioBuffer<float> longer(2, 400);
    render(voice, longer);
    EXPECT_EQ(voice.fadeState, KickVoice::none);
    EXPECT_FLOAT_EQ(voice.velocityGain, 0.6f);
    EXPECT_FLOAT_EQ(longer.getSample(0, 399), 0.3f);
}

TEST(KickVoice, RendersAddingIntoTheRangeAndReadsStereoChannels)
{
    KickSample kick;
    kick.buffer.setSize(2, 100);
    kick.buffer.clear();
    juce::FloatVectorOperations::fill(kick.buffer.getWritePointer(0), 0.25f, 100);
    juce::FloatVectorOperations::fill(kick.buffer.getWritePointer(1), -0.5f, 100);
    kick.sampleRate = 48000.0;

    KickVoice voice;
    voice.prepare(48000.0);
    voice.sample = &kick;
    voice.trigger(1.0f);
    juce::AudioBuffer<float> out(3, 64);
    out.clear();
    // A value already in the buffer shows that the voice adds: 1.0 + 0.25 = 1.25. The range covers
    // samples 10 to 29, so 9 and 30 must stay untouched.
    out.setSample(0, 10, 1.0f);
    voice.render(out, 10, 20);
    EXPECT_EQ(out.getSample(0, 9), 0.0f);
    EXPECT_EQ(out.getSample(0, 10), 1.25f);
    EXPECT_EQ(out.getSample(1, 29), -0.5f);
    EXPECT_EQ(out.getSample(0, 30), 0.0f);
    EXPECT_EQ(out.getMagnitude(2, 0, 64), 0.0f);
}

TEST(KickVoice, SampleAtInterpolatesAndIsZeroOutside)
{
    const auto kick = TestKicks::makeSample({0.0f, 1.0f, 3.0f}, 44100.0);
    KickVoice voice;
    voice.sample = &kick;
    struct Case
    {
        double position;
        float value;
    };
    // Position 1.25 lies a quarter of the way from 1 to 3 and gives 1.5. Past the last sample its
    // value is held, so 2.5 gives 3, and from position 3, the length of the sample, the result is
    // zero. Negative and non-finite positions also read as zero.
    const Case cases[] = {{0.0, 0.0f},          {0.5, 0.5f},
                          {1.25, 1.5f},         {2.0, 3.0f},
                          {2.5, 3.0f},          {3.0, 0.0f},
                          {-0.5, 0.0f},         {1.0e300, 0.0f},
                          {std::nan(""), 0.0f}, {std::numeric_limits<double>::infinity(), 0.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(voice.sampleAt(0, c.position), c.value) << c.position;
    EXPECT_EQ(voice.sampleAt(5, 1.0), 1.0f); // missing channels read the last one
}

TEST(KickVoice, ResetSilencesAtOnce)
{
    const auto kick = TestKicks::makeSample(std::vector<float>(4800, 0.5f), 48000.0);
    KickVoice voice;
    voice.prepare(48000.0);
    voice.sample = &kick;
    voice.trigger(1.0f);
    // The second trigger leaves a fade-out with a hit waiting behind it, and the reset has to drop
    // both.
    voice.trigger(1.0f);
    voice.reset();
    juce::AudioBuffer<float> out(2, 64);
    EXPECT_EQ(render(voice, out), 0.0f);
    EXPECT_EQ(voice.fadeLevel, 1.0f);
}
