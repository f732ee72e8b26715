// The one-turn map of the maps window: the condensed lattice, built for each momentum deviation that a particle
// carries and kept per exact dp/p, and the turn of every particle through it.
#pragma once

#include <functional>
#include <map>
#include <optional>

#include "core/files/snapshots.h"
#include "core/orbits/closed_orbit_search.h"
#include "core/orbits/momentum_scaling.h"
#include "core/particle/tracking_unit.h"

namespace kesta {

/// What a rebuild about the off-momentum closed orbit asks: to try again on a poor closure (true), or to give up.
struct MapQuestions {
    std::function<void()> WarnCoupledUnits;  ///< skew units and solenoids become drifts
    std::function<bool(const TurnClosure&)> ImproveClosure;
};

/// How the search of a rebuild ended.
enum class [[nodiscard]] MapBuild{Built, NoRoom, NoClosedOrbit};

class PhaseSpaceMap {
public:
    /// Keeps the lattice as it stands, with its on-momentum optics, as the nominal one. `distortedOrbit`: at a
    /// momentum deviation other than 0 the map is made about the off-momentum closed orbit of the lattice studied
    /// as `study` says.
    PhaseSpaceMap(Model& model, Study study, int mapPositionUnit, bool distortedOrbit);
    /// Puts the nominal lattice back if a map has left it changed.
    ~PhaseSpaceMap();
    PhaseSpaceMap(const PhaseSpaceMap&) = delete;
    PhaseSpaceMap& operator=(const PhaseSpaceMap&) = delete;

    /// Makes the map of δ the one in force, building it unless it was built before. When a build fails no map is in
    /// force until one succeeds.
    MapBuild SelectMomentum(double dpp, const MapQuestions& ask);

    bool Ready() const { return current_ != nullptr; }
    double MapMomentum() const { return momentum_; }
    /// The closed orbit at the map position for the map in force: zero but for an off-momentum closed orbit.
    Coordinate ClosedOrbitX() const { return current_ ? current_->OrbitX : Coordinate{}; }
    Coordinate ClosedOrbitZ() const { return current_ ? current_->OrbitZ : Coordinate{}; }
    int MapPositionUnit() const { return unit_; }

    /// One turn of a particle of the map's momentum from the map position back to it; false if the kernel lost it.
    bool Turn(Particle& p) const { return Turn(*current_, p); }

    /// Puts the nominal lattice back, with its matrices, optics and condensed lattice.
    void RestoreNominal();

    /// The map of δ if it has been built, for tracking many particles at once.
    struct Entry {
        TrackingLattice Units;
        Coordinate OrbitX, OrbitZ;
        bool AboutOrbit = false;  ///< tracked at δ = 0 about the closed orbit
        double MomentumDeviation = 0;
    };
    const Entry* Find(double dpp) const;
    static bool Turn(const Entry& map, Particle& p);

private:
    Model& model_;
    Study study_;
    LatticeSnapshot nominal_;
    NominalStrengths strengths_;
    Twiss twiss_;
    int unit_;
    bool distorted_;
    bool latticeMoved_ = false;  ///< pseudo-units stand in the lattice
    bool scaled_ = false;        ///< the strengths are those of a momentum deviation other than 0
    std::map<double, Entry> cache_;
    const Entry* current_ = nullptr;
    double momentum_ = 0;

    MapBuild Build(double dpp, const MapQuestions& ask, Entry& entry);
    MapBuild BuildAboutOrbit(double dpp, const MapQuestions& ask, Entry& entry);
};

struct MapTurnSettings {
    bool WallsOn = true;      ///< the walls of the map position, or a box of ±1 m
    double MomentumRamp = 0;  ///< added to every particle's dp/p before its turn
};

enum class [[nodiscard]] MapTurnResult{
    Done,
    NoBeam,     ///< no live particle is left
    MapFailed,  ///< the map of a particle's momentum could not be built; the turn was not finished
};

/// One turn of every particle of the store through the map of its momentum, from the map position back to it. A
/// single particle's track is kept in `BeamParticles` (the point before each of its first 2199 turns). Particles
/// outside the walls at the map position, or lost by the kernel on the way, are lost. The maps of all momenta are
/// built first; the turns are then spread over the cores.
MapTurnResult ComputeMapTurn(Model& model, PhaseSpaceMap& map, long& turnCount, const MapTurnSettings& settings,
                             const MapQuestions& ask);

/// Up to `turns` turns, as many turns one after the other would make: while there is no ramp and more than one
/// particle, each thread carries its particles through all of them. Stops after the turn that loses the last.
MapTurnResult ComputeMapTurns(Model& model, PhaseSpaceMap& map, long& turnCount, int turns,
                              const MapTurnSettings& settings, const MapQuestions& ask);

/// The condensed units of the model as the kernel steps them, with the rotation planes of the units they stand for.
TrackingLattice ResolveCondensedLattice(const Model& model, int observationUnit);

}  // namespace kesta
