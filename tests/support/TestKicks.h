#pragma once

#include "KickSynth.h"
#include "engine/ZubAudioProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

namespace TestKicks
{
// A mono kick sample made from the given samples.
KickSample makeSample(const std::vector<float>& samples, double rate, const juce::String& name = "test.wav");

// A ramp whose sample i holds i / length, so the read position shows in the output.
std::vector<float> ramp(int length);

// Puts a kick in place as the loader does, with no path and no key.
void installKick(ZubAudioProcessor& processor, KickSample kick);

// Writes samples as a WAV file (mono, or stereo with the second channel given).
bool writeWav(const juce::File& file, const std::vector<float>& left, double rate, int bits = 24,
              const std::vector<float>* right = nullptr);

// Renders one block with the given MIDI; the MIDI buffer is sized beforehand, as hosts do.
juce::AudioBuffer<float> renderBlock(ZubAudioProcessor& processor, int numSamples,
                                     const juce::MidiBuffer& midi = {}, int channels = 2);

// A kick from the synth at 44.1 kHz, written as a WAV file; returns the file.
juce::File writeKick(const juce::File& file, double seconds, double settledHz = 50.0);

// A 0.3 s kick from the synth, written as "kicks/<name>" in the home folder.
juce::File writeKickInHome(const juce::String& name, double settledHz = 50.0);

// The processor's state blob, and a restore from one.
juce::MemoryBlock saveState(ZubAudioProcessor& processor);
void restoreState(ZubAudioProcessor& processor, const juce::MemoryBlock& blob);

// Delivers pending message-thread posts and timers for the given time.
void pumpMessages(int milliseconds);
} // namespace TestKicks
