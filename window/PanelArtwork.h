#pragma once

#include <juce_graphics/juce_graphics.h>

// The drawn artwork of the panel's header buttons and of its grain overlay. Each icon fills a
// component of the given size, in its own coordinates, in the colour the context holds.
namespace PanelArtwork
{
// A die with three pips.
void drawRandomiseIcon(juce::Graphics& g, int width, int height);
// An arc round the right and over the top, its arrowhead at the lower left.
void drawUndoIcon(juce::Graphics& g, int width, int height);
// The undo arrow mirrored, its arrowhead at the lower right.
void drawRedoIcon(juce::Graphics& g, int width, int height);
// A ring with its left half filled, or a full disc while compare is on.
void drawCompareIcon(juce::Graphics& g, int width, int height, bool on);
// An eight-toothed gear with an open hole.
void drawGear(juce::Graphics& g, int width, int height);
// The grain over a component of the given size: stretched into `stretched` once per on-screen size,
// then only the part under the clip is drawn.
void drawGrain(juce::Graphics& g, const juce::Image& grain, juce::Image& stretched, int width, int height);
} // namespace PanelArtwork
