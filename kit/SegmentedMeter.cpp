/*
 * Turns a polled linear peak into a smoothed position and draws it as a row of lit and unlit
 * segments. The timer callback is the one place that changes level; it and paint both count
 * through litSegments, so the repaint test matches what is drawn.
 */
#include "kit/SegmentedMeter.h"

#include "kit/Palette.h"

namespace orv
{
namespace
{
constexpr int segmentCount = 28;
constexpr float segmentFill = 0.66f;
constexpr float minimumSegmentWidth = 1.0f;
constexpr float unlitBrightening = 0.18f;

constexpr int pollIntervalMs = 33;
constexpr float silenceThreshold = 1.0e-6f;
constexpr float floorDb = -48.0f;
constexpr float attack = 0.6f;
constexpr float release = 0.12f;
constexpr float snapToZeroBelow = 0.0015f;
} // namespace

SegmentedMeter::SegmentedMeter(std::function<float()> source) : levelSource(std::move(source))
{
    setInterceptsMouseClicks(false, false);
    startTimer(pollIntervalMs);
}

SegmentedMeter::~SegmentedMeter()
{
    stopTimer();
}

void SegmentedMeter::timerCallback()
{
    const float reading = levelSource ? levelSource() : 0.0f;

    // A reading at or below the threshold leaves the target at 0, which also keeps zero out of
    // log10. A reading of 0.25 is about -12 dB, so the target is (-12 + 48) / 48 = 0.75, and 21 of
    // the 28 segments are lit once level has settled.
    float target = 0.0f;
    if (reading > silenceThreshold)
    {
        const float db = std::max(20.0f * std::log10(reading), floorDb);
        target = juce::jlimit(0.0f, 1.0f, (db - floorDb) / -floorDb);
    }

    const int litBefore = litSegments();
    level += (target - level) * (target > level ? attack : release);
    // The easing only ever approaches zero, so the last remainder is cut off here.
    if (level < snapToZeroBelow)
        level = 0.0f;

    // The bar shows only whole segments, so an idle meter costs no painting.
    if (litSegments() != litBefore)
        repaint();
}

int SegmentedMeter::litSegments() const
{
    return juce::roundToInt(level * segmentCount);
}

void SegmentedMeter::paint(juce::Graphics& g)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    if (w <= 0.0f || h <= 0.0f)
        return;

    const float pitch = w / segmentCount;
    const int lit = litSegments();
    const float segmentWidth = std::max(pitch * segmentFill, minimumSegmentWidth);
    const auto litColour = Palette::accent.colour();
    const auto unlitColour = Palette::outline.colour().brighter(unlitBrightening);

    for (int i = 0; i < segmentCount; ++i)
    {
        g.setColour(i < lit ? litColour : unlitColour);
        g.fillRect(juce::Rectangle<float>(static_cast<float>(i) * pitch, 0.0f, segmentWidth, h));
    }
}
} // namespace orv
