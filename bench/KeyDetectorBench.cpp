// Key analysis: analyseFile per kick file, detect per second of decoded audio.
#include "KickSynth.h"
#include "engine/KeyDetector.h"

#include <benchmark/benchmark.h>

namespace
{
// Synthesised kicks are used to time the detector by two routes: detect on a stereo buffer in
// memory, and analyseFile on a temporary WAV file, which adds opening and decoding. Both prepare
// their input outside the timed loop.
std::vector<float> kick(double rate, double seconds)
{
    KickRecipe recipe;
    recipe.lengthSeconds = seconds;
    recipe.decaySeconds = 0.6;
    return KickSynth::render(recipe, rate);
}

void detectPerSecond(benchmark::State& state)
{
    const double rate = static_cast<double>(state.range(0));
    const auto samples = kick(rate, 1.0);
    juce::AudioBuffer<float> buffer(2, static_cast<int>(samples.size()));
    for (int c = 0; c < 2; ++c)
        buffer.copyFrom(c, 0, samples.data(), static_cast<int>(samples.size()));

    for (auto _ : state)
        benchmark::DoNotOptimize(KeyDetector::detect(buffer, rate));
    // Each iteration analyses one second, so the rate reads as seconds of audio per second: 200
    // iterations in 2 s give 100.
    state.counters["secondsOfAudio"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void analyseFilePerKick(benchmark::State& state)
{
    const auto file = juce::File::createTempFile(".wav");
    {
        // The argument is in milliseconds, so 600 becomes 0.6 s. The enclosing block destroys the
        // writer before the analysis, which completes the file.
        const auto samples = kick(44100.0, static_cast<double>(state.range(0)) / 1000.0);
        juce::WavAudioFormat wav;
        // The writer takes ownership of the released stream.
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(file.createOutputStream().release(), 44100.0, 1, 24, {}, 0));
        const float* channels[] = {samples.data()};
        writer->writeFromFloatArrays(channels, 1, static_cast<int>(samples.size()));
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    for (auto _ : state)
        benchmark::DoNotOptimize(KeyDetector::analyseFile(file, formats));
    file.deleteFile();
}
} // namespace

BENCHMARK(detectPerSecond)->Arg(44100)->Arg(96000)->Unit(benchmark::kMillisecond);
// Kick length in milliseconds: the analysis reads at most the first 1.5 s.
BENCHMARK(analyseFilePerKick)->Arg(600)->Arg(3000)->Unit(benchmark::kMillisecond);
