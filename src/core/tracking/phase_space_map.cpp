/*
 * Carries particles turn by turn through one-turn maps, one for each exact dp/p. Building a map
 * rewrites the shared `Model` (strengths, optics, condensed slots and, about a distorted orbit,
 * inserted pseudo-units); the resolved units are then kept in a cache entry, and turns read that
 * entry alone. Hence the order in both turn functions: first select the map of every live
 * particle, one after the other, then spread the turns over threads, which touch only their own
 * particles. `RestoreNominal` brings the model back to the state kept at construction, and the
 * destructor calls it when a build has left changes.
 */
#include "core/tracking/phase_space_map.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "base/kept_values.h"
#include "base/parallel.h"
#include "core/model/reset.h"
#include "core/model/unit_kinds.h"
#include "core/optics/chromaticity.h"
#include "core/optics/lattice_matrices.h"
#include "core/optics/matrix_products.h"
#include "core/optics/survey.h"
#include "core/optics/twiss.h"
#include "core/orbits/distorted_orbit_lattice.h"
#include "core/orbits/off_momentum_orbit.h"
#include "core/tracking/aperture.h"
#include "core/tracking/condensed_lattice.h"

namespace kesta {
namespace {

/// The name given for a moment to the map position, so that it can be found again behind inserted pseudo-units.
constexpr NameText MapMarkerName{"<>*+%$#"};

/// What the turns of one thread's particles lost.
struct TurnLosses {
    int Lost = 0;
    // Counted from 0, with −1 for no loss, so that `LastLossTurn + 1` is the number of turns made
    // up to and including the last loss.
    int LastLossTurn = -1;
};

/// `turns` turns of the live particles `first`..`last` through the maps of their momenta, with the walls of the map
/// position before each turn if there are `walls`. The particles of one map turn side by side; each keeps its own
/// arithmetic, that of PhaseSpaceMap::Turn. A lost particle keeps its place before the turn that lost it.
TurnLosses TurnParticles(ParticleStore& store, const std::vector<const PhaseSpaceMap::Entry*>& maps, int first,
                         int last, int turns, const ApertureTest* walls)
{
    TurnLosses losses;
    // Particles of equal dp/p hold the same entry address, so the address alone sorts them into
    // groups that can share one map.
    std::map<const PhaseSpaceMap::Entry*, std::vector<int>> byMap;
    for (int i = first; i <= last; ++i) {
        if (store.Lost(i)) continue;
        if (maps[i]) {
            byMap[maps[i]].push_back(i);
            continue;
        }
        store.ParticleStates[i].Colour = LostParticleColour;  // no map of its momentum
        ++losses.Lost;
        losses.LastLossTurn = std::max(losses.LastLossTurn, 0);
    }
    for (const auto& [map, members] : byMap) {
        const double ox = map->OrbitX.Position, oxp = map->OrbitX.Angle;
        const double oz = map->OrbitZ.Position, ozp = map->OrbitZ.Angle;
        for (std::size_t start = 0; start < members.size(); start += GroupLanes) {
            const int count = static_cast<int>(std::min<std::size_t>(GroupLanes, members.size() - start));
            const int* index = members.data() + start;
            ParticleGroup g, before;
            for (int l = 0; l < count; ++l) {
                const int i = index[l];
                g.SetLane(l, {store.ParticlesH[i].Position, store.ParticlesH[i].Angle, store.ParticlesV[i].Position,
                              store.ParticlesV[i].Angle, store.ParticleStates[i].MomentumDeviation});
            }
            // One bit per lane in use: three particles give binary 111. A last group that is not
            // full leaves its spare lanes without a bit, and their results are ignored.
            unsigned alive = (1u << count) - 1;
            // `at` may be `g` itself (a wall loss) or `before` (a kernel loss), so the lane is
            // cleared only after its coordinates have been stored. The cleared lane still runs
            // with the group, but without its `alive` bit it can't be counted again.
            auto lose = [&](int l, int t, const ParticleGroup& at) {
                const int i = index[l];
                store.ParticlesH[i] = {at.X[l], at.Xp[l]};
                store.ParticlesV[i] = {at.Z[l], at.Zp[l]};
                store.ParticleStates[i].Colour = LostParticleColour;
                ++losses.Lost;
                losses.LastLossTurn = std::max(losses.LastLossTurn, t);
                alive &= ~(1u << l);
                g.SetLane(l, {});
            };
            for (int t = 0; t < turns && alive != 0; ++t) {
                if (walls) {
                    // The group test only picks candidates, and `Check` decides for each of them.
                    // A lane that the group test passes over gets no exact test, so it must flag
                    // every lane that could be outside.
                    if (const unsigned near = walls->MaybeOutside(g.X, g.Z) & alive; near != 0) {
                        for (int l = 0; l < count; ++l) {
                            if ((near >> l & 1) && walls->Check(g.X[l], g.Z[l]) != WallHit::None) lose(l, t, g);
                        }
                    }
                }
                // Kept for two uses: the place of a particle that this turn loses, and the dp/p
                // that a map about an orbit sets to 0 on the way.
                before = g;
                for (int l = 0; l < GroupLanes; ++l) {
                    if (map->AboutOrbit) g.Delta[l] = 0;
                    g.X[l] -= ox, g.Xp[l] -= oxp;
                    g.Z[l] -= oz, g.Zp[l] -= ozp;
                }
                // The group passes all units even when a lane is lost at an early one. The
                // coordinates of that lane mean nothing afterwards, which is why `lose` gets
                // `before` below.
                unsigned out = 0;
                for (const TrackingUnit& unit : map->Units.Units) out |= TrackGroupThroughUnit(unit, g);
                for (int l = 0; l < GroupLanes; ++l) {
                    g.X[l] += ox, g.Xp[l] += oxp;
                    g.Z[l] += oz, g.Zp[l] += ozp;
                    g.Delta[l] = before.Delta[l];
                }
                if ((out &= alive) != 0) {
                    for (int l = 0; l < count; ++l) {
                        if (out >> l & 1) lose(l, t, before);
                    }
                }
            }
            // Survivors only: `lose` has already stored the others, and their lanes now hold
            // cleared values.
            for (int l = 0; l < count; ++l) {
                if (!(alive >> l & 1)) continue;
                store.ParticlesH[index[l]] = {g.X[l], g.Xp[l]};
                store.ParticlesV[index[l]] = {g.Z[l], g.Zp[l]};
            }
        }
    }
    return losses;
}

/// The losses of `turn(first, last)` over the particles 1..`count` in parallel parts, added up: a count and a
/// latest turn, which come out the same whatever the parts.
template <class Turn>
TurnLosses TurnInParts(int count, Turn turn)
{
    std::mutex mutex;
    TurnLosses total;
    ParallelRanges(1, count, 64, [&](int first, int last) {
        const TurnLosses share = turn(first, last);
        // The turns run outside the lock; only the adding up is serialised.
        const std::lock_guard lock{mutex};
        total.Lost += share.Lost;
        total.LastLossTurn = std::max(total.LastLossTurn, share.LastLossTurn);
    });
    return total;
}

}  // namespace

TrackingLattice ResolveCondensedLattice(const Model& model, int observationUnit)
{
    const TrackFlags flags{.NonlinearKicks = true, .CoupledTransport = true};
    const AuxiliaryRows& rows = model.Condensed;
    const std::vector<int> sources = CondensedSourceUnits(model.Lattice, observationUnit);
    TrackingLattice lattice{.Flags = flags};
    for (int s = rows.CondensedFirstSlot; s <= rows.CondensedLastSlot; ++s) {
        TrackingUnit t = ResolveTrackingUnit(model, s, flags);
        // The kicks in memory are not part of a map.
        t.KickH = t.KickV = 0;
        // A run's matrix holds the rotation planes at its entry; a unit on its own meets them before its kicks.
        t.Rotates = false;
        t.RotationCos = 1, t.RotationSin = 0;
        if (model.Lattice.Kind(s) != UnitKind::Condensed) {
            // `sources` runs parallel to the condensed slots, its first element belonging to
            // `CondensedFirstSlot`.
            if (const double angle = RotationAtEntry(model, sources[s - rows.CondensedFirstSlot]); angle != 0) {
                t.Rotates = true;
                t.RotationCos = std::cos(angle);
                t.RotationSin = std::sin(angle);
            }
        }
        // Has to follow the zeroing of the kicks: with both at 0 the offset comes out 0 too,
        // whatever the resolved unit carried before.
        for (int i = 0; i < 4; ++i) t.KickOffset[i] = t.R[i][1] * t.KickH + t.R[i][3] * t.KickV;
        lattice.Units.push_back(t);
    }
    return lattice;
}

// The model has to be nominal and on momentum here, as everything restored later comes from these
// copies. It is held by reference and must outlive the map.
PhaseSpaceMap::PhaseSpaceMap(Model& model, Study study, int mapPositionUnit, bool distortedOrbit)
    : model_{model},
      study_{study},
      nominal_{TakeSnapshot(model)},
      strengths_{KeepNominalStrengths(model.Lattice)},
      twiss_{model.Twiss},
      unit_{mapPositionUnit},
      distorted_{distortedOrbit}
{
}

PhaseSpaceMap::~PhaseSpaceMap()
{
    if (latticeMoved_ || scaled_) RestoreNominal();
}

const PhaseSpaceMap::Entry* PhaseSpaceMap::Find(double dpp) const
{
    // The comparison is exact: 0.001 and 0.0010001 have separate maps. Entries of a `std::map`
    // don't move when others are added, so the returned pointer stays good while further momenta
    // are built.
    const auto found = cache_.find(dpp);
    return found == cache_.end() ? nullptr : &found->second;
}

MapBuild PhaseSpaceMap::SelectMomentum(double dpp, const MapQuestions& ask)
{
    if (current_ && momentum_ == dpp) return MapBuild::Built;
    // A cached map is taken without touching the model, whose lattice and condensed slots stay as
    // the last build or restore left them.
    if (const Entry* cached = Find(dpp)) {
        current_ = cached;
        momentum_ = dpp;
        return MapBuild::Built;
    }
    current_ = nullptr;
    Entry entry;
    const MapBuild built = Build(dpp, ask, entry);
    if (built != MapBuild::Built) return built;
    entry.MomentumDeviation = dpp;
    current_ = &cache_.insert_or_assign(dpp, std::move(entry)).first->second;
    momentum_ = dpp;
    return built;
}

void PhaseSpaceMap::RestoreNominal()
{
    const Lattice& now = model_.Lattice;
    // The walls of the map position may have been moved by the window; they stay.
    const Walls h = now.ChamberWallsH[unit_], v = now.ChamberWallsV[unit_];
    const char shape = now.ApertureShape[unit_];
    if (latticeMoved_) {
        RestoreSnapshot(model_, nominal_);
        latticeMoved_ = false;
    }
    model_.Lattice.ChamberWallsH[unit_] = h, model_.Lattice.ChamberWallsV[unit_] = v;
    model_.Lattice.ApertureShape[unit_] = shape;
    // Has to follow the snapshot, since `strengths_` was taken from the lattice without
    // pseudo-units.
    ScaleLatticeToMomentum(model_, strengths_, 0);
    scaled_ = false;
    model_.Twiss = twiss_;
    ClearUnitsFrom(model_, model_.Lattice.UnitCount + 3);
    // Comes last because it condenses the restored strengths and optics. If it fails, the rows are
    // emptied rather than left pointing at cleared slots.
    if (!BuildCondensedLattice(model_, unit_)) model_.Condensed = {};
    // No map is in force now, but the cache is kept, so momenta built earlier can be selected
    // again at no cost.
    current_ = nullptr;
}

MapBuild PhaseSpaceMap::Build(double dpp, const MapQuestions& ask, Entry& entry)
{
    // At dp/p = 0 even a distorted map takes the plain way below, with a zero orbit and
    // `AboutOrbit` false.
    if (distorted_ && dpp != 0) return BuildAboutOrbit(dpp, ask, entry);
    if (latticeMoved_) RestoreNominal();
    model_.Twiss = twiss_;  // the condensed units carry the design optics, for normalised coordinates
    ScaleLatticeToMomentum(model_, strengths_, dpp);
    // Set before the build can fail, so that the destructor undoes the scaling in that case too.
    scaled_ = dpp != 0;
    ClearUnitsFrom(model_, model_.Lattice.UnitCount + 3);
    if (!BuildCondensedLattice(model_, unit_)) return MapBuild::NoRoom;
    entry.Units = ResolveCondensedLattice(model_, unit_);
    return MapBuild::Built;
}

MapBuild PhaseSpaceMap::BuildAboutOrbit(double dpp, const MapQuestions& ask, Entry& entry)
{
    RestoreNominal();
    if (HasCouplingUnits(model_.Lattice) && ask.WarnCoupledUnits) ask.WarnCoupledUnits();
    Lattice& lattice = model_.Lattice;
    const NameText name = lattice.UnitName[unit_];
    // Pseudo-units inserted ahead of the map position shift its number: with four of them before
    // unit 10 it becomes unit 14. The marker name finds it again.
    lattice.UnitName[unit_] = MapMarkerName;
    // Set ahead of the insertion, so that each failing return below leaves the snapshot, and with
    // it the unit's real name, to be put back by the next restore.
    latticeMoved_ = true;
    // The kicks in memory belong to the lattice, not to its maps.
    const KeptValues kicks{model_.Orbit.KickArray};
    model_.Orbit.KickArray.Fill({});
    if (InsertOrbitPseudoUnits(model_, study_, false) != InsertionStatus::Done) return MapBuild::NoRoom;
    BuildAllUnitMatrices(model_);
    ComputeSurveyGeometry(model_);
    ComputePeriodicTwiss(model_);
    // The pseudo-units carry no kick yet: these are the optics of the nominal lattice, which the window had.
    (void)PropagateTwiss(model_, study_);
    ComputeChromaticity(model_, study_);

    // Needs the optics computed just above, as the first guess of the orbit is made from the
    // dispersion.
    SeedOrbitFromDispersion(model_, dpp);
    for (;;) {
        const TurnClosure closure = SearchOrbitAtMomentum(model_);
        if (IsHorizontalOrbitClosed(closure) && IsVerticalOrbitClosed(closure)) break;
        // Without an `ImproveClosure` callback the first poor closure ends the build; with one,
        // the search repeats for as long as it answers true.
        if (!ask.ImproveClosure || !ask.ImproveClosure(closure)) return MapBuild::NoClosedOrbit;
    }
    BuildDistortedOrbitLattice(model_, study_);
    // Switched on for this one computation of the matrices, then off again for whatever the model
    // computes next.
    model_.Options.OffAxisOpticsOn = true;
    BuildAllUnitMatrices(model_);
    model_.Options.OffAxisOpticsOn = false;

    int j = lattice.UnitCount;
    for (int k = 1; k <= lattice.UnitCount; ++k) {
        if (lattice.UnitName[k] == MapMarkerName) {
            j = k;
            break;
        }
    }
    lattice.UnitName[j] = name;
    entry.OrbitX = model_.Orbit.OrbitX[j];
    entry.OrbitZ = model_.Orbit.OrbitZ[j];
    entry.AboutOrbit = true;
    ClearUnitsFrom(model_, lattice.UnitCount + 3);
    if (!BuildCondensedLattice(model_, j)) return MapBuild::NoRoom;
    entry.Units = ResolveCondensedLattice(model_, j);
    return MapBuild::Built;
}

// When this returns false, `p` is left part of the way round, still relative to the orbit and
// perhaps with its dp/p at 0. A caller who needs the place before the turn has to keep a copy.
bool PhaseSpaceMap::Turn(const Entry& map, Particle& p)
{
    const double dpp = p.Delta;
    if (map.AboutOrbit) p.Delta = 0;
    p.X -= map.OrbitX.Position, p.Xp -= map.OrbitX.Angle;
    p.Z -= map.OrbitZ.Position, p.Zp -= map.OrbitZ.Angle;
    for (const TrackingUnit& unit : map.Units.Units) {
        if (!TrackUnit(unit, p)) return false;
    }
    p.X += map.OrbitX.Position, p.Xp += map.OrbitX.Angle;
    p.Z += map.OrbitZ.Position, p.Zp += map.OrbitZ.Angle;
    p.Delta = dpp;
    return true;
}

MapTurnResult ComputeMapTurn(Model& model, PhaseSpaceMap& map, long& turnCount, const MapTurnSettings& settings,
                             const MapQuestions& ask)
{
    ParticleStore& store = model.Particles;
    const int count = store.ParticleCount;
    std::vector<const PhaseSpaceMap::Entry*> maps(count + 1, nullptr);
    for (int i = 1; i <= count; ++i) {
        // Slots count from 1, so the point before the first turn (`turnCount` 0) goes to slot 1.
        // Once the table is full, later points are dropped.
        if (count == 1 && turnCount < MaxTrackPoints) {
            store.BeamParticles[static_cast<int>(turnCount) + 1] = {store.ParticlesH[i], store.ParticlesV[i], 0};
        }
        ParticleState& state = store.ParticleStates[i];
        state.MomentumDeviation += settings.MomentumRamp;
        if (state.Lost()) continue;
        // Read anew for each particle: selecting the map of the one before may have rebuilt the
        // lattice and moved the condensed slots.
        const int f = model.Condensed.CondensedFirstSlot;
        const double x = store.ParticlesH[i].Position, z = store.ParticlesV[i].Position;
        const WallHit hit =
            settings.WallsOn ? CheckParticleAperture(model.Lattice, f, x, z) : CheckParticleApertureSimple(x, z);
        if (hit != WallHit::None) {
            state.Colour = LostParticleColour;
            --store.LiveCount;
            continue;
        }
        if (!IsValidMomentumDeviation(state.MomentumDeviation)) {
            // Ramped to −1 or beyond, every magnet would turn round.
            state.Colour = LostParticleColour;
            --store.LiveCount;
            continue;
        }
        // A failure here comes before anyone has turned and leaves `turnCount` alone, but the
        // particles up to this one already have their ramp added.
        if (map.SelectMomentum(state.MomentumDeviation, ask) != MapBuild::Built) return MapTurnResult::MapFailed;
        maps[i] = map.Find(state.MomentumDeviation);
    }
    // No walls are passed, as each particle met them in the loop above.
    const TurnLosses losses =
        TurnInParts(count, [&](int first, int last) { return TurnParticles(store, maps, first, last, 1, nullptr); });
    store.LiveCount -= losses.Lost;
    ++turnCount;
    return store.LiveCount < 1 ? MapTurnResult::NoBeam : MapTurnResult::Done;
}

MapTurnResult ComputeMapTurns(Model& model, PhaseSpaceMap& map, long& turnCount, int turns,
                              const MapTurnSettings& settings, const MapQuestions& ask)
{
    ParticleStore& store = model.Particles;
    const int count = store.ParticleCount;
    // A ramp changes the momenta, and so the maps, at each turn, and a lone particle's track is
    // recorded by `ComputeMapTurn`; both must go turn by turn. A `turns` of 0 or less still makes
    // one turn.
    if (turns <= 1 || settings.MomentumRamp != 0 || count <= 1) {
        MapTurnResult result = MapTurnResult::Done;
        for (int t = 0; t < std::max(turns, 1) && result == MapTurnResult::Done; ++t) {
            result = ComputeMapTurn(model, map, turnCount, settings, ask);
        }
        return result;
    }
    std::vector<const PhaseSpaceMap::Entry*> maps(count + 1, nullptr);
    for (int i = 1; i <= count; ++i) {
        const ParticleState& state = store.ParticleStates[i];
        // A live particle with an invalid dp/p keeps a null map, and `TurnParticles` counts it as
        // lost in turn 0.
        if (state.Lost() || !IsValidMomentumDeviation(state.MomentumDeviation)) continue;
        if (map.SelectMomentum(state.MomentumDeviation, ask) != MapBuild::Built) return MapTurnResult::MapFailed;
        maps[i] = map.Find(state.MomentumDeviation);
    }
    // Taken after the last build, because building maps can move the first condensed slot.
    const ApertureTest walls =
        settings.WallsOn ? ApertureTest{model.Lattice, model.Condensed.CondensedFirstSlot} : ApertureTest{};
    const TurnLosses losses =
        TurnInParts(count, [&](int first, int last) { return TurnParticles(store, maps, first, last, turns, &walls); });
    store.LiveCount -= losses.Lost;
    if (store.LiveCount < 1) {
        // If the last particle goes in turn 4, counted from 0, the count rises by 5, as it would
        // with single turns.
        turnCount += losses.LastLossTurn + 1;
        return MapTurnResult::NoBeam;
    }
    turnCount += turns;
    return MapTurnResult::Done;
}

}  // namespace kesta
