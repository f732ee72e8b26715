// The distribution tracking of the particle store: every particle through one unit at a time, with its own momentum
// deviation, the aperture tests and their losses, incoherent space charge and the losses in scatterers.
#pragma once

#include <map>

#include "base/parallel.h"
#include "base/random.h"
#include "core/orbits/momentum_scaling.h"
#include "core/particle/tracking_unit.h"

namespace kesta {

/// What the window has set for its run.
struct DistributionSettings {
    bool WallsOn = true;
    bool SpaceChargeOn = false;
    double MacroParticleCurrent = 0;  ///< [A] carried by one tracked particle
    double MomentumRamp = 0;          ///< dp/p added to every particle at the start of each turn
    bool MultiTurnInjectionOn = false;
    bool LineMode = false;  ///< the line window's run, which ends at the end of the line
};

/// The state of the run between steps: the particles stand at the entry of `CurrentUnit`.
struct DistributionProgress {
    int CurrentUnit = 1;
    long StepCount = 0;  ///< unit steps since set-up or Reset
    bool Running = false;
};

/// The largest number of particle pairs for which the space-charge kicks use one thread.
inline constexpr long SerialPairLimit = 20000;

class DistributionTracker {
public:
    /// Keeps the strengths of the lattice as they stand as the nominal ones.
    explicit DistributionTracker(Model& model);
    /// Puts the nominal strengths back if a particle's momentum has left them scaled.
    ~DistributionTracker();
    DistributionTracker(const DistributionTracker&) = delete;
    DistributionTracker& operator=(const DistributionTracker&) = delete;

    /// One step of every particle through the current unit. `random` serves the scatterers.
    void Step(DistributionProgress& progress, const DistributionSettings& settings, RandomGenerator& random);

    /// Up to `steps` steps, as many one after the other would make, but never past the end of the turn or of the
    /// line, nor past a step after which the bumper ramp changes; answers how many were made. Steps without space
    /// charge or scatterers are spread over the cores.
    long Advance(DistributionProgress& progress, const DistributionSettings& settings, long steps,
                 RandomGenerator& random);

    /// The kicks in memory have changed: lattices resolved before are out of date.
    void KicksChanged() { cache_.clear(); }
    /// The lattice has been cut into other units: these strengths are now the nominal ones.
    void NominalChanged();

    double MatrixMomentum() const { return matrixMomentum_; }
    /// Puts the nominal strengths and their matrices back.
    void RestoreNominal();

    const NominalStrengths& Nominal() const { return nominal_; }

private:
    Model& model_;
    NominalStrengths nominal_;
    std::map<double, TrackingLattice> cache_;
    double matrixMomentum_ = 0;
    bool scaled_ = false;  ///< the strengths are those of a momentum deviation other than 0
    std::vector<double> kickH_, kickV_;
    WorkerPool workers_;  ///< for the steps without space charge, one turn after the other

    const TrackingLattice& LatticeAt(double dpp);
    void SpaceChargeKicks(int unit, double current);
};

/// The space-charge kicks [rad] of every particle in a unit of length L, μ0·I·L/(2π β²γ² Bρ) times the sum over the
/// other live particles of (their place − its place)/r², in each plane only from those outside the band that the
/// particle sweeps in the unit. Lost particles get none.
void ComputeSpaceChargeKicks(const ParticleStore& store, double length, double constant, std::vector<double>& kickH,
                             std::vector<double>& kickV, WorkerPool& workers);

/// The constant K = μ0·I·L/(2π (γ² − 1) Bρ) of a step through a unit of length L [m].
double SpaceChargeStepConstant(const BeamParticle& particle, double macroParticleCurrent, double length);

}  // namespace kesta
