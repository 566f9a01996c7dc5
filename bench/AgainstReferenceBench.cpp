// The engine's block path, voice and shaping units timed against the per-sample reference in
// tests/reference on the same notes. Both run in alternate batches within one benchmark, and the
// speedup counter is the reference's time divided by the engine's, so it holds on any machine.
#include "KickSynth.h"
#include "engine/ParameterIds.h"
#include "engine/SoftClip.h"
#include "engine/ZubAudioProcessor.h"
#include "reference/Processor.h"
#include "reference/SoftClip.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <type_traits>

namespace
{
// Renders the kicks, prepares both sides and sets the hit spacing, so a second means the same
// number of samples everywhere.
constexpr double rate = 48000.0;
// Blocks per timed batch. The clock is read once before and once after a batch, so its cost is
// spread over 16 blocks; UnitInput also counts on this number to know how much input one batch
// uses up.
constexpr int batchBlocks = 16;
constexpr float transientAmount = 0.7f;
constexpr float punchAmount = 0.7f;
constexpr float toneAmount = 0.4f;
constexpr float lengthKnob = 0.5f;
constexpr float hotOutputDb = 6.0f;
// Sent as a MIDI byte in shapedBlock, and as the fraction 110/127, about 0.87, where a voice is
// triggered directly.
constexpr juce::uint8 velocity = 110;

// A two-second kick in two channels: the same samples in both, as a mono kick plays, or a
// different right channel.
KickSample makeKick(bool differentChannels = false)
{
    KickRecipe recipe;
    recipe.lengthSeconds = 2.0;
    const auto left = KickSynth::render(recipe, rate);
    recipe.startHz = 210.0;
    recipe.level = 0.7;
    // Both copies below take left.size() samples, so the right channel must be at least that long.
    // The second recipe changes only the start frequency and level and keeps lengthSeconds.
    const auto right = differentChannels ? KickSynth::render(recipe, rate) : left;
    KickSample kick;
    kick.buffer.setSize(2, static_cast<int>(left.size()));
    kick.buffer.copyFrom(0, 0, left.data(), static_cast<int>(left.size()));
    kick.buffer.copyFrom(1, 0, right.data(), static_cast<int>(left.size()));
    kick.sampleRate = rate;
    return kick;
}

// One side of a comparison: `block` processes the numbered block; `beforeBatch` runs untimed
// before each batch of blocks.
struct Side
{
    // The number runs on through the whole benchmark instead of restarting with each batch, so a
    // caller can place its hits with a modulo.
    std::function<void(int64_t)> block;
    // Does nothing by default, so a side with no input to refill is given by its block function
    // alone.
    std::function<void()> beforeBatch = [] {};
};

// Times both sides on alternate batches of the same blocks.
void timeAgainstReference(benchmark::State& state, const Side& reference, const Side& engine)
{
    // As on the audio thread, so decaying filter states cost what they cost there.
    const juce::ScopedNoDenormals noDenormals;
    using Clock = std::chrono::steady_clock;
    // The braces start both sums at zero; a duration left without an initialiser would hold an
    // indeterminate value.
    Clock::duration referenceTime{}, engineTime{};
    int64_t blocks = 0;
    // Captures the counter by reference, so both calls in one iteration see the same starting
    // number and process the same blocks.
    const auto timeBatch = [&blocks](const Side& side)
    {
        // Must stay ahead of the first clock reading, or the cost of refilling the input would
        // count as processing time.
        side.beforeBatch();
        const auto start = Clock::now();
        for (int b = 0; b < batchBlocks; ++b)
            side.block(blocks + b);
        return Clock::now() - start;
    };
    // One iteration is 16 blocks on each side. The time the library itself reports covers both
    // sides and the untimed refills together, so only the counters below compare them.
    for (auto _ : state)
    {
        referenceTime += timeBatch(reference);
        engineTime += timeBatch(engine);
        // Advanced only after both sides have run; moving it between them would put their hits in
        // different blocks.
        blocks += batchBlocks;
    }

    // Each side has processed this many blocks, so one divisor serves both. It is captured by
    // value and therefore has to be defined after the loop, when the count is final.
    const auto microsPerBlock = [blocks](Clock::duration d)
    { return std::chrono::duration<double, std::micro>(d).count() / static_cast<double>(blocks); };
    state.counters["referenceUs"] = microsPerBlock(referenceTime);
    state.counters["engineUs"] = microsPerBlock(engineTime);
    // Both counts are in the same clock ticks, so the unit cancels: 300 ticks against 100 gives
    // 3.0, and a value above 1 means the engine is faster.
    state.counters["speedup"] =
        static_cast<double>(referenceTime.count()) / static_cast<double>(engineTime.count());
}

// processBlock with TRANSIENT, PUNCH, LENGTH and TONE engaged and a hit every second; the second
// argument chooses a kick whose channels differ.
void shapedBlock(benchmark::State& state)
{
    const int blockSize = static_cast<int>(state.range(0));
    // Integer division, so the spacing is a whole number of blocks: 750 blocks of 64 make exactly
    // one second, while 93 blocks of 512 make 47616 samples, slightly less.
    const int blocksPerHit = static_cast<int>(rate) / blockSize;
    const auto kick = makeKick(state.range(1) != 0);

    ZubAudioProcessor engine;
    engine.prepareToPlay(rate, blockSize);
    engine.installSample(kick, {}, {});
    // Stores straight into the parameter's atomic value, which is in the parameter's own range and
    // not normalised. The reference below gets the same constants in plain fields.
    engine.parameters.getRawParameterValue(ParameterIds::transient)->store(transientAmount);
    engine.parameters.getRawParameterValue(ParameterIds::punch)->store(punchAmount);
    engine.parameters.getRawParameterValue(ParameterIds::tone)->store(toneAmount);
    engine.parameters.getRawParameterValue(ParameterIds::length)->store(lengthKnob);

    reference::Processor expected;
    expected.prepare(rate, kick);
    expected.parameters.transient = transientAmount;
    expected.parameters.punch = punchAmount;
    expected.parameters.tone = toneAmount;
    expected.parameters.length = lengthKnob;

    juce::AudioBuffer<float> engineBuffer(2, blockSize), referenceBuffer(2, blockSize);
    // `hit` carries one note at the first sample and `none` stays empty; the reference is handed
    // one or the other.
    juce::MidiBuffer hit, none;
    hit.addEvent(juce::MidiMessage::noteOn(1, 36, velocity), 0);
    juce::MidiBuffer engineMidi;
    // Reserves room before timing starts, so adding the note inside a timed block need not
    // allocate.
    engineMidi.ensureSize(256);

    timeAgainstReference(state,
                         {[&](int64_t block)
                          {
                              // Block 0 satisfies the test, so both sides start with a hit and are
                              // sounding from the first batch.
                              expected.processBlock(referenceBuffer, block % blocksPerHit == 0 ? hit : none);
                              benchmark::DoNotOptimize(referenceBuffer.getReadPointer(0));
                          }},
                         {[&](int64_t block)
                          {
                              // processBlock takes its MIDI by non-const reference and may change
                              // it, so the engine gets a buffer refilled for each block instead of
                              // `hit` itself.
                              engineMidi.clear();
                              if (block % blocksPerHit == 0)
                                  engineMidi.addEvents(hit, 0, -1, 0);
                              engine.processBlock(engineBuffer, engineMidi);
                              benchmark::DoNotOptimize(engineBuffer.getReadPointer(0));
                          }});
}

// The voice alone: LENGTH at half, a hit every second.
void voice(benchmark::State& state)
{
    const int blockSize = static_cast<int>(state.range(0));
    const int blocksPerHit = static_cast<int>(rate) / blockSize;
    // Both voices keep a pointer to this kick, so it is declared before them and outlives them.
    const auto kick = makeKick();

    KickVoice engine;
    engine.prepare(rate);
    engine.sample = &kick;
    engine.setLength(lengthKnob);
    reference::KickVoice expected;
    expected.prepare(rate);
    expected.sample = &kick;
    expected.setLength(lengthKnob);

    juce::AudioBuffer<float> engineBuffer(2, blockSize), referenceBuffer(2, blockSize);
    timeAgainstReference(state,
                         {[&](int64_t block)
                          {
                              if (block % blocksPerHit == 0)
                                  expected.trigger(velocity / 127.0f);
                              // Clearing falls inside the timed part on both sides alike.
                              referenceBuffer.clear();
                              expected.render(referenceBuffer, 0, blockSize);
                              benchmark::DoNotOptimize(referenceBuffer.getReadPointer(0));
                          }},
                         {[&](int64_t block)
                          {
                              if (block % blocksPerHit == 0)
                                  engine.trigger(velocity / 127.0f);
                              engineBuffer.clear();
                              engine.render(engineBuffer, 0, blockSize);
                              benchmark::DoNotOptimize(engineBuffer.getReadPointer(0));
                          }});
}

// Two seconds of the voice's output with a hit every half second: the input of the unit benchmarks.
juce::AudioBuffer<float> voiceOutput()
{
    const auto kick = makeKick();
    const int total = static_cast<int>(2.0 * rate);
    // 96000 samples with a spacing of 24000 give hits at 0, 24000, 48000 and 72000. The spacing
    // divides the total exactly, so the last render ends at the buffer's end.
    const int hitSpacing = total / 4;
    // The reference voice makes the input for both sides, so a change to the engine's voice cannot
    // alter what the unit benchmarks measure.
    reference::KickVoice player;
    player.prepare(rate);
    player.sample = &kick;
    player.setLength(lengthKnob);
    juce::AudioBuffer<float> out(2, total);
    out.clear();
    for (int offset = 0; offset < total; offset += hitSpacing)
    {
        player.trigger(velocity / 127.0f);
        player.render(out, offset, hitSpacing);
    }
    return out;
}

// A unit's input on one side: its own copy of the voice output, shaped in place block after
// block and copied afresh, between batches, when it runs out.
class UnitInput
{
public:
    // Keeps only a reference to the source, which must outlive this object. The working copy stays
    // empty until beforeBatch first runs, so that has to come before nextBlock.
    UnitInput(const juce::AudioBuffer<float>& sourceToUse, int blockSizeToUse)
        : source(sourceToUse), blockSize(blockSizeToUse)
    {
    }

