/*
 * Tests how the processor's parameters and loaded kick are captured in snapshots, brought back by
 * undo and redo, randomised and reset. The fixture gives each test a fresh processor and counts
 * the calls to onStateRestored, which tells a restore from a plain change. A step is pushed before
 * the change it is meant to undo, and the tests then read both stacks directly. Kicks are written
 * as WAV files first, because a snapshot names its kick by path.
 */
#include "engine/LengthEnvelope.h"
#include "engine/ParameterIds.h"
#include "engine/RandomiseRanges.h"
#include "support/ForeignNames.h"
#include "support/TestKicks.h"

#include <gtest/gtest.h>

namespace
{
constexpr double rate = 44100.0;

juce::File writeKick(const juce::String& name)
{
    const auto file = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(name);
    // ASSERT_TRUE compiles only in functions that return void, so a failed write is recorded here
    // and the file is returned all the same.
    EXPECT_TRUE(TestKicks::writeWav(file, KickSynth::render({}, rate), rate));
    return file;
}

float raw(const ZubAudioProcessor& processor, const char* id)
{
    // The framework returns a null pointer for an unknown id, so callers must pass the id of an
    // existing parameter. The value is in the parameter's own units, such as decibels, not the
    // host's range of 0 to 1.
    return processor.parameters.getRawParameterValue(id)->load();
}

// Records the gestures and value changes the host hears of, by parameter index.
struct HostRecorder : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float) override
    {
        events.add("set " + juce::String(index));
    }
    // Pure virtual in the listener, so it needs a body although no test looks at these changes.
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override
    {
        events.add("begin " + juce::String(index));
    }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override
    {
        events.add("end " + juce::String(index));
    }

    juce::StringArray events;
};

class ParameterSnapshotTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The tests expect one call for each undo or redo that succeeds, and none for an empty
        // stack or for randomise().
        processor.onStateRestored = [this] { ++notifications; };
    }

    ZubAudioProcessor processor;
    int notifications = 0;
};
} // namespace

TEST_F(ParameterSnapshotTest, CapturesPlainValuesAndThePath)
{
    const auto kick = writeKick("Plain.wav");
    ASSERT_TRUE(processor.loadSample(kick));
    processor.setParameterValue(ParameterIds::transient, 0.3f);
    processor.setParameterValue(ParameterIds::punch, 0.6f);
    processor.setParameterValue(ParameterIds::length, 0.2f);
    processor.setParameterValue(ParameterIds::tone, -0.5f);
    processor.setParameterValue(ParameterIds::outputGain, -12.0f);
    processor.setParameterValue(ParameterIds::tune, 7.25f);
    // An id that no parameter has must be ignored and leave the six values above as they were set.
    processor.setParameterValue("noSuchParameter", 0.5f);

    const auto s = processor.captureSnapshot();
    EXPECT_FLOAT_EQ(s.transientAmount, 0.3f);
    EXPECT_FLOAT_EQ(s.punchAmount, 0.6f);
    EXPECT_FLOAT_EQ(s.lengthAmount, 0.2f);
    EXPECT_FLOAT_EQ(s.toneAmount, -0.5f);
    EXPECT_NEAR(s.outputGainDb, -12.0f, 1e-4);
    EXPECT_NEAR(s.tuneSemitones, 7.25f, 1e-4);
    EXPECT_EQ(s.samplePath, kick.getFullPathName());
    // Reading an unknown id gives back the caller's fallback; 0.125 differs from every value set
    // above, so it cannot come from a real parameter.
    EXPECT_FLOAT_EQ(processor.getParameterValue("noSuchParameter", 0.125f), 0.125f);
}

TEST_F(ParameterSnapshotTest, UndoAndRedoOnEmptyStacksDoNothing)
{
    EXPECT_FALSE(processor.undo());
    EXPECT_FALSE(processor.redo());
    EXPECT_EQ(notifications, 0);
}

