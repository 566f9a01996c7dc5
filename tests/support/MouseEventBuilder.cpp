/*
 * Collects the details of a mouse event through chained setters and assembles the event only on
 * conversion. The target is kept by reference and must still exist then.
 */
#include "MouseEventBuilder.h"

MouseEventBuilder::MouseEventBuilder(juce::Component& target, juce::Point<int> position)
    : component(target), eventPosition(position.toFloat())
{
}

MouseEventBuilder& MouseEventBuilder::withModifiers(juce::ModifierKeys modifiersToUse)
{
    modifiers = modifiersToUse;
    return *this;
}

MouseEventBuilder& MouseEventBuilder::at(juce::Time time)
{
    eventTime = time;
    return *this;
}

MouseEventBuilder& MouseEventBuilder::pressedAt(juce::Point<int> position)
{
    // Stored apart from the event position, so a drag can have started elsewhere. If never set,
    // the press falls back to the event position.
    pressPosition = position.toFloat();
    return *this;
}

MouseEventBuilder& MouseEventBuilder::withClicks(int count)
{
    clicks = count;
    return *this;
}

MouseEventBuilder& MouseEventBuilder::dragged()
{
    wasDragged = true;
    return *this;
}

MouseEventBuilder::operator juce::MouseEvent() const
{
    // The target serves as both event and original component, and one time serves as both event
    // and press time. Marking a drag sets only the flag and does not move the press position.
    return {juce::Desktop::getInstance().getMainMouseSource(),
            eventPosition,
            modifiers,
            juce::MouseInputSource::defaultPressure,
            juce::MouseInputSource::defaultOrientation,
            juce::MouseInputSource::defaultRotation,
            juce::MouseInputSource::defaultTiltX,
            juce::MouseInputSource::defaultTiltY,
            &component,
            &component,
            eventTime,
            pressPosition.value_or(eventPosition),
            eventTime,
            clicks,
            wasDragged};
}
