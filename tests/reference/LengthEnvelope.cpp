/*
 * Computes the gain at a playback position: full level through a short hold, then a smoothed
 * exponential fall to exact zero.
 */
#include "LengthEnvelope.h"

#include <algorithm>
#include <cmath>

namespace reference
{
namespace
{
constexpr float bypassKnob = 0.9995f;
constexpr double holdFraction = 0.25;
constexpr double maxHoldSeconds = 0.018;
constexpr double minFadeSeconds = 0.005;
constexpr double curveExponent = 7.97262742772967;
constexpr double curveFloor = 0.003981071705534972;
constexpr double curveRescale = 1.0039969839853866;
} // namespace

float LengthEnvelope::gainAt(double position, int lengthSamples, double sampleRate) const
{
    if (knob >= bypassKnob || lengthSamples <= 0)
        return 1.0f;

    const double len = lengthSamples;
    // For 44100 samples at 44.1 kHz the hold is min(11025, 793.8) = 793.8 samples, so the quarter
    // decides only for short samples.
    const double hold = std::min(len * holdFraction, sampleRate * maxHoldSeconds);
    if (position <= hold)
        return 1.0f;

    const double fade = std::max(std::max(len - hold, 1.0) * factor, sampleRate * minFadeSeconds);
    const double t = (position - hold) / fade;
    if (t >= 1.0)
        return 0.0f;
    if (t <= 0.0)
        return 1.0f;

    const double s = (3.0 - 2.0 * t) * t * t;
    // Subtracting the floor and rescaling pins the ends: s = 0 gives 1 and s = 1 gives 0, so the
    // fade meets both constant regions without a jump.
    const double g = (std::exp2(-curveExponent * s) - curveFloor) * curveRescale;
    return static_cast<float>(std::max(g, 0.0));
}
} // namespace reference
