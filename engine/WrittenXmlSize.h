#pragma once

#include <juce_core/juce_core.h>

// The size of a document as the framework's XML writer writes it in its default format (header,
// indentation, attributes wrapped after 60 columns, escapes, "\r\n"), taken one child of the root
// at a time, so that a writer can keep a document within a size without writing it whole again
// and again.
class WrittenXmlSize
{
public:
    // What a child of the root without children of its own adds to the document: the line end
    // before it, its indentation and its attributes, wrapped where the writer wraps them.
    static size_t ofChild(const juce::XmlElement& child);

    // What a document whose root has no attributes and holds children takes besides them: the
    // header, the root's tags and the line ends around them.
    static size_t ofFrame(const juce::String& rootTag);
};
