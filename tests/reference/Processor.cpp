/*
 * Turns MIDI and the current parameters into finished audio blocks, live or as an offline render.
 * Each live block moves the wet amount towards its compare target, renders the voice in stretches
 * between MIDI events, then runs transient shaper, punch, tone, output gain and soft clip over the
 * result. The wet amount and gain reached are kept as the starting point of the next block's
 * ramps. The offline render uses its own voice and effect units, sharing only the parameters and
 * the borrowed sample, so prepare must come before either path.
 */
#include "Processor.h"

#include "SoftClip.h"
#include "engine/ApproximatelyEqual.h"
#include "engine/DragExport.h"

#include <cmath>

namespace reference
{
namespace
{
constexpr double fallbackRate = 44100.0;
constexpr double compareFadeSeconds = 0.08;
constexpr int gainSliceSamples = 8;
constexpr float silenceFloorDb = -59.9f;
constexpr float decibelFloor = -100.0f;
constexpr float velocityScale = 1.0f / 127.0f;
constexpr int allSoundOff = 120;
constexpr int allNotesOff = 123;
} // namespace

void Processor::prepare(double newSampleRate, const KickSample& kick)
{
    voice.prepare(newSampleRate);
    voice.sample = &kick;
    sample = &kick;
    transientShaper.prepare(newSampleRate);
    punch.prepare(newSampleRate);
    tone.prepare(newSampleRate);
    sampleRate = newSampleRate > 0.0 ? newSampleRate : fallbackRate;
}

void Processor::processBlock(juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    const int n = buffer.getNumSamples();
    buffer.clear();

    const float target = compareEnabled ? 0.0f : 1.0f;
    const auto step = static_cast<float>(n / std::max(sampleRate * compareFadeSeconds, 1.0));
    // The wet amount moves linearly and stops at its target. A block of 441 samples at 44.1 kHz
    // moves it by 441 / 3528 = 0.125, so a full switch takes eight blocks.
    wet = target > wet ? std::min(wet + step, target) : std::max(wet - step, target);

    const float length = parameters.length;
    // At wet 1 this is the length knob itself, and at wet 0 it is 1, the envelope's bypass. Knob
    // 0.4 at wet 0.5 gives 0.7.
    voice.setLength((1.0f - wet) * (1.0f - length) + length);
    voice.pitchRatio = std::pow(2.0, parameters.tune / 12.0);

    int rendered = 0;
    for (const auto event : midi)
    {
        // Audio up to the event is rendered before the event is handled, so a note takes effect at
        // its own sample. Clamping keeps a stray position inside the block, and events sharing a
        // position render nothing between them.
        const int position = juce::jlimit(0, n, event.samplePosition);
        if (position > rendered)
        {
            voice.render(buffer, rendered, position - rendered);
            rendered = position;
        }
        handleMidi(event);
    }
    if (rendered < n)
        voice.render(buffer, rendered, n - rendered);

    const float gain = outputGainForBlock();
    if (orv::approximatelyEqual(wet, prevWet))
    {
        applyEffectChain(buffer, transientShaper, punch, tone, lastOutputGain, gain, wet);
    }
    else
    {
        const int channels = buffer.getNumChannels();
        // While wet moves, the effect amounts are stepped per short slice instead of once per
        // block. A block of 20 samples gives slices of 8, 8 and 4. Each slice takes the wet value
        // of its end, while its gain ramp starts where the previous one ended.
        for (int offset = 0; offset < n; offset += gainSliceSamples)
        {
            const int len = std::min(gainSliceSamples, n - offset);
            const float t0 = static_cast<float>(offset) / static_cast<float>(n);
            const float t1 = static_cast<float>(offset + len) / static_cast<float>(n);
            // The slice refers to the block's own channel memory, so the chain works in place.
            juce::AudioBuffer<float> slice(buffer.getArrayOfWritePointers(), channels, offset, len);
            applyEffectChain(slice, transientShaper, punch, tone,
                             lastOutputGain + (gain - lastOutputGain) * t0,
                             lastOutputGain + (gain - lastOutputGain) * t1, prevWet + (wet - prevWet) * t1);
        }
    }

    prevWet = wet;
    lastOutputGain = gain;
}

void Processor::handleMidi(const juce::MidiMessageMetadata& event)
{
    if (event.numBytes < 3)
        return;

    const auto status = event.data[0] & 0xf0;
    // The mask drops the channel, so every channel plays the kick. A note-on with velocity 0 means
    // note-off in MIDI and must not trigger.
    if (status == 0x90 && event.data[2] > 0)
        voice.trigger(static_cast<float>(event.data[2]) * velocityScale);
    else if (status == 0xb0 && (event.data[1] == allNotesOff || event.data[1] == allSoundOff))
        voice.reset();
}

float Processor::outputGainForBlock() const
{
    const float db = parameters.outputGainDb;
    // The negated comparison also catches NaN, which becomes silence instead of spreading through
    // the gain.
    if (db <= silenceFloorDb || !(db > decibelFloor))
        return 0.0f;
    return std::pow(10.0f, db * 0.05f);
}

void Processor::applyEffectChain(juce::AudioBuffer<float>& buffer, TransientShaper& transient,
                                 PunchProcessor& punchUnit, ToneTilt& toneUnit, float gainStart,
                                 float gainEnd, float wetAmount) const
{
    // Wet scales the effect amounts rather than mixing in a dry signal. At wet 0 the three units
    // are bypassed, but output gain and soft clip still apply.
    const float w = juce::jlimit(0.0f, 1.0f, wetAmount);
    transient.amount = juce::jlimit(0.0f, 1.0f, parameters.transient * w);
    transient.process(buffer);
    punchUnit.amount = juce::jlimit(0.0f, 1.0f, parameters.punch * w);
    punchUnit.process(buffer);
    toneUnit.tone = juce::jlimit(-1.0f, 1.0f, parameters.tone * w);
    toneUnit.process(buffer);

    if (orv::approximatelyEqual(gainStart, gainEnd))
    {
        if (!orv::approximatelyEqual(gainEnd, 1.0f))
            buffer.applyGain(gainEnd);
    }
    else
    {
        buffer.applyGainRamp(0, buffer.getNumSamples(), gainStart, gainEnd);
    }

    // Clipping comes after the gain, so the soft clip's ceiling of 1 holds whatever the output
    // gain is.
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        float* data = buffer.getWritePointer(c);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            data[i] = softClip(data[i]);
    }
}

