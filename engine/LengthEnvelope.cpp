/*
 * Maps the LENGTH knob to a stretch factor and back, and turns that factor into a gain for each
 * read position in the kick. The gain holds at 1 for a short while, then falls along a smooth
 * curve in decibels to exactly 0. The curve depends only on position, length and rate, so
 * positions may come in any order.
 */
#include "LengthEnvelope.h"

#include "FastMath.h"
#include "VectorClones.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float bypassKnob = 0.9995f;
// Stays below bypassKnob, so no factor maps back to a knob that bypasses the envelope.
constexpr float inverseKnobCeiling = 0.9994f;
constexpr double holdFraction = 0.25;
constexpr double maxHoldSeconds = 0.018;
constexpr double minFadeSeconds = 0.005;
constexpr double curveExponent = 7.97262742772967;  // 48 / (20 log10 2)
constexpr double curveFloor = 0.003981071705534972; // 10^(-48/20)
constexpr double curveRescale = 1.0039969839853866; // 1 / (1 - curveFloor)

constexpr double kneeKnob = 0.92;
constexpr double shortestFactor = 0.136;
constexpr double kneeFactor = 6.0;
constexpr double smallestRemainder = 0.0001;
} // namespace

// Exponential from 0.136 at knob 0 to 6 at 0.92, then hyperbolic: 0.96 gives 6 / 0.5 = 12. The
// smallest remainder avoids a division by zero at 1 and caps the factor at 60000.
double lengthKnobToFactor(float knob)
{
    const double k = std::clamp(knob, 0.0f, 1.0f);
    if (k <= kneeKnob)
        return shortestFactor * std::pow(kneeFactor / shortestFactor, k / kneeKnob);
    return kneeFactor / std::max(1.0 - (k - kneeKnob) / (1.0 - kneeKnob), smallestRemainder);
}

float lengthFactorToKnob(double factor)
{
    // Written so that NaN is caught along with zero and negative factors.
    if (!(factor > 0.0))
        return 0.0f;
    if (factor <= kneeFactor)
    {
        const double k = kneeKnob * std::log(factor / shortestFactor) / std::log(kneeFactor / shortestFactor);
        return static_cast<float>(std::clamp(k, 0.0, kneeKnob));
    }
    const auto k = static_cast<float>(kneeKnob + (1.0 - kneeKnob) * (1.0 - kneeFactor / factor));
    return std::clamp(k, static_cast<float>(kneeKnob), inverseKnobCeiling);
}

namespace
{
// Where the curve of one kick holds and how long it fades, in samples of the kick; `whole` when
// LENGTH leaves the kick whole.
struct Span
{
    bool whole = true;
    double hold = 0.0;
    double fade = 1.0;
};

// A one-second kick at 44100 Hz holds for 793.8 samples, and at factor 0.136 fades over about
// 5890. At factor 6 only a sixth of the fade has passed when the kick ends.
Span spanOf(const LengthEnvelope& envelope, int lengthSamples, double sampleRate)
{
    if (envelope.knob >= bypassKnob || lengthSamples <= 0)
        return {};

    const double len = lengthSamples;
    const double hold = std::min(len * holdFraction, sampleRate * maxHoldSeconds);
    const double fade = std::max(std::max(len - hold, 1.0) * envelope.factor, sampleRate * minFadeSeconds);
    return {false, hold, fade};
}

// Without branches, so that the loop vectorises: the curve is also computed at or before the hold
// and past the fade, and not used there.
ZUB_VECTOR_CLONES void curveGains(const Span& span, const double* positions, float* gains, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const double position = positions[i];
        const double t = (position - span.hold) / span.fade;
        const double s = (3.0 - 2.0 * t) * t * t;
        // Halfway, s is 0.5 and the gain about 0.059. Subtracting the floor and rescaling makes
        // the curve meet 1 and 0 at its ends without a step.
        const double g = (FastMath::exp2(-curveExponent * s) - curveFloor) * curveRescale;
        const auto curve = static_cast<float>(std::max(g, 0.0));
        gains[i] = position <= span.hold || t <= 0.0 ? 1.0f : (t >= 1.0 ? 0.0f : curve);
    }
}
} // namespace

float LengthEnvelope::gainAt(double position, int lengthSamples, double sampleRate) const
{
    float gain = 1.0f;
    gainsAt(&position, &gain, 1, lengthSamples, sampleRate);
    return gain;
}

void LengthEnvelope::gainsAt(const double* positions, float* gains, int count, int lengthSamples,
                             double sampleRate) const
{
    const auto span = spanOf(*this, lengthSamples, sampleRate);
    if (span.whole)
        std::fill(gains, gains + count, 1.0f);
    else
        curveGains(span, positions, gains, count);
}
