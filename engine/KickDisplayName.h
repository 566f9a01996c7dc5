#pragma once

#include <juce_core/juce_core.h>

// The short upper-case name shown for a factory kick file: [PREFIX - ]BODY[ NN].
juce::String makeKickDisplayName(const juce::String& fileName);
