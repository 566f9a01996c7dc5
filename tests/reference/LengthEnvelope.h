#pragma once

#include "engine/LengthEnvelope.h"

namespace reference
{
// The LENGTH curve as the voice computed it sample by sample, kept to check the engine against.
struct LengthEnvelope
{
    float knob = 1.0f;
    double factor = lengthKnobToFactor(1.0f);

    float gainAt(double position, int lengthSamples, double sampleRate) const;
};
} // namespace reference
