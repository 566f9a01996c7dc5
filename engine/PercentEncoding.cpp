/*
 * Writes a text's bytes as percent-encoded ASCII and reads them back, a byte at a time, without
 * asking whether they form valid UTF-8.
 */
#include "PercentEncoding.h"

#include "Utf8Text.h"

#include <string>

namespace
{
constexpr const char* hexDigits = "0123456789ABCDEF";

bool isUnreserved(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
           c == '-' || c == '_' || c == '.' || c == '~';
}
} // namespace

namespace PercentEncoding
{
juce::String encode(const juce::String& text)
{
    juce::String encoded;
    for (const auto* p = text.toRawUTF8(); *p != 0; ++p)
    {
        // A plain char may be negative for bytes from 0x80 up, and the shift below would then
        // index outside the digits. 0xE9 gives 14 and 9, so "%E9".
        const auto c = static_cast<unsigned char>(*p);
        if (isUnreserved(c))
            encoded << static_cast<char>(c);
        else
            encoded << '%' << hexDigits[c >> 4] << hexDigits[c & 0x0f];
    }
    return encoded;
}

std::optional<juce::String> decode(const juce::String& encoded)
{
    std::string bytes;
    for (const auto* p = encoded.toRawUTF8(); *p != 0; ++p)
    {
        if (*p != '%')
        {
            bytes += *p;
            continue;
        }
        const int high = juce::CharacterFunctions::getHexDigitValue(static_cast<juce::juce_wchar>(p[1]));
        // If the text ends right after "%", p[1] is the terminator and no digit, so p[2] is not
        // read.
        const int low =
            high < 0 ? -1 : juce::CharacterFunctions::getHexDigitValue(static_cast<juce::juce_wchar>(p[2]));
        // A decoded zero byte would end the String early, so "%00" is refused.
        if (low < 0 || (high == 0 && low == 0))
            return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
        // Skips the two digits; the loop's own step passes the "%".
        p += 2;
    }
    return Utf8Text::fromBytes(bytes.data(), bytes.data() + bytes.size());
}
} // namespace PercentEncoding
