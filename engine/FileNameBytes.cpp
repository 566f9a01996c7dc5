#include "FileNameBytes.h"

namespace FileNameBytes
{
juce::String firstBytesOf(const juce::String& text, size_t maxBytes)
{
    const auto start = text.getCharPointer();
    auto end = start;
    size_t used = 0;
    while (!end.isEmpty())
    {
        auto next = end;
        const auto bytes = juce::CharPointer_UTF8::getBytesRequiredFor(next.getAndAdvance());
        if (used + bytes > maxBytes)
            break;
        used += bytes;
        end = next;
    }
    return juce::String(start, end);
}
} // namespace FileNameBytes
