#include "core/optics/plane_matrix.h"

#include "base/numbers.h"
#include "core/optics/special_functions.h"

namespace kesta {

PlaneMatrix FocusingMatrix(double strength, double length, double source)
{
    // The cosine-like and sine-like solutions; the dispersion is the source times the integral of the latter.
    const bool focusing = strength >= 0;
    const double phase = std::sqrt(std::abs(strength)) * length;
    const double c = focusing ? std::cos(phase) : std::cosh(phase);
    const double s = length * (focusing ? SinOverArg(phase) : SinhOverArg(phase));
    PlaneMatrix m{.R11 = c, .R12 = s, .R21 = -strength * s, .R22 = c};
    if (source != 0) {
        const double shape = focusing ? OneMinusCosOverArgSquared(phase) : -OneMinusCoshOverArgSquared(phase);
        m.R13 = source * Square(length) * shape;
        m.R23 = source * s;
    }
    return m;
}

}  // namespace kesta
