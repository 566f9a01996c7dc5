/*
 * Loads the whole WAV file, walks its chunks to the format chunk, overwrites the four rate bytes
 * and writes the file back. The other header fields, such as the byte rate, keep their old values.
 */
#include "WavHeaderRate.h"

#include <cstring>

namespace WavHeaderRate
{
namespace
{
constexpr size_t riffHeaderBytes = 12;
constexpr size_t chunkIdBytes = 4;
constexpr size_t chunkHeaderBytes = 8;
constexpr size_t rateOffsetInFormat = 4; // after the format tag and the channel count
} // namespace

bool set(const juce::File& wav, juce::uint32 rate)
{
    juce::MemoryBlock data;
    if (!wav.loadFileAsData(data))
        return false;

    auto* bytes = static_cast<char*>(data.getData());
    for (size_t chunk = riffHeaderBytes; chunk + chunkHeaderBytes <= data.getSize();)
    {
        const auto size = juce::ByteOrder::littleEndianInt(bytes + chunk + chunkIdBytes);
        const auto body = chunk + chunkHeaderBytes;
        // The rate field must lie wholly inside the data before it is overwritten.
        if (juce::String(bytes + chunk, chunkIdBytes) == "fmt " &&
            body + rateOffsetInFormat + sizeof(rate) <= data.getSize())
        {
            const auto littleEndian = juce::ByteOrder::swapIfBigEndian(rate);
            std::memcpy(bytes + body + rateOffsetInFormat, &littleEndian, sizeof(littleEndian));
            return wav.replaceWithData(data.getData(), data.getSize());
        }
        // RIFF pads odd-sized chunks to an even length: a size of 5 advances 6 bytes past the
        // body's start.
        chunk = body + size + (size & 1);
    }
    return false;
}
} // namespace WavHeaderRate
