#pragma once

#include <vector>

#include "core/model/optics_data.h"

namespace kesta {

/// A unit's dipole kicks [rad], gradient errors or skew errors, whichever kind the result flags say is in memory.
struct Kick {
    double H = 0;
    double V = 0;

    bool operator==(const Kick&) const = default;
};

/// The kick of `plane`.
constexpr double& KickOf(Kick& kick, Plane plane)
{
    return InPlane(plane, kick.H, kick.V);
}
constexpr double KickOf(const Kick& kick, Plane plane)
{
    return InPlane(plane, kick.H, kick.V);
}

/// The closed orbit or trajectory at the entry of each unit, and the kicks. A track of several turns is stored turn
/// after turn: unit k of turn t = 0, 1 ... is element t·N + k.
struct Orbit {
    UnitArray<Coordinate> OrbitX, OrbitZ;
    UnitArray<Kick> KickArray;

    int TrajectoryStartUnit = 1;  ///< at whose entry tracks and a line's Twiss input start
    int TrackEndSlot = 2;
    /// Where the particle of the tracked trajectory was lost: the slot behind the unit in which it crossed the limit,
    /// which holds the ±0.3 m mark, and the turn, from 1. 0 for a particle that got through, or for an orbit that was
    /// not tracked so.
    int TrackLossSlot = 0;
    long TrackLossTurn = 0;
    bool MultiTurnDisplay = false;
    int DisplayTurnCount = 1;
    int DisplayFirstTurn = 1;
    bool LinearOpticsOrbit = true;  ///< from linear optics rather than from tracking
    bool EnvelopeOnTrack = false;
    bool KicksSaved = true;  ///< the kicks in memory are in a file, or there are none; apart from the lattice's state
    bool OrbitOnMomentum = true;  ///< the orbit or track in memory carries no momentum deviation

    bool operator==(const Orbit&) const = default;
};

inline constexpr int MaxSeparatrixPoints = 2000;

/// The separatrices of a resonance, as phase-space maps find them: the points (x, x') of the particles on and off
/// the resonance, and (z, z') of the latter. Points beyond those found hold the end marker (9999, 9999).
struct Separatrices {
    Array1<Coordinate, MaxSeparatrixPoints> SeparatrixPoints1, SeparatrixPoints2, SeparatrixPoints3;
};

inline constexpr double SeparatrixEndMarker = 9999;

/// The area [m·rad] of the triangle of the points k − 2, k − 1 and k, 3 ≤ k ≤ `MaxSeparatrixPoints`, in (x, x').
inline double SeparatrixTriangleArea(const Array1<Coordinate, MaxSeparatrixPoints>& points, int k)
{
    const Coordinate &a = points[k - 2], &b = points[k - 1], &c = points[k];
    const double twice =
        c.Position * (a.Angle - b.Angle) + b.Position * (c.Angle - a.Angle) + a.Position * (b.Angle - c.Angle);
    return 0.5 * (twice < 0 ? -twice : twice);
}

/// The beta beating of the gradient errors in memory, against the optics without them.
struct BetatronModulation {
    UnitArray<double> DeltaBetaX, DeltaBetaZ;        ///< β − β₀ [m] at the entry of each unit, and at the end
    UnitArray<double> RelativeBetaX, RelativeBetaZ;  ///< (β − β₀)/β₀
    double PhaseShiftX = 0, PhaseShiftZ = 0;         ///< of the whole lattice [rad]
    bool Unstable = false;  ///< the perturbed ring has no periodic solution, and every value is −999
};

/// A particle's transverse coordinates and its momentum deviation.
struct TrackStart {
    Coordinate X;
    Coordinate Z;
    double MomentumDeviation = 0;
};

/// The most monitors or correctors of one plane that an orbit correction can use.
inline constexpr int MaxPickups = 103;

enum class PickupUse {
    SetZero = 0,  ///< its reading counts as 0, so that the region around it is left uncorrected
    Normal = 1,
};

enum class CorrectorUse {
    DiscountUse = -2,     ///< the orbit of its present kick is taken off the readings, and it still corrects
    DiscountRemove = -1,  ///< the orbit of its present kick is taken off the readings, and it is left alone
    Normal = 1,
};

struct PickupEntry {
    int Unit = 0;
    PickupUse Use = PickupUse::Normal;

    bool operator==(const PickupEntry&) const = default;
};

struct CorrectorEntry {
    int Unit = 0;
    CorrectorUse Use = CorrectorUse::Normal;

    bool operator==(const CorrectorEntry&) const = default;
};

/// The monitors and correctors of one plane that take part in corrections, in beam order. A candidate that is not in
/// its list is removed.
struct PlaneEquipment {
    std::vector<PickupEntry> Pickups;
    std::vector<CorrectorEntry> Correctors;

    bool operator==(const PlaneEquipment&) const = default;
};

struct CorrectionEquipment {
    PlaneEquipment H, V;
};

inline constexpr int MaxEquilibriumOrbits = 9;

/// An orbit for which the optics was worked out, at the entry of unit 1.
struct OrbitRecord {
    double MomentumDeviation = 0;
    Coordinate X, Z;
    Coordinate ClosureX, ClosureZ;                ///< difference between unit 1 and the end slot
    SurveyPoint Place;                            ///< the orbit's point in the hall
    double PhaseAdvanceX = 0, PhaseAdvanceZ = 0;  ///< the total phase advances of its optics [rad]
};

/// The stored off-axis runs; record 1 is the central orbit.
struct OffAxisRuns {
    Array1<OrbitRecord, MaxEquilibriumOrbits> EquilibriumOrbitStore;
    int EquilibriumOrbitCount = 0;
    int EquilibriumOrbitCurrent = 0;  ///< the record whose optics the Twiss arrays hold
    OrbitRecord DistortedOrbitSummary;
    /// The lattice functions of the central orbit at the unit ends up to the end slot, element 0 being unit 1: what
    /// the W-vectors of an off-axis orbit are measured against. Empty until a study keeps them, and once it is left.
    std::vector<TwissPoint> ReferenceTwiss;
};

}  // namespace kesta
