#pragma once

#include "kit/Fonts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace orv
{
// The instrument's look: knobs with the embedded knob face, flat horizontal sliders (unipolar or, with
// the slider property "orvBipolar", filled from the centre), dark tooltips and the kit's fonts. The
// panel installs it on itself so every child inherits it.
class ORVLookAndFeel : public juce::LookAndFeel_V4
{
public:
    // A slider property: true makes a horizontal slider fill from its centre with a smaller thumb.
    static inline const juce::Identifier bipolarProperty{"orvBipolar"};

    ORVLookAndFeel();

    // Sets the framework colour ids of combo boxes, popup menus, slider text boxes and labels for the
    // current orv::darkMode. Everything else reads the theme when it paints.
    void applyTheme();

    static int thumbRadius(const juce::Slider& slider);
    static juce::TextLayout layoutTooltipText(const juce::String& text, int maxWidth);
    // The decoded knob face, made once per process; invalid if it could not be decoded.
    static juce::Image getKnobImage();

    juce::Font getTextButtonFont(juce::TextButton& button, int buttonHeight) override;
    juce::Font getPopupMenuFont() override;
    juce::Font getComboBoxFont(juce::ComboBox& box) override;
    juce::Font getLabelFont(juce::Label& label) override;

    void drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                          float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                          juce::Slider& slider) override;
    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
    juce::Slider::SliderLayout getSliderLayout(juce::Slider& slider) override;

    juce::Rectangle<int> getTooltipBounds(const juce::String& tipText, juce::Point<int> screenPos,
                                          juce::Rectangle<int> parentArea) override;
    void drawTooltip(juce::Graphics& g, const juce::String& text, int width, int height) override;

private:
    std::shared_ptr<Fonts::TypefaceCache> typefaces;
};
} // namespace orv
