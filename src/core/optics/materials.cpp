/*
 * Computes what a layer of matter does to a charged particle, from a scatterer record, a thickness
 * and the particle's data, without keeping any state. Density turns lengths given per mass into
 * metres. The energy loss comes from the range table for protons in the listed materials, and
 * otherwise from the stopping power. The scattering functions share one Highland angle, which lets
 * ScatteringAngleRatio invert MultipleScatteringAngle.
 */
#include "core/optics/materials.h"

#include <utility>

#include "base/numbers.h"
#include "core/optics/interpolation.h"
#include "core/optics/range_energy_table.h"

namespace kesta {
namespace {

constexpr double CentimetresPerMetre = 100;
constexpr double GeVPerMeV = 1e-3;

using RangeColumn = double RangeEnergyRow::*;

// Lucite borrows the water column. A name has to match exactly; a material not found here falls
// back on the stopping power.
constexpr std::pair<std::string_view, RangeColumn> RangeColumns[] = {
    {"Water", &RangeEnergyRow::Water},         {"Lucite", &RangeEnergyRow::Water},
    {"Beryllium", &RangeEnergyRow::Beryllium}, {"Carbon", &RangeEnergyRow::Carbon},
    {"Aluminium", &RangeEnergyRow::Aluminium}, {"Copper", &RangeEnergyRow::Copper},
    {"Lead", &RangeEnergyRow::Lead},           {"Air", &RangeEnergyRow::Air},
    {"Iron", &RangeEnergyRow::Iron},           {"Tungsten", &RangeEnergyRow::Tungsten},
    {"Gold", &RangeEnergyRow::Gold},
};

/// Null for a material that the range table does not know.
RangeColumn RangeColumnOf(const ScattererRecord& material)
{
    for (const auto& [name, column] : RangeColumns) {
        if (material.MaterialName == name) return column;
    }
    return nullptr;
}

/// The mass behind each square centimetre of a metre of material [g/cm²/m].
double MassPerMetre(const ScattererRecord& material)
{
    // A density of 1 g/cm³ gives 100 g/cm² per metre.
    return material.Density * CentimetresPerMetre;
}

/// The electrons behind each square centimetre of a metre of material [mol/cm²/m].
double ElectronsPerMetre(const ScattererRecord& material)
{
    // The negated comparison also turns away a mass that is NaN.
    if (IsVacuum(material) || material.AtomicNumber <= 0 || !(material.AtomicMass > 0)) return 0;
    return MassPerMetre(material) * material.AtomicNumber / material.AtomicMass;
}

/// [GeV/c]
double WholeMomentum(const BeamParticle& particle)
{
    return NucleonCount(particle) * particle.Momentum;
}

/// The proton leaves with the energy that belongs to what is left of its range.
double LossFromRange(RangeColumn ranges, double massThickness, double energy)
{
    const double range = InterpolateInTable(RangeEnergyTable, &RangeEnergyRow::Energy, ranges, energy);
    // If the range is 30 g/cm² and the layer takes 10, the exit energy is the one whose range is
    // 20.
    const double residualRange = range - massThickness;
    // A residual range below the first row, negative ones included, means that the proton stops.
    // Without this test the interpolation would hold at the first row and leave it that row's
    // energy.
    if (residualRange < RangeEnergyTable.front().*ranges) return energy;
    return energy - InterpolateInTable(RangeEnergyTable, ranges, &RangeEnergyRow::Energy, residualRange);
}

/// The stopping power at the entry estimates the exit energy; the stopping power there gives the loss.
double LossFromStoppingPower(const ScattererRecord& material, double thickness, const BeamParticle& particle)
{
    const double energy = particle.KineticEnergy;
    const double exitEnergy = energy - StoppingPower(material, particle) * thickness;
    // A particle that would leave below the limit, or with a NaN energy, counts as stopped. This
    // also keeps the 1/β² of the stopping power away from zero or negative energies.
    if (!(exitEnergy >= LowestKineticEnergy)) return energy;
    // The stopping power at the lower exit energy can be the larger one, so the product may exceed
    // the energy at hand; the minimum caps it.
    return std::min(energy, StoppingPower(material, AtKineticEnergy(particle, exitEnergy)) * thickness);
}

/// The rms angle behind one radiation length [rad].
double HighlandAngle(const BeamParticle& particle)
{
    constexpr double HighlandEnergy = 0.0141;  // [GeV]
    // The absolute value keeps the angle positive for negative charges.
    return HighlandEnergy * std::abs(particle.ChargeState) / (WholeMomentum(particle) * particle.RelativisticBeta);
}

}  // namespace

bool IsVacuum(const ScattererRecord& material)
{
    return material.MaterialName == "Vacuum" || !(material.Density > 0);
}

bool IsProton(const BeamParticle& particle)
{
    return particle.ParticleName == "proton";
}

BeamParticle AtKineticEnergy(BeamParticle particle, double kineticEnergy)
{
    // The parameter is a copy, so the caller's particle keeps its energy.
    particle.KineticEnergy = kineticEnergy;
    ComputeRelativisticData(particle, EnergyFrom::KineticEnergy, 0);
    return particle;
}

InteractionLengths MaterialLengths(const ScattererRecord& material)
{
    if (IsVacuum(material)) return {};
    // The division leaves metres: 36 g/cm² at a density of 2 g/cm³ is 36 / 200 = 0.18 m.
    const double radiation = material.RadiationLength / MassPerMetre(material);
    const double collision = material.CollisionLength / MassPerMetre(material);
    // A value of 0 means no inelastic process, and then the whole collision rate counts as
    // elastic.
    const double inelastic = material.InelasticLength / MassPerMetre(material);

    // The rates add: 1/collision = 1/inelastic + 1/elastic.
    if (inelastic == 0) return {radiation, collision, 0, collision};
    // Here no rate is left for elastic collisions, and the formula below would divide by 0 or give
    // a negative length.
    if (inelastic <= collision) return {radiation, collision, collision, 0};
    // With a collision length of 0.4 m and an inelastic one of 0.6 m, the elastic one is 0.24 /
    // 0.2 = 1.2 m.
    return {radiation, collision, inelastic, inelastic * collision / (inelastic - collision)};
}

double SurvivingFraction(const ScattererRecord& material, double thickness)
{
    const double inelasticLength = MaterialLengths(material).Inelastic;
    // One inelastic length leaves 1/e of the beam, about 37%.
    return inelasticLength > 0 && thickness > 0 ? std::exp(-thickness / inelasticLength) : 1;
}

double StoppingPower(const ScattererRecord& material, const BeamParticle& particle)
{
    constexpr double BetheConstant = 0.307;         // 4π·N·r²·mc² of the electron [MeV cm²/mol]
    constexpr double TwiceElectronMass = 1.022008;  // [MeV]
    const double electrons = ElectronsPerMetre(material);
    // Leaving here also keeps an atomic number of 0 out of the mean excitation energy, by which
    // the logarithm's argument is divided.
    if (electrons == 0) return 0;

    // Carbon, with atomic number 6, gets about 8e-5 MeV, or 80 eV.
    const double meanExcitation = 16e-6 * std::pow(material.AtomicNumber, 0.9);  // [MeV]
    const double betaSq = Square(particle.RelativisticBeta);
    const double largestTransfer = TwiceElectronMass * betaSq * Square(particle.RelativisticGamma);
    // Far below the formula's range the logarithm turns negative, but matter never accelerates.
    const double stoppingNumber = std::max(0.0, std::log(largestTransfer / meanExcitation) - betaSq);
    const double loss = BetheConstant * electrons * Square(particle.ChargeState) / betaSq * stoppingNumber;
    // The loss so far is that of the whole particle in MeV/m.
    return loss * GeVPerMeV / NucleonCount(particle);
}

double EnergyLossInMaterial(const ScattererRecord& material, double thickness, const BeamParticle& particle)
{
    if (IsVacuum(material) || !(thickness > 0)) return 0;
    const RangeColumn ranges = RangeColumnOf(material);
    // From the table's last energy on, the interpolation would hold the range constant, so the
    // stopping power takes over.
    if (ranges && IsProton(particle) && particle.KineticEnergy < RangeEnergyTable.back().Energy) {
        return LossFromRange(ranges, thickness * MassPerMetre(material), particle.KineticEnergy);
    }
    return LossFromStoppingPower(material, thickness, particle);
}

double EnergyStragglingVariance(const ScattererRecord& material, double thickness, const BeamParticle& particle)
{
    constexpr double BohrConstant = 0.1569 * Square(GeVPerMeV);  // 4π·N·r²·(mc²)² of the electron [GeV² cm²/mol]
    if (!(thickness > 0)) return 0;
    const double relativistic = (1 - Square(particle.RelativisticBeta) / 2) * Square(particle.RelativisticGamma);
    return BohrConstant * Square(particle.ChargeState) * ElectronsPerMetre(material) * thickness * relativistic;
}

double MultipleScatteringAngle(const ScattererRecord& material, double thickness, const BeamParticle& particle)
{
    const double radiationLength = MaterialLengths(material).Radiation;
    if (!(radiationLength > 0 && thickness > 0)) return 0;
    const double t = thickness / radiationLength;
    // The logarithm corrects the plain square root: at t = 1 the factor is 1, at t = 0.1 it is
    // 8/9.
    return HighlandAngle(particle) * std::sqrt(t) * (1 + std::log10(t) / 9);
}

double ScatteringAngleRatio(const ScattererRecord& material, double thetaSq, const BeamParticle& particle)
{
    if (!(thetaSq > 0)) return 0;
    const double estimate = MaterialLengths(material).Radiation * thetaSq / Square(HighlandAngle(particle));
    // If the estimate is 0.1 radiation lengths, the factor 8/9 yields just 0.79 of the wanted mean
    // square, and the division raises the thickness to about 0.127 radiation lengths.
    const double obtained = Square(MultipleScatteringAngle(material, estimate, particle));
    return obtained > 0 ? estimate * thetaSq / obtained : NoScatteringThickness;
}

double ElasticScatteringProbability(double step, double elasticLength)
{
    constexpr double MostCollisions = 100;  // beyond this mean, a single one does not happen
    if (!(elasticLength > 0)) return 0;
    const double mean = step / elasticLength;
    // The Poisson probability of exactly one event: it peaks at 0.37 for a mean of 1 and falls off
    // on both sides.
    return mean > MostCollisions ? 0 : mean * std::exp(-mean);
}

double ElasticScatteringAngle(const ScattererRecord& material, const BeamParticle& particle)
{
    // The diffraction peak exp(−b·p²·θ²) is a Gaussian in each plane.
    const double slope = material.NuclearElasticSlope;
    // In one plane the variance is 1/(2·b·p²): a slope of 8 and a momentum of 5 give 0.25 / 5 =
    // 0.05 rad.
    return slope > 0 ? std::sqrt(0.5 / slope) / WholeMomentum(particle) : 0;
}

}  // namespace kesta