TEST_F(ParameterSnapshotTest, KeepsTheNewestSixtyFourSteps)
{
    // The pushes store 0.00 to 0.64, one step more than the history holds. The step with 0.00
    // therefore drops off the front and 0.01 becomes the oldest.
    for (int i = 0; i < 65; ++i)
    {
        processor.setParameterValue(ParameterIds::transient, static_cast<float>(i) / 100.0f);
        processor.pushUndoStep();
    }
    ASSERT_EQ(processor.undoStack.size(), 64u);
    EXPECT_FLOAT_EQ(processor.undoStack.front().transientAmount, 0.01f);
    EXPECT_FLOAT_EQ(processor.undoStack.back().transientAmount, 0.64f);

    int undos = 0;
    // The first undo restores 0.64, the value that is already set, and still counts as a step with
    // its own notification. The last one stops at 0.01, as the step with 0.00 is gone.
    while (processor.undo())
        ++undos;
    EXPECT_EQ(undos, 64);
    EXPECT_FLOAT_EQ(raw(processor, ParameterIds::transient), 0.01f);
    EXPECT_EQ(processor.redoStack.size(), 64u);
    EXPECT_EQ(notifications, 64);
}

TEST_F(ParameterSnapshotTest, APushAfterAnUndoForgetsTheRedoSteps)
{
    // This step holds the default tone of 0.0, so the undo below goes back from 0.4 to 0.0 and
    // keeps 0.4 for a redo.
    processor.pushUndoStep();
    processor.setParameterValue(ParameterIds::tone, 0.4f);
    ASSERT_TRUE(processor.undo());
    EXPECT_FLOAT_EQ(raw(processor, ParameterIds::tone), 0.0f);
    ASSERT_EQ(processor.redoStack.size(), 1u);

    // The new step starts another branch, from which the undone 0.4 can no longer be reached. The
    // redo that fails adds nothing to the one notification from the undo.
    processor.pushUndoStep();
    EXPECT_TRUE(processor.redoStack.empty());
    EXPECT_FALSE(processor.redo());
    EXPECT_EQ(notifications, 1);
}

TEST_F(ParameterSnapshotTest, UndoAndRedoSwapTheKickBeforeTheParameters)
{
    const auto a = writeKick("A.wav");
    const auto b = writeKick("B.wav");
    ASSERT_TRUE(processor.loadSample(a));
    processor.setParameterValue(ParameterIds::tone, 0.2f);
    // The step holds kick A with tone 0.2. The state after it, kick B with tone 0.0, is on neither
    // stack until the undo puts it on the redo stack.
    processor.pushUndoStep();
    ASSERT_TRUE(processor.loadSample(b));
    processor.resetShapingParameters();

    ASSERT_TRUE(processor.undo());
    EXPECT_EQ(processor.getCurrentSamplePath(), a.getFullPathName());
    EXPECT_EQ(processor.getSample()->name, "A.wav");
    EXPECT_FLOAT_EQ(raw(processor, ParameterIds::tone), 0.2f);
    ASSERT_EQ(processor.redoStack.size(), 1u);
    EXPECT_EQ(processor.redoStack.back().samplePath, b.getFullPathName());
    EXPECT_FLOAT_EQ(processor.redoStack.back().toneAmount, 0.0f);
    EXPECT_EQ(notifications, 1);

    ASSERT_TRUE(processor.redo());
    EXPECT_EQ(processor.getCurrentSamplePath(), b.getFullPathName());
    EXPECT_EQ(processor.getSample()->name, "B.wav");
    EXPECT_FLOAT_EQ(raw(processor, ParameterIds::tone), 0.0f);
    // The redo put the state it left, kick A with tone 0.2, back on the undo stack, so the pair
    // can be walked again.
    EXPECT_EQ(processor.undoStack.size(), 1u);
    EXPECT_EQ(notifications, 2);

    // Latin-1 names that the framework's comparison finds equal, its "\xe0" read as their end.
    const auto first = writeKick(ForeignNames::ofBytes("Voil\xe0 1.wav"));
    // The names differ only in the digit after "\xe0". An undo that compared paths with the
    // framework's operator would take the wanted kick for the loaded one and leave the second in
    // place.
    const auto second = writeKick(ForeignNames::ofBytes("Voil\xe0 2.wav"));
    ASSERT_TRUE(processor.loadSample(first));
    processor.pushUndoStep();
    ASSERT_TRUE(processor.loadSample(second));
    ASSERT_TRUE(processor.undo());
    // Compared as bytes, since a comparison of the two strings would pass with either kick loaded.
    EXPECT_EQ(ForeignNames::bytesOf(processor.getCurrentSamplePath()),
              ForeignNames::bytesOf(first.getFullPathName()));
    ASSERT_TRUE(processor.redo());
    EXPECT_EQ(ForeignNames::bytesOf(processor.getCurrentSamplePath()),
              ForeignNames::bytesOf(second.getFullPathName()));
}

