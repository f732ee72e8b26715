#include "core/aids/scatterer_design.h"

#include <cmath>

#include <gtest/gtest.h>

#include "base/numbers.h"
#include "core/optics/materials.h"
#include "core/studies/relativistic_data.h"
#include "support/aids.h"

namespace kesta {
namespace {

TEST(ScattererDesign, DefaultsKeepTheMainDriftAndTheSumOfTheNozzle)
{
    const Model model = test::DefaultScattererDesign();
    const Lattice& l = model.Lattice;
    EXPECT_EQ(l.UnitCount, NozzleUnitCount);
    EXPECT_EQ(l.UnitLength[Equaliser], 0);
    EXPECT_NEAR(l.UnitLength[MainDrift], 2.19, 1e-12);
    double sum = 0;
    for (int k = 1; k <= NozzleUnitCount; ++k) sum += l.UnitLength[k];
    EXPECT_NEAR(sum, l.UnitLength[NozzleUnitCount + 1], 1e-12);
    EXPECT_EQ(model.Tables.ScattererTable[1].MaterialName, model.Tables.ScattererTable[2].MaterialName);
    EXPECT_EQ(model.Lattice.UnitName[NozzleUnitCount + 2], "Diam. target");
    EXPECT_EQ(model.Lattice.UnitLength[NozzleUnitCount + 2], model.Scatterer.FieldDiameter);
    // A tenth of the energy is lost in t10 and not in a millimetre less.
    const double t10 = TenPercentThickness(model);
    const ScattererRecord& lead = model.Tables.ScattererTable[2];
    const BeamParticle& beam = model.Beam.Particle;
    EXPECT_GE(EnergyLossInMaterial(lead, t10, beam), 0.1 * beam.KineticEnergy);
    EXPECT_LT(EnergyLossInMaterial(lead, t10 - 0.001, beam), 0.1 * beam.KineticEnergy);
}

// The search for the tenth-of-the-energy thickness ends at the longest nozzle: a shaped foil of vacuum never takes a
// tenth, and an overall length of 1e7 m held the program for minutes, a millimetre at a time.
TEST(ScattererDesign, TheTenPercentSearchEndsAtTheLongestNozzle)
{
    Model model = test::DefaultScattererDesign();
    model.Lattice.UnitLength[NozzleUnitCount + 1] = 1e7;
    const double lead = TenPercentThickness(model);
    EXPECT_GT(lead, 0.001);
    EXPECT_LT(lead, 0.05);
    model.Tables.ScattererTable[2].MaterialName = "Vacuum";
    model.Tables.ScattererTable[2].Density = 0;
    EXPECT_EQ(TenPercentThickness(model), 1e7);
}

// Scatterers that would take more than the allowed energy are thinned: first the equaliser goes to the main drift,
// then the shaped foil keeps 0.8 of the thickness that takes a tenth of the energy and gives the rest to the flat foil.
TEST(ScattererDesign, ScatterersThatTakeTooMuchEnergyAreThinned)
{
    struct Case {
        double Energy, Equaliser, WantedEqualiser, WantedShaped;  // [GeV], [m]
    };
    // At 20 MeV a millimetre of lead takes more than a tenth; at 250 MeV 5 mm of lead and 1 cm of aluminium are within
    // the allowed tenth, and 10 cm of aluminium is not.
    for (const Case c : {Case{0.02, 0.01, 0, 0.0008}, Case{0.25, 0.01, 0.01, 0.005}, Case{0.25, 0.1, 0, 0.005}}) {
        Model model;
        SetDefaultScattererSystem(model);
        Lattice& l = model.Lattice;
        model.Beam.Particle.KineticEnergy = c.Energy;
        ComputeRelativisticData(model);
        l.UnitLength[Equaliser] = c.Equaliser;
        FitMainDrift(l);
        const double flatAndShaped = l.UnitLength[FlatFoil] + l.UnitLength[ShapedFoil];
        ComputeScattererDesign(model);
        EXPECT_NEAR(l.UnitLength[Equaliser], c.WantedEqualiser, 1e-15) << c.Energy << " " << c.Equaliser;
        EXPECT_NEAR(l.UnitLength[ShapedFoil], c.WantedShaped, 1e-15) << c.Energy << " " << c.Equaliser;
        EXPECT_NEAR(l.UnitLength[FlatFoil] + l.UnitLength[ShapedFoil], flatAndShaped, 1e-15);
        double sum = 0;
        for (int k = 1; k <= NozzleUnitCount; ++k) sum += l.UnitLength[k];
        EXPECT_NEAR(sum, l.UnitLength[NozzleUnitCount + 1], 1e-12);
    }
}

// With the same scattering everywhere, and a collimator that holds all of the beam, each source point's scattered
// beam is the same ellipse, and the field on either axis is the projection of that ellipse through the main drift: a
// Gaussian of σ² = εβ − 2Lεα + L²(εγ + θ²), with ε, β, α and γ at the shaped foil before its scattering θ².
TEST(ScattererDesign, UniformScatteringGivesTheDriftedGaussian)
{
    Model model;
    SetDefaultScattererSystem(model);
    model.Scatterer.CollimatorRadiusSigmas = 8;
    ComputeScattererDesign(model);
    ComputeFieldMaps(model);
    const ScattererDesign& d = model.Scatterer;
    const double thetaSq = d.ScatterAngleMap[1][1] * 1e6;  // [mrad²]
    const double drift = model.Lattice.UnitLength[MainDrift];
    for (const bool horizontal : {true, false}) {
        const double e = horizontal ? model.Scattered.ScatteredEmittanceX[ShapedFoil]
                                    : model.Scattered.ScatteredEmittanceZ[ShapedFoil];  // [mm mrad]
        const double beta = horizontal ? model.Twiss.BetaX[ShapedFoil] : model.Twiss.BetaZ[ShapedFoil];
        const double alpha = horizontal ? model.Twiss.AlphaX[ShapedFoil] : model.Twiss.AlphaZ[ShapedFoil];
        const double gamma = (1 + alpha * alpha) / beta;
        const double sigmaSq = e * beta - 2 * drift * e * alpha + drift * drift * (e * gamma + thetaSq);  // [mm²]
        const GridLine& field = horizontal ? d.FieldDistributionH : d.FieldDistributionV;
        const GridLine& at = horizontal ? d.FieldGridX : d.FieldGridY;
        ASSERT_GT(field[1], 0);
        for (int l = 2; l <= ScattererGridPoints; ++l) {
            const double gaussian = std::exp(-(Square(at[l]) - Square(at[1])) / (2 * sigmaSq));
            EXPECT_NEAR(field[l] / field[1] / gaussian, 1, 1e-5) << l;
        }
    }
    EXPECT_GT(d.FieldEfficiency, 0);
    EXPECT_LT(d.FieldEfficiency, 1);
}

/// The design with a law that rises from the axis to twice its value at the edge of the grid, on both axes.
Model RisingLaw(double partition)
{
    Model model = test::DefaultScattererDesign();
    ScattererDesign& d = model.Scatterer;
    const double edge = Square(d.BeamGridX[ScattererGridPoints]) * 1e-6;  // [m²]
    d.ScatterPolynomial[1] = d.ScatterPolynomial[2] = d.ScatterPolynomial[0] / edge;
    ComputeScatterAngleMap(model);
    d.PartitionFactor = partition;
    EXPECT_TRUE(ComputeScattererProfiles(model, [] {
        ADD_FAILURE() << "no question for two materials";
        return false;
    }));
    return model;
}

// The equaliser takes the share f of the smallest scattering: as f grows it thickens and the foil thins where the map
// is smallest, and every balanced point loses the energy of that point.
TEST(ScattererDesign, EqualiserShareAndConstantEnergyLoss)
{
    double lastFoil = std::numeric_limits<double>::infinity(), lastEqualiser = 0;
    for (const double f : {0.0, 0.1, 0.25, 0.5, 0.75}) {
        const Model model = RisingLaw(f);
        const ScattererDesign& d = model.Scatterer;
        EXPECT_LT(d.FoilProfileH[1], lastFoil) << f;
        if (f > 0) {
            EXPECT_GT(d.EqualiserProfileH[1], lastEqualiser) << f;
        }
        lastFoil = d.FoilProfileH[1];
        lastEqualiser = d.EqualiserProfileH[1];
    }
    EXPECT_EQ(RisingLaw(0).Scatterer.EqualiserProfileH[1], 0);

    const Model model = RisingLaw(0.25);
    const ScattererDesign& d = model.Scatterer;
    const ScattererRecord& foil = model.Tables.ScattererTable[2];
    const ScattererRecord& equaliser = model.Tables.ScattererTable[3];
    const BeamParticle atFoil = BeamAtShapedFoil(model);
    const auto loss = [&](double tF, double tE) {
        return EnergyLossInMaterial(foil, tF, atFoil) + EnergyLossInMaterial(equaliser, tE, atFoil);
    };
    const double centre = loss(d.FoilProfileH[1], d.EqualiserProfileH[1]);
    int balanced = 0;
    for (int i = 1; i <= ScattererGridPoints; ++i) {
        for (const bool horizontal : {true, false}) {
            const double tF = horizontal ? d.FoilProfileH[i] : d.FoilProfileV[i];
            const double tE = horizontal ? d.EqualiserProfileH[i] : d.EqualiserProfileV[i];
            if (tE <= 0) continue;
            ++balanced;
            EXPECT_NEAR(loss(tF, tE) / centre, 1, 0.03) << i;
        }
    }
    EXPECT_EQ(balanced, 2 * ScattererGridPoints);
}

TEST(ScattererDesign, OneMaterialForBothIsDegenerate)
{
    Model model = test::DefaultScattererDesign();
    model.Tables.ScattererTable[3] = model.Tables.ScattererTable[2];
    model.Tables.ScattererTable[3].UnitIndex = Equaliser;
    model.Tables.ScattererTable[3].UnitName = "E-Equaliser";
    model.Scatterer.PartitionFactor = 0.5;
    const ScattererDesign before = model.Scatterer;
    const Lattice lattice = model.Lattice;
    int asked = 0;
    EXPECT_FALSE(ComputeScattererProfiles(model, [&asked] {
        ++asked;
        return false;
    }));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(model.Lattice, lattice);
    EXPECT_EQ(model.Scatterer.FoilProfileH, before.FoilProfileH);
    EXPECT_TRUE(ComputeScattererProfiles(model, [] { return true; }));
    EXPECT_EQ(model.Scatterer.EqualiserProfileH[1], 0);
    EXPECT_GT(model.Scatterer.FoilProfileH[1], 0);
}

}  // namespace
}  // namespace kesta
