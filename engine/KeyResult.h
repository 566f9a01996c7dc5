#pragma once

#include <juce_core/juce_core.h>

// The settled pitch of a kick as a MIDI note with a cents offset, and how steady it was.
// Default-constructed it is the invalid result.
struct KeyResult
{
    juce::String noteName() const;
    juce::String toDisplayString() const;
    // The key of the kick played the given number of semitones higher.
    KeyResult transposed(float semitones) const;

    bool valid = false;
    double hz = 0.0;
    int note = 0;
    float cents = 0.0f;
    float glide = 0.0f;
    float settled = 0.0f;
    bool approx = false;
};
