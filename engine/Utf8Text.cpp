/*
 * Steps through text byte by byte to tell well-formed UTF-8 from stray bytes. `characterBytesAt`
 * holds the rules; `isValid` and `displayable` walk the text with it, and `fromBytes` builds the
 * result.
 */
#include "Utf8Text.h"

#include <cstring>
#include <string>

namespace
{
constexpr const char* replacementCharacter = "\xef\xbf\xbd";
} // namespace

namespace Utf8Text
{
// No overlong forms, no surrogates, nothing past U+10FFFF.
size_t characterBytesAt(const char* text, const char* textEnd)
{
    // Unsigned, because a plain char may be signed and 0xc3 would then compare as negative.
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* end = reinterpret_cast<const unsigned char*>(textEnd);
    const unsigned b = p[0];
    if (b < 0x80)
        return 1;

    size_t extra = 0;
    unsigned low = 0x80;
    unsigned high = 0xbf;
    if (b >= 0xc2 && b <= 0xdf)
    {
        extra = 1;
    }
    else if (b >= 0xe0 && b <= 0xef)
    {
        extra = 2;
        // The second byte has a narrower range after some lead bytes: e0 9f bf would be an
        // overlong U+07FF, and ed a0 80 the surrogate U+D800.
        low = b == 0xe0 ? 0xa0 : low;
        high = b == 0xed ? 0x9f : high;
    }
    else if (b >= 0xf0 && b <= 0xf4)
    {
        extra = 3;
        // In the same way f0 8f bf bf would be an overlong U+FFFF, and f4 90 80 80 would be
        // U+110000.
        low = b == 0xf0 ? 0x90 : low;
        high = b == 0xf4 ? 0x8f : high;
    }
    else
    {
        return 0;
    }

    // The lead byte counts among those left: e2 82 at the very end has two bytes left and needs
    // three, so it is cut short.
    if (static_cast<size_t>(end - p) <= extra)
        return 0;
    for (size_t i = 1; i <= extra; ++i)
    {
        const unsigned c = p[i];
        if (c < (i == 1 ? low : 0x80u) || c > (i == 1 ? high : 0xbfu))
            return 0;
    }
    return extra + 1;
}

size_t bytesIn(const juce::String& text)
{
    return std::strlen(text.toRawUTF8());
}

bool isValid(const juce::String& text)
{
    const auto* p = text.toRawUTF8();
    const auto* end = p + bytesIn(text);
    while (p < end)
    {
        const auto length = characterBytesAt(p, end);
        if (length == 0)
            return false;
        p += length;
    }
    return true;
}

juce::String displayable(const juce::String& text)
{
    if (isValid(text))
        return text;

    const auto* p = text.toRawUTF8();
    const auto* end = p + bytesIn(text);
    std::string shown;
    while (p < end)
    {
        if (const auto length = characterBytesAt(p, end); length > 0)
        {
            shown.append(p, length);
            p += length;
        }
        else
        {
            shown += replacementCharacter;
            // One byte only, so that a good character right behind a stray byte survives: c3 41
            // becomes U+FFFD and "A".
            ++p;
        }
    }
    return fromBytes(shown.data(), shown.data() + shown.size());
}

juce::String fromBytes(const char* begin, const char* end)
{
    // Between two pointers of its own encoding the framework copies the bytes, decoding nothing.
    return juce::String(juce::CharPointer_UTF8(begin), juce::CharPointer_UTF8(end));
}

juce::String fromBytes(const char* zeroEnded)
{
    return fromBytes(zeroEnded, zeroEnded + std::strlen(zeroEnded));
}
} // namespace Utf8Text
