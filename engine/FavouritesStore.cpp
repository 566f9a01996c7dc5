#include "FavouritesStore.h"

#include "CheckedCopy.h"
#include "KickLibrary.h"

#include <unistd.h>

namespace FavouritesStore
{
namespace
{
const juce::String rootTag{"ZUB_FAVORITES"};
const juce::String entryTag{"Favorite"};
const juce::String idAttribute{"id"};

std::unique_ptr<juce::XmlElement> parseFile(const juce::File& file)
{
    if (!file.existsAsFile())
        return {};
    return juce::XmlDocument(file).getDocumentElement();
}

juce::StringArray entriesOf(const juce::XmlElement& root)
{
    juce::StringArray list;
    for (auto* entry : root.getChildWithTagNameIterator(entryTag))
    {
        const auto id = entry->getStringAttribute(idAttribute);
        if (id.isNotEmpty() && !list.contains(id))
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
    return relative.isNotEmpty() ? relative : kick.getFileName();
}

void load(juce::StringArray& favourites)
{
    juce::InterProcessLock lock(getLockName());
    const juce::InterProcessLock::ScopedLockType hold(lock);
    favourites = read();
}

bool toggle(juce::StringArray& favourites, const juce::String& id)
{
    juce::InterProcessLock lock(getLockName());
    const juce::InterProcessLock::ScopedLockType hold(lock);

    auto list = read();
    const bool added = !list.contains(id);
    if (added)
        list.add(id);
    else
        list.removeString(id);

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
    juce::XmlElement root(rootTag);
    for (const auto& id : favourites)
        root.createNewChildElement(entryTag)->setAttribute(idAttribute, id);

    const auto file = getFile();
    file.getParentDirectory().createDirectory();
    root.writeTo(file);
}

bool contains(const juce::StringArray& favourites, const juce::String& id)
{
    return favourites.contains(id);
}

juce::File getFile()
{
    return getUserDataFolder().getChildFile("favorites.xml");
}

juce::StringArray getFavourites()
{
    juce::StringArray favourites;
    load(favourites);
    return favourites;
}

juce::String getLockName()
{
    return "Quarrow_ZUB_Favorites_" + juce::String(static_cast<juce::int64>(::getuid()));
}
} // namespace FavouritesStore
