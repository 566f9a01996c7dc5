// The audio thread renders while the window does everything it does on the message thread.
#include "WindowFixture.h"
#include "engine/ParameterIds.h"
#include "support/AudioThread.h"
#include "support/MouseEventBuilder.h"

#include <atomic>

namespace
{
constexpr double rate = 44100.0;
constexpr int block = 256;
constexpr int rounds = 40;
// A note every 8 blocks of 256 samples is one every 2048 samples, about 46 ms of audio.
constexpr int blocksPerNote = 8;
} // namespace

using AudioWhileTheWindowWorksTest = WindowFixture;

// Each round drives the panel's handlers directly on this thread while AudioThread renders the
// same processor, so kick changes, undo steps, exports and repaints meet running blocks.
TEST_F(AudioWhileTheWindowWorksTest, EveryBlockStaysWholeWhileTheWindowChangesKicksKnobsAndThemes)
{
    const juce::File kicks[] = {writeUserKick("Alpha.wav", 50.0), writeUserKick("Bravo.wav", 60.0),
                                writeUserKick("Deep/Charlie.wav", 70.0)};
    openEditor();
    auto& c = content();
    // Stands in for the desktop's drag, so dragging out exports the kick but starts nothing
    // outside the process.
    c.startExternalDrag = [](const juce::File&) { return true; };
    processor->prepareToPlay(rate, block);

    std::atomic<int> torn{0};
    AudioThread audio(
        *processor, block,
        {AudioThread::noteEvery(blocksPerNote, 31, 100), AudioThread::countSamplesBeyond(1.0f, torn)});

    auto& random = juce::Random::getSystemRandom();
    const auto centre = c.waveform.getLocalBounds().getCentre();
    for (int i = 0; i < rounds; ++i)
    {
        c.selectKick(kicks[i % 3]);
        for (auto* knob : c.knobs)
            knob->slider.setValue(knob->slider.getMinimum() +
                                  random.nextDouble() *
                                      (knob->slider.getMaximum() - knob->slider.getMinimum()));
        // The end of a juce::Range is exclusive: this gives -12 to 12, and the output line below
        // -20 to 12.
        c.tuneSlider.setValue(random.nextInt({-12, 13}));
        c.outputSlider.setValue(random.nextInt({-20, 13}));
        c.randomiseButton.onClick();
        c.undoButton.onClick();
        c.redoButton.onClick();
        // The state is set without a notification and the handler then called by hand, so it runs
        // once per round.
        c.compareButton.setToggleState(i % 2 == 0, juce::dontSendNotification);
        c.compareButton.onClick();
        c.waveform.mouseDown(mouseAt(c.waveform, centre));
        c.waveform.mouseUp(mouseAt(c.waveform, centre));
        c.stepKick(1);
        c.dragOutProcessedKick();
        editor->setDarkMode(i % 2 == 0);
        c.rebuildKickList();
        c.timerCallback();
        renderPanel();
        // Lets posts and timers queued by this round run before the next one starts.
        TestKicks::pumpMessages(1);
    }

    // Read before stop, so the count covers the rounds above and nothing later.
    const int blocksDuringWork = audio.blocksRendered();
    audio.stop();

    EXPECT_GT(blocksDuringWork, rounds) << "the audio thread ran all the while";
    EXPECT_EQ(torn.load(), 0);
    // A trigger time other than zero shows that notes did start; silence would also have passed
    // the check on torn samples.
    EXPECT_NE(processor->lastTriggerTime.load(), 0u);
}
