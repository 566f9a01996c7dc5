#pragma once

#include <juce_core/juce_core.h>

// The texts under the window's controls, from a slider value in the parameter's own units.

// TRANSIENT, PUNCH and LENGTH (0..1): "0%" to "100%".
juce::String transientText(double value);

// TONE (-1..1): "-100%" to "-1%", "0", "+1%" to "+100%".
juce::String toneText(double value);

// TUNE in semitones, to whole cents: "0 st", "+3 st", "-1.5 st", "+0.01 st".
juce::String tuneText(double semitones);

// OUTPUT in dB: "-INF" at the bottom of the range, else one decimal and " dB".
juce::String outputText(double decibels);
