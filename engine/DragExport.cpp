#include "DragExport.h"

#include "CheckedCopy.h"
#include "ChildFile.h"
#include "FileNameBytes.h"

#include "ApproximatelyEqual.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <limits>

namespace
{
constexpr double smallestPitchRatio = 0.000001;
const juce::String extension{".wav"};

// The longest number the framework can put after a stem that ends in a bracket.
const juce::String largestCounter = "(" + juce::String(std::numeric_limits<int>::max()) + ")";
} // namespace

const juce::String DragExport::stemSuffix{" (ZUB)"};
const juce::String DragExport::defaultName{"ZUB Kick"};

int DragExport::renderLength(int kickSamples, double pitchRatio, double sampleRate)
{
    // At 48 kHz and a ratio of 0.5, 48000 samples become 96000, and the tail adds 4800.
    const double pitched = std::ceil(kickSamples / std::max(pitchRatio, smallestPitchRatio));
    return static_cast<int>(pitched) + static_cast<int>(tailSeconds * sampleRate);
}

void DragExport::trimSilentTail(juce::AudioBuffer<float>& buffer, double sampleRate)
{
    const int n = buffer.getNumSamples();
    int last = 0;
    // Stops at the last sample where either channel exceeds the threshold. Sample 0 is not tested,
    // so a silent buffer leaves last at 0.
    for (int i = n - 1; i >= 1 && last == 0; --i)
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            if (std::abs(buffer.getSample(c, i)) > silenceThreshold)
                last = i;

    const int keep = last + 1;
    const int minimum = std::min(static_cast<int>(sampleRate * minimumSeconds), n);
    // A silent buffer at 44.1 kHz keeps 220 samples; one already shorter than the minimum keeps
    // its length.
    const int length = std::min(keep >= minimum ? keep : minimum, n);
    if (length < n)
        buffer.setSize(buffer.getNumChannels(), length, true);
}

void DragExport::foldToMonoWhenEqual(juce::AudioBuffer<float>& buffer)
{
    if (buffer.getNumChannels() < 2)
        return;

    const float* left = buffer.getReadPointer(0);
    const float* right = buffer.getReadPointer(1);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        if (!orv::approximatelyEqual(left[i], right[i]))
            return;
    buffer.setSize(1, buffer.getNumSamples(), true);
}

juce::File DragExport::nextFileFor(const juce::File& folder, const juce::String& displayName)
{
    // The framework caps a name in characters; the disk counts bytes, and a later export of the
    // same kick adds a counter, so the name keeps room for the largest one.
    const auto nameBytes = FileNameBytes::limit - stemSuffix.getNumBytesAsUTF8() -
                           largestCounter.getNumBytesAsUTF8() - extension.getNumBytesAsUTF8();
    const auto name = FileNameBytes::firstBytesOf(juce::File::createLegalFileName(displayName), nameBytes);
    return ChildFile::nonexistent(folder, name + stemSuffix, extension);
}

bool DragExport::writeWav(const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    // The writer completes the header only when it is destroyed, where no error reaches us, so
    // the file is made in memory and then written to the disk in one checked step.
    juce::MemoryBlock wav;
    {
        auto memory = std::make_unique<juce::MemoryOutputStream>(wav, false);
        const auto layout = juce::AudioChannelSet::canonicalChannelSet(buffer.getNumChannels());
        std::unique_ptr<juce::AudioFormatWriter> writer(
            juce::WavAudioFormat().createWriterFor(memory.get(), sampleRate, layout, bitsPerSample, {}, 0));
        if (writer == nullptr)
            return false;
        // The writer owns the stream from here on; until then the unique_ptr frees it if no writer
        // was made.
        memory.release();
        if (!writer->writeFromAudioSampleBuffer(buffer, 0, buffer.getNumSamples()))
            return false;
    }
    return CheckedCopy::write(file, wav.getData(), wav.getSize());
}
