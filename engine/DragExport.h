#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The steps of the drag-out file around the offline render: its length, the trim of the silent
// tail, the mono fold, the file name and the 24-bit WAV file.
class DragExport
{
public:
    static constexpr double tailSeconds = 0.1;
    static constexpr int renderBlockSamples = 512;
    static constexpr float silenceThreshold = 0.00001f;
    static constexpr double minimumSeconds = 0.005;
    static constexpr int bitsPerSample = 24;

    static const juce::String stemSuffix;
    static const juce::String defaultName;

    // Samples of a kick of the given length played at the pitch ratio, plus the tail.
    static int renderLength(int kickSamples, double pitchRatio, double sampleRate);

    // Cuts the buffer after its last audible sample, keeping at least the minimum length.
    static void trimSilentTail(juce::AudioBuffer<float>& buffer, double sampleRate);

    // Keeps only the first channel when the second one equals it.
    static void foldToMonoWhenEqual(juce::AudioBuffer<float>& buffer);

    // A file in the folder that does not exist yet, named after the kick's display name: the name
    // is cut at a whole character so that the file name, with any number the framework adds to
    // make it unique, fits in a file name's bytes.
    static juce::File nextFileFor(const juce::File& folder, const juce::String& displayName);

    // Writes the buffer as a new 24-bit WAV file; false, with no file left, when any step fails.
    static bool writeWav(const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate);
};
