/*
 * Designs a nozzle that spreads a beam evenly over a field with a flat foil, a shaped foil and an
 * energy equaliser. A polynomial in the source position gives the wanted θ² on a grid over the
 * beam; `ComputeFieldMaps` sums the light of those sources on the irradiated plane, and
 * `ComputeScattererProfiles` turns the same θ² into thicknesses. The state is shared through
 * `model.Scatterer`, the lattice lengths and the propagated energies. After a length changes, the
 * optics must be propagated again before the beam at the shaped foil is read, and the grids and
 * reference angle must exist before the angle map is made.
 */
#include "core/aids/scatterer_design.h"

#include <cmath>
#include <limits>

#include "base/numbers.h"
#include "base/parallel.h"
#include "core/editor/material_table.h"
#include "core/model/points.h"
#include "core/optics/lattice_matrices.h"
#include "core/optics/materials.h"
#include "core/optics/scatterers.h"
#include "core/optics/twiss.h"
#include "core/studies/relativistic_data.h"

namespace kesta {
namespace {

// Indices into `ScattererTable`, counted from 1; they are not unit numbers, which `FlatFoil`,
// `ShapedFoil` and `Equaliser` give.
constexpr int FlatFoilEntry = 1, ShapedFoilEntry = 2, EqualiserEntry = 3;
constexpr int N = ScattererGridPoints;

const ScattererRecord& Entry(const Model& model, int entry)
{
    return model.Tables.ScattererTable[entry];
}

double Length(const Model& model, ScattererUnit unit)
{
    return model.Lattice.UnitLength[unit];
}

void Propagate(Model& model)
{
    // The matrices come first because the Twiss propagation runs through them; a changed unit
    // length has no effect on the optics until both have run.
    BuildAllUnitMatrices(model);
    // A beam that stops in a scatterer shows so where BeamStopsInNozzle looks, which the design's commands ask.
    (void)PropagateTwiss(model, Study::Line, 1, NozzleUnitCount);
}

/// A scatterer entry of a material from the table, with that material's data for protons.
ScattererRecord NozzleScatterer(int unit, std::string_view name, std::string_view material, std::string_view shape,
                                double radiationMetres)
{
    ScattererRecord entry{.UnitIndex = unit, .UnitName = name, .UnitType = UnitKind::Scatterer};
    // The lookup is dereferenced untested, so `material` must be a name that the material table
    // holds.
    const Material& m = *FindMaterial(material);
    SetMaterial(entry, m);
    entry.Density = m.GeVDefaults.Density;
    entry.RadiationLength = m.GeVDefaults.RadiationLength;
    entry.CollisionLength = m.GeVDefaults.CollisionLength;
    entry.InelasticLength = 0;
    entry.RadiationLengthMetres = radiationMetres;
    entry.ShapeText = shape;
    return entry;
}

/// One plane's share of a source's intensity at a field point: the scattered ellipse's density at the source's
/// position s and the angle (S − s)/L that reaches S. Millimetres and milliradians throughout.
double PlaneFactor(double s, double fieldPoint, double inverseLength, double emittance, double beta, double alpha,
                   double gamma)
{
    // Millimetres divided by metres give milliradians, so a source at 10 mm reaches a field point
    // at 50 mm over 2 m with u = 20 mrad.
    const double u = (fieldPoint - s) * inverseLength;
    const double e = (gamma * s * s + 2 * alpha * s * u + beta * u * u) / (2 * emittance);
    // exp(−20) is about 2e-9, so sources beyond the cut add nothing noticeable. The exact 0 also
    // lets the summing loop skip the work for such a source.
    return e <= 20 ? std::exp(-e) : 0;
}

/// Steps 6 on of the design computation: the centre line, the grids, the reference angle, the map and the rows.
void DeriveDesign(Model& model, double t10, const BeamParticle& atFoil);

double SumOf(const GridLine& line, int last)
{
    double sum = 0;
    for (int i = 1; i <= last; ++i) sum += line[i];
    return sum;
}

}  // namespace

// The slot behind the last nozzle unit holds the overall length, not a unit. With the default
// lengths, 2.5 − (0.005 + 0.3 + 0.005 + 0) = 2.19 m. Call this after changing a unit in front, or
// the irradiated plane moves.
void FitMainDrift(Lattice& lattice)
{
    double front = 0;
    for (int k = FlatFoil; k < MainDrift; ++k) front += lattice.UnitLength[k];
    lattice.UnitLength[MainDrift] = lattice.UnitLength[NozzleUnitCount + 1] - front;
}

void MatchFlatFoilMaterial(Model& model)
{
    auto& table = model.Tables.ScattererTable;
    // Both references point into the same table, so the copy is made in place. The flat foil keeps
    // its own unit index, name and shape text.
    const ScattererRecord& shaped = table[ShapedFoilEntry];
    ScattererRecord& flat = table[FlatFoilEntry];
    flat.MaterialName = shaped.MaterialName;
    flat.AtomicNumber = shaped.AtomicNumber;
    flat.AtomicMass = shaped.AtomicMass;
    flat.NuclearElasticSlope = shaped.NuclearElasticSlope;
    flat.Density = shaped.Density;
    flat.RadiationLength = shaped.RadiationLength;
    flat.CollisionLength = shaped.CollisionLength;
    flat.InelasticLength = 0;
    flat.RadiationLengthMetres = shaped.RadiationLengthMetres;
}

void SetDefaultScattererSystem(Model& model)
{
    const Unit blank = BlankUnit(model.Settings);
    const auto unit = [&blank](std::string_view name, UnitKind kind, double length) {
        Unit u = blank;
        u.UnitName = name;
        u.UnitType = kind;
        u.UnitLength = length;
        return u;
    };
    const Unit units[] = {unit("Flat foil", UnitKind::Scatterer, 0.005), unit("Inter-drift", UnitKind::Drift, 0.3),
                          unit("Shaped foil", UnitKind::Scatterer, 0.005), unit("E-Equaliser", UnitKind::Scatterer, 0),
                          unit("Main drift", UnitKind::Drift, 2.19)};
    SetUnits(model.Lattice, units, blank);
    // The overall length goes behind the five units, where `FitMainDrift` and
    // `TenPercentThickness` read it.
    model.Lattice.UnitLength[NozzleUnitCount + 1] = 2.5;

    auto& table = model.Tables.ScattererTable;
    table[ShapedFoilEntry] = NozzleScatterer(ShapedFoil, "Shaped foil", "Lead", "Shaped", 0.0056);
    table[EqualiserEntry] = NozzleScatterer(Equaliser, "E-Equaliser", "Aluminium", "Shaped", 0.089);
    table[FlatFoilEntry] = NozzleScatterer(FlatFoil, "Flat foil", "Lead", "Flat", 0.0056);
    MatchFlatFoilMaterial(model);

    BeamParticle& particle = model.Beam.Particle;
    particle.ParticleName = "proton";
    particle.ParticleItem = 1;
    particle.RestMass = 0.938255;
    particle.ChargeState = 1;
    particle.NeutronNumber = 0;
    particle.KineticEnergy = 0.25;
    model.Beam.EmittanceH = model.Beam.EmittanceV = 5;
    model.Beam.MomentumDeviation = model.Beam.MomentumSpread = 0;
    model.Start.TwissStartValues = model.Settings.DefaultTwissStart;
    model.Start.TwissStartUnit = 1;
    PutTwissPoint(model.Twiss, 1, model.Start.TwissStartValues);
    model.State.ResultValid[Result::Lattice] = true;
    model.State.LatticeCheckedOk = true;
    model.Options.ScatterersInBeam = true;

    ScattererDesign& d = model.Scatterer;
    // The reset must come before the polynomial is written, as it would wipe the constant term.
    // `particle` is a reference into the model, so the scattering angles below see what
    // `ComputeRelativisticData` leaves there.
    d = ScattererDesign{};
    ComputeRelativisticData(model);
    // Independent scatterings add in squares, so the constant term is the sum of both θ² on the
    // axis. It uses the incident beam here, as no energy at the foil has been propagated yet.
    d.ScatterPolynomial[0] =
        Square(MultipleScatteringAngle(Entry(model, EqualiserEntry), Length(model, Equaliser), particle)) +
        Square(MultipleScatteringAngle(Entry(model, ShapedFoilEntry), Length(model, ShapedFoil), particle));
}

double TenPercentThickness(const Model& model)
{
    const ScattererRecord& foil = Entry(model, ShapedFoilEntry);
    const BeamParticle& particle = model.Beam.Particle;
    const double overall = model.Lattice.UnitLength[NozzleUnitCount + 1];
    // The search ends at the longest nozzle, whatever length it is given, so that no length can hold it for long.
    constexpr int LastStep = static_cast<int>(LongestNozzle * 1000);
    // Each thickness is worked out from the integer step, so rounding does not pile up over
    // thousands of steps. For 0.25 GeV the search stops at the first millimetre step that costs at
    // least 0.025 GeV.
    for (int i = 1; i <= LastStep && 0.001 * i <= overall; ++i) {
        if (EnergyLossInMaterial(foil, 0.001 * i, particle) >= 0.1 * particle.KineticEnergy) return 0.001 * i;
    }
    return overall;
}

bool BeamStopsInNozzle(const Model& model)
{
    // The negated comparison counts a NaN energy at the shaped foil as a stopped beam too. The
    // answer describes the last propagation, not lengths changed since.
    return HasBeamStopped(model, MainDrift) || !(model.Scattered.UnitKineticEnergy[ShapedFoil] > 0);
}

BeamParticle BeamAtShapedFoil(const Model& model)
{
    // The energy comes from the last propagation and lies below the incident one by what the flat
    // foil took. Changing the flat foil without propagating leaves it out of date.
    return AtKineticEnergy(model.Beam.Particle, model.Scattered.UnitKineticEnergy[ShapedFoil]);
}

void ComputeScattererDesign(Model& model)
{
    ScattererDesign& d = model.Scatterer;
    Lattice& lattice = model.Lattice;
    const BeamParticle& particle = model.Beam.Particle;
    const double energy = particle.KineticEnergy;
    const ScattererRecord& foil = Entry(model, ShapedFoilEntry);
    const ScattererRecord& equaliser = Entry(model, EqualiserEntry);
    const double t10 = TenPercentThickness(model);
    const double allowed = d.MaxEnergyLossFraction * energy;
    const auto loss = [&particle](const ScattererRecord& m, double t) { return EnergyLossInMaterial(m, t, particle); };
    // The equaliser is the first to go when both together cost too much. Its length passes to the
    // main drift, so the nozzle keeps its overall length.
    if (loss(equaliser, lattice.UnitLength[Equaliser]) + loss(foil, lattice.UnitLength[ShapedFoil]) > allowed) {
        lattice.UnitLength[MainDrift] += lattice.UnitLength[Equaliser];
        lattice.UnitLength[Equaliser] = 0;
    }
    // Tested again because the foil alone may still be over the limit. With 0.010 m of foil and a
    // `t10` of 0.010 m, 0.008 m stays and 0.002 m goes to the flat foil.
    if (loss(foil, lattice.UnitLength[ShapedFoil]) > allowed) {
        // The foil's material moves to the flat foil; the sum on the axis stays.
        lattice.UnitLength[FlatFoil] += lattice.UnitLength[ShapedFoil] - 0.8 * t10;
        lattice.UnitLength[ShapedFoil] = 0.8 * t10;
    }
    // Must follow the thinning above, since the flat foil's new thickness sets the energy with
    // which the beam reaches the shaped foil.
    Propagate(model);

    const BeamParticle atFoil = BeamAtShapedFoil(model);
    // Only the constant term is tied to the thicknesses on the axis; the position-dependent
    // coefficients stay as they were.
    d.ScatterPolynomial[0] = Square(MultipleScatteringAngle(equaliser, lattice.UnitLength[Equaliser], atFoil)) +
                             Square(MultipleScatteringAngle(foil, lattice.UnitLength[ShapedFoil], atFoil));
    DeriveDesign(model, t10, atFoil);
}

void DeriveScattererDesign(Model& model)
{
    // Unlike `ComputeScattererDesign`, this writes neither lengths nor polynomial, but the
    // energies still have to be propagated before the beam at the foil can be read.
    Propagate(model);
    DeriveDesign(model, TenPercentThickness(model), BeamAtShapedFoil(model));
}

namespace {

void DeriveDesign(Model& model, double t10, const BeamParticle& atFoil)
{
    ScattererDesign& d = model.Scatterer;
    const Lattice& lattice = model.Lattice;
    const ScattererRecord& foil = Entry(model, ShapedFoilEntry);
    // `ScatteringAngleRatio` serves as the inverse of the scattering angle: it gives the thickness
    // of foil that produces a wanted θ². The line on the axis is then that thickness plus the flat
    // foil.
    d.CentreLineThickness = lattice.UnitLength[FlatFoil] + ScatteringAngleRatio(foil, d.ScatterPolynomial[0], atFoil);
    d.FieldGridStep = d.FieldDiameter * 750 / N;  // [mm]: the field grid reaches 1.5 field radii
    // Emittance in mm·mrad times beta in metres gives mm², so 5 × 5 makes a sigma of 5 mm. The
    // wider plane sets the step, so one square grid covers both.
    const double sigma = std::max(std::sqrt(model.Beam.EmittanceH * model.Twiss.BetaX[1]),
                                  std::sqrt(model.Beam.EmittanceV * model.Twiss.BetaZ[1]));  // [mm]
    d.BeamGridStep = d.CollimatorRadiusSigmas * sigma / N;
    for (int i = 1; i <= N; ++i) {
        // Points lie at cell centres, so point 1 is half a step off the axis and stands in for the
        // axis wherever a central value is needed.
        d.BeamGridX[i] = d.BeamGridY[i] = (i - 0.5) * d.BeamGridStep;
        d.BeamGridX2[i] = d.BeamGridY2[i] = Square(d.BeamGridX[i]);
        d.FieldGridX[i] = d.FieldGridY[i] = (i - 0.5) * d.FieldGridStep;
    }
    // Has to precede the map, which is clipped at a multiple of this value.
    d.ReferenceAngleSq = Square(MultipleScatteringAngle(foil, t10, atFoil));
    ComputeScatterAngleMap(model);
    FillDesignParameterRows(model);
    // A field summed for the earlier design no longer belongs to these grids and is cleared until
    // `ComputeFieldMaps` runs again.
    d.FieldDistributionH.Fill(0);
    d.FieldDistributionV.Fill(0);
}

}  // namespace

void ComputeScatterAngleMap(Model& model)
{
    ScattererDesign& d = model.Scatterer;
    d.AngleClipFactor = 3;
    const auto& a = d.ScatterPolynomial;
    const double ceiling = d.AngleClipFactor * d.ReferenceAngleSq;
    for (int i = 1; i <= N; ++i) {
        for (int j = 1; j <= N; ++j) {
            // mm² become m², so the coefficients work in metres. With a[0] = 1e-4, a[1] = −0.01
            // and the rest 0, a source at x = 50 mm gets 1e-4 − 0.01 × 0.0025 = 7.5e-5 rad².
            const double x = d.BeamGridX[i] * d.BeamGridX[i] * 1e-6, y = d.BeamGridY[j] * d.BeamGridY[j] * 1e-6;
            const double thetaSq = a[0] + a[1] * x + a[2] * y + a[3] * x * x + a[4] * y * y;
            // The inner maximum keeps the upper bound from falling below the lower one, which
            // `std::clamp` does not allow.
            d.ScatterAngleMap[i][j] = std::clamp(thetaSq, 0.0, std::max(ceiling, 0.0));
        }
    }
}

double ComputeFieldMaps(Model& model)
{
    // Callers may have changed drifts or foils since the last propagation, so the optics are
    // brought up to date before the beam is blown up at the foil.
    Propagate(model);
    ScattererDesign& d = model.Scatterer;
    using M = ScatteredMap;
    for (int i = 1; i <= N; ++i) {
        for (int j = 1; j <= N; ++j) {
            const double thetaSq = d.ScatterAngleMap[i][j];
            const BeamEllipse x = BlowUpEmittanceInScatterer(model, Plane::Horizontal, ShapedFoil, thetaSq);
            const BeamEllipse z = BlowUpEmittanceInScatterer(model, Plane::Vertical, ShapedFoil, thetaSq);
            // Converted here once, so that `PlaneFactor` can mix it with positions in millimetres
            // and angles in milliradians.
            d.Map(M::EmittanceX)[i][j] = x.Emittance * MmMradPerMetreRadian;
            d.Map(M::BetaX)[i][j] = x.Beta;
            d.Map(M::AlphaX)[i][j] = x.Alpha;
            d.Map(M::GammaX)[i][j] = x.Gamma();
            d.Map(M::EmittanceZ)[i][j] = z.Emittance * MmMradPerMetreRadian;
            d.Map(M::BetaZ)[i][j] = z.Beta;
            d.Map(M::AlphaZ)[i][j] = z.Alpha;
            d.Map(M::GammaZ)[i][j] = z.Gamma();
        }
    }
    // The edge of the grid is the collimator radius; points in the corner of the square beyond
    // this circle are left out of the sum.
    const double radiusSq = Square(N * d.BeamGridStep);
    const double drift = model.Lattice.UnitLength[MainDrift];
    const double inverse = 1 / drift;
    // The area of a source cell times that of a field cell over the drift squared, common to all
    // terms and so applied once after the sum.
    const double scale = Square(d.BeamGridStep) * Square(d.FieldGridStep) / Square(drift);
    // Each field point sums its sources in the same order whichever thread takes it, so the field is bit for bit
    // what one thread gives; a source's own factors at the axis are worked out again by each thread.
    GridLine h{}, v{};
    // Kept between calls, so repeated evaluations, as in a shape fit, do not start new threads
    // each time.
    static WorkerPool pool;
    // The work is divided over field points, not sources: each range runs through all sources but
    // fills only its own l. That is what keeps the final writes to `h` and `v` apart without a
    // lock.
    ParallelRanges(pool, 1, N, 2, [&](int first, int last) {
        GridLine ownH{}, ownV{};  // apart from the others' lines until the end, so no thread waits on another's
        for (int i = 1; i <= N; ++i) {
            for (int j = 1; j <= N; ++j) {
                if (d.BeamGridX2[i] + d.BeamGridY2[j] > radiusSq) continue;
                const double sx = d.BeamGridX[i], sy = d.BeamGridY[j];
                const double ex = d.Map(M::EmittanceX)[i][j], bx = d.Map(M::BetaX)[i][j], ax = d.Map(M::AlphaX)[i][j],
                             gx = d.Map(M::GammaX)[i][j];
                const double ez = d.Map(M::EmittanceZ)[i][j], bz = d.Map(M::BetaZ)[i][j], az = d.Map(M::AlphaZ)[i][j],
                             gz = d.Map(M::GammaZ)[i][j];
                // A source and its mirror image across the axis of each plane; the other plane's mirror counts
                // twice.
                const auto both = [inverse](double s, double at, double e, double b, double a, double g) {
                    return PlaneFactor(s, at, inverse, e, b, a, g) + PlaneFactor(-s, at, inverse, e, b, a, g);
                };
                // The horizontal line is taken at the y point nearest the axis, where a source and
                // its mirror image give nearly the same, hence the factor 2. It does not depend on
                // l and is therefore worked out outside the inner loop.
                const double yAtAxis = 2 * PlaneFactor(sy, d.FieldGridY[1], inverse, ez, bz, az, gz);
                const double xAtAxis = 2 * PlaneFactor(sx, d.FieldGridX[1], inverse, ex, bx, ax, gx);
                for (int l = first; l <= last; ++l) {
                    if (yAtAxis > 0) ownH[l] += both(sx, d.FieldGridX[l], ex, bx, ax, gx) * yAtAxis;
                    if (xAtAxis > 0) ownV[l] += both(sy, d.FieldGridY[l], ez, bz, az, gz) * xAtAxis;
                }
            }
        }
        // The ranges do not overlap, so each element is written by one thread only.
        for (int l = first; l <= last; ++l) h[l] = ownH[l], v[l] = ownV[l];
    });
    for (int l = 1; l <= N; ++l) {
        d.FieldDistributionH[l] = scale * h[l];
        d.FieldDistributionV[l] = scale * v[l];
    }
    // The field radius is 13.3 cells of the field grid; an axis without intensity has no efficiency.
    const auto share = [](const GridLine& line) {
        const double all = SumOf(line, N);
        return all > 0 ? SumOf(line, 14) / all : 0.0;
    };
    // The product treats the two planes as independent: 0.8 of the horizontal line and 0.9 of the
    // vertical one inside the radius give 0.72.
    d.FieldEfficiency = share(d.FieldDistributionH) * share(d.FieldDistributionV);
    return d.FieldEfficiency;
}

bool ComputeScattererProfiles(Model& model, const DegenerateQuestion& goOnWithoutEqualiser)
{
    ScattererDesign& d = model.Scatterer;
    // Taken as a copy before any length changes, so all points are worked out with the same beam
    // energy.
    const BeamParticle atFoil = BeamAtShapedFoil(model);
    const ScattererRecord& foil = Entry(model, ShapedFoilEntry);
    const ScattererRecord& equaliser = Entry(model, EqualiserEntry);
    // Row or column 1 of the map serves as the axis. At i = 1 both sections read the same element
    // and so share their centre thickness.
    const auto axisAngle = [&d](bool horizontal, int i) {
        return horizontal ? d.ScatterAngleMap[i][1] : d.ScatterAngleMap[1][i];
    };
    // Results gather in local lines and reach the design only at the end, so a declined question
    // leaves it untouched.
    GridLine foilH{}, foilV{}, equaliserH{}, equaliserV{};
    const auto foilOnly = [&](int i) {
        foilH[i] = ScatteringAngleRatio(foil, axisAngle(true, i), atFoil);
        foilV[i] = ScatteringAngleRatio(foil, axisAngle(false, i), atFoil);
        equaliserH[i] = equaliserV[i] = 0;
    };
    const double f = d.PartitionFactor;
    // The smallest scattering that the map asks for; a point that asks for none has no thickness to share.
    double smallest = std::numeric_limits<double>::infinity();
    for (const GridLine& row : d.ScatterAngleMap) {
        for (const double value : row) {
            if (value > 0) smallest = std::min(smallest, value);
        }
    }
    // If the whole map is 0, the minimum is still infinite and would make the shared thicknesses
    // below meaningless; the foil alone handles that case.
    if (f <= 0 || !std::isfinite(smallest)) {
        for (int i = 1; i <= N; ++i) foilOnly(i);
    } else if (f >= 1) {
        for (int i = 1; i <= N; ++i) {
            equaliserH[i] = ScatteringAngleRatio(equaliser, axisAngle(true, i), atFoil);
            equaliserV[i] = ScatteringAngleRatio(equaliser, axisAngle(false, i), atFoil);
        }
    } else {
        // The equaliser takes the share f of the smallest scattering, the foil the rest.
        const double tF = ScatteringAngleRatio(foil, (1 - f) * smallest, atFoil);
        const double tE = ScatteringAngleRatio(equaliser, f * smallest, atFoil);
        const double lossF = EnergyLossInMaterial(foil, tF, atFoil),
                     lossE = EnergyLossInMaterial(equaliser, tE, atFoil);
        const double kept = lossF + lossE;  // ΔE0, lost at every point
        // From here loss and θ² are treated as proportional to thickness, with rates r and s per
        // unit of thickness taken at the working point.
        const double rF = lossF / tF, rE = lossE / tE;
        const double sF = Square(MultipleScatteringAngle(foil, tF, atFoil)) / tF;
        const double sE = Square(MultipleScatteringAngle(equaliser, tE, atFoil)) / tE;
        const double det = rF * sE - rE * sF;
        // A determinant near 0 means that both materials trade scattering for loss alike, so no
        // pair can meet both conditions. The second test also catches thicknesses of 0, whose
        // rates are NaN and pass the first comparison.
        if (std::abs(det) < 1e-8 || !(tF > 0 && tE > 0)) {
            if (!goOnWithoutEqualiser()) return false;
            for (int i = 1; i <= N; ++i) foilOnly(i);
        } else {
            for (int i = 1; i <= N; ++i) {
                for (const bool horizontal : {true, false}) {
                    const double thetaSq = axisAngle(horizontal, i);
                    // Solves rF·F + rE·E = kept and sF·F + sE·E = θ². With rF = 10, rE = 4, sF =
                    // 5, sE = 1 and kept = 14, det is −10; θ² = 6.5 gives F = 1.2 and E = 0.5,
                    // which lose 12 + 2 and scatter 6 + 0.5.
                    const double thickF = (sE * kept - rE * thetaSq) / det;
                    const double thickE = (rF * thetaSq - sF * kept) / det;
                    double& outF = horizontal ? foilH[i] : foilV[i];
                    double& outE = horizontal ? equaliserH[i] : equaliserV[i];
                    // With the numbers above, θ² = 7 needs E = 0 and a larger θ² a negative one.
                    // From there the foil alone makes the scattering, and the loss is no longer
                    // held at `kept`.
                    if (thickF > 0 && thickE > 0) {
                        outF = thickF;
                        outE = thickE;
                    } else {
                        outF = ScatteringAngleRatio(foil, thetaSq, atFoil);
                        outE = 0;
                    }
                }
            }
        }
    }
    d.FoilProfileH = foilH;
    d.FoilProfileV = foilV;
    d.EqualiserProfileH = equaliserH;
    d.EqualiserProfileV = equaliserV;
    // The optics know one thickness per unit, so the centre of the profile stands for it. The main
    // drift must be refitted before propagating.
    model.Lattice.UnitLength[ShapedFoil] = foilH[1];
    model.Lattice.UnitLength[Equaliser] = equaliserH[1];
    FitMainDrift(model.Lattice);
    Propagate(model);
    return true;
}

void SetUniformScattererProfiles(Model& model)
{
    ScattererDesign& d = model.Scatterer;
    // Read before the lengths change, from the centre of the map, so the map and the energy at the
    // foil must be current.
    const double t =
        ScatteringAngleRatio(Entry(model, ShapedFoilEntry), d.ScatterAngleMap[1][1], BeamAtShapedFoil(model));
    d.FoilProfileH.Fill(t);
    d.FoilProfileV.Fill(t);
    d.EqualiserProfileH.Fill(0);
    d.EqualiserProfileV.Fill(0);
    model.Lattice.UnitLength[ShapedFoil] = t;
    model.Lattice.UnitLength[Equaliser] = 0;
    FitMainDrift(model.Lattice);
    Propagate(model);
}

void FillDesignParameterRows(Model& model)
{
    Lattice& lattice = model.Lattice;
    const ScattererDesign& d = model.Scatterer;
    const Twiss& twiss = model.Twiss;
    const std::pair<std::string_view, double> rows[] = {{"Diam. target", d.FieldDiameter},
                                                        {"Precision[%]", d.FieldUniformity},
                                                        {"", 0},
                                                        {"INPUT TWISS", 0},
                                                        {"Beta_x", twiss.BetaX[1]},
                                                        {"Alpha_x", twiss.AlphaX[1]},
                                                        {"Beta_z", twiss.BetaZ[1]},
                                                        {"Alpha_z", twiss.AlphaZ[1]},
                                                        {"Dx, Dz", 0},
                                                        {"DDx, DDz", 0},
                                                        {"", 0},
                                                        {"INPUT BEAM", 0},
                                                        {"Ex_rms", model.Beam.EmittanceH},
                                                        {"Ez_rms", model.Beam.EmittanceV},
                                                        {"Energy [GeV]", model.Beam.Particle.KineticEnergy},
                                                        {"Gaussian", 0},
                                                        {"Uncorrelated", 0}};
    // Starts one slot later than the overall length, which must survive. The rows reuse the unit
    // arrays: the name holds the label and the length holds the value, whatever its unit.
    int slot = NozzleUnitCount + 2;
    for (const auto& [name, value] : rows) {
        lattice.UnitName[slot] = name.empty() ? BlankUnitName : NameText{name};
        lattice.UnitType[slot] = BlankUnitType;
        lattice.UnitLength[slot] = value;
        ++slot;
    }
}

}  // namespace kesta
