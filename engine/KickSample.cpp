/*
 * Decodes a kick file through KickFileReader into a local buffer, then moves the result into the
 * object.
 */
#include "KickSample.h"

#include "KickFileReader.h"
#include "PathBytes.h"

bool KickSample::loadFromFile(const juce::File& file, juce::AudioFormatManager& formats)
{
    const auto reader = KickFileReader::open(file, formats);
    if (reader == nullptr)
        return false;

    const auto length = static_cast<int>(reader->lengthInSamples);
    juce::AudioBuffer<float> decoded(KickFileReader::channelsOf(*reader), length);
    if (!reader->read(&decoded, 0, length, 0, true, true))
        return false;
    KickFileReader::replaceNonFinite(decoded);

    // No member is touched before this point, so a failed load leaves the old audio, rate and name
    // matching each other.
    buffer = std::move(decoded);
    sampleRate = KickFileReader::rateOf(*reader);
    name = PathBytes::fileName(file);
    return true;
}
