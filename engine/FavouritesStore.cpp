#include "FavouritesStore.h"

#include "BoundedXmlReader.h"
#include "CheckedCopy.h"
#include "ChildFile.h"
#include "ExactXmlAttribute.h"
#include "KickLibrary.h"
#include "MissingFolders.h"
#include "PathBytes.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace FavouritesStore
{
namespace
{
const juce::String rootTag{"ZUB_FAVORITES"};
const juce::String entryTag{"Favorite"};
const juce::Identifier idAttribute{"id"};
constexpr mode_t ownerReadWrite = 0600;

// Held for one read-modify-write of the file. The lock file lies in the user's own data folder,
// where no other account can make it first, and no link is followed to it. An open file
// description lock excludes every other holder, other threads of this process included.
class ScopedFileLock
{
public:
    explicit ScopedFileLock(const juce::File& file)
    {
        // Not the framework's createDirectory, which gives up on a folder that another process
        // made meanwhile: the lock has to exist before the first of several processes holds it.
        if (MissingFolders::create(PathBytes::parent(file)).failed())
            return;
        fd = ::open(file.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                    ownerReadWrite);
        if (fd < 0)
            return;

        struct stat info;
        struct flock whole = {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
            ::fchmod(fd, ownerReadWrite) != 0 || !waitFor(whole))
        {
            ::close(fd);
            fd = -1;
        }
    }

    // Closing the description releases the lock.
    ~ScopedFileLock()
    {
        if (fd >= 0)
            ::close(fd);
    }

private:
    bool waitFor(struct flock& lock) const
    {
        while (::fcntl(fd, F_OFD_SETLKW, &lock) != 0)
            if (errno != EINTR)
                return false;
        return true;
    }

    int fd = -1;

    JUCE_DECLARE_NON_COPYABLE(ScopedFileLock)
};

std::unique_ptr<juce::XmlElement> parseFile(const juce::File& file)
{
    if (!file.existsAsFile())
        return {};
    return BoundedXmlReader::parse(file, BoundedXmlReader::perUserFile);
}

juce::StringArray entriesOf(const juce::XmlElement& root)
{
    // Told apart by their bytes: the framework's comparison finds ids equal up to a Latin-1 "\xe0".
    juce::StringArray list;
    std::unordered_set<std::string> seen;
    for (auto* entry : root.getChildWithTagNameIterator(entryTag))
    {
        const auto id = ExactXmlAttribute::get(*entry, idAttribute);
        if (id.isNotEmpty() && seen.insert(id.toRawUTF8()).second)
            list.add(id);
    }
    return list;
}

// A file we cannot read may still hold the user's favourites: move it aside rather than
// overwrite it. False when it is still in the way.
bool keepUnreadableFile(const juce::File& file)
{
    if (!file.exists() || parseFile(file) != nullptr)
        return true;
    const auto aside =
        file.getParentDirectory().getNonexistentChildFile("./favorites unreadable", ".xml", true);
    return CheckedCopy::move(file, aside);
}
} // namespace

juce::String kickId(const juce::File& kick)
{
    const auto relative = getRelativeKickPath(kick, getUserKicksFolder());
    return relative.isNotEmpty() ? relative : PathBytes::fileName(kick);
}

void load(juce::StringArray& favourites)
{
    // Without the data folder there is nothing to read, and taking the lock would make the folder.
    if (!PathBytes::parent(getLockFile()).isDirectory())
    {
        favourites.clear();
        return;
    }
    const ScopedFileLock lock(getLockFile());
    favourites = read();
}

bool toggle(juce::StringArray& favourites, const juce::String& id)
{
    const ScopedFileLock lock(getLockFile());

    auto list = read();
    const int index = PathBytes::indexOf(list, id);
    const bool added = index < 0;
    if (added)
        list.add(id);
    else
        list.remove(index);

    if (keepUnreadableFile(getFile()))
        save(list);
    favourites = list;
    return added;
}

juce::StringArray read()
{
    const auto file = getFile();
    if (file.getFullPathName().isEmpty())
        return {};
    const auto xml = parseFile(file);
    return xml != nullptr ? entriesOf(*xml) : juce::StringArray();
}

void save(const juce::StringArray& favourites)
{
    // Built from the back: adding each child at the end would walk the whole list every time.
    juce::XmlElement root(rootTag);
    for (int i = favourites.size(); --i >= 0;)
    {
        auto* entry = new juce::XmlElement(entryTag);
        ExactXmlAttribute::set(*entry, idAttribute, favourites[i]);
        root.prependChildElement(entry);
    }

    const auto file = getFile();
    MissingFolders::create(PathBytes::parent(file));
    CheckedCopy::replaceWithXml(file, root, BoundedXmlReader::perUserFile);
}

bool contains(const juce::StringArray& favourites, const juce::String& id)
{
    return PathBytes::contains(favourites, id);
}

juce::File getFile()
{
    return ChildFile::named(getUserDataFolder(), "favorites.xml");
}

juce::StringArray getFavourites()
{
    juce::StringArray favourites;
    load(favourites);
    return favourites;
}

juce::File getLockFile()
{
    return ChildFile::named(getUserDataFolder(), "favorites.lock");
}
} // namespace FavouritesStore
