// The tracking kernel's view of a unit: what it does to one particle, with the unit's kind, the tracking flags and the
// rotation planes at its entry worked out once, so that many particles and turns can share it.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/model/model.h"

namespace kesta {

/// The largest |x| or |z| [m] that a trajectory may reach; beyond it the particle is lost.
inline constexpr double TrajectoryLossLimit = 0.3;

/// Which physics a track includes besides the linear uncoupled optics.
struct TrackFlags {
    /// Multipoles of orders 3 to 5 act as thin kicks, and units with a sextupole strength give its kick.
    bool NonlinearKicks = true;
    /// Skew quadrupoles and solenoids act with their full matrix, and skew multipoles give their kicks. Otherwise
    /// those units are drifts of their length.
    bool CoupledTransport = true;
};

/// One particle: positions [m] and angles [rad] about the reference path, and its momentum deviation dp/p.
struct Particle {
    double X = 0, Xp = 0;
    double Z = 0, Zp = 0;
    double Delta = 0;
};

/// What carries a particle from a unit's entry, after rotation and kicks, to its exit.
enum class TrackStep : std::uint8_t {
    Uncoupled,      ///< the two plane matrices with their dispersion columns
    MidSextupole,   ///< half a drift, the sextupole's kick, half a drift
    SextupoleEnds,  ///< half the sextupole's kick, the plane matrices, the other half
    Coupled,        ///< the full transverse matrix
    ThinMultipole,  ///< a thin kick of order 3 to 5, normal or skew; positions are unchanged
    Scatterer,      ///< the random walk through material, which needs the model and a random generator
};

struct TrackingUnit {
    TrackStep Step = TrackStep::Uncoupled;
    bool Rotates = false;
    double RotationCos = 1, RotationSin = 0;  ///< x ← x·cos + z·sin, z ← −x·sin + z·cos, angles alike
    double KickH = 0, KickV = 0;              ///< [rad] at the entry, those of the kicks in memory
    double KickOffset[4] = {};                ///< what the kicks add at the exit of an uncoupled step
    /// Rows x, x', z, z'; columns x, x', z, z', dp/p. The uncoupled steps read only the plane blocks.
    double R[4][5] = {};
    double Length = 0;         ///< [m], of the sextupole's drift halves
    double SextupoleKick = 0;  ///< L·k₂ [1/m²]: the full kick is ½·L·k₂·(x² − z²) and −L·k₂·x·z
    int Order = 0;             ///< of a thin multipole; negative is skew, 0 gives no kick
    double Strength = 0;       ///< of a thin multipole
    int Unit = 0;              ///< the unit's index, for the scatterer step
};

/// Works out unit `unit` of the model as it stands, with its matrix, kicks and rotation planes.
TrackingUnit ResolveTrackingUnit(const Model& model, int unit, TrackFlags flags);

/// Units 1..N of the model, resolved once for many tracks. Kicks, matrices or rotation planes changed afterwards are
/// not seen.
struct TrackingLattice {
    std::vector<TrackingUnit> Units;  ///< element 0 is unit 1
    TrackFlags Flags;

    int UnitCount() const { return static_cast<int>(Units.size()); }
    const TrackingUnit& operator[](int unit) const { return Units[unit - 1]; }
};

TrackingLattice ResolveTrackingLattice(const Model& model, TrackFlags flags);

/// The entry rotation.
inline void RotateAtEntry(const TrackingUnit& unit, Particle& p)
{
    if (!unit.Rotates) return;
    const double c = unit.RotationCos, s = unit.RotationSin;
    const double x = p.X, xp = p.Xp;
    p.X = x * c + p.Z * s;
    p.Xp = xp * c + p.Zp * s;
    p.Z = -x * s + p.Z * c;
    p.Zp = -xp * s + p.Zp * c;
}

/// The steps other than the plain uncoupled one, from the entry after its rotation and kicks to the exit.
void TransportThroughUnit(const TrackingUnit& unit, Particle& p);

/// From the entry after its rotation, through the kicks, to the exit. In the common uncoupled step the kicks enter
/// through the offsets R·(0, θx, 0, θz), which keeps them off the chain of dependent operations.
inline void TrackRotatedUnit(const TrackingUnit& unit, Particle& p)
{
    if (unit.Step == TrackStep::Uncoupled) {
        const auto& r = unit.R;
        const double x = r[0][0] * p.X + r[0][1] * p.Xp + (r[0][4] * p.Delta + unit.KickOffset[0]);
        const double xp = r[1][0] * p.X + r[1][1] * p.Xp + (r[1][4] * p.Delta + unit.KickOffset[1]);
        const double z = r[2][2] * p.Z + r[2][3] * p.Zp + (r[2][4] * p.Delta + unit.KickOffset[2]);
        const double zp = r[3][2] * p.Z + r[3][3] * p.Zp + (r[3][4] * p.Delta + unit.KickOffset[3]);
        p.X = x, p.Xp = xp, p.Z = z, p.Zp = zp;
        return;
    }
    p.Xp += unit.KickH;
    p.Zp += unit.KickV;
    TransportThroughUnit(unit, p);
}

/// Beyond the loss limit in either plane, or no longer a number.
inline bool IsLost(const Particle& p)
{
    constexpr double Infinite = std::numeric_limits<double>::infinity();
    // One test of the four together, without a branch for each: the loop that calls this runs for every unit.
    const int inside = static_cast<int>(std::abs(p.X) <= TrajectoryLossLimit) &
                       static_cast<int>(std::abs(p.Z) <= TrajectoryLossLimit) &
                       static_cast<int>(std::abs(p.Xp) < Infinite) & static_cast<int>(std::abs(p.Zp) < Infinite);
    return inside == 0;
}

/// The kernel's step for one unit: entry rotation and kicks, transport and the loss test. Tells whether the particle
/// survived. A scatterer leaves the particle as it is after its entry.
inline bool TrackUnit(const TrackingUnit& unit, Particle& p)
{
    RotateAtEntry(unit, p);
    TrackRotatedUnit(unit, p);
    return !IsLost(p);
}

/// The most particles that are tracked side by side.
inline constexpr int GroupLanes = 8;

/// Particles that go through the same units side by side, one in each lane. Each lane's arithmetic is the kernel's
/// step of one particle, operation for operation, so the results are bit for bit those of one particle at a time;
/// the lanes, independent of each other, only keep the processor's arithmetic units busy.
struct ParticleGroup {
    double X[GroupLanes] = {}, Xp[GroupLanes] = {};
    double Z[GroupLanes] = {}, Zp[GroupLanes] = {};
    double Delta[GroupLanes] = {};

    Particle Lane(int l) const { return {X[l], Xp[l], Z[l], Zp[l], Delta[l]}; }
    void SetLane(int l, const Particle& p) { X[l] = p.X, Xp[l] = p.Xp, Z[l] = p.Z, Zp[l] = p.Zp, Delta[l] = p.Delta; }
};

/// TrackUnit for every lane, in use or not: an unused lane holds some finite particle. Answers the lanes, one bit
/// each from the lowest, that the loss test has lost.
unsigned TrackGroupThroughUnit(const TrackingUnit& unit, ParticleGroup& g);

}  // namespace kesta