    void beforeBatch()
    {
        // Checks room for a whole batch, because nextBlock does no check of its own. With blocks
        // of 512 a batch takes 8192 samples: eleven fit in 96000, and at offset 90112 a twelfth
        // would end at 98304, so the source is copied again.
        if (work.getNumSamples() == 0 || offset + batchBlocks * blockSize > work.getNumSamples())
        {
            work.makeCopyOf(source);
            offset = 0;
        }
    }

    juce::AudioBuffer<float> nextBlock()
    {
        // The view refers to the working copy's memory and owns none, so a unit processing it
        // writes into that copy. It is valid only until the next refill.
        juce::AudioBuffer<float> view(work.getArrayOfWritePointers(), work.getNumChannels(), offset,
                                      blockSize);
        offset += blockSize;
        return view;
    }

private:
    const juce::AudioBuffer<float>& source;
    const int blockSize;
    juce::AudioBuffer<float> work;
    int offset = 0;
};

// One prepared unit on each side shaping the voice's output; `process` gets the unit and a block.
template <typename EngineUnit, typename ReferenceUnit, typename Process>
void unitAgainstReference(benchmark::State& state, EngineUnit& engine, ReferenceUnit& expected,
                          Process&& process)
{
    // Rendered on the first call and kept for later runs and block sizes. Being in a template,
    // each pair of unit types has its own copy.
    static const auto source = voiceOutput();
    const int blockSize = static_cast<int>(state.range(0));
    engine.prepare(rate);
    expected.prepare(rate);
    // Units write over their input, so each side needs its own; with a shared one, the second side
    // would shape what the first had already shaped.
    UnitInput engineInput(source, blockSize), referenceInput(source, blockSize);
    timeAgainstReference(state,
                         {[&](int64_t)
                          {
                              // A named variable, because `process` takes the block by non-const
                              // reference and could not bind to the returned temporary.
                              auto block = referenceInput.nextBlock();
                              process(expected, block);
                          },
                          [&] { referenceInput.beforeBatch(); }},
                         {[&](int64_t)
                          {
                              auto block = engineInput.nextBlock();
                              process(engine, block);
                          },
                          [&] { engineInput.beforeBatch(); }});
}

void transientShaper(benchmark::State& state)
{
    TransientShaper engine;
    reference::TransientShaper expected;
    // One generic lambda serves both sides, so the two units must offer the same member names. The
    // amount is set again for every block, at the same small cost to each.
    unitAgainstReference(state, engine, expected,
                         [](auto& unit, juce::AudioBuffer<float>& block)
                         {
                             unit.amount = transientAmount;
                             unit.process(block);
                         });
}

void punch(benchmark::State& state)
{
    PunchProcessor engine;
    reference::PunchProcessor expected;
    unitAgainstReference(state, engine, expected,
                         [](auto& unit, juce::AudioBuffer<float>& block)
                         {
                             unit.amount = punchAmount;
                             unit.process(block);
                         });
}

void tone(benchmark::State& state)
{
    ToneTilt engine;
    reference::ToneTilt expected;
    unitAgainstReference(state, engine, expected,
                         [](auto& unit, juce::AudioBuffer<float>& block)
                         {
                             unit.tone = toneAmount;
                             unit.process(block);
                         });
}

// The soft clip alone on the voice's output raised by 6 dB, so that its peaks are bent.
void softClipping(benchmark::State& state)
{
    // The clip is a free function, so these empty types only supply the prepare that
    // unitAgainstReference calls and tell the lambda which side it is on.
    struct EngineClip
    {
        void prepare(double) {}
    } engine;
    struct ReferenceClip
    {
        void prepare(double) {}
    } expected;
    const float gain = juce::Decibels::decibelsToGain(hotOutputDb);
    unitAgainstReference(state, engine, expected,
                         [gain](auto& unit, juce::AudioBuffer<float>& block)
                         {
                             // A gain of about 1.995, timed on both sides. This equal extra cost
                             // draws the speedup somewhat towards 1.
                             block.applyGain(gain);
                             // `unit` is declared as a reference, so decay_t must strip that
                             // first; without it the comparison would be false for both sides and
                             // the engine's clip would never run.
                             if constexpr (std::is_same_v<std::decay_t<decltype(unit)>, EngineClip>)
                                 softClip(block);
                             else
                                 for (int c = 0; c < block.getNumChannels(); ++c)
                                 {
                                     float* x = block.getWritePointer(c);
                                     for (int i = 0; i < block.getNumSamples(); ++i)
                                         x[i] = reference::softClip(x[i]);
                                 }
                         });
}

// The whole effect chain on the voice's output: the three units, OUTPUT at +6 dB and the clip.
void chain(benchmark::State& state)
{
    // Never prepared for playback here: it lends its applyEffectChain, while the units that carry
    // state from block to block come from EngineChain.
    ZubAudioProcessor processor;
    for (const auto& [id, value] :
         {std::pair{ParameterIds::transient, transientAmount}, std::pair{ParameterIds::punch, punchAmount},
          std::pair{ParameterIds::tone, toneAmount}})
        processor.parameters.getRawParameterValue(id)->store(value);
    reference::Processor referenceProcessor;
    referenceProcessor.parameters.transient = transientAmount;
    referenceProcessor.parameters.punch = punchAmount;
    referenceProcessor.parameters.tone = toneAmount;

    // Bundles the three units so that a single prepare call reaches them all. ReferenceChain uses
    // the same member names.
    struct EngineChain
    {
        void prepare(double sampleRate)
        {
            transient.prepare(sampleRate);
            punch.prepare(sampleRate);
            tone.prepare(sampleRate);
        }
        TransientShaper transient;
        PunchProcessor punch;
        ToneTilt tone;
    } engine;
    struct ReferenceChain
    {
        void prepare(double sampleRate)
        {
            transient.prepare(sampleRate);
            punch.prepare(sampleRate);
            tone.prepare(sampleRate);
        }
        reference::TransientShaper transient;
        reference::PunchProcessor punch;
        reference::ToneTilt tone;
    } expected;
    const float gain = juce::Decibels::decibelsToGain(hotOutputDb);
    unitAgainstReference(state, engine, expected,
                         [&](auto& unit, juce::AudioBuffer<float>& block)
                         {
                             if constexpr (std::is_same_v<std::decay_t<decltype(unit)>, EngineChain>)
                                 processor.applyEffectChain(block, unit.transient, unit.punch, unit.tone,
                                                            gain, gain, 1.0f);
                             else
                                 referenceProcessor.applyEffectChain(block, unit.transient, unit.punch,
                                                                     unit.tone, gain, gain, 1.0f);
                         });
}
} // namespace

// Every combination is run, four in all; the first value arrives as range(0) and the second as
// range(1).
BENCHMARK(shapedBlock)->ArgNames({"block", "differentChannels"})->ArgsProduct({{64, 512}, {0, 1}});
BENCHMARK(voice)->Arg(64)->Arg(512);
BENCHMARK(transientShaper)->Arg(64)->Arg(512);
BENCHMARK(punch)->Arg(64)->Arg(512);
BENCHMARK(tone)->Arg(64)->Arg(512);
BENCHMARK(softClipping)->Arg(64)->Arg(512);
BENCHMARK(chain)->Arg(64)->Arg(512);
