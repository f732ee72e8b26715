#include "core/tracking/distribution_run.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/kept_values.h"
#include "base/parallel.h"
#include "core/particle/lane_pairs.h"
#include "core/particle/trajectory.h"
#include "core/tracking/aperture.h"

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
                             std::vector<double>& kickV, WorkerPool& workers)
{
    const int n = store.ParticleCount;
    kickH.assign(n + 1, 0.0);
    kickV.assign(n + 1, 0.0);
    // The place and the band that it sweeps in the unit of each particle, by planes, from index 1; lost particles
    // are left out of the others' sums.
    std::vector<double> x(n + 1), z(n + 1), lowX(n + 1), highX(n + 1), lowZ(n + 1), highZ(n + 1);
    std::vector<char> live(n + 1);
    for (int i = 1; i <= n; ++i) {
        x[i] = store.ParticlesH[i].Position, z[i] = store.ParticlesV[i].Position;
        const double a = store.ParticlesH[i].Angle * length, b = store.ParticlesV[i].Angle * length;
        lowX[i] = std::min(x[i], x[i] + a) - std::abs(a) / 2, highX[i] = std::max(x[i], x[i] + a) + std::abs(a) / 2;
        lowZ[i] = std::min(z[i], z[i] + b) - std::abs(b) / 2, highZ[i] = std::max(z[i], z[i] + b) + std::abs(b) / 2;
        live[i] = !store.Lost(i);
    }
    // The pull of particle i on particle p, w·(x_p − x_i) and w·(z_p − z_i) with w = 1/r², counts in each plane only
    // where one of the two lies outside the band of the other: of i for i < p, of p for i > p, as the pair loop
    // i < j tests the later particle against the band of the earlier one. Each particle sums its pulls in the order
    // of i, so that every thread count gives the same sums; (other − own) subtracted is (own − other) added, bit for
    // bit, and a pull that does not count adds +0, which changes no sum.
    auto pull = [&](int p, int i, bool againstOther, double& sumH, double& sumV) {
        if (!live[i]) return;
        const double px = x[p], pz = z[p], ix = x[i], iz = z[i];
        const bool fx = againstOther ? px < lowX[i] || px > highX[i] : ix < lowX[p] || ix > highX[p];
        const bool fz = againstOther ? pz < lowZ[i] || pz > highZ[i] : iz < lowZ[p] || iz > highZ[p];
        if (!fx && !fz) return;
        const double dx = px - ix, dz = pz - iz, r2 = dx * dx + dz * dz;
        const double w = r2 < 1e-10 ? 1e10 : 1 / r2;
        if (fx) sumH += w * dx;
        if (fz) sumV += w * dz;
    };
    auto kicksOf = [&](int first, int last) {
        int p = first;
        // Eight particles side by side, two in each register, over the others below and above the eight.
        constexpr int Lanes = 8, Pairs = Lanes / 2;
        for (; p + Lanes - 1 <= last; p += Lanes) {
            LanePair ownX[Pairs], ownZ[Pairs], ownLowX[Pairs], ownHighX[Pairs], ownLowZ[Pairs], ownHighZ[Pairs];
            LanePair sumH[Pairs] = {}, sumV[Pairs] = {};
            for (int k = 0; k < Pairs; ++k) {
                const int q = p + 2 * k;
                ownX[k] = LoadLanePair(&x[q]), ownZ[k] = LoadLanePair(&z[q]);
                ownLowX[k] = LoadLanePair(&lowX[q]), ownHighX[k] = LoadLanePair(&highX[q]);
                ownLowZ[k] = LoadLanePair(&lowZ[q]), ownHighZ[k] = LoadLanePair(&highZ[q]);
            }
            const LanePair close = Broadcast(1e-10), closeWeight = Broadcast(1e10), one = Broadcast(1);
            auto add = [&](int k, int i, LanePairMask fx, LanePairMask fz) {
                const LanePair dx = ownX[k] - Broadcast(x[i]), dz = ownZ[k] - Broadcast(z[i]);
                const LanePair r2 = dx * dx + dz * dz;
                const LanePairMask near = r2 < close;
                const LanePair w = Select(near, closeWeight, one / r2);
                sumH[k] += Masked(fx, w * dx);
                sumV[k] += Masked(fz, w * dz);
            };
            for (int i = 1; i < p; ++i) {
                if (!live[i]) continue;
                const LanePair lx = Broadcast(lowX[i]), hx = Broadcast(highX[i]);
                const LanePair lz = Broadcast(lowZ[i]), hz = Broadcast(highZ[i]);
#pragma GCC unroll 4
                for (int k = 0; k < Pairs; ++k) {
                    add(k, i, OutsideBand(ownX[k], lx, hx), OutsideBand(ownZ[k], lz, hz));
                }
            }
            // The eight among themselves, one at a time in the order of i.
            double inner[2][Lanes];
            for (int l = 0; l < Lanes; ++l) {
                inner[0][l] = sumH[l / 2][l % 2], inner[1][l] = sumV[l / 2][l % 2];
                for (int i = p; i < p + Lanes; ++i) {
                    if (i != p + l) pull(p + l, i, i < p + l, inner[0][l], inner[1][l]);
                }
            }
            for (int k = 0; k < Pairs; ++k) {
                sumH[k] = LoadLanePair(&inner[0][2 * k]), sumV[k] = LoadLanePair(&inner[1][2 * k]);
            }
            for (int i = p + Lanes; i <= n; ++i) {
                if (!live[i]) continue;
                const LanePair ix = Broadcast(x[i]), iz = Broadcast(z[i]);
#pragma GCC unroll 4
                for (int k = 0; k < Pairs; ++k) {
                    add(k, i, OutsideBand(ix, ownLowX[k], ownHighX[k]), OutsideBand(iz, ownLowZ[k], ownHighZ[k]));
                }
            }
            for (int l = 0; l < Lanes; ++l) {
                if (!live[p + l]) continue;
                kickH[p + l] = sumH[l / 2][l % 2] * constant;
                kickV[p + l] = sumV[l / 2][l % 2] * constant;
            }
        }
        for (; p <= last; ++p) {
            if (!live[p]) continue;
            double sumH = 0, sumV = 0;
            for (int i = 1; i <= n; ++i) {
                if (i != p) pull(p, i, i < p, sumH, sumV);
            }
            kickH[p] = sumH * constant;
            kickV[p] = sumV * constant;
        }
    };
    const long pairs = static_cast<long>(n) * (n - 1) / 2;
    if (pairs <= SerialPairLimit) return kicksOf(1, n);
    ParallelRanges(workers, 1, n, 16, kicksOf);
}

