#pragma once

#include "Exp2Table.h"

#include <cstdint>
#include <cstring>

// tanh and exp2 for loops over a block. They return the same bits as std::tanh on a float and
// std::exp2 on a double from the C library here, because they take the same arithmetic steps in
// the same order, but call nothing and do not branch, so the compiler can vectorise the loops
// around them. The same bits matter: the float filters of the chain turn a one-ulp difference in
// their input into errors of several millionths.
//
// tanh and expm1 follow fdlibm's float versions, computing every case and selecting:
//   Copyright (C) 1993 by Sun Microsystems, Inc. All rights reserved.
//   Developed at SunPro, a Sun Microsystems, Inc. business. Permission to use, copy, modify, and
//   distribute this software is freely granted, provided that this notice is preserved.
// exp2 follows the table-driven exp2 of Arm's optimized-routines (Copyright (c) 2018 Arm Limited,
// MIT licence); its table is made by tools/exp2_table.py.
namespace FastMath
{
namespace detail
{
inline std::uint32_t bitsOf(float x)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &x, sizeof(float));
    return bits;
}

inline float floatOf(std::uint32_t bits)
{
    float x = 0.0f;
    std::memcpy(&x, &bits, sizeof(float));
    return x;
}

// x * 2^k for a positive normal x and a result that stays normal.
inline float scaleByPowerOfTwo(float x, std::int32_t k)
{
    constexpr int mantissaBits = 23;
    return floatOf(bitsOf(x) + (static_cast<std::uint32_t>(k) << mantissaBits));
}

inline float powerOfTwo(std::int32_t k)
{
    constexpr int mantissaBits = 23;
    constexpr std::int32_t exponentBias = 127;
    return floatOf(static_cast<std::uint32_t>(exponentBias + k) << mantissaBits);
}

constexpr std::uint32_t magnitudeMask = 0x7fffffff;
constexpr std::uint32_t signMask = 0x80000000;

// expm1: ln 2 split into a part with a short mantissa and the rest, and the coefficients of the
// rational approximation on |x| <= ln 2 / 2.
constexpr float invLn2 = 0x1.715476p+0f;
constexpr float ln2Hi = 0x1.62e3p-1f;
constexpr float ln2Lo = 0x1.2fefa2p-17f;
constexpr float q1 = -0x1.111112p-5f;
constexpr float q2 = 0x1.a01a02p-10f;
constexpr float q3 = -0x1.4ce19ap-14f;
constexpr float q4 = 0x1.0cfca8p-18f;
constexpr float q5 = -0x1.afdb76p-23f;
constexpr std::uint32_t halfLn2Bits = 0x3eb17218;       // |x| above this is reduced
constexpr std::uint32_t oneAndHalfLn2Bits = 0x3f851592; // below this by exactly one ln 2
constexpr std::uint32_t expm1TinyBits = 0x33000000;     // below 2^-25 expm1(x) is x

// tanh: below 2^-55 it is x (1 + x); from 22 on it is 1 in float.
constexpr std::uint32_t tanhTinyBits = 0x24000000;
constexpr std::uint32_t tanhOneBits = 0x3f800000;
constexpr std::uint32_t tanhSaturatedBits = 0x41b00000;
constexpr std::uint32_t infinityBits = 0x7f800000;
} // namespace detail

// condition ? ifTrue : ifFalse on the bits. Every value is computed beforehand either way; the
// masks keep the compiler from turning the choice back into branches, which would stop the loop
// around it from vectorising.
inline std::uint32_t select(bool condition, std::uint32_t ifTrue, std::uint32_t ifFalse)
{
    const std::uint32_t mask = 0u - static_cast<std::uint32_t>(condition);
    return (ifTrue & mask) | (ifFalse & ~mask);
}

inline float select(bool condition, float ifTrue, float ifFalse)
{
    return detail::floatOf(select(condition, detail::bitsOf(ifTrue), detail::bitsOf(ifFalse)));
}

inline std::int32_t select(bool condition, std::int32_t ifTrue, std::int32_t ifFalse)
{
    return static_cast<std::int32_t>(
        select(condition, static_cast<std::uint32_t>(ifTrue), static_cast<std::uint32_t>(ifFalse)));
}

