/*
 * Carries a multi-turn injection from its second turn to its end. Each pass of InjectLaterTurns
 * sends the stored particles once round through RunTurns, ramps the momenta, and adds a central
 * beamlet and its side slices where the ring has come round to the septum unit. The tracker, the
 * progress and the particle store are shared by all passes, so the first turn must already be in
 * the store before the call.
 */
#include "core/tracking/multi_turn_injection.h"

namespace kesta {
namespace {

// `shift` is the offset from the central slice, while `momentum` is the full deviation given to
// the particles. With Dx = 2 and a shift of −0.001 the horizontal centre moves by −0.002.
BeamletRequest Shifted(const BeamletRequest& central, const TwissPoint& d, double shift, double momentum)
{
    BeamletRequest r = central;
    r.MomentumDeviation = momentum;
    r.CentreX.Position += shift * d.Dx, r.CentreX.Angle += shift * d.DDx;
    r.CentreZ.Position += shift * d.Dz, r.CentreZ.Angle += shift * d.DDz;
    return r;
}

/// How a run of whole turns ended: with all its steps made (a beam lost in the last of them too), stopped by the
/// user before, or ended by the loss of the beam before.
enum class [[nodiscard]] TurnsRun{Completed, Stopped, Lost};

TurnsRun RunTurns(Model& model, DistributionTracker& tracker, DistributionProgress& progress,
                  const DistributionSettings& settings, long turns, RandomGenerator& random,
                  const InjectionHooks& hooks)
{
    const long steps = turns * model.Lattice.UnitCount;
    progress.Running = true;
    long done = 0;
    bool stopped = false;
    // Advance may make fewer steps than asked, so the remainder is asked for again. The stop
    // request is polled after a batch, so one batch runs before it can take effect.
    while (done < steps && progress.Running && !stopped) {
        if (hooks.BeforeStep) hooks.BeforeStep(progress);
        done += tracker.Advance(progress, settings, steps - done, random);
        if (hooks.Shown) hooks.Shown();
        stopped = hooks.StopRequested && hooks.StopRequested();
    }
    if (model.Particles.LiveCount <= 0 && hooks.NoBeam) hooks.NoBeam();
    // Tested before `stopped`, so a stop requested during the last batch still counts as a
    // completed run.
    if (done >= steps) return TurnsRun::Completed;
    return stopped ? TurnsRun::Stopped : TurnsRun::Lost;
}

}  // namespace

InjectionSlices SlicesOf(const InjectionPlan& plan, double central)
{
    // The order central, low, high is what InjectSideSlices indexes. A centre of 0.01 with a
    // spread of 0.004 gives 0.01, 0.008 and 0.012.
    if (plan.MomentumSpread == 0) return {{central, central, central}, 1};
    return {{central, central - 0.5 * plan.MomentumSpread, central + 0.5 * plan.MomentumSpread}, 3};
}

void InjectSideSlices(ParticleStore& store, const InjectionPlan& plan, const InjectionSlices& slices,
                      const BeamletRequest& central, RandomGenerator& random)
{
    if (slices.Count < 3) return;
    const double s = plan.MomentumSpread;
    // The shifts stay at ±s/2 however far the ramps have moved the momenta, because the
    // displacement is relative to the central slice.
    for (const auto& [shift, momentum] :
         {std::pair{-0.5 * s, slices.Momenta[1]}, std::pair{0.5 * s, slices.Momenta[2]}}) {
        BeamletRequest side = Shifted(central, plan.Dispersion, shift, momentum);
        GenerateBeamlets(store, side, random);
    }
}

InjectionOutcome InjectLaterTurns(Model& model, DistributionTracker& tracker, DistributionProgress& progress,
                                  DistributionSettings settings, const InjectionPlan& plan, InjectionSlices& slices,
                                  RandomGenerator& random, const InjectionHooks& hooks)
{
    // `settings` is a copy, so the caller's flag stays as it was; `slices` is a reference, and the
    // caller sees its ramped momenta.
    settings.MultiTurnInjectionOn = true;
    ParticleStore& store = model.Particles;
    int colour = plan.ColourCode;
    const double z0 = plan.Beam.CentreZ.Position;
    for (int i = 2; i <= plan.Turns; ++i) {
        if (RunTurns(model, tracker, progress, settings, 1, random, hooks) != TurnsRun::Completed) {
            return InjectionOutcome::Stopped;
        }
        if (progress.CurrentUnit != plan.SeptumUnit) return InjectionOutcome::Stopped;
        for (double& m : slices.Momenta) m += plan.LinacRamp;
        // Stored particles and slice momenta drop by the same amount before the new beamlets are
        // made, so the new ones start with the ramp already in them.
        if (plan.FieldRamp != 0) {
            for (int p = 1; p <= store.ParticleCount; ++p) store.ParticleStates[p].MomentumDeviation -= plan.FieldRamp;
            for (double& m : slices.Momenta) m -= plan.FieldRamp;
        }
        colour = colour >= 6 ? 1 : colour + 1;
        BeamletRequest central = plan.Beam;
        central.Colour = ParticleColour(colour);
        central.MomentumDeviation = slices.Momenta[0];
        // With z0 = 0.010, an end of 0.002 and 5 turns, turn 2 enters at 0.008 and turn 5 at
        // 0.002. A plan of one turn skips the loop, so the divisor is at least 1 here.
        central.CentreZ.Position =
            z0 == plan.PaintingEndZ ? z0 : z0 - (z0 - plan.PaintingEndZ) * (i - 1) / (plan.Turns - 1);
        GenerateBeamlets(store, central, random);
        InjectSideSlices(store, plan, slices, central, random);
    }
    // Losing the whole beam here still ends as Done, unlike in the loop above, where it ends the
    // injection as Stopped.
    if (RunTurns(model, tracker, progress, settings, plan.ExtraTurns + 1, random, hooks) == TurnsRun::Stopped) {
        return InjectionOutcome::Stopped;
    }
    return InjectionOutcome::Done;
}

}  // namespace kesta
