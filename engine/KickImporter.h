#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// Copies dropped kick files and folders into a folder of the User Kicks tree. Nothing outside
// User Kicks, and nothing in its sort history, is ever written; a dropped folder becomes a
// sub-folder with its inner structure.
class KickImporter
{
public:
    KickImporter(juce::File userKicksFolder, juce::File dragFolder);

    // Full paths of the new files, in the order they were copied.
    juce::StringArray import(const juce::StringArray& droppedPaths, const juce::File& destination) const;

    // The first free name for the source's file name in the folder (Kick.wav, Kick2.wav, ...),
    // always a direct child of the folder.
    static juce::File freeTargetFor(const juce::File& folder, const juce::File& source);

private:
    struct WorkItem
    {
        juce::String source;
        juce::String relativeFolder;
    };

    std::vector<WorkItem> buildWorkList(const juce::StringArray& droppedPaths) const;
    bool isImportableFolder(const juce::File& folder) const;
    bool isImportableSource(const juce::File& source) const;
    bool isInsideUserKicks(const juce::File& folder) const;
    bool isWritableFolder(const juce::File& folder) const;
    bool meetsUserKicks(const juce::File& realFolder) const;

    juce::File userKicks;
    // Real paths, every link resolved, so that no link can pass for another folder.
    juce::File realUserKicks;
    juce::File realDrag;
    juce::File realSortHistory;
};
