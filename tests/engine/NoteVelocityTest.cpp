#include "engine/ZubAudioProcessor.h"
#include "support/TestKicks.h"

#include <gtest/gtest.h>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;
// Well below the soft clip's threshold of 0.9, so the chain passes the hit unchanged.
constexpr float level = 0.5f;
constexpr int probe = 100;

// The level of a hit at the given velocity, from a processor holding a constant kick.
float hitLevel(juce::uint8 velocity)
{
    ZubAudioProcessor processor;
    processor.prepareToPlay(rate, block);
    TestKicks::installKick(processor,
                           TestKicks::makeSample(std::vector<float>(static_cast<size_t>(rate), level), rate));
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 36, velocity), 0);
    return TestKicks::renderBlock(processor, block, midi).getSample(0, probe);
}
} // namespace

TEST(NoteVelocity, AHitScalesWithItsVelocityOutOf127)
{
    const float full = hitLevel(127);
    ASSERT_FLOAT_EQ(full, level);
    for (const juce::uint8 velocity : {1, 32, 64, 100, 126})
    {
        SCOPED_TRACE(static_cast<int>(velocity));
        EXPECT_NEAR(hitLevel(velocity) / full, velocity / 127.0f, 1.0e-6f);
    }
}
