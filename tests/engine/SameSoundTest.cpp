// The engine's voice and chain against the straightforward per-sample form in tests/reference:
// the same notes and parameters must give the same samples.
#include "KickSynth.h"
#include "engine/ParameterIds.h"
#include "engine/ZubAudioProcessor.h"
#include "reference/Processor.h"
#include "support/TestKicks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <tuple>

namespace
{
// The limit is absolute, about -120 dB below full scale. It allows for rounding that differs
// between two orders of calculation, not for a sample that is early or late.
constexpr double tolerance = 1.0e-6;
// This runs a little past the last scripted event at 0.15 s, so the effect of all-notes-off is
// compared too.
constexpr double runSeconds = 0.16;

// The difference of two samples; the same non-finite value on both sides counts as none.
double differenceOf(float a, float b)
{
    // Equality is tested before subtracting because infinity minus infinity is NaN. A NaN on one
    // side only reaches the last line and becomes infinity, since a NaN handed to std::max in the
    // caller could be dropped silently.
    if ((std::isnan(a) && std::isnan(b)) || a == b)
        return 0.0;
    const double difference = std::abs(static_cast<double>(a) - static_cast<double>(b));
    return std::isnan(difference) ? INFINITY : difference;
}

double largestDifference(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // Buffers of different shape count as infinitely different, so no tolerance can pass them. Two
    // empty buffers give 0, so callers that need content must check for it.
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return INFINITY;
    double largest = 0.0;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = std::max(largest, differenceOf(a.getSample(c, i), b.getSample(c, i)));
    return largest;
}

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
        // The third argument keeps the left side while the channel is added. The copy is limited
        // to the shorter length so that it cannot run past either buffer.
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
    // The third hit comes half a millisecond after the second, about 24 samples at 48 kHz. The
    // compare window lies wholly between the first two hits, so it switches on and off while the
    // first kick is the latest one.
    const Note notes[4] = {{0.002, 110}, {0.05, 64}, {0.0505, 90}, {0.11, 127}};
    const double compareOn = 0.02, compareOff = 0.045;
    struct Output
    {
        double seconds;
        float db;
    };
    // The times must ascend: the render loop applies every step already reached and relies on the
    // last one winning.
    const Output outputs[3] = {{0.0, -3.0f}, {0.09, 6.0f}, {0.13, -20.0f}};
    const double allNotesOff = 0.15;
};

