#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orv
{
// A bar of 28 segments showing a level on a 48 dB scale. It polls its source every 33 ms, rises fast,
// falls slowly and knows nothing of where the level comes from.
class SegmentedMeter : public juce::Component, public juce::Timer
{
public:
    // The source returns a linear peak, 1 being full scale; an empty source reads as silence.
    explicit SegmentedMeter(std::function<float()> source);
    ~SegmentedMeter() override;

    // The smoothed position, 0 (silent) to 1 (0 dB or more).
    float getLevel() const { return level; }

    void paint(juce::Graphics& g) override;
    void timerCallback() override;

private:
    int litSegments() const;

    std::function<float()> levelSource;
    float level = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SegmentedMeter)
};
} // namespace orv
