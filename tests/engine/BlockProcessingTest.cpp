/*
 * Renders blocks through a ZubAudioProcessor and checks the samples, mostly for exact equality.
 * Fixture prepares the processor and installs a constant kick, so a sample that differs points at
 * the trigger, a fade, the shaping or the gain. Tests build MIDI with noteAt, write parameters
 * with setRaw or flip compareEnabled, then call block. The playing hit, the compare fade and the
 * meters carry over from one block to the next, so the order of calls is part of a test. Where the
 * expected sound has no simple value, a second processor is driven side by side as the reference.
 */
#include "engine/ParameterIds.h"
#include "engine/ZubAudioProcessor.h"
#include "support/AllocationCounter.h"
#include "support/TestKicks.h"

#include <gtest/gtest.h>

namespace
{
constexpr double rate = 48000.0;
// One half is exact in binary floating point, so a hit at unity gain can be compared with
// EXPECT_EQ.
constexpr float level = 0.5f;

// The position is not limited to the block that will be rendered; one test passes 600 for a block
// of 512 on purpose.
juce::MidiBuffer noteAt(int position, juce::uint8 velocity = 127, int channel = 1)
{
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(channel, 36, velocity), position);
    return midi;
}

// Writes the stored value directly in the parameter's own unit, such as dB for outputGain. No
// range is applied on the way, which is how the NaN and infinite tunes below get in. The id must
// exist, since getRawParameterValue returns null for an unknown one.
void setRaw(ZubAudioProcessor& processor, const char* id, float value)
{
    processor.parameters.getRawParameterValue(id)->store(value);
}

// A processor at 48 kHz holding a constant kick at the same rate, so every output sample of a
// hit reads exactly `level` until the shaping or the gain touches it.
struct Fixture
{
    // The default length lasts one second, far longer than a block, so a hit does not run out
    // within the tests that render only a few blocks.
    explicit Fixture(int kickLength = 48000, double kickRate = rate)
    {
        processor.prepareToPlay(rate, 512);
        TestKicks::installKick(
            processor,
            TestKicks::makeSample(std::vector<float>(static_cast<size_t>(kickLength), level), kickRate));
    }

    juce::AudioBuffer<float> block(int n, const juce::MidiBuffer& midi = {}, int channels = 2)
    {
        return TestKicks::renderBlock(processor, n, midi, channels);
    }

    ZubAudioProcessor processor;
};
} // namespace

TEST(BlockProcessing, NoteStartsAtItsSamplePosition)
{
    Fixture f;
    const auto out = f.block(512, noteAt(100));
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(out.getSample(0, i), 0.0f) << i;
    EXPECT_EQ(out.getSample(0, 100), level);
    EXPECT_EQ(out.getSample(1, 100), level);
    EXPECT_EQ(out.getSample(0, 511), level);
    // The time stays 0 until a hit starts; HeldSampleLockDropsTheBlocksEvents relies on the same
    // rule from the other side.
    EXPECT_NE(f.processor.lastTriggerTime.load(), 0u);
}

TEST(BlockProcessing, PositionPastTheBlockTriggersAfterIt)
{
    Fixture f;
    // Sample 600 lies 88 past the end of this block. The hit is neither lost nor delayed by those
    // 88 samples: it begins at sample 0 of the next block.
    const auto first = f.block(512, noteAt(600));
    EXPECT_EQ(first.getMagnitude(0, 512), 0.0f);
    const auto second = f.block(512);
    EXPECT_EQ(second.getSample(0, 0), level);
}

