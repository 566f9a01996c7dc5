#include "Biquad.h"

void Biquad::setCoefficients(const std::array<float, 6>& unnormalised)
{
    // Divided through by a0 the way the framework's coefficient objects do it.
    const float a0 = unnormalised[3];
    const float a0Inverse = a0 != 0.0f ? 1.0f / a0 : 0.0f;
    b0 = unnormalised[0] * a0Inverse;
    b1 = unnormalised[1] * a0Inverse;
    b2 = unnormalised[2] * a0Inverse;
    a1 = unnormalised[4] * a0Inverse;
    a2 = unnormalised[5] * a0Inverse;
}

void Biquad::reset()
{
    s1 = 0.0f;
    s2 = 0.0f;
}
