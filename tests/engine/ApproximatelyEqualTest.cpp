/*
 * Checks approximatelyEqual against a table of float pairs, among them neighbouring values, tiny
 * ones, infinities and NaN.
 */
#include "engine/ApproximatelyEqual.h"

#include <gtest/gtest.h>

TEST(ApproximatelyEqual, FollowsTheMagnitudeRule)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float eps = std::numeric_limits<float>::epsilon();
    struct Case
    {
        float a, b;
        bool equal;
    };
    // Just above 1 the floats lie eps apart, so 1 + eps is the next one and 1 + 4 * eps is four
    // steps away.
    const Case cases[] = {
        {0.0f, 0.0f, true},         {1.0f, 1.0f + eps, true}, {1.0f, 1.0f + 4.0f * eps, false},
        {-1.0f, -1.0f - eps, true},                         // negative pairs compare by magnitude
        {-12.0f, -12.0f, true},     {0.0f, 1.0e-39f, true}, // below the smallest normal value
        {0.0f, 1.0e-30f, false},    {inf, inf, true},         {-inf, inf, false},
        {nan, nan, false},          {nan, 0.0f, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(orv::approximatelyEqual(c.a, c.b), c.equal) << c.a << " vs " << c.b;
}
