#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

// File names on the disk are limited in bytes, while the framework counts characters: a name
// of letters that take several bytes in UTF-8 is cut here, never inside a character.
namespace FileNameBytes
{
constexpr size_t limit = 255;

// The longest start of the text that takes at most the given number of bytes in UTF-8.
juce::String firstBytesOf(const juce::String& text, size_t maxBytes);
} // namespace FileNameBytes
