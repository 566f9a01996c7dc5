// Importing a dropped folder of 1,000 kicks into User Kicks.
#include "KickSynth.h"
#include "engine/KickImporter.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
// One rendered kick is written 1,000 times into a folder tree, and that folder is then imported
// repeatedly. Everything lives under one temporary root, which is deleted at the end.
constexpr int kicks = 1000;
constexpr double rate = 44100.0;

bool writeKick(const juce::File& file, const std::vector<float>& samples)
{
    file.getParentDirectory().createDirectory();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        juce::WavAudioFormat().createWriterFor(stream.get(), rate, 1, 24, {}, 0));
    if (writer == nullptr)
        return false;
    // The writer owns the stream only once it has been created. Releasing it earlier would leak
    // the stream when createWriterFor returns null.
    stream.release();
    const float* channels[] = {samples.data()};
    return writer->writeFromFloatArrays(channels, 1, static_cast<int>(samples.size()));
}

void importDroppedFolder(benchmark::State& state)
{
    const auto root = juce::File::createTempFile("import");
    const auto dropped = root.getChildFile("Pack");
    KickRecipe recipe;
    recipe.lengthSeconds = 0.25;
    const auto samples = KickSynth::render(recipe, rate);
    // Spreads the kicks over 20 folders of 50; kick 45, for example, goes into "Set 5".
    for (int i = 0; i < kicks; ++i)
        if (!writeKick(dropped.getChildFile("Set " + juce::String(i % 20))
                           .getChildFile("Kick " + juce::String(i) + ".wav"),
                       samples))
            state.SkipWithError("could not write the kicks");

    const auto userKicks = root.getChildFile("User Kicks");
    const KickImporter importer(userKicks, root.getChildFile("ZUB Drag"));
    for (auto _ : state)
    {
        const auto added = importer.import({dropped.getFullPathName()}, userKicks);
        if (added.size() != kicks)
            state.SkipWithError("wrong number of kicks");
        state.PauseTiming();
        // Each import must start without the previous one's files, or it would meet names already
        // taken. The deletion is not timed.
        userKicks.deleteRecursively();
        state.ResumeTiming();
    }
    root.deleteRecursively();
}
} // namespace

BENCHMARK(importDroppedFolder)->Unit(benchmark::kMillisecond)->Iterations(3);
