/*
 * Creates drag folders and clears ".wav" files out of them through direct POSIX calls, judging
 * each entry by lstat, which describes a link itself and not its target. Both clean-ups share
 * removeWavFilesBefore: one passes a cut-off taken from the caller's clock, the other first picks
 * out old folders and then passes the largest possible time, so that file age no longer counts. A
 * deletion that fails is passed over without a report. No state is kept between calls.
 */
#include "DragFolder.h"

#include "ChildFile.h"

#include <cerrno>
#include <dirent.h>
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
    // The cast comes before the multiplication so that it is done in 64 bits. 2 s and 345678901 ns
    // give 2345.
    return static_cast<juce::int64>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
}

juce::StringArray entryNames(const juce::File& folder)
{
    juce::StringArray names;
    // All names are gathered before the caller deletes anything, so no directory stream is read
    // while its folder changes. A folder that cannot be opened gives an empty list.
    if (auto* dir = ::opendir(folder.getFullPathName().toRawUTF8()))
    {
        while (const auto* entry = ::readdir(dir))
        {
            const juce::String name = juce::String::fromUTF8(entry->d_name);
            if (name != "." && name != "..")
                names.add(name);
        }
        ::closedir(dir);
    }
    return names;
}
// A link is removed itself; what it points at is never touched.
void removeWavFilesBefore(const juce::File& folder, juce::int64 cutOffMs)
{
    for (const auto& name : entryNames(folder))
    {
        if (!name.endsWith(wavSuffix))
            continue;
        const auto file = ChildFile::named(folder, name);
        struct stat info;
        // A folder named like a ".wav" file is passed over. The comparison is strict: a file
        // modified exactly at the cut-off stays.
        if (statWithoutFollowing(file, info) && (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)) &&
            modificationMs(info) < cutOffMs)
            ::unlink(file.getFullPathName().toRawUTF8());
    }
}
} // namespace

juce::File DragFolder::location()
{
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory)
        .getChildFile(".cache")
        .getChildFile("ZUB Drag");
}

bool DragFolder::prepare(const juce::File& folder)
{
    folder.getParentDirectory().createDirectory();
    const auto path = folder.getFullPathName();
    // EEXIST also covers a file or a link of that name, so success here proves nothing until the
    // lstat below.
    if (::mkdir(path.toRawUTF8(), ownerOnly) != 0 && errno != EEXIST)
        return false;

    struct stat info;
    if (!statWithoutFollowing(folder, info) || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    // Mode 0755 leaves 0055 under the mask and is tightened to 0700; a folder already at 0700
    // needs no chmod.
    return (info.st_mode & groupAndOthers) == 0 || ::chmod(path.toRawUTF8(), ownerOnly) == 0;
}

void DragFolder::removeStaleFiles(const juce::File& folder, juce::int64 nowMs, juce::int64 lifetimeMs)
{
    removeWavFilesBefore(folder, nowMs - lifetimeMs);
}

void DragFolder::removeStaleInstanceFolders(const juce::File& dragFolder, const juce::File& keep,
                                            juce::int64 nowMs)
{
    for (const auto& name : entryNames(dragFolder))
    {
        const auto folder = ChildFile::named(dragFolder, name);
        struct stat info;
        // A folder's own modification time moves when entries are added, removed or renamed, not
        // when a file inside is rewritten.
        if (!isInstanceId(name) || folder == keep || !statWithoutFollowing(folder, info) ||
            !S_ISDIR(info.st_mode) || modificationMs(info) >= nowMs - otherFolderLifetimeMs)
            continue;

        // With this cut-off age spares no file. rmdir then succeeds only on an empty folder, so
        // anything else inside keeps the folder.
        removeWavFilesBefore(folder, std::numeric_limits<juce::int64>::max());
        ::rmdir(folder.getFullPathName().toRawUTF8());
    }
}

bool DragFolder::isInstanceId(const juce::String& name)
{
    static const juce::String pattern{"xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx"};
    if (name.length() != pattern.length())
        return false;
    for (int i = 0; i < pattern.length(); ++i)
    {
        const auto c = name[i];
        // Only lower-case digits pass, so an id written in upper case is not recognised and its
        // folder is left alone.
        const bool ok = pattern[i] == '-' ? c == '-' : juce::String("0123456789abcdef").containsChar(c);
        if (!ok)
            return false;
    }
    return true;
}
