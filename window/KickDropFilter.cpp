/*
 * Reads dropped paths through PathBytes::fileAt and passes over those that come back as an empty
 * File, so a drop holding nothing else is refused, and an empty list gives an empty result.
 */
#include "KickDropFilter.h"

#include "engine/KickLibrary.h"
#include "engine/PathBytes.h"

bool KickDropFilter::accepts(const juce::StringArray& paths)
{
    for (const auto& path : paths)
    {
        const auto file = PathBytes::fileAt(path);
        if (file != juce::File() && (file.isDirectory() || KickLibrary::hasSupportedExtension(file)))
            return true;
    }
    return false;
}

juce::StringArray KickDropFilter::absolutePaths(const juce::StringArray& paths)
{
    juce::StringArray result;
    for (const auto& path : paths)
        if (const auto file = PathBytes::fileAt(path); file != juce::File())
            result.add(file.getFullPathName());
    return result;
}
