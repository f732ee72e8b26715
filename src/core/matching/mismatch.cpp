/*
 * Adds up weighted squared differences between present and wanted optics at the line's exit and at
 * up to two inner points. Present and wanted values lie in the same per-unit arrays, the wanted
 * ones in slots past the line's end, so a term needs just two indices into one array. The exit can
 * swap plain targets for relations between functions, while the inner points compare with targets
 * alone. Nothing here recomputes or changes the model.
 */
#include "core/matching/mismatch.h"

#include <cmath>
#include <limits>

#include "core/model/beam_sizes.h"

namespace kesta {
namespace {

using Q = MatchQuantity;

double Square(double x)
{
    return x * x;
}

/// w·d²: nothing where the weight is 0, whatever the difference, and no number where the difference is none. Only
/// a weight or a difference too large makes it overflow, to +infinity.
double WeightedSquare(double weight, double difference)
{
    if (weight == 0) return 0;
    if (!std::isfinite(difference)) return std::numeric_limits<double>::quiet_NaN();
    return weight * Square(difference);
}

/// Sums the terms of one point, whose present values lie at `present` and its wanted ones at `wanted`.
class PointTerms {
public:
    // `present` is a slot of the line, the end slot or an inner unit's number; the wanted slot
    // follows from the point alone.
    PointTerms(const Model& model, MatchPoint point, int present)
        : model_(model), point_(point), present_(present), wanted_(MatchTargetSlot(model.Lattice, point))
    {
    }

    double Weight(Q q) const { return model_.Matching.MatchWeights(point_, q); }

    /// w · (present − wanted)² of a per-unit array.
    template <class Array>
    double Term(Q q, const Array& values) const
    {
        return WeightedSquare(Weight(q), values[present_] - values[wanted_]);
    }

    double Optics(std::initializer_list<Q> quantities) const
    {
        double sum = 0;
        for (const Q q : quantities) sum += Term(q, MatchQuantityArray(model_.Twiss, model_.Scattered, q));
        return sum;
    }

    double Emittances() const { return Optics({Q::EmittanceX, Q::EmittanceZ}); }

    /// The wanted widths are kept in the emittance arrays.
    double Widths() const
    {
        const BeamAlongLine& beam = model_.Scattered;
        return WeightedSquare(Weight(Q::WidthX),
                              MatchBeamWidth(model_, Plane::Horizontal, present_) - beam.ScatteredEmittanceX[wanted_]) +
               WeightedSquare(Weight(Q::WidthZ),
                              MatchBeamWidth(model_, Plane::Vertical, present_) - beam.ScatteredEmittanceZ[wanted_]);
    }

