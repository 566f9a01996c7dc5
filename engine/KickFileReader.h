#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// Opens a kick file for decoding. Kick files come from outside (dropped, listed, named by a
// stored project), so only regular files are opened and absurd headers are refused before
// anything is allocated for them.
class KickFileReader
{
public:
    static constexpr double maxSeconds = 60.0;
    static constexpr double maxRateForLength = 192000.0;
    static constexpr int maxChannels = 8;
    static constexpr double minRate = 8000.0;
    static constexpr double maxRate = 768000.0;

    // A reader for the file, or null when it is not a regular file, no format reads it, or its
    // header reports no samples, too many samples, too many channels or a rate outside minRate
    // to maxRate. A header that reports no rate at all is read at 44100.
    static std::unique_ptr<juce::AudioFormatReader> open(const juce::File& file,
                                                         juce::AudioFormatManager& formats);

    // The reader's channel count, or 1 when it reports none.
    static int channelsOf(const juce::AudioFormatReader& reader);

    // The reader's rate when it is a usable number, else 44100.
    static double rateOf(const juce::AudioFormatReader& reader);

    static bool isRegularFile(const juce::File& file);
    static int maxFramesAt(double rate);
    static void replaceNonFinite(juce::AudioBuffer<float>& buffer);
};
