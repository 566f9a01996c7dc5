#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Bytes as file URIs and the trash's records write paths: letters, digits and "/-_.~" as they
// are, every other byte as "%" and two hex digits, so any bytes travel as plain ASCII.
namespace PercentEncoding
{
juce::String encode(const juce::String& text);

// The bytes back, whatever they are; nothing for a text that holds a "%" not followed by two hex
// digits, or that encodes a zero byte.
std::optional<juce::String> decode(const juce::String& encoded);
} // namespace PercentEncoding
