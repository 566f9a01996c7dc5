#pragma once

#include <juce_core/juce_core.h>

// The per-user folder that drag-out files are written into, one sub-folder per instance, and
// its clean-up. It lives in the user's own cache folder, never in the shared temporary folder,
// and is refused when it is a link or belongs to someone else.
class DragFolder
{
public:
    static constexpr juce::int64 ownFileLifetimeMs = 300000;
    static constexpr juce::int64 otherFolderLifetimeMs = 86400000;

    // The user's cache folder's "ZUB Drag" (not created).
    static juce::File location();

    // Creates the folder (owner only) when it is missing; false unless it is then a real
    // folder of this user.
    static bool prepare(const juce::File& folder);

    // Deletes the folder's ".wav" files last modified before now minus the lifetime.
    static void removeStaleFiles(const juce::File& folder, juce::int64 nowMs, juce::int64 lifetimeMs);

    // Deletes other instances' folders last modified more than a day ago: only folders named by
    // an instance id, only the ".wav" files in them, never following a link.
    static void removeStaleInstanceFolders(const juce::File& dragFolder, const juce::File& keep,
                                           juce::int64 nowMs);

    static bool isInstanceId(const juce::String& name);
};
