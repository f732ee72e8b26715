#include "core/optics/space_charge.h"

#include "base/numbers.h"
#include "core/model/range_statistics.h"
#include "core/optics/image_coefficients.h"
#include "core/optics/lattice_matrices.h"
#include "core/optics/plane_twiss.h"
#include "core/optics/scatterers.h"

namespace kesta {
namespace {

/// A half-size [m] or a defocusing gradient [1/m²] in each plane.
struct PerPlane {
    double X = 0, Z = 0;
};

PerPlane operator+(const PerPlane& a, const PerPlane& b)
{
    return {a.X + b.X, a.Z + b.Z};
}

PerPlane ForBothPlanes(auto value)
{
    return {value(Plane::Horizontal), value(Plane::Vertical)};
}

/// The two parts of the beam's half-size [m], each the mean of a unit's two ends.
struct BeamSize {
    double Betatron;    ///< one sigma
    double Dispersive;  ///< of half the full momentum spread; never negative
};

BeamSize MeanBeamSize(const Model& model, int unit, Plane plane)
{
    const PlaneTwiss entry = PlaneTwissAt(model.Twiss, unit, plane), exit = PlaneTwissAt(model.Twiss, unit + 1, plane);
    const double emittance = InPlane(plane, model.Beam.EmittanceH, model.Beam.EmittanceV) / MmMradPerMetreRadian;
    return {.Betatron = (std::sqrt(emittance * entry.Beta) + std::sqrt(emittance * exit.Beta)) / 2,
            .Dispersive = std::abs((entry.D + exit.D) / 2 * model.Beam.MomentumSpread / 2)};
}

// The three terms that follow are gradients in units of μ0·I/(π·Bρ).

/// The field inside a uniform elliptic beam, whose edge lies at two sigma. Its magnetic part cancels all but 1/γ².
PerPlane DirectTerm(const Model& model, int unit)
{
    const auto [a, b] = ForBothPlanes([&](Plane plane) {
        const BeamSize size = MeanBeamSize(model, unit, plane);
        return std::hypot(2 * size.Betatron, size.Dispersive);
    });
    const double strength = model.Beam.DistributionFormFactor / (Square(model.Beam.Particle.RelativisticGamma) - 1);
    return {strength / (a * (a + b)), strength / (b * (a + b))};
}

/// The charges that the beam draws into conducting walls at the distances `h`.
PerPlane ElectricImageTerm(const PerPlane& h, double beta, bool incoherent)
{
    const double scaleX = 1 / Square(beta * h.X), scaleZ = 1 / Square(beta * h.Z);
    if (!incoherent) return {ImageCoefficient2(h.Z, h.X) * scaleX, ImageCoefficient2(h.X, h.Z) * scaleZ};
    const double coefficient = ImageCoefficient1(h.X, h.Z);
    return {-coefficient * scaleX, coefficient * scaleZ};
}

/// The beam current mirrored in the pole faces of a bend, which defocuses towards the poles.
PerPlane MagneticImageTerm(const Unit& bend, bool incoherent)
{
    const double towardsPoles = Square(Pi / bend.MagnetGap) / (incoherent ? 24 : 16);
    const double alongPoles = incoherent ? -towardsPoles : 0;
    return bend.BendAngleV != 0 ? PerPlane{towardsPoles, alongPoles} : PerPlane{alongPoles, towardsPoles};
}

double LargestBeta(const Model& model, Plane plane)
{
    return ArrayExtremes(InPlane(plane, model.Twiss.BetaX, model.Twiss.BetaZ), 1, model.Lattice.UnitCount).Maximum;
}

/// The RF cage follows the beam's envelope at a clearance that is constant, or shrinks with √β from its full value.
double CageHalfAperture(const Model& model, int unit, Plane plane, const PerPlane& largestBeta)
{
    const BeamSize size = MeanBeamSize(model, unit, plane);
    const double sigmas = InPlane(plane, model.Beam.EnvelopeSigmasH, model.Beam.EnvelopeSigmasV);
    double clearance = model.SpaceCharge.RFCageClearance;
    if (model.SpaceCharge.RFCageClearanceScaled) {
        const double beta = PlaneTwissAt(model.Twiss, unit, plane).Beta;
        clearance *= std::sqrt(beta / InPlane(plane, largestBeta.X, largestBeta.Z));
    }
    return sigmas * size.Betatron + size.Dispersive + clearance;
}

double ChamberHalfAperture(const Unit& unit, Plane plane)
{
    const Walls& walls = InPlane(plane, unit.ChamberWallsH, unit.ChamberWallsV);
    return std::abs(walls.High - walls.Low) / 2;
}

/// None if a wall or a pole lies on the axis.
std::optional<PerPlane> ImageTerms(const Model& model, int slot, const Unit& unit, const PerPlane& largestBeta)
{
    const bool incoherent = model.SpaceCharge.IncoherentSpaceChargeOn;
    const PerPlane h = ForBothPlanes([&](Plane plane) {
        return model.SpaceCharge.SpaceChargeRFCage ? CageHalfAperture(model, slot, plane, largestBeta)
                                                   : ChamberHalfAperture(unit, plane);
    });
    if (Square(h.X) == 0 || Square(h.Z) == 0) return std::nullopt;
    const PerPlane electric = ElectricImageTerm(h, model.Beam.Particle.RelativisticBeta, incoherent);
    if (!IsBend(unit.Kind())) return electric;
    if (!(unit.MagnetGap > 0)) return std::nullopt;
    return electric + MagneticImageTerm(unit, incoherent);
}

Matrix6 BuildSpaceChargeMatrix(const Model& model, int slot, const Unit& unit, const PerPlane& terms)
{
    constexpr double Mu0 = 4e-7 * Pi;  // [T·m/A]
    const double scale = Mu0 * model.Beam.BeamCurrent / (Pi * model.Beam.Particle.MagneticRigidity);
    MatrixConditions conditions = ConditionsAtUnit(model, slot);
    conditions.SpaceChargeKx = scale * terms.X;
    conditions.SpaceChargeKz = scale * terms.Z;
    return IsBend(unit.Kind()) ? BuildBendMatrix(unit, conditions)
                               : BuildQuadrupoleMatrix(unit.UnitLength, unit.QuadGradient, conditions);
}

}  // namespace

Status ComputeSpaceChargeMatrices(Model& model)
{
    const PerPlane largestBeta = ForBothPlanes([&](Plane plane) { return LargestBeta(model, plane); });
    for (int k = 1; k <= model.Lattice.UnitCount; ++k) {
        const Unit unit = GetUnit(model.Lattice, k);
        if (unit.UnitLength == 0) continue;
        PerPlane terms = model.SpaceCharge.IncoherentSpaceChargeOn ? DirectTerm(model, k) : PerPlane{};
        if (model.SpaceCharge.SpaceChargeImageForces) {
            const std::optional<PerPlane> images = ImageTerms(model, k, unit, largestBeta);
            if (!images) return Status::Incomplete;
            terms = terms + *images;
        }
        model.UnitMatrix[k] = BuildSpaceChargeMatrix(model, k, unit, terms);
    }
    StoreUncoupledProduct(model.Lattice, model.UnitMatrix);
    return Status::Ok;
}

}  // namespace kesta
