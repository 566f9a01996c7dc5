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
// The framework reads "~" as the home folder and resolves a relative path against the working
// folder; a dropped path is always absolute.
bool isAbsolute(const juce::String& path)
{
    return path.startsWithChar(juce::File::getSeparatorChar());
}

juce::File childOf(const juce::File& folder, const juce::String& relativePath)
{
    return relativePath.isEmpty() ? folder : ChildFile::named(folder, relativePath);
}

bool isReadableAudio(const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    return KickFileReader::open(file, formats) != nullptr;
}
} // namespace

KickImporter::KickImporter(juce::File userKicksFolder, juce::File dragFolder)
    : userKicks(std::move(userKicksFolder)), realUserKicks(FolderWalk::realPathOf(userKicks)),
      realDrag(FolderWalk::realPathOf(dragFolder)),
      realSortHistory(FolderWalk::realPathOf(userKicks.getChildFile(KickLibrary::sortHistoryFolderName)))
{
}

juce::StringArray KickImporter::import(const juce::StringArray& droppedPaths,
                                       const juce::File& destination) const
{
    juce::StringArray imported;
    if (!isWritableFolder(destination) || !MissingFolders::create(destination).wasOk())
        return imported;

    for (const auto& item : buildWorkList(droppedPaths))
    {
        if (!isAbsolute(item.source))
            continue;
        const juce::File source(item.source);
        if (!isImportableSource(source))
            continue;

        const auto folder = childOf(destination, item.relativeFolder);
        if (!isWritableFolder(folder) || !MissingFolders::create(folder).wasOk())
            continue;

        const auto existing = ChildFile::named(folder, PathBytes::fileName(source));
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
        const juce::File dropped = isAbsolute(path) ? juce::File(path) : juce::File();
        if (!dropped.isDirectory())
        {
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
            items.push_back({file.getFullPathName(), inner.isEmpty() ? name : name + "/" + inner});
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
    return FolderWalk::isSameOrInside(realFolder, realUserKicks) ||
           FolderWalk::isSameOrInside(realUserKicks, realFolder);
}
