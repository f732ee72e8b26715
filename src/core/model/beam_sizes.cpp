/*
 * Converts between real and normalised coordinates and gives the half-widths and the centre of the
 * beam. Optics are read by slot and orbits by point; the two indices agree except on a display of
 * several turns, where the point is first mapped to its unit. With scatterers in the beam, the
 * single values of emittance, spread and mean momentum give way to values stored for each slot.
 */
#include "core/model/beam_sizes.h"

#include <cmath>

#include "core/model/unit_search.h"

namespace kesta {

Coordinate RealToNormalisedCoordinates(const Coordinate& real, const Twiss& twiss, Plane plane, int slot)
{
    const double rootBeta = std::sqrt(InPlane(plane, twiss.BetaX, twiss.BetaZ)[slot]);
    const double position = real.Position / rootBeta;
    // The position is already divided by √β here. With β = 4, α = 1, x = 2 and x′ = 0.5 the result
    // is (1, 0.5·2 + 1·1) = (1, 2).
    return {position, real.Angle * rootBeta + InPlane(plane, twiss.AlphaX, twiss.AlphaZ)[slot] * position};
}

Coordinate NormalisedToRealCoordinates(const Coordinate& normalised, const Twiss& twiss, Plane plane, int slot)
{
    const double rootBeta = std::sqrt(InPlane(plane, twiss.BetaX, twiss.BetaZ)[slot]);
    const double alpha = InPlane(plane, twiss.AlphaX, twiss.AlphaZ)[slot];
    // Takes α off before dividing, the exact reverse of the other direction: (1, 2) with β = 4 and
    // α = 1 gives back (2, 0.5).
    return {normalised.Position * rootBeta, (normalised.Angle - alpha * normalised.Position) / rootBeta};
}

Coordinate ComputeNormalisedDispersion(const Twiss& twiss, Plane plane, int slot)
{
    const Coordinate dispersion{InPlane(plane, twiss.Dx, twiss.Dz)[slot], InPlane(plane, twiss.DDx, twiss.DDz)[slot]};
    // Dispersion and its slope transform just as a position and an angle do.
    return RealToNormalisedCoordinates(dispersion, twiss, plane, slot);
}

Coordinate NormaliseOrbitAtUnit(const Model& model, Plane plane, int point)
{
    const Orbit& orbit = model.Orbit;
    const int slot = orbit.MultiTurnDisplay ? UnitOfPoint(point, model.Lattice.UnitCount) : point;
    return RealToNormalisedCoordinates(InPlane(plane, orbit.OrbitX, orbit.OrbitZ)[point], model.Twiss, plane, slot);
}

double GetBeamHalfSize(const Model& model, Plane plane, int slot)
{
    if (model.Options.RotationPlanesOn || model.Options.CoupledOpticsOn) {
        // Diagonal elements 1 and 3 are the squared sizes in the two planes. Beta and the
        // emittances play no part in this branch, so the sigma matrices must be up to date.
        const int row = plane == Plane::Horizontal ? 1 : 3;
        return std::sqrt(model.Sigma[slot](row, row));
    }
    const BeamAlongLine& line = model.Scattered;
    const double emittance = model.Options.ScatterersInBeam
                                 ? InPlane(plane, line.ScatteredEmittanceX, line.ScatteredEmittanceZ)[slot]
                                 : InPlane(plane, model.Beam.EmittanceH, model.Beam.EmittanceV);
    // Metres times mm mrad give mm²: β = 9 and an emittance of 4 make 6 mm.
    return std::sqrt(InPlane(plane, model.Twiss.BetaX, model.Twiss.BetaZ)[slot] * emittance);
}

double GetScaledBeamHalfSize(const Model& model, Plane plane, int slot)
{
    constexpr double Millimetre = 0.001;
    const double sigmas = InPlane(plane, model.Beam.EnvelopeSigmasH, model.Beam.EnvelopeSigmasV);
    return Millimetre * sigmas * GetBeamHalfSize(model, plane, slot);
}

double GetDispersionSize(const Model& model, Plane plane, int slot)
{
    const double spread = model.Options.ScatterersInBeam ? model.Scattered.DppSpread[slot] : model.Beam.MomentumSpread;
    // The spread counts as a full width, hence the half; dispersion may be negative, a width may
    // not. A dispersion of -2 m and a spread of 0.004 give 0.004 m.
    return std::abs(InPlane(plane, model.Twiss.Dx, model.Twiss.Dz)[slot]) * spread / 2;
}

double EnvelopeCentre(const Model& model, Plane plane, int point)
{
    const Orbit& orbit = model.Orbit;
    const int slot = orbit.MultiTurnDisplay ? UnitOfPoint(point, model.Lattice.UnitCount) : point;
    const double dispersion = InPlane(plane, model.Twiss.Dx, model.Twiss.Dz)[slot];
    // Returns before the track is looked at, so with scatterers neither the beam's own momentum
    // deviation nor an envelope put on the track has any effect.
    if (model.Options.ScatterersInBeam) return dispersion * model.Scattered.AverageDpp[slot];
    const double offMomentum = dispersion * model.Beam.MomentumDeviation;
    if (!orbit.EnvelopeOnTrack) return offMomentum;
    const double track = InPlane(plane, orbit.OrbitX, orbit.OrbitZ)[point].Position;
    // The dispersion shift is added only to a track flagged as on momentum; any other is taken as
    // it stands.
    return orbit.OrbitOnMomentum ? track + offMomentum : track;
}

}  // namespace kesta
