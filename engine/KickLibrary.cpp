/*
 * Finds the factory and user kick folders, lists what they hold, and turns relative folder names
 * into paths and back. Each listing walks the disk, keeps the entries that qualify and pairs them
 * with a displayable key; the sort looks at the key alone, while the caller gets the path or name
 * with its own bytes. The names that listUserKickFolders and getSubfolder give are the ones
 * resolveFolder takes, with the empty name standing for root. The supported extensions are worked
 * out on first use and then kept.
 */
#include "KickLibrary.h"

#include "ChildFile.h"
#include "FolderWalk.h"
#include "PathBytes.h"
#include "Utf8Text.h"

#include <algorithm>
#include <vector>

namespace
{
// Counts the module file itself, so the climb looks at that file and at most seven folders above
// it.
constexpr int maxPathsExamined = 8;
const char* const bundleSuffixes[] = {".vst3", ".component", ".vst", ".lv2"};
const char* const fallbackExtensions[] = {".wav", ".aif", ".aiff"};

bool isBundleFolder(const juce::File& folder)
{
    // A module that is a plain file named like a bundle does not count; the climb goes on to its
    // parent.
    if (!folder.isDirectory())
        return false;
    const auto name = PathBytes::fileName(folder);
    for (const auto* suffix : bundleSuffixes)
        if (name.endsWithIgnoreCase(suffix))
            return true;
    return false;
}

using KeyedFile = std::pair<juce::String, juce::File>;

// The framework's natural comparison steps over a stray byte as over a longer character, past the
// end of the text among others: keys are compared as displayable text.
bool naturalLess(const juce::String& a, const juce::String& b)
{
    return a.compareNatural(b) < 0;
}

// A name starting with "." hides its folder; the first byte tells, as the framework's first
// character need not.
bool isHidden(const juce::String& component)
{
    return component.toRawUTF8()[0] == '.';
}

// The sort history is never entered, whichever link leads to it.
FolderWalk::Found walkUserKicks(const juce::File& root)
{
    // The filter is handed real paths, so the history's own path is resolved first: left
    // unresolved, it would not match when a link lies on the way to it.
    const auto sortHistory =
        FolderWalk::realPathOf(ChildFile::named(root, KickLibrary::sortHistoryFolderName));
    return FolderWalk::walk(root, true,
                            [&sortHistory](const juce::File& real)
                            { return !FolderWalk::isSameOrInside(real, sortHistory); });
}

// Keys are computed once by the caller: working out relative paths inside the comparator is far
// too slow for a large library.
juce::Array<juce::File> sortedByKey(std::vector<KeyedFile> keyed)
{
    // Entries with equal keys may come out in either order, as std::sort is not stable.
    std::sort(keyed.begin(), keyed.end(),
              [](const auto& a, const auto& b) { return naturalLess(a.first, b.first); });
    juce::Array<juce::File> files;
    files.ensureStorageAllocated(static_cast<int>(keyed.size()));
    for (const auto& entry : keyed)
        files.add(entry.second);
    return files;
}
} // namespace

juce::File getUserDataFolder()
{
    return ChildFile::named(juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory),
                            "Quarrow/ZUB");
}

juce::File getUserKicksFolder()
{
    return ChildFile::named(getUserDataFolder(), "User Kicks");
}

juce::String getRelativeKickPath(const juce::File& file, const juce::File& root)
{
    // Separators are "/" here already, and a backslash is an ordinary character in a name.
    return PathBytes::relative(file, root);
}

const juce::String KickLibrary::factoryFolderName{"ZUB Presets"};
const juce::String KickLibrary::sortHistoryFolderName{"ZUB Sort History"};

juce::File KickLibrary::findFactoryKicksFolder(const juce::File& moduleFile,
                                               const juce::File& programDataFolder)
{
    // For "/P/ZUB.vst3/Contents/MacOS/ZUB" the fourth path examined is the bundle "/P/ZUB.vst3",
    // so the candidate is "/P/ZUB Presets". The innermost bundle wins, as the climb stops at the
    // first one.
    juce::File candidate;
    auto path = moduleFile;
    for (int i = 0; i < maxPathsExamined; ++i)
    {
        if (path.getFullPathName().isEmpty() || !path.exists())
            break;
        if (isBundleFolder(path))
        {
            candidate = ChildFile::named(PathBytes::parent(path), factoryFolderName);
            break;
        }
        const auto parent = PathBytes::parent(path);
        // The top folder is its own parent, so going on would only examine it again.
        if (PathBytes::same(parent, path))
            break;
        path = parent;
    }

    if (candidate == juce::File())
        candidate = ChildFile::named(PathBytes::parent(moduleFile), factoryFolderName);
    if (candidate.isDirectory())
        return candidate;

    const auto shared = ChildFile::named(programDataFolder, "Quarrow/ZUB/Presets");
    // When neither folder exists the candidate is still returned, so the result may name no
    // folder; listFactoryKicks gives an empty list for it.
    return shared.isDirectory() ? shared : candidate;
}

