// The linear optics about an off-momentum closed orbit (or trajectory of a line), or about an orbit distorted by the
// dipole kicks: the orbit is found, the lattice rebuilt along it, its optics worked out, and an off-axis run is kept
// as one of up to nine stored equilibrium orbits, the first being the central one. A command that abandons a run after
// it has changed the lattice returns to the central orbit.
#pragma once

#include "core/orbits/closed_orbit_search.h"

namespace kesta {

enum class [[nodiscard]] OffAxisStatus{
    Ok,
    InvalidMomentum,  ///< dp/p not above −1, which would divide by zero or turn every magnet round
    NoRoom,           ///< the pseudo-units do not fit into the arrays
    Unstable,         ///< the optics along the orbit has no periodic solution
};

/// Whether a new off-axis run would have to take the place of the last one.
bool IsRunStoreFull(const Model& model);

/// Gives the place of the last stored run to the next one; for a full store, once its momentum deviation is accepted.
void DropLastRun(Model& model);

/// Prepares a ring's search at momentum deviation `dpp`: with incoherent space charge only the central run stays;
/// pseudo-units are inserted (with `distortedOrbit` also the kick units, for the orbit of the kicks), the optics of
/// that lattice is worked out, and the orbit search starts from the dispersion times dp/p, for a distorted orbit from
/// the fixed point of the linear one-turn map. The kicks are then zero, those of a distorted orbit having moved into
/// their units.
/// Gradient or skew kicks, which `KickKindInForce` tells beforehand, are purged first for a distorted orbit.
OffAxisStatus BeginOffAxisRun(Model& model, Study study, double dpp, bool distortedOrbit);

/// The stored run nearest in dp/p to `dpp`, whose start may seed a search by hand; the earlier one of two as near.
int NearestStoredRun(const Model& model, double dpp);

/// The orbit search of a run, at the beam's momentum deviation from the start in slot 1; it may be repeated from the
/// improved start or from a start put there by hand. Fills the run's record (or the distorted-orbit summary) with the
/// start and closure.
TurnClosure SearchOffAxisOrbit(Model& model, bool distortedOrbit);

/// A line's trajectory from the start in slot 1, with the nominal strengths, filling its run's record (or the summary)
/// with the start and the change along the line.
TurnClosure TrackOffAxisTrajectory(Model& model, bool distortedOrbit);

/// The same for a trajectory already tracked from slot 1, such as the kicked one of a line's distorted orbit.
TurnClosure RecordLineTrajectory(Model& model, bool distortedOrbit);

/// A line's lattice along the trajectory, with matrices and the survey from the trajectory's place. Its Twiss
/// functions wait for their start values, which `FinishLineOffAxisRun` then takes from `Start`.
void RebuildAlongOrbit(Model& model, Study study, bool distortedOrbit);

/// The optics of the rebuilt line from the Twiss values that the user has just put at `TrajectoryStartUnit`, its
/// chromaticity and walls; an off-axis run is then stored with its lattice, a distorted one fills the summary. The
/// central start values stay as they are, for the way back.
Status FinishLineOffAxisRun(Model& model, bool distortedOrbit);

/// A ring's optics along the orbit found: the rebuilt lattice, its matrices, survey from the orbit's place, periodic
/// Twiss functions, chromaticity, transition gamma and walls. An off-axis run is then stored with its lattice; a
/// distorted one fills the summary.
struct OffAxisOptics {
    OffAxisStatus Status = OffAxisStatus::Ok;
    double TraceX = 0, TraceZ = 0;  ///< 2·cos μ of the one-turn matrix, for an unstable lattice
};
OffAxisOptics CompleteOffAxisRun(Model& model, bool distortedOrbit);

/// A line's distorted orbit starts at the start unit of its trajectory: the units in front of it go, and its Twiss
/// functions, orbit and survey move to unit 1.
void CutLineAtStartUnit(Model& model);

/// Puts back the lattice of stored run `run` (2 or more) and its survey from the orbit's place, as when the run was
/// made, keeping the ring's classification; a ring's Twiss functions are worked out too, a line's wait for their start
/// values. The way back to the central orbit is `ReturnToCentralOrbit`.
Status ResetStoredRun(Model& model, Study study, int run);

/// The optics of the line's current run from the Twiss values just put at `TrajectoryStartUnit`; its record takes the
/// phase advances. The central run stays central.
Status FinishLineStoredRun(Model& model);

}  // namespace kesta
