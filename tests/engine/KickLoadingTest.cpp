#include "engine/KickLibrary.h"
#include "support/AudioThread.h"
#include "support/TestKicks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
constexpr double rate = 44100.0;
constexpr int block = 256;

juce::MidiBuffer noteOn()
{
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 36, 1.0f), 0);
    return midi;
}

float peakOf(const juce::AudioBuffer<float>& buffer)
{
    return buffer.getMagnitude(0, 0, buffer.getNumSamples());
}

class KickLoadingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::createTempFile("loading");
        ASSERT_TRUE(folder.createDirectory());
        quiet = folder.getChildFile("quiet.wav");
        loud = folder.getChildFile("loud.wav");
        ASSERT_TRUE(TestKicks::writeWav(quiet, std::vector<float>(22050, 0.2f), rate, 32));
        ASSERT_TRUE(TestKicks::writeWav(loud, std::vector<float>(22050, 0.6f), rate, 32));
        processor.prepareToPlay(rate, block);
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File folder, quiet, loud;
    ZubAudioProcessor processor;
};
} // namespace

TEST_F(KickLoadingTest, StartsWithoutAKickWhenNoFactoryFolderExists)
{
    ASSERT_FALSE(ZubAudioProcessor::getFactoryKicksFolder().isDirectory());
    EXPECT_EQ(processor.getSample()->buffer.getNumSamples(), 0);
    EXPECT_TRUE(processor.getCurrentSamplePath().isEmpty());
    EXPECT_FALSE(processor.getCurrentKey().valid);
    EXPECT_EQ(peakOf(TestKicks::renderBlock(processor, block, noteOn())), 0.0f);
}

TEST_F(KickLoadingTest, LoadInstallsTheKickItsPathAndItsKey)
{
    KickRecipe recipe;
    recipe.settledHz = 55.0;
    recipe.click = 0.0;
    const auto kick = folder.getChildFile("A1.wav");
    ASSERT_TRUE(TestKicks::writeWav(kick, KickSynth::render(recipe, rate), rate));

    ASSERT_TRUE(processor.loadSample(kick));
    EXPECT_EQ(processor.getCurrentSamplePath(), kick.getFullPathName());
    EXPECT_EQ(processor.getSample()->name, "A1.wav");
    EXPECT_EQ(processor.getSample()->buffer.getNumSamples(), static_cast<int>(recipe.lengthSeconds * rate));
    const auto key = processor.getCurrentKey();
    ASSERT_TRUE(key.valid);
    EXPECT_EQ(key.note, 33);
    EXPECT_GT(TestKicks::renderBlock(processor, block, noteOn()).getMagnitude(1, 0, block), 0.1f);
}

TEST_F(KickLoadingTest, AFailedLoadKeepsTheSoundingKickItsPathAndKey)
{
    ASSERT_TRUE(processor.loadSample(quiet));
    const auto keyBefore = processor.getCurrentKey();
    TestKicks::renderBlock(processor, block, noteOn());

    const auto fake = folder.getChildFile("fake.wav");
    ASSERT_TRUE(fake.replaceWithText("words"));
    for (const auto& file : {fake, folder, folder.getChildFile("missing.wav")})
        EXPECT_FALSE(processor.loadSample(file));

    EXPECT_EQ(processor.getCurrentSamplePath(), quiet.getFullPathName());
    EXPECT_EQ(processor.getSample()->name, "quiet.wav");
    EXPECT_EQ(processor.getCurrentKey().valid, keyBefore.valid);
    EXPECT_NEAR(peakOf(TestKicks::renderBlock(processor, block)), 0.2f, 0.02f);
}

TEST_F(KickLoadingTest, LoadingSilencesTheOldKickAndTheNextNotePlaysTheNewOne)
{
    ASSERT_TRUE(processor.loadSample(quiet));
    EXPECT_NEAR(peakOf(TestKicks::renderBlock(processor, block, noteOn())), 0.2f, 0.02f);

    ASSERT_TRUE(processor.loadSample(loud));
    EXPECT_FALSE(processor.voice.playing);
    EXPECT_LT(peakOf(TestKicks::renderBlock(processor, block)), 1.0e-3f);
    EXPECT_NEAR(peakOf(TestKicks::renderBlock(processor, block, noteOn())), 0.6f, 0.03f);
    EXPECT_EQ(processor.getSample()->name, "loud.wav");
}

TEST_F(KickLoadingTest, LoadingWhileAudioRunsNeverGlitches)
{
    // Each kick is a constant level; anything louder than the loud one is a torn read.
    std::atomic<int> bad{0};
    AudioThread audio(processor, block,
                      {AudioThread::noteEvery(8, 17, 127), AudioThread::countSamplesBeyond(0.65f, bad)});

    int loads = 0;
    for (int i = 0; i < 40; ++i)
        loads += processor.loadSample(i % 2 == 0 ? loud : quiet) ? 1 : 0;
    while (audio.blocksRendered() < 200)
        std::this_thread::yield();
    audio.stop();

    EXPECT_EQ(loads, 40);
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(processor.getSample()->name, "quiet.wav");
    EXPECT_NEAR(peakOf(TestKicks::renderBlock(processor, block, noteOn())), 0.2f, 0.02f);
}
