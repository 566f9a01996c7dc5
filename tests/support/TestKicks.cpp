/*
 * Carries a test kick through its life: samples are made or synthesised, then installed directly
 * in a processor or written as a WAV file, and blocks are rendered from the processor. The file
 * helpers build on one another, with a single function doing the actual writing. State and message
 * helpers wrap the framework calls that tests repeat.
 */
#include "TestKicks.h"
#include "engine/MissingFolders.h"
#include "engine/PathBytes.h"

#include <gtest/gtest.h>

namespace TestKicks
{
KickSample makeSample(const std::vector<float>& samples, double rate, const juce::String& name)
{
    KickSample kick;
    kick.buffer.setSize(1, static_cast<int>(samples.size()));
    kick.buffer.copyFrom(0, 0, samples.data(), static_cast<int>(samples.size()));
    kick.sampleRate = rate;
    kick.name = name;
    return kick;
}

// Dividing by the length keeps the ramp below 1: a length of 4 gives 0, 0.25, 0.5, 0.75.
std::vector<float> ramp(int length)
{
    std::vector<float> out(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
        out[static_cast<size_t>(i)] = static_cast<float>(i) / static_cast<float>(length);
    return out;
}

void installKick(ZubAudioProcessor& processor, KickSample kick)
{
    processor.installSample(std::move(kick), {}, {});
}

// The left channel sets the length, so a right channel must hold at least as many samples.
bool writeWav(const juce::File& file, const std::vector<float>& left, double rate, int bits,
              const std::vector<float>* right)
{
    // The framework's file stream appends to an existing file, so an old one has to go first.
    file.deleteFile();
    // Kicks are written into folders whose names need not be UTF-8.
    MissingFolders::create(PathBytes::parent(file));
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;

    const int channels = right != nullptr ? 2 : 1;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(stream.get(), rate, static_cast<unsigned int>(channels), bits, {}, 0));
    if (writer == nullptr)
        return false;
    // A created writer owns the stream and deletes it, so the pointer must let go here; on the
    // failure path above it still owns the stream.
    stream.release();

    const float* data[] = {left.data(), right != nullptr ? right->data() : nullptr};
    return writer->writeFromFloatArrays(data, channels, static_cast<int>(left.size()));
}

juce::AudioBuffer<float> renderBlock(ZubAudioProcessor& processor, int numSamples,
                                     const juce::MidiBuffer& midi, int channels)
{
    juce::AudioBuffer<float> buffer(channels, numSamples);
    // A copy, since processBlock may change the events it is given and the caller's stay const.
    juce::MidiBuffer events(midi);
    events.ensureSize(4096);
    processor.processBlock(buffer, events);
    return buffer;
}

void pumpMessages(int milliseconds)
{
    // Has to be called on the message thread, which runs the dispatch loop itself.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

juce::File writeKick(const juce::File& file, double seconds, double settledHz)
{
    constexpr double rate = 44100.0;
    KickRecipe recipe;
    recipe.settledHz = settledHz;
    recipe.lengthSeconds = seconds;
    // A failed write marks the test as failed but does not stop it; the file is returned either
    // way.
    EXPECT_TRUE(writeWav(file, KickSynth::render(recipe, rate), rate));
    return file;
}

juce::File writeKickInHome(const juce::String& name, double settledHz)
{
    // TestMain points HOME at a fresh folder, so the kick lands there.
    return writeKick(juce::File::getSpecialLocation(juce::File::userHomeDirectory)
                         .getChildFile("kicks")
                         .getChildFile(name),
                     0.3, settledHz);
}

juce::MemoryBlock saveState(ZubAudioProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation(blob);
    return blob;
}

void restoreState(ZubAudioProcessor& processor, const juce::MemoryBlock& blob)
{
    processor.setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
}
} // namespace TestKicks
