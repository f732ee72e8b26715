// Optics with the beam's own space charge: the self-consistent iteration and the commands that switch it on and off.
#pragma once

#include <optional>
#include <span>

#include "core/model/model.h"
#include "core/studies/study_dialogs.h"

namespace kesta {

/// A transverse distribution that the incoherent space charge can assume.
struct BeamDistribution {
    double FormFactor;  ///< `Beam.DistributionFormFactor`
    double EdgeSigmas;  ///< where its boundary ellipse lies, in sigma of each plane
};

/// Uniform, elliptic, parabolic and Gaussian, in the order in which the distribution dialog offers them.
std::span<const BeamDistribution> BeamDistributions();

/// The distribution of this form factor, if it is one of those.
std::optional<BeamDistribution> FindBeamDistribution(double formFactor);

/// What the incoherent space-charge data dialog takes.
struct IncoherentSpaceChargeInput {
    double BeamCurrent = 0;  ///< [A], the peak current of a bunched beam; not negative
    double EmittanceH = 1, EmittanceV = 1;
    double MomentumSpread = 0;  ///< full; not negative
    bool ImageForces = false;
    bool RFCage = false;
    bool RFCageClearanceScaled = false;
    double RFCageClearance = 0.02;  ///< [m], positive; only with a cage
};

/// Stores the input; the beam then lies on the momentum of the reference and its edge where the distribution has it.
void ApplyIncoherentSpaceChargeInput(Model& model, const IncoherentSpaceChargeInput& input);

/// What the coherent space-charge data dialog takes. The beam's size matters only for the images in an RF cage.
struct CoherentSpaceChargeInput {
    double BeamCurrent = 0;
    bool RFCage = false;
    bool RFCageClearanceScaled = false;
    double RFCageClearance = 0.02;
    EmittanceInput Beam;
    double MomentumSpread = 0;
};

/// Image forces are always in; without a cage the walls and gaps of the lattice give them.
void ApplyCoherentSpaceChargeInput(Model& model, const CoherentSpaceChargeInput& input);

/// The factor that stands for an unstable pass.
inline constexpr double UnstableFactor = 99999999;

/// A factor not below this one is far from the "<< 1" that the convergence dialog asks for: optics accepted with it
/// have not converged.
inline constexpr double ConvergedFactorLimit = 1;

/// "UNSTABLE HORIZONTALLY!", "UNSTABLE VERTICALLY!" or "UNSTABLE IN BOTH PLANES!" after an unstable pass.
std::optional<StudyMessage> InstabilityMessage(const SpaceChargeConvergence& run);

/// A pass whose exit values agree with those of the pass before to within 1e-6 (m and rad, in the root of the sum of
/// squares) has found the self-consistent optics: a thousandth of the last decimal that the tables show.
inline constexpr double SelfConsistentFactorLimit = 1e-6;

/// Runs `passes` rounds of space-charge matrices and Twiss functions, each from the functions that the last one
/// left: a ring from its periodic solution, a line from the values at unit 1. Stops at a ring that becomes unstable,
/// at functions that do not stay finite, whose pass it undoes, and at a unit whose images cannot be computed.
/// Self-consistent optics once found are never given up for the rounding that further passes can make grow: of the
/// passes below `SelfConsistentFactorLimit` at this current, the best (smallest factor) is kept, and a round that
/// ends unstable or with a larger factor gives back its optics and factor. Further rounds then leave them.
void RunMoreSpaceChargeCycles(Model& model, Study study, SpaceChargeConvergence& run, int passes = 3);

/// The same with a new beam current [A], as "Reduce/Increase beam current" does: the optics found at the old current
/// are no longer self-consistent.
void ChangeSpaceChargeCurrent(Model& model, Study study, SpaceChargeConvergence& run, double current);

/// Three passes, then the convergence dialog. Images that cannot be computed, and an acceptance while the last pass
/// is unstable, reset: the optics would not be those of the lattice. Optics accepted with a factor not below
/// `ConvergedFactorLimit` are marked as not converged.
ConvergenceAnswer RunSpaceChargeConvergence(Model& model, Study study, StudyDialogs& dialogs);

/// "Incoherent space charge ON..." and "Coherent space charge ON...": sub-division, data, iteration, and the optics of
/// the space-charge lattice. Cancel in the data dialog changes nothing more; a reset in the iteration switches space
/// charge off again.
StudyFollowUp SwitchSpaceChargeOn(Model& model, Study study, SpaceChargeKind kind, StudyDialogs& dialogs);

/// The OFF twins: the optics without space charge, on the central lattice, with the sub-division undone if the user
/// wishes. An unstable ring goes back to the main window.
StudyFollowUp SwitchSpaceChargeOff(Model& model, Study study, SpaceChargeKind kind, StudyDialogs& dialogs);

}  // namespace kesta
