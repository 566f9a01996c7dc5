/*
 * Lists folders with readdir and walks trees with an explicit stack instead of recursion. Each
 * stack level holds a folder's real path, its entries and the position reached. Links to folders
 * wait in a queue until the stack is empty, then are entered one at a time, each with its whole
 * subtree. One set of device and inode pairs, filled with the start and its ancestors first,
 * decides whether a folder may still be entered.
 */
#include "FolderWalk.h"

#include "ChildFile.h"
#include "PathBytes.h"
#include "Utf8Text.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <functional>
#include <sys/stat.h>
#include <unordered_set>

namespace
{
struct FolderId
{
    dev_t device;
    ino_t inode;

    bool operator==(const FolderId& other) const { return device == other.device && inode == other.inode; }
};

struct FolderIdHash
{
    size_t operator()(const FolderId& id) const
    {
        // The shift keeps equal device and inode numbers from cancelling to zero.
        return std::hash<ino_t>()(id.inode) ^ (std::hash<dev_t>()(id.device) << 1);
    }
};

using FolderIds = std::unordered_set<FolderId, FolderIdHash>;

// What the folder is on the disk, links followed; false when it is no folder (any more).
bool idOf(const juce::File& folder, FolderId& id)
{
    struct stat info;
    if (::stat(folder.getFullPathName().toRawUTF8(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    id = {info.st_dev, info.st_ino};
    return true;
}

// The start and every folder above it, entered from the outset: a link to any of them leads back
// out of the tree.
FolderIds holdersOf(const juce::File& realStart)
{
    FolderIds holders;
    for (auto folder = realStart;;)
    {
        if (FolderId id{}; idOf(folder, id))
            holders.insert(id);
        const auto parent = PathBytes::parent(folder);
        // The root is its own parent, which ends the climb.
        if (PathBytes::same(parent, folder))
            return holders;
        folder = parent;
    }
}

// Some file systems list no type, so DT_UNKNOWN is settled by lstat, which reports a link as a
// link. An entry that has vanished meanwhile stays unknown and counts as neither link nor folder.
unsigned char typeOf(const juce::File& file, unsigned char listedType)
{
    if (listedType != DT_UNKNOWN)
        return listedType;
    struct stat info;
    if (::lstat(file.getFullPathName().toRawUTF8(), &info) != 0)
        return DT_UNKNOWN;
    return static_cast<unsigned char>(IFTODT(info.st_mode));
}
} // namespace

// Read here rather than by the framework's iterator, which sizes each name by decoding it: a
// Latin-1 "\xe0" decodes as the end of the name, and the name is then written past its buffer.
// The type the folder lists spares a look-up of every file.
std::vector<FolderWalk::Entry> FolderWalk::entriesOf(const juce::File& folder)
{
    std::vector<Entry> entries;
    auto* dir = ::opendir(folder.getFullPathName().toRawUTF8());
    // A folder that cannot be opened gives the same empty list as one with nothing in it.
    if (dir == nullptr)
        return entries;
    while (const auto* listed = ::readdir(dir))
    {
        if (std::strcmp(listed->d_name, ".") == 0 || std::strcmp(listed->d_name, "..") == 0)
            continue;
        Entry entry{ChildFile::named(folder, Utf8Text::fromBytes(listed->d_name))};
        const auto type = typeOf(entry.file, listed->d_type);
        entry.isLink = type == DT_LNK;
        // Only a link costs a further look-up here, to learn whether its target is a folder.
        entry.isFolder = type == DT_DIR || (entry.isLink && entry.file.isDirectory());
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    return entries;
}

FolderWalk::Found FolderWalk::walk(const juce::File& start, bool recursive, const FolderTest& mayEnter)
{
    Found found;
    if (!start.isDirectory())
        return found;

    struct Level
    {
        juce::File real;
        std::vector<Entry> entries;
        size_t next = 0;
    };

    const auto startReal = realPathOf(start);
    auto entered = holdersOf(startReal);
    std::vector<Level> levels{{startReal, entriesOf(start)}};
    std::deque<juce::File> links;

    const auto enter = [&](const juce::File& folder, const juce::File& real)
    {
        FolderId id{};
        // The identity is recorded before mayEnter is asked, so a refused folder is not asked
        // about again when a link leads to it.
        if (!idOf(folder, id) || !entered.insert(id).second || (mayEnter && !mayEnter(real)))
            return;
        found.folders.add(folder);
        // Growing the vector can move its levels, so a reference to one must not be used after
        // this call.
        levels.push_back({real, entriesOf(folder)});
    };

    for (;;)
    {
        if (levels.empty())
        {
            if (links.empty())
                break;
            // Links found below this one join the back of the queue and wait until its subtree is
            // finished.
            const auto link = links.front();
            links.pop_front();
            enter(link, realPathOf(link));
            continue;
        }

        auto& level = levels.back();
        if (level.next == level.entries.size())
        {
            levels.pop_back();
            continue;
        }

        // The position advances before the sub-folder is entered, so the walk resumes at the next
        // entry once that level is popped.
        const auto entry = level.entries[level.next++];
        if (!entry.isFolder)
            found.files.add(entry.file);
        else if (recursive && entry.isLink)
            links.push_back(entry.file);
        else if (recursive)
            enter(entry.file, ChildFile::named(level.real, PathBytes::fileName(entry.file)));
    }
    return found;
}

juce::File FolderWalk::realPathOf(const juce::File& file)
{
    // realpath fails on a missing path, so names are peeled off the end until it succeeds, then
    // put back in reverse. For "/a/link/x/y.wav" with "link" leading to "/b" and "x" missing, the
    // list holds "y.wav", "x" and the result is "/b/x/y.wav".
    juce::StringArray missing;
    for (auto existing = file;;)
    {
        if (char* resolved = ::realpath(existing.getFullPathName().toRawUTF8(), nullptr))
        {
            auto real = juce::File::createFileWithoutCheckingPath(Utf8Text::fromBytes(resolved));
            std::free(resolved);
            for (int i = missing.size(); --i >= 0;)
                real = ChildFile::named(real, missing[i]);
            return real;
        }

        const auto parent = PathBytes::parent(existing);
        // Not even the root could be resolved, so the path is returned as given.
        if (PathBytes::same(parent, existing))
            return file;
        missing.add(PathBytes::fileName(existing));
        existing = parent;
    }
}

bool FolderWalk::isEmptyFolder(const juce::File& folder)
{
    return entriesOf(folder).empty();
}

// Compares paths only and resolves nothing, so both must already have come through realPathOf or
// an equivalent.
bool FolderWalk::isSameOrInside(const juce::File& realPath, const juce::File& realFolder)
{
    return PathBytes::same(realPath, realFolder) || PathBytes::isInside(realPath, realFolder);
}
