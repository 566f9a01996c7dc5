#pragma once

#include <juce_core/juce_core.h>

// Text whose bytes need not be UTF-8. On Linux a file name is bytes (Latin-1 names from old
// archives among them), and the framework's strings keep such bytes as they are; but the
// framework reads a stray byte as the start of a longer character, one way when it decodes and
// another when it steps, so its writers, case changes and cuts garble the text around it.
namespace Utf8Text
{
// Whether the bytes are well-formed UTF-8 throughout.
bool isValid(const juce::String& text);

// The text fit to be shown, changed in case or cut: each byte that starts no well-formed
// character becomes U+FFFD. Valid text comes back as it is.
juce::String displayable(const juce::String& text);

// A text of exactly these bytes, whatever they are; none of them may be zero.
juce::String fromBytes(const char* begin, const char* end);
juce::String fromBytes(const char* zeroEnded);

// The number of bytes the text holds. The framework's own count decodes the text, and a stray
// byte can decode as a zero that ends it early.
size_t bytesIn(const juce::String& text);

// The length of the well-formed character that starts at p, or 0 when a stray byte stands there.
size_t characterBytesAt(const char* p, const char* end);
} // namespace Utf8Text
