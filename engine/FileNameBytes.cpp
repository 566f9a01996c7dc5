#include "FileNameBytes.h"

#include "Utf8Text.h"

#include <algorithm>

namespace FileNameBytes
{
juce::String firstBytesOf(const juce::String& text, size_t maxBytes)
{
    // Walked at the bytes: the framework's steps read a stray byte as a longer character. A stray
    // byte is a character of its own, so a cut beside it splits nothing.
    const auto* bytes = text.toRawUTF8();
    const auto* end = bytes + Utf8Text::bytesIn(text);
    size_t cut = 0;
    while (bytes + cut < end)
    {
        const auto length = std::max<size_t>(Utf8Text::characterBytesAt(bytes + cut, end), 1);
        if (cut + length > maxBytes)
            break;
        cut += length;
    }
    return Utf8Text::fromBytes(bytes, bytes + cut);
}
} // namespace FileNameBytes
