// The engine's voice and chain against the straightforward per-sample form in tests/reference:
// the same notes and parameters must give the same samples.
#include "KickSynth.h"
#include "engine/ParameterIds.h"
#include "engine/ZubAudioProcessor.h"
#include "reference/Processor.h"
#include "support/TestKicks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

namespace
{
constexpr double tolerance = 1.0e-6;
constexpr double runSeconds = 0.16;

struct Shaping
{
    const char* name;
    float transient, punch, tone;
};
const Shaping shapings[] = {{"none", 0.0f, 0.0f, 0.0f},
                            {"transient", 0.8f, 0.0f, 0.0f},
                            {"punch", 0.0f, 0.9f, 0.0f},
                            {"tone", 0.0f, 0.0f, -0.6f},
                            {"all", 0.7f, 0.6f, 0.5f}};
const float tunes[] = {-12.0f, 0.0f, 7.3f, 12.0f};
const float lengths[] = {0.0f, 0.5f, 0.95f, 1.0f};

struct KickKind
{
    const char* name;
    bool ownRate;
    bool stereo;
};
const KickKind kickKinds[] = {
    {"own rate, mono", true, false}, {"other rate, mono", false, false}, {"other rate, stereo", false, true}};

// A kick with a click and a falling sine, about 0.12 s long; a stereo one has a quieter right side
// that is not a copy of the left.
KickSample makeKick(double rate, bool stereo)
{
    KickRecipe recipe;
    recipe.lengthSeconds = 0.12;
    recipe.decaySeconds = 0.05;
    const auto left = KickSynth::render(recipe, rate);
    auto kick = TestKicks::makeSample(left, rate);
    if (stereo)
    {
        recipe.startHz = 210.0;
        recipe.level = 0.6;
        const auto right = KickSynth::render(recipe, rate);
        kick.buffer.setSize(2, kick.buffer.getNumSamples(), true);
        kick.buffer.copyFrom(1, 0, right.data(), std::min(kick.buffer.getNumSamples(), (int)right.size()));
    }
    return kick;
}

// What changes during a run, at times in seconds: hits (one lands in the fade-out of the one
// before it), compare on and off, OUTPUT steps that ramp over a block, and all-notes-off.
struct Script
{
    struct Note
    {
        double seconds;
        juce::uint8 velocity;
    };
    const Note notes[4] = {{0.002, 110}, {0.05, 64}, {0.0505, 90}, {0.11, 127}};
    const double compareOn = 0.02, compareOff = 0.045;
    struct Output
    {
        double seconds;
        float db;
    };
    const Output outputs[3] = {{0.0, -3.0f}, {0.09, 6.0f}, {0.13, -20.0f}};
    const double allNotesOff = 0.15;
};

juce::MidiBuffer eventsIn(int start, int n, double rate)
{
    const Script script;
    juce::MidiBuffer midi;
    const auto at = [&](double seconds) { return static_cast<int>(seconds * rate) - start; };
    for (const auto& note : script.notes)
        if (at(note.seconds) >= 0 && at(note.seconds) < n)
            midi.addEvent(juce::MidiMessage::noteOn(1, 36, note.velocity), at(note.seconds));
    if (at(script.allNotesOff) >= 0 && at(script.allNotesOff) < n)
        midi.addEvent(juce::MidiMessage::allNotesOff(3), at(script.allNotesOff));
    return midi;
}

struct Parameters
{
    Shaping shaping;
    float tune, length;
};

// Renders the script through the engine and the reference side by side and returns the largest
// difference of any output sample.
double largestDifference(double rate, int blockSize, const KickSample& kick, const Parameters& p)
{
    ZubAudioProcessor engine;
    engine.prepareToPlay(rate, blockSize);
    TestKicks::installKick(engine, kick);
    const auto set = [&](const char* id, float value)
    { engine.parameters.getRawParameterValue(id)->store(value); };
    set(ParameterIds::transient, p.shaping.transient);
    set(ParameterIds::punch, p.shaping.punch);
    set(ParameterIds::tone, p.shaping.tone);
    set(ParameterIds::tune, p.tune);
    set(ParameterIds::length, p.length);

    reference::Processor expected;
    expected.prepare(rate, kick);
    expected.parameters = {p.shaping.transient, p.shaping.punch, p.length, p.shaping.tone, p.tune, 0.0f};

    const Script script;
    const int total = static_cast<int>(runSeconds * rate);
    double largest = 0.0;
    juce::AudioBuffer<float> a(2, blockSize), b(2, blockSize);
    for (int start = 0; start < total; start += blockSize)
    {
        const double seconds = start / rate;
        for (const auto& output : script.outputs)
            if (seconds >= output.seconds)
            {
                set(ParameterIds::outputGain, output.db);
                expected.parameters.outputGainDb = output.db;
            }
        const bool compare = seconds >= script.compareOn && seconds < script.compareOff;
        engine.compareEnabled = compare;
        expected.compareEnabled = compare;

        auto midi = eventsIn(start, blockSize, rate);
        engine.processBlock(a, midi);
        expected.processBlock(b, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
            {
                const double difference = std::abs((double)a.getSample(c, i) - (double)b.getSample(c, i));
                if (!(difference <= largest))
                    largest = std::isnan(difference) ? INFINITY : difference;
            }
    }
    return largest;
}

class SameSound : public testing::TestWithParam<std::tuple<double, int>>
{
};
} // namespace

TEST_P(SameSound, EngineMatchesTheReferenceAtEverySample)
{
    const auto [rate, blockSize] = GetParam();
    const double otherRate = rate == 44100.0 ? 48000.0 : 44100.0;
    double largest = 0.0;
    for (const auto& kind : kickKinds)
    {
        const auto kick = makeKick(kind.ownRate ? rate : otherRate, kind.stereo);
        for (const auto& shaping : shapings)
            for (const float tune : tunes)
                for (const float length : lengths)
                {
                    const double difference =
                        largestDifference(rate, blockSize, kick, {shaping, tune, length});
                    EXPECT_LE(difference, tolerance)
                        << kind.name << ", " << shaping.name << ", TUNE " << tune << ", LENGTH " << length;
                    largest = std::max(largest, difference);
                }
    }
    RecordProperty("largestDifference", juce::String(largest, 10).toStdString());
}

INSTANTIATE_TEST_SUITE_P(RatesAndBlocks, SameSound,
                         testing::Combine(testing::Values(44100.0, 48000.0, 96000.0),
                                          testing::Values(1, 7, 64, 512)));
