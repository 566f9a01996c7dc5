#pragma once

// Maps the LENGTH knob to the fade-length factor of the envelope and back.
double lengthKnobToFactor(float knob);
float lengthFactorToKnob(double factor);

// Gain curve of the LENGTH knob over the kick: a hold, then a smoothstep-shaped 48 dB fall.
struct LengthEnvelope
{
    // Where the curve of one kick holds and how long it fades, in samples of the kick.
    struct Span
    {
        bool whole = true;
        double hold = 0.0;
        double fade = 1.0;
    };

    float knob = 1.0f;
    double factor = lengthKnobToFactor(1.0f);

    Span spanFor(int lengthSamples, double sampleRate) const;
    float gainAt(double position, int lengthSamples, double sampleRate) const;
    // The gains at `count` read positions of one kick.
    void gainsAt(const double* positions, float* gains, int count, int lengthSamples,
                 double sampleRate) const;
};
