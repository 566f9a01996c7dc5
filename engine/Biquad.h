#pragma once

#include <array>

// A second-order section in transposed direct form II, computed exactly as the framework's IIR
// filter computes one sample, but inline: copied into a local, it keeps its state in registers
// across a whole block, and two channels' filters can run in one loop.
class Biquad
{
public:
    // Takes b0, b1, b2, a0, a1, a2 as the framework's coefficient makers return them.
    void setCoefficients(const std::array<float, 6>& unnormalised);
    void reset();

    float processSample(float x)
    {
        const float out = b0 * x + s1;
        s1 = b1 * x - a1 * out + s2;
        s2 = b2 * x - a2 * out;
        return out;
    }

private:
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float s1 = 0.0f, s2 = 0.0f;
};
