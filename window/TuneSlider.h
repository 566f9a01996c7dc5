#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The TUNE slider: drags and wheel notches move in whole semitones, and in the parameter's
// 0.01 semitone steps while Shift is held.
class TuneSlider : public juce::Slider
{
public:
    TuneSlider();

    double snapValue(double attemptedValue, DragMode dragMode) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

private:
    // Shift-wheel events closer together than this are one gesture, so one undo step.
    static constexpr juce::int64 fineWheelGestureGapMs = 300;

    juce::Time lastFineWheelTime;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TuneSlider)
};
