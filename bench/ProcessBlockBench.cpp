// processBlock with a kick sounding, as a multiple of real time, with and without the chain.
#include "KickSynth.h"
#include "engine/ParameterIds.h"
#include "engine/ZubAudioProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double rate = 48000.0;

void runBlocks(benchmark::State& state, bool shaped)
{
    const int blockSize = static_cast<int>(state.range(0));
    ZubAudioProcessor processor;
    processor.prepareToPlay(rate, blockSize);

    KickRecipe recipe;
    recipe.lengthSeconds = 2.0;
    const auto samples = KickSynth::render(recipe, rate);
    KickSample kick;
    kick.buffer.setSize(2, static_cast<int>(samples.size()));
    // Both channels get the same samples, as a mono kick would.
    for (int c = 0; c < 2; ++c)
        kick.buffer.copyFrom(c, 0, samples.data(), static_cast<int>(samples.size()));
    kick.sampleRate = rate;
    processor.installSample(std::move(kick), {}, {});

    // The bypassed run keeps the three amounts at 0 and LENGTH at 1, where the shaped run uses
    // 0.5.
    const float amount = shaped ? 0.7f : 0.0f;
    processor.parameters.getRawParameterValue(ParameterIds::transient)->store(amount);
    processor.parameters.getRawParameterValue(ParameterIds::punch)->store(amount);
    processor.parameters.getRawParameterValue(ParameterIds::tone)->store(shaped ? 0.4f : 0.0f);
    processor.parameters.getRawParameterValue(ParameterIds::length)->store(shaped ? 0.5f : 1.0f);

    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    // Reserved ahead of the loop, so adding a note need not allocate while timed.
    midi.ensureSize(256);
    // Rounded down to whole blocks: 750 for a size of 64, 93 for 512.
    const int blocksPerHit = static_cast<int>(rate) / blockSize;
    int block = 0;
    for (auto _ : state)
    {
        midi.clear();
        // The counter is compared before it is increased, so the very first block carries a hit.
        if (block++ % blocksPerHit == 0)
            midi.addEvent(juce::MidiMessage::noteOn(1, 36, (juce::uint8)110), 0);
        processor.processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }

    // Seconds of audio produced: 1000 iterations of 512 samples make about 10.67 s.
    const double audioSeconds = static_cast<double>(state.iterations()) * blockSize / rate;
    // kIsRate divides by the measured time, so 10.67 s of audio processed in 0.02 s would show as
    // roughly 533.
    state.counters["xRealTime"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
}

void processBlockShaped(benchmark::State& state)
{
    runBlocks(state, true);
}

void processBlockBypassed(benchmark::State& state)
{
    runBlocks(state, false);
}
} // namespace

BENCHMARK(processBlockShaped)->Arg(64)->Arg(512);
BENCHMARK(processBlockBypassed)->Arg(64)->Arg(512);
