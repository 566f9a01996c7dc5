#include "FolderWalk.h"

#include "ChildFile.h"
#include "PathBytes.h"
#include "Utf8Text.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <string>
#include <unordered_set>
#include <vector>

namespace
{
struct Entry
{
    juce::File file;
    bool isFolder = false;
};

// Read here rather than by the framework's iterator, which sizes each name by decoding it: a
// Latin-1 "\xe0" decodes as the end of the name, and the name is then written past its buffer.
std::vector<Entry> entriesOf(const juce::File& folder)
{
    std::vector<Entry> entries;
    auto* dir = ::opendir(folder.getFullPathName().toRawUTF8());
    if (dir == nullptr)
        return entries;
    while (const auto* entry = ::readdir(dir))
    {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        const auto file = ChildFile::named(folder, Utf8Text::fromBytes(entry->d_name));
        entries.push_back({file, file.isDirectory()});
    }
    ::closedir(dir);
    return entries;
}
} // namespace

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
    // Keyed by bytes: the framework's comparison finds names equal that differ in a stray byte.
    std::unordered_set<std::string> entered{startReal.getFullPathName().toStdString()};
    std::vector<Level> levels{{startReal, entriesOf(start)}};
    std::deque<juce::File> links;

    const auto enter = [&](const juce::File& folder, const juce::File& real)
    {
        if (isSameOrInside(startReal, real) || !entered.insert(real.getFullPathName().toStdString()).second ||
            (mayEnter && !mayEnter(real)))
            return;
        found.folders.add(folder);
        levels.push_back({real, entriesOf(folder)});
    };

    for (;;)
    {
        if (levels.empty())
        {
            if (links.empty())
                break;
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

        const auto entry = level.entries[level.next++];
        if (!entry.isFolder)
            found.files.add(entry.file);
        else if (recursive && entry.file.isSymbolicLink())
            links.push_back(entry.file);
        else if (recursive)
            enter(entry.file, ChildFile::named(level.real, PathBytes::fileName(entry.file)));
    }
    return found;
}

juce::File FolderWalk::realPathOf(const juce::File& file)
{
    juce::StringArray missing;
    for (auto existing = file;;)
    {
        if (char* resolved = ::realpath(existing.getFullPathName().toRawUTF8(), nullptr))
        {
            juce::File real(Utf8Text::fromBytes(resolved));
            std::free(resolved);
            for (int i = missing.size(); --i >= 0;)
                real = ChildFile::named(real, missing[i]);
            return real;
        }

        const auto parent = PathBytes::parent(existing);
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

bool FolderWalk::isSameOrInside(const juce::File& realPath, const juce::File& realFolder)
{
    return PathBytes::same(realPath, realFolder) || PathBytes::isInside(realPath, realFolder);
}
