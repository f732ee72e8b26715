/*
 * Joins the evaluators of the fit quantities to the solvers. Tune fits iterate and then settle the
 * optics and renew the chromaticity, while the chromaticity and coupling fits take a single Newton
 * step per call. The solvers change strengths through the slots and call an evaluator that reads
 * the model again, so the values given as present must belong to the strengths in force. Under
 * space charge the matrices depend on the optics and the optics on the matrices, which is why
 * evaluations are repeated until the exit values agree.
 */
#include "core/fits/optics_fits.h"

#include <cmath>
#include <limits>

#include "core/model/points.h"
#include "core/optics/lattice_matrices.h"
#include "core/optics/twiss.h"
#include "core/studies/central_optics.h"
#include "core/studies/space_charge_study.h"

namespace kesta {

bool FitUnderSpaceCharge(const Model& model)
{
    return model.SpaceCharge.IncoherentSpaceChargeOn || model.SpaceCharge.CoherentSpaceChargeOn;
}

// Each pass works out the defocusing from the optics that the pass before left in the model. The
// pass whose exit values moved least is kept, and its point is returned. Without space charge
// nothing feeds back, so one evaluation is enough.
FitPoint SettleFitOptics(Model& model, Study study)
{
    if (!FitUnderSpaceCharge(model)) return EvaluateUncoupledOptics(model, study);
    // The passes start from the optics without space charge, as a run of the study does: from the optics of a trial
    // they can meet the self-consistent optics only as the point that they leave again, rounding or no rounding.
    BuildAllUnitMatrices(model);
    // The point evaluated next tells whether these optics stayed finite.
    if (study != Study::Ring || ComputePeriodicTwiss(model).Stable) (void)PropagateTwiss(model, study);
    FitPoint point = EvaluateUncoupledOptics(model, study);
    struct Kept {
        // Starting from infinity lets the first finite mismatch become the best.
        double Factor = std::numeric_limits<double>::infinity();
        FitPoint Point;
        Twiss Optics;
        UnitMatrices Matrices;
    } best{.Point = point, .Optics = model.Twiss, .Matrices = model.UnitMatrix};
    const int end = model.Lattice.EndSlot();
    bool lastIsBest = true;
    // If the first point is already unstable no pass is made, and `lastIsBest` stays true so that
    // nothing is restored.
    for (int pass = 1, sinceBest = 0; best.Point.Stable() && pass <= SettlePassLimit; ++pass) {
        // The exit values are taken before the evaluation, which overwrites the Twiss functions in
        // the model.
        const TwissPoint before = GetTwissPoint(model.Twiss, end);
        point = EvaluateUncoupledOptics(model, study);
        // An unstable pass is given NaN as its mismatch, which ends the passes below.
        const double factor =
            point.Stable() ? TwissPointMismatch(before, GetTwissPoint(model.Twiss, end)) : std::nan("");
        // This is set before the break on purpose: NaN compares false, so a failed pass counts as
        // not the best and the kept optics are restored after the loop.
        lastIsBest = factor < best.Factor;
        if (!std::isfinite(factor)) break;
        if (lastIsBest) {
            best = {factor, point, model.Twiss, model.UnitMatrix};
            // The count restarts with each new best. As the best factor changes nowhere else,
            // testing the count for equality below is enough to stop at the right pass.
            sinceBest = 0;
        } else if (++sinceBest == SettlePassesPastBest && best.Factor < SelfConsistentFactorLimit) {
            // The exit values may come closer again after an oscillation, but past the self-consistent optics the
            // passes only let the rounding grow.
            break;
        }
    }
    if (!lastIsBest) {
        // Twiss functions and matrices go back together, so that the model agrees with the point
        // returned.
        model.Twiss = best.Optics;
        model.UnitMatrix = best.Matrices;
    }
    // The factor is still infinite if no pass gave a finite mismatch, and that counts as
    // unconverged too.
    model.SpaceCharge.Unconverged = !best.Point.Stable() || !(best.Factor < SelfConsistentFactorLimit);
    return best.Point;
}

namespace {

IteratedFitRules TuneFitRules(const Model& model, bool bestFit, bool dispersion)
{
    const bool spaceCharge = FitUnderSpaceCharge(model);
    return {.PassLimit = spaceCharge ? 6 : 3,
            .SpaceCharge = spaceCharge,
            .Step = {.BestFitWhenDegenerate = bestFit, .ReverseUnstableProbe = true},
            .AmplitudesTooLarge = [&model, dispersion] { return AmplitudesTooLarge(model, dispersion); }};
}

/// What every tune fit does once its passes are over: the space-charge defocusing settles on the strengths that the
/// fit leaves, the fitted ones or, after a failure, those that it gave back.
void FinishTuneFit(Model& model, Study study)
{
    if (FitUnderSpaceCharge(model)) SettleFitOptics(model, study);
    // The chromaticity comes last because it is worked out from the optics that the settling
    // leaves in the model.
    ComputeChromaticityAndTransition(model, study);
}

}  // namespace

IteratedFitReport ComputeTuneFit(Model& model, Study study, std::span<FitSlot> slots, std::span<const double> desired)
{
    // The base tunes are copied, since every evaluation of the fit overwrites them in the model.
    const std::vector<double> base{model.Twiss.TuneX, model.Twiss.TuneZ};
    const IteratedFitReport report = RunIteratedFit(
        model.Lattice, slots, desired, base, [&model, study] { return EvaluateTunes(model, study); },
        TuneFitRules(model, true, false));
    FinishTuneFit(model, study);
    return report;
}

IteratedFitReport ComputeTunesDispersionFit(Model& model, Study study, std::span<FitSlot> slots,
                                            std::span<const double> desired, int dispersionSlot)
{
    // Four slots add the slope of the dispersion as a fourth quantity. The base, the targets and
    // the evaluated values then share the order Qx, Qz, Dx, dDx/ds.
    const bool slope = slots.size() == 4;
    std::vector<double> base{model.Twiss.TuneX, model.Twiss.TuneZ, model.Twiss.Dx[dispersionSlot]};
    if (slope) base.push_back(model.Twiss.DDx[dispersionSlot]);
    const IteratedFitReport report = RunIteratedFit(
        model.Lattice, slots, desired, base,
        [&model, study, dispersionSlot, slope] {
            return EvaluateTunesAndDispersion(model, study, dispersionSlot, slope);
        },
        TuneFitRules(model, false, true));
    FinishTuneFit(model, study);
    return report;
}

void RecomputeFitOptics(Model& model, Study study)
{
    SettleFitOptics(model, study);
    ComputeChromaticityAndTransition(model, study);
}

NewtonStep ComputeChromaticityStep(Model& model, Study study, std::span<FitSlot> slots, std::span<const double> desired)
{
    // The chromaticity stored in the model has to be that of the present strengths, as it is the
    // base from which the step is measured.
    const std::vector<double> base{model.Twiss.ChromaticityX, model.Twiss.ChromaticityZ};
    return MakeNewtonStep(model.Lattice, slots, desired, base,
                          [&model, study] { return EvaluateChromaticity(model, study); },
                          {.DeterminantLimit = 1e-8, .BestFitWhenDegenerate = true});
}

void CorrectorShares::Add(const NewtonStep& step, int coefficients)
{
    // Steps that ended unstable add nothing to the shares.
    if (step.Outcome == StepOutcome::UnstableResult || step.Outcome == StepOutcome::UnstableProbe) return;
    for (std::size_t j = 0; j < step.Correction.size() && j < StrengthChange.size(); ++j) {
        // A corrector's share is its correction times the derivative: 0.02 with a derivative of 5
        // adds 0.1 to that coefficient. Shares add up over repeated steps.
        for (int q = 0; q < coefficients; ++q) Coefficients[j][q] += step.Correction[j] * step.Derivative[j][q];
        StrengthChange[j] += step.Correction[j];
    }
}

void CorrectorShares::Store(CouplingFitSettings& settings, std::span<const FitSlot> slots) const
{
    for (int j = 0; j < CouplingFitSettings::MaxCorrectors; ++j) {
        // Places beyond the slots in use get unit 0, while their shares are written as they stand.
        const bool used = j < static_cast<int>(slots.size());
        settings.CorrectorUnit[j] = used ? slots[j].Unit : 0;
        settings.CorrectorStrengthChange[j] = StrengthChange[j];
        // The first two coefficients are the real and imaginary parts of C and the next two those
        // of K, the order in which the evaluator lists them.
        settings.CorrectorContributionC[j] = {Coefficients[j][0], Coefficients[j][1]};
        settings.CorrectorContributionK[j] = {Coefficients[j][2], Coefficients[j][3]};
    }
}

NewtonStep ComputeCouplingStep(Model& model, const CouplingObservation& where, std::span<FitSlot> slots,
                               std::span<const double> desired, std::span<const double> present)
{
    // Four slots fit C and K together, two fit C alone. Only the smaller system may fall back on a
    // best fit when it is degenerate.
    const bool sum = slots.size() == 4;
    NewtonStep step = MakeNewtonStep(model.Lattice, slots, desired, present,
                                     [&model, &where, sum] { return EvaluateCouplingCoefficients(model, where, sum); },
                                     {.DeterminantLimit = sum ? 1e-6 : 1e-8, .BestFitWhenDegenerate = !sum});
    // The last evaluation of the difference fit takes the sum too, for the coupling table.
    if (!sum) step.Result = EvaluateCouplingCoefficients(model, where, true);
    return step;
}

NewtonStep ComputeCouplingWithTunesStep(Model& model, Study study, const CouplingObservation& where,
                                        std::span<FitSlot> slots, std::span<const double> desired,
                                        std::span<const double> present)
{
    // Six quantities are evaluated, C and K before the two normal-mode tunes, so the targets and
    // present values have to follow that order. Each evaluation rebuilds the optics in full, and a
    // probe can therefore turn out unstable.
    return MakeNewtonStep(model.Lattice, slots, desired, present,
                          [&model, study, &where] { return EvaluateCouplingWithTunes(model, study, where); },
                          {.GaussJordan = true, .ReverseUnstableProbe = true});
}

NewtonStep ComputeDecouplingStep(Model& model, int observer, std::span<FitSlot> slots, std::span<const double> present)
{
    // The four targets are zero because the planes are decoupled at the observer when R13, R14,
    // R23 and R24 vanish.
    const std::vector<double> desired(4, 0.0);
    return MakeNewtonStep(model.Lattice, slots, desired, present,
                          [&model, observer] { return EvaluateDecoupling(model, observer); }, {});
}

NewtonStep ComputeDecouplingWithTunesStep(Model& model, Study study, int observer, std::span<FitSlot> slots,
                                          std::array<double, 2> tunes, std::span<const double> present)
{
    // The order matches the evaluator, with the four matrix elements first and the normal-mode
    // tunes after them.
    const std::vector<double> desired{0, 0, 0, 0, tunes[0], tunes[1]};
    return MakeNewtonStep(model.Lattice, slots, desired, present,
                          [&model, study, observer] { return EvaluateDecouplingWithTunes(model, study, observer); },
                          {.GaussJordan = true, .ReverseUnstableProbe = true});
}

}  // namespace kesta