TEST_F(ParameterSnapshotTest, AStepWhoseKickIsGoneRestoresOnlyTheParameters)
{
    const auto gone = writeKick("Gone.wav");
    const auto kept = writeKick("Kept.wav");

    // Before any kick was loaded, then with a kick that is deleted afterwards.
    processor.setParameterValue(ParameterIds::punch, 0.1f);
    // No kick is loaded yet, so this step has no file to bring back.
    processor.pushUndoStep();
    ASSERT_TRUE(processor.loadSample(gone));
    processor.setParameterValue(ParameterIds::punch, 0.2f);
    processor.pushUndoStep();
    ASSERT_TRUE(processor.loadSample(kept));
    processor.setParameterValue(ParameterIds::punch, 0.3f);
    ASSERT_TRUE(gone.deleteFile());

    // The steps come back newest first: 0.2 with the path of the deleted file, then 0.1 without a
    // kick. Both undos succeed, and the loaded kick stays instead of being cleared.
    ASSERT_TRUE(processor.undo());
    EXPECT_FLOAT_EQ(raw(processor, ParameterIds::punch), 0.2f);
    EXPECT_EQ(processor.getCurrentSamplePath(), kept.getFullPathName());
    ASSERT_TRUE(processor.undo());
    EXPECT_FLOAT_EQ(raw(processor, ParameterIds::punch), 0.1f);
    EXPECT_EQ(processor.getCurrentSamplePath(), kept.getFullPathName());
    EXPECT_EQ(processor.getSample()->name, "Kept.wav");
}

TEST_F(ParameterSnapshotTest, RandomiseStaysInsideItsRangesAndIsOneUndoStep)
{
    // The lower end of the length row is pinned twice, as a number and as the knob position for a
    // factor of 7/13, about 0.538. A change to the range or to the length curve alone then shows
    // up.
    EXPECT_NEAR(randomiseRanges()[2].lower, 0.33430767f, 1e-7);
    EXPECT_FLOAT_EQ(randomiseRanges()[2].lower, lengthFactorToKnob(7.0 / 13.0));

    const auto kick = writeKick("Random.wav");
    ASSERT_TRUE(processor.loadSample(kick));
    processor.setParameterValue(ParameterIds::tune, -5.0f);
    processor.setParameterValue(ParameterIds::outputGain, -20.0f);

    struct Seen
    {
        // Both start beyond the opposite end of the ranges, so the first draw replaces them.
        float low = 10.0f, high = -10.0f;
    };
    Seen seen[4];
    for (int draw = 0; draw < 2000; ++draw)
    {
        processor.randomise();
        for (size_t row = 0; row < 4; ++row)
        {
            const auto& range = randomiseRanges()[row];
            const float v = raw(processor, range.parameterId);
            ASSERT_GE(v, range.lower) << range.parameterId;
            ASSERT_LE(v, range.upper) << range.parameterId;
            seen[row].low = std::min(seen[row].low, v);
            seen[row].high = std::max(seen[row].high, v);
        }
    }
    for (size_t row = 0; row < 4; ++row)
    {
        const auto& range = randomiseRanges()[row];
        // If the draws are spread evenly, the chance that all 2000 miss the outer 2% at one end is
        // 0.98 to the power of 2000, about 3e-18. A failure here is therefore not bad luck.
        const float margin = 0.02f * (range.upper - range.lower);
        EXPECT_LT(seen[row].low, range.lower + margin) << range.parameterId;
        EXPECT_GT(seen[row].high, range.upper - margin) << range.parameterId;
    }
    EXPECT_NEAR(raw(processor, ParameterIds::tune), -5.0f, 1e-4);
    EXPECT_NEAR(raw(processor, ParameterIds::outputGain), -20.0f, 1e-4);
    EXPECT_EQ(processor.getCurrentSamplePath(), kick.getFullPathName());
    // Each draw pushes its own step, so 2000 of them leave the history at its limit.
    EXPECT_EQ(processor.undoStack.size(), 64u);
    EXPECT_EQ(notifications, 0);

    // The newest step is the state just before the last draw, and one undo must return to it. The
    // final check proves that this draw moved a value; without it, an undo that did nothing could
    // pass.
    const auto before = processor.undoStack.back();
    const auto after = processor.captureSnapshot();
    ASSERT_TRUE(processor.undo());
    EXPECT_FLOAT_EQ(raw(processor, ParameterIds::transient), before.transientAmount);
    EXPECT_FLOAT_EQ(raw(processor, ParameterIds::punch), before.punchAmount);
    EXPECT_FLOAT_EQ(raw(processor, ParameterIds::length), before.lengthAmount);
    EXPECT_FLOAT_EQ(raw(processor, ParameterIds::tone), before.toneAmount);
    EXPECT_NE(before.transientAmount, after.transientAmount);
}

