#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orv
{
// The panel's background: deterministic noise in the theme's grain colours with a faint vertical
// shading. Generated pixel by pixel, so it is kept and rebuilt only for a new size or theme.
class GrainTexture
{
public:
    // The texture for this size (at least 1 by 1) and the current orv::darkMode.
    juce::Image getImage(int w, int h);

private:
    juce::Image image;
    int width = 1;
    int height = 1;
    bool dark = false;
};
} // namespace orv
