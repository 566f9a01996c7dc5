#include "RandomiseRanges.h"

#include "LengthEnvelope.h"
#include "ParameterIds.h"

namespace
{
// The shortest randomised LENGTH is the knob whose fade factor is 7/13.
constexpr double shortestRandomLengthFactor = 7.0 / 13.0;
} // namespace

const std::array<RandomiseRange, 4>& randomiseRanges()
{
    static const std::array<RandomiseRange, 4> ranges{{
        {ParameterIds::transient, 0.0f, 0.7f},
        {ParameterIds::punch, 0.0f, 0.75f},
        {ParameterIds::length, lengthFactorToKnob(shortestRandomLengthFactor), 1.0f},
        {ParameterIds::tone, -0.55f, 0.55f},
    }};
    return ranges;
}
