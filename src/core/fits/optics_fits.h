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

/// Qx, Qz (ring) or mux, muz [rad] (otherwise) with two gradient units: Newton passes, a degenerate system fitting
/// the first unit alone. Ends with the space-charge optics settled, the chromaticity and the transition gamma.
IteratedFitReport ComputeTuneFit(Model& model, std::span<FitSlot> slots, std::span<const double> desired);

/// Qx, Qz, Dx and, with four slots, dDx/ds at `dispersionSlot`, with three or four gradient units.
IteratedFitReport ComputeTunesDispersionFit(Model& model, std::span<FitSlot> slots, std::span<const double> desired,
                                            int dispersionSlot);

/// The optics after the strengths of a tune fit were put back: matrices, the periodic solution of a ring, the
/// Twiss functions, the chromaticity and the transition gamma.
void RecomputeFitOptics(Model& model);

/// One linear step of the chromaticities with two sextupole units, from the present ones.
NewtonStep ComputeChromaticityStep(Model& model, std::span<FitSlot> slots, std::span<const double> desired);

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
NewtonStep ComputeCouplingWithTunesStep(Model& model, const CouplingObservation& where, std::span<FitSlot> slots,
                                        std::span<const double> desired, std::span<const double> present);

/// One linear step that brings R13, R14, R23, R24 of the one-turn matrix at the observer towards 0.
NewtonStep ComputeDecouplingStep(Model& model, int observer, std::span<FitSlot> slots, std::span<const double> present);

/// One six-parameter step of the four elements to 0 and of the normal-mode tunes to `tunes`.
NewtonStep ComputeDecouplingWithTunesStep(Model& model, int observer, std::span<FitSlot> slots,
                                          std::array<double, 2> tunes, std::span<const double> present);

}  // namespace kesta
