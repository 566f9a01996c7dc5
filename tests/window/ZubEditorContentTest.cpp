/*
 * Checks the panel's content from the inside: layout, stacking, timer work and the link between
 * controls and parameters. Events, button callbacks and timer ticks are mostly called directly, so
 * their effects can be read at once, and only triggerClick() needs the message loop. Values travel
 * both ways: a parameter change must reach the labels, and a gesture on a control must reach the
 * parameter and the undo stack. Times are set by hand instead of waiting.
 */
#include "WindowFixture.h"
#include "engine/ParameterIds.h"
#include "kit/Palette.h"
#include "support/MouseEventBuilder.h"

using orv::Palette;

using PanelTest = WindowFixture;

TEST_F(PanelTest, ChildrenSitInTheirRectangles)
{
    openEditor();
    auto& c = content();
    // An assertion, because the table below indexes the knobs up to 3.
    ASSERT_EQ(c.knobs.size(), 4);

    // Bounds are in panel pixels. The knobs stand in columns 90 wide from x 20: the fourth starts
    // at 290, and its slider of 68 is centred there with 11 on each side, at 301.
    struct Case
    {
        juce::Component* child;
        juce::Rectangle<int> bounds;
    } cases[] = {
        {&c.favouriteStar, {73, 133, 17, 17}},      {&c.kickNameLabel, {107, 123, 186, 37}},
        {&c.browseArea, {90, 123, 245, 37}},        {&c.kickSelector, {20, 123, 360, 37}},
        {&c.knobs[0]->slider, {31, 212, 68, 68}},   {&c.knobs[3]->slider, {301, 212, 68, 68}},
        {&c.knobs[1]->caption, {110, 182, 90, 16}}, {&c.knobs[2]->valueLabel, {200, 280, 90, 17}},
        {&c.waveform, {93, 317, 214, 214}},         {&c.outputValueLabel, {35, 628, 62, 20}},
        {&c.tuneSlider, {20, 554, 360, 20}},        {&c.tuneValueLabel, {240, 536, 140, 14}},
        {&c.outputSlider, {116, 612, 246, 20}},     {&c.outputMeter, {116, 639, 246, 9}},
        {&c.randomiseButton, {26, 22, 20, 20}},     {&c.undoButton, {52, 22, 20, 20}},
        {&c.redoButton, {78, 22, 20, 20}},          {&c.compareButton, {104, 22, 20, 20}},
        {&c.gearButton, {352, 22, 20, 20}},         {&c.settingsPanel, {0, 0, 400, 710}},
        {&c.kickBrowser, {0, 0, 400, 710}},         {&c.grainOverlay, {0, 0, 400, 710}},
    };
    for (const auto& k : cases)
        EXPECT_EQ(k.child->getBounds(), k.bounds)
            << k.child->getName() << " " << k.child->getBounds().toString();

    // The arrows are plain rectangles of the panel, not children. The left one ends at 65, the
    // star takes 73 to 90, the browse area runs from 90 to 335, and the right arrow fills the rest
    // up to 380.
    EXPECT_EQ(c.previousArrowBounds, juce::Rectangle<int>(20, 123, 45, 37));
    EXPECT_EQ(c.nextArrowBounds, juce::Rectangle<int>(335, 123, 45, 37));
    EXPECT_EQ(c.getBounds(), juce::Rectangle<int>(0, 0, 400, 710));
}

