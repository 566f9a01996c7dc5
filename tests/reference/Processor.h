#pragma once

#include "KickVoice.h"
#include "PunchProcessor.h"
#include "ToneTilt.h"
#include "TransientShaper.h"

namespace reference
{
// The block path and the effect chain as the engine ran them sample by sample: the yardstick
// that the engine's organised arithmetic is checked and timed against. It holds the parameter
// values itself; the framework's keyboard state and the meters are left out.
class Processor
{
public:
    struct Parameters
    {
        float transient = 0.0f;
        float punch = 0.0f;
        float length = 1.0f;
        float tone = 0.0f;
        float tune = 0.0f;
        float outputGainDb = 0.0f;
    };

    void prepare(double newSampleRate, const KickSample& kick);
    void processBlock(juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi);
    void applyEffectChain(juce::AudioBuffer<float>& buffer, TransientShaper& transient,
                          PunchProcessor& punchUnit, ToneTilt& toneUnit, float gainStart, float gainEnd,
                          float wetAmount) const;
    // The drag-out render of the kick with the current parameters, trimmed and folded.
    void renderProcessedKick(juce::AudioBuffer<float>& out) const;

    Parameters parameters;
    bool compareEnabled = false;
    float wet = 1.0f;
    float prevWet = 1.0f;
    double sampleRate = 44100.0;
    const KickSample* sample = nullptr;
    KickVoice voice;
    TransientShaper transientShaper;
    PunchProcessor punch;
    ToneTilt tone;
    float lastOutputGain = 1.0f;

private:
    float outputGainForBlock() const;
    void handleMidi(const juce::MidiMessageMetadata& event);
};
} // namespace reference
