#pragma once

#include <juce_core/juce_core.h>

// Writes another sample rate into a WAV file's format chunk, as a broken or hostile file may
// claim one that no writer would make.
namespace WavHeaderRate
{
// False when the file has no format chunk or cannot be rewritten.
bool set(const juce::File& wav, juce::uint32 rate);
} // namespace WavHeaderRate
