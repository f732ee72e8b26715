#include "core/aids/magnet_design.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "support/lattices.h"

namespace kesta {
namespace {

// Every pole field, of either sign, gives the same yoke and excitation: the ideal ampere-turns of the kind times the
// saturation factor of the pole's magnitude.
TEST(MagnetDesign, SaturationIsJudgedOnTheMagnitudeOfThePoleField)
{
    constexpr double Length = 2, Gap = 0.04, Rigidity = 10;
    struct Kind {
        UnitKind Unit;
        double Overhang, Coefficient;
    };
    for (const Kind kind : {Kind{UnitKind::SectorBend, 1.3 * Gap, 0.6}, Kind{UnitKind::Quadrupole, Gap, 0.3},
                            Kind{UnitKind::Sextupole, 0.5 * Gap, 0.3}}) {
        for (const double magnitude : {0.9, 1.0, 1.1, 1.2, 1.8}) {
            for (const double sign : {1.0, -1.0}) {
                const double pole = sign * magnitude;
                // The lattice strength that puts `pole` on the pole, and the ideal excitation of that field.
                double strength = 0, ideal = 0;
                if (IsBend(kind.Unit)) {
                    strength = pole * Length / Rigidity;
                    ideal = magnitude * Gap / MagneticConstant;
                } else if (kind.Unit == UnitKind::Quadrupole) {
                    strength = pole / Gap / Rigidity;
                    ideal = magnitude / Gap * Gap * Gap / (2 * MagneticConstant);
                } else {
                    strength = 2 * pole / (Gap * Gap) / Rigidity;
                    ideal = 2 * magnitude / (Gap * Gap) * Gap * Gap * Gap / (6 * MagneticConstant);
                }
                const auto magnet = EstimateMagnet(kind.Unit, Length, Gap, strength, Rigidity);
                ASSERT_TRUE(magnet);
                SCOPED_TRACE(testing::Message() << static_cast<int>(kind.Unit) << " pole " << pole);
                EXPECT_NEAR(magnet->PoleField, pole, 1e-12);
                const double saturation =
                    magnitude <= 1.2 ? 1
                                     : 1 + kind.Coefficient * (magnitude - 1.2) * (magnitude - 1.2) * (magnitude - 1.2);
                EXPECT_NEAR(magnet->AmpereTurns / (ideal * saturation), 1, 1e-12);
                const double yoke = magnitude <= 1 ? Length - kind.Overhang : Length - (2 - magnitude) * kind.Overhang;
                EXPECT_NEAR(magnet->YokeLength, yoke, 1e-12);
            }
        }
    }
}

TEST(MagnetDesign, FodoAtTwoGeV)
{
    Model model = test::LoadExample("fodo");
    model.Beam.Particle.KineticEnergy = 2;
    ComputeRelativisticData(model);
    ComputeMagnetDesign(model);
    const auto first = [&](std::string_view name) {
        for (int k = 1; k <= model.Lattice.UnitCount; ++k) {
            if (Trim(model.Lattice.UnitName[k].View()) == name) return k;
        }
        return 0;
    };
    const int mb = first("MB"), qf = first("QF");
    ASSERT_GT(mb, 0);
    ASSERT_GT(qf, 0);
    EXPECT_NEAR(model.Orbit.OrbitX[mb].Position, 0.7599, 5e-5);
    EXPECT_NEAR(model.Orbit.OrbitZ[mb].Position, 2.3480, 5e-5);
    EXPECT_NEAR(model.Orbit.OrbitZ[mb].Angle, 24187.1, 0.05);
    EXPECT_NEAR(model.Orbit.OrbitX[qf].Position, -5.2475, 5e-5);
    EXPECT_NEAR(model.Orbit.OrbitZ[qf].Position, 0.4250, 5e-5);
    EXPECT_NEAR(model.Orbit.OrbitZ[qf].Angle, 11744.5, 0.05);
}

TEST(MagnetDesign, MissingGapsAndTaperedPoles)
{
    Model model = test::ModelOf({test::Drift("D", 1), test::Quadrupole("Q", 0.5, 1)});
    MissingGaps missing = FindMissingGaps(model.Lattice);
    EXPECT_TRUE(missing.All());
    model.Lattice.MagnetGap[2] = 0.03;
    missing = FindMissingGaps(model.Lattice);
    EXPECT_TRUE(missing.Dipoles);
    EXPECT_FALSE(missing.Quadrupoles);
    EXPECT_TRUE(missing.Sextupoles);

    EXPECT_FALSE(NeedsTaperedPole(UnitKind::Quadrupole, 0.75));
    EXPECT_TRUE(NeedsTaperedPole(UnitKind::Quadrupole, -0.7500001));
    EXPECT_TRUE(NeedsTaperedPole(UnitKind::Sextupole, 0.76));
    EXPECT_FALSE(NeedsTaperedPole(UnitKind::SectorBend, 1.5));
}

// The end fields take L - 1.3g, L - g or L - g/2 of a magnet's length: a gap at least that large leaves no iron, and
// the estimate says so, for every kind that it estimates and at either side of saturation.
TEST(MagnetDesign, AGapThatTakesTheWholeLengthLeavesNoYoke)
{
    const struct {
        UnitKind Kind;
        double Length, Gap, Strength;
        bool NoYoke;
    } cases[] = {
        {UnitKind::Sextupole, 0.2, 0.5, -0.6217, true},  // SF of fodo with its half gap of 0.5 m: -0.0500 m
        {UnitKind::Sextupole, 0.2, 0.4, -0.6217, true},  // exactly nothing left
        {UnitKind::Sextupole, 0.2, 0.3, -0.6217, false},      {UnitKind::Quadrupole, 0.5, 0.6, 0.01, true},
        {UnitKind::Quadrupole, 0.5, 1.2, 0.13458, true},  // a pole of 1.5 T takes half the gap less
        {UnitKind::Quadrupole, 0.5, 0.6, 0.26917, false},     {UnitKind::SectorBend, 0.5, 0.4, 0.01, true},
        {UnitKind::RectangularBend, 2.4, 0.04, 0.196, false},
    };
    for (const auto& c : cases) {
        const auto magnet = EstimateMagnet(c.Kind, c.Length, c.Gap, c.Strength, 9.2879);
        ASSERT_TRUE(magnet);
        EXPECT_EQ(LeavesNoYoke(c.Kind, magnet->YokeLength), c.NoYoke) << c.Length << " " << c.Gap;
    }
    EXPECT_NEAR(EstimateMagnet(UnitKind::Sextupole, 0.2, 0.5, -0.6217, 9.2879)->YokeLength, -0.05, 1e-15);
    EXPECT_FALSE(LeavesNoYoke(UnitKind::Drift, 0));
}

}  // namespace
}  // namespace kesta
