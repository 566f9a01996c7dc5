#include "PluginState.h"

#include "BoundedXmlReader.h"
#include "ExactXmlAttribute.h"
#include "KickFileReader.h"
#include "LengthEnvelope.h"
#include "ParameterIds.h"
#include "PathBytes.h"
#include "UiSettings.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr juce::uint32 blobMagic = 0x21324356;
constexpr int headerBytes = 8;
// Far above any state we write. Restoring a tree is quadratic in the attributes of an element and
// in the repeats of a parameter id, so the counts are bounded as well as the size.
const BoundedXmlReader::Limits blobLimits{1 << 20, 8, 512, 1024};

const juce::Identifier samplePathAttribute{"samplePath"};
// The blob carries the interface settings under the names "ui.xml" gives them.
const juce::Identifier uiScaleAttribute{UiSettings::scaleAttribute};
const juce::Identifier uiDarkModeAttribute{UiSettings::darkModeAttribute};
const juce::Identifier showTooltipsAttribute{UiSettings::tooltipsAttribute};
const juce::Identifier lengthCurveAttribute{"lengthCurve"};
const juce::Identifier parameterTag{"PARAM"};
const juce::Identifier idAttribute{"id"};
const juce::Identifier valueAttribute{"value"};

constexpr int firstCurveWithKnee = 2;
constexpr float bypassKnob = 0.9995f;
constexpr double oldKneeKnob = 0.9;
constexpr double oldKneeOctaves = 5.0;
constexpr double smallestRemainder = 0.0001;

// The fade factor that a knob position stood for under an older LENGTH mapping.
double oldLengthFactor(int curve, double knob)
{
    if (curve == firstCurveWithKnee)
    {
        if (knob <= oldKneeKnob)
            return std::exp2((knob - oldKneeKnob) * oldKneeOctaves / oldKneeKnob);
        return 1.0 / std::max(1.0 - (knob - oldKneeKnob) / (1.0 - oldKneeKnob), smallestRemainder);
    }
    return knob / std::max(1.0 - knob, smallestRemainder);
}
} // namespace

std::unique_ptr<juce::XmlElement> PluginState::parse(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= headerBytes)
        return {};

    const auto* bytes = static_cast<const char*>(data);
    if (juce::ByteOrder::littleEndianInt(bytes) != blobMagic)
        return {};

    const auto length = static_cast<int>(juce::ByteOrder::littleEndianInt(bytes + 4));
    if (length <= 0)
        return {};

    const int textBytes = std::min(length, sizeInBytes - headerBytes);
    return BoundedXmlReader::parse(bytes + headerBytes, static_cast<size_t>(textBytes), blobLimits);
}

void PluginState::migrateLengthCurve(juce::XmlElement& state)
{
    const int curve = state.getIntAttribute(lengthCurveAttribute, 1);
    if (curve >= currentLengthCurve)
        return;

    juce::XmlElement* length = nullptr;
    for (auto* child : state.getChildWithTagNameIterator(parameterTag.toString()))
    {
        if (child->getStringAttribute(idAttribute) == ParameterIds::length)
        {
            length = child;
            break;
        }
    }
    if (length == nullptr)
        return;

    const auto v = static_cast<float>(length->getDoubleAttribute(valueAttribute, 1.0));
    // A value that is no number is left to the restore, which gives it the default.
    if (!std::isfinite(v))
        return;

    float knob = 1.0f;
    if (!(v >= 0.0f && std::min(v, 1.0f) >= bypassKnob))
        knob = lengthFactorToKnob(oldLengthFactor(curve, juce::jlimit(0.0f, 1.0f, v)));
    length->setAttribute(valueAttribute, static_cast<double>(knob));
}

PluginState::Restored PluginState::takeRestored(juce::XmlElement& state)
{
    Restored r;
    if (const auto path = ExactXmlAttribute::get(state, samplePathAttribute); isRestorableKickPath(path))
        r.samplePath = path;
    if (state.hasAttribute(uiScaleAttribute))
        r.uiScale = sanitiseUiScale(static_cast<float>(state.getDoubleAttribute(uiScaleAttribute, 1.0)));
    if (state.hasAttribute(uiDarkModeAttribute))
        r.uiDarkMode = state.getBoolAttribute(uiDarkModeAttribute);
    if (state.hasAttribute(showTooltipsAttribute))
        r.showTooltips = state.getBoolAttribute(showTooltipsAttribute);
    state.removeAllAttributes();
    return r;
}

void PluginState::dropUnusableParameters(juce::XmlElement& state)
{
    // The parameter state binds every child by its id, the last one winning; keep the first.
    juce::StringArray seen;
    for (auto* child = state.getFirstChildElement(); child != nullptr;)
    {
        auto* next = child->getNextElement();
        const auto id = child->getStringAttribute(idAttribute);
        if (id.isNotEmpty())
        {
            if (seen.contains(id))
            {
                state.removeChildElement(child, true);
            }
            else
            {
                seen.add(id);
                if (child->hasAttribute(valueAttribute) &&
                    !std::isfinite(child->getStringAttribute(valueAttribute).getFloatValue()))
                    child->removeAttribute(valueAttribute);
            }
        }
        child = next;
    }
}

void PluginState::addSettings(juce::XmlElement& state, const Settings& settings)
{
    if (settings.samplePath.isNotEmpty())
        ExactXmlAttribute::set(state, samplePathAttribute, settings.samplePath);
    state.setAttribute(uiScaleAttribute, static_cast<double>(settings.uiScale));
    state.setAttribute(uiDarkModeAttribute, settings.uiDarkMode ? 1 : 0);
    state.setAttribute(showTooltipsAttribute, settings.showTooltips ? 1 : 0);
    state.setAttribute(lengthCurveAttribute, currentLengthCurve);
}

bool PluginState::isRestorableKickPath(const juce::String& path)
{
    // "~" would name the home folder and a relative path the working folder.
    const auto file = PathBytes::fileAt(path);
    return file != juce::File() && KickFileReader::isRegularFile(file);
}
