/*
 * Builds a five-pointed star path centred in the given area, then either fills it in the accent
 * colour or strokes its outline in a colour chosen by hover.
 */
#include "DrawStar.h"

#include "Palette.h"

#include <cmath>

namespace orv
{
namespace
{
// Five tips alternating with five notches; the pi / 5 step below is a full turn divided by this
// count, so the two must change together.
constexpr int starPoints = 10;
constexpr float outerRadiusScale = 0.48f;
// A fraction of the outer radius, not of the area: a width of 20 gives radii of 9.6 and about
// 4.03.
constexpr float innerRadiusScale = 0.42f;
constexpr float outlineThickness = 1.3f;
constexpr juce::uint32 hoveredOutline = 0xffb1aaa2;
constexpr juce::uint8 idleOutlineAlpha = 0xa6;
} // namespace

void drawStar(juce::Graphics& g, juce::Rectangle<float> area, bool filled, bool hovered)
{
    const auto centre = area.getCentre();
    const float outer = area.getWidth() * outerRadiusScale;
    const float inner = outer * innerRadiusScale;

    juce::Path star;
    for (int k = 0; k < starPoints; ++k)
    {
        // Y grows downwards, so the quarter turn back puts point 0, a tip, straight up.
        const float angle = static_cast<float>(k) * juce::MathConstants<float>::pi / 5.0f -
                            juce::MathConstants<float>::halfPi;
        const float radius = k % 2 == 0 ? outer : inner;
        const juce::Point<float> point(centre.x + std::cos(angle) * radius,
                                       centre.y + std::sin(angle) * radius);
        if (k == 0)
            star.startNewSubPath(point);
        else
            star.lineTo(point);
    }
    // Closing joins the last notch to the top tip, so the outline gets a mitred corner there
    // instead of two butt ends.
    star.closeSubPath();

    if (filled)
    {
        g.setColour(Palette::accent.colour());
        g.fillPath(star);
        // A filled star ignores hovered.
        return;
    }

    g.setColour(hovered ? juce::Colour(hoveredOutline)
                        : Palette::mutedText.colour().withAlpha(idleOutlineAlpha));
    g.strokePath(star, juce::PathStrokeType(outlineThickness, juce::PathStrokeType::mitered,
                                            juce::PathStrokeType::butt));
}
} // namespace orv
