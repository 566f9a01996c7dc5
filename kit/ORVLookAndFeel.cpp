/*
 * Draws the kit's sliders, knobs and tooltips and supplies its fonts. The constructor takes hold
 * of the shared typeface cache, which keeps the typefaces alive between paints, and fills the
 * framework's colour table through applyTheme. Measuring and painting share their inputs:
 * getSliderLayout and drawLinearSlider start from the same thumb diameters, and getTooltipBounds
 * and drawTooltip from the same text layout, so a size changed in one place has to suit the other.
 */
#include "kit/ORVLookAndFeel.h"

#include "kit/Palette.h"

#include "BinaryData.h"

namespace orv
{
namespace
{
// Horizontal sliders.
constexpr int unipolarThumbDiameter = 15;
constexpr int bipolarThumbDiameter = 11;
constexpr float trackHeight = 5.0f;
// Half the track height, which makes the ends of the track full half circles.
constexpr float trackCorner = 2.5f;
// A shorter fill is skipped, so a bipolar slider at its centre shows no sliver of accent beside
// the thumb.
constexpr float minimumFillSpan = 0.5f;
constexpr juce::uint8 thumbOutlineAlpha = 0x8c;

// Knobs, as proportions of the knob radius R.
constexpr float knobMargin = 11.0f;
constexpr float minimumKnobRadius = 6.0f;
constexpr int tickCount = 11;
// The ticks end 0.207 R outside the knob, which fits into the 11 pixel knobMargin up to a radius
// of about 53 pixels.
constexpr float tickInner = 1.057f;
constexpr float tickOuter = 1.207f;
constexpr float tickThickness = 1.4f;
constexpr float shadowBase = 0.957f;
constexpr float shadowOffsetX = 0.03f;
constexpr float shadowOffsetY = 0.05f;
constexpr float backdropScale = 0.98f;
// Scales both ends of the pointer: with R = 40 it runs from 0.83 x 0.18 x 40, about 6 pixels from
// the centre, to 0.83 x 0.86 x 40, about 28.5.
constexpr float pointerReach = 0.83f;
constexpr float pointerInner = 0.18f;
constexpr float pointerOuter = 0.86f;
constexpr float pointerThickness = 0.115f;
constexpr float minimumPointerThickness = 2.4f;

// The two shadow discs: (diameter in multiples of the shadow base, alpha).
struct ShadowDisc
{
    float diameter;
    juce::uint8 alpha;
};
// The fainter, wider disc is painted first and the smaller one over it, so the shadow darkens
// inwards.
constexpr ShadowDisc knobShadows[] = {{2.09f, 0x0d}, {2.045f, 0x21}};

// Tooltips.
constexpr int tooltipMaxTextWidth = 238;
// Added on both sides of the text, so the widest box is 238 + 2 x 11 = 260 pixels.
constexpr int tooltipPaddingX = 11;
constexpr int tooltipPaddingY = 8;
constexpr int tooltipGapBefore = 12;
constexpr int tooltipGapAbove = 8;
constexpr int tooltipGapAfter = 20;
constexpr float tooltipCorner = 5.0f;
constexpr float tooltipShadowDrop = 1.5f;
constexpr juce::uint8 tooltipShadowAlpha = 0x4c;

// Fonts.
constexpr float buttonFontScale = 0.42f;
// Reached at a button height of about 43 pixels, as 43 x 0.42 is just over 18.
constexpr float maximumButtonFontHeight = 18.0f;
constexpr float buttonKerning = 0.08f;
constexpr float labelFontHeight = 17.0f;
constexpr float popupMenuFontHeight = 15.5f;
constexpr float comboBoxFontHeight = 19.5f;
constexpr float tooltipFontHeight = 13.0f;

constexpr float popupMenuBrightening = 0.06f;
constexpr juce::uint8 popupHighlightAlpha = 0x38;

bool isBipolar(const juce::Slider& slider)
{
    // A slider without the property gives a void value, which converts to false, so unipolar is
    // the default.
    return static_cast<bool>(slider.getProperties()[ORVLookAndFeel::bipolarProperty]);
}

// The point at an angle (0 at twelve o'clock, clockwise) and a radius from a centre.
juce::Point<float> pointAt(juce::Point<float> centre, float angle, float radius)
{
    // The cosine is subtracted because y grows downwards: angle 0 gives a point straight above the
    // centre, and a quarter turn one to its right.
    return {centre.x + radius * std::sin(angle), centre.y - radius * std::cos(angle)};
}

juce::Rectangle<float> circle(juce::Point<float> centre, float diameter)
{
    return juce::Rectangle<float>(diameter, diameter).withCentre(centre);
}
} // namespace

// The typefaces pointer is what keeps the shared cache from being dropped and rebuilt between font
// calls.
ORVLookAndFeel::ORVLookAndFeel() : typefaces(Fonts::TypefaceCache::getShared())
{
    applyTheme();
}

void ORVLookAndFeel::applyTheme()
{
    // The framework stores these values, so unlike colours read from the Palette while painting
    // they keep the old theme until this method runs again.
    setColour(juce::ComboBox::backgroundColourId, Palette::panelFill.colour());
    setColour(juce::ComboBox::textColourId, Palette::text.colour());
    setColour(juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    setColour(juce::ComboBox::arrowColourId, Palette::mutedText.colour());
    setColour(juce::ComboBox::buttonColourId, Palette::panelFill.colour());
    setColour(juce::PopupMenu::backgroundColourId,
              Palette::panelFill.colour().brighter(popupMenuBrightening));
    setColour(juce::PopupMenu::textColourId, Palette::text.colour());
    setColour(juce::PopupMenu::highlightedBackgroundColourId,
              Palette::accent.colour().withAlpha(popupHighlightAlpha));
    setColour(juce::PopupMenu::highlightedTextColourId, Palette::highlight.colour());
    setColour(juce::Slider::textBoxTextColourId, Palette::secondaryText.colour());
    setColour(juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    setColour(juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour(juce::Label::textColourId, Palette::secondaryText.colour());
}

int ORVLookAndFeel::thumbRadius(const juce::Slider& slider)
{
    const int diameter = isBipolar(slider) ? bipolarThumbDiameter : unipolarThumbDiameter;
    // Rounded up from the half pixel, 7.5 to 8 and 5.5 to 6, so the room kept free at the ends is
    // never less than the thumb needs.
    return juce::roundToInt(diameter / 2.0f);
}

// Used for both measuring and drawing, so that the line breaks which set the box's size are found
// again when the text is painted.
juce::TextLayout ORVLookAndFeel::layoutTooltipText(const juce::String& text, int maxWidth)
{
    juce::AttributedString string;
    string.setJustification(juce::Justification::centredLeft);
    string.append(text, Fonts::regular(tooltipFontHeight), Palette::text.colour());
    string.setLineSpacing(1.0f);

    juce::TextLayout layout;
    layout.createLayout(string, static_cast<float>(maxWidth));
    return layout;
}

juce::Image ORVLookAndFeel::getKnobImage()
{
    static const juce::Image image =
        juce::ImageCache::getFromMemory(ZubBinary::knob_face_png, ZubBinary::knob_face_pngSize);
    return image;
}

juce::Font ORVLookAndFeel::getTextButtonFont(juce::TextButton&, int buttonHeight)
{
    // A 30 pixel button gets 12.6 pixel text; tall buttons stop at the maximum.
    const float height =
        std::min(static_cast<float>(buttonHeight) * buttonFontScale, maximumButtonFontHeight);
    return Fonts::semiBold(height).withExtraKerningFactor(buttonKerning);
}

juce::Font ORVLookAndFeel::getPopupMenuFont()
{
    return Fonts::regular(popupMenuFontHeight);
}

juce::Font ORVLookAndFeel::getComboBoxFont(juce::ComboBox&)
{
    return Fonts::regular(comboBoxFontHeight);
}

juce::Font ORVLookAndFeel::getLabelFont(juce::Label&)
{
    return Fonts::regular(labelFontHeight);
}

void ORVLookAndFeel::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                      float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                      juce::Slider& slider)
{
    // The other slider styles keep the framework's drawing, just as getSliderLayout leaves their
    // layout to it.
    if (style != juce::Slider::LinearHorizontal)
    {
        LookAndFeel_V4::drawLinearSlider(g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style,
                                         slider);
        return;
    }

    const bool bipolar = isBipolar(slider);
    const auto thumbDiameter = static_cast<float>(bipolar ? bipolarThumbDiameter : unipolarThumbDiameter);
    const auto left = static_cast<float>(x);
    const auto right = static_cast<float>(x + width);
    // Centred vertically: in a height of 30 the 5 pixel track starts 12.5 pixels down.
    const juce::Rectangle<float> track(
        left, static_cast<float>(y) + (static_cast<float>(height) - trackHeight) / 2.0f,
        static_cast<float>(width), trackHeight);

    g.setColour(bipolar ? Palette::neutral.colour() : Palette::sliderTrack.colour());
    g.fillRoundedRectangle(track, trackCorner);

    // Keeps the thumb and the fill on the track even if the position handed in lies outside it.
    const float position = juce::jlimit(left, right, sliderPos);
    // The fill runs between this point and the thumb, on whichever side the thumb lies. For a
    // bipolar slider from 0 to 200 with its thumb at 50, it covers 50 to 100.
    const float origin = bipolar ? left + static_cast<float>(width) / 2.0f : left;
    if (std::abs(position - origin) > minimumFillSpan)
    {
        g.setColour(Palette::accent.colour());
        g.fillRoundedRectangle(
            track.withLeft(std::min(position, origin)).withRight(std::max(position, origin)), trackCorner);
    }

    const auto thumb = circle({position, track.getY() + trackHeight / 2.0f}, thumbDiameter);
    g.setColour(bipolar ? Palette::accent.colour() : Palette::text.colour());
    g.fillEllipse(thumb);
    g.setColour(Palette::panelFill.colour().withAlpha(thumbOutlineAlpha));
    // Pulled in by half the line width, so the outline stays inside the thumb's circle.
    g.drawEllipse(thumb.reduced(0.5f), 1.0f);
}

void ORVLookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height,
                                      float sliderPosProportional, float rotaryStartAngle,
                                      float rotaryEndAngle, juce::Slider&)
{
    // The smaller side decides: an area of 100 by 80 gives 80 / 2 - 11 = 29. The lower limit keeps
    // the radius positive in an area smaller than its margins.
    const float radius =
        std::max(static_cast<float>(std::min(width, height)) / 2.0f - knobMargin, minimumKnobRadius);
    const juce::Point<float> centre(static_cast<float>(x) + static_cast<float>(width) / 2.0f,
                                    static_cast<float>(y) + static_cast<float>(height) / 2.0f);
    const float sweep = rotaryEndAngle - rotaryStartAngle;
    // The value's share of the sweep is added to the start angle, so 0.5 points midway between the
    // two end angles.
    const float pointerAngle = rotaryStartAngle + sliderPosProportional * sweep;

    g.setColour(Palette::knobTick.colour());
    for (int i = 0; i < tickCount; ++i)
    {
        // Dividing by one less than the count puts the first and last of the 11 ticks exactly on
        // the end angles, with a tenth of the sweep between neighbours.
        const float angle = rotaryStartAngle + (static_cast<float>(i) / (tickCount - 1)) * sweep;
        g.drawLine({pointAt(centre, angle, tickInner * radius), pointAt(centre, angle, tickOuter * radius)},
                   tickThickness);
    }

    const float base = shadowBase * radius;
    const auto shadowCentre = centre.translated(shadowOffsetX * base, shadowOffsetY * base);
    for (const auto& disc : knobShadows)
    {
        g.setColour(juce::Colours::black.withAlpha(disc.alpha));
        g.fillEllipse(circle(shadowCentre, disc.diameter * base));
    }

    g.setColour(Palette::knobBackdrop.colour());
    // Painted beneath the image, so the knob still has a body if the face could not be decoded.
    g.fillEllipse(circle(centre, 2.0f * backdropScale * base));

    if (const auto face = getKnobImage(); face.isValid())
    {
        const int side = static_cast<int>(2.0f * radius);
        g.drawImage(face, static_cast<int>(centre.x - radius), static_cast<int>(centre.y - radius), side,
                    side, 0, 0, face.getWidth(), face.getHeight());
    }

    juce::Path pointer;
    pointer.startNewSubPath(pointAt(centre, pointerAngle, pointerReach * pointerInner * radius));
    pointer.lineTo(pointAt(centre, pointerAngle, pointerReach * pointerOuter * radius));
    g.setColour(Palette::accent.colour());
    // The minimum takes over below a radius of about 21 pixels, where 0.115 R would fall under
    // 2.4.
    g.strokePath(pointer, juce::PathStrokeType(std::max(pointerThickness * radius, minimumPointerThickness),
                                               juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

juce::Slider::SliderLayout ORVLookAndFeel::getSliderLayout(juce::Slider& slider)
{
    if (slider.getSliderStyle() != juce::Slider::LinearHorizontal)
        return LookAndFeel_V4::getSliderLayout(slider);

    // No text box, and the thumb's centre never comes closer than its radius to either end.
    const int r = thumbRadius(slider);
    juce::Slider::SliderLayout layout;
    // A unipolar slider 100 pixels wide gets bounds from 8 to 92, which leaves its 15 pixel thumb
    // whole at both ends. The width stops at 0 when the slider is narrower than the thumb.
    layout.sliderBounds = {r, 0, std::max(0, slider.getWidth() - 2 * r), std::max(0, slider.getHeight())};
    return layout;
}

juce::Rectangle<int> ORVLookAndFeel::getTooltipBounds(const juce::String& tipText, juce::Point<int> screenPos,
                                                      juce::Rectangle<int> parentArea)
{
    const auto layout = layoutTooltipText(tipText, tooltipMaxTextWidth);
    const int w = juce::roundToInt(layout.getWidth()) + 2 * tooltipPaddingX;
    const int h = juce::roundToInt(layout.getHeight()) + 2 * tooltipPaddingY;

    // Below and right of the pointer in the upper-left half of the area, flipped beyond its middle.
    const int x = screenPos.x > parentArea.getX() + parentArea.getWidth() / 2
                      ? screenPos.x - w - tooltipGapBefore
                      : screenPos.x + tooltipGapAfter;
    const int y = screenPos.y > parentArea.getY() + parentArea.getHeight() / 2
                      ? screenPos.y - h - tooltipGapAbove
                      : screenPos.y + tooltipGapAfter;
    // The flip alone cannot promise a fit, for instance for a wide box near the middle, so the
    // result is moved inside the area as a last step.
    return juce::Rectangle<int>(x, y, w, h).constrainedWithin(parentArea);
}

void ORVLookAndFeel::drawTooltip(juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);

    g.setColour(juce::Colours::black.withAlpha(tooltipShadowAlpha));
    g.fillRoundedRectangle({0.0f, tooltipShadowDrop, w, h}, tooltipCorner);
    g.setColour(Palette::panelFill.colour());
    g.fillRoundedRectangle({0.0f, 0.0f, w, h}, tooltipCorner);
    g.setColour(Palette::outline.colour());
    // Inset by half a pixel so the one pixel line is not cut off at the component's edge; the
    // limits keep a tiny box from getting a negative size.
    g.drawRoundedRectangle({0.5f, 0.5f, std::max(w - 1.0f, 0.0f), std::max(h - 1.0f, 0.0f)}, tooltipCorner,
                           1.0f);

    const int textWidth = std::max(width - 2 * tooltipPaddingX, 0);
    const int textHeight = std::max(height - 2 * tooltipPaddingY, 0);
    // The box was sized from the text's width rounded to whole pixels, possibly down: a pixel of slack
    // (never beyond the measuring width) keeps the text on the lines it was measured on.
    layoutTooltipText(text, std::min(textWidth + 1, tooltipMaxTextWidth))
        .draw(g, juce::Rectangle<int>(tooltipPaddingX, tooltipPaddingY, textWidth, textHeight).toFloat());
}
} // namespace orv
