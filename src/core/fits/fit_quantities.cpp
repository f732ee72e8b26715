/*
 * Turns the lattice as it stands into the numbers that a fit compares with its targets. An
 * uncoupled evaluation builds the matrices, finds the periodic solution in ring mode and
 * propagates the Twiss functions, leaving all of it in the model. The chromaticity and the
 * coupling coefficients read those stored results without rebuilding them, so an uncoupled
 * evaluation has to come first. Decoupling works from the matrices alone. The state of the
 * returned point tells whether its values can be used.
 */
#include "core/fits/fit_quantities.h"

#include <cmath>
#include <vector>

#include "core/fits/coupling_coefficients.h"
#include "core/model/unit_kinds.h"
#include "core/optics/chromaticity.h"
#include "core/optics/lattice_matrices.h"
#include "core/optics/matrix_products.h"
#include "core/optics/space_charge.h"
#include "core/optics/teng_edwards.h"
#include "core/optics/twiss.h"

namespace kesta {

namespace {

bool SpaceChargeOn(const Model& model)
{
    return model.SpaceCharge.IncoherentSpaceChargeOn || model.SpaceCharge.CoherentSpaceChargeOn;
}

}  // namespace

Status BuildFitMatrices(Model& model)
{
    BuildAllUnitMatrices(model);
    if (!SpaceChargeOn(model)) return Status::Ok;
    const Lattice& lattice = model.Lattice;
    // These copies have to be taken before the space-charge matrices are computed, as they are
    // written back over them afterwards.
    std::vector<std::pair<int, Matrix6>> coupling;
    for (int k = 1; k <= lattice.UnitCount; ++k) {
        if (AlwaysCouples(lattice.Kind(k))) coupling.emplace_back(k, model.UnitMatrix[k]);
    }
    // A return here leaves the saved matrices unrestored and the products not renewed, so the
    // matrices are not to be used after `Incomplete`.
    if (ComputeSpaceChargeMatrices(model) != Status::Ok) return Status::Incomplete;
    for (const auto& [k, matrix] : coupling) model.UnitMatrix[k] = matrix;
    // Both products come after the restore, so that they are formed from the coupling units' own
    // matrices.
    StoreUncoupledProduct(lattice, model.UnitMatrix);
    model.UnitMatrix[FullProductSlot(lattice)] = MultiplyUnitMatrices(model, 1, lattice.UnitCount);
    return Status::Ok;
}

FitPoint EvaluateUncoupledOptics(Model& model, Study study)
{
    FitPoint point;
    if (BuildFitMatrices(model) != Status::Ok) {
        // Matrices that could not be completed are reported in the same way as a ring without a
        // stable solution, with no values.
        point.State = PointState::Unstable;
        return point;
    }
    if (study == Study::Ring) {
        const PeriodicSolution solution = ComputePeriodicTwiss(model);
        // The cosines are stored before the stability test, so an unstable point still carries
        // them.
        point.CosMuX = solution.CosMuX;
        point.CosMuZ = solution.CosMuZ;
        if (!solution.Stable) {
            point.State = PointState::Unstable;
            return point;
        }
    }
    if (PropagateTwiss(model, study) != Status::Ok) point.State = PointState::Unstable;
    return point;
}

FitPoint EvaluateTunes(Model& model, Study study)
{
    FitPoint point = EvaluateUncoupledOptics(model, study);
    // An unstable point keeps its values empty, so callers test the state before they index them.
    if (point.Stable()) point.Values = {model.Twiss.TuneX, model.Twiss.TuneZ};
    return point;
}

FitPoint EvaluateTunesAndDispersion(Model& model, Study study, int dispersionSlot, bool slope)
{
    FitPoint point = EvaluateUncoupledOptics(model, study);
    if (!point.Stable()) return point;
    const Twiss& twiss = model.Twiss;
    point.Values = {twiss.TuneX, twiss.TuneZ, twiss.Dx[dispersionSlot]};
    if (slope) point.Values.push_back(twiss.DDx[dispersionSlot]);
    return point;
}

bool AmplitudesTooLarge(const Model& model, bool dispersion)
{
    const Twiss& twiss = model.Twiss;
    for (int k = 1; k <= model.Lattice.EndSlot(); ++k) {
        // The negated comparisons catch NaN, which fails every `<=`. A beta of exactly 200000
        // still passes.
        if (!(twiss.BetaX[k] <= 200000) || !(twiss.BetaZ[k] <= 200000)) return true;
        if (dispersion && !(twiss.Dx[k] <= 10000)) return true;
    }
    return false;
}

FitPoint EvaluateChromaticity(Model& model, Study study)
{
    ComputeChromaticity(model, study);
    return {.Values = {model.Twiss.ChromaticityX, model.Twiss.ChromaticityZ}};
}

FitPoint EvaluateCouplingCoefficients(const Model& model, const CouplingObservation& where, bool sum)
{
    const auto coefficients = [&](bool summed, bool difference, bool withSum) {
        // The range is the observer alone. The two harmonics matter only when the coefficients are
        // not summed.
        const CouplingRange range{where.Observer, where.Observer, difference, withSum};
        return summed ? ComputeSummedCouplingCoefficients(model, range)
                      : ComputeCouplingCoefficients(model, where.DifferenceHarmonic, where.SumHarmonic, range);
    };
    // With `DifferenceSummed` false and `SumSummed` true, this call gives C for the one harmonic
    // and a second, summed call gives K. With equal modes this one call serves both.
    const CouplingCoefficients both = coefficients(where.DifferenceSummed, true, sum);
    const std::complex<double> c = both.At(where.Observer).C;
    FitPoint point{.Values = {c.real(), c.imag()}};
    if (!sum) return point;
    // The sum resonance in a mode of its own is computed again, alone.
    const std::complex<double> k = where.SumSummed == where.DifferenceSummed
                                       ? both.At(where.Observer).K
                                       : coefficients(where.SumSummed, false, true).At(where.Observer).K;
    point.Values.push_back(k.real());
    point.Values.push_back(k.imag());
    return point;
}

namespace {

/// The normal modes round the ring from the full product, with the tunes appended to the point's values.
void AppendNormalModeTunes(Model& model, Study study, FitPoint& point)
{
    if (PropagateTengEdwardsParameters(model, study) != Status::Ok) {
        // The point keeps its four earlier values but gets no tunes, so it holds four values
        // instead of six.
        point.State = PointState::ModesUnstable;
        return;
    }
    point.Values.push_back(model.Twiss.NormalModeTune1);
    point.Values.push_back(model.Twiss.NormalModeTune2);
}

/// From matrices just built: at unit 1 the one-turn matrix is the full product that they hold.
FitPoint CouplingElements(const Model& model, int observer)
{
    const Matrix6 turn =
        observer == 1 ? model.UnitMatrix[FullProductSlot(model.Lattice)] : OneTurnMatrixAt(model, observer);
    // This is the block that carries the vertical coordinates into the horizontal ones; it is zero
    // when that coupling vanishes at the observer.
    return {.Values = {turn(1, 3), turn(1, 4), turn(2, 3), turn(2, 4)}};
}

}  // namespace

FitPoint EvaluateCouplingWithTunes(Model& model, Study study, const CouplingObservation& where)
{
    // The coefficients are read from the optics that this call leaves in the model. They come back
    // in a new point, hence the cosines copied over below.
    FitPoint optics = EvaluateUncoupledOptics(model, study);
    if (!optics.Stable()) return optics;
    FitPoint point = EvaluateCouplingCoefficients(model, where, true);
    point.CosMuX = optics.CosMuX;
    point.CosMuZ = optics.CosMuZ;
    AppendNormalModeTunes(model, study, point);
    return point;
}

Matrix6 OneTurnMatrixAt(const Model& model, int observer)
{
    // The turn ends at the unit before the observer. Observer 4 multiplies from unit 4 round to
    // unit 3, while observer 1 has no unit before it and ends at `UnitCount`.
    const int last = observer == 1 ? model.Lattice.UnitCount : observer - 1;
    return MultiplyUnitMatrices(model, observer, last);
}

FitPoint EvaluateDecoupling(Model& model, int observer)
{
    // Observer 1 reads the full-product slot directly, so this build has to leave it filled.
    BuildAllUnitMatrices(model);
    return CouplingElements(model, observer);
}

FitPoint EvaluateDecouplingWithTunes(Model& model, Study study, int observer)
{
    FitPoint point;
    if (BuildFitMatrices(model) != Status::Ok) {
        point.State = PointState::ModesUnstable;
        return point;
    }
    point = CouplingElements(model, observer);
    // The tunes go after the four elements, the order in which the targets of the fit are listed.
    AppendNormalModeTunes(model, study, point);
    return point;
}

}  // namespace kesta
