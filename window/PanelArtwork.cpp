/*
 * Draws the panel's small vector icons and its grain overlay straight into the caller's graphics
 * context. The icons are computed from the component's size on each call, with margins clamped so
 * that tiny sizes collapse to zero instead of going negative; apart from the gear's, their colour
 * is whatever the caller has set, and the gear follows the same rule. The grain takes another
 * path: it is stretched into an image the caller keeps between calls, and later paints copy just
 * the clipped part of it.
 */
#include "PanelArtwork.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float grainOpacity = 0.12f;

// The icon's drawing area: the component less a one-pixel margin on each side.
float inner(int extent)
{
    return std::max(static_cast<float>(extent) - 2.0f, 0.0f);
}

// The die and the arrows share a frame 2.5 pixels inside the component's top left.
struct IconFrame
{
    float width;
    float height;
    float centreX;
    float centreY;
};

// The two subtractions leave 5 pixels, 2.5 on each side, so the frame is centred: a width of 24
// gives a frame of 19 and a centre at 12.
IconFrame iconFrame(int width, int height)
{
    const float w3 = std::max(inner(width) - 3.0f, 0.0f);
    const float h3 = std::max(inner(height) - 3.0f, 0.0f);
    return {w3, h3, w3 * 0.5f + 2.5f, h3 * 0.5f + 2.5f};
}

