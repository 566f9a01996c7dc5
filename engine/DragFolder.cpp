/*
 * Creates and checks a private folder for dragged-out audio, and clears old files from it by
 * modification time. Both clean-up methods go through one helper that unlinks ".wav" entries older
 * than a cut-off; they differ in that cut-off and in whether the folder itself goes too. Entries
 * are examined with lstat, so a link is seen as a link. No state is kept between calls: the caller
 * passes in the folder and the current time in milliseconds.
 */
#include "DragFolder.h"

#include "ChildFile.h"
#include "FolderWalk.h"
#include "MissingFolders.h"
#include "PathBytes.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr mode_t ownerOnly = 0700;
constexpr mode_t groupAndOthers = 0077;
const juce::String wavSuffix{".wav"};

bool statWithoutFollowing(const juce::File& file, struct stat& info)
{
    return ::lstat(file.getFullPathName().toRawUTF8(), &info) == 0;
}

juce::int64 modificationMs(const struct stat& info)
{
    // Widened before multiplying so the product is 64-bit. Nanoseconds are cut, not rounded: 12 s
    // and 345678901 ns give 12345.
    return static_cast<juce::int64>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
}

// A link is removed itself; what it points at is never touched.
void removeWavFilesBefore(const juce::File& folder, juce::int64 cutOffMs)
{
    for (const auto& entry : FolderWalk::entriesOf(folder))
    {
        const auto& file = entry.file;
        if (!PathBytes::fileName(file).endsWith(wavSuffix))
            continue;
        struct stat info;
        if (statWithoutFollowing(file, info) && (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)) &&
            modificationMs(info) < cutOffMs)
            ::unlink(file.getFullPathName().toRawUTF8());
    }
}
} // namespace

juce::File DragFolder::location()
{
    return ChildFile::named(juce::File::getSpecialLocation(juce::File::userHomeDirectory), ".cache/ZUB Drag");
}

bool DragFolder::prepare(const juce::File& folder)
{
    MissingFolders::create(PathBytes::parent(folder));
    const auto path = folder.getFullPathName();
    // EEXIST is no failure, as an earlier run or another instance may have made the folder; the
    // checks below decide whether it is acceptable.
    if (::mkdir(path.toRawUTF8(), ownerOnly) != 0 && errno != EEXIST)
        return false;

    struct stat info;
    if (!statWithoutFollowing(folder, info) || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    // Mode 0755 leaves 0055 under the mask, so it is tightened to 0700; a folder already at 0700
    // needs no chmod.
    return (info.st_mode & groupAndOthers) == 0 || ::chmod(path.toRawUTF8(), ownerOnly) == 0;
}

void DragFolder::removeStaleFiles(const juce::File& folder, juce::int64 nowMs, juce::int64 lifetimeMs)
{
    // With now at 1000000 and a lifetime of 300000 the cut-off is 700000; a file stamped exactly
    // 700000 stays.
    removeWavFilesBefore(folder, nowMs - lifetimeMs);
}

void DragFolder::removeStaleInstanceFolders(const juce::File& dragFolder, const juce::File& keep,
                                            juce::int64 nowMs)
{
    for (const auto& entry : FolderWalk::entriesOf(dragFolder))
    {
        const auto& folder = entry.file;
        struct stat info;
        if (!isInstanceId(PathBytes::fileName(folder)) || PathBytes::same(folder, keep) ||
            !statWithoutFollowing(folder, info) || !S_ISDIR(info.st_mode) ||
            modificationMs(info) >= nowMs - otherFolderLifetimeMs)
            continue;

        // The largest cut-off takes the ".wav" files whatever their age. rmdir then succeeds only
        // on an empty folder, so one holding anything else survives.
        removeWavFilesBefore(folder, std::numeric_limits<juce::int64>::max());
        ::rmdir(folder.getFullPathName().toRawUTF8());
    }
}

// Read by bytes: the framework decodes an overlong form of a digit or a letter as that character.
bool DragFolder::isInstanceId(const juce::String& name)
{
    static constexpr char pattern[] = "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx";
    const auto* bytes = name.toRawUTF8();
    // sizeof counts the closing zero, hence the minus one: 36 bytes. Checking the length first
    // keeps bytes[i] inside the name in the loop.
    if (std::strlen(bytes) != sizeof(pattern) - 1)
        return false;
    for (size_t i = 0; pattern[i] != 0; ++i)
    {
        const char c = bytes[i];
        const bool isHex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        if (pattern[i] == '-' ? c != '-' : !isHex)
            return false;
    }
    return true;
}
