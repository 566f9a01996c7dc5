#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// Paths and relative folder names cut at the bytes "/" and ".", which are never part of a longer
// UTF-8 character, so a name that is not UTF-8 keeps its bytes and is cut where it is meant to be.
// The framework's own cuts count such a name in characters that it then steps over differently:
// they cut it in the wrong place, and can find a folder to be its own parent.
namespace PathBytes
{
// The byte offsets of every "/" in the text.
std::vector<int> slashesIn(const juce::String& text);

// The bytes before the offset, and those after it (the byte at the offset itself in neither).
juce::String before(const juce::String& text, int offset);
juce::String after(const juce::String& text, int offset);

// The text before its last "/", empty when it holds none; and the text after it, all of it when
// it holds none.
juce::String beforeLastSlash(const juce::String& text);
juce::String afterLastSlash(const juce::String& text);

// Two relative names joined by "/"; either one alone when the other is empty.
juce::String joined(const juce::String& first, const juce::String& second);

// The texts between the "/"s, empty ones included, as StringArray::fromTokens gives them for UTF-8.
juce::StringArray parts(const juce::String& text);

// Applies "." and ".." to the parts, by their bytes, leaving out empty ones; false when ".."
// climbs above the first part.
bool resolveDots(const juce::StringArray& parts, juce::StringArray& resolved);

// The file at an absolute path, read at its bytes: empty and "." parts left out and ".." applied,
// as the framework's constructor does for UTF-8. The framework decodes the path to do it, and an
// overlong "." or "/" or a Latin-1 "\xe0" in a name then turns into a path step. An empty file
// for a path that does not start with "/" or climbs above it.
juce::File fileAt(const juce::String& path);

// Whether the two hold the same bytes. The framework's comparisons decode a stray byte, and so
// find "caf\xe9" equal to "caf\t", and any two names equal up to a Latin-1 "\xe0".
bool same(const juce::String& a, const juce::String& b);
bool same(const juce::File& a, const juce::File& b);

// The index of the first text of the same bytes, or -1.
int indexOf(const juce::StringArray& texts, const juce::String& text);
bool contains(const juce::StringArray& texts, const juce::String& text);

// Orders texts by their bytes, so that keys kept apart by `same` stay apart in a map.
struct ByteOrder
{
    bool operator()(const juce::String& a, const juce::String& b) const;
};

// What the framework's getFileName, getFileNameWithoutExtension, getFileExtension and
// getParentDirectory give for a path of UTF-8 text, for a path of any bytes.
juce::String fileName(const juce::File& file);
juce::String stem(const juce::File& file);
juce::String extension(const juce::File& file);
juce::File parent(const juce::File& file);

// Whether the file lies inside the folder, at any depth; and its path below the folder, empty
// when it lies elsewhere.
bool isInside(const juce::File& file, const juce::File& folder);
juce::String relative(const juce::File& file, const juce::File& folder);
} // namespace PathBytes
