#pragma once

#include <array>

// The ranges randomise draws TRANSIENT, PUNCH, LENGTH and TONE from, in drawing order.
struct RandomiseRange
{
    const char* parameterId;
    float lower;
    float upper;
};

const std::array<RandomiseRange, 4>& randomiseRanges();