DistributionTracker::DistributionTracker(Model& model) : model_{model}, nominal_{KeepNominalStrengths(model.Lattice)} {}

DistributionTracker::~DistributionTracker()
{
    if (scaled_) RestoreNominal();
}

void DistributionTracker::NominalChanged()
{
    nominal_ = KeepNominalStrengths(model_.Lattice);
    cache_.clear();
    matrixMomentum_ = 0;
    scaled_ = false;
}

void DistributionTracker::RestoreNominal()
{
    ScaleLatticeToMomentum(model_, nominal_, 0);
    matrixMomentum_ = 0;
    scaled_ = false;
}

const TrackingLattice& DistributionTracker::LatticeAt(double dpp)
{
    matrixMomentum_ = dpp;
    if (const auto found = cache_.find(dpp); found != cache_.end()) return found->second;
    ScaleLatticeToMomentum(model_, nominal_, dpp);
    scaled_ = dpp != 0;
    return cache_.emplace(dpp, ResolveTrackingLattice(model_, DistributionFlags)).first->second;
}

void DistributionTracker::SpaceChargeKicks(int unit, double current)
{
    const double length = model_.Lattice.UnitLength[unit];
    const double constant = SpaceChargeStepConstant(model_.Beam.Particle, current, length);
    ComputeSpaceChargeKicks(model_.Particles, length, constant, kickH_, kickV_, workers_);
}

void DistributionTracker::Step(DistributionProgress& progress, const DistributionSettings& settings,
                               RandomGenerator& random)
{
    const int unit = progress.CurrentUnit;
    Lattice& lattice = model_.Lattice;
    if (unit > lattice.UnitCount) {
        // The end of a line: nothing lies behind it, and a run started here ends at once.
        progress.Running = false;
        return;
    }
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
    Orbit& orbit = model_.Orbit;
    auto& losses = store.LossRecord;
    {
        // A scatterer's particles go through the orbit arrays and set the beam's momentum deviation: both are as they
        // were when the step moves on, however the passage ends.
        const KeptValues kept{model_.Beam.MomentumDeviation, orbit.OrbitX[unit], orbit.OrbitX[unit + 1],
                              orbit.OrbitZ[unit], orbit.OrbitZ[unit + 1]};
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
                orbit.OrbitX[unit] = {q.X, q.Xp};
                orbit.OrbitZ[unit] = {q.Z, q.Zp};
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
                q = {orbit.OrbitX[unit + 1].Position, orbit.OrbitX[unit + 1].Angle, orbit.OrbitZ[unit + 1].Position,
                     orbit.OrbitZ[unit + 1].Angle, model_.Beam.MomentumDeviation};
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
    }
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
    // Neighbours in the store mostly share their momentum, so the last one found is tried first.
    std::map<double, const TrackingLattice*> lattices;
    std::vector<const TrackingLattice*> resolvedOf(store.ParticleCount + 1, nullptr);
    double lastMomentum = 0;
    const TrackingLattice* lastResolved = nullptr;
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
        if (!lastResolved || dpp != lastMomentum) {
            auto [found, added] = lattices.try_emplace(dpp, nullptr);
            if (added) found->second = &LatticeAt(dpp);
            lastResolved = found->second, lastMomentum = dpp;
        }
        resolvedOf[p] = lastResolved;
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
        std::vector<std::pair<const TrackingLattice*, std::vector<int>>> byMomentum;
        std::size_t last = 0;
        for (int p = from; p <= to; ++p) {
            if (store.ParticleStates[p].Lost()) continue;
            const TrackingLattice* resolved = resolvedOf[p];
            if (last >= byMomentum.size() || byMomentum[last].first != resolved) {
                last = 0;
                while (last < byMomentum.size() && byMomentum[last].first != resolved) ++last;
                if (last == byMomentum.size()) byMomentum.emplace_back(resolved, std::vector<int>{});
            }
            byMomentum[last].second.push_back(p);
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
    workers_.Run(threads, work);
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
