/*
 * Stores a string as a plain attribute and, when its bytes are not valid UTF-8, also as a
 * percent-encoded companion that reading prefers while the two still agree.
 */
#include "ExactXmlAttribute.h"

#include "PercentEncoding.h"
#include "Utf8Text.h"

namespace
{
juce::Identifier bytesAttributeFor(const juce::Identifier& name)
{
    return name.toString() + "Bytes";
}
} // namespace

namespace ExactXmlAttribute
{
void set(juce::XmlElement& element, const juce::Identifier& name, const juce::String& value)
{
    element.setAttribute(name, value);
    if (!Utf8Text::isValid(value))
        element.setAttribute(bytesAttributeFor(name), PercentEncoding::encode(value));
}

juce::String get(const juce::XmlElement& element, const juce::Identifier& name)
{
    const auto written = element.getStringAttribute(name);
    const auto bytesName = bytesAttributeFor(name);
    if (!element.hasAttribute(bytesName))
        return written;

    // The framework compares strings character by character, read as its writer reads them.
    const auto exact = PercentEncoding::decode(element.getStringAttribute(bytesName));
    // If the plain attribute was changed without its companion, the two no longer match and the
    // plain text wins; so does it when decoding fails.
    return exact.has_value() && *exact == written ? *exact : written;
}
} // namespace ExactXmlAttribute
