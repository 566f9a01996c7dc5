#pragma once

#include <juce_core/juce_core.h>

// Children built from names read from disk or dropped in. The framework reads a name that starts
// with "~" as the home folder; a leading "./" keeps every name inside its folder.
namespace ChildFile
{
inline juce::File named(const juce::File& folder, const juce::String& name)
{
    return folder.getChildFile("./" + name);
}

// The first name of stem and suffix that is free in the folder, numbered as the framework numbers
// them (Kick.wav, Kick2.wav; Kick 1_2.wav; Kick (2).wav), but read at its bytes: the framework
// misreads a stem that is not UTF-8 and numbers "Caf\xe9 (1)" as "Caf\xe9 (1(1)".
juce::File nonexistent(const juce::File& folder, const juce::String& stem, const juce::String& suffix);
} // namespace ChildFile
