#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

// The state blob besides the parameter tree: how it is read back safely, the LENGTH migration
// and the attributes the engine adds to the tree's root.
struct PluginState
{
    // The kick and interface settings a saved state describes.
    struct Settings
    {
        juce::String samplePath;
        float uiScale = 1.0f;
        bool uiDarkMode = false;
        bool showTooltips = true;
    };

    // What a restored blob carries besides the parameters; a setting it lacks stays unset, and
    // the kick path is empty unless it names a kick worth loading.
    struct Restored
    {
        juce::String samplePath;
        std::optional<float> uiScale;
        std::optional<bool> uiDarkMode;
        std::optional<bool> showTooltips;
    };

    static constexpr int currentLengthCurve = 3;

    // The XML of a blob made by copyXmlToBinary, or null when it is not one we can trust.
    static std::unique_ptr<juce::XmlElement> parse(const void* data, int sizeInBytes);

    // Rewrites the LENGTH value of a state saved under an older knob mapping.
    static void migrateLengthCurve(juce::XmlElement& state);

    // Reads the engine's root attributes and removes every root attribute, so the parameter
    // tree never carries stale ones into the next save.
    static Restored takeRestored(juce::XmlElement& state);

    // Drops values that are not finite numbers (the parameter then takes its default) and
    // every repeat of a parameter id after its first.
    static void dropUnusableParameters(juce::XmlElement& state);

    // Adds the engine's attributes after the tree's own, in the order the blob keeps them.
    static void addSettings(juce::XmlElement& state, const Settings& settings);

    // Only an absolute path to a regular file names a kick worth loading.
    static bool isRestorableKickPath(const juce::String& path);
};
