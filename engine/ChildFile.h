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

inline juce::File nonexistent(const juce::File& folder, const juce::String& stem, const juce::String& suffix)
{
    return folder.getNonexistentChildFile("./" + stem, suffix, false);
}
} // namespace ChildFile
