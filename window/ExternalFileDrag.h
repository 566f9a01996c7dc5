#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Hands one file to the desktop's drag-and-drop. On X11 the framework sends "file://" followed by
// the raw path, which is no valid URI once the path holds a space or a bracket, and hosts and file
// managers refuse it; a percent-encoded file URL is passed through unchanged, so that is what it
// is given.
class ExternalFileDrag
{
public:
    // "file://" and the absolute path, every byte outside the characters a URI path may hold
    // percent-encoded.
    static juce::String toFileUrl(const juce::File& file);

    // What the framework's drag is handed for the file on this platform.
    static juce::String dragItemFor(const juce::File& file);

    // Starts the drag of the file; the target copies it, it is never moved away. Must be called
    // from a mouse press or drag of a component on the desktop. False when no drag started.
    static bool start(const juce::File& file);
};
