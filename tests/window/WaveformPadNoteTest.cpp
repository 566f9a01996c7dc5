/*
 * Renders two processors side by side, one played by a click on the pad and one by a MIDI note,
 * and compares their output sample by sample. Both load the same kick and render the same number
 * of blocks, so any difference comes from how the note was started.
 */
#include "WindowFixture.h"
#include "support/MouseEventBuilder.h"

namespace
{
constexpr double rate = 44100.0;
constexpr int block = 512;

// The largest absolute sample over all channels.
float peakOf(const juce::AudioBuffer<float>& buffer)
{
    return buffer.getMagnitude(0, buffer.getNumSamples());
}
} // namespace

using WaveformPadNoteTest = WindowFixture;

// A press on the pad reaches the audio through the engine's on-screen keyboard: the next block
// plays the kick from its first sample, exactly as a full-velocity note-on there would.
TEST_F(WaveformPadNoteTest, APressPlaysTheKickFromTheFirstSampleOfTheNextBlock)
{
    // Written before the editor opens, so the kick list needs no rebuild.
    const auto kick = writeUserKick("Alpha.wav");
    openEditor();
    auto& pad = content().waveform;
    content().selectKick(kick);
    processor->prepareToPlay(rate, block);

    ZubAudioProcessor reference;
    ASSERT_TRUE(reference.loadSample(kick));
    reference.prepareToPlay(rate, block);
    juce::MidiBuffer noteAtStart;
    noteAtStart.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(127)), 0);

    EXPECT_EQ(peakOf(TestKicks::renderBlock(*processor, block)), 0.0f) << "silent before the press";
    // The reference renders a silent block too, which keeps both engines at the same position.
    TestKicks::renderBlock(reference, block);

    const auto centre = pad.getLocalBounds().getCentre();
    pad.mouseDown(mouseAt(pad, centre));
    // The release also comes before the next block, and the reference gets no note-off. The match
    // therefore shows that a short click does not cut the kick.
    pad.mouseUp(mouseAt(pad, centre));

    for (int b = 0; b < 2; ++b)
    {
        SCOPED_TRACE(b == 0 ? "block after the press" : "the block after that");
        const auto played = TestKicks::renderBlock(*processor, block);
        const auto expected =
            TestKicks::renderBlock(reference, block, b == 0 ? noteAtStart : juce::MidiBuffer());
        // Two silent blocks would also be equal, so sound is required first.
        ASSERT_GT(peakOf(played), 0.05f);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block; ++i)
                ASSERT_EQ(played.getSample(c, i), expected.getSample(c, i))
                    << "channel " << c << ", sample " << i;
    }
}
