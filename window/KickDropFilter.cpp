#include "KickDropFilter.h"

#include "engine/KickLibrary.h"

bool KickDropFilter::isAbsolute(const juce::String& path)
{
    // The framework takes a leading "~" for the home folder; a dropped name never means that.
    return juce::File::isAbsolutePath(path) && !path.startsWithChar('~');
}

bool KickDropFilter::accepts(const juce::StringArray& paths)
{
    for (const auto& path : paths)
    {
        if (!isAbsolute(path))
            continue;
        const juce::File file(path);
        if (file.isDirectory() || KickLibrary::hasSupportedExtension(file))
            return true;
    }
    return false;
}

juce::StringArray KickDropFilter::absolutePaths(const juce::StringArray& paths)
{
    juce::StringArray result;
    for (const auto& path : paths)
        if (isAbsolute(path))
            result.add(juce::File(path).getFullPathName());
    return result;
}
