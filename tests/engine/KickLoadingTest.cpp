/*
 * Loads kicks into a real processor and judges each load by the sample, path and key it reports
 * and by the sound of the next rendered block. The fixture writes a quiet and a loud kick of
 * constant level, so a block's peak tells which one is playing. A load is expected to replace
 * sample, path and key together or to leave all three as they were. The last test repeats loads
 * while another thread renders.
 */
#include "engine/KeyDetector.h"
#include "engine/KickLibrary.h"
#include "support/AudioThread.h"
#include "support/TestKicks.h"
#include "support/WavHeaderRate.h"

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
    // A precondition on the machine: with a factory folder present, the silent start below could
    // not be expected.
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
    // 55 Hz lies three octaves below the 440 Hz of note 69, and 69 - 36 gives 33.
    EXPECT_EQ(key.note, 33);
    EXPECT_GT(TestKicks::renderBlock(processor, block, noteOn()).getMagnitude(1, 0, block), 0.1f);
}

TEST_F(KickLoadingTest, AFailedLoadKeepsTheSoundingKickItsPathAndKey)
{
    ASSERT_TRUE(processor.loadSample(quiet));
    const auto keyBefore = processor.getCurrentKey();
    // Starts the note that must survive the failed loads: the last check renders without a new
    // note-on, so its 0.2 can only come from this one. A block uses just 256 of the kick's 22050
    // samples.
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

TEST_F(KickLoadingTest, AHeaderRateOutside8To768kHzIsUndecodable)
{
    // Each file holds a 55 Hz kick made at the rate its header claims (its start, for the absurd
    // one), so only the rate decides.
    constexpr double mostSamples = 240000.0;
    struct Case
    {
        juce::uint32 rate;
        bool loads;
    };
    const Case cases[] = {{7999, false},  {8000, true},    {48000, true},
                          {768000, true}, {768001, false}, {2000000000, false}};
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto kept = TestKicks::writeKick(folder.getChildFile("kept.wav"), 0.3, 70.0);
    ASSERT_TRUE(processor.loadSample(kept));
    const auto keptKey = processor.getCurrentKey();
    ASSERT_TRUE(keptKey.valid);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.rate);
        KickRecipe recipe;
        recipe.settledHz = 55.0;
        recipe.click = 0.0;
        // Caps the kick at 240000 samples. Up to 768001 Hz the 0.3 seconds stand, as 240000 /
        // 768001 is about 0.312; at 2000000000 Hz the length shrinks to 0.00012 seconds.
        recipe.lengthSeconds = std::min(0.3, mostSamples / c.rate);
        const auto kick = folder.getChildFile(juce::String(c.rate) + ".wav");
        // The samples are made at the claimed rate but written with the usual one; the next step
        // puts the claim into the header.
        ASSERT_TRUE(TestKicks::writeWav(kick, KickSynth::render(recipe, c.rate), rate));
        ASSERT_TRUE(WavHeaderRate::set(kick, c.rate));

        EXPECT_EQ(processor.loadSample(kick), c.loads);
        // The detector is given the file directly, not through the processor, so it must keep to
        // the same limits itself.
        const auto key = KeyDetector::analyseFile(kick, formats);
        EXPECT_EQ(key.valid, c.loads);
        if (c.loads)
        {
            EXPECT_EQ(processor.getCurrentSamplePath(), kick.getFullPathName());
            EXPECT_EQ(processor.getSample()->sampleRate, c.rate);
            EXPECT_EQ(key.note, 33);
            // Puts the known kick back, so that a refused file in a later round is checked against
            // it.
            ASSERT_TRUE(processor.loadSample(kept));
        }
        else
        {
            EXPECT_EQ(processor.getCurrentSamplePath(), kept.getFullPathName());
            EXPECT_EQ(processor.getSample()->name, "kept.wav");
            EXPECT_EQ(processor.getSample()->sampleRate, rate);
            EXPECT_EQ(processor.getSample()->buffer.getNumSamples(), static_cast<int>(0.3 * rate));
            EXPECT_TRUE(processor.getCurrentKey().valid);
            EXPECT_EQ(processor.getCurrentKey().note, keptKey.note);
        }
    }
}

TEST_F(KickLoadingTest, LoadingSilencesTheOldKickAndTheNextNotePlaysTheNewOne)
{
    ASSERT_TRUE(processor.loadSample(quiet));
    EXPECT_NEAR(peakOf(TestKicks::renderBlock(processor, block, noteOn())), 0.2f, 0.02f);

    ASSERT_TRUE(processor.loadSample(loud));
    // The load itself stops the voice, before another block is rendered.
    EXPECT_FALSE(processor.voice.playing);
    EXPECT_LT(peakOf(TestKicks::renderBlock(processor, block)), 1.0e-3f);
    EXPECT_NEAR(peakOf(TestKicks::renderBlock(processor, block, noteOn())), 0.6f, 0.03f);
    EXPECT_EQ(processor.getSample()->name, "loud.wav");
}

TEST_F(KickLoadingTest, LoadingWhileAudioRunsNeverGlitches)
{
    // Each kick is a constant level; anything louder than the loud one is a torn read.
    std::atomic<int> bad{0};
    // The limit of 0.65 leaves a little room above the loud kick's 0.6. The counter is declared
    // first so that it outlives the thread that uses it.
    AudioThread audio(processor, block,
                      {AudioThread::noteEvery(8, 17, 127), AudioThread::countSamplesBeyond(0.65f, bad)});

    int loads = 0;
    for (int i = 0; i < 40; ++i)
        loads += processor.loadSample(i % 2 == 0 ? loud : quiet) ? 1 : 0;
    while (audio.blocksRendered() < 200)
        std::this_thread::yield();
    // The thread has to end before the count is final and before this thread renders with the same
    // processor.
    audio.stop();

    EXPECT_EQ(loads, 40);
    EXPECT_EQ(bad.load(), 0);
    // The last round has i = 39, which is odd, so the quiet kick is the one left.
    EXPECT_EQ(processor.getSample()->name, "quiet.wav");
    EXPECT_NEAR(peakOf(TestKicks::renderBlock(processor, block, noteOn())), 0.2f, 0.02f);
}
