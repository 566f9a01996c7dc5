#pragma once

#include <juce_core/juce_core.h>

// An attribute whose text comes back byte for byte. The framework's writer turns a byte that is
// not part of a UTF-8 character into another character, so a text that is not UTF-8 also goes,
// percent-encoded, into a second attribute named after the first with "Bytes" added. A reader
// that knows nothing of it reads the first one, as it always did.
namespace ExactXmlAttribute
{
void set(juce::XmlElement& element, const juce::Identifier& name, const juce::String& value);

// The exact text, when the second attribute holds one that the framework would have written as
// the first; else the first attribute's text.
juce::String get(const juce::XmlElement& element, const juce::Identifier& name);
} // namespace ExactXmlAttribute
