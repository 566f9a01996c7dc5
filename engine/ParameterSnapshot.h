#pragma once

#include <juce_core/juce_core.h>

// One undo or redo step: the six parameters' plain values and the loaded kick.
struct ParameterSnapshot
{
    float transientAmount = 0.0f;
    float punchAmount = 0.0f;
    float lengthAmount = 1.0f;
    float toneAmount = 0.0f;
    float outputGainDb = 0.0f;
    float tuneSemitones = 0.0f;
    juce::String samplePath;
};
