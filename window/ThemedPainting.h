#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Paints a part of one window in that window's own theme. Every window of the process shares
// orv::darkMode, which the kit reads as it paints; installed as a component's cached image, this
// sets the flag before the component or any child of it paints, also when a repaint skips the
// component's own paint because opaque children cover it. It caches nothing.
class ThemedPainting final : public juce::CachedComponentImage
{
public:
    // Reads the flag at every paint, so it must outlive this.
    ThemedPainting(juce::Component& componentToPaint, const bool& darkTheme);
    ThemedPainting(juce::Component&, const bool&&) = delete;

    void paint(juce::Graphics& g) override;
    // Every repaint still goes on to the window.
    bool invalidateAll() override;
    bool invalidate(const juce::Rectangle<int>& area) override;
    void releaseResources() override;

private:
    juce::Component& component;
    const bool& dark;
};