juce::MidiBuffer eventsIn(int start, int n, double rate)
{
    const Script script;
    juce::MidiBuffer midi;
    // Times become sample positions relative to the block. The half-open test puts each event in
    // exactly one block: at 48 kHz, 0.05 s is sample 2400, which in blocks of 64 falls at offset
    // 32 of the block starting at 2368.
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

void setParameter(ZubAudioProcessor& engine, const char* id, float value)
{
    // The value is stored straight into the atomic that the audio code reads, past the range
    // conversion and the listeners. The engine thus gets exactly the float the reference gets, and
    // a range with steps could not round a TUNE of 7.3.
    engine.parameters.getRawParameterValue(id)->store(value);
}

void setSound(ZubAudioProcessor& engine, const Shaping& shaping, float tune, float length)
{
    setParameter(engine, ParameterIds::transient, shaping.transient);
    setParameter(engine, ParameterIds::punch, shaping.punch);
    setParameter(engine, ParameterIds::tone, shaping.tone);
    setParameter(engine, ParameterIds::tune, tune);
    setParameter(engine, ParameterIds::length, length);
}

struct Comparison
{
    double largestDifference = 0.0;
    float peak = 0.0f;
};

// Renders the script through the engine and the reference side by side.
Comparison runSideBySide(double rate, int blockSize, const KickSample& kick, const Parameters& p)
{
    // Both sides are built anew for each run, so no envelope, filter or fade carries over from the
    // combination before.
    ZubAudioProcessor engine;
    engine.prepareToPlay(rate, blockSize);
    TestKicks::installKick(engine, kick);
    setSound(engine, p.shaping, p.tune, p.length);

    reference::Processor expected;
    expected.prepare(rate, kick);
    // The values are positional, and LENGTH comes before TONE here, unlike in setSound. Swapping
    // two of them would still compile, as all are floats.
    expected.parameters = {p.shaping.transient, p.shaping.punch, p.length, p.shaping.tone, p.tune, 0.0f};

    const Script script;
    const int total = static_cast<int>(runSeconds * rate);
    Comparison result;
    juce::AudioBuffer<float> a(2, blockSize), b(2, blockSize);
    for (int start = 0; start < total; start += blockSize)
    {
        const double seconds = start / rate;
        // At 0.1 s both of the first two steps apply and 6 dB remains. Steps take effect at block
        // starts only: at 44.1 kHz, 0.09 s is sample 3969, which in blocks of 512 is first seen by
        // the block starting at 4096.
        for (const auto& output : script.outputs)
            if (seconds >= output.seconds)
            {
                setParameter(engine, ParameterIds::outputGain, output.db);
                expected.parameters.outputGainDb = output.db;
            }
        const bool compareOn = seconds >= script.compareOn && seconds < script.compareOff;
        engine.compareEnabled = compareOn;
        expected.compareEnabled = compareOn;

        auto midi = eventsIn(start, blockSize, rate);
        // Both sides read the same event buffer in turn, so an engine that altered or cleared it
        // would change what the reference plays.
        engine.processBlock(a, midi);
        expected.processBlock(b, midi);
        result.largestDifference = std::max(result.largestDifference, largestDifference(a, b));
        result.peak = std::max(result.peak, b.getMagnitude(0, blockSize));
    }
    return result;
}

// A unit's input for one call: consecutive samples of a stereo kick, a third channel made from
// the left one, and on request an infinity and a NaN among them.
juce::AudioBuffer<float> unitInput(const KickSample& kick, int channels, int offset, int samples,
                                   bool nonFinite)
{
    juce::AudioBuffer<float> buffer(channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
        {
            const int at = (offset + i) % kick.buffer.getNumSamples();
            // The index is capped at 1 because the kick has two sides. A third channel takes the
            // right side times -0.7, so 0.5 becomes -0.35, and a unit that mixed up its channels
            // would show it.
            const float x = kick.buffer.getSample(std::min(c, 1), at);
            buffer.setSample(c, i, c < 2 ? x : -0.7f * x);
        }
    // Index 9 must exist before it is written, hence the bound. With one channel both values land
    // in it; otherwise they sit in the first and the last, which shows whether a bad value in one
    // channel affects the others alike on both sides.
    if (nonFinite && samples > 9)
    {
        buffer.setSample(0, 5, std::numeric_limits<float>::infinity());
        buffer.setSample(channels - 1, 9, std::numeric_limits<float>::quiet_NaN());
    }
    return buffer;
}

bool sameValue(float a, float b)
{
    return differenceOf(a, b) == 0.0;
}

// Runs one unit of each side through the same calls (entering and leaving bypass, lengths on
// both sides of the engine's chunk, non-finite input) and checks the samples and the state the
// next call depends on.
template <typename Unit, typename ReferenceUnit, typename SetAmount, typename SameState>
void checkUnitAgainstReference(const char* name, SetAmount&& setAmount, SameState&& sameState)
{
    struct Call
    {
        float amount;
        int samples;
        bool nonFinite;
    };
    // The order matters, as the units keep their state from call to call. Amount 0 comes twice to
    // enter bypass and then stay in it, 0.8 leaves it, and the two tiny amounts probe values next
    // to zero. The call with 200 samples follows the non-finite one to compare recovery, and the
    // last has no samples at all.
    const Call calls[] = {{0.6f, 300, false},  {0.6f, 7, false},     {0.0f, 64, false},    {0.0f, 64, false},
                          {0.8f, 1000, false}, {1.0e-4f, 50, false}, {2.0e-4f, 50, false}, {1.0f, 513, true},
                          {0.5f, 200, false},  {0.0f, 64, false},    {-0.7f, 300, false},  {0.3f, 0, false}};
    const double rate = 48000.0;
    const auto kick = makeKick(rate, true);
    for (const int channels : {1, 2, 3})
    {
        Unit unit;
        ReferenceUnit expected;
        unit.prepare(rate);
        expected.prepare(rate);
        int offset = 0;
        for (const auto& call : calls)
        {
            auto a = unitInput(kick, channels, offset, call.samples, call.nonFinite);
            // The units work in place, so the copy has to be taken before either of them runs.
            auto b = a;
            offset += call.samples;
            setAmount(unit, call.amount);
            setAmount(expected, call.amount);
            unit.process(a);
            expected.process(b);
            EXPECT_LE(largestDifference(a, b), tolerance)
                << name << ", " << channels << " channels, amount " << call.amount << ", " << call.samples;
            // State is compared exactly and after every call, because a difference in it may not
            // be heard until a later call with other settings.
            EXPECT_TRUE(sameState(unit, expected))
                << name << ", " << channels << " channels, amount " << call.amount;
        }
    }
}

// Host rate, block size and the index of the kind of kick.
class SameSound : public testing::TestWithParam<std::tuple<double, int, int>>
{
};
} // namespace

TEST_P(SameSound, EngineMatchesTheReferenceAtEverySample)
{
    const auto [rate, blockSize, kickKind] = GetParam();
    const auto& kind = kickKinds[kickKind];
    // The kick's other rate is 48 kHz for a 44.1 kHz host and 44.1 kHz for the rest, so the kinds
    // without their own rate play through a rate change in each case.
    const double otherRate = rate == 44100.0 ? 48000.0 : 44100.0;
    const auto kick = makeKick(kind.ownRate ? rate : otherRate, kind.stereo);
    double largest = 0.0;
    float peak = 0.0f;
    for (const auto& shaping : shapings)
        for (const float tune : tunes)
            for (const float length : lengths)
            {
                // Five shapings, four tunes and four lengths make 80 runs for each combination of
                // rate, block size and kick. The expectations do not abort, so one test lists
                // every combination that deviates.
                const auto result = runSideBySide(rate, blockSize, kick, {shaping, tune, length});
                EXPECT_LE(result.largestDifference, tolerance)
                    << kind.name << ", " << shaping.name << ", TUNE " << tune << ", LENGTH " << length;
                largest = std::max(largest, result.largestDifference);
                peak = std::max(peak, result.peak);
            }
    // The louder runs reach the soft clip, so the table covers it too.
    EXPECT_GT(peak, 0.9f);
    RecordProperty("largestDifference", juce::String(largest, 10).toStdString());
}

// Three rates, four block sizes and three kinds give 36 tests. The end of the range is exclusive
// and taken from the table, so a new kind of kick is included without a change here. A block size
// of 1 puts every event at the start of a block.
INSTANTIATE_TEST_SUITE_P(RatesBlocksAndKicks, SameSound,
                         testing::Combine(testing::Values(44100.0, 48000.0, 96000.0),
                                          testing::Values(1, 7, 64, 512),
                                          testing::Range(0, static_cast<int>(std::size(kickKinds)))));

TEST(SameSoundUnits, EachUnitMatchesItsReferenceThroughBypassAndNonFiniteInput)
{
    // The setter is generic because the helper calls it on both the unit and its reference. The
    // second function names the state that must agree, so a field added to a unit that influences
    // later calls belongs there too.
    checkUnitAgainstReference<TransientShaper, reference::TransientShaper>(
        "transient", [](auto& unit, float amount) { unit.amount = amount; },
        [](const TransientShaper& unit, const reference::TransientShaper& expected)
        {
            return sameValue(unit.fastEnvelope, expected.fastEnvelope) &&
                   sameValue(unit.slowEnvelope, expected.slowEnvelope);
        });
    checkUnitAgainstReference<PunchProcessor, reference::PunchProcessor>(
        "punch", [](auto& unit, float amount) { unit.amount = amount; },
        [](const PunchProcessor& unit, const reference::PunchProcessor& expected)
        { return unit.isReset == expected.isReset && sameValue(unit.lastGainDb, expected.lastGainDb); });
    checkUnitAgainstReference<ToneTilt, reference::ToneTilt>(
        "tone", [](auto& unit, float tone) { unit.tone = tone; },
        [](const ToneTilt& unit, const reference::ToneTilt& expected)
        { return unit.isReset == expected.isReset && sameValue(unit.lastTone, expected.lastTone); });
}

TEST(SameSoundUnits, DragOutRenderMatchesTheReference)
{
    struct Case
    {
        double kickRate;
        Shaping shaping;
        float tune, length, outputDb;
    };
    const Case cases[] = {{44100.0, shapings[4], -5.0f, 0.3f, 4.0f},
                          {96000.0, shapings[4], 7.0f, 1.0f, 0.0f},
                          {48000.0, shapings[0], 0.0f, 0.0f, -10.0f}};
    for (const auto& c : cases)
    {
        const auto kick = makeKick(c.kickRate, true);
        ZubAudioProcessor engine;
        TestKicks::installKick(engine, kick);
        setSound(engine, c.shaping, c.tune, c.length);
        setParameter(engine, ParameterIds::outputGain, c.outputDb);
        juce::AudioBuffer<float> rendered;
        double renderRate = 0.0;
        // The engine is not prepared with a host rate here: the offline render has to take its
        // rate from the kick, which is why 96 kHz is expected back unchanged.
        ASSERT_TRUE(engine.renderProcessedKick(rendered, renderRate));

        reference::Processor expected;
        expected.prepare(c.kickRate, kick);
        expected.parameters = {c.shaping.transient, c.shaping.punch, c.length,
                               c.shaping.tone,      c.tune,          c.outputDb};
        juce::AudioBuffer<float> expectedRender;
        expected.renderProcessedKick(expectedRender);

        EXPECT_EQ(renderRate, c.kickRate);
        // Without this, two empty renders would count as equal.
        EXPECT_GT(rendered.getNumSamples(), 1000);
        EXPECT_LE(largestDifference(rendered, expectedRender), tolerance) << c.kickRate;
    }
}

TEST(SameSoundUnits, BypassedChainLeavesTheVoiceBitIdentical)
{
    constexpr double rate = 48000.0;
    KickRecipe quiet;
    quiet.lengthSeconds = 0.12;
    // The lower level keeps the kick away from the soft clip that louder runs reach and that would
    // alter the samples. The sample rate also equals the host's, so the voice steps only by the
    // TUNE ratio, about 1.335 for five semitones.
    quiet.level = 0.6;
    const auto kick = TestKicks::makeSample(KickSynth::render(quiet, rate), rate);
    const float length = 0.4f, tune = 5.0f;
    for (const int blockSize : {7, 64})
    {
        ZubAudioProcessor engine;
        engine.prepareToPlay(rate, blockSize);
        TestKicks::installKick(engine, kick);
        // Only the two parameters that belong to the voice are set. The shaping and the output
        // gain stay at their defaults, where the chain must not touch a single bit.
        setParameter(engine, ParameterIds::length, length);
        setParameter(engine, ParameterIds::tune, tune);

        KickVoice voice;
        voice.prepare(rate);
        // The voice holds a pointer, so the kick must outlive it; it is declared outside the loop
        // for that reason.
        voice.sample = &kick;
        voice.setLength(length);
        voice.pitchRatio = std::pow(2.0, tune / 12.0);

        const int hits[] = {10, 3000, 3100, 7000};
        juce::AudioBuffer<float> played(2, blockSize), alone(2, blockSize);
        for (int start = 0; start < 9600; start += blockSize)
        {
            juce::MidiBuffer midi;
            alone.clear();
            int rendered = 0;
            for (const int hit : hits)
                if (hit >= start && hit < start + blockSize)
                {
                    midi.addEvent(juce::MidiMessage::noteOn(1, 36, (juce::uint8)127), hit - start);
                    // The voice is rendered up to the hit, triggered and then carried on, which
                    // places the hit on the exact sample. In blocks of 64, hit 3000 lies in the
                    // block starting at 2944: 56 samples, the trigger, then 8 more. This needs the
                    // hits in ascending order, or a length would turn negative.
                    voice.render(alone, rendered, hit - start - rendered);
                    rendered = hit - start;
                    voice.trigger(127.0f * (1.0f / 127.0f)); // as the engine scales a velocity
                }
            voice.render(alone, rendered, blockSize - rendered);
            engine.processBlock(played, midi);
            // Comparing bytes is stricter than comparing floats, as it also tells -0 from +0. The
            // assertion stops at the first block that differs, since later ones would only repeat
            // the failure.
            for (int c = 0; c < 2; ++c)
                ASSERT_EQ(std::memcmp(played.getReadPointer(c), alone.getReadPointer(c),
                                      sizeof(float) * static_cast<size_t>(blockSize)),
                          0)
                    << "block at " << start << ", size " << blockSize;
        }
    }
}
