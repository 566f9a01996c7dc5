/*
 * Checks a file's type and header before handing out a reader, and offers the helpers that turn
 * odd header values and samples into usable ones.
 */
#include "KickFileReader.h"

#include <cmath>
#include <sys/stat.h>

namespace
{
constexpr double fallbackRate = 44100.0;
} // namespace

bool KickFileReader::isRegularFile(const juce::File& file)
{
    // A named pipe or a device passes existsAsFile() and would block the decoder for ever.
    struct stat info;
    const auto path = file.getFullPathName();
    // stat() follows links, so a link to a regular file passes.
    return path.isNotEmpty() && ::stat(path.toRawUTF8(), &info) == 0 && S_ISREG(info.st_mode);
}

int KickFileReader::maxFramesAt(double rate)
{
    // The cap bounds the frame count, not the rate: 44100 allows 2646000 frames, or 60 seconds,
    // while 768000 is counted as 192000 and allows 11520000 frames, or 15 seconds.
    const double usable = rate > 0.0 && std::isfinite(rate) ? std::min(rate, maxRateForLength) : fallbackRate;
    return static_cast<int>(maxSeconds * usable);
}

int KickFileReader::channelsOf(const juce::AudioFormatReader& reader)
{
    return reader.numChannels > 0 ? static_cast<int>(reader.numChannels) : 1;
}

double KickFileReader::rateOf(const juce::AudioFormatReader& reader)
{
    const double rate = reader.sampleRate;
    return rate > 0.0 && std::isfinite(rate) ? rate : fallbackRate;
}

std::unique_ptr<juce::AudioFormatReader> KickFileReader::open(const juce::File& file,
                                                              juce::AudioFormatManager& formats)
{
    if (!isRegularFile(file))
        return {};

    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file));
    if (reader == nullptr)
        return {};

    // A rate no kick has would make every later step, the drag-out render above all, absurdly large.
    const double rate = reader->sampleRate;
    // Zero, negative and NaN rates pass on to the fallback rate; infinity is refused here.
    if (rate > 0.0 && !(rate >= minRate && rate <= maxRate))
        return {};
    if (reader->lengthInSamples < 1 || reader->lengthInSamples > maxFramesAt(rate))
        return {};
    if (reader->numChannels > static_cast<unsigned int>(maxChannels))
        return {};
    return reader;
}

void KickFileReader::replaceNonFinite(juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        float* data = buffer.getWritePointer(c);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (!std::isfinite(data[i]))
                data[i] = 0.0f;
    }
}
