/*
 * Copies dropped audio files and folders into User Kicks. The drop is first flattened into a
 * complete work list, so files copied by the import cannot join it. Each item is then checked,
 * given a folder and a free name, and copied; an item that fails is skipped and the rest go on.
 * Only paths of finished copies are returned. Containment tests mostly use real paths, so links do
 * not hide where a folder lies.
 */
#include "KickImporter.h"

#include "CheckedCopy.h"
#include "ChildFile.h"

#include "FolderWalk.h"
#include "KickFileReader.h"
#include "KickLibrary.h"
#include "MissingFolders.h"
#include "PathBytes.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
bool isReadableAudio(const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    return KickFileReader::open(file, formats) != nullptr;
}
} // namespace

// The real paths are resolved once, here. Two of them are derived from userKicks, which must
// therefore be declared before them.
KickImporter::KickImporter(juce::File userKicksFolder, juce::File dragFolder)
    : userKicks(std::move(userKicksFolder)), realUserKicks(FolderWalk::realPathOf(userKicks)),
      realDrag(FolderWalk::realPathOf(dragFolder)),
      realSortHistory(FolderWalk::realPathOf(ChildFile::named(userKicks, KickLibrary::sortHistoryFolderName)))
{
}

juce::StringArray KickImporter::import(const juce::StringArray& droppedPaths,
                                       const juce::File& destination) const
{
    juce::StringArray imported;
    // The check comes first so that no folder is created in a refused place.
    if (!isWritableFolder(destination) || !MissingFolders::create(destination).wasOk())
        return imported;

    for (const auto& item : buildWorkList(droppedPaths))
    {
        // A dropped path is always absolute: the framework would read "~" as the home folder.
        const auto source = PathBytes::fileAt(item.source);
        if (source == juce::File() || !isImportableSource(source))
            continue;

        const auto folder =
            item.relativeFolder.isEmpty() ? destination : ChildFile::named(destination, item.relativeFolder);
        // Checked again for each item: a dropped folder with the sort history's name would
        // otherwise land in it.
        if (!isWritableFolder(folder) || !MissingFolders::create(folder).wasOk())
            continue;

        const auto existing = ChildFile::named(folder, PathBytes::fileName(source));
        // Same name and same size counts as already imported, without comparing contents; with
        // another size the kick is copied under a free name.
        if (existing.existsAsFile() && existing.getSize() == source.getSize())
            continue;

        const auto target = freeTargetFor(folder, source);
        if (PathBytes::same(PathBytes::parent(target), folder) && CheckedCopy::copy(source, target))
            imported.add(target.getFullPathName());
    }
    return imported;
}

juce::File KickImporter::freeTargetFor(const juce::File& folder, const juce::File& source)
{
    return ChildFile::nonexistent(folder, PathBytes::stem(source), PathBytes::extension(source));
}

std::vector<KickImporter::WorkItem> KickImporter::buildWorkList(const juce::StringArray& droppedPaths) const
{
    std::vector<WorkItem> items;
    for (const auto& path : droppedPaths)
    {
        const auto dropped = PathBytes::fileAt(path);
        if (!dropped.isDirectory())
        {
            // Paths that do not exist come through here as well and are dropped later by
            // isImportableSource().
            items.push_back({path, {}});
            continue;
        }
        if (!isImportableFolder(dropped))
            continue;

        const auto name = PathBytes::fileName(dropped);
        const auto found =
            FolderWalk::walk(dropped, true, [this](const juce::File& real) { return !meetsUserKicks(real); });
        for (const auto& file : found.files)
        {
            const auto inner = getRelativeKickPath(PathBytes::parent(file), dropped);
            // Putting the dropped folder's own name in front keeps it as a subfolder of the
            // destination.
            items.push_back({file.getFullPathName(), PathBytes::joined(name, inner)});
        }
    }
    return items;
}

bool KickImporter::isImportableFolder(const juce::File& folder) const
{
    return !meetsUserKicks(FolderWalk::realPathOf(folder));
}

bool KickImporter::isImportableSource(const juce::File& source) const
{
    // The order matters: the regular-file test keeps pipes from being opened, and the costliest
    // test, opening the audio, comes last. Files from the drag folder are refused.
    return KickFileReader::isRegularFile(source) && KickLibrary::hasSupportedExtension(source) &&
           !FolderWalk::isSameOrInside(FolderWalk::realPathOf(source), realDrag) && isReadableAudio(source);
}

bool KickImporter::isInsideUserKicks(const juce::File& folder) const
{
    return PathBytes::same(folder, userKicks) || PathBytes::isInside(folder, userKicks);
}

// Nothing writes the sort history, which every listing skips: kicks put there could never be seen.
bool KickImporter::isWritableFolder(const juce::File& folder) const
{
    return isInsideUserKicks(folder) &&
           !FolderWalk::isSameOrInside(FolderWalk::realPathOf(folder), realSortHistory);
}

// The folder is User Kicks, lies inside it or holds it.
bool KickImporter::meetsUserKicks(const juce::File& realFolder) const
{
    // Both directions count: with User Kicks at /m/Kicks, both /m/Kicks/A and /m meet it, while
    // /m/Other does not.
    return FolderWalk::isSameOrInside(realFolder, realUserKicks) ||
           FolderWalk::isSameOrInside(realUserKicks, realFolder);
}
