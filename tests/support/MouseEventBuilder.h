#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// A mouse event from the main mouse source, as the framework hands it to a component: unless told
// otherwise a left-button event now, with one click, pressed where it happens. Positions are whole
// pixels in the target's own coordinates. It converts to the event where one is expected.
class MouseEventBuilder
{
public:
    MouseEventBuilder(juce::Component& target, juce::Point<int> position);

    MouseEventBuilder& withModifiers(juce::ModifierKeys modifiersToUse);
    // The time of the event and of its press.
    MouseEventBuilder& at(juce::Time time);
    MouseEventBuilder& pressedAt(juce::Point<int> position);
    MouseEventBuilder& withClicks(int count);
    MouseEventBuilder& dragged();

    operator juce::MouseEvent() const;

private:
    juce::Component& component;
    juce::Point<float> eventPosition;
    juce::ModifierKeys modifiers{juce::ModifierKeys::leftButtonModifier};
    juce::Time eventTime = juce::Time::getCurrentTime();
    std::optional<juce::Point<float>> pressPosition;
    int clicks = 1;
    bool wasDragged = false;
};

inline MouseEventBuilder mouseAt(juce::Component& target, juce::Point<int> position)
{
    return {target, position};
}
