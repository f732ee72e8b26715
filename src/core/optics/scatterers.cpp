/*
 * Carries the beam through scatterers by adding second moments instead of following particles.
 * Unit k leads from slot k to slot k + 1 in model.Scattered and model.Twiss, and each step starts
 * from what the previous one left, so units must be taken in beam order. When ApplyScattererToBeam
 * reports a stop, the exit slot still holds a copy of the entry beam. ClearLineBehindStop then
 * empties the line, and the zero energies it writes are what HasBeamStopped looks for.
 */
#include "core/optics/scatterers.h"

#include "base/numbers.h"
#include "core/optics/materials.h"
#include "core/optics/matrix_algebra.h"

namespace kesta {
namespace {

BeamEllipse EllipseAt(const Model& model, Plane plane, int slot)
{
    const auto& emittance = InPlane(plane, model.Scattered.ScatteredEmittanceX, model.Scattered.ScatteredEmittanceZ);
    // Stored emittances are in mm mrad; the ellipse works in m·rad, and SetEllipse converts back.
    return {.Emittance = emittance[slot] / MmMradPerMetreRadian,
            .Beta = InPlane(plane, model.Twiss.BetaX, model.Twiss.BetaZ)[slot],
            .Alpha = InPlane(plane, model.Twiss.AlphaX, model.Twiss.AlphaZ)[slot]};
}

void SetEllipse(Model& model, Plane plane, int slot, const BeamEllipse& ellipse)
{
    auto& emittance = InPlane(plane, model.Scattered.ScatteredEmittanceX, model.Scattered.ScatteredEmittanceZ);
    emittance[slot] = ellipse.Emittance * MmMradPerMetreRadian;
    InPlane(plane, model.Twiss.BetaX, model.Twiss.BetaZ)[slot] = ellipse.Beta;
    InPlane(plane, model.Twiss.AlphaX, model.Twiss.AlphaZ)[slot] = ellipse.Alpha;
}

void CopyBeam(BeamAlongLine& beam, int from, int to)
{
    for (auto* values : {&beam.ScatteredEmittanceX, &beam.ScatteredEmittanceZ, &beam.Transmission,
                         &beam.UnitKineticEnergy, &beam.UnitMomentum, &beam.AverageDpp, &beam.DppSpread}) {
        (*values)[to] = (*values)[from];
    }
}

/// The rms dp/p that straggling adds, from dp/p = dE/(β²·E) with the total energy E of the particle as it leaves.
double StragglingSpread(const ScattererRecord& material, double thickness, const BeamParticle& leaving)
{
    const double totalEnergy = leaving.RelativisticGamma * leaving.RestMass;
    const double energySpread = std::sqrt(EnergyStragglingVariance(material, thickness, leaving));
    return energySpread / (Square(leaving.RelativisticBeta) * totalEnergy);
}

}  // namespace

Matrix2 SecondMoments(const BeamEllipse& ellipse)
{
    return ellipse.Emittance * Matrix2{{ellipse.Beta, -ellipse.Alpha, -ellipse.Alpha, ellipse.Gamma()}};
}

Matrix2 ScatteringMoments(double thetaSq, double thickness)
{
    // A deflection at distance u before the exit shifts the position there by u times the angle.
    // Averaged over the thickness L, u² gives L²/3 and u gives L/2: L = 3 m and thetaSq = 1e-6 add
    // 3e-6, 1.5e-6 and 1e-6.
    return thetaSq * Matrix2{{Square(thickness) / 3, thickness / 2, thickness / 2, 1}};
}

BeamEllipse BlowUpThickScatterer(const BeamEllipse& unscattered, double thetaSq, double thickness)
{
    const Matrix2 moments = SecondMoments(unscattered) + ScatteringMoments(thetaSq, thickness);
    // The emittance is the root of the moments' determinant. With emittance 3e-6, beta 1, alpha 0,
    // no thickness and thetaSq = 9e-6, the moments 3e-6 and 12e-6 give emittance 6e-6 and beta
    // 0.5.
    const double emittance = std::sqrt(moments(1, 1) * moments(2, 2) - Square(moments(1, 2)));
    if (!(emittance > 0)) return unscattered;  // a beam without area has no ellipse of its own
    return {.Emittance = emittance, .Beta = moments(1, 1) / emittance, .Alpha = -moments(1, 2) / emittance};
}

BeamEllipse BlowUpEmittanceInScatterer(const Model& model, Plane plane, int unit, double thetaSq)
{
    // With thickness 0 only the angular moment grows, so the beam size, emittance times beta,
    // stays the same. The result is returned without being stored.
    return BlowUpThickScatterer(EllipseAt(model, plane, unit), thetaSq, 0);
}

const ScattererRecord* FindScatterer(const Model& model, int unit)
{
    const NameText& name = model.Lattice.UnitName[unit];
    if (name == BlankUnitName) return nullptr;  // the name of every free entry
    const auto& table = model.Tables.ScattererTable;
    const auto* entry = std::ranges::find(table, name, &ScattererRecord::UnitName);
    return entry == table.end() ? nullptr : entry;
}

Status ApplyScattererToBeam(Model& model, int unit)
{
    BeamAlongLine& beam = model.Scattered;
    const int exit = unit + 1;
    // Must come first: a unit without material needs nothing more, and the steps below read the
    // entry emittances and transmission from the exit slot.
    CopyBeam(beam, unit, exit);
    const ScattererRecord* material = FindScatterer(model, unit);
    if (!material || IsVacuum(*material)) return Status::Ok;

    const double thickness = model.Lattice.UnitLength[unit];
    const BeamParticle entering = AtKineticEnergy(model.Beam.Particle, beam.UnitKineticEnergy[unit]);
    const double exitEnergy = entering.KineticEnergy - EnergyLossInMaterial(*material, thickness, entering);
    if (!(exitEnergy >= LowestKineticEnergy)) return Status::Unstable;

    const double thetaSq = Square(MultipleScatteringAngle(*material, thickness, entering));
    for (const Plane plane : BothPlanes) {
        // At this point the exit slot combines the entry emittance with the exit Twiss values,
        // which is the ellipse the beam would have without scattering.
        SetEllipse(model, plane, exit, BlowUpThickScatterer(EllipseAt(model, plane, exit), thetaSq, thickness));
    }

    const BeamParticle leaving = AtKineticEnergy(entering, exitEnergy);
    beam.Transmission[exit] *= SurvivingFraction(*material, thickness);
    beam.UnitKineticEnergy[exit] = leaving.KineticEnergy;
    beam.UnitMomentum[exit] = leaving.Momentum;
    // Relative to the momentum in slot 1, which must be set before the first unit, so the value
    // covers the losses of the whole line so far.
    beam.AverageDpp[exit] = leaving.Momentum / beam.UnitMomentum[1] - 1;
    // Independent spreads add in quadrature: 3e-3 at the entry and 4e-3 from straggling give 5e-3.
    beam.DppSpread[exit] = std::hypot(beam.DppSpread[unit], StragglingSpread(*material, thickness, leaving));
    return Status::Ok;
}

void ClearLineBehindStop(Model& model, int unit)
{
    constexpr double VanishingBeta = 1e-6;  // [m]; not 0, since γ = (1 + α²)/β is still formed
    Twiss& twiss = model.Twiss;
    BeamAlongLine& beam = model.Scattered;
    const int end = model.Lattice.EndSlot();

    // Saves the last beam before the slots are emptied; unit is the last slot that still holds it.
    CopyBeam(beam, unit, end);
    for (int k = unit + 1; k <= end; ++k) {
        twiss.BetaX[k] = twiss.BetaZ[k] = VanishingBeta;
        twiss.AlphaX[k] = twiss.AlphaZ[k] = twiss.MuX[k] = twiss.MuZ[k] = 0;
        twiss.Dx[k] = twiss.DDx[k] = twiss.Dz[k] = twiss.DDz[k] = 0;
        // This loop includes the end slot, so energy and momentum are zero there as well and the
        // stop can be recognised at the end of the line.
        beam.UnitKineticEnergy[k] = beam.UnitMomentum[k] = 0;
    }
    // Stops short of the end slot to keep the emittances, transmission and momentum values just
    // copied there.
    for (int k = unit + 1; k < end; ++k) {
        beam.ScatteredEmittanceX[k] = beam.ScatteredEmittanceZ[k] = 0;
        beam.Transmission[k] = beam.AverageDpp[k] = beam.DppSpread[k] = 0;
    }
}

bool HasBeamStopped(const Model& model, int slot)
{
    // The exact comparison works because ClearLineBehindStop assigns a literal 0. With scatterers
    // switched off the stored energies are ignored.
    return model.Options.ScatterersInBeam && model.Scattered.UnitKineticEnergy[slot] == 0;
}

}  // namespace kesta
