#pragma once

#include <juce_core/juce_core.h>

// The desktop's trash in the freedesktop.org layout: the file goes into
// "files" and a ".trashinfo" with its original path and the date goes into "info", so the
// desktop can put it back.
class FreedesktopTrash
{
public:
    explicit FreedesktopTrash(juce::File trashFolder);

    // The user's home trash: $XDG_DATA_HOME/Trash, else ~/.local/share/Trash.
    static juce::File homeTrashFolder();

    // Creates the trash when it is missing, then moves the file in; false, with the file left
    // where it was, when any step fails.
    bool moveToTrash(const juce::File& file) const;

    // The percent-encoded form of an absolute path that a ".trashinfo" holds.
    static juce::String encodePath(const juce::String& path);

private:
    bool createFolders() const;

    juce::File folder;
};
