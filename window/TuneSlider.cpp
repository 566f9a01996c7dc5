#include "TuneSlider.h"

#include "engine/ApproximatelyEqual.h"

#include <cmath>
#include <utility>

TuneSlider::TuneSlider() : juce::Slider(juce::Slider::LinearHorizontal, juce::Slider::NoTextBox) {}

double TuneSlider::snapValue(double attemptedValue, DragMode)
{
    if (juce::ModifierKeys::currentModifiers.isShiftDown())
        return attemptedValue;
    return std::round(attemptedValue);
}

void TuneSlider::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (e.mods.isShiftDown())
    {
        // The framework wraps every wheel event in a drag notification; only the first event
        // of a gesture may reach onDragStart, or one fast scroll would fill the undo history.
        const auto sinceLast = (e.eventTime - lastFineWheelTime).inMilliseconds();
        const bool continuesGesture = sinceLast >= 0 && sinceLast < fineWheelGestureGapMs;
        lastFineWheelTime = e.eventTime;

        if (!continuesGesture)
        {
            juce::Slider::mouseWheelMove(e, wheel);
            return;
        }

        auto dragStart = std::exchange(onDragStart, nullptr);
        juce::Slider::mouseWheelMove(e, wheel);
        onDragStart = std::move(dragStart);
        return;
    }

    float delta = std::abs(wheel.deltaY) >= std::abs(wheel.deltaX) ? wheel.deltaY : wheel.deltaX;
    if (wheel.isReversed)
        delta = -delta;
    if (orv::approximatelyEqual(delta, 0.0f))
        return;

    setValue(std::round(getValue()) + (delta > 0.0f ? 1.0 : -1.0), juce::sendNotificationSync);
}
