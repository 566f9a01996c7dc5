/*
 * Builds processors directly, without a host, and checks the answers they give a host: names,
 * buses, parameter ranges, sample rate and identity. Several checks read public members such as
 * the voice and the effect stages, to see that a value given to the processor reached them. Each
 * test makes its own processors, so none depends on what another one set.
 */
#include "engine/ZubAudioProcessor.h"
#include "engine/ParameterIds.h"

#include <gtest/gtest.h>

namespace
{
// A layout with one output bus and no inputs, the shape the instrument itself has, so that the
// channel set alone decides whether it is accepted.
juce::AudioProcessor::BusesLayout outputLayout(const juce::AudioChannelSet& set)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.outputBuses.add(set);
    return layout;
}
} // namespace

TEST(ZubAudioProcessor, AnswersTheFramework)
{
    ZubAudioProcessor processor;
    EXPECT_EQ(processor.getName(), "ZUB");
    EXPECT_EQ(processor.getNumPrograms(), 1);
    EXPECT_EQ(processor.getCurrentProgram(), 0);
    EXPECT_EQ(processor.getProgramName(0), "");
    EXPECT_DOUBLE_EQ(processor.getTailLengthSeconds(), 2.0);
    EXPECT_TRUE(processor.acceptsMidi());
    EXPECT_FALSE(processor.producesMidi());
    EXPECT_FALSE(processor.isMidiEffect());
    EXPECT_TRUE(processor.hasEditor());
    EXPECT_FALSE(processor.supportsDoublePrecisionProcessing());

    EXPECT_EQ(processor.getBusCount(true), 0);
    ASSERT_EQ(processor.getBusCount(false), 1);
    EXPECT_EQ(processor.getBus(false, 0)->getName(), "Output");
    EXPECT_TRUE(processor.getBus(false, 0)->isEnabledByDefault());

    // Stereo alone is accepted: a disabled output is refused as well as mono and 5.1.
    EXPECT_TRUE(processor.isBusesLayoutSupported(outputLayout(juce::AudioChannelSet::stereo())));
    EXPECT_FALSE(processor.isBusesLayoutSupported(outputLayout(juce::AudioChannelSet::mono())));
    EXPECT_FALSE(processor.isBusesLayoutSupported(outputLayout(juce::AudioChannelSet::create5point1())));
    EXPECT_FALSE(processor.isBusesLayoutSupported(outputLayout(juce::AudioChannelSet::disabled())));
}

TEST(ZubAudioProcessor, DefinesTheSixParameters)
{
    struct Case
    {
        const char* id;
        const char* name;
        float start, end, interval, defaultValue;
    };
    // The table is in the order of getParameters(), so adding, removing or moving a parameter
    // fails this test.
    const Case cases[] = {
        {ParameterIds::transient, "Transient", 0.0f, 1.0f, 0.0f, 0.0f},
        {ParameterIds::punch, "Punch", 0.0f, 1.0f, 0.0f, 0.0f},
        {ParameterIds::length, "Length", 0.0f, 1.0f, 0.0f, 1.0f},
        {ParameterIds::tone, "Tone", -1.0f, 1.0f, 0.0f, 0.0f},
        {ParameterIds::tune, "Tune", -12.0f, 12.0f, 0.01f, 0.0f},
        {ParameterIds::outputGain, "Output", -60.0f, 12.0f, 0.1f, 0.0f},
    };

    ZubAudioProcessor processor;
    const auto& all = processor.getParameters();
    ASSERT_EQ(all.size(), 6);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const auto& c = cases[i];
        auto* parameter = dynamic_cast<juce::AudioParameterFloat*>(all[static_cast<int>(i)]);
        ASSERT_NE(parameter, nullptr) << c.id;
        EXPECT_EQ(parameter->getParameterID(), c.id);
        EXPECT_EQ(parameter->getName(64), c.name);
        EXPECT_EQ(parameter->range.start, c.start) << c.id;
        EXPECT_EQ(parameter->range.end, c.end) << c.id;
        EXPECT_EQ(parameter->range.interval, c.interval) << c.id;
        EXPECT_FLOAT_EQ(parameter->get(), c.defaultValue) << c.id;
        EXPECT_TRUE(parameter->isAutomatable());
        EXPECT_EQ(parameter->getLabel(), "");
        // The raw value is the atomic float kept by the parameter tree; it must agree with the
        // parameter object from the start.
        EXPECT_EQ(processor.parameters.getRawParameterValue(c.id)->load(), c.defaultValue);
    }
    EXPECT_EQ(processor.parameters.state.getType().toString(), "PARAMETERS");
}