TEST(BlockProcessing, OnlyNoteOnsWithVelocityTriggerAndResetControllersSilence)
{
    struct Case
    {
        const char* what;
        juce::MidiMessage message;
        bool sounds;
    };
    const Case cases[] = {
        {"velocity 0", juce::MidiMessage::noteOn(1, 36, (juce::uint8)0), false},
        {"note-off", juce::MidiMessage::noteOff(1, 36), false},
        {"note-on channel 16, note 127", juce::MidiMessage::noteOn(16, 127, (juce::uint8)1), true},
        {"pitch bend", juce::MidiMessage::pitchWheel(1, 9000), false},
    };
    for (const auto& c : cases)
    {
        Fixture f;
        juce::MidiBuffer midi;
        midi.addEvent(c.message, 10);
        const auto out = f.block(256, midi);
        EXPECT_EQ(out.getMagnitude(0, 256) > 0.0f, c.sounds) << c.what;
    }

    // MIDI defines 120 as All Sound Off and 123 as All Notes Off. Both cut the hit at sample 50
    // without a fade, and channel 16 shows that the channel does not matter.
    for (const int controller : {120, 123})
        for (const int channel : {1, 16})
        {
            Fixture f;
            auto midi = noteAt(0);
            midi.addEvent(juce::MidiMessage::controllerEvent(channel, controller, 0), 50);
            const auto out = f.block(256, midi);
            EXPECT_EQ(out.getSample(0, 49), level);
            EXPECT_EQ(out.getMagnitude(0, 50, 206), 0.0f) << controller << " on " << channel;
        }
}

TEST(BlockProcessing, RetriggerFadesOutAndInOver3ms)
{
    Fixture f;
    auto midi = noteAt(0);
    midi.addEvent(juce::MidiMessage::noteOn(1, 36, (juce::uint8)127), 200);
    const auto out = f.block(512, midi);

    // 0.003 s times 48000 is 144 samples, so the fade level moves by 1/144 per sample.
    const float step = 1.0f / 144.0f; // 3 ms at 48 kHz
    EXPECT_EQ(out.getSample(0, 199), level);
    // The first step is already taken at the note's own sample. Sample 270 is therefore 71 steps
    // down, not 70, and reads about 0.254.
    EXPECT_NEAR(out.getSample(0, 200), level * (1.0f - step), 1.0e-6f);
    EXPECT_NEAR(out.getSample(0, 270), level * (1.0f - 71.0f * step), 1.0e-5f);
    // The restart begins at fade level 0 after 144 steps (float steps may need one more).
    const int restart = out.getSample(0, 343) == 0.0f ? 343 : 344;
    EXPECT_EQ(out.getSample(0, restart), 0.0f);
    // The way up mirrors the way down: 72 of 144 steps give half the level, 0.25. Full level is
    // back 144 samples after the restart, at 487 or 488, so sample 511 is past both fades.
    EXPECT_NEAR(out.getSample(0, restart + 1), level * step, 1.0e-6f);
    EXPECT_NEAR(out.getSample(0, restart + 72), level * 72.0f * step, 1.0e-5f);
    EXPECT_EQ(out.getSample(0, 511), level);
}

TEST(BlockProcessing, CompareFadeTakes80msInSlicesAndLeavesTheKickUnshaped)
{
    Fixture shaped;
    Fixture plain;
    setRaw(shaped.processor, ParameterIds::transient, 1.0f);
    setRaw(shaped.processor, ParameterIds::punch, 1.0f);
    setRaw(shaped.processor, ParameterIds::tone, 1.0f);
    setRaw(shaped.processor, ParameterIds::length, 0.0f);

    shaped.processor.compareEnabled = true;
    // A block of 480 samples is 10 ms, an eighth of the fade, so wet falls by 0.125 per block from
    // 1. The ninth value checks that it stays at 0 instead of going below.
    const float expected[] = {0.875f, 0.75f, 0.625f, 0.5f, 0.375f, 0.25f, 0.125f, 0.0f, 0.0f};
    for (const float w : expected)
    {
        shaped.block(480);
        EXPECT_FLOAT_EQ(shaped.processor.wet, w);
    }

    // Fully compared, the shaped instance plays exactly what an unshaped one plays.
    const auto a = shaped.block(480, noteAt(0));
    const auto b = plain.block(480, noteAt(0));
    for (int i = 0; i < 480; ++i)
        ASSERT_EQ(a.getSample(0, i), b.getSample(0, i)) << i;

    // Switching back climbs at the same rate from where wet stands, here from 0 to 0.125 after one
    // block.
    shaped.processor.compareEnabled = false;
    shaped.block(480);
    EXPECT_FLOAT_EQ(shaped.processor.wet, 0.125f);
}

