#include "FreedesktopTrash.h"

#include "CheckedCopy.h"
#include "ChildFile.h"
#include "FileNameBytes.h"
#include "FolderWalk.h"
#include "MissingFolders.h"
#include "PathBytes.h"
#include "PercentEncoding.h"
#include "Utf8Text.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr mode_t ownerOnly = 0700;
constexpr mode_t ownerReadWrite = 0600;
constexpr int maxNameAttempts = 10000;
const juce::String infoSuffix{".trashinfo"};

bool statFollowing(const juce::File& file, struct stat& info)
{
    return ::stat(file.getFullPathName().toRawUTF8(), &info) == 0;
}

// Uses lstat so that a dangling link counts as existing: it can be trashed, and its name in the
// trash counts as taken.
bool exists(const juce::File& file)
{
    struct stat info;
    return ::lstat(file.getFullPathName().toRawUTF8(), &info) == 0;
}

// A shared volume's trash counts only when it is a real folder of this user: anyone may have
// made the name first.
bool makeOwnerOnlyFolder(const juce::File& folder, bool mustBeOwn)
{
    const auto path = folder.getFullPathName();
    if (::mkdir(path.toRawUTF8(), ownerOnly) != 0 && errno != EEXIST)
        return false;
    // The home trash may be a link to a folder, since isDirectory follows links; the lstat below
    // refuses one on a volume.
    if (!mustBeOwn)
        return folder.isDirectory();
    struct stat info;
    return ::lstat(path.toRawUTF8(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

// The sticky bit keeps users from removing or renaming each other's entries in a folder all can
// write to. A link is refused even if its target has the bit.
bool isStickyFolder(const juce::File& folder)
{
    struct stat info;
    return ::lstat(folder.getFullPathName().toRawUTF8(), &info) == 0 && S_ISDIR(info.st_mode) &&
           (info.st_mode & S_ISVTX) != 0;
}

// The device of the path's nearest existing folder: the home trash need not exist yet.
bool deviceOfNearestExisting(juce::File file, dev_t& device)
{
    struct stat info;
    while (!statFollowing(file, info))
    {
        const auto parent = PathBytes::parent(file);
        if (PathBytes::same(parent, file))
            return false;
        file = parent;
    }
    device = info.st_dev;
    return true;
}

// The top folder of the volume that holds the file: its real folder's highest ancestor on the
// same device. None when the file is a volume of its own.
juce::File topFolderOfVolume(const juce::File& file, dev_t device)
{
    auto top = FolderWalk::realPathOf(PathBytes::parent(file));
    struct stat info;
    if (top == juce::File() || !statFollowing(top, info) || info.st_dev != device)
        return {};
    for (auto parent = PathBytes::parent(top);
         !PathBytes::same(parent, top) && statFollowing(parent, info) && info.st_dev == device;
         parent = PathBytes::parent(top))
        top = parent;
    return top;
}
} // namespace

FreedesktopTrash::FreedesktopTrash(juce::File trashFolder, juce::File volumeTopFolder)
    : folder(std::move(trashFolder)), topFolder(std::move(volumeTopFolder))
{
}

juce::File FreedesktopTrash::homeTrashFolder()
{
    // Taken as bytes: the framework sizes a text of a single pointer by decoding it, and a stray
    // byte can end that count early.
    if (const char* dataHome = std::getenv("XDG_DATA_HOME"))
        if (const auto folder = PathBytes::fileAt(Utf8Text::fromBytes(dataHome)); folder != juce::File())
            return ChildFile::named(folder, "Trash");
    return ChildFile::named(juce::File::getSpecialLocation(juce::File::userHomeDirectory),
                            ".local/share/Trash");
}

std::vector<FreedesktopTrash> FreedesktopTrash::trashesFor(const juce::File& file)
{
    std::vector<FreedesktopTrash> trashes;
    const auto home = homeTrashFolder();
    struct stat info;
    dev_t homeDevice = 0;
    // lstat gives the device the entry itself lies on, so a link is trashed on its own volume and
    // not its target's. On the home trash's device the list holds the home trash alone.
    if (::lstat(file.getFullPathName().toRawUTF8(), &info) == 0 &&
        deviceOfNearestExisting(home, homeDevice) && info.st_dev != homeDevice)
    {
        const auto top = topFolderOfVolume(file, info.st_dev);
        if (top != juce::File())
        {
            const juce::String uid(static_cast<juce::int64>(::geteuid()));
            const auto shared = ChildFile::named(top, ".Trash");
            // For user 1000 the order is .Trash/1000, if the shared folder qualifies, then
            // .Trash-1000. Neither is created here.
            if (isStickyFolder(shared))
                trashes.emplace_back(ChildFile::named(shared, uid), top);
            trashes.emplace_back(ChildFile::named(top, ".Trash-" + uid), top);
        }
    }
    // Comes last and is always added, so the list is never empty.
    trashes.emplace_back(home);
    return trashes;
}

bool FreedesktopTrash::moveToTrash(const juce::File& file) const
{
    if (!exists(file) || !createFolders())
        return false;

    const auto files = ChildFile::named(folder, "files");
    const auto info = ChildFile::named(folder, "info");
    const auto deletion = juce::Time::getCurrentTime().formatted("%Y-%m-%dT%H:%M:%S");
    const auto text = "[Trash Info]\nPath=" + PercentEncoding::encode(originalPath(file)) +
                      "\nDeletionDate=" + deletion + "\n";

    for (int attempt = 1; attempt <= maxNameAttempts; ++attempt)
    {
        const auto name = nameInTrash(file, attempt);
        const auto infoFile = ChildFile::named(info, name + infoSuffix);
        // Creating the info file exclusively reserves the name against other programs.
        const int fd =
            ::open(infoFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL, ownerReadWrite);
        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;
            return false;
        }

        const auto target = ChildFile::named(files, name);
        const bool nameFree = !exists(target);
        const bool written =
            nameFree && CheckedCopy::writeAll(fd, text.toRawUTF8(), text.getNumBytesAsUTF8());
        ::close(fd);
        if (written && CheckedCopy::move(file, target))
            return true;

        ::unlink(infoFile.getFullPathName().toRawUTF8());
        if (nameFree)
            return false;
    }
    return false;
}

juce::String FreedesktopTrash::nameInTrash(const juce::File& file, int attempt)
{
    auto stem = PathBytes::stem(file);
    auto extension = PathBytes::extension(file);
    const auto counter = attempt == 1 ? juce::String() : "." + juce::String(attempt);
    const auto fixedBytes = Utf8Text::bytesIn(infoSuffix) + Utf8Text::bytesIn(counter);
    if (fixedBytes + Utf8Text::bytesIn(extension) > FileNameBytes::limit)
    {
        // An extension too long to keep is shortened as part of the stem.
        stem = PathBytes::fileName(file);
        extension.clear();
    }
    const auto stemBytes = FileNameBytes::limit - fixedBytes - Utf8Text::bytesIn(extension);
    return FileNameBytes::firstBytesOf(stem, stemBytes) + counter + extension;
}

bool FreedesktopTrash::createFolders() const
{
    const bool onVolume = topFolder != juce::File();
    if (!onVolume)
        MissingFolders::create(PathBytes::parent(folder));
    return makeOwnerOnlyFolder(folder, onVolume) &&
           makeOwnerOnlyFolder(ChildFile::named(folder, "files"), onVolume) &&
           makeOwnerOnlyFolder(ChildFile::named(folder, "info"), onVolume);
}

// A volume's trash records the path below the volume's top folder, as the layout asks.
juce::String FreedesktopTrash::originalPath(const juce::File& file) const
{
    const auto realFolder = FolderWalk::realPathOf(PathBytes::parent(file));
    if (topFolder == juce::File() || realFolder == juce::File())
        return file.getFullPathName();
    const auto real = ChildFile::named(realFolder, PathBytes::fileName(file));
    return PathBytes::isInside(real, topFolder) ? PathBytes::relative(real, topFolder)
                                                : real.getFullPathName();
}
