// A host restores on a thread of its own, again and again, while the window paints and works.
#include "WindowFixture.h"

#include <atomic>
#include <thread>

namespace
{
constexpr double rate = 44100.0;
constexpr int block = 512;
constexpr int restores = 60;
// Keeps the window working for at least this many rounds, even if the host thread finishes sooner.
constexpr int minimumRounds = 10;

// The note sits at sample 0, so the very first block already carries the kick.
juce::MidiBuffer noteAtStart()
{
    juce::MidiBuffer note;
    note.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(127)), 0);
    return note;
}

// Exact equality, with no tolerance. The size is taken from a, so b must have at least as many
// channels and samples.
bool sameSamples(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample(c, i) != b.getSample(c, i))
                return false;
    return true;
}
} // namespace

using RestoreWhileTheWindowPaintsTest = WindowFixture;

TEST_F(RestoreWhileTheWindowPaintsTest, EachRestorePlaysItsKickAtOnceAndTheWindowFollowsTheLast)
{
    const juce::File kicks[] = {writeUserKick("Alpha.wav", 50.0), writeUserKick("Bravo.wav", 70.0)};
    openEditor();
    auto& c = content();
    // Replaces the real drag, which the loop below would otherwise start in every round.
    c.startExternalDrag = [](const juce::File&) { return true; };
    processor->prepareToPlay(rate, block);

    // Each kick's state, and the first block a note on it plays through the default settings,
    // which leave the chain transparent, so the block depends on the kick alone.
    std::vector<juce::MemoryBlock> states;
    std::vector<juce::AudioBuffer<float>> firstBlocks;
    for (const auto& kick : kicks)
    {
        // A new processor for each kick, so nothing left from the first can colour the second's
        // block.
        ZubAudioProcessor player;
        ASSERT_TRUE(player.loadSample(kick));
        player.prepareToPlay(rate, block);
        states.push_back(TestKicks::saveState(player));
        firstBlocks.push_back(TestKicks::renderBlock(player, block, noteAtStart()));
    }
    // If both kicks gave the same block, the count below could never reveal a wrong one.
    ASSERT_FALSE(sameSamples(firstBlocks[0], firstBlocks[1]));

    std::atomic<bool> done{false};
    std::atomic<int> otherKickPlayed{0};
    std::thread host(
        [&]
        {
            for (int i = 0; i < restores; ++i)
            {
                // Alternates between the two states: even rounds restore Alpha, odd ones Bravo.
                const auto which = static_cast<size_t>(i) % states.size();
                TestKicks::restoreState(*processor, states[which]);
                // Rendered right after the restore on the same thread, so the kick must be in
                // place without waiting for the window's messages.
                if (!sameSamples(TestKicks::renderBlock(*processor, block, noteAtStart()),
                                 firstBlocks[which]))
                    ++otherKickPlayed;
            }
            done.store(true);
        });

    for (int i = 0; i < minimumRounds || !done.load(); ++i)
    {
        renderPanel();
        c.rebuildKickList();
        c.timerCallback();
        c.dragOutProcessedKick();
        c.kickBrowser.show();
        c.kickBrowser.close();
        TestKicks::pumpMessages(1);
    }
    host.join();

    EXPECT_EQ(otherKickPlayed.load(), 0) << "of " << restores << " restores";
    // Restored off the message thread once more, now with nothing competing; the pump then lets
    // the window catch up.
    std::thread([&] { TestKicks::restoreState(*processor, states[1]); }).join();
    TestKicks::pumpMessages(50);
    EXPECT_EQ(c.kickNameLabel.getText(), "BRAVO");
    EXPECT_EQ(processor->getCurrentSamplePath(), kicks[1].getFullPathName());
}