TEST_F(PanelTest, ChildrenAreStackedWithTheGrainInFrontAndOverlaysHidden)
{
    openEditor();
    auto& c = content();

    // Child order is painting order, from back to front. The grain comes last so that it covers
    // every control.
    std::vector<juce::Component*> expected{&c.kickSelector, &c.kickNameLabel, &c.browseArea, &c.favouriteStar,
                                           &c.kickBrowser};
    for (auto* knob : c.knobs)
        expected.insert(expected.end(), {&knob->slider, &knob->caption, &knob->valueLabel});
    expected.insert(expected.end(),
                    {&c.waveform, &c.tuneSlider, &c.tuneValueLabel, &c.outputSlider, &c.outputValueLabel,
                     &c.outputMeter, &c.gearButton, &c.randomiseButton, &c.undoButton, &c.redoButton,
                     &c.compareButton, &c.settingsPanel, &c.grainOverlay});

    // Checked first, so the loop below cannot run past the children and an extra child is noticed
    // too.
    ASSERT_EQ(c.getNumChildComponents(), static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(c.getChildComponent(static_cast<int>(i)), expected[i]) << "child " << i;

    EXPECT_FALSE(c.kickSelector.isVisible());
    EXPECT_FALSE(c.kickBrowser.isVisible());
    EXPECT_FALSE(c.settingsPanel.isVisible());
    EXPECT_TRUE(c.grainOverlay.isVisible());
    EXPECT_TRUE(c.grainOverlay.image.isValid());
    EXPECT_EQ(c.grainOverlay.image.getWidth(), 960);

    // The grain covers the whole panel, so if it took clicks no control behind it would get any.
    const std::vector<juce::Component*> passThroughs{&c.grainOverlay, &c.kickNameLabel, &c.tuneValueLabel,
                                                     &c.outputValueLabel};
    for (auto* passThrough : passThroughs)
    {
        // Both start as true, so the call itself has to clear them.
        bool self = true, children = true;
        passThrough->getInterceptsMouseClicks(self, children);
        EXPECT_FALSE(self || children);
    }

    EXPECT_TRUE(c.getWantsKeyboardFocus());
    // A click on one of these must not take the keyboard focus away from the panel.
    const std::vector<juce::Component*> withoutFocus{&c.kickSelector, &c.gearButton, &c.randomiseButton,
                                                     &c.undoButton,   &c.redoButton, &c.compareButton};
    for (auto* noFocus : withoutFocus)
        EXPECT_FALSE(noFocus->getWantsKeyboardFocus());
}

TEST_F(PanelTest, GearShowsAndHidesTheSettingsInFrontOfTheGrain)
{
    openEditor();
    auto& c = content();

    c.gearButton.onClick();
    EXPECT_TRUE(c.settingsPanel.isVisible());
    // The settings start behind the grain, so opening them has to bring them forward as well as
    // show them.
    EXPECT_GT(c.getIndexOfChildComponent(&c.settingsPanel), c.getIndexOfChildComponent(&c.grainOverlay));

    c.gearButton.onClick();
    EXPECT_FALSE(c.settingsPanel.isVisible());

    c.gearButton.onClick();
    // The panel's own close callback must hide it just as a second press on the gear does.
    c.settingsPanel.onClose();
    EXPECT_FALSE(c.settingsPanel.isVisible());
}

TEST_F(PanelTest, TimerFlashesThePadFor450MsAfterATrigger)
{
    openEditor();
    auto& c = content();
    const auto now = juce::Time::getMillisecondCounter();

    // 0.5 is a marker: if it is still there after a tick, the callback did not write to the pad.
    c.waveform.flashPhase = 0.5f;
    processor->lastTriggerTime = 0;
    c.timerCallback();
    EXPECT_FLOAT_EQ(c.waveform.flashPhase, 0.5f) << "no note yet: the pad is not touched";

    processor->lastTriggerTime = now - 300;
    c.timerCallback();
    // 300 of 450 ms is about 0.667. The tolerance of 0.02 allows for 9 ms passing between reading
    // the clock and the tick.
    EXPECT_NEAR(c.waveform.flashPhase, 300.0f / 450.0f, 0.02f);
    EXPECT_TRUE(c.waveformFlashing);

    // Exactly 450 ms is already the end: the phase is set to 1 once more, so the pad is left in
    // its resting state, and the flag is cleared.
    processor->lastTriggerTime = now - 450;
    c.timerCallback();
    EXPECT_FLOAT_EQ(c.waveform.flashPhase, 1.0f);
    EXPECT_FALSE(c.waveformFlashing);

    c.waveform.flashPhase = 0.5f;
    c.timerCallback();
    EXPECT_FLOAT_EQ(c.waveform.flashPhase, 0.5f) << "once the flash is over the pad is left alone";

    // A trigger in the future must count as a flash long over, not as one just starting.
    processor->lastTriggerTime = now + 5000; // ahead of the counter, as across a wrap
    c.timerCallback();
    EXPECT_FLOAT_EQ(c.waveform.flashPhase, 0.5f);
}

TEST_F(PanelTest, StatusToastExpiresAtTheFirstTickPastItsTime)
{
    openEditor();
    auto& c = content();

    c.statusMessage = "Kick removed";
    // 2500 ms ahead, so the tick has to leave the text alone. The second deadline is one
    // millisecond in the past, so a single tick has to clear it.
    c.statusExpiryMs = juce::Time::getMillisecondCounter() + 2500;
    c.timerCallback();
    EXPECT_EQ(c.statusMessage, "Kick removed");

    c.statusExpiryMs = juce::Time::getMillisecondCounter() - 1;
    c.timerCallback();
    EXPECT_TRUE(c.statusMessage.isEmpty());
}

TEST(PanelDeadline, SurvivesTheMillisecondCounterWrapping)
{
    // 0xfffffc00 + 2500 wraps to 1476. At 0x400, which is 1024, that is still ahead, and at 0x600,
    // which is 1536, it has passed. A plain now > deadline would get the fourth and the last case
    // wrong, so the sign of the difference has to decide. Equal times have not passed.
    struct Case
    {
        juce::uint32 now, deadline;
        bool passed;
    } cases[] = {
        {1000, 3500, false},
        {3501, 3500, true},
        {3500, 3500, false},
        {0xfffffc00u, 0xfffffc00u + 2500u, false}, // the deadline wrapped past zero
        {0x00000400u, 0xfffffc00u + 2500u, false},
        {0x00000600u, 0xfffffc00u + 2500u, true},
        {5, 0xffffff00u, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZubEditorContent::hasPassed(c.now, c.deadline), c.passed) << c.now << " vs " << c.deadline;
}

TEST_F(PanelTest, ValueLabelsFollowTheParameters)
{
    openEditor();
    auto& c = content();

    struct Case
    {
        const char* id;
        float value;
        juce::Label* label;
        const char* text;
    } cases[] = {
        {ParameterIds::length, 1.0f, &c.knobs[2]->valueLabel, "100%"},
        {ParameterIds::transient, 0.0f, &c.knobs[0]->valueLabel, "0%"},
        {ParameterIds::punch, 0.42f, &c.knobs[1]->valueLabel, "42%"},
        {ParameterIds::tone, 0.25f, &c.knobs[3]->valueLabel, "+25%"},
        {ParameterIds::tone, -1.0f, &c.knobs[3]->valueLabel, "-100%"},
        {ParameterIds::tone, 0.0f, &c.knobs[3]->valueLabel, "0"},
        {ParameterIds::tune, 3.0f, &c.tuneValueLabel, "+3 st"},
        {ParameterIds::tune, -3.47f, &c.tuneValueLabel, "-3.47 st"},
        {ParameterIds::outputGain, -60.0f, &c.outputValueLabel, "-INF"},
        {ParameterIds::outputGain, -59.8f, &c.outputValueLabel, "-59.8 dB"},
        {ParameterIds::outputGain, 12.0f, &c.outputValueLabel, "12.0 dB"},
    };
    // No messages are pumped between setting and reading, so each label has to be up to date when
    // the parameter call returns. The values also pass through the 0 to 1 range and back, and
    // -3.47 must survive that in the text.
    for (const auto& k : cases)
    {
        setParameter(k.id, k.value);
        EXPECT_EQ(k.label->getText(), juce::String(k.text)) << k.id << " = " << k.value;
    }

    EXPECT_EQ(c.knobs[0]->caption.getText(), "TRANSIENT");
    EXPECT_EQ(c.knobs[3]->caption.getText(), "TONE");
}

TEST_F(PanelTest, DoubleClickReturnsEveryControlToItsDefault)
{
    openEditor();
    auto& c = content();

    struct Case
    {
        juce::Slider* slider;
        const char* id;
        float moved, expected;
    } cases[] = {
        {&c.knobs[0]->slider, ParameterIds::transient, 0.7f, 0.0f},
        {&c.knobs[1]->slider, ParameterIds::punch, 0.7f, 0.0f},
        {&c.knobs[2]->slider, ParameterIds::length, 0.2f, 1.0f},
        {&c.knobs[3]->slider, ParameterIds::tone, -0.6f, 0.0f},
        {&c.tuneSlider, ParameterIds::tune, 5.0f, 0.0f},
        {&c.outputSlider, ParameterIds::outputGain, -20.0f, 0.0f},
    };
    for (const auto& k : cases)
    {
        setParameter(k.id, k.moved);
        // Confirms that the parameter has really left its default, or the reset below would prove
        // nothing.
        ASSERT_FLOAT_EQ(parameter(k.id), k.moved);
        // LENGTH is the one control that returns to 1; the others go back to 0.
        k.slider->mouseDoubleClick(mouseAt(*k.slider, k.slider->getLocalBounds().getCentre()).withClicks(2));
        EXPECT_FLOAT_EQ(parameter(k.id), k.expected) << k.id;
        // The slider holds its own return value, which has to agree with the parameter's default.
        EXPECT_EQ(k.slider->getDoubleClickReturnValue(), static_cast<double>(k.expected));
    }
}

TEST_F(PanelTest, EveryGestureOnAControlPushesOneUndoStep)
{
    openEditor();
    auto& c = content();

    std::vector<juce::Slider*> sliders{&c.tuneSlider, &c.outputSlider};
    for (auto* knob : c.knobs)
        sliders.push_back(&knob->slider);

    for (size_t i = 0; i < sliders.size(); ++i)
    {
        auto* slider = sliders[i];
        const auto centre = slider->getLocalBounds().getCentre();
        slider->mouseDown(mouseAt(*slider, centre));
        // Moves both right and up, so the value changes whichever direction the control follows.
        slider->mouseDrag(mouseAt(*slider, centre + juce::Point<int>(8, -8)));
        slider->mouseUp(mouseAt(*slider, centre + juce::Point<int>(8, -8)));
        // The stack is never cleared, so it must grow by exactly one for each control: one step
        // per press, not one per mouse movement.
        EXPECT_EQ(processor->undoStack.size(), i + 1);
    }
}

TEST_F(PanelTest, CompareButtonStartsFromTheEngineAndStoresItsToggle)
{
    processor = std::make_unique<ZubAudioProcessor>();
    // Set before opening, since the button takes its state from the engine when the editor is
    // created.
    processor->compareEnabled = true;
    openEditor();
    auto& c = content();
    EXPECT_TRUE(c.compareButton.getToggleState());

    c.compareButton.triggerClick();
    TestKicks::pumpMessages(30);
    EXPECT_FALSE(c.compareButton.getToggleState());
    EXPECT_FALSE(processor->compareEnabled.load());

    processor->compareEnabled = true; // the button never reads the switch again
    // The button is off while the engine is on. The click must store the button's new state, on;
    // flipping the engine's value instead would turn it off.
    c.compareButton.triggerClick();
    TestKicks::pumpMessages(30);
    EXPECT_TRUE(c.compareButton.getToggleState());
    EXPECT_TRUE(processor->compareEnabled.load());
}

TEST_F(PanelTest, BrowseAreaOpensTheBrowserOnlyWhenReleasedOverIt)
{
    openEditor();
    auto& c = content();

    // The area is 245 wide, so x 300 is outside. A component still gets the release of a press
    // that began on it, so the position has to be checked.
    c.browseArea.mouseUp(mouseAt(c.browseArea, {300, 10}));
    EXPECT_FALSE(c.kickBrowser.isVisible()) << "released outside the area";

    c.browseArea.mouseUp(mouseAt(c.browseArea, {100, 10}));
    EXPECT_TRUE(c.kickBrowser.isVisible());
    EXPECT_GT(c.getIndexOfChildComponent(&c.kickBrowser), c.getIndexOfChildComponent(&c.grainOverlay));

    // A second click closes the browser again.
    c.browseArea.mouseUp(mouseAt(c.browseArea, {100, 10}));
    EXPECT_FALSE(c.kickBrowser.isVisible());
}

TEST_F(PanelTest, AFastShiftScrollOnTuneIsOneUndoStep)
{
    openEditor();
    auto& tune = content().tuneSlider;
    const juce::ModifierKeys shift{juce::ModifierKeys::shiftModifier};
    // Set globally as well as in each event; the fixture clears it afterwards.
    juce::ModifierKeys::currentModifiers = shift;
    juce::MouseWheelDetails notch{};
    notch.deltaY = 0.195f;

    const auto start = juce::Time::getCurrentTime();
    // The 80 events lie 15 ms apart and last 1185 ms in all. Each comes soon after the one before,
    // so they remain one gesture however long the scroll goes on.
    for (int i = 0; i < 80; ++i)
    {
        const auto time = start + juce::RelativeTime::milliseconds(15 * i);
        tune.mouseWheelMove(mouseAt(tune, {180, 10}).withModifiers(shift).at(time).withClicks(0), notch);
    }

    EXPECT_EQ(processor->undoStack.size(), 1u) << "the history keeps its older steps";
    // TUNE starts at 0 and the scroll is long enough to reach the top of the range, where the
    // value has to stop.
    EXPECT_FLOAT_EQ(parameter(ParameterIds::tune), 12.0f);
}