TEST(ZubAudioProcessor, ParameterRangesSnapAndSkew)
{
    ZubAudioProcessor processor;
    auto* output = processor.parameters.getParameter(ParameterIds::outputGain);
    auto* tune = processor.parameters.getParameter(ParameterIds::tune);

    // The range is skewed: its middle is -12 dB, where a linear range from -60 to 12 would give
    // -24.
    EXPECT_NEAR(output->convertFrom0to1(0.5f), -12.0f, 1.0e-4f);
    // Steps of 0.1 count from -60: -3.27 lies 567.3 steps up, which rounds to 567, or -3.3.
    EXPECT_NEAR(output->convertFrom0to1(output->convertTo0to1(-3.27f)), -3.3f, 1.0e-4f);
    // Steps of 0.01 count from -12: 5.004 lies 1700.4 steps up, which rounds to 1700, or 5.0.
    EXPECT_NEAR(tune->convertFrom0to1(tune->convertTo0to1(5.004f)), 5.0f, 1.0e-4f);
    EXPECT_NEAR(tune->convertFrom0to1(0.5f), 0.0f, 1.0e-6f);
}

TEST(ZubAudioProcessor, PrepareToPlayFallsBackTo44100)
{
    // NaN compares false with everything, so a check for rate <= 0 alone would let it through.
    for (const double rate : {0.0, -48000.0, std::numeric_limits<double>::quiet_NaN()})
    {
        ZubAudioProcessor processor;
        processor.prepareToPlay(rate, 512);
        EXPECT_EQ(processor.sampleRate, 44100.0);
        EXPECT_EQ(processor.voice.hostRate, 44100.0);
        // The voice has to hold the very sample the processor hands out, not merely one at the
        // right rate.
        EXPECT_EQ(processor.voice.sample, processor.getSample().get());
    }

    ZubAudioProcessor processor;
    processor.prepareToPlay(96000.0, 64);
    EXPECT_EQ(processor.sampleRate, 96000.0);
    EXPECT_EQ(processor.transientShaper.sampleRate, 96000.0);
    EXPECT_EQ(processor.punch.sampleRate, 96000.0);
    EXPECT_EQ(processor.tone.sampleRate, 96000.0);
}

TEST(ZubAudioProcessor, InstancesHaveDistinctLowerCaseIds)
{
    ZubAudioProcessor a, b;
    EXPECT_NE(a.instanceId, b.instanceId);
    // Five groups need four dashes, which leaves 32 characters: 8 in the first group, 12 in the
    // last and 12 across the three between.
    EXPECT_EQ(a.instanceId.length(), 36);
    EXPECT_EQ(a.instanceId, a.instanceId.toLowerCase());
    juce::StringArray groups;
    groups.addTokens(a.instanceId, "-", {});
    ASSERT_EQ(groups.size(), 5);
    EXPECT_EQ(groups[0].length(), 8);
    EXPECT_EQ(groups[4].length(), 12);
}

TEST(ZubAudioProcessor, WeakReferencesClearOnDestruction)
{
    auto processor = std::make_unique<ZubAudioProcessor>();
    juce::WeakReference<ZubAudioProcessor> ref(processor.get());
    EXPECT_EQ(ref.get(), processor.get());
    processor.reset();
    EXPECT_EQ(ref.get(), nullptr);
}
