/*
 * Paints straight through on each call, flag first, so there are no stored pixels for the
 * invalidate methods to drop or releaseResources to free.
 */
#include "ThemedPainting.h"

#include "kit/Palette.h"

ThemedPainting::ThemedPainting(juce::Component& componentToPaint, const bool& darkTheme)
    : component(componentToPaint), dark(darkTheme)
{
}

void ThemedPainting::paint(juce::Graphics& g)
{
    orv::darkMode = dark;
    component.paintEntireComponent(g, false);
}

bool ThemedPainting::invalidateAll()
{
    return true;
}

bool ThemedPainting::invalidate(const juce::Rectangle<int>&)
{
    return true;
}

void ThemedPainting::releaseResources() {}