    int Present() const { return present_; }

private:
    const Model& model_;
    MatchPoint point_;
    int present_, wanted_;
};

double ExitBetasAlphasAndDispersion(const Model& model, const PointTerms& out)
{
    // The stored switches serve here as well as those in force, which differ only in phase
    // advances, emittances and beam sizes.
    const MatchConditionFlags& flags = model.Matching.Conditions;
    // Bound by position, so the names must stay in the order in which MatchRelationFlags holds its
    // members.
    const auto& [equalBetas, equalAlphas, oppositeAlphas, collimation] = flags.MatchRelationFlags;
    const Twiss& t = model.Twiss;
    const int exit = out.Present();
    // Collimation comes first and returns, so the equal and opposite relations and the DispersionX
    // switch have no effect with it.
    if (collimation) {
        // D'x/Dx = −αx/βx. Where Dx is exactly 0 the ratio has no value and only that term drops out.
        double sum = out.Optics({Q::BetaZ, Q::AlphaZ});
        if (t.Dx[exit] != 0) {
            // A quarter of the four weights' sum is their mean. With Dx = 2, D'x = -1, αx = 1 and
            // βx = 2 the difference is -0.5 + 0.5 = 0, and the term vanishes.
            sum += 0.25 *
                   WeightedSquare(out.Weight(Q::BetaX) + out.Weight(Q::AlphaX) + out.Weight(Q::Dx) + out.Weight(Q::DDx),
                                  t.DDx[exit] / t.Dx[exit] + t.AlphaX[exit] / t.BetaX[exit]);
        }
        return sum;
    }
    // The relation replaces both beta targets by one term with the mean of their weights: weights
    // 1 and 3 with betas 10 and 8 give 0.5 · 4 · 2² = 8.
    double sum = equalBetas
                     ? 0.5 * WeightedSquare(out.Weight(Q::BetaX) + out.Weight(Q::BetaZ), t.BetaX[exit] - t.BetaZ[exit])
                     : out.Optics({Q::BetaX, Q::BetaZ});
    const double alphaWeights = out.Weight(Q::AlphaX) + out.Weight(Q::AlphaZ);
    // With both relations on, both terms below are added; together they come to alphaWeights ·
    // (αx² + αz²), which draws both alphas to 0.
    if (!equalAlphas && !oppositeAlphas) sum += out.Optics({Q::AlphaX, Q::AlphaZ});
    if (equalAlphas) sum += 0.5 * WeightedSquare(alphaWeights, t.AlphaX[exit] - t.AlphaZ[exit]);
    if (oppositeAlphas) sum += 0.5 * WeightedSquare(alphaWeights, t.AlphaX[exit] + t.AlphaZ[exit]);
    if (flags.DispersionX) sum += out.Optics({Q::Dx, Q::DDx});
    return sum;
}

}  // namespace

const UnitArray<double>& MatchQuantityArray(const Twiss& twiss, const BeamAlongLine& beam, MatchQuantity q)
{
    switch (q) {
        case Q::BetaX: return twiss.BetaX;
        case Q::AlphaX: return twiss.AlphaX;
        case Q::BetaZ: return twiss.BetaZ;
        case Q::AlphaZ: return twiss.AlphaZ;
        case Q::Dx: return twiss.Dx;
        case Q::DDx: return twiss.DDx;
        case Q::Dz: return twiss.Dz;
        case Q::DDz: return twiss.DDz;
        case Q::MuX: return twiss.MuX;
        case Q::MuZ: return twiss.MuZ;
        case Q::EmittanceX:
        case Q::WidthX: return beam.ScatteredEmittanceX;
        case Q::EmittanceZ:
        case Q::WidthZ: return beam.ScatteredEmittanceZ;
    }
    // Reached only by a value that has no case above; the function must still return a reference
    // to an array.
    return twiss.MuZ;
}

int MatchTargetSlot(const Lattice& lattice, MatchPoint point)
{
    // Relies on the enumerators counting up from 0 in the order Out, Mid1, Mid2: with 10 units the
    // slots are 13, 14 and 15.
    return lattice.UnitCount + 3 + static_cast<int>(point);
}

double MatchBeamWidth(const Model& model, Plane plane, int slot)
{
    const Beam& beam = model.Beam;
    return GetBeamHalfSize(model, plane, slot) *
           (plane == Plane::Horizontal ? beam.EnvelopeSigmasH : beam.EnvelopeSigmasV);
}

MatchConditionFlags MatchConditionsInForce(const Model& model)
{
    // A copy, so the switches stored in the model outlast a change of the scattering option.
    MatchConditionFlags flags = model.Matching.Conditions;
    const bool scattering = model.Options.ScatterersInBeam;
    flags.PhaseAdvances = flags.PhaseAdvances && !scattering;
    flags.Emittances = flags.Emittances && scattering;
    flags.BeamSizes = flags.BeamSizes && scattering;
    return flags;
}

double MismatchFactor(const Model& model)
{
    const Matching& matching = model.Matching;
    const MatchConditionFlags flags = MatchConditionsInForce(model);
    const PointTerms out(model, MatchPoint::Out, model.Lattice.EndSlot());

    double sum = ExitBetasAlphasAndDispersion(model, out);
    if (flags.DispersionZ) sum += out.Optics({Q::Dz, Q::DDz});
    if (flags.PhaseAdvances) sum += out.Optics({Q::MuX, Q::MuZ});
    if (flags.Emittances) sum += out.Emittances();
    if (flags.BeamSizes) sum += out.Widths();

    // Weights alone choose among the Twiss terms of an inner point: the dispersion, phase and
    // relation switches act on the exit only. Emittances and widths still follow their switches.
    const auto inner = [&](MatchPoint point, int unit) {
        const PointTerms at(model, point, unit);
        double s = at.Optics({Q::BetaX, Q::BetaZ, Q::AlphaX, Q::AlphaZ, Q::Dx, Q::DDx, Q::Dz, Q::DDz});
        // With scatterers the phases of the inner points have no wanted values: their rows hold the beam's.
        if (!model.Options.ScatterersInBeam) s += at.Optics({Q::MuX, Q::MuZ});
        if (flags.Emittances) s += at.Emittances();
        if (flags.BeamSizes) s += at.Widths();
        return s;
    };
    // The unit number serves directly as the slot of the present values, so it must be valid
    // whenever its switch is on; it is not used otherwise.
    if (flags.Mid1Used) sum += inner(MatchPoint::Mid1, matching.MatchMid1Unit);
    if (flags.Mid2Used) sum += inner(MatchPoint::Mid2, matching.MatchMid2Unit);
    return sum;
}

}  // namespace kesta
