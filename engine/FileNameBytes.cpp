#include "FileNameBytes.h"

#include "Utf8Text.h"

#include <cstring>

namespace
{
constexpr size_t longestCharacterBytes = 4;

bool isContinuationByte(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xc0) == 0x80;
}

// Whether a well-formed character starts at the offset and reaches past the cut. A stray byte is
// a character of its own, and a cut beside it splits nothing.
bool characterCrosses(const char* text, size_t size, size_t start, size_t cut)
{
    for (size_t length = cut - start + 1; length <= longestCharacterBytes && start + length <= size; ++length)
        if (Utf8Text::isValid(Utf8Text::fromBytes(text + start, text + start + length)))
            return true;
    return false;
}
} // namespace

namespace FileNameBytes
{
juce::String firstBytesOf(const juce::String& text, size_t maxBytes)
{
    // Counted and cut at the bytes: the framework's steps read a stray byte as a longer character.
    const auto* bytes = text.toRawUTF8();
    const auto size = std::strlen(bytes);
    if (size <= maxBytes)
        return text;

    auto cut = maxBytes;
    if (isContinuationByte(bytes[cut]))
    {
        // Only the nearest byte before the cut that continues nothing can start the split character.
        auto start = cut;
        while (start > 0 && cut - start < longestCharacterBytes - 1 && isContinuationByte(bytes[start - 1]))
            --start;
        if (start > 0 && characterCrosses(bytes, size, start - 1, cut))
            cut = start - 1;
    }
    return Utf8Text::fromBytes(bytes, bytes + cut);
}
} // namespace FileNameBytes