// Here wet moves during the block while the shaping parameters keep their defaults, so mixing the
// two paths must return the kick bit for bit.
TEST(BlockProcessing, SlicedFadeGivesTheSameSamplesAsOneCallWhenNothingIsShaped)
{
    Fixture fading;
    Fixture steady;
    fading.processor.compareEnabled = true;
    const auto a = fading.block(480, noteAt(3));
    const auto b = steady.block(480, noteAt(3));
    for (int i = 0; i < 480; ++i)
        ASSERT_EQ(a.getSample(0, i), b.getSample(0, i)) << i;
}

TEST(BlockProcessing, OutputFloorIsSilenceAndTheClipNeverExceedsOne)
{
    struct Case
    {
        float db;
        bool silent;
    };
    // The edge lies between -59.9 and -59.8 dB. At -59.8 dB the gain is about 0.00102, so the kick
    // still reads about 0.0005 and counts as sounding.
    for (const auto& c : {Case{-60.0f, true}, Case{-59.9f, true}, Case{-59.8f, false}})
    {
        Fixture f;
        setRaw(f.processor, ParameterIds::outputGain, c.db);
        // Without this block the note would fall into the ramp and be heard even at -60 dB.
        f.block(64); // the first block ramps from unity
        const auto out = f.block(512, noteAt(0));
        EXPECT_EQ(out.getMagnitude(0, 512) == 0.0f, c.silent) << c.db;
    }

    // 12 dB multiplies by about 3.98, which would take 0.99 to about 3.9. Only the clip can hold
    // the peak at 1, and the lower bound shows that the hit was driven up to it.
    Fixture loud;
    TestKicks::installKick(loud.processor, TestKicks::makeSample(std::vector<float>(4800, 0.99f), rate));
    setRaw(loud.processor, ParameterIds::outputGain, 12.0f);
    setRaw(loud.processor, ParameterIds::punch, 1.0f);
    loud.block(64);
    const auto out = loud.block(2048, noteAt(0));
    EXPECT_GT(out.getMagnitude(0, 2048), 0.99f);
    EXPECT_LE(out.getMagnitude(0, 2048), 1.0f);
}

TEST(BlockProcessing, FirstBlockRampsFromUnityToTheOutputGain)
{
    Fixture f;
    setRaw(f.processor, ParameterIds::outputGain, -6.0f);
    // -6 dB is a gain of about 0.501. Halfway through the first block the ramp stands at about
    // 0.751, so sample 256 reads about 0.375; the second block is flat at about 0.251.
    const float gain = std::pow(10.0f, -6.0f * 0.05f);
    const auto first = f.block(512, noteAt(0));
    EXPECT_EQ(first.getSample(0, 0), level);
    EXPECT_NEAR(first.getSample(0, 256), level * (1.0f + 0.5f * (gain - 1.0f)), 1.0e-5f);
    const auto second = f.block(512);
    EXPECT_NEAR(second.getSample(0, 0), level * gain, 1.0e-6f);
    EXPECT_NEAR(second.getSample(0, 511), level * gain, 1.0e-6f);
}

TEST(BlockProcessing, MetersFollowPeaksAndDecay)
{
    Fixture f;
    f.block(256, noteAt(0), 1);
    EXPECT_EQ(f.processor.meterLevelLeft.load(), level);
    EXPECT_EQ(f.processor.meterLevelRight.load(), level); // mono meters channel 0 twice

    Fixture silent;
    // Setting the meter by hand stands for an earlier peak, so the silent block that follows shows
    // the decay alone.
    silent.processor.meterLevelLeft = 0.8f;
    silent.block(512);
    // The level halves every 50.9 ms. One block lasts 10.67 ms, which leaves a factor of about
    // 0.865 and takes 0.8 to about 0.692.
    const float decay = static_cast<float>(std::pow(0.5, (512.0 / rate) / 0.0509));
    EXPECT_NEAR(silent.processor.meterLevelLeft.load(), 0.8f * decay, 1.0e-6f);

    // An empty block covers no time, so the meter must not fall.
    silent.block(0);
    EXPECT_NEAR(silent.processor.meterLevelLeft.load(), 0.8f * decay, 1.0e-6f);
}

