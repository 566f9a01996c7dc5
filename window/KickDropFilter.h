#pragma once

#include <juce_core/juce_core.h>

// Which dropped paths the panel takes. Only absolute paths count: a drag source may send relative
// names or URLs of other schemes, which name no file here and are skipped; a leading "~" is no
// home folder either. Paths are read at their bytes.
class KickDropFilter
{
public:
    // True as soon as one absolute path is an existing folder or has a supported audio extension;
    // only names are tested, no file is opened.
    static bool accepts(const juce::StringArray& paths);

    // The full path names of the absolute paths, in the dropped order.
    static juce::StringArray absolutePaths(const juce::StringArray& paths);
};
