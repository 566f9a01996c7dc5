#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The desktop's trash in the freedesktop.org layout: the file goes into
// "files" and a ".trashinfo" with its original path and the date goes into "info", so the
// desktop can put it back.
class FreedesktopTrash
{
public:
    // A trash folder. A volume's own trash (its top folder given) records paths relative to that
    // folder, and since it lies where others can write, it is used only as this user's own folder.
    explicit FreedesktopTrash(juce::File trashFolder, juce::File volumeTopFolder = {});

    // The user's home trash: $XDG_DATA_HOME/Trash, else ~/.local/share/Trash.
    static juce::File homeTrashFolder();

    // The trashes to offer a file to, in order. A file on another volume than the home trash goes
    // to that volume's own trash, where a rename suffices: $topdir/.Trash/$uid when an
    // administrator made $topdir/.Trash (sticky, no link), else $topdir/.Trash-$uid. The home
    // trash comes last, copying across volumes only when no trash of the file's volume took it.
    static std::vector<FreedesktopTrash> trashesFor(const juce::File& file);

    // Creates the trash when it is missing, then moves the file in; false, with the file left
    // where it was, when any step fails.
    bool moveToTrash(const juce::File& file) const;

    // The file's name inside the trash at the given attempt ("Kick.wav", "Kick.2.wav", ...), its
    // stem shortened, never inside a character, until the name's ".trashinfo" fits a file name.
    static juce::String nameInTrash(const juce::File& file, int attempt);

private:
    bool createFolders() const;
    juce::String originalPath(const juce::File& file) const;

    juce::File folder;
    juce::File topFolder;
};
