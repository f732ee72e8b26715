/*
 * Measures the length of normalised dispersion vectors and the angle between two of them.
 */
#include "core/optics/dispersion_invariant.h"

#include "base/numbers.h"
#include "core/model/beam_sizes.h"
#include "core/optics/special_functions.h"

namespace kesta {

double DispersionInvariant(const Twiss& twiss, Plane plane, int slot)
{
    const Coordinate normalised = ComputeNormalisedDispersion(twiss, plane, slot);
    return Square(normalised.Position) + Square(normalised.Angle);
}

double AnalyticMatchPlaneTerms(const Twiss& twiss, Plane plane, int from, int to)
{
    const Coordinate a = ComputeNormalisedDispersion(twiss, plane, from);
    const Coordinate b = ComputeNormalisedDispersion(twiss, plane, to);
    // The arguments are the sine and cosine of the angle, both times |a|·|b|: a = (1, 0) and b =
    // (0, −1) give 1 and 0, a quarter turn.
    return PhaseAngle(a.Angle * b.Position - b.Angle * a.Position, a.Position * b.Position + a.Angle * b.Angle);
}

}  // namespace kesta
