#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orv
{
// The five-pointed favourite star of the browser rows, the FAVORITES tab and the kick name strip,
// filled in the accent colour or outlined. The area's width sets the size; its height only places the centre.
void drawStar(juce::Graphics& g, juce::Rectangle<float> area, bool filled, bool hovered);
} // namespace orv
