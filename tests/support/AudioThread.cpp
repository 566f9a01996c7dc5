/*
 * Drives a processor from a dedicated thread, calling the optional hooks before and after each
 * block. Rendering runs back to back with no real-time pacing, and the MIDI and audio buffers are
 * reused.
 */
#include "AudioThread.h"

#include <cmath>

namespace
{
// Hosts size their MIDI buffers ahead, so adding an event never allocates on the audio thread.
constexpr size_t midiBytes = 4096;
} // namespace

// The thread may start before this constructor returns, so the flag and block counter it reads
// must be declared, and thus initialised, before it. The processor is held by reference and must
// outlive the thread.
AudioThread::AudioThread(ZubAudioProcessor& processor, int blockSize, Hooks hooks)
    : thread(
          [this, &processor, blockSize, hooks = std::move(hooks)]
          {
              juce::AudioBuffer<float> buffer(2, blockSize);
              juce::MidiBuffer midi;
              midi.ensureSize(midiBytes);
              while (running.load())
              {
                  midi.clear();
                  if (hooks.beforeBlock)
                      hooks.beforeBlock(midi, blocks.load());
                  processor.processBlock(buffer, midi);
                  if (hooks.afterBlock)
                      hooks.afterBlock(buffer, midi);
                  // Counted after the hook, so a reported block has been fully observed.
                  ++blocks;
              }
          })
{
}

AudioThread::~AudioThread()
{
    stop();
}

void AudioThread::stop()
{
    running.store(false);
    // The current block always finishes first. The joinable check makes a second stop, such as the
    // destructor's, harmless.
    if (thread.joinable())
        thread.join();
}

std::function<void(juce::MidiBuffer&, int)> AudioThread::noteEvery(int blocksPerNote, int samplePosition,
                                                                   juce::uint8 velocity)
{
    return [=](juce::MidiBuffer& midi, int block)
    {
        // With 4 blocks per note, blocks 0, 4 and 8 get one. The divisor must not be zero.
        if (block % blocksPerNote == 0)
            midi.addEvent(juce::MidiMessage::noteOn(1, 36, velocity), samplePosition);
    };
}

std::function<void(const juce::AudioBuffer<float>&, const juce::MidiBuffer&)>
AudioThread::countSamplesBeyond(float bound, std::atomic<int>& count)
{
    // The counter is captured by reference and written on the audio thread, so it must outlive the
    // hook.
    return [bound, &count](const juce::AudioBuffer<float>& buffer, const juce::MidiBuffer&)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (const float s = buffer.getSample(c, i); !std::isfinite(s) || std::abs(s) > bound)
                    ++count;
    };
}