TEST(BlockProcessing, HeldSampleLockDropsTheBlocksEvents)
{
    Fixture f;
    {
        // juce::SpinLock is not re-entrant and this thread already holds it, so a processor that
        // waited for the lock would hang here. It has to try the lock and give up the block.
        const juce::SpinLock::ScopedLockType lock(f.processor.sampleLock);
        const auto out = f.block(512, noteAt(10));
        EXPECT_EQ(out.getMagnitude(0, 512), 0.0f);
    }
    EXPECT_EQ(f.processor.lastTriggerTime.load(), 0u);
    // With the lock free again the note is still gone: events of a block that could not get the
    // lock are dropped, not kept for later.
    const auto after = f.block(512);
    EXPECT_EQ(after.getMagnitude(0, 512), 0.0f);
}

// A host's bypass: silence and empty meters while it lasts, and nothing of a hit struck before it
// or a note played during it sounds after it, not even the shaping units' ringing.
TEST(BlockProcessing, BypassSilencesStopsTheHitAndDropsItsNotes)
{
    constexpr int n = 512;
    Fixture f;
    setRaw(f.processor, ParameterIds::transient, 0.5f);
    setRaw(f.processor, ParameterIds::punch, 0.8f);
    setRaw(f.processor, ParameterIds::tone, 0.6f);
    // This hit starts on a fresh processor and is kept as the reference for the hit after the
    // bypass.
    const auto firstHit = f.block(n, noteAt(0));
    ASSERT_GT(f.block(n).getMagnitude(0, n), 0.1f) << "the hit sounds";

    // Longer than the one-second kick, with a host note and a pad note inside it.
    const int bypassedBlocks = static_cast<int>(1.5 * rate) / n;
    // The audio buffer and the MIDI storage are made before the counter starts, so their own
    // allocations are not counted.
    juce::AudioBuffer<float> buffer(2, n);
    auto midi = noteAt(10);
    midi.ensureSize(4096);
    {
        const AllocationCounter allocations;
        for (int b = 0; b < bypassedBlocks; ++b)
        {
            // Filling with ones means that silence has to be written by the bypass; a buffer left
            // untouched would fail.
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill(buffer.getWritePointer(c), 1.0f, n);
            // The pad's note arrives through keyboardState, a different way in than the MIDI
            // buffer, and must be discarded as well.
            if (b == bypassedBlocks / 2)
                f.processor.keyboardState.noteOn(1, 60, 1.0f);
            f.processor.processBlockBypassed(buffer, midi);
            ASSERT_EQ(buffer.getMagnitude(0, n), 0.0f) << "block " << b;
        }
        EXPECT_EQ(allocations.count(), 0u);
    }
    EXPECT_EQ(f.processor.meterLevelLeft.load(), 0.0f);
    EXPECT_EQ(f.processor.meterLevelRight.load(), 0.0f);

    for (int b = 0; b < 20; ++b)
    {
        ASSERT_EQ(f.block(n).getMagnitude(0, n), 0.0f) << "block " << b << " after the bypass";
    }
    // A new note starts as the first hit did: no state of the earlier hit shapes it.
    const auto newHit = f.block(n, noteAt(0));
    EXPECT_GT(newHit.getMagnitude(0, n), 0.1f) << "a new note plays";
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(newHit.getSample(c, i), firstHit.getSample(c, i))
                << "channel " << c << ", sample " << i;
}

