// The quantities that the fits set, each worked out in full from the lattice as it stands: the matrices, the
// periodic solution and the lattice functions are rebuilt for every evaluation, and nothing is kept between them.
#pragma once

#include "core/fits/fit_frame.h"
#include "core/model/model.h"

namespace kesta {

/// The unit matrices and both products as the window's optics has them. Under space charge every unit with a length
/// takes the defocusing of the present beam, thin units are built anew, skew quadrupoles and solenoids keep their
/// coupling and the full product is renewed with them. `Incomplete` if the images of space charge need an aperture
/// or a gap that is zero.
Status BuildFitMatrices(Model& model);

/// The matrices, in ring mode the periodic solution, and the Twiss functions through the lattice. Values are empty.
FitPoint EvaluateUncoupledOptics(Model& model, Study study);

/// Qx, Qz of a closed ring, or the total phase advances [rad] otherwise.
FitPoint EvaluateTunes(Model& model, Study study);
/// Qx, Qz, Dx at the slot `dispersionSlot` and, with `slope`, dDx/ds there.
FitPoint EvaluateTunesAndDispersion(Model& model, Study study, int dispersionSlot, bool slope);
/// Whether the optics in memory have run past what a tune fit may go on from: a beta above 200 000 m or, with
/// `dispersion`, a Dx above 10 000 m, anywhere from the entry of unit 1 to the end; a value that is no number counts.
bool AmplitudesTooLarge(const Model& model, bool dispersion);

/// The chromaticities by the formula in force, from the present matrices and Twiss functions, which stay as they are.
FitPoint EvaluateChromaticity(Model& model, Study study);

/// Where and how the coupling coefficients are taken.
struct CouplingObservation {
    int Observer = 1;
    int DifferenceHarmonic = 0, SumHarmonic = 0;
    bool DifferenceSummed = false, SumSummed = false;
};
/// Re C, Im C and, with `sum`, Re K, Im K at the entry of the observer, from the present uncoupled optics.
FitPoint EvaluateCouplingCoefficients(const Model& model, const CouplingObservation& where, bool sum);

/// C and K at the observer and the two normal-mode tunes, from the optics rebuilt in full.
FitPoint EvaluateCouplingWithTunes(Model& model, Study study, const CouplingObservation& where);

/// The one-turn matrix from the entry of `observer` round the ring, rotation planes included.
Matrix6 OneTurnMatrixAt(const Model& model, int observer);
/// R13, R14, R23, R24 of the one-turn matrix at the observer from the plain matrices, without space charge.
FitPoint EvaluateDecoupling(Model& model, int observer);
/// The same four elements and the normal-mode tunes, from the matrices of the window's optics.
FitPoint EvaluateDecouplingWithTunes(Model& model, Study study, int observer);

}  // namespace kesta
