// The block path's tanh and exp2 against the C library's: the chain's float filters turn any
// difference in the last bit into audible-sized errors, so they must agree bit for bit.
#include "engine/FastMath.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
template <typename Type> bool sameBits(Type a, Type b)
{
    if (std::isnan(a) && std::isnan(b))
        return true;
    return std::memcmp(&a, &b, sizeof(Type)) == 0;
}

float floatWithBits(std::uint32_t bits)
{
    float x = 0.0f;
    std::memcpy(&x, &bits, sizeof(float));
    return x;
}

// The edges of each case that the tanh tells apart, and their neighbours.
std::vector<float> tanhEdges()
{
    const float edges[] = {0.0f,
                           std::ldexp(1.0f, -55),
                           std::ldexp(1.0f, -26),
                           0.1732868f,
                           0.5198603f,
                           1.0f,
                           7.8f,
                           9.1f,
                           19.6f,
                           22.0f,
                           std::numeric_limits<float>::denorm_min(),
                           std::numeric_limits<float>::max(),
                           std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN()};
    std::vector<float> inputs;
    for (const float edge : edges)
        for (const float x : {edge, std::nextafter(edge, 0.0f), std::nextafter(edge, INFINITY)})
        {
            inputs.push_back(x);
            inputs.push_back(-x);
        }
    return inputs;
}

// Counts the inputs where the two tanh differ, reporting the first few.
size_t tanhMismatches(const std::vector<float>& inputs, const char* what)
{
    size_t mismatches = 0;
    for (const float x : inputs)
        if (!sameBits(FastMath::tanh(x), std::tanh(x)) && ++mismatches <= 5)
            ADD_FAILURE() << std::hexfloat << "tanh(" << x << ") = " << FastMath::tanh(x) << ", library "
                          << std::tanh(x) << " (" << what << ")";
    return mismatches;
}
} // namespace

TEST(FastMath, TanhIsTheCLibrarysTanhBitForBit)
{
    // Every 251st bit pattern of all floats, in chunks, with denormals kept and flushed.
    constexpr std::uint64_t stride = 251;
    constexpr std::uint64_t chunk = 1 << 16;
    std::vector<float> inputs = tanhEdges();
    size_t mismatches = tanhMismatches(inputs, "edges");
    for (std::uint64_t start = 0; start < (std::uint64_t{1} << 32); start += stride * chunk)
    {
        inputs.clear();
        for (std::uint64_t bits = start; bits < std::min(start + stride * chunk, std::uint64_t{1} << 32);
             bits += stride)
            inputs.push_back(floatWithBits(static_cast<std::uint32_t>(bits)));
        mismatches += tanhMismatches(inputs, "denormals kept");
        const juce::ScopedNoDenormals noDenormals;
        mismatches += tanhMismatches(inputs, "denormals flushed");
    }
    EXPECT_EQ(mismatches, 0u);
}

TEST(FastMath, Exp2IsTheCLibrarysExp2BitForBit)
{
    // The envelope's exponents lie in -7.98..0, many of them tiny; the table's 128 steps are
    // covered a few thousand times over.
    std::mt19937_64 random(13);
    std::uniform_real_distribution<double> exponent(-8.0, 0.0);
    std::vector<double> inputs{0.0, -0.0, -7.97262742772967, 0.5, -0.5, 1.0 / 256.0, -1.0 / 256.0};
    for (int i = 0; i < 1000000; ++i)
        inputs.push_back(i % 4 == 0 ? std::ldexp(exponent(random), -static_cast<int>(random() % 70))
                                    : exponent(random));

    size_t mismatches = 0;
    for (const double x : inputs)
        if (!sameBits(FastMath::exp2(x), std::exp2(x)) && ++mismatches <= 5)
            ADD_FAILURE() << std::hexfloat << "exp2(" << x << ") = " << FastMath::exp2(x) << ", library "
                          << std::exp2(x);
    EXPECT_EQ(mismatches, 0u);
}
