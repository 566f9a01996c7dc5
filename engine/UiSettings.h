#pragma once

#include <juce_core/juce_core.h>

// A window scale within float tolerance of 0.75 or 1.0 stays; anything else becomes 1.0.
float sanitiseUiScale(float scale);

// The interface settings kept per user in "ui.xml" (root "ZUB_UI").
struct UiSettings
{
    float uiScale = 1.0f;
    bool uiDarkMode = false;
    bool showTooltips = true;

    // The root's attributes, one per setting.
    static constexpr const char* scaleAttribute = "uiScale";
    static constexpr const char* darkModeAttribute = "uiDarkMode";
    static constexpr const char* tooltipsAttribute = "showTooltips";

    // The file's settings whatever its root tag; the defaults when it is missing or not XML.
    static UiSettings read(const juce::File& file);

    // Re-reads the file and stores one attribute, keeping the others; a file with a foreign
    // root is replaced by a fresh "ZUB_UI".
    static void write(const juce::File& file, const juce::String& name, const juce::var& value);
};
