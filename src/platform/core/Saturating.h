#pragma once

#include <limits>

namespace Engine {

// Counters and balances stop at the ends of int instead of wrapping round to the other end.

[[nodiscard]] constexpr int ClampToInt(long long value) {
    constexpr long long kLow = std::numeric_limits<int>::min();
    constexpr long long kHigh = std::numeric_limits<int>::max();
    return static_cast<int>(value < kLow ? kLow : value > kHigh ? kHigh : value);
}

[[nodiscard]] constexpr int SaturatingAdd(int a, int b) {
    return ClampToInt(static_cast<long long>(a) + b);
}

[[nodiscard]] constexpr int SaturatingMultiply(int a, int b) {
    return ClampToInt(static_cast<long long>(a) * b);
}

} // namespace Engine