juce::Array<juce::File> KickLibrary::listFactoryKicks(const juce::File& folder)
{
    if (!folder.isDirectory())
        return {};

    std::vector<KeyedFile> keyed;
    for (const auto& file : FolderWalk::walk(folder, false).files)
        if (hasSupportedExtension(file))
            keyed.emplace_back(Utf8Text::displayable(PathBytes::fileName(file)), file);
    return sortedByKey(std::move(keyed));
}

juce::Array<juce::File> KickLibrary::listUserKicks(const juce::File& root)
{
    if (!root.isDirectory())
        return {};

    // The key is the whole relative path, so a kick in a sub-folder sorts by its folder's name
    // first.
    std::vector<KeyedFile> keyed;
    for (const auto& file : walkUserKicks(root).files)
        if (hasSupportedExtension(file))
            keyed.emplace_back(Utf8Text::displayable(getRelativeKickPath(file, root)), file);
    return sortedByKey(std::move(keyed));
}

juce::StringArray KickLibrary::listUserKickFolders(const juce::File& root)
{
    if (!root.isDirectory())
        return {};

    std::vector<std::pair<juce::String, juce::String>> keyed;
    for (const auto& folder : walkUserKicks(root).folders)
    {
        const auto name = getRelativeKickPath(folder, root);
        const auto components = PathBytes::parts(name);
        // One hidden part anywhere is enough: "Drums/.old/808" is left out although its last part
        // is not hidden.
        if (std::none_of(components.begin(), components.end(), isHidden))
            keyed.emplace_back(Utf8Text::displayable(name), name);
    }
    std::sort(keyed.begin(), keyed.end(),
              [](const auto& a, const auto& b) { return naturalLess(a.first, b.first); });

    juce::StringArray names;
    names.ensureStorageAllocated(static_cast<int>(keyed.size()));
    // The name goes out with its own bytes, not as the displayable key, so that resolveFolder can
    // find the same folder again.
    for (const auto& entry : keyed)
        names.add(entry.second);
    return names;
}

juce::File KickLibrary::resolveFolder(const juce::File& root, const juce::String& name)
{
    // The counterpart of getSubfolder, which gives an empty name for a kick directly in root.
    if (name.isEmpty())
        return root;

    if (name.toRawUTF8()[0] == '/')
    {
        // An absolute name counts only when it lies inside root.
        const auto candidate = PathBytes::fileAt(name);
        // fileAt has applied ".." by now, so the path is judged by where it ends. Root itself does
        // not count as inside, but the answer is root either way.
        return PathBytes::isInside(candidate, root) ? candidate : root;
    }

    // "~" is an ordinary first character here, not the home folder.
    juce::StringArray resolved;
    // "A/../B" becomes "B". "../B" climbs above root and "A/.." leaves no part, so both give root.
    if (!PathBytes::resolveDots(PathBytes::parts(name), resolved) || resolved.isEmpty())
        return root;
    return ChildFile::named(root, resolved.joinIntoString("/"));
}

juce::String KickLibrary::getSubfolder(const juce::File& kick, const juce::File& root)
{
    // "A/B/Kick.wav" gives "A/B". "Kick.wav" holds no "/" and a kick outside root has an empty
    // relative path, so both give an empty name.
    return PathBytes::beforeLastSlash(getRelativeKickPath(kick, root));
}

juce::StringArray KickLibrary::buildSupportedExtensions(const juce::AudioFormatManager& formats)
{
    juce::StringArray extensions;
    for (int f = 0; f < formats.getNumKnownFormats(); ++f)
    {
        for (auto extension : formats.getKnownFormat(f)->getFileExtensions())
        {
            extension = extension.trim().toLowerCase();
            if (extension.isEmpty())
                continue;
            // PathBytes::extension keeps the dot, so an entry without one would never match a
            // file.
            if (!extension.startsWithChar('.'))
                extension = "." + extension;
            if (!extensions.contains(extension))
                extensions.add(extension);
        }
    }

    // Without this a manager that holds no formats would leave every listing empty.
    if (extensions.isEmpty())
        for (const auto* extension : fallbackExtensions)
            extensions.add(extension);
    return extensions;
}

juce::StringArray KickLibrary::buildSupportedExtensions()
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    return buildSupportedExtensions(formats);
}

const juce::StringArray& KickLibrary::getSupportedExtensions()
{
    // Initialised on the first call, and by one thread only if several arrive together.
    static const juce::StringArray extensions = buildSupportedExtensions();
    return extensions;
}

bool KickLibrary::hasSupportedExtension(const juce::File& file)
{
    // Changing the case of a stray byte would garble what follows it.
    const auto extension = Utf8Text::displayable(PathBytes::extension(file));
    // The lookup is case-sensitive and the list is lower-case, so the file's extension has to be
    // as well.
    return getSupportedExtensions().contains(extension.toLowerCase());
}

bool KickLibrary::compareNatural(const juce::String& a, const juce::String& b)
{
    return naturalLess(Utf8Text::displayable(a), Utf8Text::displayable(b));
}
