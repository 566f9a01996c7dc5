#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// The per-user data folder (not created): the user's application-data folder, "Quarrow", "ZUB".
juce::File getUserDataFolder();

// The per-user data folder's "User Kicks" (not created).
juce::File getUserKicksFolder();

// The file's path below root with "/" separators; empty when it is root or not inside it.
juce::String getRelativeKickPath(const juce::File& file, const juce::File& root);

// Where kicks are found on disk and how they are listed. Every call reads the disk afresh; the
// roots are arguments so that the rules can be used on any folder.
class KickLibrary
{
public:
    static const juce::String factoryFolderName;
    static const juce::String sortHistoryFolderName;

    // "ZUB Presets" beside the bundle that holds the module file (or beside the module file),
    // else "Presets" under Quarrow/ZUB in the machine-wide folder, else the first candidate.
    static juce::File findFactoryKicksFolder(const juce::File& moduleFile,
                                             const juce::File& programDataFolder);

    // Kick files directly inside the folder, in natural order of their names.
    static juce::Array<juce::File> listFactoryKicks(const juce::File& folder);

    // Kick files at any depth below root outside the sort history, in natural order of their
    // relative paths.
    static juce::Array<juce::File> listUserKicks(const juce::File& root);

    // Relative names of the shown folders below root, in natural order.
    static juce::StringArray listUserKickFolders(const juce::File& root);

    // The folder a relative name stands for, never outside root (not created).
    static juce::File resolveFolder(const juce::File& root, const juce::String& name);

    // Relative name of the folder below root that holds the kick; empty at the top or outside.
    static juce::String getSubfolder(const juce::File& kick, const juce::File& root);

    // Lower-case extensions with a leading "." of every format the manager holds, in order.
    static juce::StringArray buildSupportedExtensions(const juce::AudioFormatManager& formats);

    // The same for a fresh set of the framework's basic formats.
    static juce::StringArray buildSupportedExtensions();

    // The extensions of the framework's basic formats, built once per process.
    static const juce::StringArray& getSupportedExtensions();

    // The file's lower-cased extension is a supported one.
    static bool hasSupportedExtension(const juce::File& file);

    static bool compareNatural(const juce::String& a, const juce::String& b);
};