TEST_F(ParameterSnapshotTest, ApplyingAStepIsSixGesturesInParameterOrder)
{
    ParameterSnapshot step;
    step.transientAmount = 0.5f;
    step.punchAmount = 0.5f;
    step.lengthAmount = 0.5f;
    step.toneAmount = 0.5f;
    step.outputGainDb = -6.0f;
    step.tuneSemitones = 2.0f;

    HostRecorder host;
    processor.addListener(&host);
    processor.applySnapshot(step);
    // The processor belongs to the fixture and outlives this local recorder, so it must let go of
    // the pointer before the test returns.
    processor.removeListener(&host);

    // Parameter indices: TRANSIENT 0, PUNCH 1, LENGTH 2, TONE 3, TUNE 4, OUTPUT 5.
    juce::StringArray expected;
    // OUTPUT (5) is applied before TUNE (4), so this is the order in which a snapshot is written
    // and not that of the indices. Each parameter closes its gesture before the next one opens, as
    // in "begin 5", "set 5", "end 5", "begin 4".
    for (int index : {0, 1, 2, 3, 5, 4})
        expected.addArray(juce::StringArray{"begin " + juce::String(index), "set " + juce::String(index),
                                            "end " + juce::String(index)});
    EXPECT_EQ(host.events, expected);
}

TEST_F(ParameterSnapshotTest, ResetPutsTheFourShapingParametersBackToTheirDefaults)
{
    processor.setParameterValue(ParameterIds::transient, 0.9f);
    processor.setParameterValue(ParameterIds::punch, 0.9f);
    processor.setParameterValue(ParameterIds::length, 0.1f);
    processor.setParameterValue(ParameterIds::tone, 0.9f);
    processor.setParameterValue(ParameterIds::tune, 4.0f);
    processor.setParameterValue(ParameterIds::outputGain, -9.0f);

    HostRecorder host;
    processor.addListener(&host);
    processor.resetShapingParameters();
    processor.removeListener(&host);

    // These defaults must come back exactly, hence no tolerance, while tune and output keep what
    // was set above.
    EXPECT_EQ(raw(processor, ParameterIds::transient), 0.0f);
    EXPECT_EQ(raw(processor, ParameterIds::punch), 0.0f);
    EXPECT_EQ(raw(processor, ParameterIds::length), 1.0f);
    EXPECT_EQ(raw(processor, ParameterIds::tone), 0.0f);
    EXPECT_NEAR(raw(processor, ParameterIds::tune), 4.0f, 1e-4);
    EXPECT_NEAR(raw(processor, ParameterIds::outputGain), -9.0f, 1e-4);
    // Four parameters with a begin, a set and an end each make 12 events, which leaves none for
    // tune or output.
    EXPECT_EQ(host.events.size(), 12);
    // The reset pushes no step of its own. A caller that wants to undo it has to call
    // pushUndoStep() first.
    EXPECT_TRUE(processor.undoStack.empty());
}
