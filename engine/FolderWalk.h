#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

// Walks a folder tree as the user sees it, links included, but enters every folder only once,
// known by what it is on the disk (its device and inode, as find and fts know it), and never
// follows a link to the start or to a folder that holds it. The framework's own cycle test
// compares link targets as written and resolves nothing, so a link to "/" or to a parent would be
// walked for ever; and any test by path text can be fooled by names.
class FolderWalk
{
public:
    struct Found
    {
        juce::Array<juce::File> files;
        // The sub-folders entered, by the path the walk reached them through.
        juce::Array<juce::File> folders;
    };

    struct Entry
    {
        juce::File file;
        bool isFolder = false;
        bool isLink = false;
    };

    // Asked with the real path of each sub-folder before it is entered.
    using FolderTest = std::function<bool(const juce::File& realFolder)>;

    // Everything below start (hidden entries included), depth first in the order the folders
    // list them; folders reached through a link are entered after the rest, so a folder that is
    // also linked is found by its own path. With recursive false, only what lies directly inside.
    static Found walk(const juce::File& start, bool recursive, const FolderTest& mayEnter = {});

    // What lies directly inside the folder, each at its exact name, in the order the folder lists
    // it; a link counts as a folder when it leads to one.
    static std::vector<Entry> entriesOf(const juce::File& folder);

    // The path with every link resolved; a part that does not exist yet is kept as written.
    static juce::File realPathOf(const juce::File& file);

    // Whether the folder holds no entry at all, hidden ones included.
    static bool isEmptyFolder(const juce::File& folder);

    // Whether the one real path is the other or lies inside it.
    static bool isSameOrInside(const juce::File& realPath, const juce::File& realFolder);
};