// An arc from start to end (radians from twelve o'clock) with an arrowhead at its end.
void drawCurvedArrow(juce::Graphics& g, int width, int height, float start, float end)
{
    const auto frame = iconFrame(width, height);
    const float cx = frame.centreX;
    const float cy = frame.centreY;
    const float r = 0.4f * std::min(frame.width, frame.height);

    juce::Path arc;
    arc.addCentredArc(cx, cy, r, r, 0.0f, start, end, true);
    g.strokePath(arc,
                 juce::PathStrokeType(1.9f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // Angles run clockwise from twelve o'clock and y grows downwards, hence sine for x and minus
    // cosine for y.
    const juce::Point<float> tipPoint(cx + r * std::sin(end), cy - r * std::cos(end));
    // The direction of travel is the tangent at the arc's end, reversed when the arc runs
    // anticlockwise, so the head points onwards in both cases.
    const float sign = end > start ? 1.0f : -1.0f;
    const juce::Point<float> travel(sign * std::cos(end), sign * std::sin(end));
    const juce::Point<float> across(-travel.y, travel.x);
    const float a = 0.95f * r;
    // The head reaches past the arc's end by 0.55 of its length and back by 0.45, which hides the
    // rounded end of the stroke.
    const auto tip = tipPoint + travel * (0.55f * a);
    const auto baseCentre = tipPoint - travel * (0.45f * a);
    const auto baseA = baseCentre + across * (0.4f * r);
    const auto baseB = baseCentre - across * (0.4f * r);

    juce::Path head;
    head.addTriangle(tip, baseA, baseB);
    g.fillPath(head);
}
} // namespace

namespace PanelArtwork
{
void drawRandomiseIcon(juce::Graphics& g, int width, int height)
{
    const auto frame = iconFrame(width, height);
    const float w3 = frame.width;
    g.drawRoundedRectangle(2.5f, 2.5f, w3, frame.height, 0.22f * w3, 1.6f);
    const float pip = 0.26f * w3;
    for (const float offset : {-pip, 0.0f, pip})
        g.fillEllipse(
            juce::Rectangle<float>(pip, pip).withCentre({frame.centreX + offset, frame.centreY + offset}));
}

void drawUndoIcon(juce::Graphics& g, int width, int height)
{
    const float pi = juce::MathConstants<float>::pi;
    // Sweeps 1.57 pi, about 283 degrees, anticlockwise; redo negates both angles to get the mirror
    // image.
    drawCurvedArrow(g, width, height, 0.95f * pi, -0.62f * pi);
}

void drawRedoIcon(juce::Graphics& g, int width, int height)
{
    const float pi = juce::MathConstants<float>::pi;
    drawCurvedArrow(g, width, height, -0.95f * pi, 0.62f * pi);
}

void drawCompareIcon(juce::Graphics& g, int width, int height, bool on)
{
    const float w2 = std::max(inner(width) - 2.8f, 0.0f);
    const float h2 = std::max(inner(height) - 2.8f, 0.0f);
    const float d = std::min(w2, h2);
    const juce::Rectangle<float> circle(w2 * 0.5f + 2.4f - d * 0.5f, h2 * 0.5f + 2.4f - d * 0.5f, d, d);

    if (on)
    {
        g.fillEllipse(circle);
        return;
    }

    g.drawEllipse(circle, 1.6f);
    juce::Path half;
    // From six o'clock clockwise to twelve, which fills the left half.
    half.addPieSegment(circle, juce::MathConstants<float>::pi, juce::MathConstants<float>::twoPi, 0.0f);
    g.fillPath(half);
}

void drawGear(juce::Graphics& g, int width, int height)
{
    const float w1 = inner(width);
    const float h1 = inner(height);
    const float outer = std::min(w1, h1) * 0.5f;
    const float body = 0.62f * outer;
    const float hole = 0.42f * body;
    const float tooth = 0.62f * body;

    juce::Path gear;
    gear.addEllipse(-body, -body, 2.0f * body, 2.0f * body);
    for (int i = 0; i < 8; ++i)
    {
        juce::Path toothPath;
        // Each tooth points up from the origin and runs one pixel into the body, so no gap shows
        // at the join. Building around the origin lets a plain rotation place the teeth 45 degrees
        // apart; the move to the component's centre has to come last.
        toothPath.addRoundedRectangle(-tooth * 0.5f, -outer, tooth, outer - body + 1.0f, 0.12f * tooth);
        gear.addPath(toothPath, juce::AffineTransform::rotation(static_cast<float>(i) *
                                                                juce::MathConstants<float>::pi / 4.0f));
    }
    // The teeth overlap the body, so the path is filled by the non-zero rule; the hole, mirrored,
    // winds against the body and stays open.
    juce::Path holeOutline;
    holeOutline.addEllipse(-hole, -hole, 2.0f * hole, 2.0f * hole);
    gear.addPath(holeOutline, juce::AffineTransform::scale(-1.0f, 1.0f));
    gear.applyTransform(juce::AffineTransform::translation(w1 * 0.5f + 1.0f, h1 * 0.5f + 1.0f));

    g.fillPath(gear);
}

// The caller must keep stretched alive between paints, as it is the cache. Only its size is
// compared, so a different grain image of the same target size needs a reset stretched.
void drawGrain(juce::Graphics& g, const juce::Image& grain, juce::Image& stretched, int width, int height)
{
    if (!grain.isValid() || width <= 0 || height <= 0)
        return;

    // Stretching the large grain image costs milliseconds, and the overlay is repainted under every
    // meter tick and pad flash: it is stretched once per on-screen size and then only blitted.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int physicalWidth = std::max(1, juce::roundToInt(static_cast<float>(width) * scale));
    const int physicalHeight = std::max(1, juce::roundToInt(static_cast<float>(height) * scale));

    if (stretched.getWidth() != physicalWidth || stretched.getHeight() != physicalHeight)
    {
        stretched = juce::Image(juce::Image::ARGB, physicalWidth, physicalHeight, true);
        juce::Graphics stretching(stretched);
        // The opacity is baked into the cached pixels, so the later copy does not apply it again.
        stretching.setOpacity(grainOpacity);
        stretching.drawImage(grain, stretched.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    }

    // Taken from the rounded size rather than from scale, so that the cached image spans the
    // component exactly: 101 wide at 1.25 gives 126 pixels and a ratio of about 1.2475.
    const float toPhysicalX = static_cast<float>(physicalWidth) / static_cast<float>(width);
    const float toPhysicalY = static_cast<float>(physicalHeight) / static_cast<float>(height);
    // The clip is rounded outwards to whole cached pixels, so partly covered edges are still
    // painted: at a ratio of 1.5, x from 3 to 8 becomes 4.5 to 12 and then 4 to 12.
    const auto source = g.getClipBounds()
                            .toFloat()
                            .transformedBy(juce::AffineTransform::scale(toPhysicalX, toPhysicalY))
                            .getSmallestIntegerContainer()
                            .getIntersection(stretched.getBounds());
    if (source.isEmpty())
        return;

    // The part is first moved to its place in physical pixels and then scaled back to logical
    // units; in the reverse order the offset would be too large on a scaled display.
    g.drawImageTransformed(stretched.getClippedImage(source),
                           juce::AffineTransform::translation(static_cast<float>(source.getX()),
                                                              static_cast<float>(source.getY()))
                               .scaled(1.0f / toPhysicalX, 1.0f / toPhysicalY));
}
} // namespace PanelArtwork
