// Random and systematic magnet errors, added to the kicks in memory. A magnet's error acts as two thin kicks, half at
// its entry and half at its exit, the entry of the next unit; the axial shift of a bend kicks its ends in opposite
// directions. Gradient errors keep the vertical value the negative of the horizontal one, skew errors equal to it.
#pragma once

#include "base/random.h"
#include "core/model/model.h"

namespace kesta {

/// The most sigmas at which a distribution is cut: beyond them almost every trial would be refused.
inline constexpr double MaxSigmaCount = 10;

/// A number of a Gaussian distribution of standard deviation `sigma`, cut at ±`sigmaCount`·`sigma`, by rejection:
/// each trial draws the proposal and then the test. The cut is limited to `MaxSigmaCount`.
double TruncatedGaussianRandom(RandomGenerator& random, double sigmaCount, double sigma);

/// Where the second half of an error goes.
struct ErrorTarget {
    const kesta::Lattice& Lattice;
    UnitArray<Kick>& Kicks;
    /// The exit of the last unit is the entry of unit 1; otherwise it is the end slot.
    bool ClosedRing = false;
};

void AddRandomDipoleErrors(ErrorTarget target, const RandomDipoleErrors& errors, RandomGenerator& random);
void AddSystematicDipoleErrors(ErrorTarget target, const SystematicDipoleErrors& errors);
void AddRandomQuadrupoleErrors(ErrorTarget target, const RandomQuadrupoleErrors& errors, RandomGenerator& random);
void AddSystematicQuadrupoleErrors(ErrorTarget target, const SystematicQuadrupoleErrors& errors);
void AddRandomSkewQuadrupoleErrors(ErrorTarget target, const RandomSkewErrors& errors, RandomGenerator& random);
void AddSystematicSkewQuadrupoleErrors(ErrorTarget target, const SystematicSkewErrors& errors);

/// The kinds of kick that the error generators make.
enum class ErrorKind { Dipole, Quadrupole, Skew };

/// The "Add error" of the kick window: runs the random or systematic generator of `kind` with the parameters kept in
/// the settings, on the kicks in memory, which then count as unsaved.
void AddErrors(Model& model, Study study, ErrorKind kind, bool randomErrors, RandomGenerator& random);

/// The parameters after New, Open or purging in the kick window: all 0, cut at 2.2 sigma.
KickErrorSettings ClearedKickErrorSettings();

}  // namespace kesta
