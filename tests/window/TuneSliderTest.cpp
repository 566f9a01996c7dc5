/*
 * Drives a bare TuneSlider without a window or processor, through snapValue() and hand-made wheel
 * events. User input lands on whole semitones unless Shift is held, while values set by code keep
 * their cents. Shift is read as global state, so every test sets it and TearDown() clears it.
 * Event times are made up, so gestures and pauses need no waiting.
 */
#include "window/TuneSlider.h"

#include "support/MouseEventBuilder.h"

#include <gtest/gtest.h>

namespace
{
// A slider with TUNE's range and step, counting the drag starts that would push undo steps.
struct TuneSliderTest : testing::Test
{
    void SetUp() override
    {
        slider.setRange(-12.0, 12.0, 0.01);
        slider.setBounds(0, 0, 360, 20);
        slider.onDragStart = [this] { ++dragStarts; };
    }

    // The modifiers are static in JUCE, so a Shift left on here would reach the next test.
    void TearDown() override { juce::ModifierKeys::currentModifiers = {}; }

    void wheel(float deltaY, juce::ModifierKeys mods = {}, juce::Time time = juce::Time::getCurrentTime(),
               float deltaX = 0.0f, bool reversed = false)
    {
        juce::MouseWheelDetails details{};
        details.deltaX = deltaX;
        details.deltaY = deltaY;
        details.isReversed = reversed;
        // Shift goes into both the global state and the event, as with real input, so the result
        // does not depend on which of them is read.
        juce::ModifierKeys::currentModifiers = mods;
        slider.mouseWheelMove(mouseAt(slider, {180, 10}).withModifiers(mods).at(time).withClicks(0), details);
    }

    TuneSlider slider;
    int dragStarts = 0;
    const juce::ModifierKeys shift{juce::ModifierKeys::shiftModifier};
};
} // namespace

TEST_F(TuneSliderTest, SnapsToWholeSemitonesUnlessShiftIsHeld)
{
    struct Case
    {
        double attempted;
        bool shiftHeld;
        // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. With Shift the attempted value
        // comes back unchanged.
        double expected;
    } cases[] = {{2.4, false, 2.0}, {2.5, false, 3.0},    {-2.5, false, -3.0}, {-0.49, false, 0.0},
                 {2.4, true, 2.4},  {-3.47, true, -3.47}, {11.99, true, 11.99}};

    for (const auto& c : cases)
    {
        juce::ModifierKeys::currentModifiers = c.shiftHeld ? shift : juce::ModifierKeys();
        EXPECT_DOUBLE_EQ(slider.snapValue(c.attempted, juce::Slider::absoluteDrag), c.expected)
            << c.attempted << (c.shiftHeld ? " with shift" : "");
    }
}

TEST_F(TuneSliderTest, ValuesSetFromElsewhereAreNotSnapped)
{
    slider.setValue(-3.47, juce::dontSendNotification);
    // Only the 0.01 step applies here: -12 + 853 * 0.01 = -3.47, up to floating-point error.
    EXPECT_NEAR(slider.getValue(), -3.47, 1e-9);
}

TEST_F(TuneSliderTest, OneWheelNotchIsOneWholeSemitoneWithoutAnUndoStep)
{
    struct Case
    {
        double start;
        float deltaY;
        float deltaX;
        bool reversed;
        // The start is rounded first and then moved by one: 2.4 becomes 2, then 3 or 1. The size
        // of the delta does not matter, only its sign, which a reversed wheel flips. Sideways
        // movement counts too, the ends of the range hold, and a zero delta leaves the value
        // alone.
        double expected;
    } cases[] = {{2.4, 0.195f, 0.0f, false, 3.0},   {2.4, -0.195f, 0.0f, false, 1.0},
                 {12.0, 0.195f, 0.0f, false, 12.0}, {-12.0, -0.5f, 0.0f, false, -12.0},
                 {2.6, 0.195f, 0.0f, true, 2.0},    {0.0, 0.0f, -0.3f, false, -1.0},
                 {0.0, 0.1f, 0.3f, false, 1.0},     {5.0, 0.0f, 0.0f, false, 5.0}};

    for (const auto& c : cases)
    {
        slider.setValue(c.start, juce::dontSendNotification);
        wheel(c.deltaY, {}, juce::Time::getCurrentTime(), c.deltaX, c.reversed);
        EXPECT_DOUBLE_EQ(slider.getValue(), c.expected)
            << "from " << c.start << " by " << c.deltaY << "/" << c.deltaX;
    }
    EXPECT_EQ(dragStarts, 0);
}

TEST_F(TuneSliderTest, ShiftWheelMovesInFineStepsWithOneUndoStepPerGesture)
{
    slider.setValue(0.25, juce::dontSendNotification);
    // All events are stamped from this one moment, so their spacing is exact however slowly the
    // test runs.
    const auto start = juce::Time::getCurrentTime();

    // A fast scroll of ten events, 20 ms apart: one gesture.
    for (int i = 0; i < 10; ++i)
        wheel(0.195f, shift, start + juce::RelativeTime::milliseconds(20 * i));

    EXPECT_EQ(dragStarts, 1);
    const double afterGesture = slider.getValue();
    EXPECT_GT(afterGesture, 0.0);
    EXPECT_LE(afterGesture, 12.0);
    // Had the steps been snapped as without Shift, the result would be a whole number.
    EXPECT_NE(afterGesture, std::round(afterGesture)) << "fine steps are kept while Shift is held";

    // A pause starts a second gesture.
    slider.setValue(0.0, juce::dontSendNotification);
    // The last event was at 180 ms and this one is at 1200 ms, a gap of 1020 ms.
    wheel(0.195f, shift, start + juce::RelativeTime::milliseconds(20 * 10 + 1000));
    EXPECT_EQ(dragStarts, 2);
    EXPECT_GT(slider.getValue(), 0.0);
    EXPECT_LT(slider.getValue(), 1.0);
}
