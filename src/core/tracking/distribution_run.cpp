#include "core/tracking/distribution_run.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/parallel.h"
#include "core/tracking/aperture.h"
#include "core/tracking/trajectory.h"

namespace kesta {
namespace {

constexpr TrackFlags DistributionFlags{.NonlinearKicks = true, .CoupledTransport = true};

void Book(UnitLosses& losses, WallHit wall, double weight)
{
    switch (wall) {
        case WallHit::None: break;
        case WallHit::Inner: losses.Inner -= weight; break;
        case WallHit::Outer: losses.Outer += weight; break;
        case WallHit::Lower: losses.Lower -= weight; break;
        case WallHit::Upper: losses.Upper += weight; break;
    }
}

void Add(UnitLosses& to, const UnitLosses& from)
{
    to.Inner += from.Inner, to.Outer += from.Outer, to.Lower += from.Lower, to.Upper += from.Upper;
}

/// The side on which the kernel's loss limit was crossed; one that is no number counts as outer.
WallHit KernelLossSide(const Particle& p)
{
    if (std::abs(p.X) > TrajectoryLossLimit) return p.X < 0 ? WallHit::Inner : WallHit::Outer;
    if (std::abs(p.Z) > TrajectoryLossLimit) return p.Z < 0 ? WallHit::Lower : WallHit::Upper;
    return WallHit::Outer;
}

WallHit ApertureHit(const Lattice& lattice, int unit, bool wallsOn, double x, double z)
{
    return wallsOn ? CheckParticleAperture(lattice, unit, x, z) : CheckParticleApertureSimple(x, z);
}

Particle ParticleAt(const ParticleStore& store, int i)
{
    return {store.ParticlesH[i].Position, store.ParticlesH[i].Angle, store.ParticlesV[i].Position,
            store.ParticlesV[i].Angle, store.ParticleStates[i].MomentumDeviation};
}

void Store(ParticleStore& store, int i, const Particle& p)
{
    store.ParticlesH[i] = {p.X, p.Xp};
    store.ParticlesV[i] = {p.Z, p.Zp};
}

/// The unit behind `unit` and whether the run goes on there.
void MoveOn(const Model& model, const DistributionSettings& settings, DistributionProgress& progress)
{
    ++progress.StepCount;
    ++progress.CurrentUnit;
    if (progress.CurrentUnit <= model.Lattice.UnitCount) return;
    const bool circular = model.Survey.IsCircularMachine;
    if (settings.LineMode) {
        progress.Running = false;
        if (circular) progress.CurrentUnit = 1;
    } else {
        progress.CurrentUnit = 1;
        if (!circular) progress.Running = false;
    }
}

/// The index n of the bumper ramp before a step, as the Step command works it out.
long BumperRampTurn(long stepCount, int unitCount)
{
    return (stepCount - 1) / unitCount;
}

}  // namespace

double SpaceChargeStepConstant(const BeamParticle& particle, double macroParticleCurrent, double length)
{
    constexpr double Mu0 = 1.2566370620e-6;  // [V·s/(A·m)]
    const double gamma = particle.RelativisticGamma;
    return 0.5 * length * macroParticleCurrent * Mu0 /
           ((gamma * gamma - 1) * std::numbers::pi * particle.MagneticRigidity);
}

void ComputeSpaceChargeKicks(const ParticleStore& store, double length, double constant, std::vector<double>& kickH,
                             std::vector<double>& kickV)
{
    const int n = store.ParticleCount;
    kickH.assign(n + 1, 0.0);
    kickV.assign(n + 1, 0.0);
    struct Band {
        double LowX, HighX, LowZ, HighZ, X, Z;
        bool Live;
    };
    std::vector<Band> bands(n + 1);
    for (int i = 1; i <= n; ++i) {
        const double x = store.ParticlesH[i].Position, z = store.ParticlesV[i].Position;
        const double a = store.ParticlesH[i].Angle * length, b = store.ParticlesV[i].Angle * length;
        bands[i] = {std::min(x, x + a) - std::abs(a) / 2,
                    std::max(x, x + a) + std::abs(a) / 2,
                    std::min(z, z + b) - std::abs(b) / 2,
                    std::max(z, z + b) + std::abs(b) / 2,
                    x,
                    z,
                    !store.Lost(i)};
    }
    // Each particle sums its pairs in the order of the pair loop i < j: first those where it is the later one, then
    // those where it is the earlier one, so that every thread count gives the same sums.
    auto kicksOf = [&](int first, int last) {
        for (int p = first; p <= last; ++p) {
            if (!bands[p].Live) continue;
            double sumH = 0, sumV = 0;
            const Band& own = bands[p];
            for (int i = 1; i < p; ++i) {
                const Band& other = bands[i];
                if (!other.Live) continue;
                const bool fx = own.X < other.LowX || own.X > other.HighX;
                const bool fz = own.Z < other.LowZ || own.Z > other.HighZ;
                if (!fx && !fz) continue;
                const double dx = own.X - other.X, dz = own.Z - other.Z, r2 = dx * dx + dz * dz;
                const double w = r2 < 1e-10 ? 1e10 : 1 / r2;
                if (fx) sumH += w * dx;
                if (fz) sumV += w * dz;
            }
            for (int j = p + 1; j <= n; ++j) {
                const Band& other = bands[j];
                if (!other.Live) continue;
                const bool fx = other.X < own.LowX || other.X > own.HighX;
                const bool fz = other.Z < own.LowZ || other.Z > own.HighZ;
                if (!fx && !fz) continue;
                const double dx = other.X - own.X, dz = other.Z - own.Z, r2 = dx * dx + dz * dz;
                const double w = r2 < 1e-10 ? 1e10 : 1 / r2;
                if (fx) sumH -= w * dx;
                if (fz) sumV -= w * dz;
            }
            kickH[p] = sumH * constant;
            kickV[p] = sumV * constant;
        }
    };
    const long pairs = static_cast<long>(n) * (n - 1) / 2;
    if (pairs <= SerialPairLimit) return kicksOf(1, n);
    ParallelRanges(1, n, 16, kicksOf);
}

DistributionTracker::DistributionTracker(Model& model) : model_{model}, nominal_{KeepNominalStrengths(model.Lattice)} {}

void DistributionTracker::NominalChanged()
{
    nominal_ = KeepNominalStrengths(model_.Lattice);
    cache_.clear();
    matrixMomentum_ = 0;
}

void DistributionTracker::RestoreNominal()
{
    ScaleLatticeToMomentum(model_, nominal_, 0);
    matrixMomentum_ = 0;
}

const TrackingLattice& DistributionTracker::LatticeAt(double dpp)
{
    matrixMomentum_ = dpp;
    if (const auto found = cache_.find(dpp); found != cache_.end()) return found->second;
    ScaleLatticeToMomentum(model_, nominal_, dpp);
    return cache_.emplace(dpp, ResolveTrackingLattice(model_, DistributionFlags)).first->second;
}

void DistributionTracker::SpaceChargeKicks(int unit, double current)
{
    const double length = model_.Lattice.UnitLength[unit];
    const double constant = SpaceChargeStepConstant(model_.Beam.Particle, current, length);
    ComputeSpaceChargeKicks(model_.Particles, length, constant, kickH_, kickV_);
}

void DistributionTracker::Step(DistributionProgress& progress, const DistributionSettings& settings,
                               RandomGenerator& random)
{
    const int unit = progress.CurrentUnit;
    Lattice& lattice = model_.Lattice;
    if (unit > lattice.UnitCount) return;  // the end of a line: nothing lies behind it
    ParticleStore& store = model_.Particles;
    if (store.ParticleCount <= 0 || store.LiveCount <= 0) {
        progress.Running = false;
        return;
    }
    const double length = lattice.UnitLength[unit];
    if (settings.SpaceChargeOn) {
        SpaceChargeKicks(unit, settings.MacroParticleCurrent);
    }
    if (unit == 1 && progress.StepCount != 1 && !settings.MultiTurnInjectionOn) {
        for (int p = 1; p <= store.ParticleCount; ++p)
            store.ParticleStates[p].MomentumDeviation += settings.MomentumRamp;
    }
    const bool scatterer = lattice.Kind(unit) == UnitKind::Scatterer;
    const double beamDeviation = model_.Beam.MomentumDeviation;
    auto& losses = store.LossRecord;
    for (int p = 1; p <= store.ParticleCount; ++p) {
        ParticleState& state = store.ParticleStates[p];
        if (state.Lost()) continue;
        Particle q = ParticleAt(store, p);
        auto lose = [&](int slot, WallHit wall, double weight) {
            Book(losses[slot], wall, weight);
            state.Colour = LostParticleColour;
            --store.LiveCount;
        };
        if (const WallHit hit = ApertureHit(lattice, unit, settings.WallsOn, q.X, q.Z); hit != WallHit::None) {
            lose(unit, hit, LossWeight(model_, unit));
            continue;
        }
        if (!IsValidMomentumDeviation(state.MomentumDeviation)) {
            // Ramped to −1 or beyond, every magnet would turn round: the particle is lost where it stands.
            state.Colour = LostParticleColour;
            --store.LiveCount;
            continue;
        }
        const TrackingLattice& resolved = LatticeAt(state.MomentumDeviation);
        if (scatterer) {
            model_.Orbit.OrbitX[unit] = {q.X, q.Xp};
            model_.Orbit.OrbitZ[unit] = {q.Z, q.Zp};
            model_.Beam.MomentumDeviation = q.Delta;
            const TrackOutcome outcome = TrackTrajectory(model_, resolved, unit, unit + 1, random);
            if (outcome.Lost) {
                const double quarter = 0.25 * model_.Scattered.Transmission[unit];
                for (const WallHit side : {WallHit::Inner, WallHit::Outer, WallHit::Lower, WallHit::Upper}) {
                    Book(losses[unit + 1], side, quarter);
                }
                state.Colour = LostParticleColour;
                --store.LiveCount;
                continue;
            }
            q = {model_.Orbit.OrbitX[unit + 1].Position, model_.Orbit.OrbitX[unit + 1].Angle,
                 model_.Orbit.OrbitZ[unit + 1].Position, model_.Orbit.OrbitZ[unit + 1].Angle,
                 model_.Beam.MomentumDeviation};
        } else if (!TrackUnit(resolved[unit], q)) {
            lose(unit, KernelLossSide(q), 1);
            continue;
        }
        if (settings.SpaceChargeOn) {
            q.X += 0.5 * length * kickH_[p];
            q.Xp += kickH_[p];
            q.Z += 0.5 * length * kickV_[p];
            q.Zp += kickV_[p];
        }
        Store(store, p, q);
        if (scatterer) {
            state.MomentumDeviation = q.Delta;
            const double t = 0.25 * (model_.Scattered.Transmission[unit] - model_.Scattered.Transmission[unit + 1]);
            UnitLosses& next = losses[unit + 1];
            next.Inner -= t, next.Outer += t, next.Lower -= t, next.Upper += t;
        }
    }
    model_.Beam.MomentumDeviation = beamDeviation;
    MoveOn(model_, settings, progress);
    if (store.LiveCount <= 0) progress.Running = false;
}

long DistributionTracker::Advance(DistributionProgress& progress, const DistributionSettings& settings, long steps,
                                  RandomGenerator& random)
{
    const Lattice& lattice = model_.Lattice;
    const int n = lattice.UnitCount;
    const int first = progress.CurrentUnit;
    ParticleStore& store = model_.Particles;
    if (steps <= 0 || first > n || store.ParticleCount <= 0 || store.LiveCount <= 0) {
        Step(progress, settings, random);
        return 1;
    }
    // The batch stays within the turn, within one step of the bumper ramp, and before the first scatterer.
    long batch = std::min<long>(steps, n - first + 1);
    const long rampTurn = BumperRampTurn(progress.StepCount, n);
    for (long k = 1; k < batch; ++k) {
        if (BumperRampTurn(progress.StepCount + k, n) != rampTurn) {
            batch = k;
            break;
        }
    }
    for (long k = 0; k < batch; ++k) {
        if (lattice.Kind(first + static_cast<int>(k)) == UnitKind::Scatterer) {
            batch = k;
            break;
        }
    }
    if (settings.SpaceChargeOn || batch < 2) {
        Step(progress, settings, random);
        return 1;
    }
    if (first == 1 && progress.StepCount != 1 && !settings.MultiTurnInjectionOn) {
        for (int p = 1; p <= store.ParticleCount; ++p)
            store.ParticleStates[p].MomentumDeviation += settings.MomentumRamp;
    }
    // Every momentum of the live particles is resolved before the threads start; they only read.
    std::map<double, const TrackingLattice*> lattices;
    for (int p = 1; p <= store.ParticleCount; ++p) {
        if (store.Lost(p)) continue;
        const double dpp = store.ParticleStates[p].MomentumDeviation;
        if (!IsValidMomentumDeviation(dpp)) {
            // Lost as a step loses it: at the walls if it is outside them, else where it stands.
            const Coordinate x = store.ParticlesH[p], z = store.ParticlesV[p];
            const WallHit hit = ApertureHit(lattice, first, settings.WallsOn, x.Position, z.Position);
            Book(store.LossRecord[first], hit, 1);
            store.ParticleStates[p].Colour = LostParticleColour;
            --store.LiveCount;
            continue;
        }
        if (!lattices.contains(dpp)) lattices[dpp] = &LatticeAt(dpp);
    }
    struct Share {
        std::vector<UnitLosses> Losses;
        int Lost = 0;
        long LastLossStep = -1;
    };
    const int threads = std::min(WorkerCount(), std::max(1, store.ParticleCount / 64));
    std::vector<Share> shares(threads);
    const int size = (store.ParticleCount + threads - 1) / threads;
    std::vector<ApertureTest> walls(batch);
    for (long k = 0; k < batch; ++k) {
        if (settings.WallsOn) walls[k] = ApertureTest{lattice, first + static_cast<int>(k)};
    }
    auto work = [&](int part) {
        Share& share = shares[part];
        share.Losses.assign(batch, {});
        const int from = 1 + part * size, to = std::min(store.ParticleCount, from + size - 1);
        // The live particles of each momentum go through the batch in groups. Each particle's track is its own,
        // so the grouping changes no bit of it.
        std::map<const TrackingLattice*, std::vector<int>> byMomentum;
        for (int p = from; p <= to; ++p) {
            if (!store.ParticleStates[p].Lost())
                byMomentum[lattices.at(store.ParticleStates[p].MomentumDeviation)].push_back(p);
        }
        for (const auto& [resolved, members] : byMomentum) {
            for (std::size_t start = 0; start < members.size(); start += GroupLanes) {
                const int count = static_cast<int>(std::min<std::size_t>(GroupLanes, members.size() - start));
                const int* index = members.data() + start;
                ParticleGroup group, before;
                for (int l = 0; l < count; ++l) group.SetLane(l, ParticleAt(store, index[l]));
                unsigned alive = (1u << count) - 1;
                auto lose = [&](int l, long k, WallHit hit, const ParticleGroup& at) {
                    const int p = index[l];
                    Store(store, p, at.Lane(l));  // a lost particle keeps its last place
                    Book(share.Losses[k], hit, 1);
                    store.ParticleStates[p].Colour = LostParticleColour;
                    ++share.Lost;
                    share.LastLossStep = std::max(share.LastLossStep, k);
                    alive &= ~(1u << l);
                    group.SetLane(l, {});
                };
                for (long k = 0; k < batch && alive != 0; ++k) {
                    const int unit = first + static_cast<int>(k);
                    if (const unsigned near = walls[k].MaybeOutside(group.X, group.Z) & alive; near != 0) {
                        for (int l = 0; l < count; ++l) {
                            if (!(near >> l & 1)) continue;
                            if (const WallHit hit = walls[k].Check(group.X[l], group.Z[l]); hit != WallHit::None) {
                                lose(l, k, hit, group);
                            }
                        }
                    }
                    // What the unit's step changes, for a particle that the kernel loses in it.
                    std::copy_n(group.X, GroupLanes, before.X), std::copy_n(group.Xp, GroupLanes, before.Xp);
                    std::copy_n(group.Z, GroupLanes, before.Z), std::copy_n(group.Zp, GroupLanes, before.Zp);
                    std::copy_n(group.Delta, GroupLanes, before.Delta);
                    if (const unsigned out = TrackGroupThroughUnit((*resolved)[unit], group) & alive; out != 0) {
                        for (int l = 0; l < count; ++l) {
                            if (out >> l & 1) lose(l, k, KernelLossSide(group.Lane(l)), before);
                        }
                    }
                }
                for (int l = 0; l < count; ++l) {
                    if (alive >> l & 1) Store(store, index[l], group.Lane(l));
                }
            }
        }
    };
    {
        std::vector<std::jthread> pool;
        for (int part = 1; part < threads; ++part) pool.emplace_back(work, part);
        work(0);
    }
    long done = batch;
    long lastLoss = -1;
    for (const Share& share : shares) {
        store.LiveCount -= share.Lost;
        lastLoss = std::max(lastLoss, share.LastLossStep);
        for (long k = 0; k < batch; ++k) Add(store.LossRecord[first + static_cast<int>(k)], share.Losses[k]);
    }
    if (store.LiveCount <= 0) done = std::max(1L, lastLoss + 1);
    for (long k = 0; k < done; ++k) MoveOn(model_, settings, progress);
    if (store.LiveCount <= 0) progress.Running = false;
    return done;
}

}  // namespace kesta
