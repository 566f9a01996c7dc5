// The drag-out of a 2 s kick: the offline render, and the render with the clean-up and the file.
#include "KickSynth.h"
#include "engine/ParameterIds.h"
#include "engine/ZubAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
constexpr double rate = 48000.0;

// Points HOME at a temporary folder for the benchmark's lifetime, so no real user file is touched.
class TemporaryHome
{
public:
    // The old value is read while the members are initialised, before the body replaces HOME.
    TemporaryHome() : previous(std::getenv("HOME"))
    {
        // createTempFile only picks an unused name, so the folder has to be made here.
        folder.createDirectory();
        setenv("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryHome()
    {
        // HOME is put back before the folder goes, so it never names a deleted one.
        setenv("HOME", previous.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

private:
    // Holds its own copy, because the pointer from getenv may become invalid once setenv runs.
    juce::String previous;
    juce::File folder = juce::File::createTempFile("home");
};

void installTwoSecondKick(ZubAudioProcessor& processor)
{
    KickRecipe recipe;
    recipe.lengthSeconds = 2.0;
    recipe.decaySeconds = 0.8;
    const auto samples = KickSynth::render(recipe, rate);
    juce::AudioBuffer<float> buffer(2, static_cast<int>(samples.size()));
    // The right channel is scaled to 0.9, so the two channels differ.
    for (int c = 0; c < 2; ++c)
        buffer.copyFrom(c, 0, samples.data(), buffer.getNumSamples(), c == 0 ? 1.0f : 0.9f);

    KickSample kick;
    kick.buffer = std::move(buffer);
    kick.sampleRate = rate;
    processor.installSample(std::move(kick), "/kicks/Deep Kick 2.wav", {});
}

void shape(ZubAudioProcessor& processor)
{
    processor.setParameterValue(ParameterIds::transient, 0.5f);
    processor.setParameterValue(ParameterIds::punch, 0.6f);
    processor.setParameterValue(ParameterIds::tone, 0.3f);
    processor.setParameterValue(ParameterIds::tune, -2.0f);
}

void renderProcessedKick(benchmark::State& state)
{
    // Declared before the processor, so HOME is already redirected while the processor is built
    // and still is while it is destroyed.
    TemporaryHome home;
    ZubAudioProcessor processor;
    installTwoSecondKick(processor);
    shape(processor);
    for (auto _ : state)
    {
        // A new, empty buffer for each iteration keeps its allocation within the measured time.
        juce::AudioBuffer<float> out;
        double renderedRate = 0.0;
        if (!processor.renderProcessedKick(out, renderedRate))
            state.SkipWithError("no render");
        benchmark::DoNotOptimize(out.getReadPointer(0));
    }
}

void exportProcessedKickForDrag(benchmark::State& state)
{
    TemporaryHome home;
    ZubAudioProcessor processor;
    installTwoSecondKick(processor);
    shape(processor);
    for (auto _ : state)
    {
        const auto path = processor.exportProcessedKickForDrag();
        if (path.isEmpty())
            state.SkipWithError("no file");
        // Removes each exported file off the clock, so files do not pile up over the run and
        // deletion is not measured.
        state.PauseTiming();
        juce::File(path).deleteFile();
        state.ResumeTiming();
    }
}
} // namespace

BENCHMARK(renderProcessedKick)->Unit(benchmark::kMillisecond);
BENCHMARK(exportProcessedKickForDrag)->Unit(benchmark::kMillisecond);
