#pragma once

#include "engine/ZubAudioProcessor.h"

#include <atomic>
#include <functional>
#include <thread>

// Runs a processor's processBlock on a thread of its own, block after block, as a host's audio
// thread does, until it is stopped or destroyed.
class AudioThread
{
public:
    struct Hooks
    {
        // Fills the block's MIDI (it starts empty); the argument counts the blocks before it.
        std::function<void(juce::MidiBuffer&, int)> beforeBlock;
        // Sees the rendered block and the MIDI that processBlock left.
        std::function<void(const juce::AudioBuffer<float>&, const juce::MidiBuffer&)> afterBlock;
    };

    AudioThread(ZubAudioProcessor& processor, int blockSize, Hooks hooks);
    ~AudioThread();

    int blocksRendered() const { return blocks.load(); }
    void stop();

    // A note-on at the given sample of every nth block, from the first block on.
    static std::function<void(juce::MidiBuffer&, int)> noteEvery(int blocksPerNote, int samplePosition,
                                                                 juce::uint8 velocity);

    // Counts every sample of a block that is not finite or louder than the bound.
    static std::function<void(const juce::AudioBuffer<float>&, const juce::MidiBuffer&)>
    countSamplesBeyond(float bound, std::atomic<int>& count);

private:
    std::atomic<bool> running{true};
    std::atomic<int> blocks{0};
    std::thread thread;
};
