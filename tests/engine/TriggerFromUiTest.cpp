/*
 * Triggers a note from the test thread while another thread runs the audio callback, and checks
 * that it arrives both as MIDI and as sound. The observer passed to the audio thread reports
 * through two atomics, which the test polls until sound appears or five seconds pass.
 */
#include "support/AudioThread.h"
#include "support/TestKicks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
constexpr double rate = 44100.0;
constexpr int block = 256;
constexpr int velocity = 100;
constexpr int waitMs = 5000;
} // namespace

TEST(TriggerFromUi, PlaysThroughTheKeyboardStateWhileTheAudioThreadRuns)
{
    ZubAudioProcessor processor;
    processor.prepareToPlay(rate, block);
    TestKicks::installKick(processor, TestKicks::makeSample(std::vector<float>(4410, 0.5f), rate));

    std::atomic<int> heardVelocity{0};
    std::atomic<float> loudest{0.0f};
    AudioThread audio(processor, block,
                      {{},
                       [&](const juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi)
                       {
                           for (const auto event : midi)
                           {
                               const auto message = event.getMessage();
                               if (message.isNoteOn() && message.getNoteNumber() == 60 &&
                                   message.getChannel() == 1)
                                   heardVelocity.store(message.getVelocity());
                           }
                           // Load, max and store are separate steps, which is enough because the
                           // audio callback is the sole writer.
                           loudest.store(std::max(loudest.load(), buffer.getMagnitude(0, 0, block)));
                       }});

    // 100 / 127 is about 0.787 and must come back as velocity 100 after conversion.
    processor.triggerFromUi(static_cast<float>(velocity) / 127.0f);
    const auto start = juce::Time::getMillisecondCounter();
    // The counter is unsigned, so the difference stays right when it wraps.
    while (loudest.load() == 0.0f && juce::Time::getMillisecondCounter() - start < waitMs)
        std::this_thread::yield();
    audio.stop();

    EXPECT_EQ(heardVelocity.load(), velocity);
    EXPECT_GT(loudest.load(), 0.1f);
    EXPECT_NE(processor.lastTriggerTime.load(), 0u);
}
