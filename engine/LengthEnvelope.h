#pragma once

// Maps the LENGTH knob to the fade-length factor of the envelope and back.
double lengthKnobToFactor(float knob);
float lengthFactorToKnob(double factor);

// Gain curve of the LENGTH knob over the kick: a hold, then a smoothstep-shaped 48 dB fall.
struct LengthEnvelope
{
    float knob = 1.0f;
    double factor = lengthKnobToFactor(1.0f);

    float gainAt(double position, int lengthSamples, double sampleRate) const;
    // The gains at `count` read positions of one kick.
    void gainsAt(const double* positions, float* gains, int count, int lengthSamples,
                 double sampleRate) const;
};
