/*
 * Evaluates quotients of trigonometric and hyperbolic functions without cancellation, and
 * integrates over a unit from values at its ends. The 1 − cos forms are squared half-angle sines,
 * which need no subtraction; the cubic remainders use a series below |x| = 1 and the plain formula
 * from there on. The product integral applies the product rule at both ends and hands over to the
 * single one.
 */
#include "core/optics/special_functions.h"

#include "base/numbers.h"

namespace kesta {
namespace {

/// Below this argument x − sin x loses more than a digit to cancellation.
constexpr double SeriesLimit = 1;

/// 1/3! + u/5! + u²/7! + ..., to rounding for |u| ≤ 1.
double CubicRemainderSeries(double u)
{
    // Horner's scheme from the innermost term out; the last pass, n = 5, divides by 5·4, which
    // makes 1/3! into 1/5!.
    double sum = 1;
    for (int n = 19; n > 3; n -= 2) sum = 1 + sum * u / (n * (n - 1));
    return sum / 6;
}

ValueAndSlope Product(ValueAndSlope f, ValueAndSlope g)
{
    return {f.Value * g.Value, f.Slope * g.Value + f.Value * g.Slope};
}

}  // namespace

double SafeTangent(double x)
{
    return std::tan(x);  // no double lies close enough to a pole for this to overflow
}

double PhaseAngle(double y, double x)
{
    if (x == 0 && y == 0) return 0;
    const double angle = std::atan2(y, x);
    if (!(angle < 0)) return std::abs(angle);  // never −0
    // Adding a turn to −1e-20 rounds to 2π itself, which the half-open range excludes, so 0 is
    // returned.
    return angle + TwoPi < TwoPi ? angle + TwoPi : 0;
}

double SinOverArg(double x)
{
    return x == 0 ? 1 : std::sin(x) / x;
}

double SinhOverArg(double x)
{
    return x == 0 ? 1 : std::sinh(x) / x;
}

double OneMinusCosOverArg(double x)
{
    return x * OneMinusCosOverArgSquared(x);
}

double OneMinusCosOverArgSquared(double x)
{
    return Square(SinOverArg(x / 2)) / 2;
}

double OneMinusCoshOverArgSquared(double x)
{
    return -Square(SinhOverArg(x / 2)) / 2;
}

double ArgMinusSinOverArgCubed(double x)
{
    return std::abs(x) < SeriesLimit ? CubicRemainderSeries(-x * x) : (x - std::sin(x)) / (x * x * x);
}

double ArgMinusSinhOverArgCubed(double x)
{
    return std::abs(x) < SeriesLimit ? -CubicRemainderSeries(x * x) : (x - std::sinh(x)) / (x * x * x);
}

double HermiteIntegral(ValueAndSlope entry, ValueAndSlope exit, double length)
{
    // The slopes correct the trapezium rule: for y = s² over length 1, 1/2 + (0 − 2)/12 = 1/3.
    return length * (entry.Value + exit.Value) / 2 + Square(length) * (entry.Slope - exit.Slope) / 12;
}

double HermiteProductIntegral(ValueAndSlope fEntry, ValueAndSlope gEntry, ValueAndSlope fExit, ValueAndSlope gExit,
                              double length)
{
    return HermiteIntegral(Product(fEntry, gEntry), Product(fExit, gExit), length);
}

}  // namespace kesta
