#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kesta {

inline constexpr double Pi = std::numbers::pi;
inline constexpr double TwoPi = 2 * Pi;
inline constexpr double SpeedOfLight = 299792458;  // [m/s]

constexpr double Square(double x)
{
    return x * x;
}

/// −1, 0 or +1.
constexpr int Sign(double x)
{
    return (x > 0) - (x < 0);
}

/// The nearest integer, halves away from zero. Safe for any value: it stops at ±10⁹, and NaN gives 0.
inline int RoundToInt(double x)
{
    return std::isnan(x) ? 0 : static_cast<int>(std::round(std::clamp(x, -1e9, 1e9)));
}

}  // namespace kesta
