// The fits of the ring and line windows, one Compute each: tunes or phase advances, tunes with dispersion,
// chromaticities, coupling coefficients, and the decoupling of the one-turn matrix. Each works on the units of its
// slots with their families and leaves the optics of the values it set; messages are the caller's.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "core/fits/fit_frame.h"
#include "core/fits/fit_quantities.h"

namespace kesta {

/// Whether either kind of space charge is in force, which makes a tune fit take smaller steps and more passes.
bool FitUnderSpaceCharge(const Model& model);

/// Passes of the space-charge optics beyond which a fit gives up settling them.
inline constexpr int SettlePassLimit = 100;
/// Passes without a closer agreement after which self-consistent optics count as found.
inline constexpr int SettlePassesPastBest = 6;

/// The uncoupled optics of the strengths in force, as every fit leaves them, whichever way its dialog ends. Under
/// space charge one pass would build the defocusing from the optics in memory, which after a fit are those of some
/// trial setting. As a fresh run of the study, the passes start from the optics without space charge (or, where the
/// ring has none, from those in memory) and go on until the exit values of one agree with those of the pass before to
/// within `SelfConsistentFactorLimit` and `SettlePassesPastBest` more come no closer, until a pass finds the ring
/// unstable, or for `SettlePassLimit` passes. The optics of the pass that agreed best are kept. Optics left farther
/// from self-consistent are marked as not converged, and the mark goes once they are found. Unstable if the first
/// pass is.
FitPoint SettleFitOptics(Model& model, Study study);

/// Qx, Qz (ring) or mux, muz [rad] (otherwise) with two gradient units: Newton passes, a degenerate system fitting
/// the first unit alone. Ends with the space-charge optics settled on the strengths that it leaves, whether it
/// converged or gave back those of the start of a failing pass, the chromaticity and the transition gamma.
IteratedFitReport ComputeTuneFit(Model& model, Study study, std::span<FitSlot> slots, std::span<const double> desired);

/// Qx, Qz, Dx and, with four slots, dDx/ds at `dispersionSlot`, with three or four gradient units.
IteratedFitReport ComputeTunesDispersionFit(Model& model, Study study, std::span<FitSlot> slots,
                                            std::span<const double> desired, int dispersionSlot);

/// The optics after the strengths of a fit were put back: the settled optics, the chromaticity and the transition
/// gamma.
void RecomputeFitOptics(Model& model, Study study);

/// One linear step of the chromaticities with two sextupole units, from the present ones.
NewtonStep ComputeChromaticityStep(Model& model, Study study, std::span<FitSlot> slots,
                                   std::span<const double> desired);

/// What each corrector slot of a coupling fit has done since the dialog opened, by the linear prediction of its
/// steps: the change of Re C, Im C, Re K, Im K, and of its strength.
struct CorrectorShares {
    std::array<std::array<double, 4>, 6> Coefficients{};
    std::array<double, 6> StrengthChange{};

    /// Adds what a step left applied: nothing of a step whose corrected machine was unstable.
    void Add(const NewtonStep& step, int coefficients);
    /// Into the record that the coupling graph reads, with the units of the slots.
    void Store(CouplingFitSettings& settings, std::span<const FitSlot> slots) const;
};

/// One linear step of C (two slots) or of C and K (four slots) at the observer, from `present`, the values there.
/// The last evaluation takes both coefficients.
NewtonStep ComputeCouplingStep(Model& model, const CouplingObservation& where, std::span<FitSlot> slots,
                               std::span<const double> desired, std::span<const double> present);

/// One six-parameter step of C, K and the normal-mode tunes with four coupling and two gradient units.
NewtonStep ComputeCouplingWithTunesStep(Model& model, Study study, const CouplingObservation& where,
                                        std::span<FitSlot> slots, std::span<const double> desired,
                                        std::span<const double> present);

/// One linear step that brings R13, R14, R23, R24 of the one-turn matrix at the observer towards 0.
NewtonStep ComputeDecouplingStep(Model& model, int observer, std::span<FitSlot> slots, std::span<const double> present);

/// One six-parameter step of the four elements to 0 and of the normal-mode tunes to `tunes`.
NewtonStep ComputeDecouplingWithTunesStep(Model& model, Study study, int observer, std::span<FitSlot> slots,
                                          std::array<double, 2> tunes, std::span<const double> present);

}  // namespace kesta