namespace
{
// compareBefore holds while both processors settle. outputDb and compareDuring are set just before
// the bypass, so no normally played block of the bypassed processor sees them until the hit.
struct BypassChange
{
    const char* what;
    float outputDb;
    bool compareBefore;
    bool compareDuring;
};

// Two processors with the shaping on, one bypassed for two blocks and one playing them silent,
// while the change is made; then both play the same hit.
void expectBypassPlaysLikeSilence(int n, const BypassChange& change)
{
    // Longer than the compare fade, before the bypass and after the hit.
    constexpr int settleSamples = 8192;
    constexpr int bypassedBlocks = 2;
    Fixture bypassed;
    Fixture played;
    for (auto* f : {&bypassed, &played})
    {
        setRaw(f->processor, ParameterIds::transient, 0.5f);
        setRaw(f->processor, ParameterIds::punch, 0.8f);
        setRaw(f->processor, ParameterIds::tone, 0.6f);
        setRaw(f->processor, ParameterIds::length, 0.3f);
        f->processor.compareEnabled = change.compareBefore;
        // Runs at least 8192 samples in whole blocks. The compare fade needs 3840 samples at 48
        // kHz, so wet has come to rest before the change.
        for (int done = 0; done < settleSamples; done += n)
            f->block(n);
        setRaw(f->processor, ParameterIds::outputGain, change.outputDb);
        f->processor.compareEnabled = change.compareDuring;
    }

    juce::AudioBuffer<float> buffer(2, n);
    juce::MidiBuffer midi;
    // With blocks of 1 the bypass lasts two samples, far short of the compare fade. The hit then
    // starts in mid-fade, and the bypassed processor must have moved on by exactly as much as the
    // played one.
    for (int b = 0; b < bypassedBlocks; ++b)
    {
        bypassed.processor.processBlockBypassed(buffer, midi);
        played.block(n);
    }

    float peak = 0.0f;
    for (int done = 0; done < settleSamples; done += n)
    {
        const auto note = done == 0 ? noteAt(0) : juce::MidiBuffer();
        const auto expected = played.block(n, note);
        const auto actual = bypassed.block(n, note);
        peak = std::max(peak, actual.getMagnitude(0, n));
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(actual.getSample(c, i), expected.getSample(c, i))
                    << change.what << ", blocks of " << n << ", channel " << c << ", sample " << done + i;
    }
    // Two silent processors would also agree, so the peak must show that the hit was heard. At -60
    // dB silence is the right result instead.
    if (change.outputDb <= -60.0f)
        EXPECT_EQ(peak, 0.0f) << change.what << ", blocks of " << n;
    else
        EXPECT_GT(peak, 0.01f) << change.what << ", blocks of " << n;
}
} // namespace

// The OUTPUT knob or the compare switch moved while a host bypasses: the first hit after the
// bypass sounds as it would had the bypassed blocks been played silent.
TEST(BlockProcessing, AfterABypassTheOutputAndCompareThatHoldNowApply)
{
    const BypassChange changes[] = {{"output to its minimum", -60.0f, false, false},
                                    {"output to -24 dB", -24.0f, false, false},
                                    {"compare switched on", 0.0f, false, true},
                                    {"compare switched off", 0.0f, true, false}};
    // The processors were prepared for 512 samples, so these sizes cover single samples, shorter
    // blocks, the announced size and blocks eight times longer.
    for (const int n : {1, 64, 512, 4096})
        for (const auto& change : changes)
            expectBypassPlaysLikeSilence(n, change);
}

TEST(BlockProcessing, RateConversionAndTuneSetTheReadPosition)
{
    constexpr int length = 44100;
    struct Case
    {
        float tune;
        double advance;
    };
    // 12 semitones double the reading speed and -12 halve it. At tune 0 the position moves 0.91875
    // kick samples per output sample.
    for (const auto& c : {Case{0.0f, 44100.0 / 48000.0}, Case{12.0f, 2.0 * 44100.0 / 48000.0},
                          Case{-12.0f, 0.5 * 44100.0 / 48000.0}})
    {
        ZubAudioProcessor processor;
        processor.prepareToPlay(rate, 512);
        TestKicks::installKick(processor, TestKicks::makeSample(TestKicks::ramp(length), 44100.0));
        setRaw(processor, ParameterIds::tune, c.tune);
        const auto out = TestKicks::renderBlock(processor, 512, noteAt(0));
        // The ramp's value is its position divided by its length, so output reveals the read
        // position: sample 100 at tune 0 reads 91.875 / 44100, about 0.00208. The tolerance is
        // under half a kick sample, since one is 1/44100.
        for (const int i : {1, 100, 511})
            EXPECT_NEAR(out.getSample(0, i), i * c.advance / length, 1.0e-5) << c.tune << " at " << i;
    }
}