void Processor::renderProcessedKick(juce::AudioBuffer<float>& out) const
{
    const double rate = sample->sampleRate;
    const double ratio = std::pow(2.0, parameters.tune / 12.0);
    const int total = DragExport::renderLength(sample->buffer.getNumSamples(), ratio, rate);
    out.setSize(2, total);
    out.clear();

    KickVoice renderVoice;
    renderVoice.prepare(rate);
    renderVoice.sample = sample;
    renderVoice.setLength(parameters.length);
    renderVoice.pitchRatio = ratio;
    TransientShaper renderTransient;
    PunchProcessor renderPunch;
    ToneTilt renderTone;
    renderTransient.prepare(rate);
    renderPunch.prepare(rate);
    renderTone.prepare(rate);

    // Length and pitch are set before the trigger, so the note starts with the values the whole
    // render uses. Velocity is full.
    renderVoice.trigger(1.0f);
    const float gain = outputGainForBlock();
    for (int offset = 0; offset < total; offset += DragExport::renderBlockSamples)
    {
        const int length = std::min(DragExport::renderBlockSamples, total - offset);
        juce::AudioBuffer<float> block(out.getArrayOfWritePointers(), out.getNumChannels(), offset, length);
        block.clear();
        renderVoice.render(block, 0, length);
        // Equal start and end gains give a constant level, and wet 1 renders the effects even
        // while compare is on.
        applyEffectChain(block, renderTransient, renderPunch, renderTone, gain, gain, 1.0f);
    }

    // The tail is judged on the processed signal, after the effects and output gain have shaped
    // it.
    DragExport::trimSilentTail(out, rate);
    DragExport::foldToMonoWhenEqual(out);
}
} // namespace reference