namespace detail
{
// e^x - 1 for the arguments that tanh passes: -2 < x <= 0 and 2 <= x < 44. From k = 23 on,
// fdlibm's longer form serves every positive x; where fdlibm switches form again (k > 56,
// x > 39.2), tanh is 1 in float either way.
inline float expm1(float x)
{
    const std::uint32_t hx = bitsOf(x) & magnitudeMask;
    const std::uint32_t sign = bitsOf(x) & signMask;
    const bool negative = sign != 0;

    // x = k ln 2 + r with |r| <= ln 2 / 2; r is rounded to float and c is what the rounding lost.
    // Within 1.5 ln 2 fdlibm takes k = -1 directly; the general reduction with that k computes
    // the same.
    const bool reduced = hx > halfLn2Bits;
    const bool near = hx < oneAndHalfLn2Bits;
    const auto kFar = static_cast<std::int32_t>(invLn2 * x + floatOf(bitsOf(0.5f) | sign));
    const std::int32_t kReduced = select(near, -1, kFar);
    const auto kAsFloat = static_cast<float>(kReduced);
    const float hi = x - kAsFloat * ln2Hi;
    const float lo = kAsFloat * ln2Lo;
    const float reducedX = hi - lo;
    const float r = select(reduced, reducedX, x);
    const float c = select(reduced, (hi - reducedX) - lo, 0.0f);
    const std::int32_t k = select(reduced, kReduced, 0);

    const float hfx = 0.5f * r;
    const float hxs = r * hfx;
    const float r1 = 1.0f + hxs * (q1 + hxs * (q2 + hxs * (q3 + hxs * (q4 + hxs * q5))));
    const float t = 3.0f - r1 * hfx;
    const float e0 = hxs * ((r1 - t) / (6.0f - r * t));
    // With c = 0 this e is also the one the unreduced form uses.
    float e = r * (e0 - c) - c;
    e -= hxs;
    const float d = r - e;

    const float p = select(negative, 0.0f, powerOfTwo(-k));
    const float unscaled = select(negative || k < 23, (1.0f - p) + d, r - (e + p) + 1.0f);
    const float scaled = scaleByPowerOfTwo(unscaled, k);
    const float farOrShort = select(negative, scaled - 1.0f, scaled);
    const float result = select(k == 0, d, select(k == -1, 0.5f * d - 0.5f, farOrShort));
    return select(hx < expm1TinyBits, x, result);
}
} // namespace detail

// tanh in two steps, for loops that run each step over a whole chunk, which is faster than one
// long loop doing both. The first step is the expm1 of 2|x| (of -2|x| for |x| below 1), the
// second turns it into tanh.
inline float tanhExpm1(float x)
{
    using namespace detail;
    const std::uint32_t ix = bitsOf(x) & magnitudeMask;
    const bool atLeastOne = ix >= tanhOneBits;
    // Saturated and non-finite inputs take a harmless argument; the second step ignores it.
    const float magnitude = floatOf(select(ix >= tanhSaturatedBits, tanhSaturatedBits, ix));
    const float twice = magnitude + magnitude;
    return expm1(floatOf(bitsOf(twice) ^ select(atLeastOne, 0u, signMask)));
}

inline float tanhFinish(float x, float expm1OfTwice)
{
    using namespace detail;
    const std::uint32_t ix = bitsOf(x) & magnitudeMask;
    const std::uint32_t sign = bitsOf(x) & signMask;
    const float t = expm1OfTwice;
    const float z = select(ix >= tanhOneBits, 1.0f - 2.0f / (t + 2.0f), -t / (t + 2.0f));
    const float saturated = select(ix > infinityBits, x, floatOf(sign | bitsOf(1.0f)));
    return select(ix < tanhTinyBits, x * (1.0f + x),
                  select(ix >= tanhSaturatedBits, saturated, floatOf(bitsOf(z) ^ sign)));
}

inline float tanh(float x)
{
    return tanhFinish(x, tanhExpm1(x));
}

// 2^x for |x| < 512 (including the tiny x that the C library treats apart: both give 1).
inline double exp2(double x)
{
    constexpr double roundingShift = 0x1.8p45; // adding it rounds to a multiple of 1/128
    constexpr int tableBits = 7;
    constexpr int mantissaBits = 52;
    // The polynomial's coefficients, for 2^r - 1 on |r| <= 1/256.
    constexpr double c1 = 0x1.62e42fefa39efp-1;
    constexpr double c2 = 0x1.ebfbdff82c424p-3;
    constexpr double c3 = 0x1.c6b08d70cf4b5p-5;
    constexpr double c4 = 0x1.3b2abd24650ccp-7;
    constexpr double c5 = 0x1.5d7e09b4e3a84p-10;

    // x = k / 128 + r; the low bits of the shifted sum hold k, and 2^(k / 128) is table entry
    // k % 128 with the exponent raised by k / 128.
    const double shifted = x + roundingShift;
    std::uint64_t k = 0;
    std::memcpy(&k, &shifted, sizeof(double));
    const double r = x - (shifted - roundingShift);
    const auto& entry = Exp2Table::entries[k % Exp2Table::size];
    double tail = 0.0, scale = 0.0;
    std::memcpy(&tail, &entry.tail, sizeof(double));
    const std::uint64_t scaleBits = entry.scaleBits + (k << (mantissaBits - tableBits));
    std::memcpy(&scale, &scaleBits, sizeof(double));

    const double r2 = r * r;
    const double polynomial = tail + r * c1 + r2 * (c2 + r * c3) + r2 * r2 * (c4 + r * c5);
    return scale + scale * polynomial;
}
} // namespace FastMath
