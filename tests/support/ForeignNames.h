#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

// Names that the framework's XML writer escapes character by character: every character past
// ASCII becomes a reference, so files of such names are mostly references.
namespace ForeignNames
{
constexpr size_t longestPathBytes = 4095;

// Letters of the Cyrillic alphabet (two bytes each in UTF-8) and CJK ideographs (three bytes
// each), varied by the seed so that names made with different seeds differ.
juce::String cyrillic(int letters, int seed);
juce::String cjk(int letters, int seed);

// A file name part that is not UTF-8, decoded as the framework decodes a file name: one
// character past Unicode, which the writer escapes as a reference too.
juce::String notUtf8(int seed);

// A text of exactly these bytes, such as the Latin-1 "caf\xe9.wav", kept as the framework keeps a
// name read from the disk.
juce::String ofBytes(const char* bytes);

// The text's bytes, to compare by: the framework's own comparison reads a stray byte as part of a
// character, and finds "caf\xe9.wav" and "caf\t.wav" equal.
std::string bytesOf(const juce::String& text);
std::vector<std::string> bytesOf(const juce::StringArray& texts);
// The texts' bytes in byte order, for lists whose order is not the point.
std::vector<std::string> sortedBytesOf(const juce::StringArray& texts);

// Whether the text is valid UTF-8 free of control characters, fit to be shown.
bool isShowable(const juce::String& text);

// The piece repeated until the text holds the given number of UTF-8 bytes, or just fewer.
juce::String repeatedUpTo(const juce::String& piece, size_t bytes);

// A file inside folders named by the piece repeated, under the base folder, whose full path
// holds exactly the given number of bytes; no folder name is longer than a name can be.
juce::File fileWithPathOfBytes(const juce::File& base, const juce::String& piece, size_t bytes);
} // namespace ForeignNames
