/*
 * Keeps the interface settings as attributes of a small XML file. Reading falls back attribute by
 * attribute to the struct's own defaults, so a partial file still gives a full set. Writing starts
 * from the file as it stands, changes one attribute and replaces the whole file.
 */
#include "UiSettings.h"

#include "ApproximatelyEqual.h"
#include "BoundedXmlReader.h"
#include "CheckedCopy.h"
#include "MissingFolders.h"
#include "PathBytes.h"

namespace
{
constexpr float smallScale = 0.75f;
constexpr float fullScale = 1.0f;
const juce::String rootTag{"ZUB_UI"};
} // namespace

float sanitiseUiScale(float scale)
{
    if (orv::approximatelyEqual(scale, smallScale) || orv::approximatelyEqual(scale, fullScale))
        return scale;
    return fullScale;
}

UiSettings UiSettings::read(const juce::File& file)
{
    UiSettings settings;
    if (const auto xml = BoundedXmlReader::parse(file, BoundedXmlReader::perUserFile))
    {
        settings.uiScale =
            sanitiseUiScale(static_cast<float>(xml->getDoubleAttribute(scaleAttribute, fullScale)));
        settings.uiDarkMode = xml->getBoolAttribute(darkModeAttribute, false);
        settings.showTooltips = xml->getBoolAttribute(tooltipsAttribute, true);
    }
    return settings;
}

void UiSettings::write(const juce::File& file, const juce::String& name, const juce::var& value)
{
    // The file may be the first thing ever stored in its folder.
    MissingFolders::create(PathBytes::parent(file));

    auto xml = BoundedXmlReader::parse(file, BoundedXmlReader::perUserFile);
    if (xml == nullptr || !xml->hasTagName(rootTag))
        xml = std::make_unique<juce::XmlElement>(rootTag);

    // Stored as text; a true boolean becomes "1", which `getBoolAttribute` reads back as true.
    xml->setAttribute(name, value.toString());
    CheckedCopy::replaceWithXml(file, *xml, BoundedXmlReader::perUserFile);
}
