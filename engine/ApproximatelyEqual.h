#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace orv
{
// Float comparison with an absolute bound of the smallest normal value and a relative bound of
// epsilon times the larger magnitude; equal infinities compare equal. The framework we build
// against uses a signed maximum instead, which calls nearly equal negative values unequal.
template <typename Type> bool approximatelyEqual(Type a, Type b)
{
    if (a == b)
        return true;
    if (!std::isfinite(a) || !std::isfinite(b))
        return false;

    const auto diff = std::abs(a - b);
    return diff <= std::numeric_limits<Type>::min() ||
           diff <= std::numeric_limits<Type>::epsilon() * std::max(std::abs(a), std::abs(b));
}
} // namespace orv
