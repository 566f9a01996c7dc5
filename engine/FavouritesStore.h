#pragma once

#include <juce_core/juce_core.h>

// Favourite kicks, shared by every instance of the user through "favorites.xml". Each change
// is a read-modify-write of that file under an inter-process lock.
namespace FavouritesStore
{
// The kick's path below User Kicks with "/" separators, else its bare file name.
juce::String kickId(const juce::File& kick);

// Replaces the list with the file's, under the lock.
void load(juce::StringArray& favourites);

// Adds or removes the id in the file's current list, under the lock, and hands the caller the
// new list; true when the id is a favourite afterwards.
bool toggle(juce::StringArray& favourites, const juce::String& id);

// The file's list; takes no lock.
juce::StringArray read();

// Writes the list; takes no lock.
void save(const juce::StringArray& favourites);

// Ids are told apart by their bytes, here and in toggle.
bool contains(const juce::StringArray& favourites, const juce::String& id);

juce::File getFile();

juce::StringArray getFavourites();

// The file the lock is taken on, beside "favorites.xml".
juce::File getLockFile();
} // namespace FavouritesStore
