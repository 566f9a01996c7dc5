#pragma once

#include <juce_core/juce_core.h>

#include <limits>
#include <memory>

// Parses XML that comes from outside: per-user files and state blobs. The framework's parser
// expands DTD entities without limit, reads a DTD's SYSTEM file whole and recurses once per
// nesting level, so a text reaches it only after one linear scan found it within the limits,
// without a DTD and without anything the parser would read differently from the scan.
class BoundedXmlReader
{
public:
    struct Limits
    {
        size_t maxBytes = 0;
        int maxDepth = 0;
        int maxElements = std::numeric_limits<int>::max();
        int maxAttributes = std::numeric_limits<int>::max();
        // The framework keeps every tag and attribute name in one sorted pool, so each new name
        // costs a move of all those before it: a few million would take hours. Ours use a dozen.
        int maxDistinctNames = 256;
    };

    // "ui.xml", "favorites.xml" and "keycache.xml": room for far more kicks than any library holds.
    static const Limits perUserFile;

    // The document element, or null when the file is no regular file, is missing, breaks a
    // limit or does not parse.
    static std::unique_ptr<juce::XmlElement> parse(const juce::File& file, const Limits& limits);

    // The same for UTF-8 text in memory.
    static std::unique_ptr<juce::XmlElement> parse(const char* utf8, size_t numBytes, const Limits& limits);

    // Whether the UTF-8 text passes the limits and the scan that parse runs before the parser, so
    // that a writer can keep from writing a file that its reader would refuse.
    static bool accepts(const char* utf8, size_t numBytes, const Limits& limits);
};
