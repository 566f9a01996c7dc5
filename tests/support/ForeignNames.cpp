/*
 * Builds names and paths that are awkward to store or show, and gives tests ways to compare and
 * check them. Names come from arithmetic on a seed, so the same arguments give the same text on
 * each run. Comparisons go through raw bytes, and the path builder fills folder after folder until
 * the byte count is met.
 */
#include "ForeignNames.h"

#include "engine/Utf8Text.h"

#include <algorithm>

namespace
{
constexpr int cyrillicLetters = 64;
constexpr juce::juce_wchar firstCyrillic = 0x410;
constexpr int cjkIdeographs = 20000;
constexpr juce::juce_wchar firstIdeograph = 0x4e00;
constexpr size_t longestNameBytes = 255;
constexpr int continuationValues = 64;

juce::String lettersFrom(juce::juce_wchar first, int alphabet, int letters, int seed)
{
    juce::String text;
    // Three bytes is the most that a letter from either range takes in UTF-8.
    text.preallocateBytes(static_cast<size_t>(letters) * 3);
    for (int i = 0; i < letters; ++i)
        text += static_cast<juce::juce_wchar>(first + (seed * 31 + i * 7) % alphabet);
    return text;
}
} // namespace

namespace ForeignNames
{
juce::String cyrillic(int letters, int seed)
{
    return lettersFrom(firstCyrillic, cyrillicLetters, letters, seed);
}

juce::String cjk(int letters, int seed)
{
    return lettersFrom(firstIdeograph, cjkIdeographs, letters, seed);
}

// The seed is spread over two continuation bytes as base-64 digits: 70 gives 0x86 and 0x81, so
// seeds 0 to 4095 give different names.
juce::String notUtf8(int seed)
{
    // 0xf8 starts no UTF-8 sequence; the framework still reads it with three more bytes.
    const char bytes[] = {'\xf8', static_cast<char>(0x80 + seed % continuationValues),
                          static_cast<char>(0x80 + seed / continuationValues % continuationValues), '\xa3',
                          0};
    return juce::String::fromUTF8(bytes);
}

juce::String ofBytes(const char* bytes)
{
    return Utf8Text::fromBytes(bytes);
}

std::string bytesOf(const juce::String& text)
{
    return text.toRawUTF8();
}

bool isShowable(const juce::String& text)
{
    if (!Utf8Text::isValid(text))
        return false;
    // Rejects the control ranges 0x00 to 0x1f and 0x7f to 0x9f.
    for (auto p = text.getCharPointer(); !p.isEmpty();)
        if (const auto c = p.getAndAdvance(); c < 0x20 || (c >= 0x7f && c < 0xa0))
            return false;
    return true;
}

std::vector<std::string> bytesOf(const juce::StringArray& texts)
{
    std::vector<std::string> all;
    for (const auto& text : texts)
        all.push_back(bytesOf(text));
    return all;
}

std::vector<std::string> sortedBytesOf(const juce::StringArray& texts)
{
    auto all = bytesOf(texts);
    std::sort(all.begin(), all.end());
    return all;
}

// The division rounds down, so 255 bytes of a two-byte piece give 127 copies, 254 bytes. The piece
// must not be empty, as its size is the divisor.
juce::String repeatedUpTo(const juce::String& piece, size_t bytes)
{
    const auto pieceBytes = piece.getNumBytesAsUTF8();
    return juce::String::repeatedString(piece, static_cast<int>(bytes / pieceBytes));
}

juce::File fileWithPathOfBytes(const juce::File& base, const juce::String& piece, size_t bytes)
{
    const juce::String name("Kick.wav");
    auto folder = base;
    // Each folder adds its name and one separator; the last one is padded to land exactly.
    for (;;)
    {
        const auto used = folder.getFullPathName().getNumBytesAsUTF8() + 1;
        // What remains for folder names and their separators: for 300 bytes over a 100-byte base,
        // 300 - 101 - 8 = 191, so the last folder gets 190.
        const auto left = bytes - used - name.getNumBytesAsUTF8();
        if (left <= longestNameBytes + 1)
        {
            const auto last = left - 1;
            auto padded = repeatedUpTo(piece, last);
            // An x is one byte, so it can fill any shortfall that whole pieces leave.
            padded += juce::String::repeatedString("x", static_cast<int>(last - padded.getNumBytesAsUTF8()));
            return folder.getChildFile(padded).getChildFile(name);
        }
        folder = folder.getChildFile(repeatedUpTo(piece, longestNameBytes));
    }
}
} // namespace ForeignNames