TEST(BlockProcessing, NonFiniteTuneNeverReadsOutsideTheKick)
{
    for (const float tune :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1.0e30f})
    {
        // With 64 samples the kick ends well inside the block, so a bad read position would soon
        // leave it. Values read from elsewhere could be anything, hence the checks for finite
        // samples and for the kick's own peak.
        Fixture f(64);
        setRaw(f.processor, ParameterIds::tune, tune);
        const auto out = f.block(512, noteAt(0));
        for (int i = 0; i < 512; ++i)
            ASSERT_TRUE(std::isfinite(out.getSample(0, i)));
        EXPECT_LE(out.getMagnitude(0, 512), level);
    }
}

TEST(BlockProcessing, AudioThreadDoesNotAllocate)
{
    Fixture f;
    setRaw(f.processor, ParameterIds::transient, 0.7f);
    setRaw(f.processor, ParameterIds::punch, 0.4f);
    setRaw(f.processor, ParameterIds::tone, -0.6f);
    setRaw(f.processor, ParameterIds::length, 0.3f);
    setRaw(f.processor, ParameterIds::outputGain, -3.0f);
    f.processor.keyboardState.noteOn(1, 60, 1.0f);

    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize(4096);
    juce::uint8 sysex[64] = {};
    const AllocationCounter counter;
    for (int b = 0; b < 20; ++b)
    {
        midi.clear();
        midi.addEvent(juce::MidiMessage::noteOn(1, 36, (juce::uint8)100), 17);
        midi.addEvent(sysex, sizeof(sysex), 40);
        // Compare is on for blocks 0 to 2 and off for 3 to 6. Three blocks are 1536 of the fade's
        // 3840 samples, so the fade is turned round midway while notes retrigger.
        f.processor.compareEnabled = (b % 7) < 3;
        f.processor.processBlock(buffer, midi);
    }
    EXPECT_EQ(counter.count(), 0u);
}

TEST(BlockProcessing, BlocksLongerThanAnnouncedAndSingleSamplesDoNotAllocate)
{
    Fixture f;
    // Preparing again for 64 samples makes every block size below except 1 longer than announced.
    f.processor.prepareToPlay(rate, 64);
    setRaw(f.processor, ParameterIds::transient, 0.9f);
    setRaw(f.processor, ParameterIds::punch, 0.8f);
    setRaw(f.processor, ParameterIds::tone, 0.5f);
    setRaw(f.processor, ParameterIds::length, 0.5f);
    setRaw(f.processor, ParameterIds::outputGain, 9.0f);

    const int sizes[] = {4096, 1, 777, 513, 1, 2048};
    std::vector<juce::AudioBuffer<float>> buffers;
    for (const int n : sizes)
        buffers.emplace_back(2, n);
    juce::MidiBuffer midi;
    midi.ensureSize(4096);
    const AllocationCounter counter;
    for (size_t b = 0; b < buffers.size(); ++b)
    {
        midi.clear();
        // The middle of the block; for a block of one sample this is position 0.
        midi.addEvent(juce::MidiMessage::noteOn(1, 36, (juce::uint8)120), buffers[b].getNumSamples() / 2);
        f.processor.compareEnabled = b % 2 == 1;
        f.processor.processBlock(buffers[b], midi);
    }
    EXPECT_EQ(counter.count(), 0u);
    // Guards against a run that allocates nothing because it plays nothing.
    EXPECT_GT(buffers[0].getMagnitude(0, 4096), 0.5f);
}
